// The foliage manager and graph over mesh-writer meshes on disk in a test
// world: the entities and batches the elements make, the computation with
// its spawn geometry, the graph's part of the foliage file (the empty graph,
// another version, the grids kept through save and load), saving without a
// level and the element's properties with their defaults.
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/reflection/ClassManager.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/effects/FoliageSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace FoliageTest;

// Elements put into the manager's graph through Add are computed, and the tests read back the
// entities, batches and quad trees, or send the graph through Save and Load or the byte
// serializer. Batches and quad trees run parallel: an element's m_batchIndex picks both, and is -1
// when it got no batch. The paths are relative, so they resolve in the temporary folder the
// fixture makes current. The managers are globals, which is why the fixture starts and shuts them
// down around each test.
constexpr const char* Level = "data/levels/test/test";
constexpr const char* Spawn = "data/levels/test/spawn";

class FoliageManager : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        static int serial = 0;
        // The process id keeps test processes running at once apart, and the serial does the same
        // for the tests of one process, so none finds a file another wrote.
        m_folder = std::filesystem::temp_directory_path() /
                   ("ironvale-foliage-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(m_folder / "data" / "meshes");
        std::filesystem::create_directories(m_folder / "data" / "levels" / "test");
        std::filesystem::current_path(m_folder);
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeBox("tuft", 0.5f, "grass"), "data/meshes/tuft"));
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeBox("bush", 2.0f, "leaf"), "data/meshes/bush"));
        // Two ground sheets in one geometry let an element choose its ground by mesh name. The
        // moss spans x -12 to -8 and y 0 to 4, which the sorting test relies on.
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(
            MeshWriter::Combine({GroundMesh("lawn", 4.0f, 4.0f, 4.0f), GroundMesh("moss", 2.0f, -10.0f, 2.0f)}),
            Spawn));
        GClassManager.Init();
        CFoliageManager::RegisterClasses();
        GFoliageManager.Init();
        m_world = std::make_unique<CTestWorld>();
    }
    void TearDown() override
    {
        GFoliageManager.Shutdown();
        // A level name set by Load would otherwise stay in the global manager and give the next
        // test's Save a target.
        GFoliageManager.m_levelName = String();
        m_world.reset();
        GGeomRes.Shutdown();
        GClassManager.Shutdown();
        TGlobalStateTest<>::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Fetched anew on each call because Load and Reset can replace the graph; a reference held
    // across them may dangle.
    static CFoliageGraph& Graph() { return *GFoliageManager.GetFoliageGraph(); }

    // The graph keeps the raw pointer, and the tests never delete it. Nothing is computed here, so
    // a caller can still change fields before Compute turns them into batches.
    static CFoliageElement* Add(const char* geometry, const char* spawnMesh = "lawn")
    {
        auto* element = new CFoliageElement;
        element->m_geometry = geometry;
        element->m_spawnMesh = spawnMesh;
        element->SetParent(&Graph());
        Graph().m_blocks.PushBack(element);
        return element;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<CTestWorld> m_world;
};

// The material set is part of an entity's key, so another set splits the entity and with it the
// batch. The range and the scaling mode count for the batch alone: those cases keep one entity and
// make two batches.
TEST_F(FoliageManager, ElementsShareEntitiesAndBatchesByTheirKeys)
{
    struct SCase
    {
        const char* m_name;
        float m_secondRange;
        const char* m_secondMaterialSet;
        EFoliageScaling m_secondMode;
        uint32_t m_entities, m_batches;
    } const cases[] = {
        {"equal", 10.0f, "", EFoliageScaling::Dissolve, 1, 1},
        {"other rangeLOD0", 20.0f, "", EFoliageScaling::Dissolve, 1, 2},
        {"other material set", 10.0f, "snow", EFoliageScaling::Dissolve, 2, 2},
        {"other mode", 10.0f, "", EFoliageScaling::ScaleZ, 1, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Graph().DeleteAll();
        Graph().m_spawnGeometry = Spawn;
        Add("data/meshes/tuft");
        CFoliageElement* second = Add("data/meshes/tuft");
        second->m_rangeLOD0 = c.m_secondRange;
        second->m_materialSet = c.m_secondMaterialSet;
        second->m_scaleWithDistanceMode = c.m_secondMode;
        GFoliageManager.Compute();
        EXPECT_EQ(Graph().m_entities.Count(), c.m_entities);
        ASSERT_EQ(Graph().m_batches.Count(), c.m_batches);
        EXPECT_EQ(Graph().m_quadTrees.Count(), c.m_batches);
        int dissolving = 0; // equal sizes sort in no fixed order
        // Binding 3 adds 1, binding 2 adds 0 and anything else adds 100, so a stray binding spoils
        // the sum whatever the batch order. In the ScaleZ case two batches must sum to 1.
        for (const CFoliageGraph::SBatch& batch : Graph().m_batches)
            dissolving += batch.m_shaderBinding == 3 ? 1 : (batch.m_shaderBinding == 2 ? 0 : 100);
        EXPECT_EQ(dissolving, int(c.m_batches) - (c.m_secondMode == EFoliageScaling::ScaleZ ? 1 : 0));
        uint32_t instances = 0;
        for (CQuadTree* tree : Graph().m_quadTrees)
            instances += tree->m_objects.Count();
        EXPECT_GT(instances, 0u);
    }
}

// The elements are added out of size order, so the indices show that sorting also updates the
// elements. The bush comes to 4 × 2 = 8 and takes batch 0; the two tufts come to 1 each and follow
// in either order.
TEST_F(FoliageManager, BatchesSortByDecreasingSizeAndTheElementsFollow)
{
    Graph().m_spawnGeometry = Spawn;
    CFoliageElement* small = Add("data/meshes/tuft");
    CFoliageElement* missing = Add("data/meshes/none");
    CFoliageElement* big = Add("data/meshes/bush", "moss");
    big->m_scaleMax = Vec3(1.0f, 1.0f, 2.0f);
    CFoliageElement* bare = Add("data/meshes/tuft", "");
    // Differs from the default 13, which gives this element its own batch although it uses small's
    // mesh. In a shared batch its lack of instances could not be seen.
    bare->m_rangeLOD1 = 40.0f;
    GFoliageManager.Compute();
    ASSERT_EQ(Graph().m_batches.Count(), 3u);
    EXPECT_FLOAT_EQ(Graph().m_batches[0].m_size, 8.0f) << "a 4 m box scaled twice in z";
    EXPECT_FLOAT_EQ(Graph().m_batches[1].m_size, 1.0f);
    EXPECT_EQ(big->m_batchIndex, 0);
    EXPECT_EQ(missing->m_batchIndex, -1) << "its mesh could not be made";
    // The two tufts share one entity; the bush and the mesh that failed make the other two.
    EXPECT_EQ(Graph().m_entities.Count(), 3u) << "the failed entity is kept for the next rebuild";
    // Asserted before count casts the index to unsigned, where -1 would become a huge index.
    ASSERT_GE(small->m_batchIndex, 1);
    ASSERT_GE(bare->m_batchIndex, 1);
    EXPECT_NE(small->m_batchIndex, bare->m_batchIndex);

    auto count = [](const CFoliageElement* e)
    { return Graph().m_quadTrees[uint32_t(e->m_batchIndex)]->m_objects.Count(); };
    EXPECT_GT(count(small), 0u);
    EXPECT_GT(count(big), 0u);
    EXPECT_EQ(count(bare), 0u) << "an empty spawn mesh grows nothing";
    EXPECT_TRUE(Graph().m_quadTrees[uint32_t(bare->m_batchIndex)]->m_cells.Empty());
    for (const CQuadTree::SObject& object : Graph().m_quadTrees[0]->m_objects)
    {
        const Vec3 p = object.GetPosition();
        EXPECT_TRUE(p.x >= -12.0f && p.x <= -8.0f && p.y >= 0.0f && p.y <= 4.0f) << "on the moss";
        EXPECT_EQ(object.m_batchIndex, 0);
    }
}

TEST_F(FoliageManager, AMissingSpawnGeometryLogsAndKeepsTheInstances)
{
    Graph().m_spawnGeometry = Spawn;
    Add("data/meshes/tuft");
    GFoliageManager.Compute();
    ASSERT_EQ(Graph().m_quadTrees.Count(), 1u);
    const CQuadTree* before = Graph().m_quadTrees[0];
    const uint32_t instances = before->m_objects.Count();

    Graph().m_spawnGeometry = "data/levels/test/nowhere";
    CWarningLog log(LOG_ERROR);
    GFoliageManager.Compute();
    EXPECT_TRUE(log.HasLine("CFoliageGraph::Compute: cannot load spawn geometry 'data/levels/test/nowhere'!\n"));
    ASSERT_EQ(Graph().m_quadTrees.Count(), 1u);
    // Comparing the pointer as well as the count shows that the tree was kept and not built again.
    EXPECT_EQ(Graph().m_quadTrees[0], before);
    EXPECT_EQ(Graph().m_quadTrees[0]->m_objects.Count(), instances);
}

// Values such as seed 99 against 0x12345678, or ranges 25 and 30 against 10 and 13, differ from
// the defaults, so a property lost on the way shows up as its default.
TEST_F(FoliageManager, TheFileKeepsTheGraphAndItsGrids)
{
    // No foliage file exists yet, so the result is not checked; the call gives Save its level.
    GFoliageManager.Load(String(Level));
    Graph().m_spawnGeometry = Spawn;
    Graph().m_seed = 99;
    CFoliageElement* element = Add("data/meshes/tuft");
    element->m_position = Vec2(3, 4);
    element->m_materialSet = "snow";
    element->m_alignWithNormal = true;
    element->m_scaleMin = Vec3(0.5f, 0.6f, 0.7f);
    element->m_scaleMax = Vec3(1.5f, 1.6f, 1.7f);
    element->m_scaleWithDistanceMode = EFoliageScaling::ScaleXY;
    element->m_densityMin = 2.0f;
    element->m_densityMax = 4.0f;
    element->m_rangeLOD0 = 25.0f;
    element->m_rangeLOD1 = 30.0f;
    GFoliageManager.Compute();
    const uint32_t instances = Graph().m_quadTrees[0]->m_objects.Count();
    ASSERT_TRUE(GFoliageManager.Save());

    // This replaces the graph, so element must not be used from here on; back is looked up in the
    // new one.
    ASSERT_TRUE(GFoliageManager.Load(String(Level)));
    EXPECT_EQ(Graph().m_spawnGeometry, String(Spawn));
    EXPECT_EQ(Graph().m_seed, 99);
    ASSERT_EQ(Graph().m_blocks.Count(), 1u);
    const auto* back = dynamic_cast<const CFoliageElement*>(Graph().m_blocks[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_position, Vec2(3, 4));
    EXPECT_EQ(back->m_spawnMesh, String("lawn"));
    EXPECT_EQ(back->m_geometry, String("data/meshes/tuft"));
    EXPECT_EQ(back->m_materialSet, String("snow"));
    EXPECT_TRUE(back->m_alignWithNormal);
    EXPECT_EQ(back->m_scaleMin, Vec3(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(back->m_scaleMax, Vec3(1.5f, 1.6f, 1.7f));
    EXPECT_EQ(back->m_scaleWithDistanceMode, EFoliageScaling::ScaleXY);
    EXPECT_EQ(back->m_densityMin, 2.0f);
    EXPECT_EQ(back->m_densityMax, 4.0f);
    EXPECT_EQ(back->m_rangeLOD0, 25.0f);
    EXPECT_EQ(back->m_rangeLOD1, 30.0f);
    EXPECT_EQ(back->m_batchIndex, 0) << "batches made again on loading";
    ASSERT_EQ(Graph().m_quadTrees.Count(), 1u);
    EXPECT_EQ(Graph().m_batches.Count(), 1u);
    EXPECT_EQ(Graph().m_quadTrees[0]->m_objects.Count(), instances);
}

TEST_F(FoliageManager, TheGraphsPartIsTheVersionAndTheGrids)
{
    // The byte serializer keeps no properties: what stays is the graph's own part.
    CFoliageGraph empty;
    CByteSerializer bytes;
    empty.Serialize(bytes);
    // Two 32-bit numbers, lowest byte first: version 14 and a grid count of 0.
    EXPECT_EQ(bytes.m_bytes, (std::vector<uint8_t>{14, 0, 0, 0, 0, 0, 0, 0}));
    CFoliageGraph back;
    back.Deserialize(bytes);
    EXPECT_TRUE(back.m_quadTrees.Empty());
    back.SpawnEntities();
    EXPECT_TRUE(back.m_batches.Empty());

    // Another version keeps no grids and reads no further.
    CByteSerializer older;
    // Version 13 and a count of 1, with a valid tree to follow. A reader going past the version
    // would find a grid to load, so the read position of 4 shows that it stopped.
    older.m_bytes = {13, 0, 0, 0, 1, 0, 0, 0};
    CQuadTree tree;
    tree.Serialize(older);
    CFoliageGraph old;
    old.Deserialize(older);
    EXPECT_TRUE(old.m_quadTrees.Empty());
    EXPECT_EQ(older.m_read, 4u);

    // A grid count past the bytes left reads no grid.
    CByteSerializer damaged;
    // The count is 0x0FFFFFFF, over 268 million, with no bytes behind it. Reading ends at the
    // first grid, whose magic number check fails.
    damaged.m_bytes = {14, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    CWarningLog log(LOG_ERROR);
    CFoliageGraph bad;
    bad.Deserialize(damaged);
    EXPECT_TRUE(bad.m_quadTrees.Empty());
    EXPECT_TRUE(log.HasLine("CQuadTree::Deserialize magic number mismatch\n"));
}

// Without a level Save has no file name and returns false. Loading a level that has no foliage
// file fails too, but still leaves a graph, one without elements.
TEST_F(FoliageManager, SavingNeedsALevel)
{
    GFoliageManager.Reset();
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(GFoliageManager.Save());
    EXPECT_TRUE(log.HasLine("Cannot save foliage: empty filename!\n"));
    EXPECT_FALSE(GFoliageManager.Load(String("data/levels/test/none")));
    EXPECT_TRUE(Graph().m_blocks.Empty());
}

TEST_F(FoliageManager, TheElementsPropertiesHaveTheirDefaults)
{
    const CFoliageElement element;
    const TDynArray<CProperty>& properties = *element.GetProperties();
    const char* const names[] = {"editorPos",       "spawnMesh",  "geometry",  "materialSet",
                                 "alignWithNormal", "scaleMin",   "scaleMax",  "scaleWithDistanceMode",
                                 "densityMin",      "densityMax", "rangeLOD0", "rangeLOD1"};
    // Asserted first because the loop indexes names by the number of properties.
    ASSERT_EQ(properties.Count(), std::size(names));
    for (uint32_t i = 0; i < properties.Count(); ++i)
        EXPECT_EQ(properties[i].m_name, String(names[i])) << i;
    EXPECT_EQ(element.m_spawnMesh, String("*"));
    EXPECT_EQ(element.m_scaleWithDistanceMode, EFoliageScaling::Dissolve);
    EXPECT_EQ(element.m_rangeLOD0, 10.0f);
    EXPECT_EQ(element.m_rangeLOD1, 13.0f);
    const TDynArray<CProperty>& graphProperties = *Graph().GetProperties();
    ASSERT_EQ(graphProperties.Count(), 2u);
    EXPECT_EQ(graphProperties[0].m_name, String("spawnGeometry"));
    EXPECT_EQ(graphProperties[1].m_name, String("seed"));
    EXPECT_EQ(Graph().m_seed, 0x12345678);
}

// The colour follows the spawn mesh name and not the geometry: a and b differ in geometry and must
// still match.
TEST_F(FoliageManager, ElementsOnOneSpawnMeshShareTheirColour)
{
    struct SCase
    {
        const char* m_spawnMesh;
        uint32_t m_colour;
    } const cases[] = {{"*", 0xFF203040}, {"lawn", 0xFF603010}};
    for (const SCase& c : cases)
    {
        CFoliageElement a, b;
        a.m_spawnMesh = b.m_spawnMesh = c.m_spawnMesh;
        b.m_geometry = "data/meshes/bush";
        EXPECT_EQ(a.GetBodyColor(), c.m_colour) << c.m_spawnMesh;
        EXPECT_EQ(b.GetBodyColor(), c.m_colour) << c.m_spawnMesh;
    }
}
} // namespace
