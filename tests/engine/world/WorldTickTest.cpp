// The world tick over a test world: the order of its stages and the points
// at which it waits, read from one record that the stand-ins, the test's
// entities, camera, agent and script world object and the job system's push
// observer all append to; how the tick splits the parallel lists into jobs;
// the warm-up after a level load; the paused tick; deferred deletion.
//
// No worker runs: a wait runs the queued jobs on the main thread, so a job's
// work shows in the record at the wait that ran it.
#include "engine/animation/AnimPathManager.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/jobs/JobSystem.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/movement/AgentsManager.h"
#include "engine/sound/SoundEngine.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldEffects.h"
#include "engine/world/WorldWater.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldManagers.h"
#include "engine/world/WorldTickJobs.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/CallRecord.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// --- What the test's own participants record (names must be literals) ---

enum EHook
{
    HOOK_PRE_PREPARE,
    HOOK_PRE_MT,
    HOOK_PRE_MAIN,
    HOOK_POST_PHYSICS,
    HOOK_POST_TRANSFORM,
    HOOK_POST_TRANSFORM_MT,
    HOOK_TRANSFORM_TICK,
    HOOK_USE_PRE,
    HOOK_USE_POST,
    HOOK_USE_POST_TRANSFORM,
    HOOK_DELETED,
    HOOK_COUNT
};

#define TICK_ENTITY_HOOKS(name)                                                                                 \
    {                                                                                                           \
        name ".PrePhysicsTickPreMT", name ".PrePhysicsTickMT", name ".PrePhysicsTick", name ".PostPhysicsTick", \
            name ".PostTransformTick", name ".PostTransformTickMT", name ".TransformTick", name ".UsePreTick",  \
            name ".UsePostTick", name ".UsePostTransformTick", name " deleted"                                  \
    }
const char* const EntityHookNames[][HOOK_COUNT] = {TICK_ENTITY_HOOKS("a"), TICK_ENTITY_HOOKS("b"),
                                                   TICK_ENTITY_HOOKS("c"), TICK_ENTITY_HOOKS("quiet")};
#undef TICK_ENTITY_HOOKS
enum ENamed
{
    NAMED_A,
    NAMED_B,
    NAMED_C,
    NAMED_QUIET, // records nothing but its deletion
};

// An entity that asks for the tick lists it was given, records its hooks and
// runs a test's action in some of them.
class CTickEntity : public CEntity
{
public:
    CTickEntity(ENamed name, int preTick, bool postTick, int postTransform, uint8_t level = 0)
        : CEntity(TYPE_DUMMY)
        , m_name(name)
        , m_preTick(preTick)
        , m_postTick(postTick)
        , m_postTransform(postTransform)
    {
        m_alwaysVisibleLevel = level;
    }
    ~CTickEntity() override { Record(HOOK_DELETED, true); }

    int UsePreTick() override
    {
        Record(HOOK_USE_PRE);
        return IsAttached() ? m_preTick : 0;
    }
    bool UsePostTick() override
    {
        Record(HOOK_USE_POST);
        return IsAttached() && m_postTick;
    }
    int UsePostTransformTick() override
    {
        Record(HOOK_USE_POST_TRANSFORM);
        return IsAttached() ? m_postTransform : 0;
    }
    void PrePhysicsTickPreMT() override { Record(HOOK_PRE_PREPARE); }
    void PrePhysicsTickMT() override
    {
        Record(HOOK_PRE_MT);
        m_preTicksMT.fetch_add(1, std::memory_order_relaxed);
    }
    void PrePhysicsTick() override
    {
        Record(HOOK_PRE_MAIN);
        Run(m_onPrePhysicsTick);
    }
    void PostPhysicsTick() override
    {
        Record(HOOK_POST_PHYSICS);
        Run(m_onPostPhysicsTick);
    }
    void PostTransformTick() override
    {
        Record(HOOK_POST_TRANSFORM);
        Run(m_onPostTransformTick);
    }
    void PostTransformTickMT() override
    {
        Record(HOOK_POST_TRANSFORM_MT);
        m_postTransformTicksMT.fetch_add(1, std::memory_order_relaxed);
    }
    void TransformTick() override { Record(HOOK_TRANSFORM_TICK); }

    std::function<void()> m_onPrePhysicsTick;
    std::function<void()> m_onPostPhysicsTick;
    std::function<void()> m_onPostTransformTick;
    std::atomic<int> m_preTicksMT{0};
    std::atomic<int> m_postTransformTicksMT{0};

private:
    void Record(EHook hook, bool always = false) const
    {
        if (m_name != NAMED_QUIET || always)
            GCallRecord.Record(EntityHookNames[m_name][hook]);
    }
    static void Run(const std::function<void()>& action)
    {
        if (action)
            action();
    }

    ENamed m_name;
    int m_preTick;
    bool m_postTick;
    int m_postTransform;
};

// The world's camera, recording the hooks the ticks call on it.
class CRecordingCamera : public CEntityCamera
{
public:
    void TransformUpdateCamera() override
    {
        GCallRecord.Record("camera.TransformUpdateCamera");
        CEntityCamera::TransformUpdateCamera();
    }
    void PrePhysicsTick() override { GCallRecord.Record("camera.PrePhysicsTick"); }
    void PostPhysicsTick() override { GCallRecord.Record("camera.PostPhysicsTick"); }
    void PostTransformTick() override { GCallRecord.Record("camera.PostTransformTick"); }
};

class CRecordingBehavior : public CMovementBehavior
{
public:
    void Pin(bool pin, unsigned short reason) override
    {
        GCallRecord.Record(pin ? (reason == 2 ? "pin 2" : "pin") : (reason == 2 ? "unpin 2" : "unpin"));
    }
    void PrePhysicsTick() override { GCallRecord.Record("agent.PrePhysicsTick"); }
    void PostPhysicsTick() override { GCallRecord.Record("agent.PostPhysicsTick"); }
};

// The agents manager as the world sees it, recording its ticks.
class CRecordingAgentsManager final : public IWorldAgentsManager
{
public:
    explicit CRecordingAgentsManager(IWorldAgentsManager& real)
        : m_real(real)
    {
    }
    void PrePhysicsTick() override
    {
        GCallRecord.Record("agents manager.PrePhysicsTick");
        m_real.PrePhysicsTick();
    }
    void PostPhysicsTick() override
    {
        GCallRecord.Record("agents manager.PostPhysicsTick");
        m_real.PostPhysicsTick();
    }
    CEntitiesMap& EntitiesMap() override { return m_real.EntitiesMap(); }
    CAgentsDeferredDestroys& DeferredDestroys() override { return m_real.DeferredDestroys(); }
    void OnPhysicsSystemPartDissolved(int agentId) override { m_real.OnPhysicsSystemPartDissolved(agentId); }
    unsigned GetFirstIndex(float x, unsigned& count) const override { return m_real.GetFirstIndex(x, count); }
    CMoveAgent* GetListedAgent(unsigned index) const override { return m_real.GetListedAgent(index); }
    CAreaTrigger* CreateNewTriggerZone(int type, int scriptId) override
    {
        return m_real.CreateNewTriggerZone(type, scriptId);
    }
    void DestroyTriggerZone(unsigned id) override { m_real.DestroyTriggerZone(id); }
    CTriggerZone* GetTriggerZone(unsigned id) const override { return m_real.GetTriggerZone(id); }
    CAreaTrigger* GetAreaTrigger(unsigned id) const override { return m_real.GetAreaTrigger(id); }
    unsigned GetAreaTriggerByScriptId(int scriptId) const override { return m_real.GetAreaTriggerByScriptId(scriptId); }

private:
    IWorldAgentsManager& m_real;
};

// The jobs the tick pushes itself, by group, and their ranges.
class CTickJobObserver : public IJobPushObserver
{
public:
    void OnJobPushed(const IJob& job, EJobPriority priority, EJobGroup group) override
    {
        if (group == JOB_GROUP_PRE_TICK)
        {
            const CPreTickJob& preTick = static_cast<const CPreTickJob&>(job);
            m_preTick.push_back({preTick.m_first, preTick.m_end});
            GCallRecord.Record(priority == JOB_PRIORITY_HIGHEST ? "push pre-tick job" : "push pre-tick job (!5)");
        }
        else if (group == JOB_GROUP_POST_TRANSFORM_TICK)
        {
            const PostTransformTickJob& postTransform = static_cast<const PostTransformTickJob&>(job);
            m_postTransform.push_back({postTransform.m_first, postTransform.m_end});
            GCallRecord.Record(priority == JOB_PRIORITY_HIGHEST ? "push post-transform job"
                                                                : "push post-transform job (!5)");
        }
        else if (group == JOB_GROUP_SOUND_UPDATE)
            GCallRecord.Record(priority == JOB_PRIORITY_HIGHEST ? "push sound job" : "push sound job (!5)");
    }

    std::vector<std::pair<uint32_t, uint32_t>> m_preTick;
    std::vector<std::pair<uint32_t, uint32_t>> m_postTransform;
};

// The application as the world sees it: the clocks a test sets (zero
// unless set); records Unpause.
class CRecordingHost : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return m_clocks; }
    void Unpause(uint32_t reasons) override { GCallRecord.Record(reasons == 1 ? "Unpause 1" : "Unpause"); }

    SWorldClocks m_clocks;
};

// Script texts recorded through the native Record(text); literals for the
// record, unknown texts as one marker.
const char* const ScriptTexts[] = {
    "Update",        "WarmupUpdate",       "PausedUpdate",    "PostPhysics",     "CameraDependentUpdate",
    "LoadingWarmup", "LoadingWarmupEnded", "AgentEvent 7 20", "OnPathCompleted", "HandleAnimationEvent step"};

SQInteger RecordFromScript(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    sq_getstring(vm, 2, &text);
    for (const char* known : ScriptTexts)
        if (text && std::string(text) == known)
        {
            GCallRecord.Record(known);
            return 0;
        }
    GCallRecord.Record("unexpected script text");
    return 0;
}

const char* const WorldScript = R"SQ(
class World {
    qm_Area = null;
    constructor() {
        qm_Area = {
            LoadingWarmup = function() { Record("LoadingWarmup"); },
            LoadingWarmupEnded = function() { Record("LoadingWarmupEnded"); }
        };
    }
    function Update(dt) { Record("Update"); }
    function WarmupUpdate(dt) { Record("WarmupUpdate"); }
    function PausedUpdate() { Record("PausedUpdate"); }
    function PostPhysics() { Record("PostPhysics"); }
    function CameraDependentUpdate() { Record("CameraDependentUpdate"); }
    function Release() {}
    function GetById(id) { return id == 7 ? ::agentObject : null; }
}
::agentObject <- {HandleAnimationEvent = function(e) { Record("HandleAnimationEvent " + e.name); }};
::world <- World();
function AgentEvent(id, event) { Record("AgentEvent " + id + " " + event); }
::pathOwner <- {FireEvent = function(name) { Record(name); }, Deactivate = function() {}};
)SQ";

// The Vuriviru events the world tick delivers, as "Vuriviru event" among
// the recorded calls.
class CRecordingVuriviruHost final : public IVuriviruHost
{
public:
    void SendScriptEvent(int, CVuriviruObject*, const String&, int) override { GCallRecord.Record("Vuriviru event"); }
};

// The services above the world, recording what the tick asks of them.
class CRecordingWater final : public IWorldWater
{
public:
    void Update() override { GCallRecord.Record("water.Update"); }
    void GatherRenderList() override { GCallRecord.Record("water.GatherRenderList"); }
};

class CRecordingEffects final : public IWorldEffects
{
public:
    void FireParticleEvents() override { GCallRecord.Record("effects.FireParticleEvents"); }
    TDynArray<int>& ParticleDeadEvents() override { return m_deadEvents; }
    void RainPreTransformTick() override { GCallRecord.Record("effects.RainPreTransformTick"); }
    void RainGatherRenderList() override { GCallRecord.Record("effects.RainGatherRenderList"); }
    void RainClear() override { GCallRecord.Record("effects.RainClear"); }
    void FlamethrowerUpdate() override { GCallRecord.Record("effects.FlamethrowerUpdate"); }

private:
    TDynArray<int> m_deadEvents;
};

// The menus as the world sees them: no load, no menus, no video; their
// events recorded and then sent by the menu manager itself.
class CRecordingMenus final : public IWorldMenuManager
{
public:
    int GetLoadingState() override { return 0; }
    void RequestMapStateChange(bool, int) override {}
    void SendEvents() override
    {
        GCallRecord.Record("menus.SendEvents");
        GGameMenuManager.SendEvents();
    }
    int DrawLevel() const override { return 0; }
    int Video() const override { return 0; }
};

class WorldTick : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GLogSystem.TraceLog(&m_log);
        m_previousAllocator = OpenScriptHost();
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        SquirrelVM::CreateFunctionGlobal(&RecordFromScript, "Record", "s");
        ASSERT_TRUE(GSquirrel.RunCode(WorldScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("world");
        ASSERT_FALSE(GSquirrel.m_world.IsNull());

        m_world = std::make_unique<CTestWorld>();
        CWorld& world = **m_world;
        world.m_camera = new CRecordingCamera;
        world.m_camera->Attach(&world);
        m_agent.m_id = 7;
        m_agent.m_behavior = &m_behavior;
        m_agent.m_isUpdateable = true;
        world.AttachAgent(&m_agent);
        GWorldAgentsManager.Install(m_agentsManager);
        GWorldHost.Install(m_host);
        GJobSystem.SetPushObserver(&m_jobs);
        m_realWater = &GWorldWater.Install(m_water);
        m_realEffects = &GWorldEffects.Install(m_effects);
        m_realMenus = &GWorldMenuManager.Install(m_menus);
        GVuriviruHost.Install(m_vuriviruHost);
        m_vuriviruId = GVuriviruManager.Start(m_vuriviru, 0.0f, 0.0f, false, false);
        GVuriviruManager.SetSquirrelId(m_vuriviruId, 1);
        // The squirrel id's hover check queues the cursor's entry; it is
        // delivered here so that a tick carries only the test's own event.
        GVuriviruManager.SendEvents();
        // An engine without an event system: its frame does nothing (the
        // sound tests pin the frame itself).
        GSoundEngine = new CSoundEngine;
    }

    void TearDown() override
    {
        if (m_pathId != 0)
            CAnimPathManager::Delete(m_pathId);
        GCallRecord.Stop();
        GVuriviruManager.Shutdown();
        GVuriviruHost.Uninstall(m_vuriviruHost);
        DeleteSoundEngine();
        GJobSystem.SetPushObserver(nullptr);
        GWorldHost.Reset();
        GWorldAgentsManager.Install(m_realAgentsManager);
        if (m_world)
        {
            (*m_world)->DetachAgent(&m_agent);
            m_world.reset();
        }
        GWorldMenuManager.Install(*m_realMenus);
        GWorldEffects.Install(*m_realEffects);
        GWorldWater.Install(*m_realWater);
        SetScriptHostRootTable(CScriptObject());
        CloseScriptHost(m_previousAllocator);
        GLogSystem.UnTraceLog(&m_log);
        CGlobalStateTest::TearDown();
    }

    CWorld& World() { return **m_world; }

    // An event of a playing Vuriviru for the next SendEvents.
    void QueueVuriviruEvent()
    {
        GVuriviruManager.SendEvent(*GVuriviruManager.FindPlaying(m_vuriviruId), m_vuriviru, String("queued"), 0);
    }

    // A new entity of the test world, attached and moved.
    CTickEntity* Add(ENamed name, int preTick, bool postTick, int postTransform, uint8_t level = 0)
    {
        CTickEntity* entity = new CTickEntity(name, preTick, postTick, postTransform, level);
        entity->Attach(&World());
        entity->SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f)); // moved: its transform ticks follow
        return entity;
    }

    // Detach, then DestroyEntity, as callers end an entity.
    void End(CEntity* entity)
    {
        entity->Detach(&World());
        World().DestroyEntity(entity);
    }

    // The record of what one call did.
    template <class TCall>
    std::vector<std::string> Recorded(TCall call)
    {
        GCallRecord.Start();
        call();
        GCallRecord.Stop();
        return GCallRecord.Calls();
    }

    // An active animated path left at its target: it completes, and so
    // records "OnPathCompleted", whenever the path manager advances it.
    void ActivateRecordingPath()
    {
        CScriptObject table = CScriptObject::CreateTable();
        table.Set("Duration", 0.0f);
        table.Set("TimeProgress", 1.0f);
        m_pathId = CAnimPathManager::CreateFromTemplate(GSquirrel.m_rootTable.GetSubElement("pathOwner"), 0, table);
        CAnimPathManager::Activate(m_pathId);
    }

    // Only the names of the list, in their order.
    static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& names)
    {
        std::vector<std::string> kept;
        for (const std::string& call : calls)
            for (const std::string& name : names)
                if (call == name)
                    kept.push_back(call);
        return kept;
    }

    std::unique_ptr<CTestWorld> m_world;
    CRecordingBehavior m_behavior;
    IWorldAgentsManager& m_realAgentsManager = GWorldAgentsManager.Get();
    CRecordingAgentsManager m_agentsManager{m_realAgentsManager};
    CMoveAgent m_agent;
    CRecordingHost m_host;
    CRecordingVuriviruHost m_vuriviruHost;
    CRecordingWater m_water;
    CRecordingEffects m_effects;
    CRecordingMenus m_menus;
    IWorldWater* m_realWater = nullptr;
    IWorldEffects* m_realEffects = nullptr;
    IWorldMenuManager* m_realMenus = nullptr;
    CVuriviruObjectPtr m_vuriviru{new CVuriviruObject(String("hud"))};
    int m_vuriviruId = -1;
    CTickJobObserver m_jobs;
    CLogRecorder m_log;
    CSquirrelAllocator* m_previousAllocator = nullptr;
    int m_pathId = 0;
};

TEST_F(WorldTick, TickRunsEveryStageInOrderAndWaitsWhereItMust)
{
    CTickEntity* a = Add(NAMED_A, 7, true, 7);
    ActivateRecordingPath();
    WorldEffects().ParticleDeadEvents().PushBack(3); // dropped before the tick reports
    // The physics stages show in what the entities see: the steps are
    // planned before the pre-physics ticks and run before the post-physics
    // ones; a body queued in a post-transform tick enters the kit world by
    // the end of the tick.
    CPhysicsWorld& physics = World().m_physicsWorld;
    uint32_t plannedSteps = 0;
    uint32_t stepsBefore = 0;
    uint32_t stepsAfter = 0;
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    hkpRigidBody* body = new hkpRigidBody(info);
    shape->removeReference();
    // An animation event scheduled in a pre-physics tick is delivered to the
    // agent before the physics step.
    m_agent.ControlEntity(a);
    ASSERT_TRUE(GSquirrel.RunCode("::stepEvents <- [ { name = \"step\" } ];"));
    CAnimationEventsHandler events(7, 0, nullptr, 1.0f);
    events.AssignCustomContainer(new CAnimationEventsContainer(false));
    events.GetContainer()->Initialize(GSquirrel.m_rootTable.GetSubElement("stepEvents"));
    a->m_onPrePhysicsTick = [&]
    {
        plannedSteps = physics.m_steps;
        stepsBefore = physics.m_totalSteps;
        events.UpdateProgress(1.0f);
    };
    a->m_onPostPhysicsTick = [&]
    {
        stepsAfter = physics.m_totalSteps;
        World().AttachToTickListUpdate(a, CWorld::TICK_LIST_PRE_TICK);
        World().AttachToTickListUpdate(a, CWorld::TICK_LIST_POST_TICK);
        World().AttachToTickListUpdate(a, CWorld::TICK_LIST_POST_TRANSFORM);
    };
    int postTransformTicks = 0;
    a->m_onPostTransformTick = [&]
    {
        // The prepare list's call comes first; an emitter dies in the main
        // list's, in the first tick only.
        if (++postTransformTicks == 2)
        {
            WorldEffects().ParticleDeadEvents().PushBack(7);
            physics.AddEntity(body);
        }
    };

    const std::vector<std::string> expected = {
        "Vuriviru event",
        "menus.SendEvents",
        "Update",
        "OnPathCompleted", // the path manager's walk
        "agent.PrePhysicsTick",
        "a.PrePhysicsTickPreMT",
        "push pre-tick job",
        "a.PrePhysicsTickMT", // waited for before the main list
        "a.PrePhysicsTick",
        "effects.FireParticleEvents",
        "HandleAnimationEvent step",
        "water.Update",
        "agents manager.PrePhysicsTick",
        "a.PostPhysicsTick",
        "agent.PostPhysicsTick",
        "agents manager.PostPhysicsTick",
        "PostPhysics",
        "effects.RainPreTransformTick",
        "camera.TransformUpdateCamera",
        "effects.FlamethrowerUpdate",
        "CameraDependentUpdate",
        "a.TransformTick",
        "a.UsePreTick",
        "a.UsePostTick",
        "a.UsePostTransformTick",
        "push sound job",
        "a.PostTransformTick", // the prepare list
        "push post-transform job",
        "a.PostTransformTick", // the main list, before the post-transform jobs are waited for
        "a.PostTransformTickMT",
        "AgentEvent 7 20",
    };
    EXPECT_EQ(Recorded(
                  [&]
                  {
                      QueueVuriviruEvent();
                      World().Tick(0.25f);
                  }),
              expected);
    EXPECT_EQ(plannedSteps, 4u); // a quarter second at most four steps
    EXPECT_EQ(stepsAfter - stepsBefore, 4u);
    EXPECT_EQ(body->getWorld(), physics.m_world);
    physics.RemoveEntity(body);
    body->removeReference();
    for (CWorld::TEntityArray& queue : World().m_tickListUpdates)
        EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 0);

    // The next tick reports no dead emitter again.
    const std::vector<std::string> again = Recorded([&] { World().Tick(0.25f); });
    EXPECT_EQ(Only(again, {"AgentEvent 7 20"}).size(), 0u);
    m_agent.ControlEntity(nullptr);
}

// Jobs of at most five pre-tick entities ((n + 4) / 5, one for up to five);
// E / 10 + 1 equal post-transform slices (one, empty, for none). Every
// entity gets its job-thread call once.
TEST_F(WorldTick, ParallelListsAreSplitIntoTheirJobs)
{
    using TRanges = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct SCase
    {
        bool preTick; // else post-transform
        uint32_t entities;
        TRanges jobs;
    } cases[] = {
        {true, 0, {{0, 0}}},
        {true, 1, {{0, 1}}},
        {true, 5, {{0, 5}}},
        {true, 6, {{0, 5}, {5, 6}}},
        {true, 11, {{0, 5}, {5, 10}, {10, 11}}},
        {false, 0, {{0, 0}}},
        {false, 9, {{0, 9}}},
        {false, 10, {{0, 5}, {5, 10}}},
        {false, 25, {{0, 8}, {8, 16}, {16, 25}}},
    };
    for (const SCase& c : cases)
    {
        std::vector<CTickEntity*> entities;
        for (uint32_t i = 0; i < c.entities; ++i)
            entities.push_back(Add(NAMED_QUIET, c.preTick ? 2 : 0, false, c.preTick ? 0 : 2));
        m_jobs = CTickJobObserver();
        World().Tick(0.0f);
        EXPECT_EQ(c.preTick ? m_jobs.m_preTick : m_jobs.m_postTransform, c.jobs)
            << (c.preTick ? "pre-tick, " : "post-transform, ") << c.entities;
        EXPECT_EQ((c.preTick ? m_jobs.m_postTransform : m_jobs.m_preTick), TRanges({{0, 0}}));
        for (CTickEntity* entity : entities)
        {
            EXPECT_EQ(entity->m_preTicksMT.load(), c.preTick ? 1 : 0);
            EXPECT_EQ(entity->m_postTransformTicksMT.load(), c.preTick ? 0 : 1);
            End(entity);
        }
        World().DeletePendingEntities();
    }
}

TEST_F(WorldTick, WarmupGivesScriptsWarmupUpdateAndPinsAgentsUntilTheScriptWarmupEnds)
{
    ActivateRecordingPath();
    const std::vector<std::string> watched = {
        "Update", "WarmupUpdate", "OnPathCompleted", "agent.PrePhysicsTick", "agent.PostPhysicsTick",
        "pin 2",  "unpin 2",      "LoadingWarmup",   "LoadingWarmupEnded",   "Unpause 1"};
    const struct SStep
    {
        const char* what;
        std::function<void(CWorld&)> call;
        std::vector<std::string> expected;
    } steps[] = {
        {"BeginWarmup", [](CWorld& w) { w.BeginWarmup(); }, {"LoadingWarmup"}},
        {"a warm-up tick", [](CWorld& w) { w.Tick(0.5f); }, {"WarmupUpdate", "pin 2"}},
        {"EndWarmup", [](CWorld& w) { w.EndWarmup(); }, {"LoadingWarmupEnded", "Unpause 1"}},
        {"a tick before the script warm-up ends", [](CWorld& w) { w.Tick(0.5f); }, {"WarmupUpdate", "pin 2"}},
        {"EndScriptWarmup", [](CWorld& w) { w.EndScriptWarmup(); }, {"unpin 2"}},
        {"a tick after it",
         [](CWorld& w) { w.Tick(0.5f); },
         {"Update", "OnPathCompleted", "agent.PrePhysicsTick", "agent.PostPhysicsTick"}},
    };
    World().SetLoadGameWarmup(true);
    for (const SStep& step : steps)
    {
        EXPECT_EQ(Only(Recorded([&] { step.call(World()); }), watched), step.expected) << step.what;
        EXPECT_EQ(World().m_warmup, World().m_loadGameWarmup) << step.what;
    }
    EXPECT_FALSE(World().m_warmup);
}

TEST_F(WorldTick, PausedTickReachesOnlyTheCameraAndMenuEntitiesOfTheMainLists)
{
    constexpr uint8_t Menu = 2;      // EAVL_Menu
    Add(NAMED_A, 4, true, 4, Menu);  // in the main lists and the paused list
    Add(NAMED_B, 2, false, 2, Menu); // in the parallel lists only
    End(Add(NAMED_C, 4, true, 4));   // not at the menu level; destroyed while paused, deleted by the next Tick

    const std::vector<std::string> expected = {
        "Vuriviru event",           "menus.SendEvents",       "PausedUpdate",      "camera.PrePhysicsTick",
        "a.PrePhysicsTick",         "camera.PostPhysicsTick", "a.PostPhysicsTick", "camera.TransformUpdateCamera",
        "a.TransformTick",
        "b.TransformTick", // in the paused list, though in no main list
        "camera.PostTransformTick", "a.PostTransformTick",
    };
    const auto paused = [&]
    {
        QueueVuriviruEvent();
        World().PausedTick();
    };
    EXPECT_EQ(Recorded(paused), expected);
    EXPECT_EQ(Recorded(paused).size(), expected.size() - 2) << "no transform moved";

    const std::vector<std::string> tick = Recorded([&] { World().Tick(0.0f); });
    ASSERT_FALSE(tick.empty());
    EXPECT_EQ(tick.back(), "c deleted");
}

// An entity destroyed by another's tick leaves the lists at once, stays a
// valid object for the rest of the tick and is deleted by its last step.
TEST_F(WorldTick, EntityDestroyedDuringTheTickLivesUntilItsLastStep)
{
    CTickEntity* a = Add(NAMED_A, 4, false, 4);
    CTickEntity* b = Add(NAMED_B, 4, true, 4);
    int idSeenLater = -1;
    a->m_onPrePhysicsTick = [&] { End(b); };
    a->m_onPostTransformTick = [&] { idSeenLater = b->GetId(); };

    const std::vector<std::string> calls = Recorded([&] { World().Tick(0.0f); });
    EXPECT_EQ(Only(calls, {"b.PrePhysicsTick", "b.PostPhysicsTick", "b.PostTransformTick"}).size(), 0u);
    EXPECT_EQ(idSeenLater, 0) << "read from the destroyed, not yet deleted entity";
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls.back(), "b deleted");
}
// An entity that queues a re-evaluation after the queues were drained and is
// destroyed in the same tick is deleted at its end; the next tick must not
// re-evaluate it (under the sanitizers this was a use after free).
TEST_F(WorldTick, EntityQueuedAfterTheDrainAndDeletedIsNotReevaluatedNextTick)
{
    CTickEntity* a = Add(NAMED_A, 0, false, 4);
    CTickEntity* b = Add(NAMED_B, 0, false, 4);
    a->m_onPostTransformTick = [&]
    {
        World().AttachToTickListUpdate(b, CWorld::TICK_LIST_POST_TRANSFORM);
        World().AttachToTickListUpdate(b, CWorld::TICK_LIST_PRE_TICK);
        End(b);
        a->m_onPostTransformTick = nullptr;
    };
    World().Tick(0.0f);
    for (const CWorld::TEntityArray& queue : World().m_tickListUpdates)
        EXPECT_EQ(queue.Count(), 0u);

    const std::vector<std::string> calls = Recorded([&] { World().Tick(0.0f); });
    EXPECT_EQ(Only(calls, {"b.UsePreTick", "b.UsePostTransformTick"}).size(), 0u);
}
// Outlines fade by the tick's step, and in the paused tick by the real step.
TEST_F(WorldTick, TicksFadeTheOutlinesByTheirStep)
{
    CEntitySkinnedMesh mesh;
    mesh.SetOutlineGroup(2, 1.0f);
    World().Tick(0.25f);
    EXPECT_FLOAT_EQ(CEntityMesh::s_outlineAlpha[1], 0.25f);
    m_host.m_clocks.m_realDelta = 0.5f;
    World().PausedTick();
    EXPECT_FLOAT_EQ(CEntityMesh::s_outlineAlpha[1], 0.75f);
}
} // namespace

// Agents that leave, join or are deleted while the world ticks agents: no
// other agent's tick is skipped or repeated, and a deleted one goes after
// the pass.
class CPassBehavior : public CMovementBehavior
{
public:
    CPassBehavior(const char* pre, const char* post)
        : m_pre(pre)
        , m_post(post)
    {
    }
    void PrePhysicsTick() override
    {
        GCallRecord.Record(m_pre);
        if (m_onPre)
            m_onPre();
    }
    void PostPhysicsTick() override { GCallRecord.Record(m_post); }
    const char* m_pre;
    const char* m_post;
    std::function<void()> m_onPre;
};

TEST_F(WorldTick, AgentsLeavingJoiningOrDeletedInAPassNeitherSkipNorRepeatAnothersTick)
{
    CPassBehavior leaving("pre 21", "post 21"), deleting("pre 22", "post 22"), deleted("pre 23", "post 23"),
        joining("pre 24", "post 24");
    struct SAgent
    {
        CMoveAgent agent;
        SAgent(int id, CMovementBehavior& behavior)
        {
            agent.m_id = id;
            agent.m_behavior = &behavior;
            agent.m_isUpdateable = true;
        }
    };
    SAgent a(21, leaving), b(22, deleting), d(24, joining);
    auto c = std::make_unique<SAgent>(23, deleted);
    for (SAgent* agent : {&a, &b, c.get()})
        World().AttachAgent(&agent->agent);
    // 21 leaves and 24 joins; 22 has 23 deleted, which a handler asks while
    // the pass runs.
    leaving.m_onPre = [&]
    {
        World().DetachAgent(&a.agent);
        World().AttachAgent(&d.agent);
    };
    deleting.m_onPre = [&]
    {
        World().DetachAgent(&c->agent);
        if (!GAgentsManager.m_deferredDestroys.Defer(
                [&]
                {
                    GCallRecord.Record("deleted 23");
                    c.reset();
                }))
            ADD_FAILURE() << "the pass defers deletions";
    };
    const std::vector<std::string> watched = {"pre 21",  "pre 22",  "pre 23",  "pre 24",    "post 21",
                                              "post 22", "post 23", "post 24", "deleted 23"};
    EXPECT_EQ(Only(Recorded([&] { World().Tick(0.25f); }), watched),
              (std::vector<std::string>{"pre 21", "pre 22", "deleted 23", "post 22", "post 24"}));
    EXPECT_EQ(c, nullptr);
    leaving.m_onPre = nullptr;
    deleting.m_onPre = nullptr;
    EXPECT_EQ(Only(Recorded([&] { World().Tick(0.25f); }), watched),
              (std::vector<std::string>{"pre 22", "pre 24", "post 22", "post 24"}));
    EXPECT_EQ(World().m_updateableAgents.Count(), 3u) << "the emptied slots are gone";
    World().DetachAgent(&b.agent);
    World().DetachAgent(&d.agent);
}

#if IRONVALE_CHECKED
namespace
{
using WorldTickDeathTest = WorldTick;

// While the game runs the world is published with its physics world and
// transform manager; a tick that finds any of the three unset stops the
// checked trees, naming the rule.
TEST_F(WorldTickDeathTest, ATickWithoutThePublishedWorldStopsTheCheckedTrees)
{
    CWorld& world = World();
    const struct
    {
        const char* m_name;
        void (*m_unset)();
    } cases[] = {
        {"GWorld", [] { GWorld = nullptr; }},
        {"GPhysicsWorld", [] { GPhysicsWorld = nullptr; }},
        {"GTransformManager", [] { GTransformManager = nullptr; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_DEATH(
            {
                c.m_unset();
                world.Tick(0.25f);
            },
            "ASSERT! .*WorldTick\\.cpp\\([0-9]+\\): IsPublished\\(\\)");
        EXPECT_DEATH(
            {
                c.m_unset();
                world.PausedTick();
            },
            "ASSERT! .*WorldTick\\.cpp\\([0-9]+\\): IsPublished\\(\\)");
    }
    EXPECT_TRUE(world.IsPublished()) << "only the checked children lost a pointer";
}
} // namespace
#endif
