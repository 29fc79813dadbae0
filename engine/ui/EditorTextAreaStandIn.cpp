// The scrolling text area's stand-in: its one text area and the requests
// to show the caret.
#include "engine/ui/EditorTextAreaStandIn.h"

#include "game/GlobalNames.h"

CUIControlTextArea::CUIControlTextArea()
    : CUIControl(VALUE_TYPE_STRING)
    , m_textArea(new CUIControlNoScrollTextArea(false, Ptr<CUIControlTextArea>(this)))
{
    Add(Ptr<CUIItem>(m_textArea), UniString(), -1, true);
}

void CUIControlTextArea::Destroy()
{
    CUIContainerOrder::Destroy();
    m_textArea = Ptr<CUIControlNoScrollTextArea>();
}

String CUIControlTextArea::GetControlType() { return GUIControlTypeTextArea; }

void CUIControlTextArea::EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical)
{
    m_shownPosition = position;
    m_shownSize = size;
    CUIContainerOrder::EnsureChildVisible(position, size, horizontal, vertical);
}
