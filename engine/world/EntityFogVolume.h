#pragma once
// CEntityFogVolume: a box of local fog, from -scale to +scale in the
// entity's frame, with its colour, density, largest amount and height fog.
// A renderable entity: while attached and visible it is in the render
// scene, and its main-view gather adds a fog-volume record to the frame's
// render list; the shadow and mirror views add none. The world lists it as
// a fog volume while attached; the particle renderer reads its values.
//
// A new scale reaches the render scene at the next transform tick.
//
// Failure: none.
//
// Thread-safety: the setters and the gather on the main thread (the render
// scene gathers it there, not on its jobs).

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CEntityFogVolume : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_FOG_VOLUME;

    CEntityFogVolume()
        : CEntityRenderable(TYPE_FOG_VOLUME)
    {
    }

    void DebugGatherRenderList() const override {}
    // A fog-volume record into the current render list, for the main view
    // (flag 1) only.
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short flags, const Box& box) const override;
    // The fog box in world space.
    Box GetBoundingBox() const override;

    void SetScale(float x, float y, float z) { m_scale = Vec3(x, y, z); }
    void SetColor(float r, float g, float b) { m_color = Vec3(r, g, b); }
    void SetDensity(float density) { m_density = density; }
    void SetMaxVal(float maxVal) { m_maxVal = maxVal; }
    void SetHeightFogStart(float start) { m_heightFogStart = start; }
    void SetHeightFogEnable(bool enable) { m_heightFogEnabled = enable; }

    // The fog on the way from the eye (the world camera's position, or the
    // one given) to the point: (colour, transmission through the part of
    // the way inside the box) when the way crosses it; false, params
    // unchanged, when it does not (or there is no camera).
    bool CalcForwardParams(Vec4& params, const Vec3& point) const;
    bool CalcForwardParams(Vec4& params, const Vec3& point, const Vec3& eye) const;

    // The entity's world matrix; the identity without a transform.
    const Matrix& GetWorldMatrix() const;

    Vec3 m_scale = {1.0f, 1.0f, 1.0f}; // half extents
    Vec3 m_color = {1.0f, 1.0f, 1.0f};
    float m_density = 0.2f;
    float m_maxVal = 0.8f; // largest fog amount
    float m_heightFogStart = 2.0f;
    bool m_heightFogEnabled = false;
};
