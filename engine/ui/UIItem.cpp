// The item's own rules: the two version gates, the change marks, observers,
// the fading of colours outside a focused window, the requests passed up the
// parent chain, and destruction. The operations shared with the rest of the
// toolkit (focus, parent, skin, default drawing, the queue's walk) are with
// the toolkit's windows.
#include "engine/ui/UIItem.h"

#include "core/log/Assert.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

#include <cmath>

CUIItem::~CUIItem()
{
    if (m_deletingHook)
        m_deletingHook(this);
}

void CUIItem::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Dropping the parent's reference may drop the last one.
    const Ptr<CUIItem> self(this);
    if (m_parent)
    {
        // A destroyed parent has let its child set go before its children.
        IRONVALE_ASSERT(m_parent->m_destroyed || m_parent->m_children.Contains(self));
        GatesChanged();
        m_parent->NoteAnyChildMoved();
        m_parent->m_children.Erase(self);
        m_parent = nullptr;
        LinksChanged();
    }
    // The children keep their links to this item; a container destroys them
    // first, which cuts theirs.
    m_children.Clear();
}

void CUIItem::SetId(const String& id)
{
    if (m_id != id)
        m_id = id;
}

bool CUIItem::FocusNextChild(Ptr<CUIItem>, bool, ENextFocusType) { return false; }

void CUIItem::OnGotFocus(bool)
{
    const Ptr<CUIItem> self(this);
    for (CUIItemObserver* observer : m_observers)
        observer->OnItemGotFocus(self);
}

void CUIItem::OnLostFocus()
{
    const Ptr<CUIItem> self(this);
    for (CUIItemObserver* observer : m_observers)
        observer->OnItemLostFocus(self);
}

// The window is the one GetSkin keeps by the links' stamp (the first window
// up the chain, as the parents' answers would find it); its own flag is
// asked each time, so a focus change needs no mark.
bool CUIItem::WindowGotFocus()
{
    GetSkin();
    return m_skinWindow.m_window && m_skinWindow.m_window->WindowGotFocus();
}

Ptr<CUIWindow> CUIItem::GetWindow() { return m_parent ? m_parent->GetWindow() : Ptr<CUIWindow>(); }

// Beside MakeColor, which it serves on every colour.
float CUIItem::GetSkinTransparency()
{
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    return skin ? skin->m_transparency : 1.0f;
}

unsigned CUIItem::MakeColor(unsigned colour)
{
    // The item's own answer also serves a window: a window is its own kept
    // window.
    if (CUIItem::WindowGotFocus())
        return colour;
    const float alpha = static_cast<float>(colour >> 24);
    const unsigned faded = static_cast<unsigned>(alpha * GetSkinTransparency() + 0.5f);
    return (faded << 24) | (colour & 0x00FFFFFFu);
}

void CUIItem::EnsureChildVisible(const Vec2&, const Vec2&, bool horizontal, bool vertical)
{
    if (m_parent)
        m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, horizontal, vertical);
}

bool CUIItem::FocusLast(bool ensureVisible) { return SetFocus(true, ensureVisible); }

Ptr<CUIItem> CUIItem::GetControlWithFocus() { return Ptr<CUIItem>(); }

Vec2 CUIItem::GetChildGlobalPosition(Ptr<CUIItem>) { return Vec2(0.0f, 0.0f); }

bool CUIItem::OnKeyScroll(int key, bool down) { return m_parent ? m_parent->OnKeyScroll(key, down) : false; }

void CUIItem::SetObserver(CUIItemObserver* observer)
{
    if (m_observers.Contains(observer))
        return;
    m_observers.PushBack(observer);
    OnObserverSet(observer);
}

void CUIItem::SetNewVersionRecursive(bool light)
{
    // The parent's version stays: its container hears of the change so.
    GatesChanged();
    if (CUIItem* parent = m_parent.Get())
        parent->NoteChildMoved(this);
    ++m_version;
    MoveGatesKey();
    // Every child's version moves below.
    NoteAnyChildMoved();
    m_versionLight = light;
    for (const Ptr<CUIItem>& child : m_children)
        child->SetNewVersionRecursive(light);
}

void CUIItem::SetNewVersion()
{
    for (CUIItem* item = this; item;)
    {
        ++item->m_version;
        item->m_versionLight = false;
        item->MoveGatesKey();
        CUIItem* parent = item->m_parent.Get();
        if (parent)
            parent->NoteChildMoved(item);
        item = parent;
    }
}

void CUIItem::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    OnReadOnlyChanged();
}

void CUIItem::DestroyLater() { GItemsToDestroyLater.Insert(Ptr<CUIItem>(this)); }
