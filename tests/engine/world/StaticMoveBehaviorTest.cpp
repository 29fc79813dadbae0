// The static animable behaviour over the movement fixture and controller
// calls the test answers: ticked while its controller asks to be updated,
// then off the world's ticked agents.
#include "engine/movement/StaticMoveBehavior.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/world/MovementFixture.h"

namespace
{
// Controller calls whose one controller is updateable while the test says.
class CUpdateableCalls final : public CInstalledBlendTreeCalls
{
public:
    void Update(CBlendTreeController&) override { ++m_updates; }
    bool IsUpdateable(const CBlendTreeController&) override { return m_updateable; }

    bool m_updateable = true;
    int m_updates = 0;
};

using StaticMovement = Movement;

TEST_F(StaticMovement, AnAnimableAgentLeavesTheTickedAgentsWhenItsTreeStopsAskingForUpdates)
{
    CUpdateableCalls calls;
    CMoveAgent& agent = Spawned(1, 48);
    auto& animable = static_cast<CStaticAnimableBehavior&>(*agent.GetBehavior());
    EXPECT_FALSE(agent.GetIsUpdateable()) << "no controller yet";
    animable.SetBlendTree(calls.Controller());
    agent.OnBehaviorUpdateabilityChanged();
    agent.Attach(m_world->Get());
    EXPECT_TRUE(agent.GetIsUpdateable());

    agent.PrePhysicsTick();
    EXPECT_TRUE(agent.GetIsUpdateable());
    calls.m_updateable = false;
    agent.PrePhysicsTick();
    EXPECT_EQ(calls.m_updates, 2);
    EXPECT_FALSE(agent.GetIsUpdateable());

    agent.Detach(m_world->Get());
    animable.SetBlendTree(nullptr);
}
} // namespace
