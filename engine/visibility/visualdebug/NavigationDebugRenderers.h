#pragma once
// The navigation debug renderers' engine side: they draw what the
// navigation library's renderers prepare through the line renderer
// (GLineRender) and label nodes through the font renderer (GFontRender).
// CSpawnMothRenderer gives the path-finding manager the set for an area.
//
// Every batch is one Lock of sort group 27, no texture, no matrix, blend
// state 8, alpha threshold 0 and no clip box; a batch the frame's stream
// cannot take draws nothing.
//
// Threads: main thread only, once per frame.

#include "src/pathlib/NavigationRenderers.h"
#include "src/pathlib/PathfindManager.h"

// One graph: its line lists in their colours, then its node labels.
class CMothGraphRenderer : public PathLib::CGraphRenderer
{
public:
    explicit CMothGraphRenderer(PathLib::CAreaDescription* area)
        : PathLib::CGraphRenderer(area)
    {
    }
    void RenderGraph() override;
};

// The mesh: translucent triangles with white edges, 0.1 above the mesh.
class CMothNavmeshRenderer : public PathLib::CNavmeshRenderer
{
public:
    explicit CMothNavmeshRenderer(PathLib::CNavmesh* navmesh)
        : PathLib::CNavmeshRenderer(navmesh)
    {
    }
    void Render() override;
};

// One convex occluder: translucent walls with a top, and its corner points.
class CMothOccludersRenderer : public PathLib::COccludersRenderer
{
public:
    explicit CMothOccludersRenderer(PathLib::CPathfindManager* manager)
        : PathLib::COccludersRenderer(manager)
    {
    }
    void RenderOccluder(const TDynArray<Vec2>& corners, float minZ, float maxZ, bool persistant) override;
};

class CSpawnMothRenderer : public PathLib::CPathfindManager::CSpawnRenderer
{
public:
    // The three engine renderers for the area, its mesh and GPathfindManager,
    // with every switch off.
    PathLib::CAreaRenderer* SpawnRenderer(PathLib::CAreaDescription* area, PathLib::CNavmesh* navmesh) override;
};
