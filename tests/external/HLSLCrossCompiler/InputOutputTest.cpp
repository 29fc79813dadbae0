/*
 * Pins the GLSL declarations, macros and copies that come out for the registers a program
 * declares. Each test lists cases of a few tokens for one stage, and RunProgramCases compares the
 * translation with pieces of expected text. Declared inputs carry a name that depends on the
 * stages before them, while outputs are reached through an OutputN macro. Built-in outputs go
 * through a phase variable that is copied when the phase ends. One StageLinkData passed to two
 * runs carries interpolation from a pixel program to a vertex program, so the pixel program has to
 * run first.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaderasm;

// Moves input 0 into r0. For a plain vertex input the declaration alone gives no copy in main, so
// a case that expects "Input0 = dcl_Input0" needs an instruction that reads the register.
const Tokens kReadInputs = Instr(OPCODE_MOV, {Temp(0), Input(0)});

TEST(StageInputs, DeclaredUnderStageNamesAndCopiedWhenRead)
{
    // Inputs 0, 3 and 5 are declared but only 0 and 3 are read. All three get declarations, and
    // Input5 must not get a copy. The gaps between the registers also show that a location is the
    // register number and not a running count.
    const std::vector<Tokens> vertexInputs = {Dcl(OPCODE_DCL_INPUT, Input(0)), Dcl(OPCODE_DCL_INPUT, Input(3)),
                                              Dcl(OPCODE_DCL_INPUT, Input(5)), kReadInputs,
                                              Instr(OPCODE_MOV, {Temp(0), Input(3)})};
    // Interpolation mode 1 gives flat and mode 2 gives no qualifier. In the geometry case the
    // indices {3, 1} mean three vertices of register 1, so the arrays have size 3 and the copies
    // run from element 2 down to 0. The index range starts at register 2 and spans two registers,
    // so register 3 is element 1 of that array and must not be declared by itself. Masks limit the
    // built-in copies: Mask(3) of the fragment position copies just xy.
    RunProgramCases({
        {"vertex inputs",
         VERTEX_SHADER,
         vertexInputs,
         {" in  vec4 dcl_Input0;\nvec4 Input0;\n", " in  vec4 dcl_Input3;\nvec4 Input3;\n",
          " in  vec4 dcl_Input5;\nvec4 Input5;\n",
          "void main()\n{\n    Input0 = dcl_Input0;\n    Input3 = dcl_Input3;\n"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {},
         {"Input5 = "}},
        {"vertex inputs from 330 have locations",
         VERTEX_SHADER,
         vertexInputs,
         {"layout(location = 0)  in  vec4 dcl_Input0;\n", "layout(location = 3)  in  vec4 dcl_Input3;\n"},
         GLSL_UNIFORM_BLOCKS,
         8},
        {"no explicit locations",
         VERTEX_SHADER,
         vertexInputs,
         {" in  vec4 dcl_Input0;\n"},
         GLSL_NO_EXPLICIT_LOCATIONS,
         8,
         {},
         {"layout(location"}},
        {"GLSL 1.20 attributes", VERTEX_SHADER, vertexInputs, {" attribute  vec4 dcl_Input0;\n"}, 0, 4},
        {"flat pixel input", PIXEL_SHADER, {Dcl(OPCODE_DCL_INPUT_PS, Input(1), 1)}, {"flat in  vec4 VtxGeoOutput1;\n"}},
        {"linear pixel input", PIXEL_SHADER, {Dcl(OPCODE_DCL_INPUT_PS, Input(1), 2)}, {"\n in  vec4 VtxGeoOutput1;\n"}},
        {"pixel input after a domain program",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_INPUT_PS, Input(1), 2)},
         {" in  vec4 DomOutput1;\n"},
         GLSL_PS_AFTER_DS},
        {"signature type and semantic name",
         VERTEX_SHADER,
         {Dcl(OPCODE_DCL_INPUT, Input(2)), Instr(OPCODE_MOV, {Temp(0), Input(2)})},
         {" in  ivec4 in_BLENDINDICES0;\nivec4 Input2;\n", "    Input2 = in_BLENDINDICES0;\n"},
         GLSL_SEMANTIC_NAMES,
         7,
         {SignatureChunk("ISGN", {{"BLENDINDICES", 0, 0, 2, 2}})}},
        {"per-vertex geometry input copied last element first",
         GEOMETRY_SHADER,
         {Dcl(OPCODE_DCL_INPUT, Reg(OPERAND_TYPE_INPUT, {3, 1})),
          Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_INPUT, {2, 1})})},
         {"in  vec4 VtxOutput1 [3];\nvec4 Input1[3];\n",
          "    Input1[2] = VtxOutput1[2];\n    Input1[1] = VtxOutput1[1];\n    Input1[0] = VtxOutput1[0];\n"}},
        {"input index range declares one array",
         PIXEL_SHADER,
         {Instr(OPCODE_DCL_INDEX_RANGE, {Input(2)}, 0, {2}), Dcl(OPCODE_DCL_INPUT_PS, Input(2), 2),
          Dcl(OPCODE_DCL_INPUT_PS, Input(3), 2)},
         {" in  vec4 VtxGeoOutput2[2];\nvec4 Input2[2];\n"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {},
         {"VtxGeoOutput3"}},
        {"vertex id",
         VERTEX_SHADER,
         {Dcl(OPCODE_DCL_INPUT_SGV, Input(0).Mask(1), 0, {6}), Instr(OPCODE_MOV, {Temp(0), Input(0).Select(0)})},
         {"vec4 Input0;\n", "    Input0.x = uint(gl_VertexID);\n"}},
        {"fragment position keeps its selection",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_INPUT_PS_SIV, Input(0).Mask(3), 4, {1})},
         {"vec4 Input0;\n", "    Input0.xy = gl_FragCoord.xy;\n"}},
        {"thread ids are built-ins",
         COMPUTE_SHADER,
         {Dcl(OPCODE_DCL_INPUT, Reg(OPERAND_TYPE_INPUT_THREAD_ID, {}, 4))},
         {"void main"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {},
         {"dcl_Input"}},
    });

    // A per-vertex input beyond a patch's 32 vertices cannot be declared, so
    // the program is refused.
    const Tokens beyond = Dcl(OPCODE_DCL_INPUT, Reg(OPERAND_TYPE_INPUT, {100000, 1}));
    // Reads vertex 2 of register 1, the register that the oversized declaration names, so the
    // program both declares and uses it.
    const Tokens read = Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_INPUT, {2, 1})});
    // The rest of the program is well formed and ends in RET, so the vertex count is what makes ok
    // 0. The text is not examined.
    EXPECT_EQ(
        Translate(Container({ProgramChunk(Program(GEOMETRY_SHADER, 5, 0, {beyond, read, Instr(OPCODE_RET)}))})).ok, 0);
}

// The link is the state shared by both runs: the pixel program writes the interpolation mode of
// its inputs, and the vertex program then reads it to qualify the outputs with the same register
// numbers. Swapping the runs would leave the vertex output without flat.
TEST(StageInputs, PixelInterpolationIsPublishedToTheVertexOutputs)
{
    StageLinkData link{};
    // A stale value at a register the pixel program does not declare. It has to be 0 afterwards,
    // which shows that the run resets old entries and does not merely add its own.
    link.interpolation[4] = 9;
    RunProgramCases({{"pixel", PIXEL_SHADER, {Dcl(OPCODE_DCL_INPUT_PS, Input(1), 1)}, {"flat in"}}}, &link);
    EXPECT_EQ(link.interpolation[1], 1u);
    EXPECT_EQ(link.interpolation[4], 0u);
    // The vertex tokens say nothing about interpolation; flat comes from entry 1 of the link,
    // which the pixel run set to 1. GLSL versions that match qualifiers across stages need both
    // sides to agree.
    RunProgramCases({{"vertex",
                      VERTEX_SHADER,
                      {Dcl(OPCODE_DCL_OUTPUT, Output(1))},
                      {"flat out  vec4 VtxGeoOutput1;\n#define Output1 VtxGeoOutput1\n"}}},
                    &link);
}

TEST(StageOutputs, UserOutputsByStage)
{
    const Tokens o1 = Dcl(OPCODE_DCL_OUTPUT, Output(1));
    // With dual-source blending both colours share location 0 and differ by index, 0 and 1. Stream
    // 1 adds the suffix _S1 to both the variable and its macro. In the hull case the same register
    // is a per-vertex output in the control point phase and a patch output in the join phase. In
    // the last case register 1 packs TEXCOORD1 in xy (0x3) and TEXCOORD2 in zw (0xC): the macro
    // names the first, and the second receives Output1.zw in its own xy just before the return.
    RunProgramCases({
        {"vertex", VERTEX_SHADER, {o1}, {"\n out  vec4 VtxGeoOutput1;\n#define Output1 VtxGeoOutput1\n"}},
        {"vertex feeding a geometry program", VERTEX_SHADER, {o1}, {" out  vec4 VtxOutput1;\n"}, GLSL_VS_FEEDS_GS},
        {"pixel colour",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Output(0))},
         {"\nout  vec4 PixOutput0;\n#define Output0 PixOutput0\n"}},
        {"pixel colour from 330",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Output(0))},
         {"layout(location = 0) out  vec4 PixOutput0;\n"},
         0,
         8},
        {"dual-source blending",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Output(0)), o1},
         {"layout(location = 0, index = 0) out  vec4 PixOutput0;\n",
          "layout(location = 0, index = 1) out  vec4 PixOutput1;\n"},
         GLSL_DUAL_SOURCE_BLENDING,
         8},
        {"GLSL ES 1 colour",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Output(0))},
         {"#define Output0 gl_FragData[0]\n"},
         0,
         1,
         {},
         {"PixOutput"}},
        {"colour and conservative depth",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Reg(OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL, {}, 1)), Dcl(OPCODE_DCL_OUTPUT, Output(0))},
         {"#ifdef GL_ARB_conservative_depth\n#extension GL_ARB_conservative_depth : enable\n"
          "layout (depth_less) out float gl_FragDepth;\n#endif\n",
          "#define Output0 PixOutput0\n"}},
        {"geometry stream",
         GEOMETRY_SHADER,
         {Dcl(OPCODE_DCL_STREAM, Reg(OPERAND_TYPE_STREAM, {1}, 0)), Dcl(OPCODE_DCL_OUTPUT, Output(2))},
         {"out vec4 VtxGeoOutput2_S1;\n#define Output2_S1 VtxGeoOutput2_S1\n"}},
        {"hull phases",
         HULL_SHADER,
         {Instr(OPCODE_HS_DECLS), Instr(OPCODE_HS_CONTROL_POINT_PHASE), o1, Instr(OPCODE_RET),
          Instr(OPCODE_HS_JOIN_PHASE), o1},
         {"out vec4 HullOutput1[];\n#define Output1 HullOutput1[gl_InvocationID]\n",
          "out patch vec4 HullOutput1[];\n#define Output1 HullOutput1[gl_InvocationID]\n"}},
        {"semantic names pack two semantics",
         VERTEX_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT, Output(1).Mask(3)), Dcl(OPCODE_DCL_OUTPUT, Output(1).Mask(0xC))},
         {" out  vec4 TEXCOORD1;\n#define Output1 TEXCOORD1\n", "out vec4 TEXCOORD2;\n",
          "void main()\n{\nTEXCOORD2.xy = Output1.zw;\n    return;\n}\n"},
         GLSL_SEMANTIC_NAMES,
         7,
         {SignatureChunk("OSGN", {{"TEXCOORD", 1, 0, 3, 1, 0x3}, {"TEXCOORD", 2, 0, 3, 1, 0xC}})}},
    });
}

TEST(StageOutputs, BuiltinsAreCopiedWhenThePhaseReturns)
{
    // OutputN is redefined as phaseP_OutputN, so the instructions write a plain variable that is
    // converted and copied at the end. P is 0 for vertex and geometry programs, 2 for the control
    // point phase and 3 for the fork phase. A position with mask 7 has no w, so the copy supplies
    // 1. An index range of four turns one tessellation declaration into an array and four copies,
    // from [0] to [3]. The control point phase puts its copy directly before the closing brace,
    // with no return after it.
    RunProgramCases({
        {"position",
         VERTEX_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT_SIV, Output(0), 0, {1})},
         {"#undef Output0\n#define Output0 phase0_Output0\nvec4 phase0_Output0;\n",
          "    gl_Position = vec4(phase0_Output0);\n    return;\n"}},
        {"position of three components",
         VERTEX_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT_SIV, Output(0).Mask(7), 0, {1})},
         {"    gl_Position = vec4(phase0_Output0.xyz, 1);\n"}},
        {"layer is int",
         GEOMETRY_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT_SIV, Output(3).Mask(1), 0, {4})},
         {"ivec4 phase0_Output3;\n", "gl_Layer = int(phase0_"}},
        {"ranged outer tessellation factors",
         HULL_SHADER,
         {Instr(OPCODE_HS_DECLS), Instr(OPCODE_HS_FORK_PHASE), Instr(OPCODE_DCL_INDEX_RANGE, {Output(0)}, 0, {4}),
          Dcl(OPCODE_DCL_OUTPUT_SIV, Output(0).Mask(1), 0, {11})},
         {"vec4 phase3_Output0[4];\n", "    gl_TessLevelOuter[0] = float(phase3_Output0[0].x);\n",
          "    gl_TessLevelOuter[3] = float(phase3_Output0[3].x);\n"}},
        {"single outer tessellation factor",
         HULL_SHADER,
         {Instr(OPCODE_HS_DECLS), Instr(OPCODE_HS_FORK_PHASE), Dcl(OPCODE_DCL_OUTPUT_SIV, Output(0).Mask(1), 0, {11})},
         {"vec4 phase3_Output0;\n", "    gl_TessLevelOuter[0] = float(phase3_Output0.x);\n"}},
        {"hull control points end with their copies",
         HULL_SHADER,
         {Instr(OPCODE_HS_DECLS), Instr(OPCODE_HS_CONTROL_POINT_PHASE), Dcl(OPCODE_DCL_OUTPUT, Output(0))},
         {"#define Output0 phase2_Output0\nvec4 phase2_Output0;\n",
          "void control_point_phase0()\n{\n    gl_out[gl_InvocationID].gl_Position = vec4(phase2_Output0);\n}\n"}},
        {"unknown system value by its text",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_OUTPUT_SIV, Output(1), 0, {10})},
         {"out vec4 sampleIndex;\n#define Output1 sampleIndex\n"}},
    });
}
} // namespace
