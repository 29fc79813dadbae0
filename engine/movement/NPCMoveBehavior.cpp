// The NPC behaviour: steering with root-motion speed, root motion tested
// against the navigation mesh, interpolation, stop reasons, orientation
// locks, and blocked movement with its reports, walk-around and evasion.
#include "engine/movement/NPCMoveBehavior.h"

#include "core/math/Random.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementAngles.h"
#include "engine/physics/objects/NPCPhysicsCharacter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/PathfindManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace MovementAngles;

namespace
{
// Drives an NPC through three control states: steering, animation and interpolation.
// PrePhysicsTick refreshes the orientation lock and runs the tick of the current state, which
// turns the agent and sets the velocity for the coming physics step; PostPhysicsTick then ends
// finished interpolations and watches for blocked movement. The yaw lives in m_yaw, in the agent's
// orientation and in the steering agent's heading, so code that turns the NPC must keep these in
// step. Movement is held by a set of stop reasons that share one STOPPED bit in the steering
// agent.
constexpr float NPCTiny = 1e-7f;

float NPCDelta() { return WorldHost().GetClocks().m_gameDelta; }
float NPCNow() { return WorldHost().GetClocks().m_gameTime; }
// The time the physics step covers, which may differ from the game delta. Velocities that must
// land a body on a point are divided by this one, after a test that it is above 0.
float NPCPhysicsDelta() { return GPhysicsWorld->m_simulatedTime; }

bool NPCNonZero(const Vec3& v)
{
    return std::fabs(v.x) > NPCTiny || std::fabs(v.y) > NPCTiny || std::fabs(v.z) > NPCTiny;
}

// A positive angle turns +X toward +Y: (1, 0) by pi/2 becomes (0, 1).
Vec2 NPCRotated(const Vec2& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

CNPCMoveBehavior::CNPCMoveBehavior(CMoveAgent* agent)
    : CCreatureMoveBehavior(agent, CREATURE)
    , m_turningRate(Pi)
    , m_steering(agent)
{
    m_steering.m_owner = this;
    if (agent)
    {
        m_steering.m_radius = agent->GetRadius();
        m_steering.m_agentId = uint32_t(agent->GetId());
    }
    // The steering agent holds the effective rate, the product, so it must be sent again whenever
    // either factor changes.
    m_steering.SetConstant(TURNING_RATE, m_turningRate * GetTurningRateMultiplier());
}

CPhysicsCharacter* CNPCMoveBehavior::SpawnPhysicsCharacter()
{
    const float radius = m_agent ? m_agent->GetRadius() : 0.0f;
    const float height = m_agent ? m_agent->GetHeight() : 0.0f;
    auto* character = new CNPCPhysicsCharacter(this, radius, height, GetMass());
    character->CreateCharacterController(GetCollisionShapes(), GetMaxForce(), 0.0f);
    return character;
}

void CNPCMoveBehavior::OnSetOrientation()
{
    if (!m_agent)
        return;
    m_yaw = YawOf(m_agent->GetOrientation());
    // Both headings are set, so that steering does not go on turning toward a heading wished
    // before the agent was turned from outside.
    m_steering.m_heading = m_yaw;
    m_steering.m_desiredHeading = m_yaw;
}

void CNPCMoveBehavior::OnSetRadius()
{
    if (m_agent)
        m_steering.m_radius = m_agent->GetRadius();
}

bool CNPCMoveBehavior::GetPin() { return GetPhysicsCharacter() && GetPhysicsCharacter()->IsPinned(); }

// --- Requests and controls ---

int CNPCMoveBehavior::MoveRequest(const Vec3& target, unsigned moveFlags, float goalRadius, float maxSubstitute,
                                  int value)
{
    // A new request forgets the old block, so BlockedTick starts its timing afresh.
    m_blocked = false;
    m_steering.m_requestFlags = moveFlags;
    // The request's own flags are also kept bare in m_requestFlags; the defaults are mixed in here
    // alone. All of this is stored even without an agent, where the answer is 0.
    m_steering.m_moveFlags = moveFlags | m_steering.m_defaultMoveFlags;
    m_steering.m_requestValue = float(value);
    if (!m_agent)
        return 0;
    const int result = m_steering.FindPath(target, goalRadius, (moveFlags & ALLOW_INEXECT) != 0, maxSubstitute);
    // Marked after the search and whatever it answered, on the path flags as the search left them.
    if (moveFlags & LINE_TEST)
        m_steering.m_pathFlags |= PathLib::CPathfindData::PATH_GOAL_IN_SIGHT;
    return result;
}

int CNPCMoveBehavior::CorrectRequest(const Vec3& target) { return m_agent ? m_steering.CorrectPath(target) : 0; }

// Reasons are bits, not a count: the first one stops the steering agent and clears the controls,
// later ones are just added. With STOP_PINNED and STOP_ANIMATION_CONTROL both set, lifting the pin
// leaves the NPC stopped until animation control ends too; a reason given twice is lifted by one
// ResumeMovement.
void CNPCMoveBehavior::StopMovement(unsigned reason)
{
    if (m_stopReasons == 0)
    {
        m_steering.m_controlBits |= CSteeringAgent::STOPPED;
        m_controls = Vec3(0.0f, 0.0f, 0.0f);
    }
    m_stopReasons |= reason;
}

void CNPCMoveBehavior::ResumeMovement(unsigned reason)
{
    m_stopReasons &= ~reason;
    if (m_stopReasons == 0)
        m_steering.m_controlBits &= ~CSteeringAgent::STOPPED;
}

void CNPCMoveBehavior::ResetControls()
{
    m_controls = Vec3(0.0f, 0.0f, 0.0f);
    m_steering.m_moveFlags = m_steering.m_defaultMoveFlags;
    m_steering.m_requestFlags = 0;
    m_steering.SetStateIdle();
    m_steering.m_controlBits &= ~CSteeringAgent::STOPPED;
}

void CNPCMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    if (on)
    {
        // The flags must be stored before the state changes, because entering CS_ANIMATION reads
        // ACF_KEYFRAMED from them. ACF_SET marks control as on even when the caller passes 0.
        // During an interpolation the state stays, and PostPhysicsTick finds these flags when it
        // ends.
        SetAnimationControlFlags(flags | ACF_SET);
        if (GetControlState() == CS_STEERING)
            SetControlState(CS_ANIMATION);
        StopMovement(STOP_ANIMATION_CONTROL);
        return;
    }
    // The state is left before the flags are cleared: SetControlState still needs
    // ACF_ROOT_POSITION to put the agent on its animated root.
    if (GetControlState() == CS_ANIMATION)
        SetControlState(CS_STEERING);
    SetAnimationControlFlags(0);
    ResumeMovement(STOP_ANIMATION_CONTROL);
}

void CNPCMoveBehavior::InterpolatePosition(float x, float y, float z, float yaw, float time, bool pin)
{
    // Must come first. If an interpolation is already running, this call leaves it, which removes
    // its pin and its stop reason; a pin or stop made earlier would be lost with them.
    SetControlState(CS_INTERPOLATION);
    if (pin && GetPhysicsCharacter())
        GetPhysicsCharacter()->Pin(PIN_INTERPOLATION);
    SetInterpolation(Vec3(x, y, z), yaw, time);
    StopMovement(STOP_INTERPOLATION);
    m_blocked = false;
}

void CNPCMoveBehavior::Pin(bool on, unsigned short bits)
{
    // Whatever bits are passed, steering knows one reason, STOP_PINNED, and it applies even while
    // there is no character to pin.
    if (on)
        StopMovement(STOP_PINNED);
    else
        ResumeMovement(STOP_PINNED);
    if (CPhysicsCharacter* character = GetPhysicsCharacter())
    {
        if (on)
            character->Pin(bits);
        else
            character->UnPin(bits);
    }
}

// --- Orientation locks ---

void CNPCMoveBehavior::LockOrientation(unsigned agentId) { m_locker.LockOrientation(int(agentId)); }

void CNPCMoveBehavior::LockOrientation(float x, float y, float z) { m_locker.LockOrientation(Vec3(x, y, z)); }

void CNPCMoveBehavior::UnlockOrientation()
{
    m_locker.Unlock();
    // PrePhysicsTick sets the pitch just while a lock is held, so without this the last pitch
    // would stay.
    SetAimPitch(0.0f);
    m_steering.m_controlBits &= ~CSteeringAgent::ORIENTATION_LOCKED;
}

// --- Turning ---

bool CNPCMoveBehavior::IsTurning() const
{
    // Root rotation turns the NPC without the steering agent, so that mode counts as turning even
    // while the animation holds still.
    return std::fabs(m_steering.GetTurningState()) > 0.1f ||
           (GetControlState() == CS_ANIMATION && (GetAnimationControlFlags() & ACF_ROOT_ROTATION));
}

void CNPCMoveBehavior::SetTurningRate(float rate)
{
    // Kept without the multiplier, so that multipliers do not compound: with rate pi, multiplier 2
    // sends 2 pi, and going back to 1 sends pi again.
    m_turningRate = rate;
    m_steering.SetConstant(TURNING_RATE, m_turningRate * GetTurningRateMultiplier());
}

void CNPCMoveBehavior::SetTurningRateMultiplier(float multiplier)
{
    CCreatureMoveBehavior::SetTurningRateMultiplier(multiplier);
    m_steering.SetConstant(TURNING_RATE, m_turningRate * multiplier);
}

bool CNPCMoveBehavior::StrictTurn(int degrees)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().StrictTurn(*m_blendTree, degrees);
}

// --- Control states ---

void CNPCMoveBehavior::SetControlState(eControlState state)
{
    CPhysicsCharacter* character = GetPhysicsCharacter();
    // The order is leave, switch, enter. The leaving steps depend on the old state and on the
    // animation flags and root still in place. Setting the current state again runs both its
    // leaving and its entering steps.
    const eControlState old = GetControlState();
    if (old == CS_INTERPOLATION)
    {
        if (character)
            character->UnPin(PIN_INTERPOLATION);
        ResumeMovement(STOP_INTERPOLATION);
    }
    if (old == CS_ANIMATION)
    {
        // AnimationTick sets this from the animation flags, so it must not outlast the state.
        if (character)
            static_cast<CNPCPhysicsCharacter*>(character)->m_keepOnGround = false;
        if ((GetAnimationControlFlags() & ACF_ROOT_POSITION) && m_agent)
        {
            // With root position control the animated root is the truth. Character, yaw, position
            // and orientation are all brought to it, so steering takes over where the animation
            // ended.
            if (character)
                character->SetWorldPositionContinuous(GetRootPosition());
            m_yaw = GetRootYaw();
            m_agent->m_position = GetRootPosition();
            m_agent->m_orientation = Qz(m_yaw);
            // The fields above were written directly, so this call is what places the entity and
            // tells the agents manager.
            m_agent->UpdatePosition(false);
        }
        if (character)
            character->UnPin(PIN_KEYFRAMED);
        // Lets the next animation start from the agent's place, as the test on entering shows, and
        // not from this old root.
        ClearRootPositionSet();
    }
    CCreatureMoveBehavior::SetControlState(state);
    if (state == CS_ANIMATION)
    {
        if (character)
        {
            // Stops the speed left from steering or interpolation before the animation's own
            // motion takes over.
            character->SetLinearVelocity(Vec3(0.0f, 0.0f, 0.0f));
            if (GetAnimationControlFlags() & ACF_KEYFRAMED)
                character->Pin(PIN_KEYFRAMED);
        }
        m_controls = Vec3(0.0f, 0.0f, 0.0f);
        // A root that was set before control began is kept; otherwise the animation starts where
        // the agent stands.
        if (!IsRootPositionSet() && m_agent)
            SetRoot(m_agent->GetPosition(), m_yaw);
    }
}

float CNPCMoveBehavior::GetRatioForInterpolation(float step) const
{
    // The share of the remaining way to cover in this step. As the remaining time shrinks, the
    // speed stays constant: with 0.5 s left and steps of 0.1 s the ratios are 0.2, 0.25, 0.333,
    // 0.5 and 1, each a fifth of the whole way. The last step, or one past the end, gives 1 and
    // lands on the target.
    if (step <= 0.0f)
        return 0.0f;
    const float left = GetInterpolationTime();
    if (left <= 0.0f || step / left >= 1.0f)
        return 1.0f;
    return step / left;
}

void CNPCMoveBehavior::RootMotion(float dt, Vec3& translation, Quaternion& rotation) const
{
    // Set first, so that without a blend tree the callers get no motion at all; a steering NPC
    // then stands still, whatever its controls say.
    translation = Vec3(0.0f, 0.0f, 0.0f);
    rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().GetAnimationControlDelta(*m_blendTree, dt, translation, rotation);
}

void CNPCMoveBehavior::PrePhysicsTick()
{
    CCreatureMoveBehavior::PrePhysicsTick();
    if (!m_agent)
        return;
    if (m_locker.IsLocked())
    {
        // The lock point is updated before it is read, and both before the state's tick, so that
        // steering turns toward this tick's point.
        m_locker.Control(*this);
        m_steering.LockOrientation(m_locker.GetCurrentPoint());
        const Vec3 d = m_locker.GetCurrentPoint() - m_agent->GetCenterOfMass();
        const float flat = std::sqrt(d.x * d.x + d.y * d.y);
        // A target above the centre of mass gives a negative pitch: 1 up at a flat distance of 1
        // is -pi/4. Straight above or below there is no usable angle, and 0 is taken.
        SetAimPitch(flat > 0.0f ? -std::atan2(d.z, flat) : 0.0f);
    }
    switch (GetControlState())
    {
        case CS_STEERING: SteeringTick(); break;
        case CS_ANIMATION:
            if (GetAnimationControlFlags() & ACF_ROOT_POSITION)
                RootPositionTick();
            else
                AnimationTick();
            break;
        case CS_INTERPOLATION: InterpolationTick(); break;
        default: break;
    }
}

void CNPCMoveBehavior::SteeringTick()
{
    // Updates m_yaw and m_controls in place. The controls give the direction alone; the speed
    // comes from the animation's root motion, so that feet and ground agree.
    m_steering.Steer(m_yaw, m_controls);
    m_agent->m_orientation = Qz(m_yaw);
    Vec3 velocity(0.0f, 0.0f, 0.0f);
    const float dt = NPCDelta();
    if (NPCNonZero(m_controls) && dt > 0.0f)
    {
        const Vec3 v = m_agent->GetOrientation().Rotate(m_controls);
        Vec3 translation;
        Quaternion rotation;
        RootMotion(dt, translation, rotation);
        // Example: a root step of 0.05 in 0.025 s is a speed of 2. A clip without root motion
        // gives 0, and the NPC stays in place.
        const float speed = translation.Length() / dt;
        if (speed > 0.0f && NPCNonZero(v))
        {
            const float length = v.Length();
            velocity = (length > NPCTiny ? v * (1.0f / length) : v) * speed;
        }
    }
    // Sent even when zero, or the character would keep the velocity of the tick before.
    SendVelocity(velocity);
}

void CNPCMoveBehavior::SendVelocity(const Vec3& velocity)
{
    auto* character = static_cast<CNPCPhysicsCharacter*>(GetPhysicsCharacter());
    // A character in the world takes the velocity through its own tick. Without a character, or
    // with one that has a body but is not in the world, the behaviour stores it; a character
    // without a body gets nothing.
    if (character && character->IsAddedToWorld())
        character->PrePhysicsTick(velocity);
    else if (!character || character->GetCharacterBody())
        SetVelocity(velocity);
}

void CNPCMoveBehavior::RootPositionTick()
{
    Vec3 translation;
    Quaternion rotation;
    RootMotion(NPCDelta(), translation, rotation);
    // The step is turned by the root's yaw from before this tick, and the new rotation is added
    // afterwards. The root moves on game time even when no physics step runs, and the next step
    // catches up.
    const Vec3 root = GetRootPosition() + Qz(GetRootYaw()).Rotate(translation);
    const float rootYaw = Wrap(GetRootYaw() + YawOf(rotation));
    SetRoot(root, rootYaw);
    const float physDt = NPCPhysicsDelta();
    if (physDt > 0.0f)
    {
        if (CPhysicsCharacter* character = GetPhysicsCharacter())
        {
            // Measured from where the character really is, so whatever an earlier step failed to
            // cover is made up in this one. Dividing by the physics time makes the step end on the
            // root: 0.1 in 0.05 s asks for a speed of 2.
            const Vec3 difference = root - character->GetWorldPosition();
            character->SetLinearVelocity(difference * (1.0f / physDt));
            m_agent->m_position = m_agent->GetPosition() + difference;
        }
    }
    m_yaw = Wrap(m_yaw + Wrap(rootYaw - m_yaw));
    m_agent->m_orientation = Qz(m_yaw);
    m_agent->UpdatePosition(true);
}

void CNPCMoveBehavior::ReportBlockedRootMotion()
{
    if (GetAnimationControlFlags() & ACF_REPORT_BLOCKED)
    {
        // The call object ends with this statement, so the script's handler runs here, in the
        // middle of the tick.
        m_agent->ScriptEvent(PHYSICS_BLOCK_MOVEMENT).Argument(0.5f);
        m_blocked = true;
    }
}

void CNPCMoveBehavior::AnimationTick()
{
    const unsigned flags = GetAnimationControlFlags();
    const float dt = NPCDelta();
    if (m_locker.IsLocked() && (flags & ACF_STEER_TO_LOCK))
    {
        // Used for the turn toward the lock; the velocity below still comes from the root motion,
        // not from these controls.
        m_steering.Steer(m_yaw, m_controls);
        m_agent->m_orientation = Qz(m_yaw);
    }
    Vec3 t;
    Quaternion r;
    RootMotion(dt, t, r);
    if (flags & ACF_ROOT_ROTATION)
    {
        m_yaw = Wrap(YawOf(m_agent->GetOrientation() * r));
        // Steering keeps its own heading, which would otherwise lag behind the turn the animation
        // made.
        m_steering.m_heading = m_yaw;
        m_agent->m_orientation = Qz(m_yaw);
    }
    // Root motion as a velocity in the agent's frame. Vertical motion is dropped unless the flags
    // ask for it, and a zero delta gives no velocity.
    const Vec3 local =
        dt > 0.0f ? Vec3(t.x / dt, t.y / dt, (flags & ACF_VERTICAL_MOTION) ? t.z / dt : 0.0f) : Vec3(0.0f, 0.0f, 0.0f);
    const Vec3 w = m_agent->GetOrientation().Rotate(local);
    Vec3 velocity = w;
    // A nonzero local velocity implies dt above 0, so the divisions by dt further down cannot
    // divide by zero. Without a navigation mesh, or a height found on it, the velocity goes out as
    // the animation made it.
    if (!(flags & ACF_NO_COLLISION_TEST) && NPCNonZero(local) && GPathfindManager.GetNavmesh())
    {
        Vec3 p = m_agent->GetPosition();
        float height = 0.0f;
        const float radius = m_steering.m_radius;
        const unsigned testFlags = m_steering.m_testFlags;
        if (GPathfindManager.GetNavmesh()->GetNavmesh().ComputeHeight(Vec2(p.x, p.y), -FLT_MAX, p.z + 0.5f, height))
        {
            p.z = height;
            // Three cases follow: the full radius fits and this tick's step is tested; just half
            // of it fits and the NPC is pushed off the closest obstacle; or neither fits and it
            // stops and reports.
            if (GPathfindManager.TestLocation(p, radius, testFlags, -1))
            {
                // The step of this one tick: speed 2 along X over 0.05 s is (0.1, 0). Slide may
                // replace it with a turned, shorter one, which is then turned back into a velocity
                // with the vertical part kept.
                Vec2 d(w.x * dt, w.y * dt);
                const Vec3 end(p.x + d.x, p.y + d.y, 0.0f);
                if (GPathfindManager.TestLine(p, end, radius, testFlags | 1u, -1))
                    velocity = w;
                else if (Slide(p, d))
                    velocity = Vec3(d.x / dt, d.y / dt, w.z);
                else
                {
                    velocity = Vec3(0.0f, 0.0f, 0.0f);
                    ReportBlockedRootMotion();
                }
            }
            else if (GPathfindManager.TestLocation(p, radius * 0.5f, testFlags, -1))
            {
                Vec3 closest;
                // FLT_MAX means that no obstacle was found, so there is no direction to push in.
                if (GPathfindManager.GetClosestObstacle(p, radius, closest, testFlags) != FLT_MAX)
                {
                    const Vec2 away(p.x - closest.x, p.y - closest.y);
                    const float length = away.Length();
                    // Keeps the animation's speed but points it away from the obstacle: away (0.3,
                    // 0.4) has length 0.5, and with speed 2 becomes (1.2, 1.6).
                    velocity = length > NPCTiny ? Vec3(away.x, away.y, 0.0f) * (local.Length() / length)
                                                : Vec3(0.0f, 0.0f, 0.0f);
                }
                else
                    velocity = Vec3(0.0f, 0.0f, 0.0f);
            }
            else
            {
                velocity = Vec3(0.0f, 0.0f, 0.0f);
                ReportBlockedRootMotion();
            }
        }
    }
    if (auto* character = static_cast<CNPCPhysicsCharacter*>(GetPhysicsCharacter()))
        character->m_keepOnGround = (flags & (ACF_VERTICAL_MOTION | ACF_KEYFRAMED)) != 0;
    SendVelocity(velocity);
}

bool CNPCMoveBehavior::Slide(const Vec3& position, Vec2& displacement)
{
    const float radius = m_steering.m_radius;
    const unsigned flags = m_steering.m_testFlags;
    // No direction can help from a spot that does not fit. On false the displacement is left
    // unchanged.
    if (!GPathfindManager.TestLocation(position, radius, flags, -1))
        return false;
    auto clear = [&](const Vec2& d)
    {
        return GPathfindManager.TestLine(position, Vec3(position.x + d.x, position.y + d.y, position.z), radius,
                                         flags | 1u, -1);
    };
    constexpr float Step = 0.17453294f;
    constexpr float Widest = 1.134464f;
    // Tries 10 to 60 degrees in steps of 10, both sides at each angle, so the smallest clear turn
    // wins.
    for (float a = Step; a <= Widest + 1e-6f; a += Step)
    {
        // The wider the turn, the shorter the step: about 0.88 of the length at 10 degrees and
        // 0.26 at 60.
        const float k = (1.0f - a / Widest) * 0.8f + 0.2f;
        const Vec2 left = NPCRotated(displacement, a) * k;
        const Vec2 right = NPCRotated(displacement, -a) * k;
        const bool leftClear = clear(left);
        const bool rightClear = clear(right);
        if (!leftClear && !rightClear)
            continue;
        // With both sides open a random bit picks one, so NPCs do not all slip the same way.
        if (leftClear && rightClear)
            displacement = (GRand.BRandom() & 1) ? left : right;
        else
            displacement = leftClear ? left : right;
        return true;
    }
    return false;
}

void CNPCMoveBehavior::InterpolationTick()
{
    const float dt = NPCDelta();
    const float physDt = NPCPhysicsDelta();
    const float yawRatio = GetRatioForInterpolation(dt);
    const float positionRatio = GetRatioForInterpolation(physDt);
    // The inner Wrap takes the short way round: from 3.0 to -3.0 it turns by about 0.28 and not by
    // -6. Yaw follows the game delta, while position and remaining time follow the physics step.
    m_yaw = Wrap(m_yaw + yawRatio * Wrap(GetInterpolationYaw() - m_yaw));
    m_agent->m_orientation = Qz(m_yaw);
    if (physDt > 0.0f)
    {
        const Vec3 difference = (GetInterpolationTarget() - m_agent->GetPosition()) * positionRatio;
        m_agent->m_position = m_agent->GetPosition() + difference;
        // The agent is moved at once; this gives the body the velocity that covers the same
        // distance in the step.
        if (CPhysicsCharacter* character = GetPhysicsCharacter())
            character->SetLinearVelocity(difference * (1.0f / physDt));
        m_agent->UpdatePosition(true);
        // Counted down last, since both ratios need the time that was left before this step.
        // PostPhysicsTick ends the interpolation once it reaches 0.
        SetInterpolationTime(GetInterpolationTime() - physDt);
    }
}

// --- After the step ---

void CNPCMoveBehavior::PostPhysicsTick()
{
    CCreatureMoveBehavior::PostPhysicsTick();
    if (!m_agent)
        return;
    if (GetControlState() == CS_INTERPOLATION && GetInterpolationTime() <= 0.0f)
    {
        // Otherwise the body would carry on with the last interpolation velocity.
        if (CPhysicsCharacter* character = GetPhysicsCharacter())
            character->SetLinearVelocity(Vec3(0.0f, 0.0f, 0.0f));
        m_steering.m_heading = m_yaw;
        // Animation control switched on or off during the interpolation takes effect here, through
        // its flags. Leaving the state also lifts the interpolation's pin and stop reason.
        SetControlState(GetAnimationControlFlags() ? CS_ANIMATION : CS_STEERING);
    }
    if (m_steering.SendOnBlockedEvents() ||
        (GetControlState() == CS_ANIMATION && (GetAnimationControlFlags() & ACF_REPORT_BLOCKED)))
        BlockedTick();
}

void CNPCMoveBehavior::BlockedTick()
{
    const CPhysicsCharacter* character = GetPhysicsCharacter();
    const float now = NPCNow();
    if (character && character->CheckIsBlocked())
    {
        m_freeSince = 0.0f;
        // A block by another creature is reported in each such tick and does not start the timing
        // below.
        if (m_steering.IsBlockedByCreature())
        {
            m_agent->ScriptEvent(CREATURE_BLOCK_MOVEMENT);
            return;
        }
        if (!m_blocked)
        {
            // The first blocked tick just records place and time. For a block starting at 10.0 s
            // the first check is due at 10.25 and reports 0.25 s, the next is due at 10.75 and
            // reports 0.75 s.
            m_blocked = true;
            m_blockedPosition = m_agent->GetPosition();
            m_blockedSince = now;
            m_nextBlockedCheck = now + 0.25f;
            return;
        }
        if (now < m_nextBlockedCheck)
            return;
        if (TryWalkaround())
        {
            m_agent->ScriptEvent(PHYSICS_BLOCK_MOVEMENT).Argument(0.0f);
            m_blockedSince = 0.0f;
            return;
        }
        const float seconds = now - m_blockedSince;
        if (seconds > 2.0f && (m_steering.GetLastSteerState().m_flags & CSteeringAgent::BACK_ON_WALKMESH))
        {
            m_agent->ScriptEvent(STEERING_OUT_OF_NAVMESH);
            return;
        }
        m_agent->ScriptEvent(PHYSICS_BLOCK_MOVEMENT).Argument(seconds);
        // Added to the time that was due, not to now, so late ticks do not stretch the rhythm.
        m_nextBlockedCheck += 0.5f;
        return;
    }
    if (!m_blocked)
        return;
    const Vec3& p = m_agent->GetPosition();
    const float dx = p.x - m_blockedPosition.x;
    const float dy = p.y - m_blockedPosition.y;
    // The block ends once the NPC is more than 0.5 away on the ground from where it began. Moving
    // by (0.3, 0.3) gives 0.18 and is not enough; (0.4, 0.4) gives 0.32 and is.
    if (dx * dx + dy * dy > 0.25f)
    {
        m_blocked = false;
        m_agent->ScriptEvent(PHYSICS_BLOCK_MOVEMENT).Argument(0.0f);
        return;
    }
    // Here 0 stands for not yet free, as the blocked branch sets it. After more than 0.11 s free
    // near the same place the next check is put off by 0.25 s; a shorter gap between contacts
    // delays nothing.
    if (m_freeSince == 0.0f)
        m_freeSince = now;
    else if (now > m_freeSince + 0.11f)
        m_nextBlockedCheck = now + 0.25f;
}

Vec3 CNPCMoveBehavior::PointAlongPath(float distance, bool& ended) const
{
    ended = false;
    Vec3 previous = m_agent->GetPosition();
    float left = distance;
    // Lengths are measured on the ground, while the point found also takes its height from the
    // leg. From (0, 0) over waypoints (3, 0) and (3, 4), a distance of 5 uses up the first leg and
    // ends 2 into the second, at (3, 2).
    const auto& path = m_steering.m_path;
    for (uint32_t k = m_steering.m_currentWaypoint; k < path.Count(); ++k)
    {
        const Vec3& next = path[k];
        const float length =
            std::sqrt((next.x - previous.x) * (next.x - previous.x) + (next.y - previous.y) * (next.y - previous.y));
        // The test for a length above 0 keeps a repeated waypoint from causing a division by zero.
        if (length >= left && length > 0.0f)
            return previous + (next - previous) * (left / length);
        left -= length;
        previous = next;
    }
    // The path is shorter than the distance: the answer is its last waypoint, or the agent's
    // position when it is empty.
    ended = true;
    return path.Count() ? path[path.Count() - 1] : previous;
}

bool CNPCMoveBehavior::TryWalkaround()
{
    if (m_steering.m_state != 3 || !m_agent)
        return false;
    const CEntity* entity = m_agent->GetEntity();
    // The NPC is about to jump, so this goes ahead just when its entity was not visible in the
    // last frame. The earlier tests must stay in front, as they guard the pointer and the scene id
    // used in the last one.
    if (!entity || entity->m_alwaysVisibleLevel != 0 || entity->m_renderSceneId == 0xFFFF ||
        GWorld->GetRenderScene()->WasEntityVisibleLastFrame(entity->m_renderSceneId))
        return false;
    CPhysicsCharacter* character = GetPhysicsCharacter();
    if (!character)
        return false;
    // Starts just over one body diameter ahead. Radius 0.5 tries 1.05, 2.05 and 3.05; from a
    // radius of about 1.48 upwards there is no try at all.
    for (float b = m_steering.m_radius * 2.1f; b < 3.1f; b += 1.0f)
    {
        bool ended = false;
        Vec3 point = PointAlongPath(b, ended);
        // Longer distances would run past the end of the path as well, so the search stops.
        if (ended)
            return false;
        if (character->IsPositionAvailable(point, 0.25f))
        {
            m_agent->SetPosition(point);
            return true;
        }
    }
    return false;
}

bool CNPCMoveBehavior::CanPerformCreatureEvasion()
{
    if (!m_steering.IsBlockedByCreature())
        return false;
    for (float b = 1.5f; b <= 100.0f; b += 0.5f)
    {
        bool ended = false;
        const Vec3 point = PointAlongPath(b, ended);
        // Asks whether a place further along the path is free of other agents; its own id is
        // passed so that the NPC does not block itself. Nothing is moved here.
        if (GAgentsManager.TestLocation(point, m_agent->GetRadius(), m_agent->GetId()))
            return true;
        // Checked after the test, so the path's last waypoint still gets its chance before the
        // answer is false.
        if (ended)
            return false;
    }
    return false;
}
