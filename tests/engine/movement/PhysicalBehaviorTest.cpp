// The physical and ragdoll behaviours over the movement fixture and an
// entities map over a small navigation mesh: the spread of their update
// phases, the agent following its entity, the ragdoll's empty box.
#include "core/math/Random.h"
#include "engine/movement/PhysicalBehavior.h"
#include "engine/world/Entity.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/engine/world/WorldStepClock.h"

namespace
{
class PhysicalMovement : public Movement
{
protected:
    void SetUp() override
    {
        Movement::SetUp();
        Vec3 corners[] = {Vec3(-40.0f, -40.0f, -5.0f), Vec3(40.0f, 40.0f, 10.0f)};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        GAgentsManager.m_entitiesMap.Initialize();
        GWorldHost.Install(m_clock);
        GRand.RandomInit(7);
    }
    void TearDown() override
    {
        GWorldHost.Uninstall(m_clock);
        m_agents.clear();
        GAgentsManager.m_entitiesMap.Shutdown();
        Movement::TearDown();
    }
    // A physical agent of the type controlling an entity at position.
    CPhysicalBehavior& Physical(int id, unsigned type, CEntity& entity, const Vec3& position)
    {
        entity.Attach(m_world->Get());
        entity.SetLocalTransform(position, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        GTransformManager->Update();
        CMoveAgent& agent = Spawned(id, type);
        agent.Attach(m_world->Get());
        agent.ControlEntity(&entity);
        return static_cast<CPhysicalBehavior&>(*agent.GetBehavior());
    }

    // Lets the entities go before they do (an agent deletes what it holds).
    void Release()
    {
        for (auto& agent : m_agents)
        {
            CEntity* entity = agent->GetEntity();
            agent->ControlEntity(nullptr);
            agent->Detach(m_world->Get());
            if (entity)
                entity->Detach(m_world->Get());
        }
    }

    CWorldStepClock m_clock;
};

TEST_F(PhysicalMovement, AgentsAttachedTogetherFollowTheirEntitiesAtDifferentMomentsWithinHalfASecond)
{
    CEntity first(CEntity::TYPE_DUMMY), second(CEntity::TYPE_DUMMY);
    CPhysicalBehavior& a = Physical(1, 64, first, Vec3(1.0f, 2.0f, 0.0f));
    CPhysicalBehavior& b = Physical(2, 192, second, Vec3(3.0f, 4.0f, 0.0f));
    EXPECT_NE(a.GetNextUpdateTime(), b.GetNextUpdateTime());
    for (const CPhysicalBehavior* behavior : {&a, &b})
    {
        EXPECT_GE(behavior->GetNextUpdateTime(), 0.0f);
        EXPECT_LT(behavior->GetNextUpdateTime(), 0.5f);
    }
    EXPECT_EQ(a.GetAgent()->GetPosition(), Vec3(1.0f, 2.0f, 0.0f)) << "placed where it was filed";
    EXPECT_EQ(a.GetCachedPosition(), Vec3(1.0f, 2.0f, 0.0f));

    // Moved by physics: the agent follows at its next update only.
    first.SetLocalTransform(Vec3(6.0f, 2.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    GTransformManager->Update();
    const Vec3 before = a.GetAgent()->GetPosition();
    ASSERT_GT(a.GetNextUpdateTime(), 0.0f) << "the seeded phase";
    a.PostPhysicsTick();
    EXPECT_EQ(a.GetAgent()->GetPosition(), before) << "before its phase";
    m_clock.m_gameTime = 0.5f;
    a.PostPhysicsTick();
    EXPECT_EQ(a.GetAgent()->GetPosition(), Vec3(6.0f, 2.0f, 0.0f));
    EXPECT_EQ(a.GetNextUpdateTime(), 1.0f);

    Release();
}

TEST_F(PhysicalMovement, ARagdollAgentWithoutARagdollReportsTheEmptyBox)
{
    CEntity entity(CEntity::TYPE_DUMMY);
    CPhysicalBehavior& ragdoll = Physical(3, 192, entity, Vec3(0.0f, 0.0f, 0.0f));
    const Box box = ragdoll.InternalGetBBox();
    EXPECT_EQ(box.min, Vec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(box.max, Vec3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    Release();
}
} // namespace
