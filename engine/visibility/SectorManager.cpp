/*
 * Owns the current sector graph, ties it to a map's sector file and turns the camera position into
 * a set of visible sectors. Load, Reset and Regeneration replace or rebuild the graph, and
 * UpdateCameraPosition then marks the camera's sector and its links in m_visibleSectors, one bit
 * per block index. The camera pointer and the bits refer to the graph, so they change along with
 * it, after the visibility jobs have finished.
 */
#include "engine/visibility/SectorManager.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/visibility/RenderScene.h"
#include "engine/visibility/SectorFile.h"

extern CVar VVisLock;

CSectorManager GSectorManager;

namespace
{
// The visibility jobs read the visible set and the sectors' boxes: nothing
// may change them while those jobs run.
void WaitForVisibilityJobs() { GJobSystem.WaitActive(JOB_GROUP_VISIBILITY); }
} // namespace

// Does not wait for the visibility jobs itself; Reset does so before calling it. The camera
// pointer is replaced at once because it pointed into the deleted graph.
void CSectorManager::MakeEmptyGraph()
{
    delete m_graph;
    m_graph = new CSectorGraph();
    m_cameraSector = m_graph->GetGlobalSector();
    // The camera's sector is visible until the first camera update, so a
    // level without sectors shows everything from its first frame.
    m_visibleSectors.Reserve(1);
    m_visibleSectors.ClearAll();
    m_visibleSectors.SetIndex(0);
}

void CSectorManager::ClearVisibleSectors()
{
    m_visibleSectors.Reserve(m_graph ? m_graph->m_blocks.Count() : 1);
    m_visibleSectors.ClearAll();
}

void CSectorManager::Initialize() { MakeEmptyGraph(); }

void CSectorManager::Shutdown()
{
    WaitForVisibilityJobs();
    delete m_graph;
    m_graph = nullptr;
    m_cameraSector = nullptr;
    m_visibleSectors.Reset();
}

// Clearing the map name makes Save refuse until the next Load.
void CSectorManager::Reset()
{
    WaitForVisibilityJobs();
    m_mapName = String();
    MakeEmptyGraph();
}

bool CSectorManager::Load(const String& mapName)
{
    Reset();
    m_mapName = mapName;
    const String path = mapName + SECTOR_FILE_EXTENSION;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Loading sector graph %s\n", path.c_str());

    auto reader = GFileSystem.OpenFileForRead(path, true);
    if (!reader->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sector file '%s' is missing!\n", path.c_str());
        // The map name stays set with an empty graph, so a later Save can create the file.
        return false;
    }
    if (!m_graph->Deserialize(*reader))
    {
        // Drops the partly read graph and the map name too, so Save cannot overwrite the file that
        // failed to load.
        Reset();
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sector graph '%s' load error!\n", path.c_str());
        return false;
    }
    m_visibleSectors.Reserve(m_graph->m_blocks.Count());
    return true;
}

bool CSectorManager::Save()
{
    if (m_mapName.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save sectors: empty filename!\n");
        return false;
    }
    const String path = m_mapName + SECTOR_FILE_EXTENSION;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Saving sector graph %s\n", path.c_str());

    auto writer = GFileSystem.OpenFileForWrite(path);
    if (!m_graph || !writer->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save sector file '%s'!\n", path.c_str());
        return false;
    }
    const bool written = m_graph->Serialize(*writer);
    // A close that fails may have lost buffered bytes: the file is not saved.
    const bool closed = writer->GetFile()->Close();
    if (!written || !closed)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sector graph '%s' save error!\n", path.c_str());
    return written && closed;
}

void CSectorManager::UpdateCameraPosition(const Vec3& eye)
{
    if (!m_graph)
        return;
    WaitForVisibilityJobs();
    // While the lock is on, the last camera sector stays in use. After Regeneration that is null,
    // which shows everything.
    if (VVisLock.GetInt() == 0)
        m_cameraSector = m_graph->FindSectorByPos(eye);

    const uint32_t count = m_visibleSectors.GetBitCount();
    auto show = [&](const CSector* sector)
    {
        if (sector->m_index < count)
            m_visibleSectors.SetIndex(sector->m_index);
    };
    // A camera in sector 2 with links to 3 and 5 sets bits 2, 3 and 5; outside all sectors nothing
    // can be ruled out, so each bit is set.
    if (m_cameraSector)
    {
        m_visibleSectors.ClearAll();
        show(m_cameraSector);
        for (const CSector* linked : m_cameraSector->AsRegular()->m_linkedSectors)
            show(linked);
    }
    else
    {
        m_visibleSectors.SetAll();
    }

    for (uint32_t i = 0; i < count && i < m_graph->m_blocks.Count(); ++i)
    {
        CSector* sector = m_graph->Sector(i);
        sector->m_sectorFlags = 0;
        if (m_visibleSectors.GetIndex(i))
            sector->m_sectorFlags |= CSector::FLAG_VISIBLE;
        if (sector == m_cameraSector)
            sector->m_sectorFlags |= CSector::FLAG_CURRENT;
    }
}

void CSectorManager::GetSectorDefs(TDynArray<CSectorGraph::SSectorDef>& out) const
{
    if (m_graph)
        m_graph->GetSectorDefs(out);
}

void CSectorManager::Regeneration(const TDynArray<CSectorGraph::SSectorDef>& defs)
{
    if (!m_graph)
        return;
    WaitForVisibilityJobs();
    m_graph->Regeneration(defs);
    // Comes after the rebuild because the bit count follows the new number of blocks.
    ClearVisibleSectors();
    if (m_renderScene)
        m_renderScene->UpdateSectors();
    // The old camera sector may have been deleted; the next camera update looks it up again.
    m_cameraSector = nullptr;
}

void CSectorManager::DebugRender() const
{
    if (m_graph)
        m_graph->DebugRender();
}
