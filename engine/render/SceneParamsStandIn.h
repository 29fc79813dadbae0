#pragma once
// Stand-in for the scene parameters and the particle lights until their own
// work lands: what start-up, the frame and shutdown call, under the real
// names. Gathering the scene parameters sends the material buffer table when
// it changed; nothing else happens.

#include "engine/resource/MaterialBuffers.h"

// The scene's parameter block: 14 floats.
struct CSceneParamBlock
{
    float m_values[14] = {};
};

class CSceneParams
{
public:
    void Tick() {}
    void GatherRenderList(bool) const { GMaterialBufferManager.Upload(false); }
    void Shutdown() {}
    void ParamsSetOverlay(const CSceneParamBlock&) { m_overlay = true; }
    void ParamsUnsetOverlay() { m_overlay = false; }
    const CSceneParamBlock& GetCurrentParams() const { return m_params; }
    bool HasOverlay() const { return m_overlay; }

private:
    CSceneParamBlock m_params;
    bool m_overlay = false;
};

inline CSceneParams GSceneParams;

class CParticleLightManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};
