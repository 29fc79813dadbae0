// Collision phantoms over a small scene: a unit sphere phantom at the
// origin and boxes around it that overlap it by known depths, on layers in
// and out of the phantom's mask, with and without entity infos, and a host
// that answers agent and entity ids, ragdoll attachments, and records the
// world script calls.

#include "engine/physics/PhysicsCollisionPhantom.h"

#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include "tests/engine/physics/PhantomCubesScene.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace
{
// The function name is copied into a string, so a recorded call stays readable after the caller's
// pointer is gone.
struct SScriptCall
{
    std::string m_function;
    CAgentEventArgs m_args;
};

// Ids come from the fake entity behind the pointer; script calls and attachment questions are
// recorded in order and pile up until a test clears them.
class CPhantomHost final : public CNullPhysicsWorldHost
{
public:
    int GetAgentId(const CEntity* entity) const override { return TargetOf(entity)->m_agent; }
    int GetEntityId(const CEntity* entity) const override { return int(TargetOf(entity)->m_id); }
    void WorldScriptCall(const char* function, const CAgentEventArgs& args) override
    {
        m_calls.push_back({function, args});
    }
    bool IsRagdollAttachment(unsigned agentId) const override
    {
        // Noted before answering, so a test can tell "asked and denied" from "never asked". The
        // method is const, hence the mutable vector.
        m_attachmentQuestions.push_back(agentId);
        return m_attachments.count(agentId) != 0;
    }

    std::vector<SScriptCall> m_calls;
    std::set<unsigned> m_attachments;
    mutable std::vector<unsigned> m_attachmentQuestions;
};

class PhysicsCollisionPhantomTest : public ::testing::Test
{
protected:
    void SetUp() override { m_scene.Start(&m_host); }
    // The phantom must go before the scene stops. Left to the fixture's destructor, it would
    // outlive Stop().
    void TearDown() override
    {
        m_phantom.reset();
        m_scene.Stop();
    }

    CPhysicsEntityInfo* Info(int agent, unsigned id, uint8_t ownerKind = CPhysicsEntityInfo::OWNER_SKINNED_MESH,
                             int16_t part = -1)
    {
        return m_scene.Info(agent, id, ownerKind, part);
    }
    // The depth is how far the near face reaches into the unit sphere: 0.3 puts that face 0.7 from
    // the origin.
    hkpRigidBody* AddCube(int axis, float depth, CPhysicsUserData* data, hkUint32 word = DynamicLowResWord)
    {
        return m_scene.AddCube(axis, depth, data, word);
    }

    // The ignored agent is fixed at construction, so a test that varies it builds a new phantom.
    // On a repeated call the new phantom is constructed before the old one is destroyed.
    void MakePhantom(int ignoredAgent = -1, int eventAgent = 77)
    {
        hkpSphereShape* sphere = new hkpSphereShape(1.0f);
        m_phantom = std::make_unique<CCollisionPhantom>(sphere, Quaternion::Identity(), Vec3(0, 0, 0), ignoredAgent,
                                                        eventAgent, CCollisionPhantom::SCRIPT_LAYER_MASK);
        // Drops the creation reference, which is only possible once the phantom has been
        // constructed with the shape.
        sphere->removeReference();
    }

    int Count() { return m_phantom->GetNumberOfCollisions(Quaternion::Identity(), Vec3(0, 0, 0)); }
    int Check(unsigned limit) { return m_phantom->CheckCollisions(Quaternion::Identity(), Vec3(0, 0, 0), limit); }

    // Members are destroyed in reverse order, so the host outlives the scene that was given its
    // address.
    CPhantomHost m_host;
    CPhantomCubesScene m_scene;
    std::unique_ptr<CCollisionPhantom> m_phantom;
};

// Depths 0.1, 0.3 and 0.2 belong to agents 1, 2 and 3, so the reports come as 2, 3, 1, and a limit
// of 1 leaves agent 2 alone.
TEST_F(PhysicsCollisionPhantomTest, ReportsTouchedObjectsNearestFirstUpToTheLimit)
{
    AddCube(0, 0.1f, Info(1, 101));
    AddCube(1, 0.3f, Info(2, 102, CPhysicsEntityInfo::OWNER_SKINNED_MESH, 4), KeyFramedWord);
    AddCube(2, 0.2f, Info(3, 103));
    MakePhantom();

    EXPECT_EQ(Check(8), 3);
    ASSERT_EQ(m_host.m_calls.size(), 3u);
    const unsigned expectedAgents[3] = {2, 3, 1}; // deepest first
    for (size_t i = 0; i < 3; ++i)
    {
        const SScriptCall& call = m_host.m_calls[i];
        EXPECT_EQ(call.m_function, "DirectAgentEvent");
        ASSERT_EQ(call.m_args.Count(), 10u);
        EXPECT_EQ(call.m_args[0].m_unsigned, 77u);
        EXPECT_EQ(call.m_args[1].m_unsigned, expectedAgents[i]);
        // Entity ids were set up as 100 plus the agent id, so agent 2 must arrive with 102.
        EXPECT_EQ(call.m_args[9].m_unsigned, 100 + expectedAgents[i]);
    }
    // The first: the cube along +y, its face at y = 0.7, the normal towards
    // the phantom, bone 4.
    const CAgentEventArgs& first = m_host.m_calls[0].m_args;
    EXPECT_NEAR(first[3].m_float, 0.7f, 0.02f);
    EXPECT_NEAR(first[6].m_float, -1.0f, 0.02f);
    EXPECT_EQ(first[8].m_unsigned, 4u);
    // The second report is agent 3, whose info keeps the default part -1; it arrives as the
    // largest unsigned value.
    EXPECT_EQ(m_host.m_calls[1].m_args[8].m_unsigned, unsigned(-1)); // whole owner

    m_host.m_calls.clear();
    EXPECT_EQ(Check(1), 1);
    ASSERT_EQ(m_host.m_calls.size(), 1u);
    EXPECT_EQ(m_host.m_calls[0].m_args[1].m_unsigned, 2u);
}

TEST_F(PhysicsCollisionPhantomTest, CountsSkipTheIgnoredAgentOtherLayersAndBodiesWithoutEntities)
{
    AddCube(0, 0.1f, Info(1, 101));
    AddCube(1, 0.3f, Info(2, 102));
    AddCube(2, 0.2f, nullptr); // no user data
    // Its lower face is at z = 0.8, so it does overlap the sphere by 0.2; only its layer keeps it
    // out.
    m_scene.AddBody(new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f), hkVector4f(0, 0, 1.3f), Info(4, 104),
                    CharacterWord); // outside the mask
    struct SCase
    {
        int m_ignored;
        int m_count;
    };
    // No agent ignored gives 2, ignoring agent 2 leaves 1, and ignoring agent 9, which touches
    // nothing, gives 2 again.
    for (const SCase& c : {SCase{-1, 2}, SCase{2, 1}, SCase{9, 2}})
    {
        SCOPED_TRACE(c.m_ignored);
        MakePhantom(c.m_ignored);
        EXPECT_EQ(Count(), c.m_count);
        m_host.m_calls.clear();
        EXPECT_EQ(Check(8), c.m_count);
        EXPECT_EQ(int(m_host.m_calls.size()), c.m_count);
        for (const SScriptCall& call : m_host.m_calls)
            EXPECT_NE(int(call.m_args[1].m_unsigned), c.m_ignored);
    }
}

TEST_F(PhysicsCollisionPhantomTest, AttachmentTestAndStaticOnlyChangeWhatCounts)
{
    // The only static mesh owner of the three, so the only one left once m_staticOnly is set.
    AddCube(0, 0.1f, Info(1, 101, CPhysicsEntityInfo::OWNER_STATIC_MESH));
    AddCube(1, 0.3f, Info(2, 102));
    AddCube(2, 0.2f, Info(3, 103));
    MakePhantom();
    m_host.m_attachments = {2};

    EXPECT_EQ(Count(), 3);
    // With the attachment test skipped, as it is by default, the host is not asked at all.
    EXPECT_TRUE(m_host.m_attachmentQuestions.empty());

    // Now each of the three touched agents is asked about once, and agent 2, the attachment, drops
    // out of the count.
    m_phantom->m_skipAttachmentTest = false;
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(m_host.m_attachmentQuestions.size(), 3u);
    EXPECT_EQ(Check(8), 3); // reports never ask
    EXPECT_EQ(m_host.m_attachmentQuestions.size(), 3u);

    m_phantom->m_staticOnly = true;
    m_host.m_calls.clear();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Check(8), 1);
    // Under m_staticOnly the check still returns its count of 1 but makes no script call.
    EXPECT_TRUE(m_host.m_calls.empty());
}

TEST_F(PhysicsCollisionPhantomTest, KeepsOnePointPerObjectTheNearerOrTheLaterOnTies)
{
    struct SCase
    {
        const char* m_name;
        float m_depths[2];
        float m_kept;
        // The list child expected to survive; the invalid key marks the tie, where the expected
        // child is looked up at run time.
        hkpShapeKey m_keptKey;
    };
    const SCase cases[] = {
        {"first deeper", {0.3f, 0.1f}, -0.3f, 0},
        {"second deeper", {0.1f, 0.3f}, -0.3f, 1},
        {"equal", {0.2f, 0.2f}, -0.2f, HK_INVALID_SHAPE_KEY},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Two cubes of one body, along +x and -x.
        const hkpShape* children[2];
        for (int i = 0; i < 2; ++i)
        {
            // Depth 0.3 gives a centre at 1.5 - 0.3 = 1.2 and a near face at 0.7, hence a distance
            // of -0.3. The second cube mirrors this on the -x side.
            const float centre = (1.5f - c.m_depths[i]) * (i == 0 ? 1.0f : -1.0f);
            hkpBoxShape* box = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f);
            children[i] =
                new hkpConvexTransformShape(box, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(centre, 0, 0)));
            box->removeReference();
        }
        hkpListShape* list = new hkpListShape(children, 2);
        for (const hkpShape* child : children)
            child->removeReference();
        // One info for the whole body makes both cubes the same object, so their two points
        // compete for one place.
        m_scene.AddBody(list, hkVector4f(0, 0, 0), Info(1, 101));
        MakePhantom();

        EXPECT_EQ(Check(8), 1);
        const auto& hits = m_phantom->m_collector.getHits();
        ASSERT_EQ(hits.getSize(), 1);
        EXPECT_NEAR(hits[0].m_contact.getDistance(), c.m_kept, 0.02f);
        if (c.m_keptKey != HK_INVALID_SHAPE_KEY)
            EXPECT_EQ(hits[0].m_shapeKeyB, c.m_keptKey);
        else
        {
            // A tie keeps the point gathered later.
            hkpAllCdPointCollector all;
            // A copy, so that replacing the filter leaves the world's own collision input
            // unchanged.
            hkpCollisionInput input = *m_scene.m_world.m_world->getCollisionInput();
            // The phantom's own filter makes this raw query accept the same bodies as the check
            // did.
            input.m_filter = m_phantom->m_filter;
            m_phantom->m_phantom->getClosestPoints(input, all);
            ASSERT_EQ(all.getNumHits(), 2);
            // Index 1 is the later of the two unreduced points; the comparison relies on both
            // queries gathering them in the same order.
            EXPECT_EQ(hits[0].m_shapeKeyB, all.getHits()[1].m_shapeKeyB);
        }

        // Otherwise the next round's phantom would touch this body as well, and its points would
        // mix with the new ones.
        m_scene.RemoveLastBody();
    }
}

// A shift of 0.0005 leaves the phantom where it was and still counts the cube. A shift to x = -5
// moves it, well clear of the cube's face at 0.9; that call also passes a quaternion of length 2
// instead of 1.
TEST_F(PhysicsCollisionPhantomTest, MovesThePhantomOnlyWhenTheTransformReallyChanges)
{
    AddCube(0, 0.1f, Info(1, 101));
    MakePhantom();
    const hkVector4f before = m_phantom->m_phantom->getTransform().getTranslation();

    EXPECT_EQ(m_phantom->GetNumberOfCollisions(Quaternion::Identity(), Vec3(0.0005f, 0, 0)), 1);
    // Compared exactly, since even a tiny move would be a failure here.
    EXPECT_EQ(m_phantom->m_phantom->getTransform().getTranslation().m_quad[0], before.m_quad[0]);

    // Away from the cube: moved, and nothing touched.
    EXPECT_EQ(m_phantom->CheckCollisions(Quaternion(2.0f, 0, 0, 0), Vec3(-5, 0, 0), 8), 0);
    EXPECT_FLOAT_EQ(m_phantom->m_phantom->getTransform().getTranslation().m_quad[0], -5.0f);
}
} // namespace
