#pragma once
// SquirrelBind::CPhysicSystemHelper: the script classes of forces, breaks
// and physics system controllers, and the controller's functions besides
// its own methods: forces and breaks, its parts as entities, its owner,
// whether a mesh's deletion waits for its dissolve, a skinned prop's chunk
// broken off as a static mesh of its own, per-body physical properties,
// gravity and collision-report settings, and constraint and rotation
// tracking.
//
// Failure: functions that answer bool answer false for a null entity or
// controller, or one of another kind. A chunk outside the mesh, or one whose
// body is missing or already has a mesh, gives null silently; only a chunk
// without its attachment is logged.
// Threads: the thread that runs the VM.

#include "engine/physics/PhysicsContactListener.h"

class CEntity;

namespace SquirrelBind
{
namespace CPhysicSystemHelper
{
bool SetPhysProperties(CEntity* entity, float mass, float linearDamping, float angularDamping, float friction,
                       float restitution);
bool SetCollisionInfo(CEntity* entity, unsigned kind, float first, float second);
// The axis of a name's first character: x 1, y 2, z 3, else 0.
CPhysicsContactEvents::AXIS AxisFromName(const char* name);

// Registers CForceInfo (its vector views keep the record alive), CBreakInfo
// and CPhysicsSystemController with the rows that reach entities and agents
// (an entity or agent gone since a script took it counts as none).
void Register();
} // namespace CPhysicSystemHelper
} // namespace SquirrelBind
