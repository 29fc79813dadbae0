// The colour wheel: its unit circle, picking on the ring and in the square,
// and the two vertex batches of a frame. The unit circle's vertex i points
// at i / 30 of a turn but is coloured with hue i / 31, so the ring's
// colours run from 0 to 29/31 and its closing segment returns to hue 0.
#include "engine/ui/UIControlColorCircle.h"

#include "engine/render/Render.h"
#include "engine/render/RenderStates.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;
constexpr int32_t Segments = 30;
constexpr int32_t UnitVertices = Segments + 1; // the closing copy included
constexpr float Sqrt2 = 1.41421f;
constexpr float RingOuter = 0.95f, RingInner = 0.75f, HueMarkInner = 0.7f;
constexpr float SquareInset = 7.0f;      // the square's corners inside the hue mark
constexpr float MarkerRadius = 6.0f;     // the marker disc
constexpr float HueMarkHalfWidth = 0.1f; // radians either side of the hue
const float HueMarkCos = std::cos(HueMarkHalfWidth), HueMarkSin = std::sin(HueMarkHalfWidth);
constexpr float HalfSqrt2 = 0.70710678f;
constexpr unsigned Opaque = 0xFF000000u;
constexpr unsigned Black = 0xFF000000u, White = 0xFFFFFFFFu;
constexpr float DarkOutlineAbove = 0.6f; // the marker's outline turns black above this lightness

Vec2 Direction(float angle) { return Vec2(std::sin(angle), std::cos(angle)); }

using SWheelFrame = CUIControlColorCircle::SWheelFrame;
static_assert(CUIControlColorCircle::MaxUnitVertices == UnitVertices);

UtilVertex Vertex(const Vec2& p, unsigned colour) { return UtilVertex{Vec3(p.x, p.y, 0.0f), colour, Vec2(0.0f, 0.0f)}; }

void WheelFrame(const CUIControlColorCircle& wheel, const Vec2& c, SWheelFrame& f)
{
    // CUIForms::GlobalToViewportPosition(p, true) for the frame's hundred
    // points, the output height read once.
    const float height = static_cast<float>(GRender.m_outputHeight);
    const auto view = [height](const Vec2& p) { return Vec2(std::floor(p.x), height - std::floor(p.y)); };
    // One sine and cosine serve every direction: the square's corners a
    // quarter turn apart, the hue mark 0.1 radians either side of the hue,
    // the marker turned by a quarter of pi less the hue.
    const float theta = TwoPi * wheel.m_hue;
    const float st = std::sin(theta), ct = std::cos(theta);
    const float a = wheel.m_squareRadius;
    const float k = a * Sqrt2;
    const Vec2 v((wheel.m_lightness - 0.5f) * k, (wheel.m_saturation - 0.5f) * k);
    const float cm = (ct + st) * HalfSqrt2, sm = (ct - st) * HalfSqrt2; // cos, sin of pi/4 - theta
    const Vec2 m = c + Vec2(v.x * cm - v.y * sm, v.x * sm + v.y * cm);
    const unsigned markerColour = wheel.Value() | Opaque;
    const unsigned outline = wheel.m_lightness > DarkOutlineAbove ? Black : White;
    f.marker = Vertex(view(m), markerColour);
    // The pure hue, then HSL2RGB at no saturation and full lightness
    // (white) and at no lightness (black), whatever the hue.
    const unsigned pure = CUIForms::HSL2RGB(wheel.m_hue, 1.0f, 1.0f);
    const Vec2 q[4] = {Vec2(st, ct), Vec2(ct, -st), Vec2(-st, -ct), Vec2(-ct, st)};
    const unsigned qc[4] = {pure, White, Black, Black};
    for (int i = 0; i < 4; ++i)
        f.square[i] = Vertex(view(c + q[i] * a), qc[i]);
    const Vec2 before(st * HueMarkCos - ct * HueMarkSin, ct * HueMarkCos + st * HueMarkSin);
    const Vec2 after(st * HueMarkCos + ct * HueMarkSin, ct * HueMarkCos - st * HueMarkSin);
    const float r = wheel.m_radius;
    const Vec2 h[4] = {view(c + before * wheel.m_hueMarkRadius), view(c + before * r),
                       view(c + after * wheel.m_hueMarkRadius), view(c + after * r)};
    for (int i = 0; i < 4; ++i)
    {
        f.hueMark[i] = Vertex(h[i], pure);
        f.hueMarkLine[i] = Vertex(h[i], Black);
    }
    f.n = std::min({wheel.m_segmentCount, UnitVertices, static_cast<int32_t>(wheel.m_unitCircle.Count())});
    for (int32_t j = 0; j < f.n; ++j)
    {
        const UtilVertex& unit = wheel.m_unitCircle[j];
        const Vec2 d(unit.m_pos.x, unit.m_pos.y);
        f.outer[j] = Vertex(view(c + d * wheel.m_ringOuterRadius), unit.m_color);
        f.inner[j] = Vertex(view(c + d * wheel.m_ringInnerRadius), unit.m_color);
        const Vec2 p = view(m + d * wheel.m_markerRadius);
        f.rim[j] = Vertex(p, markerColour);
        f.rimLine[j] = Vertex(p, outline);
    }
}

// The ring, the square, the marker's disc and the hue mark: 12 vertices
// for each unit-circle vertex.
UtilVertex* WriteTriangles(const SWheelFrame& f, UtilVertex* out)
{
    for (int32_t i = 1; i < f.n; ++i)
    {
        *out++ = f.outer[i - 1];
        *out++ = f.outer[i];
        *out++ = f.inner[i - 1];
        *out++ = f.outer[i];
        *out++ = f.inner[i];
        *out++ = f.inner[i - 1];
    }
    for (int corner : {0, 1, 2, 0, 2, 3})
        *out++ = f.square[corner];
    for (int32_t i = 1; i < f.n; ++i)
    {
        *out++ = f.rim[i - 1];
        *out++ = f.rim[i];
        *out++ = f.marker;
        *out++ = f.rim[i];
        *out++ = f.marker;
        *out++ = f.marker;
    }
    for (int corner : {0, 1, 2, 2, 1, 3})
        *out++ = f.hueMark[corner];
    return out;
}
unsigned TriangleCount(const SWheelFrame& f) { return f.n > 0 ? 12u * static_cast<unsigned>(f.n) : 12u; }

// The hue mark's outline, then the marker's rim: 2 for each unit-circle
// vertex and 6.
UtilVertex* WriteLines(const SWheelFrame& f, UtilVertex* out)
{
    for (int corner : {0, 1, 1, 3, 3, 2, 2, 0})
        *out++ = f.hueMarkLine[corner];
    for (int32_t i = 1; i < f.n; ++i)
    {
        *out++ = f.rimLine[i - 1];
        *out++ = f.rimLine[i];
    }
    return out;
}
unsigned LineCount(const SWheelFrame& f) { return f.n > 0 ? 2u * static_cast<unsigned>(f.n) + 6u : 8u; }

// One batch from the frame's vertices; none when the line renderer cannot
// take it.
template <class FWrite>
void WriteBatch(unsigned count, EPrimType type, FWrite write)
{
    UtilVertex* out = GLineRender.Lock2D(count, UIFormsDrawing::SortGroupUI, type, nullptr);
    if (!out)
        return;
    write(out);
    GLineRender.Unlock();
}
} // namespace

Vec2 Rotate(Vec2 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

CUIControlColorCircle::CUIControlColorCircle(unsigned colour)
    : CUIControl(VALUE_TYPE_UINT)
    , m_segmentCount(UnitVertices)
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
    if (!CUIItem::Precalculate(size))
        return false;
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
    // An unchanged wheel at the same place writes the vertices of its last
    // frame again.
    const SDrawnFor drawnFor{
        c,
        static_cast<float>(GRender.m_outputHeight),
        value,
        m_hue,
        m_saturation,
        m_lightness,
        {m_radius, m_ringOuterRadius, m_ringInnerRadius, m_hueMarkRadius, m_squareRadius, m_markerRadius},
        m_segmentCount};
    if (!m_drawnValid || !(drawnFor == m_drawnFor))
    {
        WheelFrame(*this, c, m_drawn);
        m_drawnFor = drawnFor;
        m_drawnValid = true;
    }
    WriteBatch(TriangleCount(m_drawn), PT_TRIANGLE_LIST, [this](UtilVertex* out) { WriteTriangles(m_drawn, out); });
    WriteBatch(LineCount(m_drawn), PT_LINE_LIST, [this](UtilVertex* out) { WriteLines(m_drawn, out); });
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
