#pragma once
// CPhysicsRagdollPenetrationController: frees the limbs of one sub-ragdoll
// that lie inside level geometry. Each physics step it casts a ray along
// every watched bone, from the parent bone's position to the child's,
// against the hard geometry around the ragdoll (gathered by a box phantom
// over the pose). A blocked ray marks its start bone (the parent): that bone
// and every bone below it stop colliding, and the topmost marked bone of a
// branch is pushed out along the surface normal, towards a normal speed of
// 1.5 per second, by at least 0.01 and at most 0.7 times its mass per step.
// Bones found free take their normal layer back.
//
// Ownership: created, run (DetectPenetration, then HandlePenetration) and
// deleted by its sub-ragdoll; it holds the phantom, which is in the physics
// world's kit world for the controller's life. Destruction gives every body
// of the piece its layer back.
//
// Failure: bones without a body are skipped; without a physics world the
// controller detects nothing. Threads: main thread only.

#include "core/base/DynArray.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CPhysicsRagdoll;
class CPhysicsSubRagdoll;
class hkpAabbPhantom;
class hkpRigidBody;

class CPhysicsRagdollPenetrationController
{
public:
    // One blocked ray of the last detection.
    struct SHit
    {
        uint32_t m_bones = 0; // child bone << 16 | parent bone
        hkVector4f m_point;   // world space, where the ray met the surface
        hkVector4f m_normal;  // the surface normal there
    };

    // The layers the rays meet: static level, low-resolution dynamic level,
    // low-resolution character attachments, static obstacles (both) and
    // low-resolution pickables.
    static constexpr uint32_t RAY_MASK = 0x8034028;

    CPhysicsRagdollPenetrationController(CPhysicsRagdoll* ragdoll, unsigned char subRagdollId);
    ~CPhysicsRagdollPenetrationController();
    CPhysicsRagdollPenetrationController(const CPhysicsRagdollPenetrationController&) = delete;
    CPhysicsRagdollPenetrationController& operator=(const CPhysicsRagdollPenetrationController&) = delete;

    // After the piece's instance changed: watched bones and bone count anew,
    // both masks cleared.
    void InitRagdollInfo();
    // True when some bone is penetrating. Unforced, a detection after one
    // that found nothing finds nothing, and one after hits re-tests only the
    // bones whose parent was penetrating.
    bool DetectPenetration(bool force);
    // The layer changes and pushes of the last detection.
    void HandlePenetration();
    // The box over the watched bones and their children in a world-space
    // pose of every bone; the kit's empty box when there are none.
    void GetPoseAabb(const hkQsTransformf* pose, hkAabb& out) const;
    // The ray from bone from's position to bone to's; on a hit the point and
    // normal are written and the answer is true.
    bool CastRay(hkArray<hkQsTransformf>& pose, int from, int to, hkVector4f& point, hkVector4f& normal);
    // Stops the body colliding (answering the filter's result when not
    // correcting) and, with correct, pushes it out for the bone's last hit.
    bool DisableCollisionsAndApplyCorrection(hkpRigidBody* body, int bone, bool correct);

    CPhysicsRagdoll* GetRagdoll() const { return m_ragdoll; }
    const hkpAabbPhantom* GetPhantom() const { return m_phantom; }
    uint32_t GetPenetratingBones() const { return m_penetratingBones; }
    uint32_t GetDescendantBones() const { return m_descendantBones; }
    const TDynArray<SHit>& GetHits() const { return m_hits; }
    uint32_t GetWatchedBones() const { return m_watchedBones; }
    int GetBoneCount() const { return m_boneCount; }
    unsigned char GetSubRagdollId() const { return m_subRagdollId; }

private:
    CPhysicsSubRagdoll* GetSubRagdoll() const;
    // The piece's world-space pose of every bone.
    void GetPose(hkArray<hkQsTransformf>& pose) const;
    // The push of the bone's last hit on the body.
    void ApplyCorrection(hkpRigidBody* body, int bone) const;

    // Fields in this order.
    CPhysicsRagdoll* m_ragdoll;
    hkpAabbPhantom* m_phantom = nullptr;
    uint32_t m_penetratingBones = 0;
    uint32_t m_descendantBones = 0;
    TDynArray<SHit> m_hits;
    uint32_t m_watchedBones = 0;
    int m_boneCount = 0;
    unsigned char m_subRagdollId;
};
