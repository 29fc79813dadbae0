// The player's physics character on the sample platform, a physics system
// part that a script pins and moves: the trace under the feet finds the
// part as moving ground, its velocity carries the player, and a jump from it
// starts with the platform's vertical speed clamped to 5 m/s.
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "engine/physics/objects/PlayerPhysicsCharacter.h"
#include "engine/shell/System.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
constexpr float Radius = 0.4f, StandingTop = 2.1f, Mass = 80.0f;

class CStillPlayerOwner final : public CPlayerPhysicsCharacter::CPlayerOwner
{
public:
    Vec3 OnLand() override { return Vec3(0.0f, 0.0f, 0.0f); }
    void OnFallenFromHeight(float) override {}
};

class PhysicsSystemPlatformTest : public CPhysicsSystemControllerScene
{
protected:
    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        GSystem.m_gameTime = 0.0f;
        GSystem.m_gameDelta = 0.0f;
        GSystem.m_bulletTime = 1.0f;
        PhysicsSystemControllerScript::RegisterClass();
        // The level script's way: the platform's controller made, placed
        // and pinned by script.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Platform <- CPhysicsSystemController(3);"
                                      "::q_Platform.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\platform\", "
                                      "\"data\\\\meshes\\\\systems\\\\platform\", {X = 3.0, Y = -2.0, Z = 0.0}, "
                                      "{W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
                                      "CPhysicsSystemController.AttachToWorld(::q_Platform);"
                                      "::q_Platform.Pin(true);"));
        m_controller = GAgentsManager.GetPhysicsSystem(3);
        ASSERT_NE(m_controller, nullptr);
        ASSERT_EQ(m_controller->GetEntitiesCount(), 1u);
        m_platform = m_controller->GetEntity(0)->GetPhysicsObject()->GetHavokRigidBody();

        m_player = std::make_unique<CPlayerPhysicsCharacter>(&m_owner, Radius, StandingTop, Mass);
        TDynArray<CCharacterCollisionShapes> shapes;
        shapes.PushBack({0, EPL_Player, Radius, StandingTop, 0.0f, 0});
        m_player->CreateCharacterController(shapes, 1000.0f, 0.0f);
        m_player->SetMovementSpeed(1.0f);
        // On the slab, whose top is 0.2 above the floor.
        m_player->SetWorldPosition(Vec3(3.0f, -2.0f, 0.2f));
        m_player->AttachToPhysicsWorld(&Physics());
    }

    void TearDown() override
    {
        m_player->DetachFromPhysicsWorld(&Physics());
        m_player.reset();
        ASSERT_TRUE(GSquirrel.RunCode("CPhysicsSystemController.DetachFromWorld(::q_Platform); ::q_Platform = null;"));
        CPhysicsSystemControllerScene::TearDown();
    }

    // One frame: the player's ticks around the step, the part following its
    // body and the controllers' update.
    void PlayerFrame(bool jump = false)
    {
        ++GSystem.m_frameNumber;
        GSystem.m_gameDelta = Step;
        GSystem.m_gameTime += Step;
        m_clock.m_delta = Step;
        m_clock.m_time += Step;
        Physics().PreTick(Step);
        Vec3 input(0.0f, 0.0f, 0.0f);
        m_player->PrePhysicsTick(Vec3(0.0f, 0.0f, 0.0f), input, jump);
        Physics().Tick();
        m_player->PostPhysicsTick();
        Physics().PostTick();
        m_controller->GetEntity(0)->PostPhysicsTick();
        GAgentsManager.PostPhysicsTick();
        Physics().PostTransformTick();
    }
    void PlayerSeconds(float seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / Step)); ++i)
            PlayerFrame();
    }
    Vec3 PlatformPosition() const { return HavokVectorToVec3(m_platform->getPosition()); }

    CStillPlayerOwner m_owner;
    std::unique_ptr<CPlayerPhysicsCharacter> m_player;
    CPhysicsSystemController* m_controller = nullptr;
    const hkpRigidBody* m_platform = nullptr;
};

TEST_F(PhysicsSystemPlatformTest, CarriesThePlayerFoundAsMovingGroundByTheTrace)
{
    EXPECT_EQ(m_platform->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    PlayerSeconds(0.5f);
    ASSERT_TRUE(m_player->IsOnGround());
    ASSERT_TRUE(GSquirrel.RunCode("::q_Platform.SetVelocity(0.0, 1.0, 0.0);"));
    PlayerSeconds(0.2f);
    const Vec3 platformStart = PlatformPosition();
    const Vec3 playerStart = m_player->GetWorldPosition();
    PlayerSeconds(1.0f);
    // The trace under the feet reads the part's velocity as the ground's.
    EXPECT_NEAR(m_player->m_previousGroundVelocity.y, 1.0f, 1e-3f);
    EXPECT_NEAR(m_player->m_previousGroundVelocity.x, 0.0f, 1e-3f);
    const Vec3 platformMoved = PlatformPosition() - platformStart;
    const Vec3 playerMoved = m_player->GetWorldPosition() - playerStart;
    EXPECT_NEAR(platformMoved.y, 1.0f, 0.02f);
    EXPECT_NEAR(playerMoved.y, platformMoved.y, 0.1f);
    EXPECT_NEAR(playerMoved.x, 0.0f, 0.05f);
    EXPECT_NEAR(m_player->GetWorldPosition().z, PlatformPosition().z + 0.1f, 0.03f);
    // The part's entity follows its body.
    const CEntityStaticMesh* part = m_controller->GetEntity(0);
    EXPECT_NEAR(GTransformManager->GetLocalPosition(part->m_transformId).y,
                part->GetPhysicsObject()->GetWorldPosition().y, 1e-4f);
}

TEST_F(PhysicsSystemPlatformTest, AJumpFromTheRisingPlatformStartsWithItsSpeedClampedToFive)
{
    const struct
    {
        float strength;
        float expected; // min(5 + strength, 15)
    } rows[] = {{4.0f, 9.0f}, {12.0f, 15.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.strength);
        ASSERT_TRUE(GSquirrel.RunCode("::q_Platform.SetVelocity(0.0, 0.0, 0.0);"));
        PlayerSeconds(0.5f);
        ASSERT_TRUE(m_player->IsOnGround());
        m_player->m_jumpStrength = row.strength;
        // Rising at 8 m/s, moved by script in the jump's frame.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Platform.SetVelocity(0.0, 0.0, 8.0);"));
        PlayerFrame(true);
        EXPECT_NEAR(m_player->m_previousGroundVelocity.z, 8.0f, 1e-3f);
        EXPECT_NEAR(m_player->vLastVelocityInput.z, row.expected, 1e-3f);
        // Back down for the next row.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Platform.SetVelocity(0.0, 0.0, 0.0);"));
        m_controller->GetEntity(0)->GetPhysicsObject()->SetWorldPosition(Vec3(3.0f, -2.0f, 0.0f));
        m_player->SetWorldPosition(Vec3(3.0f, -2.0f, 0.2f));
        PlayerSeconds(1.0f);
    }
}
} // namespace
