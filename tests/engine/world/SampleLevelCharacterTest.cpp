// The sample level's characters in a test world: the kit writer's humanoid
// written to disk and imported by the skin import as the data build does,
// placed by CSampleLevel as a skinned mesh entity with its ragdoll and every
// chunk shown, at its position and yaw; a character whose skeleton the
// entity refuses is left out.
#include "core/messaging/Pipe.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "tests/engine/world/SampleLevel.h"
#include "platform/havok/KitAnimationContainer.h"
#include "tests/engine/resource/SkinnedMeshTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/skinimporter/SkinImport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SampleLevelCharacters : public CSkinnedMeshTest
{
protected:
    void SetUp() override
    {
        CSkinnedMeshTest::SetUp();
        // The managers look paths up in lower case: a folder of lower-case
        // letters and digits.
        m_lowerFolder =
            (std::filesystem::temp_directory_path() / ("ironvale-level-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(m_lowerFolder);
        // The humanoid's three files beside its kit file, as skinimport
        // writes them.
        m_humanoid = m_lowerFolder + "/humanoid";
        hkResource* humanoid = KitWriter::MakeFixture("humanoid");
        ASSERT_NE(humanoid, nullptr);
        ASSERT_TRUE(KitWriter::WriteKitFile(*humanoid->getContents<hkRootLevelContainer>(), m_humanoid + ".hkt"));
        humanoid->removeReference();
        ASSERT_EQ(SkinImport::ImportSkinnedMesh(SkinTestPath(m_humanoid)), SkinImport::EResult::Written);

        // A skeleton of one bone more than a skinned mesh takes.
        m_tooManyBones = m_lowerFolder + "/bones115";
        std::vector<KitWriter::SBone> bones;
        for (int i = 0; i < 115; ++i)
            bones.push_back({"bone" + std::to_string(i), i - 1, {0.0f, 0.0f, i ? 0.1f : 0.0f}});
        hkaSkeleton* skeleton = KitWriter::MakeSkeleton("Bones115", bones);
        auto* container = new hkaAnimationContainer();
        container->addSkeleton(skeleton);
        hkRootLevelContainer root;
        root.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Bones115", skeleton, hkaSkeleton::staticClass()));
        root.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        ASSERT_TRUE(KitWriter::WriteKitFile(root, m_tooManyBones + ".hkt"));
        container->removeReference();
        skeleton->removeReference();
    }

    void TearDown() override
    {
        // The level's entities (its camera among them) go before their world.
        m_level.reset();
        m_world.reset();
        // The entities' buffer commands are never drawn here.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        GRender.GetCurrentRenderList().m_postDrawPipe.Reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_lowerFolder, ignored);
        CSkinnedMeshTest::TearDown();
    }

    SLevelCharacter Character(const std::string& skeleton, const Vec3& position, float yaw) const
    {
        SLevelCharacter character;
        character.m_skeleton = String(skeleton.c_str());
        character.m_mesh = String(m_humanoid.c_str());
        character.m_position = position;
        character.m_yaw = yaw;
        return character;
    }

    std::string m_lowerFolder;
    std::string m_humanoid;
    std::string m_tooManyBones;
    std::unique_ptr<CTestWorld> m_world = std::make_unique<CTestWorld>();
    std::unique_ptr<CSampleLevel> m_level = std::make_unique<CSampleLevel>();
};

TEST_F(SampleLevelCharacters, TheHumanoidStandsWhereTheLevelPutsItWithEveryChunkShown)
{
    SLevel level;
    level.m_camera.m_position = Vec3(0.0f, -5.0f, 2.0f);
    SLevelCharacter withRagdoll = Character(m_humanoid, Vec3(1.0f, 2.0f, 0.0f), 90.0f);
    withRagdoll.m_ragdoll = String(m_humanoid.c_str());
    level.m_characters.PushBack(withRagdoll);
    level.m_characters.PushBack(Character(m_tooManyBones, Vec3(0.0f, 0.0f, 0.0f), 0.0f));
    m_level->Create(level);
    ASSERT_EQ(m_level->GetCharacters().Count(), 1u) << "the skeleton of 115 bones is refused";
    CEntitySkinnedMesh& humanoid = *m_level->GetCharacters()[0];
    EXPECT_FALSE(humanoid.IsAttached()) << "placed only by PlaceInto";

    CWorld& world = **m_world;
    m_level->PlaceInto(world, 1.0f);
    ASSERT_TRUE(humanoid.IsAttached());
    EXPECT_EQ(humanoid.GetBoneCount(), 20u);
    EXPECT_NE(humanoid.GetRagdoll(), nullptr) << "the humanoid's kit file carries its ragdoll";
    EXPECT_GT(humanoid.GetMass(), 0.0f);
    ASSERT_NE(humanoid.GetSkinnedResource(), nullptr);
    EXPECT_EQ(humanoid.GetVisibleChunks().Count(), humanoid.GetSkinnedResource()->GetChunks().Count());
    EXPECT_EQ(humanoid.GetVisibleChunks().Count(), 2u) << "body and head";

    // Yaw 90 about +z turns the humanoid to the left: its +x towards +y.
    world.m_transformManager.UpdateResursive(humanoid.m_transformId);
    const Matrix& placed = world.m_transformManager.GetWorldMatrix(humanoid.m_transformId);
    const Vec3 expectedRows[4] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 0}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(placed(row, column), expectedRows[row][column], 1e-5f) << row << ", " << column;

    m_level->Destroy();
    EXPECT_TRUE(m_level->GetCharacters().Empty());
}
} // namespace
