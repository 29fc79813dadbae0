#pragma once
// The movement tests' fixture: a test world and the real script host, whose
// root table records AgentEvent calls (RecordCall into GCalls) and whose
// world object answers GetById and records its qm_User's creature notices;
// agents it owns, spawned for their type where they stand, zones it makes.
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/TriggerZone.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> GCalls;

SQInteger RecordCall(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    sq_getstring(vm, 2, &text);
    GCalls.push_back(text ? text : "");
    return 0;
}

const char* const MovementScript = R"SQ(
function AgentEvent(id, event, ...) { ::RecordCall(format("AgentEvent %d %d +%d", id, event, vargc)); }
q_TriggerEvents <- { function Event(zone, event, agent) { ::RecordCall(format("zone %d %d", event, agent)); } };
world <- {
    function GetById(id) { return { Id = id }; }
    qm_User = {
        function NoticeNewCreature(id) { ::RecordCall(format("NoticeNewCreature %d", id)); }
        function NoticeCreatureDeleted(id) { ::RecordCall(format("NoticeCreatureDeleted %d", id)); }
    }
};
)SQ";

class Movement : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        SquirrelVM::CreateFunctionGlobal(&RecordCall, "RecordCall", "s");
        ASSERT_TRUE(GSquirrel.RunCode(MovementScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("world");
        GCalls.clear();
        unsigned count = 0;
        GAgentsManager.GetFirstIndex(0.0f, count);
        ASSERT_EQ(count, 0u) << "no agent listed before the test";
        m_savedStep = CMoveAgent::s_frameTimeStep;
    }

    void TearDown() override
    {
        CMoveAgent::s_frameTimeStep = m_savedStep;
        for (unsigned id : m_zones)
            GAgentsManager.DestroyTriggerZone(id);
        m_agents.clear();
        m_world.reset();
        GSquirrel.m_world.SetNull();
        CloseScriptHostWithRootTable(m_previousAllocator);
        CGlobalStateTest::TearDown();
    }

    // An agent the fixture owns, spawned for its type at position.
    CMoveAgent& Spawned(int id, unsigned type, const Vec3& position = Vec3(0.0f, 0.0f, 0.0f))
    {
        m_agents.push_back(std::make_unique<CMoveAgent>(id, type));
        CMoveAgent& agent = *m_agents.back();
        agent.m_position = position;
        if (agent.m_listed) // filed where it stands
        {
            GAgentsManager.RemoveAgent(&agent);
            GAgentsManager.InsertAgent(&agent);
        }
        return agent;
    }

    // A zone over the square [x0, x1] × [y0, y1], 2 high.
    CTriggerZone& MakeZone(float x0, float y0, float x1, float y1)
    {
        CAreaTrigger* zone = GAgentsManager.CreateNewTriggerZone(static_cast<int>(ETriggerType::DEFAULT), 1);
        m_zones.push_back(zone->GetId());
        for (const Vec3& corner : {Vec3(x0, y0, 0.0f), Vec3(x1, y0, 0.0f), Vec3(x1, y1, 0.0f), Vec3(x0, y1, 0.0f)})
            zone->AddPoint(corner);
        zone->SetHeight(2.0f);
        return *static_cast<CTriggerZone*>(zone);
    }

    static std::vector<CMoveAgent*> Listed()
    {
        std::vector<CMoveAgent*> listed;
        unsigned count = 0;
        GAgentsManager.GetFirstIndex(0.0f, count);
        for (unsigned i = 0; i < count; ++i)
            listed.push_back(GAgentsManager.GetListedAgent(i));
        return listed;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CTestWorld> m_world = std::make_unique<CTestWorld>();
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
    std::vector<unsigned> m_zones;
    float m_savedStep = 0.0f;
};
} // namespace
