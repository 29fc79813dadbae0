#pragma once
// The ground rays of IK, as the animation kit's ray-cast interface.
// CIKRaycaster tests the IK blockers (GIKBlockersManager) and the physics
// world's level layers and keeps the nearer hit, the physics one on a tie.
// CIKFakeRaycaster replays a hit found earlier as a horizontal ground plane
// at the hit's height, so that the kit's foot solver sees exactly the ground
// the skeleton's own pre-cast found. Both are made on the stack for one solve.
//
// Failure: a miss returns false and writes nothing. Without a physics world
// only the blockers count. Threads: the sampling thread, which reads the
// blockers and the physics world without locks while no step runs; the cast
// count is atomic.

#include "platform/havok/KitFootPlacement.h"
#include "platform/havok/KitMath.h"

#include <atomic>
#include <cstdint>

class CIKRaycaster : public hkaRaycastInterface
{
public:
    // The level layers a ground ray meets: static, dynamic, static obstacles
    // and ragdolls of the level.
    static constexpr unsigned RayMask = 0x40010018;

    using hkaRaycastInterface::castRay;
    bool castRay(const hkVector4f& from, const hkVector4f& to, hkReal& fraction, hkVector4f& normal) override;

    // Every ground ray cast so far, by all ray casters (rays per solve).
    static inline std::atomic<uint64_t> s_castCount{0};
};

class CIKFakeRaycaster : public hkaRaycastInterface
{
public:
    CIKFakeRaycaster(bool hit, const hkVector4f& point, const hkVector4f& normal)
        : m_normal(normal)
        , m_hitPoint(point)
        , m_hit(hit)
    {
    }

    using hkaRaycastInterface::castRay;
    bool castRay(const hkVector4f& from, const hkVector4f& to, hkReal& fraction, hkVector4f& normal) override;

    hkVector4f m_normal;
    hkVector4f m_hitPoint;
    bool m_hit = false;
};
