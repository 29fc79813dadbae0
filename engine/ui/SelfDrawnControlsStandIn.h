#pragma once
// Stand-in for the self-drawn controls not built yet, under the real names
// and constructors: the curve editor and the colour gradient bar. Each
// answers its identity, value type and focus rule and draws nothing; the
// hooks the real controls declare do nothing. The self-drawn controls subsystem replaces this file.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "engine/ui/EditorControlsStandIn.h"
#include "engine/ui/UIControl.h"

class CUIControlSimpleCurveEditor : public CUIControl
{
public:
    explicit CUIControlSimpleCurveEditor(bool sortedInsert);

    const char* GetClassName() const override { return "CUIControlCurveEditor"; }
    String GetControlType() override { return String(); }
    virtual void OnSelectionChanged() {}
    virtual void CurveChanged() {}

    bool m_sortedInsert;
};

class CUIControlColorCurve : public CUIControl, public CUIDialogObserver
{
public:
    CUIControlColorCurve();

    const char* GetClassName() const override { return "CUIControlColorCurveBar"; }
    String GetControlType() override { return String(); }
    virtual void OnCurrentChanged(int) {}
    void OnDialogAnswer(int, int) override {}
};
