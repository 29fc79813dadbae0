// The physics manager's navigation queries, location and line tests and
// meta-connections: forwards to the path-finding manager and the agents
// manager, with failures turned into the failure position.
#include "squirrel/bind/PhysicsQueries.h"

#include "core/math/Box.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/TriggerZoneScript.h"
#include "engine/world/World.h"
#include "src/pathlib/PathfindManager.h"

#include <cfloat>
#include <cmath>

namespace SquirrelBind
{
namespace CPhysicsManager
{
namespace
{
// Leaves the height searches below without a lower limit. FLT_MIN would not do, being the smallest
// normal positive float.
constexpr float Lowest = -FLT_MAX;

// The eight offsets tried on each ring: the axes, then the diagonals (of
// length 2, not 1).
constexpr Vec2 DIRS[8] = {{1.0f, 0.0f},
                          {-1.0f, 0.0f},
                          {0.0f, 1.0f},
                          {0.0f, -1.0f},
                          {1.4142135f, 1.4142135f},
                          {1.4142135f, -1.4142135f},
                          {-1.4142135f, 1.4142135f},
                          {-1.4142135f, -1.4142135f}};

// Null when the path-finding manager has no navigation mesh, so each caller decides what that
// means: GetSafePositionNative and TestLineNative both fail.
PathLib::CNavmesh* Navmesh()
{
    PathLib::CAreaDescription* area = GPathfindManager.GetNavmesh();
    return area ? &area->GetNavmesh() : nullptr;
}

// The path-finding data of an NPC creature's agent, else null.
PathLib::CPathfindData* PathData(CMoveAgent* agent)
{
    // The null test comes first because the behaviour type is read from the agent.
    if (!agent || !CMovementBehavior::IsNPC(agent->GetBehaviorType()))
        return nullptr;
    // The behaviour type alone is not relied on: if the object is not a CNPCMoveBehavior, the cast
    // gives null and the agent counts as having no data.
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(agent->GetBehavior());
    return npc ? &npc->GetSteeringAgent().GetPathData() : nullptr;
}

// Drops whatever a failed query may have written to its output and answers the failure position
// instead.
Vec3 Position(bool found, const Vec3& position) { return found ? position : GETSAFEPOS_FAILED; }

// Runs the query with the agent's data and position; the failure position
// for an agent without data or a query that fails.
template <class TQuery>
Vec3 AgentQuery(CMoveAgent* agent, TQuery query)
{
    PathLib::CPathfindData* data = PathData(agent);
    Vec3 result = GETSAFEPOS_FAILED;
    // Data is non-null only for a non-null agent, so GetPosition is reached safely behind the
    // short circuit. The result is passed by reference and read inside Position, after the query
    // has filled it, so the order in which the arguments are evaluated does not matter.
    return Position(data && query(*data, agent->GetPosition(), result), result);
}

// Both the navigation data and the move agents must accept the spot. The agents are tested with
// -1, the id that AgentRadius treats as no agent.
bool BothLocationTestsPass(const Vec3& p, float radius)
{
    return GPathfindManager.TestLocation(p, radius, 0, 0xFFFFFFFFu) && GAgentsManager.TestLocation(p, radius, -1);
}

// A radius of zero or more wins over the agent's own. For example, 0.5 with agent 7 stays 0.5, -1
// with agent 7 becomes that agent's radius, or 0 if it does not exist, and -1 with id -1 is passed
// on unchanged.
float AgentRadius(float radius, int agentId)
{
    if (radius >= 0.0f || agentId == -1)
        return radius;
    const CMoveAgent* agent = GWorld->GetAgent(agentId);
    return agent ? agent->GetRadius() : 0.0f;
}

// Accepts candidates inside a trigger's box and polygon.
class CTriggerAcceptor final : public PathLib::CPathfindManager::CNodeAcceptor
{
public:
    // Keeps a reference, so the trigger has to outlive the acceptor; it is used for the length of
    // one query.
    explicit CTriggerAcceptor(const CAreaTrigger& trigger)
        : m_trigger(trigger)
    {
    }
    bool Accept(const Vec3& p) override
    {
        // The box edges count as inside. The polygon test receives x and y alone, so the box is
        // what limits the height.
        const Box& box = m_trigger.GetBounds();
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
               p.z <= box.max.z && m_trigger.InsideInternalCheck(Vec2(p.x, p.y));
    }

private:
    const CAreaTrigger& m_trigger;
};

// Accepts candidates horizontally closer than the limit to a point.
class CRangeAcceptor final : public PathLib::CPathfindManager::CNodeAcceptor
{
public:
    // Squaring loses the sign, so a limit of -3 would act like 3. GetRandomAccessiblePointInRange
    // therefore passes the acceptor on only for a positive limit.
    CRangeAcceptor(const Vec3& centre, float limit)
        : m_centre(centre)
        , m_limitSq(limit * limit)
    {
    }
    bool Accept(const Vec3& p) override
    {
        const float dx = p.x - m_centre.x;
        const float dy = p.y - m_centre.y;
        // The comparison is strict and leaves height out: with a limit of 5, a point 3 and 4 away
        // gives 25 < 25 and is refused.
        return dx * dx + dy * dy < m_limitSq;
    }

private:
    Vec3 m_centre;
    float m_limitSq;
};

} // namespace

// --- Script side ---
bool IsOnNavgraph(CMoveAgent* agent)
{
    PathLib::CPathfindData* data = PathData(agent);
    return data && GPathfindManager.IsOnNavgraph(*data, agent->GetPosition());
}

Vec3 GetClosestAccessiblePosition(CMoveAgent* agent, float x, float y, float z, float maxDistance)
{
    // The lambda runs before AgentQuery returns, so capturing the arguments by reference is
    // enough. The other agent queries rely on the same thing.
    return AgentQuery(
        agent, [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
        { return GPathfindManager.GetClosestAccessiblePosition(data, from, Vec3(x, y, z), maxDistance, out, false); });
}

Vec3 GetClosestAccessibleRandomizedPosition(CMoveAgent* agent, float x, float y, float z, float maxDistance,
                                            float scatter, float spread)
{
    return AgentQuery(agent,
                      [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
                      {
                          // Scatter and spread select another overload, which takes the output
                          // last and has no trailing flag.
                          return GPathfindManager.GetClosestAccessiblePosition(data, from, Vec3(x, y, z), maxDistance,
                                                                               scatter, spread, out);
                      });
}

Vec3 GetClosestPathPoint(CMoveAgent* agent, float radius)
{
    return AgentQuery(agent, [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
                      { return GPathfindManager.GetClosestPathPoint(data, from, radius, out); });
}

Vec3 GetRandomAccessiblePointInTrigger(CMoveAgent* agent, CAreaTrigger* trigger)
{
    // Comes before the bounds are read, so a trigger that is no longer live is not dereferenced.
    if (!CAreaTrigger::IsLive(trigger))
        return Position(false, GETSAFEPOS_FAILED);
    const Box& box = trigger->GetBounds();
    const Vec3 centre = box.Center();
    const float dx = box.max.x - box.min.x;
    const float dy = box.max.y - box.min.y;
    // Half the diagonal gives the circle around the box: a box of 6 by 8 gives a radius of 5. The
    // circle reaches past the box's sides, and the acceptor refuses the points found there.
    const float radius = 0.5f * std::sqrt(dx * dx + dy * dy);
    CTriggerAcceptor acceptor(*trigger);
    return AgentQuery(
        agent, [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
        { return GPathfindManager.GetRandomAccessiblePointInRange(data, from, centre, radius, out, &acceptor); });
}

Vec3 GetRandomAccessiblePointInRange(CMoveAgent* agent, float, float, float, float x, float y, float z, float limit,
                                     float range)
{
    const Vec3 centre(x, y, z);
    // Range is the radius handed to the search, while limit is a separate horizontal bound applied
    // to each candidate. A limit of zero or less turns that bound off, since null is passed in
    // place of the acceptor.
    CRangeAcceptor acceptor(centre, limit);
    return AgentQuery(agent,
                      [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
                      {
                          return GPathfindManager.GetRandomAccessiblePointInRange(data, from, centre, range, out,
                                                                                  limit > 0.0f ? &acceptor : nullptr);
                      });
}

Vec3 GetRandomAccessiblePointNotVisibleFrom(CMoveAgent* agent, float x, float y, float z, float minimum, float maximum)
{
    return AgentQuery(agent,
                      [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out) {
                          return GPathfindManager.GetRandomAccessiblePointNotVisibleFrom(data, from, Vec3(x, y, z),
                                                                                         minimum, maximum, out);
                      });
}

Vec3 GetAccessiblePointAroundPeremiter(CMoveAgent* agent, unsigned otherId, float spacing, float distance,
                                       float searchRange)
{
    // The other agent supplies just the centre of the search; the path-finding data and starting
    // point still come from the first agent.
    const CMoveAgent* other = GWorld->GetAgent(static_cast<int>(otherId));
    if (!other)
        return Position(false, GETSAFEPOS_FAILED);
    const Vec3 target = other->GetPosition();
    return AgentQuery(agent,
                      [&](PathLib::CPathfindData& data, const Vec3& from, Vec3& out)
                      {
                          // The manager wants the target between spacing and distance, and the
                          // output before the search range, so the order differs from the
                          // script's.
                          return GPathfindManager.GetDistantAccessiblePointInRangeCloseTo(data, from, spacing, target,
                                                                                          distance, out, searchRange);
                      });
}

Vec3 GetSafePosition(float x, float y, float z, float radius) { return GetSafePositionNative(Vec3(x, y, z), radius); }

bool GetSafePositionFailed(Vec3* position)
{
    // Exact comparison is enough because the constant is returned without any arithmetic. Any
    // vector equal to (0, 0, 0) counts as the failure position.
    return position && position->x == GETSAFEPOS_FAILED.x && position->y == GETSAFEPOS_FAILED.y &&
           position->z == GETSAFEPOS_FAILED.z;
}

bool TestLocation(float x, float y, float z, float radius, int flags, int agentId)
{
    return TestLocationNative(Vec3(x, y, z), radius, flags, agentId);
}

bool TestLine(float x1, float y1, float z1, float x2, float y2, float z2, float radius, int flags, int agentId)
{
    return TestLineNative(Vec3(x1, y1, z1), Vec3(x2, y2, z2), radius, flags, agentId);
}

int SpawnMetaConnection(float x1, float y1, float z1, float x2, float y2, float z2, unsigned scriptValue,
                        unsigned short flags, unsigned graphMask, float cost, int group)
{
    // The group is converted to unsigned, so -1 arrives as 0xFFFFFFFF. The id returned is the one
    // DestroyMetaConnection takes.
    return GPathfindManager.SpawnMetaConnection(Vec3(x1, y1, z1), Vec3(x2, y2, z2), scriptValue, flags, graphMask, cost,
                                                static_cast<unsigned>(group));
}

// The id given back: -1 asks for nothing.
int DestroyMetaConnection(int id)
{
    if (id != -1)
        GPathfindManager.DestroyMetaConnection(static_cast<unsigned>(id));
    return id;
}

// Puts the position on the navigation mesh, tries it, then tries points on widening rings around
// it. The first point that passes both location tests is returned, so the result can differ from
// the input in height alone.
Vec3 GetSafePositionNative(const Vec3& position, float radius)
{
    PathLib::CNavmesh* navmesh = Navmesh();
    if (!navmesh)
        return GETSAFEPOS_FAILED;
    Vec3 p = position;
    float height = 0.0f;
    // Whether the start was on the mesh also decides how candidates are placed below. If neither
    // height lookup succeeds, the given z is kept and the tests still run.
    bool onMesh = navmesh->ComputeHeight(p, height);
    if (onMesh)
        p.z = height;
    else if (navmesh->ComputeHeight(Vec2(p.x, p.y), Lowest, p.z + 1.0f, height))
        p.z = height;
    if (BothLocationTestsPass(p, radius))
        return p;

    // Ring 0 stays at the start; rings 1 to 3 lie 1, 2 and 3 away along the axes and 2, 4 and 6
    // along the diagonals. The first match wins, not the nearest: ring 2's diagonals at 4 are
    // tried before ring 3's axes at 3.
    for (int ring = 0; ring < 4; ++ring)
    {
        for (const Vec2& dir : DIRS)
        {
            Vec3 candidate(p.x + dir.x * float(ring), p.y + dir.y * float(ring), p.z);
            if (onMesh)
            {
                // Candidates carry the start's height and may have no triangle there. Such a point
                // is accepted only through a triangle visible from the start, and takes its height
                // from that triangle.
                if (navmesh->GetTriangle(candidate) == PathLib::INVALID_TRIANGLE)
                {
                    const Vec2 at(candidate.x, candidate.y);
                    const auto triangle = navmesh->GetTriangleVisibleFrom(at, p);
                    if (triangle == PathLib::INVALID_TRIANGLE)
                        continue;
                    candidate.z = navmesh->ComputeHeight(triangle, at);
                }
            }
            else if (navmesh->GetTriangle(candidate) == PathLib::INVALID_TRIANGLE)
            {
                // An off-mesh start gives no triangle to look from, so the candidate is placed on
                // mesh found no higher than 1 above it, as was tried for the start.
                if (!navmesh->ComputeHeight(Vec2(candidate.x, candidate.y), Lowest, candidate.z + 1.0f, height))
                    continue;
                candidate.z = height;
            }
            if (BothLocationTestsPass(candidate, radius))
                return candidate;
        }
    }
    return GETSAFEPOS_FAILED;
}

bool TestLocationNative(const Vec3& position, float radius, int flags, int agentId)
{
    radius = AgentRadius(radius, agentId);
    const unsigned bits = static_cast<unsigned>(flags);
    // The two tests are switched independently: flags 0 test the geometry, 0x10000 adds the
    // agents, 0x30000 tests the agents alone, and 0x20000 tests nothing and gives true.
    if (!(bits & LINETEST_NO_GEOMETRY) && !GPathfindManager.TestLocation(position, radius, bits, 0xFFFFFFFFu))
        return false;
    return !(bits & LINETEST_CREATURES) || GAgentsManager.TestLocation(position, radius, agentId);
}

// The start is taken by value because its height may be replaced.
bool TestLineNative(Vec3 from, const Vec3& to, float radius, int flags, int agentId)
{
    radius = AgentRadius(radius, agentId);
    const unsigned bits = static_cast<unsigned>(flags);
    if (bits & LINETEST_NO_STARTPOINT_Z)
    {
        PathLib::CNavmesh* navmesh = Navmesh();
        float height = 0.0f;
        // With a start z of 10, mesh up to height 11 is considered. Without a mesh or a height
        // there the line fails, whatever the other flags say. The end point keeps its own z.
        if (!navmesh || !navmesh->ComputeHeight(Vec2(from.x, from.y), Lowest, from.z + 1.0f, height))
            return false;
        from.z = height;
    }
    // Uses the adjusted start, as does the agents' test after it, so the height has to be settled
    // first.
    if (!(bits & LINETEST_NO_GEOMETRY) && !GPathfindManager.TestLine(from, to, radius, bits, 0xFFFFFFFFu))
        return false;
    return !(bits & LINETEST_CREATURES) || GAgentsManager.TestLine(from, to, radius, agentId);
}

} // namespace CPhysicsManager
} // namespace SquirrelBind
