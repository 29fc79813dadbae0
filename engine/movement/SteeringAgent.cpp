// The steering agent: the path agent's callbacks, the blend of steering
// wishes, turning and acceleration, animated turns and the navigation-mesh
// guard.
#include "engine/movement/SteeringAgent.h"

#include "core/math/Random.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MovementAngles.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace MovementAngles;

namespace
{
// Components at or below this count as zero, and it floors divisors that could otherwise be zero.
constexpr float SteerTiny = 1e-7f;
// Wall queries that answer this much or more are read as having found no obstacle.
constexpr float SteerNoObstacle = FLT_MAX;

float SteerDelta() { return WorldHost().GetClocks().m_gameDelta; }
float SteerNow() { return WorldHost().GetClocks().m_gameTime; }

Vec2 SteerFlat(const Vec3& v) { return {v.x, v.y}; }

// Whether a navigation mesh is loaded: without one (a level with no
// navigation data) there are no walls to keep off nor a mesh to stay on.
bool SteerHasNavmesh()
{
    PathLib::CAreaDescription* area = GPathfindManager.GetNavmesh();
    return area && area->GetNavmesh().GetTriangleCount() > 0;
}

// Bits 1 and 4 must both be set, so 7 passes and 4 does not. The static casts to CNPCMoveBehavior
// rely on this test.
bool SteerIsNPC(const CMoveAgent& agent) { return (agent.GetBehaviorType() & 5u) == 5u; }

CSteeringAgent* SteerNPCSteering(const CMoveAgent& agent)
{
    return SteerIsNPC(agent) ? &static_cast<CNPCMoveBehavior*>(agent.GetBehavior())->GetSteeringAgent() : nullptr;
}

// Adds a summed push as one wish: its direction when longer than 1, else
// weighted by its length.
void SteerInputSum(CSteeringAgent::SteerState& state, const Vec2& sum, float importance)
{
    // A zero sum adds no wish, so it does not dilute the others. A short sum goes in unnormalised:
    // with importance 2 and length 0.5 it has weight 1 and still pulls only half as far as a unit
    // direction.
    const float length = sum.Length();
    if (length <= 0.0f)
        return;
    if (length > 1.0f)
        state.Input(sum * (1.0f / length), importance);
    else
        state.Input(sum, importance * length);
}

// Listed agents with X within range of x, visited in order; stops when
// visit answers false.
template <class TVisit>
void SteerVisitListed(float x, float range, TVisit&& visit)
{
    // Breaking at the first agent past x + range relies on the list being sorted by ascending X.
    // The result of visit is not used, so a visitor that has its answer must ignore the remaining
    // agents itself.
    unsigned count = 0;
    for (unsigned i = GAgentsManager.GetFirstIndex(x - range, count); i < count; ++i)
    {
        CMoveAgent* other = GAgentsManager.GetListedAgent(i);
        if (other->GetPosition().x > x + range)
            break;
        visit(*other);
    }
}
} // namespace

// --- Blend ---

void CSteeringAgent::SteerState::Input(const Vec2& direction, float weight)
{
    // Running weighted mean: (1,0) with weight 1, then (0,1) with weight 3, moves 3/4 of the way
    // and gives (0.25, 0.75). The zero test avoids a division when the weights add up to nothing.
    m_directionWeight += weight;
    if (m_directionWeight != 0.0f)
        m_direction = m_direction + (direction - m_direction) * (weight / m_directionWeight);
}

// Speed keeps its own total weight, so a wish can steer strongly and slow only mildly. The
// argument type picks the overload: a float is a speed, a Vec2 a direction.
void CSteeringAgent::SteerState::Input(float speed, float weight)
{
    m_speedWeight += weight;
    if (m_speedWeight != 0.0f)
        m_speed = m_speed + (speed - m_speed) * (weight / m_speedWeight);
}

bool CSteeringAgent::SteerState::HasDirection() const
{
    // Wishes that cancel each other leave no direction even though their weights are above zero.
    return std::fabs(m_direction.x) > SteerTiny || std::fabs(m_direction.y) > SteerTiny;
}

CSteeringAgent::CSteeringAgent(CMoveAgent* agent)
    : m_constants{1.0f, 3.0f, Pi, 1.0f, 1.0f, 2.0f, 1.0f, 1.5f, 0.5f, 0.8f, 0.75f, 0.9f, 0.0523599f}
{
    // The constants above are filled by position, so their order has to match the indices used
    // with m_constants, such as TURNING_RATE.
    m_agent = agent;
}

// --- Callbacks ---

void CSteeringAgent::ResetFlags()
{
    // Flags of the finished request are dropped, while those set from outside survive until
    // ResetExternalControl.
    m_moveFlags = m_externalFlags;
    m_requestFlags = 0;
}

void CSteeringAgent::NoticeExternalScript(unsigned id)
{
    if (m_agent)
        m_agent->ScriptEvent(RUN_CUSTOM_AI).Argument(id);
}

void CSteeringAgent::OnMovementComplete()
{
    // The state is settled before the script event is raised, so nothing here overwrites a new
    // move that a handler starts. The other callbacks keep the same order.
    ResetFlags();
    m_state = 0;
    m_path.Clear();
    ClearPathMarking();
    if (m_agent)
        m_agent->ScriptEvent(MOVE_COMPLETED);
}

void CSteeringAgent::OnMovementBlocked()
{
    // Unlike completion, this leaves the path and its marking in place.
    ResetFlags();
    m_state = 4;
    if (m_agent)
        m_agent->ScriptEvent(MOVE_BLOCKED);
}

// m_state is a plain number: 0 idle or finished, 1 request pending, 2 request failed, 3 following
// a path, 4 blocked, 5 external control. Steer follows a path only in state 3.
void CSteeringAgent::OnPathfindRequest() { m_state = 1; }

void CSteeringAgent::OnPathfindRequestDone()
{
    m_state = 3;
    m_currentWaypoint = 0;
}

void CSteeringAgent::OnPatfindRequestFailed()
{
    ResetFlags();
    m_state = 2;
    if (m_agent)
        m_agent->ScriptEvent(PATH_FAILED);
}

void CSteeringAgent::OnIdle()
{
    // Scripts get the same event as for a finished move, but the path is not cleared here.
    ResetFlags();
    m_state = 0;
    if (m_agent)
        m_agent->ScriptEvent(MOVE_COMPLETED);
}

void CSteeringAgent::OnExternalControl()
{
    // State 5 stops path following, and a held orientation is released. Steering by a script
    // function is a separate bit, set in SteeringExternalControl.
    ResetFlags();
    m_controlBits &= ~ORIENTATION_LOCKED;
    m_state = 5;
}

void CSteeringAgent::OnOutOfNavgraph()
{
    if (m_agent)
        m_agent->ScriptEvent(STEERING_OUT_OF_NAVGRAPH);
}

// --- Script-facing ---

void CSteeringAgent::SteeringExternalControl(const CScriptObject& function)
{
    m_controlBits |= SCRIPT_STEERING;
    m_steeringScript = function;
    // A poll time of zero makes the next Steer_ScriptControl call the new function at once, and
    // dropping the wish keeps the previous function's last answer out of the blend.
    m_nextScriptPoll = 0.0f;
    m_hasScriptWish = false;
}

void CSteeringAgent::ResetExternalControl()
{
    // Only the external share of the flags goes; those of the current request stay in force, and
    // m_state is untouched.
    m_externalFlags = 0;
    m_moveFlags = m_requestFlags;
    m_controlBits &= ~SCRIPT_STEERING;
    m_steeringScript.SetNull();
    m_hasScriptWish = false;
}

void CSteeringAgent::LockOrientation(const Vec3& point)
{
    if (m_agent)
    {
        // A point straight above or below the agent gives no heading, so the earlier locked
        // heading stays. The lock bit is set in either case.
        const Vec3 d = point - m_agent->GetPosition();
        if (std::fabs(d.x) > SteerTiny || std::fabs(d.y) > SteerTiny)
            m_lockedHeading = HeadingOf(d.x, d.y);
    }
    m_controlBits |= ORIENTATION_LOCKED;
}

// Signed angle still to turn, taken the short way round; zero once the desired heading is reached.
float CSteeringAgent::GetTurningState() const { return Wrap(m_desiredHeading - m_heading); }

void CSteeringAgent::SetTurningState(float radians) { m_desiredHeading = Wrap(m_heading + radians); }

// Counts while following a path, or when the last tick was spent getting back onto the mesh.
bool CSteeringAgent::SendOnBlockedEvents() const { return m_state == 3 || (m_lastState.m_flags & BACK_ON_WALKMESH); }

void CSteeringAgent::SetConstant(unsigned index, float value)
{
    // An index out of range is ignored.
    if (index < STEERING_CONSTANT_COUNT)
        m_constants[index] = value;
}

float CSteeringAgent::CheckTargetReachable(const Vec3& target, float radius)
{
    return m_agent ? PathLib::CPathfindData::CheckTargetReachable(m_agent->GetPosition(), target, radius) : -1.0f;
}

// --- Steer ---

void CSteeringAgent::Steer(float& heading, Vec3& velocity)
{
    // The tick runs in a fixed order: blend the wishes, turn, accelerate, then guard against
    // leaving the mesh. m_velocity is in the agent's own frame, x sideways and y forward, so the
    // turn must come before the target velocity is worked out.
    const float dt = SteerDelta();
    const float s = m_constants[SPEED_MULTIPLIER];
    m_heading = heading;
    SteerState state;
    bool moving = false;

    // Others scale their push away from this agent by m_steeringWeight, so a stopped agent is
    // avoided ten times as strongly. With no wishes its own velocity runs down to zero.
    if (m_controlBits & STOPPED)
        m_steeringWeight = m_constants[BASE_STEERING_WEIGHT] * 10.0f;
    else if (m_agent)
    {
        const bool following = m_state == 3;
        const bool scripted = (m_controlBits & SCRIPT_STEERING) != 0;
        if (following || scripted)
        {
            if (following)
            {
                CheckForMetalinks();
                Steer_FollowPath(state);
            }
            Steer_AvoidWalls(state);
            Steer_AvoidAgents(state);
            Steer_AvoidDebris(state);
            Steer_AvoidCollisions(state);
            Steer_ScriptControl(state);
            // The state is tested again because the calls above can end the following through
            // callbacks such as OnMovementComplete.
            if (following && m_state == 3)
            {
                const Vec3& p = m_agent->GetPosition();
                // Looks as far ahead as the blended speed covers in one unit of time. If that line
                // leaves the mesh while the agent itself is on it, the avoidance wishes are thrown
                // away and the path wish alone is rebuilt.
                const Vec3 probe(p.x + state.m_direction.x * state.m_speed, p.y + state.m_direction.y * state.m_speed,
                                 p.z);
                if (!TestLine(p, probe, m_radius, false) && TestLocation(p, 0.0f))
                {
                    state = SteerState();
                    Steer_FollowPath(state);
                }
            }
        }
        else
        {
            // An agent with nowhere to go moves only when a wall is within its radius; the other
            // wishes merely bend that push. Steer_AvoidCollisions adds nothing here, since it
            // needs state 3.
            Steer_AvoidWalls(state);
            if (state.HasDirection())
            {
                Steer_AvoidAgents(state);
                Steer_AvoidDebris(state);
                Steer_AvoidCollisions(state);
            }
        }
        state.m_speed = std::min(state.m_speed, m_constants[MAX_DESIRED_MOVESPEED]);
        // Off a path, speed times direction length must reach 0.25, so weak leftover pushes do not
        // make an idle agent creep: 0.5 with length 0.6 moves, 0.5 with length 0.4 does not.
        if (state.HasDirection())
            moving = m_state == 3 || state.m_speed * state.m_speed * state.m_direction.LengthSq() >= 0.0625f;
    }

    // Turning, and the velocity aimed at.
    Vec2 target(0.0f, 0.0f);
    const bool animatedTurns = (m_poseTurnBits & (POSE_STRICT_90 | POSE_STRICT_180 | POSE_BLENDED)) != 0;
    const Vec2 direction = state.m_direction.Normalized();
    if (m_controlBits & ORIENTATION_LOCKED)
    {
        // TryAnimturn can re-aim m_lockedHeading through LockOrientation, so the field is read
        // afresh afterwards. The body faces the lock while the velocity keeps its world direction,
        // which lets the agent move sideways or backwards.
        if (!animatedTurns || !TryAnimturn(m_lockedHeading))
            TurnStep(m_lockedHeading, dt);
        m_desiredHeading = m_lockedHeading;
        if (moving)
            target = ToLocal(m_heading, direction * state.m_speed);
    }
    else if (moving)
    {
        const float wanted = HeadingOf(state.m_direction.x, state.m_direction.y);
        bool animated = false;
        if (animatedTurns)
        {
            const Vec3 own = m_owner ? m_owner->GetVelocity() : Vec3(0.0f, 0.0f, 0.0f);
            // Both the steering speed (above 0.3) and the owner's own horizontal speed (above 0.1)
            // must show movement. An agent that wants to move but is held in place can still play
            // a turn.
            const bool skip = (m_controlBits & NO_ANIMTURN_ON_MOVE) && m_velocity.LengthSq() > 0.09f &&
                              own.x * own.x + own.y * own.y > 0.01f;
            if (!skip && TryAnimturn(wanted))
            {
                m_desiredHeading = wanted;
                animated = true;
            }
        }
        if (!animated)
        {
            // The desired heading closes a share of the gap each tick: at dt 0.05 a gap of 90
            // degrees shrinks by 20 percent, or 18 degrees. The cap at 1 prevents overshoot on
            // ticks longer than 0.25.
            m_desiredHeading = Wrap(m_desiredHeading + std::min(1.0f, 4.0f * dt) * Wrap(wanted - m_desiredHeading));
            TurnStep(m_desiredHeading, dt);
        }
        // TurnStep copies the target once it is in reach, so an exact comparison works. Until then
        // the agent may not speed up, and when slowing for a point or returning to the mesh it
        // brakes to turn on the spot.
        if (m_heading != m_desiredHeading)
        {
            if (state.m_flags & (BACK_ON_WALKMESH | DECELERATING))
                state.m_speed = 0.0f;
            else
                state.m_speed = std::min(state.m_speed, m_velocity.Length());
        }
        // Without POSE_FREE the agent moves only along its own forward axis, so its course follows
        // its heading rather than the wished direction.
        target =
            (m_poseTurnBits & POSE_FREE) ? ToLocal(m_heading, direction * state.m_speed) : Vec2(0.0f, state.m_speed);
    }
    else
        m_desiredHeading = m_heading;

    // Acceleration.
    const Vec2 change = target - m_velocity;
    // Limits the change in velocity per tick: with most at 0.1, a change of (0.3, 0.4) has length
    // 0.5 and is scaled to (0.06, 0.08). Testing the length first also keeps a zero change out of
    // the division.
    const float most = m_constants[ACCELERATION] * s * dt;
    const float length = change.Length();
    m_velocity = length <= most ? target : m_velocity + change * (most / length);

    // An agent returning to the mesh is exempt, because the guard would stop the very movement
    // that brings it back.
    if (moving && !(state.m_flags & BACK_ON_WALKMESH) && !(m_moveFlags & DONT_USE_NAVMESH) && SteerHasNavmesh())
        StayOnNavmesh(state);

    heading = m_heading;
    velocity = Vec3(m_velocity.x, m_velocity.y, 0.0f);
    // The next tick reads these flags and this direction, for example to see whether the target
    // was already behind.
    m_lastState = state;
}

void CSteeringAgent::TurnStep(float target, float dt)
{
    const float most = dt * m_constants[TURNING_RATE] * m_constants[SPEED_MULTIPLIER];
    // Wrapping picks the short way: from 170 to -170 degrees the difference is +20, not -340. The
    // final wrap keeps m_heading in range after a step across the seam.
    const float difference = Wrap(target - m_heading);
    if (std::fabs(difference) <= most)
        m_heading = target;
    else
        m_heading += difference > 0.0f ? most : -most;
    m_heading = Wrap(m_heading);
}

// --- Wishes ---

void CSteeringAgent::Steer_FollowPath(SteerState& state)
{
    const Vec3& p = m_agent->GetPosition();
    const float deceleration = m_constants[DECELERATION_DISTANCE];
    if (m_moveFlags & FOLLOW)
    {
        const CMoveAgent* followed = GWorld->GetAgent(m_followedAgentId);
        if (followed)
        {
            const Vec3& goal = followed->GetPosition();
            // When the followed agent has moved, the path must be corrected first; if that fails,
            // no path wish is made this tick. If the followed agent no longer exists, the old path
            // is simply continued.
            if ((goal.x != m_destination.x || goal.y != m_destination.y) && !CorrectPath(goal))
                return;
            // On the last leg, m_nextFollowUpdate is put off when the agent is nearly there or the
            // leg ends within about 3.2 of the followed agent.
            if ((m_pathFlags & PATH_LAST_POINT) &&
                ((SteerFlat(m_followTarget) - SteerFlat(p)).Length() < deceleration ||
                 (SteerFlat(m_followTarget) - SteerFlat(goal)).LengthSq() < 10.0f))
                m_nextFollowUpdate = GPathfindManager.GetTime() + 1.0f;
        }
    }
    Vec3 point;
    if (!FollowPath(point))
        return;
    const Vec3 offset = point - p;
    const Vec2 forward(std::sin(m_heading), std::cos(m_heading));
    // A negative dot product means the point lies more than 90 degrees off the heading. Only the
    // second such tick in a row puts off the follow update.
    if (Dot(forward, SteerFlat(offset)) < 0.0f)
    {
        state.m_flags |= TARGET_BEHIND;
        if (m_lastState.m_flags & TARGET_BEHIND)
            m_nextFollowUpdate = GPathfindManager.GetTime() + 1.0f;
    }
    float speed = (m_moveFlags & NO_RUN) ? 0.5f : 1.0f;
    const float distance = offset.Length();
    if (distance < deceleration)
    {
        state.m_flags |= DECELERATING;
        const bool last = (m_pathFlags & PATH_LAST_POINT) != 0;
        // Slows linearly towards 0.25, never to zero, so the point is still reached: with
        // deceleration distance 2, distance 1 and speed 1 the result is 0.625. NO_SMOOTH keeps
        // full speed on the last leg, though DECELERATING stays set.
        if (!((m_moveFlags & NO_SMOOTH) && last))
            speed = 0.25f + (speed - 0.25f) * distance / deceleration;
    }
    const Vec2 flat = SteerFlat(offset);
    const float flatLength = flat.Length();
    const Vec2 direction = flatLength < SteerTiny ? Vec2(1.0f, 0.0f) : flat * (1.0f / flatLength);
    state.Input(direction, m_constants[IMPORTANCE_PATHFOLLOW]);
    state.Input(speed, m_constants[IMPORTANCE_PATHFOLLOW]);
}

void CSteeringAgent::Steer_AvoidWalls(SteerState& state)
{
    if (!m_agent || (m_moveFlags & DONT_USE_NAVMESH) || !SteerHasNavmesh())
        return;
    const Vec3& p = m_agent->GetPosition();
    const float r = m_radius;
    // Walls matter from further off while following or scripted; otherwise only once they are
    // within the agent's radius.
    const float reach = (m_state == 3 || (m_controlBits & SCRIPT_STEERING)) ? m_constants[AVOID_WALLS_DIST] : r;
    const float base = m_constants[BASE_STEERING_WEIGHT];
    Vec3 closest;
    const float d = GetClosestObstacle(p, reach, closest);
    if (d >= SteerNoObstacle || d > reach)
    {
        m_steeringWeight = base;
        return;
    }
    // A distance of zero or less is treated as being off the mesh, which replaces wall avoidance
    // for this tick and makes others give way fifty times as strongly.
    if (d <= 0.0f)
    {
        Steer_BackOnWalkmesh(state);
        m_steeringWeight = base * 50.0f;
        return;
    }
    Vec2 away = (SteerFlat(p) - SteerFlat(closest)) * (1.0f / d);
    Vec3 second;
    // Looks for a second wall on the side the agent is being pushed towards, so that in a narrow
    // passage the two pushes balance.
    const float d2 = GetClosestObstacleInDirection(away, p, reach, second);
    const bool found = d2 < SteerNoObstacle && d2 > 0.0f;
    float w = 0.0f;
    if (d <= r)
    {
        m_steeringWeight = base * 1.6f;
        if (found && d2 <= r)
            away = away + (SteerFlat(p) - SteerFlat(second)) * (1.0f / d2);
        w = 128.0f;
    }
    else
    {
        // Falls from 1 at the radius to 0 at the reach: radius 0.5, reach 1.5 and distance 0.75
        // give 0.75. If reach equals the radius, the branch above has taken the case, so the
        // divisor is never zero here.
        const float k = 1.0f - (d - r) / (reach - r);
        if (k <= 0.0f)
            return;
        w = m_constants[IMPORTANCE_AVOIDWALLS] * k;
        if (found)
        {
            away = away + (SteerFlat(p) - SteerFlat(second)) * ((1.0f - (d2 - r) / (reach - r)) / d2);
            // Set only between two walls and close to the nearer one; Steer_AvoidDebris then
            // stands aside. This is why walls are handled before debris.
            if (k >= 0.8f)
                state.m_flags |= NEAR_WALL;
        }
    }
    state.Input(away, w);
    state.Input(0.5f, w * 0.5f);
}

void CSteeringAgent::Steer_BackOnWalkmesh(SteerState& state)
{
    state.m_flags |= BACK_ON_WALKMESH;
    const Vec3& p = m_agent->GetPosition();
    const float r = m_radius;
    Vec3 spot;
    Vec2 direction(0.0f, 0.0f);
    if (!GetClosestSafeSpot(p, r, 2.5f, spot))
    {
        const float now = SteerNow();
        // Failures further apart than one tick plus 0.1 start a new streak, so only a lasting
        // failure of more than 2.0 is reported to scripts.
        if (now - m_lastSafeSpotFailure > SteerDelta() + 0.1f)
            m_firstSafeSpotFailure = now;
        m_lastSafeSpotFailure = now;
        if (now - m_firstSafeSpotFailure > 2.0f)
        {
            m_agent->ScriptEvent(STEERING_OUT_OF_NAVMESH);
            // The streak's start is gone: every further failing tick reports.
            m_firstSafeSpotFailure = -1e30f;
        }
        return;
    }
    const Vec2 offset = SteerFlat(spot) - SteerFlat(p);
    if (offset.x != 0.0f || offset.y != 0.0f)
        direction = offset.Normalized();
    else
    {
        // The safe spot is right where the agent stands, so the offset gives no direction. Last
        // tick's direction is tried first, or a random one if there was none.
        Vec2 base = m_lastState.m_direction.Normalized();
        if (base.LengthSq() == 0.0f)
        {
            const float a = GRand.Random() * TwoPi;
            base = Vec2(std::sin(a), std::cos(a));
        }
        base = base * (r + 2.0f);
        auto free = [&](const Vec2& d) { return TestLine(spot, Vec3(spot.x + d.x, spot.y + d.y, spot.z), r, false); };
        auto rotated = [&](float degrees)
        {
            const float a = degrees * Pi / 180.0f;
            const float c = std::cos(a);
            const float sn = std::sin(a);
            return Vec2(base.x * c - base.y * sn, base.x * sn + base.y * c);
        };
        if (free(base))
            direction = base;
        else
        {
            for (float degrees : {45.0f, 90.0f, 135.0f})
            {
                // Tries each angle on a random side first, then on the other. If nothing is free
                // the direction stays zero, and the heavy wish below then damps the other
                // directions.
                const float first = (GRand.BRandom() & 1) ? degrees : -degrees;
                if (free(rotated(first)))
                {
                    direction = rotated(first);
                    break;
                }
                if (free(rotated(-first)))
                {
                    direction = rotated(-first);
                    break;
                }
            }
        }
    }
    state.Input(direction, 128.0f);
    state.Input(1.0f, 128.0f);
}

void CSteeringAgent::Steer_AvoidAgents(SteerState& state)
{
    const Vec3& p = m_agent->GetPosition();
    const float ownRadius = m_agent->GetRadius();
    Vec2 sum(0.0f, 0.0f);
    SteerVisitListed(p.x, 9.0f,
                     [&](const CMoveAgent& other)
                     {
                         const Vec3& q = other.GetPosition();
                         // Height window from 0.5 below to 2.5 above, so agents on another floor
                         // do not push.
                         if (&other == m_agent || std::fabs(q.y - p.y) > 9.0f || q.z < p.z - 0.5f || q.z > p.z + 2.5f)
                             return;
                         const CSteeringAgent* steering = SteerNPCSteering(other);
                         if (!steering)
                             return;
                         const Vec2 o = SteerFlat(p) - SteerFlat(q);
                         const float length = o.Length();
                         if (length > other.GetRadius() + 4.0f)
                             return;
                         // Two agents on the same spot have no direction apart, so a fixed strong
                         // push with a random Y part separates them.
                         if (length <= 0.0f)
                         {
                             sum = sum + Vec2(10.0f, GRand.Random() * 2.0f - 1.0f);
                             return;
                         }
                         const float gap = length - (ownRadius + other.GetRadius());
                         // The curve equals (4 - gap) squared over 8: 2 when touching, 0.5 at a
                         // gap of 2, 0 at 4, so the push fades without a jump. The other agent's
                         // m_steeringWeight then scales it.
                         const float push = gap < 0.0f ? 2.0f : gap * gap / 8.0f + 2.0f - gap;
                         sum = sum + o * (push * steering->m_steeringWeight / length);
                     });
    SteerInputSum(state, sum, m_constants[IMPORTANCE_AVOIDAGENTS]);
}

void CSteeringAgent::Steer_AvoidDebris(SteerState& state)
{
    if ((state.m_flags & NEAR_WALL) || m_constants[IMPORTANCE_AVOIDDEBRIS] == 0.0f)
        return;
    const Vec3& p = m_agent->GetPosition();
    const CEntitiesMap& map = GAgentsManager.m_entitiesMap;
    if (!map.IsInitialized())
        return;
    Vec2 sum(0.0f, 0.0f);
    const Box query(p - Vec3(3.0f, 3.0f, 3.0f), p + Vec3(3.0f, 3.0f, 3.0f));
    map.VisitObjects(query,
                     [&](CEntityMapObject* object)
                     {
                         const float distanceSq = object->GetCachedBBox().DistanceToSq(p);
                         // Whole objects only: debris (a system's part, a
                         // prop) is filed whole; the sub-objects are bones.
                         if (!(distanceSq < 9.0f) || object->InternalGetPrivateId() != -1)
                             return;
                         const CEntity* entity = object->InternalGetEntity();
                         // Both type bits, 4 and 8, must be set before the cast to
                         // CEntityStaticMesh is valid.
                         if (!entity || (entity->m_type & 12u) != 12u)
                             return;
                         const CPhysicsObject* body = static_cast<const CEntityStaticMesh*>(entity)->GetPhysicsObject();
                         if (!body)
                             return;
                         const Vec2 v = SteerFlat(p) - SteerFlat(body->GetCenterOfMass());
                         const float length = std::max(v.Length(), SteerTiny);
                         // Nearer and heavier debris pushes harder: at distance 1.5 a mass of 100
                         // gives 0.5 times 2, a push of 1.
                         sum = sum + v * ((1.0f - std::sqrt(distanceSq) / 3.0f) * (body->GetMass() / 50.0f) / length);
                     });
    SteerInputSum(state, sum, m_constants[IMPORTANCE_AVOIDDEBRIS]);
}

void CSteeringAgent::Steer_AvoidCollisions(SteerState& state)
{
    if (m_state != 3)
        return;
    const Vec3& p = m_agent->GetPosition();
    const Vec2 d = SteerFlat(m_followTarget) - SteerFlat(p);
    const float l = d.Length();
    if (l < 1.0f)
        return;
    // Looks at most 5 ahead along the line to the current path point.
    const Vec3 end = l > 5.0f ? p + (m_followTarget - p) * (5.0f / l) : m_followTarget;
    const Vec2 unit = d * (1.0f / l);
    const Vec2 a = SteerFlat(p);
    const Vec2 b = SteerFlat(end);
    const float low = std::min(p.z, end.z);
    const float high = std::max(p.z, end.z) + 2.0f;
    const CMoveAgent* nearest = nullptr;
    float nearestDistance = FLT_MAX;
    Vec2 nearestVelocity(0.0f, 0.0f);
    SteerVisitListed(std::min(a.x, b.x) + std::fabs(a.x - b.x) * 0.5f, std::fabs(a.x - b.x) * 0.5f + 5.0f,
                     [&](const CMoveAgent& other)
                     {
                         const Vec3& q = other.GetPosition();
                         if (&other == m_agent || !SteerIsNPC(other) || q.y < std::min(a.y, b.y) - 5.0f ||
                             q.y > std::max(a.y, b.y) + 5.0f)
                             return;
                         const float z = q.z + other.GetCollisionVerticalOffset();
                         if (z < low || z > high)
                             return;
                         // Horizontal distance to the segment.
                         const Vec2 ab = b - a;
                         // Position of the nearest point on the segment, clamped to its ends; the
                         // floor covers a segment of no length.
                         const float t =
                             std::clamp(Dot(SteerFlat(q) - a, ab) / std::max(ab.LengthSq(), SteerTiny), 0.0f, 1.0f);
                         if ((SteerFlat(q) - (a + ab * t)).Length() >= m_radius + other.GetRadius())
                             return;
                         // A behaviour's velocity is in its agent's own frame and must be turned
                         // to world axes before it is compared with the travel direction.
                         const Vec3 v3 = other.GetOrientation().Rotate(other.GetBehavior()->GetVelocity());
                         const Vec2 v = SteerFlat(v3);
                         const bool still = std::fabs(v.x) <= SteerTiny && std::fabs(v.y) <= SteerTiny;
                         // Agents moving the same way are no obstacle; those standing still or
                         // coming towards this one are.
                         if (!still && Dot(v, d) >= 0.0f)
                             return;
                         const float distance = (q - p).Length();
                         if (distance < nearestDistance)
                         {
                             nearest = &other;
                             nearestDistance = distance;
                             nearestVelocity = v;
                         }
                     });
    if (!nearest || nearestDistance > 5.0f)
        return;
    const float e = nearestDistance - m_radius;
    // Full importance when touching, falling to nothing far off: radius 0.5 and distance 3 leave
    // 2.5, which gives half.
    const float weight = m_constants[IMPORTANCE_AVOIDCOLLISIONS] * (e < 0.0f ? 1.0f : (5.0f - e) / 5.0f);
    const Vec2 right(unit.y, -unit.x);
    // Steps to the side opposite the other agent's sideways motion, so as to pass behind it; a
    // standing agent is passed on the right.
    const Vec2 side = Cross(unit, nearestVelocity) >= 0.0f ? right : right * -1.0f;
    state.Input(side, weight);
    state.Input(0.5f, weight);
}

void CSteeringAgent::Steer_ScriptControl(SteerState& state)
{
    if (!(m_controlBits & SCRIPT_STEERING))
        return;
    const float now = SteerNow();
    // The script is asked at most once per 0.05 of game time; the ticks between reuse its last
    // wish.
    if (now >= m_nextScriptPoll)
    {
        m_nextScriptPoll = now + 0.05f;
        const CScriptObject answer =
            CScriptCallObject(m_steeringScript).Call().Argument(m_agent ? m_agent->GetId() : -1).ReturnValue();
        // A failed call or an answer that is no table keeps the last wish.
        if (answer.GetType() == CScriptObject::TYPE_TABLE)
        {
            auto value = [&](const char* key)
            {
                const CScriptObject v = answer.GetSubElement(key);
                const CScriptObject::eType type = v.GetType();
                // A missing or non-numeric entry counts as 0, so a table without Importance
                // switches the wish off.
                return type == CScriptObject::TYPE_FLOAT || type == CScriptObject::TYPE_INTEGER ? v.GetFloat() : 0.0f;
            };
            const float x = value("X");
            const float y = value("Y");
            const float speed = value("Speed");
            const float importance = value("Importance");
            m_scriptWish = SteerState();
            m_scriptWish.m_direction = Vec2(x, y);
            m_scriptWish.m_speed = speed;
            m_scriptWish.m_directionWeight = importance;
            m_hasScriptWish = true;
        }
    }
    if (m_hasScriptWish && m_scriptWish.m_directionWeight != 0.0f)
    {
        state.Input(m_scriptWish.m_direction, m_scriptWish.m_directionWeight);
        state.Input(m_scriptWish.m_speed, m_scriptWish.m_directionWeight);
    }
}

// --- Turns and the guard ---

bool CSteeringAgent::TryAnimturn(float target)
{
    // True means a turn animation has taken over and the caller must skip its own TurnStep.
    const float delta = Wrap(target - m_heading);
    const bool lockedNPC = (m_controlBits & ORIENTATION_LOCKED) && m_owner;
    auto aimAtLockerPoint = [&]()
    {
        if (lockedNPC)
            LockOrientation(m_owner->GetOrientationLocker().GetCurrentPoint());
    };
    if (m_poseTurnBits & POSE_BLENDED)
    {
        if (lockedNPC)
            LockOrientation(m_owner->GetOrientationLocker().GetFinalTarget());
        // Already moving and less than 45 degrees off: the plain turn step handles it, tracking
        // the locker's current point instead of its final target.
        if (m_velocity.LengthSq() > 0.01f && std::fabs(delta) < Pi / 4.0f)
        {
            aimAtLockerPoint();
            return false;
        }
        if (std::fabs(delta) > m_constants[BLENDED_TURNS_MIN_ANGLE] && m_owner &&
            m_owner->BlendedTurn(delta * 180.0f / Pi))
            return true;
        aimAtLockerPoint();
        return false;
    }
    // The larger turn is tested first: with both bits set, 150 degrees asks for a 180 turn and 120
    // degrees for a 90. A refused 180 does not fall back to 90.
    if ((m_poseTurnBits & POSE_STRICT_180) && std::fabs(delta) > 3.0f * Pi / 4.0f)
        return m_owner && m_owner->StrictTurn(delta < 0.0f ? -180 : 180);
    // Turns up to a right angle are the turn step's.
    if ((m_poseTurnBits & POSE_STRICT_90) && std::fabs(delta) > Pi / 2.0f)
        return m_owner && m_owner->StrictTurn(delta < 0.0f ? -90 : 90);
    return false;
}

void CSteeringAgent::StayOnNavmesh(const SteerState&)
{
    const Vec3& p = m_agent->GetPosition();
    const Vec2 w = ToWorld(m_heading, m_velocity);
    // An agent already too close to a wall for its full radius is tested as a point, so it is not
    // frozen there.
    const float radius = TestLocation(p, m_radius) ? m_radius : 0.0f;
    if (TestLine(p, Vec3(p.x + w.x, p.y + w.y, p.z), radius, false))
        return;
    // If the full step leaves the mesh, half of it is tried, but only above speed 0.8; otherwise
    // the agent stops.
    if (m_velocity.Length() > 0.8f && TestLine(p, Vec3(p.x + w.x * 0.5f, p.y + w.y * 0.5f, p.z), radius, false))
        m_velocity = m_velocity * 0.5f;
    else
        m_velocity = Vec2(0.0f, 0.0f);
}

// --- Blocking ---

bool CSteeringAgent::IsUnderForce(const CMoveAgent& agent) const
{
    if (!SteerIsNPC(agent))
        return false;
    const CPhysicsCharacter* character = static_cast<CNPCMoveBehavior*>(agent.GetBehavior())->GetPhysicsCharacter();
    return character && (character->m_forceActive || character->m_dashActive);
}

bool CSteeringAgent::IsBlockedByCreature()
{
    // An agent pushed by a force or dashing is not considered blocked, and such agents do not
    // block others either.
    if (m_state != 3 || !m_agent || IsUnderForce(*m_agent))
        return false;
    const float r = m_radius;
    // The point r ahead along agent, follow destination, later path points.
    Vec3 previous = m_agent->GetPosition();
    // The end of the path serves as the probe when the remaining route is shorter than r.
    Vec3 probe = m_path.Count() ? m_path[m_path.Count() - 1] : m_followTarget;
    float left = r;
    bool found = false;
    auto walk = [&](const Vec3& next)
    {
        if (found)
            return;
        const float length = (SteerFlat(next) - SteerFlat(previous)).Length();
        if (length >= left && length > 0.0f)
        {
            // With r at 1, a first leg of 0.4 leaves 0.6, so a second leg of length 1 puts the
            // probe 60 percent along it.
            probe = previous + (next - previous) * (left / length);
            found = true;
            return;
        }
        left -= length;
        previous = next;
    };
    walk(m_followTarget);
    for (uint32_t k = m_currentWaypoint + 1; k < m_path.Count(); ++k)
        walk(m_path[k]);
    bool blocked = false;
    SteerVisitListed(probe.x, r * 0.5f + 5.0f,
                     [&](const CMoveAgent& other)
                     {
                         const Vec3& q = other.GetPosition();
                         // The visit cannot be cut short, so once a blocker is found the remaining
                         // agents are skipped here.
                         if (blocked || &other == m_agent || !SteerIsNPC(other) || IsUnderForce(other))
                             return;
                         if (std::fabs(q.y - probe.y) > r * 0.5f + 5.0f || q.z < probe.z - 0.5f || q.z > probe.z + 2.5f)
                             return;
                         if ((SteerFlat(q) - SteerFlat(probe)).Length() < other.GetRadius() + r * 0.5f)
                             blocked = true;
                     });
    return blocked;
}
