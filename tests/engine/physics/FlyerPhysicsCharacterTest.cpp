// The flyer's physics character on the sample level: hits become a force
// velocity of force × 500 / mass capped at 16, which fades by the frame's
// damping (a tenth kept for a long frame) and ends once slower than 0.1; the
// velocity asked of the body adds it; the character never stands, and its
// body weighs ten times its mass.
#include "engine/physics/objects/FlyerPhysicsCharacter.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/shell/System.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives a flyer through hand-stepped physics frames and checks its force velocity, the velocity
// it asks of its body, its ground state and its mass. The fixture keeps the global clock and frame
// number in step with the physics world, since nothing else advances them here. Spawn must come
// before Frame, which uses the flyer without a null check. The force tests call ApplyForce or
// PrePhysicsTick directly, so they see one calculation without a physics step in between.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.4f, kHeight = 1.0f;

class COwner final : public CPhysicsCharacter::COwner
{
};

class FlyerPhysicsCharacterTest : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        CSampleMapScene::SetUp();
        GSystem.m_gameTime = 1.0f;
        GSystem.m_frameNumber = 1;
    }
    // The flyer leaves the physics world before it is freed, and both happen before the scene is
    // torn down. The clock is global, so it is zeroed to keep this test's time out of the next
    // one.
    void TearDown() override
    {
        if (m_flyer)
            m_flyer->DetachFromPhysicsWorld(&Physics());
        m_flyer.reset();
        GSystem.m_gameTime = 0.0f;
        GSystem.m_gameDelta = 0.0f;
        GSystem.m_frameNumber = 0;
        CSampleMapScene::TearDown();
    }

    // A flyer with one capsule, through its two settling frames.
    CFlyerPhysicsCharacter& Spawn(const Vec3& feet, float mass)
    {
        m_flyer = std::make_unique<CFlyerPhysicsCharacter>(&m_owner, kRadius, kHeight, mass);
        TDynArray<CCharacterCollisionShapes> shapes;
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, kRadius, kHeight, 0.0f, 0});
        m_flyer->CreateCharacterController(shapes, 1000.0f, 0.0f);
        m_flyer->SetWorldPosition(feet);
        m_flyer->AttachToPhysicsWorld(&Physics());
        for (int i = 0; i < 2; ++i)
            Frame(Vec3(0.0f, 0.0f, 0.0f));
        return *m_flyer;
    }

    // The wanted velocity is handed over between PreTick and Tick so that this step can act on it;
    // PostPhysicsTick comes last, once the step's result exists.
    void Frame(const Vec3& velocity)
    {
        ++GSystem.m_frameNumber;
        GSystem.m_gameTime += kStep;
        GSystem.m_gameDelta = kStep;
        Physics().PostTransformTick();
        Physics().PreTick(kStep);
        m_flyer->PrePhysicsTick(velocity);
        Physics().Tick();
        Physics().PostTick();
        m_flyer->PostPhysicsTick();
    }

    // Declared before the flyer, which is given its address, so that it is destroyed after it.
    COwner m_owner;
    std::unique_ptr<CFlyerPhysicsCharacter> m_flyer;
};

TEST_F(FlyerPhysicsCharacterTest, ForcesAddAKickCappedAtSixteen)
{
    CFlyerPhysicsCharacter& flyer = Spawn(Vec3(0.0f, -3.0f, 6.0f), 50.0f);
    ++GSystem.m_frameNumber;
    flyer.ApplyForce(Vec3(0.6f, 0.8f, 0.0f), false, 1);
    EXPECT_NEAR(flyer.linearVelocity.Length(), 10.0f, 1e-4f) << "a force of 1 × 500 / 50";
    EXPECT_NEAR(flyer.linearVelocity.x, 6.0f, 1e-4f) << "along the force";
    EXPECT_TRUE(flyer.m_forceActive);
    // The second push adds to the first: 10 + 10 = 20, which the cap cuts to 16.
    flyer.ApplyForce(Vec3(0.6f, 0.8f, 0.0f), false, 1);
    EXPECT_NEAR(flyer.linearVelocity.Length(), 16.0f, 1e-4f) << "20 capped";

    // This one never gets a controller or enters the world; ApplyForce is checked on the bare
    // object, where dividing by the mass would give no finite speed.
    CFlyerPhysicsCharacter massless(&m_owner, kRadius, kHeight, 0.0f);
    ++GSystem.m_frameNumber;
    massless.ApplyForce(Vec3(1000.0f, 0.0f, 0.0f), false, 1);
    EXPECT_EQ(massless.linearVelocity.x, 0.0f) << "no push moves a character of mass 0";
    EXPECT_FALSE(massless.m_forceActive);
}

TEST_F(FlyerPhysicsCharacterTest, TheKickFadesByTheFramesDampingAndEndsWhenSlow)
{
    const float damping = VAgentForceDamping.GetFloat();
    // The first value is the frame time multiplied by the damping. At 0.95 only 0.05 would remain,
    // so the floor of a tenth applies and 10 becomes 1; at 0.5 it becomes 5. The last two rows use
    // a zero time step, so only the cutoff at 0.1 can change the speed.
    const struct
    {
        const char* what;
        float dtTimesDamping;
        float before, after; // force speed along +x
    } cases[] = {
        {"a long frame keeps a tenth", 0.95f, 10.0f, 1.0f},
        {"a short frame keeps the rest", 0.5f, 10.0f, 5.0f},
        {"0.2 stays", 0.0f, 0.2f, 0.2f},
        {"0.05 becomes zero", 0.0f, 0.05f, 0.0f},
    };
    CFlyerPhysicsCharacter& flyer = Spawn(Vec3(0.0f, -3.0f, 6.0f), 50.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        flyer.linearVelocity = Vec3(c.before, 0.0f, 0.0f);
        flyer.m_forceActive = true;
        // Dividing by the current damping setting keeps the product at the row's value whatever
        // the setting is.
        GSystem.m_gameDelta = c.dtTimesDamping / damping;
        flyer.PrePhysicsTick(Vec3(0.0f, 2.0f, 0.0f));
        EXPECT_NEAR(flyer.linearVelocity.x, c.after, 1e-4f);
        EXPECT_TRUE(flyer.m_forceActive) << "the flag stays";
        EXPECT_NEAR(flyer.vLastVelocityInput.x, c.before, 1e-4f) << "the kick before its damping is asked";
        EXPECT_NEAR(flyer.vLastVelocityInput.y, 2.0f, 1e-4f);
    }
}

TEST_F(FlyerPhysicsCharacterTest, NeverStandsAndWeighsTenTimesItsMass)
{
    // The feet start 0.02 above the floor and have twelve frames, settling included, to come to
    // rest, so the false answer is not due to being high in the air.
    CFlyerPhysicsCharacter& flyer = Spawn(Vec3(0.0f, -3.0f, 0.02f), 50.0f);
    for (int i = 0; i < 10; ++i)
        Frame(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(flyer.IsOnGround()) << "resting on the floor";
    EXPECT_FLOAT_EQ(flyer.RigidBodyMass(), 500.0f);
    EXPECT_FLOAT_EQ(flyer.GetCharacterBody()->getRigidBody()->getMass(), 500.0f);
}
} // namespace
