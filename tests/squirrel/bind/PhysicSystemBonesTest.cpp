// Collision reports set on a ragdoll from script (the kit writer's
// humanoid): only bones heavier than 2.5 take them; a mesh from a chunk's
// attachment needs a chunk of the mesh.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "platform/havok/KitBody.h"
#include "squirrel/bind/PhysicSystemHelper.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/squirrel/bind/HumanoidScriptFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
class PhysicSystemBonesTest : public CHumanoidScriptTest
{
protected:
    void SetUp() override
    {
        CHumanoidScriptTest::SetUp();
        SquirrelBind::CPhysicSystemHelper::Register();
    }
};

TEST_F(PhysicSystemBonesTest, OnlyBonesHeavierThanTwoAndAHalfReport)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    const struct
    {
        int bone;
        float mass;
        bool reports;
    } bones[] = {{Pelvis, 2.0f, false}, {Spine, 2.5f, false}, {Head, 3.0f, true}};
    for (int bone = Pelvis; bone <= RFoot; ++bone)
        ragdoll->GetRigidBodyForRagdollBone(bone)->setMass(1.0f);
    for (const auto& row : bones)
        ragdoll->GetRigidBodyForRagdollBone(row.bone)->setMass(row.mass);

    ASSERT_TRUE(ScriptValue("CPhysicsSystemController.SetCollisionInfo(CEntity.GetById(" +
                            std::to_string(mesh->GetId()) + "), 7, 0.25, 1.5)")
                    .GetBool());
    for (const auto& row : bones)
    {
        SCOPED_TRACE(row.mass);
        const CPhysicsEntityInfo* info = ragdoll->GetEntityInfoForBone(row.bone);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_collisionReportMask == 7u, row.reports);
        EXPECT_EQ(info->m_minImpactSpeed == 1.5f, row.reports);
    }
}
TEST_F(PhysicSystemBonesTest, AChunkOutsideTheMeshMakesNoMeshAndNoMessage)
{
    // The probe's skeleton and ragdoll come without render chunks.
    CSkinnedProbe* mesh = Make(HumanoidPath);
    ASSERT_EQ(mesh->GetChunkCount(), 0u);
    const std::string create = "CPhysicsSystemController.CreatePhysicMeshFromAttachment(CPhysicsSystemController(500), "
                               "CEntity.GetById(" +
                               std::to_string(mesh->GetId()) + "), ";
    CWarningLog log(LOG_ERROR);
    for (const char* chunk : {"0", "5"})
    {
        SCOPED_TRACE(chunk);
        EXPECT_TRUE(ScriptValue(create + chunk + ", false).IsNull()").GetBool());
    }
    EXPECT_TRUE(log.m_lines.empty());
}

// A chunk of the mesh whose name no attachment of the skeleton carries (the
// humanoid has none called "body"): no mesh, and the error names it.
TEST_F(PhysicSystemBonesTest, AChunkWithoutItsAttachmentIsLoggedAndMakesNoMesh)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    CSkinnedResource resource; // the chunks body, head and cape
    mesh->Show(&resource);
    // A skinned mesh counts one chunk while it shows any.
    ASSERT_EQ(mesh->GetChunkCount(), 1u);
    CWarningLog log(LOG_ERROR);
    EXPECT_TRUE(ScriptValue("CPhysicsSystemController.CreatePhysicMeshFromAttachment(CPhysicsSystemController(500), "
                            "CEntity.GetById(" +
                            std::to_string(mesh->GetId()) + "), 0, false).IsNull()")
                    .GetBool());
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"ERROR! attachment not found: body\n"});
    mesh->Forget();
}
} // namespace
