// Occlusion walls: traces through the walls and planes of audio volumes
// (groups, planes over the polygon, the ends of a segment, the list order),
// and what sound instances push to their events (the rise behind a wall,
// the trace range, manual and volume terms, an agent's occlusion).
#include "engine/world/AudioVolume.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <memory>

namespace
{
// A square volume from (x, 0) to (x + 10, 10), bottom 0, with its occluders.
std::unique_ptr<CAudioVolume> Square(float x, float height, float walls, float plane)
{
    auto volume = std::make_unique<CAudioVolume>();
    volume->CreateTrigger(height);
    for (const Vec2& corner : {Vec2(x, 0.0f), Vec2(x + 10.0f, 0.0f), Vec2(x + 10.0f, 10.0f), Vec2(x, 10.0f)})
        volume->AddPointWithOcc(corner.x, corner.y, 0.0f, walls);
    volume->InitalizeOcclusion(plane);
    return volume;
}

float Direct(CSoundInstance* instance, float* reverb = nullptr)
{
    float direct = -1.0f;
    instance->GetEvent()->get3DOcclusion(&direct, reverb);
    return direct;
}
} // namespace

class SoundOcclusion : public SoundInstanceTest
{
};

TEST_F(SoundOcclusion, TracesSumWallsByVolumeAndPlanesOverThePolygon)
{
    // Walls of 0.6 at x 0..10 and 20..30; planes of 0.5 over 40..50 (5 high),
    // 60..70 (0.01 high) and 80..90 (1 high).
    auto a = Square(0.0f, 5.0f, 0.6f, 0.0f);
    auto b = Square(20.0f, 5.0f, 0.6f, 0.0f);
    auto tall = Square(40.0f, 5.0f, 0.0f, 0.5f);
    auto flat = Square(60.0f, 0.01f, 0.0f, 0.5f);
    auto low = Square(80.0f, 1.0f, 0.0f, 0.5f);
    const struct
    {
        const char* name;
        Vec3 from;
        Vec3 to;
        float expected;
    } cases[] = {
        {"one wall", {-5.0f, 5.0f, 2.0f}, {5.0f, 5.0f, 2.0f}, 0.6f},
        {"two walls of one volume", {-5.0f, 5.0f, 2.0f}, {15.0f, 5.0f, 2.0f}, 0.3f},
        {"one wall each of two volumes", {5.0f, 5.0f, 2.0f}, {25.0f, 5.0f, 2.0f}, 1.0f},
        {"nothing crossed", {-5.0f, 5.0f, 2.0f}, {-1.0f, 5.0f, 2.0f}, 0.0f},
        {"ending on a wall", {-5.0f, 5.0f, 2.0f}, {0.0f, 5.0f, 2.0f}, 0.0f},
        {"starting on a wall", {0.0f, 5.0f, 2.0f}, {-5.0f, 5.0f, 2.0f}, 0.6f},
        {"a plane inside the polygon", {45.0f, 5.0f, 10.0f}, {45.0f, 5.0f, -3.0f}, 0.5f},
        {"a plane outside the polygon", {55.0f, 5.0f, 10.0f}, {55.0f, 5.0f, -3.0f}, 0.0f},
        {"the floor of a volume 1 high", {85.0f, 5.0f, -1.0f}, {85.0f, 5.0f, 0.5f}, 0.5f},
        {"the floor of a flat volume", {65.0f, 5.0f, -1.0f}, {65.0f, 5.0f, 0.005f}, 0.0f},
        {"the top of a flat volume", {65.0f, 5.0f, -1.0f}, {65.0f, 5.0f, 1.0f}, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GSoundEngine->OcclusionWallTrace(c.from, c.to), c.expected, 1e-5f);
    }
}

TEST_F(SoundOcclusion, TheOccluderHitLastIsTestedFirst)
{
    auto a = Square(0.0f, 5.0f, 0.6f, 0.0f);
    const auto& occluders = GSoundEngine->GetOccluders();
    ASSERT_EQ(occluders.Count(), 8u);
    // The south wall (the first quad) at x = 5.
    const CSoundEngine::OcclusionTriangleData* first = occluders[0];
    const CSoundEngine::OcclusionTriangleData* second = occluders[1];
    const Vec3 south(5.0f, -5.0f, 1.0f);
    const Vec3 centre(5.0f, 5.0f, 1.0f);
    EXPECT_NEAR(GSoundEngine->OcclusionWallTrace(south, centre), 0.6f, 1e-5f);
    const CSoundEngine::OcclusionTriangleData* hit = occluders[7];
    EXPECT_TRUE(hit == first || hit == second);
    EXPECT_EQ(occluders.Count(), 8u);
    // A trace that misses keeps the order.
    GSoundEngine->OcclusionWallTrace(centre, Vec3(6.0f, 6.0f, 1.0f));
    EXPECT_EQ(occluders[7], hit);
    a.reset();
    EXPECT_EQ(occluders.Count(), 0u);
}

TEST_F(SoundOcclusion, BehindAWallASoundRisesFromNoneAtOnePerSecond)
{
    auto wall = Square(0.0f, 5.0f, 0.8f, 0.0f);
    const Vec3 listener(-5.0f, 5.0f, 2.0f);
    Tick(listener);
    CSoundInstance* sound = Bind("tone3d");
    ASSERT_NE(sound, nullptr);
    sound->SetOccludable(1.0f);
    sound->SetPosition(Vec3(5.0f, 5.0f, 2.0f));
    ASSERT_TRUE(sound->Play());
    EXPECT_EQ(Direct(sound), 0.0f);
    const struct
    {
        int ticks; // of 0.05 s
        float direct;
    } steps[] = {{10, 0.0f}, {20, 0.0f}, {30, 0.5f}, {36, 0.8f}, {60, 0.8f}};
    int done = 0;
    for (const auto& step : steps)
    {
        for (; done < step.ticks; ++done)
            Tick(listener);
        SCOPED_TRACE(step.ticks);
        EXPECT_NEAR(Direct(sound), step.direct, 1e-4f);
    }
    delete sound;
}

TEST_F(SoundOcclusion, SoundsBeyondTheirRangeAreNotTraced)
{
    auto wall = Square(0.0f, 5.0f, 0.8f, 0.0f);
    // The maximum distance of tone3d is 40: 52 away is 1.3 times it.
    const Vec3 listener(-47.0f, 5.0f, 2.0f);
    Tick(listener);
    CSoundInstance* sound = Bind("tone3d");
    ASSERT_NE(sound, nullptr);
    sound->SetOccludable(1.0f);
    sound->SetPosition(Vec3(5.0f, 5.0f, 2.0f));
    const CSoundEngine::OcclusionTriangleData* last = GSoundEngine->GetOccluders()[7];
    ASSERT_TRUE(sound->Play());
    for (int i = 0; i < 10; ++i)
        Tick(listener);
    EXPECT_EQ(Direct(sound), 0.0f);
    EXPECT_EQ(sound->GetTracedOcclusion(), 0.0f);
    EXPECT_EQ(GSoundEngine->GetOccluders()[7], last);
    delete sound;
}

TEST_F(SoundOcclusion, ManualAndVolumeTermsAddUpToOne)
{
    Tick();
    CSoundInstance* sound = Bind("tone3d");
    ASSERT_NE(sound, nullptr);
    sound->SetManualOcclusion(0.7f);
    sound->SetVolumeOcclusion(0.5f);
    ASSERT_TRUE(sound->Play());
    Tick();
    float reverb = -1.0f;
    EXPECT_EQ(Direct(sound, &reverb), 1.0f);
    EXPECT_NEAR(reverb, 0.9f, 1e-6f);
    // A change reaches the event with the next tick.
    sound->SetManualOcclusion(0.1f);
    Tick();
    EXPECT_NEAR(Direct(sound), 0.6f, 1e-6f);
    delete sound;
}

TEST_F(SoundOcclusion, AnAgentsOcclusionIsFollowedUntilTheAgentGoes)
{
    auto wall = Square(0.0f, 5.0f, 0.8f, 0.0f);
    const Vec3 listener(-5.0f, 5.0f, 2.0f);
    Tick(listener);
    CSoundInstance* sound = Bind("tone3d");
    ASSERT_NE(sound, nullptr);
    sound->SetPosition(Vec3(5.0f, 5.0f, 2.0f));
    ASSERT_TRUE(sound->Play());
    m_world.m_agentOcclusion[7] = 0.3f;
    sound->SetOccludable(1.0f);
    sound->SetCustomOcclusionAgent(7, 0.3f);
    EXPECT_NEAR(Direct(sound), 0.3f, 1e-6f);
    m_world.m_agentOcclusion[7] = 0.6f;
    Tick(listener);
    EXPECT_NEAR(Direct(sound), 0.6f, 1e-6f);
    // Without the agent the sound traces the wall itself, from where it was.
    m_world.m_agentOcclusion.clear();
    Tick(listener);
    EXPECT_EQ(sound->GetOcclusionAgent(), -1);
    EXPECT_NEAR(Direct(sound), 0.65f, 1e-4f);
    delete sound;
}
