#pragma once
// ColorHDR: a packed colour 0xAARRGGBB with an HDR intensity, the float
// multiplier that the colour swatch and the colour picker carry beside it.
// ColorHDR::Black is colour 0 at intensity 1.
//
// Thread-safety: a plain value.

class ColorHDR
{
public:
    ColorHDR() = default;
    ColorHDR(unsigned colour, float intensity)
        : m_color(colour)
        , m_intensity(intensity)
    {
    }

    unsigned m_color = 0;
    float m_intensity = 1.0f;

    static const ColorHDR Black;
};

inline const ColorHDR ColorHDR::Black{0u, 1.0f};
