// World decals on the sample map: a trace onto the north wall's face gives a
// decal cut from the wall's collision triangles, below the wall and on its
// face; a chunk that forbids decals and a hit seen from behind give none;
// hiding the wall hides the decal for good.
#include "engine/effects/decals/EntityDecal.h"

#include "engine/physics/PhysicsLayers.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

namespace
{
using EntityDecalSampleMapTest = CSampleMapScene;

// The level script's shot: from the room north onto the north wall.
const Vec3 ShotFrom(-3.0f, 8.0f, 0.8f);
const Vec3 ShotTo(-3.0f, 20.0f, 0.8f);

TEST_F(EntityDecalSampleMapTest, AShotOnTheNorthWallLeavesADecalOnItsFace)
{
    CPhysicsContactInfo hit;
    ASSERT_TRUE(Physics().Trace(Vec4(ShotFrom, 0.0f), Vec4(ShotTo, 0.0f), All_HardGeometry, hit, true));
    ASSERT_EQ(hit.m_entity.m_owner, LevelMesh(WALLS));
    ASSERT_TRUE(CEntityDecal::CanSpawn(hit));

    CDecalInfo info;
    info.m_sizeX = 1.2f;
    info.m_sizeY = 1.2f;
    info.SetDirection(0.0f, 0.0f, 1.0f);
    auto* decal = new CEntityDecal();
    ASSERT_TRUE(decal->Spawn(info, hit));
    EXPECT_TRUE(decal->IsAttached());
    EXPECT_EQ(decal->GetParent(), LevelMesh(WALLS));
    EXPECT_EQ(decal->GetParentId(), LevelMesh(WALLS)->GetId());
    // Flat on the wall's face, 1.2 wide around the hit.
    const Box box = decal->GetBoundingBox();
    EXPECT_NEAR(box.min.y, hit.m_position.y, 1e-3f);
    EXPECT_NEAR(box.max.y, hit.m_position.y, 1e-3f);
    EXPECT_NEAR(box.max.x - box.min.x, 1.2f, 0.02f);
    EXPECT_NEAR(box.Center().x, ShotFrom.x, 0.02f);
    EXPECT_NEAR(box.Center().z, ShotFrom.z, 0.02f);

    // Hiding the wall hides the decal; showing it again does not bring it
    // back.
    decal->Tick(0.1f);
    EXPECT_EQ(decal->GetCommon().m_alpha, 1.0f);
    LevelMesh(WALLS)->SetVisible(false);
    decal->Tick(0.1f);
    LevelMesh(WALLS)->SetVisible(true);
    decal->Tick(0.1f);
    EXPECT_EQ(decal->GetCommon().m_alpha, 0.0f);

    decal->Destroy(0.0f);
    EXPECT_FALSE(decal->IsAttached());
    World().DestroyEntity(decal);
}

TEST_F(EntityDecalSampleMapTest, NoDecalWhereTheMaterialForbidsOrNothingFacesTheHit)
{
    // The floor's material takes no decals; a contact without chunk neither.
    CPhysicsContactInfo floor;
    ASSERT_TRUE(Physics().Trace(Vec4(1, -2, 5, 0), Vec4(1, -2, -5, 0), All_HardGeometry, floor, true));
    ASSERT_EQ(floor.m_entity.m_owner, LevelMesh(FLOOR));
    EXPECT_FALSE(CEntityDecal::CanSpawn(floor));
    CPhysicsContactInfo wall;
    ASSERT_TRUE(Physics().Trace(Vec4(ShotFrom, 0.0f), Vec4(ShotTo, 0.0f), All_HardGeometry, wall, true));
    CPhysicsContactInfo noChunk = wall;
    noChunk.m_chunk = -1;
    EXPECT_FALSE(CEntityDecal::CanSpawn(noChunk));

    // A normal pointing into the wall: every triangle faces away, Spawn
    // fails and leaves the entity out of the world.
    CPhysicsContactInfo reversed = wall;
    reversed.m_normal = Vec4(-wall.m_normal.x, -wall.m_normal.y, -wall.m_normal.z, 0.0f);
    CDecalInfo info;
    auto* decal = new CEntityDecal();
    EXPECT_FALSE(decal->Spawn(info, reversed));
    EXPECT_FALSE(decal->IsAttached());
    World().DestroyEntity(decal);
}
} // namespace
