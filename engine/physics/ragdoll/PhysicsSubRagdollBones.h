#pragma once
// Small helpers the ragdoll pieces and their penetration controller share:
// bone-mask bits (bones 32 and above are in no mask), a bone's parent in a
// skeleton (-1 for a root or an index that does not come before it) and
// whether a body is driven rather than simulated.
//
// Values only; nothing fails. Threads: any.

#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"

#include <cstdint>

namespace RagdollBones
{
inline uint32_t Bit(int bone) { return bone >= 0 && bone < CPhysicsRagdoll::MASK_BONES ? 1u << bone : 0u; }

inline bool InMask(uint32_t mask, int bone) { return (mask & Bit(bone)) != 0; }

inline int ParentOf(const hkaSkeleton& skeleton, int bone)
{
    const int parent = skeleton.m_parentIndices[bone];
    return parent >= 0 && parent < bone ? parent : -1;
}

// Keyframed or fixed: moved by its owner, not by the solver.
inline bool IsDriven(const hkpRigidBody* body)
{
    const hkpMotion::MotionType motion = body->getMotionType();
    return motion == hkpMotion::MOTION_KEYFRAMED || motion == hkpMotion::MOTION_FIXED;
}
} // namespace RagdollBones
