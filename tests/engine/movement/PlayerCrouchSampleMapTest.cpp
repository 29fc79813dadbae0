// The player crouching under the sample map's low ceiling, through whole
// world ticks with the input client's "+crouch" and "-crouch": a player of
// the standing and crouching capsules the scripts give it, with the sample
// humanoid as its body and the sample player's blend tree, walks crouched
// under the roof, stays crouched there after "-crouch" (the standing shapes
// would stand in the roof), and stands up, telling the scripts, once it has
// walked out from under it. The capsule test of the standing body: free on
// the open floor, not under the roof or in a pillar.
#include "tests/engine/movement/SampleHumanoidScene.h"

#include "engine/blendtree/BlendTreePlayerController.h"
#include "engine/console/Commands.h"
#include "engine/input/Client.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/PlayerMoveBehavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
constexpr int PlayerId = 1;

// The scripts: the user lets the player crouch and takes no button; the
// gameplay events of the player (19) are kept in order.
const char* const CrouchScript = R"SQ(
q_CrouchLog <- "";
function AgentEvent(id, event, ...) { if (event == 19) ::q_CrouchLog += id + " " + vargv[0] + ";"; }
q_CrouchWorld <- {
    qm_User = {
        function AllowCrouch() { return true; }
        function ButtonDown(button) { return false; }
        function ButtonUp(button) { return false; }
    }
};
)SQ";

class PlayerCrouchSampleMap : public CSampleHumanoidScene
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }

    void SetUp() override
    {
        CSampleHumanoidScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GSquirrel.RunCode(CrouchScript));
        GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("q_CrouchWorld");

        // West of the roof (x and y -8..-4, its underside 2.0 up) on its
        // middle line, facing east; standing 2.1 tall, crouched 1.2.
        m_agent = std::make_unique<CMoveAgent>(PlayerId, CMovementBehavior::PLAYER_CREATURE);
        m_agent->CreateCapsule(EPL_Player, 0.4f, 2.1f, 0.0f, 0);
        m_agent->CreateCapsule(EPL_Player, 0.4f, 1.2f, 0.0f, 1);
        m_agent->m_position = Vec3(-9.0f, -6.0f, 0.0f);
        m_agent->Attach(&World());
        const float half = -std::numbers::pi_v<float> / 4.0f; // a yaw of -90 degrees: east
        m_agent->SetOrientation(Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half)));
        m_player = static_cast<CPlayerMoveBehavior*>(m_agent->GetBehavior());
        // The humanoid as its body, the sample player's tree on it.
        GiveHumanoid(*m_player, "player.nut", "q_PlayerBlendTree");
        if (HasFatalFailure())
            return;
        ASSERT_NE(dynamic_cast<CPlayerBlendTreeController*>(m_player->GetBlendTreeController()), nullptr);
        GClient.ResetState();
        Frames(30); // settled on the floor
    }

    void TearDown() override
    {
        GClient.ResetState();
        CSampleHumanoidScene::TearDown();
    }

    // Whole frames: the client's reading, then the world's tick.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_player->PlayerControl(&GClient);
            Frame();
        }
    }
    // Walks forward until the agent's x passes x (at most 10 s).
    bool WalkTo(float x)
    {
        GClient.m_move = Vec3(0.0f, 0.0f, -1.0f);
        for (int i = 0; i < 600 && m_agent->GetPosition().x < x; ++i)
            Frames(1);
        GClient.m_move = Vec3(0.0f, 0.0f, 0.0f);
        return m_agent->GetPosition().x >= x;
    }
    static void Command(const char* line) { GCommands.Execute(String(line), CCommands::eCommandCallExecute); }
    std::string TakeLog()
    {
        const std::string log = GSquirrel.m_rootTable.GetSubElement("q_CrouchLog").GetString();
        EXPECT_TRUE(GSquirrel.RunCode("q_CrouchLog = \"\";"));
        return log;
    }

    CPlayerMoveBehavior* m_player = nullptr;
};

TEST_F(PlayerCrouchSampleMap, CrouchedUnderTheRoofThePlayerStandsUpOnlyOnceOutFromUnderIt)
{
    ASSERT_NEAR(m_agent->GetPosition().z, 0.0f, 0.01f);
    Command("+crouch");
    ASSERT_TRUE(GClient.ButtonState(eButtonCrouch));
    Frames(1);
    EXPECT_EQ(TakeLog(), "1 CrouchPressed;");
    EXPECT_TRUE(m_player->IsCrouching());
    auto& tree = static_cast<CPlayerBlendTreeController&>(*m_player->GetBlendTreeController());
    EXPECT_TRUE(tree.IsCrouching()) << "the tree's legs crouch";

    // Under the roof's middle, crouched all the way.
    ASSERT_TRUE(WalkTo(-6.0f));
    Frames(30);
    EXPECT_NEAR(m_agent->GetPosition().y, -6.0f, 0.05f);
    EXPECT_NEAR(m_agent->GetPosition().z, 0.0f, 0.01f);

    // Let go under the roof: no room to stand.
    Command("-crouch");
    EXPECT_FALSE(GClient.ButtonState(eButtonCrouch));
    Frames(60);
    EXPECT_TRUE(m_player->IsCrouching());
    EXPECT_TRUE(m_player->GetCharacter()->m_crouched);
    EXPECT_EQ(TakeLog(), "");

    // Out east from under it (its edge at x = -4, the body's radius 0.4).
    ASSERT_TRUE(WalkTo(-4.2f));
    Frames(1);
    EXPECT_TRUE(m_player->IsCrouching()) << "the standing body still reaches under the roof";
    EXPECT_EQ(TakeLog(), "");
    ASSERT_TRUE(WalkTo(-3.3f));
    Frames(2);
    EXPECT_FALSE(m_player->IsCrouching());
    EXPECT_FALSE(tree.IsCrouching());
    EXPECT_EQ(TakeLog(), "1 CrouchReleased;");
    EXPECT_NEAR(m_agent->GetPosition().z, 0.0f, 0.01f);
}
} // namespace

namespace
{
TEST_F(PlayerCrouchSampleMap, TheCapsuleTestTellsAFreeSpotFromOnesInTheRoofAndAPillar)
{
    const struct
    {
        const char* name;
        Vec3 position;
        bool free;
    } cases[] = {
        {"on the open floor", Vec3(-9.0f, -6.0f, 0.0f), true},
        {"standing under the roof", Vec3(-6.0f, -6.0f, 0.0f), false},
        {"in a pillar", Vec3(-7.85f, -7.85f, 0.0f), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_agent->SetPosition(c.position);
        EXPECT_EQ(m_player->CheckIsCapsuleNonColliding(), c.free);
    }
}
} // namespace
