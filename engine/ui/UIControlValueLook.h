#pragma once
// What the value controls (check box, slider, line edit, text area) share
// in drawing, sound and editing: the primary colour of the control's state (read-only,
// focused, plain) faded with its window, the focus fill shown only while
// the game menus are driven without the mouse, and a skin sound played
// through the control's skin; the text edits' start and caret blink.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

namespace UIControlValueLook
{
// "PrimaryRO" when read-only, else "PrimaryFocus" when focused, else
// "Primary"; withFocus false skips the focused variant.
inline unsigned PrimaryColour(CUIItem& item, bool withFocus = true)
{
    const ESkinColour colour = item.m_readOnly                ? SKIN_COLOUR_PRIMARY_RO
                               : withFocus && item.m_hasFocus ? SKIN_COLOUR_PRIMARY_FOCUS
                                                              : SKIN_COLOUR_PRIMARY;
    return item.MakeColor(item.GetSkinColor(colour));
}

inline bool MenusWithoutMouse()
{
    const IUIMenus& menus = UIMenus();
    return menus.KeyNavigation() || menus.PadNavigation();
}

// The control's text; empty without a text storage.
inline UniString TextOf(const CUIControl& control)
{
    return control.m_stringValue ? *control.m_stringValue : UniString();
}

// An edit starts (after the base's focus step): the bound text pulled in,
// the caret shown at once, the text saved to compare with at its end.
inline void BeginTextEdit(CUIControl& control, float& caretTimer, UniString& savedText)
{
    control.RefreshValue();
    caretTimer = 0.0f;
    savedText = TextOf(control);
}

// The caret's blink, advanced by the frame's time: shown 0.4 s of every
// 0.6 s, hidden in the frame that starts a new period.
inline bool CaretShown(float& caretTimer)
{
    constexpr float Shown = 0.4f, Period = 0.6f;
    caretTimer += GSystem.GetEngineDelta();
    if (caretTimer >= Period)
    {
        caretTimer = 0.0f;
        return false;
    }
    return caretTimer <= Shown;
}

inline void PlaySkinSound(CUIItem& item, const String& name)
{
    if (const Ptr<CUIWindowSkin> skin = item.GetSkin())
        skin->PlaySound(name);
}
} // namespace UIControlValueLook
