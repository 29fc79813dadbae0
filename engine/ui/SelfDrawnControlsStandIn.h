#pragma once
// Stand-in for the self-drawn control not built yet, under the real name and
// constructor: the colour gradient bar. It answers its identity, value type
// and focus rule and draws nothing; the hooks the real control declares do
// nothing. The self-drawn controls subsystem replaces this file.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "engine/ui/EditorControlsStandIn.h"
#include "engine/ui/UIControl.h"

class CUIControlColorCurve : public CUIControl, public CUIDialogObserver
{
public:
    CUIControlColorCurve();

    const char* GetClassName() const override { return "CUIControlColorCurveBar"; }
    String GetControlType() override { return String(); }
    virtual void OnCurrentChanged(int) {}
    void OnDialogAnswer(int, int) override {}
};
