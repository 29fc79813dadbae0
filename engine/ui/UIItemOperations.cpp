// The item operations every element shares: giving and taking the focus,
// the skin an item draws with (its window's, else the forms manager's
// default), skin styles, the default drawing and outline, re-parenting and
// the walk of the destruction queue.
#include "core/log/Assert.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <cmath>

namespace
{
constexpr ESortGroup SortGroupOutlines = SG_HUD3;
constexpr unsigned OutlineControl = 0xFF00FF00u;
constexpr unsigned OutlineOther = 0xFF00FFFFu;
} // namespace

void CUIItem::SetParent(Ptr<CUIItem> parent)
{
    const Ptr<CUIItem> self(this);
    // A child's parent holds it in its child set: the link and the set
    // change together, here and in Destroy only (a destroyed parent has let
    // its set go first).
    IRONVALE_ASSERT(!m_parent || m_parent->m_destroyed || m_parent->m_children.Contains(self));
    if (m_parent)
        m_parent->m_children.Erase(self);
    if (!(parent == m_parent))
    {
        GatesChanged();
        if (m_parent)
            m_parent->NoteAnyChildMoved();
        m_parent = parent;
        LinksChanged();
    }
    if (m_parent)
        m_parent->m_children.Insert(self);
}

bool CUIItem::SetFocus(bool focus, bool ensureVisible)
{
    if (!AllowFocus() && (focus || !m_hasFocus))
        return false;
    if (m_hasFocus == focus)
        return true;
    m_hasFocus = focus;
    if (focus)
    {
        if (m_parent && IsSingleControl() && ensureVisible)
            m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, true, true);
        OnGotFocus(ensureVisible);
        return true;
    }
    OnLostFocus();
    if (Ptr<CUIWindow> window = GetWindow())
        window->ItemLostFocus(Ptr<CUIItem>(this));
    return true;
}

bool CUIItem::SetGlobalFocus(bool ensureVisible)
{
    if (CUIWindow* window = dynamic_cast<CUIWindow*>(this))
        return window->SetFocus(true, ensureVisible);
    if (!AllowFocus())
        return false;
    if (!m_hasFocus)
    {
        m_hasFocus = true;
        if (m_parent && IsSingleControl() && ensureVisible)
            m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, true, true);
        OnGotFocus(ensureVisible);
    }
    if (m_parent)
        m_parent->ChildGotFocus(Ptr<CUIItem>(this), ensureVisible);
    if (Ptr<CUIWindow> window = GetWindow())
        window->SetFocus(true, ensureVisible);
    return true;
}

void CUIItem::FindSkinWindow()
{
    m_skinWindow.m_window = GetWindow().Get();
    m_skinWindow.m_skin = m_skinWindow.m_window ? &m_skinWindow.m_window->m_skin : &GUIFormsManager.m_defaultSkin;
    m_skinWindow.m_stamp = m_linksStamp;
}

unsigned CUIItem::GetSkinColor(String name)
{
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    return skin ? skin->GetColor(name) : 0u;
}

unsigned CUIItem::GetSkinColor(ESkinColour colour)
{
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    return skin ? skin->GetColor(colour) : 0u;
}

const String& CUIItem::GetSkinFont()
{
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    return skin ? skin->m_font : StringEmpty;
}

bool CUIItem::RenderSkinStyle(String name, const Vec2& position, const Vec2& size, unsigned colour)
{
    if (!m_useSkinStyles)
        return false;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    if (!skin)
        return false;
    if (m_style == GUISkinStyleEmpty)
        return false;
    return skin->RenderStyle(m_style.IsEmpty() ? name : m_style, position, size, colour);
}

bool CUIItem::RenderSkinStyle(ESkinStyleName style, const Vec2& position, const Vec2& size, unsigned colour)
{
    // An own style name (or "empty") goes by its name.
    if (!m_style.IsEmpty())
        return RenderSkinStyle(m_style, position, size, colour);
    if (!m_useSkinStyles)
        return false;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    return skin && skin->RenderStyle(style, position, size, colour);
}

void CUIItem::Render(Vec2 position, Vec2 size, Rect*)
{
    m_renderPosition = position;
    m_renderSize = size;
}

void CUIItem::PostRender(Vec2 position, Vec2 size, Rect*)
{
    if (VDebugUIForms.GetInt() == 0)
        return;
    const bool control = IsSingleControl();
    const float inset = control ? 2.0f : 0.0f;
    const float height = static_cast<float>(GRender.m_outputHeight);
    const Vec2 a(std::floor(position.x + inset), height - std::floor(position.y + inset));
    const Vec2 b(std::floor(position.x + size.x - inset), height - std::floor(position.y + size.y - inset));
    GLineRender.DrawRect2D(control ? OutlineControl : OutlineOther, a, b, SortGroupOutlines);
}

bool CUIItem::IsDestroyLater() { return GItemsToDestroyLater.Contains(Ptr<CUIItem>(this)); }

void CUIItem::PerformDestroy()
{
    if (GItemsToDestroyLater.Empty())
        return;
    // The walk survives removals; items queued meanwhile wait for the next
    // call or are met by this one.
    for (TUIItemSet::iterator it(GItemsToDestroyLater); !it.IsEnd(); ++it)
    {
        const Ptr<CUIItem> item = *it;
        item->Destroy();
        GItemsToDestroyLater.Erase(item);
    }
}
