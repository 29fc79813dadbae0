// The occluders map keeps two invariants: m_occluders is ascending by
// identifier (identifiers only grow, so additions append), and an occluder
// is listed in the cells of its stored cell range exactly when that range is
// valid (first column <= last column). Occluders that are listed but not
// entered (added while the area loads, taken off, or left behind by a
// cleared collision map) carry an invalid range, so removing them touches no
// cell and entering them again lists them once.
#include "src/pathlib/OccludersMap.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/ConvexShape.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Occluder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace PathLib
{
namespace
{

// A newly constructed occluder has the range 0, 0, 0, 0, which reads as entered in cell (0, 0), so
// AddOccluder invalidates the range before anything else looks at it.
bool OccludersMapIsEntered(const COccluder& occluder) { return occluder.m_cellRange[0] <= occluder.m_cellRange[2]; }

void OccludersMapForgetCells(COccluder& occluder)
{
    occluder.m_cellRange[0] = UINT32_MAX;
    occluder.m_cellRange[1] = UINT32_MAX;
    occluder.m_cellRange[2] = 0;
    occluder.m_cellRange[3] = 0;
}

// One shared bit is enough to leave the occluder out; a mask of 0 leaves none out.
bool OccludersMapSkips(const COccluder& occluder, uint32_t mask) { return (occluder.m_groupFlags & mask) != 0; }

bool OccludersMapActsOnGraph(const COccluder& occluder, uint32_t graph)
{
    // Graph i is governed by bit i: with flags 2 (binary 10) the occluder acts on graph 0 and
    // leaves graph 1 alone.
    return (occluder.m_groupFlags & (1u << graph)) == 0;
}

// Cells from a box's minimum and maximum, x = columns, y = rows.
int32_t OccludersMapCellCount(float minimum, float maximum)
{
    // Whole numbers towards zero, kept in the int range (an empty box holds
    // the float limits).
    const auto whole = [](float v) { return int64_t(std::clamp(v, -2147483520.0f, 2147483520.0f)); };
    // The shift divides by 32, rounding down. From -10.5 to 100.7 the whole numbers are -10 and
    // 100, 111 >> 5 is 3, and the count is 4. The sum is done in 64 bits because the clamped
    // limits lie almost 2^32 apart. An empty box gives a negative count, raised to 1 below.
    const int64_t count = ((whole(maximum) - whole(minimum) + 1) >> 5) + 1;
    return count < 1 ? 1 : int32_t(std::min<int64_t>(count, INT32_MAX));
}

// Values outside the layout fall into the nearest edge cell, for occluders and queries alike, so
// the two still meet there. The count must not be 0, or count - 1 would wrap; GetColumn and GetRow
// see to that.
uint32_t OccludersMapCellOf(float value, float minimum, uint32_t count)
{
    const float cell = (value - minimum) / COccludersMap::CELL_SIZE;
    // Written as a negation so that NaN also ends in cell 0.
    if (!(cell >= 0.0f))
        return 0;
    // Compared as floats before the conversion, since turning a float too large for uint32_t into
    // one is undefined.
    if (cell >= float(count))
        return count - 1;
    return std::min(uint32_t(cell), count - 1);
}

// A range of cells (first column, first row, last column, last row) and the
// visit of the occluders listed there, each once: in cell (c, r) only those
// whose first column is c, unless c is the range's first column, and likewise
// for rows. The visitor answers false to stop.
struct SOccludersMapRange
{
    uint32_t m_first[2];
    uint32_t m_last[2];

    // Needs a laid-out map: without cells GetColumn and GetRow answer 0, but there is no cell (0,
    // 0) to read. Callers check readiness first.
    template <class TVisitor>
    bool Visit(const COccludersMap& map, TVisitor&& visitor) const
    {
        for (uint32_t c = m_first[0]; c <= m_last[0]; ++c)
        {
            for (uint32_t r = m_first[1]; r <= m_last[1]; ++r)
            {
                for (COccluder* occluder : map.GetCell(c, r))
                {
                    // With a range over columns 3 to 5, an occluder on columns 2 to 4 is visited
                    // in column 3, the range's first, and passed over in column 4 because its own
                    // first column is 2. This relies on m_cellRange matching the cells that list
                    // the occluder.
                    if (c != m_first[0] && occluder->m_cellRange[0] != c)
                        continue;
                    if (r != m_first[1] && occluder->m_cellRange[1] != r)
                        continue;
                    if (!visitor(occluder))
                        return false;
                }
            }
        }
        // True means that no visitor call stopped the walk, which the tests below return directly
        // as "free".
        return true;
    }
};

SOccludersMapRange OccludersMapRangeOf(const COccludersMap& map, float minX, float minY, float maxX, float maxY)
{
    return {{map.GetColumn(minX), map.GetRow(minY)}, {map.GetColumn(maxX), map.GetRow(maxY)}};
}

// Covers the whole rectangle around the line, not just the cells it crosses: from (0, 0) to (10,
// 20) with radius 2 it spans x from -2 to 12 and y from -2 to 22. The box and polygon tests then
// narrow the choice.
SOccludersMapRange OccludersMapLineRange(const COccludersMap& map, const Vec3& a, const Vec3& b, float radius)
{
    return OccludersMapRangeOf(map, std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius,
                               std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius);
}

// Enters the occluder in its cells, then applies it to every graph it acts on.
void OccludersMapEnter(COccludersMap& map, COccluder* occluder)
{
    // The cells come first because cutting a graph asks the area for free locations and lines, and
    // those answers must already take this occluder into account. Without a layout this step does
    // nothing, yet the graphs are still told.
    map.Add2CollisionMap(occluder);
    CAreaDescription& area = map.GetArea();
    for (uint32_t i = 0; i < area.GetGraphCount(); ++i)
    {
        // For a single persistent occluder OnAddition is empty; its cuts are made in
        // OnGraphGeneration.
        if (OccludersMapActsOnGraph(*occluder, i))
            occluder->OnAddition(area.GetGraph(i));
    }
}

// Takes the occluder out of its cells, then off every graph it acts on.
void OccludersMapTakeOff(COccludersMap& map, COccluder* occluder)
{
    // Out of the cells first, so that the links re-tested by OnRemoval are no longer blocked by
    // this occluder.
    map.RemoveFromCollisionMap(occluder);
    CAreaDescription& area = map.GetArea();
    for (uint32_t i = 0; i < area.GetGraphCount(); ++i)
    {
        if (OccludersMapActsOnGraph(*occluder, i))
            occluder->OnRemoval(area.GetGraph(i));
    }
}

// The smallest distance that query gives among the occluders the mask keeps
// and the point window with radius selects around p (the first met wins a
// tie); out takes its point. FLT_MAX, out untouched, when none answers.
template <class TQuery>
float OccludersMapClosestToPoint(const COccludersMap& map, const Vec3& p, float radius, uint32_t mask, Vec3& out,
                                 const TQuery& query)
{
    float best = FLT_MAX;
    if (!map.IsCollisionMapReady())
        return best;
    const SOccludersMapRange range = OccludersMapRangeOf(map, p.x - radius, p.y - radius, p.x + radius, p.y + radius);
    range.Visit(map,
                [&](COccluder* occluder)
                {
                    // A local point keeps out untouched by occluders that answer but are not the
                    // nearest.
                    Vec3 point;
                    if (OccludersMapSkips(*occluder, mask) || !OccluderSelectedByPoint(occluder->m_bbox, p, radius))
                        return true;
                    const float distance = query(*occluder, point);
                    if (distance < best)
                    {
                        best = distance;
                        out = point;
                    }
                    // Goes on even after a hit, since a later cell may list a nearer occluder.
                    return true;
                });
    return best;
}
} // namespace

COccludersMap::COccludersMap(CAreaDescription& area)
    : m_area(area)
{
}

COccludersMap::~COccludersMap()
{
    // Passing true also frees the shapes marked m_keepLoaded. The occluders below are deleted
    // without OnRemoval; a dynamic one frees its node sets in its own destructor.
    UnloadShapes(true);
    // The map owns its occluders whether or not the cells are laid out.
    for (const SOccluderEntry& entry : m_occluders)
        delete entry.m_occluder;
    m_occluders.Clear();
    m_cells.Clear();
}

// --- Layout ---

void COccludersMap::Initialize()
{
    if (!m_collisionMapReady)
        InitializeCollisionMap();
}

void COccludersMap::InitializeCollisionMap()
{
    const Box& box = m_area.GetNavmesh().GetBoundingBox();
    // Laid out again over another box, the entered occluders' cells move.
    TDynArray<COccluder*> entered;
    // The removal has to happen while m_cellsX and m_cells still describe the old layout, because
    // cell indexes are computed from them. With an unchanged box nothing has to move.
    if (m_collisionMapReady && !(box == m_box))
    {
        for (const SOccluderEntry& entry : m_occluders)
        {
            if (OccludersMapIsEntered(*entry.m_occluder))
            {
                entered.PushBack(entry.m_occluder);
                RemoveFromCollisionMap(entry.m_occluder);
            }
        }
    }
    // Set before the occluders are entered again, as Add2CollisionMap returns early on a map that
    // is not ready. On a first layout the list is empty: occluders added earlier wait for
    // RepopulateArea or OnGraphGeneration.
    m_collisionMapReady = true;
    m_box = box;
    m_cellsX = uint32_t(OccludersMapCellCount(m_box.min.x, m_box.max.x));
    m_cellsY = uint32_t(OccludersMapCellCount(m_box.min.y, m_box.max.y));
    m_cells.Resize(m_cellsX * m_cellsY);
    // Only the cells are filled again; the graphs still carry these occluders' changes, so
    // OnAddition must not run a second time.
    for (COccluder* occluder : entered)
        Add2CollisionMap(occluder);
}

void COccludersMap::ClearCollisionMap(bool destroyOccluders)
{
    // Without a layout this returns before destroyOccluders is looked at, so the occluders stay
    // listed.
    if (!m_collisionMapReady)
        return;
    if (destroyOccluders)
    {
        for (const SOccluderEntry& entry : m_occluders)
            delete entry.m_occluder;
        m_occluders.Clear();
        // Numbering may restart only because the list is now empty; with kept occluders it would
        // repeat identifiers and break the ascending order. Identifiers handed out before no
        // longer name the same occluders.
        m_lastId = 0;
    }
    // Kept occluders no longer sit in any cell.
    for (const SOccluderEntry& entry : m_occluders)
        OccludersMapForgetCells(*entry.m_occluder);
    // The graphs are not told, so whatever kept occluders added to them remains in place.
    m_cells.Clear();
    m_cellsX = 0;
    m_cellsY = 0;
    m_collisionMapReady = false;
}

void COccludersMap::OnAreaUnload()
{
    UnloadShapes(true);
    ClearCollisionMap(true);
}

// --- Occluders ---

int32_t COccludersMap::AddOccluder(COccluder* occluder)
{
    // The first identifier is 1, which leaves 0 for occluders that were never added.
    occluder->m_id = ++m_lastId;
    OccludersMapForgetCells(*occluder);
    m_occluders.Insert({occluder->m_id, occluder});
    // While the area loads a dynamic occluder is only listed; RepopulateArea enters it later. A
    // persistent one goes into the cells at once.
    if (m_area.IsLoading() && !occluder->GetIsPersistant())
        return occluder->m_id;
    OccludersMapEnter(*this, occluder);
    return occluder->m_id;
}

COccluder* COccludersMap::GetOccluder(int32_t id)
{
    SOccluderEntry* entry = m_occluders.Find(SOccluderEntry{id, nullptr});
    return entry == m_occluders.end() ? nullptr : entry->m_occluder;
}

COccluder* COccludersMap::RemoveOccluder(int32_t id)
{
    SOccluderEntry* entry = m_occluders.Find(SOccluderEntry{id, nullptr});
    if (entry == m_occluders.end())
        return nullptr;
    // The pointer is read before RemoveAt, which shifts the array that entry points into.
    COccluder* occluder = entry->m_occluder;
    m_occluders.RemoveAt(uint32_t(entry - m_occluders.begin()));
    OccludersMapTakeOff(*this, occluder);
    // The map no longer lists the occluder, so deleting it is now up to the caller. An unknown
    // identifier gives null instead.
    return occluder;
}

void COccludersMap::Add2CollisionMap(COccluder* occluder)
{
    // Entering twice would list it twice.
    RemoveFromCollisionMap(occluder);
    if (!m_collisionMapReady)
        return;
    const Box& box = occluder->m_bbox;
    uint32_t* range = occluder->m_cellRange;
    // The range is stored as well as used here: removal and the once-only visit both read it back.
    // Changing m_bbox afterwards does not move the occluder until it is entered again.
    range[0] = GetColumn(box.min.x);
    range[1] = GetRow(box.min.y);
    range[2] = GetColumn(box.max.x);
    range[3] = GetRow(box.max.y);
    for (uint32_t c = range[0]; c <= range[2]; ++c)
    {
        for (uint32_t r = range[1]; r <= range[3]; ++r)
            m_cells[c + r * m_cellsX].PushBack(occluder);
    }
}

void COccludersMap::RemoveFromCollisionMap(COccluder* occluder)
{
    if (!OccludersMapIsEntered(*occluder))
        return;
    const uint32_t* range = occluder->m_cellRange;
    // The stored range is used as an index only if it fits the present layout.
    if (m_collisionMapReady && range[2] < m_cellsX && range[3] < m_cellsY)
    {
        for (uint32_t c = range[0]; c <= range[2]; ++c)
        {
            for (uint32_t r = range[1]; r <= range[3]; ++r)
            {
                TDynArray<COccluder*>& cell = m_cells[c + r * m_cellsX];
                const int32_t index = cell.FindIndex(occluder);
                if (index >= 0)
                    cell.RemoveAt(uint32_t(index));
            }
        }
    }
    // Done even when no cell was touched, so that the occluder reads as not entered from here on.
    OccludersMapForgetCells(*occluder);
}

// --- Area phases ---

void COccludersMap::DepopulateArea()
{
    // The occluders stay listed and owned, ready for RepopulateArea.
    for (const SOccluderEntry& entry : m_occluders)
        OccludersMapTakeOff(*this, entry.m_occluder);
}

void COccludersMap::DepopulateArea(bool persistant)
{
    for (const SOccluderEntry& entry : m_occluders)
    {
        if (entry.m_occluder->GetIsPersistant() == persistant)
            OccludersMapTakeOff(*this, entry.m_occluder);
    }
}

void COccludersMap::RepopulateArea()
{
    // Persistent occluders go first, so that they are in the cells when the dynamic ones test
    // where their corner nodes and links can go.
    RepopulateArea(true);
    RepopulateArea(false);
}

void COccludersMap::RepopulateArea(bool persistant)
{
    for (const SOccluderEntry& entry : m_occluders)
    {
        // Meant for occluders that are off the graphs, as after loading or DepopulateArea: a
        // dynamic one creates a new node set on each addition.
        if (entry.m_occluder->GetIsPersistant() == persistant)
            OccludersMapEnter(*this, entry.m_occluder);
    }
}

void COccludersMap::OnGraphGeneration()
{
    for (const SOccluderEntry& entry : m_occluders)
    {
        COccluder* occluder = entry.m_occluder;
        if (!occluder->GetIsPersistant())
            continue;
        // The occluder may already have been entered by AddOccluder; entering it again replaces
        // the listing.
        Add2CollisionMap(occluder);
        for (uint32_t i = 0; i < m_area.GetGraphCount(); ++i)
        {
            if (!OccludersMapActsOnGraph(*occluder, i))
                continue;
            occluder->OnAddition(m_area.GetGraph(i));
            occluder->OnGraphGeneration(m_area.GetGraph(i));
        }
    }
    // Persistent cuts only mark nodes and links, so the marked ones are deleted here, once all
    // occluders are done. The counter rises once per graph, whether or not anything was cut.
    for (uint32_t i = 0; i < m_area.GetGraphCount(); ++i)
    {
        CNavigationGraph* graph = m_area.GetGraph(i);
        graph->DeleteMarked();
        ++graph->m_changeCounter;
    }
}

// --- Tests and queries ---

bool COccludersMap::TestPosition(const Vec3& p, uint32_t mask)
{
    if (!m_collisionMapReady)
        return true;
    // One cell is enough for a bare point, as an occluder is listed in each cell its box reaches.
    for (COccluder* occluder : GetCell(GetColumn(p.x), GetRow(p.y)))
    {
        if (!OccludersMapSkips(*occluder, mask) && OccluderSelectedByPoint(occluder->m_bbox, p) &&
            !occluder->TestPos(p))
            return false;
    }
    return true;
}

bool COccludersMap::TestPosition(const Vec3& p, float radius, uint32_t mask)
{
    if (!m_collisionMapReady)
        return true;
    const SOccludersMapRange range = OccludersMapRangeOf(*this, p.x - radius, p.y - radius, p.x + radius, p.y + radius);
    return range.Visit(*this,
                       [&](COccluder* occluder)
                       {
                           // True lets the visit go on: the occluder is masked out, out of the
                           // window, or leaves the position free. The first one that blocks ends
                           // it.
                           return OccludersMapSkips(*occluder, mask) ||
                                  !OccluderSelectedByPoint(occluder->m_bbox, p, radius) || occluder->TestPos(p, radius);
                       });
}

bool COccludersMap::TestLine(const Vec3& a, const Vec3& b, uint32_t mask)
{
    if (!m_collisionMapReady)
        return true;
    return OccludersMapLineRange(*this, a, b, 0.0f)
        .Visit(*this,
               [&](COccluder* occluder)
               {
                   return OccludersMapSkips(*occluder, mask) || !OccluderSelectedByLine(occluder->m_bbox, a, b, 0.0f) ||
                          occluder->TestLine(a, b);
               });
}

bool COccludersMap::TestLine(const Vec3& a, const Vec3& b, float radius, uint32_t mask)
{
    if (!m_collisionMapReady)
        return true;
    return OccludersMapLineRange(*this, a, b, radius)
        .Visit(*this,
               [&](COccluder* occluder)
               {
                   return OccludersMapSkips(*occluder, mask) ||
                          !OccluderSelectedByLine(occluder->m_bbox, a, b, radius) || occluder->TestLine(a, b, radius);
               });
}

float COccludersMap::GetOccluderInRange(const Vec3& p, float radius, Vec3& out, uint32_t mask)
{
    return OccludersMapClosestToPoint(*this, p, radius, mask, out,
                                      [&](COccluder& occluder, Vec3& point)
                                      { return occluder.GetClosestPoint(p, radius, point); });
}

float COccludersMap::GetOccluderInRangeInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out,
                                                   uint32_t mask)
{
    // The window is the full square around p, whatever the direction; the direction counts only in
    // the occluder's own query.
    return OccludersMapClosestToPoint(*this, p, radius, mask, out,
                                      [&](COccluder& occluder, Vec3& point)
                                      { return occluder.GetClosestPointInDirection(direction, p, radius, point); });
}

float COccludersMap::GetOccluderInRange(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment,
                                        Vec3& outOnOccluder, uint32_t mask)
{
    float best = FLT_MAX;
    if (!m_collisionMapReady)
        return best;
    OccludersMapLineRange(*this, a, b, radius)
        .Visit(*this,
               [&](COccluder* occluder)
               {
                   Vec3 onSegment;
                   Vec3 onOccluder;
                   if (OccludersMapSkips(*occluder, mask) || !OccluderSelectedByLine(occluder->m_bbox, a, b, radius))
                       return true;
                   const float distance = occluder->GetClosestPoint(a, b, radius, onSegment, onOccluder);
                   // Both points are taken together, so they belong to the same occluder; when
                   // none answers, neither is written.
                   if (distance < best)
                   {
                       best = distance;
                       outOnSegment = onSegment;
                       outOnOccluder = onOccluder;
                   }
                   return true;
               });
    return best;
}

bool COccludersMap::GetFreeSpot(const Vec3& p, float radius, Vec3& out, uint32_t mask)
{
    if (m_collisionMapReady)
    {
        for (COccluder* occluder : GetCell(GetColumn(p.x), GetRow(p.y)))
        {
            // Only an occluder holding the point itself counts. If p lies outside but closer than
            // radius, it comes back unchanged. The first occluder holding p settles the result,
            // including false when it has no spot.
            if (!OccludersMapSkips(*occluder, mask) && OccluderSelectedByPoint(occluder->m_bbox, p) &&
                !occluder->TestPos(p))
                return occluder->ComputeSafeSpot(&m_area, p, radius, out);
        }
    }
    // Nothing holds p: it is its own free spot.
    out = p;
    return true;
}

// --- Shapes ---

CConvexShape* COccludersMap::GetShape(const char* name)
{
    const String key(name);
    if (TShapes::ElementType* cached = m_shapes.Find(key))
        return cached->second;
    CConvexShape* shape = CConvexShape::Load(name);
    // A failed load is not remembered, so the next call for that name tries again. A loaded shape
    // stays owned by the map, and its pointer is good until UnloadShapes deletes it.
    if (shape)
        m_shapes.Insert(key, shape);
    return shape;
}

void COccludersMap::UnloadShapes(bool all)
{
    // Survivors are gathered in a second table, so nothing is erased from m_shapes while it is
    // being walked.
    TShapes kept;
    for (TShapes::iterator it(m_shapes); !it.IsEnd(); ++it)
    {
        if (!all && it->second->m_keepLoaded)
            kept.Insert(it->first, it->second);
        else
            delete it->second;
    }
    m_shapes = std::move(kept);
}

uint32_t COccludersMap::GetColumn(float x) const
{
    // Before a layout there are no columns, and 0 is answered without reaching the count - 1 in
    // OccludersMapCellOf.
    return m_cellsX == 0 ? 0 : OccludersMapCellOf(x, m_box.min.x, m_cellsX);
}

uint32_t COccludersMap::GetRow(float y) const
{
    return m_cellsY == 0 ? 0 : OccludersMapCellOf(y, m_box.min.y, m_cellsY);
}

} // namespace PathLib
