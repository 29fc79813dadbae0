// The shader resource without a device: which paths it accepts (cache blocks
// checked against their reflection length, else the source file), how a
// block splits, and the renderer's shader slots it takes and gives back.
#include "engine/render/RenderStandIn.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

class ShaderRes : public CResourceTest
{
protected:
    void TearDown() override
    {
        GShaderCache.Load(nullptr, nullptr); // no file in the test's folders: empties the cache
        CResourceTest::TearDown();
    }

    void AddStages(const char* path, const std::vector<unsigned char>& vertex, const std::vector<unsigned char>& pixel)
    {
        GShaderCache.Add(Path(path), vertex.data(), static_cast<unsigned>(vertex.size()), SHADER_TYPE_VERTEX);
        GShaderCache.Add(Path(path), pixel.data(), static_cast<unsigned>(pixel.size()), SHADER_TYPE_PIXEL);
    }
};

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

TEST_F(ShaderRes, CreateTakesCachedStagesOrTheSourceFile)
{
    AddStages("cached//A", Block(2, 8), Block(0, 8));
    AddStages("broken//A", Block(2, 8), Block(50, 8));
    GShaderCache.Add(Path("halfcached"), Block(0, 4).data(), 8, SHADER_TYPE_PIXEL);
    AddFile("data/shaders/sourceonly.hlsl");

    struct Case
    {
        const char* path;
        bool created;
    };
    const Case cases[] = {
        {"cached//A", true}, {"broken//A", false}, {"halfcached", false}, {"sourceonly//X", true}, {"missing", false},
    };
    for (const Case& c : cases)
    {
        CShaderRes shader(Path(c.path));
        EXPECT_EQ(shader.Create(), c.created) << c.path;
    }
    EXPECT_EQ(Logged(LOG_ERROR), std::vector<std::string>{"Shader block too short for its reflection: broken\\A\n"});

    // A path with only its source has no object after loading.
    CShaderRes sourceOnly(Path("sourceonly//X"));
    sourceOnly.GPULoad();
    EXPECT_FALSE(sourceOnly.IsShaderLoaded());
    EXPECT_EQ(sourceOnly.GetRenderObjectIndex(), 0);
}

TEST_F(ShaderRes, ShaderSlotsAreReusedAsTheRendererDoes)
{
    auto shaders = std::make_unique<CRenderShaders>();
    CShaderRes a(Path("a")), b(Path("b")), c(Path("c"));
    ASSERT_NE(shaders->GetNewShaderObject(a), nullptr);
    shaders->GetNewShaderObject(b);
    shaders->GetNewShaderObject(c);
    EXPECT_EQ(a.GetRenderObjectIndex(), 1);
    EXPECT_EQ(b.GetRenderObjectIndex(), 2);
    EXPECT_EQ(c.GetRenderObjectIndex(), 3);

    // A free own slot is taken again.
    shaders->DiscardShaderInstant(2);
    EXPECT_FALSE(shaders->FindShaderObject(2)->m_flags.IsInUse());
    shaders->GetNewShaderObject(b);
    EXPECT_EQ(b.GetRenderObjectIndex(), 2);
    EXPECT_TRUE(shaders->FindShaderObject(2)->m_flags.IsInUse());

    // A posted discard frees the slot only when the commands run; an own
    // slot still in use makes the resource take the last free one.
    shaders->DiscardShader(1);
    EXPECT_TRUE(shaders->FindShaderObject(1)->m_flags.IsInUse());
    shaders->ProcessPostDrawCmds();
    EXPECT_FALSE(shaders->FindShaderObject(1)->m_flags.IsInUse());
    shaders->GetNewShaderObject(c);
    EXPECT_EQ(c.GetRenderObjectIndex(), 1);

    // A resource without a slot always appends.
    CShaderRes d(Path("d"));
    shaders->DiscardShaderInstant(3);
    shaders->GetNewShaderObject(d);
    EXPECT_EQ(d.GetRenderObjectIndex(), 4);
    EXPECT_EQ(shaders->FindShaderObject(0), nullptr);
    EXPECT_EQ(shaders->FindShaderObject(9), nullptr);
}
} // namespace
