// The colour wheel: its unit circle, picking on the ring and in the square,
// and the two vertex batches of a frame. The unit circle's vertex i points
// at i / 30 of a turn but is coloured with hue i / 31, so the ring's
// colours run from 0 to 29/31 and its closing segment returns to hue 0.
#include "engine/ui/UIControlColorCircle.h"

#include "engine/render/RenderStates.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;
constexpr int32_t Segments = 30;
constexpr float Sqrt2 = 1.41421f;
constexpr float RingOuter = 0.95f, RingInner = 0.75f, HueMarkInner = 0.7f;
constexpr float SquareInset = 7.0f;      // the square's corners inside the hue mark
constexpr float MarkerRadius = 6.0f;     // the marker disc
constexpr float HueMarkHalfWidth = 0.1f; // radians either side of the hue
constexpr unsigned Opaque = 0xFF000000u;
constexpr unsigned Black = 0xFF000000u, White = 0xFFFFFFFFu;
constexpr float DarkOutlineAbove = 0.6f; // the marker's outline turns black above this lightness

Vec2 Direction(float angle) { return Vec2(std::sin(angle), std::cos(angle)); }

// One vertex at a global position, in viewport pixels.
void Put(UtilVertex*& out, const Vec2& global, unsigned colour)
{
    const Vec2 p = CUIForms::GlobalToViewportPosition(global, true);
    *out++ = UtilVertex{Vec3(p.x, p.y, 0.0f), colour, Vec2(0.0f, 0.0f)};
}

UtilVertex* LockBatch(unsigned count, EPrimType type)
{
    return GLineRender.Lock(count, UIFormsDrawing::SortGroupUI, type, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
}
} // namespace

Vec2 Rotate(Vec2 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

CUIControlColorCircle::CUIControlColorCircle(unsigned colour)
    : CUIControl(VALUE_TYPE_UINT)
    , m_segmentCount(Segments + 1)
    , m_hslColor(colour)
{
    m_ownUInt = colour;
    CUIForms::RGB2HSL(colour, m_hue, m_saturation, m_lightness);
    for (int32_t i = 0; i < Segments; ++i)
    {
        const Vec2 d = Direction(static_cast<float>(i) * TwoPi / Segments); // vertex 0 is (0, 1)
        const unsigned hue = CUIForms::HSL2RGB(static_cast<float>(i) / (Segments + 1), 1.0f, 1.0f);
        m_unitCircle.PushBack(UtilVertex{Vec3(d.x, d.y, 0.0f), hue, Vec2(0.0f, 0.0f)});
    }
    m_unitCircle.PushBack(m_unitCircle[0]);
}

String CUIControlColorCircle::GetControlType() { return GUIControlTypeColorCircle; }

void CUIControlColorCircle::SetColorHSL(unsigned colour, float hue, float saturation, float lightness)
{
    m_hslColor = colour;
    m_hue = hue;
    m_saturation = saturation;
    m_lightness = lightness;
    if (!m_uintValue || *m_uintValue == colour)
        return;
    *m_uintValue = colour;
    ValueChanged();
}

bool CUIControlColorCircle::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const float h = GFontRender.GetFontHeight(GetSkinFont());
    m_preferredSize = Vec2(10.0f * h, 10.0f * h);
    m_minSize = Vec2(6.0f * h, 6.0f * h);
    return true;
}

bool CUIControlColorCircle::Precalculate(const Vec2& size)
{
    if (m_layoutVersion == m_version && m_precalculatedSize == size)
        return false;
    m_layoutVersion = m_version;
    m_precalculatedSize = size;
    m_radius = 0.5f * std::min(size.x, size.y);
    m_ringOuterRadius = RingOuter * m_radius;
    m_ringInnerRadius = RingInner * m_radius;
    m_hueMarkRadius = HueMarkInner * m_radius;
    m_squareRadius = HueMarkInner * m_radius - SquareInset;
    m_markerRadius = MarkerRadius;
    return true;
}

void CUIControlColorCircle::Render(Vec2 position, Vec2 size, Rect* clip)
{
    Precalculate(size);
    CUIItem::Render(position, size, clip);
    RefreshValue();
    m_center = size * 0.5f;
    const Vec2 c = position + m_center;
    const unsigned value = Value();
    if (value != m_hslColor)
    {
        CUIForms::RGB2HSL(value, m_hue, m_saturation, m_lightness);
        m_hslColor = value;
    }
    const float r = m_radius;
    if (m_hasFocus)
        UIFormsDrawing::Outline(GetSkinColor(GUIWindowColorFocus), c - Vec2(r, r), c + Vec2(r, r));

    const float theta = TwoPi * m_hue;
    const float a = m_squareRadius;
    const float k = a * Sqrt2;
    const Vec2 m = c + Rotate(Vec2((m_lightness - 0.5f) * k, (m_saturation - 0.5f) * k), Pi / 4.0f - theta);
    const auto dir = [&](int32_t j) { return Vec2(m_unitCircle[j].m_pos.x, m_unitCircle[j].m_pos.y); };
    const auto disc = [&](int32_t j) { return m + dir(j) * m_markerRadius; };
    const unsigned pure = CUIForms::HSL2RGB(m_hue, 1.0f, 1.0f);
    const Vec2 h0 = c + Direction(theta - HueMarkHalfWidth) * m_hueMarkRadius;
    const Vec2 h1 = c + Direction(theta - HueMarkHalfWidth) * r;
    const Vec2 h2 = c + Direction(theta + HueMarkHalfWidth) * m_hueMarkRadius;
    const Vec2 h3 = c + Direction(theta + HueMarkHalfWidth) * r;

    if (UtilVertex* out = LockBatch(static_cast<unsigned>(m_segmentCount) * 12u, PT_TRIANGLE_LIST))
    {
        const float outer = m_ringOuterRadius, inner = m_ringInnerRadius;
        for (int32_t i = 1; i < m_segmentCount; ++i)
        {
            const unsigned c0 = m_unitCircle[i - 1].m_color, c1 = m_unitCircle[i].m_color;
            Put(out, c + dir(i - 1) * outer, c0);
            Put(out, c + dir(i) * outer, c1);
            Put(out, c + dir(i - 1) * inner, c0);
            Put(out, c + dir(i) * outer, c1);
            Put(out, c + dir(i) * inner, c1);
            Put(out, c + dir(i - 1) * inner, c0);
        }
        const Vec2 q[4] = {c + Direction(theta) * a, c + Direction(theta + Pi / 2.0f) * a,
                           c + Direction(theta + Pi) * a, c + Direction(theta + 3.0f * Pi / 2.0f) * a};
        const unsigned qc[4] = {pure, CUIForms::HSL2RGB(m_hue, 0.0f, 1.0f), CUIForms::HSL2RGB(m_hue, 0.0f, 0.0f),
                                CUIForms::HSL2RGB(m_hue, 1.0f, 0.0f)};
        for (int corner : {0, 1, 2, 0, 2, 3})
            Put(out, q[corner], qc[corner]);
        const unsigned marker = value | Opaque;
        for (int32_t i = 1; i < m_segmentCount; ++i)
        {
            Put(out, disc(i - 1), marker);
            Put(out, disc(i), marker);
            Put(out, m, marker);
            Put(out, disc(i), marker);
            Put(out, m, marker);
            Put(out, m, marker);
        }
        for (const Vec2& p : {h0, h1, h2, h2, h1, h3})
            Put(out, p, pure);
        GLineRender.Unlock();
    }

    if (UtilVertex* out = LockBatch(2u * static_cast<unsigned>(m_segmentCount) + 6u, PT_LINE_LIST))
    {
        for (const Vec2& p : {h0, h1, h1, h3, h3, h2, h2, h0})
            Put(out, p, Black);
        const unsigned outline = m_lightness > DarkOutlineAbove ? Black : White;
        for (int32_t i = 1; i < m_segmentCount; ++i)
        {
            Put(out, disc(i - 1), outline);
            Put(out, disc(i), outline);
        }
        GLineRender.Unlock();
    }
}

bool CUIControlColorCircle::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return false;
    m_dragMode = DragNone;
    if (!down)
        return true;
    const Vec2 d = position - m_center;
    const float r = d.Length();
    if (r >= m_ringInnerRadius && r <= m_ringOuterRadius)
    {
        HueFrom(d);
        TakeTriple();
        m_dragMode = DragHue;
    }
    else if (r <= m_squareRadius + m_markerRadius)
    {
        SquareFrom(d);
        TakeTriple();
        m_dragMode = DragSquare;
    }
    return true;
}

bool CUIControlColorCircle::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    const Vec2 d = position - m_center;
    if (m_dragMode == DragSquare)
        SquareFrom(d);
    else if (m_dragMode == DragHue)
        HueFrom(d);
    else
        return true;
    TakeTriple();
    return true;
}

void CUIControlColorCircle::HueFrom(const Vec2& d)
{
    // The angle from straight down toward +x, as a fraction of a turn.
    const float turn = (std::atan(d.x / d.y) + (d.y >= 0.0f ? TwoPi : Pi)) / TwoPi;
    m_hue = turn - std::floor(turn);
}

void CUIControlColorCircle::SquareFrom(const Vec2& d)
{
    // The inverse of the marker's placement, clamped to the square.
    const float alpha = TwoPi * m_hue - Pi / 4.0f;
    const float k = m_squareRadius * Sqrt2;
    const float ca = std::cos(alpha), sa = std::sin(alpha);
    m_lightness = std::clamp((ca * d.x - sa * d.y) / k + 0.5f, 0.0f, 1.0f);
    m_saturation = std::clamp((sa * d.x + ca * d.y) / k + 0.5f, 0.0f, 1.0f);
}

void CUIControlColorCircle::TakeTriple()
{
    const unsigned colour = CUIForms::HSL2RGB(m_hue, m_saturation, m_lightness);
    const unsigned value = (colour & ~Opaque) | (Value() & Opaque);
    if (m_uintValue)
        *m_uintValue = value;
    m_hslColor = value;
    ValueChanged();
}
