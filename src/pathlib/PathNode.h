#pragma once
// The elements of a waypoint graph. CGraphElement is the common head (id and
// flags); CPathNode is a point on the navigation mesh with the links that can
// be followed from it and the working data of the graph searches; CPathLink
// joins two nodes; CCustomLink is a link with behaviour (hooks the path
// planner calls when it marks, unmarks or visits the link).
//
// Static elements (in the graph's own arrays) have their index as id; node-set
// elements have (set id << 16) | index within the set.
//
// Failure: none; pointers in lists are not checked. Threads: main thread, as
// the graph that owns the elements.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

#include <cstdint>

class IFile;

namespace PathLib
{

class CNavigationGraph;
class CPathfindData;
class CPathLink;

// Node flag bits.
enum ENodeFlags : uint32_t
{
    NF_MARKED_FOR_DELETION = 0x01,
    NF_MOVED = 0x02,
    NF_CLEAR = 0x04,
    NF_NODESET = 0x10,
    NF_METACONNECTION_END = 0x40,
};

// Link flag bits.
enum ELinkFlags : uint32_t
{
    LF_MARKED_FOR_DELETION = 0x01,
    LF_CLEAR = 0x04,
    LF_BLOCKED = 0x08,
    LF_NODESET = 0x10,
    LF_METALINK = 0x20,
    LF_CUSTOM = 0x40,
    LF_RESERVED_METALINK = 0x80,
    LF_METACONNECTION = 0x100,
};

class CGraphElement
{
public:
    CGraphElement() = default;
    CGraphElement(uint32_t id, uint32_t flags)
        : m_id(id)
        , m_flags(flags)
    {
    }

    // Reads or writes the flags as 4 bytes; false on a short read or write.
    bool Load(IFile& file);
    bool Save(IFile& file) const;
    // Copies id and flags.
    void CopyFrom(const CGraphElement& other)
    {
        m_id = other.m_id;
        m_flags = other.m_flags;
    }

    uint32_t m_id = 0;
    uint32_t m_flags = 0;
};

// A node's working data in a search: the parent's search node (null at the
// start), the cost so far and the cost plus estimate. Meaningless outside a
// search. Embedded in CPathNode as a base, so a search node converts back to
// its node with CPathNode::FromSearchNode.
struct CSearchNode
{
    CSearchNode* m_parent = nullptr;
    float m_g = 0.0f;
    float m_f = 0.0f;
};

using TPathLinkList = TDynArray<CPathLink*, TaggedAllocator<MEMTAG_PATH>>;

class CPathNode : public CGraphElement, public CSearchNode
{
public:
    // A node with no links, colour 0 and marks 0.
    CPathNode(uint32_t id, const Vec3& position, uint32_t flags);
    // Copies id, flags, position, links (a new array with the same pointers)
    // and colour; search data and marks start at 0.
    CPathNode(const CPathNode& other);
    // Takes everything, the link array included (used when records move).
    CPathNode(CPathNode&& other) noexcept = default;
    CPathNode& operator=(CPathNode&& other) noexcept = default;
    CPathNode& operator=(const CPathNode&) = delete;

    static CPathNode* FromSearchNode(CSearchNode* node) { return static_cast<CPathNode*>(node); }
    static const CPathNode* FromSearchNode(const CSearchNode* node) { return static_cast<const CPathNode*>(node); }
    CSearchNode& GetSearchNode() { return *this; }
    const CSearchNode& GetSearchNode() const { return *this; }

    const Vec3& GetPosition() const { return m_position; }
    TPathLinkList& GetLinks() { return m_links; }
    const TPathLinkList& GetLinks() const { return m_links; }

    // Copies id, flags, position and colour; the links become those of graph
    // with the ids of other's links (missing ones are left out).
    void CopyFrom(const CPathNode& other, CNavigationGraph& graph);
    // The first link in the list whose other end is node, or null.
    CPathLink* GetLinkTo(const CPathNode* node) const;
    // Sets 0x01 on the node and on every link in its list.
    void MarkForDeletion();
    // Marks every listed link for deletion, takes it out of the other end's
    // list and clears its ends; then empties this list.
    void Unlink();
    // Removes link from this list, keeping the order of the rest.
    void OnUnlink(CPathLink* link);
    // Moves this node's links to target, skipping links target already has
    // (to the same other end) and links to target itself; then marks this node
    // and the links left in its list for deletion. Costs are not recomputed.
    void MergeWith(CPathNode& target);
    // Repoints every listed link's end that is this node to newAddress.
    void NotifyAddressChange(CPathNode* newAddress);
    // Replaces the first occurrence of oldLink in the list by newLink.
    void OnAddressChange(CPathLink* oldLink, CPathLink* newLink);

    uint32_t m_visitedMark = 0;
    uint32_t m_targetMark = 0;
    Vec3 m_position;
    TPathLinkList m_links;
    int16_t m_colour = 0;
};

class CPathLink : public CGraphElement
{
public:
    CPathLink() = default;
    CPathLink(uint32_t id, uint32_t flags, CPathNode* a, CPathNode* b)
        : CGraphElement(id, flags)
    {
        SetNodes(a, b);
    }
    // A copy starts without path marking.
    CPathLink(const CPathLink& other)
        : CGraphElement(other)
        , m_cost(other.m_cost)
        , m_nodeA(other.m_nodeA)
        , m_nodeB(other.m_nodeB)
    {
    }
    CPathLink& operator=(const CPathLink& other) = default;

    // Sets both ends and computes the cost.
    void SetNodes(CPathNode* a, CPathNode* b)
    {
        m_nodeA = a;
        m_nodeB = b;
        CalculateCost();
    }
    // Cost = distance between the two ends' positions.
    void CalculateCost();
    // The end that is not node (node B when node is node A).
    CPathNode* GetOther(const CPathNode* node) const { return node == m_nodeA ? m_nodeB : m_nodeA; }

    // When it has ends: leaves both ends' lists and clears both ends.
    void Unlink();
    // Leaves the list of the end that is not node and clears both ends.
    void OnUnlink(CPathNode* node);
    // Replaces this link's pointer by newAddress in both ends' lists.
    void NotifyAddressChange(CPathLink* newAddress);
    // Replaces node A by newNode when it is oldNode, otherwise node B.
    void OnAddressChange(CPathNode* oldNode, CPathNode* newNode);
    // Copies id, flags and cost, clears the marking and takes as ends the
    // nodes of graph with the ids of other's ends.
    void CopyFrom(const CPathLink& other, CNavigationGraph& graph);

    float m_cost = 0.0f;
    CPathNode* m_nodeA = nullptr;
    CPathNode* m_nodeB = nullptr;
    float m_pathMarking = 0.0f;
};

// A link with behaviour; its flags carry LF_CUSTOM so that owners that free
// links they find in a list delete it through DeleteLink. The hooks do
// nothing in the base and return false.
class CCustomLink : public CPathLink
{
public:
    CCustomLink() { m_flags |= LF_CUSTOM; }
    virtual ~CCustomLink() = default;

    virtual bool OnMarkOnPath(CPathfindData&) { return false; }
    virtual bool OnUnmarkFromPath(CPathfindData&) { return false; }
    virtual bool OnVisited(CPathfindData&) { return false; }
};

// Frees a heap link: a custom link through its virtual destructor, any other
// directly.
inline void DeleteLink(CPathLink* link)
{
    if (link->m_flags & LF_CUSTOM)
        delete static_cast<CCustomLink*>(link);
    else
        delete link;
}

} // namespace PathLib
