/*
 * Stands in for installed foliage: Load and SetPlayerPosition only record what they are given, and
 * Load returns false because it reads no file.
 */
#include "engine/world/WorldFoliage.h"

bool CWorldFoliageNone::Load(const String& levelName)
{
    m_levelName = levelName;
    return false;
}

void CWorldFoliageNone::Reset() { m_levelName = String(); }

void CWorldFoliageNone::SetPlayerPosition(const Vec3& position)
{
    m_playerPosition = position;
    ++m_playerPositionSets;
}

CWorldFoliageNone GWorldFoliageNone;
constinit TInstalledService<IWorldFoliage> GWorldFoliage{GWorldFoliageNone};
