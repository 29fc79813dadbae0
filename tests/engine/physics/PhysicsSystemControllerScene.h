#pragma once
// The sample breakable systems (the kit writer's files and the mesh writer's
// meshes, in the test's data folder under "data\meshes\systems\<name>", with
// materials that give the simplified shapes the low-resolution layer) placed
// by physics system controllers on the sample level, with a settable game
// clock, the entities map laid out over the level and script functions that
// record what the controllers ask of the root table.
//
// Threads: main thread only.

#include "core/files/FileSystem.h"
#include "core/math/Random.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/movement/AgentsManager.h"
#include "src/pathlib/PathfindManager.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/StaticMeshPhysicsOwner.h"
#include "engine/world/WorldHost.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/physics/AnimatedSystemTree.h"
#include "tests/engine/world/SampleMapScene.h"
#include "tests/support/TestWorldClocks.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A game clock the test sets.
using CControllerTestClock = CTestWorldClocks;

class CPhysicsSystemControllerScene : public CSampleMapScene
{
protected:
    static constexpr float Step = 1.0f / 60.0f;

    void SetUp() override
    {
        GPhysicsObjectOwner.Install(StaticMeshPhysicsOwner());
        CSampleMapScene::SetUp();
        GWorldHost.Install(m_clock);
        GRand.RandomInit(67);
        std::filesystem::create_directories("data/meshes/systems");
        for (const std::string& name : MeshWriter::SystemNames())
        {
            ASSERT_TRUE(MeshWriter::WriteSystemMesh(name, "data/meshes/systems/" + name)) << name;
            hkResource* made = KitWriter::MakeFixture(name.c_str());
            ASSERT_NE(made, nullptr) << name;
            const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
            made->removeReference();
            const std::string file = Path(name) + CHavokRes::HAVOK_EXT;
            GFileSystem.SetVirtualFile(String(file.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                       uint32_t(bytes.size()));
            m_files.push_back(file);
            AddMaterial(name.c_str(), 1);
        }
        // The entities map over the level.
        Vec3 corners[] = {Vec3(-40.0f, -40.0f, -5.0f), Vec3(40.0f, 40.0f, 10.0f)};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        GAgentsManager.m_entitiesMap.Initialize();
        // What the controllers call on the root table, recorded.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Calls <- [];"
                                      "function AgentEvent(agent, event, id) { ::q_Calls.push([\"AgentEvent\", agent, "
                                      "event, id]); }"
                                      "function CEntitySkinnedMesh_StartDissolve(agent, value) { "
                                      "::q_Calls.push([\"StartDissolve\", agent, value]); }"
                                      "::q_Autodelete <- false;"
                                      "function TestAutodelete(agent, name) { ::q_Calls.push([\"TestAutodelete\", "
                                      "agent, name]); return ::q_Autodelete; }"));
    }

    void TearDown() override
    {
        m_controllers.clear();
        World().DeletePendingEntities();
        CBlendTreeFactory::Shutdown(); // its cached definitions hold script values and skeletons
        GAgentsManager.m_entitiesMap.Shutdown();
        GAgentsManager.m_physicsSystems.Clear();
        GHavokRes.Shutdown();
        for (const std::string& file : m_files)
            GFileSystem.RemoveVirtualFile(String(file.c_str()));
        GWorldHost.Reset();
        CSampleMapScene::TearDown();
        GPhysicsObjectOwner.Reset();
    }

    // The data path of a sample system: its kit file and its mesh.
    static std::string Path(const std::string& name) { return "data\\meshes\\systems\\" + name; }

    // A controller of the agent with the sample system at the position,
    // initialised (with the history pushed first) but not attached.
    CPhysicsSystemController& Make(const std::string& name, const Vec3& position, int agentId = 5,
                                   const std::vector<CPhysicsSystemController::SHistoryEntry>& history = {},
                                   bool createParts = true)
    {
        m_controllers.push_back(std::make_unique<CPhysicsSystemController>(agentId));
        CPhysicsSystemController& controller = *m_controllers.back();
        for (const auto& entry : history)
            controller.HistoryPush(entry.m_objectIndex, entry.m_childIndex);
        const std::string path = Path(name);
        EXPECT_TRUE(controller.InitializePhysicSystem(path.c_str(), path.c_str(), position, Quaternion::Identity(),
                                                      EPL_LevelDynamic, EPL_LevelDynamicLowRes, 1.0f, 2, 0, "", false,
                                                      createParts));
        return controller;
    }
    CPhysicsSystemController& Place(const std::string& name, const Vec3& position, int agentId = 5,
                                    const std::vector<CPhysicsSystemController::SHistoryEntry>& history = {})
    {
        CPhysicsSystemController& controller = Make(name, position, agentId, history);
        controller.OnAttach(&World());
        return controller;
    }
    void Destroy(CPhysicsSystemController& controller)
    {
        for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it)
            if (it->get() == &controller)
            {
                m_controllers.erase(it);
                return;
            }
    }

    // One frame of the world's physics: the agents manager's pre-physics
    // tick, the step, the parts following their bodies, its post-physics
    // tick and the additions.
    void Frame(float dt = Step)
    {
        m_clock.m_delta = dt;
        m_clock.m_time += dt;
        Physics().PreTick(dt);
        GAgentsManager.PrePhysicsTick();
        Physics().Tick();
        Physics().PostTick();
        for (const auto& controller : m_controllers)
            for (uint32_t i = 0; i < controller->GetEntitiesCount(); ++i)
                controller->GetEntity(int(i))->PostPhysicsTick();
        GAgentsManager.PostPhysicsTick();
        Physics().PostTransformTick();
    }
    void Seconds(float seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / Step)); ++i)
            Frame();
    }

    // The object index of a part entity.
    static uint32_t ObjectOf(const CEntityStaticMesh* part)
    {
        return part->GetPhysicsObject()->AsDynamic()->GetObjectIndex();
    }
    // The list-shape key of the mesh shape of child slot slot of a part
    // with c children.
    static int MeshKeyOfSlot(int childCount, int slot) { return childCount + 2 + slot; }

    // Whether the entities map lists the object.
    static bool Listed(const CEntityMapObject* object)
    {
        bool found = false;
        GAgentsManager.m_entitiesMap.VisitObjects(Box(Vec3(-50.0f, -50.0f, -50.0f), Vec3(50.0f, 50.0f, 50.0f)),
                                                  [&](CEntityMapObject* listed) { found = found || listed == object; });
        return found;
    }

    // The recorded root-table calls, each as its text form.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        const CScriptObject list = GSquirrel.m_rootTable.GetSubElement("q_Calls");
        for (int i = 0; i < list.GetSize(); ++i)
        {
            const CScriptObject call = list.GetSubElement(i);
            std::string text;
            for (int j = 0; j < call.GetSize(); ++j)
                text += (j ? " " : "") + std::string(call.GetSubElement(j).GetStringEx().c_str());
            calls.push_back(text);
        }
        return calls;
    }
    static void ClearCalls() { ASSERT_TRUE(GSquirrel.RunCode("::q_Calls.clear();")); }

    CControllerTestClock m_clock;
    std::vector<std::string> m_files;
    std::vector<std::unique_ptr<CPhysicsSystemController>> m_controllers;
};
