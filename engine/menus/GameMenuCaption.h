#pragma once
// CreateCaption: a section caption bar of the menus, the text as a label
// in the given font on the skin's label images, centred in a row of its
// own.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

class CUIContainerOrder;

Ptr<CUIContainerOrder> CreateCaption(UniString text, String font);
