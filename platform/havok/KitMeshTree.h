#pragma once
// (Layer-private.) The triangle hierarchy a tree code holds over a mesh:
// Bullet's bounding-volume tree with its nodes reachable, so that a shape
// cache can save and load them, and checked before a tree uses them.
// Only the layer's .cpp files include this header.
//
// Loaded nodes are outside input: transfer refuses counts beyond the bytes
// left, escape indices that do not lead forward inside the node list,
// subtrees outside it and non-finite bounds; fits tells whether every leaf
// names a triangle of the mesh the tree is to serve. A loaded tree always
// walks the nodes in order (Bullet's stackless walk), which only needs
// those rules to stay inside the nodes and end.
//
// Threads: built or loaded on one thread; read-only afterwards.

#include "platform/havok/KitFileFormat.h"
#include "platform/havok/KitShapes.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

class hkKitMeshTree final : public btOptimizedBvh
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    enum EKind : hkUint8
    {
        KIND_QUANTIZED = 1,
        KIND_PLAIN = 2
    };

    // A tree over the mesh's triangles as they are now; null for a mesh
    // without triangles.
    static hkKitMeshTree* make(btTriangleIndexVertexArray* mesh, bool quantized);

    // Every leaf names a triangle of the mesh (its subpart and index in
    // range).
    bool fits(const btTriangleIndexVertexArray& mesh) const;

    int numNodes() const { return m_curNodeIndex; }

    // The saved form, in both directions: kind, bounds, quantization, nodes
    // and (quantized) subtree headers.
    template <class TArchive>
    bool transfer(TArchive& archive);

private:
    template <class TArchive>
    bool transferQuantizedBox(TArchive& archive, unsigned short (&min)[3], unsigned short (&max)[3]);
    bool checkStructure() const;
};

template <class TArchive>
bool hkKitMeshTree::transferQuantizedBox(TArchive& archive, unsigned short (&min)[3], unsigned short (&max)[3])
{
    for (int i = 0; i < 3; ++i)
        archive.Value(min[i]);
    for (int i = 0; i < 3; ++i)
        archive.Value(max[i]);
    return archive.Ok();
}

template <class TArchive>
bool hkKitMeshTree::transfer(TArchive& archive)
{
    hkUint8 kind = m_useQuantization ? KIND_QUANTIZED : KIND_PLAIN;
    archive.Value(kind);
    if (kind != KIND_QUANTIZED && kind != KIND_PLAIN)
        return archive.Fail();
    m_useQuantization = kind == KIND_QUANTIZED;
    for (btVector3* vector : {&m_bvhAabbMin, &m_bvhAabbMax, &m_bvhQuantization})
        for (int i = 0; i < 3; ++i)
            archive.Real((*vector)[i]);

    constexpr int QuantizedNodeBytes = 6 * 2 + 4;
    constexpr int PlainNodeBytes = 6 * 4 + 3 * 4;
    constexpr int SubtreeBytes = 6 * 2 + 2 * 4;
    int count = m_curNodeIndex;
    archive.Count(count, m_useQuantization ? QuantizedNodeBytes : PlainNodeBytes);
    if constexpr (TArchive::Reading)
    {
        m_curNodeIndex = count;
        if (m_useQuantization)
            m_quantizedContiguousNodes.resize(count);
        else
            m_contiguousNodes.resize(count);
    }
    for (int i = 0; i < count && archive.Ok(); ++i)
    {
        if (m_useQuantization)
        {
            btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            transferQuantizedBox(archive, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
            archive.Value(node.m_escapeIndexOrTriangleIndex);
        }
        else
        {
            btOptimizedBvhNode& node = m_contiguousNodes[i];
            for (btVector3* vector : {&node.m_aabbMinOrg, &node.m_aabbMaxOrg})
                for (int k = 0; k < 3; ++k)
                    archive.Real((*vector)[k]);
            archive.Value(node.m_escapeIndex);
            archive.Value(node.m_subPart);
            archive.Value(node.m_triangleIndex);
        }
    }
    int subtrees = m_useQuantization ? m_SubtreeHeaders.size() : 0;
    archive.Count(subtrees, SubtreeBytes);
    if constexpr (TArchive::Reading)
    {
        if (!m_useQuantization && subtrees != 0)
            return archive.Fail();
        m_SubtreeHeaders.resize(subtrees);
        m_subtreeHeaderCount = subtrees;
    }
    for (int i = 0; i < subtrees && archive.Ok(); ++i)
    {
        btBvhSubtreeInfo& subtree = m_SubtreeHeaders[i];
        transferQuantizedBox(archive, subtree.m_quantizedAabbMin, subtree.m_quantizedAabbMax);
        archive.Value(subtree.m_rootNodeIndex);
        archive.Value(subtree.m_subtreeSize);
    }
    if constexpr (TArchive::Reading)
    {
        // The order walk is the one the rules below make safe.
        m_traversalMode = TRAVERSAL_STACKLESS;
        if (archive.Ok() && !checkStructure())
            return archive.Fail();
    }
    return archive.Ok();
}

// The hierarchy a code holds (null for none), and giving a code one it then
// owns.
hkKitMeshTree* hkKitMoppCodeTree(const hkpMoppCode* code);
void hkKitSetMoppCodeTree(hkpMoppCode* code, hkKitMeshTree* tree);
