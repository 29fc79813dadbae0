#pragma once
// A local light prepared for drawing (CLightFragment) and its 64-bit render
// state (CLightRenderState): the sort key that puts shadow casters first and
// groups lights by shader, mesh and inside flags, and the key the volume draw
// compares against the previous light's to change only what differs.
//
// Thread-safety: built and read by the render job only.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

struct CLightObject;

struct CLightRenderState
{
    uint32_t m_low = 0;  // bits 0-7 inside (eye 1), 8-15 inside (eye 0), 16-23 mesh, 24-31 shader low byte
    uint32_t m_high = 0; // bits 0-7 shader high byte, 24 casts shadow

    uint64_t Key() const { return (uint64_t(m_high) << 32) | m_low; }
    bool operator==(const CLightRenderState&) const = default;
};

struct CLightFragment
{
    // qsort: descending by key (high word first, both unsigned).
    static int Cmp(const void* a, const void* b);

    Matrix m_volumeToClip[2]; // per eye: light-volume mesh space to clip space
    Vec4 m_shape = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_viewPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_viewAxisX = {0.0f, 0.0f, 0.0f, 0.0f}; // angle tubes only
    Vec4 m_viewAxis = {0.0f, 0.0f, 0.0f, 0.0f};
    CLightRenderState m_renderState;
    const CLightObject* m_light = nullptr;
    float m_depthMin[2] = {0.0f, 0.0f}; // per eye, 0..1
    float m_depthMax[2] = {1.0f, 1.0f};
};
