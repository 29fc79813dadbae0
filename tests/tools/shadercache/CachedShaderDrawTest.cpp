// The sample "colour" shader on its whole road: assembled and cached as the
// shadercache command does it, looked up in the engine's cache, split into reflection
// and program as the shader resource splits it, built by CShaderOpenGL and
// drawn through the driver into a render target, with its colour constant
// at the offset its reflection names. The pixels read back hold the colour.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderOpenGL.h"
#include "engine/resource/ShaderParams.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tools/shaderasm/ShaderText.h"
#include "tools/shadercache/ShaderFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// UtilVertex's layout: position, colour, texture coordinate.
struct SUtilVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SUtilVertex) == 24);

// One stage's block, split as the shader resource splits it.
struct SSplitBlock
{
    const unsigned char* reflection = nullptr;
    uint32_t reflectionSize = 0;
    const unsigned char* program = nullptr;
    uint32_t programSize = 0;
};

SSplitBlock Split(const unsigned char* data, uint32_t size)
{
    SSplitBlock out;
    std::memcpy(&out.reflectionSize, data, 4);
    out.reflection = data + 4;
    out.program = data + 4 + out.reflectionSize;
    out.programSize = size - 4 - out.reflectionSize;
    return out;
}

uint32_t ReadU32(const unsigned char* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

TEST(CachedShaderDraw, ColourProgramFillsTheTarget)
{
    REQUIRE_GL_DEVICE();
    // The cache is filled as the command fills it, in this process: a child
    // process started beside the driver's threads upsets the leak checker.
    std::ifstream file(std::string(SAMPLE_SHADERS) + "/colour.shader");
    std::stringstream text;
    text << file.rdbuf();
    shadercache::SShaderFile shaderFile;
    std::string error;
    ASSERT_TRUE(shadercache::ReadShaderFile(text.str(), shaderFile, error)) << error;
    shaderasm::Bytes vertexBlock, pixelBlock;
    ASSERT_TRUE(
        shadercache::MakeCacheBlock(shaderFile.vertex, SHADER_TYPE_VERTEX, GLookupStringTable, vertexBlock, error));
    ASSERT_TRUE(
        shadercache::MakeCacheBlock(shaderFile.pixel, SHADER_TYPE_PIXEL, GLookupStringTable, pixelBlock, error));
    shadercache::StoreCacheBlocks(shaderFile.path, vertexBlock, pixelBlock, GShaderCache);
    CPath path;
    path.Set(shaderFile.path.c_str());
    CShaderBytecode cached;
    ASSERT_TRUE(GShaderCache.LoadShader(path, cached));

    const SSplitBlock vertex = Split(cached.m_vertexData, cached.m_vertexSize);
    const SSplitBlock pixel = Split(cached.m_pixelData, cached.m_pixelSize);
    // The pixel reflection: block size, one constant (fColoring) and its offset.
    const uint32_t blockSize = ReadU32(pixel.reflection);
    ASSERT_EQ(ReadU32(pixel.reflection + 4), 1u);
    ASSERT_EQ(pixel.reflection[8], static_cast<uint8_t>(SP_fColoring));
    uint16_t offset = 0;
    std::memcpy(&offset, pixel.reflection + 9, 2);
    ASSERT_LE(offset + 16u, blockSize);

    CShaderBytecode program;
    program.m_vertexData = vertex.program;
    program.m_vertexSize = vertex.programSize;
    program.m_pixelData = pixel.program;
    program.m_pixelSize = pixel.programSize;
    CShaderOpenGL shader;
    shader.Create(program);
    ASSERT_NE(shader.GetProgram(), nullptr);

    constexpr unsigned Size = 8;
    CRenderTargetOpenGL target;
    target.Create(Size, Size, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    const SUtilVertex quad[6] = {{-1, -1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 1},
                                 {-1, -1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1},  {-1, 1, 0, 0, 0, 1}};
    CVertexBufferOpenGL vertices;
    vertices.Create(quad, sizeof(quad), VF_UTIL, sizeof(SUtilVertex), false);

    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<unsigned char> constants(blockSize, 0);
    std::memcpy(constants.data() + offset, colour, sizeof(colour));
    ESamplerState samplerStates[CShaderOpenGL::TextureUnitCount];
    for (unsigned unit = 0; unit < CShaderOpenGL::TextureUnitCount; ++unit)
        samplerStates[unit] = static_cast<ESamplerState>(shader.GetSamplerStates()[unit]);

    std::vector<unsigned char> pixels(Size * Size * 4, 0);
    {
        CGLContextGrab grab;
        GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(DSS_3); // no depth test
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetShaderInternal(shader.GetProgram(), samplerStates, CShaderOpenGL::TextureUnitCount);
        GGFXDriver.SetConstantBuffer(CB_OBJECT, constants.data(), blockSize);
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
        GGFXDriver.SetVertexBuffers(vertices, nullptr);
        GGFXDriver.Draw(6, 0);
        unsigned char* out = pixels.data();
        target.CopyToCPU(out, static_cast<int>(pixels.size()));
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
    }
    const unsigned char expected[4] = {64, 128, 191, 255};
    for (unsigned i = 0; i < Size * Size; ++i)
        for (unsigned c = 0; c < 4; ++c)
            ASSERT_NEAR(pixels[4 * i + c], expected[c], 1) << "pixel " << i << " channel " << c;

    vertices.Destroy();
    target.Destroy();
    shader.Destroy();
}

// Programs of the assembly text, translated and drawn as a quad into an
// 8 x 8 RGBA8 target; the colour of its first pixel.
std::vector<unsigned char> DrawAssembled(const std::string& pixelText)
{
    const std::string vertexText = "vs_4_0\ndcl_input v0.xyz, POSITION0\ndcl_output o0.xyzw, SV_Position\n"
                                   "mov o0.xyz, v0.xyzx\nmov o0.w, l(1.0)\nret\n";
    shaderasm::AssembledShader vertex, pixel;
    std::string error;
    EXPECT_TRUE(shaderasm::AssembleShaderText(vertexText, vertex, error)) << error;
    EXPECT_TRUE(shaderasm::AssembleShaderText(pixelText, pixel, error)) << error;
    CShaderBytecode program;
    program.m_vertexData = vertex.container.data();
    program.m_vertexSize = static_cast<uint32_t>(vertex.container.size());
    program.m_pixelData = pixel.container.data();
    program.m_pixelSize = static_cast<uint32_t>(pixel.container.size());
    CShaderOpenGL shader;
    shader.Create(program);
    EXPECT_NE(shader.GetProgram(), nullptr) << pixelText;
    if (!shader.GetProgram())
        return {};

    constexpr unsigned Size = 8;
    CRenderTargetOpenGL target;
    target.Create(Size, Size, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    const SUtilVertex quad[6] = {{-1, -1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 1},
                                 {-1, -1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1},  {-1, 1, 0, 0, 0, 1}};
    CVertexBufferOpenGL vertices;
    vertices.Create(quad, sizeof(quad), VF_UTIL, sizeof(SUtilVertex), false);
    std::vector<unsigned char> pixels(Size * Size * 4, 0);
    {
        CGLContextGrab grab;
        GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(DSS_3);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetShaderInternal(shader.GetProgram(), nullptr, 0);
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
        GGFXDriver.SetVertexBuffers(vertices, nullptr);
        GGFXDriver.Draw(6, 0);
        unsigned char* out = pixels.data();
        target.CopyToCPU(out, static_cast<int>(pixels.size()));
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
    }
    vertices.Destroy();
    target.Destroy();
    shader.Destroy();
    pixels.resize(4);
    return pixels;
}

// The arithmetic the light and compose shaders lean on, each instruction
// assembled, translated and run by the device: rsq, div, the comparisons lt
// and ge (true and false) and movc choosing by their masks.
TEST(CachedShaderDraw, AssembledArithmeticRunsOnTheDevice)
{
    REQUIRE_GL_DEVICE();
    const std::string head = "ps_4_0\ndcl_input v0.xyzw, SV_Position\ndcl_output o0.xyzw, SV_Target0\ndcl_temps 2\n"
                             "mov r0, l(0.25, 0.5, 4.0, 1.0)\n";
    const struct
    {
        const char* what;
        std::string body;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"rsq of 4 and of 1",
         "rsq r1.x, r0.z\nrsq r1.y, r0.w\nmov o0, l(0, 0, 0, 1)\nmov o0.xy, r1.xyxx\n",
         {128, 255, 0, 255}},
        {"div by a register and by an immediate",
         "div r1.x, r0.x, r0.y\ndiv r1.y, r0.w, l(4.0)\n"
         "mov o0, l(0, 0, 0, 1)\nmov o0.xy, r1.xyxx\n",
         {128, 64, 0, 255}},
        {"lt true and false, picked by movc",
         "lt r1.x, r0.x, l(0.5)\nlt r1.y, r0.y, r0.x\nmovc o0.x, r1.xxxx, l(1.0), l(0.0)\n"
         "movc o0.y, r1.yyyy, l(1.0), l(0.0)\nmov o0.zw, l(0, 0, 0.5, 1)\n",
         {255, 0, 128, 255}},
        {"ge true (equal) and false, picked by movc per component",
         "ge r1.x, r0.y, l(0.5)\nge r1.y, r0.x, r0.y\nmov r1.zw, r1.xxxy\n"
         "movc o0, r1.xyzw, l(0.75, 0.75, 0.75, 0.75), l(0.25, 0.25, 0.25, 0.25)\n",
         {191, 64, 191, 64}},
    };
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> pixel = DrawAssembled(head + c.body + "ret\n");
        ASSERT_EQ(pixel.size(), 4u) << c.what;
        for (unsigned channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], c.expected[channel], 1) << c.what << ", channel " << channel;
    }
}
} // namespace
