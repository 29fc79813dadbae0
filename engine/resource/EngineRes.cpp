/*
 * Turns the reference count's edges into work on the dependency list. The 0 to 1 step of a
 * registered resource references each entry again, and the 1 to 0 step releases each entry, which
 * can cascade when an entry reaches 0 itself. Reloading and statistics leave the count alone.
 */
#include "engine/resource/EngineRes.h"

#include "core/log/Log.h"
#include "core/system/Atomic.h"

CEngineRes::CEngineRes(const CPath& path)
    : m_path(path)
{
    QZSys::AtomicExchange32(&m_refCount, 0);
}

CEngineRes::~CEngineRes() = default;

int CEngineRes::AddRef(bool registered, unsigned int)
{
    const int32_t before = QZSys::AtomicIncrement32(&m_refCount);
    if (before == 0 && registered)
    {
        for (CEngineRes* dependency : m_dependencies)
            dependency->AddRef(true, 0);
    }
    return before + 1;
}

int CEngineRes::RemoveRef(unsigned int)
{
    // The atomic step returns the old value, so 1 gives 0 here and this caller alone does the
    // release.
    const int32_t count = QZSys::AtomicDecrement32(&m_refCount) - 1;
    if (count == 0)
    {
        for (CEngineRes* dependency : m_dependencies)
            dependency->RemoveRef(0);
        // Emptied so that a later last release cannot give the same references back twice.
        m_dependencies = Dependencies();
    }
    return count;
}

void CEngineRes::Reload()
{
    // The base check answers true, so a type that does not override it rebuilds on every call.
    if (!CheckTimeStamp())
        return;
    Destroy();
    Create();
}

void CEngineRes::GetStats(CResStats& stats)
{
    stats.name = m_path.AsString();
    stats.memory = 0;
    stats.references = GetRefCount();
    stats.scriptReferences = m_scriptRefCount;
    stats.dependencies = static_cast<int32_t>(m_dependencies.Count());
}

void CEngineRes::LogStats() { PrintStatsLine(nullptr, m_dependencies.Capacity() * 4); }

void CEngineRes::PrintStatsLine(const char* state, uint32_t memory) const
{
    // The path is padded with blanks to column 90.
    const String path = m_path.AsString();
    // A 30-character path gets 60 blanks; from 90 on the width stays 0, since printf takes a
    // negative one as left-justify.
    const int padding = path.Length() < 90 ? 90 - path.Length() : 0;
    if (state)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "%s%*s ref#:%4d dep:%4d %s internal mem usage=%9u\n", path.c_str(),
                          padding, "", GetRefCount(), static_cast<int>(m_dependencies.Count()), state, memory);
    }
    else
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "%s%*s ref#:%4d dep:%4d internal mem usage=%9u\n", path.c_str(), padding,
                          "", GetRefCount(), static_cast<int>(m_dependencies.Count()), memory);
    }
}
