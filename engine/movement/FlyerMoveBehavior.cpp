// The flyer behaviour: choosing tasks, the tick (zone handling, the task,
// movement and rotation control, root motion, the physics character) and
// its readers. The task algorithms are in FlyerAlgorithms.cpp, the steering
// primitives in FlyerSteering.cpp.
#include "engine/movement/FlyerMoveBehavior.h"

#include "core/math/Random.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/objects/FlyerPhysicsCharacter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFlyerPi = 3.1415927f;
constexpr float kFlyerTwoPi = 6.2831855f;
constexpr float kFlyerHalfPi = 1.5707964f;
// Compared with single components in most tests, but with a squared length in ControlMovement,
// where it stands for a gap of roughly 0.0003.
constexpr float kFlyerTiny = 1e-7f;
constexpr float kBankPerTurningRate = -0.69813174f;       // 40 degrees at the full rate
constexpr float kPitchStepPerSecond = 0.2617994f;         // 15 degrees
constexpr float kDodgeElevationSpan = 2.792526880900065f; // -90 up to +70 degrees
constexpr float kRootMotionLookahead = 0.25f;             // seconds beyond the frame

// Zero counts as positive, so a rate or difference of exactly 0 takes the +1 branch in the
// callers.
float FlyerSignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Moves value toward target by at most step.
float FlyerApproach(float value, float target, float step)
{
    // Landing exactly on the target inside the last step keeps the value from swinging around it,
    // and lets callers compare with == and != afterwards.
    if (std::fabs(target - value) <= step)
        return target;
    return value + (target > value ? step : -step);
}

// δ brought into −π..π by whole turns; exactly ±π stays.
float FlyerWrapTurn(float d)
{
    // Several whole turns come off at once: 4.0 gives trunc(7.14 / 6.28) = 1 turn and becomes
    // -2.28, and 10.0 loses two turns and becomes -2.57.
    if (d > kFlyerPi)
        d -= std::trunc((d + kFlyerPi) / kFlyerTwoPi) * kFlyerTwoPi;
    else if (d < -kFlyerPi)
        d += std::trunc((kFlyerPi - d) / kFlyerTwoPi) * kFlyerTwoPi;
    return d;
}

// The flyer's orientation R × P × Y: yaw about Z, pitch about X, roll about Y.
Quaternion FlyerYawPitchRoll(float yaw, float pitch, float roll)
{
    const Quaternion y(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f));
    const Quaternion p(std::cos(pitch * 0.5f), std::sin(pitch * 0.5f), 0.0f, 0.0f);
    const Quaternion r(std::cos(roll * 0.5f), 0.0f, std::sin(roll * 0.5f), 0.0f);
    return r * p * y;
}

// An acceptor that asks a script function whether a zone (by id) will do.
class CFlyerScriptZoneAcceptor final : public ZoneAstar::CAstar::CAcceptor
{
public:
    explicit CFlyerScriptZoneAcceptor(const CScriptObject& function)
        : m_function(function)
    {
    }
    bool Accept(ZoneAstar::CNode* node) override
    {
        // The downcast is unchecked, so this acceptor may be used only in searches whose nodes are
        // flyer zones.
        const auto* zone = static_cast<const CFlyerZone*>(node);
        return CScriptCallObject(m_function).Call().Argument(zone->GetId()).ReturnValue().GetBool();
    }

private:
    // Held by reference, so the script object must outlive the acceptor;
    // AssignTask_PlotPathByScript keeps both for just one search.
    const CScriptObject& m_function;
};
} // namespace

// Expects a unit quaternion and turns clockwise seen from above for a positive yaw, which matches
// ControlRotation. With a yaw of 90 degrees (w = z = 0.707), v = (0, 1, 0) gives c = (0.707, 0,
// 0), and the sum is (0, 1, 0) + (1, 0, 0) + (0, -1, 0) = (1, 0, 0).
Vec3 CFlyerMovementBehavior::TurnIntoWorld(const Quaternion& q, const Vec3& v)
{
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 c = Cross(v, u);
    return v + c * (2.0f * q.w) + Cross(c, u) * 2.0f;
}

float CFlyerMovementBehavior::WrapAngle(float a) { return FlyerWrapTurn(a); }

CFlyerMovementBehavior::CFlyerMovementBehavior(CMoveAgent* agent)
    : CCreatureMoveBehavior(agent, FLYER)
{
}

// The zone holds a registration of this flyer, which must go before the object does.
CFlyerMovementBehavior::~CFlyerMovementBehavior() { ClearCurrentZone(); }

// --- Choosing a task ---

void CFlyerMovementBehavior::ReleaseTaskState()
{
    // Reads the flags of the outgoing task, so it has to run before m_taskFlags is overwritten.
    // States without TASK_OWNS_STATE stay in the variant until the next task's state replaces
    // them.
    if (!(m_taskFlags & TASK_OWNS_STATE))
        return;
    // Shutdown lets the physics character collide again; dropping the follower without it would
    // leave the character out of collisions.
    if (auto* follower = std::get_if<CAnimpathFollower>(&m_taskState))
        follower->Shutdown(*this);
    m_taskState = std::monostate();
}

void CFlyerMovementBehavior::OnDesiredBehaviorSet(eFlyingBehavior behavior)
{
    // Asking for the same behaviour again keeps the live state. The AssignTask methods then write
    // new parameters into it, so a repeated idle task keeps its wander direction and timers.
    if (behavior == m_desiredBehavior)
        return;
    ReleaseTaskState();
    m_desiredBehavior = behavior;
    switch (behavior)
    {
        case FB_IDLE:
            m_taskState = CFlyerIdleAlgorithm();
            m_taskFlags = 0;
            break;
        case FB_STEER_TO:
        // Both variants run the same algorithm and differ only in the zone flag, yet switching
        // from one to the other still builds a fresh state.
        case FB_STEER_TO_FREE:
            m_taskState = CFlyerFlyToPoint();
            m_taskFlags = behavior == FB_STEER_TO_FREE ? TASK_IGNORES_ZONES : 0;
            break;
        case FB_FLY_AROUND_TARGET:
            m_taskState = CFlyerFlyAroundLockedTarget();
            m_taskFlags = 0;
            break;
        case FB_INTERPOLATE_POSITION:
            m_taskState = CFlyerPositionInterpolator();
            m_taskFlags = TASK_IGNORES_ZONES | TASK_NO_ENVIRONMENT_CHECK;
            break;
        // The path lives in m_pathfinder, filled by the search before this behaviour is set, so
        // the variant stays empty.
        case FB_FOLLOW_PATH:
            m_taskState = std::monostate();
            m_taskFlags = TASK_PATHFINDING;
            break;
        case FB_FOLLOW_ANIMPATH:
            m_taskState = CAnimpathFollower();
            m_taskFlags = TASK_IGNORES_ZONES | TASK_OWNS_STATE | TASK_NO_ENVIRONMENT_CHECK;
            break;
        case FB_SCRIPT_CONTROL:
            m_taskState = CFlyerScriptedBehavior();
            m_taskFlags = TASK_IGNORES_ZONES | TASK_OWNS_STATE;
            break;
        default:
            m_taskState = std::monostate();
            m_taskFlags = 0;
            break;
    }
}

// Judges by m_taskFlags, so OnDesiredBehaviorSet must already have installed the flags of the
// desired task. A stop reason outranks everything; after that, being out of the zone replaces a
// zone-bound task. m_outOfZone is the result of the last UpdateZone, not a new test.
CFlyerMovementBehavior::eFlyingBehavior CFlyerMovementBehavior::EvaluateActive(eFlyingBehavior desired) const
{
    if (m_stopReasons)
        return FB_NONE;
    if (!m_outOfZone || (m_taskFlags & TASK_IGNORES_ZONES))
        return desired;
    return FB_BACK_TO_ZONE;
}

void CFlyerMovementBehavior::SetBehavior(eFlyingBehavior behavior)
{
    OnDesiredBehaviorSet(behavior);
    m_activeBehavior = EvaluateActive(behavior);
}

void CFlyerMovementBehavior::AssignTask_Idle(float speed, float height)
{
    // The state is created even while the flyer is stopped or out of its zone, so the parameters
    // below are kept and apply once the task becomes active.
    SetBehavior(FB_IDLE);
    if (auto* idle = GetTaskState<CFlyerIdleAlgorithm>())
    {
        idle->m_speed = speed;
        idle->m_height = height;
    }
}

void CFlyerMovementBehavior::AssignTask_Dodge()
{
    const float a = kFlyerTwoPi * GRand.Random();
    const float e = kDodgeElevationSpan * GRand.Random() - kFlyerHalfPi;
    // Spherical angles to a unit vector: a = 0 and e = 0 give (0, 1, 0), and a larger e tilts it
    // upward. It stays in m_controls until the next tick that runs a task stores its steering
    // output there.
    m_controls = Vec3(-std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e));
    AssignTask_Idle(1.0f, -1.0f);
}

void CFlyerMovementBehavior::AssignTask_SteerTo(float x, float y, float z, float speed, float checkDistance,
                                                bool keepInZones)
{
    SetBehavior(keepInZones ? FB_STEER_TO : FB_STEER_TO_FREE);
    if (auto* fly = GetTaskState<CFlyerFlyToPoint>())
    {
        fly->m_target = Vec3(x, y, z);
        fly->m_speed = speed;
        fly->m_checkDistance = checkDistance;
    }
}

void CFlyerMovementBehavior::CorrectTask_SteerTo(float x, float y, float z)
{
    // Tests the desired behaviour rather than the active one, so the target can be moved while the
    // flyer is stopped or returning to its zone. Speed and check distance stay as they were
    // assigned.
    if (m_desiredBehavior != FB_STEER_TO && m_desiredBehavior != FB_STEER_TO_FREE)
        return;
    if (auto* fly = GetTaskState<CFlyerFlyToPoint>())
        fly->m_target = Vec3(x, y, z);
}

void CFlyerMovementBehavior::AssignTask_FlyAroundTarget(unsigned agentId, float radius, float heightOffset,
                                                        float circlingSpeed)
{
    SetBehavior(FB_FLY_AROUND_TARGET);
    if (auto* circle = GetTaskState<CFlyerFlyAroundLockedTarget>())
    {
        circle->m_targetId = agentId;
        circle->m_radius = radius;
        circle->m_heightOffset = heightOffset;
        circle->m_circlingSpeed = circlingSpeed;
        // Comes after the fields are written, so that it starts from the new target and not from
        // the defaults or the previous one.
        circle->Initialize(*this);
    }
}

void CFlyerMovementBehavior::AssignTask_FollowAnimpath(float x, float y, float z, float a, float b, float c, float d,
                                                       int animPathId, bool usePathOrientation, float progress)
{
    SetBehavior(FB_FOLLOW_ANIMPATH);
    if (auto* follower = GetTaskState<CAnimpathFollower>())
    {
        // Set supplies the path and the progress that Initialize then jumps to, so the two calls
        // can't be swapped.
        follower->Set(Vec3(x, y, z), Quaternion(a, b, c, d), animPathId, usePathOrientation, progress);
        follower->Initialize(*this);
    }
}

void CFlyerMovementBehavior::AssignTask_ScriptControl(const CScriptObject& function)
{
    SetBehavior(FB_SCRIPT_CONTROL);
    if (auto* scripted = GetTaskState<CFlyerScriptedBehavior>())
        scripted->m_function = function;
}

bool CFlyerMovementBehavior::AssignTask_PlotPathByScript(const CScriptObject& acceptFunction)
{
    // The acceptor lives on the stack, so the search has to be done with it when
    // AssignTask_PlotPath returns.
    CFlyerScriptZoneAcceptor acceptor(acceptFunction);
    return AssignTask_PlotPath(&acceptor);
}

bool CFlyerMovementBehavior::FollowPathIfFound(bool found)
{
    // A failed search also replaces the earlier task, leaving the flyer with FB_NONE. This differs
    // from a missing current zone, where the callers return false before this point and the
    // earlier task goes on.
    SetBehavior(found ? FB_FOLLOW_PATH : FB_NONE);
    return found;
}

bool CFlyerMovementBehavior::AssignTask_PlotPath(ZoneAstar::CAstar::CAcceptor* acceptor)
{
    CFlyerZone* zone = GFlyerZonesManager.GetFlyerZone(m_currentZoneId);
    if (!zone)
        return false;
    // The search runs first, as the argument, so m_pathfinder already holds its result when the
    // behaviour changes. If the flyer was already following a path, SetBehavior keeps the task and
    // the new result is used from the next tick.
    return FollowPathIfFound(m_pathfinder.FindPathByAcceptor(*this, zone, acceptor));
}

bool CFlyerMovementBehavior::AssignTask_PlotPathTo(CFlyerZone* zone)
{
    CFlyerZone* current = GFlyerZonesManager.GetFlyerZone(m_currentZoneId);
    if (!current)
        return false;
    return FollowPathIfFound(m_pathfinder.FindPath(*this, current, zone));
}

// --- Position interpolation ---

void CFlyerMovementBehavior::InterpolatePosition(float x, float y, float z, float yaw, float time, bool)
{
    OnDesiredBehaviorSet(FB_INTERPOLATE_POSITION);
    // Set directly instead of through EvaluateActive, so an interpolation runs even while stop
    // reasons are present.
    m_activeBehavior = FB_INTERPOLATE_POSITION;
    if (auto* interpolator = GetTaskState<CFlyerPositionInterpolator>())
        interpolator->Set(Vec3(x, y, z), yaw, time);
}

bool CFlyerMovementBehavior::IsInterpolatingPosition() const
{
    const auto* interpolator = std::get_if<CFlyerPositionInterpolator>(&m_taskState);
    return m_activeBehavior == FB_INTERPOLATE_POSITION && interpolator && interpolator->m_running;
}

float CFlyerMovementBehavior::GetFollowAnimpathProgress() const
{
    const auto* follower = std::get_if<CAnimpathFollower>(&m_taskState);
    // 1 is the end of the path, so a caller waiting for completion isn't held up when no path is
    // being followed. A flyer stopped on its path reads 1 as well, because its active behaviour is
    // then FB_NONE.
    return m_activeBehavior == FB_FOLLOW_ANIMPATH && follower ? follower->m_progress : 1.0f;
}

// --- Stopping and control ---

void CFlyerMovementBehavior::StopMovement(unsigned reason)
{
    // Only the first reason clears the active behaviour; a further one leaves alone an
    // interpolation that was started during the stop.
    if (m_stopReasons == 0)
        m_activeBehavior = FB_NONE;
    m_stopReasons |= reason;
}

void CFlyerMovementBehavior::ResumeMovement(unsigned reason)
{
    // Reasons are bits, and movement returns when the last one is cleared: with reasons 1 and 4
    // set (5), resuming 1 leaves 4 and the flyer stays stopped.
    m_stopReasons &= ~reason;
    if (m_stopReasons == 0)
        BackToTask();
}

void CFlyerMovementBehavior::AnimationControl(bool on, unsigned flags)
{
    // ACF_SET keeps the value non-zero even when flags is 0, and non-zero is what PrePhysicsTick
    // tests before applying root motion.
    SetAnimationControlFlags(on ? flags | ACF_SET : 0);
}

void CFlyerMovementBehavior::LimitVelocity(float max)
{
    // A negative limit means the flyer's own top speed. The direction is kept, and
    // m_physicsVelocity follows at the next ControlMovement.
    if (max < 0.0f)
        max = GetMaxSpeed();
    const float length = m_velocity.Length();
    if (length > max)
        m_velocity = m_velocity * (max / length);
}

void CFlyerMovementBehavior::SetPreferedFriendsSeparation(float weight, float fullDistance, float maxDistance)
{
    m_friendsSeparationWeight = weight;
    m_friendsFullDistance = fullDistance;
    m_friendsMaxDistance = maxDistance;
}

// --- Zones ---

void CFlyerMovementBehavior::SetZoneId(const char* group)
{
    m_zoneGroup = String(group ? group : "");
    // Leaving the old zone makes the next zone update search in the new group, instead of going on
    // with a zone of the old one.
    ClearCurrentZone();
}

CFlyerZone* CFlyerMovementBehavior::GetCurrentZone() const
{
    // Zones are kept by id, so a zone destroyed in the meantime comes back as null rather than as
    // a dangling pointer; callers have to handle null even when an id is set.
    return m_currentZoneId == CAreaTrigger::INVALID_ID ? nullptr : GFlyerZonesManager.GetFlyerZone(m_currentZoneId);
}

void CFlyerMovementBehavior::ClearCurrentZone()
{
    if (m_currentZoneId == CAreaTrigger::INVALID_ID)
        return;
    if (CFlyerZone* zone = GFlyerZonesManager.GetFlyerZone(m_currentZoneId))
        zone->UnregisterFlyer(this);
    m_currentZoneId = CAreaTrigger::INVALID_ID;
}

void CFlyerMovementBehavior::SetCurrentZone(CFlyerZone* zone)
{
    // The old zone must be left before the id changes, or UnregisterFlyer would go to the new
    // zone. Together the two methods keep the flyer registered with at most one zone. The zone
    // must not be null.
    ClearCurrentZone();
    m_currentZoneId = zone->GetId();
    zone->RegisterFlyer(this);
}

bool CFlyerMovementBehavior::TestLine(const CFlyerZone* zone, const Vec3& from, const Vec3& to) const
{
    return zone->ExtendedLineInsideTest(from, to);
}

bool CFlyerMovementBehavior::TestLine(const CFlyerZone* zone, const Vec3& from, const Vec3& to, Vec3& exit) const
{
    return zone->ExtendedLineInsideTest(from, to, exit);
}

float CFlyerMovementBehavior::BrakingDistance() const
{
    const float top = GetMaxSpeed();
    const float rate = m_speedMultiplier * GetAccelerationMultiplier();
    // The distance flown at top speed during the time needed to stop, which is twice what steady
    // braking covers: a top speed of 10 and a rate of 5 give 20, against 10 for an even slowdown.
    // It uses the top speed, not the current one, and a zero rate gives 0 instead of a division by
    // zero.
    return rate == 0.0f ? 0.0f : top * top / rate;
}

// --- Orientation and readers ---

void CFlyerMovementBehavior::OnSetOrientation()
{
    if (!m_agent)
        return;
    const Quaternion& q = m_agent->GetOrientation();
    // The two arguments are the x and y of the turned +Y axis, the flyer's forward. For a pure yaw
    // they reduce to its sine and cosine. Pitch and roll are not read back, so m_aimPitch and
    // m_roll keep their values.
    m_yaw = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    CCreatureMoveBehavior::OnSetOrientation();
}

void CFlyerMovementBehavior::GetYawPitchRoll(float& yaw, float& pitch, float& roll) const
{
    yaw = m_yaw;
    pitch = m_aimPitch;
    roll = m_roll;
}

void CFlyerMovementBehavior::SetYawPitchRoll(float yaw, float pitch, float roll)
{
    // Only stores the angles; the agent turns when InternalUpdateOrientation runs. In a normal
    // tick ControlRotation has by then recomputed the roll from the turning rate.
    m_yaw = yaw;
    m_aimPitch = pitch;
    m_roll = roll;
}

void CFlyerMovementBehavior::InternalUpdateOrientation()
{
    if (!m_agent)
        return;
    // Written directly: the agent's SetOrientation would read the yaw back.
    m_agent->m_orientation = FlyerYawPitchRoll(m_yaw, m_aimPitch, m_roll);
    // Writing the member bypasses the agent's setter, so the entity has to be given the rotation
    // here too.
    if (m_agent->GetEntity())
        m_agent->GetEntity()->SetLocalRotation(m_agent->m_orientation);
}

Vec3 CFlyerMovementBehavior::GetVelocity() const
{
    const CPhysicsCharacter* character = GetPhysicsCharacter();
    return character ? m_physicsVelocity + character->linearVelocity : m_physicsVelocity;
}

void CFlyerMovementBehavior::InternalOnManualPositionSet(const Vec3& p)
{
    if (!m_agent)
        return;
    const float top = GetMaxSpeed();
    if (top != 0.0f)
    {
        // Expresses the jump as a steering wish, and must read the old position before it is
        // overwritten below. With a top speed of 10, a move of 5 gives length 0.5, while a move of
        // 30 gives 3 and is cut to 1.
        m_controls = (p - m_agent->GetPosition()) / top;
        const float length = m_controls.Length();
        if (length > 1.0f)
            m_controls = m_controls / length;
    }
    m_agent->m_position = p;
    // The character moves along with the agent, so the next physics step doesn't start from the
    // old place.
    if (CPhysicsCharacter* character = GetPhysicsCharacter())
        character->SetWorldPosition(p);
    m_agent->UpdatePosition(true);
}

const Vec3& CFlyerMovementBehavior::GetPosition() const
{
    // The method returns a reference, so the fallback needs static storage.
    static const Vec3 origin(0.0f, 0.0f, 0.0f);
    return m_agent ? m_agent->GetPosition() : origin;
}

void CFlyerMovementBehavior::SendEvent(unsigned event) const
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(event);
}

void CFlyerMovementBehavior::SendHitEnvironment() const
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(GAMEPLAY).Argument("FlyerHitEnviroment");
}

// --- Life in the world ---

CPhysicsCharacter* CFlyerMovementBehavior::SpawnPhysicsCharacter()
{
    const float radius = m_agent ? m_agent->GetRadius() : 0.5f;
    const float height = m_agent ? m_agent->GetHeight() : 2.0f;
    auto* character = new CFlyerPhysicsCharacter(this, radius, height, GetMass());
    character->CreateCharacterController(GetCollisionShapes(), GetMaxForce(), 0.0f);
    return character;
}

void CFlyerMovementBehavior::OnDetach(CWorld*)
{
    ClearCurrentZone();
    CPhysicsCharacter* character = GetPhysicsCharacter();
    if (character && character->IsAddedToWorld())
        character->DetachFromPhysicsWorld(GPhysicsWorld);
    if (IsRegistered() && m_agent)
        GAgentsManager.OnCreatureUnregistered(m_agent);
}

// --- The tick ---

bool CFlyerMovementBehavior::UpdateZone(CFlyerZone*& tickZone)
{
    tickZone = nullptr;
    // Returns false only when the flyer has no current zone and its group offers none; the tick is
    // then given up.
    if (m_stopReasons || (m_taskFlags & TASK_IGNORES_ZONES))
    {
        // Here true means that no zone was checked, not that the flyer was found outside. A
        // zone-bound task assigned after such a tick therefore starts as FB_BACK_TO_ZONE.
        m_outOfZone = true;
        return true;
    }
    m_outOfZone = false;
    const Vec3& position = GetPosition();
    CFlyerZone* current = GetCurrentZone();
    if (current)
    {
        if (current->Contains(position))
            tickZone = current;
        else if (CFlyerZone* inside = GFlyerZonesManager.IsInsideFlyerZone(position, m_zoneGroup))
        {
            SetCurrentZone(inside);
            tickZone = inside;
        }
        else
        {
            m_outOfZone = true;
            // Only the active behaviour changes. The desired one and its state stay, so the task
            // can be taken up again once the flyer is back.
            m_activeBehavior = FB_BACK_TO_ZONE;
            tickZone = current;
        }
        return true;
    }
    // A destroyed zone leaves nothing to unregister from.
    m_currentZoneId = CAreaTrigger::INVALID_ID;
    CFlyerZone* closest =
        GFlyerZonesManager.GetClosestFlyerZone(position, m_zoneGroup, 3.4028235e38f, CFlyerZonesManager::ANY_COLOR);
    if (!closest)
        return false;
    tickZone = closest;
    if (closest->Contains(position))
        SetCurrentZone(closest);
    else
    {
        // The flyer isn't registered with a zone it hasn't entered, so the closest one is searched
        // for again on each such tick until it gets inside.
        m_outOfZone = true;
        m_activeBehavior = FB_BACK_TO_ZONE;
    }
    return true;
}

void CFlyerMovementBehavior::RunTask()
{
    switch (m_activeBehavior)
    {
        case FB_IDLE:
            if (auto* idle = GetTaskState<CFlyerIdleAlgorithm>())
                return idle->Steer(*this, m_steering);
            break;
        case FB_STEER_TO:
        case FB_STEER_TO_FREE:
            if (auto* fly = GetTaskState<CFlyerFlyToPoint>())
                return fly->Steer(*this, m_steering);
            break;
        case FB_FLY_AROUND_TARGET:
            if (auto* circle = GetTaskState<CFlyerFlyAroundLockedTarget>())
                return circle->Steer(*this, m_steering);
            break;
        // This algorithm is a member of its own and not part of the variant, so the interrupted
        // task's state survives the return.
        case FB_BACK_TO_ZONE: return m_backToZone.Steer(*this, m_steering);
        case FB_FOLLOW_ANIMPATH:
            if (auto* follower = GetTaskState<CAnimpathFollower>())
                return follower->Steer(*this, m_steering);
            break;
        case FB_SCRIPT_CONTROL:
            if (auto* scripted = GetTaskState<CFlyerScriptedBehavior>())
                return scripted->Steer(*this, m_steering);
            break;
        case FB_FOLLOW_PATH:
            // The event repeats every tick until the scripts give a new task.
            if (!m_pathfinder.Steer(*this, m_steering))
                SendEvent(m_pathfinder.HasArrived() ? MOVE_COMPLETED : MOVE_BLOCKED);
            return;
        default: break;
    }
    // Reached with no active task or no matching state. A zero wish with weight makes the target
    // velocity zero, so the flyer brakes at its normal rate instead of drifting on.
    m_steering.Add(Vec3(0.0f, 0.0f, 0.0f), 1.0f);
}

void CFlyerMovementBehavior::PrePhysicsTick()
{
    m_steering.m_output = Vec3(0.0f, 0.0f, 0.0f);
    m_steering.m_totalWeight = 0.0f;
    CFlyerZone* tickZone = nullptr;
    if (!UpdateZone(tickZone))
    {
        // Without a zone the whole tick ends here: no steering, no new velocity for the character,
        // and no senses or blend tree.
        SendHitEnvironment();
        return;
    }
    m_steering.m_zone = tickZone;

    if (m_activeBehavior == FB_INTERPOLATE_POSITION)
    {
        if (auto* interpolator = GetTaskState<CFlyerPositionInterpolator>())
            interpolator->Control(*this);
        return;
    }
    RunTask();
    m_steering.NormalizeOutput();
    m_controls = m_steering.m_output;

    const float dt = WorldHost().GetClocks().m_gameDelta;
    // The order matters: ControlMovement overwrites m_physicsVelocity, root motion is added on
    // top, and only then does the character receive the sum.
    ControlMovement(dt);
    if (GetAnimationControlFlags() != 0)
        ApplyRootMotion(dt, tickZone);
    InternalUpdateOrientation();
    if (auto* character = dynamic_cast<CFlyerPhysicsCharacter*>(GetPhysicsCharacter()))
        if (character->IsAddedToWorld())
            character->PrePhysicsTick(m_physicsVelocity);
    // The senses when due, then the blend tree.
    CCreatureMoveBehavior::PrePhysicsTick();
    CheckEnvironment();
}

void CFlyerMovementBehavior::ApplyRootMotion(float dt, const CFlyerZone* tickZone)
{
    // The dt test also protects the division of delta by dt below.
    if (!m_blendTree || !m_agent || dt <= 0.0f)
        return;
    Vec3 delta(0.0f, 0.0f, 0.0f);
    Quaternion rotation = Quaternion::Identity();
    GBlendTreeControllerCalls.Get().GetAnimationControlDelta(*m_blendTree, dt, delta, rotation);
    // Turns the animation's displacement into a world velocity, using the orientation held before
    // this tick's new yaw, pitch and roll are written.
    const Vec3 d = TurnIntoWorld(m_agent->GetOrientation(), delta / dt);
    if (std::fabs(d.x) <= kFlyerTiny && std::fabs(d.y) <= kFlyerTiny && std::fabs(d.z) <= kFlyerTiny)
        return;
    const Vec3& position = GetPosition();
    // Looks a quarter second past the frame: 4 m/s at dt = 0.05 tests a line of 1.2 m. If that
    // line leaves the zone, the root motion is dropped for this tick; without a zone it is added
    // untested. It goes into m_physicsVelocity and not m_velocity, so it doesn't build up from
    // tick to tick.
    if (!tickZone || tickZone->ExtendedLineInsideTest(position, position + d * (dt + kRootMotionLookahead)))
        m_physicsVelocity += d;
}

void CFlyerMovementBehavior::CheckEnvironment()
{
    if ((m_taskFlags & TASK_NO_ENVIRONMENT_CHECK) || m_stopReasons)
        return;
    const CPhysicsCharacter* character = GetPhysicsCharacter();
    if (character && character->IsAddedToWorld() && !character->IsCurrentLocationValid(0.0f))
        SendHitEnvironment();
}

void CFlyerMovementBehavior::PostPhysicsTick()
{
    CPhysicsCharacter* character = GetPhysicsCharacter();
    if (m_activeBehavior == FB_FOLLOW_ANIMPATH)
    {
        // The follower places the agent itself.
        if (character && character->IsAddedToWorld())
            character->PostPhysicsTick();
    }
    else
        CCreatureMoveBehavior::PostPhysicsTick();

    // The ragdoll is tested only while m_outOfZone is set, which includes a stopped flyer and
    // tasks that ignore zones.
    if (!m_outOfZone || (m_taskFlags & TASK_NO_ENVIRONMENT_CHECK) || !m_agent || !m_agent->GetEntity())
        return;
    if (auto* mesh = m_agent->GetEntity()->As<CEntitySkinnedMesh>())
        if (mesh->IsRagdollPenetrating())
            SendHitEnvironment();
}

// --- Movement and rotation control ---

void CFlyerMovementBehavior::ControlMovement(float dt)
{
    const Vec3 target = m_controls * GetMaxSpeed();
    // The most the velocity may change this tick, as a vector length: at dt = 0.1 and a combined
    // rate of 5 it is 0.5, so reaching 10 from rest takes 20 ticks.
    const float step = dt * GetAccelerationMultiplier() * m_speedMultiplier;
    const Vec3 gap = target - m_velocity;
    const float gapSq = gap.LengthSq();
    if (gapSq <= step * step)
        m_velocity = target;
    else if (gapSq > kFlyerTiny)
        m_velocity += gap * (step / std::sqrt(gapSq));
    m_physicsVelocity = m_velocity;

    // Unlocked, the flyer faces where it wants to go, not where it is still drifting. Locked, it
    // faces the locker's point while the controls go on moving it elsewhere.
    Vec3 direction = target;
    if (m_locker.IsLocked())
    {
        m_locker.Control(*this);
        direction = m_locker.GetCurrentPoint() - GetPosition();
    }
    ControlRotation(direction, dt);
}

void CFlyerMovementBehavior::ControlRotation(const Vec3& v, float dt)
{
    // With no horizontal part there is no heading to take, so flying straight up or down keeps the
    // present yaw.
    float targetYaw = m_yaw;
    if (std::fabs(v.x) > kFlyerTiny || std::fabs(v.y) > kFlyerTiny)
    {
        // Yaw 0 faces +Y and grows clockwise: (0, 1) gives -90 + 90 = 0, (1, 0) gives 90, and (-1,
        // 0) gives 270, which is folded to -90. The clamp keeps rounding from pushing the ratio
        // outside the domain of acos.
        float a = std::acos(std::clamp(v.x / std::sqrt(v.x * v.x + v.y * v.y), -1.0f, 1.0f));
        if (v.y > 0.0f)
            a = -a;
        targetYaw = a + kFlyerHalfPi;
        if (targetYaw > kFlyerPi)
            targetYaw -= kFlyerTwoPi;
    }
    // Climbing gives a negative pitch. The height is measured against the full length of v, not
    // its horizontal part, so the angle stays within 45 degrees: straight up gives -45.
    const float targetPitch = std::fabs(v.z) >= kFlyerTiny ? -std::atan2(v.z, v.Length()) : 0.0f;
    // Has to come before the roll, which banks by the turning rate updated there; a rate of 0.5
    // rolls by -20 degrees.
    Turn(targetYaw, dt);
    m_roll = m_currentTurningRate * kBankPerTurningRate;
    if (targetPitch == m_aimPitch)
        return;

    const float wanted = std::clamp(targetPitch, -m_maxPitch, m_maxPitch);
    const float diff = wanted - m_aimPitch;
    const float s = FlyerSignOf(diff);
    // The wanted acceleration fades as the pitch closes in: 0.5 rad away gives the full 1, 0.1 rad
    // gives 0.19, and under 0.01 rad it is 0.
    const float accel = std::fabs(diff) < 0.01f ? 0.0f : s * std::min(1.0f, 4.0f * diff * diff + 0.15f);
    m_pitchAcceleration = FlyerApproach(m_pitchAcceleration, accel, 2.0f * dt * m_maneuverability);
    float step =
        std::fabs(m_pitchAcceleration) * dt * GetAccelerationMultiplier() * m_speedMultiplier * kPitchStepPerSecond;
    // After the target changes sides the acceleration may still point the old way. The negative
    // step then carries the pitch a little further from the target until the acceleration has
    // swung round.
    if (FlyerSignOf(m_pitchAcceleration) != s)
        step = -step;
    if (diff > 0.0f)
        m_aimPitch = step <= diff ? m_aimPitch + step : wanted;
    else
        m_aimPitch = step <= -diff ? m_aimPitch - step : wanted;
}

void CFlyerMovementBehavior::Turn(float targetYaw, float dt)
{
    // Takes the short way round: from 170 to -170 degrees the raw difference of -340 becomes +20.
    const float delta = FlyerWrapTurn(targetYaw - m_yaw);
    // The rate is a share of the full turn rate with the sign of the turn: 45 degrees off asks for
    // 0.5, and 90 or more for 1.
    const float wanted = std::copysign(std::min(1.0f, std::fabs(delta) / kFlyerHalfPi), delta);
    if (wanted != m_currentTurningRate)
    {
        const float diff = wanted - m_currentTurningRate;
        const float s = FlyerSignOf(diff);
        const float accel = std::fabs(diff) < 0.01f ? 0.0f : s * std::min(1.0f, 3.0f * diff * diff + 0.15f);
        m_yawAcceleration = FlyerApproach(m_yawAcceleration, accel, 4.0f * dt * m_maneuverability);
        const float step = std::fabs(m_yawAcceleration) * 2.0f * dt;
        // While the yaw acceleration still points away from the wanted rate, the rate heads for
        // the full -1 or 1 on that side, so a reversal swings out before it comes back.
        const float toward = FlyerSignOf(m_yawAcceleration) != s ? FlyerSignOf(m_yawAcceleration) : wanted;
        m_currentTurningRate = FlyerApproach(m_currentTurningRate, toward, step);
    }
    // This tick's yaw step in radians. At 45 degrees off with a rate of 0.5, dt = 0.02,
    // m_turningRate = 2 and a speed multiplier of 1, it is 1 * 0.02 * 0.55 * 2 = 0.022. The 0.1
    // and 0.15 keep it from dying out at a zero rate or close to the target.
    const float f = std::min(1.0f, 4.0f * delta * delta + 0.15f) * dt *
                    (0.9f * std::fabs(m_currentTurningRate) + 0.1f) * m_turningRate * m_speedMultiplier;
    if (std::fabs(delta) < f)
        m_yaw = targetYaw;
    else
        m_yaw = FlyerWrapTurn(m_currentTurningRate >= 0.0f ? m_yaw + f : m_yaw - f);
}
