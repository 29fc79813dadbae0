#include "squirrel/bind/EntitiesManager.h"

#include "engine/physics/EntitiesManagerLastHit.h"

namespace SquirrelBind
{
namespace CEntitiesManager
{
const Vec3& GetLastHit() { return GGetCEntitiesManagerLastHit(); }
} // namespace CEntitiesManager
} // namespace SquirrelBind
