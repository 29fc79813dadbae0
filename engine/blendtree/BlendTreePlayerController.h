#pragma once
// The player's blend tree at run time, over the player definition's fixed
// tree. Every update it turns the player behaviour's movement input,
// turning and look into input properties and master weights, hands the
// animation's float tracks back to the behaviour and the camera (how much
// of the input and mouse look the animation lets through, how the look is
// shared between head and spine, the weapon's field of view), plays the
// turn-on-the-spot animations and bends head, neck and spine toward the
// look with a damped inertia. The behaviour asks whether the player crouches
// and tells it to crouch or stand; scripts choose the weapon with
// SetAnimationSet.
//
// Float tracks the skeleton lacks read 0; bones it lacks get no look-at.
//
// Saved state: one chunk (the inertias, damping scale, started flag,
// weapon field-of-view factor and the four look-at rotations), then the
// base controller's. A saved look-at count other than 3 restores at most
// three.
//
// Threads: main thread only, inside the world tick; the skeleton applies
// the look-ats when it samples.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreePlayerDefinition.h"

#include <array>

class CBlendTreeFSM;
class CMoveAgent;
class CPlayerMoveBehavior;
class CVar;

extern CVar VPlayerModelInertiaRange;   // "g_player_inertia_range"
extern CVar VPlayerModelInertiaDamping; // "g_player_inertia_damping"

// Turns a bone's local rotation by the held rotation, from the left.
class CPlayerAnimTransformLookAt : public IAnimTransformProcedure
{
public:
    bool IsDestroyedExternally() override { return true; }
    bool IsModelSpaceTransform() override { return false; }
    void ApplyTransform(CEntity* entity, hkQsTransformf& local) override;

    Quaternion m_rotation = Quaternion::Identity();
};

// The same from the right.
class CPlayerSpecialAnimTransformLookAt : public CPlayerAnimTransformLookAt
{
public:
    void ApplyTransform(CEntity* entity, hkQsTransformf& local) override;
};

class CPlayerBlendTreeController : public CBlendTreeController
{
public:
    CPlayerBlendTreeController(CMoveAgent& agent, const CPlayerBlendTreeControllerDefinition& definition);
    // Takes the look-ats off the skeleton.
    ~CPlayerBlendTreeController() override;

    // Initialize() on the agent's entity stays reachable.
    using CBlendTreeController::Initialize;
    // The base initialisation, then the runtime "Torso", "LegsPose" and
    // "Body" and the look-ats on "Head", "Neck", "Spine1" and "Spine".
    bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId) override;
    void Update() override;
    bool IsUpdateable() const override { return true; }
    unsigned GetMasterWeightsCount() const override
    {
        return CPlayerBlendTreeControllerDefinition::MASTER_WEIGHT_COUNT;
    }
    // Selects the weapon's "Torso" state at once; an unknown weapon logs
    // "Weapon %s undefined!!!\n" and changes nothing.
    bool SetAnimationSet(const String& name) override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    // Whether "LegsPose" is in its crouch state.
    bool IsCrouching() const;
    // Asks "LegsPose" to crouch or stand; without a transition now the
    // request waits as the machine's pending event. Whether it changed.
    bool SetCrouch(bool crouch);

    // Input property 0: the movement vector into the speed (8) and the
    // eight direction master weights.
    static void VelocityPropertyUpdater(CBlendTreeController& controller, const Vec2& value);
    // One inertia step from the agent's yaw and the look pitch.
    void UpdatePlayerInertia(float yaw, float pitch);

    void SetInertiaDampingScale(float scale) { m_inertiaDampingScale = scale; }
    float GetInertiaDampingScale() const { return m_inertiaDampingScale; }
    float GetPitchInertia() const { return m_pitchInertia; }
    float GetYawInertia() const { return m_yawInertia; }
    float GetLastWeaponFovFactor() const { return m_lastWeaponFovFactor; }
    const CPlayerAnimTransformLookAt& GetHeadLookAt() const { return m_headLookAt; }
    const CPlayerAnimTransformLookAt& GetNeckLookAt() const { return m_neckLookAt; }
    const CPlayerAnimTransformLookAt& GetUpperSpineLookAt() const { return m_upperSpineLookAt; }
    const CPlayerSpecialAnimTransformLookAt& GetLowerSpineLookAt() const { return m_lowerSpineLookAt; }

private:
    const CPlayerBlendTreeControllerDefinition& GetPlayerDefinition() const;
    // Head, neck, upper spine, lower spine.
    std::array<CPlayerAnimTransformLookAt*, 4> LookAts();
    // The behaviour of the agent when it is the player's, else null.
    CPlayerMoveBehavior* GetPlayerBehavior() const;

    float m_previousPitch = 0.0f;
    float m_pitchInertia = 0.0f; // -1..1
    float m_previousYaw = 0.0f;  // (-pi, pi]
    float m_yawInertia = 0.0f;   // -1..1
    Quaternion m_referenceOrientation = Quaternion::Identity();
    float m_inertiaDampingScale = 1.0f;
    bool m_inertiaStarted = false;
    CBlendTreeFSM* m_torso = nullptr;
    CBlendTreeFSM* m_legsPose = nullptr;
    CBlendTreeFSM* m_body = nullptr;
    float m_lastWeaponFovFactor = -1.0f;
    CPlayerAnimTransformLookAt m_headLookAt;
    CPlayerAnimTransformLookAt m_neckLookAt;
    CPlayerAnimTransformLookAt m_upperSpineLookAt;
    CPlayerSpecialAnimTransformLookAt m_lowerSpineLookAt;
};
