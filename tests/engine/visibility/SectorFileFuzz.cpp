// Fuzz target of the sector file: any bytes are read into a fresh graph
// without a crash or a read past their end. A graph that reads has its
// indices at their positions, its regular sectors first, every intersection
// and link a sector of the graph and every connection from a regular sector;
// it writes a file that reads back the same, and (when small) survives a
// regeneration from its own definitions.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileVirtual.h"
#include "core/files/FileWriterContainer.h"
#include "engine/visibility/SectorFile.h"
#include "engine/visibility/SectorGraph.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
bool InGraph(const CSectorGraph& graph, const CSector* sector)
{
    return sector && sector->m_index < graph.m_blocks.Count() && graph.Sector(sector->m_index) == sector;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckGraph(const CSectorGraph& graph)
{
    Check(graph.m_numSectors >= 1 && graph.m_numSectors <= graph.m_blocks.Count());
    for (uint32_t i = 0; i < graph.m_blocks.Count(); ++i)
    {
        const CSector* sector = graph.Sector(i);
        Check(sector->m_index == i);
        if (i < graph.m_numSectors)
            Check(sector->IsRegular());
        if (!sector->IsRegular())
            continue;
        const CSectorRegular* regular = static_cast<const CSectorRegular*>(sector);
        for (const CSectorIntersection* intersection : regular->m_intersections)
            Check(InGraph(graph, intersection) && !intersection->IsRegular());
        for (const CSector* linked : regular->m_linkedSectors)
            Check(InGraph(graph, linked));
    }
    for (const CSectorConnection* connection : graph.Connections())
        Check(InGraph(graph, connection->m_source) && connection->m_source->IsRegular() &&
              InGraph(graph, connection->m_target));
}

void Store(CVirtualFileStorage& storage, const uint8_t* data, size_t size)
{
    storage.Resize(uint32_t(size));
    if (size)
        std::memcpy(storage.Data(), data, size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CVirtualFileStorage storage;
    Store(storage, data, size);
    CSectorGraph graph;
    {
        CFileReaderContainer reader(new CFileVirtual(storage));
        // Read from the file and from a preloaded block in turn.
        if (size % 2 == 0 && size > 0)
            Check(reader.Preload());
        if (!graph.Deserialize(reader))
            return 0;
    }
    CheckGraph(graph);

    CVirtualFileStorage written;
    {
        CFileWriterContainer writer(new CFileVirtual(written));
        Check(graph.Serialize(writer));
    }
    CSectorGraph again;
    {
        CFileReaderContainer reader(new CFileVirtual(written));
        Check(again.Deserialize(reader));
    }
    CVirtualFileStorage rewritten;
    {
        CFileWriterContainer writer(new CFileVirtual(rewritten));
        Check(again.Serialize(writer));
    }
    Check(rewritten.Count() == written.Count() && std::memcmp(rewritten.Data(), written.Data(), written.Count()) == 0);

    // Intersections are made pair by pair: small graphs only.
    if (graph.m_blocks.Count() > 64)
        return 0;
    TDynArray<CSectorGraph::SSectorDef> defs;
    graph.GetSectorDefs(defs);
    graph.Regeneration(defs);
    CheckGraph(graph);
    return 0;
}
