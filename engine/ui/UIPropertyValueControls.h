#pragma once
// CreateControl: the value control for one reflected value, chosen from the
// property's flags and already bound to the value, so that it reads and
// writes the member (or array element) in place. One form per value type
// the property grid edits: bool, int, unsigned, float, String, Vec2, Vec3
// and Vec4.
//
// The control keeps the value's address: the value must outlive it (the
// grid rebuilds before the object or an array's storage goes). A property
// with the range flag carries ranges (CProperty keeps them in step); the
// read-only flag is the caller's to apply. Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

class CProperty;

template <class T>
Ptr<CUIControl> CreateControl(const CProperty& property, T* value);

template <>
Ptr<CUIControl> CreateControl<bool>(const CProperty& property, bool* value);
template <>
Ptr<CUIControl> CreateControl<int>(const CProperty& property, int* value);
template <>
Ptr<CUIControl> CreateControl<unsigned int>(const CProperty& property, unsigned int* value);
template <>
Ptr<CUIControl> CreateControl<float>(const CProperty& property, float* value);
template <>
Ptr<CUIControl> CreateControl<String>(const CProperty& property, String* value);
template <>
Ptr<CUIControl> CreateControl<Vec2>(const CProperty& property, Vec2* value);
template <>
Ptr<CUIControl> CreateControl<Vec3>(const CProperty& property, Vec3* value);
template <>
Ptr<CUIControl> CreateControl<Vec4>(const CProperty& property, Vec4* value);
