// The controls' stand-in: the line edit's kind and the list box's
// descriptions.
#include "engine/ui/UIControlsStandIn.h"

#include "game/GlobalNames.h"

String CUIControlLineEdit::GetControlType() { return GUIControlTypeLineEdit; }

String CUIControlListBox::GetControlType() { return GUIControlTypeListBox; }

void CUIControlListBox::SetValueDesc(const UniString& value, const UniString& description)
{
    UniString& stored = m_descriptions[value];
    if (stored != description)
        stored = description;
}
