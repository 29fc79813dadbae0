#include "engine/physics/EntitiesManagerLastHit.h"

namespace
{
Vec3 GLastHit{0.0f, 0.0f, 0.0f};
} // namespace

void GSetCEntitiesManagerLastHit(const Vec3& point) { GLastHit = point; }

const Vec3& GGetCEntitiesManagerLastHit() { return GLastHit; }
