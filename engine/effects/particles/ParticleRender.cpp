/*
 * Turns an emitter's live particles into draw fragments, writing their vertices into shared
 * streams on the way. Init builds the index buffer, creates the streams and loads the shader
 * variants, and has to run before DrawMT can draw. DrawMT picks quads, trails, one ribbon or
 * instanced meshes, locks a stream range, lets the matching writer fill it, unlocks it and only
 * then creates the fragment and its constants. Index blocks and vertex writers share one layout,
 * pairs of vertices along a strip, so a change to either must be made in both. The variant bits
 * tie emitter settings, shader names and constants together in the same way.
 */
#include "engine/effects/particles/ParticleRender.h"

#include "core/log/Log.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SceneParams.h"
#include "engine/render/SortGroups.h"
#include "engine/effects/ParticleVars.h"
#include "engine/console/CVar.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ShaderSelection.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/TransformManager.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <xmmintrin.h>
#include <emmintrin.h>

// With GSystem, after the script strings and before GCommands (the ladder is
// in game/Globals.cpp).
__attribute__((init_priority(135))) CParticleRender GParticleRender;

static_assert(SP_ParticleNormalWS == 77 && SP_ParticleFogVolumeParams == 82, "the particle constants are 77 to 82");

namespace
{
// One strip of this many segments is appended for ribbons. It joins 1025 vertex pairs, which is
// why DrawMT cuts a ribbon to LongStripSegments + 1 particles.
constexpr unsigned LongStripSegments = 1024;
// The views a fragment is drawn in: the camera's, or the player's group.
constexpr uint32_t CullMaskCamera = 1;
constexpr uint32_t CullMaskPlayer = 2;

// The defines in the order they follow the shader's name, with their bits.
struct SDefine
{
    unsigned m_bit;
    const char* m_name;
};
// The array order sets the order in the name, not the bit values: variant 17 gives BLEND_MODE_ADD
// and then SOFT. Bits 2, 4 and 256 are missing because VariantName reads them together as one
// choice.
constexpr SDefine LeadingDefines[] = {
    {16, "BLEND_MODE_ADD"}, {1, "SOFT"}, {8, "PARTICLE_SPECULAR"}, {32, "OFFSCREEN"}, {64, "FOG"}, {128, "FOGVOLUME"},
};

// Maps each component from -1..1 to 0..254, with 0 landing on 127, and leaves the top byte zero.
// The tangent (1, 0, 0) packs to 0x7F7FFE. The clamp keeps a component slightly outside the range
// from spilling into its neighbour's byte.
uint32_t PackTangent(const Vec3& t)
{
    auto byte = [](float c) { return uint32_t(std::lround(std::clamp((c + 1.0f) * 127.0f, 0.0f, 255.0f))); };
    return byte(t.x) | byte(t.y) << 8 | byte(t.z) << 16;
}
// The particle's atlas frame: its first corner and its size in texture space.
struct SFrameUV
{
    float m_u0, m_v0, m_du, m_dv;
};
// The emitter's atlas: frames across and down, animation sets.
struct SAtlas
{
    // The sets tile the texture in both directions, m_sets blocks across and m_sets down, so a
    // frame's size is divided by the set count on both axes. With 4 by 2 frames and 2 sets a frame
    // measures 1/8 by 1/4. A set count of 0 counts as 1.
    explicit SAtlas(const CEntityParticleEmitter& e)
        : m_across(e.m_framesX)
        , m_down(e.m_framesY)
        , m_sets(std::max(1u, e.m_animationSets))
        , m_frames(m_across * m_down)
        , m_du(1.0f / float(m_sets * m_across))
        , m_dv(1.0f / float(m_sets * m_down))
    {
    }
    // Splits the frame number into a block and a frame within that block, both counted row by row.
    // With 4 by 2 frames and 2 sets, frame 13 is frame 5 of block 1: column 5 % 4 + 4 = 5 and row
    // 5 / 4 + 0 = 1, so the corner is (5/8, 1/4).
    SFrameUV Of(const Particle& p) const
    {
        // One frame in one set covers the whole texture, so the particle's frame number is
        // ignored.
        if (m_frames * m_sets == 1)
            return {0.0f, 0.0f, m_du, m_dv};
        const unsigned r = m_frames ? p.m_frame % m_frames : 0, block = m_frames ? p.m_frame / m_frames : 0;
        return {float(r % m_across + (block % m_sets) * m_across) * m_du,
                float(r / m_across + (block / m_sets) * m_down) * m_dv, m_du, m_dv};
    }
    // Members are initialised in the order declared here, and m_frames, m_du and m_dv are computed
    // from the ones before them. Keep across, down and sets first.
    unsigned m_across, m_down, m_sets, m_frames;
    float m_du, m_dv;
};

// Each colour byte (or only alpha) times the factor.
uint32_t ScaleColour(uint32_t colour, float factor, bool allChannels)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t channel = (colour >> shift) & 0xFFu;
        const bool scaled = allChannels || shift == 24;
        // The rounded product is not masked, so the factor has to stay within 0 to 1; a larger one
        // could carry into the next channel. DrawTrailMT passes 0 or a fade capped at 1.
        out |= (scaled ? uint32_t(std::lround(float(channel) * factor)) : channel) << shift;
    }
    return out;
}

// Normalises v, or returns the fallback when v is too short to give a direction, which avoids
// dividing by zero when trail points coincide or the view runs along the trail.
Vec3 Unit(const Vec3& v, const Vec3& fallback)
{
    const float length = v.Length();
    return length < 1e-7f ? fallback : v * (1.0f / length);
}

// Four floats in one register, for the quads built four at a time.
struct F4
{
    __m128 v;
};
F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
F4 Splat(float f) { return {_mm_set1_ps(f)}; }
// Load and Store use the aligned instructions, so the arrays handed to them must sit on 16-byte
// boundaries. That is the reason for alignas(16) on the buffers in DrawQuadsMT.
F4 Load(const float (&a)[4]) { return {_mm_load_ps(a)}; }
void Store(float (&a)[4], F4 x) { _mm_store_ps(a, x.v); }
F4 Clamp(F4 x, F4 low, F4 high) { return {_mm_min_ps(_mm_max_ps(x.v, low.v), high.v)}; }
F4 Sqrt(F4 x) { return {_mm_sqrt_ps(x.v)}; }
// All bits set where a > b.
F4 Greater(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
// a where the mask is set, else b.
F4 Select(F4 mask, F4 a, F4 b) { return {_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v))}; }
// The nearest whole number at or below x (|x| below 2^31).
F4 Floor(F4 x)
{
    // The conversion truncates towards zero, which is one too high for negative fractions: -1.25
    // becomes -1, the comparison sees -1 > -1.25 and takes off 1 to give -2.
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x.v));
    return {_mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x.v), _mm_set1_ps(1.0f)))};
}
// 1 / sqrt(x) from the estimate and one Newton step.
F4 RSqrt(F4 x)
{
    // An input of zero would make the estimate infinite and the Newton step not a number. Callers
    // therefore swap in 1 for tiny lengths before the call and select a default result afterwards.
    const F4 r = {_mm_rsqrt_ps(x.v)};
    return r * (Splat(1.5f) - Splat(0.5f) * x * r * r);
}
// Sine and cosine by polynomials on [-pi/2, pi/2], after bringing the angle
// into [-pi, pi] and reflecting the outer quarters (cosine changes sign).
void SinCos(F4 x, F4& sine, F4& cosine)
{
    constexpr float Pi = 3.14159265f, TwoPi = 6.28318531f, HalfPi = 1.57079633f;
    // Removes whole turns: for x = 4, 4 / 6.283 + 0.5 is 1.137, its floor is 1, and y0 becomes 4 -
    // 6.283 = -2.283.
    const F4 y0 = x - Floor(x * Splat(1.0f / TwoPi) + Splat(0.5f)) * Splat(TwoPi);
    const F4 high = Greater(y0, Splat(HalfPi)), low = Greater(Splat(-HalfPi), y0);
    // Mirroring about a quarter turn leaves the sine unchanged. The -2.283 from x = 4 becomes
    // -3.142 + 2.283 = -0.858, whose sine, -0.757, is that of 4; its cosine, 0.654, still has to
    // be negated.
    const F4 y = Select(high, Splat(Pi) - y0, Select(low, Splat(-Pi) - y0, y0));
    const F4 y2 = y * y;
    const F4 s =
        y * (Splat(1.0f) +
             y2 * (Splat(-1.0f / 6) +
                   y2 * (Splat(1.0f / 120) +
                         y2 * (Splat(-1.0f / 5040) + y2 * (Splat(1.0f / 362880) + y2 * Splat(-1.0f / 39916800))))));
    const F4 c =
        Splat(1.0f) +
        y2 * (Splat(-0.5f) +
              y2 * (Splat(1.0f / 24) +
                    y2 * (Splat(-1.0f / 720) +
                          y2 * (Splat(1.0f / 40320) + y2 * (Splat(-1.0f / 3628800) + y2 * Splat(1.0f / 479001600))))));
    sine = s;
    cosine = Select({_mm_or_ps(high.v, low.v)}, Splat(0.0f) - c, c);
}

// A null resource maps to index 0, so an emitter without one of its textures still fills the
// fragment's slot.
uint16_t RenderIndexOf(const CRenderingRes* res) { return res ? res->GetRenderObjectIndex() : 0; }

// Quarter turns about Y and X, then none: the planes fixed to the emitter.
Matrix AlignmentMatrix(int which)
{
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

// Lays out one block for each trail length n from 1 to MaxTrailSegments, each holding ribbonCount
// strips of n segments, followed by the single long strip. A draw then needs just a start index
// and a count, whatever its segment number. Plain quads use the n = 1 block. firstIndex receives
// the start of each block.
std::vector<uint16_t> CParticleRender::BuildIndices(unsigned ribbonCount, unsigned firstIndex[MaxTrailSegments + 1])
{
    std::vector<uint16_t> indices;
    // Six indices per segment times 1 + 2 + ... + 16 segments makes 816 per ribbon. This sizes the
    // allocation only, and the vector would still grow if more were pushed.
    indices.reserve(816u * ribbonCount + 6u * LongStripSegments);
    auto strip = [&indices](unsigned first, unsigned segments)
    {
        for (unsigned k = 0; k < segments; ++k)
        {
            // Segment k joins vertex pair k to pair k + 1 with the triangles (b, b+1, b+3) and (b,
            // b+3, b+2). The vertex writers have to emit pairs in that order.
            const unsigned b = first + 2 * k;
            for (unsigned offset : {0u, 1u, 3u, 0u, 3u, 2u})
                indices.push_back(uint16_t(b + offset));
        }
    };
    for (unsigned n = 1; n <= MaxTrailSegments; ++n)
    {
        // With a ribbonCount of 100, block 1 starts at 0 and takes 600 indices, block 2 starts at
        // 600 and takes 1200, and block 3 starts at 1800. Strip s begins at vertex s * (2n + 2),
        // and as indices are 16 bits wide, ribbonCount * (2 * MaxTrailSegments + 2) must not
        // exceed 65536.
        firstIndex[n - 1] = unsigned(indices.size());
        for (unsigned s = 0; s < ribbonCount; ++s)
            strip(s * (2 * n + 2), n);
    }
    // The slot after the trail lengths holds the start of the ribbon strip, which DrawMT reads as
    // m_firstIndex[MaxTrailSegments].
    firstIndex[MaxTrailSegments] = unsigned(indices.size());
    strip(0, LongStripSegments);
    return indices;
}

// Joins the base name and the defines with "//", which Init splits again. Variant 19 is 16 + 2 + 1
// and gives particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_LIGHTING.
String CParticleRender::VariantName(unsigned variant)
{
    std::string name = "particle_sprites";
    auto add = [&name](const char* define) { name += std::string("//") + define; };
    for (const SDefine& define : LeadingDefines)
        if (variant & define.m_bit)
            add(define.m_name);
    // Bits 2 and 4 form one field with exclusive meanings, so 6 is a case of its own and not
    // lighting plus refraction. Bit 256 counts just with lighting, so different variant numbers
    // can yield the same name.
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

// Covers the bits that follow from the emitter alone. DrawMT adds 32 and 128, which depend on the
// camera distance, console variables and the world's fog volumes.
unsigned CParticleRender::VariantOf(const CEntityParticleEmitter& e)
{
    const bool lighting = e.m_lightingAmount > 0.01f && e.m_trailsNum == 0;
    const bool lightCube = lighting && e.m_lightingParams[2];
    const bool specular = e.m_specularIntensity > 0.01f && e.m_trailsNum == 0;
    const unsigned refraction = e.m_refractionNoDiffuse ? 6u : 4u;
    // Refraction takes the place of lighting and its light cube. A soft, additive, lit emitter
    // with a light cube gives 1 + 16 + 2 + 256 = 275; the same emitter with refraction gives 1 +
    // 16 + 4 = 21.
    return (e.m_softnessStartDistance != 0.0f ? 1u : 0u) | (specular ? 8u : 0u) | (e.m_blendMode != 0 ? 16u : 0u) |
           (e.m_useFog ? 64u : 0u) |
           (e.m_refractionScale > 0.0f ? refraction : (lighting ? 2u : 0u) | (lightCube ? 256u : 0u));
}

void CParticleRender::Init(unsigned vertexCapacity, unsigned meshInstanceCapacity, unsigned ribbonCount)
{
    m_vertexCapacity = vertexCapacity;
    m_meshInstanceCapacity = meshInstanceCapacity;
    m_ribbonCount = ribbonCount;
    // Has to come before CreateStream, which is given the size and data of m_indices. It also
    // fills the block starts that DrawMT looks up.
    m_indices = BuildIndices(ribbonCount, m_firstIndex);
    m_streamId = GRender.CreateStream(VF_PARTICLE, vertexCapacity, unsigned(m_indices.size()), m_indices.data(), true,
                                      false, "particle");
    // Created without indices: it holds per-instance data, and the indices of a mesh draw come
    // from the mesh's own geometry.
    m_meshStreamId =
        GRender.CreateStream(VF_MESH_INSTANCING, 4 * meshInstanceCapacity, 0, nullptr, true, false, "mesh particle");
    // An id of 0 means there is no stream. The pointer then stays null and DrawMT or DrawMeshesMT
    // returns before trying to lock anything.
    m_stream = m_streamId != 0 ? &GRender.m_geometries[m_streamId] : nullptr;
    m_meshStream = m_meshStreamId != 0 ? &GRender.m_geometries[m_meshStreamId] : nullptr;
    for (unsigned v = 0; v < VariantCount; ++v)
    {
        CPath path;
        const String name = VariantName(v);
        // Cuts the name at each "//" into path components, so "particle_sprites//SOFT" becomes
        // two. After the last component, part points at the terminating zero and the loop ends.
        for (const char* part = name.c_str(); *part != 0;)
        {
            const char* end = std::strstr(part, "//");
            const std::string component = end ? std::string(part, end) : std::string(part);
            path.PushBack(String(component.c_str()));
            part = end ? end + 2 : part + component.size();
        }
        m_shaders[v] = GShaderRes.GetRes(path, 0);
    }
}

// Ids and pointers are cleared as they are released, so a second call finds nothing to release,
// and a later DrawMT returns at its stream check.
void CParticleRender::Shutdown()
{
    for (uint16_t* id : {&m_streamId, &m_meshStreamId})
    {
        if (*id != 0)
            GRender.DiscardGeometry(*id);
        *id = 0;
    }
    m_stream = m_meshStream = nullptr;
    for (CShaderRes*& shader : m_shaders)
    {
        if (shader)
            shader->RemoveRef(0);
        shader = nullptr;
    }
}

// Rows 0 to 2 of the camera's world matrix become the axes: the first two span the screen plane
// and the third points backwards, so what lies in front has a negative depth along it. With no
// camera entity, or one without a transform, the stored m_camera is used.
SParticleCamera CParticleRender::CameraMT() const
{
    const CEntity* camera = GWorld->GetCamera();
    if (!camera || camera->m_transformId < 0)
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

// Gives the plane the quads lie in. Alignments 0 to 2 and 6 use the camera's plane, 3 to 5 the
// emitter's and 7 to 9 one that follows the wind. The turn along the motion for 1, 2 and 6 is not
// made here but per particle in DrawQuadsMT.
void CParticleRender::QuadFrame(const CEntityParticleEmitter& e, const SParticleCamera& camera, Vec3 axes[3])
{
    const int align = e.m_alignParticle;
    for (int i = 0; i < 3; ++i)
        axes[i] = camera.m_axes[i];
    // Zero axes put all four corners on the particle's position, so an alignment out of range
    // yields quads with no area.
    if (align < 0 || align > 9)
    {
        axes[0] = axes[1] = axes[2] = Vec3(0.0f, 0.0f, 0.0f);
        return;
    }
    if (align < 3 || align == 6)
        return;
    Matrix base = Matrix::Identity();
    if (align <= 5)
        base = e.WorldMatrix(); // a plane fixed to the emitter
    else
    {
        // A plane that follows the scene's wind direction.
        const Vec2 wind = GSceneParams.m_windDirection;
        // The wind and its perpendicular lie level, and their cross product points straight up:
        // wind (1, 0) gives (1, 0, 0), (0, 1, 0) and (0, 0, 1). The length tests keep a zero
        // vector as it is instead of dividing by zero.
        const Vec3 first(wind.x, wind.y, 0.0f);
        Vec3 second(-wind.y, wind.x, 0.0f);
        if (second.Length() > 1e-7f)
            second = second * (1.0f / second.Length());
        Vec3 third = Cross(first, second);
        if (third.Length() > 1e-7f)
            third = third * (1.0f / third.Length());
        base.SetRow(0, Vec4(first.x, first.y, first.z, 0.0f));
        base.SetRow(1, Vec4(second.x, second.y, second.z, 0.0f));
        base.SetRow(2, Vec4(third.x, third.y, third.z, 0.0f));
    }
    // Both ranges reduce to 0, 1 or 2, so alignments 3 and 7 share the first turn, 4 and 8 the
    // second, and 5 and 9 use the base unturned. The rows are copied without normalising, so any
    // scale in the base carries into the quads.
    const Matrix frame = AlignmentMatrix(align <= 5 ? align - 3 : align - 7) * base;
    for (int i = 0; i < 3; ++i)
    {
        const Vec4 row = frame.Row(i);
        axes[i] = Vec3(row.x, row.y, row.z);
    }
}

// Writes four vertices per visible particle, packed from the start of the buffer, and returns how
// many particles it left out so that the caller can hand back the unused tail. The buffer must
// have room for 4 * count vertices. The third axis of the quads' plane comes back in normal for
// the lighting constants.
unsigned CParticleRender::DrawQuadsMT(const CEntityParticleEmitter& e, const SParticleCamera& camera,
                                      ParticleVertex* vertices, unsigned count, Vec3& normal, float distance,
                                      bool wantTangents, float fade)
{
    const SAtlas atlas(e);
    const Matrix world = e.WorldMatrix();
    Vec3 axes[3];
    QuadFrame(e, camera, axes);
    normal = axes[2];
    const int align = e.m_alignParticle;
    const bool turnsWithMotion = align == 1 || align == 2 || align == 6;

    // Tested at the nearest point of the emitter's box: with a positive factor, particles further
    // off fade less, so a result of 1 here spares the work for each particle. With factor 0.1 and
    // offset -0.5 the fade is 0.5 at distance 10 and complete from 15 on.
    const bool cameraFade = e.m_fadeOutEnabled && e.m_fadeOutFactor * distance + e.m_fadeOutOffset < 1.0f;
    const bool faded = cameraFade || fade < 1.0f;
    // The quad's height is divided by the texture's proportions: a 256 by 128 texture gives 2 and
    // a quad half as high as it is wide when m_aspect is 1. A missing texture or a height of 0
    // counts as square.
    const float aspectH = e.m_textureDiffuse && e.m_textureDiffuse->GetHeight() != 0
                              ? float(e.m_textureDiffuse->GetWidth()) / float(e.m_textureDiffuse->GetHeight())
                              : 1.0f;
    const Vec2 ref = e.m_referencePoint;
    // Corners run in two pairs, upper then lower, to match the index order. They reach 1 to each
    // side, so m_size is half the width before m_aspect. The reference point shifts the quad: with
    // ref.y = 1 it spans 0 to 2 upwards and stands on the particle's position.
    const float corners[4][2] = {
        {ref.x - 1, ref.y + 1}, {ref.x + 1, ref.y + 1}, {ref.x - 1, ref.y - 1}, {ref.x + 1, ref.y - 1}};
    const Vec2 deformVelocity = e.m_motionDeformVelocity, deformScale = e.m_motionDeformScale;
    const float deformSpan = deformVelocity.y - deformVelocity.x;

    const F4 right[3] = {Splat(axes[0].x), Splat(axes[0].y), Splat(axes[0].z)};
    const F4 up[3] = {Splat(axes[1].x), Splat(axes[1].y), Splat(axes[1].z)};
    const F4 eye[3] = {Splat(camera.m_position.x), Splat(camera.m_position.y), Splat(camera.m_position.z)};
    const F4 zero = Splat(0.0f), one = Splat(1.0f);

    unsigned skipped = 0;
    ParticleVertex* out = vertices;
    for (unsigned k = 0; k < count; k += 4)
    {
        // Four particles a step in draw order (newest first when sorted).
        // Lanes past the count repeat the last particle and write nothing,
        // so nothing is read below particle 0 or past the count.
        const unsigned lanes = std::min(4u, count - k);
        const Particle* p[4];
        alignas(16) float position[3][4], motion[3][4], size[4], angle[4], alpha[4];
        for (unsigned j = 0; j < 4; ++j)
        {
            // For count = 6 and k = 4 there are 2 lanes, and the four slots read positions 4, 5, 5
            // and 5.
            const unsigned at = k + std::min(j, lanes - 1);
            p[j] = &e.At(e.m_sorted ? count - 1 - at : at);
            // Motion must be in world space like the camera. Alignment 6 measures it from the
            // history slot that DrawTrailsMT reaches last, at j = m_historyCount, and subtracts
            // that entry untransformed, so history entries have to be world positions.
            const Vec3 where = e.m_worldSpace ? p[j]->m_position : world.TransformPoint(p[j]->m_position);
            Vec3 moved(0.0f, 0.0f, 0.0f);
            if (align == 6)
                moved = e.m_historyCount > 0 ? where - p[j]->History()[p[j]->m_historyIndex % e.m_historyCount]
                                             : Vec3(0.0f, 0.0f, 0.0f);
            else if (turnsWithMotion)
                moved = e.m_worldSpace ? p[j]->m_velocity : world.TransformVector(p[j]->m_velocity);
            for (int c = 0; c < 3; ++c)
            {
                position[c][j] = where[c];
                motion[c][j] = moved[c];
            }
            size[j] = p[j]->m_size;
            angle[j] = p[j]->m_rotation.x;
            alpha[j] = float(p[j]->m_color >> 24);
        }
        const F4 px = Load(position[0]), py = Load(position[1]), pz = Load(position[2]);

        // Faded alpha, rounded; below 7 the particle is skipped.
        alignas(16) float newAlpha[4];
        // newAlpha is filled only under this flag and read only under the same one. Both fades are
        // at most 1, so the result fits a byte: alpha 200 at a fade of 0.5 gives 100, while alpha
        // 10 at 0.6 gives 6 and is skipped.
        if (faded)
        {
            F4 a = Load(alpha) * Splat(fade);
            if (cameraFade)
            {
                const F4 dx = eye[0] - px, dy = eye[1] - py, dz = eye[2] - pz;
                const F4 d = Sqrt(dx * dx + dy * dy + dz * dz);
                a = a * Clamp(Splat(e.m_fadeOutFactor) * d + Splat(e.m_fadeOutOffset), zero, one);
            }
            Store(newAlpha, Floor(a + Splat(0.5f)));
        }

        F4 w = Load(size) * Splat(e.m_aspect), h = Load(size) * Splat(1.0f / aspectH);
        F4 c, sn;
        if (turnsWithMotion)
        {
            // (camera - position) x motion, seen in the camera's plane.
            const F4 dx = eye[0] - px, dy = eye[1] - py, dz = eye[2] - pz;
            // The cross product is at right angles to both the line of sight and the motion.
            // Laying the quad's width along it makes the height run along the motion as seen on
            // screen.
            const F4 mx = Load(motion[0]), my = Load(motion[1]), mz = Load(motion[2]);
            const F4 ax = dy * mz - dz * my, ay = dz * mx - dx * mz, az = dx * my - dy * mx;
            const F4 x = ax * right[0] + ay * right[1] + az * right[2];
            const F4 y = ax * up[0] + ay * up[1] + az * up[2];
            // The normalised screen components serve directly as cosine and sine, so no angle is
            // computed. A particle at rest, or moving straight along the line of sight, has no
            // such direction and stays unturned with c = 1 and sn = 0.
            const F4 length2 = x * x + y * y;
            const F4 some = Greater(length2, Splat(1e-30f));
            const F4 inverse = RSqrt(Select(some, length2, one));
            c = Select(some, x * inverse, one);
            sn = Select(some, y * inverse, zero);
            if (align == 2)
            {
                // Slow particles keep their size, fast ones take the deform scales.
                const F4 over = Sqrt(ax * ax + ay * ay + az * az) - Splat(deformVelocity.x);
                // Goes from 0 at deformVelocity.x to 1 at deformVelocity.y. When the span is not
                // positive it becomes a step at the first value, which avoids the division by
                // zero.
                const F4 t = deformSpan > 0.0f ? Clamp(over * Splat(1.0f / deformSpan), zero, one)
                                               : Select(Greater(over, zero), one, zero);
                const F4 slow = one - t;
                // Blends from full size to the deform scale: with a scale of 0.5, t = 0 keeps w, t
                // = 0.25 gives 0.875 w and t = 1 gives 0.5 w.
                w = w * ((one - Splat(deformScale.x)) * slow + Splat(deformScale.x));
                h = h * ((one - Splat(deformScale.y)) * slow + Splat(deformScale.y));
            }
        }
        else
            SinCos(Load(angle), sn, c);

        alignas(16) float corner[4][3][4];
        // Each corner is scaled first and then rotated within the plane. With w = h = 2 and a
        // quarter turn (c = 0, sn = 1), corner (1, 1) moves to -2 along right and 2 along up.
        const F4 wc = w * c, ws = w * sn, hc = h * c, hs = h * sn;
        for (int q = 0; q < 4; ++q)
        {
            const F4 a = Splat(corners[q][0]), b = Splat(corners[q][1]);
            const F4 alongRight = a * wc - b * hs, alongUp = a * ws + b * hc;
            Store(corner[q][0], px + right[0] * alongRight + up[0] * alongUp);
            Store(corner[q][1], py + right[1] * alongRight + up[1] * alongUp);
            Store(corner[q][2], pz + right[2] * alongRight + up[2] * alongUp);
        }
        alignas(16) float tangent[3][4];
        if (wantTangents)
        {
            // From the first corner to the second: along right · c + up · s.
            const F4 tx = right[0] * wc + up[0] * ws, ty = right[1] * wc + up[1] * ws, tz = right[2] * wc + up[2] * ws;
            const F4 length2 = tx * tx + ty * ty + tz * tz;
            // A quad without width has no tangent direction, so it gets (1, 0, 0). The length is
            // replaced by 1 beforehand to keep RSqrt away from zero.
            const F4 some = Greater(length2, Splat(kDegenerateLength * kDegenerateLength));
            const F4 inverse = RSqrt(Select(some, length2, one));
            Store(tangent[0], Select(some, tx * inverse, one));
            Store(tangent[1], Select(some, ty * inverse, zero));
            Store(tangent[2], Select(some, tz * inverse, zero));
        }

        for (unsigned j = 0; j < lanes; ++j)
        {
            uint32_t colour = p[j]->m_color;
            if (faded)
            {
                const uint32_t a = uint32_t(newAlpha[j]);
                // The output pointer does not advance here, so the quads that remain stay
                // contiguous and the draw can shorten its index count instead of skipping gaps.
                if (a < 7)
                {
                    ++skipped;
                    continue;
                }
                colour = (colour & 0x00FFFFFFu) | a << 24;
            }
            const SFrameUV f = atlas.Of(*p[j]);
            // Bit 0 of m_flips mirrors the frame left to right and bit 1 top to bottom. With
            // m_flips = 1 the four corners take u = 1, 0, 1, 0 within the frame.
            const float hf = float(p[j]->m_flips & 1), vf = float((p[j]->m_flips >> 1) & 1);
            const float uv[4][2] = {{hf, vf}, {1 - hf, vf}, {hf, 1 - vf}, {1 - hf, 1 - vf}};
            const uint32_t packed = wantTangents ? PackTangent(Vec3(tangent[0][j], tangent[1][j], tangent[2][j])) : 0u;
            for (int q = 0; q < 4; ++q)
                *out++ = {Vec3(corner[q][0][j], corner[q][1][j], corner[q][2][j]),
                          colour,
                          f.m_u0 + uv[q][0] * f.m_du,
                          f.m_v0 + uv[q][1] * f.m_dv,
                          p[j]->m_intensity,
                          packed};
        }
    }
    return skipped;
}

// Gives every particle its own strip of segments + 1 vertex pairs, matching the stride of 2n + 2
// in BuildIndices. The caller must keep segments between 1 and m_historyCount, since point wraps
// round the history with a modulo.
void CParticleRender::DrawTrailsMT(const CEntityParticleEmitter& e, const SParticleCamera& camera,
                                   ParticleVertex* vertices, unsigned count, unsigned segments)
{
    const SAtlas atlas(e);
    const Matrix world = e.WorldMatrix();
    const unsigned history = e.m_historyCount;
    ParticleVertex* out = vertices;
    for (unsigned k = 0; k < count; ++k)
    {
        const unsigned i = e.m_sorted ? count - 1 - k : k;
        const Particle& p = e.At(i);
        const SFrameUV f = atlas.Of(p);
        // From where the particle is back through its history, newest first.
        auto point = [&](unsigned j)
        {
            if (j == 0)
                return e.m_worldSpace ? p.m_position : world.TransformPoint(p.m_position);
            // Adding history first keeps the unsigned subtraction from going below zero: with 8
            // entries, an index of 2 and j = 3 this reads slot 7. History entries are used as
            // world positions, without the emitter's matrix.
            return p.History()[(p.m_historyIndex + history - j) % history];
        };
        // Carried from point to point: the last one has no following segment to take a direction
        // from and reuses the side of the segment before it.
        Vec3 side(p.m_size, 0.0f, 0.0f);
        Vec3 here = point(0);
        for (unsigned j = 0; j <= segments; ++j)
        {
            const Vec3 next = j < segments ? point(j + 1) : here;
            // Perpendicular to both the line of sight and the segment, so the strip turns its face
            // to the camera. m_size is half the strip's width.
            if (j < segments)
                side = Unit(Cross(camera.m_position - here, here - next), Vec3(1.0f, 0.0f, 0.0f)) * p.m_size;
            // The atlas frame is stretched once over the whole trail: with 4 segments v advances
            // by a quarter of the frame's height at each point.
            const float v = f.m_v0 + float(j) * f.m_dv / float(segments);
            *out++ = {here + side, p.m_color, f.m_u0, v, p.m_intensity, 0u};
            *out++ = {here - side, p.m_color, f.m_u0 + f.m_du, v, p.m_intensity, 0u};
            here = next;
        }
    }
}

// Draws all the particles as one ribbon, a vertex pair each, in the emitter's index order whatever
// m_sorted says. The sideways direction is worked out once from the emitter's first axis and the
// camera, so the ribbon does not twist between particles.
void CParticleRender::DrawTrailMT(const CEntityParticleEmitter& e, const SParticleCamera& camera,
                                  ParticleVertex* vertices, unsigned count)
{
    const Matrix world = e.WorldMatrix();
    const Vec4 row = world.Row(0);
    const Vec3 axis(row.x, row.y, row.z), origin = world.GetTranslation();
    const Vec3 toCamera = camera.m_position - origin;
    const Vec3 side = Unit(Cross(axis, toCamera), Vec3(1.0f, 0.0f, 0.0f));
    // Equals the length of axis x toCamera, which shrinks to 0 as the view lines up with the axis.
    // For a unit axis and a camera 10 away at 30 degrees to it this is 5, and a fade distance of
    // 20 then gives a viewFade of 0.25.
    const float spread = Cross(camera.m_position - (origin + axis), toCamera).Length();
    const float viewFade = e.m_trailFadeOutDistance > 0.0f ? std::min(1.0f, spread / e.m_trailFadeOutDistance) : 1.0f;
    const bool allChannels = e.m_blendMode != 0;
    const int perTexture = e.m_trailSegmentPerTexture;
    ParticleVertex* out = vertices;
    for (unsigned i = 0; i < count; ++i)
    {
        const Particle& p = e.At(i);
        const Vec3 position = e.m_worldSpace ? p.m_position : world.TransformPoint(p.m_position);
        // The tail fades out, and the head too when asked.
        const bool end = i == 0 || (i == count - 1 && e.m_trailSegmentFadeOut);
        const uint32_t colour = ScaleColour(p.m_color, end ? 0.0f : viewFade, allChannels);
        // With 4 segments per texture, u is 0.25 for the first particle and 1 for the fourth, then
        // runs on past 1. With no such count the particle's age serves as the coordinate.
        const float u = perTexture > 0 ? float(i + 1) / float(perTexture) : p.m_age;
        const Vec3 offset = side * p.m_size;
        *out++ = {position + offset, colour, u, 0.0f, p.m_intensity, 0u};
        *out++ = {position - offset, colour, u, 1.0f, p.m_intensity, 0u};
    }
}

// Builds the rows of a 3 by 4 matrix: the particle's axes stand in the columns and its position in
// the fourth, so a row times (x, y, z, 1) gives one world coordinate. DrawMeshesMT relies on this
// when it computes the box.
ParticleInstancingVertex CParticleRender::MeshInstance(const CEntityParticleEmitter& e, const Particle& p,
                                                       const Matrix& world)
{
    Vec3 axes[3];
    if (e.m_alignParticle == 1)
    {
        // Along the motion, level sideways.
        const float speed2 = p.m_velocity.LengthSq();
        // The thresholds avoid normalising a vector near zero. A particle that hardly moves gets
        // zero axes, which collapse its mesh to a point.
        axes[0] = speed2 > 1e-5f ? p.m_velocity * (1.0f / std::sqrt(speed2)) : Vec3(0.0f, 0.0f, 0.0f);
        const Vec3 side = Cross(axes[0], Vec3(0.0f, 0.0f, 1.0f));
        axes[1] = side.LengthSq() > 1e-5f ? side * (1.0f / side.Length()) : Vec3(0.0f, 0.0f, 0.0f);
        axes[2] = Cross(axes[0], axes[1]);
    }
    else
    {
        const Matrix turn = ParticleAnglesRotation(p.m_rotation).ToMatrix();
        for (int i = 0; i < 3; ++i)
        {
            const Vec4 row = turn.Row(i);
            axes[i] = Vec3(row.x, row.y, row.z);
        }
    }
    Vec3 position = p.m_position;
    for (Vec3& axis : axes)
        axis = axis * p.m_size;
    // The axes go through TransformVector and so take the emitter's rotation without its
    // translation; the position needs both. Particles already in world space skip this step.
    if (!e.m_worldSpace)
    {
        for (Vec3& axis : axes)
            axis = world.TransformVector(axis);
        position = world.TransformPoint(position);
    }
    ParticleInstancingVertex v;
    for (int i = 0; i < 3; ++i)
    {
        v.m_rows[i][0] = axes[0][i];
        v.m_rows[i][1] = axes[1][i];
        v.m_rows[i][2] = axes[2][i];
        v.m_rows[i][3] = position[i];
    }
    // Brings the bytes to 0..1 and applies the intensity in one factor, alpha included. A byte of
    // 255 at intensity 2 gives 2, so values above 1 are possible.
    const float scale = p.m_intensity / 255.0f;
    v.m_color[0] = float((p.m_color >> 16) & 0xFFu) * scale;
    v.m_color[1] = float((p.m_color >> 8) & 0xFFu) * scale;
    v.m_color[2] = float(p.m_color & 0xFFu) * scale;
    v.m_color[3] = float(p.m_color >> 24) * scale;
    return v;
}

// Draws the first chunk of the mesh once per visible particle by instancing. Depths are collected
// and culled first so that exactly the surviving instances are locked, and all passes then share
// that one range.
void CParticleRender::DrawMeshesMT(CFragmentListMT& list, const CEntityParticleEmitter& e,
                                   const SParticleCamera& camera)
{
    const CGeometryRes* geometry = e.m_geometry;
    if (e.m_particlesAlive <= 0 || VDrawMeshParticles.GetInt() == 0 || !geometry || !m_meshStream)
        return;
    const SGeometryRenderData& data = geometry->GetRenderData();
    if (geometry->GetChunks().Count() == 0 || data.m_chunks.Count() == 0)
        return;
    const CChunk& chunk = geometry->GetChunks()[0];
    const SGeometryChunkRenderData& record = data.m_chunks[0];
    const Matrix world = e.WorldMatrix();

    // Depth along the camera's third axis: negative in front of it.
    std::vector<std::pair<unsigned, float>>& order = m_sortArrays[list.m_index % 8];
    // The scratch array is chosen by the list's index modulo 8. Lists whose indices agree modulo 8
    // share one and must not be filled at the same time.
    const unsigned alive = unsigned(e.m_particlesAlive);
    order.resize(alive);
    for (unsigned i = 0; i < alive; ++i)
    {
        const Vec3 position = e.m_worldSpace ? e.At(i).m_position : world.TransformPoint(e.At(i).m_position);
        order[i] = {i, Dot(position - camera.m_position, camera.m_axes[2])};
    }
    if (record.m_passes[SHADER_PASS_SCENE].m_sortGroup == SG_Translucent1)
    {
        auto deeper = [](const std::pair<unsigned, float>& a, const std::pair<unsigned, float>& b)
        { return a.second > b.second; };
        std::make_heap(order.begin(), order.end(), deeper);
        std::sort_heap(order.begin(), order.end(), deeper);
    }
    // The farthest reach on each axis from the mesh's origin, not from the box's centre, because
    // particles turn the mesh about its origin. Bounds from (-1, -2, 0) to (3, 1, 1) give (3, 2,
    // 1) and a radius of 3.74.
    const Vec3 reach(std::max(std::fabs(chunk.m_bounds.min.x), std::fabs(chunk.m_bounds.max.x)),
                     std::max(std::fabs(chunk.m_bounds.min.y), std::fabs(chunk.m_bounds.max.y)),
                     std::max(std::fabs(chunk.m_bounds.min.z), std::fabs(chunk.m_bounds.max.z)));
    const float radius = reach.Length();
    // Behind the camera by more than its size: not drawn.
    unsigned drawn = 0;
    // Compacts in place: drawn never runs ahead of the entry being read, so no unread entry is
    // overwritten and the order is kept.
    for (const auto& entry : order)
        if (entry.second <= e.At(entry.first).m_size * radius)
            order[drawn++] = entry;
    if (drawn == 0)
        return;

    unsigned first = 0;
    // On success first receives where the locked range begins, which becomes the fragments' start
    // instance.
    auto* instances = reinterpret_cast<ParticleInstancingVertex*>(m_meshStream->TryLockBuf(drawn, &first));
    if (!instances)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Mesh particle instance vertex buffer too small! (wanted to lock %d verts, max is %d)\n",
                          int(drawn), int(m_meshInstanceCapacity));
        return;
    }
    Box box = Box::Empty();
    const Vec3 centre = chunk.m_bounds.Center(), half = (chunk.m_bounds.max - chunk.m_bounds.min) * 0.5f;
    for (unsigned k = 0; k < drawn; ++k)
    {
        const ParticleInstancingVertex v = MeshInstance(e, e.At(order[k].first), world);
        instances[k] = v;
        // The chunk's box carried by the instance: its centre moved, its
        // half extents through the absolute axes.
        for (int i = 0; i < 3; ++i)
        {
            // Absolute values make the half extents add up whatever the rotation: a cube with half
            // extents of 1 turned 45 degrees about z gets 0.707 + 0.707 = 1.414 in x and y.
            const float* row = v.m_rows[i];
            const float c = row[0] * centre.x + row[1] * centre.y + row[2] * centre.z + row[3];
            const float h = std::fabs(row[0]) * half.x + std::fabs(row[1]) * half.y + std::fabs(row[2]) * half.z;
            box.min[i] = std::min(box.min[i], c - h);
            box.max[i] = std::max(box.max[i], c + h);
        }
    }
    // Nothing is handed back, because culling was finished before the lock and every locked
    // instance was written.
    m_meshStream->UnlockBuf(0);

    const CChunkMaterial* material =
        geometry->GetChunkMaterials().Count() > 0 ? &geometry->GetChunkMaterials()[0] : nullptr;
    const auto level = static_cast<EAlwaysVisibleLevel>(e.m_alwaysVisibleLevel);
    for (unsigned pass = 0; pass < 3; ++pass)
    {
        const SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
        // Forward lights are gathered against the box of the drawn instances, which is why this
        // loop has to follow the one that fills them.
        const bool forwardLit = (state.m_flags & SGeometryChunkRenderData::FlagForwardLit) != 0;
        Vec4 lights[15] = {};
        unsigned lightFlags = 0;
        if (forwardLit)
            GWorld->GatherForwardLights(list.m_index, lightFlags, lights, box, level);
        // The two low light flags choose the shader for the lights found; a pass without forward
        // lighting uses entry 0. An index of 0 means this pass has no shader, and no fragment is
        // created.
        const uint16_t shader = record.m_shaders[2][pass][forwardLit ? (lightFlags & 3) : 0]; // the instanced variant
        if (shader == 0)
            continue;
        SFragmentObject& f = *list.CreateFragment();
        f.m_bounds = box;
        f.m_sortGroup = state.m_sortGroup;
        f.m_sortBias = record.m_sortOffset;
        f.m_geometry = data.m_renderObjectIndex;
        f.m_baseVertex = record.m_baseIndex;
        f.m_startIndex = record.m_startIndex;
        f.m_count = record.m_indexCount;
        f.m_instanceGeometry = m_meshStreamId;
        f.m_startInstance = first;
        f.m_instanceCount = drawn;
        f.m_shader = shader;
        // Copies as many bytes as the fragment's array holds, so the record's array must be at
        // least that large.
        std::memcpy(f.m_textures, record.m_psTextures, sizeof(f.m_textures));
        f.m_blendState = state.m_blendState;
        f.m_depthStencilState = state.m_depthStencilState;
        f.m_rasterizerState = state.m_rasterizerState;
        f.m_flags = (state.m_flags & SGeometryChunkRenderData::FlagRefraction) | SFragmentObject::FlagMeasured;
        const bool constants = material && material->m_shaderBind.m_constants.Count() > 0;
        // The fragment is already complete at this point; it just goes without a constant block.
        if (!constants && !forwardLit)
            continue;
        f.m_constBlock = list.BeginConstBlock(shader);
        if (constants)
            for (const CBParam& constant : material->m_shaderBind.m_constants)
                list.SetConst(constant);
        if (forwardLit)
        {
            const float strength = 1.0f;
            list.SetConst(SP_FWDirectionalStrength, &strength, sizeof(strength));
            if (lightFlags & 2)
                list.SetConst(SP_FWLocalLightParams, lights, sizeof(lights));
        }
        list.EndConstBlock();
    }
}

// Early exits come before the stream is locked, so none of them leaves a lock open. Once vertices
// are locked, UnlockBuf has to be reached before any return.
void CParticleRender::DrawMT(CFragmentListMT& list, const CEntityParticleEmitter& e)
{
    if (e.m_emitterType == 2 || !m_stream || e.m_particlesAlive <= 0)
        return;
    const SParticleCamera camera = CameraMT();
    const Box box = e.GetBoundingBox();
    const float distance = box.Distance(camera.m_position);
    // The fade begins at m_maxDistance - m_maxDistanceOffset. With 100, 20 and a factor of 0.05 an
    // emitter 90 away gets 1 - 10 * 0.05 = 0.5 and one 100 away gets 0. Only quads apply a partial
    // fade; the other kinds are drawn in full until it reaches zero.
    const float fade =
        1.0f -
        std::clamp(((camera.m_position - e.GetWorldPosition()).Length() - e.m_maxDistance + e.m_maxDistanceOffset) *
                       e.m_maxDistanceFactor,
                   0.0f, 1.0f);
    if (fade < 0.0001f)
        return;
    if (e.HasMeshParticles())
    {
        DrawMeshesMT(list, e, camera);
        return;
    }

    const bool ribbon = e.m_emitterType != 0;
    // A trail count of 1 is drawn as plain quads, yet it still turns lighting and specular off,
    // since those tests ask for a count of 0.
    const bool trails = !ribbon && e.m_trailsNum >= 2;
    unsigned count = unsigned(e.m_particlesAlive);
    // An emitter draws what one index block holds; the rest simulates undrawn.
    const unsigned most = ribbon ? LongStripSegments + 1 : QuadsPerBlock;
    // QuadsPerBlock must not exceed the ribbonCount given to Init; otherwise the draw would run on
    // into the index block of the next trail length.
    if (count > most)
    {
        // The exchange returns the old value, so the warning is printed once even when several
        // threads arrive together.
        if (!m_blockWarned.exchange(true))
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Particle emitter draws only %u of its %u particles\n", most,
                              count);
        count = most;
    }
    unsigned segments = 1;
    if (trails)
    {
        const unsigned wanted = unsigned(e.m_trailsNum);
        // An emitter without history ends up with 0 segments and is left out below, which also
        // keeps DrawTrailsMT from a modulo by zero.
        segments = std::min({wanted, MaxTrailSegments, e.m_historyCount});
        if (wanted > MaxTrailSegments && !m_segmentsWarned.exchange(true))
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Particle emitter draws only %u of its %u trail segments\n",
                              MaxTrailSegments, wanted);
        if (segments == 0)
            return;
    }
    // A single point has no segment to draw.
    if (ribbon && count < 2)
        return;
    // For 10 particles, quads need 40 vertices and 20 triangles, trails of 4 segments need 100 and
    // 80, and a ribbon needs 20 and 18.
    const unsigned vertexCount = ribbon ? 2 * count : trails ? 2 * count * (segments + 1) : 4 * count;
    unsigned triangles = ribbon ? 2 * count - 2 : trails ? 2 * count * segments : 2 * count;
    // Quads keep segments at 1 and so start at the first block, whose strips are single quads.
    const unsigned startIndex = ribbon ? m_firstIndex[MaxTrailSegments] : m_firstIndex[segments - 1];

    unsigned first = 0;
    // The index blocks count from vertex 0, so the start of the locked range, returned in first,
    // is passed on as the fragment's base vertex.
    auto* vertices = reinterpret_cast<ParticleVertex*>(m_stream->TryLockBuf(vertexCount, &first));
    if (!vertices)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Particle vertex buffer too small! (wanted to lock %d verts, max is %d)\n", int(vertexCount),
                          int(m_vertexCapacity));
        return;
    }
    // These tests must agree with those in VariantOf, because they decide whether the quads carry
    // tangents for the lit and specular shaders.
    const bool lighting = e.m_lightingAmount > 0.01f && e.m_trailsNum == 0;
    const bool specular = e.m_specularIntensity > 0.01f && e.m_trailsNum == 0;
    Vec3 normal = camera.m_axes[2];
    unsigned skipped = 0;
    if (ribbon)
        DrawTrailMT(e, camera, vertices, count);
    else if (trails)
        DrawTrailsMT(e, camera, vertices, count, segments);
    else
        skipped = DrawQuadsMT(e, camera, vertices, count, normal, distance, lighting || specular, fade);
    // Returns the unwritten tail, four vertices for each skipped quad. This comes before the test
    // for zero triangles, so the stream is unlocked even when every particle faded out.
    m_stream->UnlockBuf(4 * skipped);
    triangles -= 2 * skipped;
    if (triangles == 0)
        return;

    const bool refraction = e.m_refractionScale > 0.0f;
    // Near emitters that ask for it (or all, when forced) draw into the
    // half-size offscreen target; refracting ones need the full-size scene.
    const bool offscreen =
        (VOffscreenForceOn.GetInt() != 0 || (e.m_offscreenEnable && distance < VOffscreenMinDistance.GetFloat())) &&
        VOffscreenEnable.GetInt() != 0 && !refraction;
    // The fog of the last fog volume crossed on the way to the box's centre.
    Vec4 fog(1.0f, 1.0f, 1.0f, 1.0f);
    const bool fogVolume = GWorld->m_fogVolumes.Count() > 0 && VDrawFogVolumes.GetInt() != 0 && e.m_useFog;
    if (fogVolume)
        for (const CEntity* entity : GWorld->m_fogVolumes)
            static_cast<const CEntityFogVolume*>(entity)->CalcForwardParams(fog, box.Center(), camera.m_position);
    // For instance, a soft emitter with fog that is drawn offscreen inside a world with fog
    // volumes gives 1 + 64 + 32 + 128 = 225.
    const unsigned variant = VariantOf(e) | (offscreen ? 32u : 0u) | (fogVolume ? 128u : 0u);
    if (VShowParticles.GetInt() == 3)
        return;
    SFragmentObject& f = *list.CreateFragment();
    f.m_bounds = box;
    f.m_flags = (refraction ? SFragmentObject::FlagRefraction : 0u) | (offscreen ? SFragmentObject::FlagHalfSize : 0u) |
                SFragmentObject::FlagMeasured;
    f.m_cullMask = e.m_groupPlayer ? CullMaskPlayer : CullMaskCamera;
    f.m_blendState = offscreen ? BS_PREMULTIPLIED_FADE_DEST_ALPHA : refraction ? 2 : e.m_blendState;
    f.m_depthStencilState = offscreen || e.m_onWeapon[0] || e.m_onWeapon[1] ? 6 : 34;
    f.m_rasterizerState = 2;
    f.m_sortGroup = e.m_onWeapon[1] ? 29 : 27;
    f.m_sortBias = e.m_zSortOffset;
    f.m_baseVertex = first;
    f.m_startIndex = startIndex;
    // Skipped quads are already taken off, and the remaining ones sit at the front of the range,
    // so counting from the block's start covers exactly them.
    f.m_count = 3 * triangles;
    f.m_geometry = m_streamId;
    f.m_shader = m_shaders[variant] ? RenderIndexOf(m_shaders[variant]) : m_shaderIds[variant];
    f.m_textures[0] = RenderIndexOf(e.m_textureDiffuse);
    f.m_textures[1] = RenderIndexOf(e.m_textureNormal);
    const uint16_t shader = f.m_shader;

    const bool soft = e.m_softnessStartDistance != 0.0f;
    const bool lightCube = (variant & 256) != 0;
    const bool lit = (variant & 6) == 2;
    const bool spec = (variant & 8) != 0;
    // With none of these features there is no constant to set, and the fragment stands as it is
    // without a block.
    if (!(soft || fogVolume || lit || spec || refraction || lightCube))
        return;
    // The lighting terms: the lights reaching the emitter (added, and
    // multiplied for negative lights), then the scene's particle ambient.
    Vec4 gathered(0.0f, 0.0f, 0.0f, 0.0f), direct(1.0f, 1.0f, 1.0f, 1.0f);
    // Looks for lights in a box reaching 1 unit to each side of the emitter's position. Without
    // this setting gathered stays 0 and direct stays 1, which have no effect on the sums and
    // products below.
    if (e.m_lightingParams[1])
    {
        const Vec3 at = e.GetWorldPosition();
        GWorld->GatherParticleLighting(list.m_index, Box(at - Vec3(1.0f, 1.0f, 1.0f), at + Vec3(1.0f, 1.0f, 1.0f)),
                                       static_cast<EAlwaysVisibleLevel>(e.m_alwaysVisibleLevel), gathered, direct);
    }
    if (e.m_lightingParams[0] && e.m_alwaysVisibleLevel != 2)
        gathered = gathered + GSceneParams.m_particleAmbientColor * e.m_lightingFactor;
    // The SetConst calls below belong to this block until EndConstBlock, so no return may be added
    // between the two.
    f.m_constBlock = list.BeginConstBlock(shader);
    const float amount = e.m_lightingAmount;
    if (lightCube || spec)
    {
        // For quads this is the third axis of their own plane from DrawQuadsMT; a ribbon keeps the
        // camera's third axis set before drawing.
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
        // Blends between unlit white and the gathered light: an amount of 0 gives 1, and light of
        // 0.4 at an amount of 0.5 gives 0.2 + 0.5 = 0.7.
        const Vec4 colour =
            Vec4(gathered.x * direct.x, gathered.y * direct.y, gathered.z * direct.z, gathered.w * direct.w) * amount +
            Vec4(1.0f - amount, 1.0f - amount, 1.0f - amount, 1.0f - amount);
        list.SetConst(SP_ParticleLightingColor, &colour, sizeof(colour));
    }
    if (lit && lightCube)
    {
        // The cube faces take the same direct factor and amount but no 1 - amount share, since the
        // lighting colour above already carries it.
        Vec4 cube[6];
        for (int i = 0; i < 6; ++i)
            cube[i] = Vec4(e.m_diffuseLightCube[i].x * direct.x, e.m_diffuseLightCube[i].y * direct.y,
                           e.m_diffuseLightCube[i].z * direct.z, e.m_diffuseLightCube[i].w * direct.w) *
                      amount;
        list.SetConst(SP_ParticleDiffuseLightCube, cube, sizeof(cube));
    }
    if (fogVolume)
        list.SetConst(SP_ParticleFogVolumeParams, &fog, sizeof(fog));
    list.EndConstBlock();
}
