// Placeholder bodies until the manager is written: the process-wide manager
// owning an area and its debug renderer.
#include "src/pathlib/PathfindManager.h"

#include "src/pathlib/NavigationRenderers.h"

PathLib::CPathfindManager GPathfindManager;

namespace PathLib
{
CPathfindManager::CCreatureCollisions::CCreatureCollisions() { GPathfindManager.m_creatureCollisions = this; }
CPathfindManager::CCreatureCollisions::~CCreatureCollisions() { GPathfindManager.m_creatureCollisions = nullptr; }

CPathfindManager::CPathfindManager()
    : m_area(new CAreaDescription)
{
}

CPathfindManager::~CPathfindManager()
{
    delete m_area;
    delete m_renderer;
}

void CPathfindManager::InitializeRenderer(CSpawnRenderer& spawner)
{
    delete m_renderer;
    m_renderer = spawner.SpawnRenderer(m_area, &m_area->GetNavmesh());
}

void CPathfindManager::Render()
{
    if (m_renderer)
        m_renderer->Render();
}

int CPathfindManager::SpawnOccluderFromPoints(bool, const Vec2*, unsigned, float, float, unsigned) { return -1; }
} // namespace PathLib
