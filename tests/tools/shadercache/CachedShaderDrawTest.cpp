// The sample "colour" shader on its whole road: assembled and cached as the
// shadercache command does it, looked up in the engine's cache, split into reflection
// and program as the shader resource splits it, built by CShaderOpenGL and
// drawn through the driver into a render target, with its colour constant
// at the offset its reflection names. The pixels read back hold the colour.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderOpenGL.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/VertexFormats.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tools/shaderasm/ShaderText.h"
#include "tools/shadercache/ShaderFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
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

// Targets made after these may take a destroyed one's address: the driver
// must not keep framebuffers of the old ones.
void ForgetTargets()
{
    CGLContextGrab grab;
    GGFXDriver.ClearFramebufferCache();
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
        GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
    }
    const unsigned char expected[4] = {64, 128, 191, 255};
    for (unsigned i = 0; i < Size * Size; ++i)
        for (unsigned c = 0; c < 4; ++c)
            ASSERT_NEAR(pixels[4 * i + c], expected[c], 1) << "pixel " << i << " channel " << c;

    vertices.Destroy();
    target.Destroy();
    shader.Destroy();
    ForgetTargets();
}

// Programs of the assembly text, translated and drawn as a quad into an
// 8 x 8 RGBA8 target with the program's sampler states; bind sets its
// textures. With a depth target the quad is drawn with the depth test
// passing and depth written. The colour of its first pixel.
std::vector<unsigned char> DrawAssembled(const std::string& pixelText, const std::function<void()>& bind = {},
                                         CRenderTargetOpenGL* depth = nullptr)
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
        GGFXDriver.SetTargets(&target, nullptr, depth, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(depth ? DSS_2 : DSS_3);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        ESamplerState samplerStates[CShaderOpenGL::TextureUnitCount];
        for (unsigned unit = 0; unit < CShaderOpenGL::TextureUnitCount; ++unit)
            samplerStates[unit] = static_cast<ESamplerState>(shader.GetSamplerStates()[unit]);
        GGFXDriver.SetShaderInternal(shader.GetProgram(), samplerStates, CShaderOpenGL::TextureUnitCount);
        if (bind)
            bind();
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
        GGFXDriver.SetVertexBuffers(vertices, nullptr);
        GGFXDriver.Draw(6, 0);
        unsigned char* out = pixels.data();
        target.CopyToCPU(out, static_cast<int>(pixels.size()));
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
        // The driver keeps the program it bound; the next test's program may
        // be made at the same address and must not look bound already.
        GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
    }
    vertices.Destroy();
    target.Destroy();
    shader.Destroy();
    ForgetTargets();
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

// A pixel shader's depth output replaces the rasterised depth (the quad
// lies at 0.5) in the depth target: a number, and a ramp across x from the
// pixel position read as a whole register.
TEST(CachedShaderDraw, DepthOutputLandsInTheDepthTarget)
{
    REQUIRE_GL_DEVICE();
    constexpr unsigned Size = 8;
    const std::string head = "ps_4_0\ndcl_input v0.xyzw, SV_Position\ndcl_output o0.xyzw, SV_Target0\n"
                             "dcl_output oDepth\ndcl_temps 1\nmov o0, l(1, 1, 1, 1)\n";
    const struct
    {
        const char* what;
        std::string body;
        std::function<float(unsigned x, unsigned y)> expected;
    } cases[] = {
        {"a number", "mov oDepth.x, l(0.75)\n", [](unsigned, unsigned) { return 0.75f; }},
        {"a ramp", "mul r0, v0.xyxx, l(0.125, 0, 0, 0)\nmov oDepth, r0\n",
         [](unsigned x, unsigned) { return (x + 0.5f) / Size; }},
    };
    for (const auto& c : cases)
    {
        CRenderTargetOpenGL depth;
        depth.Create(Size, Size, GPU_FORMAT_D32_FLOAT, 1, 1);
        {
            CGLContextGrab grab;
            GGFXDriver.SetTargets(nullptr, nullptr, &depth, false);
            GGFXDriver.SetViewport(0, 0, Size, Size);
            GGFXDriver.ClearTargets(2, Vec4(0, 0, 0, 0), 1.0f, 0);
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        }
        EXPECT_EQ(DrawAssembled(head + c.body + "ret\n", {}, &depth).size(), 4u) << c.what;
        std::vector<float> values(Size * Size, -1.0f);
        {
            CGLContextGrab grab;
            GGFXDriver.SetTargets(nullptr, nullptr, &depth, false);
            glReadPixels(0, 0, Size, Size, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        }
        for (unsigned y = 0; y < Size; ++y)
            for (unsigned x = 0; x < Size; ++x)
                EXPECT_NEAR(values[y * Size + x], c.expected(x, y), 1e-6f) << c.what << " at " << x << ", " << y;
        depth.Destroy();
        ForgetTargets();
    }
}

// The shadow map's depth compare and a cube map read by a direction, run by
// the device: a depth target cleared to 0.5 is compared through the shadow
// sampler (pass where the reference is less), and a cube of six colours
// answers each axis with its face.
TEST(CachedShaderDraw, DepthCompareAndCubeSampleRunOnTheDevice)
{
    REQUIRE_GL_DEVICE();
    constexpr unsigned Size = 4;
    CRenderTargetOpenGL depth;
    depth.Create(Size, Size, GPU_FORMAT_D32_FLOAT, 1, 1);
    GLTexture* cube = nullptr;
    const uint32_t faces[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu, 0xFFFFFF00u, 0xFFFF00FFu};
    {
        CGLContextGrab grab;
        GGFXDriver.SetTargets(nullptr, nullptr, &depth, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.ClearTargets(2, Vec4(0, 0, 0, 0), 0.5f, 0);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        cube = GLCreateBlankTexture();
        *cube = GLTexture{cube->m_name, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_TEXTURE_CUBE_MAP, 0};
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube->m_name);
        for (unsigned face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         &faces[face]);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    const std::string head = "ps_4_0\ndcl_output o0.xyzw, SV_Target0\ndcl_temps 2\n"
                             "dcl_sampler s0, PointClampSmp\ndcl_sampler s1, ShadowMapSmp, mode_comparison\n"
                             "dcl_resource_texture2d t0, ShadowMapTex\ndcl_resource_texturecube t1, AmbientCubeTex\n";
    const auto bind = [&]()
    {
        GGFXDriver.SetPSTexture(0, depth.GetTexture());
        GGFXDriver.SetPSTexture(1, cube);
    };
    const struct
    {
        const char* what;
        std::string body;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"a reference in front of the depth passes, one behind fails",
         "sample_c_lz r0.x, l(0.5, 0.5, 0, 0), t0, s1, l(0.25)\nmov r1, l(0.5, 0.5, 0, 0.75)\n"
         "sample_c_lz r0.y, r1.xyxx, t0, s1, r1.w\nmov o0, l(0, 0, 0, 1)\nmov o0.xy, r0.xyxx\n",
         {255, 0, 0, 255}},
        {"+x", "sample o0, l(1, 0.1, 0.2, 0), t1, s0\n", {255, 0, 0, 255}},
        {"-x", "sample o0, l(-1, 0.1, 0.2, 0), t1, s0\n", {0, 255, 0, 255}},
        {"+y", "sample o0, l(0.1, 1, -0.2, 0), t1, s0\n", {0, 0, 255, 255}},
        {"-y", "sample o0, l(0.1, -1, 0.2, 0), t1, s0\n", {255, 255, 0, 255}},
        {"+z", "sample o0, l(0.1, 0.2, 1, 0), t1, s0\n", {0, 255, 255, 255}},
        {"-z", "sample o0, l(0.1, 0.2, -1, 0), t1, s0\n", {255, 0, 255, 255}},
    };
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> pixel = DrawAssembled(head + c.body + "ret\n", bind);
        ASSERT_EQ(pixel.size(), 4u) << c.what;
        for (unsigned channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], c.expected[channel], 1) << c.what << ", channel " << channel;
    }
    {
        CGLContextGrab grab;
        GGFXDriver.UnbindPSTexture(0);
        GGFXDriver.UnbindPSTexture(1);
        GLDeleteTexture(cube);
    }
    depth.Destroy();
    ForgetTargets();
}

// The sample local lights over a flat G-buffer: a wall facing the camera at
// view depth 5 (depth target of one value, normals encoded 0.5 n + 0.5) and
// lights above the view axis, 1 in front of the wall, range 3. The volume
// matrix is the identity, so the quad covers the target; every pixel must
// hold colour x attenuation x N.L of the wall point it shows, rebuilt from
// the global constants' position decoding rows, and the far plane nothing.
// The clip box is 0.5 wide along view x with hard edges; the spot looks at
// the wall with cones of 30 and 45 degrees; the tube lies along view x,
// 1.5 to either side.
TEST(CachedShaderDraw, LocalLightsLightTheSurfaceTheyReach)
{
    REQUIRE_GL_DEVICE();
    std::ifstream file(std::string(SAMPLE_SHADERS) + "/deferredLight.shader");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<shadercache::SShaderFile> variants;
    std::string error;
    ASSERT_TRUE(shadercache::ReadShaderVariants(text.str(), variants, error)) << error;

    // Projection (row vectors, view looks down -z, depth 0..1) and its
    // inverse's entries as the global constants carry them.
    constexpr unsigned Size = 16;
    const float a = 1.0f, b = 1.0f, n = 0.5f, f = 50.0f, q = f / (n - f);
    const float wallZ = -5.0f;
    const float wallDepth = (wallZ * q + n * q) / -wallZ;
    float global[152] = {};
    const float inv00 = 1.0f / a, inv11 = 1.0f / b, inv23 = 1.0f / (n * q), inv33 = 1.0f / n;
    const float rows[3][4] = {{1.0f / Size, 1.0f / Size, -2.0f * inv00 / Size, 2.0f * inv11 / Size},
                              {0.0f, 0.0f, inv00, -inv11},
                              {-inv23, 0.0f, -inv33, 0.0f}};
    std::memcpy(global + 16 * 4, rows, sizeof(rows));

    using SRow = std::array<float, 4>;
    const SRow identity[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const SRow colour = {1, 0.5f, 0.25f, 0}, none = {0, 0, 0, 0}, position = {0, 2.0f, -4.0f, 0};
    // The shape row that leaves the quad's y as it is (y x 1 + w x 0).
    const SRow keepY = {1, 0, 0, 0};
    const float cosOuter = std::cos(0.785398f), cosInner = std::cos(0.523599f);
    const float cone = 1.0f / (cosOuter - cosInner);
    const SRow spotAttenuation = {-1.0f / 3.0f, -cone, 1.0f, cone * cosOuter};
    // Light-to-surface factor of the light at l (view space) for the wall
    // point p: attenuation x N.L.
    const auto lit = [](float lx, float ly, float lz, float px, float py, float pz, float* toLight)
    {
        const float dx = lx - px, dy = ly - py, dz = lz - pz;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        toLight[0] = dx / distance;
        toLight[1] = dy / distance;
        toLight[2] = dz / distance;
        return std::clamp(1.0f - distance / 3.0f, 0.0f, 1.0f) * std::max(toLight[2], 0.0f);
    };
    const struct
    {
        std::string path;
        std::vector<SRow> block; // after the volume matrix
        std::function<float(float, float)> factor;
    } cases[] = {
        {"deferredLight//POINT",
         {colour, none, position, {-1.0f / 3.0f, 1.0f, 0, 0}},
         [&](float px, float py)
         {
             float l[3];
             return lit(0, 2, -4, px, py, wallZ, l);
         }},
        // Clip box: centre, (-g, size x g, size y g, size z g), its y, z and x axes.
        {"deferredLight//POINT//CLIPBOX",
         {colour,
          none,
          position,
          {-1.0f / 3.0f, 1.0f, 0, 0},
          {0, 2.0f, -5.0f, 0},
          {-100.0f, 50.0f, 1000.0f, 1000.0f},
          {0, 1, 0, 0},
          {0, 0, 1, 0},
          {1, 0, 0, 0}},
         [&](float px, float py)
         {
             float l[3];
             return lit(0, 2, -4, px, py, wallZ, l) * std::clamp((0.5f - std::fabs(px)) * 100.0f, 0.0f, 1.0f);
         }},
        // Spot: shape, colour, subtype colour, axis, position, attenuation.
        {"deferredLight//SPOTLIGHT",
         {keepY, colour, none, {0, 0, -1, 0}, position, spotAttenuation},
         [&](float px, float py)
         {
             float l[3];
             const float k = lit(0, 2, -4, px, py, wallZ, l);
             return k * std::clamp((l[2] - cosOuter) / (cosInner - cosOuter), 0.0f, 1.0f);
         }},
        // Tube: shape, colour, subtype colour, position, (axis, half length),
        // attenuation; lit from the segment's point nearest to the surface.
        {"deferredLight//TUBE",
         {keepY, colour, none, position, {1, 0, 0, 1.5f}, {-1.0f / 3.0f, 1.0f, 0, 0}},
         [&](float px, float py)
         {
             float l[3];
             return lit(std::clamp(px, -1.5f, 1.5f), 2, -4, px, py, wallZ, l);
         }},
    };

    CRenderTargetOpenGL depth, normals, lighting;
    depth.Create(Size, Size, GPU_FORMAT_R32_FLOAT, 1, 1);
    normals.Create(Size, Size, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    lighting.Create(Size, Size, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    const SUtilVertex quad[6] = {{-1, -1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 1},
                                 {-1, -1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1},  {-1, 1, 0, 0, 0, 1}};
    CVertexBufferOpenGL vertices;
    vertices.Create(quad, sizeof(quad), VF_UTIL, sizeof(SUtilVertex), false);

    const auto draw = [&](const CShaderOpenGL& shader, const std::vector<SRow>& block, float depthValue)
    {
        ESamplerState samplerStates[CShaderOpenGL::TextureUnitCount];
        for (unsigned unit = 0; unit < CShaderOpenGL::TextureUnitCount; ++unit)
            samplerStates[unit] = static_cast<ESamplerState>(shader.GetSamplerStates()[unit]);
        std::vector<unsigned char> pixels(Size * Size * 4, 0);
        CGLContextGrab grab;
        GGFXDriver.SetTargets(&depth, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.ClearTargets(1, Vec4(depthValue, 0, 0, 0), 1.0f, 0);
        GGFXDriver.SetTargets(&normals, nullptr, nullptr, false);
        GGFXDriver.ClearTargets(1, Vec4(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
        GGFXDriver.SetTargets(&lighting, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 0), 1.0f, 0);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(DSS_3);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetShaderInternal(shader.GetProgram(), samplerStates, CShaderOpenGL::TextureUnitCount);
        GGFXDriver.SetPSTexture(12, normals.GetTexture());
        GGFXDriver.SetPSTexture(15, depth.GetTexture());
        GGFXDriver.SetConstantBuffer(CB_GLOBAL, global, sizeof(global));
        GGFXDriver.SetConstantBuffer(CB_OBJECT, block.data(), static_cast<unsigned>(block.size() * sizeof(SRow)));
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
        GGFXDriver.SetVertexBuffers(vertices, nullptr);
        GGFXDriver.Draw(6, 0);
        unsigned char* out = pixels.data();
        lighting.CopyToCPU(out, static_cast<int>(pixels.size()));
        GGFXDriver.UnbindPSTexture(12);
        GGFXDriver.UnbindPSTexture(15);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
        GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
        return pixels;
    };

    for (const auto& c : cases)
    {
        const auto variant = std::find_if(variants.begin(), variants.end(),
                                          [&](const shadercache::SShaderFile& v) { return v.path == c.path; });
        ASSERT_NE(variant, variants.end()) << c.path;
        CShaderBytecode program;
        program.m_vertexData = variant->vertex.container.data();
        program.m_vertexSize = static_cast<uint32_t>(variant->vertex.container.size());
        program.m_pixelData = variant->pixel.container.data();
        program.m_pixelSize = static_cast<uint32_t>(variant->pixel.container.size());
        CShaderOpenGL shader;
        shader.Create(program);
        ASSERT_NE(shader.GetProgram(), nullptr) << c.path;
        std::vector<SRow> block(identity, identity + 4);
        block.insert(block.end(), c.block.begin(), c.block.end());

        const std::vector<unsigned char> pixels = draw(shader, block, wallDepth);
        unsigned litPixels = 0;
        for (unsigned row = 0; row < Size; ++row) // row 0 is the top of the picture, as everything is drawn
            for (unsigned column = 0; column < Size; ++column)
            {
                // The wall point this pixel shows, straight from the projection.
                const float ndcX = 2.0f * (column + 0.5f) / Size - 1.0f, ndcY = 1.0f - 2.0f * (row + 0.5f) / Size;
                const float k = c.factor(-wallZ * ndcX / a, -wallZ * ndcY / b);
                const float expected[3] = {k, 0.5f * k, 0.25f * k};
                litPixels += k > 0.0f ? 1 : 0;
                for (unsigned channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(pixels[4 * (row * Size + column) + channel], expected[channel] * 255.0f, 2.0f)
                        << c.path << ", pixel " << column << ", " << row << " channel " << channel;
            }
        EXPECT_GT(litPixels, 2u) << c.path;
        EXPECT_LT(litPixels, Size * Size / 2) << c.path;

        // The far plane holds no surface.
        const std::vector<unsigned char> empty = draw(shader, block, 1.0f);
        EXPECT_EQ(std::count(empty.begin(), empty.end(), 0), static_cast<long>(empty.size())) << c.path;
        shader.Destroy();
    }

    vertices.Destroy();
    lighting.Destroy();
    normals.Destroy();
    depth.Destroy();
    ForgetTargets();
}

// The variants of one sample shader text.
std::vector<shadercache::SShaderFile> SampleVariants(const char* name)
{
    std::ifstream file(std::string(SAMPLE_SHADERS) + "/" + name + ".shader");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<shadercache::SShaderFile> variants;
    std::string error;
    EXPECT_TRUE(shadercache::ReadShaderVariants(text.str(), variants, error)) << error;
    return variants;
}

// A quad of mesh vertices covering the target at depth 0.5, with the stored
// normal (1, 0, 0).
constexpr unsigned QuadSize = 8;

class CMeshQuad
{
public:
    CMeshQuad()
    {
        // Mesh vertices: position, tangent, colour, normal (RGB10 A2), two
        // half-float texture coordinates.
        const uint32_t normalX = 1023u | 512u << 10 | 512u << 20;
        MeshVertex quad[6] = {};
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (unsigned i = 0; i < 6; ++i)
        {
            quad[i].m_position[0] = corners[i][0];
            quad[i].m_position[1] = corners[i][1];
            quad[i].m_position[2] = 0.5f;
            quad[i].m_normal = normalX;
        }
        m_vertices.Create(quad, sizeof(quad), VF_MESH, sizeof(MeshVertex), false);
    }
    ~CMeshQuad() { m_vertices.Destroy(); }

    // Draws the quad with the path's variant into the output, with the
    // textures in their pixel slots and the global and object constants;
    // the output's pixels, or none when the variant is missing.
    std::vector<unsigned char> Draw(const std::vector<shadercache::SShaderFile>& variants, const char* path,
                                    CRenderTargetOpenGL& output, const Vec4& clear, EBlendState blend,
                                    const std::vector<std::pair<unsigned, CRenderTargetOpenGL*>>& textures,
                                    const float (&global)[152], const float (&object)[4][4])
    {
        const auto variant = std::find_if(variants.begin(), variants.end(),
                                          [&](const shadercache::SShaderFile& f) { return f.path == path; });
        if (variant == variants.end())
            return {};
        CShaderBytecode program;
        program.m_vertexData = variant->vertex.container.data();
        program.m_vertexSize = static_cast<uint32_t>(variant->vertex.container.size());
        program.m_pixelData = variant->pixel.container.data();
        program.m_pixelSize = static_cast<uint32_t>(variant->pixel.container.size());
        CShaderOpenGL shader;
        shader.Create(program);
        if (!shader.GetProgram())
            return {};
        ESamplerState samplerStates[CShaderOpenGL::TextureUnitCount];
        for (unsigned unit = 0; unit < CShaderOpenGL::TextureUnitCount; ++unit)
            samplerStates[unit] = static_cast<ESamplerState>(shader.GetSamplerStates()[unit]);

        std::vector<unsigned char> pixels(QuadSize * QuadSize * 4, 0);
        {
            CGLContextGrab grab;
            GGFXDriver.SetTargets(&output, nullptr, nullptr, false);
            GGFXDriver.SetViewport(0, 0, QuadSize, QuadSize);
            GGFXDriver.ClearTargets(1, clear, 1.0f, 0);
            GGFXDriver.SetBlendState(blend);
            GGFXDriver.SetDepthStencilState(DSS_3);
            GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
            GGFXDriver.SetShaderInternal(shader.GetProgram(), samplerStates, CShaderOpenGL::TextureUnitCount);
            for (const auto& [slot, texture] : textures)
                GGFXDriver.SetPSTexture(slot, texture->GetTexture());
            GGFXDriver.SetConstantBuffer(CB_GLOBAL, global, sizeof(global));
            GGFXDriver.SetConstantBuffer(CB_OBJECT, object, sizeof(object));
            GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
            GGFXDriver.SetVertexBuffers(m_vertices, nullptr);
            GGFXDriver.Draw(6, 0);
            unsigned char* out = pixels.data();
            output.CopyToCPU(out, static_cast<int>(pixels.size()));
            for (const auto& texture : textures)
                GGFXDriver.UnbindPSTexture(texture.first);
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            GGFXDriver.InvalidateVertexArrayObject();
            GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
        }
        shader.Destroy();
        return pixels;
    }

private:
    CVertexBufferOpenGL m_vertices;
};

// Fills each target with its colour.
void Fill(const std::vector<std::pair<CRenderTargetOpenGL*, Vec4>>& fills)
{
    CGLContextGrab grab;
    GGFXDriver.SetViewport(0, 0, QuadSize, QuadSize);
    for (const auto& [target, colour] : fills)
    {
        GGFXDriver.SetTargets(target, nullptr, nullptr, false);
        GGFXDriver.ClearTargets(1, colour, 1.0f, 0);
    }
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
}

void ExpectEveryPixel(const std::vector<unsigned char>& pixels, const unsigned char (&expected)[4], const char* path)
{
    ASSERT_EQ(pixels.size(), size_t(QuadSize) * QuadSize * 4) << path << " did not draw";
    for (unsigned i = 0; i < QuadSize * QuadSize; ++i)
        for (unsigned channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(pixels[4 * i + channel], expected[channel], 2)
                << path << ", pixel " << i << ", channel " << channel;
}

// Global constants: ViewProj the identity (stored transposed), the view's
// rotation rows at 8-10, one output pixel at row 16.
void BaseGlobals(float (&global)[152])
{
    std::fill(std::begin(global), std::end(global), 0.0f);
    for (unsigned i = 0; i < 4; ++i)
        global[4 * i + i] = 1.0f;
    const float view[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(global + 8 * 4, view, sizeof(view));
    global[16 * 4] = global[16 * 4 + 1] = 1.0f / QuadSize;
}

// ObjectToWorld: a quarter turn about z (x to y, so the stored normal faces
// the world's +y); fEmissiveMultiplier (1, 2, 0).
const float QuarterTurnObject[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {1.0f, 2.0f, 0.0f, 0}};

// The sample opaque family's programs on a quad of mesh vertices. The
// object's matrix turns its stored normal (1, 0, 0) to the world's +y and the
// view turns that to +x, which the normal pass writes as (1, 0.5, 0.5). The
// compose pass multiplies the diffuse texture (slot 0) by the light at the
// pixel (slot 13) and by the visibility in the occlusion target's first
// channel (slot 10; the others are 0 here), and adds the emissive texture
// (slot 1) times fEmissiveMultiplier; NO_LIGHTING leaves light and
// occlusion out.
TEST(CachedShaderDraw, OpaqueProgramsWriteNormalsAndComposeTheLight)
{
    REQUIRE_GL_DEVICE();
    const std::vector<shadercache::SShaderFile> variants = SampleVariants("opaque");
    float global[152];
    BaseGlobals(global);

    CRenderTargetOpenGL diffuse, emissive, light, occlusion, output;
    for (CRenderTargetOpenGL* target : {&diffuse, &emissive, &light, &occlusion, &output})
        target->Create(QuadSize, QuadSize, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    Fill({{&diffuse, Vec4(0.5f, 0.5f, 0.5f, 1.0f)},
          {&emissive, Vec4(0.2f, 0.2f, 0.2f, 1.0f)},
          {&light, Vec4(1.0f, 0.5f, 0.0f, 0.0f)},
          {&occlusion, Vec4(0.5f, 0.0f, 0.0f, 0.0f)}});

    const struct
    {
        const char* path;
        unsigned char expected[4];
    } cases[] = {
        {"opaque//ONLY_NORMALS", {255, 128, 128, 255}},
        {"opaque//ONLY_NORMALS//NO_LIGHTING", {255, 128, 128, 255}},
        {"opaque", {115, 134, 0, 255}},
        {"opaque//NO_LIGHTING", {179, 230, 128, 255}},
    };
    {
        CMeshQuad quad;
        for (const auto& c : cases)
            ExpectEveryPixel(quad.Draw(variants, c.path, output, Vec4(0, 0, 0, 0), BS_OPAQUE,
                                       {{0, &diffuse}, {1, &emissive}, {10, &occlusion}, {13, &light}}, global,
                                       QuarterTurnObject),
                             c.expected, c.path);
    }
    for (CRenderTargetOpenGL* target : {&diffuse, &emissive, &light, &occlusion, &output})
        target->Destroy();
    ForgetTargets();
}

// The outline program writes the outlined mesh into its group's channel of
// the mask (blend state "max into green" for group 2; the clear keeps the
// others): 1 where the scene's depth (slot 15) lies behind the mesh, the
// occluded multiplier where it lies in front by more than the separation.
// Depths are made linear by 1 / (d x -0.9 + 1): 1 m at 0, 10 m at 1, the
// mesh (at depth 0.5) between them.
TEST(CachedShaderDraw, OutlineProgramMarksTheMeshInItsGroupDimmedWhereOccluded)
{
    REQUIRE_GL_DEVICE();
    const std::vector<shadercache::SShaderFile> variants = SampleVariants("outline");
    float global[152];
    BaseGlobals(global);
    global[18 * 4 + 0] = -0.9f;
    global[18 * 4 + 2] = 1.0f;
    global[37 * 4 + 1] = 0.5f; // occluded multiplier
    global[37 * 4 + 2] = 0.1f; // separation

    CRenderTargetOpenGL depth, mask;
    for (CRenderTargetOpenGL* target : {&depth, &mask})
        target->Create(QuadSize, QuadSize, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    const struct
    {
        const char* path;
        float sceneDepth;
        unsigned char expected[4];
    } cases[] = {
        {"outline", 1.0f, {0, 255, 0, 255}},
        {"outline", 0.0f, {0, 128, 0, 255}},
        {"outline//DISSOLVE", 1.0f, {0, 255, 0, 255}},
    };
    {
        CMeshQuad quad;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.sceneDepth);
            Fill({{&depth, Vec4(c.sceneDepth, c.sceneDepth, c.sceneDepth, 1.0f)}});
            ExpectEveryPixel(quad.Draw(variants, c.path, mask, Vec4(0, 0, 0, 1), BS_MAX_G, {{15, &depth}}, global,
                                       QuarterTurnObject),
                             c.expected, c.path);
        }
    }
    for (CRenderTargetOpenGL* target : {&depth, &mask})
        target->Destroy();
    ForgetTargets();
}

// The mirror program draws the mesh into the mirror's target lit without
// light targets: the diffuse texture times the ambient colour plus the sun
// by N.L, plus the emissive texture times fEmissiveMultiplier. The mesh's
// normal faces the world's +y; the sun lies straight along it or behind it.
TEST(CachedShaderDraw, MirrorProgramLightsTheMeshByTheAmbientAndTheSun)
{
    REQUIRE_GL_DEVICE();
    const std::vector<shadercache::SShaderFile> variants = SampleVariants("mirrorMesh");
    CRenderTargetOpenGL diffuse, emissive, mirror;
    for (CRenderTargetOpenGL* target : {&diffuse, &emissive, &mirror})
        target->Create(QuadSize, QuadSize, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    Fill({{&diffuse, Vec4(0.5f, 0.5f, 0.5f, 1.0f)}, {&emissive, Vec4(0.2f, 0.2f, 0.2f, 1.0f)}});

    const struct
    {
        const char* path;
        float sunY;
        unsigned char expected[4];
    } cases[] = {
        {"mirrorMesh", 1.0f, {179, 198, 64, 255}},
        {"mirrorMesh", -1.0f, {115, 134, 0, 255}},
        {"mirrorMesh//DISSOLVE", 1.0f, {179, 198, 64, 255}},
    };
    {
        CMeshQuad quad;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.sunY);
            float global[152];
            BaseGlobals(global);
            const float ambient[3] = {0.5f, 0.25f, 0.0f}, sun[3] = {0.5f, 0.5f, 0.5f};
            std::memcpy(global + 27 * 4, ambient, sizeof(ambient));
            std::memcpy(global + 28 * 4, sun, sizeof(sun));
            global[30 * 4 + 1] = c.sunY;
            // The mirror target's clear grey must not show through.
            ExpectEveryPixel(quad.Draw(variants, c.path, mirror, Vec4(0.3f, 0.3f, 0.3f, 1.0f), BS_OPAQUE,
                                       {{0, &diffuse}, {1, &emissive}}, global, QuarterTurnObject),
                             c.expected, c.path);
        }
    }
    for (CRenderTargetOpenGL* target : {&diffuse, &emissive, &mirror})
        target->Destroy();
    ForgetTargets();
}
} // namespace
