// The cable's sampling of its curve and its post-transform tick.
#include "engine/world/EntityCable.h"

#include "core/math/Quaternion.h"
#include "engine/reflection/Curves.h"
#include "engine/world/TransformManager.h"
#include "engine/world/WorldHost.h"

// Scripts pick a curve with SetCurve, then Create samples it into local-space points that stay
// fixed until the next Create. From then on the post-transform job only reads those points,
// turning them into a world box and advancing the step timer. Create rewrites the same array the
// job walks, so the two must not overlap.
CEntityCable::CEntityCable()
    : CEntityRenderable(TYPE_CABLE)
{
}

// Only the curve changes here; points sampled from the earlier curve stay until Create runs again.
void CEntityCable::SetCurve(int curveId)
{
    m_curve = curveId == -1 ? CCurve3DPtr() : GCurvesManager.GetCurve3D(curveId);
}

int CEntityCable::Create()
{
    // Existing points are kept. With none, the unsigned count of 0 less 1 wraps and the cast gives
    // -1.
    if (!m_curve)
        return static_cast<int>(m_points.Count()) - 1;
    CCurve3D& curve = *m_curve;
    m_points.Clear();
    const Vec3 unit(1.0f, 1.0f, 1.0f);
    float length = 0.0f;
    if (curve.m_nodes.Count() >= 2)
    {
        curve.CalculateIfChanged(unit);
        length = 10.0f * curve.m_totalLength;
    }
    Vec3 previous = curve.GetValue(0.0f, unit);
    m_points.PushBack(CPoint{previous, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)});
    // The step is a tenth of a segment's share of the curve. With a total length of 5 and segments
    // of 0.25, length is 50 and step 0.005, so a step covers about 0.025.
    if (length > 0.0f)
    {
        // About ten samples per segment.
        const float step = m_segmentLength / length;
        float accumulated = 0.0f;
        for (float t = step; t <= 1.0f; t += step)
        {
            const Vec3 p = curve.GetValue(t, unit);
            const Vec3 chord = p - previous;
            const float chordLength = chord.Length();
            accumulated += chordLength;
            // The running length was below a segment before this step, so the chord that crosses
            // the limit is not zero and the division holds. The direction is that of this last
            // short chord, not of the line from the previous point.
            if (accumulated >= m_segmentLength)
            {
                m_points.PushBack(CPoint{p, chord / chordLength, Vec3(0.0f, 0.0f, 0.0f)});
                accumulated = 0.0f;
            }
            previous = p;
        }
    }
    const uint32_t count = m_points.Count();
    // The first point has no chord behind it, so it borrows its neighbour's direction.
    if (count >= 2)
        m_points[0].m_direction = m_points[1].m_direction;
    // Weights of a quarter, a half and a quarter, without normalising: (1,0,0), (1,0,0), (0,1,0)
    // gives (0.75, 0.25, 0).
    for (uint32_t i = 1; i + 1 < count; ++i)
        m_points[i].m_smoothedDirection =
            m_points[i].m_direction * 0.5f + (m_points[i - 1].m_direction + m_points[i + 1].m_direction) * 0.25f;
    return static_cast<int>(count) - 1;
}

int CEntityCable::UsePostTransformTick() { return IsAttached() ? 2 : 0; }

void CEntityCable::PostTransformTickMT()
{
    m_timer += WorldHost().GetClocks().m_realDelta;
    if (m_timer > m_stepPeriod)
    {
        // The excess over the period is dropped, so a tick counts one step at most.
        m_timer = 0.0f;
        ++m_stepCounter;
    }
    Vec3 position;
    Quaternion rotation;
    GetWorldTransform(position, rotation);
    const Matrix turn = rotation.ToMatrix();
    m_boundingBox = Box::Empty();
    for (const CPoint& point : m_points)
    {
        const Vec3 p = turn.TransformVector(point.m_position) + position;
        m_boundingBox.min = Min(m_boundingBox.min, p);
        m_boundingBox.max = Max(m_boundingBox.max, p);
    }
    if (m_transformId != CTransformManager::InvalidId)
        GTransformManager->InvalidateRecursiveMT(m_transformId);
}
