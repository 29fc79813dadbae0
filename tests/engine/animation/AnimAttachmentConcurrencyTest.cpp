// Ragdoll-driven meshes on workers: many skeletons update their attachments
// from transform tick jobs (the manager's thread-safe invalidation of what
// hangs on them) and take their model-space matrices in the same pass, as
// skinned meshes whose ragdoll drives the pose do. ThreadSanitizer runs
// this program.
#include "engine/animation/AnimatedSkeleton.h"

#include "engine/jobs/JobSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/Entity.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/animation/AnimsFileTest.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr const char* Path = CAnimsFileTest::Path;

// A mesh whose ragdoll has mapped the pose: its transform jobs update the
// attachments, then take the matrices.
class CRagdollDrivenMesh : public CEntity
{
public:
    CRagdollDrivenMesh()
        : CEntity(TYPE_DUMMY)
        , m_skeleton(String(Path))
    {
    }
    void TransformTickPrepareMT() override
    {
        m_skeleton.UpdateAttachments();
        m_prepares.fetch_add(1, std::memory_order_relaxed);
    }
    void TransformTickMT() override { m_skeleton.GetMatricesModelSpace(m_matrices, 2); }

    CAnimAnimatedSkeleton m_skeleton;
    Matrix m_matrices[2];
    std::atomic<int> m_prepares{0};
};

// Over the kit writer's "anims" file.
class AnimAttachmentJobs : public CAnimsFileTest
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite() { GJobSystem.Shutdown(); }

    CTestWorld m_world;
};
} // namespace

TEST_F(AnimAttachmentJobs, ManySkeletonsUpdateAttachmentsAndTakeMatricesInParallelJobs)
{
    // Enough owners for several tick jobs.
    constexpr int Meshes = 160;
    constexpr int Frames = 3;
    std::deque<CRagdollDrivenMesh> meshes(Meshes);
    std::vector<int> held; // below "hand_prop" and below the spine's own attachment
    for (CRagdollDrivenMesh& mesh : meshes)
    {
        mesh.Attach(m_world.Get());
        mesh.m_skeleton.Attach(m_world.Get(), mesh.m_transformId);
        for (const char* name : {"hand_prop", "spine"})
        {
            const int id = GTransformManager->GetTransformId(nullptr);
            GTransformManager->SetParent(id, mesh.m_skeleton.GetAttachment(String(name))->GetTransformId());
            held.push_back(id);
        }
    }

    for (int frame = 0; frame < Frames; ++frame)
    {
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            CRagdollDrivenMesh& mesh = meshes[i];
            // The pose of this frame, and the mesh moved so it gets its ticks.
            hkArray<hkQsTransformf> local = mesh.m_skeleton.GetHavokSkeleton()->m_referencePose;
            local[1].m_translation.set(0, 0, 1.0f + float(frame));
            ASSERT_EQ(mesh.m_skeleton.GetPose()->setPoseLocalSpace(local), HK_SUCCESS);
            mesh.SetLocalPosition(Vec3(float(i), float(frame), 0.0f));
        }
        GTransformManager->Update();
        GTransformManager->TransformTick();
    }
    // What the last tick jobs dirtied is computed by the next update.
    GTransformManager->Update();

    for (size_t i = 0; i < meshes.size(); ++i)
    {
        const CRagdollDrivenMesh& mesh = meshes[i];
        EXPECT_EQ(mesh.m_prepares.load(), Frames) << i;
        const float spine = float(Frames);
        EXPECT_NEAR(mesh.m_matrices[1].GetTranslation().z, spine, 1e-5f) << i;
        const Vec3 hand = GTransformManager->GetWorldMatrix(held[2 * i]).GetTranslation();
        const Vec3 own = GTransformManager->GetWorldMatrix(held[2 * i + 1]).GetTranslation();
        const float x = float(i), y = float(Frames - 1);
        EXPECT_NEAR(hand.x, x + 0.1f, 1e-4f) << i;
        EXPECT_NEAR(hand.y, y, 1e-4f) << i;
        EXPECT_NEAR(hand.z, spine + 0.2f, 1e-4f) << i;
        EXPECT_NEAR(own.x, x, 1e-4f) << i;
        EXPECT_NEAR(own.z, spine, 1e-4f) << i;
    }

    for (int id : held)
    {
        GTransformManager->SetParent(id, -1);
        GTransformManager->FreeTransformId(id);
    }
    for (CRagdollDrivenMesh& mesh : meshes)
    {
        mesh.m_skeleton.Detach(m_world.Get());
        mesh.Detach(m_world.Get());
    }
}
