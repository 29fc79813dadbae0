#pragma once
// CUIForms: the toolkit's static helpers: packed 0xAARRGGBB colours to float
// vectors and back, RGB to hue/saturation/lightness (lightness being the
// largest component, as in the hue-saturation-value model) and back, global
// UI positions (origin top-left, y down) to viewport positions (origin
// bottom-left, y up, over the renderer's output height), and boxes placed in
// a span by alignment flags. PosInsideRect tests a point against a rectangle.
//
// Thread-safety: stateless; called on the main thread, where the output
// height is written.

#include "core/math/Vector.h"
#include "core/base/Ptr.h"
#include "engine/render/Render.h"

#include <cmath>

class CUIWindowSkin;

class CUIForms
{
public:
    // Alignment flags of AlignedPosition; other bits are ignored.
    static constexpr int AlignCentre = 0x2;
    static constexpr int AlignRight = 0x4;
    static constexpr int AlignMiddle = 0x800;
    static constexpr int AlignBottom = 0x1000;
    static constexpr int AlignTop = 0x400;
    // The horizontal and the vertical part of the flags.
    static constexpr int AlignHorizontalMask = 0x1FF;
    static constexpr int AlignVerticalMask = 0x3FE00;

    // The skin's spacing; with no skin, that of the forms manager's default
    // skin.
    static float DefaultSpacing(Ptr<CUIWindowSkin> skin);

    // Channels as bytes / 255; the Vec4's w is the alpha.
    static Vec3 RGBToVec3(unsigned colour);
    static Vec4 RGBToVec4(unsigned colour);
    // Each component rounded to a byte and clamped (NaN gives 0); Vec3ToRGB
    // is opaque, Vec4ToRGB takes the alpha from w (the inverse of
    // RGBToVec4).
    static unsigned Vec3ToRGB(const Vec3& colour);
    static unsigned Vec4ToRGB(const Vec4& colour);

    // Hue in 0..1 (pure red 1.0; greys 0.5), saturation, and lightness as
    // the largest component.
    static void RGB2HSL(unsigned colour, float& hue, float& saturation, float& lightness);
    static void RGB2HSL(float red, float green, float blue, float& hue, float& saturation, float& lightness);
    // The inverse; hues outside 0..1 (and NaN) fall to the last sector.
    static unsigned HSL2RGB(float hue, float saturation, float lightness);
    static void HSL2RGB(float hue, float saturation, float lightness, float& red, float& green, float& blue);

    // (x, H - y), x and y floored first when round is set; z passes through.
    // Inline: every print and quad of the UI passes through here.
    static Vec2 GlobalToViewportPosition(float x, float y, bool round)
    {
        const float height = static_cast<float>(GRender.m_outputHeight);
        if (round)
        {
            x = std::floor(x);
            y = std::floor(y);
        }
        return Vec2(x, height - y);
    }
    static Vec2 GlobalToViewportPosition(Vec2 position, bool round)
    {
        return GlobalToViewportPosition(position.x, position.y, round);
    }
    static Vec3 GlobalToViewportPosition(const Vec3& position, bool round)
    {
        const Vec2 p = GlobalToViewportPosition(position.x, position.y, round);
        return Vec3(p.x, p.y, position.z);
    }

    // A box of size placed between start and end by the flags; the end bits
    // win over the centre bits. Not rounded.
    static Vec2 AlignedPosition(int flags, const Vec2& start, const Vec2& end, const Vec2& size);
};

// Whether the point lies in the rectangle, both edges included; a negative
// size extends it the other way; NaN is never inside.
bool PosInsideRect(const Vec2& point, const Vec2& position, const Vec2& size);
