#pragma once
// The navigation mesh writer: simple walkable shapes (a plane, a plane with a
// hole, two stacked floors, a ramp, a clockwise triangle, the sample level's
// floor) as vertex and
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
// The sample level (levels/sample, the meshes of tools/meshwriter): its floor
// inside the walls, x and y from -10 to 10 at z 0, in cells of 1 with a hole
// of every cell that the footprint of a blocker (the player's, x 5.75..6.25,
// y -1.5..1.5: cells x 5..7, y -2..2; the characters', x -8.5..-5.5,
// y 4.75..5.25: cells x -9..-5, y 4..6) or of a pillar of the low ceiling
// (cells x -8..-7 and -5..-4 by y -8..-7 and -5..-4) overlaps, so that line
// tests meet them; the walls stand outside, the mesh's border is their
// inner face. The ramp, the steps and the conveyor are not modelled: the
// floor runs flat under them. Second, not linked to the floor, the low
// ceiling's roof, x and y from -8 to -4 at z 2.2 in cells of 1: a walkable
// region of its own (a graph colour of its own once painted).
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
// The sample level's floor and its roof island, as described above: the
// floor's cells row by row from (-10, -10) (holes left out), then the
// roof's; vertices no triangle uses are dropped.
SShape MakeSampleLevel();

// The command's shapes by name ("plane", "hole", "floors", "ramp",
// "clockwise", "sample"); false for another name.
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
// along x (two pieces), the sample level's "pillar" (the square); null for
// another name. The caller owns the shape.
std::vector<std::string> OccluderShapeNames();
PathLib::CConvexShape* MakeNamedOccluder(const std::string& name);
// The named occluder shape as "<name>.occluder" (a file-system name without
// the extension) through the shape's own writer.
bool WriteOccluder(const std::string& shapeName, const char* name);
} // namespace NavmeshWriter
