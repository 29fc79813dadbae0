#pragma once
// The transformable graph: a separate navigation area (its own ".navmesh" and
// ".waypoints") placed in the world by a rigid motion. While enabled, the
// level area of its path-finding manager holds a transformed copy of its mesh
// and graphs; triangle lookups in that copy go through a CTransformableBinTree
// that maps each query back into the untransformed base mesh. Moving it
// re-transforms the copy in place.
//
// Ownership of the shared tree: the base mesh owns the transformable tree
// (which owns the mesh's own tree); the level copy only borrows it and
// forgets it before its mesh is cleared (on disabling, on a new copy, when the
// base is reloaded and when the graph is destroyed), so the tree is freed
// exactly once, by the base area.
//
// Failure: a base without its mesh file gets the empty area, one without its
// waypoints file the default generated graph; both are logged as warnings.
//
// Threads: main thread only.

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "src/pathlib/BinTree.h"

namespace PathLib
{

class CAreaDescription;
class CNavmesh;
class CPathfindManager;

// Wraps a mesh's own tree; answers queries given in world coordinates of the
// moved copy by mapping them into the wrapped mesh's local frame.
class CTransformableBinTree : public CBinTree
{
public:
    // Takes ownership of tree; mesh is the mesh the tree indexes.
    CTransformableBinTree(CBinTree* tree, CNavmesh* mesh);
    ~CTransformableBinTree() override;
    CTransformableBinTree(const CTransformableBinTree&) = delete;
    CTransformableBinTree& operator=(const CTransformableBinTree&) = delete;

    // The mesh argument is not used: lookups always go to the wrapped mesh.
    uint16_t FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh) override;
    bool ContainsTriangle(uint16_t triangle) override;
    void GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh) override;
    // Stores the inverse of m's rigid motion.
    void SetTransformation(const Matrix& m) override;

    // A world point in the wrapped mesh's frame.
    Vec3 ToLocal(const Vec3& v) const;
    CBinTree* GetWrappedTree() const { return m_tree; }

private:
    // Rows of the inverse rotation (fourth entry 0) and the translation row
    // (X, Y, Z, 1).
    float m_rows[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    float m_translation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CBinTree* m_tree;
    CNavmesh* m_mesh;
};

class CTransformableGraphData
{
public:
    // The placement is identity; nothing is loaded. manager is the owner
    // whose level area takes the copy.
    explicit CTransformableGraphData(CPathfindManager& manager);
    // The level copy forgets the shared tree; the base area is deleted.
    ~CTransformableGraphData();
    CTransformableGraphData(const CTransformableGraphData&) = delete;
    CTransformableGraphData& operator=(const CTransformableGraphData&) = delete;

    // Loads (or reloads) the base area from name's files. While enabled the
    // level copy is made afresh from the new base.
    void LoadNavigationData(const char* name);
    // Stores the placement; while enabled, moves the level copy.
    void SetTransformation(const Vec3& position, const Quaternion& rotation);
    // Makes the level area the transformed copy; nothing while enabled.
    void Enable();
    // Clears enabled and makes the level copy forget the shared tree; the
    // manager then reloads the level's own data.
    void Disable();
    bool IsEnabled() const { return m_enabled; }
    // Re-transforms the level area with the current matrix (only when it
    // is the copy).
    void ActualizePathgraph();
    // Makes the level area a transformed copy with the current matrix.
    void InitializeOnPathgraph();

    // The placement matrix of a position and rotation.
    static Matrix BuildTransformation(const Vec3& position, const Quaternion& rotation);

    CAreaDescription* m_area = nullptr;
    Vec3 m_position = Vec3(0.0f, 0.0f, 0.0f);
    Quaternion m_rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    Matrix m_transformation = Matrix::Identity();
    bool m_loaded = false;
    bool m_enabled = false;

private:
    CAreaDescription* LevelArea() const;
    // The level mesh borrows the base mesh's tree: it is the moved copy.
    bool LevelIsCopy() const;
    // When the level mesh borrows the base mesh's tree, drops the pointer.
    void LevelForgetsBaseTree();

    CPathfindManager* m_manager;
};

} // namespace PathLib
