// The sector manager: its life from start-up to shutdown, loading and saving
// the sector file (missing files, failed saves), the camera's sector and the
// visible set, the objects' sectors, and regeneration giving a render scene's
// objects their new sectors.
#include "engine/visibility/SectorManager.h"

#include "engine/console/CVar.h"
#include "engine/visibility/RenderScene.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/visibility/SectorFileBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Drives the sector manager through its public calls and compares the sectors it reports, by name,
// with those expected from three fixed boxes. The first test uses a manager of its own; the others
// share the global one, which the fixture starts and shuts down around each of them. Regeneration
// builds a new set of sectors and clears the camera's sector, so a camera update has to follow
// before visibility means anything. Objects are known to the manager only by the sector index
// their caller holds, and the render scene's objects are reassigned through the scene attached to
// the manager.
extern CVar VVisLock;

namespace
{
// A and B share the cube from 5 to 10 on each axis, which becomes a sector of its own, "A x B". C
// starts at 30, clear of both.
const Box kBoxA = SectorBox(0, 0, 0, 10, 10, 10);
const Box kBoxB = SectorBox(5, 5, 5, 20, 20, 20);
const Box kBoxC = SectorBox(30, 30, 30, 40, 40, 40);

TDynArray<CSectorGraph::SSectorDef> Defs(const std::vector<std::pair<const char*, Box>>& sectors)
{
    TDynArray<CSectorGraph::SSectorDef> defs;
    for (const auto& sector : sectors)
        defs.PushBack(CSectorGraph::SSectorDef{String(sector.first), Matrix::Identity(), sector.second});
    return defs;
}

// Looks the index up in the current graph, so an index taken before a regeneration may name
// another sector afterwards. The count is checked first: an index past the end, such as 0xFFFF,
// gives "?".
std::string NameOf(uint16_t sector)
{
    return sector < GSectorManager.m_graph->m_blocks.Count() ? GSectorManager.m_graph->Sector(sector)->m_name.c_str()
                                                             : "?";
}

// The name must exist, since the result is dereferenced at once. Look a sector up again after a
// regeneration instead of keeping the pointer.
CSectorRegular* Find(const char* name) { return GSectorManager.m_graph->FindSectorByName(String(name))->AsRegular(); }

// The manager of the running game, started and shut down around each test.
class SectorManagerTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        GSectorManager.Initialize();
    }
    void TearDown() override
    {
        // The console variable outlives the test, so a lock left on by an assertion that ended the
        // test early would freeze the camera in the next one.
        VVisLock.ForceSet(0);
        // The scene is a local of the test body and is already destroyed here, so the manager must
        // let go of it before shutting down.
        GSectorManager.m_renderScene = nullptr;
        GSectorManager.Shutdown();
        CTempFolderTest::TearDown();
    }

    // A and B overlap (A first: higher priority), C lies apart and sees A.
    static void BuildSectors()
    {
        GSectorManager.Regeneration(Defs({{"A", kBoxA}, {"B", kBoxB}, {"C", kBoxC}}));
        // Priorities are set on the built sectors, then read back as definitions, and the second
        // regeneration orders the sectors by them. The result has five blocks: "null" at 0, A at
        // 1, and "A x B" at 4 after B and C.
        Find("A")->m_priority = 2;
        Find("B")->m_priority = 1;
        TDynArray<CSectorGraph::SSectorDef> own;
        GSectorManager.GetSectorDefs(own);
        GSectorManager.Regeneration(own);
        // Find runs after the second regeneration, so the connection joins sectors of the final
        // graph. It works one way: C sees A, but A does not see C.
        GSectorManager.m_graph->m_connections.PushBack(new CSectorConnection(Find("C"), Find("A")));
    }

    static std::set<std::string> VisibleNames()
    {
        std::set<std::string> names;
        for (uint32_t i = 0; i < GSectorManager.m_graph->m_blocks.Count(); ++i)
        {
            if (GSectorManager.IsSectorVisible(uint16_t(i)))
                names.insert(NameOf(uint16_t(i)));
        }
        return names;
    }
};
} // namespace

TEST(SectorManager, LifeFromStartUpToShutdown)
{
    // Before start-up: no graph, every object in the global sector, which is
    // visible.
    CSectorManager manager;
    EXPECT_EQ(manager.m_graph, nullptr);
    EXPECT_EQ(manager.InsertObject(kBoxA), 0);
    EXPECT_EQ(manager.UpdateObject(kBoxA, 0), 0);
    EXPECT_TRUE(manager.IsSectorVisible(0));
    EXPECT_FALSE(manager.IsSectorVisible(1));
    // Nothing is checked afterwards: the call only has to return while there is no graph to
    // search.
    manager.UpdateCameraPosition(Vec3(1, 1, 1));

    manager.Initialize();
    ASSERT_NE(manager.m_graph, nullptr);
    EXPECT_EQ(manager.m_graph->m_blocks.Count(), 1u);
    EXPECT_EQ(manager.m_cameraSector, manager.m_graph->GetGlobalSector());
    EXPECT_EQ(manager.m_visibleSectors.GetBitCount(), 1u);
    EXPECT_TRUE(manager.IsSectorVisible(0));
    EXPECT_FALSE(manager.IsSectorVisible(1));

    manager.m_mapName = String("level");
    manager.Regeneration(Defs({{"A", kBoxA}}));
    // Unlike start-up, which puts the camera in the global sector, regeneration leaves it in none.
    // The visible set grows to two bits, for the global sector and A, both clear.
    EXPECT_EQ(manager.m_cameraSector, nullptr);
    EXPECT_EQ(manager.m_visibleSectors.GetBitCount(), 2u);
    EXPECT_FALSE(manager.IsSectorVisible(0) || manager.IsSectorVisible(1)); // until the camera's next update
    EXPECT_EQ(manager.InsertObject(SectorBox(1, 1, 1, 2, 2, 2)), 1);

    // Brings back the state after Initialize and also forgets the map name. The box that went to
    // sector 1 a moment ago now falls to the global sector, 0.
    manager.Reset();
    EXPECT_TRUE(manager.m_mapName.IsEmpty());
    EXPECT_EQ(manager.m_graph->m_blocks.Count(), 1u);
    EXPECT_EQ(manager.m_cameraSector, manager.m_graph->GetGlobalSector());
    EXPECT_EQ(manager.m_visibleSectors.GetBitCount(), 1u);
    EXPECT_TRUE(manager.IsSectorVisible(0));
    EXPECT_EQ(manager.InsertObject(SectorBox(1, 1, 1, 2, 2, 2)), 0);

    manager.Shutdown();
    EXPECT_EQ(manager.m_graph, nullptr);
    EXPECT_EQ(manager.m_cameraSector, nullptr);
    manager.DebugRender();
}

TEST_F(SectorManagerTest, MissingFileKeepsTheMapNameSoSaveWritesAnEmptyGraph)
{
    const std::string map = Path("maps/level");
    const std::string file = map + ".sec";
    {
        // Each block has its own recorder, so the messages of Load and Save are counted apart.
        CScopedRecordingLog log;
        EXPECT_FALSE(GSectorManager.Load(String(map.c_str())));
        ASSERT_EQ(log.m_messages.size(), 2u);
        EXPECT_EQ(log.m_messages[0].m_priority, LOG_INFO);
        EXPECT_EQ(log.m_messages[0].m_text, "Loading sector graph " + file + "\n");
        EXPECT_EQ(log.m_messages[1].m_priority, LOG_ERROR);
        EXPECT_EQ(log.m_messages[1].m_text, "Sector file '" + file + "' is missing!\n");
    }
    // The name is kept although the load failed, and Save below builds its path from it.
    EXPECT_EQ(std::string(GSectorManager.m_mapName.c_str()), map);
    EXPECT_EQ(GSectorManager.m_graph->m_blocks.Count(), 1u);

    {
        CScopedRecordingLog log;
        EXPECT_TRUE(GSectorManager.Save());
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"Saving sector graph " + file + "\n"});
    }
    // The expected bytes are put together by the test helper, not by a second save, so a change to
    // the written format shows up here.
    const std::vector<char> empty = CSectorFileBytes().Head(2, 0).Connections(0).m_bytes;
    EXPECT_EQ(ReadText("maps/level.sec"), std::string(empty.begin(), empty.end()));
    EXPECT_TRUE(GSectorManager.Load(String(map.c_str())));
}

TEST_F(SectorManagerTest, SavedGraphLoadsBackWithTheGlobalSectorHoldingTheCamera)
{
    BuildSectors();
    GSectorManager.m_mapName = String(Path("level").c_str());
    ASSERT_TRUE(GSectorManager.Save());
    // Taken as text before Reset, because the graph it describes is gone afterwards.
    const std::string saved = DescribeSectorGraph(*GSectorManager.m_graph);

    GSectorManager.Reset();
    ASSERT_TRUE(GSectorManager.Load(String(Path("level").c_str())));
    EXPECT_EQ(DescribeSectorGraph(*GSectorManager.m_graph), saved);
    EXPECT_EQ(GSectorManager.m_visibleSectors.GetBitCount(), GSectorManager.m_graph->m_blocks.Count());
    // A load ends with the camera in the global sector and only that sector visible, where a
    // regeneration would leave no camera sector and nothing visible.
    EXPECT_EQ(GSectorManager.m_cameraSector, GSectorManager.m_graph->GetGlobalSector());
    EXPECT_EQ(VisibleNames(), std::set<std::string>{"null"});
    EXPECT_EQ(std::string(GSectorManager.m_mapName.c_str()), Path("level"));
}

TEST_F(SectorManagerTest, SaveFailsWithoutAMapNameOrAWritableFile)
{
    BuildSectors();
    const std::string before = DescribeSectorGraph(*GSectorManager.m_graph);
    struct SCase
    {
        const char* m_map;
        std::string m_error;
    };
    // The second path lies in /proc, where Linux lets no ordinary folder be created, so the save
    // fails even when the tests run as root.
    const SCase cases[] = {
        {"", "Cannot save sectors: empty filename!\n"},
        {"/proc/no/such/folder/level", "Cannot save sector file '/proc/no/such/folder/level.sec'!\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_map);
        CScopedRecordingLog log;
        GSectorManager.m_mapName = String(c.m_map);
        EXPECT_FALSE(GSectorManager.Save());
        // Guards the calls to back() below, which are undefined on an empty list. Only the last
        // message is compared, as Save may log its progress before the error.
        ASSERT_FALSE(log.m_messages.empty());
        EXPECT_EQ(log.m_messages.back().m_text, c.m_error);
        EXPECT_EQ(log.m_messages.back().m_priority, LOG_ERROR);
        EXPECT_EQ(DescribeSectorGraph(*GSectorManager.m_graph), before);
    }
}

TEST_F(SectorManagerTest, CameraSectorAndTheSectorsVisibleFromIt)
{
    BuildSectors();
    ASSERT_EQ(NameOf(1), "A");
    ASSERT_EQ(NameOf(4), "A x B");
    struct SCase
    {
        const char* m_where;
        Vec3 m_eye;
        const char* m_camera; // null: in no regular sector
        std::set<std::string> m_visible;
    };
    const std::set<std::string> all = {"null", "A", "B", "C", "A x B"};
    // The eye at 7 and the one at 10 lie in both boxes, and A wins by its priority; the second
    // also shows that a box's boundary counts as inside. Visibility reaches one step: C sees A,
    // but not the "A x B" that A sees. With no regular sector around the eye, nothing is hidden.
    const std::vector<SCase> cases = {
        {"in A only", Vec3(1, 1, 1), "A", {"A", "A x B"}},
        {"in both: the first in order", Vec3(7, 7, 7), "A", {"A", "A x B"}},
        {"on A's far corner", Vec3(10, 10, 10), "A", {"A", "A x B"}},
        {"in B only", Vec3(15, 15, 15), "B", {"B", "A x B"}},
        {"in C, which sees A", Vec3(35, 35, 35), "C", {"C", "A"}},
        {"outside every sector", Vec3(100, 0, 0), nullptr, all},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_where);
        GSectorManager.UpdateCameraPosition(c.m_eye);
        if (c.m_camera)
        {
            ASSERT_NE(GSectorManager.m_cameraSector, nullptr);
            EXPECT_EQ(std::string(GSectorManager.m_cameraSector->m_name.c_str()), c.m_camera);
        }
        else
        {
            EXPECT_EQ(GSectorManager.m_cameraSector, nullptr);
        }
        EXPECT_EQ(VisibleNames(), c.m_visible);
        for (const CSector* sector : GSectorManager.m_graph->Sectors())
        {
            // The flags on the sectors must agree with the visible set after every move, so those
            // set for the previous eye have to be cleared. With no camera sector, no sector may
            // carry FLAG_CURRENT.
            EXPECT_EQ((sector->m_sectorFlags & CSector::FLAG_VISIBLE) != 0,
                      c.m_visible.count(sector->m_name.c_str()) == 1)
                << sector->m_name.c_str();
            EXPECT_EQ((sector->m_sectorFlags & CSector::FLAG_CURRENT) != 0, sector == GSectorManager.m_cameraSector)
                << sector->m_name.c_str();
        }
    }

    // Locked, the camera keeps its sector and the visible set wherever it
    // goes; unlocked, the next update finds its sector again.
    GSectorManager.UpdateCameraPosition(Vec3(35, 35, 35));
    VVisLock.ForceSet(1);
    GSectorManager.UpdateCameraPosition(Vec3(100, 0, 0));
    EXPECT_EQ(GSectorManager.m_cameraSector, Find("C"));
    EXPECT_EQ(VisibleNames(), (std::set<std::string>{"C", "A"}));
    VVisLock.ForceSet(0);
    // The same eye as in the locked call, so only the unlocking can explain the different result.
    GSectorManager.UpdateCameraPosition(Vec3(100, 0, 0));
    EXPECT_EQ(GSectorManager.m_cameraSector, nullptr);
    EXPECT_EQ(VisibleNames(), all);
}

TEST_F(SectorManagerTest, ObjectsKeepTheirSectorUntilTheyLeaveIt)
{
    BuildSectors();
    const Box inB = SectorBox(15, 15, 15, 16, 16, 16);
    const Box inBoth = SectorBox(6, 6, 6, 9, 9, 9);
    const Box inAOnly = SectorBox(1, 1, 1, 2, 2, 2);
    const Box nowhere = SectorBox(100, 0, 0, 101, 1, 1);
    EXPECT_EQ(NameOf(GSectorManager.InsertObject(inB)), "B");
    EXPECT_EQ(NameOf(GSectorManager.InsertObject(inBoth)), "A x B");
    EXPECT_EQ(NameOf(GSectorManager.InsertObject(nowhere)), "null");

    const uint16_t b = GSectorManager.InsertObject(inB);
    // Into the overlap, still inside B: B it stays, though A comes first.
    EXPECT_EQ(GSectorManager.UpdateObject(inBoth, b), b);
    // The box from 1 to 2 lies outside B, which starts at 5, so the sector passed in no longer
    // holds it and a new one is searched for.
    EXPECT_EQ(NameOf(GSectorManager.UpdateObject(inAOnly, b)), "A");
    EXPECT_EQ(NameOf(GSectorManager.UpdateObject(nowhere, b)), "null");
    // The global sector holds only what no sector holds.
    EXPECT_EQ(NameOf(GSectorManager.UpdateObject(inB, 0)), "B");

    const std::string before = DescribeSectorGraph(*GSectorManager.m_graph);
    // The result is 0xFFFF and not 0, because 0 is a real sector, the global one. Removal leaves
    // the graph as it was.
    EXPECT_EQ(GSectorManager.RemoveObject(b), 0xFFFF);
    EXPECT_EQ(DescribeSectorGraph(*GSectorManager.m_graph), before);
}

TEST_F(SectorManagerTest, RegenerationGivesTheRenderScenesObjectsTheirNewSectors)
{
    CRenderScene scene;
    GSectorManager.m_renderScene = &scene;
    const Box inAOnly = SectorBox(1, 1, 1, 2, 2, 2);
    const Box inBoth = SectorBox(6, 6, 6, 9, 9, 9);
    const Box inC = SectorBox(31, 31, 31, 32, 32, 32);
    // The pointers are made-up addresses that only tell the objects apart, so the test relies on
    // the scene not reading through them.
    const uint16_t entity = scene.AddEntity(reinterpret_cast<void*>(0x1000), 0, inBoth, -1.0f, EAVL_None);
    const uint16_t light = scene.AddLight(reinterpret_cast<void*>(0x2000), 0, inAOnly, -1.0f, EAVL_None);
    const uint16_t envMap = scene.AddEnvMap(reinterpret_cast<void*>(0x3000), 0, inC, EAVL_None);
    // Reads the grids afresh at each call, so the same lambda shows the sectors before and after
    // every regeneration.
    auto sectors = [&]
    {
        return std::vector<std::string>{NameOf(scene.m_entityGrid.m_objects[entity].m_sector),
                                        NameOf(scene.m_lightGrid.m_objects[light].m_sector),
                                        NameOf(scene.m_envMapGrid.m_objects[envMap].m_sector)};
    };
    EXPECT_EQ(sectors(), (std::vector<std::string>{"null", "null", "null"}));

    BuildSectors();
    EXPECT_EQ(sectors(), (std::vector<std::string>{"A x B", "A", "C"}));
    // Gives the camera a sector so that the checks below can detect a regeneration, which would
    // set it back to null.
    GSectorManager.UpdateCameraPosition(Vec3(1, 1, 1));

    // Edits in the property grid: B first, then B without intersections;
    // other members change nothing.
    CSectorRegular* b = Find("B");
    b->m_position = Vec2(5, 5);
    // The handler is told which member changed by its address. A moved position must not
    // regenerate, so the camera keeps its sector.
    b->OnPropertyChangedInEditor(&b->m_position, -1);
    EXPECT_NE(GSectorManager.m_cameraSector, nullptr);
    // 10 beats A's 2, so B moves to index 1 and the overlap is named "B x A", with the first in
    // order leading.
    b->m_priority = 10;
    b->OnPropertyChangedInEditor(&b->m_priority, -1);
    EXPECT_EQ(GSectorManager.m_cameraSector, nullptr);
    EXPECT_EQ(NameOf(1), "B");
    EXPECT_EQ(sectors(), (std::vector<std::string>{"B x A", "A", "C"}));
    EXPECT_EQ(GSectorManager.m_visibleSectors.GetBitCount(), GSectorManager.m_graph->m_blocks.Count());

    // The regeneration has rebuilt the sectors, so the earlier pointer must not be used again.
    b = Find("B");
    b->m_noIntersections = true;
    b->OnPropertyChangedInEditor(&b->m_noIntersections, -1);
    // Without an intersection sector, the box from 6 to 9 goes to B itself, which comes before A.
    EXPECT_EQ(sectors(), (std::vector<std::string>{"B", "A", "C"}));

    GSectorManager.Regeneration(TDynArray<CSectorGraph::SSectorDef>());
    EXPECT_EQ(sectors(), (std::vector<std::string>{"null", "null", "null"}));
    EXPECT_EQ(GSectorManager.m_visibleSectors.GetBitCount(), 1u);
}
