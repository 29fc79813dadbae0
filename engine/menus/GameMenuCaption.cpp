// The section caption bar of the menus.
#include "engine/menus/GameMenuCaption.h"

#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "game/GlobalNames.h"

// Wraps the text in a white label, sets the skin's label style and the caller's font on it, and
// returns only the row, so the label is reached through that row.
Ptr<CUIContainerOrder> CreateCaption(UniString text, String font)
{
    constexpr int Centred = 2;
    Ptr<CUIContainerOrder> bar(new CUIContainerOrder(false, 0.0f, Centred));
    Ptr<CUIControlLabel> label(new CUIControlLabel(text, String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
    label->m_style = GUISkinStyleLabel;
    label->SetFont(font);
    bar->Add(Ptr<CUIItem>(label), UniString(), Centred, false);
    return bar;
}
