// The entities manager's bones and ragdolls on the kit writer's humanoid as
// scripts see them: masses of one bone and of the whole ragdoll, the
// disabled-bones mask, roll axes, names and indices, indices outside the
// mesh, the skeleton's debug lines, and a skinned mesh whose skeleton has
// too many bones.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/squirrel/bind/HumanoidScriptFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
using EntitiesManagerBonesTest = CHumanoidScriptTest;

TEST_F(EntitiesManagerBonesTest, MassOfABoneOfTheRagdollAndOfTheWholeRagdoll)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    const CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    float total = 0.0f;
    for (int bone = 0; bone <= RFoot; ++bone)
        total += ragdoll->GetBoneMass(bone);
    ASSERT_GT(total, 0.0f);
    const std::string id = std::to_string(mesh->GetId());
    const struct
    {
        std::string id;
        int bone;
        float mass;
    } cases[] = {
        {id, -1, total},       {id, Spine, ragdoll->GetBoneMass(Spine)}, {id, RFoot + 1, -1.0f}, {"0", -1, -1.0f},
        {"100000", -1, -1.0f},
    };
    for (const auto& row : cases)
        EXPECT_NEAR(ScriptValue("CEntity.GetMass(" + row.id + ", " + std::to_string(row.bone) + ")").GetFloat(),
                    row.mass, 1e-4f)
            << row.id << " bone " << row.bone;
}

TEST_F(EntitiesManagerBonesTest, DisabledBonesAreReadModulo32AndNeverForANegativeBone)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    // Bits 1 and 31.
    mesh->GetRagdoll()->SetDisabledBones(0x80000002u);
    const struct
    {
        int bone;
        bool disabled;
    } cases[] = {{1, true}, {33, true}, {2, false}, {31, true}, {-1, false}, {-31, false}};
    for (const auto& row : cases)
        EXPECT_EQ(
            ScriptValue("CEntitySkinnedMesh.IsBoneDisabled(" + Instance(mesh) + ", " + std::to_string(row.bone) + ")")
                .GetBool(),
            row.disabled)
            << row.bone;
}

TEST_F(EntitiesManagerBonesTest, RollAxisIsTheFirstLetterOfTheText)
{
    const struct
    {
        const char* text;
        int axis;
    } cases[] = {{"y", 2}, {"yaw", 2}, {"x", 1}, {"z", 3}, {"", 0}, {"Y", 0}, {"q", 0}, {nullptr, 0}};
    for (const auto& row : cases)
        EXPECT_EQ(SquirrelBind::CEntitiesManager::RollAxis(row.text), row.axis) << (row.text ? row.text : "null");
}

TEST_F(EntitiesManagerBonesTest, NamesIndicesAndIndicesOutsideTheMesh)
{
    CSkinnedProbe* mesh = Make(HumanoidPath, Vec3(1.0f, 2.0f, 3.0f));
    const std::string m = Instance(mesh);
    EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRagdollNumBones(" + m + ")").GetInt(), RFoot + 1);
    EXPECT_GT(ScriptValue("CEntitySkinnedMesh.GetSkeletonNumBones(" + m + ")").GetInt(), 0);
    const std::string spineName = ScriptValue("CEntitySkinnedMesh.GetBoneNameById(" + m + ", 1)").GetStringEx().c_str();
    ASSERT_FALSE(spineName.empty());
    EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetBoneByName(" + m + ", \"" + spineName + "\")").GetInt(), Spine);
    EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRagdollIdByBoneId(" + m + ", 1)").GetInt(), mesh->GetSubRagdollId());
    EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRootBone(" + m + ", 1)").GetInt(),
              mesh->GetRagdoll()->GetRootBone(Spine));

    // Bones outside the ragdoll (or the skeleton) give the failure values.
    for (const std::string bone : {"-1", "15", "1000"})
    {
        SCOPED_TRACE(bone);
        EXPECT_EQ(std::string(
                      ScriptValue("CEntitySkinnedMesh.GetBoneNameById(" + m + ", " + bone + ")").GetStringEx().c_str()),
                  "");
        EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRootBone(" + m + ", " + bone + ")").GetInt(), -1);
        EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRagdollIdByBoneId(" + m + ", " + bone + ")").GetInt(), 255);
        EXPECT_FALSE(ScriptValue("CEntity.PinBone(" + m + ", true, " + bone + ", 0, 0, 0)").GetBool());
        // The entity's own place.
        const CScriptObject at = ScriptValue("CEntity.GetPosition4Bone(" + m + ", " + bone + ")");
        EXPECT_NEAR(at.GetSubElement("X").GetFloat(), 1.0f, 1e-4f);
        EXPECT_NEAR(at.GetSubElement("Z").GetFloat(), 3.0f, 1e-4f);
    }
    for (const std::string bone : {"-1", "100000"})
        EXPECT_EQ(ScriptValue("CEntitySkinnedMesh.GetRagdollBoneForAnimBone(" + m + ", " + bone + ")").GetInt(), -1)
            << bone;
}

TEST_F(EntitiesManagerBonesTest, SkeletonLinesJoinEachEnabledBoneToItsParent)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
    int withParent = 0;
    for (int bone = 0; bone <= RFoot; ++bone)
        withParent += ragdoll->GetParentBone(bone) != -1;
    EXPECT_EQ(int(SquirrelBind::CEntitiesManager::SkeletonLines(mesh).Count()), withParent);
    // A disabled foot takes its own line away.
    ragdoll->SetDisabledBones(1u << RFoot);
    EXPECT_EQ(int(SquirrelBind::CEntitiesManager::SkeletonLines(mesh).Count()), withParent - 1);
    EXPECT_EQ(SquirrelBind::CEntitiesManager::SkeletonLines(nullptr).Count(), 0u);
}

TEST_F(EntitiesManagerBonesTest, ASkinnedMeshOfTooManyBonesWrapsNullAndDeleteIgnoresIt)
{
    // A skeleton resource one bone over the limit: the skeleton and an
    // animation container holding it.
    std::vector<KitWriter::SBone> bones;
    for (int i = 0; i < 115; ++i)
        bones.push_back({"bone" + std::to_string(i), i - 1, {0.0f, 0.0f, i ? 1.0f : 0.0f}});
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton("Bones115", bones);
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(skeleton);
    hkRootLevelContainer root;
    root.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("Bones115", skeleton, hkaSkeleton::staticClass()));
    root.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(root);
    container->removeReference();
    skeleton->removeReference();
    AddFile("data\\tests\\bones115.hkt", std::string(bytes.begin(), bytes.end()));

    const uint32_t tableSize = World()->GetEntityTableSize();
    ASSERT_TRUE(
        GSquirrel.RunCode("m <- CEntitySkinnedMesh.CreateMesh(\"data\\\\tests\\\\bones115\", \"\", \"\", \"\");"));
    EXPECT_TRUE(ScriptValue("CEntitySkinnedMesh.IsNull(m)").GetBool());
    EXPECT_TRUE(GSquirrel.RunCode("CEntity.Delete(m);"));
    const std::vector<std::string> errors = m_recorder.Texts(LOG_ERROR);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Too many (115/114) bones in 'data\\tests\\bones115'.\n"), 1);
    // Nothing attached; the refused entity goes with the tick.
    World()->DeletePendingEntities();
    for (uint32_t id = tableSize; id < World()->GetEntityTableSize(); ++id)
        EXPECT_EQ(World()->GetEntity(int(id)), nullptr) << id;
}

TEST_F(EntitiesManagerBonesTest, TheBodyAtThePointScoresZeroAgainstBodiesBehindTheDirection)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    const hkVector4f head = mesh->GetRagdoll()->GetRigidBodyForRagdollBone(Head)->getPosition();
    const hkVector4f pelvis = mesh->GetRagdoll()->GetRigidBodyForRagdollBone(Pelvis)->getPosition();
    const std::string m = Instance(mesh);
    const auto nearest = [&](const hkVector4f& from, float dirZ)
    {
        return ScriptValue("CEntity.GetBonePositionWithMinDeviation(" + m + ", " + std::to_string(from(0)) + ", " +
                           std::to_string(from(1)) + ", " + std::to_string(from(2)) + ", 0, 0, " +
                           std::to_string(dirZ) + ")");
    };
    // From the head upwards every other body lies below: the head's own 0
    // wins.
    const CScriptObject up = nearest(head, 1.0f);
    EXPECT_NEAR(up.GetSubElement("Z").GetFloat(), head(2), 1e-4f);
    // From the pelvis upwards a body above it wins.
    EXPECT_GT(nearest(pelvis, 1.0f).GetSubElement("Z").GetFloat(), pelvis(2) + 1e-3f);
    EXPECT_EQ(
        ScriptValue("CEntity.GetBonePositionWithMinDeviation(null, 0, 0, 0, 0, 0, 1)").GetSubElement("Z").GetFloat(),
        0.0f);
}

TEST_F(EntitiesManagerBonesTest, PinsAndConstraintsAnswerWhatTheRagdollDid)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    const std::string m = Instance(mesh);
    // Pinned, then given its velocity; unpinning a bone that is not pinned
    // is refused.
    EXPECT_TRUE(ScriptValue("CEntity.PinBone(" + m + ", true, " + std::to_string(Spine) + ", 1, 0, 0)").GetBool());
    EXPECT_EQ(mesh->GetRagdoll()->GetSubRagdoll(mesh->GetSubRagdollId())->GetPinnedBone(), Spine);
    EXPECT_FALSE(ScriptValue("CEntity.PinBone(" + m + ", false, " + std::to_string(Head) + ", 0, 0, 0)").GetBool());
    // A constraint to an entity without a static physics object is refused
    // by the ragdoll, and the script hears false.
    CEntity* dummy = CEntity::CreateDummyEntity();
    dummy->Attach(World());
    for (const std::string& other : {Instance(dummy), std::string("null")})
        EXPECT_FALSE(ScriptValue("CEntity.CreateConstrain(" + m + ", 1, " + other + ", 0, 0, 1, 0, 0, 1, 0)").GetBool())
            << other;
    dummy->Detach(World());
    World()->DestroyEntity(dummy);
}
} // namespace

// The skinned mesh class's own rows on a humanoid, reached through the
// entity's plain CEntity instance converted by AsSkinnedMesh.
TEST_F(EntitiesManagerBonesTest, SkinnedMeshRowsReachTheHumanoid)
{
    CSkinnedProbe* mesh = Make(HumanoidPath, Vec3(1.0f, 2.0f, 3.0f));
    const std::string skinned = Instance(mesh) + ".AsSkinnedMesh()";
    EXPECT_EQ(ScriptValue(skinned + ".GetNumBones()").GetInt(), mesh->GetNumBones());
    EXPECT_TRUE(ScriptValue(skinned + ".GetSkeleton() instanceof CAnimAnimatedSkeleton").GetBool());
    EXPECT_EQ(ScriptValue(skinned + ".GetSkeleton()").GetInstanceUP(SqPlus::ClassType<CAnimAnimatedSkeleton>::Get()),
              mesh->GetSkeleton());
    // The centre of mass is the mesh's own (its ragdoll's), through either
    // class.
    const Vec3 centre = mesh->GetCenterOfMass();
    for (const std::string& entity : {skinned, Instance(mesh)})
        EXPECT_NEAR(ScriptValue(entity + ".GetCenterOfMass().Z").GetFloat(), centre.z, 1e-4f) << entity;
    // An updater for the live mesh is made and dropped.
    const int updater =
        ScriptValue("CEntitySkinnedMesh.MaterialParamUpdaterCreateSimple(" + skinned + ", 0, false, true)").GetInt();
    ASSERT_GE(updater, 0);
    EXPECT_TRUE(
        GSquirrel.RunCode(("CEntitySkinnedMesh.MaterialParamUpdaterDrop(" + std::to_string(updater) + ");").c_str()));
    // Another skinned mesh argument that is null merges nothing.
    EXPECT_TRUE(GSquirrel.RunCode((skinned + ".MergeRagdolls(CEntity.Null(), \"Spine\", 0);").c_str()));
}

// A skeleton instance and a node made on it, kept past their mesh: the
// rows refuse them, IsNull is true, and as arguments they arrive as null.
TEST_F(EntitiesManagerBonesTest, AKeptSkeletonAndItsNodesReadAsNullOnceTheirMeshIsGone)
{
    ASSERT_TRUE(GSquirrel.RunCode("::mesh <- CEntitySkinnedMesh.CreateMesh(\"data\\\\tests\\\\humanoid\", \"\", "
                                  "\"\", \"\"); ::skeleton <- ::mesh.GetSkeleton();"
                                  "::blend <- CAnimNode.CreateAnimNodeBlend(::skeleton);"));
    EXPECT_FALSE(ScriptValue("CAnimAnimatedSkeleton.IsNull(::skeleton) || CAnimNode.IsNull(::blend)").GetBool());
    EXPECT_EQ(ScriptValue("::skeleton.GetFloatTrackIndex(\"t_none\")").GetInt(), -1);
    ASSERT_TRUE(GSquirrel.RunCode("CEntity.Delete(::mesh);"));
    World()->DeletePendingEntities();

    EXPECT_TRUE(ScriptValue("CAnimAnimatedSkeleton.IsNull(::skeleton) && CAnimNode.IsNull(::blend)").GetBool());
    for (const char* call : {"::skeleton.GetFloatTrackIndex(\"t_none\");", "::skeleton.SetBlendTreeActive(true);",
                             "::blend.GetWeight();", "::blend.GetChildrenCount();"})
        EXPECT_STREQ(
            ScriptValue(std::string("(function() { try { ") + call + " } catch (e) { return e; } return \"\"; })()")
                .GetString(),
            "Invalid Instance Type")
            << call;
    EXPECT_TRUE(ScriptValue("CAnimNode.IsNull(CAnimNode.CreateAnimNodeBlend(::skeleton))").GetBool());
    EXPECT_FLOAT_EQ(ScriptValue("CAnimNode.GetPosition(::blend)").GetFloat(), 0.0f);
}
