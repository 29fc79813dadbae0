/*
 * Draws a particle emitter as textured quads and picks the shader and constants that go with them.
 * Init comes first: it creates the vertex stream with a ready-made index block and takes a shader
 * for each variant number, and Shutdown gives these back. DrawMT then handles one emitter at a
 * time: it works out camera and distance fade, locks room for four vertices per particle, has
 * DrawQuadsMT fill it and adds one fragment to the caller's list. The number from VariantOf
 * selects both the shader and the constants written. An emitter that is faded out or finds no room
 * adds no fragment.
 */
#include "engine/effects/ParticleRender.h"

#include "core/log/Log.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/effects/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

CParticleRender GParticleRender;

// Both ends of the range are pinned, so a change to the parameter enum that moves either one stops
// the build here.
static_assert(SP_ParticleNormalWS == 77 && SP_ParticleFogVolumeParams == 82, "the particle constants are 77 to 82");

namespace
{
constexpr unsigned LongStripSegments = 1024;

// The defines in the order they follow the shader's name, with their bits.
struct SDefine
{
    unsigned m_bit;
    const char* m_name;
};
constexpr SDefine LeadingDefines[] = {
    {16, "BLEND_MODE_ADD"}, {1, "SOFT"}, {8, "PARTICLE_SPECULAR"}, {32, "OFFSCREEN"}, {64, "FOG"}, {128, "FOGVOLUME"},
};

uint32_t PackTangent(const Vec3& t)
{
    // Maps a component from [-1, 1] to a byte: -1 gives 0, 0 gives 127 and 1 gives 254. The clamp
    // keeps a slightly overlong component from spilling into the neighbouring byte.
    auto byte = [](float c) { return uint32_t(std::lround(std::clamp((c + 1.0f) * 127.0f, 0.0f, 255.0f))); };
    return byte(t.x) | byte(t.y) << 8 | byte(t.z) << 16;
}
uint16_t RenderIndexOf(const CRenderingRes* res) { return res ? res->GetRenderObjectIndex() : 0; }

// Quarter turns about Y and X, then none: the planes fixed to the emitter.
Matrix AlignmentMatrix(int which)
{
    // Row r is where axis r ends up. Up to rounding, 0 sends x to z and z to -x, and 1 sends y to
    // -z and z to y; other values leave the identity.
    constexpr float e = 5.9604645e-8f, o = 0.99999994f;
    const Vec4 rows[2][3] = {{{e, 0, o, 0}, {0, 1, 0, 0}, {-o, 0, e, 0}}, {{1, 0, 0, 0}, {0, e, -o, 0}, {0, o, e, 0}}};
    Matrix m = Matrix::Identity();
    if (which < 2)
        for (int r = 0; r < 3; ++r)
            m.SetRow(r, rows[which][r]);
    return m;
}
} // namespace

CParticleRender::CParticleRender() = default;
CParticleRender::~CParticleRender() = default;

std::vector<uint16_t> CParticleRender::BuildIndices(unsigned ribbonCount, unsigned firstIndex[MaxTrailSegments + 1])
{
    std::vector<uint16_t> indices;
    // 816 is 6 * (1 + 2 + ... + 16), the indices one ribbon takes over blocks of one to sixteen
    // segments. This only reserves memory; the vector would still grow if more were pushed.
    indices.reserve(816u * ribbonCount + 6u * LongStripSegments);
    auto strip = [&indices](unsigned first, unsigned segments)
    {
        for (unsigned k = 0; k < segments; ++k)
        {
            // Segment k joins vertex pair k to pair k + 1. With first 0 and k 1, b is 2 and the
            // triangles are 2, 3, 5 and 2, 5, 4. Indices are cut to 16 bits, so a block must not
            // reach past vertex 65535.
            const unsigned b = first + 2 * k;
            for (unsigned offset : {0u, 1u, 3u, 0u, 3u, 2u})
                indices.push_back(uint16_t(b + offset));
        }
    };
    for (unsigned n = 1; n <= MaxTrailSegments; ++n)
    {
        // A ribbon of n segments owns 2n + 2 vertices, which is why ribbon s starts at s * (2n +
        // 2). For n = 1 that is four vertices each, so the block at firstIndex[0] also serves as
        // the index list for separate quads.
        firstIndex[n - 1] = unsigned(indices.size());
        for (unsigned s = 0; s < ribbonCount; ++s)
            strip(s * (2 * n + 2), n);
    }
    firstIndex[MaxTrailSegments] = unsigned(indices.size());
    strip(0, LongStripSegments);
    return indices;
}

// Variant 19 (16 + 2 + 1) gives particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_LIGHTING. Bits 2
// and 4 are read together as one choice, so refraction excludes lighting, and bit 256 changes the
// name only beside lighting.
String CParticleRender::VariantName(unsigned variant)
{
    std::string name = "particle_sprites";
    auto add = [&name](const char* define) { name += std::string("//") + define; };
    for (const SDefine& define : LeadingDefines)
        if (variant & define.m_bit)
            add(define.m_name);
    switch (variant & 6)
    {
        case 6: add("REFRACTION_NO_DIFFUSE"); break;
        case 4: add("REFRACTION"); break;
        case 2:
            add("PARTICLE_LIGHTING");
            if (variant & 256)
                add("PARTICLE_DIFFUSE");
            break;
        default: break;
    }
    return String(name.c_str());
}

// Refraction replaces lighting and its light cube instead of adding to them. A soft, lit emitter
// with no other feature gives 1 + 2 = 3; with a refraction scale above zero it gives 1 + 4 = 5, or
// 7 without diffuse. Bits 32 and 128 are not set here.
unsigned CParticleRender::VariantOf(const CEntityParticleEmitter& e)
{
    const bool lighting = e.m_lightingAmount > 0.01f && e.m_trailsNum == 0;
    const bool lightCube = lighting && e.m_lightingParams[2];
    const bool specular = e.m_specularIntensity > 0.01f && e.m_trailsNum == 0;
    const unsigned refraction = e.m_refractionNoDiffuse ? 6u : 4u;
    return (e.m_softnessStartDistance != 0.0f ? 1u : 0u) | (specular ? 8u : 0u) | (e.m_blendMode != 0 ? 16u : 0u) |
           (e.m_useFog ? 64u : 0u) |
           (e.m_refractionScale > 0.0f ? refraction : (lighting ? 2u : 0u) | (lightCube ? 256u : 0u));
}

void CParticleRender::Init(unsigned vertexCapacity, unsigned meshInstanceCapacity, unsigned ribbonCount)
{
    m_vertexCapacity = vertexCapacity;
    m_meshInstanceCapacity = meshInstanceCapacity;
    m_ribbonCount = ribbonCount;
    m_indices = BuildIndices(ribbonCount, m_firstIndex);
    m_streamId = GRender.CreateStream(VF_PARTICLE, vertexCapacity, unsigned(m_indices.size()), m_indices.data(), true,
                                      false, "particle");
    m_meshStreamId =
        GRender.CreateStream(VF_MESH_INSTANCING, 4 * meshInstanceCapacity, 0, nullptr, true, false, "mesh particle");
    // Id 0 means there is no stream; the pointer then stays null and DrawMT returns at its first
    // check.
    m_stream = m_streamId != 0 ? &GRender.m_geometries[m_streamId] : nullptr;
    for (unsigned v = 0; v < VariantCount; ++v)
    {
        CPath path;
        const String name = VariantName(v);
        // Cuts the name at each double slash and pushes the pieces in order. The last piece has no
        // separator behind it, so the step by its own length lands on the terminating zero and
        // ends the loop.
        for (const char* part = name.c_str(); *part != 0;)
        {
            const char* end = std::strstr(part, "//");
            const std::string component = end ? std::string(part, end) : std::string(part);
            path.PushBack(String(component.c_str()));
            part = end ? end + 2 : part + component.size();
        }
        // Variants 0 and 256 spell the same path, yet each slot makes its own GetRes call, and
        // Shutdown answers each filled slot with one RemoveRef.
        m_shaders[v] = GShaderRes.GetRes(path, 0);
    }
}

void CParticleRender::Shutdown()
{
    // Ids, stream pointer and shader slots are cleared once released, so a second call finds
    // nothing to release and DrawMT draws nothing afterwards.
    for (uint16_t* id : {&m_streamId, &m_meshStreamId})
    {
        if (*id != 0)
            GRender.DiscardGeometry(*id);
        *id = 0;
    }
    m_stream = nullptr;
    for (CShaderRes*& shader : m_shaders)
    {
        if (shader)
            shader->RemoveRef(0);
        shader = nullptr;
    }
}

SParticleCamera CParticleRender::CameraMT() const
{
    const CEntity* camera = GWorld ? GWorld->GetCamera() : nullptr;
    // Without a world camera that has a transform, the stored m_camera stands in.
    if (!camera || !GTransformManager || camera->m_transformId < 0)
        return m_camera;
    const Matrix m = GTransformManager->GetWorldMatrix(camera->m_transformId);
    SParticleCamera c;
    c.m_position = m.GetTranslation();
    for (int i = 0; i < 3; ++i)
    {
        const Vec4 row = m.Row(i);
        c.m_axes[i] = Vec3(row.x, row.y, row.z);
    }
    return c;
}

// Answers how many particles were skipped. Drawn quads are packed from the start of the room,
// which must hold 4 * count vertices, so the unwritten 4 * skipped vertices all lie at its end.
// normal is an output: one axis shared by all the quads.
unsigned CParticleRender::DrawQuadsMT(const CEntityParticleEmitter& e, const SParticleCamera& camera,
                                      ParticleVertex* vertices, unsigned count, Vec3& normal, float distance,
                                      bool wantTangents, float fade)
{
    const Matrix world = e.WorldMatrix();
    Vec3 right = camera.m_axes[0], up = camera.m_axes[1];
    normal = camera.m_axes[2];
    // Values 0 to 2 and 6 to 9 keep the camera's axes. Anything outside 0 to 9 gets zero axes,
    // which collapses each quad to a point.
    const int align = e.m_alignParticle;
    if (align >= 3 && align <= 5)
    {
        // The quads lie in a plane fixed to the emitter.
        const Matrix frame = AlignmentMatrix(align - 3) * world;
        right = frame.TransformVector({1.0f, 0.0f, 0.0f});
        up = frame.TransformVector({0.0f, 1.0f, 0.0f});
        normal = frame.TransformVector({0.0f, 0.0f, 1.0f});
    }
    else if (align > 9 || align < 0)
        right = up = normal = Vec3(0.0f, 0.0f, 0.0f);

    // Tests the box distance once to save the per-particle fade. With factor 0.5 and offset -1,
    // alpha is full from distance 4 on, so a box 5 away (1.5) skips that work.
    const bool cameraFade = e.m_fadeOutEnabled && e.m_fadeOutFactor * distance + e.m_fadeOutOffset < 1.0f;
    const float aspectH = e.m_textureDiffuse && e.m_textureDiffuse->GetHeight() != 0
                              ? float(e.m_textureDiffuse->GetWidth()) / float(e.m_textureDiffuse->GetHeight())
                              : 1.0f;
    const unsigned n = e.m_framesX, m = e.m_framesY, sets = std::max(1u, e.m_animationSets);
    // The atlas is a square of sets by sets blocks, each holding n by m frames; du and dv are the
    // size of one frame.
    const float du = 1.0f / float(sets * n), dv = 1.0f / float(sets * m);
    const Vec2 ref = e.m_referencePoint;
    // Corners lie one half-extent either side of the reference point: (0, 0) centres the quad on
    // the particle, while x = 1 puts the particle on its left edge.
    const float corners[4][2] = {
        {ref.x - 1, ref.y + 1}, {ref.x + 1, ref.y + 1}, {ref.x - 1, ref.y - 1}, {ref.x + 1, ref.y - 1}};

    unsigned skipped = 0;
    ParticleVertex* out = vertices;
    for (unsigned k = 0; k < count; ++k)
    {
        // Newest first when sorted; never below particle 0.
        const unsigned i = e.m_sorted ? count - 1 - k : k;
        const Particle& p = e.At(i);
        const Vec3 position = e.m_worldSpace ? p.m_position : world.TransformPoint(p.m_position);

        uint32_t color = p.m_color;
        if (cameraFade || fade < 1.0f)
        {
            float alpha = float(color >> 24);
            if (cameraFade)
                alpha *= std::clamp(e.m_fadeOutFactor * (camera.m_position - position).Length() + e.m_fadeOutOffset,
                                    0.0f, 1.0f);
            const uint32_t a = uint32_t(std::lround(alpha * fade));
            // The cutoff applies only while some fade is active. A particle whose own alpha is
            // below 7 is still written when nothing fades.
            if (a < 7)
            {
                ++skipped;
                continue;
            }
            color = (color & 0x00FFFFFFu) | a << 24;
        }

        const float w = p.m_size * e.m_aspect, h = p.m_size / aspectH;
        const float c = std::cos(p.m_rotation.x), s = std::sin(p.m_rotation.x);
        const unsigned frames = n * m;
        // With n = 4, m = 2 and sets = 2, frame 13 is place 5 in block 1: column 1 + 4 of 8 and
        // row 1 of 4, so u0 is 0.625 and v0 is 0.25.
        const unsigned r = frames ? p.m_frame % frames : 0, block = frames ? p.m_frame / frames : 0;
        const float u0 = float(r % n + (block % sets) * n) * du;
        const float v0 = float(r / n + (block / sets) * m) * dv;
        const float hf = float(p.m_flips & 1), vf = float((p.m_flips >> 1) & 1);
        const float uv[4][2] = {{hf, vf}, {1 - hf, vf}, {hf, 1 - vf}, {1 - hf, 1 - vf}};
        Vec3 corner[4];
        for (int q = 0; q < 4; ++q)
        {
            const float a = corners[q][0], b = corners[q][1];
            // The corner is scaled before it is turned, so a quad that is not square keeps its
            // shape. Only the x rotation counts here.
            corner[q] = position + right * (a * w * c - b * h * s) + up * (a * w * s + b * h * c);
        }
        const uint32_t tangent = wantTangents ? PackTangent((corner[1] - corner[0]).Normalized()) : 0u;
        for (int q = 0; q < 4; ++q)
            *out++ = {corner[q], color, u0 + uv[q][0] * du, v0 + uv[q][1] * dv, p.m_intensity, tangent};
    }
    return skipped;
}

void CParticleRender::DrawMT(CFragmentListMT& list, const CEntityParticleEmitter& e)
{
    // Trails, ribbons and mesh particles are not drawn by this renderer yet.
    if (e.m_emitterType != 0 || e.m_trailsNum >= 2 || e.HasMeshParticles() || !m_stream || e.m_particlesAlive <= 0)
        return;
    const SParticleCamera camera = CameraMT();
    const Box box = e.GetBoundingBox();
    const float distance = box.Distance(camera.m_position);
    // With maximum distance 100, offset 20 and factor 0.05, the fade is 1 up to distance 80, 0.5
    // at 90 and 0 from 100 on.
    const float fade =
        1.0f -
        std::clamp(((camera.m_position - e.GetWorldPosition()).Length() - e.m_maxDistance + e.m_maxDistanceOffset) *
                       e.m_maxDistanceFactor,
                   0.0f, 1.0f);
    if (fade < 0.0001f)
        return;

    unsigned count = unsigned(e.m_particlesAlive);
    if (count > QuadsPerBlock)
    {
        // The index block holds no more; the rest simulates undrawn.
        if (!m_blockWarned.exchange(true))
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Particle emitter draws only %u of its %u particles\n",
                              QuadsPerBlock, count);
        count = QuadsPerBlock;
    }
    unsigned first = 0;
    auto* vertices = reinterpret_cast<ParticleVertex*>(m_stream->TryLockBuf(4 * count, &first));
    if (!vertices)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Particle vertex buffer too small! (wanted to lock %d verts, max is %d)\n", int(4 * count),
                          int(m_vertexCapacity));
        return;
    }
    const bool lighting = e.m_lightingAmount > 0.01f;
    const bool specular = e.m_specularIntensity > 0.01f;
    Vec3 normal;
    const unsigned skipped = DrawQuadsMT(e, camera, vertices, count, normal, distance, lighting || specular, fade);
    // The unlock must come before the return below, since the stream is locked even when every
    // particle was skipped.
    m_stream->UnlockBuf(4 * skipped);
    const unsigned triangles = 2 * (count - skipped);
    if (triangles == 0)
        return;

    const bool refraction = e.m_refractionScale > 0.0f;
    const bool offscreen = false; // offscreen drawing comes with its render target
    const unsigned variant = VariantOf(e);
    SFragmentObject& f = *list.CreateFragment();
    f.m_bounds = box;
    f.m_cullMask = (refraction ? 3u : 1u) | (offscreen ? 4u : 0u);
    f.m_blendState = refraction ? 2 : e.m_blendState;
    f.m_depthStencilState = e.m_onWeapon[0] || e.m_onWeapon[1] ? 6 : 34;
    f.m_rasterizerState = 2;
    f.m_sortGroup = e.m_onWeapon[1] ? 29 : 27;
    f.m_sortBias = e.m_zSortOffset;
    // The index block counts from vertex 0; the base vertex shifts it to the room just locked.
    f.m_baseVertex = first;
    f.m_startIndex = m_firstIndex[0];
    f.m_count = 3 * triangles;
    f.m_geometry = m_streamId;
    // A variant without a shader resource falls back on the id kept in m_shaderIds.
    f.m_shader = m_shaders[variant] ? RenderIndexOf(m_shaders[variant]) : m_shaderIds[variant];
    f.m_textures[0] = RenderIndexOf(e.m_textureDiffuse);
    f.m_textures[1] = RenderIndexOf(e.m_textureNormal);
    const uint16_t shader = f.m_shader;

    // The lighting terms: no gathered light (L zero, D one) until the world's
    // particle lighting is asked for.
    const Vec4 gathered(0.0f, 0.0f, 0.0f, 0.0f), direct(1.0f, 1.0f, 1.0f, 1.0f);
    const bool soft = e.m_softnessStartDistance != 0.0f;
    const bool lightCube = (variant & 256) != 0;
    const bool lit = (variant & 6) == 2;
    const bool spec = (variant & 8) != 0;
    // A plain emitter opens no constant block at all; past this point the block must be closed by
    // EndConstBlock.
    if (!(soft || lit || spec || refraction || lightCube))
        return;
    f.m_constBlock = list.BeginConstBlock(shader);
    const float amount = e.m_lightingAmount;
    if (lightCube || spec)
    {
        const Vec4 plane(normal.x, normal.y, normal.z, 0.0f);
        list.SetConst(SP_ParticleNormalWS, &plane, sizeof(plane));
    }
    if (soft || refraction)
    {
        const Vec4 softRefraction(e.m_softnessStartDistance, 0.0f, e.m_refractionScale,
                                  m_viewportRatio * e.m_refractionScale);
        list.SetConst(SP_ParticleSoftRefraction, &softRefraction, sizeof(softRefraction));
    }
    if (spec)
    {
        const Vec3 colour =
            e.m_specularFollowLight
                ? Vec3(gathered.x * direct.x, gathered.y * direct.y, gathered.z * direct.z) * e.m_specularIntensity
                : e.m_specularColor; // stored times the intensity
        const Vec4 specular(colour.x, colour.y, colour.z, e.m_specularExponent);
        list.SetConst(SP_ParticleSpecularColorExp, &specular, sizeof(specular));
    }
    if (lit)
    {
        // Blends the light with white by amount. While the gathered light is zero, an amount of
        // 0.25 gives 0.75 in all four channels.
        const Vec4 colour =
            Vec4(gathered.x * direct.x, gathered.y * direct.y, gathered.z * direct.z, gathered.w * direct.w) * amount +
            Vec4(1.0f - amount, 1.0f - amount, 1.0f - amount, 1.0f - amount);
        list.SetConst(SP_ParticleLightingColor, &colour, sizeof(colour));
    }
    if (lit && lightCube)
    {
        Vec4 cube[6];
        for (int i = 0; i < 6; ++i)
            cube[i] = Vec4(e.m_diffuseLightCube[i].x * direct.x, e.m_diffuseLightCube[i].y * direct.y,
                           e.m_diffuseLightCube[i].z * direct.z, e.m_diffuseLightCube[i].w * direct.w) *
                      amount;
        list.SetConst(SP_ParticleDiffuseLightCube, cube, sizeof(cube));
    }
    list.EndConstBlock();
}
