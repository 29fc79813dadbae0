// A physics trigger of the agents manager on the sample map, through whole
// world ticks and the real script host: bodies falling into the box reach
// the agent's AgentEvent in the world tick after the step that found them,
// in the order they entered, with agent, entity and part; the floor, a fixed
// and a keyframed body and a body leaving raise nothing; a trigger destroyed
// with queued events drops them.
#include "tests/engine/world/SampleMapScene.h"

#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/world/Entity.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr float TickLength = 1.0f / 60.0f;
constexpr int TriggerAgent = 5;

class SampleMapTriggerTest : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        CSampleMapScene::SetUp();
        if (HasFatalFailure())
            return;
        // The agent's script: every trigger event as "to trigger agent entity part;".
        ASSERT_TRUE(GSquirrel.RunCode("q_TriggerLog <- \"\";\n"
                                      "function AgentEvent(agent, event, ...) {\n"
                                      "  if (event != 28) return;\n"
                                      "  local line = \"\" + agent;\n"
                                      "  for (local i = 0; i < vargc; ++i) line += \" \" + vargv[i];\n"
                                      "  q_TriggerLog += line + \";\";\n"
                                      "}\n"));
    }
    void TearDown() override
    {
        while (!GAgentsManager.m_physicsTriggers.empty())
            GAgentsManager.DestroyPhysicsTrigger(GAgentsManager.m_physicsTriggers.back()->GetId());
        m_bodies.reset();
        m_entities.clear();
        CSampleMapScene::TearDown();
    }

    // A box of half size 0.2 at the position for a fresh entity of the agent
    // (its body part as given), in the world from the next tick on.
    hkpRigidBody* AddEntityBox(const Vec3& position, int agent, int16_t part = -1,
                               hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC)
    {
        CEntity* entity = m_entities.emplace_back(std::make_unique<CEntity>(CEntity::TYPE_DUMMY)).get();
        entity->SetAgent(agent);
        CPhysicsEntityInfo& info = m_infos.emplace_back();
        info.m_owner = entity;
        info.m_partId = part;
        hkpRigidBody* body =
            Bodies().AddBox(hkVector4f(0.2f, 0.2f, 0.2f), hkVector4f(position.x, position.y, position.z),
                            EPL_LevelDynamicLowRes, motion);
        body->setUserData(reinterpret_cast<hkUlong>(&info));
        return body;
    }
    unsigned EntityIdOf(const hkpRigidBody* body) const
    {
        return unsigned(CPhysicsEntityInfo::FromWorldObject(body)->m_owner->GetId());
    }

    // What the script got since the last call.
    std::string TakeLog()
    {
        const std::string log = GSquirrel.m_rootTable.GetSubElement("q_TriggerLog").GetString();
        EXPECT_TRUE(GSquirrel.RunCode("q_TriggerLog = \"\";"));
        return log;
    }
    static std::string Line(int trigger, unsigned agent, unsigned entity, int part)
    {
        return std::to_string(TriggerAgent) + " " + std::to_string(trigger) + " " + std::to_string(agent) + " " +
               std::to_string(entity) + " " + std::to_string(part) + ";";
    }

    static bool Overlaps(const CPhysicsTrigger& trigger, const hkpRigidBody* body)
    {
        return trigger.m_phantom->isOverlappingCollidableAdded(body->getCollidable());
    }

    std::vector<std::unique_ptr<CEntity>> m_entities;
    std::deque<CPhysicsEntityInfo> m_infos;
};

TEST_F(SampleMapTriggerTest, BodiesFallingIntoTheBoxReachTheScriptInTheNextTickInEntryOrder)
{
    // Over the open floor, from 0.2 below it to 2.2 above it.
    const int id = GAgentsManager.CreateNewPhysicsTrigger(TriggerAgent, Vec3(0.0f, -3.0f, 1.0f), Quaternion::Identity(),
                                                          Vec3(3.0f, 3.0f, 2.4f));
    const CPhysicsTrigger& trigger = *GAgentsManager.m_physicsTriggers.back();

    // Dropped side by side, entering lowest first: b, c, a. A fixed and a
    // keyframed body pass through the box too, and one box rests inside it
    // from the start until it is taken out.
    hkpRigidBody* a = AddEntityBox(Vec3(-1.0f, -3.0f, 4.4f), 71, 4);
    hkpRigidBody* b = AddEntityBox(Vec3(0.0f, -3.0f, 2.8f), 72);
    hkpRigidBody* c = AddEntityBox(Vec3(1.0f, -3.0f, 3.6f), 73, 0);
    hkpRigidBody* fixed = AddEntityBox(Vec3(0.0f, -2.0f, 1.0f), 74, -1, hkpMotion::MOTION_FIXED);
    hkpRigidBody* platform = AddEntityBox(Vec3(0.0f, -4.0f, 3.0f), 75, -1, hkpMotion::MOTION_KEYFRAMED);
    platform->setLinearVelocity(hkVector4f(0.0f, 0.0f, -3.0f));
    Physics().PostTransformTick();

    // Each body's tick of entry (found in the step) and of delivery.
    const hkpRigidBody* fallers[] = {b, c, a};
    int entered[3] = {-1, -1, -1};
    std::string log;
    std::vector<int> deliveredAt;
    for (int tick = 0; tick < 90; ++tick)
    {
        World().Tick(TickLength);
        const std::string got = TakeLog();
        for (size_t at = 0; (at = got.find(';', at)) != std::string::npos; ++at)
            deliveredAt.push_back(tick);
        log += got;
        for (int i = 0; i < 3; ++i)
            if (entered[i] < 0 && Overlaps(trigger, fallers[i]))
                entered[i] = tick;
    }
    EXPECT_EQ(log, Line(id, 72, EntityIdOf(b), -1) + Line(id, 73, EntityIdOf(c), 0) + Line(id, 71, EntityIdOf(a), 4));
    ASSERT_EQ(deliveredAt.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(entered[i], 0) << i;
        EXPECT_EQ(deliveredAt[i], entered[i] + 1) << "delivered in the tick after the step that found it";
    }
    // The keyframed body went through the box; the fixed one sits in it.
    EXPECT_LT(platform->getPosition()(2), -0.5f);
    EXPECT_TRUE(Overlaps(trigger, fixed));

    // A body lying in the box taken out of it raises nothing.
    ASSERT_TRUE(Overlaps(trigger, b));
    b->setPositionAndRotation(hkVector4f(0.0f, 3.0f, 0.2f), hkQuaternionf::getIdentity());
    for (int tick = 0; tick < 5; ++tick)
        World().Tick(TickLength);
    EXPECT_FALSE(Overlaps(trigger, b));
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(SampleMapTriggerTest, ATriggerDestroyedWithQueuedEventsDropsThem)
{
    const int kept = GAgentsManager.CreateNewPhysicsTrigger(TriggerAgent, Vec3(-4.0f, 4.0f, 1.0f),
                                                            Quaternion::Identity(), Vec3(2.0f, 2.0f, 2.0f));
    const int dropped = GAgentsManager.CreateNewPhysicsTrigger(TriggerAgent, Vec3(4.0f, 4.0f, 1.0f),
                                                               Quaternion::Identity(), Vec3(2.0f, 2.0f, 2.0f));
    hkpRigidBody* inKept = AddEntityBox(Vec3(-4.0f, 4.0f, 1.0f), 81);
    AddEntityBox(Vec3(4.0f, 4.0f, 1.0f), 82);
    AddEntityBox(Vec3(4.3f, 4.5f, 1.0f), 83);
    // The bodies enter the world inside the boxes, which queue them at once.
    Physics().PostTransformTick();
    GAgentsManager.DestroyPhysicsTrigger(dropped);
    World().Tick(TickLength);
    EXPECT_EQ(TakeLog(), Line(kept, 81, EntityIdOf(inKept), -1));
    World().Tick(TickLength);
    EXPECT_EQ(TakeLog(), "");
}
} // namespace
