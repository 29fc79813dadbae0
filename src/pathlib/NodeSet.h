#pragma once
// CNodeSet: a group of nodes and links added to a waypoint graph at run time
// and removed as a whole (occluder detours, meta-link ends). The set owns its
// elements as heap objects; the graph only registers the set under its set id
// and resolves the set's element ids through it.
//
// Failure: none. Threads: main thread, as the graph.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "src/pathlib/PathNode.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CNavigationGraph;

class CNodeSet
{
public:
    CNodeSet() = default;
    CNodeSet(const CNodeSet&) = delete;
    CNodeSet& operator=(const CNodeSet&) = delete;
    virtual ~CNodeSet();

    // Deletes every node (with its link array) and every link (custom links
    // through their virtual destructor) and empties both arrays.
    void ClearNodes();

    // Takes the graph's next set id and registers the set in the graph.
    void DynamicAddition(CNavigationGraph& graph);
    // Creates a node owned by the set: id (set id << 16) | its index, flags
    // | 0x10, no links; enters it into the graph's node finder when one
    // exists and into the dirty set when the graph is painted.
    CPathNode* DynamicAddNode(CNavigationGraph& graph, const Vec3& position, uint32_t flags);
    // Takes a link the caller built (id, flags, ends, cost): listed by a and
    // then b (by a only for the one-sided form, so searches follow it from a
    // to b only) and owned by the set; a and b enter the dirty set when the
    // graph is painted.
    void DynamicAddLink(CNavigationGraph& graph, CPathNode* a, CPathNode* b, CPathLink* link);
    void DynamicAddLink1Sided(CNavigationGraph& graph, CPathNode* a, CPathNode* b, CPathLink* link);
    // Links a set node to the graph's nodes within 10 whose line to it is
    // clear, never to nodes of this set; at most maxLinks links (0: no limit).
    void ConnectNodeToGraph(CAreaDescription& area, CNavigationGraph& graph, CPathNode* node, uint32_t maxLinks);
    // Detaches the set's nodes and links from the graph (the set keeps them)
    // and unregisters the set.
    void DynamicRemoval(CNavigationGraph& graph);

    TDynArray<CPathNode*> m_nodes;
    TDynArray<CPathLink*> m_links;
    // Given by the graph when the set is added; 0xFFFF before.
    uint16_t m_setId = 0xFFFF;
};

} // namespace PathLib
