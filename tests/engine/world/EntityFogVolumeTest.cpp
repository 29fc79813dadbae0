// The fog-volume entity in a test world: its world box from scale and
// transform, its record in the frame's render list for the main view only,
// its place in the render scene and the world's fog-volume list, and the fog
// it puts on a view ray.
#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace EntityFogVolumeTest
{
constexpr float Pi = 3.14159265f;

// Compares with a tolerance of 1e-5 because a turned box goes through sines and cosines, which
// leave small residues that an exact comparison would reject.
void ExpectBoxNear(const Box& actual, const Box& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(actual.min[i], expected.min[i], 1e-5f) << "min " << i;
        EXPECT_NEAR(actual.max[i], expected.max[i], 1e-5f) << "max " << i;
    }
}

class EntityFogVolume : public ::testing::Test
{
protected:
    // Attaches first, then sets the transform, and runs the transform update last, so the entity's
    // world matrix already holds the position and turn when a caller asks for the box or gathers
    // the fog.
    std::unique_ptr<CEntityFogVolume> Placed(const Vec3& position, const Quaternion& rotation = Quaternion::Identity())
    {
        auto fog = std::make_unique<CEntityFogVolume>();
        fog->Attach(m_world.Get());
        fog->SetLocalTransform(position, rotation);
        m_world->m_transformManager.UpdateResursive(fog->m_transformId);
        return fog;
    }

    // A fixture member, so it outlives the fog entities that the test bodies hold in local
    // variables while attached to it.
    CTestWorld m_world;
};

// The scale is a half extent on each axis: scale x 1 at position 10 gives 9 to 11. The result is
// the axis-aligned box around the turned one, so a quarter turn swaps the x and y extents (10 - 2
// = 8 to 12), and an eighth turn of a unit box reaches out to its corner at the square root of 2.
TEST_F(EntityFogVolume, TheBoxIsTheScaledBoxBroughtToWorldSpace)
{
    const struct
    {
        const char* name;
        Vec3 position;
        Quaternion rotation;
        Vec3 scale;
        Box box;
    } cases[] = {
        {"unrotated", {10, 0, 0}, Quaternion::Identity(), {1, 2, 3}, Box(Vec3(9, -2, -3), Vec3(11, 2, 3))},
        {"a quarter about z",
         {10, 0, 0},
         Quaternion::FromAxisAngle(Vec3(0, 0, 1), 0.5f * Pi),
         {1, 2, 3},
         Box(Vec3(8, -1, -3), Vec3(12, 1, 3))},
        {"an eighth about z",
         {0, 0, 0},
         Quaternion::FromAxisAngle(Vec3(0, 0, 1), 0.25f * Pi),
         {1, 1, 1},
         Box(Vec3(-1.41421356f, -1.41421356f, -1), Vec3(1.41421356f, 1.41421356f, 1))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEntityFogVolume> fog = Placed(c.position, c.rotation);
        // Set after the transform update with no second update, so the box has to follow a scale
        // change by itself.
        fog->SetScale(c.scale.x, c.scale.y, c.scale.z);
        ExpectBoxNear(fog->GetBoundingBox(), c.box);
    }
}

TEST_F(EntityFogVolume, OnlyTheMainViewGathersARecordWithTheSettings)
{
    std::unique_ptr<CEntityFogVolume> fog = Placed(Vec3(4, 5, 6));
    fog->SetScale(1, 2, 3);
    fog->SetColor(0.5f, 0.25f, 0.125f);
    fog->SetDensity(0.3f);
    fog->SetMaxVal(0.6f);
    fog->SetHeightFogStart(7.0f);
    fog->SetHeightFogEnable(true);
    CRenderList& list = GRender.GetCurrentRenderList();
    // Bit 1 stands for the main view. Masks 3 and 7 contain it and yield a record whatever other
    // bits are set; 2, 4 and 6 lack it and yield none.
    const struct
    {
        unsigned short flags;
        bool record;
    } cases[] = {{1, true}, {2, false}, {4, false}, {6, false}, {3, true}, {7, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Emptied for each case, or the record of the first case would still be counted in the
        // second, which expects none.
        list.m_fogVolumes.Clear();
        fog->GatherRenderListPerChunk(0, c.flags, fog->GetBoundingBox());
        ASSERT_EQ(list.m_fogVolumes.Count(), c.record ? 1u : 0u);
        if (!c.record)
            continue;
        const CFogVolumeObject& record = list.m_fogVolumes[0];
        // Exact comparison works here because the entity is not turned and the settings reach the
        // record unchanged.
        EXPECT_EQ(record.m_world, Matrix::Translation(Vec3(4, 5, 6)));
        EXPECT_EQ(record.m_scale, Vec3(1, 2, 3));
        EXPECT_EQ(record.m_color, Vec3(0.5f, 0.25f, 0.125f));
        EXPECT_EQ(record.m_density, 0.3f);
        EXPECT_EQ(record.m_maxVal, 0.6f);
        EXPECT_EQ(record.m_heightFogStart, 7.0f);
        EXPECT_TRUE(record.m_heightFogEnabled);
    }
    // The list belongs to the global renderer and outlives this test, so no record may stay behind
    // for the next one.
    list.m_fogVolumes.Clear();
}

TEST_F(EntityFogVolume, DefaultsAndItsPlaceInTheSceneAndTheWorldsList)
{
    CEntityFogVolume fog;
    EXPECT_EQ(fog.m_scale, Vec3(1, 1, 1));
    EXPECT_EQ(fog.m_color, Vec3(1, 1, 1));
    EXPECT_EQ(fog.m_density, 0.2f);
    EXPECT_EQ(fog.m_maxVal, 0.8f);
    EXPECT_EQ(fog.m_heightFogStart, 2.0f);
    EXPECT_FALSE(fog.m_heightFogEnabled);

    fog.Attach(m_world.Get());
    ASSERT_EQ(m_world->m_fogVolumes.Count(), 1u);
    EXPECT_EQ(m_world->m_fogVolumes[0], &fog);
    // Asserted, not just expected, because the next check looks up a grid box with this id.
    ASSERT_NE(fog.m_renderSceneId, CVisGrid::None);
    EXPECT_EQ(m_world->m_renderScene.m_entityGrid.GetObjectBox(fog.m_renderSceneId),
              Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    // The world's list holds the address of this local object, so it is detached before it goes
    // out of scope; the list entry and the scene id must both be gone afterwards.
    fog.Detach(m_world.Get());
    EXPECT_EQ(m_world->m_fogVolumes.Count(), 0u);
    EXPECT_EQ(fog.m_renderSceneId, CVisGrid::None);
}
TEST_F(EntityFogVolume, ForwardParamsAreTheFogAlongTheWayThroughTheBox)
{
    // A box of 2 units at the origin that halves the light over each unit.
    const std::unique_ptr<CEntityFogVolume> fog = Placed(Vec3(0, 0, 0));
    fog->SetColor(0.2f, 0.4f, 0.6f);
    fog->SetDensity(1.0f);
    // The light left is 0.5 to the power of density times length. Through the box is 2 units, so
    // 0.25; from the centre to the far face is 1 unit, so 0.5. A point at y 0.5 would leave about
    // 0.35 if the ray were cut there, but 0.25 is expected.
    const struct
    {
        const char* name;
        Vec3 eye;
        Vec3 point;
        bool crosses;
        float transmission;
    } cases[] = {
        {"through", {0, -10, 0}, {0, 10, 0}, true, 0.25f},
        {"to a point inside: the whole box counts", {0, -10, 0}, {0, 0.5f, 0}, true, 0.25f},
        {"from inside", {0, 0, 0}, {0, 10, 0}, true, 0.5f},
        {"short of the box", {0, -10, 0}, {0, -5, 0}, false, 0.0f},
        {"beside it", {5, -10, 0}, {5, 10, 0}, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Filled with a value no case produces, so a ray that misses the box can be shown to leave
        // the output untouched.
        Vec4 params(9.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(fog->CalcForwardParams(params, c.point, c.eye), c.crosses) << c.name;
        if (!c.crosses)
        {
            EXPECT_EQ(params, Vec4(9.0f, 9.0f, 9.0f, 9.0f)) << c.name;
            continue;
        }
        EXPECT_FLOAT_EQ(params.x, 0.2f) << c.name;
        EXPECT_FLOAT_EQ(params.z, 0.6f) << c.name;
        EXPECT_NEAR(params.w, c.transmission, 1e-4f) << c.name;
    }
    Vec4 params;
    // Without an eye argument there is no camera here to take one from, so the call reports no fog
    // even though the point lies beyond the box.
    EXPECT_FALSE(fog->CalcForwardParams(params, Vec3(0, 10, 0))) << "no camera";
    fog->Detach(m_world.Get());
}
} // namespace EntityFogVolumeTest
