// What the world gives the visibility work: the render scene it owns and its
// entities by id (the camera's distance multipliers: EntityCameraTest.cpp).
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

TEST(WorldScene, WorldOwnsOneRenderSceneForItsWholeLife)
{
    CTestWorld world;
    CRenderScene* scene = world->GetRenderScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(world->GetRenderScene(), scene);

    CEntity plain(CEntity::TYPE_DUMMY);
    const int id = plain.GetId();
    const uint16_t index = scene->AddEntity(&plain, 2, Box(Vec3(0, 0, 0), Vec3(1, 1, 1)), -1.0f, EAVL_None);
    void* object = nullptr;
    uint32_t chunk = 0;
    scene->GetEntity(index, object, chunk);
    EXPECT_EQ(object, world->GetEntity(id));
    EXPECT_EQ(chunk, 2u);
}
