/*
 * Tests world boxes against line segments and physics traces. The visibility test traces through
 * the physics world and lets the given agent's own entities pass, while the two entry tests
 * intersect a segment with the grown box. An empty box, whose minimum exceeds its maximum on some
 * axis, is turned away before either kind of test. The entry tests store the entry point in the
 * shared last hit only when they succeed, so a miss leaves the previous one in place.
 */
#include "engine/physics/systems/BoundingBoxQueries.h"

#include "core/math/Geometry3D.h"
#include "engine/physics/EntitiesManagerLastHit.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Render.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"

namespace BoundingBoxQueries
{
namespace
{
// Where the segment enters the box (an empty box meets nothing).
bool Enters(const Box& box, const Vec3& from, const Vec3& to, Vec3& entry, float& t)
{
    return !IsEmpty(box) && Math::IntersectAABBLine3D(box, from, to, entry, t);
}

// Whether a trace of the segment meets nothing but entities of the agent.
bool IsClearFor(const Vec3& from, const Vec3& to, int agentId)
{
    CPhysicsContactInfo hit;
    if (!GPhysicsWorld->Trace(Vec4(from.x, from.y, from.z, 0.0f), Vec4(to.x, to.y, to.z, 0.0f), All_LevelGeometry, hit,
                              false))
        return true;
    const CEntity* entity = hit.m_entity.m_owner;
    // A hit without an owning entity blocks the view, whichever agent was asked for.
    return entity && entity->GetAgent() == agentId;
}
} // namespace

bool IsEmpty(const Box& box) { return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z; }

Box Grow(const Box& box, float margin)
{
    if (margin < 0.0f)
    {
        // A box from 0 to 10 with margin -0.5 gives 10 * 0.25 = 2.5, so it becomes -2.5 to 12.5
        // and its half-extent goes from 5 to 7.5.
        const Vec3 grow = (box.max - box.min) * (0.5f * -margin);
        return Box(box.min - grow, box.max + grow);
    }
    const Vec3 grow(margin, margin, margin);
    return Box(box.min - grow, box.max + grow);
}

bool IsCornerVisible(const Box& box, const Vec3& point, int agentId, int corner, float margin)
{
    // The empty box's corners lie at the ends of the float range.
    if (IsEmpty(box))
        return false;
    Vec3 target = corner < 0 ? box.Center() : box.Corner(corner & 7);
    if (corner >= 8)
    {
        // Corner 13 is corner 5 of the grown box, as 13 & 7 is 5. Both stretches must be clear:
        // box to grown corner, then point to grown corner.
        const Vec3 outside = Grow(box, margin).Corner(corner & 7);
        if (!IsClearFor(target, outside, agentId))
            return false;
        target = outside;
    }
    return IsClearFor(point, target, agentId);
}

float NearestBorder(const Box& box, const Vec3& point, float margin)
{
    const Box grown = Grow(box, margin);
    Vec3 entry;
    float t = 0.0f;
    if (!Enters(grown, point, box.Center(), entry, t))
        return -1.0f;
    GSetCEntitiesManagerLastHit(entry);
    return (entry - point).Length();
}

float Selected(const Box& box, float margin)
{
    const CEntityCamera* camera = GWorld->GetCamera();
    if (!camera)
        return -1.0f;
    Vec3 nearPoint, farPoint;
    camera->GetRay(Vec2(float(GRender.m_renderWidth) * 0.5f, float(GRender.m_renderHeight) * 0.5f), nearPoint,
                   farPoint);
    Vec3 entry;
    float t = 0.0f;
    if (!Enters(Grow(box, margin), nearPoint, farPoint, entry, t))
        return -1.0f;
    GSetCEntitiesManagerLastHit(entry);
    return t;
}
} // namespace BoundingBoxQueries
