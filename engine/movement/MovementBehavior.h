#pragma once
// CMovementBehavior: the movement brain of a move agent. Each agent owns one,
// spawned from a behaviour type (a bit set, so that one mask answers "is a"
// questions). The base declares the whole interface that the agent, the
// world tick, the script API and the blend-tree handlers use and answers
// every operation neutrally (false, 0, null, -1, identity, the zero vector,
// the empty string), so a caller may ask any behaviour. It also keeps the
// attachments registered with it (agent ids by name, whose blend trees are
// driven with this one) and wraps its animation operations for scripts.
//
// The operations the base marks "not supported" are meant only for the
// behaviours that override them; callers test the type first, and the base
// does nothing with them.
//
// Failure: Spawn answers null for a type outside the spawn table; the script
// wrappers turn a failed animation query into 0, the zero vector or -1.
// Threads: main thread only.

#include "core/base/ArrayMap.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/Triggerable.h"

class CBlendTreeController;
class CClient;
class CEntity;
class CForceInfo;
class CMoveAgent;
class CScriptObject;
class CWorld;

class CMovementBehavior
{
public:
    // Behaviour types; the script enumeration EAgentBehaviorType has the
    // same values. Bit 1 creature family, 2 player, 4 NPC, 8 custom,
    // 16 static, 32 animable, 64 physical, 128 ragdoll, 256 flyer,
    // 512 dynamic.
    enum eType : unsigned
    {
        BASE_CREATURE = 1,
        PLAYER_CREATURE = 3,
        CREATURE = 5,
        CUSTOM = 8,
        STATIC = 16,
        STATIC_ANIMABLE = 48,
        PHYSICAL = 64,
        RAGDOLL = 192,
        FLYER = 257,
        DYNAMIC_ANIMABLE = 560,
    };

    // The type tests used across the system.
    static bool IsCreature(unsigned type) { return (type & 1) != 0; }
    static bool IsCustom(unsigned type) { return (type & 8) != 0; }
    static bool IsPlayer(unsigned type) { return (type & 3) == 3; }
    static bool IsNPC(unsigned type) { return (type & 5) == 5; }
    static bool IsFlyer(unsigned type) { return (type & 0x101) == 0x101; }
    static bool IsAnimable(unsigned type) { return (type & 0x30) == 0x30; }

    // Tests may make a behaviour without agent or type.
    explicit CMovementBehavior(CMoveAgent* agent = nullptr, eType type = static_cast<eType>(0))
        : m_agent(agent)
        , m_type(type)
    {
    }
    virtual ~CMovementBehavior() = default;
    CMovementBehavior(const CMovementBehavior&) = delete;
    CMovementBehavior& operator=(const CMovementBehavior&) = delete;

    // The behaviour of the spawn table for the type, made for the agent;
    // null for any other type.
    static CMovementBehavior* Spawn(CMoveAgent* agent, eType type);

    CMoveAgent* GetAgent() const { return m_agent; }
    eType GetType() const { return m_type; }

    // --- Registered attachments ---
    // Ordered by name alone, so that a name registered twice keeps both
    // entries, the later one after the earlier.
    struct SAttachmentOrder
    {
        bool operator()(const TPair<String, int>& a, const TPair<String, int>& b) const { return a.first < b.first; }
    };
    using TAttachments = TArrayMap<String, int, false, SAttachmentOrder>;
    void RegisterAttachment(const String& name, int agentId) { m_attachments.Insert(name, agentId); }
    // The agent id of the name's first registration, else -1.
    int GetRegisteredAttachment(const String& name) const;
    const TAttachments& GetRegisteredAttachments() const { return m_attachments; }

    // --- Script wrappers of the animation operations ---
    bool ScriptSetCurrentAnimationSpeed(float speed) { return SetCurrentAnimSpeed(speed); }
    bool ScriptSetAnimationSpeed(const char* name, float speed) { return SetAnimationSpeed(String(name), speed); }
    float ScriptGetAnimationLength(const char* name);
    float ScriptGetAnimationLength_R(const char* name);
    float ScriptGetAnimationProgress(const char* name);
    Vec3 ScriptGetAnimationTransposition(const char* name);
    // -1 without a blend-tree controller.
    int ScriptGetBlendTreePrivateValueId(const char* name);
    // Nothing for the id -1 or without a blend-tree controller.
    void ScriptSetBlendTreePrivateValue(int id, float value);

    // --- The virtual interface, in slot order ---
    virtual void PrePhysicsTick() {}
    virtual void PostPhysicsTick() {}
    virtual void OnAttach(CWorld*) {}
    virtual void OnDetach(CWorld*) {}
    virtual void OnSpawn() {}
    virtual void OnSetPosition() {}
    virtual void OnSetOrientation() {}
    virtual void OnSetRadius() {}
    virtual void OnSetHeight(float) {}
    virtual void OnEntitySet(CEntity*) {}
    virtual void SetMaxForce(float) {}
    virtual void SetMass(float) {}
    virtual bool GetPin() { return false; }
    virtual Quaternion GetYawOrientation() const { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
    // The yaw of the agent's orientation (see MovementBehavior.cpp).
    virtual float GetYaw() const;
    virtual Quaternion GetPitchOrientation() const { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
    virtual unsigned GetCollisionFlags() const { return 0; }
    virtual bool GetIsUpdateable() const { return true; }
    virtual void AnimationControl(bool, unsigned) {} // not supported
    virtual bool IsUnderAnimationControl() const { return false; }
    virtual bool PlayerControl(CClient*) { return false; }
    virtual int MoveRequest(const Vec3&, unsigned, float, float, int) { return 0; }
    virtual int CorrectRequest(const Vec3&) { return 0; }
    virtual void StopMovement(unsigned) {}   // not supported
    virtual void ResumeMovement(unsigned) {} // not supported
    virtual void ResetControls() {}
    virtual void LockOrientation(unsigned) {}                           // not supported
    virtual void LockOrientation(float, float, float) {}                // not supported
    virtual void SetLockOrientationShift(float, float, float) {}        // not supported
    virtual void SetDefaultLockOrientationShift(float, float, float) {} // not supported
    virtual void UnlockOrientation() {}                                 // not supported
    virtual Vec3 GetLockedTarget() const { return Vec3(0.0f, 0.0f, 0.0f); }
    virtual int GetLockedObject() const { return -1; }
    virtual bool IsOrientationLocked() const { return false; }
    virtual void ApplyForce(const CForceInfo&, bool, int) {}
    virtual Vec3 GetVelocity() const { return Vec3(0.0f, 0.0f, 0.0f); }
    virtual void EnableInternalAnimation(bool) {}
    virtual void InterpolatePosition(float, float, float, float, float, bool) {} // not supported
    virtual void SetRootPositionAndOrientation(float, float, float, float) {}    // not supported
    virtual bool IsInterpolatingPosition() const { return false; }
    virtual void Pin(bool, unsigned short) {}
    virtual void ZeroVelocity() {}
    virtual CTriggerable* AsTriggerable() { return nullptr; }
    virtual bool SpawnBlendTreeController(const CScriptObject&) { return false; }
    virtual bool AcquireSkeletonConstraints(const CScriptObject&) { return false; }
    virtual void SetBlendTreeActive(bool) {}
    virtual bool PlayAnimation(const String&) { return false; }
    virtual bool PlayBlendedAnimation(const String&, unsigned, float) { return false; }
    virtual bool PlayComplexAnimation(const String&, float) { return false; }
    virtual void SetMasterWeight(unsigned, float) {}
    virtual bool BlendedTurn(float) { return false; }
    virtual bool SetAnimationSet(const String&) { return false; }
    virtual String GetCurrentAnimationSet() const { return String(); }
    virtual bool StopAnimation(const String&) { return false; }
    virtual bool SetCurrentAnimSpeed(float) { return false; }
    virtual bool DoCustomAnimationEvent(const String&) { return false; }
    virtual bool IsAnimationPlaying(const String&) const { return false; }
    virtual bool SetAnimationSpeed(const String&, float) { return false; }
    virtual bool SetPose(const String&) { return false; }
    virtual bool GetAnimationTransposition(const String&, Vec3&) { return false; }
    virtual bool GetAnimationLength(const String&, float&) { return false; }
    virtual bool GetAnimationLength_R(const String&, float&) { return false; }
    virtual bool GetAnimationProgress(const String&, float&) { return false; }
    virtual bool PlayCustomAnimationFile(const String&, float, bool) { return false; }
    virtual CBlendTreeController* GetBlendTreeController() { return nullptr; }
    virtual void OnCreateCapsule(unsigned, float, float, float, unsigned) {}  // not supported
    virtual void OnCreateCylinder(unsigned, float, float, float, unsigned) {} // not supported
    virtual void OnCreateCandy(unsigned, float, float, float, unsigned) {}    // not supported
    virtual void OnClearCollisionShape() {}                                   // not supported

protected:
    CMoveAgent* m_agent;

private:
    eType m_type;
    TAttachments m_attachments;
};
