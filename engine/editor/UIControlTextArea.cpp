// The text area control: the text pushed into the inner area while it is
// not being edited, the edits taken back, the size in rows and columns and
// the outline.
#include "engine/editor/UIControlTextArea.h"

#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>

namespace
{
// The constructor raises smaller requests to these, so 1 row by 40 columns becomes 3 by 40.
constexpr int32_t TextAreaMinRows = 3, TextAreaMinColumns = 16;
} // namespace

CUIControlTextArea::CUIControlTextArea(int rows, int columns)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
    , m_rows(std::max(rows, TextAreaMinRows))
    , m_columns(std::max(columns, TextAreaMinColumns))
{
    m_textArea = new CUIControlNoScrollTextArea(false, Ptr<CUIItem>(this));
    m_textArea->SetObserver(this);
    Add(Ptr<CUIItem>(m_textArea), UniString(), -1, -1, true);
}

void CUIControlTextArea::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    // Keeps a reference to this control until the function ends, so that a reference dropped by
    // the frame's tear-down cannot delete it before m_textArea is used.
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    m_textArea->Destroy();
}

bool CUIControlTextArea::PrecalculateSize()
{
    // When the grid answers false, the sizes set by an earlier call stay in force.
    if (!CUIContainerGrid::PrecalculateSize())
        return false;
    const String font = GetSkinFont();
    const float glyph = GFontRender.GetFontMaxWidth(font), height = GFontRender.GetFontHeight(font);
    const float margins = 2.0f * m_textArea->m_margin;
    // The line gap counts for each row, the last one included. With a glyph 8 wide, height 14, gap
    // 2 and margin 4, 3 rows by 40 columns give 328 by 56.
    const Vec2 size(static_cast<float>(m_columns) * glyph + margins,
                    static_cast<float>(m_rows) * (height + m_textArea->m_lineGap) + margins);
    m_preferredSize = size;
    m_minSize = size;
    return true;
}

void CUIControlTextArea::Render(Vec2 position, Vec2 size, Rect* clip)
{
    RefreshValue();
    if (!CUIItem::m_hasFocus)
    {
        m_textArea->SetValue(GetAsString());
        // Set again on each frame without focus, so the first focused frame makes one last push
        // and clears it. Later focused frames push nothing, since that would overwrite what the
        // user is typing.
        m_textPushPending = true;
    }
    else if (m_textPushPending)
    {
        m_textArea->SetValue(GetAsString());
        m_textPushPending = false;
    }
    PrecalculateSize();
    CUIContainerGrid::Render(position, size, clip);
    GLineRender.SetScissorTest(clip);
    GLineRender.DrawRect2D(GetSkinColor(GUIWindowColorPrimary), UIFormsDrawing::View(position),
                           UIFormsDrawing::View(position + size), UIFormsDrawing::SortGroupUI);
}

void CUIControlTextArea::OnControlValueChanged(Ptr<CUIControl> control)
{
    // Stored before the report, so an observer that reads the composite in its handler gets the
    // new text.
    RawSetString(control->GetAsString());
    ValueChanged();
}

void CUIControlTextArea::OnHintSet() { PassHint({m_textArea.Get()}); }

void CUIControlTextArea::OnReadOnlyChanged() { m_textArea->SetReadOnly(CUIItem::m_readOnly); }
