// World decals on the face of the sample map's north wall (two triangles, x
// from -10.5 to 10.5, z from 0 to 1.5 at y = 10, facing -Y), 1,000 hits on
// a grid over it:
// - the cut (subject: each decal made, its frame placed and the wall's
//   triangles clipped to its box, then the decal destroyed), against a plain
//   loop clipping the same triangles by the same six planes (peer);
// - a frame's drawing (subject: the decal renderer's fragments for every
//   decal, their vertices copied into the world stream, with the sample
//   decal shader's constants), against a plain loop copying the same
//   vertices and writing the same fragment records and constants (peer).
// Both pairs first give the same vertices.

#include "core/math/ConvexPolygon.h"
#include "core/math/Frustum.h"
#include "engine/effects/decals/DecalRender.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"

#include "bench/engine/effects/EmitterBenchWorld.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Columns times Rows makes the 1,000 hits. Hits divides by each count less one, so both must stay
// above 1.
constexpr int Columns = 50;
constexpr int Rows = 20;
constexpr float DecalSize = 0.3f;
const Vec3 WallNormal(0.0f, -1.0f, 0.0f);

// Unindexed triangles, three vertices each, which is why CCutPeer steps by three. The two share a
// diagonal, so a mark lying across it is cut out of both and gives two polygons.
TDynArray<Vec3> WallFace()
{
    TDynArray<Vec3> soup;
    for (const Vec3& p : {Vec3(-10.5f, 10, 0), Vec3(10.5f, 10, 0), Vec3(10.5f, 10, 1.5f), Vec3(-10.5f, 10, 0),
                          Vec3(10.5f, 10, 1.5f), Vec3(-10.5f, 10, 1.5f)})
        soup.PushBack(p);
    return soup;
}

// Settings of every decal here, in the cut and in the drawing alike. CCutPeer takes one scale from
// DecalSize for both axes, so unequal sizes would need a change there too.
CDecalInfo Mark()
{
    CDecalInfo info;
    info.m_sizeX = info.m_sizeY = DecalSize;
    info.SetDirection(0.0f, 0.0f, 1.0f);
    info.m_useNormal = false;
    return info;
}

// Row by row: hit r * 50 + c is column c of row r. x runs from -9.5 to 9.5 and z from 0.2 to 1.3,
// which keeps an upright mark of half size 0.15 inside the wall (lowest edge 0.05, highest 1.45).
std::vector<Vec3> Hits()
{
    std::vector<Vec3> hits;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            hits.push_back(
                Vec3(-9.5f + 19.0f * float(c) / float(Columns - 1), 10.0f, 0.2f + 1.1f * float(r) / float(Rows - 1)));
    return hits;
}

// Compares bytes, so the peer must reach the same floats: a difference in the last bit fails, and
// so does 0.0 against -0.0. Two empty results count as equal, hence the caller's separate test.
bool SamePositions(const std::vector<Vec3>& a, const std::vector<Vec3>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// --- The cut ---

class CCutSubject
{
public:
    CCutSubject()
        : m_info(Mark())
        , m_wall(WallFace())
        , m_hits(Hits())
    {
    }
    void operator()()
    {
        m_positions.clear();
        for (const Vec3& hit : m_hits)
        {
            // A new decal for each hit puts its creation and destruction inside the measured work.
            // Its vertices are copied out before it dies with the iteration.
            auto decal = std::make_unique<CEntityDecal>();
            decal->CutTriangles(m_info, CEntityDecal::PlaceFrame(m_info, hit, WallNormal), Matrix::Identity(), m_wall);
            unsigned triangles = 0;
            const UtilVertex* vertices = nullptr;
            decal->GetTris(triangles, vertices);
            for (unsigned i = 0; i < 3 * triangles; ++i)
                m_positions.push_back(vertices[i].m_pos);
        }
    }

    const CDecalInfo m_info;
    const TDynArray<Vec3> m_wall;
    const std::vector<Vec3> m_hits;
    std::vector<Vec3> m_positions;
};

// The same triangles clipped by each decal's six planes, worked out once.
class CCutPeer
{
public:
    // Turns each decal's frame into planes in advance, so a run of the peer holds only the
    // clipping. The planes keep the order of the hits, and with it the order of the output.
    explicit CCutPeer(const CCutSubject& subject)
        : m_wall(subject.m_wall)
    {
        for (const Vec3& hit : subject.m_hits)
        {
            Matrix toDecal;
            Math::MatInverseFull(&toDecal, CEntityDecal::PlaceFrame(subject.m_info, hit, WallNormal));
            Matrix scale = Matrix::Identity();
            // Stretches the mark's half size of 0.15 to 1, the side limit of the volume: 0.15 * 2
            // / 0.3 = 1. The third axis is not scaled, so the depth is what PlaceFrame gave it.
            scale(0, 0) = scale(1, 1) = 2.0f / DecalSize;
            Frustum volume;
            // The factors apply from left to right: object to world (the identity, as given to
            // CutTriangles), world to decal, then the scale.
            volume.SetFromMatrix(Matrix::Identity() * toDecal * scale);
            SPlanes planes;
            for (int i = 0; i < Frustum::kPlaneCount; ++i)
                planes.m_planes[i] = volume.Plane(i);
            m_planes.push_back(planes);
        }
    }
    void operator()()
    {
        m_positions.clear();
        for (const SPlanes& planes : m_planes)
            for (uint32_t t = 0; t + 2 < m_wall.Count(); t += 3)
            {
                // The loop's bound leaves out a last group of fewer than three vertices, since
                // CreateTri is given the first of three.
                ConvexPolygon triangle;
                triangle.CreateTri(&m_wall[t]);
                ConvexPolygon clipped;
                // A triangle outside the box, or one cut down to a point or an edge, adds nothing.
                if (!triangle.Split(planes.m_planes, clipped) || clipped.count <= 2)
                    continue;
                // Fans the polygon out from its first vertex: n vertices give n - 2 triangles, so
                // a quad 0 1 2 3 becomes 0 1 2 and 0 2 3. The comparison goes by position, so this
                // order has to be the subject's.
                for (int j = 2; j < clipped.count; ++j)
                    for (const Vec3& p : {clipped.vertices[0], clipped.vertices[j - 1], clipped.vertices[j]})
                        m_positions.push_back(p);
            }
    }

    struct SPlanes
    {
        Vec4 m_planes[Frustum::kPlaneCount];
    };
    const TDynArray<Vec3> m_wall;
    std::vector<SPlanes> m_planes;
    std::vector<Vec3> m_positions;
};

// The world is declared first so that it is installed before a decal is made and taken down last.
// The untimed first runs give the vertices to compare and also bring both vectors to their full
// capacity.
void BM_WorldDecalCut(benchmark::State& state)
{
    SEmitterBenchWorld world; // the decals' world
    CCutSubject subject;
    CCutPeer peer(subject);
    subject();
    peer();
    if (!PeerPair::SameResult(state,
                              !subject.m_positions.empty() && SamePositions(subject.m_positions, peer.m_positions),
                              "the clipped vertices"))
        return;
    PeerPair::Run(state, subject, peer);
}
BENCHMARK(BM_WorldDecalCut)->Unit(benchmark::kMicrosecond);

// --- A frame's drawing ---

// The sample decal shader's object constants (data/shaders/decal.shader):
// the scroll, the emissive-alpha-environment and mirror vectors, the
// dissolve alpha, then the three matrices of three columns each.
const CShaderReflection* SampleDecalLayout(unsigned short)
{
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid. The parameter is ignored: each shader index gets this one layout.
    static const CShaderReflection layout = []
    {
        CShaderReflection r;
        // A matrix takes three columns of 16 bytes, 48 in all, so the three end at 64 + 48 + 48 +
        // 48 = 208. SameFragments counts on this packing and compares neighbours as one range.
        r.m_constantBufferSize = 208;
        r.m_constants.PushBack({SP_DecalUVScaleScroll, 0});
        r.m_constants.PushBack({SP_DecalEmissiveAlphaEnv, 16});
        r.m_constants.PushBack({SP_DecalAllowMirror, 32});
        r.m_constants.PushBack({SP_DecalDissolveAlpha, 48});
        r.m_constants.PushBack({SP_ObjectToWorld, 64});
        r.m_constants.PushBack({SP_DecalProjection, 112});
        r.m_constants.PushBack({SP_DecalTBN, 160});
        return r;
    }();
    return &layout;
}

struct SDrawScene
{
    SDrawScene()
    {
        GDecalRender.Init(65536);
        CFragmentListMT::SetShaderLookup(&SampleDecalLayout);
        const CDecalInfo info = Mark();
        const TDynArray<Vec3> wall = WallFace();
        for (const Vec3& hit : Hits())
        {
            m_decals.push_back(std::make_unique<CEntityDecal>());
            m_decals.back()->CutTriangles(info, CEntityDecal::PlaceFrame(info, hit, WallNormal), Matrix::Identity(),
                                          wall);
        }
    }
    ~SDrawScene()
    {
        // Cleared by hand because members are destroyed only after this body, which would put the
        // decals' end after the renderer's shutdown.
        m_decals.clear();
        CFragmentListMT::SetShaderLookup(nullptr);
        GDecalRender.Shutdown();
        GRender.GetCurrentRenderList().Reset();
    }
    static CGeometryObject& Stream() { return GRender.m_geometries[GDecalRender.GetWorldStream()]; }

    SEmitterBenchWorld m_world; // the decals' world
    std::vector<std::unique_ptr<CEntityDecal>> m_decals;
};

// The frame in a plain loop: for each decal its vertices copied after the
// others', its world box worked out and its compose fragment (no normal
// texture) appended with the decal's shader, textures, states, sort key and
// range, its constants written at the layout's offsets, read once.
class CDrawPeer
{
public:
    // The vertex array is sized once and the copying doesn't grow it, so the decals' total must
    // stay within 65536, about 65 vertices for each of the 1,000.
    explicit CDrawPeer(const SDrawScene& scene)
        : m_scene(scene)
        , m_vertices(65536)
    {
        const CShaderReflection& layout = *SampleDecalLayout(0);
        m_blockSize = layout.m_constantBufferSize;
        m_emissiveAt = layout.GetParamOffset(SP_DecalEmissiveAlphaEnv);
        m_mirrorAt = layout.GetParamOffset(SP_DecalAllowMirror);
        m_worldAt = layout.GetParamOffset(SP_ObjectToWorld);
        m_projectionAt = layout.GetParamOffset(SP_DecalProjection);
        m_tangentAt = layout.GetParamOffset(SP_DecalTBN);
    }
    void operator()()
    {
        const uint16_t stream = GDecalRender.GetWorldStream();
        uint16_t shaders[CDecalRender::TypeCount];
        for (int type = 0; type < int(CDecalRender::TypeCount); ++type)
        {
            const CShaderRes* shader = GDecalRender.GetShader(false, false, false, type);
            shaders[type] = shader ? shader->GetRenderObjectIndex() : 0;
        }
        const auto renderIndex = [](const CTextureRes* t) { return t ? t->GetRenderObjectIndex() : uint16_t(0); };
        m_vertexCount = 0;
        m_fragments.clear();
        // Only the first run grows and zeroes this; later ones find the size unchanged. The block
        // pointer is taken afterwards because growing moves the data.
        m_constants.resize(m_scene.m_decals.size() * m_blockSize);
        uint8_t* block = m_constants.data();
        for (const auto& decal : m_scene.m_decals)
        {
            unsigned triangles = 0;
            const UtilVertex* vertices = nullptr;
            decal->GetTris(triangles, vertices);
            const unsigned count = 3 * triangles;
            std::memcpy(m_vertices.data() + m_vertexCount, vertices, count * sizeof(UtilVertex));

            const SDecalCommon& common = decal->GetCommon();
            const Matrix& world = decal->WorldMatrix();
            // Starts from the default record, so that fields not set below, such as
            // m_constantBuffer, have a defined value when SameFragments reads them.
            m_fragments.push_back(Default);
            SFragmentObject& f = m_fragments.back();
            CEntityDecal::WorldBox(decal->GetLocalBox(), world, f.m_bounds);
            f.m_sortGroup = SG_ComposeDecalsSorted1;
            f.m_geometry = stream;
            // Vertices are packed: after a first decal of 6 vertices the second starts at 6. The
            // running count moves on only at the end of the iteration.
            f.m_baseVertex = unsigned(m_vertexCount);
            f.m_startIndex = 0;
            f.m_count = count;
            f.m_flags = 0x81;
            f.m_sortKey = CDecalRender::WorldSortKey(decal->GetId(), common.m_type);
            f.m_sortKey2 = 0;
            f.m_shader = shaders[common.m_type];
            f.m_blendState = BS_ALPHA_RGB;
            f.m_depthStencilState = DSS_26;
            f.m_rasterizerState = RS_SOLID_CULL_NONE;
            f.m_textures[0] = renderIndex(common.m_diffuse);
            f.m_textures[1] = renderIndex(common.m_specular);
            f.m_textures[2] = renderIndex(common.m_emissive);
            f.m_textures[3] = renderIndex(common.m_normal);
            f.m_textures[CDecalRender::EnvMapSlot] = renderIndex(common.m_envMap);
            // A byte offset, not a pointer: 0, 208, 416 and so on.
            f.m_constBlock = uint32_t(block - m_constants.data());

            // Transposes the first three columns of the world matrix; the translation, held in row
            // 3, lands in the w of each. The layout has room for these 48 bytes and no fourth
            // column.
            Vec4 columns[3];
            for (int c = 0; c < 3; ++c)
                columns[c] = Vec4(world(0, c), world(1, c), world(2, c), world(3, c));
            std::memcpy(block + m_worldAt, columns, sizeof(columns));
            std::memcpy(block + m_projectionAt, decal->GetProjectionColumns(), 3 * sizeof(Vec4));
            std::memcpy(block + m_tangentAt, decal->GetTangentSpaceColumns(), 3 * sizeof(Vec4));
            const Vec4 emissive(common.m_emissiveMultiplier, common.m_alpha, common.m_alphaTestRef,
                                common.m_envMapMultiplier);
            const Vec4 mirror(0.0f, 0.0f, 0.0f, 0.0f);
            std::memcpy(block + m_emissiveAt, &emissive, sizeof(emissive));
            std::memcpy(block + m_mirrorAt, &mirror, sizeof(mirror));
            block += m_blockSize;
            m_vertexCount += count;
        }
        // The results are not read inside the timed loop, so these keep the compiler from dropping
        // the stores.
        benchmark::DoNotOptimize(m_vertices.data());
        benchmark::DoNotOptimize(m_fragments.data());
        benchmark::DoNotOptimize(m_constants.data());
    }

    static constexpr SFragmentObject Default = {};
    const SDrawScene& m_scene;
    std::vector<UtilVertex> m_vertices;
    size_t m_vertexCount = 0;
    std::vector<SFragmentObject> m_fragments;
    std::vector<uint8_t> m_constants;
    uint32_t m_blockSize = 0;
    uint16_t m_emissiveAt = 0, m_mirrorAt = 0, m_worldAt = 0, m_projectionAt = 0, m_tangentAt = 0;
};

// The fragment fields a decal sets, the constants it writes and the
// vertices of its range (the stream's ranges may lie apart where the peer's
// lie packed).
bool SameFragments(const CFragmentListMT& list, const CDrawPeer& peer)
{
    // Equal sizes come first, as the loop indexes both sides with one counter. The 1,000 blocks of
    // the peer take 208,000 bytes, so the list's must be packed without padding too.
    if (list.m_fragments.Count() != peer.m_fragments.size() || list.m_constUsed != peer.m_constants.size())
        return false;
    const auto* stream = reinterpret_cast<const UtilVertex*>(SDrawScene::Stream().m_backData->Data());
    const size_t streamed = SDrawScene::Stream().m_backData->Count() / sizeof(UtilVertex);
    for (uint32_t i = 0; i < list.m_fragments.Count(); ++i)
    {
        const SFragmentObject &a = list.m_fragments[i], &b = peer.m_fragments[i];
        const bool same = std::memcmp(&a.m_bounds, &b.m_bounds, sizeof(Box)) == 0 && a.m_sortGroup == b.m_sortGroup &&
                          a.m_geometry == b.m_geometry && a.m_baseVertex + a.m_count <= streamed &&
                          std::memcmp(stream + a.m_baseVertex, peer.m_vertices.data() + b.m_baseVertex,
                                      b.m_count * sizeof(UtilVertex)) == 0 &&
                          a.m_startIndex == b.m_startIndex && a.m_count == b.m_count && a.m_flags == b.m_flags &&
                          a.m_sortKey == b.m_sortKey && a.m_sortKey2 == b.m_sortKey2 && a.m_shader == b.m_shader &&
                          a.m_constantBuffer == b.m_constantBuffer && a.m_blendState == b.m_blendState &&
                          a.m_depthStencilState == b.m_depthStencilState &&
                          a.m_rasterizerState == b.m_rasterizerState && a.m_constBlock == b.m_constBlock &&
                          std::memcmp(a.m_textures, b.m_textures, sizeof(a.m_textures)) == 0;
        // The block's written ranges: the emissive and mirror vectors, and
        // the three matrices.
        const uint8_t* ca = list.m_constMemory + a.m_constBlock;
        const uint8_t* cb = peer.m_constants.data() + b.m_constBlock;
        // 32 bytes cover the two vectors at 16 and 32, and 144 the three matrices from 64 to 208.
        // The scroll at 0 and the dissolve alpha at 48 are left out, as the peer doesn't write
        // them.
        if (!same || std::memcmp(ca + peer.m_emissiveAt, cb + peer.m_emissiveAt, 32) != 0 ||
            std::memcmp(ca + peer.m_worldAt, cb + peer.m_worldAt, 144) != 0)
            return false;
    }
    return true;
}

void BM_WorldDecalDraw(benchmark::State& state)
{
    SDrawScene scene;
    auto subject = [&scene]
    {
        // A frame has to start empty: without the two resets, fragments and vertices would pile up
        // from run to run, while the peer starts afresh each time.
        GRender.GetCurrentRenderList().Reset();
        SDrawScene::Stream().Restart();
        CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        for (const auto& decal : scene.m_decals)
            GDecalRender.DrawMT(list, decal.get(), 1.0f);
    };
    CDrawPeer peer(scene);
    subject();
    peer();
    if (!PeerPair::SameResult(state, SameFragments(GRender.GetCurrentRenderList().m_fragmentLists[0], peer),
                              "the fragments and their vertices"))
        return;
    PeerPair::Run(state, subject, peer);
}
BENCHMARK(BM_WorldDecalDraw)->Unit(benchmark::kMicrosecond);
} // namespace
