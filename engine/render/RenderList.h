#pragma once
// SKELETON: replaced by the render-list work (fragments, records, blocks).
// Only what the renderer object needs to build against.

#include "core/math/Matrix.h"
#include "core/messaging/Pipe.h"

#include <cstdint>

struct SFragmentId
{
    uint32_t m_value = 0;
};

class CRenderList
{
public:
    CRenderList() : m_preDrawPipe(65536), m_postDrawPipe(65536) {}
    CRenderList(const CRenderList&) = delete;
    CRenderList& operator=(const CRenderList&) = delete;

    void Reset()
    {
        m_videoRestart = 0;
        m_loadFrame = 0;
        m_reactivated = 0;
        m_preDrawPipe.Reset();
        m_postDrawPipe.Reset();
    }

    CPipe m_preDrawPipe;
    CPipe m_postDrawPipe;

    Matrix m_cameraProj[3] = {};
    Matrix m_cameraViewProj[3] = {};
    Matrix m_cameraShaderProj[3] = {};
    Matrix m_cameraShaderViewProj[3] = {};
    float m_cameraFov = 0.0f;
    Matrix m_weaponProj[3] = {};
    Matrix m_weaponViewProj[3] = {};
    Matrix m_weaponShaderProj[3] = {};
    Matrix m_weaponShaderViewProj[3] = {};
    float m_weaponFov = 0.0f;
    Matrix m_view = {};
    Matrix m_mirrorView = {};
    Matrix m_mirrorProj = {};
    Matrix m_mirrorViewProj = {};
    Matrix m_mirrorShaderProj = {};
    Matrix m_mirrorShaderViewProj = {};

    uint8_t m_lastFrame = 0;
    uint32_t m_videoRestart = 0;
    uint8_t m_weaponInFront = 0;
    float m_nearZ = 0.0f;
    float m_farZ = 0.0f;
    float m_frameTime = 0.0f;
    float m_frameDelta = 0.0f;
    float m_realTime = 0.0f;
    float m_realDelta = 0.0f;
    int32_t m_loadFrame = 0;
    uint8_t m_reactivated = 0;

    uint8_t m_stereo = 0;
    Matrix m_cascadeMatrices[3] = {};
};
