// A 3D curve as a path: smoothing its handles, looking ahead along it, the
// nearest place on it, the orientation of its tangent, its bounds and its
// debug lines. The look-ahead and nearest-place queries work on the sample
// table and its segment index (the samples whose step to the next does not
// cross a break, ending with the last sample).
#include "core/math/Geometry3D.h"
#include "core/math/Matrix.h"
#include "engine/reflection/CurveDebugLines.h"
#include "engine/reflection/Curves.h"

#include <cmath>

// --- Smoothing ---

void CCurve3D::MakeSmooth(float smoothness, bool closed)
{
    const uint32_t n = m_nodes.Count();
    if (n < 3)
        return;
    const float h = smoothness * 0.5f;
    // Handles from the unchanged positions, so the order of the nodes does
    // not matter.
    auto tangent = [&](uint32_t previous, uint32_t i, uint32_t next)
    {
        const Vec3& p = m_nodes[i].m_value;
        return (m_nodes[next].m_value - p) * h + (p - m_nodes[previous].m_value) * h;
    };
    const uint32_t first = closed ? 0 : 1;
    const uint32_t last = closed ? n : n - 1;
    TDynArray<Vec3> tangents;
    tangents.Resize(n);
    for (uint32_t i = first; i < last; ++i)
        tangents[i] = tangent(i == 0 ? n - 2 : i - 1, i, i + 1 == n ? 1 : i + 1);
    for (uint32_t i = first; i < last; ++i)
    {
        m_nodes[i].m_bezier[0] = tangents[i] * -0.4f;
        m_nodes[i].m_bezier[1] = tangents[i] * 0.4f;
    }
    if (!closed)
    {
        const Vec3& n0 = m_nodes[0].m_value;
        const Vec3& n1 = m_nodes[1].m_value;
        const Vec3& n2 = m_nodes[2].m_value;
        m_nodes[0].m_bezier[0] = Vec3::ZERO;
        m_nodes[0].m_bezier[1] = (n1 - (n2 - n1) * h - n0) * h;
        const Vec3& l = m_nodes[n - 1].m_value;
        const Vec3& l1 = m_nodes[n - 2].m_value;
        const Vec3& l2 = m_nodes[n - 3].m_value;
        m_nodes[n - 1].m_bezier[0] = -((l - (l1 - l2) * h - l1) * h);
        m_nodes[n - 1].m_bezier[1] = Vec3::ZERO;
    }
    for (CNode& node : m_nodes)
    {
        node.m_isBezier = true;
        node.m_isBreak = false;
    }
    ++m_version;
}

// --- Looking ahead ---

float CCurve3D::GetValueInDistance(float t, float distance, Vec3& result)
{
    if (m_nodes.Empty())
        return -1.0f;
    if (m_nodes.Count() == 1)
    {
        result = m_nodes[0].m_value;
        return 1.0f;
    }
    CalculateIfChanged(Vec3::ONE);
    const uint32_t m = m_calculatedIndices.Count();
    if (t >= 1.0f || m < 2 || m_calculated.Count() < 2)
    {
        result = m_calculated.Empty() ? m_nodes.Back().m_value : m_calculated.Back().m_value;
        return 1.0f;
    }
    const auto sampleAt = [&](uint32_t entry) -> const Vec3&
    { return m_calculated[static_cast<uint32_t>(m_calculatedIndices[entry])].m_value; };
    const auto sampleAfter = [&](uint32_t entry) -> const Vec3&
    { return m_calculated[static_cast<uint32_t>(m_calculatedIndices[entry]) + 1].m_value; };
    const float range = static_cast<float>(m - 1);
    // A negative or NaN parameter is the start.
    const float a = t > 0.0f ? t * range : 0.0f;
    const uint32_t i = a < range ? static_cast<uint32_t>(a) : m - 2;
    const float f = a - static_cast<float>(i);
    const Vec3& s = sampleAt(i);
    const Vec3& next = sampleAfter(i);
    const Vec3 p = s + (next - s) * f;

    // The last entry within distance of p; the distance grows along the path.
    uint32_t lo = i;
    uint32_t hi = m;
    while (lo + 1 < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        if ((sampleAt(mid) - p).LengthSq() <= distance * distance)
            lo = mid;
        else
            hi = mid;
    }
    if (lo == i)
    {
        // Ahead within the current step: extrapolate along it. Coincident
        // samples give no direction: stay at p.
        const float step = (next - p).Length();
        const float b = step > 0.0f ? distance / step : 0.0f;
        result = p + (next - p) * b;
        return ((1.0f - f) * b + (static_cast<float>(i) + f)) / range;
    }
    if (lo == m - 1)
    {
        result = m_calculated.Back().m_value;
        return 1.0f;
    }
    const Vec3& c0 = sampleAt(lo);
    const Vec3& c1 = sampleAfter(lo);
    const float e0 = (c0 - p).Length();
    const float e1 = (c1 - p).Length();
    const float b = e1 != e0 ? (distance - e0) / (e1 - e0) : 0.0f;
    result = c0 + (c1 - c0) * b;
    return (static_cast<float>(lo) + b) / range;
}

// --- Nearest place ---

float CCurve3D::GetDeltaFromNearestPoint(const Vec3& point)
{
    if (m_calculated.Count() < 2)
        return 0.0f;
    CalculateIfChanged(Vec3::ONE);
    const uint32_t count = m_calculated.Count();
    if (count < 2)
        return 1.0f;
    // A path of no length: every place is its start.
    if (m_totalLength == 0.0f)
        return 0.0f;
    float sum = 0.0f;
    for (uint32_t k = 1; k < count; ++k)
    {
        const Vec3& from = m_calculated[k - 1].m_value;
        const Vec3& to = m_calculated[k].m_value;
        const Vec3 closest = Math::ClosestPointOnSegment3D(point, from, to);
        if (closest == from)
            return sum / m_totalLength;
        if (!(closest == to))
            return (sum + (closest - from).Length()) / m_totalLength;
        sum += (to - from).Length();
    }
    return 1.0f;
}

// --- Orientation ---

Quaternion CCurve3D::GetTangentOrientation(float t, const Vec3& up)
{
    const Vec3 ahead = GetValue(t + 0.01f, Vec3::ONE);
    const Vec3 behind = GetValue(t - 0.01f, Vec3::ONE);
    const Vec3 y = (ahead - behind).Normalized();
    const Vec3 x = Cross(y, up).Normalized();
    const Vec3 z = Cross(x, y).Normalized();
    Matrix rotation = Matrix::Identity();
    rotation.SetRow(0, Vec4(x, 0.0f));
    rotation.SetRow(1, Vec4(y, 0.0f));
    rotation.SetRow(2, Vec4(z, 0.0f));
    const Quaternion q(rotation);
    const float lengthSq = q.Dot(q);
    if (lengthSq == 1.0f)
        return q;
    if (lengthSq == 0.0f)
        return Quaternion::Identity();
    const float inv = 1.0f / std::sqrt(lengthSq);
    return {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
}

// --- Bounds and drawing ---

Box CCurve3D::GetBoundngBox() const
{
    Box box = Box::Empty();
    for (const CNode& node : m_nodes)
    {
        box.min = Min(box.min, node.m_value);
        box.max = Max(box.max, node.m_value);
    }
    return box;
}

void CCurve3D::DebugDraw(const Vec3& offset, uint32_t colour) const
{
    for (uint32_t k = 1; k < m_calculated.Count(); ++k)
        DrawCurveLine3D(colour, m_calculated[k - 1].m_value + offset, m_calculated[k].m_value + offset);
}
