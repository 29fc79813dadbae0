// The renderable entity: its one object in the render scene while attached
// and visible, the size the scene gets for a distance value, the box queued
// from the transform jobs, and the distance fade against the world's camera.
#include "engine/world/EntityRenderable.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// With a box of its own when given one, else the entity's unit cube.
class CTestRenderable : public CEntityRenderable
{
public:
    CTestRenderable()
        : CEntityRenderable(TYPE_DECAL)
    {
    }
    Box GetBoundingBox() const override { return m_ownBox ? m_box : CEntityRenderable::GetBoundingBox(); }

    bool m_ownBox = false;
    Box m_box;
};

// Whether the entity is the render-scene object under its id, with the box
// and size it would register now.
bool Registered(CWorld& world, const CEntityRenderable& entity)
{
    if (entity.m_renderSceneId == CVisGrid::None)
        return false;
    const CVisGrid& grid = world.GetRenderScene()->m_entityGrid;
    const CVisGrid::SObject& record = grid.m_objects[entity.m_renderSceneId];
    return record.m_object == &entity && record.m_id == 0;
}

// Whether any object of the entity grid is the entity.
bool InGrid(CWorld& world, const CEntityRenderable& entity)
{
    const auto& objects = world.GetRenderScene()->m_entityGrid.m_objects;
    return std::any_of(objects.begin(), objects.end(),
                       [&](const CVisGrid::SObject& record) { return record.m_object == &entity; });
}

TEST(EntityRenderable, IsInTheRenderSceneExactlyWhileAttachedWithATransformAndVisible)
{
    CTestWorld world;
    CTestRenderable shown;
    shown.Attach(world.Get());
    EXPECT_TRUE(Registered(*world, shown));
    shown.SetVisible(false);
    EXPECT_EQ(shown.m_renderSceneId, CVisGrid::None);
    EXPECT_FALSE(InGrid(*world, shown));
    EXPECT_EQ(shown.GetChunkCount(), 0u);
    shown.SetVisible(true);
    EXPECT_TRUE(Registered(*world, shown));
    EXPECT_EQ(shown.GetChunkCount(), 1u);
    shown.Detach(world.Get());
    EXPECT_EQ(shown.m_renderSceneId, CVisGrid::None);
    EXPECT_FALSE(InGrid(*world, shown));

    // Hidden before it has a transform: only the flag changes, and Attach
    // leaves it out until it is shown.
    CTestRenderable hidden;
    hidden.SetVisible(false);
    EXPECT_FALSE(InGrid(*world, hidden));
    hidden.Attach(world.Get());
    EXPECT_FALSE(InGrid(*world, hidden));
    hidden.SetVisible(true);
    EXPECT_TRUE(Registered(*world, hidden));

    // Shown again before it has a transform: registered on Attach only.
    CTestRenderable later;
    later.SetVisible(false);
    later.SetVisible(true);
    EXPECT_FALSE(InGrid(*world, later));
    later.Attach(world.Get());
    EXPECT_TRUE(Registered(*world, later));
    hidden.Detach(world.Get());
    later.Detach(world.Get());

    // One that ends while still registered leaves nothing behind in the scene.
    auto* dropped = new CTestRenderable();
    dropped->Attach(world.Get());
    const uint16_t id = dropped->m_renderSceneId;
    delete dropped;
    EXPECT_EQ(world->GetRenderScene()->m_entityGrid.m_objects[id].m_object, nullptr);
}

TEST(EntityRenderable, DistanceValuesBecomeTheRenderSceneSize)
{
    // 4 wide, 1 high, 2 deep.
    const Box box(Vec3(0, 0, 0), Vec3(4, 1, 2));
    const struct
    {
        float value;
        float size;
    } cases[] = {
        {7.5f, 7.5f},                 // a distance
        {-2.0f, -2.0f},               // no limit
        {-1.0f, 4.0f},                // the default: the largest extent
        {-0.5f, 4.0f},  {0.0f, 4.0f}, // zero too: as a size it would never be shown
    };
    CTestWorld world;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CEntityRenderable::GetRenderSceneDistanceVisibilitySize(box, c.value), c.size);
        // What the scene stores for an entity (its box is the unit cube).
        CTestRenderable entity;
        entity.m_distanceVisibility = c.value;
        entity.Attach(world.Get());
        ASSERT_TRUE(Registered(*world, entity));
        const float stored =
            world->GetRenderScene()->m_entityGrid.m_objects[entity.m_renderSceneId].m_visibilityDistance;
        EXPECT_EQ(stored, c.value == -2.0f || c.value > 0.0f ? c.value : 1.0f);
        entity.Detach(world.Get());
    }
}

// A move from a transform job that leaves the object's grid node is queued
// and reaches the scene when the main thread flushes; the world's transform
// tick does both.
TEST(EntityRenderable, MovedBoxesAreQueuedFromTheJobsAndAppliedOnTheMainThread)
{
    CTestWorld world;
    CRenderScene& scene = *world->GetRenderScene();
    // Enough objects in one corner for the grid to split, so the entity's
    // object sits in a node of its own corner.
    std::vector<std::unique_ptr<CTestRenderable>> crowd;
    for (int i = 0; i < 16; ++i)
    {
        crowd.push_back(std::make_unique<CTestRenderable>());
        crowd.back()->m_ownBox = true;
        crowd.back()->m_box = Box(Vec3(100.0f + 4 * i, 100, 100), Vec3(101.0f + 4 * i, 101, 101));
        crowd.back()->Attach(world.Get());
    }
    CTestRenderable entity;
    entity.m_ownBox = true;
    entity.m_box = Box(Vec3(150, 150, 150), Vec3(151, 151, 151));
    entity.Attach(world.Get());
    const uint16_t id = entity.m_renderSceneId;
    const Box start = scene.m_entityGrid.GetObjectBox(id);

    entity.m_box = Box(Vec3(-300, -300, -300), Vec3(-299, -299, -299));
    entity.TransformTickMT();
    EXPECT_EQ(scene.m_entityGrid.GetObjectBox(id), start);
    EXPECT_EQ(scene.m_entityGrid.m_pendingUpdates.Count(), 1u);
    scene.FlushVisGridUpdates();
    EXPECT_NEAR(scene.m_entityGrid.GetObjectBox(id).Center().x, -299.5f, 0.01f);

    // Through the transform: the box follows the world position.
    CTestRenderable moving;
    moving.Attach(world.Get());
    moving.SetLocalPosition(Vec3(-40, 0, 8));
    world->m_transformManager.Update();
    world->m_transformManager.TransformTick();
    const Box moved = scene.m_entityGrid.GetObjectBox(moving.m_renderSceneId);
    EXPECT_NEAR(moved.Center().x, -40.0f, 0.01f);
    EXPECT_NEAR(moved.Center().z, 8.0f, 0.01f);

    // A hidden entity queues nothing.
    entity.SetVisible(false);
    entity.m_box = Box(Vec3(150, 150, 150), Vec3(151, 151, 151));
    entity.TransformTickMT();
    EXPECT_TRUE(scene.m_entityGrid.m_pendingUpdates.Empty());
    entity.Detach(world.Get());
    moving.Detach(world.Get());
    for (auto& other : crowd)
        other->Detach(world.Get());
}

// The fade with the formula: 1 up to 0.8 d, linear to 0 at d, d the distance
// value (the box's largest extent for non-positive values) times the
// camera's multiplier of the kind.
float ExpectedFade(float distance, float d)
{
    const float f = 1.0f - (distance - 0.8f * d) / (d - 0.8f * d);
    return std::clamp(f, 0.0f, 1.0f);
}

TEST(EntityRenderable, FadeFollowsDistanceValueMultiplierAndAlwaysVisibleLevel)
{
    CTestWorld world;
    CEntityCamera camera;
    world->m_camera = &camera;
    camera.m_distanceVisMult[EVM_Camera] = 1.0f;
    camera.m_distanceVisMult[EVM_Shadows] = 2.0f;
    // 4 wide, 1 high, 2 deep; the camera stands off its -x face.
    const Box box(Vec3(0, 0, 0), Vec3(4, 1, 2));
    CChunk chunk;
    chunk.m_visibilityDistance = 2.0f;
    const struct
    {
        const char* name;
        float value;
        bool withChunk;
        uint8_t level;
        EVisibilityMult kind;
        float distance; // from the box; negative: inside it
        float fade;
    } cases[] = {
        {"default, fully shown", -1.0f, false, 0, EVM_Camera, 3.2f, 1.0f},
        {"default, half way", -1.0f, false, 0, EVM_Camera, 3.6f, 0.5f},
        {"default, at the extent", -1.0f, false, 0, EVM_Camera, 4.0f, 0.0f},
        {"default, beyond", -1.0f, false, 0, EVM_Camera, 9.0f, 0.0f},
        {"zero as the extent", 0.0f, false, 0, EVM_Camera, 3.6f, 0.5f},
        {"inside the box", -1.0f, false, 0, EVM_Camera, -1.0f, 1.0f},
        {"no limit", -2.0f, false, 0, EVM_Camera, 100000.0f, 1.0f},
        {"a distance", 10.0f, false, 0, EVM_Camera, 9.0f, ExpectedFade(9.0f, 10.0f)},
        {"the chunk's value over the entity's", 10.0f, true, 0, EVM_Camera, 1.8f, ExpectedFade(1.8f, 2.0f)},
        {"the kind's multiplier", -1.0f, false, 0, EVM_Shadows, 7.2f, ExpectedFade(7.2f, 8.0f)},
        {"always visible", 1.0f, false, EAVL_Normal, EVM_Camera, 1000.0f, 1.0f},
        {"visible in menus", 1.0f, false, EAVL_Menu, EVM_Camera, 1000.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestRenderable entity;
        entity.m_distanceVisibility = c.value;
        entity.m_alwaysVisibleLevel = c.level;
        camera.m_position = c.distance < 0.0f ? Vec3(1, 0.5f, 1) : Vec3(-c.distance, 0.5f, 1);
        EXPECT_NEAR(entity.GetChunkDistanceVisibility(c.withChunk ? &chunk : nullptr, box, c.kind), c.fade, 1e-5f);
    }
    world->m_camera = nullptr;
}
} // namespace
