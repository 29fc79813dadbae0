// The graph block of the ".waypoints" file: u16 node count N, u16 link count
// L, N node records (u32 flags, three f32 for the position, u8 link count k,
// k u16 link indices in list order), L link records (u32 flags, f32 cost,
// u16 node A, u16 node B), u32 change counter; little-endian, no padding.
// Only static elements are stored; ids become indices, colours, marks, path
// markings and the painted state start afresh, costs are taken as stored
// (a cost must be finite and 0 or more).
//
// The file comes with levels and mods, so the reader trusts nothing in it:
// the counts must fit the bytes left, every index must lie below its
// block's count, and the records must describe a graph whose links join two
// different nodes and are listed by their first node (a one-sided link by
// that node only). A refused block is logged and leaves the graph without
// static elements. The writer refuses, before writing anything, a graph that
// the block's 16-bit and 8-bit counts cannot hold or that the reader would
// refuse.
#include "src/pathlib/NavigationGraph.h"

#include "core/files/File.h"
#include "core/log/Log.h"
#include "src/pathlib/FileValues.h"

#include <cmath>
#include <cstdint>

namespace PathLib
{
namespace
{
// The smallest records: a node without links, a link, the change counter.
constexpr uint32_t GraphFileNodeRecordSize = 4 + 12 + 1;
constexpr uint32_t GraphFileLinkRecordSize = 4 + 4 + 2 + 2;
constexpr uint32_t GraphFileCounterSize = 4;
constexpr uint32_t GraphFileMaxCount = 0xFFFF;
constexpr uint32_t GraphFileMaxNodeLinks = 0xFF;

static_assert(sizeof(Vec3) == 12, "a position is three f32, the file's record");

void GraphFileLogUnsoundLinks(uint32_t graphIndex)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "Waypoint graph %u: a link has lost an end, joins a node to itself or is not listed by its "
                      "first node, or a node lists a link it is not an end of\n",
                      graphIndex);
}

// Drops the static elements, as a refused block leaves the graph.
void GraphFileDropStatic(CNavigationGraph& graph)
{
    graph.ClearNodeFinder();
    graph.m_dirtyNodes.Clear();
    graph.m_nodes.Clear();
    graph.m_links.Clear();
}
} // namespace

bool CNavigationGraph::Load(IFile& file)
{
    GraphFileDropStatic(*this);
    m_painted = false;

    uint16_t nodeCount = 0;
    uint16_t linkCount = 0;
    if (!ReadFileValue(file, nodeCount) || !ReadFileValue(file, linkCount))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoint graph %u is truncated in its counts\n", m_graphIndex);
        return false;
    }
    const int64_t left = int64_t(file.GetSize()) - file.GetPosition();
    const int64_t needed = int64_t(nodeCount) * GraphFileNodeRecordSize + int64_t(linkCount) * GraphFileLinkRecordSize +
                           GraphFileCounterSize;
    if (left < needed)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Waypoint graph %u: %u nodes and %u links do not fit the %lld bytes left\n", m_graphIndex,
                          unsigned(nodeCount), unsigned(linkCount), static_cast<long long>(left));
        return false;
    }

    // Both arrays are sized before any record is read: records point into them.
    ReserveNodes(nodeCount);
    ReserveLinks(linkCount);
    for (uint32_t j = 0; j < nodeCount; ++j)
        m_nodes.PushBack(CPathNode(j, Vec3(0.0f, 0.0f, 0.0f), 0));
    for (uint32_t k = 0; k < linkCount; ++k)
        m_links.PushBack(CPathLink(k, 0, nullptr, nullptr));

    bool ok = true;
    for (uint32_t j = 0; ok && j < nodeCount; ++j)
    {
        CPathNode& node = m_nodes[j];
        uint8_t count = 0;
        ok = node.CGraphElement::Load(file) && ReadFileValue(file, node.m_position) && ReadFileValue(file, count);
        node.m_links.Reserve(count);
        for (uint32_t i = 0; ok && i < count; ++i)
        {
            uint16_t index = 0;
            ok = ReadFileValue(file, index);
            if (ok && index >= linkCount)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoint graph %u: node %u lists link %u of %u\n",
                                  m_graphIndex, j, unsigned(index), unsigned(linkCount));
                GraphFileDropStatic(*this);
                return false;
            }
            if (ok)
                node.m_links.PushBack(&m_links[index]);
        }
    }
    for (uint32_t k = 0; ok && k < linkCount; ++k)
    {
        CPathLink& link = m_links[k];
        uint16_t a = 0;
        uint16_t b = 0;
        ok = link.CGraphElement::Load(file) && ReadFileValue(file, link.m_cost) && ReadFileValue(file, a) &&
             ReadFileValue(file, b);
        if (ok && (a >= nodeCount || b >= nodeCount))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoint graph %u: link %u joins nodes %u and %u of %u\n",
                              m_graphIndex, k, unsigned(a), unsigned(b), unsigned(nodeCount));
            GraphFileDropStatic(*this);
            return false;
        }
        // A negative cost makes a loop over which every search lowers its
        // costs for ever; an infinite or undefined one orders nothing.
        if (ok && !(std::isfinite(link.m_cost) && link.m_cost >= 0.0f))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "Waypoint graph %u: link %u costs %g, where a cost is finite and 0 or more\n",
                              m_graphIndex, k, double(link.m_cost));
            GraphFileDropStatic(*this);
            return false;
        }
        if (ok)
        {
            link.m_nodeA = &m_nodes[a];
            link.m_nodeB = &m_nodes[b];
        }
    }
    if (!ok || !ReadFileValue(file, m_changeCounter))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoint graph %u is truncated\n", m_graphIndex);
        GraphFileDropStatic(*this);
        return false;
    }
    if (!StaticLinksAreSound())
    {
        GraphFileLogUnsoundLinks(m_graphIndex);
        GraphFileDropStatic(*this);
        return false;
    }
    ComputeNodeFinder();
    return true;
}

bool CNavigationGraph::Save(IFile& file) const
{
    if (m_nodes.Count() > GraphFileMaxCount || m_links.Count() > GraphFileMaxCount)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Waypoint graph %u: %u nodes and %u links do not fit the file's counts of at most %u\n",
                          m_graphIndex, m_nodes.Count(), m_links.Count(), GraphFileMaxCount);
        return false;
    }
    for (const CPathNode& node : m_nodes)
    {
        if (node.m_links.Count() > GraphFileMaxNodeLinks)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "Waypoint graph %u: node %u has %u links, the file holds at most %u\n", m_graphIndex,
                              node.m_id, node.m_links.Count(), GraphFileMaxNodeLinks);
            return false;
        }
    }
    // What the reader would refuse is not written.
    if (!StaticLinksAreSound())
    {
        GraphFileLogUnsoundLinks(m_graphIndex);
        return false;
    }

    bool ok = WriteFileValue(file, uint16_t(m_nodes.Count())) && WriteFileValue(file, uint16_t(m_links.Count()));
    for (const CPathNode& node : m_nodes)
    {
        ok = ok && node.CGraphElement::Save(file) && WriteFileValue(file, node.m_position) &&
             WriteFileValue(file, uint8_t(node.m_links.Count()));
        for (const CPathLink* link : node.m_links)
            ok = ok && WriteFileValue(file, uint16_t(link->m_id));
    }
    for (const CPathLink& link : m_links)
        ok = ok && link.CGraphElement::Save(file) && WriteFileValue(file, link.m_cost) &&
             WriteFileValue(file, uint16_t(link.m_nodeA->m_id)) && WriteFileValue(file, uint16_t(link.m_nodeB->m_id));
    ok = ok && WriteFileValue(file, m_changeCounter);
    if (!ok)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Waypoint graph %u could not be written whole\n", m_graphIndex);
    return ok;
}

} // namespace PathLib
