// Material parameter animators on the sample level, read back from the
// compose target: an emissive animator on a crate adds its emission (the
// crate's material has its colour as emission map, multiplier 0) to the
// crate's composed pixels by the value it sets, and a sinus animator that
// is dropped takes its emission away again.
#include "engine/resource/MaterialParamUpdater.h"
#include "tests/engine/render/SampleLevelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace MaterialAnimatorTest
{
using SampleLevelTest::CProbe;
// The crate's colour texture, as the scene makes it.
const Vec3 CrateColour(204.0f / 255.0f, 115.0f / 255.0f, 51.0f / 255.0f);
// A point on the front face of the first crate, lit by the first point light.
const Vec3 CrateFront(-2.0f, 0.5f, -0.5f);

class MaterialAnimatorGL : public SampleLevelTest::SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_GE(m_scene.m_level.GetMeshes().Count(), 2u);
        m_crate = m_scene.m_level.GetMeshes()[1]; // the level's first crate, at x = -2
        ASSERT_EQ(m_scene.m_text.m_meshes[1].m_position, Vec3(-2.0f, 0.5f, 0.0f));
    }

    void TearDown() override
    {
        SampleLevelGL::TearDown(); // the entities drop their animators
        EXPECT_EQ(CountUpdaters(), 0u);
    }

    static uint32_t CountUpdaters()
    {
        uint32_t count = 0;
        for (const CMaterialParamUpdater* updater : CMaterialParamUpdater::s_updaters)
            count += updater ? 1 : 0;
        return count;
    }

    // The crate's composed colour after a frame.
    Vec3 DrawAndReadCrate()
    {
        DrawFrame();
        const std::vector<float> compose = SampleLevelTest::ReadTarget(RT_Compose);
        const float* pixel = SampleLevelTest::PixelOf(compose, CProbe(*m_world->GetCamera()).At(CrateFront));
        return Vec3(pixel[0], pixel[1], pixel[2]);
    }

    CEntityMesh* m_crate = nullptr;
};

// The composed colour with emission e: the lit colour plus e times the
// crate's colour, held by the target's range.
Vec3 WithEmission(const Vec3& lit, float e)
{
    Vec3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = std::min(1.0f, lit[c] + e * CrateColour[c]);
    return out;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 0.01f) << what << ", component " << c;
}

TEST_F(MaterialAnimatorGL, AnEmissiveAnimatorBrightensTheCrateBySetValues)
{
    using U = CMaterialParamUpdater;
    const Vec3 lit = DrawAndReadCrate();
    ASSERT_LT(lit[2] + 0.5f * CrateColour[2], 1.0f) << "room to brighten";

    const unsigned index = U::CreateUpdaterSimple(m_crate, EMISSIVE_MULTIPLIER, false, true);
    for (float value : {0.25f, 0.5f, 0.0f})
    {
        ASSERT_TRUE(U::SetParamFloatStatic(index, "Value", value));
        ExpectNear(DrawAndReadCrate(), WithEmission(lit, value), "simple");
    }

    // A linear fade moves the emission over world ticks.
    U::DropUpdater(index);
    const unsigned fade = U::CreateUpdaterLinear(m_crate, EMISSIVE_MULTIPLIER, false, true, 0.0f);
    U::SetParamFloatStatic(fade, "Target", 0.5f);
    m_world->Tick(0.25f);
    ExpectNear(DrawAndReadCrate(), WithEmission(lit, 0.25f), "linear after 0.25 s");
    m_world->Tick(1.0f);
    ExpectNear(DrawAndReadCrate(), WithEmission(lit, 0.5f), "linear at its target");
    U::SetParamFloatStatic(fade, "Value", 0.0f);
    U::DropUpdater(fade);
    ExpectNear(DrawAndReadCrate(), lit, "faded out");
}

TEST_F(MaterialAnimatorGL, DroppingASinusAnimatorRestoresTheCrate)
{
    using U = CMaterialParamUpdater;
    const Vec3 lit = DrawAndReadCrate();
    const unsigned index = U::CreateUpdaterSinus(m_crate, EMISSIVE_MULTIPLIER, false, true, Vec3(1.0f, 1.0f, 1.0f));
    // Blend full after a second; the sine of game time 0 leaves the bias:
    // (0 x 0.5 + 0.5) x 1.
    GGameTimeSource.Reset(); // game time 0
    m_world->Tick(1.0f);
    ExpectNear(DrawAndReadCrate(), WithEmission(lit, 0.5f), "pulsing");
    U::DropUpdater(index);
    ExpectNear(DrawAndReadCrate(), lit, "dropped");
}

} // namespace MaterialAnimatorTest
