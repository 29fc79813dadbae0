// The rain box entity in a test world with a camera, over the fake textures:
// its texture references, the record a gather adds (box matrix, camera
// distance and inside flag, texture ids, settings) and the world bounds of
// the turned box.
#include "engine/effects/particles/EntityRainBox.h"

#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityCamera.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Puts a rain box and a camera into a test world and reads the outcome back from the global render
// list. Place attaches and turns the box, PlaceCamera moves the fixture's camera, and a gather
// then appends to Frame().m_rainBoxes, whose records the tests compare with the box's own state.
// The render list and GTexRes outlive a single test, so the fixture empties the list on both sides
// and shuts the textures down before the base class tears down.
class EntityRainBox : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        m_world->m_camera = &m_camera;
        AddTexture("fall", "data/textures/fall.dds");
        AddTexture("splash", "data/textures/splash.dds");
        Frame().Reset();
    }
    void TearDown() override
    {
        Frame().Reset();
        // m_camera is declared after m_world and so is destroyed first; clearing the pointer keeps
        // the world from holding a dead camera.
        m_world->m_camera = nullptr;
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }
    static CRenderList& Frame() { return GRender.GetCurrentRenderList(); }
    void Place(CEntityRainBox& box, const Vec3& p, const Quaternion& turn)
    {
        box.Attach(m_world.Get());
        box.SetLocalTransform(p, turn);
        GTransformManager->UpdateResursive(box.m_transformId);
    }
    void PlaceCamera(const Vec3& p) { LookAlongY(m_camera, p); }

    CTestWorld m_world;
    CEntityCamera m_camera;
};

TEST_F(EntityRainBox, TexturesAreHeldOnceAndLetGo)
{
    CEntityRainBox box;
    EXPECT_EQ(box.GetAgent(), -1) << "never given an agent";
    // The path mixes both separators, and what follows the last one is "fall", the name registered
    // in SetUp.
    box.SetFallTexture("textures\\fx/fall"); // the file-name part
    // The raw pointer is kept so the count can still be read after the box has dropped its
    // reference.
    CTextureRes* fall = box.m_fallTexture;
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->GetRefCount(), 1);
    box.SetFallTexture("splash");
    EXPECT_EQ(fall->GetRefCount(), 0) << "a second texture lets the first go";
    box.SetSplashTexture("splash");
    EXPECT_EQ(box.m_splashTexture, box.m_fallTexture);
    // One texture in two slots counts twice. The empty name below gives back one reference and the
    // null name the other, so the count runs 2, 1, 0.
    EXPECT_EQ(box.m_splashTexture->GetRefCount(), 2);
    CTextureRes* splash = box.m_splashTexture;
    box.SetSplashTexture("");
    EXPECT_EQ(box.m_splashTexture, nullptr);
    EXPECT_EQ(splash->GetRefCount(), 1);
    box.SetFallTexture(nullptr);
    EXPECT_EQ(splash->GetRefCount(), 0);
    {
        CEntityRainBox holder;
        holder.SetSplashTexture("splash");
        EXPECT_EQ(splash->GetRefCount(), 1);
    }
    EXPECT_EQ(splash->GetRefCount(), 0) << "a rain box gives its references back when it goes";
    box.SetAgent(7);
    EXPECT_EQ(box.GetAgent(), 7);
}

TEST_F(EntityRainBox, AVisibleBoxAddsItsRecord)
{
    CEntityRainBox box;
    // These are half extents, all different so that a swapped axis shows in the results.
    box.m_size = Vec3(1.0f, 1.5f, 2.0f);
    box.m_fallSpeed = 3.0f;
    box.m_splashTextureTile = Vec2(2.0f, 4.0f);
    box.SetFallTexture("fall");
    // Turned a quarter about Z at (5, 8, 0).
    Place(box, Vec3(5, 8, 0), Quaternion::FromAxisAngle(Vec3(0, 0, 1), 1.5707964f));

    PlaceCamera(Vec3(5, 8, 0));
    // Pass mask 2 has only bit 1 set. The camera sits at the box's centre, so distance cannot be
    // the reason for the missing record.
    box.GatherRenderListPerChunk(0, 2, Box());
    EXPECT_EQ(Frame().m_rainBoxes.Count(), 0u) << "no record without pass bit 0";

    // The distance is measured from the box's surface: height 2.5 over a half height of 2 gives
    // 0.5, and 3 m along world X less 1.5 gives 1.5. The inside flag reaches a little past the
    // surface, as it is still set at 0.5 but no longer at 0.7.
    const struct
    {
        Vec3 camera;
        float distance;
        bool inside;
    } cases[] = {
        {Vec3(5, 8, 0), 0.0f, true},     {Vec3(5, 8, 2.5f), 0.5f, true},
        {Vec3(5, 8, 2.7f), 0.7f, false}, {Vec3(8, 8, 0), 1.5f, false}, // along world X is the box's Y (1.5)
        {Vec3(5, 8.5f, 0), 0.0f, true},
    };
    for (const auto& c : cases)
    {
        Frame().Reset();
        PlaceCamera(c.camera);
        box.GatherRenderListPerChunk(0, 3, Box());
        ASSERT_EQ(Frame().m_rainBoxes.Count(), 1u);
        const CRainBoxObject& r = Frame().m_rainBoxes[0];
        EXPECT_NEAR(r.m_distance, c.distance, 1e-4f) << c.camera.x << " " << c.camera.z;
        EXPECT_EQ(r.m_cameraInside, c.inside) << c.camera.x << " " << c.camera.z;
    }

    // The list was last reset at the start of the final case, so this is that case's record.
    const CRainBoxObject& r = Frame().m_rainBoxes[0];
    const Matrix& world = GTransformManager->GetWorldMatrix(box.m_transformId);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
        {
            EXPECT_EQ(r.m_world(row, col), world(row, col));
            // Rows 0 to 2 are stretched by the x, y and z half sizes, read here as an array; row 3
            // stays as it is.
            const float scale = row < 3 ? (&box.m_size.x)[row] : 1.0f;
            EXPECT_FLOAT_EQ(r.m_box(row, col), world(row, col) * scale) << row << " " << col;
        }
    EXPECT_EQ(r.m_textures[0], 0) << "no splash texture";
    EXPECT_EQ(r.m_textures[1], box.m_fallTexture->GetRenderObjectIndex());
    EXPECT_EQ(r.m_fallSpeed, 3.0f);
    // The test never sets the intensity, the falloff size or the fall tile, so these values are
    // the entity's defaults.
    EXPECT_EQ(r.m_fallIntensity, 1.0f);
    EXPECT_EQ(r.m_falloffSize, 0.5f);
    EXPECT_EQ(r.m_splashTextureTile, Vec2(2.0f, 4.0f));
    EXPECT_EQ(r.m_fallTextureTile, Vec2(0.5f, 0.5f));
    EXPECT_EQ(r.m_size, box.m_size);

    // The world box of the turned box: X and Y swap.
    const Box bounds = box.GetBoundingBox();
    // The centre (5, 8, 0) plus and minus the turned half sizes (1.5, 1, 2).
    EXPECT_NEAR(bounds.min.x, 3.5f, 1e-5f);
    EXPECT_NEAR(bounds.max.x, 6.5f, 1e-5f);
    EXPECT_NEAR(bounds.min.y, 7.0f, 1e-5f);
    EXPECT_NEAR(bounds.max.y, 9.0f, 1e-5f);
    EXPECT_NEAR(bounds.min.z, -2.0f, 1e-5f);
    EXPECT_NEAR(bounds.max.z, 2.0f, 1e-5f);
    // The box is a local and dies before the fixture's world does, so it has to leave the world
    // here.
    box.Detach(m_world.Get());
}
} // namespace
