// The controls' stand-in: the list box's kind and descriptions.
#include "engine/ui/UIControlsStandIn.h"

#include "game/GlobalNames.h"

String CUIControlListBox::GetControlType() { return GUIControlTypeListBox; }

void CUIControlListBox::SetValueDesc(const UniString& value, const UniString& description)
{
    UniString& stored = m_descriptions[value];
    if (stored != description)
        stored = description;
}
