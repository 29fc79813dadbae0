#pragma once
// Shadow-casting local lights on the sample level for the renderer's OpenGL
// tests and benches, as the light entities' caster gather would hand them
// over: caster boxes filed into sort group 44 (and nowhere else, so they hide
// nothing from the camera) and light records naming their range, with a
// spot-style map's matrices or a cube atlas tile.
//
// Thread-safety: the level gathers on the world's light gather job; set it
// up on the main thread between frames. The box mesh is made and destroyed with
// the GL context grabbed.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/render/Render.h"
#include "engine/world/EntityLight.h"
#include "engine/world/World.h"
#include "tests/engine/world/SampleLevel.h"
#include "tests/support/TestDrawable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ShadowedLevel
{
struct SCasterBox
{
    Vec3 m_centre;
    float m_half;
};

// Utility vertices, as the caster meshes below have them.
struct SVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A quad of half size 1 facing +z at the origin, as a caster mesh that each
// caster fragment places.
inline unsigned short CreateQuadStream(const char* name)
{
    static const SVertex vertices[4] = {
        {-1, -1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 0}, {-1, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 1}};
    static const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    const unsigned short id = GRender.CreateStream(VF_UTIL, 4, 6, indices, false, false, name);
    GRender.UploadStream(GRender.m_geometries[id], vertices, indices);
    GRender.m_geometries[id].m_ready = true;
    return id;
}

// A box of half size 1 about the origin, as a caster mesh.
inline unsigned short CreateBoxStream()
{
    static const SVertex vertices[8] = {{-1, -1, -1, 0, 0, 0}, {1, -1, -1, 0, 0, 0}, {-1, 1, -1, 0, 0, 0},
                                        {1, 1, -1, 0, 0, 0},   {-1, -1, 1, 0, 0, 0}, {1, -1, 1, 0, 0, 0},
                                        {-1, 1, 1, 0, 0, 0},   {1, 1, 1, 0, 0, 0}};
    static const unsigned short indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7};
    const unsigned short id = GRender.CreateStream(VF_UTIL, 8, 36, indices, false, false, "shadow caster box");
    GRender.UploadStream(GRender.m_geometries[id], vertices, indices);
    GRender.m_geometries[id].m_ready = true;
    return id;
}

inline void DestroyStream(unsigned short id)
{
    CGeometryObject& object = GRender.m_geometries[id];
    object.m_vertexBuffer.Destroy();
    object.m_indexBuffer.Destroy();
    object.m_ready = false;
    object.Discard();
}

// Drawn beside the sample level: while m_lightsOn, the caster boxes in group
// 44 and the lights, each naming all the boxes as its casters. It is a light
// of the world's light grid, so its records reach the frame from the light
// gather as a light's own do: the boxes as casters numbered in the frame's
// running caster count. Its box spans the level and it adds no light of its
// own (no intensity) to what the forward lights gather.
class CShadowedLevel final : public CEntityLight
{
public:
    CShadowedLevel()
    {
        m_distanceVisibility = NoDistanceLimit;
        SetIntensity(0.0f);
    }

    // Into the world's light grid and out again.
    void Place(CWorld& world)
    {
        Attach(&world);
        Load();
    }
    void Remove(CWorld& world)
    {
        Unload();
        Detach(&world);
    }

    Box GetBoundingBox() const override { return Box(Vec3(-50.0f, -50.0f, -50.0f), Vec3(50.0f, 50.0f, 50.0f)); }

    void GatherRenderListPerChunkMT(CFragmentListMT& fragments, unsigned short, unsigned short,
                                    const Box&) const override
    {
        if (!m_lightsOn)
            return;
        for (const SCasterBox& box : m_boxes)
        {
            const float h = box.m_half;
            STestFragment caster;
            caster.m_constants.push_back(
                {SP_ObjectToWorld, {h, 0, 0, box.m_centre.x, 0, h, 0, box.m_centre.y, 0, 0, h, box.m_centre.z}});
            SFragmentObject& fragment = caster.m_fragment;
            const Vec3 reach(h, h, h);
            fragment.m_bounds = Box(box.m_centre - reach, box.m_centre + reach);
            fragment.m_sortGroup = SG_LocalShadowCasters;
            fragment.m_primType = PT_TRIANGLE_LIST;
            fragment.m_geometry = m_geometry;
            fragment.m_shader = m_shader;
            fragment.m_count = 36;
            fragment.m_blendState = BS_OPAQUE;
            fragment.m_depthStencilState = DSS_0;
            fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
            fragment.m_cullMask = 0x3F; // every cube face
            WriteTestFragment(fragments, caster);
        }
        CRenderList& frame = GRender.GetCurrentRenderList();
        const uint32_t casters = static_cast<uint32_t>(m_boxes.size());
        for (CLightObject light : m_lights)
        {
            light.m_shadowFirstFragment = frame.m_shadowCasterCount;
            light.m_shadowFragmentCount = light.m_castsShadow ? casters : 0;
            frame.m_lights.PushBack(light);
        }
        frame.m_shadowCasterCount += casters;
    }

    bool m_lightsOn = false;
    std::vector<CLightObject> m_lights;
    std::vector<SCasterBox> m_boxes;
    uint16_t m_geometry = 0;
    uint16_t m_shader = 0;
};

// A right-handed look-at (the eye's x, y, z as columns), as the cube faces use.
inline Matrix LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    const Vec3 z = (eye - target).Normalized();
    const Vec3 x = Cross(up, z).Normalized();
    const Vec3 y = Cross(z, x);
    return Matrix{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
}

inline void CastShadow(CLightObject& light, unsigned tile)
{
    light.m_castsShadow = 1;
    light.m_shadowIntensity = 1.0f;
    light.m_shadowMapWidth = tile;
    light.m_shadowMapHeight = tile;
}

// A spot of range 7 and cones of 30 and 40 degrees with its map: the
// world-to-map clip matrix as drawn (y flipped, depth -1..1) and the
// view-space matrix the light samples with (into the tile at (0, 0) of a
// mapSize map, depth 0..1, a little nearer), for the camera's view.
inline CLightObject ShadowedSpot(const Vec3& position, const Vec3& direction, unsigned tile, unsigned mapSize,
                                 const Matrix& cameraView)
{
    SLevelLight source;
    source.m_type = 1;
    source.m_position = position;
    source.m_direction = direction;
    source.m_range = 7.0f;
    source.m_innerRange = 1.0f;
    source.m_intensity = 3.0f;
    source.m_innerAngle = 30.0f;
    source.m_outerAngle = 40.0f;
    CLightObject light = MakeLightObject(source);
    const float n = 0.1f, f = light.m_range;
    const float s = 1.0f / std::tan(light.m_outerAngle);
    const Matrix proj{{s, 0, 0, 0, 0, -s, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2.0f * f * n / (f - n), 0}};
    const Vec3 up = std::fabs(light.m_axisY.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
    light.m_shadowViewProjection = LookAt(position, position + light.m_axisY, up) * proj;
    const float t = float(tile) / float(mapSize);
    const Matrix toMap{{0.5f * t, 0, 0, 0, 0, 0.5f * t, 0, 0, 0, 0, 0.5f, 0, 0.5f * t, 0.5f * t, 0.5f - 0.0005f, 1}};
    Matrix invView;
    Math::MatInverseFull(&invView, cameraView);
    light.m_shadowMatrix = invView * light.m_shadowViewProjection * toMap;
    CastShadow(light, tile);
    return light;
}

// A point light of range 6 with a cube atlas of tile x tile faces.
inline CLightObject ShadowedPoint(const Vec3& position, unsigned tile)
{
    SLevelLight source;
    source.m_type = 0;
    source.m_position = position;
    source.m_range = 6.0f;
    source.m_innerRange = 1.0f;
    source.m_intensity = 3.0f;
    CLightObject light = MakeLightObject(source);
    CastShadow(light, tile);
    return light;
}
} // namespace ShadowedLevel
