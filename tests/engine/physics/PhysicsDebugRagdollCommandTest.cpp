// The ragdoll command over a world with skinned meshes: every mesh with a
// ragdoll goes to ragdoll, and a world without skinned meshes is left alone.
#include "engine/physics/systems/PhysicsConsoleCommands.h"

#include "tests/engine/world/SkinnedRagdollTestSupport.h"

#include <gtest/gtest.h>

using namespace SkinnedMeshTest;

namespace
{
class PhysicsDebugRagdollCommand : public CSkinnedRagdollTest
{
protected:
    void SetUp() override
    {
        CSkinnedRagdollTest::SetUp();
        AddKitFile(HumanoidPath, "humanoid", "Humanoid");
        // Kept before the overwrite so that TearDown can put back whatever world was global.
        m_previous = GWorld;
        GWorld = World();
    }
    void TearDown() override
    {
        // The command object is local to the test body and already gone here, while GCommands
        // outlives the test, so the three functions are taken out by hand.
        GCommands.UnRegisterFunction(GCommandPhysicsDebugMemoryFunction);
        GCommands.UnRegisterFunction(GCommandPhysicsDebugRagdollFunction);
        GCommands.UnRegisterFunction(GCommandPhysicsDebugWorldSnapshotFunction);
        // Put back before the base class takes its scene down, so the global does not point at
        // that scene's world meanwhile.
        GWorld = m_previous;
        CSkinnedRagdollTest::TearDown();
    }

    CWorld* m_previous = nullptr;
};

TEST_F(PhysicsDebugRagdollCommand, EverySkinnedMeshGoesToRagdoll)
{
    // Made after SetUp has put the scene's world in GWorld; no mesh exists yet, so the first run
    // has nothing to switch.
    CCommandsPhysics commands;
    CCommands::CCommandCallReturn result;
    EXPECT_TRUE(GCommands.Execute(String("p_debug_ragdoll"), result)) << "no skinned meshes yet";

    // Two meshes from one file, set apart along x: a command that stopped at the first mesh would
    // fail on the second.
    CSkinnedProbe* first = Make(HumanoidPath, Vec3(0, 0, 1));
    CSkinnedProbe* second = Make(HumanoidPath, Vec3(3, 0, 1));
    ASSERT_FALSE(first->IsRagdollEnabled());
    EXPECT_TRUE(GCommands.Execute(String("p_debug_ragdoll"), result));
    EXPECT_TRUE(first->IsRagdollEnabled());
    EXPECT_TRUE(second->IsRagdollEnabled());
}
} // namespace
