#pragma once
// Stand-in for the scene parameters and the particle lights until their own
// work lands: what start-up, the frame and shutdown call, under the real
// names. Gathering the scene parameters sends the material buffer table when
// it changed; nothing else happens.

#include "core/math/Vector.h"
#include "engine/resource/MaterialBuffers.h"

// The scene's parameter block: 14 floats.
struct CSceneParamBlock
{
    float m_values[14] = {};
};

// Depth of field of the post-processing; level defaults.
struct SDOFParams
{
    bool m_enabled = false;
    float m_farBlurStart = 10.0f;
    float m_farBlurEnd = 20.0f;
    float m_nearBlurStart = 1.0f;
    float m_nearBlurEnd = 0.0f;
    float m_blurRadius = 1.0f;
};

// Radial blur of the post-processing around a screen position (0..1).
struct CRadialBlurParams
{
    bool m_enabled = false;
    float m_strength = 0.001f;
    float m_alpha = 1.0f;
    Vec2 m_position = {0.5f, 0.5f};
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
