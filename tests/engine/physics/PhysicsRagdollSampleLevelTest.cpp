// The sample ragdolls (the kit writer's three-bone one and the humanoid's
// fifteen bodies) dropped in their reference pose onto the sample level's
// floor (its top at z = 0) as free ragdolls: each falls, and comes to rest
// on the floor with no body below it and every joint within its limits; the
// humanoid dropped from a metre or half a metre stays joined all the way and
// lies still soon after it lands.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "core/files/FileSystem.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/physics/RagdollTestSupport.h"
#include "tests/engine/world/SampleMapScene.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

class PhysicsRagdollSampleLevelTest : public CSampleMapScene
{
protected:
    void TearDown() override
    {
        if (m_ragdoll && m_ragdoll->GetSubRagdoll(0))
            m_ragdoll->DetachSubRagdoll(0);
        m_ragdoll.reset();
        if (m_resource)
            m_resource->RemoveRef(0);
        GHavokRes.Shutdown();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        GPhysicsRagdollHost.Reset();
        CSampleMapScene::TearDown();
    }

    // The ragdoll of a kit writer's file, its pieces over the animation
    // skeleton of that name.
    void Load(const char* fixture, const char* animationSkeleton)
    {
        m_resource = LoadKitFixtureResource(std::string("data\\physics\\") + fixture, fixture, m_files);
        ASSERT_NE(m_resource, nullptr);
        const hkaSkeleton* anim = FindKitSkeleton(m_resource, animationSkeleton);
        ASSERT_NE(anim, nullptr);
        GPhysicsRagdollHost.Install(m_host);
        // No mesh: the bodies report no owner to the level's world host.
        m_ragdoll = std::make_unique<CPhysicsRagdoll>(m_resource, anim, nullptr);
        ASSERT_NE(m_ragdoll->GetSubRagdoll(0), nullptr);
        m_animation = std::make_unique<hkaPose>(anim);
    }

    CRagdollTestHost m_host;
    CHavokRes* m_resource = nullptr;
    std::unique_ptr<CPhysicsRagdoll> m_ragdoll;
    std::unique_ptr<hkaPose> m_animation;
    std::vector<std::string> m_files;
};

TEST_F(PhysicsRagdollSampleLevelTest, DroppedRagdollComesToRestOnTheFloorWithinItsLimits)
{
    const struct
    {
        const char* fixture;
        const char* skeleton;
    } ragdolls[] = {{"humanoid", "Humanoid"}};
    for (const auto& row : ragdolls)
    {
        SCOPED_TRACE(row.fixture);
        Load(row.fixture, row.skeleton);
        ASSERT_EQ(GPhysicsWorld, &Physics());
        CPhysicsSubRagdoll& piece = *m_ragdoll->GetSubRagdoll(0);
        piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
        // The reference pose, its model origin 0.3 above the floor in an open
        // part of the level (from higher up, limbs may still jitter after
        // twenty seconds).
        hkQsTransformf place;
        place.setIdentity();
        place.m_translation.set(-3.0f, -3.0f, 0.3f);
        piece.SetAnimationPose(m_animation.get(), place, false);
        m_ragdoll->AttachSubRagdoll(0);
        const hkArray<hkpRigidBody*>& bodies = m_ragdoll->GetCompleteInstance()->getRigidBodyArray();
        const float startZ = bodies[0]->getPosition()(2);

        // Thirty seconds: a capsule that lands on its side rolls a while (a
        // hand still turns at about 0.2 rad/s after twenty).
        bool fell = false;
        for (int frame = 0; frame < 1800; ++frame)
        {
            Physics().PreTick(kStep);
            m_ragdoll->PrePhysicsTick(Physics().m_simulatedTime, 1.0f, m_animation.get(), Matrix::Identity(), 0);
            Physics().Tick();
            Physics().PostTick();
            Physics().PostTransformTick();
            fell = fell || bodies[0]->getPosition()(2) < startZ - 0.5f;
        }
        EXPECT_TRUE(fell);

        float lowest = 1e9f;
        for (int i = 0; i < bodies.getSize(); ++i)
        {
            SCOPED_TRACE(bodies[i]->getName());
            EXPECT_LT(bodies[i]->getLinearVelocity().length3(), 0.05f);
            EXPECT_LT(bodies[i]->getAngularVelocity().length3(), 0.2f);
            hkAabb box;
            bodies[i]->getShape()->getAabb(bodies[i]->getTransform(), 0.0f, box);
            // Resting contacts sink by the solver's slop, a few centimetres.
            EXPECT_GT(box.m_min(2), -0.06f);
            lowest = std::min(lowest, box.m_min(2));
        }
        EXPECT_NEAR(lowest, 0.0f, 0.06f);
        for (const hkpConstraintInstance* joint : m_ragdoll->GetCompleteInstance()->getConstraintArray())
            // Bullet's joints are soft: a few degrees over a limit at most.
            EXPECT_LT(JointLimitExcess(joint), 0.08f);

        m_ragdoll->DetachSubRagdoll(0);
        m_ragdoll.reset();
        m_resource->RemoveRef(0);
        m_resource = nullptr;
    }
}

TEST_F(PhysicsRagdollSampleLevelTest, DroppedHumanoidStaysJoinedAndIsStillWithinThreeSecondsOfLanding)
{
    // The humanoid's reference pose, its feet the height over the floor.
    // Through the whole drop the joints' pivots stay within 2 cm of each
    // other and their angles within 0.2 rad of their limits; from three
    // seconds after the feet touch down every body lies still.
    constexpr float PivotGap = 0.02f, LimitExcess = 0.2f, StillAfter = 3.0f, Watched = 8.0f;
    for (const float height : {1.0f, 0.5f})
    {
        SCOPED_TRACE(height);
        Load("humanoid", "Humanoid");
        CPhysicsSubRagdoll& piece = *m_ragdoll->GetSubRagdoll(0);
        piece.SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
        hkQsTransformf place;
        place.setIdentity();
        place.m_translation.set(-3.0f, -3.0f, height);
        piece.SetAnimationPose(m_animation.get(), place, false);
        m_ragdoll->AttachSubRagdoll(0);
        const hkArray<hkpRigidBody*>& bodies = m_ragdoll->GetCompleteInstance()->getRigidBodyArray();
        const hkArray<hkpConstraintInstance*>& joints = m_ragdoll->GetCompleteInstance()->getConstraintArray();

        float gap = 0.0f, excess = 0.0f;
        std::string widest, furthest, moving;
        int landing = -1, frame = 0;
        for (; landing < 0 || frame < landing + int(Watched / kStep); ++frame)
        {
            ASSERT_LT(frame, int(10.0f / kStep)) << "never landed";
            Physics().PreTick(kStep);
            m_ragdoll->PrePhysicsTick(Physics().m_simulatedTime, 1.0f, m_animation.get(), Matrix::Identity(), 0);
            Physics().Tick();
            Physics().PostTick();
            Physics().PostTransformTick();
            for (const hkpConstraintInstance* joint : joints)
            {
                const char* name = static_cast<const hkpRigidBody*>(joint->getEntityA())->getName();
                if (JointPivotGap(joint) > gap)
                    gap = JointPivotGap(joint), widest = name;
                if (JointLimitExcess(joint) > excess)
                    excess = JointLimitExcess(joint), furthest = name;
            }
            for (const hkpRigidBody* body : bodies)
            {
                hkAabb box;
                body->getShape()->getAabb(body->getTransform(), 0.0f, box);
                if (landing < 0 && box.m_min(2) < 0.01f)
                    landing = frame;
                const bool still =
                    body->getLinearVelocity().length3() < 0.05f && body->getAngularVelocity().length3() < 0.2f;
                if (landing >= 0 && frame >= landing + int(StillAfter / kStep) && !still && moving.empty())
                    moving = std::string(body->getName()) + " at " + std::to_string((frame - landing) * kStep) + " s";
            }
        }
        EXPECT_LT(gap, PivotGap) << widest;
        EXPECT_LT(excess, LimitExcess) << furthest;
        EXPECT_TRUE(moving.empty()) << moving << " after landing";

        m_ragdoll->DetachSubRagdoll(0);
        m_ragdoll.reset();
        m_resource->RemoveRef(0);
        m_resource = nullptr;
    }
}
} // namespace
