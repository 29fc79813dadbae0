#pragma once
// The script class CPhysicsSystemController: constructed with an agent id,
// which makes the native controller under that id; the instance's release
// destroys it. Its methods are the controller's: InitializePhysicSystem
// (vectors and rotations read from their X, Y, Z (and W) slots), OnAttach
// and OnDetach (to and from the running world), SetOwner (a CAgent), the
// break history, the part count, IsDead, and the motion of all parts: Pin,
// the velocities (read back as X, Y, Z tables), friction, angular damping,
// the speed limit, the system's debugging table, ScheduleForDeletion,
// DissolveSubMeshes and ManualDissolve; the part and box queries (names as
// script strings, the box centre as a Vector, name lists as script arrays)
// and the collision layers with their saved table; the animated skeleton:
// CreateSkeleton (a definition table, a path, a vector, a rotation, two
// flags), its animations, switches and saved state, and the attachments'
// places (as X, Y, Z (and W) tables).
//
// Failure: a constructor without exactly one integer raises "Invalid
// CPhysicsSystemController Constructor arguments"; methods on an instance
// without a controller raise the binding's "Invalid Instance Type"; IsNull
// tells such instances. History reads with an index out of range are logged
// and answer -1.
// Thread-safety: the thread that runs the scripts.

namespace PhysicsSystemControllerScript
{
// Registers the class in the root table of the running VM.
void RegisterClass();
} // namespace PhysicsSystemControllerScript
