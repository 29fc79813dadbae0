#pragma once
// CUIControlColor: the colour swatch. It shows its colour (times its HDR
// intensity) over a grey checkerboard, marked "HDR" when the scaled colour
// passes full brightness, and edits it in a modal "Pick color" dialog
// opened by a press on the swatch, Enter, Space or the pad's A: a colour
// picker over "Cancel" and "Ok". Every pick reaches the swatch and its
// observers at once; "Cancel" restores the colour and intensity the dialog
// opened with, "Ok" keeps the last pick. The value is the packed colour
// (an unsigned control); a bound Vec3 or Vec4 (at most one) is read every
// frame and written at every pick, 1.0 standing for a full channel.
//
// Ownership: the dialog, its picker and its buttons are built anew at each
// opening and queued with DestroyLater at closing; the swatch observes the
// window and the controls in it, which hold it only as a plain observer.
// Destroying the swatch with the dialog open closes the dialog at once.
// The bound vector belongs to the caller and must outlive the binding.
//
// Failure: nothing is reported. Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIControlButton;
class CUIWindow;

class CUIControlColor : public CUIControl, public CUIWindowObserver, public CUIItemObserver
{
public:
    // Width -1: the default size; intensity taken only with hdr.
    CUIControlColor(bool alpha, bool hdr, const ColorHDR& colour, int widthChars);

    // --- Virtual operations ---
    // Empties the dialog references, closing an open dialog first.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColor"; }
    String GetControlType() override;
    // Enter, Space and the pad's A open the dialog.
    bool OnCharEvent(int character) override;
    // A press in the swatch's band opens the dialog.
    bool OnMouseClicked(Vec2 position, bool down) override;
    void OnWindowLostFocus(Ptr<CUIWindow>) override {}
    void OnWindowGotFocus(Ptr<CUIWindow>) override {}
    // The dialog hidden: it closes.
    void OnWindowVisibilityChanged(Ptr<CUIWindow> window) override;
    // The picker's picks and the two buttons.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Colour ---
    using CUIControl::SetValue;
    // From a linear colour: a component above 1 becomes the intensity; no
    // notice. A NaN component counts as 0.
    void SetValue(const Vec3& colour);
    // The colour as linear floats times the intensity (with hdr).
    Vec3 GetAsVec3();
    // Opens the dialog; nothing while it is open or in the frame it closed.
    void ShowWindow();

    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    // --- Fields ---
    Ptr<CUIWindow> m_dialogWindow;
    Ptr<CUIControl> m_picker; // the editor's colour picker
    Ptr<CUIControlButton> m_cancelButton;
    Ptr<CUIControlButton> m_okButton;
    Vec2 m_swatchOrigin{0.0f, 0.0f}; // global top-left of the swatch as last drawn
    float m_boxTop = 0.0f;           // the swatch's offset in the item's area
    bool m_closedThisFrame = false;  // the dialog closed since the last Render
    unsigned m_savedColor = 0;       // at the opening
    float m_savedIntensity = 1.0f;
    Vec3* m_boundVec3 = nullptr;
    Vec4* m_boundVec4 = nullptr; // alpha in w
    bool m_alpha;                // edit and keep the alpha, else forced opaque
    bool m_hdr;                  // edit and use the intensity
    int32_t m_widthChars;        // -1: default
    float m_intensity;

private:
    void SetStoredValue(unsigned colour);
    // The value times the intensity into the bound vector.
    void WriteBound();
    void PullBound();
};
