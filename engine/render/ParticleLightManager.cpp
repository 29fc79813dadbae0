// Particle lights: the gather of lit particles into screen-facing quads and
// their one additive draw.
#include "engine/render/ParticleLightManager.h"

#include "core/log/Log.h"
#include "core/math/Geometry3D.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

#include <algorithm>
#include <cstddef>

CParticleLightManager GParticleLightManager;

namespace
{
// One corner of a quad as the stream holds it (vertex format 5).
struct SParticleLightCorner
{
    float m_position[4]; // world corner; w: -1 / (falloff x radius)
    float m_colour[4];   // colour x scale / 255; w: 1 / falloff
    float m_centre[3];   // the particle in view space
};
static_assert(sizeof(SParticleLightCorner) == 44, "the particle light vertex is 44 bytes");

// Quad q uses vertices 4q .. 4q + 3 as two triangles.
const unsigned short* QuadIndices()
{
    // Built once, on the first call; the table is static, so the returned pointer stays valid.
    static const auto indices = []
    {
        static unsigned short table[CParticleLightManager::IndexCount];
        for (unsigned q = 0; q < CParticleLightManager::IndexCount / 6; ++q)
        {
            const auto v = static_cast<unsigned short>(4 * q);
            unsigned short* out = table + 6 * q;
            // The corners are written clockwise on screen, so 0, 2, 1 and 0, 3, 2 wind
            // counter-clockwise. The draw culls back faces and depends on this order. Quad 1 gets
            // 4, 6, 5 and 4, 7, 6.
            out[0] = v;
            out[1] = static_cast<unsigned short>(v + 2);
            out[2] = static_cast<unsigned short>(v + 1);
            out[3] = v;
            out[4] = static_cast<unsigned short>(v + 3);
            out[5] = static_cast<unsigned short>(v + 2);
        }
        return table;
    }();
    return indices;
}

void LogOverflow(unsigned count)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "Particle light vertex buffer too small! (wanted to lock %u verts, max is %u)\n", count * 4,
                      CParticleLightManager::MaxVertices);
}
} // namespace

void CParticleLightManager::Init()
{
    m_stream =
        GRender.CreateStream(VF_PARTICLE_LIGHT, MaxVertices, IndexCount, QuadIndices(), true, false, "particle lights");
}

void CParticleLightManager::Shutdown()
{
    if (m_stream != 0)
        GRender.DiscardGeometry(m_stream);
    // An id of 0 means no stream, which makes both the gather and the draw return early.
    m_stream = 0;
}

void CParticleLightManager::GatherLightsMT(Particle* particles, unsigned stride, unsigned count, float radiusScale,
                                           float colourScale, float falloff, const Matrix* localToWorld)
{
    if (m_stream == 0 || count == 0)
        return;
    CGeometryObject& stream = GRender.m_geometries[m_stream];
    // More than the whole stream holds is refused before the count x 4 could wrap.
    if (count > MaxVertices / 4)
    {
        LogOverflow(count);
        return;
    }
    unsigned first = 0;
    // Room is locked for the worst case, as the number of particles that pass the tests is known
    // only after the loop.
    uint8_t* room = stream.TryLockBuf(count * 4, &first);
    if (!room)
    {
        LogOverflow(count);
        return;
    }

    // The camera block the camera's gather wrote before the gather jobs.
    CRenderList& list = GRender.GetCurrentRenderList();
    const Matrix& view = list.m_view;
    const Matrix& proj = list.m_cameraProj[0];
    Matrix invViewProj;
    Math::MatInverseFull(&invViewProj, list.m_cameraViewProj[0]);
    const float farZ = list.m_farZ;
    // The floor keeps 1 / f at 255 or less, so a falloff of 0 cannot cause a division by zero
    // below.
    const float f = std::max(falloff, 1.0f / 255.0f);
    const Vec2 scale(proj(0, 0), proj(1, 1));

    auto* out = reinterpret_cast<SParticleLightCorner*>(room);
    unsigned written = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(particles);
    for (unsigned k = 0; k < count; ++k)
    {
        // The step is the caller's stride, so a record may be larger than Particle itself.
        const Particle& particle = *reinterpret_cast<const Particle*>(bytes + std::size_t(k) * stride);
        if ((particle.m_flags & 1) == 0)
            continue;
        const float r = particle.m_size * radiusScale;
        // Besides dropping tiny lights, this keeps r above zero for the division by f * r.
        if (r <= 0.01f)
            continue;
        const Vec3 world = localToWorld ? localToWorld->TransformPoint(particle.m_position) : particle.m_position;
        const Vec3 p = view.TransformPoint(world);
        // View space looks down negative z, so t is the depth of the sphere's far side. With r =
        // 2, a centre at z = -10 gives 12, while one at z = 3 gives -1: wholly behind the eye and
        // skipped. A sphere whose far side passes farZ is skipped too.
        const float t = r - p.z;
        if (t < 0.0f || t > farZ)
            continue;

        Vec2 lo, hi;
        Math::CalcSphereBounds(Vec4(p, 1.0f), r, scale, lo, hi);
        // The sphere's point nearest to the camera; a sphere around the eye
        // gets the near plane (a depth of 0 would divide by zero).
        const float zNear = std::min(p.z + r, -1e-6f);
        // Projects zNear to a depth value, dividing by -zNear as the perspective w. The clamp
        // keeps the quad between the near and far planes.
        const float depth = std::min(std::max(-(proj(2, 2) * zNear + proj(3, 2)) / zNear, 0.0f), 1.0f);

        const float corners[4][2] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is not read.
        // With a colourScale of 2, 0xFF8000 becomes about 2.0, 1.0 and 0.
        const float red = static_cast<float>((particle.m_color >> 16) & 0xFF);
        const float green = static_cast<float>((particle.m_color >> 8) & 0xFF);
        const float blue = static_cast<float>(particle.m_color & 0xFF);
        const float c = colourScale / 255.0f;
        for (const auto& corner : corners)
        {
            // The four corners share one depth, so the quad faces the screen; dividing by w
            // completes the way back to world space.
            const Vec4 h = invViewProj.Transform(Vec4(corner[0], corner[1], depth, 1.0f));
            SParticleLightCorner& v = *out++;
            v.m_position[0] = h.x / h.w;
            v.m_position[1] = h.y / h.w;
            v.m_position[2] = h.z / h.w;
            // The same for all four corners: f = 0.5 and r = 4 give -0.5 here and 2 in the
            // colour's w.
            v.m_position[3] = -1.0f / (f * r);
            v.m_colour[0] = red * c;
            v.m_colour[1] = green * c;
            v.m_colour[2] = blue * c;
            v.m_colour[3] = 1.0f / f;
            v.m_centre[0] = p.x;
            v.m_centre[1] = p.y;
            v.m_centre[2] = p.z;
        }
        ++written;
    }
    // Skipped particles do not advance out, so the unused room is all at the end. With 10
    // particles and 7 written, 12 vertices are given back.
    stream.UnlockBuf((count - written) * 4);
    // Relaxed order is enough for the sum itself; the addition publishes no other data.
    list.m_particleLightCount.fetch_add(written, std::memory_order_relaxed);
}

void CRender::DrawParticleLights(EStereoEye eye)
{
    const uint32_t n = GetReadList().m_particleLightCount.load(std::memory_order_relaxed);
    const uint16_t id = GParticleLightManager.m_stream;
    if (n == 0 || id == 0)
        return;
    const CFrameState& fs = m_frameState;
    SetLightSharedState(eye);
    GGFXDriver.SetDepthStencilState(DSS_31);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GGFXDriver.SetBlendState(BS_ADD);
    const CGeometryObject& stream = m_geometries[id];
    GGFXDriver.SetVertexBuffers(stream.m_vertexBuffer, nullptr);
    GGFXDriver.SetIndexBuffer(stream.m_indexBuffer);

    const float renderW = static_cast<float>(fs.m_renderWidth), renderH = static_cast<float>(fs.m_renderHeight);
    // At least 1, so an output size of 0 cannot divide by zero.
    const float outW = static_cast<float>(std::max(fs.m_outputWidth, 1u));
    const float outH = static_cast<float>(std::max(fs.m_outputHeight, 1u));
    const Matrix& invProj = fs.m_views[ERV_Camera].m_invProj[eye];
    // The first two rows hold a scale and an offset from clip space to the rendered part of the
    // output texture. Rendering 960 wide into 1920 gives a scale of 0.25 and an offset of 0.25
    // plus half a texel, so -1 to 1 maps to 0 to 0.5 before that half texel.
    const Vec4 rows[3] = {
        {renderW * 0.5f / outW, renderH * 0.5f / outH, -invProj(0, 0), -invProj(1, 1)},
        {0.5f / outW + renderW * 0.5f / outW, 0.5f / outH + renderH * 0.5f / outH, 0.0f, 0.0f},
        {GetReadList().m_sceneParams.m_specularMultiplier, 0.0f, 0.0f, 0.0f},
    };
    GGFXDriver.SetConstantBuffer(CB_OBJECT, rows, sizeof(rows));
    if (!BindSystemShader(GResourceSystem.m_deferredParticleLightShader))
        return;
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    GGFXDriver.OnBeginDrawCall();
    // Six indices per quad from index 0, which relies on the emitters' quads lying without gaps
    // from the start of the stream.
    GGFXDriver.DrawIndexed(n * 6, 0, 0);
    GGFXDriver.OnEndDrawCall();
}
