#pragma once
// Stand-in for the UI controls not built yet, under the real names: the
// line edit's allowed characters and maximum length. Nothing here draws or
// takes input. The label, the button and the list box are built; this
// header still brings them to the builders that include it.
//
// Thread-safety: main thread.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlListBox.h"

#include <cstdint>

class CUIControlLineEdit : public CUIControl
{
public:
    CUIControlLineEdit()
        : CUIControl(VALUE_TYPE_STRING)
    {
    }
    const char* GetClassName() const override { return "CUIControlLineEdit"; }
    String GetControlType() override;

    UniString m_allowedChars; // empty: any
    int32_t m_maxLength = -1; // -1: no limit
};
