#pragma once
// What the entities manager's sources share: the kind masks, the live-entity
// tests and the registration of each family onto the entity script classes.
//
// Threads: the thread that runs the VM.

#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cstdint>

namespace SquirrelBind
{
namespace CEntitiesManager
{
inline constexpr uint32_t MaskMesh = CEntity::TYPE_MESH;
inline constexpr uint32_t MaskStaticMesh = CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH;
inline constexpr uint32_t MaskSkinnedMesh = CEntity::TYPE_MESH | CEntity::TYPE_SKINNEDMESH;

inline bool HasKind(const CEntity* entity, uint32_t mask)
{
    return entity && (static_cast<uint32_t>(entity->m_type) & mask) == mask;
}

// The live entity as T when it has the kind, else null.
template <class T>
T* LiveAs(CEntity* entity, uint32_t mask)
{
    entity = LiveEntity(entity);
    return HasKind(entity, mask) ? static_cast<T*>(entity) : nullptr;
}

// The live entity as a skinned mesh, else null.
inline CEntitySkinnedMesh* LiveSkinned(CEntity* entity) { return LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh); }

// A box as a table of MinX, MinY, MinZ, MaxX, MaxY, MaxZ.
CScriptObject BoxTable(const Box& box);

} // namespace CEntitiesManager
} // namespace SquirrelBind
