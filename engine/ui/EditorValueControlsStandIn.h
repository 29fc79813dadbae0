#pragma once
// Stand-in for the editor's value controls not built yet, under the real
// name and constructor: the vector edit (its components real line edits
// with slider, engine/editor/UIControlLineEditWithSlider.h, which this
// header brings to its includers). It keeps its construction arguments,
// binds its components and draws their values as one line; it has not the
// real composite's parts on screen or its input. The editor controls
// subsystem replaces this file.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIControlSlider.h"

#include <cstdint>

// Draws the text (by default the control's value) as one line in the
// skin's font; the least forms' only drawing.
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size);
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text);
// The least forms' size pass: one line of a few glyphs.
bool PrecalculateValueLineSize(CUIControl& control);

// One float edit per component ("X", "Y", "Z", "W"), each with a slider
// when asked; pointed at an outside vector, it binds every component.
class CUIControlVector : public CUIControl
{
public:
    // ranges: one (minimum, maximum) pair per component, read only with
    // sliders.
    CUIControlVector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                     const Vec2* ranges);

    // Destroys the component edits too.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlVector"; }
    String GetControlType() override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    using CUIControl::Bind;
    using CUIControl::OnBind;
    // Points the edit at the vector; the count of components must match.
    void Bind(Vec2* vector) { BindComponents(&vector->x, 2); }
    void Bind(Vec3* vector) { BindComponents(&vector->x, 3); }
    void Bind(Vec4* vector) { BindComponents(&vector->x, 4); }
    // Binds each component's edit (and slider) to its component.
    void OnBind();

    int32_t m_count;
    int32_t m_width;
    bool m_vertical;
    int32_t m_decimals;
    bool m_copyPaste;
    bool m_sliders;
    float* m_components = nullptr; // the bound vector's first component; not owned
    TDynArray<Ptr<CUIControl>> m_edits;

private:
    void BindComponents(float* first, int count);
};
