/*
 * Compiles a set of occluder polygons into a binary space partition and feeds its cells to a beam
 * tree in view order. Polygons gather in the root's list until the build filters them, turns them
 * into half-edge cells and splits the nodes recursively. Node lists, planes, names and active
 * flags are all addressed by the mesh's cell index, so every step that adds or drops a cell must
 * keep those arrays in step. Readers then walk the finished tree by eye side, both for insertion
 * and for the numbered debug view.
 */
#include "engine/visibility/VisBSP.h"

#include "core/base/BitSet.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/VisBeamTree.h"

#include <chrono>
#include <cmath>
#include <cstdio>

// "v_show_bsp": 2 numbers the drawn cells, 3 adds their outlines, 4 their
// corner indices. "v_show_convex": the cell DrawConvex() fills (-1 none).
// "v_show_halfedge": 2 labels the mesh's vertices as well as its edges.
extern CVar VVisShowBSP;
extern CVar VVisShowConvex;
extern CVar VVisShowHalfEdge;

namespace
{
// Positive in front of the plane, negative behind it. The result is a true distance only when the
// plane's normal has unit length.
float PlaneDistance(const Vec4& plane, const Vec3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Numbers past this are not drawn.
constexpr unsigned MaxDrawnNumber = 999;

void PrintLabel(const Vec3& position, uint32_t colour, const char* text)
{
    static const String font("generic");
    GFontRender.Print3D(position, colour, text, font, CFontRender::FONT_FLAG_PIXEL_SNAP, Vec2(0.0f, 0.0f), SG_HUD3);
}

// The polygon as a fan of triangles (corner 0, i - 1, i); nothing below three corners.
void FillConvex(const CVisConvex& polygon, uint32_t colour)
{
    const unsigned n = polygon.m_vertexCount;
    if (n < 3)
        return;
    // The count must match what the loop writes: five corners give three triangles, (0,1,2),
    // (0,2,3) and (0,3,4), so nine vertices. The test for three corners comes first because n - 2
    // is unsigned and would wrap.
    UtilVertex* out =
        GLineRender.Lock(3 * (n - 2), SG_Translucent1, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (!out)
        return;
    for (unsigned i = 2; i < n; ++i)
        for (unsigned k : {0u, i - 1, i})
        {
            out->m_pos = polygon.m_vertices[k];
            out->m_color = colour;
            out->m_uv = Vec2(0.0f, 0.0f);
            ++out;
        }
    GLineRender.Unlock();
}

// Writes two vertices and moves the caller's pointer past them, so a batch must lock two vertices
// for each line.
void PutLine(UtilVertex*& out, const Vec3& a, const Vec3& b, uint32_t colour)
{
    for (const Vec3* p : {&a, &b})
    {
        out->m_pos = *p;
        out->m_color = colour;
        out->m_uv = Vec2(0.0f, 0.0f);
        ++out;
    }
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
    // Node 0 must exist from the start: Add, Build and the walks all begin there without checking.
    GetNewNode();
}

void CVisBSP::Add(const CVisConvex& convex, String name)
{
    const unsigned index = GetNewConvex();
    m_convexes[index] = convex;
    m_names[index] = name;
    InsertConvexToNode(0, index);
}

// Grows only the arrays that are needed before a build. Planes and active flags are filled by
// CreateRootNode once the valid polygons are known.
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
    // The old head becomes the new cell's successor, so the link has to be written before the head
    // is replaced. Lists therefore run from the latest insertion to the earliest.
    m_nextInNode[cell] = m_nodes[node].m_firstCell;
    m_nodes[node].m_firstCell = static_cast<int32_t>(cell);
}

bool CVisBSP::Build()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "BSP Building... ");
    const auto start = std::chrono::steady_clock::now();

    CreateRootNode();
    CreateHalfEdge();
    // Two signs of a full mesh: its own overflow flag, and a cell count that differs from the
    // plane count. The second also catches CreateHalfEdge stopping early and a split that produced
    // no new cell, as SplitNode appends a plane either way. It is tested before the splitting and
    // again after it.
    const auto fits = [this] { return !m_mesh.HasOverflowed() && m_mesh.m_cells.Count() == m_planes.Count(); };
    if (fits())
        SplitNodeRecursive(0);
    // The links serve only the splitting; afterwards a leaf is read through its head cell alone.
    // Adding polygons again therefore needs a Clear first.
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
    // Copies, because the loop below refills the same arrays through GetNewConvex.
    TDynArray<CVisConvex> sources = m_convexes;
    TDynArray<String> sourceNames = m_names;
    m_convexes.Clear();
    m_names.Clear();
    m_planes.Clear();
    m_nextInNode.Clear();
    // The old list refers to indices from before the filtering, so the root starts again with an
    // empty one.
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
        // Dropped polygons leave no gap: if the second of three is degenerate, the third becomes
        // cell 1, with its name and plane at index 1 too.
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
        // The cell's half-edges are appended from this index on, and both AddEdge and AddConvex
        // identify the cell by it.
        const uint32_t first = m_mesh.m_edges.Count();
        // Tested before the index is narrowed to 16 bits. Returning here leaves fewer cells than
        // planes, which makes Build drop the result.
        if (first >= CVisHalfEdgeMesh::MaxEdges)
            return; // no index left for the cell's first half-edge
        for (unsigned j = 0; j < polygon.m_vertexCount; ++j)
        {
            const uint16_t a = m_mesh.AddVertex(polygon.m_vertices[j]);
            // The modulo closes the outline: four corners give the edges 0-1, 1-2, 2-3 and 3-0.
            const uint16_t b = m_mesh.AddVertex(polygon.m_vertices[(j + 1) % polygon.m_vertexCount]);
            if (a == CVisHalfEdgeMesh::NoVertex || b == CVisHalfEdgeMesh::NoVertex)
                return; // the mesh is full and has said so
            // Two successive corners can come back as one mesh vertex. The zero-length edge is
            // left out and the rest of the outline is kept.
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
    // The cell itself is passed over, since it lies in the plane being tested. Calling this for
    // each of n cells costs n * (n - 1) checks per node.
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
        // Fewest cuts wins, which keeps the number of extra cells low. The strict comparison keeps
        // the first of equals: counts of 2, 0, 0 choose the second cell in the list.
        if (straddling < best)
        {
            best = straddling;
            splitter = static_cast<unsigned>(cell);
        }
    }
    // A single cell needs no plane to separate it, so the node stays a leaf.
    if (cellCount < 2)
        return;

    const unsigned result = SplitNode(node, splitter);
    // Read by index after SplitNode, which appends nodes and may move the array.
    const unsigned front = static_cast<unsigned>(m_nodes[node].m_firstChild);
    // The splitter goes to the side that would otherwise be empty. If all other cells lie behind
    // its plane it becomes the front child's only cell; if all lie in front, or they are mixed, it
    // joins the back. Neither child is ever left without a cell.
    InsertConvexToNode(result == CVisConvex::SPLIT_BACK ? front : front + 1, splitter);
    SplitNodeRecursive(front);
    SplitNodeRecursive(front + 1);
}

unsigned CVisBSP::SplitNode(unsigned node, unsigned splitter)
{
    // A copy, because m_planes can grow and move inside the loop.
    const Vec4 plane = m_planes[splitter];
    // The two children must be created one right after the other: only the front index is stored,
    // and the back child is found as that index plus one.
    const unsigned front = GetNewNode();
    const unsigned back = GetNewNode();

    unsigned result = 0;
    int32_t next = m_nodes[node].m_firstCell;
    while (next >= 0)
    {
        const unsigned cell = static_cast<unsigned>(next);
        // Fetched before the cell is moved, because InsertConvexToNode overwrites its link.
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
            // The front piece keeps the original cell index, so its plane, name and flag stay
            // valid as they are.
            InsertConvexToNode(front, cell);
            InsertConvexToNode(back, m_planes.Count() - 1);
        }
    }

    m_nodes[node].m_firstChild = static_cast<int32_t>(front);
    m_nodes[node].m_plane = plane;
    // Inner nodes hold no cells; all of them, the splitter included, end up in the children.
    m_nodes[node].m_firstCell = -1;
    return result;
}

bool CVisBSP::ActiveOccluder(String name, bool active)
{
    bool matched = false;
    // The search does not stop at the first match, because splitting gives several cells the same
    // name. Before a build there are no flags, so nothing matches and the answer is false.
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
        // Since nearer leaves come first, the ones left out at the limit are the last in view
        // order.
        if (count < MaxWalkLeaves)
            leaves[count++] = node;
        return;
    }
    const unsigned front = static_cast<unsigned>(n.m_firstChild);
    // The child on the eye's side comes first, since nothing behind the plane can cover what is in
    // front of it. With the plane z = 0 and the eye at z = 5, the front child is walked before the
    // back one. A directional tree has its eye far out along its direction, so the same test
    // orders its cells.
    const bool eyeInFront = PlaneDistance(n.m_plane, tree.m_eye) >= 0.0f;
    WalkFrontToBackRecursive(eyeInFront ? front : front + 1, tree, leaves, count);
    WalkFrontToBackRecursive(eyeInFront ? front + 1 : front, tree, leaves, count);
}

template <bool directional>
void CVisBSP::InsertIntoBeamTree(CVisBeamTree& tree) const
{
    if (m_convexes.Count() == 0)
        return;

    // One bit per half-edge, kept on the stack so that concurrent readers share nothing. The set
    // is carried from cell to cell and not cleared between them, unlike in DrawBSPRecursive. The
    // edge flags that come out of GetConvex decide which edges receive a shadow plane in the beam
    // tree.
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
        // The beam tree receives the reversed plane, and flip is worked out against this reversed
        // one, not the stored one.
        const Vec4 p = {-m_planes[cell].x, -m_planes[cell].y, -m_planes[cell].z, -m_planes[cell].w};

        bool flip;
        if constexpr (directional)
        {
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            Vec3 n = {1.0f, 0.0f, 0.0f};
            if (length > 1e-7f)
                n = {p.x / length, p.y / length, p.z / length};
            const float t = n.x * tree.m_direction.x + n.y * tree.m_direction.y + n.z * tree.m_direction.z;
            // Written as a negation so that a NaN is skipped as well.
            if (!(std::fabs(t) > 0.001f)) // edge-on to the light
                continue;
            flip = t < 0.0f;
        }
        else
        {
            // Flipping makes the eye end up on the positive side of the inserted plane. For a
            // stored plane (0, 0, 1, 0) and an eye at z = 5, p is (0, 0, -1, 0) and h is -5, so
            // flip is set and InsertConvex negates p back to (0, 0, 1, 0).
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

// The template body is visible only here, so both variants are instantiated for the callers that
// see just the extern declarations.
template void CVisBSP::InsertIntoBeamTree<false>(CVisBeamTree&) const;
template void CVisBSP::InsertIntoBeamTree<true>(CVisBeamTree&) const;

// --- Debug drawing ---

void CVisBSP::DrawBSP(const CVisBeamTree& tree) const
{
    if (m_convexes.Count() == 0)
        return;
    uint32_t words[CVisHalfEdgeMesh::MaxEdges / 32] = {};
    CBitSet visited(words, m_mesh.m_edges.Count());
    unsigned number = 0;
    DrawBSPRecursive(0, tree, visited, number);
}

void CVisBSP::DrawBSPRecursive(unsigned node, const CVisBeamTree& tree, CBitSet& visited, unsigned& number) const
{
    const SVisBSPNode& n = m_nodes[node];
    if (n.m_firstChild < 0)
    {
        const int32_t cell = n.m_firstCell;
        // The number advances only for cells that are drawn, so inactive ones leave no gaps, and 0
        // to 999 gives at most 1000 cells.
        if (number > MaxDrawnNumber || cell < 0 || static_cast<uint32_t>(cell) >= m_active.Count() ||
            m_active[cell] != 1u)
            return;
        // A fresh visited set: every edge of the cell is drawn as an outer one.
        visited.ClearAll();
        CVisConvex polygon;
        m_mesh.GetConvex(static_cast<unsigned>(cell), polygon, visited);
        DrawConvex(polygon, number);
        ++number;
        return;
    }
    const unsigned front = static_cast<unsigned>(n.m_firstChild);
    // The same order as WalkFrontToBackRecursive, so the numbers shown follow the insertion order.
    const bool eyeInFront = PlaneDistance(n.m_plane, tree.m_eye) >= 0.0f;
    DrawBSPRecursive(eyeInFront ? front : front + 1, tree, visited, number);
    DrawBSPRecursive(eyeInFront ? front + 1 : front, tree, visited, number);
}

void CVisBSP::DrawConvex(const CVisConvex& polygon, unsigned number) const
{
    FillConvex(polygon, 0x88FF8888);
    const unsigned n = polygon.m_vertexCount;
    // The levels add up: at 4 the number, the outline and the corner indices all appear over the
    // fill.
    const int level = VVisShowBSP.GetInt();
    if (level >= 2 && n > 0)
    {
        Vec3 centroid(0.0f, 0.0f, 0.0f);
        for (unsigned i = 0; i < n; ++i)
            centroid = centroid + polygon.m_vertices[i];
        centroid = centroid * (1.0f / static_cast<float>(n));
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(number));
        PrintLabel(centroid, 0xFFFFFFFF, text);
    }
    if (level >= 3 && n > 0)
    {
        UtilVertex* out =
            GLineRender.Lock(2 * n, SG_Overlay1, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
        if (out)
        {
            for (unsigned i = 0; i < n; ++i)
                PutLine(out, polygon.m_vertices[i], polygon.m_vertices[(i + 1) % n], 0xFFFFFFFF);
            GLineRender.Unlock();
        }
    }
    if (level >= 4)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(i));
            PrintLabel(polygon.m_vertices[i], 0xFFFFFF00, text);
        }
    }
}

void CVisBSP::DrawConvex() const
{
    // Taken as unsigned, the default -1 names no cell.
    const unsigned cell = static_cast<unsigned>(VVisShowConvex.GetInt());
    // The unsigned comparison rejects negative settings together with those past the last cell.
    if (cell >= m_mesh.m_cells.Count())
        return;
    uint32_t words[CVisHalfEdgeMesh::MaxEdges / 32] = {};
    CBitSet visited(words, m_mesh.m_edges.Count());
    CVisConvex polygon;
    m_mesh.GetConvex(cell, polygon, visited);
    FillConvex(polygon, 0x8888FF88);
}

void CVisBSP::DrawHalfEdge() const
{
    const uint32_t vertexCount = m_mesh.m_vertices.Count();
    const uint32_t edgeCount = m_mesh.m_edges.Count();
    // Without vertices there is only the null edge, and nowhere to draw it.
    if (vertexCount == 0)
        return;
    constexpr uint32_t colour = 0xFF0000FF;
    // One line per half-edge, so an edge shared by two cells is drawn twice, once in each
    // direction.
    UtilVertex* out =
        GLineRender.Lock(2 * edgeCount, SG_Overlay1, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (out)
    {
        for (uint32_t e = 0; e < edgeCount; ++e)
        {
            const SVisHalfEdge& edge = m_mesh.m_edges[e];
            PutLine(out, m_mesh.m_vertices[edge.m_from], m_mesh.m_vertices[edge.m_to], colour);
        }
        GLineRender.Unlock();
    }
    // The labels after the batch: the font takes its own lock.
    for (uint32_t e = 0; e < edgeCount; ++e)
    {
        const SVisHalfEdge& edge = m_mesh.m_edges[e];
        const Vec3& from = m_mesh.m_vertices[edge.m_from];
        const Vec3& to = m_mesh.m_vertices[edge.m_to];
        char text[64];
        std::snprintf(text, sizeof(text), "e: %d, o: %d, n: %d v: %d %d", static_cast<int>(e),
                      static_cast<int>(edge.m_twin), static_cast<int>(edge.m_next), static_cast<int>(edge.m_from),
                      static_cast<int>(edge.m_to));
        // Placed short of the middle so that twins do not cover each other. On an edge from 0 to
        // 10 one label sits at 4, and its twin, running from 10 to 0, puts its own at 6.
        PrintLabel(from + (to - from) * 0.4f, colour, text);
    }
    if (VVisShowHalfEdge.GetInt() >= 2)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "v: %d", static_cast<int>(v));
            PrintLabel(m_mesh.m_vertices[v], 0xFFFFFFFF, text);
        }
    }
}
