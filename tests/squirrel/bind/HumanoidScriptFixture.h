#pragma once
// Fixture of the script tests on the kit writer's humanoid: the skinned
// ragdoll fixture with the script host opened with its root table and the
// humanoid's kit file added; Instance names an entity as scripts reach it.
//
// Threads: the test's thread.

#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/world/SkinnedRagdollTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>

class CHumanoidScriptTest : public SkinnedMeshTest::CSkinnedRagdollTest
{
protected:
    void SetUp() override
    {
        CSkinnedRagdollTest::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        AddKitFile(SkinnedMeshTest::HumanoidPath, "humanoid", "Humanoid");
    }
    void TearDown() override
    {
        CloseScriptHostWithRootTable(m_previousAllocator);
        CSkinnedRagdollTest::TearDown();
    }

    static std::string Instance(const CEntity* entity)
    {
        return "CEntity.GetById(" + std::to_string(entity->GetId()) + ")";
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};
