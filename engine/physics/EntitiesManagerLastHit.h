#pragma once
// The point that the last bounding-box query of a physics system or an
// entity left for scripts (the entities manager's LastHit). The queries store
// it here, below the script API, which reads it.
//
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"

// Stores the point as the scripts' last hit.
void GSetCEntitiesManagerLastHit(const Vec3& point);
// The point last stored; (0, 0, 0) before.
const Vec3& GGetCEntitiesManagerLastHit();
