// The shader resource without a device: how a cache block splits, which
// paths it accepts (the render side's answer for cached code, else the
// source file), and the shader objects it asks for and discards.
#include "engine/resource/ShaderRes.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
CPath Path(const char* text)
{
    CPath path;
    path.SetPreserveCase(text);
    return path;
}

// A cache block: the reflection length as written, then the bytes.
std::vector<unsigned char> Block(uint32_t declaredLength, size_t bytesAfter)
{
    std::vector<unsigned char> block(4 + bytesAfter, 0xAB);
    std::memcpy(block.data(), &declaredLength, 4);
    return block;
}

using ShaderRes = TFakeRenderTest<CResourceTest>;

TEST_F(ShaderRes, BlocksSplitIntoReflectionAndProgram)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> block;
        bool ok;
        uint32_t reflection, program;
    };
    const Case cases[] = {
        {"reflection and program", Block(3, 10), true, 3, 7},
        {"no reflection", Block(0, 5), true, 0, 5},
        {"reflection fills the block", Block(6, 6), true, 6, 0},
        {"reflection longer than the block", Block(7, 6), false, 0, 0},
        {"length near the top of the range", Block(0xFFFFFFFE, 6), false, 0, 0},
        {"shorter than the length field", {1, 0}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const unsigned char* reflection = nullptr;
        const unsigned char* program = nullptr;
        uint32_t reflectionSize = 0, programSize = 0;
        const bool ok = CShaderRes::SplitBlock(Path("s"), c.block.data(), static_cast<uint32_t>(c.block.size()),
                                               reflection, reflectionSize, program, programSize);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (ok)
        {
            EXPECT_EQ(reflectionSize, c.reflection) << c.what;
            EXPECT_EQ(programSize, c.program) << c.what;
            EXPECT_EQ(reflection, c.block.data() + 4) << c.what;
            EXPECT_EQ(program, c.block.data() + 4 + c.reflection) << c.what;
        }
    }
}

TEST_F(ShaderRes, CreateTakesTheCachesAnswerElseTheSourceFile)
{
    m_render.m_shaderCode = {{"cached\\A", true}, {"broken\\A", false}};
    AddFile("data/shaders/broken.hlsl");
    AddFile("data/shaders/sourceonly.hlsl");

    struct Case
    {
        const char* path;
        bool created;
    };
    const Case cases[] = {
        {"cached//A", true},
        {"broken//A", false}, // cached but unusable: the source file does not help
        {"sourceonly//X", true},
        {"missing", false},
    };
    for (const Case& c : cases)
    {
        CShaderRes shader(Path(c.path));
        EXPECT_EQ(shader.Create(), c.created) << c.path;
    }
    const std::vector<std::string> asked = {"cached\\A", "broken\\A", "sourceonly\\X", "missing"};
    EXPECT_EQ(m_render.m_shaderCodeAsked, asked);
    EXPECT_TRUE(m_render.m_shadersCreated.empty()) << "Create builds nothing";

    // A path with only its source has no object after loading.
    CShaderRes sourceOnly(Path("sourceonly//X"));
    sourceOnly.GPULoad();
    EXPECT_FALSE(sourceOnly.IsShaderLoaded());
    EXPECT_EQ(sourceOnly.GetRenderObjectIndex(), 0);
}

TEST_F(ShaderRes, EachLoadedObjectIsDiscardedOnceThroughTheWayAsked)
{
    m_render.m_shaderCode = {{"lit\\A", true}};
    CShaderRes shader(Path("lit//A"));
    shader.GPULoad();
    ASSERT_TRUE(shader.IsShaderLoaded());
    ASSERT_EQ(m_render.m_shadersCreated.size(), 1u);
    const uint16_t first = m_render.m_shadersCreated[0].m_slot;
    EXPECT_EQ(shader.GetRenderObjectIndex(), first);
    shader.GPUUnload();
    shader.GPUUnload();
    shader.GPUUnloadInstant();
    EXPECT_FALSE(shader.IsShaderLoaded());
    EXPECT_EQ(m_render.m_shadersDiscarded, std::vector<uint16_t>{first}) << "posted for the render job";

    // Around a re-creation of the device the object goes at once.
    shader.GPULoad();
    ASSERT_TRUE(shader.IsShaderLoaded());
    const uint16_t second = shader.GetRenderObjectIndex();
    shader.GPUUnloadInstant();
    shader.GPUUnload();
    EXPECT_EQ(m_render.m_shadersDiscardedInstant, std::vector<uint16_t>{second});
    EXPECT_EQ(m_render.m_shadersDiscarded.size(), 1u);

    // A shader that got no object discards nothing.
    CShaderRes unmade(Path("unlit//A"));
    unmade.GPULoad();
    unmade.GPUUnload();
    unmade.GPUUnloadInstant();
    EXPECT_EQ(m_render.m_shadersDiscarded.size(), 1u);
    EXPECT_EQ(m_render.m_shadersDiscardedInstant.size(), 1u);
}
} // namespace
