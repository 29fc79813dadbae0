// Links and chains on the humanoid ragdoll. A three-bone child (pelvis,
// spine, head) hangs by its pelvis on the humanoid's pelvis: it moves with
// it, joins its system or keeps its filters by the merge type, and comes
// back on its own root, where the parent's bone was, when the link breaks.
// A chain along an arm joins the world with its piece and leaves the arm's
// joints with their limits only; the four refusals log and change nothing;
// a cut through the chain undoes it and gives the joints their powered
// form back. A bone pinned to a static mesh gets a hinge whose range ends
// at 0, so it turns to one side only.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Adds views of the filters, the piece's joints and the log to the humanoid fixture. The tests
// take them before an operation and compare afterwards, which is how they show what changed and
// what stayed.
class PhysicsRagdollLinksTest : public CHumanoidRagdollTest
{
protected:
    // Lists the filter words in body order. Comparing whole lists catches a changed filter on a
    // body that a test doesn't name.
    std::vector<uint32_t> Words(const hkaRagdollInstance* instance) const
    {
        std::vector<uint32_t> words;
        for (const hkpRigidBody* body : instance->getRigidBodyArray())
            words.push_back(body->getCollisionFilterInfo());
        return words;
    }

    // The joint piece 0 simulates for the bone.
    hkpConstraintInstance* PieceJoint(int bone)
    {
        const hkaRagdollInstance* instance = Piece(0).GetRagdollInstance();
        // Joint i connects body i + 1 to its parent, so body 0, the root, has no joint, and a bone
        // without a body maps to a negative index; both give null. This is the joint in use now,
        // which differs from GetConstraintForBone while a chain has replaced it with a copy.
        const int body = instance->getBoneToRigidBodyMap()[bone];
        return body >= 1 ? instance->getConstraintArray()[body - 1] : nullptr;
    }
    // Whether the log holds a message starting with the text.
    bool Logged(const std::string& start) const
    {
        for (const std::string& text : m_recorder.Texts())
        {
            // Compares the beginning only, so an expected text may stop before a part that varies,
            // such as the ragdoll's path.
            if (text.compare(0, start.size(), start) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(PhysicsRagdollLinksTest, ALinkedChildJoinsOrKeepsTheFiltersByItsMergeType)
{
    for (int merge : {RMT_SYSTEM_EXPAND, RMT_SYSTEMS_ATTACHED})
    {
        SCOPED_TRACE(merge);
        Remake();
        CPhysicsRagdoll& child = MakeChild();
        hkaRagdollInstance* instance = child.GetSubRagdoll(0)->GetRagdollInstance();
        // Fetched before the link, because afterwards bone 0 of the instance leads to the parent's
        // pelvis.
        hkpRigidBody* ownRoot = instance->getRigidBodyOfBone(0);
        hkpRigidBody* pelvis = Body(Pelvis);
        const std::vector<uint32_t> parentWords = Words(Piece(0).GetRagdollInstance());
        const std::vector<uint32_t> childWords = Words(instance);

        ASSERT_TRUE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, "pelvis", merge));
        m_world.PostTransformTick();
        EXPECT_EQ(child.GetLinkType(), uint32_t(merge));
        EXPECT_EQ(child.GetParentRagdoll(), m_ragdoll.get());
        EXPECT_EQ(child.GetLinkBone(), Pelvis);
        ASSERT_EQ(m_ragdoll->GetLinkedRagdolls().Count(), 1u);
        // The parent's bone body stands for the child's root.
        EXPECT_EQ(instance->getRigidBodyOfBone(0), pelvis);
        EXPECT_EQ(child.GetRigidBodyForRagdollBone(0), pelvis);
        // The child's own root waits outside the world while the parent's body takes its place.
        EXPECT_EQ(ownRoot->getWorld(), nullptr);
        const hkpConstraintInstance* spineJoint = child.GetConstraintForBone(1);
        // Entity B is the parent side of a joint, so the spine now hangs on the humanoid's pelvis
        // itself and no extra constraint is looked for.
        EXPECT_EQ(spineJoint->getEntityB(), pelvis);
        EXPECT_TRUE(m_world.IsAddedToWorld(const_cast<hkpConstraintInstance*>(spineJoint)));
        if (merge == RMT_SYSTEMS_ATTACHED)
        {
            EXPECT_EQ(Words(Piece(0).GetRagdollInstance()), parentWords);
            // Slot 0 now holds the parent's pelvis and shows its filter word; the child's other
            // bodies must have kept theirs.
            std::vector<uint32_t> expected = childWords;
            expected[0] = pelvis->getCollisionFilterInfo();
            EXPECT_EQ(Words(instance), expected);
        }
        else
        {
            // Expanding moves the child's bodies into the parent's system group, so within it the
            // subsystem numbers decide which neighbours skip each other.
            for (const hkpRigidBody* body : instance->getRigidBodyArray())
                EXPECT_EQ(Group(body), Group(pelvis));
            // The spine skips the parent's pelvis, nothing else.
            EXPECT_EQ(DontCollideWith(instance->getRigidBodyOfBone(1)), SubSystem(pelvis));
            EXPECT_NE(SubSystem(instance->getRigidBodyOfBone(1)), SubSystem(pelvis));
        }

        // A second link of the same child is refused.
        EXPECT_FALSE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, "pelvis", merge));
        // The refused call must not have added the child to the list twice.
        EXPECT_EQ(m_ragdoll->GetLinkedRagdolls().Count(), 1u);
        EXPECT_TRUE(CPhysicsRagdoll::BreakLink(&child));
    }
}

TEST_F(PhysicsRagdollLinksTest, ALinkedChildMovesWithItsParentAndComesBackOnItsOwnRoot)
{
    CPhysicsRagdoll& child = MakeChild();
    hkaRagdollInstance* instance = child.GetSubRagdoll(0)->GetRagdollInstance();
    hkpRigidBody* ownRoot = instance->getRigidBodyOfBone(0);
    hkpRigidBody* spine = instance->getRigidBodyOfBone(1);
    ASSERT_TRUE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, "pelvis", RMT_SYSTEM_EXPAND));
    m_world.PostTransformTick();
    // The starting point is read after the link has settled, so the walk alone is measured.
    const float spineX = spine->getPosition()(0);
    // The humanoid walks 1 m along x in a second: the child's spine follows.
    Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(spine->getPosition()(0), spineX + 1.0f, 0.15f);

    // The pelvis also turned and turning; the child slowed down.
    hkpRigidBody* pelvis = Body(Pelvis);
    hkQuaternionf turned;
    turned.setAxisAngle(hkVector4f(0.0f, 0.0f, 1.0f), 0.4f);
    // Turns and spins the pelvis just before the break, so a root put back with its old pose or
    // without the spin would fail the comparisons.
    pelvis->setRotation(turned);
    pelvis->setAngularVelocity(hkVector4f(0.0f, 0.5f, 1.5f));
    child.GetSubRagdoll(0)->SetSlowMotion(0.5f, 4.0f); // factor 0.5 * 1 * 4 + 1
    // Read before the break, as the child has to end up in a group other than its parent's.
    const uint32_t parentGroup = Group(pelvis);
    ASSERT_TRUE(CPhysicsRagdoll::BreakLink(&child));
    EXPECT_EQ(child.GetLinkType(), 0u);
    EXPECT_EQ(m_ragdoll->GetLinkedRagdolls().Count(), 0u);
    EXPECT_EQ(instance->getRigidBodyOfBone(0), ownRoot);
    EXPECT_EQ(child.GetConstraintForBone(1)->getEntityB(), ownRoot);
    // The root returns with the pelvis's transform and velocities at the moment of the break, so
    // the child neither jumps nor stops.
    EXPECT_TRUE(ownRoot->getTransform().isApproximatelyEqual(pelvis->getTransform(), 1e-5f));
    EXPECT_TRUE(ownRoot->getLinearVelocity().equals3(pelvis->getLinearVelocity(), 1e-4f));
    EXPECT_TRUE(ownRoot->getAngularVelocity().equals3(pelvis->getAngularVelocity(), 1e-4f));
    // Rules out that the velocities above match merely because both bodies stand still.
    EXPECT_GT(ownRoot->getLinearVelocity()(0), 0.5f);
    EXPECT_EQ(ownRoot->getMotionType(), hkpMotion::MOTION_BOX_INERTIA);
    // The root was out of the world when the slow motion was set, so the factor of 3 has to be
    // brought over as it returns.
    EXPECT_FLOAT_EQ(CPhysicsEntityInfo::FromWorldObject(ownRoot)->m_slowMotionFactor, 3.0f);
    EXPECT_EQ(Layer(ownRoot), EPL_RagdollsAttachments);
    EXPECT_NE(Group(ownRoot), parentGroup);
    EXPECT_EQ(Group(spine), Group(ownRoot));
    // The swap itself is complete when BreakLink returns; that the root and its joint are in the
    // world is checked after this tick.
    m_world.PostTransformTick();
    EXPECT_EQ(ownRoot->getWorld(), m_world.m_world);
    EXPECT_TRUE(m_world.IsAddedToWorld(child.GetConstraintForBone(1)));
    // Not linked any more.
    EXPECT_FALSE(CPhysicsRagdoll::BreakLink(&child));
}

TEST_F(PhysicsRagdollLinksTest, AKeyframedChildComesBackAtRest)
{
    CPhysicsRagdoll& child = MakeChild();
    child.GetSubRagdoll(0)->SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    ASSERT_TRUE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, "pelvis", RMT_SYSTEMS_ATTACHED));
    m_world.PostTransformTick();
    Run(10, 1.0f / 60.0f);
    // Makes sure the pelvis is moving, since otherwise a root that copied its velocity would also
    // be at rest and the test would prove nothing.
    ASSERT_GT(Body(Pelvis)->getLinearVelocity().length3(), 0.5f);
    ASSERT_TRUE(CPhysicsRagdoll::BreakLink(&child));
    const hkpRigidBody* ownRoot = child.GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyOfBone(0);
    // A keyframed child gets its own root back with zero velocity, unlike the simulated child,
    // which takes over the pelvis's.
    EXPECT_EQ(ownRoot->getLinearVelocity().length3(), 0.0f);
    EXPECT_EQ(ownRoot->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
}

TEST_F(PhysicsRagdollLinksTest, RefusedLinksChangeNothing)
{
    const std::vector<uint32_t> parentWords = Words(Piece(0).GetRagdollInstance());
    const std::string parentPath = m_resource->GetPath().AsString().c_str();
    // Put together at run time because the message contains the path of the parent's resource.
    const std::string notFound = "Can't find bone named \"tail\" in ragdoll \"" + parentPath + "\"";
    const struct
    {
        const char* what;
        const char* root; // of the child
        const char* bone;
        int merge;
        std::string message;
    } cases[] = {
        {"a bone other than the child's root", "pelvis", "spine", RMT_SYSTEM_EXPAND,
         "Can't link child ragdoll with other bone then root bone!"},
        {"no bone name", "pelvis", nullptr, RMT_SYSTEM_EXPAND,
         "Can't link child ragdoll with other bone then root bone!"},
        {"a root the parent lacks", "tail", "tail", RMT_SYSTEM_EXPAND, notFound},
        {"merge type 0", "pelvis", "pelvis", 0, "Can't link ragdolls with merge type 0\n"},
        {"merge type 3", "pelvis", "pelvis", 3, "Can't link ragdolls with merge type 3\n"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        CPhysicsRagdoll& child = MakeChild(row.root);
        const hkaRagdollInstance* instance = child.GetSubRagdoll(0)->GetRagdollInstance();
        const std::vector<uint32_t> childWords = Words(instance);
        // Cleared after the child is made, so that a message found below comes from CreateLink.
        m_recorder.m_messages.clear();
        EXPECT_FALSE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, row.bone, row.merge));
        EXPECT_TRUE(Logged(row.message)) << row.message;
        EXPECT_EQ(child.GetLinkType(), 0u);
        EXPECT_EQ(m_ragdoll->GetLinkedRagdolls().Count(), 0u);
        EXPECT_EQ(Words(instance), childWords);
        EXPECT_EQ(Words(Piece(0).GetRagdollInstance()), parentWords);
        // The complete instance still has the same root body as the piece, so the refusal came
        // before the roots were swapped.
        EXPECT_EQ(instance->getRigidBodyOfBone(0), child.GetCompleteInstance()->getRigidBodyOfBone(0));
        EXPECT_EQ(instance->getRigidBodyOfBone(0)->getWorld(), m_world.m_world);
        // Without a link there is nothing to break, and the call has to say so.
        EXPECT_FALSE(CPhysicsRagdoll::BreakLink(&child));
    }
}

TEST_F(PhysicsRagdollLinksTest, AChainOfALinkedChildMovesWithItsRoot)
{
    CPhysicsRagdoll& child = MakeChild();
    child.CreateChain("pelvis", "head");
    ASSERT_EQ(child.GetChains().Count(), 1u);
    auto* chain = static_cast<hkpConstraintChainInstance*>(child.GetChains()[0].m_chain);
    m_world.PostTransformTick();
    ASSERT_TRUE(m_world.IsAddedToWorld(chain));
    hkpRigidBody* ownRoot = child.GetSubRagdoll(0)->GetRagdollInstance()->getRigidBodyOfBone(0);
    ASSERT_EQ(chain->getChainedEntities()[2], ownRoot); // slots run head, spine, pelvis

    ASSERT_TRUE(CPhysicsRagdoll::CreateLink(m_ragdoll.get(), &child, "pelvis", RMT_SYSTEM_EXPAND));
    m_world.PostTransformTick();
    // Linking replaces the child's root in the chain's last slot as well. A chain left on the old
    // root would pull at a body that is no longer in the world.
    EXPECT_EQ(chain->getChainedEntities()[2], Body(Pelvis));
    EXPECT_TRUE(m_world.IsAddedToWorld(chain));
    // Steps the world while the chain hangs on the parent's pelvis, before the break has to undo
    // the swap.
    Run(30, 1.0f / 60.0f);

    ASSERT_TRUE(CPhysicsRagdoll::BreakLink(&child));
    m_world.PostTransformTick();
    // Breaking the link swaps the slot back, and the same chain goes on in the world; it isn't
    // made anew.
    EXPECT_EQ(chain->getChainedEntities()[2], ownRoot);
    EXPECT_TRUE(m_world.IsAddedToWorld(chain));
}

TEST_F(PhysicsRagdollLinksTest, AChainAlongAnArmReducesItsJointsToLimits)
{
    m_ragdoll->CreateChain("l_upperarm", "l_hand");
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 1u);
    const CPhysicsRagdoll::SChain& record = m_ragdoll->GetChains()[0];
    // The record keeps one bit per bone from first to last, both ends included.
    EXPECT_EQ(record.m_bones, Bit(LUpperArm) | Bit(LForearm) | Bit(LHand));
    EXPECT_TRUE(m_world.IsAddedToWorld(record.m_chain));
    const auto* chain = static_cast<const hkpConstraintChainInstance*>(record.m_chain);
    ASSERT_EQ(chain->getChainedEntities().getSize(), 3);
    // Slots run from the last bone up to the first, so the hand comes first and the upper arm
    // last.
    EXPECT_EQ(chain->getChainedEntities()[0], Body(LHand));
    EXPECT_EQ(chain->getChainedEntities()[2], Body(LUpperArm));
    // One link per joint below the first bone, at that joint's pivots.
    const auto* data = static_cast<const hkpBallSocketChainData*>(chain->getData());
    // Three bodies are held by two links. Link 0 connects the hand and the forearm, so its pivots
    // are compared with those of the hand's joint.
    ASSERT_EQ(data->m_infos.getSize(), 2);
    hkVector4f pivotA, pivotB;
    ASSERT_TRUE(
        hkpConstraintDataUtils::getConstraintPivots(m_ragdoll->GetConstraintForBone(LHand)->getData(), pivotA, pivotB));
    hkVector4f gapA, gapB;
    gapA.setSub(data->m_infos[0].m_pivotInA, pivotA);
    gapB.setSub(data->m_infos[0].m_pivotInB, pivotB);
    EXPECT_LT(gapA.length3(), 1e-6f);
    EXPECT_LT(gapB.length3(), 1e-6f);

    // The piece simulates limits-only copies of the forearm's and hand's
    // joints; the upper arm keeps its powered joint.
    for (int bone : {LForearm, LHand})
    {
        SCOPED_TRACE(bone);
        hkpConstraintInstance* limits = PieceJoint(bone);
        hkpConstraintInstance* powered = m_ragdoll->GetConstraintForBone(bone);
        // The powered joint is kept by the ragdoll but taken out of the world while the copy
        // stands in for it, so the two don't act on the same bodies at once.
        EXPECT_NE(limits, powered);
        EXPECT_EQ(limits->getData()->getType(), powered->getData()->getType());
        EXPECT_EQ(limits->getEntityA(), powered->getEntityA());
        EXPECT_TRUE(m_world.IsAddedToWorld(limits));
        EXPECT_FALSE(m_world.IsAddedToWorld(powered));
    }
    // This joint leads from the chain's first bone to the body above it, outside the chain, so it
    // isn't replaced.
    EXPECT_EQ(PieceJoint(LUpperArm), m_ragdoll->GetConstraintForBone(LUpperArm));

    // The chain follows its piece out of the world and back.
    m_ragdoll->DetachSubRagdoll(0);
    // The record itself survives the detaching, so the chain can go back in with its piece.
    EXPECT_FALSE(m_world.IsAddedToWorld(record.m_chain));
    m_ragdoll->AttachSubRagdoll(0);
    m_world.PostTransformTick();
    EXPECT_TRUE(m_world.IsAddedToWorld(record.m_chain));
    Run(30);
}

TEST_F(PhysicsRagdollLinksTest, ChainsThatCannotBeMadeLogAndChangeNothing)
{
    // Puts the right upper arm and the right hand into different pieces, which the last row needs.
    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, RForearm, false), 1);
    const struct
    {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"l_upperarm", "no_such_bone", "Can't find one or both bones \"l_upperarm\" and \"no_such_bone\" in ragdoll"},
        {"l_forearm", "l_hand", "To short chain defined between bone l_forearm and l_hand - chain wasn't created\n"},
        {"l_hand", "l_upperarm", "Invalid chain defined between bone l_hand and l_upperarm\n"},
        {"r_thigh", "l_hand", "Invalid chain defined between bone r_thigh and l_hand\n"},
        {"r_upperarm", "r_hand", "Couldn't create chain because bone r_upperarm and r_hand are separated\n"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.message);
        m_recorder.m_messages.clear();
        m_ragdoll->CreateChain(row.first, row.second);
        EXPECT_TRUE(Logged(row.message));
        EXPECT_EQ(m_ragdoll->GetChains().Count(), 0u);
        for (int bone = 1; bone < 15; ++bone)
        {
            // The split took some bones out of piece 0; they have no body there and so no joint to
            // compare.
            if (Piece(0).GetRagdollInstance()->getRigidBodyOfBone(bone))
            {
                // The piece still simulates the powered joint, so no refused call had begun to
                // swap in limits-only copies.
                EXPECT_EQ(PieceJoint(bone), m_ragdoll->GetConstraintForBone(bone)) << bone;
            }
        }
    }
}

TEST_F(PhysicsRagdollLinksTest, ACutThroughAChainUndoesIt)
{
    m_ragdoll->CreateChain("spine1", "l_hand");
    m_ragdoll->CreateChain("pelvis", "l_foot");
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 2u);
    hkpConstraintInstance* armChain = m_ragdoll->GetChains()[0].m_chain;
    // The extra reference keeps the chain alive after the ragdoll drops it. A count of 1
    // afterwards shows that the ragdoll and the world have both let go.
    armChain->addReference();

    ASSERT_EQ(m_ragdoll->SplitRagdollAtBone(0, LHand, false), 1);
    // Only the arm's chain is gone; its joints are the powered ones again,
    // in the world where the piece still holds them.
    ASSERT_EQ(m_ragdoll->GetChains().Count(), 1u);
    // The leg's chain has moved to index 0, and its bones tell it from the arm's.
    EXPECT_EQ(m_ragdoll->GetChains()[0].m_bones, Bit(Pelvis) | Bit(LThigh) | Bit(10) | Bit(11));
    EXPECT_FALSE(m_world.IsAddedToWorld(armChain));
    EXPECT_EQ(armChain->getReferenceCount(), 1);
    armChain->removeReference();
    // The chain began at spine1, so the upper arm's joint had been replaced too and must come back
    // as well.
    for (int bone : {LUpperArm, LForearm})
    {
        SCOPED_TRACE(bone);
        EXPECT_EQ(PieceJoint(bone), m_ragdoll->GetConstraintForBone(bone));
        EXPECT_TRUE(m_world.IsAddedToWorld(PieceJoint(bone)));
    }
    // The cut joint itself left the world with the cut.
    EXPECT_FALSE(m_world.IsAddedToWorld(m_ragdoll->GetConstraintForBone(LHand)));
    EXPECT_NE(PieceJoint(10), m_ragdoll->GetConstraintForBone(10)); // the leg's chain stays
}

// The limited hinge between the body and the other one; null for none.
const hkpConstraintInstance* HingeTo(const hkpRigidBody* body, const hkpRigidBody* other)
{
    for (int i = 0; i < body->getNumConstraints(); ++i)
    {
        const hkpConstraintInstance* joint = body->getConstraint(i);
        // The pinned body is entity A and the static one entity B, so this order alone is looked
        // for. The type check skips the body's other kinds of joints.
        if (joint->getEntityB() == other &&
            joint->getData()->getType() == hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE)
            return joint;
    }
    return nullptr;
}

TEST_F(PhysicsRagdollLinksTest, ABonePinnedToAStaticMeshGetsAOneSidedHinge)
{
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.2f, 0.2f, 0.2f));
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = Body(LHand)->getPosition();
    // The box has half a width of 0.2, so its near face is 0.1 from the hand's centre along y.
    info.m_position(1) += 0.3f;
    info.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* wall = new hkpRigidBody(info);
    shape->removeReference();
    m_world.AddEntity(wall);
    m_world.PostTransformTick();
    // Has to be set before CreateConstrain asks for the static mesh, and is cleared again before
    // the wall is released.
    m_host.m_staticBody = wall;

    const struct
    {
        const char* what;
        Vec3 axis;
        Vec3 expected;
    } cases[] = {
        {"an axis of length 2 is halved", Vec3(0.0f, 0.0f, 2.0f), Vec3(0.0f, 0.0f, 1.0f)},
        {"a zero axis is kept as given", Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        Remake();
        hkpRigidBody* hand = Body(LHand);
        const hkVector4f at = hand->getPosition();
        Vec3 pivot(at(0), at(1), at(2));
        // A copy, because CreateConstrain writes the normalised axis back to the caller: (0, 0, 2)
        // comes out as (0, 0, 1). A zero axis has no length to divide by and stays as it is.
        Vec3 axis = row.axis;
        EXPECT_EQ(m_ragdoll->CreateConstrain(LHand, m_host.StaticMesh(), pivot, axis, 0.0f), 1);
        EXPECT_EQ(axis.x, row.expected.x);
        EXPECT_EQ(axis.z, row.expected.z);
        m_world.PostTransformTick();
        const hkpConstraintInstance* hinge = HingeTo(hand, wall);
        ASSERT_NE(hinge, nullptr);
        EXPECT_TRUE(m_world.IsAddedToWorld(const_cast<hkpConstraintInstance*>(hinge)));
        const auto* data = static_cast<const hkpLimitedHingeConstraintData*>(hinge->getData());
        EXPECT_FLOAT_EQ(data->getMinAngularLimit(), -3.14159265f);
        // With the upper limit at 0, the pose at the time of the call, the hand can turn from
        // there in the negative direction alone.
        EXPECT_EQ(data->getMaxAngularLimit(), 0.0f);
        EXPECT_EQ(data->getBreachImpulse(), 100.0f);
        EXPECT_NEAR(hand->getAngularDamping(), 10.0f, 0.01f);
        EXPECT_EQ(Layer(hand), EPL_ProjectileLowRes);
        // Pinning one hand changes the layer of the head too, so the change isn't confined to the
        // pinned body.
        EXPECT_EQ(Layer(Body(Head)), EPL_ProjectileLowRes);
        // Detaching the piece has to take the hinge out as well, or the wall would still hold a
        // joint to a body that has left.
        m_ragdoll->DetachSubRagdoll(0);
        m_world.PostTransformTick();
        EXPECT_EQ(HingeTo(hand, wall), nullptr); // it left with the hand
    }

    // Refused: nothing changes.
    Remake();
    // Taken from the remade figure, which hasn't been pinned, so these are the values a refused
    // call must leave.
    const float damping = Body(LHand)->getAngularDamping();
    const EPhysicsLayer layer = Layer(Body(LHand));
    const struct
    {
        const char* what;
        int bone;
        CEntity* entity;
    } refused[] = {
        {"a bone of no body", 40, m_host.StaticMesh()},
        {"no entity", LHand, nullptr},
        {"an entity that is no static mesh", LHand, m_host.Entity()},
    };
    for (const auto& row : refused)
    {
        SCOPED_TRACE(row.what);
        Vec3 pivot(0.0f, 0.0f, 1.0f);
        Vec3 axis(0.0f, 0.0f, 2.0f);
        EXPECT_EQ(m_ragdoll->CreateConstrain(row.bone, row.entity, pivot, axis, 0.0f), 0);
        // The axis still has length 2: a refused call doesn't write to the caller's vector.
        EXPECT_EQ(axis.z, 2.0f);
        EXPECT_EQ(HingeTo(Body(LHand), wall), nullptr);
        EXPECT_EQ(Body(LHand)->getAngularDamping(), damping);
        EXPECT_EQ(Layer(Body(LHand)), layer);
    }
    m_host.m_staticBody = nullptr;
    m_world.RemoveEntity(wall);
    // Drops the reference the test has held since creating the wall, which kept it alive through
    // the remakes of the figure.
    wall->removeReference();
}
} // namespace
