// The static mesh's dissolve: the waiting times drawn from the seeded
// generator, the fade through the dissolving shaders with fAlphaMultiplier
// and the shared sort-group switch, dissolving by hand, and the hand-over
// to the world's dissolve store.
#include "core/math/Random.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/world/EntityStaticMeshRenderSupport.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace StaticMeshRenderTest;

namespace
{
class EntityStaticMeshDissolve : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GWorldHost.Install(m_clock);
        VDissolveTime.ForceSet(2.0f);
        VAutodeletePartsTime.ForceSet(30.0f);
        m_geometry = new CGeometry();
        m_geometry->m_references = 0; // each mesh gets one of its own
        m_mesh = NewMesh();
    }
    void TearDown() override
    {
        delete m_mesh;
        EXPECT_EQ(m_geometry->m_references, 0);
        delete m_geometry;
        GWorldHost.Reset();
    }

    // A mesh drawing every chunk of the test geometry, with a reference of
    // its own.
    CEntityStaticMesh* NewMesh()
    {
        auto* mesh = new CEntityStaticMesh();
        ++m_geometry->m_references;
        mesh->LoadGeometry(m_geometry, String("*"));
        return mesh;
    }

    // Dissolves for one step of dt seconds.
    void Step(float dt)
    {
        m_clock.m_delta = dt;
        m_mesh->Dissolve();
    }

    Vec4 Alpha(unsigned chunk) const
    {
        Vec4 value(0, 0, 0, 0);
        EXPECT_TRUE(m_mesh->GetMaterialParamChunk(SP_fAlphaMultiplier, value, chunk));
        return value;
    }

    uint32_t SceneGroup(unsigned chunk) const { return m_geometry->Record(chunk).m_passes[0].m_sortGroup; }

    CTestWorld m_world;
    CWorldStepClock m_clock;
    CGeometry* m_geometry = nullptr;
    CEntityStaticMesh* m_mesh = nullptr;
};

void ExpectNear(const Vec4& actual, const Vec4& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

TEST_F(EntityStaticMeshDissolve, StartingWaitsWithinItsRange)
{
    const struct
    {
        const char* name;
        bool schedule; // ScheduleForDeletion(true) instead
        float delay;
        float duration;
        float expectedDuration;
        float leftMin, leftMax;
    } cases[] = {
        {"defaults: 0.9 to 1.1 times the parts time, then r_dissolve_time", false, 0.0f, 0.0f, 2.0f, 29.0f, 35.0f},
        {"a negative delay takes the default too", false, -1.0f, 5.0f, 5.0f, 32.0f, 38.0f},
        {"given delay and duration", false, 3.0f, 4.0f, 4.0f, 7.0f, 7.0f},
        {"scheduled soon: 2 to 5 seconds, then r_dissolve_time", true, 0.0f, 0.0f, 2.0f, 4.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        for (int seed : {1, 7, 2024})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            GRand.RandomInit(seed);
            CEntityStaticMesh* mesh = NewMesh();
            mesh->Attach(m_world.Get());
            EXPECT_FALSE(mesh->UsePostTick());
            if (c.schedule)
                mesh->ScheduleForDeletion(true);
            else
                mesh->StartDissolving(c.delay, c.duration);
            EXPECT_TRUE(mesh->IsDissolving());
            EXPECT_EQ(mesh->m_dissolveDuration, c.expectedDuration);
            EXPECT_GE(mesh->m_dissolveTimeLeft, c.leftMin);
            EXPECT_LE(mesh->m_dissolveTimeLeft, c.leftMax);
            // Dissolving puts it into the post-tick list.
            EXPECT_TRUE(mesh->UsePostTick());
            EXPECT_NE(mesh->m_postTickSlot, -1);

            // A second start changes nothing.
            const float left = mesh->m_dissolveTimeLeft;
            mesh->StartDissolving(1.0f, 1.0f);
            EXPECT_EQ(mesh->m_dissolveTimeLeft, left);
            EXPECT_EQ(mesh->m_dissolveDuration, c.expectedDuration);
            mesh->Detach(m_world.Get());
            delete mesh;
        }
    }
}

TEST_F(EntityStaticMeshDissolve, DrawsTheSameWaitFromTheSameSeed)
{
    float left[2];
    for (float& value : left)
    {
        GRand.RandomInit(99);
        CEntityStaticMesh* mesh = NewMesh();
        mesh->StartDissolving(0.0f, 0.0f);
        value = mesh->m_dissolveTimeLeft;
        delete mesh;
    }
    EXPECT_EQ(left[0], left[1]);
}

// Waiting for 1 second, then fading for 2: the dissolving shaders and sort
// group 9 from the first step of the fade, the alpha falling with the
// progress, and the time left held at 0 at the end.
TEST_F(EntityStaticMeshDissolve, FadesAfterTheWaitThroughTheDissolvingShaders)
{
    m_mesh->StartDissolving(1.0f, 2.0f);
    const struct
    {
        float dt;
        float left;
        bool bound;
        float progress; // -1: alpha untouched
    } steps[] = {
        {0.5f, 2.5f, false, -1.0f}, {0.5f, 2.0f, true, 0.0f}, {0.5f, 1.5f, true, 0.25f},
        {1.0f, 0.5f, true, 0.75f},  {1.0f, 0.0f, true, 1.0f}, {1.0f, 0.0f, true, 1.0f},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "time left " << s.left);
        Step(s.dt);
        EXPECT_FLOAT_EQ(m_mesh->m_dissolveTimeLeft, s.left);
        EXPECT_EQ((m_mesh->m_dissolveFlags & CEntityStaticMesh::DissolveShadersBound) != 0, s.bound);
        EXPECT_EQ(m_mesh->m_shaderBind, s.bound ? SB_Dissolve : SB_Normal);
        EXPECT_EQ(SceneGroup(0), s.bound ? 9u : 8u);
        const Vec4 expected =
            s.progress < 0.0f ? Vec4(1, 1, 1, 1) : Vec4(1.0f - s.progress, (256.0f * s.progress - 1.0f) / 255.0f, 1, 1);
        for (unsigned chunk = 0; chunk < 2; ++chunk)
            ExpectNear(Alpha(chunk), expected);
    }
    EXPECT_TRUE(m_mesh->IsDissolving());
}

TEST_F(EntityStaticMeshDissolve, DissolvingByHandTogglesTheShadersAndTheAlpha)
{
    const struct
    {
        float amount;
        bool bound;
        Vec4 alpha;
    } steps[] = {
        {0.25f, true, Vec4(0.75f, 0.2470588f, 1, 1)},
        {0.5f, true, Vec4(0.5f, 127.0f / 255.0f, 1, 1)},
        {0.0f, false, Vec4(1, 0, 1, 1)}, // unbinding leaves (1, 0, 1, 1)
        {-1.0f, false, Vec4(1, 1, 1, 1)},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.amount);
        m_mesh->ManualDissolve(s.amount);
        EXPECT_EQ((m_mesh->m_dissolveFlags & CEntityStaticMesh::DissolveShadersBound) != 0, s.bound);
        EXPECT_EQ(m_mesh->m_shaderBind, s.bound ? SB_Dissolve : SB_Normal);
        EXPECT_EQ(SceneGroup(0), s.bound ? 9u : 8u);
        ExpectNear(Alpha(1), s.alpha);
    }
    EXPECT_FALSE(m_mesh->IsDissolving());
}

TEST_F(EntityStaticMeshDissolve, DissolvingByHandWaitsOutAnAutomaticFade)
{
    m_mesh->StartDissolving(1.0f, 2.0f);
    // Still waiting: the hand may dissolve.
    m_mesh->ManualDissolve(0.5f);
    ExpectNear(Alpha(0), Vec4(0.5f, 127.0f / 255.0f, 1, 1));
    Step(1.5f); // fading, a quarter through
    m_mesh->ManualDissolve(0.0f);
    EXPECT_EQ(m_mesh->m_shaderBind, SB_Dissolve);
    ExpectNear(Alpha(0), Vec4(0.75f, 63.0f / 255.0f, 1, 1));
}

// The sort-group switch is the shared geometry's: another mesh of it draws
// in group 9 too, and unbinding restores each chunk's own group, so a chunk
// drawn in 9 to begin with stays there.
TEST_F(EntityStaticMeshDissolve, TheSortGroupSwitchIsSharedAndRestoresEachChunksGroup)
{
    CEntityStaticMesh* other = NewMesh();
    ASSERT_EQ(SceneGroup(1), 9u);
    m_mesh->BindDissolveShader();
    EXPECT_EQ(SceneGroup(0), 9u);
    EXPECT_EQ(SceneGroup(1), 9u);
    EXPECT_EQ(m_geometry->Record(0).m_passes[1].m_sortGroup, 17u); // only the opaque group moves
    CFragmentListMT list;
    ASSERT_TRUE(other->GatherChunkMT(list, SHADER_PASS_SCENE, 0, Matrix::Identity(), Box::Empty(), 1.0f, 1));
    EXPECT_EQ(list.m_fragments[0].m_sortGroup, 9u);
    EXPECT_EQ(list.m_fragments[0].m_shader, NormalShader); // the other mesh keeps its own variant
    m_mesh->UnBindDissolveShader();
    EXPECT_EQ(SceneGroup(0), 8u);
    EXPECT_EQ(SceneGroup(1), 9u);
    delete other;
}

TEST_F(EntityStaticMeshDissolve, SchedulingLaterHandsTheMeshToTheWorld)
{
    m_mesh->Attach(m_world.Get());
    m_mesh->ScheduleForDeletion(false);
    EXPECT_FALSE(m_mesh->IsDissolving());
    EXPECT_TRUE(m_world->m_dissolveNormal.Contains(static_cast<uint32_t>(m_mesh->GetId())));
    m_mesh->Detach(m_world.Get());
    EXPECT_FALSE(m_world->m_dissolveNormal.Contains(static_cast<uint32_t>(m_mesh->GetId())));
}
} // namespace
