// The player's physics character on the sample level: it stands still on the
// floor, steps up the steps, climbs the ramp only within its max slope,
// jumps as high as its jump strength gives, off the floor it has rested on
// in the jump's first frame, short or long (also a jump asked in a frame
// without physics time), reports falls only when long, rides a moving
// platform and the conveyor, slides off another character's head, stays
// crouched under the low ceiling, steers in the air within its air control,
// and lets forces and dashes decay.
#include "engine/physics/objects/PlayerPhysicsCharacter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "platform/soundevent/SoundEvents.h"
#include "engine/world/StaticMeshPhysicsOwner.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;
constexpr float Gravity = 19.62f; // the player's own; its body takes no other
constexpr float Radius = 0.4f, StandingTop = 2.1f, CrouchTop = 1.2f, Mass = 80.0f;

// The player behaviour: lands with its wanted velocity and records falls.
class CRecordingPlayerOwner final : public CPlayerPhysicsCharacter::CPlayerOwner
{
public:
    Vec3 OnLand() override
    {
        ++m_landings;
        return m_wanted;
    }
    void OnFallenFromHeight(float speed) override { m_falls.push_back(speed); }

    Vec3 m_wanted{0.0f, 0.0f, 0.0f};
    int m_landings = 0;
    std::vector<float> m_falls;
};

// The height of the feet of a capsule of the radius centred over x on the
// steps (treads every 0.4 from x = 2, 0.2 higher each; their front edges
// hold the capsule's sphere within the radius).
float StepsFeetHeight(float x)
{
    float feet = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float front = 2.0f + 0.4f * float(i), top = 0.2f * float(i + 1);
        if (x >= front && x <= front + 0.4f)
            feet = std::max(feet, top);
        const float d = std::fabs(x - front);
        if (d < Radius)
            feet = std::max(feet, top + std::sqrt(Radius * Radius - d * d) - Radius);
    }
    return feet;
}

// The same on the ramp (1.5 over 4 from x = 2): the sphere touches the plane.
float RampFeetHeight(float x)
{
    const float slope = 1.5f / 4.0f;
    return slope * (x - 2.0f) + Radius * (std::sqrt(1.0f + slope * slope) - 1.0f);
}

// A player character with its owner and what it is asked each tick.
struct SPlayer
{
    CRecordingPlayerOwner owner;
    std::unique_ptr<CPlayerPhysicsCharacter> character;
    Vec3 input{0.0f, 0.0f, 0.0f};
    bool jump = false;

    Vec3 Position() const { return character->GetWorldPosition(); }
};

class PlayerPhysicsCharacterTest : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        // The conveyor's surface velocity comes with its material.
        GPhysicsObjectOwner.Install(StaticMeshPhysicsOwner());
        CSampleMapScene::SetUp();
        GSystem.m_gameTime = 0.0f;
        GSystem.m_gameDelta = 0.0f;
        GSystem.m_bulletTime = 1.0f;
    }

    void TearDown() override
    {
        RemovePlayers();
        CSampleMapScene::TearDown();
        GPhysicsObjectOwner.Reset();
    }

    // Out of the world and gone, between the cases of a table.
    void RemovePlayers()
    {
        for (auto& player : m_players)
            player->character->DetachFromPhysicsWorld(&Physics());
        m_players.clear();
    }

    // A player standing at the position: standing and crouch capsules on the
    // player's layer and a ghost capsule for other characters' push-off.
    SPlayer& AddPlayer(const Vec3& position, float maxSlope = 60.0f, EPhysicsLayer layer = EPL_Player)
    {
        auto player = std::make_unique<SPlayer>();
        player->character = std::make_unique<CPlayerPhysicsCharacter>(&player->owner, Radius, StandingTop, Mass);
        CPlayerPhysicsCharacter& character = *player->character;
        character.m_maxSlope = maxSlope;
        TDynArray<CCharacterCollisionShapes> shapes;
        shapes.PushBack({0, layer, Radius, StandingTop, 0.0f, 0});
        shapes.PushBack({0, layer, Radius, CrouchTop, 0.0f, 1});
        shapes.PushBack({0, EPL_CharacterGhost, Radius, StandingTop, 0.0f, 0});
        character.CreateCharacterController(shapes, 1000.0f, 0.0f);
        character.SetMovementSpeed(1.0f);
        character.SetWorldPosition(position);
        character.AttachToPhysicsWorld(&Physics());
        m_players.push_back(std::move(player));
        return *m_players.back();
    }

    // One application frame as the world ticks it: the players' ticks
    // around the physics step.
    void Frame(float frameTime = Step)
    {
        ++GSystem.m_frameNumber;
        GSystem.m_gameDelta = frameTime;
        GSystem.m_gameTime += frameTime;
        Physics().PreTick(frameTime);
        for (auto& player : m_players)
        {
            Vec3 input = player->input;
            player->character->PrePhysicsTick(player->owner.m_wanted, input, player->jump);
            player->jump = false;
        }
        Physics().Tick();
        for (auto& player : m_players)
            player->character->PostPhysicsTick();
        Physics().PostTick();
        Physics().PostTransformTick();
    }
    void Seconds(float seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / Step)); ++i)
            Frame();
    }

    // Jumps and runs frames until the trace under the feet no longer finds
    // the ground (it reaches 0.55 below them).
    void JumpOff(SPlayer& player)
    {
        player.jump = true;
        for (int i = 0; i < 30 && (i == 0 || player.character->IsOnGround()); ++i)
            Frame();
    }

    // Walks the player with the velocity until the predicate holds or the
    // time runs out; then stands.
    template <class TUntil>
    void Walk(SPlayer& player, const Vec3& velocity, float maxSeconds, TUntil until)
    {
        player.owner.m_wanted = velocity;
        player.input = velocity.LengthSq() > 0.0f ? velocity.Normalized() : Vec3(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < int(maxSeconds / Step) && !until(player.Position()); ++i)
            Frame();
        player.owner.m_wanted = Vec3(0.0f, 0.0f, 0.0f);
        player.input = Vec3(0.0f, 0.0f, 0.0f);
    }

    std::vector<std::unique_ptr<SPlayer>> m_players;
};

TEST_F(PlayerPhysicsCharacterTest, StandsStillOnTheFloorWithTheRestingVerticalVelocity)
{
    // Dropped from half a metre: it lands and rests at the floor's top.
    SPlayer& player = AddPlayer(Vec3(-2.0f, -3.0f, 0.5f));
    Seconds(1.0f);
    EXPECT_NEAR(player.Position().z, 0.0f, 0.01f);
    EXPECT_NEAR(player.Position().x, -2.0f, 0.01f);
    EXPECT_NEAR(player.Position().y, -3.0f, 0.01f);
    // The landing's downward velocity settles at -0.01 and never below.
    EXPECT_FLOAT_EQ(player.character->linearVelocity.z, -0.01f);
    EXPECT_TRUE(player.character->IsOnGround());
    EXPECT_EQ(player.owner.m_landings, 1);
    // Far too short a fall to report.
    EXPECT_TRUE(player.owner.m_falls.empty());
}

TEST_F(PlayerPhysicsCharacterTest, StepsUpTheStepsAndClimbsTheRampWithinItsMaxSlope)
{
    // The steps rise along +x from x = 2 by 0.2 every 0.4; the ramp rises
    // 1.5 over 4 (20.6 degrees) from x = 2 over y -7.5..-4.5.
    const struct
    {
        const char* name;
        Vec3 start;
        float maxSlope;
        float stopX;
        float (*feetHeight)(float x);
    } cases[] = {
        {"steps", Vec3(0.5f, 5.0f, 0.0f), 60.0f, 3.4f, StepsFeetHeight},
        {"ramp within the max slope", Vec3(0.5f, -6.0f, 0.0f), 60.0f, 4.0f, RampFeetHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlayer& player = AddPlayer(c.start, c.maxSlope);
        Seconds(0.2f);
        Walk(player, Vec3(2.0f, 0.0f, 0.0f), 3.0f, [&](const Vec3& p) { return p.x >= c.stopX; });
        Seconds(0.3f);
        EXPECT_GE(player.Position().x, c.stopX - 0.1f);
        EXPECT_NEAR(player.Position().z, c.feetHeight(player.Position().x), 0.02f);
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, IsHeldAtTheFootOfARampSteeperThanItsMaxSlope)
{
    SPlayer& player = AddPlayer(Vec3(0.5f, -6.0f, 0.0f), 15.0f);
    Seconds(0.2f);
    Walk(player, Vec3(2.0f, 0.0f, 0.0f), 3.0f, [](const Vec3& p) { return p.x >= 4.0f; });
    EXPECT_LT(player.Position().x, 2.6f);
    EXPECT_LT(player.Position().z, 0.25f);
}

TEST_F(PlayerPhysicsCharacterTest, JumpsAsHighAsItsJumpStrengthGivesAlsoWhenAskedWithoutPhysicsTime)
{
    // As in the game the player has stood on the floor for a while before
    // it jumps (resting a hair above it), and a slow frame steps the world
    // several times: the jump leaves the floor in its first frame at the
    // jump's speed, whatever the frame's length.
    const struct
    {
        const char* name;
        float strength;
        bool askedWithoutPhysicsTime;
        float frameTime;
    } cases[] = {
        {"strength 5", 5.0f, false, Step},
        {"strength 8", 8.0f, false, Step},
        {"the sample player's 4.5", 4.5f, false, Step},
        {"4.5 in frames of four steps", 4.5f, false, 4.0f * Step},
        {"asked in a frame without physics time", 6.0f, true, Step},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlayer& player = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f));
        player.character->m_jumpStrength = c.strength;
        Seconds(1.0f);
        ASSERT_NEAR(player.Position().z, 0.0f, 0.01f);
        player.jump = true;
        if (c.askedWithoutPhysicsTime)
        {
            // Nothing moves; the next frame jumps without being asked again.
            Frame(0.0f);
            EXPECT_NEAR(player.Position().z, 0.0f, 0.01f);
            ASSERT_FALSE(player.jump);
        }
        const float jumpTime = GSystem.m_gameTime + c.frameTime;
        Frame(c.frameTime);
        EXPECT_NEAR(player.Position().z, c.strength * c.frameTime, 0.01f) << "off the floor in the first frame";
        float peak = player.Position().z;
        for (int i = 0; i < int(2.0f / c.frameTime); ++i)
        {
            Frame(c.frameTime);
            peak = std::max(peak, player.Position().z);
        }
        EXPECT_FLOAT_EQ(player.character->m_lastJumpTime, jumpTime);
        // Up to where its gravity stops it, and a little higher: the tick
        // that still counts as supported (within the support distance) takes
        // no gravity, and each frame moves at the tick's starting speed.
        const float expected = c.strength * c.strength / (2.0f * Gravity);
        EXPECT_GT(peak, expected);
        EXPECT_LT(peak, expected + 2.0f * c.frameTime * c.strength);
        // Back on the floor.
        EXPECT_NEAR(player.Position().z, 0.0f, 0.01f);
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, ReportsAFallOnlyAfterMoreThanItsTimeWithoutSupport)
{
    const struct
    {
        const char* name;
        float height;
        float gravityMultiplier;
        bool reported;
    } cases[] = {
        {"short drop", 0.4f, 1.0f, false},
        {"long fall", 3.0f, 1.0f, true},
        {"long fall at half gravity", 3.0f, 0.5f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlayer& player = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f));
        player.character->m_gravityMultiplier = c.gravityMultiplier;
        Seconds(0.5f);
        ASSERT_TRUE(player.owner.m_falls.empty());
        player.character->SetWorldPosition(Vec3(-2.0f, 3.0f, c.height));
        float lastFallSpeed = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            // An unsupported tick records the velocity measured before it.
            const float measured = player.character->vLastVelocityOutput.z;
            Frame();
            if (!player.character->m_supported)
                lastFallSpeed = measured;
        }
        EXPECT_NEAR(player.Position().z, 0.0f, 0.01f);
        if (!c.reported)
            EXPECT_TRUE(player.owner.m_falls.empty());
        else
        {
            ASSERT_EQ(player.owner.m_falls.size(), 1u);
            // The speed measured in the fall's last tick, divided by the
            // gravity multiplier; about that of the player's gravity.
            EXPECT_FLOAT_EQ(player.owner.m_falls[0], -lastFallSpeed / c.gravityMultiplier);
            const float speed = std::sqrt(2.0f * Gravity * c.gravityMultiplier * c.height);
            EXPECT_NEAR(player.owner.m_falls[0], speed / c.gravityMultiplier, 0.1f * speed / c.gravityMultiplier);
        }
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, RidesAMovingPlatform)
{
    // A keyframed platform 0.2 high moving +y at 1 m/s.
    hkpRigidBody* platform = Bodies().AddBox(hkVector4f(1.0f, 1.0f, 0.1f), hkVector4f(3.0f, -2.0f, 0.1f),
                                             EPL_LevelStatic, hkpMotion::MOTION_KEYFRAMED);
    platform->setLinearVelocity(hkVector4f(0.0f, 1.0f, 0.0f));
    SPlayer& onPlatform = AddPlayer(Vec3(3.0f, -2.0f, 0.2f));
    Seconds(0.5f);
    const Vec3 platformStart = HavokVectorToVec3(platform->getPosition());
    const Vec3 playerStart = onPlatform.Position();
    Seconds(1.0f);
    const Vec3 platformMoved = HavokVectorToVec3(platform->getPosition()) - platformStart;
    const Vec3 playerMoved = onPlatform.Position() - playerStart;
    EXPECT_NEAR(platformMoved.y, 1.0f, 0.02f);
    EXPECT_NEAR(playerMoved.y, platformMoved.y, 0.1f);
    EXPECT_NEAR(playerMoved.x, 0.0f, 0.05f);
    EXPECT_NEAR(onPlatform.Position().z, HavokVectorToVec3(platform->getPosition()).z + 0.1f, 0.02f);
}

TEST_F(PlayerPhysicsCharacterTest, RidesTheConveyorWalkedOrDroppedOntoItAsACrateOnItDoes)
{
    // The conveyor (x -7..-1, y -0.75..0.75, top 0.1) runs +x at 1 m/s. A
    // player dropped onto it lands and presses on it; one that walks up onto
    // it rests there at zero vertical speed, its feet a hair above the belt.
    const struct
    {
        const char* name;
        Vec3 start;
        Vec3 walk;
    } cases[] = {
        {"dropped onto it", Vec3(-5.5f, 0.0f, 0.4f), Vec3(0.0f, 0.0f, 0.0f)},
        {"walked onto it from the side", Vec3(-5.967f, -2.0f, 0.0f), Vec3(0.0f, 2.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hkpRigidBody* crate = AddBox(0.3f, Vec3(-4.5f, 0.0f, 0.4f));
        SPlayer& player = AddPlayer(c.start);
        Seconds(0.3f);
        Walk(player, c.walk, 2.0f, [](const Vec3& p) { return p.y >= 0.0f; });
        Seconds(0.2f);
        const Vec3 playerStart = player.Position();
        const Vec3 crateStart = HavokVectorToVec3(crate->getPosition());
        Seconds(1.0f);
        const Vec3 playerMoved = player.Position() - playerStart;
        EXPECT_NEAR(playerMoved.x, 1.0f, 0.1f);
        EXPECT_NEAR(playerMoved.y, 0.0f, 0.05f);
        EXPECT_NEAR(player.Position().z, 0.1f, 0.01f);
        EXPECT_GT(player.character->m_surfaceContactCount, 0);
        EXPECT_TRUE(player.character->m_surfaceVelocityFlag);
        EXPECT_NEAR(player.character->m_surfaceVelocity.x, 1.0f, 1e-5f);
        const Vec3 crateMoved = HavokVectorToVec3(crate->getPosition()) - crateStart;
        EXPECT_NEAR(crateMoved.x, 1.0f, 0.1f);
        EXPECT_NEAR(crateMoved.y, 0.0f, 0.05f);
        RemovePlayers();
        Bodies().Clear();
    }
}

TEST_F(PlayerPhysicsCharacterTest, SlidesOffAnotherCharactersHead)
{
    // The other character stands; the player is put on its head.
    SPlayer& below = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f), 60.0f, EPL_Character);
    SPlayer& above = AddPlayer(Vec3(-1.9f, 3.0f, StandingTop));
    Seconds(0.1f);
    // Pushed a little every tick it rests on the head, it slides off in a
    // few seconds.
    bool pushedOff = false;
    for (int i = 0; i < 360; ++i)
    {
        Frame();
        pushedOff = pushedOff || above.character->m_pushedOff;
    }
    EXPECT_TRUE(pushedOff);
    const Vec3 apart = above.Position() - below.Position();
    EXPECT_GT(std::hypot(apart.x, apart.y), 2.0f * Radius - 0.05f);
    // Pushed away from the other's centre, then down on the floor.
    EXPECT_GT(apart.x, 0.0f);
    EXPECT_NEAR(above.Position().z, 0.0f, 0.01f);
}

TEST_F(PlayerPhysicsCharacterTest, StandingUpIsRefusedUnderTheLowCeiling)
{
    // The ceiling's roof is 2.0 above the floor over x, y -8..-4; standing
    // the player is 2.1 tall, crouched 1.2.
    const struct
    {
        const char* name;
        Vec3 position;
        bool standsUp;
    } cases[] = {
        {"under the ceiling", Vec3(-6.0f, -6.0f, 0.0f), false},
        {"in the open", Vec3(-2.0f, -6.0f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlayer& player = AddPlayer(Vec3(-2.0f, -6.0f, 0.0f));
        Seconds(0.3f);
        EXPECT_TRUE(player.character->Crouch(true));
        EXPECT_TRUE(player.character->m_crouched);
        player.character->SetWorldPosition(c.position);
        Seconds(0.3f);
        EXPECT_EQ(player.character->Crouch(false), c.standsUp);
        EXPECT_EQ(player.character->m_crouched, !c.standsUp);
        // The standing shapes (slots 0 and 2) are on only when standing.
        const hkpListShape* list = player.character->GetListShape();
        EXPECT_EQ(list->isChildEnabled(0), c.standsUp);
        EXPECT_EQ(list->isChildEnabled(1), !c.standsUp);
        EXPECT_EQ(list->isChildEnabled(2), c.standsUp);
        // Crouched, it stays under the ceiling on the floor.
        Seconds(0.5f);
        EXPECT_NEAR(player.Position().z, 0.0f, 0.01f);
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, SteersInTheAirWithinItsAirControl)
{
    // Jumping while running +x at 4 m/s; in the air the input is dropped
    // (the carried speed decays to the cap), or reversed (below the cap it
    // falls by the air control per tick).
    const float control = VMoveAirControl.GetFloat() * Step;
    const struct
    {
        const char* name;
        float airInput; // x of the wanted velocity in the air
        float cap;      // max speed when jumping
    } cases[] = {
        {"no input", 0.0f, 2.0f},
        {"opposite input", -4.0f, 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlayer& player = AddPlayer(Vec3(-8.0f, 8.0f, 0.0f));
        CPlayerPhysicsCharacter& character = *player.character;
        character.m_jumpStrength = 6.0f;
        character.m_maxSpeedWhenJumping = c.cap;
        Seconds(0.3f);
        player.owner.m_wanted = Vec3(4.0f, 0.0f, 0.0f);
        player.input = Vec3(1.0f, 0.0f, 0.0f);
        Seconds(0.5f);
        JumpOff(player);
        ASSERT_FALSE(character.IsOnGround());
        player.owner.m_wanted = Vec3(c.airInput, 0.0f, 0.0f);
        player.input = c.airInput == 0.0f ? Vec3(0.0f, 0.0f, 0.0f) : Vec3(-1.0f, 0.0f, 0.0f);
        float previous = character.vLastVelocityInput.x;
        int airTicks = 0;
        for (int i = 0; i < 30 && !character.IsOnGround(); ++i)
        {
            Frame();
            if (character.IsOnGround())
                break;
            ++airTicks;
            const float now = character.vLastVelocityInput.x;
            if (c.airInput == 0.0f)
            {
                // Only decays, towards the cap when jumping.
                EXPECT_LE(now, previous + 1e-4f);
                EXPECT_GE(now, c.cap - 1e-4f);
            }
            else
                EXPECT_NEAR(now, std::max(previous - control, -4.0f), 2e-3f);
            previous = now;
        }
        EXPECT_GT(airTicks, 10);
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, SlowsDownInTheAirInBulletTime)
{
    // Running and jumping at 6 m/s, the wanted velocity kept in the air:
    // bullet time cuts the horizontal speed down to its share of the
    // movement speed (6.6), which it then keeps within one steering step.
    const float control = VMoveAirControl.GetFloat() * Step;
    const struct
    {
        const char* name;
        float bulletTime;
        float minSpeed, maxSpeed; // horizontal, at the end of the flight
    } cases[] = {
        {"normal time", 1.0f, 6.0f - 1e-3f, 6.0f + 1e-3f},
        {"half time", 0.5f, 0.5f * 6.6f * (1.0f - 4.0f * Step) - 1e-3f, 0.5f * 6.6f + control + 1e-3f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSystem.m_bulletTime = c.bulletTime;
        SPlayer& player = AddPlayer(Vec3(-8.0f, 8.0f, 0.0f));
        CPlayerPhysicsCharacter& character = *player.character;
        character.m_jumpStrength = 6.0f;
        character.m_maxSpeedWhenJumping = 10.0f;
        Seconds(0.3f);
        player.owner.m_wanted = Vec3(6.0f, 0.0f, 0.0f);
        player.input = Vec3(1.0f, 0.0f, 0.0f);
        Seconds(0.3f);
        JumpOff(player);
        Vec3 request = character.vLastVelocityInput;
        for (int i = 0; i < 20 && !character.IsOnGround(); ++i)
        {
            request = character.vLastVelocityInput;
            EXPECT_LE(request.z, (c.bulletTime < 1.0f ? 1.1f : 1.5f) * character.m_jumpStrength);
            Frame();
        }
        const float speed = std::hypot(request.x, request.y);
        EXPECT_GE(speed, c.minSpeed);
        EXPECT_LE(speed, c.maxSpeed);
        RemovePlayers();
    }
}

TEST_F(PlayerPhysicsCharacterTest, ForcesAndDashesDecayAsTheyShould)
{
    SPlayer& player = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f));
    CPlayerPhysicsCharacter& character = *player.character;
    Seconds(0.3f);

    // A set force is capped at 43.2 and acts as a dash: one tick, then a
    // force that decays on the ground by 1 - g x damping per tick.
    character.ApplyForce(Vec3(100.0f, 0.0f, 0.0f), true, 0);
    EXPECT_NEAR(character.linearVelocity.Length(), 43.2f, 1e-4f);
    EXPECT_TRUE(character.m_dashActive);
    Frame();
    EXPECT_FALSE(character.m_dashActive);
    EXPECT_TRUE(character.m_forceActive);
    EXPECT_NEAR(character.linearVelocity.x, 43.2f, 1e-4f);
    const float k = 1.0f - Step * VAgentForceDamping.GetFloat();
    Frame();
    EXPECT_NEAR(character.linearVelocity.x, 43.2f * k, 1e-3f);
    for (int i = 0; i < 300 && character.m_forceActive; ++i)
        Frame();
    EXPECT_FALSE(character.m_forceActive);
    EXPECT_EQ(character.linearVelocity.x, 0.0f);
    EXPECT_EQ(character.linearVelocity.y, 0.0f);

    // An added force moves by force x multiplier / mass, on the ground's
    // multiplier while supported.
    ++GSystem.m_frameNumber;
    character.ApplyForce(Vec3(0.0f, Mass, 0.0f), false, 0);
    EXPECT_NEAR(character.linearVelocity.y, VPlayerGroundForceMultiplier.GetFloat(), 1e-4f);
    EXPECT_TRUE(character.m_forceActive);
    // Nothing for a force without a horizontal part.
    const Vec3 before = character.linearVelocity;
    ++GSystem.m_frameNumber;
    character.ApplyForce(Vec3(0.0f, 0.0f, 50.0f), false, 0);
    EXPECT_EQ(character.linearVelocity.y, before.y);
    EXPECT_EQ(character.linearVelocity.z, before.z);
    // Nor for a character of mass 0.
    character.m_mass = 0.0f;
    ++GSystem.m_frameNumber;
    character.ApplyForce(Vec3(0.0f, 50.0f, 0.0f), false, 0);
    EXPECT_EQ(character.linearVelocity.y, before.y);
    character.m_mass = Mass;

    // In the air a force ends at once.
    character.m_jumpStrength = 6.0f;
    JumpOff(player);
    ASSERT_FALSE(character.IsOnGround());
    ++GSystem.m_frameNumber;
    character.ApplyForce(Vec3(Mass, 0.0f, 0.0f), false, 0);
    EXPECT_NEAR(character.linearVelocity.x, VPlayerInAirForceMultiplier.GetFloat(), 1e-4f);
    Frame();
    EXPECT_FALSE(character.m_forceActive);
    EXPECT_EQ(character.linearVelocity.x, 0.0f);
}

TEST_F(PlayerPhysicsCharacterTest, MovesTheSoundListenerWhileTheSoundEngineExists)
{
    const SoundEventsTesting::SDriverFacts facts;
    SoundEventsTesting::SetDriverFacts(&facts);
    GSoundEngine = new CSoundEngine;
    GSoundEngine->Init();
    SPlayer& player = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f));
    Seconds(0.3f);
    Walk(player, Vec3(3.0f, 0.0f, 0.0f), 0.5f, [](const Vec3&) { return false; });
    // Each tick hands the listener the velocity measured before it.
    player.owner.m_wanted = Vec3(3.0f, 0.0f, 0.0f);
    const Vec3 measured = player.character->vLastVelocityOutput;
    Frame();
    EXPECT_EQ(GSoundEngine->GetListenerVelocity().x, measured.x);
    EXPECT_NEAR(measured.x, 3.0f, 0.05f);
    // And back to rest when the player goes.
    RemovePlayers();
    EXPECT_EQ(GSoundEngine->GetListenerVelocity().LengthSq(), 0.0f);
    DeleteSoundEngine();
    SoundEventsTesting::SetDriverFacts(nullptr);
}

TEST_F(PlayerPhysicsCharacterTest, AnyPinSuspendsTheTickButAContinuousMove)
{
    SPlayer& player = AddPlayer(Vec3(-2.0f, 3.0f, 0.0f));
    CPlayerPhysicsCharacter& character = *player.character;
    Seconds(0.3f);
    // Pinned for animation, a wanted velocity and a jump change nothing.
    character.Pin(CPhysicsCharacter::PIN_ANIMATION);
    character.m_jumpStrength = 6.0f;
    player.owner.m_wanted = Vec3(3.0f, 0.0f, 0.0f);
    player.jump = true;
    const Vec3 start = player.Position();
    Seconds(0.5f);
    EXPECT_NEAR((player.Position() - start).Length(), 0.0f, 1e-4f);
    character.UnPin(CPhysicsCharacter::PIN_ANIMATION);
    player.owner.m_wanted = Vec3(0.0f, 0.0f, 0.0f);

    // A continuous move reaches its target in one stepped frame and ends.
    character.SetWorldPositionContinuous(Vec3(-1.5f, 3.0f, 0.0f));
    Frame();
    EXPECT_NEAR(player.Position().x, -1.5f, 1e-3f);
    EXPECT_EQ(character.GetPins(), 0);
    EXPECT_FALSE(character.m_movingToTarget);
    EXPECT_EQ(character.vLastVelocityOutput.LengthSq(), 0.0f);
}
} // namespace
