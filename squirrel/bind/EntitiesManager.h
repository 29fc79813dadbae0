#pragma once
// SquirrelBind::CEntitiesManager: what scripts ask of the world's entities
// (script class CEntity and its kin).
//
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"

namespace SquirrelBind
{
namespace CEntitiesManager
{
// The point that the last bounding-box query left (the physics systems'
// and the entities'); (0, 0, 0) before any.
const Vec3& GetLastHit();
} // namespace CEntitiesManager
} // namespace SquirrelBind
