#pragma once
// CNavmesh: the walkable surface of one area, a triangle mesh in world space
// (z up) with per-triangle neighbours and normals and a triangle tree for
// point lookup. It answers whether a point is on walkable ground, how high
// the ground is there, whether an agent may go straight between two points
// and where the nearest wall is.
//
// Indices are 16-bit: at most 65535 vertices and 65535 triangles, 0xFFFF
// (INVALID_TRIANGLE) meaning none. Neighbour i of a triangle lies across the
// edge from vertex i to vertex (i + 1) mod 3; INVALID_TRIANGLE there marks a
// boundary edge (a wall). Up-facing triangles run counter-clockwise seen from
// above. Every 2D test uses x and y only.
//
// Failure: queries report a point off the mesh through their results
// (INVALID_TRIANGLE, false, 0 or FLT_MAX); nothing is logged. Initialisation
// never fails: degenerate ("HORIZ") and downward ("DOWN") triangles are
// reported to "navmesh_errors.log" in the user's preference folder and
// raised as warnings, and stay in the mesh. A file that cannot be read
// leaves the mesh empty.
//
// Threads: main thread only. The flood queries keep their work stack and
// visit stamps in the mesh (and the closest-floor query a static list), so no
// two queries may overlap, even ones that change nothing visible. The 16-bit
// visit stamp clears the stamp array when it wraps round.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

class String;

namespace PathLib
{
using u16 = std::uint16_t;

class CBinTree;

inline constexpr u16 INVALID_TRIANGLE = 0xFFFF;

// Test flags of the line and location tests (also the scripts' constants).
enum ELinetestFlags : unsigned
{
    DEFAULT = 0,
    // The line test does not ask for the end point to be on the surface.
    NO_ENDPOINT = 1,
};

class CNavmesh
{
public:
    // The version word of the ".navmesh" file.
    static constexpr std::uint32_t BINARY_VERSION = 1;
    // How far geometry and navigation mesh may lie apart (the safe-spot search).
    static constexpr float GEOMETRY_AND_NAVMESH_MAX_DISTANCE = 1.0f;

    // Three vertex indices in winding order (six bytes, the file's record).
    struct CTriangleVertexes
    {
        u16 m_vertex[3];

        u16& operator[](int i) { return m_vertex[i]; }
        u16 operator[](int i) const { return m_vertex[i]; }
    };
    // Per edge i the triangle across it, INVALID_TRIANGLE for a wall.
    struct CTriangleNeighbours
    {
        u16 m_triangle[3];

        u16& operator[](int i) { return m_triangle[i]; }
        u16 operator[](int i) const { return m_triangle[i]; }
    };

    CNavmesh();
    ~CNavmesh();
    CNavmesh(const CNavmesh&) = delete;
    CNavmesh& operator=(const CNavmesh&) = delete;

    // --- Building and lifetime ---
    // Frees every array and the tree and zeroes both counts; keeps the
    // bounds, the stamp and the work stack.
    void ClearNavmesh();
    // The fixed 20 × 20 square of two triangles around the origin at height 0.
    void CreateEmpty();
    // Clears the mesh, copies the given vertices and triangles (indices below
    // vertexCount; the loader checks its file's) and initialises.
    void SetGeometry(Vec3* vertices, u16 vertexCount, CTriangleVertexes* triangles, u16 triangleCount);
    // Rebuilds everything derived from the vertices and triangles in place:
    // welding of equal vertices, neighbours, normals, bounds, the tree and the
    // visit stamps.
    void InitializeMesh();
    // The error log of initialisation: "navmesh_errors.log" in the user's
    // preference folder (the program's folder may not be writable).
    static String GetErrorLogPath();
    // How initialisation raises a report as a warning: GDoWarning (logged,
    // then shown in the warning box) unless another is installed. A program
    // that must stay quiet (a fuzz target) installs one that only logs; null
    // puts GDoWarning back. Main thread.
    using TWarning = void (*)(const char* file, unsigned line, const char* text);
    static void SetWarning(TWarning warning);
    // The ".navmesh" file: raw vertices and triangles. Load expects an empty
    // mesh and refuses a bad file, leaving the mesh empty.
    bool SaveGeometry(const char* path);
    bool LoadGeometry(const char* path);
    bool IsNavmeshLoaded() const { return m_vertices != nullptr; }

    // --- Point lookup and heights ---
    // The triangle whose surface lies within 1 of p.z at p.
    u16 GetTriangle(const Vec3& p);
    // The highest triangle whose surface at p lies below p.z + 1.
    u16 GetTriangleBelow(const Vec3& p);
    // Height at p of the triangle found in [p.z − 1, p.z + 1]; height is
    // written only on success.
    bool ComputeHeight(const Vec3& p, float& height);
    bool ComputeHeight(const Vec2& p, float zMin, float zMax, float& height);
    // Height at p on the plane of a valid triangle, without a lookup.
    float ComputeHeight(u16 triangle, const Vec2& p) const;
    // The triangle containing target reached by a straight walk over the mesh
    // from `from`.
    u16 GetTriangleVisibleFrom(const Vec2& target, const Vec3& from);
    bool ComputeHeightFrom(const Vec2& target, const Vec3& from, float& height);

    // --- Walkability and walls ---
    // The disc of radius around p lies on the mesh without touching a wall.
    bool PositionWalkable(const Vec3& p, float radius);
    // The segment a–b crosses no wall; unless flags hold NO_ENDPOINT, b must
    // also lie on the walked surface at its height.
    bool LineWalkable(const Vec3& a, const Vec3& b, unsigned flags);
    // No wall within radius of the segment a–b; unless flags hold
    // NO_ENDPOINT, b's triangle must have been reached.
    bool LineWalkable(const Vec3& a, const Vec3& b, float radius, unsigned flags);
    // Distance to the closest wall point within radius (FLT_MAX, wall
    // untouched, when none; 0 and wall = p from off the mesh).
    float GetWallInRange(const Vec3& p, float radius, Vec3& wall);
    // As above, only walls in front of p along the unit direction dir.
    float GetWallInRangeInDirection(const Vec2& dir, const Vec3& p, float radius, Vec3& wall);
    // Distance between the segment a–b and the closest wall within range.
    float GetWallInRange(const Vec3& a, const Vec3& b, float range, Vec3& onSegment, Vec3& onWall);
    // 2D distance to the closest point on a triangle edge within range, with
    // that point's height (FLT_MAX, floor untouched, when none).
    float GetClosestFloorInRange(const Vec3& p, float range, Vec3& floor);

    // --- Transformable geometry ---
    // Wraps the tree in a transformable tree (which owns it) mapping lookups
    // in a moved copy back into this mesh; nothing without a tree.
    void SetBinTreeTransformable();
    // Hands the matrix to the tree (only a transformable tree takes it).
    void SetBinTreeTransformation(const Matrix& m);
    // Drops the tree pointer without deleting it (its owner is another mesh).
    void ForgetBinTree() { m_binTree = nullptr; }
    // On a cleared mesh: the source's topology with transformed vertices and
    // turned normals, sharing the source's tree.
    void CopyTransformableGeometry(CNavmesh* source, const Matrix& m);
    // Every vertex becomes the source's transformed by m and every normal the
    // source's turned by it; the bounds the box around the transformed
    // source box.
    void TransformGeometry(CNavmesh* source, const Matrix& m);

    // --- Read access (the triangle tree, tools and tests) ---
    u16 GetVertexCount() const { return m_vertexCount; }
    u16 GetTriangleCount() const { return m_triangleCount; }
    const Vec3* GetVertices() const { return m_vertices; }
    const CTriangleVertexes* GetTriangles() const { return m_triangles; }
    const CTriangleNeighbours* GetNeighbours() const { return m_neighbours; }
    const Vec3* GetNormals() const { return m_normals; }
    const Box& GetBoundingBox() const { return m_bounds; }
    CBinTree* GetBinTree() const { return m_binTree; }
    u16 GetSearchStamp() const { return m_searchStamp; }

private:
    // Starts a flood: the next stamp, leaving room for `extra` further
    // increments before the stamp wraps (the stamps are cleared first then).
    u16 NextSearchStamp(u16 extra = 0);
    void StampAndPush(u16 triangle);
    void FreeDerivedData();
    // The tree's lookup; INVALID_TRIANGLE without a tree.
    u16 LookupTriangle(const Vec2& p, float zMin, float zMax);
    // Whether triangle's surface at p lies in [zMin, zMax] (the tree's rule).
    bool TriangleSurfaceInWindow(u16 triangle, const Vec2& p, float zMin, float zMax) const;
    // Whether the last flood stamped triangle or a triangle joined to it
    // through neighbours whose outlines all hold p (a point on a shared edge
    // or corner) and whose surfaces at p lie in [zMin, zMax].
    bool FloodReachedPoint(u16 triangle, const Vec2& p, float zMin, float zMax) const;
    // The flood from start shared by the walk and wall queries (defined with
    // them); true when the visitor ended it early. Empties the work stack.
    template <class TVisitor>
    bool FloodTriangles(u16 start, TVisitor& visitor);
    // Depth-first search over the triangles of the last flood for one whose
    // outline contains target.
    u16 FindPointInFlood(u16 start, const Vec2& target);

    u16 m_vertexCount = 0;
    u16 m_triangleCount = 0;
    Vec3* m_vertices = nullptr;
    CTriangleVertexes* m_triangles = nullptr;
    CTriangleNeighbours* m_neighbours = nullptr;
    Vec3* m_normals = nullptr;
    Box m_bounds = Box::Empty();
    CBinTree* m_binTree = nullptr;
    TDynArray<u16> m_searchStack;
    u16 m_searchStamp = 1;
    u16* m_triangleStamps = nullptr;
};

static_assert(sizeof(CNavmesh::CTriangleVertexes) == 6, "a triangle is three u16 indices, the file's record");
} // namespace PathLib
