// One frame of 20 lightning bolts of 30 nodes with arms and background
// (subject: each lightning's tick, which steps its bolt's nodes, duty cycle,
// arms and tiles, then its drawing: handles, tessellation into the point
// buffer, camera-facing beam, background and arm quads in the shared
// stream), against a plain loop doing the same Bezier sampling and quad
// arithmetic from the same nodes into an array (peer). Both first give the
// same strip.

#include "engine/effects/lightning/EntityLightning.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
using L = CEntityLightning;
constexpr int Bolts = 20;
// Sizes the peer's arrays, and the peer copies this many nodes from each bolt without asking how
// many there are. The bolts' length is derived from it as well.
constexpr unsigned Nodes = 30;
constexpr float Step = 1.0f / 30.0f;
// Used for the scene's camera and for the peer's side vectors alike; the two strips can only match
// if they face the same point.
const Vec3 CameraAt(0.0f, -20.0f, 0.0f);

// A clock that stands still: every frame gets the same step of a thirtieth of a second, whatever
// the real time.
class CClocks final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {Step, Step, 0.0f, 0.0f}; }
    void Unpause(uint32_t) override {}
};

// The world, its camera and the lightning stream.
struct SScene
{
    SScene()
        : m_world(std::make_unique<CWorld>())
    {
        // The globals are set before the camera and the lightnings are created, and cleared only
        // after these are gone.
        GWorld = m_world.get();
        GTransformManager = &m_world->m_transformManager;
        m_camera = std::make_unique<CEntityCamera>();
        m_camera->m_position = CameraAt;
        m_world->m_camera = m_camera.get();
        // The host refers to the clocks held in this scene, hence the Reset in the destructor
        // before they go.
        GWorldHost.Install(m_clocks);
        L::InitGeometry();
        // A fixed seed, so that the random parts of the bolts start from the same state each time
        // a scene is made.
        ParticleRandom::Seed(3);
    }
    ~SScene()
    {
        // Done by hand because members are destroyed only after the destructor's body, when the
        // geometry, the world and the globals would already be gone.
        m_bolts.clear();
        L::FreeGeometry();
        GWorldHost.Reset();
        // Cleared before the camera is destroyed, so the world isn't left pointing at it.
        m_world->m_camera = nullptr;
        m_camera.reset();
        m_world.reset();
        GWorld = nullptr;
        GTransformManager = nullptr;
    }
    static CGeometryObject& Stream() { return GRender.m_geometries[L::m_geometryStreamId]; }

    std::unique_ptr<CWorld> m_world;
    std::unique_ptr<CEntityCamera> m_camera;
    CClocks m_clocks;
    std::vector<std::unique_ptr<L>> m_bolts;
};

// The subject: the lightning entities' tick and drawing.
class CLightningFrame
{
public:
    explicit CLightningFrame(SScene& scene)
        : m_scene(scene)
        , m_texture(TexturePath())
    {
        for (int b = 0; b < Bolts; ++b)
        {
            auto l = std::make_unique<L>();
            l->Attach(scene.m_world.get());
            l->m_alwaysVisibleLevel = 1;
            l->m_active = true;
            l->m_texture = &m_texture; // its id alone is read
            l->m_armTimeBetween = Vec2(0.02f, 0.05f);
            const float z = float(b) * 0.5f;
            l->SetStartPosition(-10.0f, 0.0f, z);
            // The length is 29 / 1.5, about 19.33, which spaces 30 nodes two thirds of a unit
            // apart.
            l->SetEndPosition(-10.0f + float(Nodes - 1) / 1.5f, 0.0f, z);
            l->Create();
            scene.m_bolts.push_back(std::move(l));
        }
        // Ten frames, a third of a second of the bolts' time, let them leave their initial state.
        // The peer is built afterwards and takes over the nodes and the number of arms as they
        // then stand.
        for (int warm = 0; warm < 10; ++warm)
            (*this)();
    }
    ~CLightningFrame()
    {
        // The scene owns the bolts and outlives this object, while the texture they point to is a
        // member here and is destroyed with it.
        for (auto& l : m_scene.m_bolts)
            l->m_texture = nullptr;
    }

    // One frame; the vertices of the last bolt stay in the stream.
    void operator()()
    {
        for (auto& l : m_scene.m_bolts)
        {
            // Emptying the list and the stream for each bolt means the stream need hold only one
            // at a time, always from its beginning. That is also why the last bolt's vertices
            // remain there for the check.
            GRender.GetCurrentRenderList().Reset();
            SScene::Stream().m_backData->Clear();
            // The tick comes first, as the drawing uses the nodes it has moved.
            l->PostTransformTick();
            l->GatherRenderListPerChunk(0, 1, Box::Empty());
        }
    }

private:
    // A function because the path gets its text through Set, while m_texture needs it ready in the
    // member initialisers.
    static CPath TexturePath()
    {
        CPath path;
        path.Set("lightning");
        return path;
    }

    SScene& m_scene;
    CTextureRes m_texture;
};

// The peer: the same sampling and quads from plain arrays of node positions.
class CPlainStrips
{
public:
    struct SBolt
    {
        Vec3 m_nodes[Nodes];
        unsigned m_arms = 0;
    };

    explicit CPlainStrips(const std::vector<std::unique_ptr<L>>& bolts)
    {
        for (const auto& l : bolts)
        {
            const L::CLightning& bolt = *l->m_lightnings[0];
            SBolt plain;
            // The positions are copied once. The subject's nodes move on with every tick, but the
            // peer goes on drawing these.
            for (unsigned k = 0; k < Nodes; ++k)
                plain.m_nodes[k] = bolt.m_nodes[k].m_worldPosition;
            plain.m_arms = bolt.m_arms.Count();
            m_bolts.push_back(plain);
        }
        m_vertices.resize(L::StreamVertices);
    }

    // One frame: every bolt's strip into the array; the count of the last.
    unsigned operator()()
    {
        // Each bolt overwrites the array from its start, so the last one's strip is what remains,
        // as in the subject's stream.
        unsigned written = 0;
        for (const SBolt& bolt : m_bolts)
            written = Strip(bolt);
        return written;
    }

    unsigned Strip(const SBolt& bolt)
    {
        // Handles for one cubic curve per pair of nodes: in[i] is the offset at the curve's start,
        // out[i] the one at its end.
        Vec3 in[Nodes], out[Nodes];
        for (unsigned i = 0; i + 1 < Nodes; ++i)
        {
            in[i] = i == 0 ? Vec3(0.0f, 0.0f, 0.0f) : (bolt.m_nodes[i] - bolt.m_nodes[i - 1]) * 0.5f;
            out[i] = i == Nodes - 2 ? Vec3(0.0f, 0.0f, 0.0f) : (bolt.m_nodes[i + 1] - bolt.m_nodes[i + 2]) * 0.5f;
        }
        in[Nodes - 1] = Vec3(0.0f, 0.0f, 0.0f);
        // Averages the two sides of a node, which makes out[i] a quarter of the way from node i +
        // 2 back to node i. The last one comes out as zero. This needs the values of in from the
        // loop above, before they are replaced below.
        for (unsigned i = 0; i + 1 < Nodes; ++i)
            out[i] = (out[i] - in[i + 1]) * 0.5f;
        unsigned count = 1;
        m_points[0] = bolt.m_nodes[0];
        for (unsigned i = 0; i + 1 < Nodes; ++i)
        {
            // The next curve leaves the node opposite to how this one arrives, so the strip has no
            // kink there. It is set one pass before it is read.
            in[i + 1] = -out[i];
            const Vec3 a = bolt.m_nodes[i], b = bolt.m_nodes[i + 1];
            const Vec3 ah = a + in[i], bh = b + out[i];
            // Later curves skip s = 0, the end of the curve before. The strip has at most 1 + 29 *
            // 10 = 291 points.
            for (int s = i == 0 ? 0 : 1; s <= 10; ++s)
            {
                const float t = 0.1f * float(s), u = 1.0f - t;
                const Vec3 p = a * (u * u * u) + ah * (3.0f * u * u * t) + bh * (3.0f * u * t * t) + b * (t * t * t);
                // Drops repeated points, the first node among them: a segment of no length has no
                // direction to normalize below.
                if (p == m_points[count - 1])
                    continue;
                m_distance[count] = (p - m_points[count - 1]).Length();
                m_points[count++] = p;
            }
        }
        for (unsigned p = 0; p < count; ++p)
        {
            // A point takes the direction of the segment ending in it; the first has none and
            // borrows the next one's.
            const Vec3 d =
                p == 0 ? (m_points[1] - m_points[0]).Normalized() : (m_points[p] - m_points[p - 1]).Normalized();
            // At right angles to both the strip and the line to the camera, which turns the quads
            // towards the viewer.
            m_side[p] = Cross(CameraAt - m_points[p], d).Normalized();
        }
        LightningVertex* v = m_vertices.data();
        Vec3 minus = m_points[0] - m_side[0] * 0.1f, plus = m_points[0] + m_side[0] * 0.1f;
        float along = 0.0f, u0 = 0.0f;
        for (unsigned p = 1; p < count; ++p)
        {
            const Vec3 edge = m_side[p] * 0.1f;
            const float u1 = u0 + m_distance[p] * 0.5f;
            v[0].m_position = minus;
            v[1].m_position = plus;
            // The far edge is kept for the next pass, where it becomes the near edge, so
            // neighbouring quads meet without a gap.
            minus = m_points[p] - edge;
            plus = m_points[p] + edge;
            v[2].m_position = minus;
            v[3].m_position = plus;
            // The tile's weight falls over its blend, as the beam's does.
            const int w = 255 - int(std::floor(float(p % 20) * 255.0f / 20.0f));
            const uint8_t beam[4] = {uint8_t(((255 - w) * 255) >> 8), uint8_t((w * 255) >> 8), uint8_t((w * 255) >> 8),
                                     0};
            for (int k = 0; k < 4; ++k)
            {
                v[k].m_uv = Vec4(u0, 0.2f + 0.2f * float(k & 1), u1, 0.4f + 0.2f * float(k & 1));
                std::copy(std::begin(beam), std::end(beam), v[k].m_color);
                v[k].m_bandColor = m_band;
            }
            // The background is twice as wide as the beam. Its four vertices follow the beam's
            // four, so each segment takes eight.
            const Vec3 back = m_side[p - 1] * 0.2f, wide = m_side[p] * 0.2f;
            v[4].m_position = m_points[p - 1] - back;
            v[5].m_position = m_points[p - 1] + back;
            v[6].m_position = m_points[p] - wide;
            v[7].m_position = m_points[p] + wide;
            const uint8_t glow[4] = {255, 255, 254, 0};
            for (int k = 4; k < 8; ++k)
            {
                v[k].m_uv = Vec4(along, 0.2f * float(k & 1), 0.0f, 0.0f);
                std::copy(std::begin(glow), std::end(glow), v[k].m_color);
                v[k].m_bandColor = m_band;
            }
            along += m_distance[p] * 0.5f;
            u0 = u1;
            v += 8;
        }
        for (unsigned a = 0; a < bolt.m_arms; ++a)
        {
            // The peer keeps only the number of arms, so it spreads them over every seventh point;
            // the remainder keeps the index within the strip.
            const Vec3& at = m_points[(a * 7) % count];
            const Vec3 c = CameraAt - at;
            const Vec3 s = Cross(c, Vec3(0.0f, 0.0f, 1.0f)).Normalized() * 0.8f;
            const Vec3 f = Cross(s, c).Normalized() * 0.8f;
            v[0].m_position = at + s;
            v[1].m_position = at - s;
            v[2].m_position = at + s + f;
            v[3].m_position = at - s + f;
            const uint8_t arm[4] = {255, 254, 254, 0};
            for (int k = 0; k < 4; ++k)
            {
                // Five tiles of width 0.2 lie side by side: arm 7 takes the tile from 0.4 to 0.6.
                v[k].m_uv = Vec4(0.2f * float(a % 5) + 0.2f * float(k >> 1), 0.6f + 0.4f * float(k & 1), 0.0f, 0.0f);
                std::copy(std::begin(arm), std::end(arm), v[k].m_color);
                v[k].m_bandColor = m_band;
            }
            v += 4;
        }
        return unsigned(v - m_vertices.data());
    }

    std::vector<SBolt> m_bolts;
    std::vector<LightningVertex> m_vertices;
    Vec3 m_points[L::MaxStripPoints];
    float m_distance[L::MaxStripPoints] = {};
    Vec3 m_side[L::MaxStripPoints];
    Vec4 m_band{1.0f, 1.0f, 1.0f, 1.0f};
};

// The subject's first beam quads of the last bolt against the peer's.
bool SameStrip(const CPlainStrips& peer)
{
    // Compares only positions, and only the first four of every eight vertices, for 40 segments.
    // The stride holds for the subject only while its background is drawn too. A small tolerance
    // allows for different rounding.
    const auto* subject = reinterpret_cast<const LightningVertex*>(SScene::Stream().m_backData->Data());
    for (int q = 0; q < 40; ++q)
        for (int k = 0; k < 4; ++k)
        {
            const Vec3 d = subject[8 * q + k].m_position - peer.m_vertices[8 * q + k].m_position;
            if (d.Length() > 1e-4f)
                return false;
        }
    return true;
}

void BM_LightningFrame(benchmark::State& state)
{
    SScene scene;
    CLightningFrame subject(scene);
    // The last bolt's strip as the peer builds it from the same nodes, in
    // the same layout (the beam of the subject's quads is checked).
    CPlainStrips peer(scene.m_bolts);
    const L& last = *scene.m_bolts.back();
    GRender.GetCurrentRenderList().Reset();
    SScene::Stream().m_backData->Clear();
    last.m_lightnings[0]->m_segments[0].m_jitterTimer = 0.0f; // the background on
    // Draws without a tick, so the nodes are still those the peer has copied. The background has
    // to be switched on before this call.
    last.GatherRenderListPerChunk(0, 1, Box::Empty());
    peer();
    if (!PeerPair::SameResult(state, SameStrip(peer), "the last bolt's beam quads"))
        return;
    // The check comes before the timing because afterwards the subject's bolts have moved away
    // from the peer's copies.
    PeerPair::Run(
        state, [&subject] { subject(); }, [&peer] { benchmark::DoNotOptimize(peer()); }, 4);
}
BENCHMARK(BM_LightningFrame)->Unit(benchmark::kMicrosecond);
} // namespace
