// The window's state and its reports to the forms manager: construction and
// registration, visibility with the window animation, modal and minimised
// state, focus with the remembered control, destruction with the closing
// animation, and the skin, caption and item that gets the focus back.
#include "engine/ui/UIWindow.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindowAnimations.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <cmath>

// The margins are static and so shared by all windows: changing one affects every window that
// reads it.
float CUIWindow::m_viewPortMarginTop = 10.0f;
float CUIWindow::m_viewPortMarginBottom = 10.0f;
float CUIWindow::m_viewPortMarginLeft = 10.0f;
float CUIWindow::m_viewPortMarginRight = 10.0f;

namespace
{
const String ElementBackground("bg");

// m_modal alone has no force: the focus and minimising rules apply while ui_enable_modal is not 0,
// and switching it takes effect at the next call.
bool ModalRules() { return VUIEnableModal.GetInt() != 0; }
} // namespace

// A value of -1 for flags or align selects the default. The members that Init sets and the
// container's parent are in place before AddWindow, so the manager receives a window it can
// already query.
CUIWindow::CUIWindow(Ptr<CUIContainer> container, UniString caption, int flags, int align)
    : m_container(container)
    , m_flags(flags == -1 ? DefaultFlags : flags)
    , m_caption(caption)
    , m_align(align == -1 ? DefaultAlign : align)
{
    Init();
    if (m_container)
        m_container->SetParent(Ptr<CUIItem>(this));
    GUIFormsManager.AddWindow(Ptr<CUIWindow>(this));
}

// A window made this way refuses the focus until SetContainer gives it content.
CUIWindow::CUIWindow(UniString caption, int flags, int align)
    : CUIWindow(Ptr<CUIContainer>(), caption, flags, align)
{
}

void CUIWindow::Init()
{
    m_alpha = 0.0f;
    m_closing = m_animateClose = false;
    m_vuriviruFadeIn = m_vuriviruFadeOut = 0.2f;
    m_vuriviruDrawOrder = 1000.0f;
    m_vuriviruSafeViewport = true;
    m_vuriviruCaption = m_comboBackground = false;
    // -1 stands for no animation playing; PlayingAnimation, SetVisible and Destroy all test for
    // it.
    m_vuriviruId = -1;
    m_fixedWidth = m_fixedHeight = -1.0f;
    m_dragging = false;
    m_autoPosition = m_autoSize = true;
    m_visible = m_minimized = m_modal = false;
    m_size = Vec2(-1.0f, -1.0f);
    m_mouseInside = m_pressedInside = false;
    m_minSizeFromFont = true;
    m_playSounds = m_createdSoundPlayed = m_destroyedSoundPlayed = false;
    m_captionMinChars = 20;
    // The skin has to be set before the spacing, and the spacing before the button inset, as each
    // is derived from the one before. A spacing of 10 gives an inset of floor(7.5) = 7.
    m_skin = GUIFormsManager.m_defaultSkin;
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    m_spacing = Vec2(spacing, spacing);
    m_buttonInset = std::floor(0.75f * m_spacing.x);
}

void CUIWindow::SetContainer(Ptr<CUIContainer> container)
{
    // Setting the same container again must end here, or it would be destroyed and then put back
    // in use.
    if (container == m_container)
        return;
    if (m_container)
        m_container->Destroy();
    m_container = container;
    if (m_container)
        m_container->SetParent(Ptr<CUIItem>(this));
    SetNewVersion();
}

void CUIWindow::SetFixedWidth(float width)
{
    m_fixedWidth = width;
    SetNewVersion();
}

void CUIWindow::SetFixedHeight(float height)
{
    m_fixedHeight = height;
    SetNewVersion();
}

// --- The window animation ---

CVuriviruObjectPtr CUIWindow::PlayingAnimation()
{
    // The result can be null even with an id set, once the animation is no longer found under it;
    // the callers test the object and not the id.
    if (m_vuriviruId == -1)
        return CVuriviruObjectPtr();
    return UIWindowAnimations().GetById(m_vuriviruId);
}

bool CUIWindow::StartAnimation()
{
    IUIWindowAnimations& animations = UIWindowAnimations();
    // The sign of the draw order is dropped: -1000 starts the animation at order 1000.
    m_vuriviruId = animations.StartFile(m_vuriviruName, m_vuriviruFadeIn, std::fabs(m_vuriviruDrawOrder), false,
                                        m_vuriviruSafeViewport);
    // Without an element "window" the animation could neither place nor
    // draw the window: it counts as not started.
    CVuriviruObjectPtr element;
    if (CVuriviruObjectPtr tree = PlayingAnimation())
        element = tree->FindItem(UIWindowElements::Window, false);
    if (!element)
    {
        // Stopped at once, without a fade. The name is cleared as well, so CalculateWindowAlpha
        // answers 1 and the window still shows, and SetVisible does not try the same animation
        // again.
        if (m_vuriviruId != -1)
            animations.Stop(m_vuriviruId, 0.0f);
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot start window vuriviru: %s\n", m_vuriviruName.c_str());
        m_vuriviruName = String();
        m_vuriviruId = -1;
        return false;
    }
    animations.SetUseEngineTime(m_vuriviruId, true);
    animations.SetDrawInVideo(m_vuriviruId, true);
    animations.SetDrawnByOwner(m_vuriviruId, true);
    animations.SetWindowInside(element, Ptr<CUIWindow>(this));
    return true;
}

float CUIWindow::CalculateWindowAlpha()
{
    // A window without an animation is opaque. One whose named animation is not playing answers 0,
    // so it is hidden before the start and after the end. Otherwise the two factors multiply: 0.5
    // playing and 0.5 for the element give 0.25.
    if (m_vuriviruName.IsEmpty())
        return 1.0f;
    CVuriviruObjectPtr tree = PlayingAnimation();
    if (!tree)
        return 0.0f;
    CVuriviruObjectPtr element = tree->FindItem(UIWindowElements::Window, false);
    if (!element || !element->IsVisible())
        return 1.0f;
    IUIWindowAnimations& animations = UIWindowAnimations();
    return animations.PlayingAlpha(m_vuriviruId) * animations.ElementAlpha(element);
}

// --- Visibility, modal and minimised state ---

bool CUIWindow::SetVisible(bool visible)
{
    if (visible == m_visible)
        return false;
    // The new state is stored before anyone is told, so a callback that sets the same visibility
    // again returns at the test above. The reference in self keeps the window alive through the
    // callbacks.
    m_visible = visible;
    const Ptr<CUIWindow> self(this);
    if (visible && !m_vuriviruName.IsEmpty() && m_vuriviruId == -1)
        StartAnimation();
    if (!visible)
    {
        // The focus goes first, so the manager and the observer hear of its loss before they hear
        // that the window is hidden.
        SetFocus(false, true);
        if (m_vuriviruId != -1)
        {
            UIWindowAnimations().Stop(m_vuriviruId, m_vuriviruFadeOut);
            // The id is forgotten while the old animation may still fade out, so showing the
            // window again starts a new one.
            m_vuriviruId = -1;
        }
    }
    GUIFormsManager.WindowVisibilityChanged(self, m_visible);
    if (m_observer)
        m_observer->OnWindowVisibilityChanged(self);
    return true;
}

void CUIWindow::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    // Restored before m_modal is set, because SetMinimized refuses any change on a modal window
    // while the modal rules are on.
    if (modal)
        SetMinimized(false);
    m_modal = modal;
    GUIFormsManager.WindowModalChanged(Ptr<CUIWindow>(this), modal);
}

bool CUIWindow::SetMinimized(bool minimized)
{
    if (minimized == m_minimized)
        return false;
    if (ModalRules() && m_modal)
        return false;
    m_minimized = minimized;
    if (minimized)
        SetFocus(false, true);
    GUIFormsManager.WindowMinimizedChanged(Ptr<CUIWindow>(this), m_minimized);
    return true;
}

// --- Focus ---

bool CUIWindow::SetFocus(bool focus, bool ensureVisible)
{
    // Without a container there is nothing to focus. True is returned here and in the refusals
    // below, so a caller that must know whether the focus moved has to read m_hasFocus.
    if (focus == m_hasFocus || !m_container)
        return true;
    const Ptr<CUIWindow> self(this);
    if (focus)
    {
        const Ptr<CUIWindow> holder = GUIFormsManager.m_focusWindow;
        // While a modal window holds the focus, a window that is not modal is turned away, and a
        // modal one gets it if it is the top window. Otherwise the top window is focused instead.
        if (holder && ModalRules() && holder->m_modal)
        {
            if (!m_modal)
                return true;
            const Ptr<CUIWindow> top = GUIFormsManager.TopWindow();
            if (!(top == self))
            {
                if (top)
                    top->SetFocus(true, true);
                return true;
            }
            // The holder lets go before this window takes over, so its content gets the loss and
            // it remembers its control.
            holder->SetFocus(false, true);
        }
        // The base is called by name because a plain SetFocus would come back to this override. It
        // sets m_hasFocus first, so when the remembered item's SetGlobalFocus reports to this
        // window, ChildGotFocus finds the flag set and does not enter again.
        CUIItem::SetFocus(true, ensureVisible);
        if (m_focusedItem)
        {
            // Taken out of the member before use, so the window no longer remembers an item that
            // now has the focus.
            const Ptr<CUIItem> remembered = m_focusedItem;
            m_focusedItem = nullptr;
            remembered->SetGlobalFocus(ensureVisible);
            // The content keeps the remembered child as its focused one; its
            // own flag comes back too, so that the next loss reaches the child.
            if (m_container && !m_container->m_hasFocus)
                m_container->CUIItem::SetFocus(true, ensureVisible);
        }
        else
            m_container->CUIItem::SetFocus(true, ensureVisible);
    }
    else
    {
        CUIItem::SetFocus(false, ensureVisible);
        // The mouse counts as having left when the focus goes, so the content does not keep a
        // control in its hovered state.
        if (m_mouseInside)
            m_container->OnMouseLeave();
        m_mouseInside = false;
        // Remembered after the content let its control go: that control's
        // loss would otherwise make ItemLostFocus forget it at once.
        const Ptr<CUIItem> remembered = GetControlWithFocus();
        m_container->CUIItem::SetFocus(false, true);
        m_focusedItem = remembered;
    }
    // The manager learns of the change before the observer, which can then rely on the manager's
    // state being up to date.
    GUIFormsManager.WindowFocusChanged(self, focus);
    if (m_observer)
    {
        if (focus)
            m_observer->OnWindowGotFocus(self);
        else
            m_observer->OnWindowLostFocus(self);
    }
    return true;
}

void CUIWindow::ChildGotFocus(Ptr<CUIItem>, bool ensureVisible)
{
    if (!m_hasFocus)
        SetFocus(true, ensureVisible);
}

void CUIWindow::ItemLostFocus(Ptr<CUIItem> item)
{
    if (m_focusedItem == item)
        m_focusedItem = nullptr;
}

Ptr<CUIItem> CUIWindow::GetControlWithFocus()
{
    return m_container ? m_container->GetControlWithFocus() : Ptr<CUIItem>();
}

// --- Destruction ---

void CUIWindow::Destroy()
{
    // With m_animateClose set and an animation playing, destruction takes two steps. The first
    // call plays the animation backwards and returns with the window still registered; further
    // calls return at m_closing until the animation is no longer found or m_animateClose is off,
    // and then the rest runs.
    if (m_destroyed)
        return;
    const Ptr<CUIWindow> self(this);
    // The flag keeps the sound to one playing although Destroy may be called several times during
    // the closing animation.
    if (m_playSounds && !m_destroyedSoundPlayed)
    {
        m_destroyedSoundPlayed = true;
        if (m_skin)
            m_skin->PlaySound(GUISkinSoundWindowDestroyed);
    }
    CVuriviruObjectPtr tree = PlayingAnimation();
    if (tree && m_animateClose)
    {
        if (m_closing)
            return;
        IUIWindowAnimations& animations = UIWindowAnimations();
        for (const String* name : {&UIWindowElements::Window, &UIWindowElements::Border, &ElementBackground})
        {
            if (CVuriviruObjectPtr element = tree->FindItem(*name, false))
                animations.ForceStartReversed(element, 1.0f);
        }
        m_closing = true;
        return;
    }
    // The observer is told while the container and the manager's entry still exist, so it can
    // still read the window's content.
    if (m_observer)
        m_observer->OnWindowDestroyed(self);
    // Set before the manager and the container are involved, so that a nested Destroy returns at
    // the top.
    m_destroyed = true;
    GUIFormsManager.RemoveWindow(self);
    CUIItem::Destroy();
    if (m_container)
        m_container->Destroy();
    m_focusedItem = nullptr;
    m_container = nullptr;
    if (m_vuriviruId != -1)
    {
        UIWindowAnimations().Stop(m_vuriviruId, m_vuriviruFadeOut);
        m_vuriviruId = -1;
    }
    // The focus is given back last, after this window has left the manager, so that it is no
    // longer among the windows competing for it.
    const Ptr<CUIItem> giveBack = m_itemToLostFocus;
    m_itemToLostFocus = nullptr;
    if (giveBack && !giveBack->m_destroyed)
        giveBack->SetGlobalFocus();
}

// --- Skin, caption, information ---

void CUIWindow::SetSkin(Ptr<CUIWindowSkin> skin)
{
    if (m_skin == skin)
        return;
    m_skin = skin;
    // A horizontal window spacing of -1 means that the skin sets none of its own; the general
    // spacing is then used for both axes.
    if (skin && skin->m_windowSpacing.x != -1.0f)
        m_spacing = skin->m_windowSpacing;
    else
        m_spacing = Vec2(CUIForms::DefaultSpacing(skin), CUIForms::DefaultSpacing(skin));
    m_buttonInset = std::floor(0.75f * m_spacing.x);
    // The items inside look their font and colours up through the window's skin, so they need a
    // new version too.
    SetNewVersionRecursive(false);
}

void CUIWindow::SetCaption(UniString caption, int minimumCharacters)
{
    // Callers may set the caption repeatedly: an unchanged one causes no new version.
    if (caption == m_caption && minimumCharacters == m_captionMinChars)
        return;
    m_caption = caption;
    m_captionMinChars = minimumCharacters;
    SetNewVersion();
}

void CUIWindow::SetItemToLostFocus(Ptr<CUIItem> item)
{
    if (m_itemToLostFocus == item)
        return;
    m_itemToLostFocus = item;
}

unsigned CUIWindow::GetSkinColor(String name) { return m_skin ? m_skin->GetColor(name) : 0u; }

String CUIWindow::GetInformation()
{
    // A window without the caption flag reports an empty caption even if it has a text. The modal
    // value is the effective one: 0 while ui_enable_modal is off.
    const String caption = (m_flags & WINDOW_CAPTION) ? m_caption.ToString() : String();
    return String::PrintfToString("caption:'%s', modal:%i", caption.c_str(), ModalRules() && m_modal ? 1 : 0);
}
