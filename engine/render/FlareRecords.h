#pragma once
// The render-list records of flares and lens flares. The flare entity writes
// a flare record per visible flare; a lens-flare definition's gather writes
// one lens-flare instance and a part per visible element. The renderer
// reads them on the render job: it draws each flare with a texture (and its
// occlusion test), writes the flare's occlusion result into the lens flare
// it drives, projects the instances and draws the parts after
// post-processing.

#include "core/math/Vector.h"

#include <cstdint>

// A flare as its entity gathers it.
struct CFlareObject
{
    Vec3 m_position = {0.0f, 0.0f, 0.0f};
    // The flare's world axes; the quad spans -X and Z with block rotation.
    Vec3 m_axisY = {0.0f, 1.0f, 0.0f};
    Vec3 m_axisZ = {0.0f, 0.0f, 1.0f};
    Vec3 m_axisX = {1.0f, 0.0f, 0.0f};
    float m_width = 0.0f; // half sizes of the quad
    float m_height = 0.0f;
    float m_cameraOffset = 0.0f; // drawn this far towards the camera
    float m_sortOffset = 0.0f;
    uint32_t m_occlusionSize = 0; // pixels; 0: a world-space flare without occlusion test
    float m_occlusionFadeSpeed = 0.0f;
    float m_rotation = 0.0f; // radians
    Vec4 m_color = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_intensity = 0.0f; // written into every vertex
    uint16_t m_texture = 0;   // 0: not drawn
    uint32_t m_flareId = 0;   // the key of its occlusion-query slot
    // Fades scale all four channels: drawn additively, the occlusion result
    // scaling colour and alpha. Otherwise blended, fading alpha only.
    bool m_fadeColor = false;
    bool m_blockRotation = false; // spans its own axes instead of facing the camera
    bool m_groupPlayer = false;   // cull mask 2 instead of 1 (the views that draw the weapon)
    float m_softness = 0.0f;      // 1 / d² of the soft-depth distance; 0 none
    int32_t m_lensFlare = -1;     // the lens flare it drives; -1 none
};

// A lens-flare instance as its definition gathers it.
struct CLensFlareObject
{
    Vec3 m_position = {0.0f, 0.0f, 0.0f}; // of the light, world
    bool m_directional = false;           // the sun's: sits at the screen centre, not projected
    float m_intensity = 0.0f;
    float m_intensityFactor = 1.0f; // times the intensity; a driving flare's occlusion result
    float m_length = 1.0f;          // of the flare axis
    uint32_t m_layoutWidth = 1;     // atlas columns and rows, at least 1
    uint32_t m_layoutHeight = 1;
    Vec4 m_screenPos = {0.0f, 0.0f, 0.0f, 0.0f}; // x / w, y / w, z, w; written by the renderer
};

// One element of a lens-flare instance: a glow source, a glow user or a
// plain element, by the list it is in. Plain data without defaults, so that
// the gather writes each field of an appended part once: every field's
// default is 0, which a part made as CLensFlarePart{} (or by the render
// list) holds.
struct CLensFlarePart
{
    enum EKind : uint32_t
    {
        KIND_AXIS = 0,   // on the axis through the light and the screen centre
        KIND_STATIC = 1, // at a fixed screen place
    };
    // Flags.
    static constexpr uint32_t FLAG_ROTATE = 1;            // turned along the axis
    static constexpr uint32_t FLAG_POSITION_MODIFIER = 2; // faded by the light's distance from the reference position
    static constexpr uint32_t FLAG_CUSTOM_TEXTURE = 4;    // the whole texture instead of an atlas cell

    uint32_t m_instance; // index into the list's lens flares
    uint32_t m_kind;
    uint32_t m_imageIndex; // atlas cell
    float m_size;          // half size, screen units
    float m_position[2];   // axis position and 0, or the static screen position
    float m_color[3];
    uint16_t m_texture; // the parts are drawn sorted by it
    uint32_t m_flags;
    float m_refFlarePosition[2]; // static elements: the reference position and distance
    float m_flareDistance;
};
