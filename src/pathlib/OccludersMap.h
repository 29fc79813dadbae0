#pragma once
// COccludersMap: the occluders of one navigation area. It owns them, gives
// them identifiers (1, 2, 3 … per map), finds them by position through the
// collision map, a grid of 32-unit cells over the area's box, applies them to
// the area's graphs and takes them off again around area loads, and caches
// the shapes read from ".occluder" files by name.
//
// Masks: every test takes a u32 mask and skips the occluders whose group
// flags share a bit with it; graph i gets an occluder's hooks only when bit
// i of its group flags is clear. Each occluder is asked at most once per
// test, however many cells of the range list it; positions outside the box
// fall into the edge cells.
//
// Failure: unknown identifiers give null and change nothing; a shape that
// cannot be read gives null (the reader logs why) and is read again on the
// next request. Queries that find nothing answer FLT_MAX.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CConvexShape;
class COccluder;

class COccludersMap
{
public:
    // Side of a collision-map cell.
    static constexpr float CELL_SIZE = 32.0f;

    struct SOccluderEntry
    {
        int32_t m_id;
        COccluder* m_occluder;
        bool operator<(const SOccluderEntry& other) const { return m_id < other.m_id; }
    };
    using TOccluders = TSortedArray<SOccluderEntry, Less<SOccluderEntry>, true>;
    using TShapes = TMap<String, CConvexShape*>;

    explicit COccludersMap(CAreaDescription& area);
    ~COccludersMap();
    COccludersMap(const COccludersMap&) = delete;
    COccludersMap& operator=(const COccludersMap&) = delete;

    // --- Layout ---
    // Lays the collision map out once, over the area's box.
    void Initialize();
    void InitializeCollisionMap();
    // Frees the cells (with destroyOccluders also every occluder, and the
    // identifiers start again); the map is then not laid out.
    void ClearCollisionMap(bool destroyOccluders);
    // Unloads every shape and clears with the occluders.
    void OnAreaUnload();

    // --- Occluders ---
    // Takes the occluder, gives it the next identifier and, unless it is a
    // dynamic one arriving while the area loads, enters it and applies it.
    int32_t AddOccluder(COccluder* occluder);
    COccluder* GetOccluder(int32_t id);
    // Takes the occluder out of the cells and the graphs and hands it back;
    // null for an unknown identifier.
    COccluder* RemoveOccluder(int32_t id);
    void Add2CollisionMap(COccluder* occluder);
    void RemoveFromCollisionMap(COccluder* occluder);

    // --- Area phases ---
    void DepopulateArea();
    void DepopulateArea(bool persistant);
    void RepopulateArea();
    void RepopulateArea(bool persistant);
    // Enters the persistent occluders and lets them cut every graph, then
    // compacts every graph and counts the change.
    void OnGraphGeneration();

    // --- Tests and queries (true when free) ---
    bool TestPosition(const Vec3& p, uint32_t mask);
    bool TestPosition(const Vec3& p, float radius, uint32_t mask);
    bool TestLine(const Vec3& a, const Vec3& b, uint32_t mask);
    bool TestLine(const Vec3& a, const Vec3& b, float radius, uint32_t mask);
    float GetOccluderInRange(const Vec3& p, float radius, Vec3& out, uint32_t mask);
    float GetOccluderInRangeInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out, uint32_t mask);
    float GetOccluderInRange(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment, Vec3& outOnOccluder,
                             uint32_t mask);
    // A spot near p free of the occluder holding p; out = p when no occluder
    // holds it.
    bool GetFreeSpot(const Vec3& p, float radius, Vec3& out, uint32_t mask);

    // --- Shapes ---
    // The shape cached under name, read from its file on the first request.
    CConvexShape* GetShape(const char* name);
    // Destroys the cached shapes (with all false, those kept loaded stay).
    void UnloadShapes(bool all);

    CAreaDescription& GetArea() const { return m_area; }
    const TOccluders& GetOccluders() const { return m_occluders; }
    bool IsCollisionMapReady() const { return m_collisionMapReady; }
    uint32_t GetCellsX() const { return m_cellsX; }
    uint32_t GetCellsY() const { return m_cellsY; }
    // The column of an x value and the row of a y value, clamped to the map.
    uint32_t GetColumn(float x) const;
    uint32_t GetRow(float y) const;
    const TDynArray<COccluder*>& GetCell(uint32_t column, uint32_t row) const
    {
        return m_cells[column + row * m_cellsX];
    }

private:
    CAreaDescription& m_area;
    TShapes m_shapes;
    bool m_collisionMapReady = false;
    int32_t m_lastId = 0;
    TOccluders m_occluders;
    Box m_box = Box::Empty();
    TDynArray<TDynArray<COccluder*>> m_cells;
    uint32_t m_cellsX = 0;
    uint32_t m_cellsY = 0;
};

} // namespace PathLib
