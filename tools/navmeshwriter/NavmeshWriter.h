#pragma once
// The navigation mesh writer: simple walkable shapes (a plane, a plane with a
// hole, two stacked floors, a ramp, a clockwise triangle) as vertex and
// triangle lists, put into a navigation mesh or saved as a ".navmesh" file
// through the mesh's own writer, and the waypoint graph generated over them
// as a ".waypoints" file through the area description's writer, for the
// tests, the fuzz seeds and the sample level. navmeshwrite is its command.
//
// Planes are grids of square cells from the origin along +x and +y, two
// up-facing (counter-clockwise seen from above) triangles per cell, cell
// (i, j) split along its diagonal from (i, j) to (i + 1, j + 1) into
// triangles 2k and 2k + 1 (k = j · cellsX + i, in cell order).
//
// Failure: writing answers false when the file does not open. Threads: what
// the file system and the mesh allow (the mesh is main-thread only).

#include "src/pathlib/ConvexShape.h"
#include "src/pathlib/Navmesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NavmeshWriter
{
struct SShape
{
    std::vector<Vec3> m_vertices;
    std::vector<PathLib::CNavmesh::CTriangleVertexes> m_triangles;
};

// cellsX × cellsY cells of cellSize at height z.
SShape MakePlane(uint32_t cellsX, uint32_t cellsY, float cellSize, float z);
// The plane without cell (holeX, holeY): its four edges become walls.
SShape MakePlaneWithHole(uint32_t cellsX, uint32_t cellsY, float cellSize, float z, uint32_t holeX, uint32_t holeY);
// Two equal planes, the lower at lowerZ first, the upper at upperZ after it;
// they share no vertex.
SShape MakeStackedFloors(uint32_t cellsX, uint32_t cellsY, float cellSize, float lowerZ, float upperZ);
// A plane whose height rises from 0 at x = 0 to rise at its far x edge.
SShape MakeRamp(uint32_t cellsX, uint32_t cellsY, float cellSize, float rise);
// One triangle (0, 0, 0), (0, 1, 0), (1, 0, 0), clockwise seen from above
// (it faces down).
SShape MakeClockwiseTriangle();

// The command's shapes by name ("plane", "hole", "floors", "ramp",
// "clockwise"); false for another name.
std::vector<std::string> ShapeNames();
bool MakeNamedShape(const std::string& name, SShape& shape);

// SetGeometry with the shape (which initialises the mesh).
void ApplyShape(const SShape& shape, PathLib::CNavmesh& mesh);
// The shape as a ".navmesh" file at path (a file-system path).
bool WriteShape(const SShape& shape, const char* path);
// The graph generated over the shape for one agent of the default size
// (0.75, what a level without its ".waypoints" file is given) as a
// ".waypoints" file at path; false when generation fails or the file cannot
// be written.
bool WriteWaypoints(const SShape& shape, const char* path);

// Occluder shapes, counter-clockwise, from z 0 to 2 around their origin: a
// "square" of side 1 centred on it, a "pair" of two such squares 2 apart
// along x (two pieces); null for another name. The caller owns the shape.
std::vector<std::string> OccluderShapeNames();
PathLib::CConvexShape* MakeNamedOccluder(const std::string& name);
// The named occluder shape as "<name>.occluder" (a file-system name without
// the extension) through the shape's own writer.
bool WriteOccluder(const std::string& shapeName, const char* name);
} // namespace NavmeshWriter
