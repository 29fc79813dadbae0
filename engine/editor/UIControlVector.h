#pragma once
// CUIControlVector: a vector of two to four floats edited through one float
// line edit per component, optionally with a slider beside each, the cells
// labelled "X", "Y", "Z", "W", and optionally "Copy" and "Paste" buttons
// that move the whole vector through the UI clipboard as a
// CUIClipboardDataVector. The control holds no value of its own type: its
// edits are bound to the bound vector (a Vec2, Vec3 or Vec4 of the caller,
// or the control's own Vec4). A caller that binds a vector sets the pointer
// of its kind, clears the other two and calls OnBind(); Bind does that.
//
// The clipboard data remembers how many components its source had: a paste
// writes only into a bound vector of that same kind, and otherwise writes
// nothing (observers are still told). The paste button is read-only while
// the clipboard holds no vector, from the moment the control's clipboard
// registration is delivered by the event bus.
//
// Read-only: the edits and sliders follow the control, the buttons keep
// their own state (Copy stays usable), and the cell labels take the skin's
// read-only colour.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIClipboard.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"

#include <cstdint>

// A vector on the UI clipboard: its four components (those the source did
// not have are 0) and the source's component count.
class CUIClipboardDataVector : public CUIClipboardData
{
public:
    String GetDataType() override;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    int32_t m_count = 4;
};

class CUIControlVector : public TUIComposite<CUIContainerOrder>, public CUIClipboardObserver
{
public:
    // count is clamped to 2 ... 4; vertical puts the components one under
    // another; width (in characters) and decimals -1 take the line edit's
    // defaults; ranges, when not null, holds one (minimum, maximum) pair per
    // component for the edits and sliders (sliders without ranges run 0 to 1).
    CUIControlVector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                     const Vec2* ranges);

    // The rows or edits torn down, the frame's tear-down, then the control
    // leaves the clipboard's observers.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlVector"; }
    // The grid's size pass; the cell labels keep the read-only colours.
    bool PrecalculateSize() override;

    // --- Its own operations ---
    // Copy and Paste answer; a changed edit or slider is told to the
    // observers.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // The paste button usable exactly while the clipboard holds a vector.
    void OnClipboardDataChanged(Ptr<CUIClipboardData> data) override;
    // The hint into every line edit.
    void OnHintSet() override;
    // The flag into the edits and sliders, and the cell-label colours.
    void OnReadOnlyChanged() override;
    String GetControlType() override;

    using CUIControl::Bind;
    using CUIControl::OnBind;
    // Binds the edits (and sliders) to whichever vector pointer is set.
    void OnBind();
    // The vector becomes the bound one (the other kinds cleared), then
    // OnBind().
    void Bind(Vec2* vector);
    void Bind(Vec3* vector);
    void Bind(Vec4* vector);
    // New cell labels for as many components as the control has.
    void SetLabels(const UniString& x, const UniString& y, const UniString& z, const UniString& w);
    // Places component index: its edit, or a row of its edit and slider.
    void CreateItem(int index, bool withSlider, const UniString& label);

    // --- Fields, in declaration order ---
    TDynArray<Ptr<CUIControlLineEdit>> m_edits;
    TDynArray<Ptr<CUIControlSlider>> m_sliders; // empty without sliders
    TDynArray<Ptr<CUIContainerOrder>> m_rows;   // empty without sliders
    int32_t m_count;
    Vec4 m_ownValue{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4* m_vec4 = &m_ownValue;
    Vec3* m_vec3 = nullptr;
    Vec2* m_vec2 = nullptr;
    Ptr<CUIControlButton> m_copyButton;  // null without buttons
    Ptr<CUIControlButton> m_pasteButton; // null without buttons

private:
    void Copy();
    void Paste();
    // Sets the cell-label colours from the read-only flag.
    void ApplyLabelColors();
};
