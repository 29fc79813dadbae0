#pragma once
// ZoneAstar: the graph over flyer zones and its search. Each flyer zone is a
// node; zones of one group that overlap are neighbours, and the door between
// two is the central point of their overlap. A search runs over doors, its
// cost the length of the polyline start → door → … → door, with the
// distances between the doors of one zone kept per zone. It has no heuristic
// term: the cheapest open door is expanded first. Connected components get
// colours, so a search between components is refused at once.
//
// CGraph is the base of the flyer zones manager and is built per level:
// zones register as they are made, but only StartLevel (called when the map
// has loaded) files them, finds their neighbours and paints the components.
//
// Failure: a search that finds nothing answers false. Zones that no search
// can reach keep colour -1 until the level starts.
// Threads: main thread only.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Heap.h"
#include "core/base/String.h"
#include "core/math/Vector.h"

#include <cstdint>

class CFlyerZone;

namespace ZoneAstar
{
class CNode;

// One (neighbour, cost) an expansion hands to the open list.
struct SSuccessor
{
    CNode* m_node;
    float m_cost;
};

// The doors of a zone and the distances between them.
class CConnectionsArray
{
public:
    struct SDoor
    {
        CNode* m_neighbour = nullptr;
        Vec3 m_point{0.0f, 0.0f, 0.0f};
        uint32_t m_searchId = ~0u; // the search that set cost and parent
        float m_cost = 0.0f;       // -1 once closed for that search
        CNode* m_parent = nullptr; // the zone before this door's zone; none for the start's doors
    };

    // One door per neighbour, then the distance table row by row: row i
    // holds |centre − door i|, then |door i − door j| for j < i.
    void Calculate(CNode* node, const TDynArray<CFlyerZone*>& neighbours);
    void GenerateInitialSuccessors(const Vec3& start, uint32_t searchId, TDynArray<SSuccessor>& successors);
    // Expands the zone entered through the door leading to from at cost g.
    void GenerateSuccessors(const CNode* from, float g, uint32_t searchId, TDynArray<SSuccessor>& successors);
    // Closes the door leading to node for the search.
    void MarkVisited(const CNode* node, uint32_t searchId);
    void Clear();

    // The door leading to node, or -1.
    int FindDoor(const CNode* node) const;
    // Between doors i and j (i ≠ j): entry (h−1)h/2 + l, h = max + 1, l = min + 1.
    float Distance(unsigned i, unsigned j) const;
    // From the zone's centre to door i.
    float CentreDistance(unsigned i) const { return m_distances[i * (i + 1) / 2]; }

    TDynArray<float> m_distances;
    TDynArray<SDoor> m_doors;
};

// A zone's node (the second base of CFlyerZone).
class CNode
{
public:
    // valid := true and the doors computed from the zone's neighbours.
    void Calculate();
    // Flood fill of colour c over the doors.
    void PropagateColor(uint32_t c);
    bool IsConnected(const CNode* other) const { return m_connections.FindDoor(other) >= 0; }

    CFlyerZone* Zone();
    const CFlyerZone* Zone() const;
    uint32_t GetColor() const { return m_color; }
    const CConnectionsArray& GetConnections() const { return m_connections; }

    uint32_t m_acceptStamp = ~0u; // the search at which an acceptor last judged the node
    bool m_valid = false;
    CConnectionsArray m_connections;
    uint32_t m_color = ~0u; // the connected component; -1 none
};

class CAstar
{
public:
    class CAcceptor
    {
    public:
        virtual bool Accept(CNode* node) = 0;

    protected:
        ~CAcceptor() = default;
    };

    // One path point: the start position with the start zone's id first,
    // then each door with the id of the zone entered there.
    struct COutputNode
    {
        Vec3 m_point;
        uint32_t m_zoneId;
    };

    struct CSearchNode
    {
        CNode* m_entered;
        CNode* m_left;
        float m_cost;
    };
    struct NodeCompare
    {
        bool operator()(const CSearchNode& a, const CSearchNode& b) const { return a.m_cost < b.m_cost; }
    };

    bool FindPath(CNode* start, CNode* goal, const Vec3& startPos, TDynArray<COutputNode>& out);
    // The first zone popped that the acceptor takes (the start zone is never
    // offered; each zone is judged once per search).
    bool FindPath(CNode* start, CAcceptor* acceptor, const Vec3& startPos, TDynArray<COutputNode>& out);
    // Appends the route ending with the door of from into goal, start first.
    static void ReadOutput(CNode* goal, CNode* from, const Vec3& startPos, TDynArray<COutputNode>& out);

    uint32_t GetSearchCount() const { return m_searchCounter; }

private:
    bool Search(CNode* start, CNode* goal, CAcceptor* acceptor, const Vec3& startPos, TDynArray<COutputNode>& out);
    void Push(const TDynArray<SSuccessor>& successors, CNode* left);

    uint32_t m_searchCounter = 0;
    THeap<CSearchNode, NodeCompare> m_open;
    TDynArray<SSuccessor> m_successors; // one expansion's, grown as needed
};

class CGraph
{
public:
    void RegisterZone(CFlyerZone* zone);
    void UnregisterZone(CFlyerZone* zone);
    void StartLevel();
    void EndLevel();

    // The steps of StartLevel.
    void ComputeZoneList();
    void CalculateNeighborship(const TDynArray<CFlyerZone*>& zones);
    void InitialPaintGraph();

    // False at once when the colours differ.
    bool FindPath(CFlyerZone* from, CFlyerZone* to, const Vec3& startPos, TDynArray<CAstar::COutputNode>& out);
    bool FindPath(CFlyerZone* from, CAstar::CAcceptor* acceptor, const Vec3& startPos,
                  TDynArray<CAstar::COutputNode>& out);

    // The zones of a group in their order, or null for an unknown group.
    const TDynArray<CFlyerZone*>* GetGroup(const String& group) const;
    const TDynArray<CNode*>& GetNodes() const { return m_nodes; }
    bool IsStarted() const { return m_started; }
    const CAstar& GetSearch() const { return m_search; }
    // Whether a zone of that id is in the graph.
    bool HoldsZone(uint32_t id) const;
    // Counts zones taken out of the graph, so that holders of paths can tell
    // when to check theirs.
    uint32_t GetRemovalCount() const { return m_removals; }

protected:
    using TGroups = TArrayMap<String, TDynArray<CFlyerZone*>>;

    CAstar m_search;
    TDynArray<CNode*> m_nodes;
    TGroups m_groups;
    bool m_started = false;
    bool m_zonesRegistered = false;
    uint32_t m_nextColor = 1;
    uint32_t m_removals = 0;
};
} // namespace ZoneAstar
