/*
 * Ties render-side data to the reference count and keeps it in step when the resource is rebuilt.
 */
#include "engine/resource/RenderingRes.h"

CRenderingRes::CRenderingRes(const CPath& path)
    : CEngineRes(path)
{
}

int CRenderingRes::AddRef(bool registered, unsigned int owner)
{
    const int count = CEngineRes::AddRef(registered, owner);
    // Only the count returned by the base decides, so later references skip the load.
    if (count == 1)
    {
        GPULoad();
        m_gpuLoaded = true;
    }
    return count;
}

int CRenderingRes::RemoveRef(unsigned int owner)
{
    const int count = CEngineRes::RemoveRef(owner);
    if (count == 0)
    {
        // Cleared first, so the flag already reads false while GPUUnload runs.
        m_gpuLoaded = false;
        GPUUnload();
    }
    return count;
}

void CRenderingRes::Reload()
{
    if (!CheckTimeStamp())
        return;
    // The flag is left alone here, so the second test below still knows to load again.
    if (m_gpuLoaded)
        GPUUnload();
    Destroy();
    Create();
    if (m_gpuLoaded)
        GPULoad();
}

void CRenderingRes::Load()
{
    Create();
    if (m_gpuLoaded)
        GPULoad();
}

void CRenderingRes::Unload()
{
    if (m_gpuLoaded)
        GPUUnload();
    Destroy();
}

void CRenderingRes::LogStats()
{
    PrintStatsLine(m_gpuLoaded ? "loaded  " : "unloaded", GetDependencies().Capacity() * 4);
}

void CRenderingRes::GetStats(CResStats& stats)
{
    CEngineRes::GetStats(stats);
    stats.loaded = m_renderObjectIndex != 0;
}
