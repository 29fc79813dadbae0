// The physics console commands: registration, their help answers, the
// memory report, the snapshot command without a file name, the ragdoll
// command without skinned meshes.
#include "engine/physics/PhysicsConsoleCommands.h"

#include "engine/world/World.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class PhysicsDebugCommands : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GCommandFunction function : {GCommandPhysicsDebugMemoryFunction, GCommandPhysicsDebugRagdollFunction,
                                          GCommandPhysicsDebugWorldSnapshotFunction})
            GCommands.UnRegisterFunction(function);
    }
    using GCommandFunction = CCommands::CommandFunction;

    CCommandsPhysics m_commands;
};

TEST_F(PhysicsDebugCommands, HelpAnswersTheNameOrTheUsage)
{
    struct SCase
    {
        const char* line;
        const char* help;
    } cases[] = {
        {"p_debug_memory", "p_debug_memory"},
        {"p_debug_ragdoll", "p_debug_ragdoll"},
        {"p_debug_world_snapshot", "Usage: p_debug_world_snapshot <file.xml>"},
    };
    for (const SCase& c : cases)
    {
        CCommands::CCommandCallReturn result;
        EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, String(c.line), result)) << c.line;
        EXPECT_STREQ(result.m_text.c_str(), c.help);
    }
}

// Without a file name the snapshot command answers its usage and writes
// nothing; the ragdoll command without skinned meshes does nothing.
TEST_F(PhysicsDebugCommands, ExecuteWithoutWorkToDoAnswersTrue)
{
    CCommands::CCommandCallReturn snapshot;
    EXPECT_TRUE(GCommands.Execute(String("p_debug_world_snapshot"), snapshot));
    EXPECT_STREQ(snapshot.m_text.c_str(), "Usage: p_debug_world_snapshot <file.xml>");

    ASSERT_EQ(GWorld, nullptr);
    CCommands::CCommandCallReturn ragdoll;
    EXPECT_TRUE(GCommands.Execute(String("p_debug_ragdoll"), ragdoll));
    EXPECT_STREQ(ragdoll.m_text.c_str(), "");
}

// The kit's memory report arrives in the log at information priority, one
// message per piece.
TEST_F(PhysicsDebugCommands, MemoryReportGoesToTheLogInPieces)
{
    CScopedRecordingLog log;
    CCommands::CCommandCallReturn result;
    EXPECT_TRUE(GCommands.Execute(String("p_debug_memory"), result));
    const std::vector<std::string> texts = log.Texts(LOG_INFO);
    ASSERT_EQ(texts.size(), log.m_messages.size());
    ASSERT_GT(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "Kit memory statistics\n");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "registered threads: "), texts.end());
}
} // namespace
