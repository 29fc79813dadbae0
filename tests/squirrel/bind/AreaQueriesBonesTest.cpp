// An explosion beside one bone of the kit writer's humanoid, entered in the
// entities map as a bone map object: the bone's body, not the mesh's centre
// of mass, is where it is pushed from and how far it is.
#include "engine/movement/AgentsManager.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/SkinnedBoneMapObject.h"
#include "platform/havok/KitBody.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/squirrel/bind/HumanoidScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinnedMeshTest;

namespace
{
class AreaQueriesBonesTest : public CHumanoidScriptTest
{
protected:
    void SetUp() override
    {
        CHumanoidScriptTest::SetUp();
        Vec3 corners[] = {Vec3(-20.0f, -20.0f, -5.0f), Vec3(20.0f, 20.0f, 5.0f)};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        GAgentsManager.m_entitiesMap.Initialize();
    }
    void TearDown() override
    {
        GAgentsManager.m_entitiesMap.Shutdown();
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(nullptr, 0, nullptr, 0);
        GPathfindManager.GetNavmesh()->GetNavmesh().ClearNavmesh();
        CHumanoidScriptTest::TearDown();
    }
};

TEST_F(AreaQueriesBonesTest, ABoneIsPushedFromItsBody)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    mesh->SetAgent(40);
    Tick(1);
    const Vec3 head = HavokVectorToVec3(mesh->GetRagdoll()->GetRigidBodyForRagdollBone(Head)->getPosition());
    CSkinnedBoneMapObject bone(mesh, Head);
    bone.Register();
    ASSERT_TRUE(
        GSquirrel.RunCode("::log <- \"\";"
                          "function QDamageInfo(amount, second, first, extra) { return { amount = amount }; }\n"
                          "class Part { function ApplyDamage(d, f) {"
                          "  local v = f.GetForce(); ::log += format(\"%d %.2f %.2f %.2f %.2f|\", "
                          "f.GetBoneHit(), d.amount, v.X, v.Y, v.Z);"
                          "} }\n"
                          "::part <- Part();"
                          "QSystem.RegisterWorld({ function GetById(id) { return id == 40 ? ::part : null; } });"));
    // 1 m beside the head along +x: the push points straight back along -x.
    const std::string at =
        std::to_string(head.x + 1.0f) + ", " + std::to_string(head.y) + ", " + std::to_string(head.z);
    ASSERT_TRUE(
        GSquirrel.RunCode(("QPhysic.DoExplosion(" + at + ", 100, 4, 10, 7, null, null, 0, [], null, 0);").c_str()));
    EXPECT_EQ(std::string(ScriptValue("::log").GetText().c_str()), "2 75.00 -7.50 0.00 0.00|");
    bone.Unregister();
}
} // namespace
