#pragma once
// The script class CPhysicsWater: the water volumes of the running physics
// world. Static functions: CreatePhantom(position, rotation, half extents,
// flow, surface effects, density, linear drag, angular drag, agent id) makes
// a volume and returns it, GetPhantom(id) returns one, DestroyPhantom(id)
// deletes one and SetTransform(id, x, y, z, w, x, y, z) moves one. On a
// volume: SetEnabled, GetId, SetDensity and SetFlow (world space).
// Vectors and rotations are read from their X, Y, Z (and W) slots, so script
// vectors and plain tables both serve; the flow is given in the box's axes.
//
// Ownership: the world's water owns the volumes; an instance never deletes
// one, and an instance whose volume was destroyed (DestroyPhantom, a world
// reset) holds nothing any more.
// Failure: CreatePhantom without a physics world and GetPhantom of an unknown
// id return an instance holding null; DestroyPhantom and SetTransform of an
// unknown id do nothing. Methods on an instance that holds no volume raise
// the binding's "Invalid Instance Type".
// Thread-safety: the thread that runs the scripts (the main thread, between
// physics steps).

namespace PhysicsWaterScript
{
// Registers the class in the root table of the running VM.
void RegisterClass();
} // namespace PhysicsWaterScript
