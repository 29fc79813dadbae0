// The triangle hierarchy of a tree code: built over a mesh by Bullet, and
// checked when loaded or put under a tree.
#include "platform/havok/KitMeshTree.h"

#include <climits>

// The triangles of all parts are counted first, so that an empty mesh returns before anything is
// allocated. The tree is made with new and belongs to the caller until handed on.
hkKitMeshTree* hkKitMeshTree::make(btTriangleIndexVertexArray* mesh, bool quantized)
{
    int triangles = 0;
    for (int i = 0; i < mesh->getIndexedMeshArray().size(); ++i)
        triangles += mesh->getIndexedMeshArray()[i].m_numTriangles;
    if (triangles == 0)
        return nullptr;
    btVector3 min;
    btVector3 max;
    // The box has to enclose every triangle, because a quantized build scales its 16-bit
    // coordinates to it.
    mesh->calculateAabbBruteForce(min, max);
    hkKitMeshTree* tree = new hkKitMeshTree();
    tree->btOptimizedBvh::build(mesh, quantized, min, max);
    return tree;
}

bool hkKitMeshTree::fits(const btTriangleIndexVertexArray& mesh) const
{
    const IndexedMeshArray& parts = mesh.getIndexedMeshArray();
    // The part is tested before it indexes parts: with one part, part 1 fails at the size test and
    // parts[1] is never read.
    auto names = [&parts](int part, int triangle)
    { return part >= 0 && part < parts.size() && triangle >= 0 && triangle < parts[part].m_numTriangles; };
    for (int i = 0; i < m_curNodeIndex; ++i)
    {
        if (m_useQuantization)
        {
            const btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            if (node.isLeafNode() && !names(node.getPartId(), node.getTriangleIndex()))
                return false;
        }
        else
        {
            const btOptimizedBvhNode& node = m_contiguousNodes[i];
            // Plain leaves carry escape index -1; inner nodes name no triangle and are passed
            // over.
            if (node.m_escapeIndex == -1 && !names(node.m_subPart, node.m_triangleIndex))
                return false;
        }
    }
    return true;
}

bool hkKitMeshTree::checkStructure() const
{
    for (int i = 0; i < 3; ++i)
    {
        // Negated so that a NaN bound fails too. Equal bounds pass here.
        if (!(m_bvhAabbMin[i] <= m_bvhAabbMax[i]))
            return false;
        // Quantized coordinates span at most 16 bits over the bounds.
        if (m_useQuantization &&
            !(m_bvhQuantization[i] > 0.0f && m_bvhQuantization[i] * (m_bvhAabbMax[i] - m_bvhAabbMin[i]) <= 65536.0f))
            return false;
    }
    // An inner node's escape index leads past its subtree, forward and at
    // most to the end of the list.
    const auto escapes = [this](int at, int escape) { return escape >= 1 && escape <= m_curNodeIndex - at; };
    // With 10 nodes, node 7 may escape by 3, to just past the end, but not by 4.
    for (int i = 0; i < m_curNodeIndex; ++i)
    {
        if (m_useQuantization)
        {
            const btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            // getEscapeIndex negates the stored value, which would overflow for INT_MIN, so that
            // value is refused first.
            if (!node.isLeafNode() &&
                (node.m_escapeIndexOrTriangleIndex == INT_MIN || !escapes(i, node.getEscapeIndex())))
                return false;
        }
        else
        {
            const btOptimizedBvhNode& node = m_contiguousNodes[i];
            if (node.m_escapeIndex != -1 && !escapes(i, node.m_escapeIndex))
                return false;
        }
    }
    for (int i = 0; i < m_SubtreeHeaders.size(); ++i)
    {
        const btBvhSubtreeInfo& subtree = m_SubtreeHeaders[i];
        // Subtracting the root, already known not to be negative, avoids the overflow that root
        // plus size could have. With 10 nodes and root 4, the size may be at most 6.
        if (subtree.m_rootNodeIndex < 0 || subtree.m_subtreeSize < 1 ||
            subtree.m_subtreeSize > m_curNodeIndex - subtree.m_rootNodeIndex)
            return false;
    }
    return true;
}
