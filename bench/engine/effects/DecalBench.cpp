// World decals on the face of the sample map's north wall (two triangles, x
// from -10.5 to 10.5, z from 0 to 1.5 at y = 10, facing -Y), 1,000 hits on
// a grid over it:
// - the cut (subject: each decal made, its frame placed and the wall's
//   triangles clipped to its box, then the decal destroyed), against a plain
//   loop clipping the same triangles by the same six planes (peer);
// - a frame's drawing (subject: the decal renderer's fragments for every
//   decal, their vertices copied into the world stream), against a memcpy of
//   the same vertices (peer).
// Both pairs first give the same vertices.

#include "core/math/ConvexPolygon.h"
#include "core/math/Frustum.h"
#include "engine/effects/decals/DecalRender.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"

#include "bench/engine/effects/EmitterBenchWorld.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int Columns = 50;
constexpr int Rows = 20;
constexpr float DecalSize = 0.3f;
const Vec3 WallNormal(0.0f, -1.0f, 0.0f);

TDynArray<Vec3> WallFace()
{
    TDynArray<Vec3> soup;
    for (const Vec3& p : {Vec3(-10.5f, 10, 0), Vec3(10.5f, 10, 0), Vec3(10.5f, 10, 1.5f), Vec3(-10.5f, 10, 0),
                          Vec3(10.5f, 10, 1.5f), Vec3(-10.5f, 10, 1.5f)})
        soup.PushBack(p);
    return soup;
}

CDecalInfo Mark()
{
    CDecalInfo info;
    info.m_sizeX = info.m_sizeY = DecalSize;
    info.SetDirection(0.0f, 0.0f, 1.0f);
    info.m_useNormal = false;
    return info;
}

std::vector<Vec3> Hits()
{
    std::vector<Vec3> hits;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            hits.push_back(
                Vec3(-9.5f + 19.0f * float(c) / float(Columns - 1), 10.0f, 0.2f + 1.1f * float(r) / float(Rows - 1)));
    return hits;
}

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
    explicit CCutPeer(const CCutSubject& subject)
        : m_wall(subject.m_wall)
    {
        for (const Vec3& hit : subject.m_hits)
        {
            Matrix toDecal;
            Math::MatInverseFull(&toDecal, CEntityDecal::PlaceFrame(subject.m_info, hit, WallNormal));
            Matrix scale = Matrix::Identity();
            scale(0, 0) = scale(1, 1) = 2.0f / DecalSize;
            Frustum volume;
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
                ConvexPolygon triangle;
                triangle.CreateTri(&m_wall[t]);
                ConvexPolygon clipped;
                if (!triangle.Split(planes.m_planes, clipped) || clipped.count <= 2)
                    continue;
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

struct SDrawScene
{
    SDrawScene()
    {
        GDecalRender.Init(65536);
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
        m_decals.clear();
        GDecalRender.Shutdown();
        GRender.GetCurrentRenderList().Reset();
    }
    static CGeometryObject& Stream() { return GRender.m_geometries[GDecalRender.GetWorldStream()]; }

    SEmitterBenchWorld m_world; // the decals' world
    std::vector<std::unique_ptr<CEntityDecal>> m_decals;
};

void BM_WorldDecalDraw(benchmark::State& state)
{
    SDrawScene scene;
    auto subject = [&scene]
    {
        GRender.GetCurrentRenderList().Reset();
        SDrawScene::Stream().m_backData->Clear();
        CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        for (const auto& decal : scene.m_decals)
            GDecalRender.DrawMT(list, decal.get(), 1.0f);
    };
    std::vector<UtilVertex> copied(65536);
    size_t copiedCount = 0;
    auto peer = [&scene, &copied, &copiedCount]
    {
        copiedCount = 0;
        for (const auto& decal : scene.m_decals)
        {
            unsigned triangles = 0;
            const UtilVertex* vertices = nullptr;
            decal->GetTris(triangles, vertices);
            std::memcpy(copied.data() + copiedCount, vertices, 3 * triangles * sizeof(UtilVertex));
            copiedCount += 3 * triangles;
        }
        benchmark::DoNotOptimize(copied.data());
    };
    subject();
    peer();
    const auto& drawn = *SDrawScene::Stream().m_backData;
    if (!PeerPair::SameResult(state,
                              drawn.Count() == copiedCount * sizeof(UtilVertex) &&
                                  std::memcmp(drawn.Data(), copied.data(), drawn.Count()) == 0 &&
                                  GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count() ==
                                      scene.m_decals.size(),
                              "the streamed vertices"))
        return;
    PeerPair::Run(state, subject, peer);
}
BENCHMARK(BM_WorldDecalDraw)->Unit(benchmark::kMicrosecond);
} // namespace
