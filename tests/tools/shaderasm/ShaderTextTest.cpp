/*
 * Feeds short shader programs, held as text, through the assembler and checks what comes out from
 * several sides. Good programs go through Assemble, whose container is then either translated to
 * GLSL, which is searched for expected fragments and run through a reference compiler, or decoded
 * back into signatures, bindings, declarations and instructions. The assembler's own lists of
 * samplers, textures and buffers are checked beside the container. Bad programs go straight to
 * AssembleShaderText, and their messages are compared word for word, line number included. The
 * tests share only the constant program texts, so an edit to one of those can shift numbers
 * expected in more than one test.
 */
#include "tools/shaderasm/ShaderText.h"

#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using namespace shaderasm;

// A program without buffers, textures or temps. Its comment stands before the version line, so it
// also shows that a comment may come first. The swizzle .xyxx is wider than the mask o1.xy, which
// takes just the first two components.
const char* const kQuadVertex = R"(// quad
vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
mov o0.xyzw, v0.xyzw
mov o1.xy, v1.xyxx
ret
)";

// Three tests rely on this text. The layout of cb1 matters: fColoring fills bytes 0 to 15 and
// fAlphaTest sits at register 1, component y, which is byte 1 * 16 + 4 = 20, leaving a four-byte
// gap before it. Moving a variable, or adding a declaration, changes the counts and offsets in
// DeclarationsReachSignaturesAndResources. No instruction reads v0, yet it still has to appear in
// the input signature.
const char* const kTexturedPixel = R"(ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[2], ObjectCB
dcl_variable cb1[0], fColoring, float4
dcl_variable cb1[1].y, fAlphaTest, float
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex, "data/textures/white.dds"
dcl_temps 1
sample r0.xyzw, v1.xyxx, t0, s0
mul r0.xyzw, r0.xyzw, cb1[0].xyzw
mad_sat o0.xyzw, r0.xyzw, l(0.5, 0.5, 0.5, 1.0), -cb1[1].yyyy
ret
)";

// Both registers of cb1 pack a scale in .xy and an offset in .zw: with v0.x = 1 and cb1[0] = (2,
// 2, -1, -1), o0.x becomes 1 * 2 - 1 = 1. The plain v0 in the mov stands for v0.xyzw, so the mask
// .zw copies z and w from their own places.
const char* const kScreenQuadVertex = R"(vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[2], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret
)";

// The two buffers have the same size and no variables, so their padding falls at the same byte
// offsets. Only the slot number in the names, as in _pad0_16 and _pad1_16, tells them apart.
// Members of a GLSL block without an instance name share one global scope, where equal names would
// clash.
const char* const kTwoBufferPixel = R"(ps_4_0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[2], GlobalCB
dcl_constantbuffer cb1[2], ObjectCB
add o0, cb0[1], cb1[1]
ret
)";

// A depth compare against a shadow map and an ambient cube read by a normal.
const char* const kShadowCubePixel = R"(ps_4_0
dcl_input v1.xyz, TEXCOORD0
dcl_input v2.xyz, NORMAL0
dcl_output o0.xyzw, SV_Target0
dcl_sampler s0, LinearClampSmp
dcl_sampler s1, ShadowMapSmp, mode_comparison
dcl_resource_texture2d t0, ShadowMapTex
dcl_resource_texturecube t1, AmbientCubeTex
dcl_temps 2
sample_c_lz r0.x, v1.xyxx, t0, s1, v1.z
sample r1.xyzw, v2.xyzx, t1, s0
mul o0, r1, r0.xxxx
ret
)";

// Depth only: the nearest of two samples as the pixel's depth, and a
// second program writing a number (the oDepth.x form).
const char* const kDepthPixel = R"(ps_4_0
dcl_input v1.xy, TEXCOORD0
dcl_output oDepth
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t15, DepthTex
dcl_temps 2
sample r0, v1.xyxx, t15, s0
sample r1, v1.yxxx, t15, s0
min r0.x, r0.x, r1.x
mov oDepth, r0.x
ret
)";

// The immediates reach the GLSL as bit patterns: 1.0 is 0x3F800000 and 0.75 is 0x3F400000.
// Changing a number here means changing the pattern expected in ProgramsTranslateToValidGLSL.
const char* const kDepthAndColourPixel = R"(ps_4_0
dcl_output o0.xyzw, SV_Target0
dcl_output oDepth
mov o0, l(1.0, 0.5, 0.25, 1.0)
mov oDepth.x, l(0.75)
ret
)";

// A skinned vertex: integer bone indices turned into register numbers
// (three per bone) that index an array of bone rows.
const char* const kSkinningVertex = R"(vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v5.xyzw, BLENDWEIGHT0
dcl_input v6.xyzw, BLENDINDICES0, uint
dcl_output o0.xyzw, SV_Position
dcl_constantbuffer cb2[6], SkinnedVSCB
dcl_variable cb2[0], SkinningMatrices, float4[6]
dcl_temps 3
utof r0, v6
mul r0, r0, l(3.0)
ftou r0, r0
mul r1, v5.xxxx, cb2[r0.x + 2]
mad r1, v5.yyyy, cb2[r0.y], r1
mov r2.xyz, v0.xyzx
mov r2.w, l(1.0)
dp4 o0.x, r2, r1
mov o0.yzw, l(0, 0, 0, 1)
ret
)";

// Assembles a text that is meant to be valid. It returns a value, so it can use only EXPECT:
// GoogleTest's ASSERT macros need a function returning void. A refused text is therefore reported
// with the assembler's message, but the caller still runs on with the shader it gets, which is why
// callers check the translation or the decoded pointer before they use it.
AssembledShader Assemble(const std::string& text)
{
    AssembledShader shader;
    std::string error;
    EXPECT_TRUE(AssembleShaderText(text, shader, error)) << error;
    return shader;
}

// Assembled programs translate, name their uniforms after the declarations
// and pass the reference GLSL compiler.
TEST(ShaderText, ProgramsTranslateToValidGLSL)
{
    const struct
    {
        // Printed when translation fails, since the cases have no names of their own.
        const char* text;
        // Used twice: compared with the shader type the translator reports, and passed to
        // GlslErrors to say which kind of shader the text is.
        uint32_t glType;
        // Must be listed in the order in which they start in the generated GLSL, because the
        // search below only moves forward. Spacing counts too, as in the two blanks of "out
        // vec4".
        std::vector<const char*> fragments;
    } cases[] = {
        {kQuadVertex, 0x8B31, {"vec4 dcl_Input0;", "out  vec4 VtxGeoOutput1;", "gl_Position = "}},
        {kTexturedPixel,
         0x8B30,
         {"in  vec4 VtxGeoOutput1;", "uniform ObjectCB {", "vec4 fColoring;", "float fAlphaTest;",
          "uniform sampler2D DiffuseTex;", "texture(DiffuseTex, Input1.xy)", "* fColoring", "-fAlphaTest"}},
        // A buffer read by register alone, without variables.
        {kScreenQuadVertex,
         0x8B31,
         {"uniform ObjectCB {", "vec4 _pad1_0;", "vec4 _pad1_16;", "Input0.xy * _pad1_0.xy + _pad1_0.zw",
          "Input0.xy * _pad1_16.xy + _pad1_16.zw"}},
        // Two buffers read by register alone: their padding keeps apart.
        {kTwoBufferPixel, 0x8B30, {"uniform GlobalCB {", "vec4 _pad0_16;", "uniform ObjectCB {", "vec4 _pad1_16;"}},
        // The compared texture goes by its comparison name, the cube is sampled by a direction.
        {kShadowCubePixel,
         0x8B30,
         {"uniform sampler2DShadow hlslcc_zcmpShadowMapTex;", "uniform samplerCube AmbientCubeTex;",
          "textureLod(hlslcc_zcmpShadowMapTex, vec3(Input1.xy,Input1.z), 0.0)", "texture(AmbientCubeTex, Input2.xyz)"}},
        // The depth output is the fragment's depth; no colour output is declared.
        {kDepthPixel, 0x8B30, {"uniform sampler2D DepthTex;", "gl_FragDepth = Temp[0].x;"}},
        {kDepthAndColourPixel,
         0x8B30,
         {"Output0 = vec4(uintBitsToFloat(0x3F800000u)", "gl_FragDepth = uintBitsToFloat(0x3F400000u);"}},
        // The integer input is declared unsigned; the relative reads index
        // the array from the given register.
        {kSkinningVertex, 0x8B31, {"in  uvec4 dcl_Input6;", "vec4 SkinningMatrices[6];", "SkinningMatrices[", "+ 2]"}},
    };
    // Each program passes through three gates: it translates, its fragments turn up in order, and
    // the reference compiler has nothing to say about the whole text. The last one catches invalid
    // GLSL that no fragment looks at.
    for (const auto& c : cases)
    {
        const AssembledShader shader = Assemble(c.text);
        Translation t = Translate(shader.container);
        // Stops the whole test, not just this case, because the lines below read t.result.
        ASSERT_EQ(t.ok, 1) << c.text;
        EXPECT_EQ(t.result->glShaderType, c.glType);
        // The position from which the next fragment is searched. It starts afresh for each
        // program.
        size_t at = 0;
        for (const char* fragment : c.fragments)
        {
            const size_t found = t.text.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << fragment << "\n" << t.text;
            // Resuming one character after the start of the match, not after its end, lets
            // fragments overlap while still forcing their starts into order. After a miss the
            // position stays put, since npos + 1 would wrap to 0 and let later fragments match too
            // early.
            at = found == std::string::npos ? at : found + 1;
        }
        // GlslErrors returns the compiler's messages, so an empty string means that the text was
        // accepted.
        EXPECT_EQ(GlslErrors(t.text, c.glType), "");
    }
}

// The fuzzer's seeds, among them one program with every statement, are
// valid programs: they assemble, translate and compile.
TEST(ShaderText, SeedProgramsCompileAsGLSL)
{
    // Counted so that an empty folder fails the test at the end instead of passing without having
    // checked anything.
    int seeds = 0;
    // Takes each direct entry of the folder as a program and does not go into subfolders. Whatever
    // is put there has to assemble, translate and compile, so a seed that the assembler is meant
    // to refuse does not belong in it.
    for (const auto& entry : std::filesystem::directory_iterator(SHADER_TEXT_SEEDS))
    {
        std::stringstream text;
        // Copies the file as it is, line ends included, through the stream buffer. The temporary
        // ifstream lives until the end of the statement, which is long enough for the copy.
        text << std::ifstream(entry.path()).rdbuf();
        const AssembledShader shader = Assemble(text.str());
        Translation t = Translate(shader.container);
        ASSERT_EQ(t.ok, 1) << entry.path();
        // No table gives the shader type here, so the compiler is told the one the translator
        // found.
        EXPECT_EQ(GlslErrors(t.text, t.result->glShaderType), "") << entry.path();
        seeds++;
    }
    EXPECT_GT(seeds, 0);
}

// The translator declares a block's variables in order without offsets;
// the gaps are filled so that the GLSL layout gives each variable the offset
// the text (and the engine's reflection) gives it.
TEST(ShaderText, ConstantBufferGapsArePadded)
{
    // The variables are declared out of order on purpose: b at 3 * 16 + 8 = 56, a at 16,
    // fSpecularMultiplier at 3 * 16 + 4 = 52. The block must list them by offset: a, then
    // fSpecularMultiplier, then b.
    const AssembledShader shader = Assemble("ps_4_0\ndcl_output o0, SV_Target0\ndcl_constantbuffer cb1[4], ObjectCB\n"
                                            "dcl_variable cb1[3].z, b, float2\ndcl_variable cb1[1], a, float2\n"
                                            "dcl_variable cb1[3].y, fSpecularMultiplier, float\n"
                                            "mov o0, cb1[3].yzzz\nret\n");
    Translation t = Translate(shader.container);
    ASSERT_EQ(t.ok, 1);
    // Traced by offset: a vec4 fills bytes 0 to 15, a takes 16 to 23, two floats at 24 and 28
    // finish that register, a vec4 fills the unused register at 32, and a float at 48 leads up to
    // fSpecularMultiplier at 52. Then b ends at 64, exactly the four registers, so nothing follows
    // it. The comparison covers whitespace as well, even the single space before the first tab.
    EXPECT_NE(t.text.find("uniform ObjectCB {\n \tvec4 _pad1_0;\n\tvec2 a;\n\tfloat _pad1_24;\n\tfloat _pad1_28;\n"
                          "\tvec4 _pad1_32;\n\tfloat _pad1_48;\n\tfloat fSpecularMultiplier;\n\tvec2 b;\n};\n"),
              std::string::npos)
        << t.text;
    EXPECT_EQ(GlslErrors(t.text, t.result->glShaderType), "");
    // The declarations the reflection writer reads hold no padding.
    ASSERT_EQ(shader.buffers.size(), 1u);
    EXPECT_EQ(shader.buffers[0].variables.size(), 3u);
}

// The pixel program's sampling pairs its texture with the named sampler, as
// the program builder reads it to choose sampler states.
TEST(ShaderText, SamplingNamesTheTextureAndSamplerPair)
{
    // The expected pair joins the two declared names with _X_. It comes from the sample
    // instruction, which reads t0 with s0.
    Translation t = Translate(Assemble(kTexturedPixel).container);
    ASSERT_EQ(t.ok, 1);
    ASSERT_EQ(t.result->textureSamplerCount, 1u);
    EXPECT_STREQ(t.result->textureSamplerNames[0], "DiffuseTex_X_LinearClampSmp");
}

// The compare marks its sampler and the cube its dimension, in the program
// and in the resource definitions; the pairs name the comparison texture.
TEST(ShaderText, DepthCompareAndCubeDeclarations)
{
    const AssembledShader shader = Assemble(kShadowCubePixel);
    // The sizes are asserted before the elements are read, as an index past the end of a vector
    // would be undefined. The lists follow the declarations, so index 1 is s1 among the samplers
    // and t1 among the textures.
    ASSERT_EQ(shader.samplers.size(), 2u);
    EXPECT_FALSE(shader.samplers[0].comparison);
    EXPECT_TRUE(shader.samplers[1].comparison);
    ASSERT_EQ(shader.textures.size(), 2u);
    EXPECT_FALSE(shader.textures[0].cube);
    EXPECT_TRUE(shader.textures[1].cube);

    // Decodes the same container without producing GLSL, to see what was stored before the
    // translator interprets it.
    DecodedShader decoded(shader.container);
    ASSERT_NE(decoded.shader, nullptr);
    const struct
    {
        const char* name;
        // The samplers are told apart by flags alone, 0 against 2 for the comparison sampler. The
        // textures are told apart by dimension alone, 4 for the 2D texture against 9 for the cube.
        uint32_t dimension, flags;
    } bindings[] = {
        {"LinearClampSmp", 0, 0}, {"ShadowMapSmp", 0, 2}, {"ShadowMapTex", 4, 0xC}, {"AmbientCubeTex", 9, 0xC}};
    // Guards the fixed loop below, which reads four bindings.
    ASSERT_EQ(decoded->info.resourceBindingCount, 4u);
    for (uint32_t i = 0; i < 4; i++)
    {
        EXPECT_STREQ(decoded->info.resourceBindings[i].name, bindings[i].name);
        EXPECT_EQ(decoded->info.resourceBindings[i].dimension, bindings[i].dimension) << bindings[i].name;
        EXPECT_EQ(decoded->info.resourceBindings[i].flags, bindings[i].flags) << bindings[i].name;
    }
    // The declarations use other dimension numbers than the resource bindings: 3 and 6 here stand
    // for the same two textures that have 4 and 9 above. The list also holds declarations of other
    // kinds, so they are picked out by opcode, and the vector comparison checks their number and
    // order together.
    std::vector<uint32_t> dimensions;
    const ShaderPhase& phase = decoded->phases[MAIN_PHASE];
    for (uint32_t i = 0; i < phase.declarationCounts[0]; i++)
        if (phase.declarations[0][i].opcode == OPCODE_DCL_RESOURCE)
            dimensions.push_back(phase.declarations[0][i].value);
    EXPECT_EQ(dimensions, (std::vector<uint32_t>{3, 6}));

    Translation t = Translate(shader.container);
    ASSERT_EQ(t.ok, 1);
    ASSERT_EQ(t.result->textureSamplerCount, 2u);
    // Only the texture half of the pair gets the comparison prefix; the sampler keeps its declared
    // name. This has to agree with the uniform's name in the GLSL, hlslcc_zcmpShadowMapTex, or a
    // lookup by that name would find nothing.
    EXPECT_STREQ(t.result->textureSamplerNames[0], "hlslcc_zcmpShadowMapTex_X_ShadowMapSmp");
    EXPECT_STREQ(t.result->textureSamplerNames[1], "AmbientCubeTex_X_LinearClampSmp");
}

// Follows one program's declarations into the places where they end up: the input and output
// signatures, the resource bindings, the constant buffer layout, and the assembler's own lists.
TEST(ShaderText, DeclarationsReachSignaturesAndResources)
{
    const AssembledShader shader = Assemble(kTexturedPixel);
    EXPECT_EQ(shader.shaderType, static_cast<uint32_t>(PIXEL_SHADER));
    DecodedShader decoded(shader.container);
    ASSERT_NE(decoded.shader, nullptr);
    EXPECT_EQ(decoded->shaderType, PIXEL_SHADER);
    EXPECT_EQ(decoded->majorVersion, 4u);
    const ShaderInfo& info = decoded->info;

    ASSERT_EQ(info.inputSignatureCount, 2u);
    // The digit at the end of a semantic is split off from its name: TEXCOORD0 is stored as
    // TEXCOORD, and SV_Target0 further down as SV_Target.
    EXPECT_STREQ(info.inputSignatures[0].semanticName, "SV_Position");
    EXPECT_EQ(info.inputSignatures[0].systemValueType, 1u);
    EXPECT_STREQ(info.inputSignatures[1].semanticName, "TEXCOORD");
    EXPECT_EQ(info.inputSignatures[1].registerIndex, 1u);
    // One bit per component, x lowest: .xy gives 1 | 2 = 3.
    EXPECT_EQ(info.inputSignatures[1].mask, 0x3u);
    ASSERT_EQ(info.outputSignatureCount, 1u);
    EXPECT_STREQ(info.outputSignatures[0].semanticName, "SV_Target");
    EXPECT_EQ(info.outputSignatures[0].systemValueType, 64u);

    ASSERT_EQ(info.resourceBindingCount, 3u);
    const struct
    {
        const char* name;
        uint32_t type, bindPoint;
    } bindings[] = {{"LinearClampSmp", 3, 0}, {"DiffuseTex", 2, 0}, {"ObjectCB", 0, 1}};
    for (uint32_t i = 0; i < 3; i++)
    {
        EXPECT_STREQ(info.resourceBindings[i].name, bindings[i].name);
        EXPECT_EQ(info.resourceBindings[i].type, bindings[i].type) << bindings[i].name;
        EXPECT_EQ(info.resourceBindings[i].bindPoint, bindings[i].bindPoint) << bindings[i].name;
    }
    ASSERT_EQ(info.constantBufferCount, 1u);
    const ConstantBuffer& buffer = info.constantBuffers[0];
    // Two registers of 16 bytes each, as declared by cb1[2], even though the last named variable
    // ends at byte 24.
    EXPECT_EQ(buffer.totalSize, 32u);
    ASSERT_EQ(buffer.variableCount, 5u); // one of them padding in the gap, two after the last
    // The list runs fColoring at 0, padding at 16, fAlphaTest at 20, then padding at 24 and 28.
    // That puts fAlphaTest at index 2 and the last padding at index 4.
    EXPECT_STREQ(buffer.variables[2].name, "fAlphaTest");
    EXPECT_EQ(buffer.variables[2].startOffset, 20u);
    EXPECT_EQ(buffer.variables[2].size, 4u);
    EXPECT_STREQ(buffer.variables[4].name, "_pad1_28");

    // What the reflection writer takes from the text.
    ASSERT_EQ(shader.textures.size(), 1u);
    EXPECT_EQ(shader.textures[0].defaultPath, "data/textures/white.dds");
    ASSERT_EQ(shader.buffers.size(), 1u);
    // Counted in registers, while totalSize above is in bytes.
    EXPECT_EQ(shader.buffers[0].registers, 2u);
}

// One instruction line each, read back from the decoded program.
TEST(ShaderText, InstructionsEncodeTheirOperands)
{
    // One decoded operand as it should look. How value is read depends on mode: 0 is a write mask,
    // 1 a full swizzle, 2 a single selected component.
    struct OperandExpect
    {
        int32_t type;
        // For a constant buffer this is the register inside the buffer, not the slot: cb2[3]
        // expects 3.
        int32_t reg;
        uint32_t mode;  // selection mode
        // The first component takes the lowest two bits. Plain xyzw is 0 | 1 << 2 | 2 << 4 | 3 <<
        // 6 = 0xE4. A short swizzle repeats its last component, so .xy becomes xyyy = 0x54 and .w
        // becomes wwww = 0xFF.
        uint32_t value; // mask, or swizzle as four 2-bit fields
        // 1 for an operand written with a minus sign, 0 for one without.
        int32_t modifier = 0;
    };
    const struct
    {
        // May use only registers that head declares below; any other one would make the assembler
        // refuse the program.
        const char* line;
        int32_t opcode;
        uint32_t saturate;
        std::vector<OperandExpect> operands;
    } cases[] = {
        {"mov r0.xz, v1.yx",
         OPCODE_MOV,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x5}, {OPERAND_TYPE_INPUT, 1, 1, 1 | 0 << 2 | 0 << 4 | 0 << 6}}},
        {"add_sat o0, r1, -v0.w",
         OPCODE_ADD,
         1,
         {{OPERAND_TYPE_OUTPUT, 0, 0, 0xF}, {OPERAND_TYPE_TEMP, 1, 1, 0xE4}, {OPERAND_TYPE_INPUT, 0, 1, 0xFF, 1}}},
        {"dp4 r1.x, cb2[3], v0",
         OPCODE_DP4,
         0,
         {{OPERAND_TYPE_TEMP, 1, 0, 0x1},
          {OPERAND_TYPE_CONSTANT_BUFFER, 3, 1, 0xE4},
          {OPERAND_TYPE_INPUT, 0, 1, 0xE4}}},
        {"sample r0, v0.xy, t3, s2",
         OPCODE_SAMPLE,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0xF},
          {OPERAND_TYPE_INPUT, 0, 1, 0x54},
          {OPERAND_TYPE_RESOURCE, 3, 1, 0xE4},
          {OPERAND_TYPE_SAMPLER, 2, 0, 0}}},
        // The reference is one selected component.
        {"sample_c_lz r0.x, v0.xy, t0, s1, -r1.z",
         OPCODE_SAMPLE_C_LZ,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x1},
          {OPERAND_TYPE_INPUT, 0, 1, 0x54},
          {OPERAND_TYPE_RESOURCE, 0, 1, 0xE4},
          {OPERAND_TYPE_SAMPLER, 1, 0, 0},
          {OPERAND_TYPE_TEMP, 1, 2, 2, 1}}},
        {"sample_c_lz r0.x, v0.xy, t0, s1, l(0.5)",
         OPCODE_SAMPLE_C_LZ,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x1},
          {OPERAND_TYPE_INPUT, 0, 1, 0x54},
          {OPERAND_TYPE_RESOURCE, 0, 1, 0xE4},
          {OPERAND_TYPE_SAMPLER, 1, 0, 0},
          {OPERAND_TYPE_IMMEDIATE32, 0, 0, 0}}},
        {"rsq r1.w, r0.z", OPCODE_RSQ, 0, {{OPERAND_TYPE_TEMP, 1, 0, 0x8}, {OPERAND_TYPE_TEMP, 0, 1, 0xAA}}},
        {"div_sat r0.xy, v0, -r1.w",
         OPCODE_DIV,
         1,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x3}, {OPERAND_TYPE_INPUT, 0, 1, 0xE4}, {OPERAND_TYPE_TEMP, 1, 1, 0xFF, 1}}},
        {"lt r0.x, v0.z, l(1.0)",
         OPCODE_LT,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x1}, {OPERAND_TYPE_INPUT, 0, 1, 0xAA}, {OPERAND_TYPE_IMMEDIATE32, 0, 0, 0}}},
        {"ge r0.y, r1.x, v0.w",
         OPCODE_GE,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0x2}, {OPERAND_TYPE_TEMP, 1, 1, 0x00}, {OPERAND_TYPE_INPUT, 0, 1, 0xFF}}},
        {"movc r0, r1.xxxx, v0, l(0.0)",
         OPCODE_MOVC,
         0,
         {{OPERAND_TYPE_TEMP, 0, 0, 0xF},
          {OPERAND_TYPE_TEMP, 1, 1, 0x00},
          {OPERAND_TYPE_INPUT, 0, 1, 0xE4},
          {OPERAND_TYPE_IMMEDIATE32, 0, 0, 0}}},
        {"ret", OPCODE_RET, 0, {}},
    };
    // Declares what the case lines refer to: r0 and r1, two inputs, one output, four buffer
    // registers, and an ordinary as well as a comparison sampler, each with a texture. A new case
    // that needs another register needs its declaration here.
    const std::string head = "vs_4_0\ndcl_input v0, POSITION\ndcl_input v1, NORMAL\ndcl_output o0, SV_Position\n"
                             "dcl_temps 2\ndcl_constantbuffer cb2[4], Globals\ndcl_sampler s2, PointClampSmp\n"
                             "dcl_resource_texture2d t3, HeightTex\ndcl_sampler s1, ShadowMapSmp, mode_comparison\n"
                             "dcl_resource_texture2d t0, ShadowMapTex\n";
    for (const auto& c : cases)
    {
        DecodedShader decoded(Assemble(head + c.line + "\nret\n").container);
        ASSERT_NE(decoded.shader, nullptr) << c.line;
        const ShaderPhase& phase = decoded->phases[MAIN_PHASE];
        // The line under test and the closing ret. Declarations are kept in a list of their own,
        // so the instruction under test is at index 0. The "ret" case simply yields two of them.
        ASSERT_EQ(phase.instructionCounts[0], 2u) << c.line;
        const Instruction& instruction = phase.instructions[0][0];
        EXPECT_EQ(instruction.opcode, c.opcode) << c.line;
        EXPECT_EQ(instruction.saturate, c.saturate) << c.line;
        // Asserted because the loop below indexes the decoded operands by the expected count.
        ASSERT_EQ(instruction.operandCount, c.operands.size()) << c.line;
        for (size_t i = 0; i < c.operands.size(); i++)
        {
            const Operand& o = instruction.operands[i];
            const OperandExpect& e = c.operands[i];
            EXPECT_EQ(o.type, e.type) << c.line << " operand " << i;
            // Only the type of an immediate is compared here. The zeros in its row are fillers and
            // are never read.
            if (e.type == OPERAND_TYPE_IMMEDIATE32)
                continue; // their bits: ImmediatesKeepTheirFloatBits
            EXPECT_EQ(o.registerNumber, e.reg) << c.line << " operand " << i;
            EXPECT_EQ(o.modifier, e.modifier) << c.line << " operand " << i;
            // Without four components there is no mask or swizzle to compare, so mode and value in
            // such a row go unread.
            if (o.componentCount != 4)
                continue;
            EXPECT_EQ(static_cast<uint32_t>(o.selectionMode), e.mode) << c.line << " operand " << i;
            // Picks the decoded field that belongs to the expected mode. For -r1.z as a compare
            // reference the mode is 2 and swizzle[0] must be 2, the index of z. The mode itself
            // was compared just above, so a wrong one shows up as its own failure.
            const uint32_t value = e.mode == 0 ? o.componentMask : e.mode == 1 ? o.rawSwizzle : o.swizzle[0];
            EXPECT_EQ(value, e.value) << c.line << " operand " << i;
        }
    }
}

TEST(ShaderText, ImmediatesKeepTheirFloatBits)
{
    DecodedShader decoded(Assemble("ps_4_0\ndcl_output o0, SV_Target0\nmov o0, l(1.5, -2, 0, 0.25)\nret\n").container);
    ASSERT_NE(decoded.shader, nullptr);
    // Operand 0 is the destination o0; operand 1 is the immediate.
    const Operand& immediate = decoded->phases[MAIN_PHASE].instructions[0][0].operands[1];
    EXPECT_EQ(immediate.type, OPERAND_TYPE_IMMEDIATE32);
    // These values are exact in binary, so they can be compared without a tolerance. The text
    // writes -2 and 0 without a decimal point, and they must still be stored as floats, not as
    // integers.
    const float expected[4] = {1.5f, -2.0f, 0.0f, 0.25f};
    for (int i = 0; i < 4; i++)
    {
        float value;
        // Reinterprets the stored 32 bits as a float. A cast would convert the integer's value
        // instead: the bits of 1.5, 0x3FC00000, would turn into a number above a billion.
        std::memcpy(&value, &immediate.immediates32[i], 4);
        EXPECT_EQ(value, expected[i]) << i;
    }
}

TEST(ShaderText, ErrorsNameTheLine)
{
    const struct
    {
        // Each declares just enough to reach the check it is about. Without dcl_temps, for
        // example, a program using r0 would stop at the missing declaration before its swizzle or
        // operand count mattered.
        std::string text;
        // Some limits are easier to see in numbers. In cb2[r0.x + 2] the constant part alone is
        // held against the two registers, 0 and 1, so it lies outside. An array reserves whole
        // registers: float2[2] at cb0[0] has its last element in bytes 16 to 23, yet a float at
        // cb0[1].w, byte 28, still counts as overlapping.
        std::string error;
    } cases[] = {
        {"", "line 1: no version line (vs_4_0, ps_4_0, ...)"},
        {"// nothing\nmov r0, r1", "line 2: expected a version line (vs_4_0, ps_4_0, ...), found 'mov'"},
        {"ps_3_0", "line 1: expected a version line (vs_4_0, ps_4_0, ...), found 'ps_3_0'"},
        {"ps_4_0\n\nfrobnicate r0", "line 3: unknown statement 'frobnicate'"},
        {"ps_4_0\nmov r0, r1", "line 2: r0 is not declared (dcl_temps)"},
        {"ps_4_0\ndcl_temps 1\nmov r0, v2", "line 3: v2 is not declared"},
        {"ps_4_0\ndcl_temps 1\nadd r0, r0", "line 3: add takes 3 operands, found 2"},
        // The depth output: pixel shaders only, declared once, one component.
        {"vs_4_0\ndcl_output oDepth", "line 2: oDepth is a pixel shader output"},
        {"ps_4_0\ndcl_output oDepth\ndcl_output oDepth", "line 3: oDepth is declared twice"},
        {"ps_4_0\ndcl_output oDepth.x", "line 2: expected dcl_output oDepth"},
        {"ps_4_0\ndcl_output oDepth, SV_Depth", "line 2: expected dcl_output oDepth"},
        {"ps_4_0\nmov oDepth, l(0.5)", "line 2: oDepth is not declared"},
        {"ps_4_0\ndcl_output oDepth\nmov oDepth.xy, l(0.5)",
         "line 3: oDepth holds one component: write oDepth or oDepth.x, not 'oDepth.xy'"},
        {"ps_4_0\ndcl_output oDepth\nmov oDepth.y, l(0.5)",
         "line 3: oDepth holds one component: write oDepth or oDepth.x, not 'oDepth.y'"},
        {"ps_4_0\ndcl_output oDepth\nmov oDepth.q, l(0.5)", "line 3: bad mask '.q'"},
        {"ps_4_0\ndcl_temps 1\nmov oDepth, r0", "line 3: oDepth is not declared"},
        {"ps_4_0\ndcl_temps 1\nmov r0.yx, r0", "line 3: bad mask '.yx'"},
        {"ps_4_0\ndcl_temps 1\nmov r0, r0.q", "line 3: bad swizzle '.q'"},
        {"ps_4_0\ndcl_temps 1\nmov r0, l(1, 2)", "line 3: an immediate holds one or four numbers: l(1, 2)"},
        {"ps_4_0\ndcl_temps 1\nmov r0, l(1x)", "line 3: bad number '1x' in l(1x)"},
        {"ps_4_0\ndcl_temps 1\nret_sat", "line 3: ret takes no _sat"},
        {"ps_4_0\ndcl_temps 1\nlt_sat r0, r0, r0", "line 3: lt takes no _sat"},
        {"ps_4_0\ndcl_temps 1\nmovc r0, r0, r0", "line 3: movc takes 4 operands, found 3"},
        {"ps_4_0\ndcl_temps 1\ndcl_constantbuffer cb0[1], A\nmov r0, cb0[1]", "line 4: cb0[1] lies outside A"},
        {"ps_4_0\ndcl_temps 1\nsample r0, r0, t0, s0", "line 3: t0 is not declared"},
        {"vs_4_0\ndcl_output o0, SV_Target0", "line 2: system value SV_Target is not known for this stage's outputs"},
        {"ps_4_0\ndcl_output o1, SV_Target0", "line 2: SV_Target0 must be written to o0"},
        {"ps_4_0\ndcl_input v0, A\ndcl_input v0, B", "line 3: v0 is declared twice"},
        {"ps_4_0\ndcl_output o32, SV_Target32", "line 2: o32 is out of range (o0 to o31)"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0].z, x, float4",
         "line 3: variable x is not aligned for its type (float2 at .x or .z; float3, float4 and arrays at .x)"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0].y, x, float2",
         "line 3: variable x is not aligned for its type (float2 at .x or .z; float3, float4 and arrays at .x)"},
        {"ps_4_0\ndcl_constantbuffer cb0[2], A\ndcl_variable cb0[0], x, float2[2]\ndcl_variable cb0[1].w, y, float",
         "line 4: variable y overlaps or repeats x"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0], _pad0, float",
         "line 3: names beginning with _pad are kept for padding"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0], x, float4[2]",
         "line 3: variable x lies outside A"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0], x, float4\ndcl_variable cb0[0].w, y, float",
         "line 4: variable y overlaps or repeats x"},
        {"ps_4_0\ndcl_constantbuffer cb0[1], A\ndcl_variable cb0[0], x, half",
         "line 3: unknown variable type 'half' (float, float2, float3, float4)"},
        {"ps_4_0\ndcl_resource_texture2d t0, Tex, default",
         "line 2: expected dcl_resource_texture2d t<n>, <name>[, \"<default texture path>\"]"},
        {"ps_4_0\ndcl_sampler s0, Smp, comparison", "line 2: expected dcl_sampler s<n>, <name>[, mode_comparison]"},
        {"ps_4_0\ndcl_resource_texturecube s0, Tex",
         "line 2: expected dcl_resource_texturecube t<n>, <name>[, \"<default texture path>\"]"},
        // A comparison sampler is read by the compare alone, and the compare
        // reads a 2D texture with a one-component reference.
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S, mode_comparison\ndcl_resource_texture2d t0, T\nsample r0, r0, t0, s0",
         "line 5: s0 is a comparison sampler, which only sample_c_lz reads with"},
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S\ndcl_resource_texture2d t0, T\nsample_c_lz r0.x, r0, t0, s0, r0.z",
         "line 5: s0 is not a comparison sampler (dcl_sampler s<n>, <name>, mode_comparison)"},
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S, mode_comparison\ndcl_resource_texturecube t0, T\n"
         "sample_c_lz r0.x, r0, t0, s0, r0.z",
         "line 5: sample_c_lz reads a two-dimensional texture; t0 is a cube"},
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S, mode_comparison\ndcl_resource_texture2d t0, T\n"
         "sample_c_lz r0.x, r0, t0, s0, r0.zw",
         "line 5: the reference 'r0.zw' must be one component (r0.x) or one number (l(0.5))"},
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S, mode_comparison\ndcl_resource_texture2d t0, T\n"
         "sample_c_lz r0.x, r0, t0, s0, l(1, 2, 3, 4)",
         "line 5: the reference 'l(1, 2, 3, 4)' must be one number"},
        {"ps_4_0\ndcl_temps 1\ndcl_sampler s0, S, mode_comparison\ndcl_resource_texture2d t0, T\n"
         "sample_c_lz r0.x, r0, t0, s0",
         "line 5: sample_c_lz takes 5 operands, found 4"},
        // Integer inputs and relative constant reads.
        {"vs_4_0\ndcl_input v0, A, int", "line 2: unknown input type 'int' (uint)"},
        {"ps_4_0\ndcl_input v0, A, uint", "line 2: only a vertex input that is no system value can be uint"},
        {"vs_4_0\ndcl_input v0, SV_VertexID, uint", "line 2: only a vertex input that is no system value can be uint"},
        {"vs_4_0\ndcl_output o0, A, uint", "line 2: expected dcl_output o<n>[.mask], <semantic>"},
        {"vs_4_0\ndcl_temps 1\nftou_sat r0, r0", "line 3: ftou takes no _sat"},
        {"vs_4_0\ndcl_temps 1\ndcl_constantbuffer cb2[2], B\ndcl_variable cb2[0], m, float4[2]\n"
         "mov r0, cb2[r0.xy + 1]",
         "line 5: bad index 'r0.xy' (one component of a temp, as r0.x)"},
        {"vs_4_0\ndcl_temps 1\ndcl_constantbuffer cb2[2], B\ndcl_variable cb2[0], m, float4[2]\n"
         "mov r0, cb2[r1.x + 1]",
         "line 5: r1 is not declared (dcl_temps)"},
        {"vs_4_0\ndcl_temps 1\ndcl_constantbuffer cb2[2], B\ndcl_variable cb2[0], m, float4[2]\n"
         "mov r0, cb2[r0.x + 2]",
         "line 5: cb2[2] lies outside B"},
        {"vs_4_0\ndcl_temps 1\ndcl_constantbuffer cb2[2], B\ndcl_variable cb2[0], m, float4\n"
         "mov r0, cb2[r0.x]",
         "line 5: cb2[0] is read by index but lies in no array variable of B"},
        {"vs_4_0\ndcl_temps 1\ndcl_constantbuffer cb2[r0.x], B",
         "line 3: expected dcl_constantbuffer cb<slot>[<registers>], <name>"},
        // The translator writes the outputs at the return: a program must end
        // with one, named at its last instruction or else its last line.
        {"ps_4_0\ndcl_output o0, SV_Target0", "line 2: the program must end with ret"},
        {"ps_4_0\ndcl_output o0, SV_Target0\nmov o0, l(1)\n\n// done\n", "line 3: the program must end with ret"},
        {"ps_4_0\ndcl_output o0, SV_Target0\nret\nmov o0, l(1)", "line 4: the program must end with ret"},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so the empty container checked below cannot be left over from,
        // or hidden by, an earlier one.
        AssembledShader shader;
        std::string error;
        EXPECT_FALSE(AssembleShaderText(c.text, shader, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refusal must leave no partly built program for a caller to pass on.
        EXPECT_TRUE(shader.container.empty()) << c.text;
    }
}

TEST(ShaderText, LineNumbersCountFromTheGivenFirstLine)
{
    AssembledShader shader;
    std::string error;
    EXPECT_FALSE(AssembleShaderText("ps_4_0\nbad", shader, error, 10));
    EXPECT_EQ(error, "line 11: unknown statement 'bad'");
}
} // namespace
