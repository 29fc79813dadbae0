#pragma once
// CEntitiesMap: a flat grid of 16-unit square cells over the horizontal extent
// (X and Y; Z is up) of the current navigation area, for neighbourhood
// queries. A CEntityMapObject stands for an entity or a part of one; the map
// lists a pointer to it in every cell its box touches and the object keeps
// the rectangle of those cells, so a move touches only the cells that change
// and removal needs no search. Objects that ask for it are polled by Update,
// each at most once per its own interval. There is one map, a member of the
// agents manager (GAgentsManager), laid out when navigation data are loaded.
//
// A cell rectangle is four unsigned 16-bit values {x0, y0, x1, y1}, inclusive
// on both ends. Cell (x, y) is element x + y × cellsX. Boxes partly or wholly
// outside the bounds land in the border cells, so every registered object is
// listed somewhere.
//
// Failure: there are no error reports. RegisterObject and ObjectMoved need an
// initialised map; UnregisterObject also works after Shutdown (it then only
// leaves the polled list). The map does not own its objects: an object still
// registered when it is deleted takes itself out, and a map that goes first
// lets go of the objects it still lists.
// Threads: main thread only, no lock.

#include "core/base/DynArray.h"
#include "core/math/Box.h"

#include <cstdint>

class CEntity;
class CEntitiesMap;

// A cell rectangle {x0, y0, x1, y1}.
using EntityMapCel = uint16_t[4];

// What the map lists: something with a position, a box and the entity it
// belongs to. The map reads the position and the box when the object is
// registered and when it moves, and caches both here.
class CEntityMapObject
{
public:
    CEntityMapObject() = default;
    // Unregisters the object from the map that still lists it.
    virtual ~CEntityMapObject();
    CEntityMapObject(const CEntityMapObject&) = delete;
    CEntityMapObject& operator=(const CEntityMapObject&) = delete;

    // True for objects the map's Update polls.
    virtual bool IsUpdatedByEntityMap() const { return false; }
    // The current world position of what the object stands for.
    virtual Vec3 InternalGetEntityPosition() const = 0;
    // The entity the object belongs to.
    virtual CEntity* InternalGetEntity() const = 0;
    // A sub-identifier within the entity (a bone, a piece); -1 for the whole.
    virtual int InternalGetPrivateId() const { return -1; }
    // The world box; here the entity's bounding box.
    virtual Box InternalGetBBox() const;

    // Re-files the object in the agents manager's map when its position
    // changed (any component differs, a NaN too); true when it did.
    bool UpdatePosition();

    const Vec3& GetCachedPosition() const { return m_position; }
    const Box& GetCachedBBox() const { return m_bbox; }
    const EntityMapCel& GetCel() const { return m_cel; }

protected:
    // Written by the map only.
    friend class CEntitiesMap;
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    EntityMapCel m_cel = {0, 0, 0, 0};
    Box m_bbox = Box::Empty();
    // The map it is registered with (null when none), and whether that map
    // polls it: kept so that the destructor, which can no longer ask the
    // derived class, finds every list the object is in.
    CEntitiesMap* m_map = nullptr;
    bool m_polled = false;
};

// A map object the map polls: at most once per interval (game seconds) it
// re-reads the position and re-files the object when it changed.
class CUpdateableEntityMapObject : public CEntityMapObject
{
public:
    explicit CUpdateableEntityMapObject(float updateInterval)
        : m_updateInterval(updateInterval)
    {
    }
    bool IsUpdatedByEntityMap() const override { return true; }

    // The map's poll for this one object, on the agents manager's map.
    void Update();

    float m_nextUpdateTime = 0.0f;
    float m_updateInterval;
};

class CEntitiesMap
{
public:
    static constexpr float CellSize = 16.0f;

    CEntitiesMap() = default;
    // The objects still registered forget the map.
    ~CEntitiesMap();
    CEntitiesMap(const CEntitiesMap&) = delete;
    CEntitiesMap& operator=(const CEntitiesMap&) = delete;

    // --- Layout ---
    // Lays the grid over the current navigation mesh's box; cells that exist
    // keep their lists.
    void Initialize();
    // Frees every cell; the polled list stays (its objects stay registered,
    // the others are no longer).
    void Shutdown();
    bool IsInitialized() const { return m_initialized; }

    // --- Objects ---
    // An object already registered (here or with another map) leaves its
    // old entries first.
    void RegisterObject(CEntityMapObject* object);
    void UnregisterObject(CEntityMapObject* object);
    // Caches the position and a fresh box and moves the object between the
    // cells that leave and enter its rectangle; the other cells keep their
    // order.
    void ObjectMoved(CEntityMapObject* object, const Vec3& position);
    // Polls the objects that ask for it (IsUpdatedByEntityMap), in
    // registration order, at the current game time.
    void Update();
    // One object's poll at time now: when now is past its next update time,
    // re-files it if it moved and schedules the next poll an interval later.
    void PollObject(CUpdateableEntityMapObject* object, float now);
    void Debug_CheckObjectMarked(CEntityMapObject*) {}

    // --- Cells ---
    // The cell rectangle of a box: x0, y0 from its minimum, x1, y1 from its
    // maximum.
    void CalculateCel(const Box& box, EntityMapCel& cel) const;
    // Appends the object to, or removes it from, every cell of a rectangle.
    void MarkObjectOnMap(CEntityMapObject* object, const EntityMapCel& cel);
    void UnmarkObjectFromMap(CEntityMapObject* object, const EntityMapCel& cel);

    // --- Queries ---
    // Calls visit(object) once for every object whose cached box overlaps
    // the query box (touching counts), however many of the query's cells it
    // is listed in: an object is considered only in the first cell of the
    // query rectangle that it occupies.
    template <class TVisit>
    void VisitObjects(const Box& query, TVisit&& visit) const;

    // --- State, for queries and tests ---
    const Box& GetBounds() const { return m_bounds; }
    uint16_t GetCellsX() const { return m_cellsX; }
    uint16_t GetCellsY() const { return m_cellsY; }
    float GetCellSizeX() const { return m_cellSizeX; }
    float GetCellSizeY() const { return m_cellSizeY; }
    const TDynArray<CEntityMapObject*>& GetCell(uint32_t x, uint32_t y) const { return m_cells[x + y * m_cellsX]; }
    const TDynArray<CEntityMapObject*>& GetUpdatedObjects() const { return m_updatedObjects; }

private:
    // What the destructor runs once objects were registered.
    static void ReleaseObjects(CEntitiesMap& map);
    uint16_t CellIndex(float coordinate, float min, float size, uint16_t count) const;
    static bool Overlap(const Box& a, const Box& b);

    Box m_bounds = Box::Empty();
    float m_cellSizeX = 0.0f;
    float m_cellSizeY = 0.0f;
    uint16_t m_cellsX = 0;
    uint16_t m_cellsY = 0;
    TDynArray<TDynArray<CEntityMapObject*>> m_cells; // x + y × cellsX, each in insertion order
    TDynArray<CEntityMapObject*> m_updatedObjects;   // in registration order
    bool m_initialized = false;
    // The objects still registered forget the map (set by RegisterObject).
    void (*m_releaseObjects)(CEntitiesMap& map) = nullptr;
};

template <class TVisit>
void CEntitiesMap::VisitObjects(const Box& query, TVisit&& visit) const
{
    EntityMapCel q;
    CalculateCel(query, q);
    for (uint32_t x = q[0]; x <= q[2]; ++x)
    {
        for (uint32_t y = q[1]; y <= q[3]; ++y)
        {
            for (CEntityMapObject* object : GetCell(x, y))
            {
                const EntityMapCel& o = object->GetCel();
                // Listed in every cell of its rectangle: take it in the first
                // cell it shares with the query's.
                if ((x > q[0] && o[0] < x) || (y > q[1] && o[1] < y))
                    continue;
                if (Overlap(object->GetCachedBBox(), query))
                    visit(object);
            }
        }
    }
}

// In the header: libraries that hold a map but never file an object in it
// (the agents manager's users) need not link the map's code. A map that has
// listed objects was given the way to let them go by its first registration.
inline CEntitiesMap::~CEntitiesMap()
{
    if (m_releaseObjects)
        m_releaseObjects(*this);
}

inline bool CEntitiesMap::Overlap(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.max[axis] < b.min[axis] || a.min[axis] > b.max[axis])
            return false;
    }
    return true;
}
