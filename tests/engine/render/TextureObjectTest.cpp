// Texture objects: the mip levels skipped by class quality, the path
// fragments of the resource configuration, the default view and the
// discard.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/TextureObject.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ResourceVars.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using TextureObject = CResourceTest;

uint32_t ClassNamed(const char* name)
{
    const auto& classes = GResourceSystem.GetTextureClasses();
    for (uint32_t i = 0; i < classes.Count(); ++i)
    {
        if (std::strcmp(classes[i].m_name.c_str(), name) == 0)
            return i;
    }
    ADD_FAILURE() << "no class " << name;
    return 0;
}

TEST_F(TextureObject, MipCapIsTheClassQualityAtMostTheLastLevel)
{
    VTexQuality.ForceSet(String("0"));
    VMipCap.ForceSet(String("0"));
    AddFile(CResourceSystem::ConfigPath, "[TextureClass]\nTwo = \"two\\\"\nBelow = \"below\\\"\n"
                                         "[TextureQuality]\nTwo = \"2;2;2;2\"\nBelow = \"-3;-3;-3;-3\"\n");
    GResourceSystem.LoadConfig();

    struct SCase
    {
        const char* className;
        uint32_t levels;
        unsigned expected;
    };
    const SCase cases[] = {
        {"Two", 1, 0},                                                // one level: nothing may be skipped
        {"Two", 2, 1},   {"Two", 3, 2}, {"Two", 9, 2}, {"Two", 0, 2}, // no level count known: the quality
        {"Below", 5, 0},                                              // a negative quality skips nothing
    };
    for (const SCase& c : cases)
    {
        CTextureObject object;
        object.m_textureClass = ClassNamed(c.className);
        object.m_textureInfo.mipCount = c.levels;
        EXPECT_EQ(object.MipCap(), c.expected) << c.className << " " << c.levels;
    }
}

TEST_F(TextureObject, QualifyPathFindsAFragmentWithBackslashes)
{
    TDynArray<String> fragments;
    fragments.PushBack(String("textures\\ui"));
    fragments.PushBack(String("_bg"));
    struct SCase
    {
        const char* path;
        bool expected;
    };
    const SCase cases[] = {
        {"data/textures/ui/logo.dds", true},
        {"data\\textures\\ui\\logo.dds", true},
        {"data/textures/menu_bg.dds", true},
        {"data/textures/world/rock.dds", false},
    };
    for (const SCase& c : cases)
    {
        CTextureObject object;
        object.m_path = String(c.path);
        EXPECT_EQ(object.QualifyPath(fragments), c.expected) << c.path;
        EXPECT_FALSE(object.QualifyPath(TDynArray<String>())) << c.path;
    }
}

// Without a texture and without a default (no device here) the view is
// left null, so binders unbind the slot; a stale view is never kept. The
// defaults themselves are shown in the renderer's GL tests.
TEST_F(TextureObject, WithoutATextureOrADefaultTheViewStaysUnbound)
{
    ASSERT_EQ(GRender.m_defaultTexture.GetTexture(), nullptr);
    ASSERT_EQ(GRender.m_defaultCubeTexture.GetTexture(), nullptr);
    for (uint8_t type : {2, 3})
    {
        CTextureObject object;
        object.m_textureInfo.type = type;
        object.m_view = reinterpret_cast<GLTexture*>(0x1000);
        EXPECT_FALSE(object.IsLoaded());
        object.UpdateSRV();
        EXPECT_EQ(object.m_view, nullptr) << int(type);
    }
}

TEST_F(TextureObject, StartsDescribedAsNothingAndDiscardClearsViewAndFlags)
{
    CTextureObject object;
    EXPECT_FALSE(object.IsRenderTarget());
    EXPECT_EQ(object.m_userImageHandle, -1);
    EXPECT_TRUE(object.m_flags.IsInUse());
    EXPECT_FALSE(object.IsCreated());
    EXPECT_EQ(object.m_streaming, 1) << "streaming unless the renderer says otherwise";
    object.m_renderTarget = 23;
    EXPECT_TRUE(object.IsRenderTarget());

    object.m_flags.MarkLive();
    object.m_view = reinterpret_cast<GLTexture*>(0x1000);
    object.Discard();
    EXPECT_EQ(object.m_view, nullptr);
    EXPECT_FALSE(object.m_flags.IsInUse());
    EXPECT_FALSE(object.m_flags.IsLive());
}
} // namespace
