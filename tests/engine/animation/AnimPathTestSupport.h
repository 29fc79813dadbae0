#pragma once
// Animated paths over the real script host: a script world object whose
// "GetById" answers the game objects of the table q_Objects, game objects
// with a "qm_Template" (Position, Orientation, Private), the private values
// in that "Private" table, and "FireEvent" / "Deactivate" recorded into
// q_PathCalls as "<name> <event>". A game object may run a handler on an event
// (q_OnEvent[name] = function(event)), and scripts reach the registry through
// natives (DeletePath, ActivatePath, DeactivatePath). The paths a test makes
// are deleted at its end, before the host closes.
//
// Threads: main thread only.

#include "engine/animation/AnimPathManager.h"
#include "engine/movement/AgentsManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CAnimPathScript
{
public:
    // Registers the natives, runs the script and makes its world object
    // GSquirrel's. The host is open and has its root table.
    void Install()
    {
        SquirrelVM::CreateFunctionGlobal(&PathNative<&CAnimPathManager::Delete>, "DeletePath", "i");
        SquirrelVM::CreateFunctionGlobal(&PathNative<&CAnimPathManager::Activate>, "ActivatePath", "i");
        SquirrelVM::CreateFunctionGlobal(&PathNative<&CAnimPathManager::Deactivate>, "DeactivatePath", "i");
        ASSERT_TRUE(GSquirrel.RunCode(Script));
        m_previousWorld = GSquirrel.m_world;
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("q_PathWorld");
        ASSERT_FALSE(GSquirrel.m_world.IsNull());
    }
    // Deletes the test's paths and gives the host its world object back.
    void Uninstall()
    {
        for (int id : m_ids)
            if (CAnimPathManager::GetAnimPath(id))
                CAnimPathManager::Delete(id);
        m_ids.clear();
        GSquirrel.m_world = m_previousWorld;
        m_previousWorld.SetNull();
    }

    // A game object of the id, named, with its template at the position.
    static void AddObject(int id, const std::string& name, const Vec3& position = Vec3::ZERO)
    {
        RunCode("::q_Objects[" + std::to_string(id) + "] <- GameObject(\"" + name + "\", " + Number(position.x) + ", " +
                Number(position.y) + ", " + Number(position.z) + ");");
    }
    static CScriptObject Object(int id) { return GSquirrel.m_rootTable.GetSubElement("q_Objects").GetSubElement(id); }
    // A path of the game object of ownerId (made with AddObject) from the
    // template's script text; registered, inactive.
    int Make(int ownerId, const std::string& templateText)
    {
        RunCode("::q_Template <- " + templateText + ";");
        const int id = CAnimPathManager::CreateFromTemplate(Object(ownerId), ownerId,
                                                            GSquirrel.m_rootTable.GetSubElement("q_Template"));
        m_ids.push_back(id);
        return id;
    }
    static void RunCode(const std::string& code)
    {
        ASSERT_TRUE(GSquirrel.RunCode(code.c_str())) << code << ": " << GSquirrel.GetLastError();
    }

    // What the game objects recorded, and a fresh record.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        const CScriptObject list = GSquirrel.m_rootTable.GetSubElement("q_PathCalls");
        for (int i = 0; i < list.GetSize(); ++i)
            calls.emplace_back(list.GetString(i));
        return calls;
    }
    static void ClearCalls() { RunCode("::q_PathCalls.clear();"); }

    // The private value of a game object, or null.
    static CScriptObject PrivateValue(int id, const char* key)
    {
        return Object(id).GetSubElement("qm_Template").GetSubElement("Private").GetSubElement(key);
    }
    static Vec3 TemplatePosition(int id)
    {
        return Object(id).GetSubElement("qm_Template").GetSubElement("Position").GetVector();
    }

    // Two vertices from a to b with the orientations qa and qb.
    static std::string Verts(const Vec3& a, const Vec3& b, const Quaternion& qa = Quaternion::Identity(),
                             const Quaternion& qb = Quaternion::Identity())
    {
        return "[" + Vert(a, qa) + ", " + Vert(b, qb) + "]";
    }
    static std::string Vert(const Vec3& p, const Quaternion& q = Quaternion::Identity())
    {
        return "{Position = " + Vector(p) + ", Orientation = {W = " + Number(q.w) + ", X = " + Number(q.x) +
               ", Y = " + Number(q.y) + ", Z = " + Number(q.z) + "}}";
    }
    static std::string Vector(const Vec3& p)
    {
        return "{X = " + Number(p.x) + ", Y = " + Number(p.y) + ", Z = " + Number(p.z) + "}";
    }
    static std::string Number(float value) { return std::to_string(value); }

    std::vector<int> m_ids;

private:
    template <void (*TCall)(int)>
    static SQInteger PathNative(HSQUIRRELVM vm)
    {
        SQInteger id = 0;
        sq_getinteger(vm, 2, &id);
        TCall(int(id));
        return 0;
    }

    static constexpr const char* Script = R"SQ(
::q_PathCalls <- [];
::q_Objects <- {};
::q_OnEvent <- {};
class GameObject {
    qm_Template = null;
    m_name = null;
    constructor(name, x, y, z) {
        m_name = name;
        qm_Template = {Position = {X = x, Y = y, Z = z}, Orientation = {W = 1.0, X = 0.0, Y = 0.0, Z = 0.0},
                       Private = {}};
    }
    function FireEvent(event) {
        ::q_PathCalls.push(m_name + " " + event);
        if (m_name in ::q_OnEvent)
            ::q_OnEvent[m_name](event);
    }
    function Deactivate() { ::q_PathCalls.push(m_name + " Deactivate"); }
    function GetObjectFullName() { return m_name; }
    function GetWorldPosition() { return {X = 100.0, Y = 0.0, Z = 0.0}; }
    function GetWorldOrientation() { return {W = 0.70710678, X = 0.0, Y = 0.0, Z = 0.70710678}; }
    function GetPrivateVal(key) { return key in qm_Template.Private ? qm_Template.Private[key] : null; }
    function SetPrivateVal(key, value) { qm_Template.Private[key] <- value; }
}
class PathWorld {
    function GetById(id) { return id in ::q_Objects ? ::q_Objects[id] : null; }
    function Update(dt) {}
    function PostPhysics() {}
    function CameraDependentUpdate() {}
    function Release() {}
}
::q_PathWorld <- PathWorld();
)SQ";

    CScriptObject m_previousWorld;
};

// The paths' script over the real host and a test world, with the log kept.
class CAnimPathWorldTest : public CGlobalStateTest, public CAnimPathScript
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GLogSystem.TraceLog(&m_log);
        m_previousAllocator = OpenScriptHostWithRootTable();
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        Install();
        m_world = std::make_unique<CTestWorld>();
    }
    void TearDown() override
    {
        Uninstall();
        for (const std::unique_ptr<CMoveAgent>& agent : m_agents)
            (*m_world)->DetachAgent(agent.get());
        m_agents.clear();
        m_world.reset();
        CloseScriptHostWithRootTable(m_previousAllocator);
        GLogSystem.UnTraceLog(&m_log);
        CGlobalStateTest::TearDown();
    }

    CWorld& World() { return **m_world; }
    // A new agent of the world under the id, detached at the test's end.
    CMoveAgent& AddAgent(int id)
    {
        CMoveAgent& agent = *m_agents.emplace_back(std::make_unique<CMoveAgent>());
        agent.m_id = id;
        World().AttachAgent(&agent);
        return agent;
    }

    CLogRecorder m_log;
    std::unique_ptr<CTestWorld> m_world;
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};
