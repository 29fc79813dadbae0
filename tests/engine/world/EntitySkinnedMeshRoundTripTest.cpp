// The sample humanoid's ragdoll state record in a world that ticks: the
// humanoid cut at an arm (with a stump), at the middle of a leg and again at
// the cut arm's forearm, pinned, with entities held at its bone
// attachments, moved on from its parts by a few ticks, the leg's piece taken
// out of the world, saved, and restored into a fresh entity: the same parts
// and their places, pieces, pins, stump and attachments, the same pose, and
// after a few more ticks the pose the original reached, but for what the
// velocities it had (which the record does not keep) account for. A part
// cut again before the world took its first cut keeps the joint out.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/engine/world/SkinnedRagdollTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
// Attachments of the humanoid's animation skeleton and their bones: the
// left hand (to the forearm piece), the left upper arm (stump), the right
// thigh (the leg's middle piece) and the pelvis (stays).
const struct
{
    const char* name;
    int animationBone;
} Attachments[] = {{"hand_prop", 9}, {"elbow", 7}, {"holster", 17}, {"belt", 1}};

// A body's place and motion: bones of every live piece's instance, then
// the attachment bodies (bone + 100) of each piece's mask, by piece.
struct SBody
{
    hkVector4f position;
    hkQuaternionf rotation;
    hkVector4f linear;
    hkVector4f angular;
    bool keyframed = false;
};
using TBodies = std::map<std::pair<int, int>, SBody>;

SBody Sample(const hkpRigidBody* body)
{
    return {body->getPosition(), body->getRotation(), body->getLinearVelocity(), body->getAngularVelocity(),
            body->getMotionType() == hkpMotion::MOTION_KEYFRAMED};
}

TBodies Bodies(CPhysicsRagdoll& ragdoll)
{
    TBodies bodies;
    const int bones = ragdoll.GetRagdollSkeleton()->m_bones.getSize();
    for (unsigned id = 0; id < ragdoll.GetSubRagdollCount(); ++id)
    {
        const CPhysicsSubRagdoll* piece = ragdoll.GetSubRagdoll(id);
        const hkaRagdollInstance* instance = piece->GetRagdollInstance();
        if (piece->GetType() == CPhysicsSubRagdoll::ST_UNSET || !instance)
            continue;
        for (int bone = 0; bone < bones; ++bone)
        {
            if (const hkpRigidBody* body = instance->getRigidBodyOfBone(bone))
                bodies[{int(id), bone}] = Sample(body);
            const CPhysicsRagdoll::SAttachment* record = ragdoll.GetAttachmentRecord(bone);
            if ((piece->GetAttachmentMask() & CPhysicsRagdoll::BoneBit(bone)) && record && record->m_body)
                bodies[{int(id), 100 + bone}] = Sample(record->m_body);
        }
    }
    return bodies;
}

float Length(const hkVector4f& v) { return std::sqrt(v.lengthSquared3()); }

// The angle between two rotations.
float Angle(const hkQuaternionf& a, const hkQuaternionf& b)
{
    const float dot = std::fabs(a.m_vec(0) * b.m_vec(0) + a.m_vec(1) * b.m_vec(1) + a.m_vec(2) * b.m_vec(2) +
                                a.m_vec(3) * b.m_vec(3));
    return 2.0f * std::acos(std::fmin(1.0f, dot));
}

// Every body of actual within the distance and angle of expected's; with
// elapsed time, the velocities expected had add to the allowance.
void ExpectSamePlaces(const TBodies& actual, const TBodies& expected, float distance, float angle, float elapsed)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [key, want] : expected)
    {
        SCOPED_TRACE(testing::Message() << "piece " << key.first << " bone " << key.second);
        const auto found = actual.find(key);
        ASSERT_NE(found, actual.end());
        const SBody& got = found->second;
        EXPECT_LE(Distance(got.position, want.position), distance + Length(want.linear) * elapsed);
        EXPECT_LE(Angle(got.rotation, want.rotation), angle + Length(want.angular) * elapsed);
        EXPECT_EQ(got.keyframed, want.keyframed);
    }
}

// Per live piece: type, bones, attachments, pinned bone, in the world.
std::vector<std::string> Pieces(CPhysicsRagdoll& ragdoll)
{
    std::vector<std::string> pieces;
    for (unsigned id = 0; id < ragdoll.GetSubRagdollCount(); ++id)
    {
        const CPhysicsSubRagdoll* piece = ragdoll.GetSubRagdoll(id);
        if (piece->GetType() == CPhysicsSubRagdoll::ST_UNSET)
            continue;
        pieces.push_back("piece " + std::to_string(id) + " type " + std::to_string(int(piece->GetType())) + " bones " +
                         std::to_string(CPhysicsRagdoll::GetBonesMask(piece->GetRagdollInstance())) + " attachments " +
                         std::to_string(piece->GetAttachmentMask()) + " pinned " +
                         std::to_string(piece->GetPinnedBone()) + " in the world " +
                         std::to_string(piece->IsAttachedToPhysicsWorld()));
    }
    pieces.push_back("stumps " + std::to_string(ragdoll.GetAttachments()) + " split off " +
                     std::to_string(ragdoll.GetSplitOffBones()));
    return pieces;
}

// The bones whose own joint (the complete instance's) is in the physics
// world or queued for it.
std::vector<int> JointsInWorld(CPhysicsRagdoll& ragdoll)
{
    std::vector<int> bones;
    const hkaRagdollInstance* complete = ragdoll.GetCompleteInstance();
    for (int bone = 0; bone < complete->getNumBones(); ++bone)
    {
        const int joint = CPhysicsRagdoll::JointIndexOfBone(complete, bone);
        if (joint >= 0 && GPhysicsWorld->IsAddedToWorld(complete->getConstraintArray()[joint]))
            bones.push_back(bone);
    }
    return bones;
}

// The entity's parts, depth first: their records and pieces.
std::string Parts(const CEntitySkinnedMesh& mesh)
{
    std::string text = "(piece " + std::to_string(mesh.GetSubRagdollId()) + (mesh.IsAttached() ? " in" : " out");
    for (const CEntitySkinnedMesh::CPart& part : mesh.GetParts())
        text += " [type " + std::to_string(part.m_type) + " bone " + std::to_string(part.m_bone) + " second " +
                std::to_string(part.m_secondValue) + " attached " + std::to_string(part.m_attached) + " " +
                Parts(*part.m_entity) + "]";
    return text + ")";
}

// The world matrices of mesh and its parts in the world, by piece.
std::map<int, Matrix> Places(const CEntitySkinnedMesh& mesh)
{
    std::map<int, Matrix> places;
    if (mesh.m_transformId != -1)
    {
        GTransformManager->UpdateResursive(mesh.m_transformId);
        places[mesh.GetSubRagdollId()] = GTransformManager->GetWorldMatrix(mesh.m_transformId);
    }
    for (const CEntitySkinnedMesh::CPart& part : mesh.GetParts())
        places.merge(Places(*part.m_entity));
    return places;
}

void ExpectSameMatrices(const std::map<int, Matrix>& actual, const std::map<int, Matrix>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [piece, want] : expected)
    {
        ASSERT_EQ(actual.count(piece), 1u) << "piece " << piece;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(actual.at(piece)(row, column), want(row, column), 1e-4f)
                    << "piece " << piece << " row " << row << " column " << column;
    }
}

// The piece of the entity among mesh and its parts whose skeleton holds the
// attachment transform; -1 for none.
int PieceOfAttachmentTransform(const CEntitySkinnedMesh& mesh, int transform)
{
    const CAnimAnimatedSkeleton* skeleton = mesh.GetSkeleton();
    for (unsigned index = 0; transform != -1 && index < skeleton->GetAttachmentCount(); ++index)
        if (skeleton->GetAttachment(index)->GetTransformId() == transform)
            return mesh.GetSubRagdollId();
    for (const CEntitySkinnedMesh::CPart& part : mesh.GetParts())
        if (const int piece = PieceOfAttachmentTransform(*part.m_entity, transform); piece != -1)
            return piece;
    return -1;
}

// The name of the bone's own attachment.
String BoneName(const CEntitySkinnedMesh& mesh, int bone)
{
    return mesh.GetSkeleton()->GetAttachment(unsigned(bone))->GetName();
}

class EntitySkinnedMeshRoundTrip : public CSkinnedRagdollTest
{
protected:
    void SetUp() override
    {
        CSkinnedRagdollTest::SetUp();
        m_previousAllocator = OpenScriptHost();
        AddKitFile(HumanoidPath, "humanoid", "Humanoid");
    }
    void TearDown() override
    {
        for (const auto& [mesh, held] : m_held)
            for (CEntity* entity : held)
            {
                // Those held on a piece that left the world left with it.
                if (entity->IsAttached())
                    entity->Detach(World());
                World()->DestroyEntity(entity);
            }
        DestroyWorld();
        CloseScriptHost(m_previousAllocator);
        CSkinnedRagdollTest::TearDown();
    }

    // The humanoid at the place given, its ragdoll free, with the
    // attachments and an entity held at each.
    CSkinnedProbe* Humanoid(const Vec3& position, const Quaternion& rotation)
    {
        CSkinnedProbe* mesh = Make(HumanoidPath, position, rotation);
        for (const auto& attachment : Attachments)
        {
            // The bone's own attachment.
            const CAnimAttachment* made = mesh->GetSkeleton()->GetAttachment(unsigned(attachment.animationBone));
            EXPECT_NE(made->GetTransformId(), -1);
            CEntity* held = CEntity::CreateDummyEntity();
            held->Attach(World());
            GTransformManager->SetParent(held->m_transformId, made->GetTransformId());
            m_held[mesh].push_back(held);
        }
        mesh->EnableRagdoll();
        return mesh;
    }

    // For each attachment: the pieces of the entities whose attachment the
    // name answers and whose attachment holds the entity held there.
    std::vector<std::string> AttachmentOwners(CSkinnedProbe* mesh)
    {
        std::vector<std::string> owners;
        for (size_t i = 0; i < std::size(Attachments); ++i)
        {
            const int answered = PieceOfAttachmentTransform(
                *mesh, mesh->GetAttachmentTransformId(BoneName(*mesh, Attachments[i].animationBone)));
            // An entity held on a piece that left the world left with it.
            const int held = m_held[mesh][i]->m_transformId;
            const int holder = held == -1 ? -1 : PieceOfAttachmentTransform(*mesh, GTransformManager->GetParent(held));
            owners.push_back(std::string(Attachments[i].name) + " answered by " + std::to_string(answered) +
                             ", held by " + std::to_string(holder));
        }
        return owners;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::map<CSkinnedProbe*, std::vector<CEntity*>> m_held;
};

TEST_F(EntitySkinnedMeshRoundTrip, TheHumanoidCutPinnedAndMovedComesBackInAFreshEntityAndMovesOnAlike)
{
    constexpr int Before = 20; // ticks before the save
    constexpr int After = 3;   // ticks compared after it
    CSkinnedProbe* original = Humanoid(Vec3(1.0f, 2.0f, 0.0f), Quaternion(0.9659258f, 0.0f, 0.0f, 0.258819f));
    CPhysicsRagdoll* ragdoll = original->GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);

    // The hand's pin goes with the arm, and on to its forearm.
    original->PinRagdollBone(LHand, true);
    ASSERT_EQ(original->SplitRagdollAtBone(LUpperArm, 1), 1);
    ASSERT_EQ(original->SplitRagdollAtMiddle(RThigh, RCalf), 2);
    CEntitySkinnedMesh* arm = original->GetParts()[0].m_entity;
    ASSERT_EQ(arm->SplitRagdollAtBone(LForearm, 0), 3);
    // The humanoid moves on, its parts stay: the record places them.
    const Vec3 movedTo(-1.0f, 0.5f, 0.25f);
    const Quaternion turnedTo(0.8660254f, 0.0f, 0.0f, -0.5f);
    original->SetLocalTransform(movedTo, turnedTo);
    original->PinRagdollBone(Spine, true);
    EXPECT_EQ(ragdoll->GetSubRagdoll(3)->GetPinnedBone(), LHand);
    EXPECT_EQ(ragdoll->GetSubRagdoll(1)->GetPinnedBone(), -1);
    Tick(Before);
    // The leg's middle piece leaves the world and stays where it was.
    CEntitySkinnedMesh* thigh = original->GetParts()[1].m_entity;
    ASSERT_TRUE(original->DetachDisjoinedPart(thigh->GetId()));
    // The cuts' joints (the arm's, the forearm's and the leg's two around the
    // middle piece) stay out of the world.
    const std::vector<int> joints = JointsInWorld(*ragdoll);
    EXPECT_EQ(joints, (std::vector<int>{Spine, Head, LHand, RUpperArm, RForearm, RHand, LThigh, LCalf, LFoot, RFoot}));

    const CScriptObject saved = original->SerializeRagdollState();
    const TBodies savedBodies = Bodies(*ragdoll);
    const std::vector<std::string> pieces = Pieces(*ragdoll);
    const std::string parts = Parts(*original);
    const std::vector<std::string> owners = AttachmentOwners(original);
    const std::map<int, Matrix> places = Places(*original);
    EXPECT_EQ(places.count(2), 0u) << "the leg's piece is out of the world";
    // The upper arm's attachment is answered by the stump; the leg's piece,
    // out of the world, has no attachment transforms.
    EXPECT_EQ(owners,
              (std::vector<std::string>{"hand_prop answered by 3, held by 3", "elbow answered by 0, held by 1",
                                        "holster answered by -1, held by -1", "belt answered by 0, held by 0"}));
    // The free upper arm fell, the pinned hand and spine stayed.
    EXPECT_LT(savedBodies.at({1, LUpperArm}).linear(2), -1.0f);
    EXPECT_EQ(Length(savedBodies.at({3, LHand}).linear), 0.0f);
    EXPECT_EQ(Length(savedBodies.at({0, Spine}).linear), 0.0f);
    Tick(After);
    const TBodies movedOn = Bodies(*ragdoll);
    original->Detach(World());

    CSkinnedProbe* fresh = Humanoid(movedTo, turnedTo);
    ASSERT_TRUE(fresh->DeserializeRagdollState(saved));
    CPhysicsRagdoll* restored = fresh->GetRagdoll();
    EXPECT_EQ(Pieces(*restored), pieces);
    EXPECT_EQ(Parts(*fresh), parts);
    EXPECT_EQ(AttachmentOwners(fresh), owners);
    ExpectSameMatrices(Places(*fresh), places);
    {
        SCOPED_TRACE("restored");
        ExpectSamePlaces(Bodies(*restored), savedBodies, 1e-3f, 1e-3f, 0.0f);
    }
    Tick(After);
    EXPECT_EQ(JointsInWorld(*restored), joints);
    {
        SCOPED_TRACE("moved on");
        ExpectSamePlaces(Bodies(*restored), movedOn, 0.01f, 0.02f, After * Step);
    }
    EXPECT_EQ(Pieces(*restored), pieces) << "nothing came apart or together";
    const TBodies restoredOn = Bodies(*restored);
    for (const auto& pinned : {std::pair{0, Spine}, std::pair{3, LHand}})
        EXPECT_LE(Distance(restoredOn.at(pinned).position, savedBodies.at(pinned).position), 1e-4f)
            << "pinned bone " << pinned.second;
}

// A part is cut again in the frame of its own cut, before the world adds
// what was queued: the second cut's joint stays out of the world, and the
// part's bodies are not queued a second time.
TEST_F(EntitySkinnedMeshRoundTrip, APartCutAgainAtOnceKeepsTheSecondCutsJointOutOfTheWorld)
{
    for (const bool ticked : {false, true})
    {
        SCOPED_TRACE(ticked ? "in the world" : "just attached");
        CSkinnedProbe* mesh = Make(HumanoidPath);
        mesh->EnableRagdoll();
        if (ticked)
            Tick(1);
        CPhysicsRagdoll* ragdoll = mesh->GetRagdoll();
        ASSERT_NE(mesh->SplitRagdollAtBone(LUpperArm, 0), CEntitySkinnedMesh::NoSubRagdoll);
        ASSERT_NE(mesh->GetParts()[0].m_entity->SplitRagdollAtBone(LForearm, 0), CEntitySkinnedMesh::NoSubRagdoll);
        Tick(1);
        const std::vector<int> joints = JointsInWorld(*ragdoll);
        EXPECT_EQ(std::count(joints.begin(), joints.end(), LUpperArm), 0);
        EXPECT_EQ(std::count(joints.begin(), joints.end(), LForearm), 0);
        EXPECT_EQ(std::count(joints.begin(), joints.end(), LHand), 1);
        mesh->Detach(World());
    }
}
} // namespace
