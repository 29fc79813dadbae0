// The world's map over mesh-writer slabs on disk and script data of the real
// script host: sections as level meshes with their static physics, the map
// states and their masks, the two-half switch run by the menus' loading
// thread under the system's full pause, the failed section's empty entry,
// the precache notifications and the geometry cache.
#include "engine/menus/GameMenuManager.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldEffects.h"
#include "engine/world/WorldFoliage.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"
#include "tests/engine/world/MapStateSwitchSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/CallRecord.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The same strings serve as file names for the mesh writer, as section paths, as keys of the
// geometry cache and as part of the logged texts, so they must match in all of these.
const char* const Floor = "data\\meshes\\floor";
const char* const Wall = "data\\meshes\\wall";
const char* const Roof = "data\\meshes\\roof";
// No mesh is written under this path, so loading it takes the failure branch.
const char* const Missing = "data\\meshes\\missing";

// What the map asks of the application: the pause changes and the recorder's
// notes, in order.
class CRecordingHost final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {}; }
    // The reasons go into the text, so a test sees both the order of the calls and their
    // arguments, as in "Pause 1".
    void Unpause(uint32_t reasons) override { m_calls.push_back("Unpause " + std::to_string(reasons)); }
    void Pause(uint32_t reasons) override { m_calls.push_back("Pause " + std::to_string(reasons)); }
    void SetFullPause() override { m_calls.push_back("SetFullPause"); }
    void ClearFullPause() override { m_calls.push_back("ClearFullPause"); }
    void Recorder_OnChangeMapState(const String& state) override
    {
        m_calls.push_back(std::string("Recorder ") + state.c_str());
    }

    std::vector<std::string> m_calls;
};

// The area and the templates as the precache walk reaches them: "door" is an
// area object, "crate" a template with ChangeMapState, "plain" a template
// without one; every call is appended to ::calls.
const char* const WorldScript = R"SQ(
::calls <- [];
class Door {
    function OnMapStateLoad(flag) { ::calls.append("door load " + flag); }
    function OnMapStateUnload(flag) { ::calls.append("door unload " + flag); }
}
::world <- {
    qm_Area = {
        GetObjectByName = function(name, flag) { return name == "door" ? Door() : null; }
    }
};
::templates <- {
    crate = { Name = "crate", ChangeMapState = function(template, load) { ::calls.append("crate " + template.Name + " " + load); } },
    plain = { Name = "plain" },
    GetTemplate = function(name) { return name in this ? this[name] : null; }
};
)SQ";

// Sets up the script host with its world and templates, three slabs on disk, a world and a
// recording host. The order matters: script data must exist before it is looked up, and the world
// must be gone before the script host closes.
class WorldMapTest : public CPhysicsShapeTest
{
protected:
    void SetUp() override
    {
        CPhysicsShapeTest::SetUp();
        // The allocator in place before is kept because CloseScriptHost needs it back in TearDown.
        m_previousAllocator = OpenScriptHost();
        // The root table is pushed, taken from the top of the stack at -1 and popped again, which
        // leaves the stack as deep as it was.
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        ASSERT_TRUE(GSquirrel.RunCode(WorldScript));
        // The two slots exist only once the script has run, so they are fetched after RunCode.
        GSquirrel.m_world = Root("world");
        GSquirrel.m_templatesManager = Root("templates");

        // The slabs written below name this material.
        AddMaterial("stone", -1);
        WriteMesh(MeshWriter::MakeSlab("Floor", 10.0f, 10.0f, 1.0f, "stone"), Floor);
        WriteMesh(MeshWriter::MakeSlab("Wall", 1.0f, 10.0f, 4.0f, "stone"), Wall);
        WriteMesh(MeshWriter::MakeSlab("Roof", 10.0f, 10.0f, 0.5f, "stone"), Roof);
        m_world = std::make_unique<CTestWorld>();
        GWorldHost.Install(m_host);
        GCallRecord.Start();
    }

    void TearDown() override
    {
        GCallRecord.Stop();
        GWorldHost.Reset();
        // The world goes while the script host is still open, as it works with script objects
        // during its life.
        m_world.reset();
        // A switch leaves its traces in the global menu manager; without these resets the next
        // test could find a load under way and have its requests refused.
        GGameMenuManager.m_loadRequest = 0;
        GGameMenuManager.m_loadingState = 0;
        GGameMenuManager.m_loadingFinalized = true;
        // Script objects refer into the virtual machine, so the global ones are emptied before
        // CloseScriptHost takes it down.
        GSquirrel.m_world = CScriptObject();
        GSquirrel.m_templatesManager = CScriptObject();
        SetScriptHostRootTable(CScriptObject());
        CloseScriptHost(m_previousAllocator);
        CPhysicsShapeTest::TearDown();
    }

    static CScriptObject Root(const char* name) { return GSquirrel.m_rootTable.GetSubElement(name); }
    // Runs "::value <- <expression>" and answers the value.
    static CScriptObject Script(const std::string& expression)
    {
        // Each call replaces ::value, so a caller that needs two values must take the first before
        // asking for the second, as LoadDelayed does.
        EXPECT_TRUE(GSquirrel.RunCode(("::value <- " + expression + ";").c_str())) << expression;
        return Root("value");
    }
    static std::vector<std::string> ScriptCalls()
    {
        std::vector<std::string> calls;
        const CScriptObject array = Root("calls");
        for (int i = 0; i < array.GetSize(); ++i)
            calls.push_back(array.GetSubElement(i).GetStringEx().c_str());
        // Reading also empties the script's list, so each answer covers what was called since the
        // previous one.
        GSquirrel.RunCode("::calls.clear();");
        return calls;
    }

    // How often the text was logged with the priority.
    long Count(eLogSystemPriority priority, const std::string& text) const
    {
        // Whole messages are compared, so the text must include its trailing newline.
        const std::vector<std::string> texts = Logged(priority);
        return std::count(texts.begin(), texts.end(), text);
    }

    CWorld& World() const { return **m_world; }
    // The entry is null for a section whose mesh failed to load. HasGeometry does not check for
    // that, so it must not be asked about such a section.
    CEntityStaticMesh* LevelMesh(uint32_t section) const { return World().GetLevelMeshes()[section]; }
    bool HasGeometry(uint32_t section) const { return LevelMesh(section)->GetGeometry() != nullptr; }
    // Answers null for an unknown name. Otherwise the pointer leads into the world's own table and
    // must not be kept across a load or unload.
    const CWorld::SMapState* State(const char* name) const
    {
        const auto* found = World().GetMapStateTable().Find(String(name));
        return found == World().GetMapStateTable().end() ? nullptr : &found->second;
    }

    // Loads sections (a script array text) with the states of the script
    // table text, starting in initial.
    void LoadDelayed(const std::string& sections, const std::string& states, const char* initial)
    {
        // Both values are held in locals through the load, since the second Script call takes over
        // the slot of the first.
        const CScriptObject sectionList = Script(sections);
        const CScriptObject stateTable = Script(states);
        World().LoadMapDelayed(sectionList, stateTable, initial, "", "");
    }

    // To be called after a request that answered 2; until then the world still has its old state
    // and sections.
    static void RunSwitch() { RunMapStateSwitch(); }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    CRecordingHost m_host;
    std::unique_ptr<CTestWorld> m_world;
};

// Escaped twice: four backslashes here are two in the script's text and one in the string the
// script makes of it, which then equals the path constants above.
const char* const ThreeSections =
    "[\"data\\\\meshes\\\\floor\", \"data\\\\meshes\\\\wall\", \"data\\\\meshes\\\\roof\"]";

TEST_F(WorldMapTest, LoadMapMakesOneSolidLevelMeshInStateAll)
{
    World().LoadMap(String(Floor));

    EXPECT_EQ(World().GetMapName(), String(Floor));
    ASSERT_EQ(World().GetLevelMeshes().Count(), 1u);
    CEntityStaticMesh* mesh = LevelMesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsLevelMesh());
    EXPECT_TRUE(mesh->IsAttached());
    EXPECT_NE(mesh->GetGeometry(), nullptr);
    auto* physics = dynamic_cast<CPhysicsObjectStatic*>(mesh->GetPhysicsObject());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->m_userData.m_owner, mesh);
    EXPECT_EQ(physics->m_userData.m_ownerKind, CPhysicsEntityInfo::OWNER_STATIC_MESH);
    EXPECT_EQ(physics->m_userData.m_collisionCategories, 0x10000000u);
    EXPECT_EQ(physics->m_userData.m_collisionReportMask, 0u);
    World().m_physicsWorld.PostTransformTick(); // applies the queued additions
    EXPECT_EQ(physics->GetHavokRigidBody()->getWorld(), World().m_physicsWorld.m_world);

    ASSERT_NE(State("#"), nullptr);
    ASSERT_NE(State("*"), nullptr);
    // The two built-in states: "#" has no section and no water, "*" has every bit set, also those
    // beyond the one section that exists here, and water.
    EXPECT_EQ(State("#")->m_sectionMask, 0u);
    EXPECT_FALSE(State("#")->m_waterEnabled);
    EXPECT_EQ(State("*")->m_sectionMask, ~uint64_t(0));
    EXPECT_TRUE(State("*")->m_waterEnabled);
    EXPECT_EQ(World().m_currentMapState, String("*"));
    EXPECT_TRUE(World().IsWaterEnabledInCurrentMapState());
    EXPECT_EQ(GWorldFoliageNone.m_levelName, String(Floor));
}

TEST_F(WorldMapTest, LoadMapDelayedReadsSectionsAndStatesFromScript)
{
    // A state may be a plain array of section numbers or a table with Sections, Precache and
    // Water. Anything else, like the 5, is skipped with a warning while the others still load.
    LoadDelayed(ThreeSections, R"({
        start = [0, 2],
        walls = { Sections = [1], Precache = ["door", "crate"] },
        wet = { Sections = [0], Precache = ["door"], Water = { Enabled = true } },
        dry = { Sections = [0], Water = { Enabled = false } },
        broken = 5
    })",
                "start");

    // The name comes from the sections' folder, with forward slashes and the folder's own name
    // repeated at the end: data\meshes gives data/meshes/meshes.
    EXPECT_EQ(World().GetMapName(), String("data/meshes/meshes"));
    EXPECT_EQ(GWorldFoliageNone.m_levelName, String("data/meshes/meshes"));
    ASSERT_EQ(World().GetLevelMeshes().Count(), 3u);
    // Bit n of the mask stands for section n, so [0, 2] gives 0b101. The water default depends on
    // the form: an array state has water, a table has it only when Water enables it.
    const struct
    {
        const char* name;
        uint64_t mask;
        bool water;
    } states[] = {{"start", 0b101, true}, {"walls", 0b010, false}, {"wet", 0b001, true}, {"dry", 0b001, false}};
    for (const auto& expected : states)
    {
        const CWorld::SMapState* state = State(expected.name);
        ASSERT_NE(state, nullptr) << expected.name;
        EXPECT_EQ(state->m_sectionMask, expected.mask) << expected.name;
        EXPECT_EQ(state->m_waterEnabled, expected.water) << expected.name;
    }
    EXPECT_EQ(State("broken"), nullptr);
    EXPECT_EQ(Count(LOG_WARNING, "World::LoadMapDelayed map state broken not an array or a table, skipping!\n"), 1);
    ASSERT_EQ(State("walls")->m_precache.Count(), 2u);
    // "*" lists every state's objects, duplicates included.
    std::vector<std::string> all;
    for (const String& object : State("*")->m_precache)
        all.push_back(object.c_str());
    // Sorted because the order in which "*" collects the states' objects is not part of what is
    // checked. Two entries for "door" come from "walls" and "wet".
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"crate", "door", "door"}));

    // The initial state's sections have geometry; the others are unloaded
    // entities in their places.
    EXPECT_EQ(World().m_currentMapState, String("start"));
    EXPECT_TRUE(HasGeometry(0));
    EXPECT_FALSE(HasGeometry(1));
    EXPECT_TRUE(HasGeometry(2));
    for (uint32_t section = 0; section < 3; ++section)
    {
        EXPECT_TRUE(LevelMesh(section)->IsLevelMesh());
        // Physics does not depend on the geometry being loaded: section 1 is unloaded here and
        // still has its object.
        EXPECT_NE(LevelMesh(section)->GetPhysicsObject(), nullptr) << section;
    }
    TDynArray<String> names;
    World().GetMapStates(names);
    // The four usable states plus "#" and "*"; the broken one has no entry.
    EXPECT_EQ(names.Count(), 6u);
}

TEST_F(WorldMapTest, LoadMapDelayedWithoutUsableDataLeavesNoMapOrNoGeometry)
{
    const struct
    {
        const char* sections;
        const char* states;
        const char* initial;
        const char* error;   // "" for none
        const char* warning; // "" for none
        uint32_t meshes;
    } cases[] = {
        {"[]", "{}", "#", "World::LoadMapDelayed MapSections not an array or emtpy!\n", "", 0},
        {"{}", "{}", "#", "World::LoadMapDelayed MapSections not an array or emtpy!\n", "", 0},
        {ThreeSections, "[0]", "#", "World::LoadMapDelayed MapStates not a table!\n", "", 0},
        {ThreeSections, "{ a = [0] }", "nowhere", "", "World::LoadMapDelayed map state nowhere not found!\n", 3},
    };
    for (const auto& c : cases)
    {
        // Starting each case from a loaded map shows that a failing load also removes what was
        // there, and does not just decline to add anything.
        World().LoadMap(String(Floor)); // a map that the failed load must take away
        m_recorder.m_messages.clear();
        LoadDelayed(c.sections, c.states, c.initial);
        EXPECT_EQ(World().GetLevelMeshes().Count(), c.meshes) << c.sections << c.states;
        for (uint32_t section = 0; section < World().GetLevelMeshes().Count(); ++section)
            EXPECT_FALSE(HasGeometry(section)) << section;
        if (c.error[0])
        {
            EXPECT_EQ(Count(LOG_ERROR, c.error), 1) << c.error;
        }
        if (c.warning[0])
        {
            EXPECT_EQ(Count(LOG_WARNING, c.warning), 1) << c.warning;
        }
        // An unknown initial state is milder than bad data: the three sections exist without
        // geometry and the world falls back to "#". With bad data even the built-in states are
        // missing from the table.
        if (c.meshes)
        {
            EXPECT_EQ(World().m_currentMapState, String("#"));
            EXPECT_FALSE(World().IsWaterEnabledInCurrentMapState());
        }
        else
            EXPECT_TRUE(World().GetMapStateTable().Empty());
    }
}

// The section that fails keeps its place, so the switch loads and unloads
// the sections by their numbers.
TEST_F(WorldMapTest, AFailedSectionLeavesAnEmptyEntryAndSwitchesKeepTheirSections)
{
    LoadDelayed("[\"data\\\\meshes\\\\floor\", \"data\\\\meshes\\\\missing\", \"data\\\\meshes\\\\wall\"]",
                "{ start = [0, 1], walls = { Sections = [2] } }", "start");
    EXPECT_EQ(Count(LOG_ERROR, std::string("Failed to load geom ") + Missing + "\n"), 1);
    ASSERT_EQ(World().GetLevelMeshes().Count(), 3u);
    // The empty entry keeps wall at index 2, the number that the "walls" state uses.
    EXPECT_EQ(LevelMesh(1), nullptr);
    EXPECT_TRUE(HasGeometry(0));
    EXPECT_FALSE(HasGeometry(2));

    // The answer 2 means that a switch is now pending and has to be run; the sections change in
    // RunSwitch, not here.
    EXPECT_EQ(World().ChangeMapStateRequest(String("walls"), true, 7), 2);
    // The third argument is kept for the menus as it is. The second selects the change mode: true
    // gives 1 here, and false gives 2 further down.
    EXPECT_EQ(GGameMenuManager.m_mapStateValue, 7);
    EXPECT_EQ(GGameMenuManager.m_mapStateChangeMode, 1);
    RunSwitch();

    EXPECT_EQ(World().m_currentMapState, String("walls"));
    EXPECT_FALSE(HasGeometry(0));
    EXPECT_TRUE(LevelMesh(0)->IsAttached()) << "an unloaded section stays in place";
    EXPECT_NE(LevelMesh(0)->GetPhysicsObject(), nullptr);
    EXPECT_TRUE(HasGeometry(2));
    // The loaded section's geometry is held by the cache as well.
    const auto* cached = World().GetGeometryCache().Find(String(Wall));
    ASSERT_NE(cached, World().GetGeometryCache().end());
    EXPECT_EQ(cached->second, LevelMesh(2)->GetGeometry());
    // One reference is the level mesh's and one the cache's.
    EXPECT_EQ(cached->second->GetRefCount(), 2);
    // The recorder hears of the change at the request, ahead of the pause. The full pause is set
    // before the reason is added and cleared before it is removed.
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"Recorder walls", "SetFullPause", "Pause 1", "ClearFullPause", "Unpause 1"}));

    // Back: the cache lets go of the dropped section.
    CGeometryRes* wall = LevelMesh(2)->GetGeometry();
    // The test's own reference keeps the geometry alive through the switch back. When giving it up
    // answers 0 at the end, neither the mesh nor the cache still held one.
    wall->AddRef(true, 0);
    EXPECT_EQ(World().ChangeMapStateRequest(String("start"), false, 0), 2);
    EXPECT_EQ(GGameMenuManager.m_mapStateChangeMode, 2);
    RunSwitch();
    EXPECT_TRUE(HasGeometry(0));
    EXPECT_FALSE(HasGeometry(2));
    EXPECT_TRUE(World().GetGeometryCache().Find(String(Wall)) == World().GetGeometryCache().end());
    EXPECT_EQ(wall->RemoveRef(0), 0);
}

TEST_F(WorldMapTest, SectionFortyIsTheHighWordsBitEight)
{
    std::string sections = "[";
    // Section 40 is the wall and the forty before it the floor, so the list is long enough for its
    // last bit to lie beyond a 32-bit mask.
    for (int i = 0; i < 41; ++i)
        sections +=
            std::string(i ? ", " : "") + (i == 40 ? "\"data\\\\meshes\\\\wall\"" : "\"data\\\\meshes\\\\floor\"");
    sections += "]";
    LoadDelayed(sections, "{ none = [], far = [40] }", "none");
    // The 1 must be 64 bits wide before the shift. Bit 40 is bit 40 - 32 = 8 of the upper word,
    // and a mask cut to 32 bits would lose the section.
    EXPECT_EQ(State("far")->m_sectionMask, uint64_t(1) << 40);
    for (uint32_t section = 0; section < 41; ++section)
        ASSERT_FALSE(HasGeometry(section)) << section;

    EXPECT_EQ(World().ChangeMapStateRequest(String("far"), false, 0), 2);
    RunSwitch();
    for (uint32_t section = 0; section < 41; ++section)
        EXPECT_EQ(HasGeometry(section), section == 40) << section;
}

TEST_F(WorldMapTest, RequestsThatNeedNoSwitchAnswerAtOnce)
{
    LoadDelayed(ThreeSections, "{ start = [0], same = [0], other = [1] }", "start");
    // Answer 1 means the state is in force at once: "same" has the mask of "start", so the name
    // changes and no load begins. Answer 0 means refused, and the current state stays.
    const struct
    {
        const char* name;
        int answer;
        const char* current; // afterwards
    } cases[] = {
        {"start", 1, "start"},
        {"same", 1, "same"}, // the same sections under another name
        {"nowhere", 0, "same"},
    };
    for (const auto& c : cases)
    {
        m_recorder.m_messages.clear();
        EXPECT_EQ(World().ChangeMapStateRequest(String(c.name), false, 0), c.answer) << c.name;
        EXPECT_EQ(World().m_currentMapState, String(c.current)) << c.name;
        EXPECT_EQ(GGameMenuManager.GetLoadingState(), 0) << c.name;
        EXPECT_TRUE(HasGeometry(0));
        EXPECT_FALSE(HasGeometry(1));
    }
    // The messages are cleared for each case and "nowhere" is the last one, so its warning is
    // still there to count.
    EXPECT_EQ(Count(LOG_WARNING, "World::ChangeMapStateRequest state nowhere not found!\n"), 1);

    // While a load runs nothing is asked, not even the recorder.
    m_host.m_calls.clear();
    // Stands for a load in progress. "other" would need a real switch, yet the request must answer
    // 0 and leave the pending state as it was.
    GGameMenuManager.m_loadingState = 2;
    EXPECT_EQ(World().ChangeMapStateRequest(String("other"), false, 0), 0);
    GGameMenuManager.m_loadingState = 0;
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_EQ(World().m_pendingMapState, String("same"));
}

TEST_F(WorldMapTest, PrecacheObjectsHearOfTheirStateByObjectOrTemplate)
{
    // The four names take the four ways through the lookup: an area object, a template with
    // ChangeMapState, a template without it, which is passed over in silence, and a name found
    // nowhere, which is logged.
    LoadDelayed(ThreeSections, R"({ start = { Sections = [0], Precache = ["door", "crate", "plain", "ghost"] } })",
                "start");
    m_recorder.m_messages.clear();
    // Empties the script's list, so calls made by the load itself do not count below.
    ScriptCalls();

    World().CacheObjectsForState(String("start"));
    // An object gets OnMapStateLoad with false; a template's function gets the template itself and
    // true for loading. The calls follow the order of the precache list.
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"door load false", "crate crate true"}));
    EXPECT_TRUE(State("start")->m_cached);
    EXPECT_EQ(Count(LOG_ERROR, "CacheObjectsForState object 'ghost' not found\n"), 1);

    World().UncacheObjectsForState(String("start"));
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"door unload false", "crate crate false"}));
    EXPECT_FALSE(State("start")->m_cached);
    // The unknown name is a warning here, where caching logged it as an error.
    EXPECT_EQ(Count(LOG_WARNING, "UncacheObjectsForState object 'ghost' not found\n"), 1);

    // The switch uncaches the old state and caches the new one.
    EXPECT_EQ(World().ChangeMapStateRequest(String("*"), false, 0), 2);
    RunSwitch();
    const std::vector<std::string> calls = ScriptCalls();
    // Door and crate each hear one unload and one load. "start" was already uncached by hand
    // above, yet the switch sends its unloads again, so receivers must bear a repeated unload.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "door unload false");
    EXPECT_EQ(calls[2], "door load false");
    EXPECT_TRUE(State("*")->m_cached);
}

// The rain and the foliage as the world sees them, recording what an
// unload asks of them.
class CRecordingRain final : public IWorldEffects
{
public:
    void FireParticleEvents() override {}
    TDynArray<int>& ParticleDeadEvents() override { return m_deadEvents; }
    void RainPreTransformTick() override {}
    void RainGatherRenderList() override {}
    void RainClear() override { GCallRecord.Record("rain.Clear"); }
    void FlamethrowerUpdate() override {}

private:
    // ParticleDeadEvents answers a reference, so there must be a list that lives as long as the
    // object.
    TDynArray<int> m_deadEvents;
};

class CRecordingFoliage final : public IWorldFoliage
{
public:
    bool Load(const String&) override { return false; }
    void Reset() override { GCallRecord.Record("foliage.Reset"); }
    void SetPlayerPosition(const Vec3&) override {}
};

TEST_F(WorldMapTest, UnloadMapTakesTheSectionsAndKeepsStatesAndCache)
{
    CRecordingRain rain;
    CRecordingFoliage foliage;
    // The installers are declared after the objects they install and so end first, before the rain
    // and the foliage are destroyed.
    const TScopedInstall<IWorldEffects> installedRain(GWorldEffects, rain);
    const TScopedInstall<IWorldFoliage> installedFoliage(GWorldFoliage, foliage);
    LoadDelayed(ThreeSections, "{ start = [0], rest = [1, 2] }", "start");
    // Roof is cached before the switch that loads it too, so the test can see that a mesh already
    // held gets no second entry or reference.
    ASSERT_TRUE(World().CacheMap(Script("[\"data\\\\meshes\\\\roof\"]")));
    EXPECT_EQ(World().ChangeMapStateRequest(String("rest"), false, 0), 2);
    RunSwitch();
    // Taken now because the mesh cannot be asked once the map is unloaded; the id then shows
    // whether the entity is gone.
    const int floorId = LevelMesh(0)->GetId();
    // The record starts afresh here, so the list expected at the end holds what the unload asked
    // for.
    GCallRecord.Start();

    World().UnloadMap();
    // The entity lookup is checked after the pending deletions have been carried out.
    World().DeletePendingEntities();
    EXPECT_EQ(World().GetEntity(floorId), nullptr);
    EXPECT_TRUE(World().GetLevelMeshes().Empty());
    EXPECT_TRUE(World().GetMapSections().Empty());
    EXPECT_TRUE(World().GetMapStateTable().Empty());
    EXPECT_TRUE(World().GetMapName().IsEmpty());
    // The names of the current and pending state outlive the table, so a lookup by the current
    // name finds nothing and the water counts as off.
    EXPECT_EQ(World().m_currentMapState, String("rest"));
    EXPECT_EQ(World().m_pendingMapState, String("rest"));
    // Roof by CacheMap, wall by the switch (roof, already held, not twice).
    ASSERT_EQ(World().GetGeometryCache().Count(), 2u);
    // The level mesh has given up its reference, and the cache's is the one left.
    EXPECT_EQ(World().GetGeometryCache().Find(String(Roof))->second->GetRefCount(), 1);
    EXPECT_FALSE(World().IsWaterEnabledInCurrentMapState()) << "no state of that name any more";
    EXPECT_EQ(GCallRecord.Calls(), (std::vector<std::string>{"rain.Clear", "foliage.Reset"}));
}

// A developer's mesh, placed a unit in front of the camera (along its local
// -z) and turned a quarter about x from the camera's rotation, joins the
// level meshes after the sections: the section switches leave it alone and
// UnloadMap takes it with the sections.
TEST_F(WorldMapTest, SpawnPlacesAMeshBeforeTheCameraUntilTheMapUnloads)
{
    LoadDelayed(ThreeSections, "{ start = [0] }", "start");
    // Before Init the world has no camera, so there is no place to put the mesh: one warning and
    // no new entry.
    World().Spawn(String(Wall));
    EXPECT_EQ(Count(LOG_WARNING, std::string("World::Spawn ") + Wall + ": no camera\n"), 1);
    World().Init();
    World().Spawn(String(Missing));
    EXPECT_EQ(Count(LOG_ERROR, std::string("Failed to load geom ") + Missing + "\n"), 1);
    ASSERT_EQ(World().GetLevelMeshes().Count(), 3u) << "nothing placed without a camera or a mesh";

    // The camera at (30, 10, 5) turned a quarter about x: its local z is
    // world y.
    CEntityCamera* camera = World().GetCamera();
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both about 0.7071,
    // so w and x carry the same value.
    const Quaternion quarter(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f, 0.0f);
    camera->SetLocalRotation(quarter);
    camera->TransformUpdateCamera(); // its world transform, as the tick has it
    World().Spawn(String(Wall));
    ASSERT_EQ(World().GetLevelMeshes().Count(), 4u);
    CEntityStaticMesh* spawned = LevelMesh(3);
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->IsAttached());
    EXPECT_TRUE(HasGeometry(3));
    const Vec3 at = spawned->GetLocalPosition();
    EXPECT_NEAR(at.x, 30.0f, 1e-5f);
    // Local -z now points along world -y, so one unit ahead of y = 10 is 9.
    EXPECT_NEAR(at.y, 9.0f, 1e-5f);
    EXPECT_NEAR(at.z, 5.0f, 1e-5f);
    // A quarter about x after the camera's quarter: half a turn about x.
    const Quaternion turned = spawned->GetLocalRotation();
    // Two quarters make a half turn: x is sin 90 = 1 and w is cos 90 = 0. The sign is dropped
    // because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(turned.x), 1.0f, 1e-5f);
    EXPECT_NEAR(turned.w, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);

    // Every section in, then none: the spawned mesh keeps its geometry.
    for (const char* state : {"*", "#"})
    {
        SCOPED_TRACE(state);
        // Neither state has the sections of the one before it, so both requests need a real
        // switch. Under "#" no mask bit is set, not even at index 3, and the spawned mesh must
        // still keep its geometry.
        ASSERT_EQ(World().ChangeMapStateRequest(String(state), false, 0), 2);
        RunSwitch();
        EXPECT_EQ(HasGeometry(1), state[0] == '*');
        EXPECT_TRUE(HasGeometry(3));
    }

    const int spawnedId = spawned->GetId();
    World().UnloadMap();
    World().DeletePendingEntities();
    EXPECT_EQ(World().GetEntity(spawnedId), nullptr);
    EXPECT_TRUE(World().GetLevelMeshes().Empty());
}

TEST_F(WorldMapTest, TheGeometryCacheHoldsMeshesUntilToldToLetGo)
{
    EXPECT_FALSE(World().CacheMap(Script("[]")));
    ASSERT_TRUE(World().CacheMap(Script("[\"data\\\\meshes\\\\floor\", \"data\\\\meshes\\\\wall\"]")));
    // CacheMap answers true only when it has added something, so an empty list and a mesh already
    // held both give false.
    EXPECT_FALSE(World().CacheMap(Script("[\"data\\\\meshes\\\\wall\"]"))) << "already held";
    ASSERT_EQ(World().GetGeometryCache().Count(), 2u);
    CGeometryRes* floor = World().GetGeometryCache().Find(String(Floor))->second;
    CGeometryRes* wall = World().GetGeometryCache().Find(String(Wall))->second;
    EXPECT_EQ(floor->GetRefCount(), 1);
    // The test's own references keep both meshes valid after the cache drops them; RemoveRef
    // answering 0 then proves that the cache's reference is gone.
    floor->AddRef(true, 0);
    wall->AddRef(true, 0);

    m_recorder.m_messages.clear();
    // The list names the meshes to keep, not those to drop. With both listed nothing goes and the
    // answer is 2; with floor alone wall is let go and the answer is 1.
    EXPECT_EQ(World().UncacheMap(Script("[\"data\\\\meshes\\\\floor\", \"data\\\\meshes\\\\wall\"]")), 2);
    EXPECT_EQ(World().UncacheMap(Script("[\"data\\\\meshes\\\\floor\"]")), 1);
    EXPECT_EQ(Count(LOG_INFO, std::string("CWorld::UncacheMap unloading mesh: ") + Wall + "\n"), 1);
    EXPECT_EQ(Count(LOG_INFO, std::string("CWorld::UncacheMap unloading mesh: ") + Floor + "\n"), 0);
    EXPECT_EQ(wall->RemoveRef(0), 0);
    // An empty list keeps nothing, so floor, the last one held, goes as well.
    EXPECT_EQ(World().UncacheMap(Script("[]")), 1);
    EXPECT_TRUE(World().GetGeometryCache().Empty());
    EXPECT_EQ(floor->RemoveRef(0), 0);

    ASSERT_TRUE(World().CacheMap(Script("[\"data\\\\meshes\\\\roof\"]")));
    // Empties the cache without a list of meshes to keep.
    World().CleanMapCache();
    EXPECT_TRUE(World().GetGeometryCache().Empty());
}
} // namespace
