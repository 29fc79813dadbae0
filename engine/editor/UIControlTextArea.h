#pragma once
// CUIControlTextArea: a multi-line text editor in an outlined frame, sized
// in text rows (at least 3) and columns (at least 16) of the skin's font.
// The composite's text value is pushed into the inner area every frame
// while the composite has no focus, and once more on the first frame with
// the focus; while focused the user's editing is left alone, and it comes
// back as a value change of the composite.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlTextArea.h"

#include <cstdint>

class CUIControlTextArea : public TUIComposite<CUIContainerOrder>
{
public:
    CUIControlTextArea(int rows, int columns);

    // The frame's tear-down, then the inner area's (which drops its owner).
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlTextArea"; }
    // Rows and columns of the font's largest glyph, with the inner area's
    // margins and line gaps.
    bool PrecalculateSize() override;
    // The text pushed, the grid, then the one-colour outline under the clip.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // The inner area's new text becomes the composite's, then is reported.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnHintSet() override;
    void OnReadOnlyChanged() override;
    // The empty string; the inner area reports the text area's type.
    String GetControlType() override { return String(); }

    // --- Fields, in declaration order ---
    Ptr<CUIControlNoScrollTextArea> m_textArea;
    int32_t m_rows;
    int32_t m_columns;
    bool m_textPushPending = true;
};
