// The transformable graph: the tree wrapper that maps lookups of a moved
// copy back into its base mesh, and the base area's loading, placing,
// enabling and disabling.
#include "src/pathlib/TransformableGraph.h"

#include "core/log/Log.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "src/pathlib/Navmesh.h"
#include "src/pathlib/PathfindManager.h"

#include <cfloat>
#include <cmath>

namespace PathLib
{

// --- CTransformableBinTree ---

CTransformableBinTree::CTransformableBinTree(CBinTree* tree, CNavmesh* mesh)
    : CBinTree(tree->GetBox(), false)
    , m_tree(tree)
    , m_mesh(mesh)
{
}

// The wrapper owns the mesh's original tree, so deleting the wrapper frees both. A mesh that only
// borrows the wrapper must have dropped its pointer by then.
CTransformableBinTree::~CTransformableBinTree() { delete m_tree; }

// Transposing inverts R only while m is a pure rotation plus a translation; a scale would break
// every lookup. Example: a quarter turn about z that takes x to y, with p = (10, 0, 0), stores the
// rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and the translation (0, 10, 0). The world point (10, 5, 0)
// then maps to the local point (5, 0, 0).
void CTransformableBinTree::SetTransformation(const Matrix& m)
{
    // A point moves as w = R v + p with R's row i = (m[i], m[4 + i], m[8 + i]);
    // the inverse is v = Rᵀ (w − p), so the stored rows are R's columns.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m_rows[r][c] = m.m[4 * r + c];
        m_rows[r][3] = 0.0f;
    }
    m_translation[0] = -(m.m[0] * m.m[12] + m.m[1] * m.m[13] + m.m[2] * m.m[14]);
    m_translation[1] = -(m.m[4] * m.m[12] + m.m[5] * m.m[13] + m.m[6] * m.m[14]);
    m_translation[2] = -(m.m[8] * m.m[12] + m.m[9] * m.m[13] + m.m[10] * m.m[14]);
    m_translation[3] = 1.0f;
}

Vec3 CTransformableBinTree::ToLocal(const Vec3& v) const
{
    Vec3 l;
    for (int r = 0; r < 3; ++r)
        l[r] = m_rows[r][0] * v.x + m_rows[r][1] * v.y + m_rows[r][2] * v.z + m_translation[r];
    return l;
}

uint16_t CTransformableBinTree::FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh*)
{
    // The point is mapped at world height 0, so l.z is the offset from world to local height when
    // the placement turns about z. Placed at z = 100, l.z is -100 and the range 90 to 110 becomes
    // -10 to 10. An end at FLT_MAX or -FLT_MAX means no limit and passes unshifted.
    const Vec3 l = ToLocal(Vec3(p.x, p.y, 0.0f));
    if (minZ != -FLT_MAX)
        minZ += l.z;
    if (maxZ != FLT_MAX)
        maxZ += l.z;
    // The query is now in local coordinates, so it must be tested against the base mesh's vertices
    // and not the moved ones of the caller's mesh.
    return m_tree->FindTriangle(Vec2(l.x, l.y), minZ, maxZ, m_mesh);
}

bool CTransformableBinTree::ContainsTriangle(uint16_t triangle) { return m_tree->ContainsTriangle(triangle); }

void CTransformableBinTree::GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh*)
{
    const Vec3 centre = ToLocal(box.Center());
    const Vec3 extent = (box.max - box.min) * 0.5f;
    Vec3 half;
    // The absolute values give the axis-aligned box that encloses the turned one. Half extents of
    // (1, 1, 1) turned 45 degrees about z become about (1.41, 1.41, 1), so the result can include
    // triangles outside the world box.
    for (int r = 0; r < 3; ++r)
        half[r] = std::fabs(m_rows[r][0]) * extent.x + std::fabs(m_rows[r][1]) * extent.y +
                  std::fabs(m_rows[r][2]) * extent.z;
    m_tree->GetTrianglesInside(Box(centre - half, centre + half), out, m_mesh);
}

// --- CNavmesh's wrapping ---

void CNavmesh::SetBinTreeTransformable()
{
    // Every call adds another layer, so call this once per loaded tree. A mesh without a tree
    // stays unwrapped, and LevelIsCopy is then false.
    if (m_binTree)
        m_binTree = new CTransformableBinTree(m_binTree, this);
}

// --- CTransformableGraphData ---

CTransformableGraphData::CTransformableGraphData(CPathfindManager& manager)
    : m_manager(&manager)
{
}

CTransformableGraphData::~CTransformableGraphData()
{
    if (m_area)
    {
        // Must precede the delete: the copy test reads the base mesh's tree, and the level would
        // otherwise keep a pointer to freed memory.
        LevelForgetsBaseTree();
        delete m_area;
        m_area = nullptr;
    }
}

// Read from the manager on each call, so a replaced level area is picked up; it may be null.
CAreaDescription* CTransformableGraphData::LevelArea() const { return m_manager->m_area; }

// Sharing the tree pointer is the only mark of a copy. The base tree must be non-null, or two
// meshes without trees would pass as copy and base.
bool CTransformableGraphData::LevelIsCopy() const
{
    CAreaDescription* level = LevelArea();
    return m_area && level && level != m_area && m_area->GetNavmesh().GetBinTree() &&
           level->GetNavmesh().GetBinTree() == m_area->GetNavmesh().GetBinTree();
}

void CTransformableGraphData::LevelForgetsBaseTree()
{
    if (LevelIsCopy())
        LevelArea()->GetNavmesh().ForgetBinTree();
}

Matrix CTransformableGraphData::BuildTransformation(const Vec3& p, const Quaternion& q)
{
    Matrix m = q.ToMatrix();
    m.SetTranslation(p);
    return m;
}

void CTransformableGraphData::LoadNavigationData(const char* name)
{
    if (!m_area)
        m_area = new CAreaDescription;
    if (m_loaded)
    {
        // The level copy must not keep the tree the unload frees.
        LevelForgetsBaseTree();
        m_area->UnloadArea();
    }
    else
    {
        // Set before the files are tried: even a failed load leaves a fallback area, which the
        // next call has to unload.
        m_loaded = true;
    }

    if (!m_area->LoadArea(name))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Transformable graph error! Couldn't load navigation mesh for area %s!\n", name);
        m_area->CreateEmptyArea();
    }
    if (!m_area->LoadPathfindData(name))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Transformable graph error! Couldn't load waypoints graph for area %s!\n", name);
        CGenerationInput input;
        input.Initialize4Use();
        m_area->GeneratePathfindData(input);
    }
    m_area->PaintGraphs();
    // Wrap before the level copies the base, because the copy is recognised by holding this same
    // wrapper.
    m_area->GetNavmesh().SetBinTreeTransformable();

    // A new wrapper starts at identity, so it needs the stored placement before lookups through
    // the copy can match.
    if (m_enabled)
    {
        // The copy described the old base; take the new one in its place.
        m_area->GetNavmesh().SetBinTreeTransformation(m_transformation);
        InitializeOnPathgraph();
    }
}

void CTransformableGraphData::SetTransformation(const Vec3& position, const Quaternion& rotation)
{
    m_position = position;
    m_rotation = rotation;
    m_transformation = BuildTransformation(position, rotation);
    if (m_enabled && m_area)
    {
        // Tree and copy must change together with the same matrix, or lookups would answer for the
        // old position. While disabled the placement is only stored, and Enable applies it.
        m_area->GetNavmesh().SetBinTreeTransformation(m_transformation);
        ActualizePathgraph();
    }
}

void CTransformableGraphData::Enable()
{
    // Without a loaded base this returns with m_enabled still false, so LoadNavigationData has to
    // come first.
    if (m_enabled || !m_area)
        return;
    if (m_manager->m_creatureCollisions)
        m_manager->m_creatureCollisions->Hack_RemoveCreaturePathMarkings();
    m_enabled = true;
    m_area->GetNavmesh().SetBinTreeTransformation(m_transformation);
    InitializeOnPathgraph();
}

// The base area and the placement stay, so a later Enable needs no new load.
void CTransformableGraphData::Disable()
{
    LevelForgetsBaseTree();
    m_enabled = false;
}

void CTransformableGraphData::ActualizePathgraph()
{
    // Only a copy of the base has the base's vertices and nodes to move.
    if (LevelIsCopy())
        LevelArea()->SetTransformation(*m_area, m_transformation);
}

void CTransformableGraphData::InitializeOnPathgraph()
{
    CAreaDescription* level = LevelArea();
    if (m_area && level && level != m_area)
        level->CopyDataForTransformation(*m_area, m_transformation);
}

} // namespace PathLib
