// The world's developer generation of environment maps, frame by frame,
// over a world with two map states and the real script host's area object:
// the maps walked one per ready frame, grouped by map state with one state
// switch per group, the camera at each map, the area modifiers told, each
// map's cube-shot request read back from the renderer's pre-draw pipe, and
// the camera, the area and the console variables put back at the end.
#include "core/files/FileSystem.h"
#include "core/messaging/Pipe.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderVars.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/world/MapStateSwitchSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace WorldEnvMapGenerateTest
{
// "dusk" and "noon" are area modifiers; every call is appended to ::calls.
const char* const WorldScript = R"SQ(
::calls <- [];
class Modifier {
    name = null;
    constructor(n) { name = n; }
    function SetModifierOverride(value) { ::calls.append("override " + name + " " + value); }
}
::world <- {
    qm_Area = {
        GetObjectByName = function(name, flag) { return name == "dusk" || name == "noon" ? Modifier(name) : null; }
        SetAreaModifierOverride = function(modifier, value) {
            ::calls.append("area override " + (modifier == null ? "null" : "object") + " " + value);
        }
    }
};
)SQ";

// What one frame of the walk did.
struct SFrame
{
    std::vector<std::string> shots; // paths of the cube-shot requests
    // The camera's world position after the update, before any state switch has run.
    Vec3 camera = {0.0f, 0.0f, 0.0f};
    // True when the update asked for a map state switch; the frame has then carried it out as
    // well.
    bool switchRequested = false;
};

// Sets up the script host, a world with the states day and night, and a camera hanging from a
// player entity. Tests add maps with AddMap and then step the generation with Frame, which plays
// the part of the renderer and of the menus' loading thread.
class WorldEnvMapGenerate : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest::SetUp();
        m_previousAllocator = OpenScriptHost();
        // Push, read from the top, pop: the root table is taken over into an object and the VM's
        // stack is left as deep as before.
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        // Has to run before the lookup of "world" below, because the script creates that table. A
        // script error ends the set-up here.
        ASSERT_TRUE(GSquirrel.RunCode(WorldScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("world");

        m_world = std::make_unique<CTestWorld>();
        CWorld& world = **m_world;
        world.SpawnCamera();
        m_player = CEntity::CreateDummyEntity();
        m_player->Attach(&world);
        // A parent and a transform other than the default, so that putting the camera back can be
        // told from leaving it reset.
        world.GetCamera()->SetParent(m_player);
        world.GetCamera()->SetLocalTransform(Vec3(1, 2, 3), Quaternion::FromAxisAngle(Vec3(0, 0, 1), 0.5f));
        CWorld::SMapState day, night;
        day.m_sectionMask = 1;
        night.m_sectionMask = 2;
        world.m_mapStates.Insert(String("day"), day);
        world.m_mapStates.Insert(String("night"), night);
        // The state name and its section mask are set together, matching the entry for day above.
        world.m_currentMapState = String("day");
        world.m_currentSectionMask = 1;
        // Starts with an empty pipe, so the requests read in a frame come from that frame.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
    }

    // Takes things down in reverse: the maps while their world still exists, then the world, then
    // the script objects, and last the VM they belong to. The menu manager is global, so its
    // loading fields are set back by hand for the next test.
    void TearDown() override
    {
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        m_maps.clear();
        m_world.reset();
        GGameMenuManager.m_loadRequest = 0;
        GGameMenuManager.m_loadingState = 0;
        GGameMenuManager.m_loadingFinalized = true;
        GSquirrel.m_world = CScriptObject();
        SetScriptHostRootTable(CScriptObject());
        CloseScriptHost(m_previousAllocator);
        TGlobalStateTest::TearDown();
    }

    CWorld& World() const { return **m_world; }

    // The returned reference stays good when more maps are added, since the vector holds pointers
    // and the maps themselves don't move.
    CEntityEnvMap& AddMap(const char* name, const char* state, const Vec3& position, const char* modifier, int size)
    {
        auto map = std::make_unique<CEntityEnvMap>();
        map->m_name = String(name);
        map->SetMapState(state);
        map->SetAreaModifierName(modifier);
        map->SetEnvMapSize(size);
        // Comes before the position, because a detached entity has no transform and ignores moves.
        map->Attach(&World());
        map->SetLocalPosition(position);
        // Brings the world transform up to date now, so that the map's world position can be
        // compared with the camera's.
        World().m_transformManager.UpdateResursive(map->m_transformId);
        m_maps.push_back(std::move(map));
        return *m_maps.back();
    }

    // One frame: the update, then what the menus' loading thread does with a
    // state switch the update asked for.
    SFrame Frame()
    {
        SFrame frame;
        World().GenerateEnvMapsUpdate();
        CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
        unsigned id = 0;
        // Drains the pipe completely; a second request in one frame would show up as a second
        // path.
        while (pipe.BeginReadingMessage(&id))
        {
            EXPECT_EQ(id, unsigned(EPDC_CubeShot));
            // The path comes first in the message, as a block of fixed size.
            char path[1024];
            pipe.Read(path, sizeof(path));
            // Steps over the rest of the request, which these tests don't look at.
            pipe.ReadByPtr(pipe.GetMessageLeft());
            pipe.EndReadingMessage();
            // The length is bounded by the buffer, so a path without a terminator can't be read
            // past its end.
            frame.shots.emplace_back(path, strnlen(path, sizeof(path)));
        }
        pipe.Reset();
        CEntityCamera& camera = *World().GetCamera();
        // Recomputes the camera's transform first, as the position read next would otherwise be
        // the one from before the update.
        camera.TransformUpdateCamera();
        frame.camera = camera.GetWorldPosition();
        // Handled last, so shots and camera show the frame as the update left it, and the new
        // state only counts from the next frame.
        if (GGameMenuManager.GetLoadingState() == 1) // a switch was asked for
        {
            frame.switchRequested = true;
            RunMapStateSwitch();
        }
        return frame;
    }
    static std::vector<std::string> ScriptCalls()
    {
        std::vector<std::string> calls;
        const CScriptObject array = GSquirrel.m_rootTable.GetSubElement("calls");
        for (int i = 0; i < array.GetSize(); ++i)
            calls.push_back(array.GetSubElement(i).GetStringEx().c_str());
        // Emptied after reading: each call returns what the scripts did since the one before.
        GSquirrel.RunCode("::calls.clear();");
        return calls;
    }
    // Counts whole messages of one priority that match exactly, line break included.
    long Count(eLogSystemPriority priority, const std::string& text) const
    {
        const std::vector<std::string> texts = m_recorder.Texts(priority);
        return std::count(texts.begin(), texts.end(), text);
    }
    static std::string Generated(const char* name)
    {
        return std::string(GFileSystem.GetDataFolder().c_str()) + "\\textures\\generated\\" + name;
    }

    // Handed back to CloseScriptHost, so it must be kept from SetUp to TearDown.
    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CTestWorld> m_world;
    CEntity* m_player = nullptr; // the world's
    // Owned by the fixture and not left to the world, which is why TearDown clears them first.
    std::vector<std::unique_ptr<CEntityEnvMap>> m_maps;
};

TEST_F(WorldEnvMapGenerate, WalksTheMapsOneByOneStateByStateAndPutsEverythingBack)
{
    // The states alternate, so walking the maps as added would need a switch before nearly each
    // one. The modifiers cover the cases: two that exist, one empty and one the script doesn't
    // know.
    AddMap("hall_night", "night", Vec3(1, 0, 0), "dusk", 128);
    AddMap("hall_day", "day", Vec3(2, 0, 0), "", 128);
    AddMap("yard_night", "night", Vec3(3, 0, 0), "ghost", 128);
    // 300 lies between 256 and 512 and is taken down to 256, with a warning.
    AddMap("yard_day", "day", Vec3(4, 0, 0), "noon", 300);
    // None of the three is 0, so both switching them off and restoring them are visible.
    VVis.Set(2);
    VDrawLensFlares.Set(1);
    VPPSunShaftsEnable.Set(1);

    World().GenerateEnvMapsBegin();
    CEntityCamera& camera = *World().GetCamera();
    EXPECT_EQ(World().GetEnvMapGenerationIndex(), 0);
    EXPECT_EQ(camera.GetParent(), nullptr);
    EXPECT_EQ(camera.GetLocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(VVis.GetInt(), 0);
    EXPECT_EQ(VDrawLensFlares.GetInt(), 0);
    EXPECT_EQ(VPPSunShaftsEnable.GetInt(), 0);

    // The sorted list keeps each state's maps together, in attach order.
    std::vector<const CEntityEnvMap*> order(World().GetEnvMaps().begin(), World().GetEnvMaps().end());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0]->GetMapState(), order[1]->GetMapState());
    EXPECT_EQ(order[2]->GetMapState(), order[3]->GetMapState());
    EXPECT_NE(order[1]->GetMapState(), order[2]->GetMapState());

    std::vector<const CEntityEnvMap*> generated;
    int switches = 0;
    // Four maps and at most two switches fit into ten frames. The limit makes a walk that gets
    // stuck fail instead of running on forever.
    for (int i = 0; i < 10 && World().GetEnvMapGenerationIndex() != -1; ++i)
    {
        const int index = World().GetEnvMapGenerationIndex();
        // Taken before the frame, because a switch inside it changes the current state.
        const String stateBefore = World().m_currentMapState;
        const SFrame frame = Frame();
        if (i == 0)
        {
            // A second begin must neither restart the walk nor save the moved camera over the
            // original one.
            World().GenerateEnvMapsBegin(); // again, while generating
            // The index moves on only in a frame that made a shot; a frame spent on a switch
            // leaves it.
            EXPECT_EQ(World().GetEnvMapGenerationIndex(), frame.shots.empty() ? index : index + 1);
        }
        switches += frame.switchRequested ? 1 : 0;
        if (frame.shots.empty())
            continue;
        ASSERT_EQ(frame.shots.size(), 1u);
        const CEntityEnvMap& map = *order[static_cast<size_t>(index)];
        EXPECT_EQ(frame.shots[0], Generated(map.GetName().c_str()));
        EXPECT_EQ(stateBefore, map.GetMapState()) << "generated in its own state";
        EXPECT_EQ(frame.camera, map.GetWorldPosition()) << "the camera stands at the map";
        EXPECT_FALSE(frame.switchRequested);
        generated.push_back(&map);
    }
    EXPECT_EQ(generated, order) << "every map once, in list order";
    // Which state sorts first is left open. Day is current, so day first needs one switch, to
    // night; night first needs two, to night and back to day.
    EXPECT_EQ(switches, order[0]->GetMapState() == String("day") ? 1 : 2) << "one switch per state not current";
    EXPECT_EQ(World().GetEnvMapGenerationIndex(), -1);

    EXPECT_EQ(camera.GetParent(), m_player);
    EXPECT_EQ(camera.GetLocalPosition(), Vec3(1, 2, 3));
    const Quaternion rotation = camera.GetLocalRotation();
    // Built again from the values in SetUp and compared exactly, since a saved rotation comes back
    // unchanged.
    const Quaternion saved = Quaternion::FromAxisAngle(Vec3(0, 0, 1), 0.5f);
    EXPECT_EQ(Vec4(rotation.w, rotation.x, rotation.y, rotation.z), Vec4(saved.w, saved.x, saved.y, saved.z));
    EXPECT_EQ(VVis.GetInt(), 2);
    EXPECT_EQ(VDrawLensFlares.GetInt(), 1);
    EXPECT_EQ(VPPSunShaftsEnable.GetInt(), 1);

    std::vector<std::string> calls = ScriptCalls();
    ASSERT_FALSE(calls.empty());
    // The end clears the area's override, after the last modifier was told.
    EXPECT_EQ(calls.back(), "area override null -1");
    calls.pop_back();
    // Sorted because the order of the two calls depends on which state came first. The maps with
    // an empty or unknown modifier add no call.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"override dusk -1", "override noon -1"}));
    EXPECT_EQ(Count(LOG_WARNING, "Envmap hall_day: area modifier not set!\n"), 1);
    EXPECT_EQ(Count(LOG_WARNING, "Envmap yard_night: area modifier 'ghost' not found!\n"), 1);
    EXPECT_EQ(Count(LOG_WARNING, "Envmap yard_day size not power of 2, using 256!\n"), 1);
}

TEST_F(WorldEnvMapGenerate, NothingHappensWhileIdleWithoutMapsOrWhileTheMenusLoad)
{
    VVis.Set(2);
    // Neither call has a begin before it, so both must leave the camera, the variables and the
    // scripts alone.
    World().GenerateEnvMapsUpdate();
    World().GenerateEnvMapsEnd();
    EXPECT_TRUE(Frame().shots.empty());
    EXPECT_EQ(VVis.GetInt(), 2) << "an end while idle restores nothing";
    EXPECT_EQ(World().GetCamera()->GetParent(), m_player);
    EXPECT_TRUE(ScriptCalls().empty());

    // Without maps, begin gives up with a warning before it touches the camera or the variables.
    World().GenerateEnvMapsBegin();
    EXPECT_EQ(Count(LOG_WARNING, "No envmap entities!"), 1);
    EXPECT_EQ(World().GetEnvMapGenerationIndex(), -1);
    EXPECT_EQ(VVis.GetInt(), 2);
    EXPECT_EQ(World().GetCamera()->GetParent(), m_player);

    AddMap("hall_day", "day", Vec3(2, 0, 0), "noon", 64);
    World().GenerateEnvMapsBegin();
    // Any loading in progress holds the walk: the frame makes no request and the index stays at 0,
    // so the map is not skipped but generated once the state is back to 0.
    GGameMenuManager.m_loadingState = 2;
    EXPECT_TRUE(Frame().shots.empty()) << "the menus are loading";
    EXPECT_EQ(World().GetEnvMapGenerationIndex(), 0);
    GGameMenuManager.m_loadingState = 0;
    EXPECT_EQ(Frame().shots, std::vector<std::string>{Generated("hall_day")});
    // One more frame after the last map: the walk notices there that no map is left, and puts
    // things back.
    Frame();
    EXPECT_EQ(World().GetEnvMapGenerationIndex(), -1);
    EXPECT_EQ(VVis.GetInt(), 2);
}
} // namespace WorldEnvMapGenerateTest
