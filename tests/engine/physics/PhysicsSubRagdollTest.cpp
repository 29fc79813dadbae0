// The sub-ragdoll's operations on the sample humanoid between pose
// exchanges: pinning and unpinning bones, impulses (spread by mass, by a
// third, on one bone and at a point), bone velocities, the mass multiplier,
// slow motion by type, layer overrides per type and their restoration, and
// what the piece reports about being pushed and about bodies of its own.
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"

#include "core/log/LogPriority.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/engine/physics/HumanoidRagdollTestSupport.h"

#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using EType = CPhysicsSubRagdoll::EType;

// Gives an engine vector in the kit's form, so that a body's velocity can be compared with
// equals3.
hkVector4f Kit(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}

class PhysicsSubRagdollTest : public CHumanoidRagdollTest
{
protected:
    // The entity info is dereferenced unchecked, so the bone must be one that has a body.
    float SlowMotionFactor(int bone) const { return m_ragdoll->GetEntityInfoForBone(bone)->m_slowMotionFactor; }

    // Adds up the masses the bodies have at the moment of the call. A caller that wants a baseline
    // takes it before it changes the multiplier or the slow motion, since both rescale the bodies.
    float TotalMass() const
    {
        float total = 0.0f;
        for (int bone = 0; bone < BoneCount; ++bone)
            total += Body(bone)->getMass();
        return total;
    }
};

TEST_F(PhysicsSubRagdollTest, PinningKeyframesOneBoneAndUnpinningGivesBackItsMotion)
{
    CPhysicsSubRagdoll& piece = Piece();
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    piece.SetSlowMotion(0.5f, 4.0f); // factor 0.5 * 1 * 4 + 1
    // Drops the controller first, so that the check after the loop sees one that the steps below
    // have armed.
    piece.DisablePenetrationControl();
    const float slow = 3.0f;

    // The rows run in order on one piece, and each starts from the pin the row before has left.
    const struct
    {
        int bone;
        bool pin;
        bool result;
        // -1 stands for no pinned bone.
        int pinned; // afterwards
    } steps[] = {
        {LUpperArm, true, true, LUpperArm}, {LUpperArm, true, true, LUpperArm}, // again: nothing changes
        {LHand, true, true, LHand},                                             // the upper arm is let go first
        {LUpperArm, false, false, LHand},                                       // not the pinned bone
        {99, true, false, LHand},                                               // no body
        {LHand, false, true, -1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.bone << (step.pin ? " pin" : " unpin"));
        EXPECT_EQ(piece.PinBone(step.bone, step.pin), step.result);
        EXPECT_EQ(piece.GetPinnedBone(), step.pinned);
        // Both bones are checked after every step, so the third row proves the handover: the hand
        // becomes keyframed while the upper arm is back on box inertia with factor 3.
        for (const int bone : {LUpperArm, LHand})
        {
            SCOPED_TRACE(bone);
            const bool pinned = bone == step.pinned;
            EXPECT_EQ(Body(bone)->getMotionType(),
                      pinned ? hkpMotion::MOTION_KEYFRAMED : hkpMotion::MOTION_BOX_INERTIA);
            EXPECT_FLOAT_EQ(SlowMotionFactor(bone), pinned ? 1.0f : slow);
        }
    }
    // Pinning arms penetration control; the refused unpin is logged.
    EXPECT_NE(piece.GetPenetrationController(), nullptr);
    // The recorder covers the whole test. Two steps return false, but one warning is expected:
    // pinning bone 99 fails without one.
    const std::vector<std::string> warnings = m_recorder.Texts(LOG_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Trying to unpin not pinned bone.");
}

TEST_F(PhysicsSubRagdollTest, APinOnAKeyframedPieceIsOnlyRecorded)
{
    CPhysicsSubRagdoll& piece = Piece();
    // The rest depends on the piece starting out keyframed; on a free piece the pin would change
    // the motion type.
    ASSERT_EQ(piece.GetType(), CPhysicsSubRagdoll::ST_KEYFRAMED);
    for (const bool pin : {true, false})
    {
        SCOPED_TRACE(pin);
        EXPECT_TRUE(piece.PinBone(LForearm, pin));
        EXPECT_EQ(piece.GetPinnedBone(), pin ? LForearm : -1);
        EXPECT_EQ(Body(LForearm)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
        // Unlike a pin on a free piece, this one arms no penetration control.
        EXPECT_EQ(piece.GetPenetrationController(), nullptr);
    }
}

TEST_F(PhysicsSubRagdollTest, ImpulsesChangeTheVelocitiesTheirFormSays)
{
    Piece().SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    // Taken once, before any impulse; the table changes velocities and motion types but no mass
    // multiplier.
    const float total = TotalMass();
    const Vec3 impulse(0.0f, 6.0f, 0.0f);
    enum class EShare
    {
        ByMass,   // impulse / total mass on every body
        Third,    // 0.3333 of it on every body
        BoneOnly, // all of it on the bone
        PointOnly // push * mass * 0.3333 on the bone
    };
    const struct
    {
        const char* name;
        EShare share;
        // Read by the Third and BoneOnly rows alone. The values 0.5 and 7 expect the same
        // velocities, so a spread above 0 works as a switch and not as a scale.
        float spread;
        bool pinned; // the bone keyframed first
    } cases[] = {
        {"spread by mass", EShare::ByMass, 0.0f, false}, {"spread 0.5", EShare::Third, 0.5f, false},
        {"spread 7", EShare::Third, 7.0f, false},        {"spread 0", EShare::BoneOnly, 0.0f, false},
        {"at a point", EShare::PointOnly, 0.0f, false},  {"at a point, keyframed", EShare::PointOnly, 0.0f, true},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        if (row.pinned)
            Piece().PinBone(LForearm, true);
        // With every body at rest and no world step before the checks, the velocities read below
        // are exactly what the impulse added. It comes after the pin, so that the pinned row
        // starts from rest too.
        StopEveryBody();
        // A push through the centre of mass has no lever arm, which is why the angular velocity is
        // expected to stay 0 in the point rows.
        const hkVector4f centre = Body(LForearm)->getCenterOfMassInWorld();
        switch (row.share)
        {
            case EShare::ByMass: Piece().ApplyImpulse(impulse); break;
            case EShare::Third:
            case EShare::BoneOnly: Piece().ApplyImpulse(LForearm, impulse, row.spread); break;
            case EShare::PointOnly: Piece().ApplyImpulse(LForearm, HavokVectorToVec3(centre), impulse); break;
        }
        for (int bone = 0; bone < BoneCount; ++bone)
        {
            SCOPED_TRACE(bone);
            const float mass = Body(bone)->getMass();
            // Stays 0 for the bones an impulse does not reach and for the keyframed forearm, which
            // a push does not move. By mass, a body gets 6 * mass / total, and dividing by its
            // mass leaves 6 / total for each. At a point the mass cancels as well: 6 * mass *
            // 0.3333 / mass is about 2.
            float expected = 0.0f;
            if (row.share == EShare::ByMass)
                expected = 6.0f / total;
            else if (row.share == EShare::Third)
                expected = 6.0f * 0.3333f / mass;
            else if (bone == LForearm && row.share == EShare::BoneOnly)
                expected = 6.0f / mass;
            else if (bone == LForearm && !row.pinned)
                expected = 6.0f * 0.3333f;
            EXPECT_NEAR(Body(bone)->getLinearVelocity()(1), expected, 1e-5f);
            EXPECT_NEAR(Body(bone)->getAngularVelocity().length3(), 0.0f, 1e-5f);
        }
        // The forearm has to be free again for the push after the loop, which expects it to move.
        if (row.pinned)
            Piece().PinBone(LForearm, false);
    }
    // A push away from the centre of mass turns the body as well.
    StopEveryBody();
    hkVector4f point = Body(LForearm)->getCenterOfMassInWorld();
    // The push along y now acts 0.1 along x from the centre. The cross product of x and y is z, so
    // the turn about z is positive, while the linear part is the same as through the centre.
    point(0) += 0.1f;
    Piece().ApplyImpulse(LForearm, HavokVectorToVec3(point), impulse);
    EXPECT_NEAR(Body(LForearm)->getLinearVelocity()(1), 6.0f * 0.3333f, 1e-5f);
    EXPECT_GT(Body(LForearm)->getAngularVelocity()(2), 0.0f);
}

TEST_F(PhysicsSubRagdollTest, BoneVelocitiesAreSetAndAMovingKeyframedBodyArmsPenetrationControl)
{
    // Either velocity alone is enough to arm the control, as the first two rows show. Setting both
    // to zero succeeds without arming it, and BoneCount, one past the last bone, is refused.
    const struct
    {
        int bone;
        Vec3 linear, angular;
        bool result, armed;
    } cases[] = {
        {LHand, Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f, 0.0f, 0.0f), true, true},
        {LHand, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.5f, 0.0f), true, true},
        {LHand, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), true, false},
        {BoneCount, Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), false, false},
    };
    CPhysicsSubRagdoll& piece = Piece();
    for (const auto& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.bone << " " << row.linear.x << " " << row.angular.y);
        // Without this a controller armed by one row would still be there in the next, and the row
        // of zeros would fail.
        piece.DisablePenetrationControl();
        EXPECT_EQ(piece.SetBoneVelocity(row.bone, row.linear, row.angular), row.result);
        EXPECT_EQ(piece.GetPenetrationController() != nullptr, row.armed);
        // The refused row has no body whose velocities could be read.
        if (!row.result)
            continue;
        EXPECT_TRUE(Body(row.bone)->getLinearVelocity().equals3(Kit(row.linear), 1e-6f));
        EXPECT_TRUE(Body(row.bone)->getAngularVelocity().equals3(Kit(row.angular), 1e-6f));
    }
}

TEST_F(PhysicsSubRagdollTest, TheMassMultiplierScalesOnceAndSlowMotionOnlyFreePieces)
{
    CPhysicsSubRagdoll& piece = Piece();
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    // Both baselines are read while the multiplier is still 1 and no slow motion is set.
    const float total = TotalMass();
    const float forearm = Body(LForearm)->getMass();

    // Multipliers in turn: the masses follow the ratio to the last one.
    for (const float multiplier : {2.0f, 2.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(multiplier);
        piece.SetMassMultiplier(multiplier);
        EXPECT_FLOAT_EQ(piece.GetMassMultiplier(), multiplier);
        // The second 2 is a ratio of 1 and must not double the masses again. Then 0.5 scales them
        // by a quarter, and 1 doubles them back to the baseline the next loop compares with.
        EXPECT_NEAR(Body(LForearm)->getMass(), forearm * multiplier, 1e-5f);
        EXPECT_NEAR(piece.GetMass(), total * multiplier, 1e-3f);
    }
    // A multiplier that is not above 0 would zero the masses for good: it is
    // refused with a warning and changes nothing.
    for (const float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(refused);
        // A new log for each value, so that the single line counted below belongs to this call.
        CWarningLog warnings;
        // NaN belongs here because it compares false with everything: a check for "0 or less"
        // would let it through, while "not above 0" catches it.
        piece.SetMassMultiplier(refused);
        EXPECT_FLOAT_EQ(piece.GetMassMultiplier(), 1.0f);
        EXPECT_NEAR(Body(LForearm)->getMass(), forearm, 1e-5f);
        ASSERT_EQ(warnings.m_lines.size(), 1u);
        EXPECT_NE(warnings.m_lines[0].find("mass multiplier"), std::string::npos);
    }

    // Slow motion weighs the bodies by its factor (with the multiplier);
    // the piece's mass is divided by it again.
    const struct
    {
        EType type;
        bool slowed;
    } types[] = {{EType::ST_KEYFRAMED, false}, {EType::ST_POWERED, false}, {EType::ST_RAGDOLL, true}};
    for (const auto& row : types)
    {
        SCOPED_TRACE(int(row.type));
        piece.SetType(row.type);
        piece.SetMassMultiplier(2.0f);
        piece.SetSlowMotion(0.5f, 4.0f);
        // On a keyframed or powered piece the call leaves both parameters at 0 and the factor at
        // 1.
        EXPECT_FLOAT_EQ(piece.GetSlowMotionA(), row.slowed ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(piece.GetSlowMotionB(), row.slowed ? 4.0f : 0.0f);
        EXPECT_FLOAT_EQ(SlowMotionFactor(LForearm), row.slowed ? 3.0f : 1.0f);
        if (row.slowed)
        {
            // The multiplier 2 and the factor 0.5 * 1 * 4 + 1 = 3 make the body six times as
            // heavy, yet the piece reports only twice its baseline.
            EXPECT_NEAR(Body(LForearm)->getMass(), forearm * 2.0f * 3.0f, 1e-4f);
            EXPECT_NEAR(piece.GetMass(), total * 2.0f, 1e-3f);
        }
        // Puts the masses back for the next row. The slowed type comes last, so its factor does
        // not carry over into the others.
        piece.SetMassMultiplier(1.0f);
    }
}

TEST_F(PhysicsSubRagdollTest, LayerOverridesAreStoredPerTypeAndReachBodiesOfTheCurrentType)
{
    CPhysicsSubRagdoll& piece = Piece();
    piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
    piece.DisablePenetrationControl();
    // The layer words and the bodies hold kit layers, so the engine's layers are converted once
    // for all comparisons.
    const unsigned free = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Ragdolls);
    const unsigned dynamicRagdoll = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_LevelDynamicRagdoll);
    const unsigned withRagdolls = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollWithRagdoll);
    const unsigned shootable = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_NoCollisionsShootable);

    // Another type's layer: only the words change, until that type is set.
    piece.OverrideCollisionLayer(EPL_LevelDynamicRagdoll, CPhysicsSubRagdoll::ST_KEYFRAMED);
    for (int bone = 0; bone < BoneCount; ++bone)
    {
        EXPECT_EQ(KitLayer(bone), free) << bone;
        EXPECT_EQ(piece.GetBoneHavokLayer(bone), int(free)) << bone;
        // A word packs one layer of five bits per type, with the keyframed one in bits 5 to 9. The
        // shift binds tighter than the mask, so no brackets are needed.
        EXPECT_EQ(m_ragdoll->GetLayerWord(bone) >> 5 & 31u, dynamicRagdoll) << bone;
    }
    piece.SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    EXPECT_EQ(KitLayer(LHand), dynamicRagdoll);
    EXPECT_EQ(piece.GetBoneHavokLayer(LHand), int(dynamicRagdoll));

    // The current type, one bone and every bone: a body whose layer was
    // changed by something else keeps it, its stored layer is replaced.
    GPhysicsWorld->m_collisionFilter->SetFilter(
        Body(LHand), CPhysicsCollisionFilter::UpdateHavokLayer(Body(LHand)->getCollisionFilterInfo(), shootable),
        false);
    piece.OverrideCollisionLayer(EPL_RagdollWithRagdoll, CPhysicsSubRagdoll::ST_KEYFRAMED, LForearm);
    EXPECT_EQ(KitLayer(LForearm), withRagdolls);
    // With a bone given, the other bones keep their layer; the next call leaves the bone out and
    // reaches them all.
    EXPECT_EQ(KitLayer(RForearm), dynamicRagdoll);
    piece.OverrideCollisionLayer(EPL_RagdollWithRagdoll, CPhysicsSubRagdoll::ST_KEYFRAMED);
    EXPECT_EQ(KitLayer(RForearm), withRagdolls);
    EXPECT_EQ(KitLayer(LHand), shootable);
    EXPECT_EQ(piece.GetBoneHavokLayer(LHand), int(withRagdolls));
    // Restoring writes the stored layer whatever the body has now, so the hand loses the layer set
    // from outside.
    piece.RestoreCollisionLayer();
    EXPECT_EQ(KitLayer(LHand), withRagdolls);

    // An unset piece reads and writes the free type's field.
    piece.SetType(CPhysicsSubRagdoll::ST_UNSET);
    EXPECT_EQ(piece.GetBoneHavokLayer(LHand), int(free));
    piece.OverrideCollisionLayer(EPL_LevelDynamicRagdoll, CPhysicsSubRagdoll::ST_UNSET, LHand);
    // The free type's layer is in the lowest five bits.
    EXPECT_EQ(m_ragdoll->GetLayerWord(LHand) & 31u, dynamicRagdoll);
    // Nothing may spill into bit 15 or above when the type is unset.
    EXPECT_EQ(m_ragdoll->GetLayerWord(LHand) >> 15, 0u);
    EXPECT_EQ(KitLayer(LHand), dynamicRagdoll);
}

TEST_F(PhysicsSubRagdollTest, CorruptablePiecesAndBodiesOfTheirOwn)
{
    CPhysicsSubRagdoll& piece = Piece();
    const struct
    {
        const char* name;
        EType type;
        bool pin;
        float speed; // of the pinned forearm
        bool corruptable;
    } cases[] = {
        {"keyframed", EType::ST_KEYFRAMED, false, 0.0f, true},
        {"free at rest", EType::ST_RAGDOLL, false, 0.0f, false},
        {"free, a still pin", EType::ST_RAGDOLL, true, 0.0f, false},
        {"free, a moving pin", EType::ST_RAGDOLL, true, 1.0f, true},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        piece.SetType(row.type);
        // Comes after the type change and before the pin, so that no speed from an earlier row can
        // make a still piece look moving.
        StopEveryBody();
        if (row.pin)
            piece.PinBone(LForearm, true);
        piece.SetBoneVelocity(LForearm, Vec3(row.speed, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
        // A keyframed piece counts as corruptable even at rest, whereas a free one needs a pinned
        // bone that moves.
        EXPECT_EQ(piece.IsCorruptable(), row.corruptable);
        if (row.pin)
            piece.PinBone(LForearm, false);
    }

    // Piece 0 holds the complete instance's bodies; a piece over a clone
    // holds bodies of its own for every bone.
    EXPECT_EQ(piece.GetPhantomBonesMask(), 0u);
    // The calls below address the new piece as number 1, so the test stops if another number is
    // handed out.
    ASSERT_EQ(m_ragdoll->GetNewPart(), 1);
    hkaRagdollInstance* clone = m_ragdoll->GetCompleteInstance()->clone();
    CSubRagdollInfo info;
    info.m_ragdollInstance = clone;
    m_ragdoll->GetSubRagdoll(1)->Create(info, CPhysicsSubRagdoll::ST_KEYFRAMED);
    // Drops the test's own reference; the clone is not to be used through this pointer afterwards.
    clone->removeReference();
    // Bits 0 to 14, one for each bone.
    EXPECT_EQ(m_ragdoll->GetSubRagdoll(1)->GetPhantomBonesMask(), 0x7fffu);
    // Frees number 1, which is asked for again below.
    m_ragdoll->DestroySubRagdoll(1);

    // A body no bone maps to sets bit 31.
    hkaRagdollInstance* copies = m_ragdoll->GetCompleteInstance()->clone();
    hkArray<hkpRigidBody*> bodies;
    bodies.pushBack(copies->getRigidBodyOfBone(LHand));
    bodies.pushBack(copies->getRigidBodyOfBone(RForearm));
    hkArray<int> map;
    // -1 means that a bone has no body. Only the hand is mapped, to body 0, so body 1, the
    // forearm's copy, is left without a bone.
    map.setSize(BoneCount, -1);
    map[LHand] = 0;
    hkaRagdollInstance* partial =
        new hkaRagdollInstance(bodies, hkArray<hkpConstraintInstance*>(), m_ragdoll->GetRagdollSkeleton(), map);
    // Not before the partial instance is built: the array holds plain pointers, so until then this
    // instance keeps the two bodies alive.
    copies->removeReference();
    ASSERT_EQ(m_ragdoll->GetNewPart(), 1);
    info.m_ragdollInstance = partial;
    m_ragdoll->GetSubRagdoll(1)->Create(info, CPhysicsSubRagdoll::ST_KEYFRAMED);
    partial->removeReference();
    // The unmapped body shows up as bit 31 alone; the right forearm's own bit stays clear.
    EXPECT_EQ(m_ragdoll->GetSubRagdoll(1)->GetPhantomBonesMask(), (1u << 31) | (1u << LHand));
    m_ragdoll->DestroySubRagdoll(1);
}
} // namespace
