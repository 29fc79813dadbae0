// The decal description and the shared decal state: the UV window and its
// scroll limits, the set-up from a description, the texture lookups with
// their fallbacks, the animation and the emissive fade.
#include "engine/effects/DecalInfo.h"

#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/effects/DecalTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Index into GResourceSystem.m_systemTextures of the entry the fixture below swaps and puts back.
constexpr unsigned BlackCubeSlot = 12;

using DecalTest::ExpectVec4;

// The default is checked first, so the later false is known to come from SetDirection. The vector
// is stored as given: (1, 2, 3) is not normalised.
TEST(DecalInfo, SetDirectionFixesTheUpDirection)
{
    CDecalInfo info;
    EXPECT_TRUE(info.m_randomizeRotation);
    info.SetDirection(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(info.m_randomizeRotation);
    EXPECT_EQ(info.m_upX, 1.0f);
    EXPECT_EQ(info.m_upY, 2.0f);
    EXPECT_EQ(info.m_upZ, 3.0f);
}

// The expected numbers follow one rule per axis: scale = size / image size and scroll = 0.5 -
// centre * scale, which puts the hit at the middle of the image. The first pair of limits equals
// that scroll; the second is 0.5 - (1 - centre) * scale, the same taken from the opposite edge.
// With size 2, image 1 and centre 1 the scale is 2, the scroll 0.5 - 2 = -1.5 and the second limit
// 0.5 - 0 = 0.5.
TEST(DecalInfo, UVWindowAndScrollLimitsFollowSizeImageAndCentre)
{
    const struct
    {
        const char* what;
        float sizeX, sizeY, imageX, imageY, centreX, centreY;
        Vec4 scaleScroll, limits;
    } cases[] = {
        {"defaults: the whole image", 0.1f, 0.1f, 0.1f, 0.1f, 0.5f, 0.5f, {1, 1, 0, 0}, {0, 0, 0, 0}},
        {"a quarter of the image",
         1,
         2,
         4,
         8,
         0.5f,
         0.5f,
         {0.25f, 0.25f, 0.375f, 0.375f},
         {0.375f, 0.375f, 0.375f, 0.375f}},
        {"hit on the -X and +Y edges", 1, 1, 2, 2, 0, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0, 0}},
        {"hit on the +X and -Y edges", 2, 2, 1, 1, 1, 1, {2, 2, -1.5f, -1.5f}, {-1.5f, -1.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDecalInfo info;
        info.m_sizeX = c.sizeX;
        info.m_sizeY = c.sizeY;
        info.m_imageSizeX = c.imageX;
        info.m_imageSizeY = c.imageY;
        info.m_centerX = c.centreX;
        info.m_centerY = c.centreY;
        // One vector serves both calls, so each result has to be checked before the next call
        // overwrites it.
        Vec4 out;
        info.CalculateInitialUVScaleScroll(out);
        ExpectVec4(out, c.scaleScroll);
        info.CalculateUVScrollLimits(out);
        ExpectVec4(out, c.limits);
    }
}

// GResourceSystem and GTexRes are globals that outlive a test, so this fixture records the system
// texture slot it changes and restores it afterwards. The slot holds one reference of the
// fixture's own whenever it differs from m_savedBlackCube.
class DecalCommonTest : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        m_savedBlackCube = GResourceSystem.m_systemTextures[BlackCubeSlot];
    }

    // The order matters: the slot's reference is given back while GTexRes still has the texture,
    // then the manager shuts down, and the base fixture goes last.
    void TearDown() override
    {
        ReleaseBlackCube();
        GResourceSystem.m_systemTextures[BlackCubeSlot] = m_savedBlackCube;
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }

    // Textures that exist, by name; "black_cube" also becomes the preloaded
    // system texture.
    void Provide(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            AddTexture(name, "data/textures/" + name + ".dds");
        // Drops the reference of an earlier call first; overwriting the slot directly would lose
        // it.
        ReleaseBlackCube();
        GResourceSystem.m_systemTextures[BlackCubeSlot] = GTexRes.GetRes(String("black_cube"), 0);
    }

    // Can be called repeatedly: the first call puts the saved pointer back, so a second finds
    // nothing of the fixture's to release. The saved texture itself never loses a reference here,
    // and a null slot is skipped.
    void ReleaseBlackCube()
    {
        CTextureRes*& cube = GResourceSystem.m_systemTextures[BlackCubeSlot];
        if (cube && cube != m_savedBlackCube)
            cube->RemoveRef(0);
        cube = m_savedBlackCube;
    }

    // The texture's name, or "" for none.
    static std::string NameOf(const CTextureRes* texture)
    {
        if (!texture)
            return "";
        // Searches by pointer, since the name is the key of the resource map. An entry that maps a
        // name to the default texture is passed over; otherwise a failed load would be reported
        // under the name that was asked for. A texture the map does not hold comes back as "?".
        for (const auto& entry : GTexRes.GetResources())
            if (entry.second == texture && !GTexRes.IsDefaultRes(texture))
                return entry.first.AsString().GetFilenameFromPath().c_str();
        return GTexRes.IsDefaultRes(texture) ? "default" : "?";
    }

    CTextureRes* m_savedBlackCube = nullptr;
};

// Each row gives the textures that exist and what Setup must pick from them. With both "_x" and
// "_n" present, "_x" wins and sets the displacement flag; "_n" alone leaves it off. In the last
// row "_x" and "_e" exist but are not used, because the description turns the normal map off and
// ignores the emissive. The missing map "gone" falls back to black_cube yet keeps the multiplier
// of 2.
TEST_F(DecalCommonTest, TexturesFallBackToTheBlankOnes)
{
    const std::vector<std::string> blanks = {"generic", "blank_d", "blank_s", "blank_e", "blank_n", "black_cube"};
    const struct
    {
        const char* what;
        std::vector<std::string> own; // suffixes of the decal's own textures; "sky" its environment map
        bool useNormal, ignoreEmissive;
        const char* envMap;
        int envSource;
        const char *diffuse, *specular, *emissive, *normal, *environment; // "own" + suffix: its own
        bool displacement;
        float envMultiplier;
    } cases[] = {
        {"all its own",
         {"_d", "_s", "_e", "_x", "_n", "sky"},
         true,
         false,
         "sky",
         0,
         "_d",
         "_s",
         "_e",
         "_x",
         "sky",
         true,
         2.0f},
        {"a normal map without displacement",
         {"_n"},
         true,
         false,
         "",
         1,
         "blank_d",
         "blank_s",
         "blank_e",
         "_n",
         "black_cube",
         false,
         2.0f},
        {"nothing of its own",
         {},
         true,
         true,
         "",
         0,
         "blank_d",
         "blank_s",
         "blank_e",
         "blank_n",
         "black_cube",
         false,
         0.0f},
        {"no normal map asked, emissive ignored",
         {"_d", "_e", "_x"},
         false,
         true,
         "gone",
         0,
         "_d",
         "blank_s",
         "blank_e",
         "",
         "black_cube",
         false,
         2.0f},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own name, so that no texture of another case
        // is found.
        const std::string base = "hole" + std::to_string(index++);
        // A leading underscore marks a suffix of the decal's own name: in the first case "_d"
        // becomes "hole0_d", while "blank_d" and "sky" stay as they are.
        auto expected = [&](const char* name) { return name[0] == '_' ? base + name : std::string(name); };
        std::vector<std::string> names = blanks;
        for (const std::string& own : c.own)
            names.push_back(own[0] == '_' ? base + own : own);
        // The textures must be registered before Setup, which looks them up by name.
        Provide(names);
        CDecalInfo info;
        info.SetName(("decals/" + base).c_str());
        info.SetEnvMap(c.envMap);
        info.m_envMapSource = c.envSource;
        info.m_envMapMultiplier = 2.0f;
        info.m_useNormal = c.useNormal;
        info.m_ignoreEmissive = c.ignoreEmissive;
        SDecalCommon common;
        common.Setup(info, Vec3(0, 0, 1));
        EXPECT_EQ(NameOf(common.m_diffuse), expected(c.diffuse));
        EXPECT_EQ(NameOf(common.m_specular), expected(c.specular));
        EXPECT_EQ(NameOf(common.m_emissive), expected(c.emissive));
        EXPECT_EQ(NameOf(common.m_normal), expected(c.normal));
        EXPECT_EQ(NameOf(common.m_envMap), expected(c.environment));
        EXPECT_EQ(common.m_displacementTexture, c.displacement);
        EXPECT_FLOAT_EQ(common.m_envMapMultiplier, c.envMultiplier);

        // The pointer is copied because Release clears the member. The count is read again after
        // Release, so the texture has to stay alive until GTexRes shuts down below.
        const CTextureRes* diffuse = common.m_diffuse;
        const int references = diffuse->GetRefCount();
        common.Release();
        EXPECT_EQ(diffuse->GetRefCount(), references - 1);
        EXPECT_EQ(common.m_diffuse, nullptr);
        EXPECT_EQ(common.m_envMap, nullptr);
        // The slot's reference goes before the shutdown, as in TearDown, and the next case starts
        // by registering its textures anew.
        ReleaseBlackCube();
        GTexRes.Shutdown();
    }
}

// The same state is set up three times, so every Setup must overwrite what the one before left.
// The fade rate is multiplier / blend-out time with the time held to at least 0.001: 3 / 0.001 =
// 3000, where the given 0 would divide by zero.
TEST_F(DecalCommonTest, SetupTakesTheDescription)
{
    CDecalInfo info;
    info.m_type = EDT_UVScroll;
    info.m_alphaTestRefVal = 0.2f;
    info.m_emissiveMultiplier = 3.0f;
    info.m_emissiveBlendOutTime = 0.0f;
    info.m_emissiveBlendOutDelay = 0.5f;
    SDecalCommon common;
    common.Setup(info, Vec3(0.6f, 0.8f, 0.0f));
    EXPECT_FLOAT_EQ(common.m_animationSpeed, 1.0f) << "a wall's normal scrolls at speed 1";
    EXPECT_FLOAT_EQ(common.m_alphaTestRef, 0.2f);
    EXPECT_FLOAT_EQ(common.m_emissiveMultiplier, 3.0f);
    EXPECT_FLOAT_EQ(common.m_emissiveFadeRate, 3000.0f) << "blend-out time at least 0.001 s";
    EXPECT_FLOAT_EQ(common.m_emissiveDelay, 0.5f);
    common.Setup(info, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(common.m_animationSpeed, 0.0f) << "a floor's normal never scrolls";
    // This type starts from its own constant and ignores the description's 0.2. Its speed is 1
    // even for the floor normal that stopped the scroll above.
    info.m_type = EDT_AnimatedAlphaTest;
    common.Setup(info, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(common.m_alphaTestRef, SDecalCommon::AlphaTestStart);
    EXPECT_FLOAT_EQ(common.m_animationSpeed, 1.0f);
    common.Release();
}

TEST_F(DecalCommonTest, TickAnimatesByTypeAndFadesTheEmissive)
{
    // Scale U is 0.2 / 0.4 = 0.5, and with centre 0 the scroll starts at 0.5 and ends at 0.5 - 1 *
    // 0.5 = 0. The emissive loses 1 per second once the 0.5 s delay is over.
    CDecalInfo info;
    info.m_sizeX = 0.2f;
    info.m_imageSizeX = 0.4f;
    info.m_centerX = 0.0f;
    info.m_animationTime = 2.0f;
    info.m_emissiveMultiplier = 1.0f;
    info.m_emissiveBlendOutTime = 1.0f;
    info.m_emissiveBlendOutDelay = 0.5f;

    info.m_type = EDT_UVScroll;
    SDecalCommon scroll;
    // The normal has no Z part, so the scroll runs at full speed and progress is elapsed time / 2
    // s.
    scroll.Setup(info, Vec3(1, 0, 0));
    scroll.Tick(0.25f);
    EXPECT_FLOAT_EQ(scroll.m_emissiveMultiplier, 1.0f) << "within the delay";
    // The delay reaches zero in this step and the whole 0.25 s counts towards the fade: 1 - 0.25 =
    // 0.75. The next step of 0.5 s takes it to 0.25.
    scroll.Tick(0.25f);
    EXPECT_FLOAT_EQ(scroll.m_emissiveMultiplier, 0.75f) << "the step that ends the delay fades";
    scroll.Tick(0.5f);
    // Offset U runs from 0.5 to 0.0 over 2 s; halfway at 1 s.
    EXPECT_FLOAT_EQ(scroll.m_uvScaleScroll.z, 0.25f);
    EXPECT_FLOAT_EQ(scroll.m_emissiveMultiplier, 0.25f);
    // Far more than the time left: progress must stop at 1, the offset at its limit and the
    // emissive at 0 instead of going negative.
    scroll.Tick(5.0f);
    EXPECT_FLOAT_EQ(scroll.m_animationProgress, 1.0f);
    EXPECT_FLOAT_EQ(scroll.m_uvScaleScroll.z, 0.0f);
    EXPECT_FLOAT_EQ(scroll.m_emissiveMultiplier, 0.0f);
    scroll.Release();

    info.m_type = EDT_AnimatedAlphaTest;
    SDecalCommon cut;
    cut.Setup(info, Vec3(0, 0, 1));
    // Checked before the animation resumes, because the 2 s step afterwards covers the full
    // animation time and would hide any progress made while paused. The reference value then runs
    // from 0.96 down to 0.04.
    cut.m_animationPaused = true;
    cut.Tick(1.0f);
    EXPECT_FLOAT_EQ(cut.m_alphaTestRef, 0.96f) << "paused";
    cut.m_animationPaused = false;
    cut.Tick(2.0f);
    EXPECT_FLOAT_EQ(cut.m_alphaTestRef, 0.04f);
    cut.Release();
}
} // namespace
