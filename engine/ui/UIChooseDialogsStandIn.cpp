// The colour and value dialogs' least openers: the call kept, no window.
#include "engine/ui/UIChooseDialogsStandIn.h"

SChooseDialogCall GLastChooseDialog;

Ptr<CUIWindow> CUIDialogs::ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour,
                                       bool alphaRow, bool intensityRow, CUIDialogObserver* observer)
{
    SChooseDialogCall call;
    call.m_kind = SChooseDialogCall::Color;
    call.m_parent = parent;
    call.m_caption = caption;
    call.m_colour = colour;
    call.m_alphaRow = alphaRow;
    call.m_intensityRow = intensityRow;
    call.m_observer = observer;
    GLastChooseDialog = call;
    return Ptr<CUIWindow>();
}

Ptr<CUIDialogValue> CUIDialogs::ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                            CUIControl::EValueType type, float value, float minimum, float maximum,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin)
{
    SChooseDialogCall call;
    call.m_kind = SChooseDialogCall::Value;
    call.m_parent = parent;
    call.m_caption = caption;
    call.m_label = label;
    call.m_type = static_cast<int>(type);
    call.m_value = value;
    call.m_minimum = minimum;
    call.m_maximum = maximum;
    call.m_observer = observer;
    call.m_skin = skin;
    GLastChooseDialog = call;
    return Ptr<CUIDialogValue>();
}
