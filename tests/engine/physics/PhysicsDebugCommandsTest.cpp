// The physics console commands: registration, their help answers, the
// memory report, the snapshot command without a file name, the ragdoll
// command without skinned meshes.
#include "engine/physics/systems/PhysicsConsoleCommands.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/world/World.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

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

// The snapshot names the world's bodies (escaped) with their filter words; a
// file that cannot be made leaves nothing behind.
TEST_F(PhysicsDebugCommands, SnapshotWritesTheKitWorldsBodies)
{
    CPhysicsWorld world;
    world.Init();
    CPhysicsWorld* previous = GPhysicsWorld;
    GPhysicsWorld = &world;
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = hkVector4f(1, 2, 3);
    info.m_collisionFilterInfo = 0x25;
    hkpRigidBody* body = new hkpRigidBody(info);
    shape->removeReference();
    body->setName("crate <\"a&b\">");
    world.m_world->addEntity(body);

    const std::string path = ::testing::TempDir() + "physics_snapshot.xml";
    CCommands::CCommandCallReturn result;
    EXPECT_TRUE(GCommands.Execute(String(("p_debug_world_snapshot " + path).c_str()), result));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("<hkpSnapshot entities=\"1\" constraints=\"0\">"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("name=\"crate &lt;&quot;a&amp;b&quot;&gt;\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("filterInfo=\"0x00000025\""), std::string::npos);
    EXPECT_NE(text.str().find("position=\"1 2 3\""), std::string::npos);
    std::remove(path.c_str());

    const std::string unwritable = ::testing::TempDir() + "no_such_folder/snapshot.xml";
    EXPECT_TRUE(GCommands.Execute(String(("p_debug_world_snapshot " + unwritable).c_str()), result));
    EXPECT_FALSE(std::ifstream(unwritable).good());

    world.m_world->removeEntity(body);
    body->removeReference();
    world.Shutdown();
    GPhysicsWorld = previous;
}
} // namespace
