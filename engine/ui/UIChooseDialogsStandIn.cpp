// The colour dialog's least opener: the call kept, no window.
#include "engine/ui/UIChooseDialogsStandIn.h"

SChooseDialogCall GLastChooseDialog;

Ptr<CUIWindow> CUIDialogs::ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour,
                                       bool alphaRow, bool intensityRow, CUIDialogObserver* observer)
{
    // Filled afresh and assigned whole, so nothing from an earlier call stays in the global
    // record.
    SChooseDialogCall call;
    call.m_kind = SChooseDialogCall::Color;
    call.m_parent = parent;
    call.m_caption = caption;
    call.m_colour = colour;
    call.m_alphaRow = alphaRow;
    call.m_intensityRow = intensityRow;
    // Kept as a bare pointer: the record does not keep the observer alive for a later answer.
    call.m_observer = observer;
    GLastChooseDialog = call;
    return Ptr<CUIWindow>();
}
