#pragma once
// Stand-in for the UI controls not built yet, under the real names: the
// list box's descriptions. Nothing here draws or takes input. The controls
// subsystem replaces this file and keeps SetValueDesc. The label, the button
// and the line edit are built; this header still brings them to the
// builders that include it.
//
// Thread-safety: main thread.

#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"

#include <cstdint>

class CUIControlListBox : public CUIControl
{
public:
    CUIControlListBox()
        : CUIControl(VALUE_TYPE_STRING)
    {
    }
    const char* GetClassName() const override { return "CUIControlListBox"; }
    String GetControlType() override;

    // Stores the description also for a value not listed yet; marks
    // nothing.
    void SetValueDesc(const UniString& value, const UniString& description);

    TMap<UniString, UniString> m_descriptions;
};
