#pragma once
// The colour pickers: composite controls whose value is one packed colour
// 0xAARRGGBB (an unsigned control; a bound unsigned variable or the
// control's own storage).
//
// CUIControlColorPicker, the full picker: a colour circle, a swatch, rows
// (line edit with slider, 0 to 255) for red, green, blue, hue, saturation
// and lightness, an optional alpha row, the "Html" text "#RRGGBB" and, for
// HDR colours, an intensity row (1 to 10). Every child edits the same
// colour; the other children follow. Hue, saturation and lightness are
// CUIForms::RGB2HSL's, scaled to 0 to 255 (pure red has hue 255). A
// typed "Html" text sets only the colour's low 24 bits: the alpha stays.
// Without the alpha row an edit still keeps the colour's alpha byte. The
// swatch of an HDR colour shows it multiplied by the intensity (clamped,
// ties rounded to even); the value itself is never scaled.
//
// CUIControlColorPickerSimple: a colour circle, a swatch, an alpha slider
// and an optional extra item from the caller; the intensity is not used.
//
// Both read the bound variable back at every Render, so a colour written by
// other code reaches the children at the next frame without a notice. Every
// edit through a child is told to the picker's observers (ValueChanged),
// also from a child that is none of the named ones. A read-only picker
// takes no input and passes the flag to its children.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"

class CUIControlColorPicker : public TUIComposite<CUIContainerGrid>
{
public:
    // alpha: the alpha row shown; hdr: the intensity row shown.
    CUIControlColorPicker(bool alpha, bool hdr, const ColorHDR& colour);

    // The frame's tear-down, then every child's.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColor"; }
    // The bound colour re-read; the children follow a change.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations ---
    void OnControlValueChanged(Ptr<CUIControl> child) override;
    // The circle follows a new unsigned binding.
    void OnBind(EValueType type) override;
    // The hint into every child, each with its own suffix.
    void OnHintSet() override;
    void OnReadOnlyChanged() override;
    String GetControlType() override;

    // The rows (rgb: red, green, blue, alpha and the html text; hsl: hue,
    // saturation, lightness) and the swatch from the value.
    void RefreshChannels(bool rgb, bool hsl);
    // The colour and intensity of the last seen colour.
    ColorHDR ColorPair() const { return ColorHDR(m_lastColor, m_intensity); }
    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    // --- Fields, in declaration order ---
    // red, green, blue, hue, saturation, lightness, alpha, intensity; the
    // last two null when not shown.
    Ptr<CUIControlLineEditWithSlider> m_rows[8];
    // red, green, blue, hue, saturation, lightness, alpha: 0 to 255 each.
    unsigned m_channels[7] = {};
    Ptr<CUIControlLineEdit> m_html;
    Ptr<CUIControlColorCircle> m_circle;
    unsigned m_lastColor = 0;
    float m_intensity = 1.0f;
    bool m_alpha;
    bool m_hdr;
    Ptr<CUIControlLabel> m_swatch;

    enum EChannel
    {
        Red,
        Green,
        Blue,
        Hue,
        Saturation,
        Lightness,
        Alpha,
        Intensity,
    };

private:
    // Red, green, blue and alpha from the value's bytes.
    void TakeBytes();
    void RefreshSwatch();
    // The channels the picker writes into its own children are not edits.
    bool m_refreshing = false;
};

class CUIControlColorPickerSimple : public TUIComposite<CUIContainerGrid>
{
public:
    // extra: placed under the alpha slider; may be null.
    CUIControlColorPickerSimple(const ColorHDR& colour, Ptr<CUIItem> extra);

    // The frame's tear-down, then the slider's, the swatch's and the circle's.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColor"; }
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations ---
    void OnControlValueChanged(Ptr<CUIControl> child) override;
    void OnBind(EValueType type) override;
    void OnReadOnlyChanged() override;
    String GetControlType() override;

    // The swatch from the value.
    void RefreshChannels();
    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    // --- Fields, in declaration order ---
    int32_t m_red = 0;
    int32_t m_green = 0;
    int32_t m_blue = 0;
    int32_t m_alphaValue = 0;
    Ptr<CUIControlSlider> m_alphaSlider;
    Ptr<CUIControlColorCircle> m_circle;
    unsigned m_lastColor = 0;
    Ptr<CUIControlLabel> m_swatch;

private:
    // The channel values from the value's bytes.
    void TakeBytes();
    bool m_refreshing = false;
};
