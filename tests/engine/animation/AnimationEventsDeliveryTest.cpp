// The delivery of scheduled animation events in a test world with the real
// script host: sounds reach the sound layers of the receiving agent or of
// the entity proxy (the warning otherwise), IK switches the leaf's skeleton,
// script events reach the receiver's "HandleAnimationEvent" through the
// world object's "GetById"; what a delivery's own scripts schedule, drop or
// deliver again.
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/EntityProxy.h"
#include "engine/world/SoundAnimationEventLayers.h"
#include "engine/world/TransformManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const WorldScript = R"SQ(
class Receiver {
    id = 0;
    constructor(i) { id = i; }
    function HandleAnimationEvent(e) { ::handled.append(id + ":" + e.name); if ("then" in e) e.then(); }
}
class World {
    function GetById(id) { return id == 4 ? ::receiver : null; }
}
::handled <- [];
::receiver <- Receiver(4);
::world <- World();
)SQ";

const char* const NoEntity = "No entity for animation event\n";

class AnimationEventsDelivery : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GLogSystem.TraceLog(&m_log);
        m_previousAllocator = OpenScriptHostWithRootTable();
        ASSERT_TRUE(GSquirrel.RunCode(WorldScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("world");
        m_world = std::make_unique<CTestWorld>();
    }
    void TearDown() override
    {
        m_world.reset();
        m_handlers.clear();
        EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
        GSquirrel.m_world.SetNull();
        CloseScriptHostWithRootTable(m_previousAllocator);
        GLogSystem.UnTraceLog(&m_log);
        CGlobalStateTest::TearDown();
    }

    CWorld& World() { return **m_world; }

    // A handler of a 1 s line with those events (its own container), at 0.
    CAnimationEventsHandler& Handler(int receiverId, unsigned entityId, const std::string& events,
                                     CAnimNodeAnimation* node = nullptr)
    {
        auto* container = new CAnimationEventsContainer(false);
        container->Initialize(ScriptValue(events));
        container->SetAnimLen(1.0f);
        m_handlers.push_back(std::make_unique<CAnimationEventsHandler>(receiverId, entityId, node, 1.0f));
        m_handlers.back()->AssignCustomContainer(container);
        m_handlers.back()->OnProgressSet(0.0f);
        return *m_handlers.back();
    }

    std::vector<std::string> Handled() const
    {
        std::vector<std::string> texts;
        const CScriptObject handled = GSquirrel.m_rootTable.GetSubElement("handled");
        for (int i = 0; i < handled.GetSize(); ++i)
            texts.push_back(handled.GetString(i));
        return texts;
    }

    CLogRecorder m_log;
    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CTestWorld> m_world;
    std::vector<std::unique_ptr<CAnimationEventsHandler>> m_handlers;
};

const char* const PlayStep = "[ { time = 0.5, type = \"PlaySound\", Data = { Sound = \"step\" } } ]";
const char* const StopLayer2 = "[ { time = 0.5, type = \"StopSounds\", Data = { Layer = 2 } } ]";

TEST_F(AnimationEventsDelivery, SoundsReachTheAgentsOrTheProxysLayers)
{
    CEntity agentEntity(CEntity::TYPE_DUMMY);
    CEntity plain(CEntity::TYPE_DUMMY);
    CEntityProxy proxy(CEntityProxy::KIND_PHYSICS_SYSTEM_CONTROLLER, nullptr);
    for (CEntity* entity : {&agentEntity, &plain, static_cast<CEntity*>(&proxy)})
        entity->Attach(&World());
    proxy.SetLocalTransform(Vec3(7.0f, 8.0f, 9.0f), Quaternion::Identity());
    GTransformManager->Update();
    CMoveAgent agent;
    agent.m_id = 4;
    agent.m_position = Vec3(1.0f, 2.0f, 3.0f);
    agent.ControlEntity(&agentEntity);
    CMoveAgent bare;
    bare.m_id = 5;
    World().AttachAgent(&agent);
    World().AttachAgent(&bare);

    // What reaches a layer shows as a stopped layer: each layers object
    // holds a listed sound on layer 2 before the event.
    const struct
    {
        const char* name;
        int receiverId;
        unsigned entityId;
        const char* events;
        CSoundAnimationEventLayers* stopped; // the layers the event stops, if any
        bool warned;                         // dropped with the warning
    } cases[] = {
        {"an agent stops a layer", 4, 0, StopLayer2, agent.GetSoundAnimationEventsLayer(), false},
        {"an agent plays (no sound engine: nothing sounds)", 4, 0, PlayStep, nullptr, false},
        {"an agent without entity", 5, 0, StopLayer2, nullptr, true},
        {"a proxy stops a layer", -1, unsigned(proxy.GetId()), StopLayer2, proxy.GetSoundAnimationEventsLayer(), false},
        {"no entity", -1, 0, PlayStep, nullptr, true},
        {"an unknown entity", -1, 4242, StopLayer2, nullptr, true},
        {"an entity that is no proxy", -1, unsigned(plain.GetId()), StopLayer2, nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (CSoundAnimationEventLayers* layers :
             {agent.GetSoundAnimationEventsLayer(), proxy.GetSoundAnimationEventsLayer()})
        {
            layers->StopSoundsOnLayer(-1);
            layers->AddSoundOnLayer(77, 2);
        }
        const int warnings = m_log.Count(NoEntity);
        CAnimationEventsHandler& handler = Handler(c.receiverId, c.entityId, c.events);
        handler.UpdateProgress(0.75f);
        CAnimationEventsHandler::ProcessEvents();
        EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
        EXPECT_EQ(m_log.Count(NoEntity), warnings + (c.warned ? 1 : 0));
        for (CSoundAnimationEventLayers* layers :
             {agent.GetSoundAnimationEventsLayer(), proxy.GetSoundAnimationEventsLayer()})
            EXPECT_EQ(layers->GetLayer(2).Empty(), layers == c.stopped);
    }
    EXPECT_EQ(proxy.GetWorldPosition().x, 7.0f);
    World().DetachAgent(&bare);
    World().DetachAgent(&agent);
    agent.ControlEntity(nullptr); // the entity is the test's
    for (CEntity* entity : {&agentEntity, &plain, static_cast<CEntity*>(&proxy)})
        entity->Detach(&World());
}

TEST_F(AnimationEventsDelivery, ControlAndScriptEventsReachSkeletonAndReceiver)
{
    CAnimAnimatedSkeleton skeleton;
    skeleton.IKSetFilterParams(1.0f, 1.0f); // gives it an IK state, enabled
    CAnimNodeAnimationSlotDefinition definition;
    auto* leaf = new CAnimNodeAnimationSlot(definition, &skeleton);
    const char* const events = R"SQ([
        { time = 0.1, type = "IK_Control", Data = { Enable = false } },
        { time = 0.2, type = "Look_Control", Data = { Enable = true } },
        { time = 0.3, name = "hit" },
        { time = 0.4, name = "swing" },
    ])SQ";
    Handler(4, 0, events, leaf).UpdateProgress(1.0f);
    // Without a leaf control events do nothing; a receiver without script
    // object gets nothing.
    Handler(6, 0, events).UpdateProgress(1.0f);
    ASSERT_TRUE(skeleton.IsIKEnable());
    CAnimationEventsHandler::ProcessEvents();
    EXPECT_FALSE(skeleton.IsIKEnable());
    EXPECT_EQ(Handled(), (std::vector<std::string>{"4:hit", "4:swing"}));
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 0);
    EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
}

// What the receiver's script does during a delivery.
CAnimationEventsHandler* GScheduler = nullptr; // advanced again by the script
std::unique_ptr<CAnimationEventsHandler>* GDeleted = nullptr;

SQInteger ScheduleMore(HSQUIRRELVM)
{
    GScheduler->UpdateProgress(0.95f);
    return 0;
}
SQInteger DeliverAgain(HSQUIRRELVM)
{
    CAnimationEventsHandler::ProcessEvents();
    return 0;
}
SQInteger DeleteHandler(HSQUIRRELVM)
{
    GDeleted->reset();
    return 0;
}

TEST_F(AnimationEventsDelivery, ADeliverysOwnScriptsCannotExtendOrRepeatIt)
{
    SquirrelVM::CreateFunctionGlobal(&ScheduleMore, "ScheduleMore", "");
    SquirrelVM::CreateFunctionGlobal(&DeliverAgain, "DeliverAgain", "");
    SquirrelVM::CreateFunctionGlobal(&DeleteHandler, "DeleteHandler", "");
    CAnimationEventsHandler& first = Handler(4, 0, R"SQ([
        { time = 0.1, name = "schedule", then = function() { ::ScheduleMore(); } },
        { time = 0.2, name = "again", then = function() { ::DeliverAgain(); } },
        { time = 0.3, name = "delete", then = function() { ::DeleteHandler(); } },
        { time = 0.9, name = "late" },
    ])SQ");
    first.UpdateProgress(0.5f);
    Handler(4, 0, "[ { time = 0.5, name = \"deleted\" } ]").UpdateProgress(0.6f);
    GScheduler = &first;
    GDeleted = &m_handlers.back();
    CAnimationEventsHandler::ProcessEvents();
    // "late" was scheduled during the delivery and dropped by its clearing;
    // the nested delivery delivered nothing twice; the deleted handler's
    // event went with it.
    EXPECT_EQ(Handled(), (std::vector<std::string>{"4:schedule", "4:again", "4:delete"}));
    EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
    EXPECT_EQ(first.GetNextIndex(), 4);
}
} // namespace
