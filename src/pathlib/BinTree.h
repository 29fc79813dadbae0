#pragma once
// CBinTree: the spatial index of a navigation mesh's triangles. Each inner
// node splits its region of the plane in two by x or by y (the axis chosen
// per node); leaves list triangle indices, highest first (by the sum of the
// three corners' z). A triangle that straddles a split sits in both halves,
// so a point on a split is found from the low side alone. The mesh builds
// the tree once its vertices, triangles and normals are set and owns the
// root; queries take the mesh so the nodes hold only indices.
//
// Failure: lookups answer 0xFFFF (no triangle) for a point on no triangle of
// its leaf; collections append nothing when nothing fits. Building never
// fails; a set of triangles that no split separates stays one leaf.
//
// Threads: the tree is read-only after building; queries touch nothing but
// their own output, but the mesh that calls them is main-thread only.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{
class CNavmesh;

// Orders triangle indices by the sum of their three corners' coordinates on
// one axis (0 x, 1 y, 2 z), ascending or descending; for HeapSort, so equal
// sums come in no fixed order.
class BinTreeComperator
{
public:
    BinTreeComperator(const CNavmesh* mesh, uint32_t axis, bool ascending);

    bool operator()(uint16_t a, uint16_t b) const { return Before(Sum(a), Sum(b)); }

    // The key, and the order on keys: a sort may work each key out once.
    float Sum(uint16_t triangle) const;
    bool Before(float a, float b) const { return m_ascending ? a < b : a > b; }

private:
    const CNavmesh* m_mesh;
    uint32_t m_axis;
    bool m_ascending;
};

class CBinTree
{
public:
    // What a subtree is built from: the triangles to index, their mesh and
    // the region they are split within.
    struct TrianglesInput
    {
        TDynArray<uint16_t> m_triangleList;
        CNavmesh* m_navmesh = nullptr;
        Box m_bbox = Box::Empty();
    };

    virtual ~CBinTree() = default;

    // The triangle under p whose surface at p lies in [minZ, maxZ]; the
    // topmost of the leaf when several do. 0xFFFF when none.
    virtual uint16_t FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh) = 0;
    virtual bool ContainsTriangle(uint16_t triangle) = 0;
    // Appends (without clearing or removing repeats) the triangles of the
    // reached leaves that overlap box and either lie inside it or have an
    // edge through its x-y rectangle.
    virtual void GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh) = 0;
    // Only a moving mesh's wrapper has a transformation; plain nodes work in
    // the mesh's own coordinates and ignore it.
    virtual void SetTransformation(const Matrix& m) = 0;

    // A tree over every triangle of an initialised mesh; the caller owns it.
    static CBinTree* createTree(CNavmesh* mesh);
    // A tree over the input's triangles within its region; reorders the
    // input's list.
    static CBinTree* createTree(TrianglesInput& input);
    // The box of all corners of the listed triangles; the empty box for an
    // empty list.
    static Box GetBBox(const TrianglesInput& input);

    bool IsLeaf() const { return m_isLeaf; }
    const Box& GetBox() const { return m_bbox; }

protected:
    CBinTree(const Box& region, bool isLeaf)
        : m_bbox(region)
        , m_isLeaf(isLeaf)
    {
    }

    Box m_bbox;
    bool m_isLeaf;
};

// An inner node: child 0 covers the low side of the split (a coordinate
// equal to the split goes there), child 1 the high side.
class CBinTreeNode : public CBinTree
{
public:
    // Takes ownership of both children.
    CBinTreeNode(CBinTree* low, CBinTree* high, const Box& region, float split, uint32_t axis);
    ~CBinTreeNode() override;
    CBinTreeNode(const CBinTreeNode&) = delete;
    CBinTreeNode& operator=(const CBinTreeNode&) = delete;

    uint16_t FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh) override;
    bool ContainsTriangle(uint16_t triangle) override;
    void GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh) override;
    void SetTransformation(const Matrix& m) override;

    const CBinTree* GetChild(uint32_t side) const { return m_children[side]; }
    float GetSplit() const { return m_split; }
    uint32_t GetAxis() const { return m_axis; }

private:
    CBinTree* m_children[2];
    float m_split;
    uint32_t m_axis; // 0 splits x, 1 splits y
};

// A leaf: its triangles sorted by decreasing sum of their corners' z.
class CBinTreeLeafNode : public CBinTree
{
public:
    // Sorts the input's list, copies it and takes the input's region.
    explicit CBinTreeLeafNode(TrianglesInput& input);
    ~CBinTreeLeafNode() override;
    CBinTreeLeafNode(const CBinTreeLeafNode&) = delete;
    CBinTreeLeafNode& operator=(const CBinTreeLeafNode&) = delete;

    uint16_t FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh) override;
    bool ContainsTriangle(uint16_t triangle) override;
    void GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh) override;
    void SetTransformation(const Matrix& m) override;

    uint16_t InternalFindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh);

    uint32_t GetCount() const { return m_count; }
    const uint16_t* GetTriangles() const { return m_triangles; }

private:
    uint32_t m_count;
    uint16_t* m_triangles;
};
} // namespace PathLib
