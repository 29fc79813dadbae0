// Physics triggers over a physics world of their own: which bodies starting to
// overlap the box queue an event, with which agent, entity and part; events
// wait for Update and come once, in the order the bodies entered; the box
// follows its rotation and size; a trigger outlives its physics world
// safely; the agents manager delivers triggers in id order, drops the events
// of a destroyed trigger and defers destroys that a handler asks for during
// delivery.
#include "engine/physics/PhysicsTrigger.h"

#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "tests/engine/physics/TestPhysicsCharacter.h"
#include "engine/physics/PhysicsLayers.h"

#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// What a delivered trigger event says.
struct STriggerEvent
{
    int m_scriptAgent; // the trigger's agent, who receives it
    int m_trigger;
    unsigned m_agent;
    unsigned m_entity;
    int m_part;
    bool operator==(const STriggerEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const STriggerEvent& e)
{
    return out << "{to " << e.m_scriptAgent << ", trigger " << e.m_trigger << ", agent " << int(e.m_agent)
               << ", entity " << e.m_entity << ", part " << e.m_part << "}";
}

// A character's owner that answers a fixed agent.
class CTestCharacterOwner final : public CPhysicsCharacter::COwner
{
public:
    explicit CTestCharacterOwner(CMoveAgent* agent)
        : m_agent(agent)
    {
    }
    CMoveAgent* GetMoveAgent() const override { return m_agent; }
    CMoveAgent* m_agent;
};

// The recording host, also answering agents: a CMoveAgent's id and the id
// of its entity (a fake entity's address).
class CTriggerHost final : public CRecordingPhysicsHost
{
public:
    void GetMoveAgentIds(const CMoveAgent* agent, int& agentId, unsigned& entityId) const override
    {
        agentId = agent ? agent->GetId() : -1;
        entityId = agent && agent->GetEntity() ? AsFake(agent->GetEntity())->m_id : 0;
    }
};

class PhysicsTriggerTest : public CPhysicsObjectScene
{
protected:
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        GPhysicsWorldHost.Install(m_host);
    }
    void TearDown() override
    {
        for (size_t i = GAgentsManager.m_physicsTriggers.size(); i-- > 0;)
            GAgentsManager.DestroyPhysicsTrigger(GAgentsManager.m_physicsTriggers[i]->GetId());
        m_triggers.clear();
        GPhysicsWorldHost.Reset();
        CPhysicsObjectScene::TearDown();
    }

    // A dynamic box (half size 0.2) at the position whose user data is the
    // given record (none for null).
    hkpRigidBody* AddBody(const Vec3& position, CPhysicsUserData* data,
                          hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC)
    {
        hkpRigidBody* body = AddBox(hkVector4f(0.2f, 0.2f, 0.2f), hkVector4f(position.x, position.y, position.z),
                                    EPL_LevelDynamicLowRes, motion);
        body->setUserData(reinterpret_cast<hkUlong>(data));
        return body;
    }
    CPhysicsEntityInfo* Info(SFakeEntity* owner, int16_t part = -1)
    {
        CPhysicsEntityInfo& info = m_infos.emplace_back();
        info.m_owner = owner ? AsEntity(owner) : nullptr;
        info.m_partId = part;
        return &info;
    }
    SFakeEntity* Entity(unsigned id, int agent) { return &m_fakes.emplace_back(SFakeEntity{id, agent}); }

    // A trigger the test holds, a cube of side 2 unless told otherwise.
    CPhysicsTrigger* Trigger(int id, int agent, const Vec3& position,
                             const Quaternion& rotation = Quaternion::Identity(),
                             const Vec3& size = Vec3(2.0f, 2.0f, 2.0f))
    {
        m_triggers.push_back(std::make_unique<CPhysicsTrigger>(id, agent, position, rotation, size));
        return m_triggers.back().get();
    }

    // The trigger events delivered so far, taken out of the host.
    std::vector<STriggerEvent> TakeEvents()
    {
        std::vector<STriggerEvent> events;
        for (const SRecordedEvent& e : m_host.m_events)
        {
            EXPECT_EQ(e.m_event, unsigned(EVENT_PHYSICS_TRIGGER_ENTER));
            EXPECT_EQ(e.Types(), "iuui");
            events.push_back({e.m_agent, e.I(0), e.U(1), e.U(2), e.I(3)});
        }
        m_host.m_events.clear();
        return events;
    }

    CTriggerHost m_host;
    std::deque<SFakeEntity> m_fakes;
    std::deque<CPhysicsEntityInfo> m_infos;
    std::deque<CTestPhysicsCharacter> m_characters;
    std::vector<std::unique_ptr<CPhysicsTrigger>> m_triggers;
};

TEST_F(PhysicsTriggerTest, ABodyStartingToOverlapQueuesTheEventOfItsOwner)
{
    SFakeEntity* boneOwner = Entity(7, 31);
    SFakeEntity* agentless = Entity(8, -1);
    SFakeEntity* controlled = Entity(9, 33);
    CMoveAgent player;
    player.m_id = 33;
    player.m_entity = AsEntity(controlled);
    CMoveAgent bodiless;
    bodiless.m_id = 34;
    CTestCharacterOwner playerOwner(&player), bodilessOwner(&bodiless);

    constexpr unsigned NoAgent = unsigned(-1);
    const struct
    {
        const char* what;
        CPhysicsUserData* data;
        hkpMotion::MotionType motion;
        bool raises;
        unsigned agent, entity;
        int part;
    } cases[] = {
        {"a ragdoll bone", Info(boneOwner, 3), hkpMotion::MOTION_DYNAMIC, true, 31, 7, 3},
        {"a whole entity without an agent", Info(agentless), hkpMotion::MOTION_DYNAMIC, true, NoAgent, 8, -1},
        {"an entity info without an owner", Info(nullptr, 2), hkpMotion::MOTION_DYNAMIC, true, NoAgent, 0, 2},
        {"a character", &m_characters.emplace_back(&playerOwner), hkpMotion::MOTION_DYNAMIC, true, 33, 9, -1},
        {"a character whose agent has no entity", &m_characters.emplace_back(&bodilessOwner), hkpMotion::MOTION_DYNAMIC,
         true, 34, 0, -1},
        {"a character without an owner", &m_characters.emplace_back(nullptr), hkpMotion::MOTION_DYNAMIC, true, NoAgent,
         0, -1},
        {"a keyframed body (a moving platform)", Info(boneOwner), hkpMotion::MOTION_KEYFRAMED, false, 0, 0, 0},
        {"a fixed body (the level)", Info(boneOwner), hkpMotion::MOTION_FIXED, false, 0, 0, 0},
        {"a body without user data", nullptr, hkpMotion::MOTION_DYNAMIC, false, 0, 0, 0},
    };
    // Each case has a trigger of its own, far from the others, for agent
    // 100 + its index.
    std::vector<STriggerEvent> expected;
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        const Vec3 at(10.0f * float(i), 0.0f, 0.0f);
        Trigger(i + 1, 100 + i, at);
        AddBody(at, cases[i].data, cases[i].motion);
        if (cases[i].raises)
            expected.push_back({100 + i, i + 1, cases[i].agent, cases[i].entity, cases[i].part});
    }
    Frames(2);
    // Queued in the step, sent only by Update.
    EXPECT_TRUE(m_host.m_events.empty());
    for (const auto& trigger : m_triggers)
        trigger->Update();
    std::vector<STriggerEvent> events = TakeEvents();
    EXPECT_EQ(events, expected);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.m_trigger == int(i + 1); }),
                  cases[i].raises ? 1 : 0)
            << cases[i].what;

    // Staying inside raises nothing more.
    Frames(5);
    for (const auto& trigger : m_triggers)
        trigger->Update();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(PhysicsTriggerTest, BodiesFallingThroughRaiseOneEventEachInTheOrderTheyEntered)
{
    // Side by side over the box, the lowest enters first; nothing below
    // stops them, so they also leave it through the bottom.
    CPhysicsTrigger* trigger = Trigger(5, 50, Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity(), Vec3(4.0f, 4.0f, 1.0f));
    const float heights[] = {2.0f, 1.0f, 3.0f};
    for (unsigned i = 0; i < 3; ++i)
        AddBody(Vec3(-1.0f + float(i), 0.0f, heights[i]), Info(Entity(20 + i, 60 + int(i))));

    std::vector<STriggerEvent> events;
    for (int frame = 0; frame < 120; ++frame)
    {
        Frames(1);
        trigger->Update();
        for (const STriggerEvent& e : TakeEvents())
            events.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<STriggerEvent>{{50, 5, 61, 21, -1}, {50, 5, 60, 20, -1}, {50, 5, 62, 22, -1}}));
}

TEST_F(PhysicsTriggerTest, BodiesEnteringInOneStepComeInTheOrderTheKitReportedThem)
{
    CPhysicsTrigger* trigger = Trigger(6, 50, Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity(), Vec3(6.0f, 6.0f, 1.0f));
    // Level with each other just above the box: they enter in one step.
    const unsigned ids[] = {33, 31, 32};
    for (unsigned i = 0; i < 3; ++i)
        AddBody(Vec3(-1.5f + 1.5f * float(i), 0.0f, 0.75f), Info(Entity(ids[i], 1)));
    std::vector<unsigned> entered;
    for (int frame = 0; frame < 60 && entered.empty(); ++frame)
    {
        Frames(1);
        trigger->Update();
        for (const STriggerEvent& e : TakeEvents())
            entered.push_back(e.m_entity);
    }
    ASSERT_EQ(entered.size(), 3u) << "all three in the same step";
    std::vector<unsigned> reported;
    for (const hkpCollidable* collidable : trigger->m_phantom->getOverlappingCollidables())
        if (const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromCollidable(collidable))
            reported.push_back(AsFake(info->m_owner)->m_id);
    EXPECT_EQ(entered, reported);
}

TEST_F(PhysicsTriggerTest, TheBoxFollowsItsRotationAndSize)
{
    // A bar 6 long, 1 wide and 1 high, its length turned from x onto y. The
    // kit reports overlaps of broadphase boxes, so the places keep clear of
    // the bar's box by more than the broadphase margins.
    const Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f);
    const Vec3 centre(3.0f, -2.0f, 1.0f);
    const struct
    {
        const char* where;
        Vec3 offset;
        bool inside;
    } places[] = {
        {"the middle", Vec3(0.0f, 0.0f, 0.0f), true},
        {"near one end", Vec3(0.0f, 2.5f, 0.0f), true},
        {"near the other end", Vec3(0.0f, -2.5f, 0.0f), true},
        {"where the unturned bar would end", Vec3(2.5f, 0.0f, 0.0f), false},
        {"beside the bar", Vec3(-1.5f, 1.0f, 0.0f), false},
        {"above the bar", Vec3(0.0f, 1.0f, 1.5f), false},
    };
    CPhysicsTrigger* trigger = Trigger(1, 9, centre, turn, Vec3(6.0f, 1.0f, 1.0f));
    for (unsigned i = 0; i < std::size(places); ++i)
        AddBody(centre + places[i].offset, Info(Entity(i + 1, 1)));
    Frames(1);
    trigger->Update();
    std::vector<unsigned> entered;
    for (const STriggerEvent& e : TakeEvents())
        entered.push_back(e.m_entity);
    for (unsigned i = 0; i < std::size(places); ++i)
        EXPECT_EQ(std::count(entered.begin(), entered.end(), i + 1), places[i].inside ? 1 : 0) << places[i].where;

    // The kit's box is turned the engine's way (its rotation is the
    // conjugate of the engine's quaternion).
    const Quaternion slant = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 0.5235988f);
    CPhysicsTrigger* slanted = Trigger(2, 9, centre, slant, Vec3(6.0f, 1.0f, 1.0f));
    hkVector4f end;
    end.setTransformedPos(static_cast<hkpShapePhantom*>(slanted->m_phantom)->getTransform(), hkVector4f(3, 0, 0));
    const Vec3 expected = centre + slant.Rotate(Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(end(0), expected.x, 1e-5f);
    EXPECT_NEAR(end(1), expected.y, 1e-5f);
    EXPECT_NEAR(end(2), expected.z, 1e-5f);
}

// A trigger alive when its physics world shuts down keeps a phantom in no
// world: a world started again does not see it, and destroying the trigger
// afterwards touches nothing the world freed.
TEST_F(PhysicsTriggerTest, ATriggerOutlivingItsPhysicsWorldIsSafeToDestroy)
{
    CPhysicsTrigger* trigger = Trigger(1, 9, Vec3(0.0f, 0.0f, 1.0f));
    AddBody(Vec3(0.0f, 0.0f, 1.0f), Info(Entity(3, 1)));
    Frames(2);
    m_scene.Clear();
    m_world.Shutdown();
    m_world.Init();
    EXPECT_EQ(trigger->m_phantom->getWorld(), nullptr);

    AddBody(Vec3(0.0f, 0.0f, 1.0f), Info(Entity(4, 1)));
    Frames(2);
    trigger->Update();
    EXPECT_EQ(TakeEvents(), (std::vector<STriggerEvent>{{9, 1, 1, 3, -1}})) << "only what the first world queued";
    m_triggers.clear();
}

// The agents manager's triggers: three boxes over three bodies each.
class PhysicsTriggerManagerTest : public PhysicsTriggerTest
{
protected:
    // A trigger of the manager for the agent with bodies of the entity ids
    // inside; its events queue in the next frame.
    int ManagerTrigger(int agent, float x, std::vector<unsigned> entities)
    {
        const int id = GAgentsManager.CreateNewPhysicsTrigger(agent, Vec3(x, 0.0f, 0.0f), Quaternion::Identity(),
                                                              Vec3(3.0f, 3.0f, 3.0f));
        for (size_t i = 0; i < entities.size(); ++i)
            AddBody(Vec3(x - 1.0f + float(i), 0.0f, 0.5f), Info(Entity(entities[i], 1)));
        return id;
    }
    std::vector<int> ManagerIds() const
    {
        std::vector<int> ids;
        for (const auto& trigger : GAgentsManager.m_physicsTriggers)
            ids.push_back(trigger->GetId());
        return ids;
    }
    std::vector<unsigned> EntitiesOf(const std::vector<STriggerEvent>& events)
    {
        std::vector<unsigned> entities;
        for (const STriggerEvent& e : events)
            entities.push_back(e.m_entity);
        return entities;
    }
};

TEST_F(PhysicsTriggerManagerTest, TriggersDeliverInIdOrderAndADestroyedOneDropsItsQueuedEvents)
{
    const int a = ManagerTrigger(1, 0.0f, {11});
    const int b = ManagerTrigger(2, 10.0f, {21, 22});
    const int c = ManagerTrigger(3, 20.0f, {31});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    Frames(1);
    hkpWorld* kit = GPhysicsWorld->m_world;
    hkpPhantom* phantomB = GAgentsManager.m_physicsTriggers[1]->m_phantom;
    EXPECT_EQ(phantomB->getWorld(), kit);

    GAgentsManager.DestroyPhysicsTrigger(b);
    GAgentsManager.DestroyPhysicsTrigger(12345); // unknown: nothing
    EXPECT_EQ(ManagerIds(), (std::vector<int>{a, c}));
    GAgentsManager.PrePhysicsTick();
    const std::vector<STriggerEvent> events = TakeEvents();
    EXPECT_EQ(EntitiesOf(events), (std::vector<unsigned>{11, 31}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].m_scriptAgent, 1);
    EXPECT_EQ(events[0].m_trigger, a);
    EXPECT_EQ(events[1].m_trigger, c);

    // New ids keep growing after a destroy.
    EXPECT_GT(ManagerTrigger(4, 30.0f, {}), c);
}

TEST_F(PhysicsTriggerManagerTest, AHandlerDestroyingTriggersDuringDeliveryHasThemGoWhenDeliveryEnds)
{
    const int a = ManagerTrigger(1, 0.0f, {11, 12});
    const int b = ManagerTrigger(2, 10.0f, {21});
    const int c = ManagerTrigger(3, 20.0f, {31, 32});
    Frames(1);

    // The first event of a destroys a and the later c and makes d: a's and
    // c's other events are dropped, b still gets its own.
    int d = 0;
    m_host.m_onEvent = [&](const SRecordedEvent& e)
    {
        if (e.I(0) != a)
            return;
        GAgentsManager.DestroyPhysicsTrigger(a);
        GAgentsManager.DestroyPhysicsTrigger(c);
        GAgentsManager.DestroyPhysicsTrigger(a); // twice: the second does nothing more
        AddBody(Vec3(40.0f, 0.0f, 0.0f), Info(Entity(41, 1)));
        d = GAgentsManager.CreateNewPhysicsTrigger(4, Vec3(40.0f, 0.0f, 0.0f), Quaternion::Identity(),
                                                   Vec3(3.0f, 3.0f, 3.0f));
        // Still there until the delivery ends.
        EXPECT_EQ(ManagerIds(), (std::vector<int>{a, b, c, d}));
    };
    GAgentsManager.PrePhysicsTick();
    m_host.m_onEvent = nullptr;
    EXPECT_EQ(EntitiesOf(TakeEvents()), (std::vector<unsigned>{11, 21}));
    EXPECT_EQ(ManagerIds(), (std::vector<int>{b, d}));

    // d's body is queued for the world until the next frame; then d reports it.
    Frames(1);
    GAgentsManager.PrePhysicsTick();
    const std::vector<STriggerEvent> later = TakeEvents();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].m_trigger, d);
    EXPECT_EQ(later[0].m_entity, 41u);
}
} // namespace
