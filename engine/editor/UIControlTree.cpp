// The tree control: the inner tree bound to the composite's value, its
// notices passed on with the composite as the sender, and the outline.
#include "engine/editor/UIControlTree.h"

#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

namespace
{
constexpr float TreeColumns = 16.0f, TreeRows = 4.0f;
} // namespace

CUIControlTree::CUIControlTree()
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_INT, false, 0.0f, -1)
    , m_tree(new CUIControlSimpleTree)
{
    m_tree->SetObserver(this);
    *m_intValue = -1;
    // The tree lets go of its old storage before the pointer changes, and OnBind then takes up the
    // new one. The shared integer is already -1 by now, so the tree starts with nothing selected.
    m_tree->UnBind(false);
    m_tree->m_intValue = m_intValue;
    m_tree->OnBind(VALUE_TYPE_INT);
    Add(Ptr<CUIItem>(m_tree), UniString(), -1, -1, true);
}

void CUIControlTree::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    // Keeps this control alive until the inner tree, used last, has been torn down.
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    m_tree->Destroy();
}

bool CUIControlTree::PrecalculateSize()
{
    if (!CUIContainerGrid::PrecalculateSize())
        return false;
    const String font = GetSkinFont();
    m_minSize = Vec2(TreeColumns * GFontRender.GetFontMaxWidth(font), TreeRows * GFontRender.GetFontHeight(font));
    // The grid's preferred size is kept where it is larger: a preferred 100 by 200 with a minimum
    // of 128 by 56 gives 128 by 200.
    m_preferredSize = Vec2(std::max(m_preferredSize.x, m_minSize.x), std::max(m_preferredSize.y, m_minSize.y));
    return true;
}

void CUIControlTree::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIContainerGrid::Render(position, size, clip);
    GLineRender.SetScissorTest(clip);
    // Both colours are used whatever the read-only state, and they are fetched on each draw.
    const unsigned lower = GetSkinColor(GUIWindowColorPrimaryRO), upper = GetSkinColor(GUIWindowColorPrimary);
    GLineRender.DrawRect2D(lower, upper, UIFormsDrawing::View(position), UIFormsDrawing::View(position + size),
                           UIFormsDrawing::SortGroupUI);
}

// Nothing is copied here, because the selection is already in the integer that both controls
// share.
void CUIControlTree::OnControlValueChanged(Ptr<CUIControl>) { ValueChanged(); }

void CUIControlTree::OnControlKeyEvent(Ptr<CUIControl>, int key, bool down)
{
    const Ptr<CUIControl> self(this);
    // Count is read again on each pass, so the index stays within the list if a handler shortens
    // it.
    for (uint32_t i = 0; i < CUIItem::m_observers.Count(); ++i)
        CUIItem::m_observers[i]->OnControlKeyEvent(self, key, down);
}

// The item id and the open flag go on unchanged; only the sender is replaced.
void CUIControlTree::OnTreeControlExpand(Ptr<CUIControl>, int item, bool open)
{
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < CUIItem::m_observers.Count(); ++i)
        CUIItem::m_observers[i]->OnTreeControlExpand(self, item, open);
}

void CUIControlTree::OnHintSet() { PassHint({m_tree.Get()}); }

void CUIControlTree::OnReadOnlyChanged() { m_tree->SetReadOnly(CUIItem::m_readOnly); }
