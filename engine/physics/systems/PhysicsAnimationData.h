#pragma once
// CPhysicsAnimationData: an animated skeleton driving some bodies of a
// physics system controller's system. A body follows the bone its name
// names: a name whose second character is '_' names the bone after its
// first two characters, less a suffix "_n" and two digits ("b_arm_n01" and
// "b_arm" are both driven by the bone "arm"); fixed bodies are never driven.
// Driven bodies are keyframed, or dynamic without gravity with the dynamic
// flag, and are carried by velocities toward the bone's pose in every frame
// with a physics step until the animation is switched off; then they are
// released to ordinary physics (maximum velocities 50 and 10, quality
// DEBRIS, gravity 1). The skeleton hangs from a proxy root entity that
// carries the system's position and rotation.
//
// States: stopped -> animating (EnableAnimation(true)) -> stopping
// (EnableAnimation(false)) -> stopped at the next Update, which releases or
// stills the bodies. DynamicAnimationBreak empties the mapping for good.
//
// Saved state: a script table of the mapping ("Mapping", 65535 for none)
// and which bodies are pinned ("Pinned"), and the skeleton's record in the
// save's binary state stream under the owner agent's id.
//
// Failure: a saved table whose mapping names a bone the skeleton lacks, or
// whose lists do not hold one entry per system object, is refused with a
// warning and nothing changes; without the save's binary stream the
// skeleton is not restored (false). An object that lost its physics object
// loses its mapping entry at the next drive.
//
// Ownership: owned by its controller; owns the root entity (destroyed
// through the world), the skeleton and the blend tree.
//
// Threads: main thread, between physics steps.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "platform/havok/KitMath.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CBlendTreeController;
class CEntityProxy;
class CMoveAgent;
class CPhysicsSystem;
class CPhysicsSystemController;
class CWorld;
class hkpRigidBody;

class CPhysicsAnimationData
{
public:
    static constexpr uint16_t NO_BONE = 0xFFFF;
    enum EState : uint8_t
    {
        STATE_STOPPED = 0,
        STATE_ANIMATING = 1,
        STATE_STOPPING = 2,
    };

    // Makes the skeleton and the root entity, attaches both to GWorld, poses
    // the root at the position and rotation.
    CPhysicsAnimationData(CPhysicsSystemController* controller, const String& skeletonPath, int agentId,
                          const Vec3& position, const Quaternion& rotation, bool raiseSpeedLimits, bool dynamic);
    // Detaches the skeleton and the root when attached, and destroys the
    // blend tree, the skeleton and the root.
    ~CPhysicsAnimationData();
    CPhysicsAnimationData(const CPhysicsAnimationData&) = delete;
    CPhysicsAnimationData& operator=(const CPhysicsAnimationData&) = delete;

    // The bone that drives a body of that name: empty when the name drives
    // nothing.
    static String BoneNameOfBody(const char* bodyName);

    // One entry per system object: the bone driving its body, or NO_BONE.
    void SetupSkeletonMapping(CPhysicsSystem& system);
    // The blend tree of the definition's class (bit 16 or 32 of "Class");
    // false, and no tree, otherwise.
    bool SpawnBlendTree(CMoveAgent* agent, const CScriptObject& definition, CPhysicsSystemController* controller);

    void Attach(CWorld* world);
    void Detach(CWorld* world);
    // The skeleton's first pose, the bodies placed at it.
    void InitializePose(CPhysicsSystem& system);
    // Once per frame before the physics step.
    void Update(CPhysicsSystem& system);

    void EnableAnimation(bool on, CPhysicsSystem& system);
    void EnableDynamicAnimation(bool dynamic, CPhysicsSystem& system);
    void DynamicAnimationPrepare(CPhysicsSystem& system);
    void DynamicAnimationCleanup(CPhysicsSystem& system);
    void DynamicAnimationBreak(CPhysicsSystem& system);
    // Releases the body of a part entity (a static mesh) of this system and
    // stops driving it; nothing for another entity.
    void DisableAnimationOnEntity(int entityId, CPhysicsSystem& system);
    // Stills every driven body.
    void DebugStopPhysic(CPhysicsSystem& system);

    CScriptObject SerializeState(CPhysicsSystem& system, int agentId);
    bool DeserializeState(CPhysicsSystem& system, int agentId, const CScriptObject& table);

    // Drives the bodies toward the pose by velocities (false) or places
    // them (true); the part entities follow at once.
    template <bool Place>
    void MoveObjects(CPhysicsSystem& system);
    // The velocities that carry the body to (p, q) in 1/invDeltaTime
    // seconds; with raiseLimits the body's maximum velocities grow to them.
    static void ApplyKeyFrame(const hkVector4f& position, const hkQuaternionf& rotation, float invDeltaTime,
                              hkpRigidBody* body, bool raiseLimits);

    CEntityProxy* GetRootEntity() const { return m_rootEntity; }
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }
    CBlendTreeController* GetBlendTree() const { return m_blendTree; }
    const TDynArray<uint16_t>& GetMapping() const { return m_mapping; }
    uint8_t GetState() const { return m_state; }
    bool IsDynamic() const { return m_dynamic; }
    bool RaisesSpeedLimits() const { return m_raiseSpeedLimits; }

private:
    // The driven body of object i, or null.
    static hkpRigidBody* MappedBody(CPhysicsSystem& system, uint32_t i);
    // The skeleton's frame calls after a tick.
    void TickPose(float seconds);

    // Fields, in order.
    CEntityProxy* m_rootEntity = nullptr;        // owned; destroyed through the world
    CAnimAnimatedSkeleton* m_skeleton = nullptr; // owned
    TDynArray<uint16_t> m_mapping;               // one per system object
    uint8_t m_state = STATE_STOPPED;
    bool m_raiseSpeedLimits;
    bool m_dynamic;
    bool m_blendTreeUpdateable = false;
    CBlendTreeController* m_blendTree = nullptr; // owned
    CPhysicsSystemController* m_controller;
    // The root's pose while it is detached (its transform is gone then).
    Vec3 m_rootPosition = Vec3(0.0f, 0.0f, 0.0f);
    Quaternion m_rootRotation = Quaternion::Identity();
    bool m_rootPoseKept = false;
};
