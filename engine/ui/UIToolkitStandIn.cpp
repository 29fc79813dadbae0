// Stand-in bodies of the toolkit's windows and forms manager, and the item
// base operations that go with them (see UIToolkitStandIn.h).
#include "engine/ui/UIToolkitStandIn.h"

#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIStandIn.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruStandIn.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ESortGroup SortGroupOutlines = SG_HUD3;
constexpr unsigned OutlineControl = 0xFF00FF00u;
constexpr unsigned OutlineOther = 0xFF00FFFFu;
} // namespace

// --- Helpers ---

float CUIForms::DefaultSpacing(Ptr<CUIWindowSkin> skin)
{
    // A given skin wins; without one the default skin's spacing applies, or 0 before Init and
    // after Shutdown.
    if (skin)
        return skin->m_spacing;
    return GUIFormsManager.m_defaultSkin ? GUIFormsManager.m_defaultSkin->m_spacing : 0.0f;
}

// --- Forms manager ---

void CUIFormsManager::Init()
{
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
    skin->m_transparency = VUITransparency.GetFloat();
    // Half the height of the "generic" font, so a font 20 pixels high gives a spacing of 10. The
    // font renderer must therefore know its fonts before Init runs.
    skin->m_spacing = GFontRender.GetFontHeight(String("generic")) * 0.5f;
    skin->m_containerSpacing = skin->m_spacing;
    skin->m_scrollBarWidth = 16.0f;
    skin->m_scrollBarGap = 6.0f;
    const unsigned primary = static_cast<unsigned>(VUIColorPrimary.GetInt());
    const unsigned cursor = static_cast<unsigned>(VUIColorCursor.GetInt());
    // The selection uses the cursor colour at half its alpha, rounded: alpha 255 becomes 127.5 +
    // 0.5 = 128. The alpha is the top byte, and the mask below keeps the cursor's other three
    // bytes.
    const unsigned selectionAlpha = static_cast<unsigned>(static_cast<float>(cursor >> 24) * 0.5f + 0.5f);
    skin->m_colors.Insert(GUIWindowColorPrimary, primary);
    skin->m_colors.Insert(GUIWindowColorPrimaryRO, static_cast<unsigned>(VUIColorPrimaryRO.GetInt()));
    skin->m_colors.Insert(GUIWindowColorSelection, (selectionAlpha << 24) | (cursor & 0x00FFFFFFu));
    skin->m_colors.Insert(GUIWindowColorWindowInside, static_cast<unsigned>(VUIColorWindowInside.GetInt()));
    skin->m_font = String("generic");
    // Published last, so that GetSkin cannot hand out a half-filled skin.
    m_defaultSkin = skin;
}

// --- Item base operations ---

void CUIItem::SetParent(Ptr<CUIItem> parent)
{
    // Holds a reference across the move, since the old parent's set may own the last one. The item
    // leaves the old set before it enters the new one, which keeps it in one parent's children at
    // a time; a null parent just detaches it.
    const Ptr<CUIItem> self(this);
    if (m_parent)
        m_parent->m_children.Erase(self);
    if (!(parent == m_parent))
        m_parent = parent;
    if (m_parent)
        m_parent->m_children.Insert(self);
}

bool CUIItem::SetFocus(bool focus, bool ensureVisible)
{
    // An item that does not allow focus cannot gain it, but one that still has it may lose it, for
    // example after being disabled while focused.
    if (!AllowFocus() && (focus || !m_hasFocus))
        return false;
    if (m_hasFocus == focus)
        return true;
    // The flag changes before the callbacks run, so a nested call with the same value ends at the
    // test above instead of repeating them.
    m_hasFocus = focus;
    if (focus)
    {
        if (m_parent && IsSingleControl() && ensureVisible)
            m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, true, true);
        OnGotFocus(ensureVisible);
        return true;
    }
    OnLostFocus();
    // The window hears of the loss so that it stops remembering this item as the one to focus
    // again.
    if (Ptr<CUIWindow> window = GetWindow())
        window->ItemLostFocus(Ptr<CUIItem>(this));
    return true;
}

bool CUIItem::SetGlobalFocus()
{
    // A window has no parent chain to inform here, so it goes straight to its own SetFocus.
    if (CUIWindow* window = dynamic_cast<CUIWindow*>(this))
        return window->SetFocus(true, true);
    if (!AllowFocus())
        return false;
    if (!m_hasFocus)
    {
        m_hasFocus = true;
        if (m_parent && IsSingleControl())
            m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, true, true);
        OnGotFocus(true);
    }
    // The parent and the window are told even when the item already had its flag, because the
    // window itself may have lost the focus in the meantime.
    if (m_parent)
        m_parent->ChildGotFocus(Ptr<CUIItem>(this), true);
    if (Ptr<CUIWindow> window = GetWindow())
        window->SetFocus(true, true);
    return true;
}

Ptr<CUIWindowSkin> CUIItem::GetSkin()
{
    // An item inside a window takes that window's skin even when it is null; the default skin is
    // for items outside any window.
    if (Ptr<CUIWindow> window = GetWindow())
        return window->m_skin;
    return GUIFormsManager.m_defaultSkin;
}

unsigned CUIItem::GetSkinColor(String name)
{
    Ptr<CUIWindowSkin> skin = GetSkin();
    return skin ? skin->GetColor(name) : 0u;
}

String CUIItem::GetSkinFont()
{
    Ptr<CUIWindowSkin> skin = GetSkin();
    return skin ? skin->m_font : String();
}

float CUIItem::GetSkinTransparency()
{
    Ptr<CUIWindowSkin> skin = GetSkin();
    // Without a skin the item stays opaque, whereas GetSkinColor answers 0 in that case.
    return skin ? skin->m_transparency : 1.0f;
}

bool CUIItem::RenderSkinStyle(String name, const Vec2& position, const Vec2& size, unsigned colour)
{
    if (!m_useSkinStyles)
        return false;
    Ptr<CUIWindowSkin> skin = GetSkin();
    if (!skin)
        return false;
    if (m_style == GUISkinStyleEmpty)
        return false;
    // The item's own style overrides the name the caller asks for; an unset one leaves the
    // caller's choice. False tells the caller that no style was drawn.
    return skin->RenderStyle(m_style.IsEmpty() ? name : m_style, position, size, colour);
}

void CUIItem::Render(Vec2 position, Vec2 size, Rect*)
{
    // The base draws nothing: it records where the item was last placed, for later look-ups.
    m_renderPosition = position;
    m_renderSize = size;
}

void CUIItem::PostRender(Vec2 position, Vec2 size, Rect*)
{
    if (VDebugUIForms.GetInt() == 0)
        return;
    const bool control = IsSingleControl();
    // Controls are outlined two pixels further in, so that their outline stays apart from that of
    // a container with the same area.
    const float inset = control ? 2.0f : 0.0f;
    const float height = static_cast<float>(GRender.m_outputHeight);
    // The vertical axis is flipped for the line renderer: with an output height of 1080, y = 100
    // becomes 980.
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
        // The copy keeps the item alive through Destroy and the removal from the queue. It is
        // removed after Destroy, so IsDestroyLater still answers true while the item is being
        // destroyed.
        const Ptr<CUIItem> item = *it;
        item->Destroy();
        GItemsToDestroyLater.Erase(item);
    }
}

// --- Window ---

CUIWindow::CUIWindow(Ptr<CUIContainer> container, const UniString& caption)
    : m_container(container)
    , m_caption(caption)
    , m_skin(GUIFormsManager.m_defaultSkin)
{
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    m_spacing = Vec2(spacing, spacing);
    m_buttonInset = std::floor(0.75f * m_spacing.x);
    if (m_container)
        m_container->SetParent(Ptr<CUIItem>(this));
}

void CUIWindow::Destroy()
{
    if (m_destroyed)
        return;
    const Ptr<CUIItem> self(this);
    if (m_container)
        m_container->Destroy();
    // The item to give the focus back to is taken out before the members are cleared and focused
    // last, when this window is already gone; one that was destroyed in the meantime is passed
    // over.
    Ptr<CUIItem> giveBack = m_itemToLostFocus;
    m_itemToLostFocus = nullptr;
    m_focusedItem = nullptr;
    CUIItem::Destroy();
    if (giveBack && !giveBack->m_destroyed)
        giveBack->SetGlobalFocus();
}

bool CUIWindow::PrecalculateSize()
{
    if (!CUIItem::PrecalculateSize())
        return false;
    const float widest = GFontRender.GetFontMaxWidth(GetSkinFont());
    // The width is reckoned from the widest character, not from the text itself. A short caption
    // with a minimum of 20, characters 12 wide and spacing 10 gives 20 * 12 + 2 * 10 = 260.
    const int characters = std::max(m_caption.Length() - 1, static_cast<int>(m_captionMinChars));
    m_captionSize.x = static_cast<float>(characters) * widest + 2.0f * m_spacing.x;
    m_captionSize.y = GFontRender.GetFontHeight(GetSkinFont());
    if (m_container)
        m_container->PrecalculateSize();
    return true;
}

// With no other window to pass it to, the focus stays in this one.
bool CUIWindow::FocusNextChild(Ptr<CUIItem>, bool, ENextFocusType) { return true; }

bool CUIWindow::OnCharEvent(int character) { return !m_readOnly && m_container && m_container->OnCharEvent(character); }

bool CUIWindow::OnKeyEvent(int key, bool down)
{
    // A read-only window reports keys as handled without passing them on, while OnCharEvent
    // reports characters as not handled.
    if (m_readOnly)
        return true;
    return m_container && m_container->OnKeyEvent(key, down);
}

namespace
{
// The content area's offset from the window's top-left.
Vec2 ContentOffset(const CUIWindow& window)
{
    // The horizontal spacing is used for both axes: with spacing 10 and a caption 20 high, the
    // content starts at (10, 30).
    return Vec2(window.m_spacing.x, window.m_captionSize.y + window.m_spacing.x);
}
} // namespace

bool CUIWindow::OnMouseClicked(Vec2 position, bool down)
{
    if (m_readOnly || !m_container)
        return false;
    // A click arrives relative to the window, so just the content offset is taken off; OnMouseMove
    // gets a position that still includes m_position and subtracts that too.
    return m_container->OnMouseClicked(position - ContentOffset(*this), down);
}

bool CUIWindow::OnMouseMove(Vec2 position, Vec2 offsetSincePress)
{
    if (!m_container)
        return false;
    return m_container->OnMouseMove(position - m_position - ContentOffset(*this), offsetSincePress);
}

void CUIWindow::ChildGotFocus(Ptr<CUIItem>, bool ensureVisible)
{
    // The test ends the round trip from SetGlobalFocus, which informs the parent and then focuses
    // the window itself.
    if (!m_hasFocus)
        SetFocus(true, ensureVisible);
}

Vec2 CUIWindow::GetChildGlobalPosition(Ptr<CUIItem>) { return m_position + ContentOffset(*this); }

bool CUIWindow::KeyUsable(int) { return false; }

bool CUIWindow::SetFocus(bool focus, bool)
{
    m_hasFocus = focus;
    return true;
}

void CUIWindow::ItemLostFocus(Ptr<CUIItem> item)
{
    // Another item's loss must not clear the remembered one.
    if (m_focusedItem == item)
        m_focusedItem = nullptr;
}
