// Listing and counting the saves: the listing stands in over an empty
// folder until saving is built; the counts and ForceCountSaves are the
// save system's own.
#include "engine/save/SaveSystem.h"

#include "core/system/Mutex.h"

void CSaveSystem::GetSaves(TDynArray<CSave>& list, bool, ECountSavesType type)
{
    CMutex::CScopedLock lock(&m_saveDataDirMutex);
    ++m_listings;
    m_lastListingType = type;
    list.Clear();
    m_saveCount = 0;
    m_saveCountPlus = 0;
}

int CSaveSystem::CountSaves(bool kind)
{
    if (m_saveCount == -1 || m_saveCountPlus == -1)
    {
        TDynArray<CSave> list;
        GetSaves(list, kind, eCountSavesOnly);
    }
    return kind ? m_saveCountPlus : m_saveCount;
}

int CSaveSystem::ForceCountSaves(bool kind)
{
    TDynArray<CSave> list;
    GetSaves(list, kind, eCountSavesWithShots);
    return kind ? m_saveCountPlus : m_saveCount;
}
