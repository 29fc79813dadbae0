#pragma once
// CPhysicsSubRagdoll: one independently simulated piece of a ragdoll
// (PhysicsRagdoll.h): a kit ragdoll instance (bodies and powered joints over
// the ragdoll skeleton) with the attachment bodies of some bones. Its type
// decides how the bodies move: free (ragdoll motion, slow motion), keyframed
// (driven onto the animation by the kit's rigid-body controller), powered
// (the joint motors pull it towards the animation) or unset (as free, driven
// by nothing). Before each physics step the animation pose drives the bodies
// (PrePhysicsStep); after it the bodies are sampled back into the piece's
// pose (SamplePose), which the ragdoll maps onto the animation skeleton
// (MapPose).
//
// Layers: every body's kit layer comes from its bone's layer word in the
// ragdoll (type t in bits 5t to 5t+4). A ragdoll linked to a parent owns
// no bone 0: per-bone loops start at bone 1 and bone 0's layer is the
// parent's at the linked bone.
//
// Ownership: the piece holds one kit reference on its instance; it owns its
// pose, its rigid-body controller (only while keyframed) and its
// penetration controller. It is owned by its ragdoll's slot array and moves
// with it (move only).
//
// Failure: operations on an unset piece (no instance) do nothing and
// answer false or empty. Bones without a body are skipped by every loop.
// Threads: main thread only.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CEntitySkinnedMesh;
class CPhysicsRagdoll;
class CPhysicsRagdollPenetrationController;
class CPhysicsWorld;
class hkaPose;
class hkaRagdollInstance;
class hkaRagdollRigidBodyController;
class hkpRigidBody;
struct CSlowMotionInfo;

// The creation record of a sub-ragdoll.
struct CSubRagdollInfo
{
    hkaRagdollInstance* m_ragdollInstance = nullptr;
    const hkaPose* m_pose = nullptr; // the initial pose; may be null
    hkQsTransformf m_worldTransform = hkQsTransformf::getIdentity();
    uint32_t m_attachmentMask = 0;
    int m_pinnedBone = -1;
    float m_slowMotionA = 0.0f;
    float m_slowMotionB = 0.0f;
    float m_massMultiplier = 1.0f;
    CEntitySkinnedMesh* m_skinnedMesh = nullptr;
};

class CPhysicsSubRagdoll
{
public:
    enum EType : uint8_t
    {
        ST_RAGDOLL = 0,
        ST_KEYFRAMED = 1,
        ST_POWERED = 2,
        ST_UNSET = 3,
    };

    explicit CPhysicsSubRagdoll(CPhysicsRagdoll* ragdoll);
    // Frees what Destroy frees when it was not called.
    ~CPhysicsSubRagdoll();
    CPhysicsSubRagdoll(CPhysicsSubRagdoll&& other) noexcept;
    CPhysicsSubRagdoll& operator=(CPhysicsSubRagdoll&& other) noexcept;
    CPhysicsSubRagdoll(const CPhysicsSubRagdoll&) = delete;
    CPhysicsSubRagdoll& operator=(const CPhysicsSubRagdoll&) = delete;

    // --- Types ---
    // Takes a reference on the info's instance, allocates the pose (from the
    // info's pose, valid; else the reference pose, not valid), sets the type
    // and reports the skinned mesh as every body's entity.
    void Create(const CSubRagdollInfo& info, EType type);
    // Back to ST_UNSET: controllers, pose and instance reference released.
    void Destroy();
    // Switches the bodies' motion, dampings, velocities and layers to the
    // type; the pinned bone keeps its motion in the non-keyframed types.
    void SetType(EType type);
    // Bodies that carry a linked ragdoll use the controller's stiff entry 1,
    // all others entry 0.
    void ReinitializeRbControllerDataPalette();
    // Swaps the instance (after a split) and re-applies the type.
    void SetPhysics(hkaRagdollInstance* instance, int attachmentMask, int pinnedBone);
    // Entity reporting: every bone body and attachment body of the mask names
    // the mesh; the second form one body.
    void SetSkinnedMesh(CEntitySkinnedMesh* mesh);
    void SetSkinnedMesh(hkpRigidBody* body);

    // --- World ---
    void AttachToPhysicsWorld(CPhysicsWorld* world);
    void DetachFromPhysicsWorld(CPhysicsWorld* world);
    // Whether any body of the instance or attachment of the mask is in the
    // world (queued additions count).
    bool IsAttachedToPhysicsWorld() const;
    bool IsActive() const;

    // --- Pose exchange ---
    // DriveToPose, then one penetration step when a controller exists, the
    // pose is valid and a body is in the world. The last argument is not read.
    void PrePhysicsStep(const hkaPose* pose, const hkQsTransformf& worldTransform, float timeStep, float);
    // Drives the bodies towards the animation pose by type (keyframed:
    // controller; powered: motors and the pinned bone's hard key frame).
    void DriveToPose(const hkaPose* pose, const hkQsTransformf& worldTransform, float timeStep, float = 0.0f);
    // Places the bodies at the animation pose, with velocities from the last
    // pose when asked and the pose is valid.
    void SetAnimationPose(const hkaPose* pose, const hkQsTransformf& worldTransform, bool withVelocities);
    // As SetAnimationPose with a ready model-space ragdoll pose.
    void SetPose(const hkArray<hkQsTransformf>& modelPose, const hkQsTransformf& worldTransform, bool withVelocities);
    void SetHavokTransform(const hkQsTransformf& worldTransform);
    // Pose not valid; with a skinned mesh, placed at the mesh's current
    // animation pose and up-to-date world matrix.
    void Reinitialize();
    // The simulated bodies into the pose, model space relative to the
    // transform; complete for every bone, also when bone 0 has no body.
    void SamplePose(const hkQsTransformf& worldTransform);
    // The attachment bodies of the mask into the pose.
    void SampleAttachments(const hkQsTransformf& worldTransform);
    // The pose onto the animation pose through the ragdoll-to-animation
    // mapper (CURRENT_POSE when useCurrentPose, else NO_CONSTRAINTS).
    void MapPose(hkaPose* animationPose, bool useCurrentPose) const;
    // Moves the animation bones of the mask's attachments to the pose,
    // keeping their children in place.
    void MapAttachments(hkaPose* animationPose) const;
    // One transform per ragdoll bone; attachments of the mask and their
    // descendants included.
    void GetPoseWorldSpace(hkQsTransformf* out) const;
    void GetPoseLocalSpace(hkQsTransformf* out) const;

    // --- Pins, impulses and velocities ---
    // Pinning holds one bone's body keyframed in place (at most one per
    // piece; pinning another unpins the first). A keyframed piece only
    // records the bone. Unpinning a bone that is not pinned logs "Trying to
    // unpin not pinned bone." and answers false; false too when the bone has
    // no body.
    bool PinBone(int bone, bool pin);
    // Wakes the body and sets both velocities; a keyframed body set moving
    // arms penetration control. False when the bone has no body.
    bool SetBoneVelocity(int bone, const Vec3& linear, const Vec3& angular);
    // Spreads the impulse over every body by its share of the total mass.
    void ApplyImpulse(const Vec3& impulse);
    // spread > 0: every bone body gets 0.3333 of the impulse; otherwise the
    // bone's body gets all of it.
    void ApplyImpulse(int bone, const Vec3& impulse, float spread);
    // push * (mass * 0.3333) at the world point on the bone's body; nothing
    // for a keyframed or fixed body.
    void ApplyImpulse(int bone, const Vec3& point, const Vec3& push);

    // --- Mass and slow motion ---
    // Scales every bone body (attachment bodies for bones without one) by
    // the new multiplier over the old; passed on to the ragdolls hanging on
    // this piece's bones.
    void SetMassMultiplier(float multiplier);
    // The bodies' masses, each divided by the slow-motion factor
    // A * p_slow_mo * B + 1 of the stored factors; 0 without an instance.
    float GetMass() const;
    // Free pieces only: every body (and attachment body of the mask) gets
    // the world's slow motion of A and B over its resource values; passed
    // on to the hanging ragdolls; the factors are stored.
    void SetSlowMotion(float a, float b);

    // --- Layers ---
    // Stores the layer for the type in the bones' layer words; bodies of
    // the current type that still hold the old stored layer take it at once.
    void OverrideCollisionLayer(EPhysicsLayer layer, EType type);
    void OverrideCollisionLayer(EPhysicsLayer layer, EType type, int bone);
    // Every body back to its bone's layer (attachment bodies: the
    // attachments' layer).
    void RestoreCollisionLayer();
    // One body; the filter's answer (whether the word changed).
    bool RestoreCollisionLayer(hkpRigidBody* body, int bone, bool isAttachment);
    // The bone's kit layer for the current type (unset: the free type's).
    int GetBoneHavokLayer(int bone) const;
    // Gives the body the kit layer through the physics world's filter (set
    // directly without a world); whether its word changed.
    static bool SetBodyLayer(hkpRigidBody* body, unsigned layer, bool disableOnly);

    // --- Penetration control ---
    // Arms the countdown and creates the controller when there is none;
    // false for a single-bone piece without attachments or when a
    // controller existed.
    bool EnablePenetrationControl();
    // Deletes the controller; true when there was one.
    bool DisablePenetrationControl();
    // With a controller: whether it found penetrating bones; without: arms
    // one and answers its forced detection.
    bool IsPenetrating();
    // Whether something may push the bodies into geometry: keyframed, a
    // keyframed or fixed body moving, or a layer that meets keyframed
    // ragdolls.
    bool IsCorruptable() const;
    // Bits of the bones whose bodies are not the complete instance's own
    // (bit 31: a body no bone maps to).
    uint32_t GetPhantomBonesMask() const;

    // --- Resource values ---
    // The bone's body in the physics resource's own ragdoll instance; null
    // when it has none.
    hkpRigidBody* GetRigidBodyOfBoneFromRes(int bone) const;
    // The bone's body in the ragdoll's complete instance.
    hkpRigidBody* GetRigidBodyOfBoneOriginal(int bone) const;
    // The resource body's mass, dampings, gravity factor, maximum velocities
    // and inertia; false (info untouched) without a resource body.
    bool GetResourceBodyValues(int bone, CSlowMotionInfo& info) const;

    // --- Fields ---
    CPhysicsRagdoll* GetRagdoll() const { return m_ragdoll; }
    CEntitySkinnedMesh* GetSkinnedMesh() const { return m_skinnedMesh; }
    hkaRagdollInstance* GetRagdollInstance() const { return m_ragdollInstance; }
    hkaRagdollRigidBodyController* GetRigidBodyController() const { return m_rbController; }
    CPhysicsRagdollPenetrationController* GetPenetrationController() const { return m_penetrationController; }
    const hkaPose* GetPose() const { return m_pose; }
    const hkQsTransformf& GetWorldTransform() const { return m_worldTransform; }
    EType GetType() const { return static_cast<EType>(m_type); }
    bool IsPoseValid() const { return m_poseValid != 0; }
    uint32_t GetAttachmentMask() const { return m_attachmentMask; }
    int GetPinnedBone() const { return m_pinnedBone; }
    float GetSlowMotionA() const { return m_slowMotionA; }
    float GetSlowMotionB() const { return m_slowMotionB; }
    float GetMassMultiplier() const { return m_massMultiplier; }
    int GetPenetrationCountdown() const { return m_penetrationCountdown; }

private:
    // The kit layer of the bone for a type's field (bone 0 of a linked
    // ragdoll: the parent's word at the linked bone).
    uint32_t GetLayerOfBone(int bone, EType type) const;
    // The first bone of the per-bone loops: 1 for a linked ragdoll.
    int FirstOwnBone() const;
    // The bone's body in this piece's instance; null without one.
    hkpRigidBody* GetBoneBody(int bone) const;
    // The resource values with the ragdoll damping scales applied.
    bool GetScaledResourceBodyValues(int bone, CSlowMotionInfo& info) const;
    // The checks that keep penetration control on without a countdown.
    bool IsPushedByKeyframed() const;
    // Sub-ragdoll 0 of every ragdoll hanging on a bone of this piece.
    template <class Fn>
    void ForEachLinkedOnPiece(Fn&& fn) const;
    // The attachment body of bone j of the ragdoll; null without one.
    hkpRigidBody* GetAttachmentBody(int bone) const;
    // The mapped animation pose into the piece's pose (REFERENCE_POSE).
    void MapAnimationPose(const hkaPose* pose);
    // SetAnimationPose / SetPose after the ragdoll pose is known.
    void ApplyPose(const hkArray<hkQsTransformf>& modelPose, const hkQsTransformf& worldTransform, bool withVelocities);
    // Gives the body the filter word; the full re-check when the word was
    // unchanged, the old type was unset and the body is in a world.
    void SetBodyFilter(hkpRigidBody* body, uint32_t word, bool disableOnly, EType oldType) const;
    void ReleasePoseAndControllers();

    // Fields in this order.
    CPhysicsRagdoll* m_ragdoll;
    CEntitySkinnedMesh* m_skinnedMesh = nullptr;
    uint32_t m_attachmentMask = 0;
    int m_pinnedBone = -1;
    float m_slowMotionB = 0.0f;
    float m_slowMotionA = 0.0f;
    float m_massMultiplier = 1.0f;
    hkaRagdollInstance* m_ragdollInstance = nullptr;
    hkaRagdollRigidBodyController* m_rbController = nullptr;
    hkaPose* m_pose = nullptr;
    hkQsTransformf m_worldTransform = hkQsTransformf::getIdentity();
    CPhysicsRagdollPenetrationController* m_penetrationController = nullptr;
    uint8_t m_type = ST_UNSET;
    uint8_t m_poseValid = 0;
    int8_t m_penetrationCountdown = 0;
};
