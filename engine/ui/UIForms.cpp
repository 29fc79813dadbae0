// The colour, coordinate and alignment helpers of the toolkit (see UIForms.h).
#include "engine/ui/UIForms.h"

#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>

namespace
{
// Converts packed colours to float channels and back, translates between RGB and hue, saturation
// and lightness, and places or tests boxes. The packed overloads unpack through Channel, use the
// float versions for the arithmetic and pack again through Byte, so rounding and clamping happen
// in one place. Nothing is stored between calls.
float Channel(unsigned colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

// v x 255 + 0.5 truncated, clamped to a byte; NaN gives 0.
unsigned Byte(float v)
{
    const float n = v * 255.0f + 0.5f;
    // The negated test also catches NaN, and together with the upper check it keeps the cast in
    // range, since converting an out-of-range float to unsigned is undefined. An input of 0.5
    // gives n = 128.
    if (!(n >= 1.0f))
        return 0;
    if (n >= 255.0f)
        return 255;
    return static_cast<unsigned>(n);
}

bool InsideSpan(float point, float position, float size)
{
    // A negative size swaps the ends: position 10 with size -4 covers 6 to 10.
    if (size >= 0.0f)
        return position <= point && point <= position + size;
    return position + size <= point && point <= position;
}
} // namespace

Vec3 CUIForms::RGBToVec3(unsigned colour) { return Vec3(Channel(colour, 16), Channel(colour, 8), Channel(colour, 0)); }

Vec4 CUIForms::RGBToVec4(unsigned colour)
{
    return Vec4(Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), Channel(colour, 24));
}

unsigned CUIForms::Vec3ToRGB(const Vec3& colour)
{
    return 0xFF000000u | Byte(colour.x) << 16 | Byte(colour.y) << 8 | Byte(colour.z);
}

unsigned CUIForms::Vec4ToRGB(const Vec4& colour)
{
    return Byte(colour.w) << 24 | Byte(colour.x) << 16 | Byte(colour.y) << 8 | Byte(colour.z);
}

void CUIForms::RGB2HSL(unsigned colour, float& hue, float& saturation, float& lightness)
{
    RGB2HSL(Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), hue, saturation, lightness);
}

void CUIForms::RGB2HSL(float r, float g, float b, float& hue, float& saturation, float& lightness)
{
    const float largest = std::max(r, std::max(g, b));
    const float smallest = std::min(r, std::min(g, b));
    lightness = largest;
    // Greys leave here because d would be 0 in the divisions below, and for black so would
    // largest.
    if (smallest == largest)
    {
        hue = 0.5f;
        saturation = 0.0f;
        return;
    }
    const float d = largest - smallest;
    // The smallest channel tells which third of the colour circle the hue lies in. Green (0, 1, 0)
    // has red smallest and gives (3 - 1) / 6 = 1/3; red (1, 0, 0) takes the green branch and gives
    // (5 + 1) / 6 = 1.
    if (smallest == r)
        hue = (3.0f - (g - b) / d) / 6.0f;
    else if (smallest == g)
        hue = (5.0f - (b - r) / d) / 6.0f;
    else
        hue = (1.0f - (r - g) / d) / 6.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    saturation = d / largest;
}

void CUIForms::HSL2RGB(float h, float s, float l, float& red, float& green, float& blue)
{
    if (s == 0.0f)
    {
        red = green = blue = l;
        return;
    }
    // Hue 1 keeps these values, so q equals p and full red comes back. Through the general path f
    // would be 0 and q would equal l, turning red into magenta.
    int sector = 5;
    float f = 1.0f;
    if (h != 1.0f)
    {
        // Sectors outside 0..5 (a NaN or far-off hue among them) take the
        // last case; f is 0 for those that are not finite.
        const float scaled = std::floor(h * 6.0f);
        f = h * 6.0f - scaled;
        if (!std::isfinite(f))
            f = 0.0f;
        sector = scaled >= 0.0f && scaled <= 5.0f ? static_cast<int>(scaled) : 5;
    }
    // For hue 0.25 with s and l at 1, the sector is 1 and f is 0.5, so p is 0, q is 0.5 and the
    // colour is (0.5, 1, 0).
    const float p = l * (1.0f - s);
    const float q = l * (1.0f - s * f);
    const float t = l * (1.0f - s * (1.0f - f));
    switch (sector)
    {
        case 0: red = l, green = t, blue = p; break;
        case 1: red = q, green = l, blue = p; break;
        case 2: red = p, green = l, blue = t; break;
        case 3: red = p, green = q, blue = l; break;
        case 4: red = t, green = p, blue = l; break;
        default: red = l, green = p, blue = q; break;
    }
}

unsigned CUIForms::HSL2RGB(float hue, float saturation, float lightness)
{
    Vec3 rgb;
    HSL2RGB(hue, saturation, lightness, rgb.x, rgb.y, rgb.z);
    return Vec3ToRGB(rgb);
}

// In a span from 100 to 200, a box 40 wide lands at 100, 130 when centred or 160 when
// right-aligned. A box larger than its span is not clamped and can begin before start.
Vec2 CUIForms::AlignedPosition(int flags, const Vec2& start, const Vec2& end, const Vec2& size)
{
    Vec2 p = start;
    if (flags & AlignRight)
        p.x = end.x - size.x;
    else if (flags & AlignCentre)
        p.x = start.x + (end.x - start.x - size.x) * 0.5f;
    if (flags & AlignBottom)
        p.y = end.y - size.y;
    else if (flags & AlignMiddle)
        p.y = start.y + (end.y - start.y - size.y) * 0.5f;
    return p;
}

bool PosInsideRect(const Vec2& point, const Vec2& position, const Vec2& size)
{
    return InsideSpan(point.x, position.x, size.x) && InsideSpan(point.y, position.y, size.y);
}
