// The particle light gather without a device: which particles become quads,
// what a quad's four vertices hold, the stream running full, and many
// emitters writing from several threads at once (ThreadSanitizer runs this
// program too). The camera sits at the origin looking along -z with a
// 90-degree field of view, near 1 and far 100.
#include "core/log/Log.h"
#include "core/log/LogOutput.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Used both for the projection and, in the far distance's case, for the render list's own far
// value; the cases near -100 below depend on the two agreeing.
constexpr float NearZ = 1.0f;
constexpr float FarZ = 100.0f;

// Mirrors one vertex of the stream: ten floats, 40 bytes. The helpers below divide the stream's
// byte count by this size and cast its data to this type, so the fields must follow the layout the
// gather writes.
struct SCorner
{
    // The corner's world position; the fourth value is -1 / (falloff x radius).
    float m_position[4];
    // Red, green and blue times the colour scale; the fourth value is 1 / falloff, not the
    // particle's alpha.
    float m_colour[4];
    float m_centre[3];
};

// Camera space to clip space, depth 0..1, looking along -z.
Matrix Perspective(float scale)
{
    // Laid out for row vectors, so translation is in row 3 and clip w is -z. At z = -1 the depth
    // is 1.0101 - 1.0101 = 0; at z = -100 it is 100, divided by w = 100, so 1.
    Matrix p{};
    p(0, 0) = scale;
    p(1, 1) = scale;
    p(2, 2) = FarZ / (NearZ - FarZ);
    p(3, 2) = NearZ * FarZ / (NearZ - FarZ);
    p(2, 3) = -1.0f;
    return p;
}

// A particle the gather accepts: bit 0 of the flags marks it as giving light. The colour is packed
// with alpha in the top byte, then red, green and blue.
Particle Lit(const Vec3& position, float size, uint32_t colour = 0xFFFFFFFFu)
{
    Particle particle;
    particle.m_flags = 1;
    particle.m_size = size;
    particle.m_color = colour;
    particle.m_position = position;
    return particle;
}

// Joins the text of all warnings without separators, so an exact comparison also proves that there
// was just one.
class CLogCapture : public CLog
{
public:
    CLogCapture() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority priority, const char* text, const char*) override
    {
        if (priority == LOG_WARNING)
            m_warnings += text;
    }
    std::string m_warnings;
};

class ParticleLightGather : public ::testing::Test
{
protected:
    // The gather reads the camera from the current render list and counts its quads there, so both
    // are set before each test. The identity view puts the eye at the origin.
    void SetUp() override
    {
        GParticleLightManager.Init();
        ASSERT_NE(GParticleLightManager.m_stream, 0);
        Stream().Restart();
        CRenderList& list = GRender.GetCurrentRenderList();
        list.m_view = Matrix::Identity();
        list.m_cameraProj[0] = Perspective(1.0f);
        list.m_cameraViewProj[0] = list.m_view * list.m_cameraProj[0];
        list.m_farZ = FarZ;
        list.m_particleLightCount = 0;
    }
    void TearDown() override
    {
        GParticleLightManager.Shutdown();
        // The stream's release, run as the render job would.
        std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
        GRender.ProcessPreDrawCmdBuf();
        GRender.ProcessPostDrawCmdBuf();
        GRender.GetReadList().Reset();
        std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
        GRender.GetCurrentRenderList().Reset();
    }

    // Looked up by its id on each call, because every test creates its own stream in SetUp.
    static CGeometryObject& Stream() { return GRender.m_geometries[GParticleLightManager.m_stream]; }
    static unsigned Count() { return GRender.GetCurrentRenderList().m_particleLightCount.load(); }
    // The back data counts bytes, hence the division by the vertex size.
    static unsigned VerticesWritten() { return Stream().m_backData->Count() / sizeof(SCorner); }
    static const SCorner* Corners() { return reinterpret_cast<const SCorner*>(Stream().m_backData->Data()); }

    static void Gather(Particle& particle, float radiusScale = 1.0f, float colourScale = 1.0f, float falloff = 0.5f,
                       const Matrix* localToWorld = nullptr)
    {
        GParticleLightManager.GatherLightsMT(&particle, sizeof(Particle), 1, radiusScale, colourScale, falloff,
                                             localToWorld);
    }
};

// Quad q uses vertices 4q to 4q + 3 in the pattern 0 2 1, 0 3 2. The 4096 vertices make 1024 quads
// and 6144 indices; the last quad starts at index 6138 with vertex 4092.
TEST_F(ParticleLightGather, WritesTheIndexListOfTwoTrianglesPerQuad)
{
    const unsigned short* indices = Stream().m_indices;
    ASSERT_NE(indices, nullptr);
    const unsigned short expected[12] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    EXPECT_EQ(indices[6142], 4095);
    EXPECT_EQ(indices[6143], 4094);
    EXPECT_EQ(indices[6138], 4092);
}

TEST_F(ParticleLightGather, QuadCoversTheSphereAtItsNearestDepth)
{
    // r = 2 at distance 10: the screen half-width of the sphere is
    // r / sqrt(10^2 - r^2) for a projection scale of 1.
    const Matrix toWorld = Matrix::Translation(Vec3(0.0f, 0.0f, -10.0f));
    struct SCase
    {
        const char* name;
        Vec3 position;
        const Matrix* localToWorld;
    };
    // Both rows describe the same sphere in the world, so the expectations are shared: the second
    // one gets its distance from the matrix alone.
    const SCase cases[] = {
        {"world positions", Vec3(0.0f, 0.0f, -10.0f), nullptr},
        {"emitter-local positions", Vec3(0.0f, 0.0f, 0.0f), &toWorld},
    };
    // The sine of the angle between the axis and the sphere's outline is r / d = 0.2, and its
    // tangent is 2 / sqrt(100 - 4), about 0.204.
    const float half = 2.0f / std::sqrt(96.0f);
    // Bottom left, top left, top right, bottom right: the order the index list relies on.
    const float screen[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stream().Restart();
        GRender.GetCurrentRenderList().m_particleLightCount = 0;
        Particle particle = Lit(c.position, 1.0f, 0x80FF8040u);
        // Radius is size times radius scale, 1 x 2, so the nearest point of the sphere lies at z =
        // -10 + 2.
        Gather(particle, 2.0f, 2.0f, 0.5f, c.localToWorld);
        ASSERT_EQ(Count(), 1u);
        ASSERT_EQ(VerticesWritten(), 4u);
        const Matrix& viewProj = GRender.GetCurrentRenderList().m_cameraViewProj[0];
        for (unsigned k = 0; k < 4; ++k)
        {
            const SCorner& v = Corners()[k];
            // On the plane through the sphere's nearest point, z = -8.
            EXPECT_NEAR(v.m_position[2], -8.0f, 1e-3f) << k;
            const Vec4 clip = viewProj.Transform(Vec4(v.m_position[0], v.m_position[1], v.m_position[2], 1.0f));
            EXPECT_NEAR(clip.x / clip.w, screen[k][0], 1e-4f) << k;
            EXPECT_NEAR(clip.y / clip.w, screen[k][1], 1e-4f) << k;
            EXPECT_FLOAT_EQ(v.m_position[3], -1.0f); // -1 / (0.5 x 2)
            EXPECT_FLOAT_EQ(v.m_colour[0], 2.0f);
            // Green is 0x80 = 128 and blue 0x40 = 64 of the packed colour; the scale of 2 takes
            // the results above 1 without clamping.
            EXPECT_FLOAT_EQ(v.m_colour[1], 2.0f * 128.0f / 255.0f);
            EXPECT_FLOAT_EQ(v.m_colour[2], 2.0f * 64.0f / 255.0f);
            EXPECT_FLOAT_EQ(v.m_colour[3], 2.0f);
            EXPECT_FLOAT_EQ(v.m_centre[0], 0.0f);
            EXPECT_FLOAT_EQ(v.m_centre[1], 0.0f);
            EXPECT_FLOAT_EQ(v.m_centre[2], -10.0f);
        }
    }
}

TEST_F(ParticleLightGather, SkipsParticlesThatGiveNoLight)
{
    struct SCase
    {
        const char* name;
        uint8_t flags;
        float size;
        Vec3 position;
        bool lit;
    };
    // A radius must be greater than 0.01, not equal to it. Around the eye, d^2 - r^2 is 0.25 - 1,
    // so the outline formula has no real root and the corners must still come out finite. At -101
    // the sphere's near side is at 100.5, past the far distance. The particle at x = 30 is outside
    // the 90-degree view and still written: the gather does not cull against the sides.
    const SCase cases[] = {
        {"not emitting", 0, 1.0f, Vec3(0.0f, 0.0f, -10.0f), false},
        {"other flags only", 2, 1.0f, Vec3(0.0f, 0.0f, -10.0f), false},
        {"radius 0.01", 1, 0.01f, Vec3(0.0f, 0.0f, -10.0f), false},
        {"radius 0.0101", 1, 0.0101f, Vec3(0.0f, 0.0f, -10.0f), true},
        {"negative size", 1, -1.0f, Vec3(0.0f, 0.0f, -10.0f), false},
        {"wholly behind the camera", 1, 1.0f, Vec3(0.0f, 0.0f, 3.0f), false},
        {"around the eye", 1, 1.0f, Vec3(0.0f, 0.0f, 0.5f), true},
        {"beyond the far distance", 1, 0.5f, Vec3(0.0f, 0.0f, -101.0f), false},
        {"reaching inside the far distance", 1, 0.5f, Vec3(0.0f, 0.0f, -99.0f), true},
        {"off to the side", 1, 1.0f, Vec3(30.0f, 0.0f, -10.0f), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stream().Restart();
        GRender.GetCurrentRenderList().m_particleLightCount = 0;
        Particle particle = Lit(c.position, c.size);
        particle.m_flags = c.flags;
        Gather(particle);
        EXPECT_EQ(Count(), c.lit ? 1u : 0u);
        // The unwritten room goes back to the stream.
        ASSERT_EQ(VerticesWritten(), c.lit ? 4u : 0u);
        for (unsigned k = 0; k < VerticesWritten(); ++k)
            for (float value : Corners()[k].m_position)
                EXPECT_TRUE(std::isfinite(value)) << k;
    }
}

TEST_F(ParticleLightGather, FalloffBelowOneIn255CountsAsOneIn255)
{
    struct SCase
    {
        float falloff;
        float expected;
    };
    const SCase cases[] = {
        {0.0f, 1.0f / 255.0f}, {-3.0f, 1.0f / 255.0f}, {1.0f / 255.0f, 1.0f / 255.0f}, {0.25f, 0.25f}};
    // The radius is 2 here, so falloff 0 gives a position w of -255 / 2 = -127.5 and a colour w of
    // 255. The negative falloff must give the same, not flip the signs.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.falloff);
        Stream().Restart();
        Particle particle = Lit(Vec3(0.0f, 0.0f, -10.0f), 2.0f);
        Gather(particle, 1.0f, 1.0f, c.falloff);
        ASSERT_EQ(VerticesWritten(), 4u);
        EXPECT_FLOAT_EQ(Corners()[0].m_position[3], -1.0f / (c.expected * 2.0f));
        EXPECT_FLOAT_EQ(Corners()[0].m_colour[3], 1.0f / c.expected);
    }
}

TEST_F(ParticleLightGather, FullStreamDropsTheWholeEmitterWithAWarning)
{
    CLogCapture log;
    // The log system holds a pointer to this local object until UnTraceLog below, so the test must
    // not return in between.
    GLogSystem.TraceLog(&log);
    // Asked for more than the stream holds, even with no particle lit.
    std::vector<Particle> unlit(1025);
    // Room is asked for by particle count, before it is known which are lit: 1025 x 4 = 4100
    // vertices against 4096.
    GParticleLightManager.GatherLightsMT(unlit.data(), sizeof(Particle), 1025, 1.0f, 1.0f, 0.5f, nullptr);
    EXPECT_EQ(log.m_warnings, "Particle light vertex buffer too small! (wanted to lock 4100 verts, max is 4096)\n");
    EXPECT_EQ(VerticesWritten(), 0u);

    // 1000 quads fit; an emitter of 100 more does not and loses all of them,
    // while a later one of 24 still gets in.
    log.m_warnings.clear();
    // 1000 quads take 4000 vertices and leave 96. The 400 for the next emitter do not fit, while
    // 24 x 4 = 96 fill the stream exactly.
    std::vector<Particle> lit(1000, Lit(Vec3(0.0f, 0.0f, -10.0f), 1.0f));
    GParticleLightManager.GatherLightsMT(lit.data(), sizeof(Particle), 1000, 1.0f, 1.0f, 0.5f, nullptr);
    EXPECT_TRUE(log.m_warnings.empty());
    GParticleLightManager.GatherLightsMT(lit.data(), sizeof(Particle), 100, 1.0f, 1.0f, 0.5f, nullptr);
    EXPECT_EQ(log.m_warnings, "Particle light vertex buffer too small! (wanted to lock 400 verts, max is 4096)\n");
    GParticleLightManager.GatherLightsMT(lit.data(), sizeof(Particle), 24, 1.0f, 1.0f, 0.5f, nullptr);
    GLogSystem.UnTraceLog(&log);
    // 1000 + 24: the refused emitter adds nothing to the count either.
    EXPECT_EQ(Count(), 1024u);
    EXPECT_EQ(VerticesWritten(), 4096u);
}

// Emitters whose particle records carry more than the particle, every third
// particle unlit; each emitter's lit particles sit at x = its number.
struct SEmitterRecord
{
    // The gather is given a pointer to this member and the size of the whole record as its stride;
    // stepping by the size of a particle would read the fields below as particles.
    Particle m_particle;
    float m_age = 0.0f;
    uint32_t m_extra[3] = {};
};

TEST_F(ParticleLightGather, EmittersOnManyThreadsKeepTheirQuadsTogether)
{
    // Even with room taken for unlit particles, all emitters need 32 x 30 x 4 = 3840 vertices,
    // below the stream's 4096, so none is dropped whatever order the threads run in.
    constexpr unsigned Threads = 8, EmittersPerThread = 4, Particles = 30;
    constexpr unsigned LitPerEmitter = Particles - Particles / 3;
    std::vector<std::vector<SEmitterRecord>> emitters(Threads * EmittersPerThread);
    for (unsigned e = 0; e < emitters.size(); ++e)
    {
        emitters[e].resize(Particles);
        for (unsigned k = 0; k < Particles; ++k)
        {
            // x names the emitter and y the particle, both small whole numbers that a float holds
            // exactly, so the checks can compare for equality.
            emitters[e][k].m_particle = Lit(Vec3(static_cast<float>(e), static_cast<float>(k), -50.0f), 1.0f);
            if (k % 3 == 2)
                emitters[e][k].m_particle.m_flags = 0;
        }
    }
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (unsigned i = 0; i < EmittersPerThread; ++i)
                {
                    // Each thread takes its own four emitters, so what the threads share is the
                    // manager, its stream and the render list's count.
                    std::vector<SEmitterRecord>& records = emitters[t * EmittersPerThread + i];
                    GParticleLightManager.GatherLightsMT(&records[0].m_particle, sizeof(SEmitterRecord), Particles,
                                                         1.0f, 1.0f, 0.5f, nullptr);
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    const unsigned quads = Threads * EmittersPerThread * LitPerEmitter;
    ASSERT_EQ(Count(), quads);
    ASSERT_EQ(VerticesWritten(), quads * 4);
    std::vector<bool> seen(emitters.size(), false);
    // Emitters may land in any order, but each must fill one unbroken block of 20 x 4 = 80
    // vertices, named by the x of its first centre. 32 blocks without a repeat mean that no
    // emitter is missing.
    for (unsigned first = 0; first < quads * 4; first += LitPerEmitter * 4)
    {
        const unsigned emitter = static_cast<unsigned>(Corners()[first].m_centre[0]);
        ASSERT_LT(emitter, emitters.size());
        EXPECT_FALSE(seen[emitter]) << "emitter " << emitter << " twice";
        seen[emitter] = true;
        for (unsigned v = 0; v < LitPerEmitter * 4; ++v)
        {
            const SCorner& corner = Corners()[first + v];
            // Turns the quad's place in the block into the particle's number, given that each
            // third one is skipped: quad 5 is 5 / 2 x 3 + 1 = 7, the sixth of 0, 1, 3, 4, 6, 7. So
            // the order within an emitter is checked too.
            const unsigned particle = (v / 4) / 2 * 3 + (v / 4) % 2;
            EXPECT_EQ(corner.m_centre[0], static_cast<float>(emitter)) << "vertex " << first + v;
            EXPECT_EQ(corner.m_centre[1], static_cast<float>(particle)) << "vertex " << first + v;
        }
    }
}
} // namespace
