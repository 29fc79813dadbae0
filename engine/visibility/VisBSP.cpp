#include "engine/visibility/VisBSP.h"

#include "core/base/BitSet.h"
#include "core/log/Log.h"
#include "engine/visibility/VisBeamTree.h"

#include <chrono>
#include <cmath>

namespace
{
float PlaneDistance(const Vec4& plane, const Vec3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
} // namespace

void CVisBSP::Clear()
{
    m_mesh.Clear();
    m_nodes.Clear();
    m_convexes.Clear();
    m_names.Clear();
    m_planes.Clear();
    m_nextInNode.Clear();
    m_active.Clear();
    GetNewNode();
}

void CVisBSP::Add(const CVisConvex& convex, String name)
{
    const unsigned index = GetNewConvex();
    m_convexes[index] = convex;
    m_names[index] = name;
    InsertConvexToNode(0, index);
}

unsigned CVisBSP::GetNewConvex()
{
    m_convexes.PushBack(CVisConvex());
    m_names.PushBack(String());
    m_nextInNode.PushBack(-1);
    return m_convexes.Count() - 1;
}

unsigned CVisBSP::GetNewNode()
{
    SVisBSPNode node;
    node.m_firstChild = -1;
    node.m_firstCell = -1;
    node.m_plane = {0.0f, 0.0f, 0.0f, 0.0f};
    m_nodes.PushBack(node);
    return m_nodes.Count() - 1;
}

void CVisBSP::InsertConvexToNode(unsigned node, unsigned cell)
{
    m_nextInNode[cell] = m_nodes[node].m_firstCell;
    m_nodes[node].m_firstCell = static_cast<int32_t>(cell);
}

bool CVisBSP::Build()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "BSP Building... ");
    const auto start = std::chrono::steady_clock::now();

    CreateRootNode();
    CreateHalfEdge();
    const auto fits = [this] { return !m_mesh.HasOverflowed() && m_mesh.m_cells.Count() == m_planes.Count(); };
    if (fits())
        SplitNodeRecursive(0);
    m_nextInNode.Clear();

    if (!fits())
    {
        // A mesh that refused cells or edges no longer matches the per-cell
        // arrays: hide nothing rather than something wrongly.
        GLogSystem.PrintF(nullptr, LOG_WARNING, "BSP dropped: the occluders do not fit the mesh\n");
        Clear();
        return false;
    }

    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    GLogSystem.PrintF(nullptr, LOG_INFO, "%d nodes and %d/%d convexes done (%.2f ms)\n",
                      static_cast<int>(m_nodes.Count()), static_cast<int>(m_convexes.Count()),
                      static_cast<int>(m_mesh.m_cells.Count()), ms);
    return true;
}

void CVisBSP::CreateRootNode()
{
    TDynArray<CVisConvex> sources = m_convexes;
    TDynArray<String> sourceNames = m_names;
    m_convexes.Clear();
    m_names.Clear();
    m_planes.Clear();
    m_nextInNode.Clear();
    m_nodes[0].m_firstCell = -1;

    for (uint32_t i = 0; i < sources.Count(); ++i)
    {
        const CVisConvex& polygon = sources[i];
        Vec4 plane;
        if (!polygon.GetPlane(plane))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Degenerated convex(%d) in visibility data:\n",
                              static_cast<int>(i));
            for (unsigned j = 0; j < polygon.m_vertexCount; ++j)
            {
                const Vec3& v = polygon.m_vertices[j];
                GLogSystem.PrintF(nullptr, LOG_WARNING, " -vertex(%d): %.6f %.6f %.6f\n", static_cast<int>(j), v.x, v.y,
                                  v.z);
            }
            continue;
        }
        const unsigned index = GetNewConvex();
        m_convexes[index] = polygon;
        m_names[index] = sourceNames[i];
        m_planes.PushBack(plane);
        InsertConvexToNode(0, index);
    }

    m_active.Clear();
    for (uint32_t i = 0; i < m_convexes.Count(); ++i)
        m_active.PushBack(1u);
}

void CVisBSP::CreateHalfEdge()
{
    m_mesh.Clear();
    for (uint32_t c = 0; c < m_convexes.Count(); ++c)
    {
        const CVisConvex& polygon = m_convexes[c];
        const uint32_t first = m_mesh.m_edges.Count();
        if (first >= CVisHalfEdgeMesh::MaxEdges)
            return; // no index left for the cell's first half-edge
        for (unsigned j = 0; j < polygon.m_vertexCount; ++j)
        {
            const uint16_t a = m_mesh.AddVertex(polygon.m_vertices[j]);
            const uint16_t b = m_mesh.AddVertex(polygon.m_vertices[(j + 1) % polygon.m_vertexCount]);
            if (a == CVisHalfEdgeMesh::NoVertex || b == CVisHalfEdgeMesh::NoVertex)
                return; // the mesh is full and has said so
            if (a == b)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Edge with 2 the same vertices\n");
                continue;
            }
            m_mesh.AddEdge(a, b, static_cast<uint16_t>(first));
        }
        m_mesh.AddConvex(static_cast<uint16_t>(first));
        if (m_mesh.HasOverflowed())
            return;
    }
}

unsigned CVisBSP::SplitNodeCheck(unsigned node, unsigned cell) const
{
    unsigned straddling = 0;
    for (int32_t other = m_nodes[node].m_firstCell; other >= 0; other = m_nextInNode[other])
        if (static_cast<unsigned>(other) != cell &&
            m_mesh.SplitConvexCheck(static_cast<uint16_t>(other), m_planes[cell], SplitEpsilon) ==
                CVisConvex::SPLIT_BOTH)
            ++straddling;
    return straddling;
}

void CVisBSP::SplitNodeRecursive(unsigned node)
{
    if (m_nodes[node].m_firstCell < 0)
        return;

    unsigned cellCount = 0;
    unsigned splitter = 0;
    unsigned best = ~0u;
    for (int32_t cell = m_nodes[node].m_firstCell; cell >= 0; cell = m_nextInNode[cell])
    {
        ++cellCount;
        const unsigned straddling = SplitNodeCheck(node, static_cast<unsigned>(cell));
        if (straddling < best)
        {
            best = straddling;
            splitter = static_cast<unsigned>(cell);
        }
    }
    if (cellCount < 2)
        return;

    const unsigned result = SplitNode(node, splitter);
    const unsigned front = static_cast<unsigned>(m_nodes[node].m_firstChild);
    InsertConvexToNode(result == CVisConvex::SPLIT_BACK ? front : front + 1, splitter);
    SplitNodeRecursive(front);
    SplitNodeRecursive(front + 1);
}

unsigned CVisBSP::SplitNode(unsigned node, unsigned splitter)
{
    const Vec4 plane = m_planes[splitter];
    const unsigned front = GetNewNode();
    const unsigned back = GetNewNode();

    unsigned result = 0;
    int32_t next = m_nodes[node].m_firstCell;
    while (next >= 0)
    {
        const unsigned cell = static_cast<unsigned>(next);
        next = m_nextInNode[cell];
        m_nextInNode[cell] = -1;
        if (cell == splitter)
            continue;

        uint16_t frontCell = 0;
        uint16_t backCell = 0;
        const int r = m_mesh.SplitConvex(static_cast<uint16_t>(cell), plane, frontCell, backCell, SplitEpsilon);
        result |= static_cast<unsigned>(r);
        if (r == CVisConvex::SPLIT_FRONT)
            InsertConvexToNode(front, cell);
        else if (r == CVisConvex::SPLIT_BACK)
            InsertConvexToNode(back, cell);
        else
        {
            // The back piece is the mesh's newest cell; it inherits the
            // cell's plane and name so that it switches with its occluder.
            m_planes.PushBack(m_planes[cell]);
            m_active.PushBack(1u);
            m_nextInNode.PushBack(-1);
            m_names.PushBack(m_names[cell]);
            InsertConvexToNode(front, cell);
            InsertConvexToNode(back, m_planes.Count() - 1);
        }
    }

    m_nodes[node].m_firstChild = static_cast<int32_t>(front);
    m_nodes[node].m_plane = plane;
    m_nodes[node].m_firstCell = -1;
    return result;
}

bool CVisBSP::ActiveOccluder(String name, bool active)
{
    bool matched = false;
    for (uint32_t cell = 0; cell < m_names.Count() && cell < m_active.Count(); ++cell)
    {
        if (m_names[cell] == name)
        {
            m_active[cell] = active ? 1u : 0u;
            matched = true;
        }
    }
    return matched;
}

void CVisBSP::WalkFrontToBackRecursive(unsigned node, const CVisBeamTree& tree, unsigned* leaves, unsigned& count) const
{
    const SVisBSPNode& n = m_nodes[node];
    if (n.m_firstChild < 0)
    {
        if (count < MaxWalkLeaves)
            leaves[count++] = node;
        return;
    }
    const unsigned front = static_cast<unsigned>(n.m_firstChild);
    const bool eyeInFront = PlaneDistance(n.m_plane, tree.m_eye) >= 0.0f;
    WalkFrontToBackRecursive(eyeInFront ? front : front + 1, tree, leaves, count);
    WalkFrontToBackRecursive(eyeInFront ? front + 1 : front, tree, leaves, count);
}

template <bool directional>
void CVisBSP::InsertIntoBeamTree(CVisBeamTree& tree) const
{
    if (m_convexes.Count() == 0)
        return;

    uint32_t words[CVisHalfEdgeMesh::MaxEdges / 32] = {};
    CBitSet visited(words, m_mesh.m_edges.Count());

    unsigned leaves[MaxWalkLeaves];
    unsigned count = 0;
    WalkFrontToBackRecursive(0, tree, leaves, count);

    CVisConvex polygon;
    for (unsigned i = 0; i < count; ++i)
    {
        const int32_t cell = m_nodes[leaves[i]].m_firstCell;
        if (cell < 0 || m_active[cell] != 1u)
            continue;
        const Vec4 p = {-m_planes[cell].x, -m_planes[cell].y, -m_planes[cell].z, -m_planes[cell].w};

        bool flip;
        if constexpr (directional)
        {
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            Vec3 n = {1.0f, 0.0f, 0.0f};
            if (length > 1e-7f)
                n = {p.x / length, p.y / length, p.z / length};
            const float t = n.x * tree.m_direction.x + n.y * tree.m_direction.y + n.z * tree.m_direction.z;
            if (!(std::fabs(t) > 0.001f)) // edge-on to the light
                continue;
            flip = t < 0.0f;
        }
        else
        {
            const float h = PlaneDistance(p, tree.m_eye);
            if (std::fabs(h) < 0.25f) // the eye is (almost) in the occluder's plane
                continue;
            flip = h < 0.0f;
        }

        polygon.Clear();
        m_mesh.GetConvex(static_cast<unsigned>(cell), polygon, visited);
        tree.InsertConvex<directional>(polygon, p, flip);
    }
}

template void CVisBSP::InsertIntoBeamTree<false>(CVisBeamTree&) const;
template void CVisBSP::InsertIntoBeamTree<true>(CVisBeamTree&) const;
