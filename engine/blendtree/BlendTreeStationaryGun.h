#pragma once
// The stationary-gun blend tree: a simplified tree for a mounted gun that
// the player aims. While a state marked "IsInUse" is current, the
// controller turns the bone named by the table's "ProceduralTransformBone"
// by a yaw (about the bone's z axis) and a pitch (about its x axis) that
// follow the client's look movement, within limits, sensitivities and
// smoothing that scripts set. The skeleton's float track "PlayerControl"
// scales the pitch, not the yaw, so the gun's own animations fade the
// vertical aim in and out; a skeleton without that track reads 0.
//
// Life: inactive -> (an "IsInUse" state is entered) in use and active ->
// (it is left) active, the aim no longer driven while the track keeps
// scaling the pitch -> (the track falls below 1e-7) inactive, pitch 0, yaw
// kept. An inactive gun's update does nothing, the base update included.
//
// Failure: a table without "ProceduralTransformBone", or one naming no
// bone of the skeleton, fails to read without a message of its own (the
// factory reports the failed tree).
//
// Threads: main thread only, as the controller.

#include "core/math/Quaternion.h"
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeSimplified.h"

// On the state machines of a stationary-gun controller only: entering the
// state puts the gun in use (and active), leaving it ends the use.
class CBeingUsedHandler : public CBlendTreeFSMState::GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

class CStationaryGunBlendTreeControllerDefinition : public CSimplifiedBlendTreeControllerDefinition
{
public:
    static CBeingUsedHandler s_cBeingUsed;

    int GetProceduralBone() const { return m_proceduralBone; }
    // -1 when the skeleton has no "PlayerControl" track.
    int GetControlTrack() const { return m_controlTrack; }

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    // An entry whose "IsInUse" is true gets the being-used handler.
    void InternalReadAnimation(const CScriptObject& table, CBlendTreeFSMState::Handler*& handler) override;

private:
    int m_proceduralBone = -1;
    int m_controlTrack = -1;
};

class CStationaryGunBlendTreeController : public CSimplifiedBlendTreeController
{
public:
    // Turns the bone's model-space rotation by the gun's aim; owned by the
    // controller.
    class CAnimTransformLookAt : public IAnimTransformProcedure
    {
    public:
        bool IsDestroyedExternally() override { return true; }
        bool IsModelSpaceTransform() override { return true; }
        // The bone's rotation on the left, the aim on the right.
        void ApplyTransform(CEntity* entity, hkQsTransformf& transform) override;

        Quaternion m_rotation = Quaternion::Identity();
    };

    CStationaryGunBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition);
    // Takes the look-at off the skeleton.
    ~CStationaryGunBlendTreeController() override;

    // The simplified initialisation, then the look-at on the bone.
    bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId) override;
    // The aim (while active), then the base update.
    void Update() override;
    bool IsUpdateable() const override { return true; }

    // Angles in radians. A negative yaw limit wraps the yaw into [-pi, pi]
    // instead; a negative pitch limit leaves the pitch free. Smoothing is on
    // only strictly between 0 and 1.
    void SetAngleLimits(float yawLimit, float pitchLimit, float yawSensitivity, float pitchSensitivity,
                        float smoothing);

    // From the being-used handler.
    void BeginUse() { m_inUse = m_active = true; }
    void EndUse() { m_inUse = false; }

    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    float GetControlValue() const { return m_controlValue; }
    bool IsInUse() const { return m_inUse; }
    bool IsActive() const { return m_active; }
    const CAnimTransformLookAt& GetLookAt() const { return m_lookAt; }

private:
    // The yaw and pitch from this frame's look movement, within the limits.
    void Aim();

    CAnimTransformLookAt m_lookAt;
    float m_yaw = 0.0f;   // radians
    float m_pitch = 0.0f; // radians
    float m_controlValue = 0.0f;
    bool m_inUse = false;
    bool m_active = false;
    float m_smoothing = -1.0f;
    float m_yawLimit = -1.0f;        // radians
    float m_pitchLimit = 0.7853982f; // radians
    float m_yawSensitivity = 1.0f;
    float m_pitchSensitivity = 1.0f;
    float m_smoothedYawInput = 0.0f;
    float m_smoothedPitchInput = 0.0f;
    float m_pendingYawInput = 0.0f; // gathered while smoothing waits for a physics step
};
