#pragma once
// Stand-in for the editor controls' scrolling text area, under the real
// name, until the editor controls are built: an order container that is
// also a string control, holding one text area without scrolling (no
// border, this area its owner). It keeps the last rectangle the text area
// asked to have shown and passes the request on to its own parent; it
// scrolls nothing itself. The editor controls subsystem replaces it.
//
// Thread-safety: main thread.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlTextArea.h"

class CUIControlTextArea : public CUIContainerOrder, public CUIControl
{
public:
    CUIControlTextArea();

    // Both bases have these: the container's answer holds.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlTextArea"; }
    String GetControlType() override;
    bool IsSingleControl() override { return false; }
    void OnGotFocus(bool ensureVisible) override { CUIContainerOrder::OnGotFocus(ensureVisible); }
    void OnLostFocus() override { CUIContainerOrder::OnLostFocus(); }
    bool OnCharEvent(int character) override { return CUIContainerOrder::OnCharEvent(character); }
    bool OnKeyEvent(int key, bool down) override { return CUIContainerOrder::OnKeyEvent(key, down); }
    bool OnMouseClicked(Vec2 position, bool down) override { return CUIContainerOrder::OnMouseClicked(position, down); }
    bool OnMouseMove(Vec2 position, Vec2 offset) override { return CUIContainerOrder::OnMouseMove(position, offset); }
    void OnMouseEnter(Vec2 position) override { CUIContainerOrder::OnMouseEnter(position); }
    void OnMouseLeave() override { CUIContainerOrder::OnMouseLeave(); }

    // Records the rectangle, then the container's request up the chain.
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override;

    Ptr<CUIControlNoScrollTextArea> m_textArea;
    Vec2 m_shownPosition{0.0f, 0.0f}; // the last rectangle asked for
    Vec2 m_shownSize{0.0f, 0.0f};
};
