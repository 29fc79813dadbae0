/*
 * Answers the foot solver's ground rays either by a real query or by replaying a known hit. The
 * real query always asks both the blockers and the physics world, then compares fractions along
 * the same segment. The replay touches neither and works from heights alone.
 */
#include "engine/animation/IKRaycaster.h"

#include "engine/animation/IKBlockersManager.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

bool CIKRaycaster::castRay(const hkVector4f& from, const hkVector4f& to, hkReal& fraction, hkVector4f& normal)
{
    s_castCount.fetch_add(1, std::memory_order_relaxed);
    float blockerFraction = 0.0f;
    Vec3 blockerNormal(0.0f, 0.0f, 0.0f);
    const bool blocked =
        GIKBlockersManager.Trace(HavokVectorToVec3(from), HavokVectorToVec3(to), blockerFraction, blockerNormal);

    CPhysicsContactInfo physics;
    physics.m_fraction = 1.0f;
    const bool physicsHit =
        GPhysicsWorld->Trace(HavokVectorToVec4(from), HavokVectorToVec4(to), RayMask, physics, false);

    // The physics fraction counts only when physicsHit is set. Blocker 0.4 against physics 0.6
    // returns 0.4 with the blocker's normal.
    if (blocked && (!physicsHit || physics.m_fraction > blockerFraction))
    {
        fraction = blockerFraction;
        Vec3ToHavokVector(blockerNormal, normal);
        return true;
    }
    if (physicsHit)
    {
        fraction = physics.m_fraction;
        Vec4ToHavokVector(physics.m_normal, normal);
        normal(3) = 0.0f;
        return true;
    }
    return false;
}

bool CIKFakeRaycaster::castRay(const hkVector4f& from, const hkVector4f& to, hkReal& fraction, hkVector4f& normal)
{
    if (!m_hit)
        return false;
    normal = m_normal;
    // From height 10 to 0 with the hit at 4 gives 0.6. A level ray divides by zero, and the
    // non-finite result becomes 0. A plane beyond either end is clamped to that end and still
    // reported as a hit.
    const float q = (from(2) - m_hitPoint(2)) / (from(2) - to(2));
    fraction = std::isfinite(q) ? std::clamp(q, 0.0f, 1.0f) : 0.0f;
    return true;
}
