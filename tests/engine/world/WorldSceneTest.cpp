// What the world gives the visibility work: the render scene it owns, its
// entities by id, and the camera's distance multipliers from the dissolve
// angles and the field of view.
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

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

// m = 0.5 / tan(angle / 2 x fov / 65), angles and fov in degrees.
TEST(WorldScene, CameraDistanceMultipliersFollowTheDissolveAnglesAndTheFov)
{
    struct SCase
    {
        float fov;
        float objectAngle;
        float mirrorAngle;
        float object;
        float mirror;
        float cascade;
    } cases[] = {
        {65.0f, 1.0f, 7.0f, 57.2943f, 8.1749f, 572957.8f},
        {130.0f, 1.0f, 7.0f, 28.6450f, 4.0722f, 286478.9f},
        {65.0f, 2.0f, 90.0f, 28.6450f, 0.5f, 572957.8f},
    };
    CTestWorld world;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fov);
        VDissolveAngle.ForceSet(c.objectAngle);
        VDissolveAngleMirror.ForceSet(c.mirrorAngle);
        CEntityCamera camera;
        camera.m_fov = c.fov;
        camera.UpdateDistanceVisMult();
        EXPECT_NEAR(camera.m_distanceVisMult, c.object, c.object * 1e-4f);
        EXPECT_NEAR(camera.m_distanceVisMultMirror, c.mirror, c.mirror * 1e-4f);
        EXPECT_NEAR(camera.m_distanceVisMultCascade, c.cascade, c.cascade * 2e-3f);
        // Lights follow their own angle (3 degrees by default).
        EXPECT_NEAR(camera.m_distanceVisMultLight, 0.5f / std::tan(1.5f * 3.14159265f / 180.0f * c.fov / 65.0f), 1e-2f);
    }
    VDissolveAngle.ForceSet(1.0f);
    VDissolveAngleMirror.ForceSet(7.0f);
}
