#pragma once
// The render list's records that the world's entities write and the
// renderer reads: rain boxes, fog volumes and lights (the Vuriviru groups
// are VuriviruGroups.h, the flares' FlareRecords.h).

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/render/VuriviruGroups.h"

#include <cstdint>

// A rain box as its entity gathers it: the unit box [-1, 1] mapped to the
// world (m_box), the entity's world matrix, the camera's distance to the box
// (0 inside; its two textures stream at it), the splash and fall textures'
// render ids (0: none), the fall's and splash's look and the half extents.
struct CRainBoxObject
{
    Matrix m_box = Matrix::Identity();
    Matrix m_world = Matrix::Identity();
    float m_distance = 0.0f;
    uint16_t m_textures[2] = {}; // splash, fall
    float m_splashIntensity = 0.0f;
    float m_fallIntensity = 0.0f;
    float m_fallSpeed = 0.0f;
    float m_falloffSize = 0.0f;
    Vec2 m_fallTextureTile = {0.0f, 0.0f};
    Vec2 m_splashTextureTile = {0.0f, 0.0f};
    Vec3 m_size = {0.0f, 0.0f, 0.0f};
    bool m_cameraInside = false; // within 0.6 of the box
};

// A fog volume as its entity gathers it: a box of local fog, from -scale to
// +scale in the frame of the world matrix.
struct CFogVolumeObject
{
    Matrix m_world = Matrix::Identity();
    Vec3 m_scale = {1.0f, 1.0f, 1.0f}; // half extents
    Vec3 m_color = {1.0f, 1.0f, 1.0f};
    float m_density = 0.0f;
    float m_maxVal = 0.0f; // largest fog amount
    float m_heightFogStart = 0.0f;
    bool m_heightFogEnabled = false;
};

// A light as the visible-light gather writes it (one per visible light).
struct CLightObject
{
    Vec4 m_position = {0.0f, 0.0f, 0.0f, 0.0f}; // world position, w 0
    Box m_bounds = Box::Empty();                // world box of the light volume
    float m_screenArea = 1.0f;                  // of the box's screen rectangle, clip-space units
    uint32_t m_type = 0;                        // 0 point, 1 spot, 2 tube, 3 angle tube
    float m_range = 0.0f;
    float m_innerRange = 0.0f;
    Vec4 m_color = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_subtypeColor = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_intensity = 0.0f; // negative for negative lights
    float m_specularIntensity = 0.0f;
    float m_subtypeParam = 0.0f;
    uint32_t m_subtype = 0;      // 0 none, 1 wraparound, 2 hemispherical, 3 bidirectional
    uint32_t m_negativeMode = 0; // 1 modulator
    uint8_t m_castsShadow = 0;
    uint8_t m_pointUsesSpotShadow = 0;
    float m_shadowQuality = 0.0f;
    uint16_t m_projectorTexture = 0;   // texture-object id; 0 none
    Vec3 m_axisX = {1.0f, 0.0f, 0.0f}; // rows of the world rotation; Y the spot direction and tube axis
    Vec3 m_axisY = {0.0f, 1.0f, 0.0f};
    Vec3 m_axisZ = {0.0f, 0.0f, 1.0f};
    float m_innerAngle = 0.0f; // cone half-angles, radians
    float m_outerAngle = 0.0f;
    float m_tubeHalfLength = 0.0f;
    uint8_t m_clipBoxEnabled = 0;
    float m_clipBoxFalloff = 0.0f;
    Vec3 m_clipBoxOffset = {0.0f, 0.0f, 0.0f};
    Vec3 m_clipBoxSize = {0.0f, 0.0f, 0.0f};
    Vec3 m_clipBoxAngles = {0.0f, 0.0f, 0.0f};
    uint32_t m_shadowFirstFragment = 0; // the light's shadow casters in sort group 44
    uint32_t m_shadowFragmentCount = 0;
    Matrix m_shadowMatrix = Matrix::Identity();         // view space to shadow-map coordinates
    Matrix m_shadowViewProjection = Matrix::Identity(); // world to shadow clip space
    Matrix m_shadowView = Matrix::Identity();           // world to the spot shadow's view
    uint32_t m_shadowFaceHits = 0;                      // point shadows: cube faces that hold a caster
    float m_shadowIntensity = 0.0f;
    uint32_t m_shadowMapWidth = 0;
    uint32_t m_shadowMapHeight = 0;
};
