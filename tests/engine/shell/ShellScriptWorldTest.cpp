// The shell's script world: with it installed, the script machine opens with
// the world's script classes and enumerations (trigger zones); the agents
// scripts make and delete through the agent manager.
#include "engine/movement/AgentsManager.h"
#include "engine/shell/run/ShellWorldHost.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

TEST(ShellScriptWorld, TheMachineOpensWithTheTriggerZoneClassesAndEnumerations)
{
    IScriptWorld* previousWorld = &ScriptWorld();
    GScriptWorld.Install(ShellScriptWorld());
    CSquirrelAllocator* previous = OpenScriptHost();
    {
        sq_pushroottable(SquirrelVM::_VM);
        const CScriptObject root = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        sq_pushconsttable(SquirrelVM::_VM);
        const CScriptObject constants = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        EXPECT_FALSE(root.GetSubElement("CTriggerZone").IsNull());
        EXPECT_FALSE(root.GetSubElement("CMoveableTriggerZone").IsNull());
        EXPECT_FALSE(root.GetSubElement("CCustomAnimationCache").IsNull());
        EXPECT_FALSE(root.GetSubElement("CBlendTreeFactory").IsNull());
        EXPECT_EQ(constants.GetSubElement("EBlendTreeClasses").GetSubElement("CUTSCENE").GetInt(), 2064);
        EXPECT_EQ(constants.GetSubElement("ETriggerType").GetSubElement("MOVEABLE").GetInt(), 1);
        EXPECT_EQ(constants.GetSubElement("ETriggerFlags").GetSubElement("PLAYER_ONLY").GetInt(), 2);
        EXPECT_EQ(constants.GetSubElement("ETriggerEvents").GetSubElement("LEFT").GetInt(), 1);
    }
    CloseScriptHost(previous);
    GScriptWorld.Install(*previousWorld);
}

// An agent a script deletes while agents are ticked or moved (a delivery of
// the agents manager runs) leaves the world at once and is destroyed when the
// delivery ends.
TEST(ScriptAgents, AnAgentDeletedDuringADeliveryGoesWhenItEnds)
{
    namespace Agents = SquirrelBind::CAgentManager;
    CTestWorld world;
    CMoveAgent* agent = Agents::CreateAgent(5, CMovementBehavior::CREATURE);
    ASSERT_NE(agent, nullptr);
    Agents::AddCharacterToWorld(agent, 1.0f, 2.0f, 0.0f);
    EXPECT_EQ(Agents::GetAgentById(5), agent);
    unsigned listed = 0;
    {
        CAgentsDeferredDestroys::CDeliveryScope delivery(GAgentsManager.m_deferredDestroys);
        Agents::DeleteAgent(agent);
        EXPECT_EQ(world->GetAgent(5), nullptr) << "out of the world at once";
        GAgentsManager.GetFirstIndex(0.0f, listed);
        EXPECT_EQ(listed, 1u) << "still there until the delivery ends";
    }
    GAgentsManager.GetFirstIndex(0.0f, listed);
    EXPECT_EQ(listed, 0u);
    // Outside a delivery the agent goes at once.
    agent = Agents::CreateAgent(6, CMovementBehavior::CREATURE);
    Agents::DeleteAgent(agent);
    GAgentsManager.GetFirstIndex(0.0f, listed);
    EXPECT_EQ(listed, 0u);
}
