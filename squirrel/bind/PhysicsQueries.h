#pragma once
// SquirrelBind::CPhysicsManager's navigation queries (script class QPhysic):
// accessible, random and hidden points for a creature's agent, safe spots
// for a creature of a radius, location and line tests against the
// navigation mesh and the move agents, and meta-connections. Positions come
// back as X, Y, Z tables; every query that finds nothing answers the failure
// position (0, 0, 0), which GetSafePositionFailed recognises.
//
// Agent queries need an NPC creature's agent (behaviour type bits 5), whose
// path-finding data they use; any other agent, or null, fails.
//
// Failure: nothing is logged. The random queries draw from GRand.
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"
#include "squirrel/bind/PhysicsTraces.h"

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

// Adds the queries to QPhysic (the class of the casts).
void RegisterQueries(TPhysicClass& physic);
} // namespace CPhysicsManager
} // namespace SquirrelBind
