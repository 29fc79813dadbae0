// The flyer's task algorithms. Now is the game time, dt the frame's game
// delta; GRand's draws come in a fixed order (wander u1, u2, u3).
#include "engine/movement/FlyerAlgorithms.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/animation/AnimPath.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <cmath>

namespace
{
// Steers a flyer by one task at a time: most tasks add wanted movement to the steering state
// passed to Steer, mixing their own terms with the flyer's Steer_ helpers. The position
// interpolator and the path follower instead place the agent themselves and keep its physics
// character in line. Set or Initialize prepares the fields that later ticks read, and the path
// follower's Shutdown must follow its Initialize to give the character its collision layer back.
// Slower decisions wait on stored game times, and progress is told to the flyer through events or
// BackToTask.
constexpr float kAlgoTwoPi = 6.2831855f;
constexpr float kAlgoHalfPi = 1.5707964f;
constexpr float kAlgoQuarterPi = 0.7853982f;
constexpr float kAlgoTiny = 1e-7f;

float AlgoNow() { return WorldHost().GetClocks().m_gameTime; }
float AlgoDelta() { return WorldHost().GetClocks().m_gameDelta; }

bool IsAlgoZero(const Vec3& v)
{
    return std::fabs(v.x) <= kAlgoTiny && std::fabs(v.y) <= kAlgoTiny && std::fabs(v.z) <= kAlgoTiny;
}
} // namespace

// --- Idle ---

void CFlyerIdleAlgorithm::UpdateRandomizer(float now)
{
    // Draws of 0.5, 0.25 and 0.5 give a wait of 3.25 s, a heading of a quarter turn and no climb,
    // so the direction is (-1, 0, 0). The vector has unit length, which lets Steer scale it by the
    // speed alone. The separate statements fix the order of the draws.
    m_nextWanderTime = now + 2.5f + 1.5f * GRand.Random();
    const float a = kAlgoTwoPi * GRand.Random();
    const float e = kAlgoHalfPi * GRand.Random() - kAlgoQuarterPi;
    m_direction = Vec3(-std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e));
}

void CFlyerIdleAlgorithm::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    const float now = AlgoNow();
    // A new direction also moves the early check on, giving the flyer 0.1 s to respond before it
    // is judged.
    if (now > m_nextWanderTime)
    {
        m_nextCheckTime = now + 0.1f;
        UpdateRandomizer(now);
    }
    else if (now > m_nextCheckTime)
    {
        // A direction the controls have turned away from is given up early.
        m_nextCheckTime = now + 0.1f;
        const Vec3& controls = flyer.m_controls;
        // Given up when the controls are shorter than a tenth of the speed or point more than 90
        // degrees away from the wander direction.
        if (controls.Length() < m_speed * 0.1f || Dot(controls, m_direction) < 0.0f)
            UpdateRandomizer(now);
    }
    state.Add(m_direction * m_speed, 0.15f);
    flyer.Steer_Cruise(state, 0.2f, m_speed);
    flyer.Steer_KeepInZone(state, 5.0f, m_speed);
    const Vec3 velocity = flyer.GetVelocity();
    // A flyer at rest has no heading to test.
    if (!IsAlgoZero(velocity))
        flyer.Steer_CheckHeading(state, velocity, velocity.Length(), 0.5f);
    // A negative height switches height keeping off.
    if (m_height >= 0.0f)
        flyer.Steer_ReachHeight(state, 0.4f, m_height);
    flyer.Steer_KeepDistanceToClosestFriend(state, 0.75f);
}

// --- Fly to a point ---

void CFlyerFlyToPoint::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    const Vec3& position = flyer.GetPosition();
    const Vec3 d = m_target - position;
    const float length = d.Length();
    // Returning here also keeps the division by length below away from zero.
    if (length < 1.0f)
    {
        // Nothing is added: the flyer slows down; the event repeats.
        flyer.SendEvent(FLIGHT_COMPLETED);
        return;
    }
    flyer.Steer_ToPoint(state, 1.0f, m_target, m_speed);
    // The tested line is m_checkDistance long whatever the target's distance: for a target 20 away
    // and a check of 5 it ends a quarter of the way. A blocked line only sends the event; the
    // steering already added stays.
    if (m_checkDistance > 0.0f && state.m_zone &&
        !flyer.TestLine(state.m_zone, position, position + d * (m_checkDistance / length)))
        flyer.SendEvent(FLIGHT_BLOCKED);
}

// --- Circle a target agent ---

void CFlyerFlyAroundLockedTarget::Initialize(CFlyerMovementBehavior&)
{
    // Zero makes the zone check due on the first Steer at a positive game time. Without a positive
    // circling speed the flags are 0, which also keeps Steer from setting the recheck flag.
    m_nextInterzoneCheck = 0.0f;
    m_circleFlags = m_circlingSpeed > 0.0f ? CIRCLE_ON | CIRCLE_FROM_VELOCITY : 0;
}

bool CFlyerFlyAroundLockedTarget::GetTargetLocation(CFlyerMovementBehavior& flyer, Vec3& out) const
{
    const COrientationLocker& locker = flyer.GetOrientationLocker();
    // The sign is tested before the cast, since a negative id would turn into a large unsigned
    // one. When the locker holds this same target its point is preferred to the agent's position.
    if (locker.IsLocked() && locker.GetLockedAgentId() >= 0 && unsigned(locker.GetLockedAgentId()) == m_targetId)
    {
        out = locker.GetCurrentPoint();
        return true;
    }
    const CMoveAgent* agent = GWorld->GetAgent(int(m_targetId));
    if (!agent)
        return false;
    out = agent->GetPosition();
    return true;
}

void CFlyerFlyAroundLockedTarget::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    const float now = AlgoNow();
    if (m_pathMode)
    {
        // On a path the path finder steers alone. When it answers false, circling resumes only at
        // the next Steer.
        if (!flyer.GetPathfinder().Steer(flyer, state))
            m_pathMode = false;
        else if (now > m_nextInterzoneCheck)
            CheckInterzoneMovement(flyer, state.m_zone);
        return;
    }
    Vec3 target;
    if (!GetTargetLocation(flyer, target))
        return;
    if (now > m_nextDirectionCheck && m_circleFlags != 0)
    {
        m_nextDirectionCheck = now + 0.5f;
        m_circleFlags |= CIRCLE_RECHECK;
    }
    flyer.Steer_KeepDistanceToClosestFriend(state, 1.275f);
    flyer.Steer_KeepDistanceToTarget(state, 1.0f, target, m_radius, m_heightOffset, m_circleFlags, m_circlingSpeed);
    flyer.Steer_KeepInZone(state, 4.0f, 0.5f);
    if (now > m_nextInterzoneCheck)
    {
        // The timer is set before the distance test, so a target still close enough also waits 4 s
        // for the next look.
        m_nextInterzoneCheck = now + 4.0f;
        const Vec3& position = flyer.GetPosition();
        const float dx = target.x - position.x, dy = target.y - position.y;
        // Only the horizontal distance counts, with a margin: a radius of 10 looks for another
        // zone beyond 12.5.
        if (std::sqrt(dx * dx + dy * dy) > m_radius * 1.25f)
            CheckInterzoneMovement(flyer, state.m_zone);
    }
}

// Returns whether path mode is on afterwards. Most early exits leave the mode as it was; a lost
// target ends it.
bool CFlyerFlyAroundLockedTarget::CheckInterzoneMovement(CFlyerMovementBehavior& flyer, CFlyerZone* zone)
{
    const float now = AlgoNow();
    m_nextInterzoneCheck = now + 4.0f;
    Vec3 target;
    if (!GetTargetLocation(flyer, target))
    {
        m_pathMode = false;
        return false;
    }
    CFlyerPathfinder& pathfinder = flyer.GetPathfinder();
    // While on a path the destination is what is compared, so the path is searched again only when
    // another zone than the one being flown to is found.
    CFlyerZone* reference = m_pathMode ? pathfinder.GetDestination() : zone;
    if (!reference)
        return m_pathMode;
    const float q = reference->PointDistance2DSq(Vec2(target.x, target.y));
    // Both sides are squared: with a radius of 10, a zone 8 away from the target gives 64 against
    // 100 and is good enough.
    if (q <= m_radius * m_radius)
        return m_pathMode;
    CFlyerZone* candidate = GFlyerZonesManager.GetClosestFlyerZone(target, flyer.m_zoneGroup, q, reference->GetColor());
    if (!candidate || candidate == reference || !zone)
        return m_pathMode;
    // A failed search blocks the next one for a second (the path finder's
    // retry time); before it, path mode ends.
    m_pathMode = pathfinder.FindPath(flyer, zone, candidate);
    return m_pathMode;
}

// --- Back to the zone ---

void CFlyerBackToZoneAlgorithm::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    // Without a zone nothing is steered and the task is not handed back either.
    if (!state.m_zone)
        return;
    flyer.Steer_GetBackToZone(state, 1.0f);
    if (!flyer.IsOutOfZone())
        flyer.BackToTask();
}

// --- Script steering ---

void CFlyerScriptedBehavior::Steer(CFlyerMovementBehavior&, CFlyerSteeringState& state)
{
    // The script function is called without arguments on each Steer, and the vector it returns
    // becomes the wanted movement.
    state.Add(CScriptCallObject(m_function).Call().ReturnValue().GetVector(), 1.0f);
}

// --- Position interpolation ---

void CFlyerPositionInterpolator::Set(const Vec3& target, float yaw, float time)
{
    m_target = target;
    m_yaw = yaw;
    m_timeLeft = time;
    m_running = true;
}

void CFlyerPositionInterpolator::Control(CFlyerMovementBehavior& flyer)
{
    CMoveAgent* agent = flyer.GetAgent();
    if (!agent)
        return;
    const float dt = AlgoDelta();
    Vec3 position = agent->GetPosition();
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    flyer.GetYawPitchRoll(yaw, pitch, roll);
    // The last step lands exactly on the target and levels pitch and roll, which were kept until
    // now. It also takes a time of zero or less, so the division below has a positive divisor.
    if (m_timeLeft <= dt)
    {
        position = m_target;
        yaw = m_yaw;
        pitch = 0.0f;
        roll = 0.0f;
        m_running = false;
    }
    else
    {
        // The share is of what remains, which gives an even speed: with 1 s left and a delta of
        // 0.25 s it is a quarter, next a third of the remaining three quarters, again a quarter of
        // the whole.
        const float t = dt / m_timeLeft;
        m_timeLeft -= dt;
        position += (m_target - position) * t;
        yaw = CFlyerMovementBehavior::WrapAngle(yaw + t * CFlyerMovementBehavior::WrapAngle(m_yaw - yaw));
    }
    flyer.SetYawPitchRoll(yaw, pitch, roll);
    flyer.InternalUpdateOrientation();
    agent->m_position = position;
    // The character is moved along with the agent, otherwise the agent would be drawn back when it
    // follows the character after physics.
    if (CPhysicsCharacter* character = flyer.GetPhysicsCharacter())
        character->SetWorldPosition(position);
    agent->UpdatePosition(true);
}

// --- Animated path ---

void CAnimpathFollower::Set(const Vec3& positionOffset, const Quaternion& rotationOffset, int animPathId,
                            bool usePathOrientation, float progress)
{
    m_positionOffset = positionOffset;
    m_rotationOffset = rotationOffset;
    m_animPathId = animPathId;
    m_usePathOrientation = usePathOrientation;
    m_progress = progress;
}

void CAnimpathFollower::Initialize(CFlyerMovementBehavior& flyer)
{
    // Unsynced, the first Steer sets the character down on the path instead of driving it there by
    // velocity.
    m_synced = false;
    if (CPhysicsCharacter* character = flyer.GetPhysicsCharacter())
        character->ChangeCollisionLayer(EPL_NoCollisions, 1024);
    if (CAnimPath* path = CAnimPathManager::GetAnimPath(m_animPathId))
        path->SetProgress(m_progress, true, false);
}

void CAnimpathFollower::Shutdown(CFlyerMovementBehavior& flyer)
{
    // The layer set is always the character one, not whichever was in use before Initialize.
    if (CPhysicsCharacter* character = flyer.GetPhysicsCharacter())
        character->ChangeCollisionLayer(EPL_Character, 1024);
}

Quaternion CAnimpathFollower::ComputeOrientation(CAnimPath* path, float progress) const
{
    if (!path->GetOrientationCurve())
        return m_rotationOffset;
    // The curve value holds w last while the quaternion takes it first, hence the reordering.
    const Vec4 r = path->GetOrientationCurve()->GetValue(progress, Vec4::ONE);
    return m_rotationOffset * Quaternion(r.w, r.x, r.y, r.z);
}

void CAnimpathFollower::Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state)
{
    CAnimPath* path = CAnimPathManager::GetAnimPath(m_animPathId);
    CMoveAgent* agent = flyer.GetAgent();
    if (!path || !path->GetPositionCurve() || !agent)
        return;
    // A curve value of 0 still gives 0.05, so the flyer keeps creeping along the path; 0.5 gives
    // 0.525 and 1 gives full speed.
    const float speedFactor =
        path->GetSpeedCurve() ? 0.95f * path->GetSpeedCurve()->GetValue(m_progress, Vec2::ONE).x + 0.05f : 1.0f;
    CPhysicsCharacter* character = flyer.GetPhysicsCharacter();
    const Vec3 old = agent->GetPosition();
    const Vec3 physicsPosition = character ? character->GetWorldPosition() : old;
    const float dt = AlgoDelta();
    const float topSpeed = flyer.GetMaxSpeed();
    Vec3 point = old;
    // The distance for this frame is measured from the stored progress: a top speed of 10, a
    // factor of 0.525 and a delta of 0.02 s ask for 0.105. A negative answer leaves the agent and
    // the progress untouched.
    const float progress = path->GetPositionCurve()->GetValueInDistance(m_progress, topSpeed * speedFactor * dt, point);
    if (progress < 0.0f)
        return;
    const Vec3 target = CFlyerMovementBehavior::TurnIntoWorld(m_rotationOffset, point) + m_positionOffset;
    const Vec3 delta = target - old;

    bool placed = false;
    // A character more than one unit from the agent is not chased by velocity; it is set on the
    // path again below.
    if ((physicsPosition - old).LengthSq() > 1.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimpathFollower correcting position\n");
        m_synced = false;
    }
    else if (m_synced)
    {
        agent->m_position = target;
        agent->UpdatePosition(true);
        // Without a physics step this frame the velocity stays as it was.
        const float step = std::max(GPhysicsWorld->m_stepLength, GPhysicsWorld->m_simulatedTime);
        // The velocity is taken from the character's own position, so any lag behind the agent is
        // made up too: a gap of 0.2 over a step of 0.02 s gives 10.
        if (step > 0.0f)
            flyer.InternalSetCurrentVelocity((target - physicsPosition) / step);
        const float scale = dt * topSpeed;
        // The steering is the move as a share of top speed: 0.105 over 0.02 s at a top speed of 10
        // gives 0.525. A zero delta or top speed gives no steering instead of a division by zero.
        state.Add(scale > 0.0f ? delta / scale : Vec3(0.0f, 0.0f, 0.0f), 1.0f);
        placed = true;
    }
    if (!placed)
    {
        // m_synced is false on both ways into this block, so UpdatePosition gets false here,
        // unlike in the synced step.
        const bool wasSynced = m_synced;
        agent->m_position = target;
        if (character)
            character->SetWorldPosition(target);
        agent->UpdatePosition(wasSynced);
        m_synced = true;
        state.Add(Vec3(0.0f, 0.0f, 0.0f), 1.0f);
    }

    if (m_usePathOrientation)
        agent->SetOrientation(ComputeOrientation(path, progress));
    else
    {
        // Without the path's orientation the flyer turns by the move it has just made.
        flyer.ControlRotation(delta, dt);
        flyer.InternalUpdateOrientation();
    }
    // Stored only after the speed and the point were worked out from the old value; the next Steer
    // goes on from here.
    m_progress = progress;
    path->SetProgress(progress, false, false);
    if (progress >= 1.0f)
        flyer.SendEvent(FLIGHT_COMPLETED);
}
