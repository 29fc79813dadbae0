// The entities map. Invariant: a registered object is listed exactly once in
// every cell of its stored rectangle and in no other cell; its cached box is
// the one that rectangle was computed from. An object's map pointer is set
// exactly while some list of that map holds it (cells, or the polled list
// after Shutdown), so that whichever of the two goes first can tell the
// other.
#include "engine/world/EntitiesMap.h"

#include "engine/world/Entity.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldManagers.h"
#include "src/pathlib/PathfindManager.h"

#include <cmath>

namespace
{
bool SameCel(const EntityMapCel& a, const EntityMapCel& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

bool InCel(const EntityMapCel& cel, uint32_t x, uint32_t y)
{
    return x >= cel[0] && x <= cel[2] && y >= cel[1] && y <= cel[3];
}

bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Cells along one axis for a width: one more than the 16-unit steps it
// spans. Empty or inverted bounds (an empty navigation mesh) give one cell,
// and the count stays within 16 bits.
uint16_t CellCount(float width)
{
    const float steps = std::ceil(width * 0.0625f);
    if (!(steps > 0.0f))
        return 1;
    if (steps >= 65534.0f)
        return 65535;
    return static_cast<uint16_t>(steps + 1.0f);
}
} // namespace

// --- Objects ---

CEntityMapObject::~CEntityMapObject()
{
    if (m_map)
        m_map->UnregisterObject(this);
}

Box CEntityMapObject::InternalGetBBox() const { return InternalGetEntity()->GetBoundingBox(); }

bool CEntityMapObject::UpdatePosition()
{
    const Vec3 position = InternalGetEntityPosition();
    if (SamePosition(position, m_position))
        return false;
    WorldAgentsManager().EntitiesMap().ObjectMoved(this, position);
    return true;
}

void CUpdateableEntityMapObject::Update()
{
    WorldAgentsManager().EntitiesMap().PollObject(this, WorldHost().GetClocks().m_gameTime);
}

// --- Layout ---

void CEntitiesMap::Initialize()
{
    m_bounds = GPathfindManager.GetNavmesh()->GetBoundingBox();
    m_cellSizeX = CellSize;
    m_cellSizeY = CellSize;
    m_cellsX = CellCount(m_bounds.max.x - m_bounds.min.x);
    m_cellsY = CellCount(m_bounds.max.y - m_bounds.min.y);
    // Growing keeps the existing cells (moved into a block of exactly the
    // new count), shrinking frees the surplus ones.
    m_cells.Resize(uint32_t(m_cellsX) * m_cellsY);
    m_initialized = true;
}

void CEntitiesMap::ReleaseObjects(CEntitiesMap& map)
{
    for (CEntityMapObject* object : map.m_updatedObjects)
        object->m_map = nullptr;
    for (const TDynArray<CEntityMapObject*>& cell : map.m_cells)
        for (CEntityMapObject* object : cell)
            object->m_map = nullptr;
}

void CEntitiesMap::Shutdown()
{
    // Objects that only the cells list are in no list of this map any more.
    for (const TDynArray<CEntityMapObject*>& cell : m_cells)
        for (CEntityMapObject* object : cell)
            if (!object->m_polled)
                object->m_map = nullptr;
    m_cells = TDynArray<TDynArray<CEntityMapObject*>>();
    m_cellsX = 0;
    m_cellsY = 0;
    m_cellSizeX = 0.0f;
    m_cellSizeY = 0.0f;
    m_initialized = false;
}

// --- Registration and moves ---

void CEntitiesMap::RegisterObject(CEntityMapObject* object)
{
    // Registered again (a script may): the old entries go first, so the
    // object is listed once and its deletion leaves no entry behind.
    if (object->m_map)
        object->m_map->UnregisterObject(object);
    object->m_position = object->InternalGetEntityPosition();
    object->m_bbox = object->InternalGetBBox();
    m_releaseObjects = &CEntitiesMap::ReleaseObjects;
    object->m_map = this;
    object->m_polled = object->IsUpdatedByEntityMap();
    if (object->m_polled)
        m_updatedObjects.PushBack(object);
    CalculateCel(object->m_bbox, object->m_cel);
    MarkObjectOnMap(object, object->m_cel);
}

void CEntitiesMap::UnregisterObject(CEntityMapObject* object)
{
    // Whether it is polled was read at registration: the destructor of the
    // base class unregisters too, when the derived class has gone.
    if (object->m_map != this)
        return;
    if (object->m_polled)
        m_updatedObjects.Remove(object);
    if (m_initialized)
        UnmarkObjectFromMap(object, object->m_cel);
    object->m_map = nullptr;
    object->m_polled = false;
}

void CEntitiesMap::ObjectMoved(CEntityMapObject* object, const Vec3& position)
{
    object->m_position = position;
    object->m_bbox = object->InternalGetBBox();
    EntityMapCel cel;
    CalculateCel(object->m_bbox, cel);
    const EntityMapCel& old = object->m_cel;
    if (SameCel(cel, old))
        return;
    for (uint32_t x = old[0]; x <= old[2]; ++x)
        for (uint32_t y = old[1]; y <= old[3]; ++y)
            if (!InCel(cel, x, y))
                m_cells[x + y * m_cellsX].Remove(object);
    for (uint32_t x = cel[0]; x <= cel[2]; ++x)
        for (uint32_t y = cel[1]; y <= cel[3]; ++y)
            if (!InCel(old, x, y))
                m_cells[x + y * m_cellsX].PushBack(object);
    for (int i = 0; i < 4; ++i)
        object->m_cel[i] = cel[i];
}

void CEntitiesMap::Update()
{
    const float now = WorldHost().GetClocks().m_gameTime;
    // Only updateable objects are in the list.
    for (CEntityMapObject* object : m_updatedObjects)
        PollObject(static_cast<CUpdateableEntityMapObject*>(object), now);
}

void CEntitiesMap::PollObject(CUpdateableEntityMapObject* object, float now)
{
    if (!(now > object->m_nextUpdateTime))
        return;
    const Vec3 position = object->InternalGetEntityPosition();
    if (!SamePosition(position, object->m_position))
        ObjectMoved(object, position);
    object->m_nextUpdateTime = now + object->m_updateInterval;
}

// --- Cells ---

uint16_t CEntitiesMap::CellIndex(float coordinate, float min, float size, uint16_t count) const
{
    const float d = coordinate - min;
    if (d < 0.0f)
        return 0;
    // Compared before the conversion, so that a far or non-numeric
    // coordinate lands in the last cell instead of wrapping.
    const float index = d / size;
    if (!(index < float(count)))
        return uint16_t(count - 1);
    return uint16_t(index);
}

void CEntitiesMap::CalculateCel(const Box& box, EntityMapCel& cel) const
{
    cel[0] = CellIndex(box.min.x, m_bounds.min.x, m_cellSizeX, m_cellsX);
    cel[1] = CellIndex(box.min.y, m_bounds.min.y, m_cellSizeY, m_cellsY);
    cel[2] = CellIndex(box.max.x, m_bounds.min.x, m_cellSizeX, m_cellsX);
    cel[3] = CellIndex(box.max.y, m_bounds.min.y, m_cellSizeY, m_cellsY);
}

void CEntitiesMap::MarkObjectOnMap(CEntityMapObject* object, const EntityMapCel& cel)
{
    for (uint32_t x = cel[0]; x <= cel[2]; ++x)
        for (uint32_t y = cel[1]; y <= cel[3]; ++y)
            m_cells[x + y * m_cellsX].PushBack(object);
}

void CEntitiesMap::UnmarkObjectFromMap(CEntityMapObject* object, const EntityMapCel& cel)
{
    for (uint32_t x = cel[0]; x <= cel[2]; ++x)
        for (uint32_t y = cel[1]; y <= cel[3]; ++y)
            m_cells[x + y * m_cellsX].Remove(object);
}
