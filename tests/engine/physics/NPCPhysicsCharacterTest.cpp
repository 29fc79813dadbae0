// The NPC's physics character on the sample level: it walks at the wanted
// velocity on the ground and keeps its own motion in the air, is stopped by
// the characters' blocker but not by the player's, reports a fall
// off the low roof when it begins and when it lands but nothing for a short
// drop, caps and damps added forces by whether it stands (and none moves it
// without mass), weighs ten times its mass, keeps ticking under the animation
// pin alone, and reaches a continuous move's target in one frame.
#include "engine/physics/objects/NPCPhysicsCharacter.h"
#include "engine/shell/System.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMass = 70.0f;
constexpr float kRadius = 0.4f, kHeight = 1.8f;

// What the character told its owner, with the game time and its height then.
class CRecordingOwner final : public CPhysicsCharacter::COwner
{
public:
    struct SEvent
    {
        std::string what;
        float time, z, speed;
    };

    void OnFall() override { m_events.push_back({"fall", GSystem.m_gameTime, Z(), 0.0f}); }
    void OnFallenFromHeight(float speed) override { m_events.push_back({"landed", GSystem.m_gameTime, Z(), speed}); }
    float Z() const { return m_character ? m_character->GetWorldPosition().z : 0.0f; }

    const CPhysicsCharacter* m_character = nullptr;
    std::vector<SEvent> m_events;
};

class NPCPhysicsCharacterTest : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        CSampleMapScene::SetUp();
        GSystem.m_gameTime = 1.0f;
        GSystem.m_frameNumber = 1;
    }

    void TearDown() override
    {
        if (m_npc)
            m_npc->DetachFromPhysicsWorld(&Physics());
        m_npc.reset();
        GSystem.m_gameTime = 0.0f;
        GSystem.m_gameDelta = 0.0f;
        GSystem.m_frameNumber = 0;
        CSampleMapScene::TearDown();
    }

    // An NPC with one capsule spanning its height, its feet at the position,
    // through its two settling frames.
    CNPCPhysicsCharacter& Spawn(const Vec3& feet, float mass = kMass)
    {
        if (m_npc)
            m_npc->DetachFromPhysicsWorld(&Physics());
        m_owner = CRecordingOwner();
        m_npc = std::make_unique<CNPCPhysicsCharacter>(&m_owner, kRadius, kHeight, mass);
        m_owner.m_character = m_npc.get();
        TDynArray<CCharacterCollisionShapes> shapes;
        // One capsule from the feet to the head.
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, kRadius, kHeight, 0.0f, 0});
        m_npc->CreateCharacterController(shapes, 1000.0f, 0.0f);
        m_npc->SetWorldPosition(feet);
        m_npc->AttachToPhysicsWorld(&Physics());
        Frames(2, Vec3(0.0f, 0.0f, 0.0f));
        return *m_npc;
    }

    // One application frame as the world ticks it: the pre-physics tick,
    // the step, the post-physics tick.
    void Frame(const Vec3& wanted, bool keepOnGround = false)
    {
        ++GSystem.m_frameNumber;
        GSystem.m_gameTime += kStep;
        GSystem.m_gameDelta = kStep;
        Physics().PostTransformTick();
        Physics().PreTick(kStep);
        m_npc->m_keepOnGround = keepOnGround;
        m_npc->PrePhysicsTick(wanted);
        Physics().Tick();
        Physics().PostTick();
        m_npc->PostPhysicsTick();
    }
    void Frames(int count, const Vec3& wanted, bool keepOnGround = false)
    {
        for (int i = 0; i < count; ++i)
            Frame(wanted, keepOnGround);
    }

    CRecordingOwner m_owner;
    std::unique_ptr<CNPCPhysicsCharacter> m_npc;
};

TEST_F(NPCPhysicsCharacterTest, FollowsTheWantedVelocityOnlyOnTheGround)
{
    const struct
    {
        const char* where;
        Vec3 feet;
        bool keepOnGround;
        float expectedX; // after half a second at 2 m/s along +x
    } cases[] = {
        {"standing on the open floor", Vec3(0.0f, -3.0f, 0.02f), false, 1.0f},
        {"in the air", Vec3(0.0f, -3.0f, 12.0f), false, 0.0f},
        {"in the air, kept on the ground by its owner", Vec3(0.0f, -3.0f, 12.0f), true, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        CNPCPhysicsCharacter& npc = Spawn(c.feet);
        const float startX = npc.GetWorldPosition().x;
        Frames(30, Vec3(2.0f, 0.0f, 0.0f), c.keepOnGround);
        EXPECT_NEAR(npc.GetWorldPosition().x - startX, c.expectedX, 0.05f);
        EXPECT_NEAR(npc.GetWorldPosition().y, c.feet.y, 0.01f);
    }
}

TEST_F(NPCPhysicsCharacterTest, TheCharactersBlockerStopsItButThePlayersDoesNot)
{
    // Both blockers are 2 m high walls 0.5 m thick: the player's across x = 6
    // (y -1.5..1.5), the characters' across y = 5 (x -8.5..-5.5).
    const struct
    {
        const char* blocker;
        Vec3 feet, wanted;
        float stopAt; // the feet's coordinate along the walk where the blocker stops it
        bool stops;
    } cases[] = {
        {"the player's", Vec3(4.5f, 0.0f, 0.02f), Vec3(2.0f, 0.0f, 0.0f), 6.0f - 0.25f - kRadius, false},
        {"the characters'", Vec3(-7.0f, 3.5f, 0.02f), Vec3(0.0f, 2.0f, 0.0f), 5.0f - 0.25f - kRadius, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blocker);
        CNPCPhysicsCharacter& npc = Spawn(c.feet);
        Frames(90, c.wanted);
        const Vec3 at = npc.GetWorldPosition();
        const float along = c.wanted.x != 0.0f ? at.x : at.y;
        if (c.stops)
        {
            EXPECT_NEAR(along, c.stopAt, 0.05f);
        }
        else
        {
            EXPECT_NEAR(along, (c.wanted.x != 0.0f ? c.feet.x : c.feet.y) + 3.0f, 0.1f);
        }
        EXPECT_TRUE(npc.CheckIsBlocked() == c.stops);
    }
}

TEST_F(NPCPhysicsCharacterTest, AFallIsReportedWhenItBeginsAndWhenItLandsButAShortDropIsNot)
{
    // A 0.5 m platform on the open floor; the low roof's top lies at 2.2 m.
    Bodies().AddBox(hkVector4f(1.0f, 1.0f, 0.25f), hkVector4f(0.0f, -3.0f, 0.25f), EPL_LevelStatic,
                    hkpMotion::MOTION_FIXED);
    const struct
    {
        const char* ledge;
        Vec3 feet, wanted;
        bool falls;
    } cases[] = {
        {"the platform's edge", Vec3(0.0f, -3.0f, 0.52f), Vec3(2.0f, 0.0f, 0.0f), false},
        {"the low roof's edge", Vec3(-6.0f, -6.0f, 2.22f), Vec3(3.0f, 0.0f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ledge);
        CNPCPhysicsCharacter& npc = Spawn(c.feet);
        float leftGround = -1.0f;
        for (int frame = 0; frame < 90; ++frame)
        {
            Frame(c.wanted);
            if (!npc.m_onGround && leftGround < 0.0f)
                leftGround = GSystem.m_gameTime;
        }
        // Down on the floor either way.
        EXPECT_NEAR(npc.GetWorldPosition().z, 0.0f, 0.05f);
        if (!c.falls)
        {
            EXPECT_TRUE(m_owner.m_events.empty());
            continue;
        }
        ASSERT_EQ(m_owner.m_events.size(), 2u);
        const CRecordingOwner::SEvent& fall = m_owner.m_events[0];
        const CRecordingOwner::SEvent& landing = m_owner.m_events[1];
        EXPECT_EQ(fall.what, "fall");
        EXPECT_EQ(landing.what, "landed");
        // The second airborne tick finds nothing within a metre below, long
        // before half a second has passed.
        EXPECT_NEAR(fall.time, leftGround + kStep, 1e-4f);
        EXPECT_GT(fall.z, 1.2f);
        // Landing: within the short trace's reach of the floor, falling fast
        // under four times the world's gravity: the 1.7 m take under a third
        // of a second (under the world's own, 0.58 s).
        EXPECT_LT(landing.z, 0.56f);
        EXPECT_LT(landing.time - leftGround, 0.35f);
        EXPECT_GT(landing.speed, 3.0f);
        EXPECT_FALSE(npc.m_fallReported);
    }
}

TEST_F(NPCPhysicsCharacterTest, AddedForcesAreCappedByWhetherTheCharacterStandsAndDecayOnTheGround)
{
    const float decay = 1.0f - kStep * 5.0f; // g_agent_force_damping 5
    // A force scaled by g_agent_force_multiplier 5 over the mass 70.
    const struct
    {
        const char* what;
        float feetZ;
        Vec3 force;
        bool set;
        float cap;       // |linear velocity| after the force; 0: not capped
        float speed;     // the horizontal speed after it
        Vec3 direction;  // of the horizontal part
        float nextFrame; // the horizontal speed after one more frame
    } cases[] = {
        {"a small push standing", 0.02f, Vec3(7.0f, 0.0f, 0.0f), false, 0.0f, 0.5f, Vec3(1, 0, 0), 0.5f * decay},
        {"a big push standing", 0.02f, Vec3(7000.0f, 0.0f, 0.0f), false, 28.8f, 28.8f, Vec3(1, 0, 0), 28.8f * decay},
        {"a slanted push standing", 0.02f, Vec3(3000.0f, 4000.0f, 0.0f), false, 28.8f, 28.8f, Vec3(0.6f, 0.8f, 0),
         28.8f * decay},
        // In the air the force ends at the next tick.
        {"a big push in the air", 12.0f, Vec3(7000.0f, 0.0f, 0.0f), false, 7.2f, -1.0f, Vec3(1, 0, 0), 0.0f},
        // Set outright, uncapped, and decaying only from the tick after next.
        {"a dash standing", 0.02f, Vec3(40.0f, 0.0f, 3.0f), true, 0.0f, 40.0f, Vec3(1, 0, 0), 40.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, c.feetZ));
        Frame(Vec3(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(npc.IsOnGround(), c.feetZ < 1.0f);
        ++GSystem.m_frameNumber;
        npc.ApplyForce(c.force, c.set, 1);
        const Vec3 horizontal(npc.linearVelocity.x, npc.linearVelocity.y, 0.0f);
        if (c.cap > 0.0f)
        {
            EXPECT_NEAR(npc.linearVelocity.Length(), c.cap, 1e-3f);
        }
        if (c.speed >= 0.0f)
        {
            EXPECT_NEAR(horizontal.Length(), c.speed, 1e-3f);
        }
        EXPECT_NEAR(horizontal.Normalized().x, c.direction.x, 1e-4f);
        EXPECT_NEAR(horizontal.Normalized().y, c.direction.y, 1e-4f);
        Frame(Vec3(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(std::hypot(npc.linearVelocity.x, npc.linearVelocity.y), c.nextFrame, 1e-3f);
    }
}

TEST_F(NPCPhysicsCharacterTest, InTheAirItCarriesItsMeasuredMotionCappedAt32)
{
    const struct
    {
        float dash;  // set along +x in the air
        float speed; // of the velocity asked of the body two ticks later
    } cases[] = {{10.0f, -1.0f}, {40.0f, 32.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dash);
        CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, 12.0f));
        Frame(Vec3(0.0f, 0.0f, 0.0f));
        ++GSystem.m_frameNumber;
        npc.ApplyForce(Vec3(c.dash, 0.0f, 0.0f), true, 1);
        // The dash's tick, then one that keeps what the body did and ignores
        // the wanted velocity.
        Frame(Vec3(0.0f, 0.0f, 0.0f));
        Frame(Vec3(0.0f, 5.0f, 0.0f));
        const Vec3 asked = npc.vLastVelocityInput;
        EXPECT_NEAR(asked.y, 0.0f, 1e-3f);
        if (c.speed > 0.0f)
        {
            EXPECT_NEAR(asked.Length(), c.speed, 1e-3f);
        }
        else
        {
            EXPECT_NEAR(asked.x, c.dash, 0.05f);
        }
        EXPECT_LT(asked.z, 0.0f);
    }
}

// Without mass an added push has nothing to move: the velocity stays as it
// was. A set one is a velocity and still takes.
TEST_F(NPCPhysicsCharacterTest, AnAddedForceLeavesACharacterOfMassZeroAsItWas)
{
    CRecordingOwner owner;
    CNPCPhysicsCharacter npc(&owner, kRadius, kHeight, 0.0f);
    npc.linearVelocity = Vec3(1.0f, 2.0f, 0.0f);
    ++GSystem.m_frameNumber;
    npc.ApplyForce(Vec3(7.0f, 0.0f, 0.0f), false, 1);
    EXPECT_EQ(npc.linearVelocity.x, 1.0f);
    EXPECT_EQ(npc.linearVelocity.y, 2.0f);
    EXPECT_FALSE(npc.m_forceActive);

    ++GSystem.m_frameNumber;
    npc.ApplyForce(Vec3(3.0f, 0.0f, 0.0f), true, 1);
    EXPECT_EQ(npc.linearVelocity.x, 3.0f);
    EXPECT_EQ(npc.linearVelocity.y, 0.0f);
}

TEST_F(NPCPhysicsCharacterTest, TheBodyWeighsTenTimesTheStoredMass)
{
    const struct
    {
        float mass, setMass; // setMass < 0: none
        float bodyMass;
    } cases[] = {{70.0f, -1.0f, 700.0f}, {0.5f, -1.0f, 5.0f}, {70.0f, 8.0f, 80.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mass);
        CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, 0.02f), c.mass);
        if (c.setMass >= 0.0f)
            npc.SetMass(c.setMass);
        EXPECT_FLOAT_EQ(npc.GetCharacterBody()->getRigidBody()->getMass(), c.bodyMass);
        EXPECT_FLOAT_EQ(npc.RigidBodyMass(), c.bodyMass);
    }
}

TEST_F(NPCPhysicsCharacterTest, OnlyTheAnimationPinLeavesTheTickRunning)
{
    const struct
    {
        unsigned short pins;
        bool runs;
    } cases[] = {{0x40, true}, {0x20, false}, {0x60, false}, {0x04, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pins);
        CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, 0.02f));
        npc.Pin(c.pins);
        const float before = npc.m_lastGroundCheckTime;
        Frame(Vec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(npc.m_lastGroundCheckTime > before, c.runs);
        EXPECT_NEAR(npc.vLastVelocityInput.x, c.runs ? 1.0f : 0.0f, 1e-4f);
        EXPECT_TRUE(npc.IsPinned());
    }
}

TEST_F(NPCPhysicsCharacterTest, AContinuousMoveReachesItsTargetInOneFrameAndEnds)
{
    CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, 0.02f));
    const Vec3 target = npc.GetWorldPosition() + Vec3(0.3f, -0.2f, 0.0f);
    npc.SetWorldPositionContinuous(target);
    Frame(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR((npc.GetWorldPosition() - target).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(npc.GetPins(), 0);
    EXPECT_FALSE(npc.m_movingToTarget);
    EXPECT_FALSE(npc.IsPinned());
    EXPECT_EQ(npc.vLastVelocityOutput, Vec3(0.0f, 0.0f, 0.0f));
}

TEST_F(NPCPhysicsCharacterTest, IsOnGroundChecksAgainOnlyAfterAFifthOfASecond)
{
    const struct
    {
        float age;
        bool onGround; // after being lifted 3 m without a tick
    } cases[] = {{0.1f, true}, {0.3f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.age);
        CNPCPhysicsCharacter& npc = Spawn(Vec3(0.0f, -3.0f, 0.02f));
        ASSERT_TRUE(npc.IsOnGround());
        npc.SetWorldPosition(npc.GetWorldPosition() + Vec3(0.0f, 0.0f, 3.0f));
        GSystem.m_gameTime += c.age;
        EXPECT_EQ(npc.IsOnGround(), c.onGround);
    }
}
} // namespace
