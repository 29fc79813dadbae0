#include "engine/world/WorldFoliage.h"

#include "core/log/StandInCalls.h"

bool CWorldFoliageNone::Load(const String& levelName)
{
    GStandInCalls.Record("CFoliageManager::Load");
    m_levelName = levelName;
    return false;
}

void CWorldFoliageNone::Reset()
{
    GStandInCalls.Record("CFoliageManager::Reset");
    m_levelName = String();
}

void CWorldFoliageNone::SetPlayerPosition(const Vec3& position)
{
    m_playerPosition = position;
    ++m_playerPositionSets;
}

CWorldFoliageNone GWorldFoliageNone;
constinit TInstalledService<IWorldFoliage> GWorldFoliage{GWorldFoliageNone};
