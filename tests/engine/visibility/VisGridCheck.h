/*
 * GridFault first lets SWalk descend from the root, collecting each node and object it reaches,
 * and then compares those sets with the free lists and the lists of objects kept outside the tree.
 * The second step relies on a complete walk, so a fault in the tree ends the check at once. Child
 * boxes are derived again from the cell sizes on the way down. Nothing is locked here, so no job
 * may change the grid during a check.
 */
#pragma once
// A structural check of a visibility grid for its tests: the node tree and its
// parent links, the object lists and their counts, the placement rule (an
// object in an inner node spans a child boundary), the free node groups and
// the free object indices. Answers the first fault found, or an empty string.

#include "engine/visibility/VisGrid.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace VisGridCheck
{
// Distinct non-null object pointers for the records.
inline const void* Thing(uintptr_t n) { return reinterpret_cast<const void*>(0x1000 + n * 16); }

inline Box Cube(const Vec3& centre, float half)
{
    return Box(centre - Vec3(half, half, half), centre + Vec3(half, half, half));
}

// The box as the grid stores it.
inline Box Packed(const Box& box)
{
    return Box(CVisGrid::UnpackPoint(CVisGrid::PackPoint(box.min)),
               CVisGrid::UnpackPoint(CVisGrid::PackPoint(box.max)));
}

// Duplicates collapse in the set, so a set smaller than its array means that an index was
// repeated.
inline std::set<uint16_t> AsSet(const TDynArray<uint16_t>& indices) { return {indices.begin(), indices.end()}; }

// Bit 0 of child picks the upper half in x, bit 1 in y and bit 2 in z: child 5 is upper in x and
// z, lower in y. The cell size stored for a depth is that of the node's children, not of the node.
inline Box ChildBox(const CVisGrid& grid, unsigned depth, const Box& box, unsigned child)
{
    const Vec3& s = grid.m_cellSize[depth];
    const Vec3 min(box.min.x + float(child & 1) * s.x, box.min.y + float((child >> 1) & 1) * s.y,
                   box.min.z + float(child >> 2) * s.z);
    return Box(min, min + s);
}

// Whether the box lies in one child of a node of that depth and box.
inline bool FitsOneChild(const CVisGrid& grid, unsigned depth, const Box& nodeBox, const Box& box)
{
    // Only the middle boundary matters on each axis. With children 512 wide, a box from 500 to 520
    // past the node's minimum has lo false and hi true, so it spans. A corner exactly on the
    // boundary counts as upper.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float inv = grid.m_invCellSize[depth][axis];
        const bool lo = (box.min[axis] - nodeBox.min[axis]) * inv >= 1.0f;
        const bool hi = (box.max[axis] - nodeBox.min[axis]) * inv >= 1.0f;
        if (lo != hi)
            return false;
    }
    return true;
}

struct SWalk
{
    const CVisGrid& m_grid;
    std::set<uint16_t> m_nodesSeen;
    std::set<uint16_t> m_objectsSeen;
    std::ostringstream m_fault;

    // Returns false at the first fault with the message in m_fault; each level above passes the
    // false on, so no second message is added.
    bool Node(uint16_t node, uint16_t parent, unsigned depth, const Box& box)
    {
        // The range test must come before the index is used below. A failed insert means a second
        // visit, which also ends the recursion if child links form a loop.
        if (node >= m_grid.m_nodes.Count() || !m_nodesSeen.insert(node).second)
        {
            m_fault << "node " << node << " out of range or reached twice";
            return false;
        }
        const CVisGrid::SNode& record = m_grid.m_nodes[node];
        if (record.m_parent != parent)
        {
            m_fault << "node " << node << " has parent " << record.m_parent << ", not " << parent;
            return false;
        }
        unsigned count = 0;
        for (uint16_t object = record.m_firstObject; object != CVisGrid::None; object = m_grid.m_nextObject[object])
        {
            // The range is tested before the arrays are indexed, and the failed insert of a
            // repeated object ends a list that loops.
            if (object >= m_grid.m_objects.Count() || !m_objectsSeen.insert(object).second ||
                m_grid.m_objectNode[object] != node || !m_grid.m_objects[object].m_object)
            {
                m_fault << "object " << object << " in node " << node << " is out of place";
                return false;
            }
            // A leaf may hold objects of any placement; only a node with children must have passed
            // down what fits in one of them.
            if (record.m_firstChild != CVisGrid::None && FitsOneChild(m_grid, depth, box, m_grid.GetObjectBox(object)))
            {
                m_fault << "object " << object << " in inner node " << node << " fits one child";
                return false;
            }
            ++count;
        }
        if (count != record.m_objectCount)
        {
            m_fault << "node " << node << " counts " << record.m_objectCount << " objects, holds " << count;
            return false;
        }
        if (record.m_firstChild == CVisGrid::None)
            return true;
        // Leaves have already returned, so a node at the maximum depth is accepted as long as it
        // has no children.
        if (int(depth) >= m_grid.m_maxDepth)
        {
            m_fault << "node " << node << " below the deepest level";
            return false;
        }
        for (unsigned k = 0; k < 8; ++k)
        {
            // The eight children have consecutive indices, so the first one is enough to find them
            // all.
            if (!Node(uint16_t(record.m_firstChild + k), node, depth + 1, ChildBox(m_grid, depth, box, k)))
                return false;
        }
        return true;
    }
};

inline std::string GridFault(const CVisGrid& grid)
{
    SWalk walk{grid, {}, {}, {}};
    if (!walk.Node(0, CVisGrid::None, 0, grid.m_bounds))
        return walk.m_fault.str();

    const uint32_t freeCount = grid.m_freeNodes.Count();
    // Nodes are released in eights, and each must be either reached or free: with 17 nodes and
    // only the root split, 9 are reached and 8 free.
    if (freeCount % 8 != 0 || walk.m_nodesSeen.size() + freeCount != grid.m_nodes.Count())
        return "free nodes do not make up the released groups";
    for (uint32_t i = 0; i < freeCount; ++i)
    {
        const uint16_t node = grid.m_freeNodes[i];
        const CVisGrid::SNode& record = grid.m_nodes[node];
        if (walk.m_nodesSeen.count(node) || record.m_parent != CVisGrid::None ||
            record.m_firstChild != CVisGrid::None || record.m_objectCount != 0 ||
            record.m_firstObject != CVisGrid::None)
            return "free node " + std::to_string(node) + " is in use";
        // Groups lie on the stack with child 7 lowest, so popping eight
        // gives consecutive ascending indices.
        if (i % 8 != 0 && node + 1 != grid.m_freeNodes[i - 1])
            return "free node group broken at " + std::to_string(node);
    }

    std::set<uint16_t> freeObjects(grid.m_freeObjects.begin(), grid.m_freeObjects.end());
    if (freeObjects.size() != grid.m_freeObjects.Count())
        return "an object index is free twice";
    std::set<uint16_t> always(grid.m_alwaysVisible.begin(), grid.m_alwaysVisible.end());
    always.insert(grid.m_menuVisible.begin(), grid.m_menuVisible.end());
    for (uint32_t index = 0; index < grid.m_objects.Count(); ++index)
    {
        const uint16_t object = uint16_t(index);
        const bool live = grid.m_objects[index].m_object != nullptr;
        const bool placed = walk.m_objectsSeen.count(object) != 0;
        const bool listed = always.count(object) != 0;
        // Being live must be the exact opposite of being on the free list, so a lost index is
        // caught as well as one still in use.
        if (live != (freeObjects.count(object) == 0))
            return "object " + std::to_string(index) + " is both live and free, or neither";
        // A live object belongs to exactly one of the two places. Empty records need no test here,
        // because the walk rejects them in a node.
        if (live && placed == listed)
            return "object " + std::to_string(index) + " is in a node and a list, or in neither";
        if (live && !placed && grid.m_objectNode[index] != CVisGrid::None)
            return "listed object " + std::to_string(index) + " names a node";
    }
    return "";
}
} // namespace VisGridCheck
