#pragma once
// CUIWindow: the top-level element of the toolkit. A window owns one content
// container that holds its controls, and gives the items inside it their
// skin, their focus state and the screen position of the content area. It is
// the root of its tree: GetWindow of any item inside finds it.
//
// Ownership: the window holds its content container, and the container its
// window as parent until Destroy cuts the link; the item set to get the
// focus back on Destroy is held until then.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIToolkitStandIn.h"

#include <cstdint>

class CUIWindow : public CUIItem
{
public:
    // The window takes the forms manager's default skin and its spacing;
    // the container becomes its content.
    explicit CUIWindow(Ptr<CUIContainer> container = Ptr<CUIContainer>(), const UniString& caption = UniString());

    // --- Item operations the window answers ---
    // Destroys the content and gives the focus back to the item set by
    // SetItemToLostFocus unless that item is destroyed.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIWindow"; }
    // Measures the caption from the skin font.
    bool PrecalculateSize() override;
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override;
    // Input goes to the content container, in the container's frame.
    bool OnCharEvent(int character) override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetSincePress) override;
    bool IsSingleControl() override { return false; }
    bool WindowGotFocus() override { return m_hasFocus; }
    Ptr<CUIWindow> GetWindow() override { return Ptr<CUIWindow>(this); }
    void ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible) override;
    Ptr<CUIItem> GetControlWithFocus() override;
    // The screen position of the content area, for every child.
    Vec2 GetChildGlobalPosition(Ptr<CUIItem> child) override;
    virtual bool KeyUsable(int key);

    // --- Window operations ---
    // The window's own focus flag.
    bool SetFocus(bool focus, bool ensureVisible);
    // Nothing for the skin in use; otherwise takes the skin, its spacing
    // and the inset derived from it, and lays everything out again.
    void SetSkin(Ptr<CUIWindowSkin> skin);
    // Nothing when both are unchanged; otherwise stores them and applies the
    // change mark.
    void SetCaption(UniString caption, int minimumCharacters);
    // The item that gets the focus back when the window is destroyed.
    void SetItemToLostFocus(Ptr<CUIItem> item);
    // Forgets the remembered focused item when it is this one.
    void ItemLostFocus(Ptr<CUIItem> item);

    Ptr<CUIContainer> m_container;
    Ptr<CUIItem> m_focusedItem; // the control that had the focus when the window lost it
    UniString m_caption;
    int32_t m_captionMinChars = 20;
    Vec2 m_captionSize{0.0f, 0.0f};
    Vec2 m_position{0.0f, 0.0f}; // top-left in screen pixels
    Vec2 m_size{-1.0f, -1.0f};
    Vec2 m_spacing{0.0f, 0.0f};
    float m_buttonInset = 0.0f; // floor(0.75 x horizontal spacing)
    Ptr<CUIWindowSkin> m_skin;
    Ptr<CUIItem> m_itemToLostFocus;
};
