// The colour curve: two tracks sampled together.
#include "engine/reflection/CurveColor.h"

CCurveColor::CCurveColor()
    : m_colorCurve(new CCurve4D())
    , m_alphaCurve(new CCurve2D())
{
    // Set directly: a new colour curve has not changed yet.
    m_colorCurve->m_useXAsTime = true;
    m_alphaCurve->m_useXAsTime = true;
}

CCurveColor::~CCurveColor()
{
    m_alphaCurve = nullptr;
    m_colorCurve = nullptr;
}

Vec4 CCurveColor::GetValue(float t)
{
    // The x of each sample is its time and is dropped: a colour sample (0.5, 1, 0, 0) with an
    // alpha sample (0.5, 0.25) gives (1, 0, 0, 0.25).
    const Vec4 c = m_colorCurve->GetValue(t, Vec4::ONE);
    const Vec2 a = m_alphaCurve->GetValue(t, Vec2::ONE);
    return {c.y, c.z, c.w, a.y};
}

Vec4 CCurveColor::GetValueMT(float t) const
{
    // A node changed since the last calculation does not show here until the tables are rebuilt.
    const Vec4 c = m_colorCurve->GetValueMT(t, Vec4::ONE);
    const Vec2 a = m_alphaCurve->GetValueMT(t, Vec2::ONE);
    return {c.y, c.z, c.w, a.y};
}

void CCurveColor::Clear()
{
    m_colorCurve->Clear();
    m_alphaCurve->Clear();
}

// Nodes in just one track already make the colour curve non-empty.
bool CCurveColor::Empty() const { return m_colorCurve->Empty() && m_alphaCurve->Empty(); }
