// The sample level on the device, through the frame the game draws: the
// level text and material list of the sample data, its meshes made by the
// mesh writer and its colours as textures, placed into the world stand-in,
// whose gather writes the meshes' fragments and the lights' records; then
// the normal pass, the deferred lights and the compose pass, read back;
// and the mirror view of a mirror placed in it and the outline mask of an
// outlined crate.
#include "tests/engine/render/SampleLevelFixture.h"

#include "engine/world/EntityMirror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SampleLevelTest
{
// Points of the sample level: a crate's face facing the camera, crate tops,
// the floor under the first point light and a far corner beyond every
// light, and the sky within the first light's sphere, which no geometry
// covers.
const Vec3 CrateFront(-2.0f, 0.5f, -0.5f);
const Vec3 CrateTop(-2.0f, 1.0f, 0.0f);
const Vec3 FloorUnderLight(-2.0f, 0.0f, -2.5f);
const Vec3 FloorFarCorner(-7.0f, 0.0f, 7.0f);
const Vec3 SkyInLight(-2.0f, 5.0f, -1.5f); // level with the camera: the ray meets nothing

TEST_F(SampleLevelGL, TheNormalTargetHoldsTheFacesNormals)
{
    // The normal pass writes only where something is drawn; the rest keeps
    // what the target held, zero here.
    {
        CGLContextGrab grab;
        GRender.SetRenderTargets(RT_Normals, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, Width, Height);
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    }
    DrawFrame();
    const CProbe probe(*m_world->GetCamera());
    const std::vector<float> normals = ReadTarget(RT_Normals);
    const struct
    {
        const char* name;
        Vec3 point, normal;
    } faces[] = {
        {"crate front", CrateFront, Vec3(0, 0, -1)},
        {"crate top", CrateTop, Vec3(0, 1, 0)},
        {"floor", FloorUnderLight, Vec3(0, 1, 0)},
        {"far floor", FloorFarCorner, Vec3(0, 1, 0)},
    };
    for (const auto& face : faces)
    {
        const float* pixel = PixelOf(normals, probe.At(face.point));
        const Vec3 expected = probe.Encoded(face.normal);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], expected[c], 0.01f) << face.name << ", component " << c;
    }
    // Nothing is drawn into the sky.
    const float* sky = PixelOf(normals, probe.At(SkyInLight));
    EXPECT_EQ(Vec3(sky[0], sky[1], sky[2]), Vec3(0, 0, 0));
}

TEST_F(SampleLevelGL, LightsLightTheGBufferWithinTheirReachOnly)
{
    DrawFrame();
    const CProbe probe(*m_world->GetCamera());
    const std::vector<float> lighting = ReadTarget(RT_Lighting);
    const float* underLight = PixelOf(lighting, probe.At(FloorUnderLight));
    EXPECT_GT(underLight[0], 0.05f) << "the floor under the first point light";
    const float* crate = PixelOf(lighting, probe.At(CrateFront));
    EXPECT_GT(crate[0], 0.05f) << "the crate beside the first point light";
    for (const Vec3& dark : {FloorFarCorner, SkyInLight})
    {
        const float* pixel = PixelOf(lighting, probe.At(dark));
        EXPECT_EQ(Vec3(pixel[0], pixel[1], pixel[2]), Vec3(0, 0, 0)) << dark.x << ", " << dark.y << ", " << dark.z;
    }

    // The compose target shows the lit crate in its orange and leaves what
    // no light reaches dark.
    const std::vector<float> compose = ReadTarget(RT_Compose);
    const float* lit = PixelOf(compose, probe.At(CrateFront));
    EXPECT_GT(lit[0], lit[1]) << "orange: more red than green";
    EXPECT_GT(lit[1], lit[2]) << "orange: more green than blue";
    EXPECT_GT(lit[2], 0.0f);
    const float* far = PixelOf(compose, probe.At(FloorFarCorner));
    EXPECT_EQ(Vec3(far[0], far[1], far[2]), Vec3(0, 0, 0));
}

// A mirror the world is forced to draw: its view, drawn before the camera's
// with the materials' mirror pass, shows the level's meshes in the mirror
// target, not only the target's clear grey.
TEST_F(SampleLevelGL, AMirrorShowsTheLevelsMeshesInItsTarget)
{
    CEntityMirror mirror;
    mirror.Attach(m_world.Get());
    mirror.SetGlobal(true, true);
    DrawFrame();
    DrawFrame();

    const CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_MirrorColor];
    const unsigned width = target.GetWidth(), height = target.GetHeight();
    const std::vector<float> pixels = ReadTarget(RT_MirrorColor, width, height);
    mirror.Detach(m_world.Get());
    DrawFrame();

    size_t drawn = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i)
    {
        const float* p = &pixels[4 * i];
        drawn += std::fabs(p[0] - 0.3f) > 0.01f || std::fabs(p[1] - 0.3f) > 0.01f || std::fabs(p[2] - 0.3f) > 0.01f;
    }
    EXPECT_GT(drawn, size_t(width) * height / 10) << "of " << width * height << " mirror pixels";
}

// An outlined crate draws itself with the materials' outline pass into the
// outline mask: group 1's channel holds its silhouette, and the others stay
// empty. The paused world's clock stands still, so the outline's strength
// never grows and the tick ends it again: the crate is outlined between the
// tick and the gather of the frame drawn.
TEST_F(SampleLevelGL, AnOutlinedCrateMarksTheOutlineMaskInItsGroup)
{
    CEntityStaticMesh* crate = m_scene.m_level.GetMeshes()[1];
    DrawFrame([crate] { crate->SetOutlineGroup(1, 0.0f); });
    const std::vector<float> mask = ReadTarget(RT_Temp23);
    DrawFrame();

    const CProbe probe(*m_world->GetCamera());
    const float* onCrate = PixelOf(mask, probe.At(CrateFront));
    EXPECT_EQ(Vec3(onCrate[0], onCrate[1], onCrate[2]), Vec3(1, 0, 0)) << "the outlined crate's face";
    const float* floor = PixelOf(mask, probe.At(FloorFarCorner));
    EXPECT_EQ(Vec3(floor[0], floor[1], floor[2]), Vec3(0, 0, 0)) << "the floor, not outlined";
}

} // namespace SampleLevelTest
