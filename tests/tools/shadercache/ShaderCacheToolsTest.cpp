// The shader cache tools: the reflection block's bytes, the shader text
// file form, and the shadercache command run as a program, its file loaded
// back through the engine's cache.
#include "engine/resource/ShaderParams.h"
#include "game/GlobalNames.h"
#include "tests/core/system/TempFolder.h"
#include "tests/external/HLSLCrossCompiler/Translation.h"
#include "tools/shadercache/ShaderFile.h"
#include "tools/shadercache/ShaderReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
using shaderasm::Bytes;

// Uses EXPECT_TRUE because gtest's fatal ASSERT macros return without a value and so can't stand
// in a function that returns one. After a failed assembly the caller still gets a shader object,
// and the failure shows the assembler's message.
shaderasm::AssembledShader Assemble(const std::string& text)
{
    shaderasm::AssembledShader shader;
    std::string error;
    EXPECT_TRUE(shaderasm::AssembleShaderText(text, shader, error)) << error;
    return shader;
}

// A reflection block stores a parameter in one byte, so the enum value is narrowed here. This also
// lets it stand in the braced Bytes lists below, which would reject the enum itself.
uint8_t Param(EShaderParam p) { return static_cast<uint8_t>(p); }

// Each expected block reads: constant buffer size (4 bytes), constant count (4), then per constant
// its parameter (1) and byte offset (2), then texture count (4), then per texture its name index
// (2), slot (1) and default path index (2). Numbers are little-endian, and 0xFFFF stands for no
// default path.
TEST(ShaderReflection, BlocksHoldConstantsAndTexturesInTheReadersLayout)
{
    // In the vertex case cb1[4] gives 4 * 16 = 64 bytes and cb1[3] gives offset 48. fColoring is
    // declared first but written second. Textures keep their declaration order: in the third case
    // slot 3 comes before slot 0, and the string indices run 0 and 1 for NormalTex and its path,
    // then 2 for DiffuseTex.
    const struct
    {
        const char* what;
        EShaderType stage;
        std::string text;
        Bytes expected;
    } cases[] = {
        {"nothing to describe: 12 bytes", SHADER_TYPE_PIXEL, "ps_4_0\nret\n", Bytes(12, 0)},
        {"object constants by parameter, texture with a default path",
         SHADER_TYPE_VERTEX,
         "vs_4_0\ndcl_constantbuffer cb1[4], ObjectCB\ndcl_variable cb1[3], fColoring, float4\n"
         "dcl_variable cb1[0], ObjectToWorld, float4[3]\ndcl_sampler s0, PointClampSmp\n"
         "dcl_resource_texture2d t0, HeightTex, \"data/textures/flat.dds\"\nret\n",
         {64, 0, 0, 0, 2, 0, 0, 0, Param(SP_ObjectToWorld), 0, 0, Param(SP_fColoring), 48, 0, 1,
          0,  0, 0, 0, 0, 0, 1, 0}},
        {"other buffers are not described; no default path reads back as none",
         SHADER_TYPE_PIXEL,
         "ps_4_0\ndcl_constantbuffer cb2[1], MaterialCB\ndcl_variable cb2[0], anything, float4\n"
         "dcl_resource_texture2d t3, NormalTex, \"n.dds\"\ndcl_resource_texture2d t0, DiffuseTex\nret\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 1, 0, 2, 0, 0, 0xFF, 0xFF}},
        {"a 4-byte parameter in the last component",
         SHADER_TYPE_PIXEL,
         "ps_4_0\ndcl_constantbuffer cb1[1], ObjectCB\ndcl_variable cb1[0].w, fSpecularMultiplier, float\nret\n",
         {16, 0, 0, 0, 1, 0, 0, 0, Param(SP_fSpecularMultiplier), 12, 0, 0, 0, 0, 0}},
        {"textures the renderer binds (slots 10 to 16) are read but not described",
         SHADER_TYPE_PIXEL,
         "ps_4_0\ndcl_resource_texture2d t15, DepthTex\ndcl_resource_texture2d t1, EmissiveTex\n"
         "dcl_resource_texture2d t10, OcclusionTex\nret\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF}},
    };
    for (const auto& c : cases)
    {
        // A fresh table for each case makes the string indices start at 0, which the expected
        // bytes rely on. In the last case EmissiveTex has index 0 although DepthTex is declared
        // before it, so a texture that is not described adds no string either.
        CLookupStringTable strings;
        Bytes block;
        std::string error;
        ASSERT_TRUE(shadercache::WriteShaderReflection(Assemble(c.text), c.stage, strings, block, error))
            << c.what << ": " << error;
        EXPECT_EQ(block, c.expected) << c.what;
    }
}

// Both writes use one table. The second must find the strings of the first and reuse their
// indices, so the two blocks are equal and the table ends with two strings, not four.
TEST(ShaderReflection, StringsAreSharedThroughTheTable)
{
    CLookupStringTable strings;
    const std::string text = "ps_4_0\ndcl_resource_texture2d t0, DiffuseTex, \"white.dds\"\nret\n";
    Bytes first, second;
    std::string error;
    ASSERT_TRUE(shadercache::WriteShaderReflection(Assemble(text), SHADER_TYPE_PIXEL, strings, first, error));
    ASSERT_TRUE(shadercache::WriteShaderReflection(Assemble(text), SHADER_TYPE_PIXEL, strings, second, error));
    EXPECT_EQ(first, second);
    EXPECT_EQ(strings.Count(), 2u);
    EXPECT_STREQ(strings.GetString(0).c_str(), "DiffuseTex");
    EXPECT_STREQ(strings.GetString(1).c_str(), "white.dds");
}

// What the engine could not honour is refused rather than written.
TEST(ShaderReflection, RefusesWhatTheEngineCannotFill)
{
    // Sizes come from the engine's parameter, not from the declared type: fColoring is declared as
    // a float in cb1[0].w, yet is counted as 16 bytes, and 12 + 16 = 28 passes the 16 bytes of
    // ObjectCB. The slot limit depends on the stage, with slot 0 alone for vertex programs and 0
    // to 16 for pixel programs.
    const struct
    {
        EShaderType stage;
        std::string text;
        std::string error;
    } cases[] = {
        {SHADER_TYPE_PIXEL, "ps_4_0\ndcl_constantbuffer cb1[1], ObjectCB\ndcl_variable cb1[0], fColour, float4\nret\n",
         "ObjectCB holds fColour, which is no engine parameter"},
        {SHADER_TYPE_PIXEL,
         "ps_4_0\ndcl_constantbuffer cb1[1], ObjectCB\ndcl_variable cb1[0].w, fColoring, float\nret\n",
         "fColoring (16 bytes) at offset 12 passes the end of ObjectCB"},
        {SHADER_TYPE_VERTEX, "vs_4_0\ndcl_resource_texture2d t1, HeightTex\nret\n",
         "texture HeightTex is in slot 1; this stage has slots 0 to 0"},
        {SHADER_TYPE_PIXEL, "ps_4_0\ndcl_resource_texture2d t17, DiffuseTex\nret\n",
         "texture DiffuseTex is in slot 17; this stage has slots 0 to 16"},
        {SHADER_TYPE_PIXEL, "ps_4_0\ndcl_resource_texture2d t13, LightTex, \"black.dds\"\nret\n",
         "texture LightTex in slot 13 is bound by the renderer and takes no default texture"},
    };
    for (const auto& c : cases)
    {
        CLookupStringTable strings;
        Bytes block;
        std::string error;
        EXPECT_FALSE(shadercache::WriteShaderReflection(Assemble(c.text), c.stage, strings, block, error)) << c.text;
        EXPECT_EQ(error, c.error);
        // A refused shader must leave the block empty, so that no half-written reflection can be
        // stored by a caller.
        EXPECT_TRUE(block.empty());
    }
}

// The // inside the path belongs to it, while the one set off by blanks starts a comment. The
// pixel program comes first here on purpose of coverage: the reader tells the programs apart by
// their vs_4_0 and ps_4_0 lines, not by their order.
const char* const kQuadFile = R"(// a quad
path blit//CLAMP_UV   // the clamped variant

ps_4_0
dcl_input v1.xy, TEXCOORD0
dcl_output o0, SV_Target0
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, BlitTex, "data/textures/white.dds"
dcl_temps 1
sample r0, v1.xy, t0, s0
mov o0, r0
ret
vs_4_0
dcl_input v0, POSITION
dcl_input v1.xy, TEXCOORD0
dcl_output o0, SV_Position
dcl_output o1.xy, TEXCOORD0
mov o0, v0
mov o1.xy, v1.xy
ret
)";

TEST(ShaderFile, ReadsThePathAndBothPrograms)
{
    shadercache::SShaderFile file;
    std::string error;
    ASSERT_TRUE(shadercache::ReadShaderFile(kQuadFile, file, error)) << error;
    EXPECT_EQ(file.path, "blit//CLAMP_UV");
    EXPECT_EQ(file.vertex.shaderType, static_cast<uint32_t>(VERTEX_SHADER));
    EXPECT_EQ(file.pixel.shaderType, static_cast<uint32_t>(PIXEL_SHADER));
    // Asserted rather than expected, since the sizes checked below count on exactly one texture: 4
    // + 4 + 4 bytes of header and counts plus 5 for the texture make 17.
    ASSERT_EQ(file.pixel.textures.size(), 1u);

    // The block is the reflection's length, the reflection and the program.
    CLookupStringTable strings;
    Bytes block, reflection;
    ASSERT_TRUE(shadercache::MakeCacheBlock(file.pixel, SHADER_TYPE_PIXEL, strings, block, error)) << error;
    // A second empty table gives the strings the same indices, 0 and 1, as the first one did
    // inside MakeCacheBlock. The reflection written here can therefore be compared byte for byte
    // with the one in the block.
    CLookupStringTable again;
    ASSERT_TRUE(shadercache::WriteShaderReflection(file.pixel, SHADER_TYPE_PIXEL, again, reflection, error));
    // The reflection (17 bytes) is padded so that the program and the next
    // block start on 4-byte steps, as the translator needs.
    uint32_t length = 0;
    // The stored length includes the padding: 17 rounds up to 20. A reader that skips 4 + length
    // bytes thus lands on the program at offset 24, with three zero bytes before it.
    std::memcpy(&length, block.data(), 4);
    ASSERT_EQ(reflection.size(), 17u);
    ASSERT_EQ(length, 20u);
    EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 4 + 17), reflection);
    EXPECT_EQ(Bytes(block.begin() + 4 + 17, block.begin() + 4 + 20), Bytes(3, 0));
    EXPECT_EQ(Bytes(block.begin() + 4 + length, block.end()), file.pixel.container);
    EXPECT_EQ(block.size() % 4, 0u);
}

TEST(ShaderFile, ErrorsNameTheLine)
{
    const std::string kHeadExpected =
        "expected one \"path <shader path>\" line and \"variant <shader path>\" lines before the programs";
    const std::string vertex = "vs_4_0\nret\n", pixel = "ps_4_0\nret\n";
    // The two texts with a NUL byte are built with an explicit length, 9 and 7, because a
    // std::string made from a plain literal would end at the NUL and the reader would never see
    // it. The length must be changed together with the literal.
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {vertex + pixel, "line 1: no \"path <shader path>\" line"},
        {"path a\npath b\n" + vertex + pixel, "line 2: " + kHeadExpected},
        {"path a b\n" + vertex + pixel, "line 1: " + kHeadExpected},
        {"path a\n" + vertex, "line 3: no pixel program"},
        {"path a\n" + vertex + pixel + vertex, "line 6: a second vertex program"},
        {"path a\n\n" + vertex + "ps_4_0\nbad\n", "line 6: unknown statement 'bad'"},
        {"path a\n" + vertex + "ps_4_0\ndcl_temps 1\nmov r0, l(1)\n", "line 6: the program must end with ret"},
        {"path a\nvs_4_0\ndcl_constantbuffer cb1[2], ObjectCB\nret\nps_4_0\ndcl_constantbuffer cb1[3], ObjectCB\nret\n",
         "line 5: the programs declare ObjectCB differently (2 and 3 registers); they share it"},
        {std::string("path a\0b\n", 9) + vertex + pixel, "line 1: the shader path holds a NUL byte"},
        {std::string("path \0\n", 7) + vertex + pixel, "line 1: the shader path holds a NUL byte"},
    };
    for (const auto& c : cases)
    {
        shadercache::SShaderFile file;
        std::string error;
        EXPECT_FALSE(shadercache::ReadShaderFile(c.text, file, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Conditional lines keep or blank lines per set of defines; line numbers stay.
TEST(ShaderFile, ConditionalLinesFollowTheDefines)
{
    const std::string text = "a\n#ifdef X // x only\nb\n#ifndef Y\nc\n#else\nd\n#endif\n#else\ne\n#endif\nf\n";
    // The sets without X check that an inner branch stays off inside an outer one that is off:
    // with Y alone the inner #else would hold, yet d must not appear. The comment after "#ifdef X"
    // must not become part of the name.
    const struct
    {
        std::vector<std::string> defines;
        std::string expected;
    } cases[] = {
        {{}, "a\n\n\n\n\n\n\n\n\ne\n\nf\n"},
        {{"X"}, "a\n\nb\n\nc\n\n\n\n\n\n\nf\n"},
        {{"X", "Y"}, "a\n\nb\n\n\n\nd\n\n\n\n\nf\n"},
        {{"Y"}, "a\n\n\n\n\n\n\n\n\ne\n\nf\n"},
    };
    for (const auto& c : cases)
    {
        std::string out, error;
        ASSERT_TRUE(shadercache::PreprocessShaderText(text, c.defines, out, error)) << error;
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.defines);
    }
    // The name before the first // is no define. The rest are returned in the order the path has
    // them.
    EXPECT_EQ(shadercache::PathDefines("blit//CLAMP_UV//X"), (std::vector<std::string>{"CLAMP_UV", "X"}));
    EXPECT_TRUE(shadercache::PathDefines("blit").empty());
}

// HALF is tested inside RED, so it has an effect only in a path that names both. The three paths
// give three different pixel programs, while the vertex program is the same for all.
const char* const kVariantFile = R"(path tint
variant tint//RED   // red only
variant tint//RED//HALF
vs_4_0
dcl_input v0, POSITION
dcl_output o0, SV_Position
mov o0, v0
ret
ps_4_0
dcl_output o0, SV_Target0
#ifdef RED
dcl_temps 1
mov r0, l(1, 0, 0, 1)
#ifdef HALF
mul r0, r0, l(0.5)
#endif
mov o0, r0
#else
mov o0, l(1)
#endif
ret
)";

// Every path of a text is assembled from the text with its own defines.
TEST(ShaderFile, VariantsAreAssembledWithTheirDefines)
{
    std::vector<shadercache::SShaderFile> files;
    std::string error;
    ASSERT_TRUE(shadercache::ReadShaderVariants(kVariantFile, files, error)) << error;
    // The loop below indexes expected with the index of files, so a different count must stop the
    // test here. The order is the path line first, then the variants as the text lists them.
    ASSERT_EQ(files.size(), 3u);
    // The fragments must occur in the translated pixel program and absent must not, where nullptr
    // means there is nothing to rule out. For plain tint the one value in l(1) fills all four
    // components, and 0x3F800000 is the bit pattern of 1.0.
    const struct
    {
        const char* path;
        std::vector<const char*> fragments;
        const char* absent;
    } expected[] = {
        // Temp: the register RED declares; 0x3F000000u: HALF's 0.5.
        {"tint", {"Output0 = vec4(uintBitsToFloat(0x3F800000u))"}, "Temp"},
        {"tint//RED", {"Temp"}, "0x3F000000u"},
        {"tint//RED//HALF", {"Temp", "0x3F000000u"}, nullptr},
    };
    for (size_t i = 0; i < files.size(); i++)
    {
        EXPECT_EQ(files[i].path, expected[i].path);
        shaderasm::Translation t = shaderasm::Translate(files[i].pixel.container);
        ASSERT_EQ(t.ok, 1) << files[i].path;
        for (const char* fragment : expected[i].fragments)
            EXPECT_NE(t.text.find(fragment), std::string::npos) << files[i].path << ": " << fragment << "\n" << t.text;
        if (expected[i].absent)
        {
            EXPECT_EQ(t.text.find(expected[i].absent), std::string::npos) << files[i].path << "\n" << t.text;
        }
        // Text fragments alone would not show that the whole program is valid, so the GLSL is also
        // compiled. An empty string means the compiler reported no errors.
        EXPECT_EQ(shaderasm::GlslErrors(t.text, t.result->glShaderType), "") << files[i].path;
    }
    // ReadShaderFile reads the base path alone.
    shadercache::SShaderFile base;
    ASSERT_TRUE(shadercache::ReadShaderFile(kVariantFile, base, error)) << error;
    EXPECT_EQ(base.path, "tint");
    // Reading the base path alone must give the same program as reading it among its variants.
    EXPECT_EQ(base.pixel.container, files[0].pixel.container);
}

// "variant_bits" names every set of its defines, numbered by bits with the
// first define as bit 0, each path naming its defines lowest bit first;
// they follow the variants named before it.
TEST(ShaderFile, VariantBitsNameEverySetOfTheDefinesInBitOrder)
{
    const std::string programs = "vs_4_0\nret\nps_4_0\nret\n";
    std::vector<shadercache::SShaderFile> files;
    std::string error;
    ASSERT_TRUE(
        shadercache::ReadShaderVariants("path a//F\nvariant_bits X Y Z   // the three\n" + programs, files, error))
        << error;
    std::vector<std::string> paths;
    for (const shadercache::SShaderFile& file : files)
        paths.push_back(file.path);
    // Three defines give 2 * 2 * 2 = 8 paths, and the position in the list is the bit set:
    // position 5 is binary 101, so X and Z, giving a//F//X//Z. Position 0 is the path itself, and
    // its own define F is kept in front of every set.
    EXPECT_EQ(paths, (std::vector<std::string>{"a//F", "a//F//X", "a//F//Y", "a//F//X//Y", "a//F//Z", "a//F//X//Z",
                                               "a//F//Y//Z", "a//F//X//Y//Z"}));
    // The count limit is tested from both ends, with no define and with thirteen. The last case
    // shows that generated paths are checked against those named by hand: variant_bits X would
    // make a//X again, and the error is given at the later line.
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"variant_bits X\npath a\n" + programs, "line 1: a variant_bits line before the path line"},
        {"path a\nvariant_bits\n" + programs, "line 2: variant_bits names 1 to 12 defines"},
        {"path a\nvariant_bits A B C D E F G H I J K L M\n" + programs, "line 2: variant_bits names 1 to 12 defines"},
        {"path a\nvariant_bits X-1\n" + programs, "line 2: bad define 'X-1' in variant_bits"},
        {"path a\nvariant a//X\nvariant_bits X\n" + programs, "line 3: the path a//X is named twice"},
    };
    for (const auto& c : cases)
    {
        files.clear();
        EXPECT_FALSE(shadercache::ReadShaderVariants(c.text, files, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ShaderFile, VariantAndConditionalErrorsNameTheLine)
{
    const std::string vertex = "vs_4_0\nret\n", pixel = "ps_4_0\nret\n";
    // A condition left open is reported at the line that opens it, and a second #else at its own
    // line together with the line of its condition. A define takes at most one =, with a value
    // after it, so both N=1=2 and N= are refused. Conditions are not accepted among the path and
    // variant lines.
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"variant a//X\npath a\n" + vertex + pixel, "line 1: a variant line before the path line"},
        {"path a\nvariant b//X\n" + vertex + pixel,
         "line 2: variant b//X is no variant of a (that name, then //<DEFINE>)"},
        {"path a\nvariant a\n" + vertex + pixel, "line 2: variant a is no variant of a (that name, then //<DEFINE>)"},
        {"path a\nvariant a//X\nvariant a//X\n" + vertex + pixel, "line 3: the path a//X is named twice"},
        {"path a\nvariant a//X-1\n" + vertex + pixel,
         "line 2: bad define 'X-1' in a//X-1 (letters, digits and _ after each //, optionally =<value>)"},
        {"path a\nvariant a//N=1=2\n" + vertex + pixel,
         "line 2: bad define 'N=1=2' in a//N=1=2 (letters, digits and _ after each //, optionally =<value>)"},
        {"path a\nvariant a//N=\n" + vertex + pixel,
         "line 2: bad define 'N=' in a//N= (letters, digits and _ after each //, optionally =<value>)"},
        {"path a\n#ifdef X\n#endif\n" + vertex + pixel, "line 2: conditional lines belong in the programs"},
        {"path a\n" + vertex + "#ifdef X\n" + pixel, "line 4: #ifdef or #ifndef without #endif"},
        {"path a\n" + vertex + "#endif\n" + pixel, "line 4: #endif without #ifdef or #ifndef"},
        {"path a\n" + vertex + "#ifdef X\n#else\n#else\n#endif\n" + pixel,
         "line 6: a second #else for the #ifdef or #ifndef of line 4"},
        {"path a\n" + vertex + "#ifdef\n#endif\n" + pixel, "line 4: expected #ifdef <NAME>"},
        {"path a\n" + vertex + "#ifdef X\n#endif X\n" + pixel, "line 5: #endif takes nothing after it"},
        {"path a\n" + vertex + "#if X\n" + pixel, "line 4: unknown directive '#if' (#ifdef, #ifndef, #else, #endif)"},
        // A variant's program error names the variant.
        {"path a\nvariant a//X\n" + vertex + "ps_4_0\n#ifdef X\nbad\n#endif\nret\n",
         "a//X: line 7: unknown statement 'bad'"},
    };
    for (const auto& c : cases)
    {
        std::vector<shadercache::SShaderFile> files;
        std::string error;
        EXPECT_FALSE(shadercache::ReadShaderVariants(c.text, files, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // The result is all or nothing. In the last case path a assembles without X and only a//X
        // fails, yet no file may be returned.
        EXPECT_TRUE(files.empty());
    }
}

// The build's sample shaders: every path of every text assembles, and its
// programs translate and pass the reference GLSL compiler (each distinct
// program once: most variants share one of their two programs).
TEST(ShaderFile, SampleShadersTranslateToValidGLSL)
{
    std::vector<std::string> paths;
    // Two filters save work: this set holds the containers already translated, and seen holds the
    // GLSL already queued, since different containers may translate to the same text. An insert
    // whose second is false means the entry was there before.
    std::set<shaderasm::Bytes> translated;
    std::set<std::string> seen;
    shaderasm::GlslChecks glsl;
    for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_SHADERS))
    {
        if (entry.path().extension() != ".shader")
            continue;
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        std::vector<shadercache::SShaderFile> files;
        std::string error;
        ASSERT_TRUE(shadercache::ReadShaderVariants(text.str(), files, error)) << entry.path() << ": " << error;
        for (const shadercache::SShaderFile& file : files)
        {
            paths.push_back(file.path);
            // Both stages go through the same steps. The address comparison below only tells which
            // of the two to name in a failure.
            for (const shaderasm::AssembledShader* stage : {&file.vertex, &file.pixel})
            {
                if (!translated.insert(stage->container).second)
                    continue;
                shaderasm::Translation t = shaderasm::Translate(stage->container);
                ASSERT_EQ(t.ok, 1) << file.path << (stage == &file.vertex ? " vertex" : " pixel");
                if (!seen.insert(t.text).second)
                    continue;
                // The path passed along is that of the first file with this text; later files
                // sharing it are not added again.
                glsl.Add(t.text, t.result->glShaderType, file.path);
            }
        }
    }
    // The check comes once, after all folders' entries have been added, so it must stay outside
    // the loop.
    glsl.Check();
    // Paths are compared as whole strings, so the order of the defines counts: a sample that
    // offered mirrorMesh//DISSOLVE//SKINNED would not satisfy mirrorMesh//SKINNED//DISSOLVE.
    for (const char* path :
         {"blit", "blit//CLAMP_UV", "blit//GRAYSCALE", "screenshot", "screenshot//ANTIALIASED", "clear", "simple",
          "outlineDilate", "outlineCompose", "opaque", "opaque//ONLY_NORMALS", "deferredLight//POINT",
          "deferredLight//SPOTLIGHT//SUBTYPE_WRAPAROUND//CLIPBOX", "deferredLight//TUBE//MODULATOR",
          "deferredLight//ANGLETUBE//SUBTYPE_BIDIRECTIONAL",
          "deferredLight//DIRECTIONAL//AMBIENT_CUBE//DYNAMIC_SHADOWS//PROJECTOR",
          // The outline and mirror passes of the opaque family, plain, skinned,
          // dissolving and instanced, with the defines in the order they are appended.
          "outline", "outline//SKINNED", "outline//DISSOLVE", "outline//SKINNED//DISSOLVE_FROM_DIFFUSE", "mirrorMesh",
          "mirrorMesh//SKINNED", "mirrorMesh//INSTANCING", "mirrorMesh//DISSOLVE_FROM_SCREEN_POSITION//INSTANCING",
          "mirrorMesh//SKINNED//DISSOLVE"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
}

// The command, run as a program over a folder of texts in a temporary folder.
class ShaderCacheCommand : public CTempFolderTest
{
protected:
    // Returns the command's exit code, or -1 if it did not exit normally, for example when a
    // signal ended it. The arguments stand in single quotes so that blanks in a path survive the
    // shell; a path must not contain a single quote itself. Error output goes to errors.txt, which
    // each run overwrites, so read it before running again.
    int Run(const std::string& output, const std::string& input)
    {
        const std::string command = std::string("'") + SHADERCACHE_PATH + "' '" + output + "' '" + input +
                                    "' > /dev/null 2> '" + Path("errors.txt") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Loads the cache file of the folder into the engine's cache.
    void LoadCache(const std::string& folder)
    {
        GDirectoryLocalCache = String(Path(folder).c_str());
        GShaderCache.Load(nullptr, nullptr);
    }
};

// FaultyInputWritesNoCache cuts this text by offset: "path colour" is 11 characters and its line
// break the twelfth, so + 12 skips the first line and + 11 keeps the line break. The path line
// must stay first and keep its length, or those offsets must follow.
const char* const kColourFile = R"(path colour
vs_4_0
dcl_input v0, POSITION
dcl_output o0, SV_Position
mov o0, v0
ret
ps_4_0
dcl_output o0, SV_Target0
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0], fColoring, float4
mov o0, cb1[0]
ret
)";

TEST_F(ShaderCacheCommand, BuildsACacheTheEngineLoads)
{
    // Only the input folders are made here; the output folder is left to the command. The text in
    // the subfolder must be found too, and notes.txt must be passed over.
    std::filesystem::create_directories(Path("texts/variants"));
    WriteText("texts/colour.shader", kColourFile);
    WriteText("texts/variants/quad.shader", kQuadFile);
    WriteText("texts/tint.shader", kVariantFile);
    WriteText("texts/notes.txt", "not a shader text");
    ASSERT_EQ(Run(Path("out/cache"), Path("texts")), 0) << ReadText("errors.txt");

    LoadCache("out/cache");
    TSortedArray<CPath> paths;
    GShaderCache.GetUniquePathArray(paths);
    std::vector<std::string> names;
    for (const CPath& path : paths)
        names.push_back(path.AsString().c_str());
    // Sorted so that the comparison does not depend on the order in which the cache lists its
    // paths. The engine's CPath shows each // of the texts as one backslash.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blit\\CLAMP_UV", "colour", "tint", "tint\\RED", "tint\\RED\\HALF"}));

    // Each block splits into its reflection and a program the translator
    // takes; the reflection's strings are in the file's table.
    CPath quad;
    quad.Set("blit//CLAMP_UV");
    CShaderBytecode code;
    ASSERT_TRUE(GShaderCache.LoadShader(quad, code));
    // Each stage comes with the GL shader type its translation must report, which would reveal
    // vertex and pixel data stored the wrong way round.
    const struct
    {
        const unsigned char* data;
        uint32_t size;
        uint32_t glType;
    } stages[] = {{code.m_vertexData, code.m_vertexSize, 0x8B31}, {code.m_pixelData, code.m_pixelSize, 0x8B30}};
    for (const auto& stage : stages)
    {
        uint32_t length = 0;
        std::memcpy(&length, stage.data, 4);
        // Must hold before the next line: it ensures that at least one byte of program follows the
        // reflection, so the range built from these offsets lies within the stage's data.
        ASSERT_LT(4 + length, stage.size);
        shaderasm::Translation t = shaderasm::Translate(Bytes(stage.data + 4 + length, stage.data + stage.size));
        EXPECT_EQ(t.ok, 1);
        EXPECT_EQ(t.result->glShaderType, stage.glType);
    }
    // Pixel reflection: no constants, one texture: name, slot 0, default path.
    const unsigned char* reflection = code.m_pixelData + 4;
    uint16_t name = 0, defaultPath = 0;
    std::memcpy(&name, reflection + 12, 2);
    std::memcpy(&defaultPath, reflection + 15, 2);
    // The indices are not compared as numbers, because the table is shared by every shader in the
    // cache and they depend on what was written before. Only the strings they lead to are fixed.
    EXPECT_STREQ(GLookupStringTable.GetString(name).c_str(), "BlitTex");
    EXPECT_EQ(reflection[14], 0);
    EXPECT_STREQ(GLookupStringTable.GetString(defaultPath).c_str(), "data/textures/white.dds");

    CPath colour;
    colour.Set("colour");
    ASSERT_TRUE(GShaderCache.LoadShader(colour, code));
    // One 16-byte register, one constant at offset 0 and no textures: 4 + 4 + 3 + 4 = 15 bytes.
    // Only these are compared, so the padding byte after them is left out.
    const Bytes expected = {16, 0, 0, 0, 1, 0, 0, 0, Param(SP_fColoring), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(code.m_pixelData + 4, code.m_pixelData + 4 + expected.size()), expected);
}

TEST_F(ShaderCacheCommand, FaultyInputWritesNoCache)
{
    // Assembly errors name the file and line, while reflection errors name the file, the path and
    // the program. In the case with two files both texts are the same, and the message must blame
    // two.shader and point back to one.shader.
    const struct
    {
        const char* what;
        // File name and content, written into an input folder that is emptied for each case.
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> message; // fragments of the message
    } cases[] = {
        {"assembly error", {{"bad.shader", "path a\nvs_4_0\nret\nps_4_0\nmul r0, r0, r0\n"}}, {"bad.shader: line 5: "}},
        {"reflection error",
         {{"bad.shader", "path a\nvs_4_0\nret\nps_4_0\ndcl_constantbuffer cb1[1], ObjectCB\n"
                         "dcl_variable cb1[0], fOops, float4\nret\n"}},
         {"bad.shader: a: pixel program: ObjectCB holds fOops"}},
        {"one path, two files",
         {{"one.shader", std::string("path colour\n") + (kColourFile + 12)}, {"two.shader", kColourFile}},
         {"two.shader: path colour is also named by ", "one.shader"}},
        {"no texts", {{"readme.txt", "none"}}, {"no .shader files"}},
        {"a program without ret",
         {{"bad.shader", "path a\nvs_4_0\nret\nps_4_0\ndcl_temps 1\nmov r0, l(1)\n"}},
         {"bad.shader: line 6: the program must end with ret"}},
        // Without the check both would be stored under "colour".
        {"a path holding a NUL",
         {{"one.shader", kColourFile}, {"two.shader", std::string("path colour\0x", 13) + (kColourFile + 11)}},
         {"two.shader: line 1: the shader path holds a NUL byte"}},
    };
    for (const auto& c : cases)
    {
        // Without this, the faulty files of an earlier case would stay and could cause the failure
        // that the current case is meant to cause.
        std::filesystem::remove_all(Path("texts"));
        std::filesystem::create_directories(Path("texts"));
        for (const auto& [name, text] : c.files)
            WriteText("texts/" + name, text);
        EXPECT_EQ(Run(Path("out"), Path("texts")), 1) << c.what;
        const std::string errors = ReadText("errors.txt");
        for (const std::string& fragment : c.message)
            EXPECT_NE(errors.find(fragment), std::string::npos) << c.what << ": " << errors;
        // The exit code alone is not enough: a cache file left behind after an error could still
        // be loaded by the engine.
        EXPECT_FALSE(Exists("out/cache.bin")) << c.what;
    }
    // Exit code 2 keeps a call for help or with wrong arguments apart from 1, which reports faulty
    // input.
    EXPECT_EQ(Run("-h", Path("texts")), 2);
}
} // namespace
