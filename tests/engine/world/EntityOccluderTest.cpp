// The occluder entity built through its polygon operations: pushed into the
// world's render scene it hides the boxes behind it, switched off by name it
// shows them, deleted it hides nothing and frees its slots; Rebuild without
// Clear pushes the polygons again.
#include "engine/world/EntityOccluder.h"

#include "engine/visibility/RenderScene.h"
#include "engine/visibility/VisBeamTree.h"
#include "tests/engine/visibility/VisTestCamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class EntityOccluderTest : public testing::Test
{
protected:
    // A 10 x 10 wall across the view at depth 20, built as the scripts do.
    void BuildWall(CEntityOccluder& occluder)
    {
        const int convex = occluder.AddConvex();
        ASSERT_EQ(convex, 0);
        const Vec3 corners[] = {m_cam.Point(-5, -5, 20), m_cam.Point(5, -5, 20), m_cam.Point(5, 5, 20),
                                m_cam.Point(-5, 5, 20)};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(occluder.AddVertex(convex, corners[i].x, corners[i].y, corners[i].z), i);
    }

    bool BoxBehindVisible()
    {
        CVisBeamTree tree;
        tree.InsertFrustum(m_cam.m_invViewProj, m_cam.m_eye);
        m_world->GetRenderScene()->m_bsp.InsertIntoBeamTree<false>(tree);
        return tree.IsVisible(m_cam.BoxAt(0, 0, 40, 2));
    }

    CTestWorld m_world;
    const VisTest::SCamera m_cam{Vec3(0, 0, 0), Vec3(0, 0, -10), Vec3(0, 1, 0), 1.0f, 1.5f};
};
} // namespace

TEST_F(EntityOccluderTest, HidesWhileActiveAndStopsWhenDeleted)
{
    auto occluder = std::make_unique<CEntityOccluder>();
    BuildWall(*occluder);
    ASSERT_TRUE(BoxBehindVisible());

    occluder->Rebuild("gate");
    EXPECT_EQ(occluder->m_sceneConvexIds.Count(), 1u);
    EXPECT_FALSE(BoxBehindVisible());

    occluder->SetActive(false);
    EXPECT_TRUE(BoxBehindVisible());
    occluder->SetActive(true);
    EXPECT_FALSE(BoxBehindVisible());

    occluder.reset();
    EXPECT_TRUE(BoxBehindVisible());
    EXPECT_EQ(m_world->GetRenderScene()->m_bsp.m_convexes.Count(), 0u);
}

TEST_F(EntityOccluderTest, RebuildWithoutClearPushesAgainAndClearTakesAllOut)
{
    CEntityOccluder occluder;
    BuildWall(occluder);
    occluder.Rebuild("gate");
    occluder.Rebuild("gate");
    EXPECT_EQ(occluder.m_sceneConvexIds.Count(), 2u);
    EXPECT_EQ(m_world->GetRenderScene()->m_bsp.m_convexes.Count(), 2u);

    occluder.Clear();
    EXPECT_EQ(occluder.m_convexes.Count(), 0u);
    EXPECT_EQ(occluder.m_sceneConvexIds.Count(), 0u);
    // Clear leaves the BSP as built until the next rebuild.
    EXPECT_FALSE(BoxBehindVisible());
    m_world->GetRenderScene()->UpdateBSP();
    EXPECT_TRUE(BoxBehindVisible());
}

TEST_F(EntityOccluderTest, PolygonOperationsRefuseWhatIsNotThere)
{
    CEntityOccluder occluder;
    EXPECT_EQ(occluder.AddVertex(0, 1, 2, 3), -1);
    const int convex = occluder.AddConvex();
    for (unsigned i = 0; i < CVisConvex::MaxVertices; ++i)
        EXPECT_EQ(occluder.AddVertex(convex, float(i), 0, 0), int(i));
    EXPECT_EQ(occluder.AddVertex(convex, 99, 0, 0), -1);
    EXPECT_EQ(occluder.AddVertex(-1, 0, 0, 0), -1);
    occluder.ClearConvex(convex);
    EXPECT_EQ(occluder.m_convexes[0].m_vertexCount, 0u);
    occluder.ClearConvex(5);
}
