#pragma once
// CRenderingRes: the base of resources that own render-side data (textures,
// shaders, geometry). The first reference loads that data (GPULoad) and the
// last one unloads it (GPUUnload); the GPU-loaded flag is true in between.
// The render object index is the slot of the resource's render-side object in
// the renderer's tables, 0 while it has none; the renderer writes it.
//
// Thread safety: as CEngineRes. Only the caller that holds a 0 to 1 or 1 to 0
// transition runs GPULoad or GPUUnload; no lock is held while they run.

#include "engine/resource/EngineRes.h"

#include <cstdint>

class CRenderingRes : public CEngineRes
{
public:
    explicit CRenderingRes(const CPath& path);

    int AddRef(bool registered, unsigned int owner) override;
    int RemoveRef(unsigned int owner) override;
    // Rebuilds in place when the source changed, unloading and loading the
    // render-side data around it when it is loaded; the flag stays.
    void Reload() override;
    void LogStats() override;
    // The base's, and loaded when a render object exists.
    void GetStats(CResStats& stats) override;

    // Creates the render-side data; discards it.
    virtual void GPULoad() {}
    virtual void GPUUnload() {}

    // Create, then GPULoad when GPU-loaded. Counts and flag untouched.
    void Load();
    // GPUUnload when GPU-loaded, then Destroy. Counts and flag untouched.
    void Unload();

    uint16_t GetRenderObjectIndex() const { return m_renderObjectIndex; }
    void SetRenderObjectIndex(uint16_t index) { m_renderObjectIndex = index; }
    bool IsGPULoaded() const { return m_gpuLoaded; }

private:
    uint16_t m_renderObjectIndex = 0;
    bool m_gpuLoaded = false;
};
