#pragma once
// CEntityCable: a cable laid along a 3D curve of the curves manager. Create
// samples the curve into points a segment length apart along the curve, each
// with the cable's direction there and a smoothed direction; every
// post-transform tick the cable keeps a world box of its points and counts
// steps of a timer. Scripts make it, choose its curve, build its points and
// switch it on or off; it draws nothing itself.
//
// Points lie in the curve's space, which is the cable's local space. The
// smoothed direction is set for the inner points only.
//
// Failure: a curve id that is -1, unknown or of another kind leaves the cable
// without a curve, and Create then does nothing.
//
// Thread-safety: SetCurve, Create and SetActive on the main thread;
// PostTransformTickMT runs in a post-transform job and touches only the
// cable's own fields and its transform's dirty bit.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CEntityCable : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_CABLE;

    struct CPoint
    {
        Vec3 m_position;          // local space
        Vec3 m_direction;         // unit
        Vec3 m_smoothedDirection; // inner points only
    };

    CEntityCable();

    // The curve registered under the id when it is a 3D curve, else none.
    void SetCurve(int curveId);
    // Samples the curve; the number of points less one (-1 without a curve
    // and no point yet).
    int Create();
    void SetActive(bool active) { m_active = active; }
    void SetTemplate() {}

    // 2 (the parallel post-transform list) while attached.
    int UsePostTransformTick() override;
    void PostTransformTick() override {}
    // The step timer, the world box of the points, and the transform marked
    // dirty again so that the ticks run next frame.
    void PostTransformTickMT() override;
    Box GetBoundingBox() const override { return m_boundingBox; }
    void GatherRenderListPerChunkMT(CFragmentListMT&, unsigned short, unsigned short, const Box&) const override {}

    Box m_boundingBox = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    CCurve3DPtr m_curve;
    bool m_active = false;
    float m_timer = 0.0f;      // seconds since the last step
    float m_stepPeriod = 0.5f; // seconds between steps
    uint32_t m_stepCounter = 0;
    TDynArray<CPoint> m_points;
    float m_segmentLength = 0.25f;
};
