/*
 * Builds a graph of overlapping flyer zones and finds the shortest door-to-door routes through it.
 * StartLevel files the zones, links neighbours, computes doors and paints components, in that
 * order, since each step reads the result of the one before; later arrivals and removals patch the
 * same data. A search keeps its costs and parents in the doors themselves, stamped with its search
 * id, so nothing is reset between searches, but a route must be read out before the next search
 * overwrites it.
 */
#include "engine/movement/ZoneAstar.h"

#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerZone.h"

#include <algorithm>

namespace ZoneAstar
{
namespace
{
// Removes the first occurrence, keeping the order of the rest.
template <class T>
void RemoveFirst(TDynArray<T>& array, const T& value)
{
    const int index = array.FindIndex(value);
    if (index >= 0)
        array.RemoveAt(uint32_t(index));
}
} // namespace

// --- CConnectionsArray ---

void CConnectionsArray::Calculate(CNode* node, const TDynArray<CFlyerZone*>& neighbours)
{
    const CFlyerZone* zone = node->Zone();
    m_doors.Clear();
    for (CFlyerZone* neighbour : neighbours)
    {
        SDoor door;
        door.m_neighbour = neighbour;
        door.m_point = zone->GetCentralCollidingPoint(neighbour);
        m_doors.PushBack(door);
    }
    const uint32_t n = m_doors.Count();
    m_distances.Clear();
    m_distances.Resize(n * (n + 1) / 2);
    uint32_t entry = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Row i starts at i(i + 1)/2. Three doors give six entries: c0, c1, d10, c2, d20, d21,
        // where c is a distance to the centre and d one between two doors.
        m_distances[entry++] = (zone->GetCentre() - m_doors[i].m_point).Length();
        for (uint32_t j = 0; j < i; ++j)
            m_distances[entry++] = (m_doors[i].m_point - m_doors[j].m_point).Length();
    }
}

// Symmetric in i and j. Doors 2 and 1 give h = 3, l = 2 and entry 5, the last of a three-door
// table. Equal indices would land on the start of the next row, or past the end for the last door.
float CConnectionsArray::Distance(unsigned i, unsigned j) const
{
    const unsigned h = std::max(i, j) + 1;
    const unsigned l = std::min(i, j) + 1;
    return m_distances[(h - 1) * h / 2 + l];
}

int CConnectionsArray::FindDoor(const CNode* node) const
{
    for (uint32_t i = 0; i < m_doors.Count(); ++i)
        if (m_doors[i].m_neighbour == node)
            return int(i);
    return -1;
}

void CConnectionsArray::GenerateInitialSuccessors(const Vec3& start, uint32_t searchId,
                                                  TDynArray<SSuccessor>& successors)
{
    for (SDoor& door : m_doors)
    {
        door.m_cost = (start - door.m_point).Length();
        door.m_searchId = searchId;
        // The null parent marks the first door of a route and ends the walk in ReadOutput.
        door.m_parent = nullptr;
        successors.PushBack(SSuccessor{door.m_neighbour, door.m_cost});
    }
}

void CConnectionsArray::GenerateSuccessors(const CNode* from, float g, uint32_t searchId,
                                           TDynArray<SSuccessor>& successors)
{
    const int entry = FindDoor(from);
    if (entry < 0)
        return;
    for (uint32_t i = 0; i < m_doors.Count(); ++i)
    {
        if (int(i) == entry)
            continue;
        SDoor& door = m_doors[i];
        const float c = g + Distance(unsigned(entry), i);
        // A stamp from another search makes the stored cost void. Within this search only a
        // strictly cheaper route replaces it: with g = 4 and 3 between the doors, c = 7 beats a
        // stored 9 but not a 6. A closed door holds -1, which no c can beat.
        if (door.m_searchId != searchId || c < door.m_cost)
        {
            door.m_searchId = searchId;
            door.m_cost = c;
            door.m_parent = const_cast<CNode*>(from);
            successors.PushBack(SSuccessor{door.m_neighbour, c});
        }
    }
}

void CConnectionsArray::MarkVisited(const CNode* node, uint32_t searchId)
{
    const int index = FindDoor(node);
    if (index < 0)
        return;
    m_doors[uint32_t(index)].m_searchId = searchId;
    m_doors[uint32_t(index)].m_cost = -1.0f;
}

void CConnectionsArray::Clear()
{
    m_distances.Clear();
    m_doors.Clear();
}

// --- CNode ---

CFlyerZone* CNode::Zone() { return static_cast<CFlyerZone*>(this); }
// The downcast is valid only because each node is the CNode base of a CFlyerZone; a standalone
// CNode must not reach it.
const CFlyerZone* CNode::Zone() const { return static_cast<const CFlyerZone*>(this); }

// Must run again whenever the zone's neighbour list changes, as doors and distances are rebuilt
// from it.
void CNode::Calculate()
{
    m_valid = true;
    m_connections.Calculate(this, Zone()->GetNeighbours());
}

void CNode::PropagateColor(uint32_t c)
{
    // An explicit stack: a long chain of zones must not exhaust the call stack.
    TDynArray<CNode*> pending;
    pending.PushBack(this);
    while (!pending.Empty())
    {
        CNode* node = pending.Back();
        pending.PopBack();
        // A node can be pushed by several neighbours before it is painted; the later pops end
        // here. The colour doubles as the visited mark, so the fill also stops at nodes that
        // already have c.
        if (node->m_color == c)
            continue;
        node->m_color = c;
        for (const CConnectionsArray::SDoor& door : node->m_connections.m_doors)
            if (door.m_neighbour->m_color != c)
                pending.PushBack(door.m_neighbour);
    }
}

// --- CAstar ---

bool CAstar::FindPath(CNode* start, CNode* goal, const Vec3& startPos, TDynArray<COutputNode>& out)
{
    return Search(start, goal, nullptr, startPos, out);
}

bool CAstar::FindPath(CNode* start, CAcceptor* acceptor, const Vec3& startPos, TDynArray<COutputNode>& out)
{
    return Search(start, nullptr, acceptor, startPos, out);
}

void CAstar::Push(const TDynArray<SSuccessor>& successors, CNode* left)
{
    // A cheaper route adds a second entry instead of changing the one already in the heap; Search
    // drops the outdated one when it surfaces.
    for (const SSuccessor& s : successors)
        m_open.PushHeap(CSearchNode{s.m_node, left, s.m_cost});
}

bool CAstar::Search(CNode* start, CNode* goal, CAcceptor* acceptor, const Vec3& startPos, TDynArray<COutputNode>& out)
{
    const uint32_t searchId = ++m_searchCounter;
    m_open.Clear();
    m_successors.Clear();
    start->m_connections.GenerateInitialSuccessors(startPos, searchId, m_successors);
    Push(m_successors, start);
    while (!m_open.Empty())
    {
        const CSearchNode top = m_open.Top();
        CNode* n = top.m_entered;
        CNode* f = top.m_left;
        const int door = f->m_connections.FindDoor(n);
        // The exact float comparison works because the heap entry and the door received the same
        // value. A mismatch means the door was improved or closed after this entry was pushed.
        if (door < 0 || f->m_connections.m_doors[uint32_t(door)].m_searchId != searchId ||
            f->m_connections.m_doors[uint32_t(door)].m_cost != top.m_cost)
        {
            m_open.PopHeap(); // replaced by a cheaper route, or closed
            continue;
        }
        if (goal ? n == goal : (n != start && n->m_acceptStamp != searchId && acceptor->Accept(n)))
        {
            m_open.Clear();
            ReadOutput(n, f, startPos, out);
            return true;
        }
        if (!goal && n != start)
            n->m_acceptStamp = searchId;
        // The pop must come before Push, which could put another entry on top.
        m_open.PopHeap();
        // Closes the door back into f, so that the search does not return through the point it has
        // just crossed.
        n->m_connections.MarkVisited(f, searchId);
        m_successors.Clear();
        n->m_connections.GenerateSuccessors(f, top.m_cost, searchId, m_successors);
        Push(m_successors, n);
    }
    return false;
}

void CAstar::ReadOutput(CNode* goal, CNode* from, const Vec3& startPos, TDynArray<COutputNode>& out)
{
    // Entries already in out stay in front; only the part appended here is reversed. For S, A, B
    // the walk writes B, A, S, each point with the zone entered there, and the reversal puts S
    // first.
    const uint32_t first = out.Count();
    CNode* current = goal;
    CNode* previous = from;
    while (previous)
    {
        const int index = previous->m_connections.FindDoor(current);
        if (index < 0)
            break;
        const CConnectionsArray::SDoor& door = previous->m_connections.m_doors[uint32_t(index)];
        out.PushBack(COutputNode{door.m_point, current->Zone()->GetId()});
        current = previous;
        previous = door.m_parent;
    }
    out.PushBack(COutputNode{startPos, current->Zone()->GetId()});
    std::reverse(out.begin() + first, out.end());
}

// --- CGraph ---

const TDynArray<CFlyerZone*>* CGraph::GetGroup(const String& group) const
{
    const TGroups::PairType* found = m_groups.Find(group);
    return found == m_groups.end() ? nullptr : &found->second;
}

bool CGraph::HoldsZone(uint32_t id) const
{
    for (const CNode* node : m_nodes)
        if (node->Zone()->GetId() == id)
            return true;
    return false;
}

void CGraph::RegisterZone(CFlyerZone* zone)
{
    m_zonesRegistered = true;
    // Before the level starts only the flag is set; ComputeZoneList later collects the zones from
    // the agents manager.
    if (!m_started)
        return;
    m_nodes.PushBack(zone);
    TDynArray<CFlyerZone*>& members = m_groups[zone->GetGroup()];
    for (CFlyerZone* other : members)
        if (zone->IsColliding(other))
        {
            zone->Connect(other);
            other->Connect(zone);
        }
    // Added after the overlap loop, so the zone is never tested against itself.
    members.PushBack(zone);
    zone->Calculate();
    // Each neighbour has gained a door, so its table is rebuilt too. This must precede the
    // painting, which travels over doors.
    for (CFlyerZone* neighbour : zone->GetNeighbours())
        neighbour->Calculate();
    for (CFlyerZone* neighbour : zone->GetNeighbours())
        if (neighbour->GetColor() != ~0u)
        {
            // One fill is enough to merge components: if the zone joins colours 2 and 5 and meets
            // 2 first, the fill passes through it and repaints the 5 side as 2.
            zone->PropagateColor(neighbour->GetColor());
            return;
        }
    zone->PropagateColor(m_nextColor++);
}

void CGraph::UnregisterZone(CFlyerZone* zone)
{
    if (!m_started)
        return;
    const int nodeIndex = m_nodes.FindIndex(zone);
    if (nodeIndex < 0)
        return;
    ++m_removals;
    const TDynArray<CFlyerZone*> neighbours = zone->GetNeighbours();
    for (CFlyerZone* neighbour : neighbours)
    {
        neighbour->Disconnect(zone);
        neighbour->Calculate();
    }
    // Removing the zone may split its component. Each neighbour still in the old colour starts a
    // fill with a fresh one: two neighbours linked by another way are both repainted by the first
    // fill, while a cut-off one gets its own colour.
    for (CFlyerZone* neighbour : neighbours)
        if (neighbour->GetColor() == zone->GetColor())
            neighbour->PropagateColor(m_nextColor++);
    TGroups::PairType* group = m_groups.Find(zone->GetGroup());
    if (group != m_groups.end())
        RemoveFirst(group->second, zone);
    zone->m_valid = false;
    zone->m_connections.Clear();
    zone->Neighbours().Clear();
    m_nodes.RemoveAtSwap(uint32_t(nodeIndex));
}

void CGraph::StartLevel()
{
    if (m_started)
        return;
    m_started = true;
    // The level counts as started even without zones, so later ones take the incremental path of
    // RegisterZone.
    if (!m_zonesRegistered)
        return;
    ComputeZoneList();
    for (TGroups::PairType& group : m_groups)
        CalculateNeighborship(group.second);
    for (CNode* node : m_nodes)
        node->Calculate();
    InitialPaintGraph();
}

void CGraph::ComputeZoneList()
{
    TDynArray<CFlyerZone*> zones;
    GAgentsManager.GetFlyerZones(zones);
    for (CFlyerZone* zone : zones)
    {
        // A zone without a group stays out of the graph and gets no doors here.
        if (zone->GetGroup().IsEmpty())
            continue;
        m_groups[zone->GetGroup()].PushBack(zone);
        m_nodes.PushBack(zone);
    }
}

void CGraph::CalculateNeighborship(const TDynArray<CFlyerZone*>& zones)
{
    // Tests each pair once and links both sides, because a search entering a zone looks up the
    // door back to the one it left.
    for (uint32_t i = 0; i < zones.Count(); ++i)
        for (uint32_t j = i + 1; j < zones.Count(); ++j)
            if (zones[i]->IsColliding(zones[j]))
            {
                zones[i]->Connect(zones[j]);
                zones[j]->Connect(zones[i]);
            }
}

void CGraph::InitialPaintGraph()
{
    for (CNode* node : m_nodes)
        if (node->m_color == ~0u)
            node->PropagateColor(m_nextColor++);
}

void CGraph::EndLevel()
{
    m_started = false;
    m_zonesRegistered = false;
    for (CNode* node : m_nodes)
    {
        node->m_valid = false;
        node->m_connections.Clear();
    }
    m_nodes.Clear();
    m_groups.Clear();
    // Tells holders of paths to check them, as the whole graph is gone.
    ++m_removals;
}

bool CGraph::FindPath(CFlyerZone* from, CFlyerZone* to, const Vec3& startPos, TDynArray<CAstar::COutputNode>& out)
{
    if (from->GetColor() != to->GetColor())
        return false;
    return m_search.FindPath(from, to, startPos, out);
}

bool CGraph::FindPath(CFlyerZone* from, CAstar::CAcceptor* acceptor, const Vec3& startPos,
                      TDynArray<CAstar::COutputNode>& out)
{
    // There is no goal colour to compare, so a search whose acceptor refuses every zone exhausts
    // the component before it answers false.
    return m_search.FindPath(from, acceptor, startPos, out);
}
} // namespace ZoneAstar
