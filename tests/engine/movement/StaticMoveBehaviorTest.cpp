// The static animable behaviour over the movement fixture and controller
// calls the test answers: ticked while its controller asks to be updated,
// then off the world's ticked agents; its animation calls reach the
// controller, and answer false without one.
#include "engine/movement/StaticMoveBehavior.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/movement/MovementFixture.h"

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

// Controller calls that play what they are asked and tell what plays.
class CPlayingCalls final : public CInstalledBlendTreeCalls
{
public:
    bool PlayAnimation(CBlendTreeController&, const String& name) override
    {
        m_playing = name;
        return true;
    }
    bool StopAnimation(CBlendTreeController&, const String& name) override
    {
        const bool stopped = m_playing == name;
        if (stopped)
            m_playing = String();
        return stopped;
    }
    bool IsAnimationPlaying(const CBlendTreeController&, const String& name) override { return m_playing == name; }
    bool GetAnimationLength(const CBlendTreeController&, const String&, bool, float& length) override
    {
        length = 2.0f;
        return true;
    }

    String m_playing;
};

TEST_F(StaticMovement, AnAnimableAgentsAnimationCallsReachItsTree)
{
    CPlayingCalls calls;
    CMoveAgent& agent = Spawned(1, 48);
    CMovementBehavior& animable = *agent.GetBehavior();
    float length = 0.0f;
    EXPECT_FALSE(animable.PlayAnimation(String("Bob"))) << "no controller yet";
    EXPECT_FALSE(animable.GetAnimationLength(String("Bob"), length));
    static_cast<CStaticAnimableBehavior&>(animable).SetBlendTree(calls.Controller());

    EXPECT_TRUE(animable.PlayAnimation(String("Bob")));
    EXPECT_TRUE(animable.IsAnimationPlaying(String("Bob")));
    EXPECT_FALSE(animable.StopAnimation(String("Roll")));
    EXPECT_TRUE(animable.StopAnimation(String("Bob")));
    EXPECT_FALSE(animable.IsAnimationPlaying(String("Bob")));
    EXPECT_TRUE(animable.GetAnimationLength(String("Bob"), length));
    EXPECT_EQ(length, 2.0f);
    static_cast<CStaticAnimableBehavior&>(animable).SetBlendTree(nullptr);
}
} // namespace
