// Static physics objects: level meshes from physics shape resources that
// boxes rest on, invisible blockers on their layers, resized in place,
// premade props with a detailed and a simplified body, and the triangles a
// decal gathers around a hit.
#include "engine/physics/PhysicsObjectStatic.h"

#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const Quaternion kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

class PhysicsObjectStaticTest : public CPhysicsObjectScene
{
protected:
    std::unique_ptr<CPhysicsObjectStatic> AddBlocker(const Vec3& size, const Vec3& position, EPhysicsLayer layer)
    {
        auto blocker = std::make_unique<CPhysicsObjectStatic>();
        EXPECT_TRUE(blocker->InitBlocker(size, position, kNoRotation, layer));
        blocker->AttachToPhysicsWorld(m_world);
        return blocker;
    }

    // Detaches before the object goes, as its entity does.
    void Detach(CPhysicsObject& object) { object.DetachFromPhysicsWorld(m_world); }
};

TEST_F(PhysicsObjectStaticTest, ABlockerStopsOnlyTheLayersItBlocks)
{
    struct SCase
    {
        const char* m_name;
        EPhysicsLayer m_blocker;
        EPhysicsLayer m_box;
        bool m_stopped;
    };
    const SCase cases[] = {
        {"player blocker, player", EPL_LevelBlockerPlayer, EPL_Player, true},
        {"player blocker, character", EPL_LevelBlockerPlayer, EPL_Character, false},
        {"character blocker, character", EPL_LevelBlockerCharacter, EPL_Character, true},
        {"character blocker, player", EPL_LevelBlockerCharacter, EPL_Player, false},
        {"blocker of both, player", EPL_LevelBlockerPlayerAndCharacter, EPL_Player, true},
        {"blocker of both, character", EPL_LevelBlockerPlayerAndCharacter, EPL_Character, true},
    };
    for (const SCase& c : cases)
    {
        auto blocker = AddBlocker(Vec3(10, 10, 1), Vec3(0, 0, 0), c.m_blocker);
        EXPECT_EQ(blocker->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_KEYFRAMED) << c.m_name;
        EXPECT_EQ(
            CPhysicsCollisionFilter::GetLayerFromFilterInfo(blocker->GetHavokRigidBody()->getCollisionFilterInfo()),
            c.m_blocker)
            << c.m_name;
        hkpRigidBody* box = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 2.0f), c.m_box);
        Frames(90);
        const float z = box->getPosition()(2);
        if (c.m_stopped)
            EXPECT_NEAR(z, 1.0f, 0.05f) << c.m_name;
        else
            EXPECT_LT(z, -2.0f) << c.m_name;
        m_world.RemoveEntity(box);
        Detach(*blocker);
    }
}

TEST_F(PhysicsObjectStaticTest, BlockersGetGroupsOfTheirOwnAndResizeInPlace)
{
    m_world.m_collisionFilter->m_nextSystemGroup = 7;
    auto blocker = AddBlocker(Vec3(2, 4, 6), Vec3(10, 0, 3), EPL_LevelBlockerPlayer);
    auto other = AddBlocker(Vec3(1, 1, 1), Vec3(20, 0, 0), EPL_LevelBlockerPlayer);
    hkpRigidBody* body = blocker->GetHavokRigidBody();
    const uint32_t word = body->getCollisionFilterInfo();
    EXPECT_EQ(word >> 16, 7u);
    EXPECT_EQ(other->GetHavokRigidBody()->getCollisionFilterInfo() >> 16, 8u);
    EXPECT_EQ(word & 0xffffu, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_LevelBlockerPlayer));
    EXPECT_FALSE(blocker->GetHavokRigidBody()->isActive());
    EXPECT_EQ(blocker->GetPhysicsShapeResource(), nullptr);

    const auto halfExtents = [&]
    { return static_cast<const hkpBoxShape*>(blocker->GetHavokRigidBody()->getShape())->getHalfExtents(); };
    EXPECT_TRUE(halfExtents().equals3(hkVector4f(1.0f, 2.0f, 3.0f), 1e-6f));
    const Box before = blocker->GetBoundingBox();
    EXPECT_NEAR(before.max.x - before.min.x, before.max.z - before.min.z - 4.0f, 1e-4f);
    EXPECT_NEAR((before.min.x + before.max.x) * 0.5f, 10.0f, 1e-4f);

    // A box resting on top is lifted to the new top.
    Frames(1);
    hkpRigidBody* box = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(10.0f, 0.0f, 6.6f), EPL_Player);
    Frames(60);
    EXPECT_NEAR(box->getPosition()(2), 6.5f, 0.05f);
    blocker->UpdateBlocker(Vec3(4, 4, 8));
    EXPECT_EQ(blocker->GetHavokRigidBody(), body);
    EXPECT_EQ(body->getCollisionFilterInfo(), word);
    EXPECT_TRUE(halfExtents().equals3(hkVector4f(2.0f, 2.0f, 4.0f), 1e-6f));
    EXPECT_TRUE(blocker->IsAttachedToPhysicsWorld());
    box->activate();
    Frames(60);
    EXPECT_NEAR(box->getPosition()(2), 7.5f, 0.05f);
    const Box after = blocker->GetBoundingBox();
    EXPECT_NEAR(after.max.z - before.max.z, 1.0f, 1e-4f);

    m_world.RemoveEntity(box);
    Detach(*blocker);
    Detach(*other);
}

TEST_F(PhysicsObjectStaticTest, ContinuousMovesDriveABlockerAndPlainOnesTeleportIt)
{
    auto blocker = AddBlocker(Vec3(1, 1, 1), Vec3(0, 0, 0), EPL_LevelBlockerPlayer);
    Frames(1);
    m_world.PreTick(kStep);
    blocker->SetWorldPositionContinuous(Vec3(0.5f, 0, 0));
    EXPECT_NEAR(blocker->GetVelocity().x, 0.5f / kStep, 1e-2f);
    m_world.Tick();
    m_world.PostTick();
    EXPECT_NEAR(blocker->GetWorldPosition().x, 0.5f, 1e-4f);

    blocker->SetWorldPosition(Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetWorldPosition(), Vec3(5, 6, 7));
    Vec3 position;
    Quaternion rotation;
    blocker->GetWorldTransform(position, rotation);
    EXPECT_EQ(position, Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetCenterOfMass(), Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetLocalCenterOfMass(), Vec3(0, 0, 0));
    Detach(*blocker);
}
} // namespace
