// The shapes of the navigation mesh writer, built as grids of cells.
#include "tools/navmeshwriter/NavmeshWriter.h"

#include "src/pathlib/AreaDescription.h"

namespace NavmeshWriter
{
namespace
{
using PathLib::u16;

// The grid's vertices (row by row from y = y0) at x0 + i · cellSize,
// y0 + j · cellSize with heights from height(x), and the triangles of every
// cell (i, j) that skip(i, j) does not leave out.
template <class THeight, class TSkip>
void AddGrid(SShape& shape, uint32_t cellsX, uint32_t cellsY, float cellSize, float x0, float y0, THeight height,
             TSkip skip)
{
    // Indices of the new cells start after the vertices the shape already holds, so a second grid
    // added to the same shape refers to its own vertices only. For two floors of 4 by 4 cells the
    // first grid fills indices 0 to 24 and the second starts at 25.
    const uint32_t first = uint32_t(shape.m_vertices.size());
    // Both loops include the upper bound because a row of n cells has n + 1 vertices; the row
    // stride in the lambda below relies on the same count.
    for (uint32_t j = 0; j <= cellsY; ++j)
        for (uint32_t i = 0; i <= cellsX; ++i)
        {
            const float x = x0 + float(i) * cellSize;
            shape.m_vertices.push_back({x, y0 + float(j) * cellSize, height(x)});
        }
    const auto vertex = [&](uint32_t i, uint32_t j) { return u16(first + j * (cellsX + 1) + i); };
    for (uint32_t j = 0; j < cellsY; ++j)
        for (uint32_t i = 0; i < cellsX; ++i)
        {
            if (skip(i, j))
                continue;
            // With 8 cells per row a row has 9 vertices, so cell (0, 0) gives triangles 0, 1, 10
            // and 0, 10, 9.
            shape.m_triangles.push_back({{vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)}});
            shape.m_triangles.push_back({{vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)}});
        }
}

// The grid from the origin without the cell of index skipCell (-1: none).
template <class THeight>
void AddGrid(SShape& shape, uint32_t cellsX, uint32_t cellsY, float cellSize, THeight height, int64_t skipCell)
{
    // The cell index is computed in 64 bits and is never negative, so -1 matches no cell.
    AddGrid(shape, cellsX, cellsY, cellSize, 0.0f, 0.0f, height,
            [=](uint32_t i, uint32_t j) { return int64_t(j) * cellsX + i == skipCell; });
}

// Drops the vertices no triangle uses (those inside holes wider than a
// cell), keeping the order of the rest.
void DropUnusedVertices(SShape& shape)
{
    // One array serves two passes: -1 marks an unused vertex and 0 a used one, then each 0 is
    // replaced by the vertex's new index. The first kept vertex gets 0 again, which does no harm
    // as every slot is visited once.
    std::vector<int32_t> index(shape.m_vertices.size(), -1);
    for (const auto& triangle : shape.m_triangles)
        for (u16 v : triangle.m_vertex)
            index[v] = 0;
    std::vector<Vec3> kept;
    for (size_t v = 0; v < shape.m_vertices.size(); ++v)
        if (index[v] == 0)
        {
            index[v] = int32_t(kept.size());
            kept.push_back(shape.m_vertices[v]);
        }
    // Each index met here was marked as used above, so none is still -1.
    for (auto& triangle : shape.m_triangles)
        for (u16& v : triangle.m_vertex)
            v = u16(index[v]);
    shape.m_vertices = std::move(kept);
}

// The sample level's obstacles as footprints on the floor: min x, min y,
// max x, max y.
struct SSampleLevelFootprint
{
    float minX, minY, maxX, maxY;
};
constexpr SSampleLevelFootprint SampleLevelFootprints[] = {
    {5.75f, -1.5f, 6.25f, 1.5f},  // the player's blocker
    {-8.5f, 4.75f, -5.5f, 5.25f}, // the characters' blocker
    {-8.0f, -8.0f, -7.7f, -7.7f}, // the low ceiling's pillars: south-west,
    {-8.0f, -4.3f, -7.7f, -4.0f}, // north-west,
    {-4.3f, -8.0f, -4.0f, -7.7f}, // south-east,
    {-4.3f, -4.3f, -4.0f, -4.0f}, // north-east
};
} // namespace

SShape MakePlane(uint32_t cellsX, uint32_t cellsY, float cellSize, float z)
{
    SShape shape;
    AddGrid(
        shape, cellsX, cellsY, cellSize, [z](float) { return z; }, -1);
    return shape;
}

SShape MakePlaneWithHole(uint32_t cellsX, uint32_t cellsY, float cellSize, float z, uint32_t holeX, uint32_t holeY)
{
    SShape shape;
    // holeX must be below cellsX: in a grid 5 wide, (2, 2) is cell 12, but (5, 0) would be cell 5,
    // which is (0, 1).
    AddGrid(
        shape, cellsX, cellsY, cellSize, [z](float) { return z; }, int64_t(holeY) * cellsX + holeX);
    return shape;
}

SShape MakeStackedFloors(uint32_t cellsX, uint32_t cellsY, float cellSize, float lowerZ, float upperZ)
{
    SShape shape;
    AddGrid(
        shape, cellsX, cellsY, cellSize, [lowerZ](float) { return lowerZ; }, -1);
    AddGrid(
        shape, cellsX, cellsY, cellSize, [upperZ](float) { return upperZ; }, -1);
    return shape;
}

SShape MakeRamp(uint32_t cellsX, uint32_t cellsY, float cellSize, float rise)
{
    SShape shape;
    // A ramp of no length would divide by zero, so its height stays 0. With 8 cells of 1 and a
    // rise of 4, x = 2 lies at height 1.
    const float length = float(cellsX) * cellSize;
    AddGrid(
        shape, cellsX, cellsY, cellSize, [=](float x) { return length > 0.0f ? rise * x / length : 0.0f; }, -1);
    return shape;
}

SShape MakeClockwiseTriangle()
{
    SShape shape;
    shape.m_vertices = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    shape.m_triangles = {{{0, 1, 2}}};
    return shape;
}

SShape MakeSampleLevel()
{
    constexpr float Reach = 10.0f, RoofMin = -8.0f, RoofZ = 2.2f;
    constexpr uint32_t Cells = 20, RoofCells = 4;
    // The tests are strict, so a cell that only touches a footprint's edge stays: the pillar from
    // x -8 to -7.7 takes cell -8 and not cell -9. The 1.0f here must equal the cell size given to
    // AddGrid.
    const auto covered = [](uint32_t i, uint32_t j)
    {
        const float x = -Reach + float(i), y = -Reach + float(j);
        for (const SSampleLevelFootprint& f : SampleLevelFootprints)
            if (x < f.maxX && x + 1.0f > f.minX && y < f.maxY && y + 1.0f > f.minY)
                return true;
        return false;
    };
    SShape shape;
    AddGrid(
        shape, Cells, Cells, 1.0f, -Reach, -Reach, [](float) { return 0.0f; }, covered);
    AddGrid(
        shape, RoofCells, RoofCells, 1.0f, RoofMin, RoofMin, [=](float) { return RoofZ; },
        [](uint32_t, uint32_t) { return false; });
    // The two blocker holes leave three inner vertices each without a triangle, so 441 + 25
    // vertices become 460. The pillar holes are single cells, whose corners the neighbouring cells
    // still use.
    DropUnusedVertices(shape);
    return shape;
}

std::vector<std::string> ShapeNames() { return {"plane", "hole", "floors", "ramp", "clockwise", "sample"}; }

// An unknown name leaves the shape untouched. The names tested here and the list in ShapeNames
// have to be kept in step.
bool MakeNamedShape(const std::string& name, SShape& shape)
{
    if (name == "plane")
        shape = MakePlane(8, 8, 2.0f, 0.0f);
    else if (name == "hole")
        shape = MakePlaneWithHole(5, 5, 2.0f, 0.0f, 2, 2);
    else if (name == "floors")
        shape = MakeStackedFloors(4, 4, 2.0f, 0.0f, 3.0f);
    else if (name == "ramp")
        shape = MakeRamp(8, 2, 1.0f, 4.0f);
    else if (name == "clockwise")
        shape = MakeClockwiseTriangle();
    else if (name == "sample")
        shape = MakeSampleLevel();
    else
        return false;
    return true;
}

void ApplyShape(const SShape& shape, PathLib::CNavmesh& mesh)
{
    SShape copy = shape; // SetGeometry takes non-const arrays
    // Both counts are passed as 16 bits, so a shape may hold at most 65535 vertices and 65535
    // triangles.
    mesh.SetGeometry(copy.m_vertices.data(), u16(copy.m_vertices.size()), copy.m_triangles.data(),
                     u16(copy.m_triangles.size()));
}

bool WriteShape(const SShape& shape, const char* path)
{
    PathLib::CNavmesh mesh;
    ApplyShape(shape, mesh);
    return mesh.SaveGeometry(path);
}

bool WriteWaypoints(const SShape& shape, const char* path)
{
    PathLib::CAreaDescription area;
    ApplyShape(shape, area.GetNavmesh());
    PathLib::CGenerationInput input;
    input.m_graphSizes.PushBack(PathLib::CGenerationInput::DEFAULT_AGENT_SIZE);
    // Generation works on the geometry applied above, and nothing is saved when it fails.
    return area.GeneratePathfindData(input) && area.SavePathfindData(path);
}

std::vector<std::string> OccluderShapeNames() { return {"square", "pair", "pillar"}; }

PathLib::CConvexShape* MakeNamedOccluder(const std::string& name)
{
    // Names are checked before anything is allocated, so the null answer leaves nothing to free.
    if (name != "square" && name != "pair" && name != "pillar")
        return nullptr;
    Vec2 square[4] = {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)};
    auto* shape = new PathLib::CConvexShape;
    PathLib::CConvexShape::ComputeFromVerts(square, 4, 0.0f, 2.0f, *shape);
    if (name == "pair")
    {
        // The same corners are moved for the second piece, which then spans x 1.5 to 2.5.
        for (Vec2& corner : square)
            corner.x += 2.0f;
        shape->m_next = new PathLib::CConvexShape;
        PathLib::CConvexShape::ComputeFromVerts(square, 4, 0.0f, 2.0f, *shape->m_next);
    }
    return shape;
}

bool WriteOccluder(const std::string& shapeName, const char* name)
{
    PathLib::CConvexShape* shape = MakeNamedOccluder(shapeName);
    // An unknown name gives null, which skips the save and makes the delete below do nothing.
    const bool written = shape && shape->Save(name);
    delete shape;
    return written;
}
} // namespace NavmeshWriter
