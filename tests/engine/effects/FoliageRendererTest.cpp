// The foliage instance renderer over hand-made batches and grids in a test
// world with a camera looking along +y: when no gather starts, the range
// factor, the names of the meshes under the player, a full stream, a graph
// replaced before its job ran, and a computation on another thread while
// the gather job runs.
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/jobs/JobSystem.h"
#include "engine/reflection/ClassManager.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/resource/GeometryRenderData.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/effects/FoliageSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern CVar VDrawFoliage;
extern CVar VFoliageRangeMultiplier;

namespace
{
using namespace FoliageTest;

constexpr float DegToRad = 0.017453292f;
const Box MeshBox(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 1.0f));
const Box LevelBox(Vec3(-64, -64, 0), Vec3(64, 64, 10));
const Vec3 Eye(2.0f, -10.0f, 1.0f);

class FoliageRenderer : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GClassManager.Init();
        CFoliageManager::RegisterClasses();
        GFoliageManager.Init();
        m_world = std::make_unique<CTestWorld>();
        m_cameraEntity = std::make_unique<CEntityCamera>();
        LookAlongY(Camera(), Eye);
        Camera().m_fov[CAMERA_MODE_WORLD] = 60.0f * DegToRad;
        (*m_world)->m_camera = m_cameraEntity.get();
        GInstanceRenderer.Init();
    }
    void TearDown() override
    {
        GInstanceRenderer.Shutdown();
        GInstanceRenderer.m_namesUnderPlayer.Clear();
        GInstanceRenderer.m_playerPosition = Vec3(0, 0, 0);
        (*m_world)->m_camera = nullptr;
        GFoliageManager.Shutdown();
        m_cameraEntity.reset();
        m_world.reset();
        GClassManager.Shutdown();
        TGlobalStateTest<>::TearDown();
    }

    static CFoliageGraph& Graph() { return *GFoliageManager.GetFoliageGraph(); }
    static CGeometryObject& Stream() { return GRender.m_geometries[GInstanceRenderer.m_streamId]; }

    // A mesh (by its geometry name) drawn by a batch of upright instances,
    // each batch its own grid; batches of one geometry share its entity info.
    static void AddBatch(const char* geometry, const std::vector<Vec3>& positions, float range = 40.0f)
    {
        CFoliageGraph& graph = Graph();
        int32_t entity = -1;
        for (uint32_t i = 0; i < graph.m_entities.Count(); ++i)
            if (graph.m_entities[i].m_geometry == String(geometry))
                entity = int32_t(i);
        if (entity < 0)
        {
            CFoliageGraph::SEntityInfo info;
            info.m_geometry = geometry;
            entity = int32_t(graph.m_entities.Count());
            graph.m_entities.PushBack(info);
        }
        CFoliageGraph::SBatch batch;
        batch.m_entityIndex = entity;
        batch.m_rangeLOD0 = batch.m_rangeLOD1 = range;
        graph.m_batches.PushBack(batch);
        auto* tree = new CQuadTree;
        for (const Vec3& p : positions)
            tree->m_objects.PushBack(Instance(p));
        tree->BuildGrid(LevelBox, MeshBox);
        graph.m_quadTrees.PushBack(tree);
    }

    // One frame's gather with the stream emptied first: the job, or null.
    static const CJobGatherFoliage* Gather(unsigned* instances = nullptr)
    {
        Stream().Restart();
        GInstanceRenderer.GatherRenderListBegin();
        const CJobGatherFoliage* job = GInstanceRenderer.m_job;
        GJobSystem.WaitActive(JOB_GROUP_GATHER_FOLIAGE);
        if (instances)
            *instances = job ? job->m_instances : 0;
        GInstanceRenderer.GatherRenderListEnd();
        return job;
    }

    CEntityCamera& Camera() { return *m_cameraEntity; }

    std::unique_ptr<CTestWorld> m_world;
    std::unique_ptr<CEntityCamera> m_cameraEntity;
};

TEST_F(FoliageRenderer, TheStreamIsTheOneInstancedChunksDrawWith)
{
    ASSERT_NE(GInstanceRenderer.m_streamId, 0);
    EXPECT_EQ(SGeometryRenderData::s_instanceStream, GInstanceRenderer.m_streamId);
    EXPECT_EQ(Stream().m_capacityBytes, CInstanceRenderer::STREAM_VERTICES * sizeof(ParticleInstancingVertex));
    EXPECT_STREQ(GInstanceRenderer.GetFoliageMaterial(), "");
}

TEST_F(FoliageRenderer, NoGatherStartsWithoutDrawingOrDrawableGrids)
{
    struct SCase
    {
        const char* m_name;
        bool m_drawingOff;
        bool m_batches;
        bool m_trees;
        bool m_starts;
    } const cases[] = {
        {"drawing off", true, true, true, false},
        {"no batches", false, false, false, false},
        {"batches without grids (an older file)", false, true, false, false},
        {"batches and grids", false, true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Graph().DeleteQuadTrees();
        Graph().m_batches.Clear();
        Graph().m_entities.Clear();
        if (c.m_batches)
            AddBatch("data/meshes/tuft", {Vec3(2, 0, 0)});
        if (!c.m_trees)
            Graph().DeleteQuadTrees();
        VDrawFoliage.ForceSet(c.m_drawingOff ? 0 : 1);
        GInstanceRenderer.m_namesUnderPlayer.Clear();
        GInstanceRenderer.m_namesUnderPlayer.PushBack(String("kept"));
        EXPECT_EQ(Gather() != nullptr, c.m_starts);
        EXPECT_EQ(GInstanceRenderer.m_job, nullptr);
        EXPECT_STREQ(GInstanceRenderer.GetFoliageMaterial(), c.m_starts ? "" : "kept");
    }
}

TEST_F(FoliageRenderer, TheRangeMultiplierAboveOneIsScaledByTheFieldOfView)
{
    EXPECT_NEAR(CInstanceRenderer::RangeFactor(65.0f * DegToRad), 0.85f, 1e-5f);
    EXPECT_EQ(CInstanceRenderer::RangeFactor(30.0f * DegToRad), 1.0f);

    // Range 10 from y = −10: the cell from y 4 to 8 is 14 m away, the one
    // from 8 to 12 18 m.
    AddBatch("data/meshes/tuft", {Vec3(2, 6, 0), Vec3(2, 10, 0)}, 10.0f);
    struct SCase
    {
        float m_multiplier;
        float m_fovDegrees;
        unsigned m_drawn;
    } const cases[] = {
        {1.0f, 65.0f, 0},
        {2.0f, 65.0f, 1}, // 17 m
        {2.0f, 30.0f, 2}, // 20 m: the factor stays 1
        {0.5f, 65.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_multiplier << " at " << c.m_fovDegrees);
        VFoliageRangeMultiplier.ForceSet(c.m_multiplier);
        Camera().m_fov[CAMERA_MODE_WORLD] = c.m_fovDegrees * DegToRad;
        unsigned drawn = 99;
        ASSERT_NE(Gather(&drawn), nullptr);
        EXPECT_EQ(drawn, c.m_drawn);
    }
}

TEST_F(FoliageRenderer, APlayerInAClumpGetsItsMeshOnce)
{
    const Vec3 player(3.0f, 5.0f, 0.0f);
    AddBatch("data/meshes/bush", {Vec3(3.0f, 9.0f, 0.0f)});
    AddBatch("data/meshes/grass/tuft", {player + Vec3(0.3f, 0.0f, 0.0f)});
    AddBatch("data/meshes/grass/tuft", {player - Vec3(0.0f, 0.2f, 0.0f)}, 30.0f);
    AddBatch("data/meshes/fern", {player + Vec3(0.6f, 0.0f, 0.0f)}); // beyond half a metre
    GInstanceRenderer.SetPlayerPosition(player);
    ASSERT_NE(Gather(), nullptr);
    ASSERT_EQ(GInstanceRenderer.m_namesUnderPlayer.Count(), 1u);
    EXPECT_STREQ(GInstanceRenderer.GetFoliageMaterial(), "tuft");
    EXPECT_EQ(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_BATCHES], 4u);

    // Walked away: the next gather finds nothing under the player.
    GInstanceRenderer.SetPlayerPosition(Vec3(40.0f, 40.0f, 0.0f));
    ASSERT_NE(Gather(), nullptr);
    EXPECT_STREQ(GInstanceRenderer.GetFoliageMaterial(), "");
}

TEST_F(FoliageRenderer, AFullStreamDropsTheLaterBatchesForTheFrame)
{
    // 9,000 instances in view, 15 cm apart on a field ahead, then a small batch.
    std::vector<Vec3> field;
    for (int row = 0; field.size() < 9000; ++row)
        for (int column = 0; column < 100 && field.size() < 9000; ++column)
            field.push_back(Vec3(-5.0f + 0.15f * float(column), 2.0f + 0.15f * float(row), 0.0f));
    AddBatch("data/meshes/tuft", field);
    AddBatch("data/meshes/pebble", {Vec3(2, 0, 0)});
    unsigned drawn = 0;
    const CJobGatherFoliage* job = Gather(&drawn);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(drawn, CInstanceRenderer::STREAM_VERTICES);
    EXPECT_EQ(Stream().m_backData->Count(), Stream().m_capacityBytes);
    EXPECT_EQ(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_BATCHES], 1u);
    EXPECT_EQ(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_STREAM_FULL], 1u);

    // Without the field the small batch is drawn after what was written.
    Graph().m_quadTrees[0]->m_objects.Clear();
    Graph().m_quadTrees[0]->BuildGrid(LevelBox, MeshBox);
    ASSERT_NE(Gather(&drawn), nullptr);
    EXPECT_EQ(drawn, 1u);
    EXPECT_EQ(Stream().m_backData->Count(), sizeof(ParticleInstancingVertex));
    EXPECT_EQ(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_GATHERS], 2u);
}

// A level loaded or reset on the loading thread replaces the graph while
// the frame's job still waits in the queue: the job reads nothing of the
// deleted graph and the names stay empty.
TEST_F(FoliageRenderer, AGraphReplacedBeforeTheJobRunsIsNotRead)
{
    const Vec3 player(3.0f, 5.0f, 0.0f);
    AddBatch("data/meshes/tuft", {player});
    GInstanceRenderer.SetPlayerPosition(player);
    Stream().Restart();
    GInstanceRenderer.GatherRenderListBegin();
    ASSERT_NE(GInstanceRenderer.m_job, nullptr);
    GFoliageManager.Reset(); // no worker runs the queued job before the wait
    GInstanceRenderer.GatherRenderListEnd();
    EXPECT_EQ(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_INSTANCES], 0u);
    EXPECT_STREQ(GInstanceRenderer.GetFoliageMaterial(), "");
    EXPECT_TRUE(Stream().m_backData->Empty());
}

// The manager's mutex: a computation on another thread while the job runs
// on a worker finishes, and the next gather draws what it computed.
class FoliageRendererThreads : public FoliageRenderer
{
protected:
    void SetUp() override
    {
        FoliageRenderer::SetUp();
        static int serial = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("ironvale-foliage-render-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(m_folder / "data" / "meshes");
        std::filesystem::create_directories(m_folder / "data" / "levels" / "test");
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeBox("tuft", 0.25f, "grass"), "data/meshes/tuft"));
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(GroundMesh("lawn", 6.0f, 2.0f, 4.0f), "data/levels/test/spawn"));
        GJobSystem.Init();
    }
    void TearDown() override
    {
        GJobSystem.Shutdown();
        FoliageRenderer::TearDown();
        GGeomRes.Shutdown();
        std::filesystem::current_path(m_previousFolder);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previousFolder;
};

TEST_F(FoliageRendererThreads, AComputationOnAnotherThreadWaitsForTheRunningJob)
{
    Graph().m_spawnGeometry = "data/levels/test/spawn";
    auto* element = new CFoliageElement;
    element->m_geometry = "data/meshes/tuft";
    element->m_spawnMesh = "lawn";
    element->m_rangeLOD0 = element->m_rangeLOD1 = 40.0f;
    element->SetParent(&Graph());
    Graph().m_blocks.PushBack(element);
    GFoliageManager.Compute();
    ASSERT_EQ(Graph().m_batches.Count(), 1u);
    unsigned first = 0;
    ASSERT_NE(Gather(&first), nullptr);
    ASSERT_GT(first, 0u);

    for (int frame = 0; frame < 4; ++frame)
    {
        Stream().Restart();
        GInstanceRenderer.GatherRenderListBegin();
        ASSERT_NE(GInstanceRenderer.m_job, nullptr);
        std::thread computer([] { GFoliageManager.Compute(); });
        computer.join();
        GInstanceRenderer.GatherRenderListEnd();
        EXPECT_LE(GInstanceRenderer.m_counters[CInstanceRenderer::COUNTER_INSTANCES], first);
    }
    unsigned again = 0;
    ASSERT_NE(Gather(&again), nullptr);
    EXPECT_EQ(again, first) << "the same seed and mesh place the same instances";
}
} // namespace
