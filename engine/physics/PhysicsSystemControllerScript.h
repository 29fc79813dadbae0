#pragma once
// The script class CPhysicsSystemController: constructed with an agent id,
// which makes the native controller under that id; the instance's release
// destroys it. Its methods are the controller's: InitializePhysicSystem
// (vectors and rotations read from their X, Y, Z (and W) slots), OnAttach
// and OnDetach (to and from the running world), SetOwner (a CAgent), the
// break history, the part count, IsDead, Pin and SetVelocity.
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
