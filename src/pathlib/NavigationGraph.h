#pragma once
// CNavigationGraph: the waypoint graph of one area for one agent size. It
// holds the static nodes and links by value in arrays of fixed capacity, the
// node sets registered at run time, the node finder over node positions and
// the graph's search engine, and gives the structural operations (creating,
// linking, merging, compacting) that generation, loading, searching and the
// run-time changes build on.
//
// Failure: a full node array makes CreateNode return null and PatchAddNode
// log a critical warning and return null; a full link array makes
// ConnectNodes warn and grow it and PatchAddLink log a critical warning and
// return null. Unknown ids resolve to null.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/SortedArray.h"
#include "core/math/Vector.h"
#include "src/pathlib/PathNode.h"

#include <cstdint>

class IFile;
struct Box;
struct Matrix;

namespace PathLib
{

class CAreaDescription;
class CGenerationInput;
class CNodeFinder;
class CNodeSet;
class CSearchEngine;

class CNavigationGraph
{
public:
    // A registered node set under its id, ordered by id.
    struct SNodeSetEntry
    {
        uint16_t m_setId;
        CNodeSet* m_set;
        bool operator<(const SNodeSetEntry& other) const { return m_setId < other.m_setId; }
    };
    // Dirty-set order: by node id.
    struct NodesOrder
    {
        bool operator()(const CPathNode* a, const CPathNode* b) const { return a->m_id < b->m_id; }
    };

    using TNodeArray = TDynArray<CPathNode, TaggedAllocator<MEMTAG_PATH>>;
    using TLinkArray = TDynArray<CPathLink, TaggedAllocator<MEMTAG_PATH>>;
    using TNodeSetTable = TSortedArray<SNodeSetEntry, Less<SNodeSetEntry>, true, TaggedAllocator<MEMTAG_PATH>>;
    using TDirtyNodes = TSortedArray<CPathNode*, NodesOrder, true, TaggedAllocator<MEMTAG_PATH>>;

    // Empty arrays, last colour 1, not painted, no node finder; creates the
    // search engine.
    CNavigationGraph(CAreaDescription* area, uint32_t graphIndex, uint32_t serial, float agentSize);
    ~CNavigationGraph();
    CNavigationGraph(const CNavigationGraph&) = delete;
    CNavigationGraph& operator=(const CNavigationGraph&) = delete;

    // An id up to 0xFFFF is a static index (null when not below the count);
    // a larger id is entry (id & 0xFFFF) of the set with id (id >> 16), null
    // when no such set is registered or the entry is out of range.
    CPathNode* GetNode(uint32_t id);
    CPathLink* GetLink(uint32_t id);

    // Fixes the capacities of the static arrays (only growing them).
    void ReserveNodes(uint32_t capacity);
    void ReserveLinks(uint32_t capacity);

    // Appends a static node; null when the node array is full.
    CPathNode* CreateNode(const Vec3& position, uint32_t flags, uint32_t unused = 0);
    // Appends a static link between a and b (listed by a, then b); grows the
    // link array with a warning when it is full.
    CPathLink* ConnectNodes(CPathNode* a, CPathNode* b, uint32_t flags);
    // Re-attaches an existing link to a and b with new flags.
    void ConnectNodes(CPathLink* link, CPathNode* a, CPathNode* b, uint32_t flags);
    // As CreateNode and ConnectNodes without the dirty set; a full array logs
    // a critical warning and gives null. PatchAddNode needs a node finder.
    CPathNode* PatchAddNode(const Vec3& position, uint32_t flags);
    CPathLink* PatchAddLink(CPathNode* a, CPathNode* b, uint32_t flags);
    // Move the records into larger arrays and repoint what pointed at them.
    void GrowNodesArray();
    void GrowLinksArray();
    // Sets a node's position, keeping the node finder in step.
    void MoveNode(CPathNode* node, const Vec3& position);
    // Drops marked static links and nodes and compacts both arrays (ids
    // become indices again); rebuilds the node finder when one exists.
    void DeleteMarked();
    // Frees the node finder and every static element and clears every
    // registered node set; the set table becomes empty.
    void Clear();
    void ComputeNodeFinder();
    void ClearNodeFinder();
    // The static links are sound (StaticLinksAreSound); with an area, every
    // static link also passes the line test and every static node the
    // location test (radius 0, occluders skipped).
    bool Debug_CheckConsistency() const;
    // Every static link joins two different nodes and is listed by its node
    // A (a two-sided link by node B too, a one-sided one by node A only),
    // and every static node is an end of each link in its list. The file's
    // reader and writer refuse a graph that breaks this.
    bool StaticLinksAreSound() const;
    void EnsureGraphPlanar() {}

    // --- Generation and improvement (NavigationGraphGeneration.cpp) ---
    // Builds the graph from the area's mesh: one node per triangle, linked
    // across shared edges, relocated, flagged and split; always true.
    bool Generate(const CGenerationInput& input);
    void Generate_OptimizeNodesLocation();
    // Sets the clearance flags of nodes and links and splits links longer
    // than 10.
    void GlobalFlagsRevision();
    void PostGenerationProcess();
    // Bends every link that is not clear around the obstacles along it.
    void Improve();
    // Appends to points (at most 128) the intermediate points that keep the
    // segment from-to clear for the agent size; false when there are none.
    bool ImproveLink(const Vec3& from, const Vec3& to, TDynArray<Vec3>& points);
    // Merges nodes that lie close enough to stand for each other.
    void Optimize();
    // Whether node may be placed at target: within 10 of origin (the node's
    // position when null) in the plane, and every line to it stays clear.
    bool CanMoveNode(CPathNode* node, const Vec3& target, const Vec3* origin = nullptr);

    // --- The ".waypoints" graph block (NavigationGraphFile.cpp) ---
    // Replaces the static elements by the block's records; false (logged)
    // for a short or malformed block. Builds the node finder.
    bool Load(IFile& file);
    // Writes the static elements; false (logged) when the graph does not fit
    // the block's counts or the file fails.
    bool Save(IFile& file) const;

    // --- Run-time changes and colours (NavigationGraphDynamic.cpp) ---
    // Registers a set under the next set id; increases the change counter.
    void AddNodeSet(CNodeSet* set);
    // Unregisters the set when registered; increases the change counter.
    void RemoveNodeSet(CNodeSet* set);
    // Re-tests the clearance of the links near box.
    void ReviseLinks(const Box& box);
    void ReviseLink(CPathLink* link);
    void ReviseNode(CPathNode* node);
    // Colours every connected component once.
    void PaintGraph();
    // Re-colours the components the dirty nodes belong to now.
    void RecheckConsistency();
    // Enters a node into the dirty set when the graph is painted.
    void AddDirtyNode(CPathNode* node);

    // --- Moved copies of another area's graph (AreaDescriptionTransform.cpp) ---
    // Becomes base's static nodes and links with node positions moved by m
    // (colours and costs copied, marks cleared); rebuilds the node finder.
    void CopyFromTransformableBase(CNavigationGraph& base, const Matrix& m);
    // Every node's position becomes base's node at its index moved by m;
    // rebuilds the node finder.
    void SetTransformation(CNavigationGraph& base, const Matrix& m);

    uint32_t GetNodeCount() const { return m_nodes.Count(); }
    uint32_t GetLinkCount() const { return m_links.Count(); }
    uint32_t GetNodeCapacity() const { return m_nodes.Capacity(); }
    uint32_t GetLinkCapacity() const { return m_links.Capacity(); }
    CPathNode& GetStaticNode(uint32_t index) { return m_nodes[index]; }
    CPathLink& GetStaticLink(uint32_t index) { return m_links[index]; }
    CAreaDescription* GetArea() const { return m_area; }
    CNodeFinder* GetNodeFinder() const { return m_nodeFinder; }
    CSearchEngine* GetSearchEngine() const { return m_searchEngine; }
    uint32_t GetGraphIndex() const { return m_graphIndex; }
    uint32_t GetSerial() const { return m_serial; }
    float GetAgentSize() const { return m_agentSize; }
    // The collision flags of this graph's line and location tests.
    uint32_t GetCollisionFlags() const { return 256u << m_graphIndex; }

    TNodeArray m_nodes;
    TLinkArray m_links;
    CAreaDescription* m_area = nullptr;
    CNodeFinder* m_nodeFinder = nullptr;
    CSearchEngine* m_searchEngine = nullptr;
    uint32_t m_graphIndex = 0;
    uint32_t m_serial = 0;
    uint32_t m_changeCounter = 0;
    uint16_t m_lastSetId = 0;
    TNodeSetTable m_nodeSets;
    float m_agentSize = 0.0f;
    uint16_t m_lastColour = 1;
    bool m_painted = false;
    TDirtyNodes m_dirtyNodes;

private:
    CPathLink* AppendLink(CPathNode* a, CPathNode* b, uint32_t flags);
    CPathNode* AppendNode(const Vec3& position, uint32_t flags);
    // Move the records into arrays of the given capacity, repointing every
    // link end, list entry, dirty entry and the node finder.
    void GrowNodesTo(uint32_t capacity);
    void GrowLinksTo(uint32_t capacity);
};

} // namespace PathLib
