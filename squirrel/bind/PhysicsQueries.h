#pragma once
// SquirrelBind::CPhysicsManager's navigation queries (script class QPhysic):
// accessible, random and hidden points for a creature's agent, safe spots
// for a creature of a radius, location and line tests against the
// navigation mesh and the move agents, and meta-connections. Positions come
// back as vectors (CPPVec for scripts); every query that finds nothing answers the failure
// position (0, 0, 0), which GetSafePositionFailed recognises.
//
// Agent queries need an NPC creature's agent (behaviour type bits 5), whose
// path-finding data they use; any other agent, or null, fails.
//
// Failure: nothing is logged. The random queries draw from GRand.
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"
#include "squirrel/bind/PhysicsTraces.h"

class CAreaTrigger;
class CMoveAgent;

namespace SquirrelBind
{
namespace CPhysicsManager
{
// The test flags passed to TestLocation and TestLine.
enum ELinetestFlags : unsigned
{
    LINETEST_DEFAULT = 0,
    LINETEST_NO_ENDPOINT = 1,
    LINETEST_COLLISION_GROUPS = 128,
    LINETEST_CREATURES = 0x10000,
    LINETEST_NO_GEOMETRY = 0x20000,
    LINETEST_NO_STARTPOINT_Z = 0x40000,
};

inline constexpr Vec3 GETSAFEPOS_FAILED{0.0f, 0.0f, 0.0f};

Vec3 GetSafePositionNative(const Vec3& position, float radius);
bool TestLocationNative(const Vec3& position, float radius, int flags, int agentId);
bool TestLineNative(Vec3 from, const Vec3& to, float radius, int flags, int agentId);

// QPhysic's queries. An agent query answers the failure position for an
// agent without path-finding data or a query that finds nothing.
bool IsOnNavgraph(CMoveAgent* agent);
Vec3 GetClosestAccessiblePosition(CMoveAgent* agent, float x, float y, float z, float maxDistance);
Vec3 GetClosestAccessibleRandomizedPosition(CMoveAgent* agent, float x, float y, float z, float maxDistance,
                                            float scatter, float spread);
Vec3 GetClosestPathPoint(CMoveAgent* agent, float radius);
Vec3 GetRandomAccessiblePointInTrigger(CMoveAgent* agent, CAreaTrigger* trigger);
// The first three values are not used.
Vec3 GetRandomAccessiblePointInRange(CMoveAgent* agent, float, float, float, float x, float y, float z, float limit,
                                     float range);
Vec3 GetRandomAccessiblePointNotVisibleFrom(CMoveAgent* agent, float x, float y, float z, float minimum, float maximum);
Vec3 GetAccessiblePointAroundPeremiter(CMoveAgent* agent, unsigned otherId, float spacing, float distance,
                                       float searchRange);
Vec3 GetSafePosition(float x, float y, float z, float radius);
// Whether the vector is the failure position; false for no vector.
bool GetSafePositionFailed(Vec3* position);
bool TestLocation(float x, float y, float z, float radius, int flags, int agentId);
bool TestLine(float x1, float y1, float z1, float x2, float y2, float z2, float radius, int flags, int agentId);
int SpawnMetaConnection(float x1, float y1, float z1, float x2, float y2, float z2, unsigned scriptValue,
                        unsigned short flags, unsigned graphMask, float cost, int group);
// The id given back: -1 asks for nothing.
int DestroyMetaConnection(int id);
} // namespace CPhysicsManager
} // namespace SquirrelBind
