#pragma once
// CUIWindow: the top-level element of the toolkit; every menu page, dialog,
// drop-down list and developer window is one or derives from one. A window
// hosts one content container and adds a caption bar with optional close
// and minimise boxes, a border and a background around it. It registers
// with the forms manager when it is built and reports every change of its
// visibility, minimised and modal state and focus, and its destruction; it
// lays itself out (caption fitted with "...", size from the content, a
// position aligned in the renderer's safe region and kept 10 pixels from
// its edges), handles its caption bar (boxes, dragging) and passes keys,
// characters and clicks to its content. It remembers the control that had
// the focus and gives the focus back to it. A window animation (Vuriviru,
// UIWindowAnimations.h) may give its rectangle and alpha and play its
// closing.
//
// Ownership: the forms manager holds every window from its construction to
// its Destroy; the content container and its tree hold the window as parent
// until Destroy cuts the links. A window without a content container is
// never laid out, focused or given input.
//
// Failure: a window animation that cannot start is logged ("Cannot start
// window vuriviru: %s") and forgotten; refused requests answer false.
// Thread-safety: main thread only (the "Init" thread during start-up).

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

class CUIWindow : public CUIItem
{
public:
    // Style flags of m_flags.
    static constexpr int WINDOW_MOVABLE = 0x01;
    static constexpr int WINDOW_MINIMIZE_BOX = 0x02;
    static constexpr int WINDOW_CLOSE_BOX = 0x04;
    static constexpr int WINDOW_CAPTION = 0x08;
    static constexpr int WINDOW_RESIZABLE = 0x10;
    static constexpr int WINDOW_BORDER = 0x20;
    static constexpr int WINDOW_OFFSCREEN = 0x40;
    static constexpr int WINDOW_KEEP_FOCUS = 0x80;
    static constexpr int DefaultFlags = 0x7F;  // every style but WINDOW_KEEP_FOCUS
    static constexpr int DefaultAlign = 0x802; // centred both ways

    // The distance an automatically placed or clamped window keeps from the
    // edges of the safe region.
    static float m_viewPortMarginTop;
    static float m_viewPortMarginBottom;
    static float m_viewPortMarginLeft;
    static float m_viewPortMarginRight;

    // Flags and alignment -1 take the defaults. The container must not be
    // empty in the first form; the second leaves SetContainer to the owner.
    CUIWindow(Ptr<CUIContainer> container, UniString caption, int flags = -1, int align = -1);
    explicit CUIWindow(UniString caption, int flags = -1, int align = -1);

    // --- Item operations the window answers ---
    // Plays the closing animation first when asked to (m_animateClose);
    // otherwise tells the observer, unregisters, destroys the content,
    // stops the animation and gives the focus back (SetItemToLostFocus).
    void Destroy() override;
    const char* GetClassName() const override { return "CUIWindow"; }
    // Minimum size and caption bar from the skin's fonts; the content's own
    // size pass.
    bool PrecalculateSize() override;
    // Records the last drawn position and size; the window draws itself
    // with the frame.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    // Past the last control: wraps inside a window that keeps the focus (or
    // a modal one), else the forms manager moves to the next window.
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override;
    bool OnCharEvent(int character) override;
    bool OnKeyEvent(int key, bool down) override;
    // The point is relative to the window's top-left corner.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetSincePress) override;
    bool IsSingleControl() override { return false; }
    bool WindowGotFocus() final { return m_hasFocus; }
    Ptr<CUIWindow> GetWindow() override { return Ptr<CUIWindow>(this); }
    void ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible) override;
    Ptr<CUIItem> GetControlWithFocus() override;
    // The screen position of the content area, for every child.
    Vec2 GetChildGlobalPosition(Ptr<CUIItem> child) override;
    // The keys a window handles.
    virtual bool KeyUsable(int key);

    // --- Window operations ---
    void Init();
    // Destroys the old content and takes the new one.
    void SetContainer(Ptr<CUIContainer> container);
    // False when nothing changed. Showing starts the window animation;
    // hiding drops the focus and stops it.
    bool SetVisible(bool visible);
    // Making modal restores the window; the forms manager shows and
    // focuses it.
    void SetModal(bool modal);
    // False when nothing changed, and for a modal window while modal rules
    // hold.
    bool SetMinimized(bool minimized);
    // Always true. Gaining gives the focus back to the remembered control
    // (or the content); losing remembers it. A window turned away by a
    // modal one stays unfocused.
    bool SetFocus(bool focus, bool ensureVisible);
    // -1 releases the dimension.
    void SetFixedWidth(float width);
    void SetFixedHeight(float height);
    // Caption fitting, the content's layout, own size and position; false
    // when nothing had to be computed.
    bool PreCalculate(const Vec2& available);
    // (x, y, width, height), -1 for automatic values.
    Vec4 GetPositionAndSize();
    // Places and sizes by hand; -1 pairs leave that half alone. A position
    // less than 50 pixels inside the region's far edges, or a size below
    // the minimum, is ignored.
    void SetPositionAndSize(Vec4 rectangle);
    // A colour of the window's own skin; a missing one reads 0 and is added.
    unsigned GetSkinColor(String name);
    float GetAlpha() const { return m_alpha; }
    // The alpha the window animation gives: 1 without one, 0 when it no
    // longer plays.
    float CalculateWindowAlpha();
    // Forgets the remembered control when it is that item.
    void ItemLostFocus(Ptr<CUIItem> item);
    // "caption:'%s', modal:%i" for the debug line.
    String GetInformation();
    // Nothing for the skin in use; otherwise takes the skin, its spacing
    // and the inset derived from it, and lays everything out again.
    void SetSkin(Ptr<CUIWindowSkin> skin);
    // Nothing when both are unchanged; otherwise stores them and applies the
    // change mark.
    void SetCaption(UniString caption, int minimumCharacters);
    // The item that gets the focus back when the window is destroyed.
    void SetItemToLostFocus(Ptr<CUIItem> item);

    // --- Fields, in declaration order ---
    Ptr<CUIContainer> m_container;
    bool m_destroyed = false;   // set by Destroy before the window unregisters
    Ptr<CUIItem> m_focusedItem; // the control that had the focus when the window lost it
    bool m_visible = false;
    bool m_minimized = false;
    bool m_modal = false;
    bool m_minSizeFromFont = true;
    int32_t m_flags = DefaultFlags;
    UniString m_caption;
    int32_t m_captionMinChars = 20;
    Vec2 m_captionSize{0.0f, 0.0f};
    UniString m_shownCaption; // the caption as drawn, cut with "..."
    String m_captionFont;
    bool m_mouseInside = false; // the mouse is over the content
    int32_t m_align = DefaultAlign;
    bool m_autoPosition = true;
    bool m_autoSize = true;
    bool m_dragging = false;
    Vec2 m_dragStart{0.0f, 0.0f};
    bool m_pressedInside = false; // the last press went to the content
    bool m_comboBackground = false;
    Vec2 m_position{0.0f, 0.0f}; // top-left in global UI pixels
    Vec2 m_size{-1.0f, -1.0f};   // -1: not computed yet
    float m_fixedWidth = -1.0f;
    float m_fixedHeight = -1.0f;
    Vec2 m_spacing{0.0f, 0.0f};
    float m_buttonInset = 0.0f;              // floor(0.75 x horizontal spacing)
    CUIWindowObserver* m_observer = nullptr; // not owned
    Ptr<CUIWindowSkin> m_skin;
    int32_t m_vuriviruId = -1; // playing window animation, -1 when none
    float m_vuriviruDrawOrder = 1000.0f;
    float m_vuriviruFadeOut = 0.2f;
    float m_vuriviruFadeIn = 0.2f;
    bool m_vuriviruCaption = false; // the animation carries the caption
    bool m_animateClose = false;
    bool m_closing = false; // the closing animation plays; input is ignored
    bool m_playSounds = false;
    bool m_createdSoundPlayed = false;
    bool m_destroyedSoundPlayed = false;
    float m_alpha = 0.0f;
    Ptr<CUIItem> m_itemToLostFocus;
    String m_vuriviruName; // empty: no window animation
    bool m_vuriviruSafeViewport = true;

private:
    // The content origin of a press point (the skin's content gap below the
    // caption).
    Vec2 ContentPoint(const Vec2& point);
    // The caption bar's size for the available width, the caption cut to
    // fit.
    void FitCaption(const Vec2& available);
    // The size from the content, then the position in the safe region.
    void SizeFromContent();
    void PlaceInSafeRegion();
    // Starts the window animation; false (logged, name emptied) when it
    // does not start or has no element "window".
    bool StartAnimation();
    // The window animation's tree while it plays, else null.
    CVuriviruObjectPtr PlayingAnimation();
    // A press or release on the caption bar.
    bool CaptionBarClicked(const Vec2& point);
};
