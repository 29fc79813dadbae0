#include "engine/visibility/VisHalfEdgeMesh.h"

#include "core/log/Log.h"

#include <cstring>

// Every operation keeps the loops closed (following m_next from a cell's
// first half-edge returns to it, and each m_to is the m_from of its m_next)
// and the twins symmetric along the same two corners. Anything that would
// pass an index limit is checked before the first change, so a refused call
// leaves the mesh as it was.

namespace
{
enum ESide : uint8_t
{
    SIDE_ON,
    SIDE_FRONT,
    SIDE_BACK,
};

ESide Side(float d, float epsilon)
{
    if (d > epsilon)
        return SIDE_FRONT;
    if (d < -epsilon)
        return SIDE_BACK;
    return SIDE_ON;
}

constexpr uint32_t MinBuckets = 64;

// MurmurHash3's 32-bit finaliser.
uint32_t Mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// -0 and 0 compare equal, so they hash alike.
uint32_t FloatBits(float f)
{
    if (f == 0.0f)
        f = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint32_t VertexHash(const Vec3& v) { return Mix(FloatBits(v.x) + Mix(FloatBits(v.y) + Mix(FloatBits(v.z)))); }

uint32_t PairHash(uint16_t a, uint16_t b) { return a < b ? Mix(uint32_t(a) << 16 | b) : Mix(uint32_t(b) << 16 | a); }

// The smallest power of two of at least MinBuckets buckets and n.
uint32_t BucketCount(uint32_t n)
{
    uint32_t size = MinBuckets;
    while (size < n)
        size *= 2;
    return size;
}

void ResetBuckets(TDynArray<uint16_t>& buckets, uint32_t n)
{
    buckets.Clear();
    buckets.Resize(BucketCount(n));
}

// A cell cut in two adds at most two crossing points, two cut edges with
// their twins and the edges A and B that close the pieces, and one cell.
constexpr unsigned CutNewVertices = 2;
constexpr unsigned CutNewEdges = 6;
constexpr unsigned CutNewCells = 1;
// A convex cell changes side this often along its loop.
constexpr unsigned ConvexSideChanges = 2;

constexpr unsigned MaxSplitEdges = CVisHalfEdgeMesh::MaxSplitEdges;

// A cell's half-edges with the distance and side of each one's start; entry
// n repeats entry 0 for the wrap-around. n counts every half-edge, also
// those past MaxSplitEdges, which are not recorded.
struct SSplitLoop
{
    uint16_t edge[MaxSplitEdges + 1];
    float dist[MaxSplitEdges + 1];
    ESide side[MaxSplitEdges + 1];
    unsigned n = 0;
    bool anyFront = false;
    bool anyBack = false;
};

// The piece each half-edge goes to, at its start (head) and its end (tail);
// they differ only for a half-edge cut in two, whose second half is
// secondHalf.
struct SSplitPieces
{
    ESide head[MaxSplitEdges];
    ESide tail[MaxSplitEdges];
    uint16_t secondHalf[MaxSplitEdges] = {};
};

// Where each piece's run of the loop begins and ends.
struct SPieceEnds
{
    uint16_t firstFront = 0;
    uint16_t lastFront = 0;
    uint16_t firstBack = 0;
    uint16_t lastBack = 0;

    // The loop passes from the piece of side from to the other one between
    // last and first.
    void Pass(ESide from, uint16_t last, uint16_t first)
    {
        if (from == SIDE_FRONT)
        {
            lastFront = last;
            firstBack = first;
        }
        else
        {
            lastBack = last;
            firstFront = first;
        }
    }
};

void ClassifyLoop(const CVisHalfEdgeMesh& mesh, uint16_t cell, const Vec4& plane, float epsilon, SSplitLoop& loop)
{
    const uint16_t start = mesh.m_cells[cell];
    uint16_t e = start;
    do
    {
        const SVisHalfEdge& h = mesh.m_edges[e];
        const float d = plane.PlaneValue(mesh.m_vertices[h.m_from]);
        const ESide s = Side(d, epsilon);
        loop.anyFront |= s == SIDE_FRONT;
        loop.anyBack |= s == SIDE_BACK;
        if (loop.n < MaxSplitEdges)
        {
            loop.edge[loop.n] = e;
            loop.dist[loop.n] = d;
            loop.side[loop.n] = s;
        }
        ++loop.n;
        e = h.m_next;
    } while (e != start);
}

// The changes of side along the loop, corners on the plane aside; a convex
// cell has ConvexSideChanges, one with more cannot be cut into two loops.
unsigned SideChanges(const SSplitLoop& loop)
{
    ESide last = SIDE_ON;
    for (unsigned i = 0; i < loop.n; ++i)
        if (loop.side[i] != SIDE_ON)
            last = loop.side[i];
    unsigned changes = 0;
    for (unsigned i = 0; i < loop.n; ++i)
    {
        if (loop.side[i] == SIDE_ON)
            continue;
        changes += loop.side[i] != last;
        last = loop.side[i];
    }
    return changes;
}

// Cuts the half-edges that cross the plane and gives each half-edge its
// pieces. A half-edge with both corners on the plane goes with the one
// before it, so that each piece stays one run of the loop.
void CutLoop(CVisHalfEdgeMesh& mesh, const SSplitLoop& loop, SSplitPieces& pieces)
{
    const unsigned n = loop.n;
    unsigned k = 0;
    while (loop.side[k] == SIDE_ON && loop.side[k + 1] == SIDE_ON)
        ++k;
    ESide previous = SIDE_ON;
    for (unsigned j = 0; j < n; ++j)
    {
        const unsigned i = (k + j) % n;
        const ESide si = loop.side[i];
        const ESide sn = loop.side[i + 1];
        if (si == SIDE_ON && sn == SIDE_ON)
            pieces.head[i] = pieces.tail[i] = previous;
        else if (si != SIDE_ON && sn != SIDE_ON && si != sn)
        {
            const Vec3 from = mesh.m_vertices[mesh.m_edges[loop.edge[i]].m_from];
            const Vec3 to = mesh.m_vertices[mesh.m_edges[loop.edge[i]].m_to];
            const Vec3 p = from + (to - from) * (loop.dist[i] / (loop.dist[i] - loop.dist[i + 1]));
            uint16_t firstHalf;
            mesh.SplitEdge(loop.edge[i], mesh.AddVertex(p), firstHalf, pieces.secondHalf[i]);
            pieces.head[i] = si;
            pieces.tail[i] = sn;
        }
        else
            pieces.head[i] = pieces.tail[i] = si != SIDE_ON ? si : sn;
        previous = pieces.tail[i];
    }
}

SPieceEnds FindPieceEnds(const SSplitLoop& loop, const SSplitPieces& pieces)
{
    SPieceEnds ends;
    const unsigned n = loop.n;
    for (unsigned i = 0; i < n; ++i)
    {
        if (pieces.secondHalf[i])
            ends.Pass(pieces.head[i], loop.edge[i], pieces.secondHalf[i]);
        // Between two half-edges the piece changes only at a corner on the
        // plane, never after a cut one.
        const unsigned j = (i + 1) % n;
        if (pieces.tail[i] != pieces.head[j])
            ends.Pass(pieces.tail[i], loop.edge[i], loop.edge[j]);
    }
    return ends;
}
} // namespace

void CVisHalfEdgeMesh::Clear()
{
    m_vertices.Clear();
    m_cells.Clear();
    m_edges.Clear();
    m_edges.PushBack(SVisHalfEdge{0, 0, 0, 0});
    m_overflowed = false;
    RehashVertices();
    RehashEdges();
}

void CVisHalfEdgeMesh::SyncHashes()
{
    if (m_vertexChain.Count() != m_vertices.Count())
        RehashVertices();
    if (m_edgeChain.Count() != m_edges.Count())
        RehashEdges();
}

void CVisHalfEdgeMesh::RehashVertices()
{
    const uint32_t count = m_vertices.Count();
    ResetBuckets(m_vertexBuckets, count);
    m_vertexChain.Resize(count);
    const uint32_t mask = m_vertexBuckets.Count() - 1;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t& bucket = m_vertexBuckets[VertexHash(m_vertices[i]) & mask];
        m_vertexChain[i] = bucket;
        bucket = static_cast<uint16_t>(i + 1);
    }
}

void CVisHalfEdgeMesh::RehashEdges()
{
    const uint32_t count = m_edges.Count();
    ResetBuckets(m_edgeBuckets, count);
    m_edgeChain.Resize(count);
    // Rising order, each in front: the chains fall.
    for (uint32_t e = 1; e < count; ++e)
    {
        uint16_t& bucket = EdgeBucket(m_edges[e].m_from, m_edges[e].m_to);
        m_edgeChain[e] = bucket;
        bucket = static_cast<uint16_t>(e);
    }
}

uint16_t& CVisHalfEdgeMesh::EdgeBucket(uint16_t from, uint16_t to)
{
    return m_edgeBuckets[PairHash(from, to) & (m_edgeBuckets.Count() - 1)];
}

void CVisHalfEdgeMesh::LinkEdge(uint16_t edge)
{
    uint16_t& bucket = EdgeBucket(m_edges[edge].m_from, m_edges[edge].m_to);
    if (bucket < edge)
    {
        m_edgeChain[edge] = bucket;
        bucket = edge;
        return;
    }
    uint16_t previous = bucket;
    while (m_edgeChain[previous] > edge)
        previous = m_edgeChain[previous];
    m_edgeChain[edge] = m_edgeChain[previous];
    m_edgeChain[previous] = edge;
}

void CVisHalfEdgeMesh::UnlinkEdge(uint16_t edge)
{
    uint16_t& bucket = EdgeBucket(m_edges[edge].m_from, m_edges[edge].m_to);
    if (bucket == edge)
    {
        bucket = m_edgeChain[edge];
        return;
    }
    uint16_t previous = bucket;
    while (m_edgeChain[previous] != edge)
        previous = m_edgeChain[previous];
    m_edgeChain[previous] = m_edgeChain[edge];
}

void CVisHalfEdgeMesh::AppendEdge(const SVisHalfEdge& edge)
{
    m_edges.PushBack(edge);
    m_edgeChain.PushBack(0);
    if (m_edges.Count() > m_edgeBuckets.Count())
        RehashEdges();
    else
        LinkEdge(static_cast<uint16_t>(m_edges.Count() - 1));
}

void CVisHalfEdgeMesh::SetEdgeEnd(uint16_t edge, uint16_t to)
{
    UnlinkEdge(edge);
    m_edges[edge].m_to = to;
    LinkEdge(edge);
}

void CVisHalfEdgeMesh::Overflow(const char* what)
{
    if (!m_overflowed)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh full: %s refused, the occluders are incomplete\n", what);
    m_overflowed = true;
}

uint16_t CVisHalfEdgeMesh::AddVertex(const Vec3& v)
{
    SyncHashes();
    const uint32_t count = m_vertices.Count();
    // The lowest equal index, should the arrays hold equal vertices.
    const uint32_t hash = VertexHash(v);
    uint32_t found = count;
    for (uint16_t id = m_vertexBuckets[hash & (m_vertexBuckets.Count() - 1)]; id != 0; id = m_vertexChain[id - 1u])
    {
        const Vec3& stored = m_vertices[id - 1u];
        if (stored.x == v.x && stored.y == v.y && stored.z == v.z && id - 1u < found)
            found = id - 1u;
    }
    if (found != count)
        return static_cast<uint16_t>(found);
    if (count >= MaxVertices)
    {
        Overflow("vertex");
        return NoVertex;
    }
    m_vertices.PushBack(v);
    m_vertexChain.PushBack(0);
    if (m_vertices.Count() > m_vertexBuckets.Count())
        RehashVertices();
    else
    {
        uint16_t& bucket = m_vertexBuckets[hash & (m_vertexBuckets.Count() - 1)];
        m_vertexChain[count] = bucket;
        bucket = static_cast<uint16_t>(count + 1);
    }
    return static_cast<uint16_t>(count);
}

uint16_t CVisHalfEdgeMesh::AddEdge(uint16_t from, uint16_t to, uint16_t first)
{
    SyncHashes();
    const uint32_t index = m_edges.Count();
    if (index >= MaxEdges)
    {
        Overflow("half-edge");
        return 0;
    }
    if (from >= m_vertices.Count() || to >= m_vertices.Count() || first == 0 || first > index)
    {
        // After an overflow the refused vertices come back here; one
        // warning is enough.
        if (!m_overflowed)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh: half-edge %u-%u of the cell at %u refused\n",
                              unsigned(from), unsigned(to), unsigned(first));
        return 0;
    }

    // The latest earlier cell's half-edge along the same corners, either way
    // round; the chains fall, so the first one before first.
    uint16_t twin = 0;
    for (uint16_t i = EdgeBucket(from, to); i != 0; i = m_edgeChain[i])
    {
        SVisHalfEdge& other = m_edges[i];
        if (i >= first || !((other.m_from == from && other.m_to == to) || (other.m_from == to && other.m_to == from)))
            continue;
        if (other.m_twin == 0)
        {
            other.m_twin = static_cast<uint16_t>(index);
            twin = i;
        }
        else
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluders in T shape!\n");
        break;
    }

    if (index != first)
        m_edges[index - 1].m_next = static_cast<uint16_t>(index);
    AppendEdge(SVisHalfEdge{first, twin, from, to});
    return static_cast<uint16_t>(index);
}

void CVisHalfEdgeMesh::AddConvex(uint16_t first)
{
    if (m_cells.Count() >= MaxCells)
    {
        Overflow("cell");
        return;
    }
    if (first == 0 || first >= m_edges.Count())
    {
        if (!m_overflowed)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh: cell at half-edge %u refused\n", unsigned(first));
        return;
    }
    m_cells.PushBack(first);
}

void CVisHalfEdgeMesh::SplitEdge(uint16_t edge, uint16_t vertex, uint16_t& firstHalf, uint16_t& secondHalf)
{
    firstHalf = edge;
    secondHalf = 0;
    if (edge == 0 || edge >= m_edges.Count() || vertex >= m_vertices.Count())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh: cut of half-edge %u at vertex %u refused\n",
                          unsigned(edge), unsigned(vertex));
        return;
    }
    SyncHashes();
    const uint16_t twin = m_edges[edge].m_twin;
    if (m_edges.Count() + (twin ? 2u : 1u) > MaxEdges)
    {
        Overflow("half-edge");
        return;
    }

    const uint16_t n = static_cast<uint16_t>(m_edges.Count());
    AppendEdge(SVisHalfEdge{m_edges[edge].m_next, 0, vertex, m_edges[edge].m_to});
    SetEdgeEnd(edge, vertex);
    m_edges[edge].m_next = n;
    secondHalf = n;
    if (!twin)
        return;

    const uint16_t m = static_cast<uint16_t>(m_edges.Count());
    AppendEdge(SVisHalfEdge{m_edges[twin].m_next, 0, vertex, m_edges[twin].m_to});
    SetEdgeEnd(twin, vertex);
    SVisHalfEdge& t = m_edges[twin];
    t.m_next = m;
    if (t.m_from == m_edges[edge].m_from)
    {
        // Same direction: the first halves stay paired, the second halves pair.
        m_edges[n].m_twin = m;
        m_edges[m].m_twin = n;
    }
    else
    {
        m_edges[edge].m_twin = m;
        m_edges[m].m_twin = edge;
        m_edges[n].m_twin = twin;
        t.m_twin = n;
    }
}

int CVisHalfEdgeMesh::SplitConvex(uint16_t cell, const Vec4& plane, uint16_t& frontCell, uint16_t& backCell,
                                  float epsilon)
{
    SSplitLoop loop;
    ClassifyLoop(*this, cell, plane, epsilon, loop);
    if (!loop.anyFront)
    {
        backCell = cell;
        return CVisConvex::SPLIT_BACK;
    }
    if (!loop.anyBack)
    {
        frontCell = cell;
        return CVisConvex::SPLIT_FRONT;
    }
    const unsigned n = loop.n;
    if (n > MaxSplitEdges)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh: cell %u has %u half-edges, left uncut\n",
                          unsigned(cell), n);
        frontCell = cell;
        return CVisConvex::SPLIT_FRONT;
    }
    loop.edge[n] = loop.edge[0];
    loop.dist[n] = loop.dist[0];
    loop.side[n] = loop.side[0];

    if (SideChanges(loop) != ConvexSideChanges)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder mesh: cell %u is not convex against the plane, left uncut\n",
                          unsigned(cell));
        frontCell = cell;
        return CVisConvex::SPLIT_FRONT;
    }
    SyncHashes();
    if (m_vertices.Count() + CutNewVertices > MaxVertices || m_edges.Count() + CutNewEdges > MaxEdges ||
        m_cells.Count() + CutNewCells > MaxCells)
    {
        Overflow("cell cut");
        frontCell = cell;
        return CVisConvex::SPLIT_FRONT;
    }

    SSplitPieces pieces;
    CutLoop(*this, loop, pieces);
    const SPieceEnds ends = FindPieceEnds(loop, pieces);

    // A closes the front piece and B the back one, along the cut.
    const uint16_t a = static_cast<uint16_t>(m_edges.Count());
    const uint16_t b = static_cast<uint16_t>(a + 1);
    const SVisHalfEdge edgeA{ends.firstFront, b, m_edges[ends.lastFront].m_to, m_edges[ends.firstFront].m_from};
    const SVisHalfEdge edgeB{ends.firstBack, a, m_edges[ends.lastBack].m_to, m_edges[ends.firstBack].m_from};
    AppendEdge(edgeA);
    AppendEdge(edgeB);
    m_edges[ends.lastFront].m_next = a;
    m_edges[ends.lastBack].m_next = b;

    m_cells[cell] = a;
    m_cells.PushBack(b);
    frontCell = cell;
    backCell = static_cast<uint16_t>(m_cells.Count() - 1);
    return CVisConvex::SPLIT_BOTH;
}

int CVisHalfEdgeMesh::SplitConvexCheck(uint16_t cell, const Vec4& plane, float epsilon) const
{
    bool anyFront = false;
    bool anyBack = false;
    const uint16_t start = m_cells[cell];
    uint16_t e = start;
    do
    {
        const SVisHalfEdge& h = m_edges[e];
        const ESide s = Side(plane.PlaneValue(m_vertices[h.m_from]), epsilon);
        anyFront |= s == SIDE_FRONT;
        anyBack |= s == SIDE_BACK;
        e = h.m_next;
    } while (e != start);
    if (!anyFront)
        return CVisConvex::SPLIT_BACK;
    return anyBack ? CVisConvex::SPLIT_BOTH : CVisConvex::SPLIT_FRONT;
}

void CVisHalfEdgeMesh::GetConvex(unsigned cell, CVisConvex& out, CBitSet& visited) const
{
    const uint16_t start = m_cells[cell];
    uint16_t e = start;
    do
    {
        const SVisHalfEdge& h = m_edges[e];
        // Bit 0 is the null twin's: it never makes an edge inner.
        visited.ClearIndex(0);
        const unsigned flag = visited.GetIndex(e) || visited.GetIndex(h.m_twin) ? 1u : 0u;
        visited.SetIndex(e);
        visited.SetIndex(h.m_twin);
        out.Add(m_vertices[h.m_from], flag);
        e = h.m_next;
    } while (e != start);
}

unsigned CVisHalfEdgeMesh::Check()
{
    for (uint32_t cell = 0; cell < m_cells.Count(); ++cell)
        DumpStatsConvex(static_cast<uint16_t>(cell));
    return m_cells.Count();
}

void CVisHalfEdgeMesh::DumpStatsConvex(uint16_t cell)
{
    const uint16_t start = m_cells[cell];
    uint16_t e = start;
    do
        e = m_edges[e].m_next;
    while (e != start);
}
