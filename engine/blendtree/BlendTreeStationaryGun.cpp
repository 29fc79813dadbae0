// The stationary-gun tree: the bone and control track found when reading,
// the being-used handler, and the per-frame aim from the client's look
// movement.
#include "engine/blendtree/BlendTreeStationaryGun.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/input/Client.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <cmath>

// Carries the player's look movement into one bone of a mounted gun. The state handler finds the
// controller through the state machine and only flips its use flags; the per-frame update then
// reads the control track, lets the aim accumulate yaw and pitch, and stores the result as a
// quaternion in the look-at object. The skeleton holds a pointer to that object and applies it to
// the bone, so the two share it for the controller's whole life. A definition has to be read
// before its controller is initialised, because the bone index comes from there.
CBeingUsedHandler CStationaryGunBlendTreeControllerDefinition::s_cBeingUsed;

namespace
{
// The test against this is a plain less-than, so a negative track value counts as faded out too.
constexpr float ControlEpsilon = 0.0000001f;

// Only stationary-gun definitions hand out the being-used handler.
CStationaryGunBlendTreeController& GunOf(const CBlendTreeFSM* fsm)
{
    // The cast is unchecked: a state machine with another kind of controller must not reach this.
    return *static_cast<CStationaryGunBlendTreeController*>(fsm->GetController());
}

// The frame's look movement as the client's MouseMove leaves it, in
// radians: x to the right, y downward.
Vec2 FrameLookMovement() { return Vec2(GClient.m_lookDelta.y, GClient.m_lookDelta.x); }

bool PhysicsSteppedThisFrame() { return GWorld->m_physicsWorld.m_simulatedTime > 0.0f; }

// |angle| at most limit for a limit of 0 or more.
float Limited(float angle, float limit)
{
    // With a limit of 0.5, an angle of -0.8 becomes -0.5 and 0.3 passes unchanged. A negative
    // limit switches the clamp off.
    if (limit >= 0.0f && std::fabs(angle) > limit)
        return angle > 0.0f ? limit : -limit;
    return angle;
}
} // namespace

// --- Being-used handler ---

void CBeingUsedHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { GunOf(fsm).BeginUse(); }

void CBeingUsedHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { GunOf(fsm).EndUse(); }

// --- Definition ---

bool CStationaryGunBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                         CDefinitionContext& context)
{
    const char* bone = table.IsNull("ProceduralTransformBone") ? nullptr : table.GetString("ProceduralTransformBone");
    if (!bone || !m_skeleton)
        return false;
    m_proceduralBone = m_skeleton->GetBoneIndex(bone);
    // Rejected here because Initialize casts the index to unsigned, where -1 would turn into a
    // huge bone number.
    if (m_proceduralBone == -1)
        return false;
    // A missing track is no failure; Update checks for the negative index.
    m_controlTrack = m_skeleton->GetFloatTrackIndex("PlayerControl");
    return CSimplifiedBlendTreeControllerDefinition::ReadDefinitionInternal(table, context);
}

void CStationaryGunBlendTreeControllerDefinition::InternalReadAnimation(const CScriptObject& table,
                                                                        CBlendTreeFSMState::Handler*& handler)
{
    if (table.GetBool("IsInUse"))
        handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, &s_cBeingUsed);
}

// --- Controller ---

void CStationaryGunBlendTreeController::CAnimTransformLookAt::ApplyTransform(CEntity*, hkQsTransformf& transform)
{
    // Uses whatever rotation the last Update stored: the identity before the first one, and the
    // final yaw-only turn after the gun has gone inactive.
    MultiplyProcedureRotation(transform.m_rotation, m_rotation, false);
}

CStationaryGunBlendTreeController::CStationaryGunBlendTreeController(CMoveAgent& agent,
                                                                     const CBlendTreeControllerDefinition& definition)
    : CSimplifiedBlendTreeController(agent, definition)
{
}

CStationaryGunBlendTreeController::~CStationaryGunBlendTreeController()
{
    // The skeleton keeps the address of a member of this object, so it has to let go before the
    // member is destroyed.
    if (m_skeleton)
        m_skeleton->ProceduralTransformClear(&m_lookAt);
}

bool CStationaryGunBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId)
{
    if (!CSimplifiedBlendTreeController::Initialize(skeleton, entityId))
        return false;
    const auto& definition = static_cast<const CStationaryGunBlendTreeControllerDefinition&>(*m_definition);
    skeleton->ProceduralTransformAdd(unsigned(definition.GetProceduralBone()), &m_lookAt);
    return true;
}

void CStationaryGunBlendTreeController::SetAngleLimits(float yawLimit, float pitchLimit, float yawSensitivity,
                                                       float pitchSensitivity, float smoothing)
{
    // The new limits take hold at the next Aim; the current angles and smoothing sums are left as
    // they are.
    m_yawLimit = yawLimit;
    m_pitchLimit = pitchLimit;
    m_yawSensitivity = yawSensitivity;
    m_pitchSensitivity = pitchSensitivity;
    m_smoothing = smoothing;
}

void CStationaryGunBlendTreeController::Aim()
{
    const Vec2 look = FrameLookMovement();
    const float s = m_smoothing;
    const bool smoothing = s > 0.0f && s < 1.0f;
    if (smoothing)
    {
        // The yaw moves with the physics, on frames that step it.
        m_pendingYawInput += look.x;
        if (PhysicsSteppedThisFrame())
        {
            // Movement from frames without a step is included. With s = 0.75, a smoothed value of
            // 0 and 0.2 pending, the smoothed input becomes 0.05, and the yaw drops by 0.05 times
            // the sensitivity.
            m_smoothedYawInput = m_smoothedYawInput * s + m_pendingYawInput * (1.0f - s);
            m_yaw -= m_smoothedYawInput * m_yawSensitivity;
            // Cleared once consumed, or the same movement would turn the gun again at the next
            // step.
            m_pendingYawInput = 0.0f;
        }
        // The pitch is filtered every frame, so it keeps coasting for a while after the look
        // movement stops.
        m_smoothedPitchInput = m_smoothedPitchInput * s + look.y * (1.0f - s);
        m_pitch -= m_smoothedPitchInput * m_pitchSensitivity;
    }
    else
    {
        m_yaw -= look.x * m_yawSensitivity;
        m_pitch -= look.y * m_pitchSensitivity;
    }
    // The stored angle itself is clamped, so movement past a limit is dropped and turning back
    // responds at once.
    m_yaw = m_yawLimit >= 0.0f ? Limited(m_yaw, m_yawLimit) : WrapProcedureAngle(m_yaw);
    m_pitch = Limited(m_pitch, m_pitchLimit);
}

void CStationaryGunBlendTreeController::Update()
{
    if (!m_active)
        return;
    const auto& definition = static_cast<const CStationaryGunBlendTreeControllerDefinition&>(*m_definition);
    // A skeleton without the control track reads 0.
    const int track = definition.GetControlTrack();
    float control = track >= 0 && m_skeleton ? m_skeleton->GetFloatTrack(track) : 0.0f;
    m_controlValue = control;
    // While in use, a track at 0 does not deactivate the gun, so a state may begin with the
    // control still at 0.
    if (m_inUse)
        Aim();
    else if (control < ControlEpsilon)
    {
        // The code below still runs once more with control 0, which leaves a rotation without
        // pitch in the look-at before updates stop.
        m_controlValue = control = 0.0f;
        m_pitch = 0.0f;
        m_active = false;
    }
    // Half angles, as a quaternion needs. The product is the pitch about x times the yaw about z,
    // scalar part first: a yaw of pi/2 with no pitch gives about (0.707, 0, 0, 0.707). A control
    // of 0.5 with a pitch of 0.4 gives b = 0.1.
    const float a = m_yaw * 0.5f;
    const float b = control * m_pitch * 0.5f;
    m_lookAt.m_rotation = Quaternion(std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), -std::sin(a) * std::sin(b),
                                     std::sin(a) * std::cos(b));
    CSimplifiedBlendTreeController::Update();
}
