// The player's controller: float tracks into the camera and the behaviour,
// the movement vector and turning into input properties, the damped
// inertia, the four look-ats, weapons, crouching and its saved chunk.
//
// The two console variables it reads are defined with the game's variable
// table (game/GlobalVarsGame.inc).
#include "engine/blendtree/BlendTreePlayerController.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/console/CVar.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
using BinarySerialization::CDeserializationBuffer;
using BinarySerialization::CSerializationBuffer;

constexpr float PlayerControlHalfPi = std::numbers::pi_v<float> / 2.0f;
// The saved look-at chunk holds this many rotations before the lower spine's.
constexpr uint32_t PlayerControlSavedLookAts = 3;

// 1 - track, or 0 once the track leaves less than 0.01 of it.
float PlayerControlComplement(float track)
{
    const float value = 1.0f - track;
    return value < 0.01f ? 0.0f : value;
}

// Moves the inertia toward 0 by |inertia| x rate (not past it), then keeps
// it within -1..1.
float PlayerControlDamped(float inertia, float rate)
{
    const float step = std::fabs(inertia) * rate;
    if (step >= std::fabs(inertia))
        inertia = 0.0f;
    else
        inertia += inertia > 0.0f ? -step : step;
    return std::clamp(inertia, -1.0f, 1.0f);
}

Quaternion PlayerControlAboutX(float half) { return Quaternion(std::cos(half), std::sin(half), 0.0f, 0.0f); }
Quaternion PlayerControlAboutZ(float half) { return Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half)); }

// Multiplies the rotation onto the held one from the right; an angle of 0
// is the identity and left out.
void PlayerControlTurn(Quaternion& held, float angle, Quaternion (*about)(float))
{
    if (angle != 0.0f)
        held = held * about(angle * 0.5f);
}

void PlayerControlPutRotation(CSerializationBuffer& buffer, const Quaternion& rotation)
{
    buffer.PutChunk();
    buffer.Put(rotation.w);
    buffer.Put(rotation.x);
    buffer.Put(rotation.y);
    buffer.Put(rotation.z);
    buffer.ClosePutChunk();
}

// A rotation chunk; the rotation changes only when all four parts are
// there, so a cut chunk never leaves half a quaternion. False without the
// chunk.
bool PlayerControlGetRotation(const CDeserializationBuffer& buffer, Quaternion& rotation)
{
    if (!buffer.GetChunk())
        return false;
    Quaternion read = rotation;
    if (buffer.Get(read.w) && buffer.Get(read.x) && buffer.Get(read.y) && buffer.Get(read.z))
        rotation = read;
    buffer.CloseGetChunk();
    return true;
}
} // namespace

// --- Look-at procedures ---

void CPlayerAnimTransformLookAt::ApplyTransform(CEntity*, hkQsTransformf& local)
{
    MultiplyProcedureRotation(local.m_rotation, m_rotation, true);
}

void CPlayerSpecialAnimTransformLookAt::ApplyTransform(CEntity*, hkQsTransformf& local)
{
    MultiplyProcedureRotation(local.m_rotation, m_rotation, false);
}

// --- Construction ---

CPlayerBlendTreeController::CPlayerBlendTreeController(CMoveAgent& agent,
                                                       const CPlayerBlendTreeControllerDefinition& definition)
    : CBlendTreeController(agent, definition)
    , m_referenceOrientation(agent.GetOrientation())
{
}

CPlayerBlendTreeController::~CPlayerBlendTreeController()
{
    // A look-at that was never registered is not in the list: nothing to do.
    if (m_skeleton)
        for (CPlayerAnimTransformLookAt* lookAt : LookAts())
            m_skeleton->ProceduralTransformClear(lookAt);
}

std::array<CPlayerAnimTransformLookAt*, 4> CPlayerBlendTreeController::LookAts()
{
    return {&m_headLookAt, &m_neckLookAt, &m_upperSpineLookAt, &m_lowerSpineLookAt};
}

bool CPlayerBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId)
{
    if (!CBlendTreeController::Initialize(skeleton, entityId))
        return false;
    const CPlayerBlendTreeControllerDefinition& definition = GetPlayerDefinition();
    m_torso = GetFSM(definition.GetTorsoFSMId());
    m_legsPose = GetFSM(definition.GetLegsPoseFSMId());
    m_body = GetFSM(definition.GetBodyFSMId());

    // A bone the skeleton lacks gets no look-at.
    static const char* const bones[4] = {"Head", "Neck", "Spine1", "Spine"};
    const std::array<CPlayerAnimTransformLookAt*, 4> lookAts = LookAts();
    for (int i = 0; i < 4; ++i)
        if (const int bone = skeleton->GetBoneIndex(bones[i]); bone >= 0)
            skeleton->ProceduralTransformAdd(unsigned(bone), lookAts[i]);
    return true;
}

const CPlayerBlendTreeControllerDefinition& CPlayerBlendTreeController::GetPlayerDefinition() const
{
    return static_cast<const CPlayerBlendTreeControllerDefinition&>(*m_definition);
}

CPlayerMoveBehavior* CPlayerBlendTreeController::GetPlayerBehavior() const
{
    return dynamic_cast<CPlayerMoveBehavior*>(m_agent->GetBehavior());
}

// --- Per frame ---

void CPlayerBlendTreeController::Update()
{
    const CPlayerBlendTreeControllerDefinition& definition = GetPlayerDefinition();
    // A track the skeleton lacks reads 0.
    auto track = [this](int index) { return index >= 0 && m_skeleton ? m_skeleton->GetFloatTrack(index) : 0.0f; };

    // The weapon's field of view: at 1 the weapon is drawn with the world's.
    float fovFactor = track(definition.GetWeaponFovTrack());
    if (1.0f - fovFactor < 0.01f)
        fovFactor = 1.0f;
    if (fovFactor != m_lastWeaponFovFactor)
    {
        if (CEntityCamera* camera = GWorld->GetCamera())
        {
            camera->m_weaponInFront = fovFactor < 0.9f && !camera->m_weaponInFrontForcedOff;
            camera->SetWeaponFOVBlend(fovFactor);
            camera->UpdateFOV();
            m_lastWeaponFovFactor = fovFactor;
        }
    }

    CPlayerMoveBehavior* behavior = GetPlayerBehavior();
    const float inputMultiplier = PlayerControlComplement(track(definition.GetEngineMovementTrack()));
    const float mouseMultiplier = PlayerControlComplement(track(definition.GetMouseInputTrack()));
    const float headToSpine = PlayerControlComplement(track(definition.GetHeadToSpineTrack()));
    if (behavior)
    {
        behavior->SetExternalInputMultiplier(inputMultiplier);
        behavior->SetMouseInputMultiplier(mouseMultiplier);
        behavior->SetHeadToSpineFactor(headToSpine);
    }

    // Movement: with a sprint gait, running at full speed reaches its 1.5.
    const Vec2 input = behavior ? behavior->GetMovementInput() : Vec2(0.0f, 0.0f);
    Vec2 velocity = input;
    const bool crouching = behavior && behavior->IsCrouching();
    const unsigned flags = crouching ? definition.GetCrouchingMovementFlags() : definition.GetStandingMovementFlags();
    if (behavior && (flags & CBlendTreeControllerDefinition::MOVEMENT_SPRINT) != 0)
    {
        const float speed = behavior->GetMovementSpeed();
        velocity = velocity * speed;
        if (speed > 1.0f && behavior->GetMaxMovementSpeed() > 0.0f)
            velocity = velocity * (1.5f / behavior->GetMaxMovementSpeed());
    }
    SetInputProperty(0, velocity);

    // Turning on the spot, measured from where the last turn started.
    const Quaternion orientation = m_agent->GetOrientation();
    if (input.x != 0.0f || input.y != 0.0f)
    {
        SetInputProperty(1, 0.0f);
        m_referenceOrientation = orientation;
    }
    else
    {
        const Quaternion r = orientation * m_referenceOrientation.Conjugate();
        float yaw = std::atan2(2.0f * (r.w * r.z + r.x * r.y), 1.0f - 2.0f * (r.x * r.x + r.z * r.z));
        if (yaw > PlayerControlHalfPi || yaw < -PlayerControlHalfPi)
        {
            m_referenceOrientation = orientation;
            const bool crouched = IsCrouching();
            if (yaw > 0.0f)
                PlayAnimation(crouched ? "CrouchRotateRight" : "RotateRight");
            else
                PlayAnimation(crouched ? "CrouchRotateLeft" : "RotateLeft");
            yaw = 0.0f;
        }
        SetInputProperty(1, yaw / PlayerControlHalfPi);
    }

    float lookYaw = 0.0f;
    float lookPitch = 0.0f;
    if (behavior)
        behavior->GetLookDirections(lookYaw, lookPitch);
    UpdatePlayerInertia(m_agent->GetYaw(), lookPitch);
    SetInputProperty(2, m_yawInertia * inputMultiplier);

    // The look shared between head (and neck) and spine, the inertia
    // leaning against it.
    const float yawLean = 0.5f * m_yawInertia * inputMultiplier;
    const float headYaw = (1.0f - headToSpine) * lookYaw - yawLean;
    const float spineYaw = headToSpine * lookYaw + yawLean;
    const float pitchLean = m_pitchInertia * inputMultiplier;
    const float headPitch = (1.0f - headToSpine) * lookPitch - pitchLean;
    const float spinePitch = headToSpine * lookPitch + pitchLean;
    for (CPlayerAnimTransformLookAt* lookAt : {&m_headLookAt, &m_neckLookAt})
    {
        lookAt->m_rotation = Quaternion::Identity();
        PlayerControlTurn(lookAt->m_rotation, headYaw * 0.5f, PlayerControlAboutX);
        PlayerControlTurn(lookAt->m_rotation, -(headPitch * 0.5f), PlayerControlAboutZ);
    }
    m_upperSpineLookAt.m_rotation = Quaternion::Identity();
    PlayerControlTurn(m_upperSpineLookAt.m_rotation, spineYaw, PlayerControlAboutX);
    PlayerControlTurn(m_upperSpineLookAt.m_rotation, -(0.6f * spinePitch), PlayerControlAboutZ);
    m_lowerSpineLookAt.m_rotation = Quaternion::Identity();
    PlayerControlTurn(m_lowerSpineLookAt.m_rotation, -(0.4f * spinePitch), PlayerControlAboutZ);

    CBlendTreeController::Update();
}

void CPlayerBlendTreeController::VelocityPropertyUpdater(CBlendTreeController& controller, const Vec2& value)
{
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    controller.SetMasterWeight(CPlayerBlendTreeControllerDefinition::MASTER_WEIGHT_SPEED,
                               length < 1.5f ? 10.0f * length : 15.0f);
    controller.SetDirectionMasterWeights(value);
}

void CPlayerBlendTreeController::UpdatePlayerInertia(float yaw, float pitch)
{
    const int range = VPlayerModelInertiaRange.GetInt();
    if (range <= 0)
    {
        m_pitchInertia = 0.0f;
        return;
    }
    if (!m_inertiaStarted)
    {
        m_inertiaStarted = true;
        m_pitchInertia = 0.0f;
        m_yawInertia = 0.0f;
        m_previousPitch = pitch;
        m_previousYaw = yaw;
        return;
    }
    const float gain = 0.02f * float(range);
    const float damping =
        VPlayerModelInertiaDamping.GetFloat() * m_inertiaDampingScale * AnimationHost().GetGameTimeStep();

    m_pitchInertia += (m_previousPitch - pitch) * gain;
    m_previousPitch = pitch;
    m_pitchInertia = PlayerControlDamped(m_pitchInertia, damping);

    const float wrapped = WrapProcedureAngle(yaw);
    m_yawInertia += WrapProcedureAngle(m_previousYaw - wrapped) * gain;
    m_previousYaw = wrapped;
    m_yawInertia = PlayerControlDamped(m_yawInertia, damping);
}

// --- Weapons and crouching ---

bool CPlayerBlendTreeController::SetAnimationSet(const String& name)
{
    const int state = m_torso ? m_torso->GetDefinition()->GetStateId(name) : -1;
    if (state < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Weapon %s undefined!!!\n", name.c_str());
        return false;
    }
    // Selecting the current state again does nothing in the machine; the
    // weapon held already restarts through its state's entry instead.
    if (m_torso->GetCurrentState() == state && m_torso->IsActive())
        CBlendTreeFSMState::s_cStateReInitSignal.DoSignal(m_torso);
    else
        m_torso->SelectState(state, 0.0f);
    return true;
}

bool CPlayerBlendTreeController::IsCrouching() const
{
    const int crouch = GetPlayerDefinition().GetCrouchStateId();
    return m_legsPose && crouch >= 0 && m_legsPose->GetCurrentState() == crouch;
}

bool CPlayerBlendTreeController::SetCrouch(bool crouch)
{
    if (!m_legsPose)
        return false;
    return m_legsPose->OnEvent(CBlendTreeEvent(CBlendTreeEvent::PLAY, String(crouch ? "Crouch" : "Default")), true);
}

// --- Saved state ---

void CPlayerBlendTreeController::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(m_previousPitch);
    buffer.Put(m_pitchInertia);
    buffer.Put(m_previousYaw);
    buffer.Put(m_yawInertia);
    buffer.Put(m_inertiaDampingScale);
    buffer.Put(uint8_t(m_inertiaStarted ? 1 : 0));
    buffer.Put(m_lastWeaponFovFactor);

    buffer.PutChunk();
    buffer.Put(PlayerControlSavedLookAts);
    PlayerControlPutRotation(buffer, m_headLookAt.m_rotation);
    PlayerControlPutRotation(buffer, m_neckLookAt.m_rotation);
    PlayerControlPutRotation(buffer, m_upperSpineLookAt.m_rotation);
    buffer.ClosePutChunk();

    PlayerControlPutRotation(buffer, m_lowerSpineLookAt.m_rotation);
    buffer.ClosePutChunk();

    CBlendTreeController::SerializeState(buffer);
}

void CPlayerBlendTreeController::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (buffer.GetChunk())
    {
        // After a read past the chunk's end the rest keep their values too,
        // rather than being read from the wrong bytes.
        uint8_t started = m_inertiaStarted ? 1 : 0;
        if (buffer.Get(m_previousPitch) && buffer.Get(m_pitchInertia) && buffer.Get(m_previousYaw) &&
            buffer.Get(m_yawInertia) && buffer.Get(m_inertiaDampingScale) && buffer.Get(started))
        {
            m_inertiaStarted = started != 0;
            buffer.Get(m_lastWeaponFovFactor);
        }

        if (buffer.GetChunk())
        {
            // At most the three rotations there are; more saved ones are
            // skipped with the chunk.
            uint32_t count = 0;
            buffer.Get(count);
            Quaternion* rotations[PlayerControlSavedLookAts] = {&m_headLookAt.m_rotation, &m_neckLookAt.m_rotation,
                                                                &m_upperSpineLookAt.m_rotation};
            for (uint32_t i = 0; i < std::min(count, PlayerControlSavedLookAts); ++i)
                if (!PlayerControlGetRotation(buffer, *rotations[i]))
                    break;
            buffer.CloseGetChunk();
        }
        PlayerControlGetRotation(buffer, m_lowerSpineLookAt.m_rotation);
        buffer.CloseGetChunk();
    }
    CBlendTreeController::DeserializeState(buffer);
}
