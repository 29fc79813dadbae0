#pragma once
// CSectorManager: owner of the level's sector graph, reached through the one
// global GSectorManager. It loads the graph from the map's sector file and
// saves it back, keeps the sector that holds the camera and the set of
// sectors visible from there, and answers the visibility grids: the sector of
// an object, and whether a sector is visible this frame.
//
// Failure: Load and Save answer false and log; a sector file that cannot be
// read whole leaves the graph with the global sector alone.
//
// Threads: main thread only. The visibility jobs read the visible set and
// the graph's boxes on job threads, so every writer of that state (Load,
// Reset, Regeneration, UpdateCameraPosition) first waits for the visibility
// job group.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "engine/visibility/SectorGraph.h"

#include <cstdint>

class CRenderScene;

class CSectorManager
{
public:
    CSectorManager() = default;
    // The graph is deleted by Shutdown, not here.
    ~CSectorManager() = default;
    CSectorManager(const CSectorManager&) = delete;
    CSectorManager& operator=(const CSectorManager&) = delete;

    // --- Life ---
    // A graph holding only the global sector, which holds the camera.
    void Initialize();
    // Deletes the graph.
    void Shutdown();
    // Forgets the map: a new graph with only the global sector.
    void Reset();

    // --- Sector file ---
    // Reads mapName + ".sec". A missing file keeps the map name (a later Save
    // writes a new file); a damaged one resets the manager. False on either.
    bool Load(const String& mapName);
    // Writes the graph to the map's sector file; false without a map name or
    // when the file cannot be written.
    bool Save();

    // --- Camera and visible set ---
    // The first regular sector holding eye becomes the camera sector (kept
    // while "v_lock" is set); it and the sectors it links are visible. Outside
    // every sector everything is visible.
    void UpdateCameraPosition(const Vec3& eye);
    // Without a graph every object is in the global sector, which is visible.
    bool IsSectorVisible(uint16_t sector) const
    {
        if (!m_graph)
            return sector == 0;
        return sector < m_visibleSectors.GetBitCount() && m_visibleSectors.GetIndex(sector);
    }

    // --- Objects of the visibility grids ---
    uint16_t InsertObject(const Box& box) const { return m_graph ? m_graph->InsertObject(box) : 0; }
    // sector while its box still wholly holds box, else InsertObject(box).
    uint16_t UpdateObject(const Box& box, uint16_t sector) const
    {
        return m_graph ? m_graph->UpdateObject(box, sector) : 0;
    }
    // Sectors keep no object lists: nothing to do.
    uint16_t RemoveObject(uint16_t) const { return 0xFFFF; }

    // --- Editing ---
    void GetSectorDefs(TDynArray<CSectorGraph::SSectorDef>& out) const;
    // Rebuilds the graph from defs and gives every object of the render scene
    // its sector again; no camera sector until the next camera update.
    void Regeneration(const TDynArray<CSectorGraph::SSectorDef>& defs);
    // The graph's debug drawing ("v_show_sector").
    void DebugRender() const;

    CSectorGraph* m_graph = nullptr; // owned
    CSector* m_cameraSector = nullptr;
    CBitSet m_visibleSectors; // bit i: the sector with index i
    String m_mapName;
    // The render scene whose objects Regeneration re-sectors; not owned, null
    // for none. The world sets its own.
    CRenderScene* m_renderScene = nullptr;

private:
    // A fresh graph with the global sector alone, holding the camera.
    void MakeEmptyGraph();
    // Sizes the visible set to the graph's sectors, every bit clear.
    void ClearVisibleSectors();
};

extern CSectorManager GSectorManager;
