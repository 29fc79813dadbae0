// The physics shape build with the job system's workers running: the tree
// jobs run on them while the loading thread waits for their group.
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"

using MeshWriter::SMeshData;

// With the job system's workers running, the tree jobs run on them while the
// loading thread waits; every mesh has its tree when the load returns.
TEST_F(CPhysicsShapeTest, TreesAreBuiltOnTheWorkersWhileTheLoaderWaits)
{
    ASSERT_FALSE(GJobSystem.IsStarted());
    GJobSystem.Init();
    AddMaterial("stone", 1);
    std::vector<SMeshData> pieces;
    for (int i = 0; i < 9; ++i)
    {
        pieces.push_back(MeshWriter::MakeSteps("Steps" + std::to_string(i), 20, 1.0f, 0.3f, 0.2f, "stone"));
        MeshWriter::Translate(pieces.back(), 10.0f * float(i), 0.0f, 0.0f);
    }
    WriteMesh(MeshWriter::Combine(pieces));
    CPhysicsShapeRes* res = Get();
    GJobSystem.Shutdown();
    ASSERT_NE(nullptr, res);
    EXPECT_EQ(3u, m_jobs.Take().size());
    ASSERT_EQ(9u, res->GetMeshes().Count());
    for (uint32_t i = 0; i < 9; ++i)
    {
        ASSERT_NE(nullptr, res->GetHavokShape(i)) << i;
        EXPECT_EQ(80, res->GetHavokShape(i)->getShapeCollection()->getNumChildShapes()) << i;
    }
    res->RemoveRef(0);
}
