#pragma once
// The script class CPhysicsSystemController: constructed with an agent id,
// which makes the native controller under that id; the instance's release
// destroys it. Its methods are registered in one fixed order; most call the
// controller's member of the same name: InitializePhysicSystem and
// CreateSkeleton (vectors and rotations read from their X, Y, Z (and W)
// slots), the break history, the part count, IsDead, the motion of all parts
// (velocities read back as CPPVec instances), the part and box queries
// (names as script strings, the box centre as a CPPVec), the collision
// layers with their saved table, the animated skeleton with its animations,
// switches, saved state and attachments' places (CPPVec and CPPQuat). Null
// gives an instance without a controller; IsNull tells such instances (and
// the script value null).
//
// The rows that reach entities, agents or the world through the script
// managers (forces and breaks, parts and the root as CEntity instances, the
// owner, the static helpers) are not this library's: the caller's adder puts
// each in its place in the order; without an adder they are left out.
//
// Failure: a constructor without exactly one integer raises "Invalid
// CPhysicsSystemController Constructor arguments"; methods on an instance
// without a controller raise the binding's "Invalid Instance Type". History
// reads with an index out of range are logged and answer -1.
// Thread-safety: the thread that runs the scripts.

#include "squirrel/host/SqPlusDispatch.h"

class CPhysicsSystemController;

namespace PhysicsSystemControllerScript
{
using TClass = SqPlus::SQClassDefNoConstructor<CPhysicsSystemController>;
// Adds the row of that name to the class definition.
using TRowAdder = void (*)(TClass& definition, const char* name);

// Registers the class in the root table of the running VM; external adds
// the rows this library does not implement (none when null).
void RegisterClass(TRowAdder external = nullptr);
} // namespace PhysicsSystemControllerScript
