#pragma once
// The per-frame camera state of a drawn frame: six render views with their
// matrices (row-vector convention: a point transforms as v' = v x M), the
// cascade matrices of the directional shadows, the frame's sizes and the
// eyes the passes run for. The render job rebuilds it from the render list it
// draws at the start of every frame; every pass reads it.
//
// Thread-safety: render job only.

#include "core/math/Matrix.h"

#include <cstdint>

class CRenderList;

// Stereo matrix index: centre, left and right eye.
enum EStereoMatrix : uint32_t
{
    ESM_Center = 0,
    ESM_Left = 1,
    ESM_Right = 2,
    ESM_Count = 3,
};

// The eye a view is drawn for: 0, and 1 for the second eye of a stereo frame.
enum EStereoEye : uint32_t
{
    ESE_Left = 0,
    ESE_Right = 1,
};

enum ERenderView : uint32_t
{
    ERV_Camera = 0,
    ERV_CameraDecals = 1,
    ERV_Screen = 2,
    ERV_Weapon = 3,
    ERV_WeaponDecals = 4,
    ERV_Mirror = 5,
    ERV_Count = 6,
};

// One view: its transforms per stereo matrix index, and the forms shaders
// receive through the global constant buffer.
struct SRenderView
{
    Matrix m_viewProj[ESM_Count];
    Matrix m_proj[ESM_Count];
    Matrix m_invProj[ESM_Count];
    Matrix m_invViewProj[ESM_Count];
    Matrix m_shaderViewProj[ESM_Count];
    Matrix m_shaderProj[ESM_Count];
    Matrix m_view;    // world to camera
    Matrix m_invView; // row 3 holds the camera position
};

class CFrameState
{
public:
    // The six views from the list's camera, weapon and mirror blocks, then
    // the inverses (a singular matrix inverts to the identity).
    void UpdateRenderView(const CRenderList& list);
    // Camera view space to each cascade's texture space.
    void UpdateCSMMatrices(const CRenderList& list);
    // A sphere around the camera holding the near plane at nearDistance,
    // for stereo matrices 0 and 1.
    void UpdateCameraSphereRadius(float nearDistance);

    SRenderView m_views[ERV_Count];
    Matrix m_cascadeMatrices[3];
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
    uint32_t m_renderWidth = 0;
    uint32_t m_renderHeight = 0;
    uint32_t m_safeX = 0;
    uint32_t m_safeY = 0;
    uint32_t m_safeWidth = 0;
    uint32_t m_safeHeight = 0;
    float m_cameraSphereRadius[2] = {};
    uint32_t m_firstEye = 0;
    uint32_t m_endEye = 1;
    float m_mipLodBias = 0.0f;
    uint8_t m_weaponInFront = 0;
    uint32_t m_vuriviruMarker = 0;
    // Set by the sun-shaft pass when it drew into RT_Lighting for the eye;
    // read by post-processing.
    uint8_t m_sunShaftsDrawn = 0;
};
