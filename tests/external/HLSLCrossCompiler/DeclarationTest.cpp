/*
 * Translates small hand-built programs of declaration tokens, some with a few instructions, and
 * pins the GLSL declarations that result. All tests but the last pass rows to RunProgramCases; the
 * last compares the text itself, since it also covers function bodies. Where a row supplies
 * reflection data, its bind points have to agree with the registers in the tokens, because the
 * declared names and types are taken from there. Flags and language number then decide which form
 * a declaration takes.
 */
#include "tests/external/HLSLCrossCompiler/FuzzSeeds.h"
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace shaderasm;

// Describes a type of one row without members, enough for scalars and vectors; matrices and
// structures write out their TypeDesc. An elements value of 0 means no array.
TypeDesc Type(uint16_t varClass, uint16_t varType, uint16_t columns, uint16_t elements = 0)
{
    return TypeDesc{varClass, varType, 1, columns, elements, {}};
}

// Reflects a single constant buffer at slot 0, the slot that kBuffer0 declares. The name is given
// twice, since the binding and the buffer description have to agree. 256 bytes are 16 registers of
// 16 bytes.
Chunk Buffers(const std::vector<VariableDesc>& variables, const char* name = "$Globals")
{
    return ResourceChunk(5, {{name, 0, 0, 0, 0, 0, 1}}, {{name, 256, variables}});
}

// Slot 0 with 16 registers. Without reflection this size is what the declaration is built from, as
// vec4 data[16] in the unreflected row shows.
const Tokens kBuffer0 = Dcl(OPCODE_DCL_CONSTANT_BUFFER, Reg(OPERAND_TYPE_CONSTANT_BUFFER, {0, 16}));
const VariableDesc kColor{"Color", 0, 16, Type(SVC_VECTOR, SVT_FLOAT, 4), {}};

// Immediate constants are raw words, so a float goes in as its bit pattern: 1.5f is 0x3FC00000,
// which the integer array prints as 1069547520.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A row gives a name, a stage, the tokens and the texts that must occur, then optionally flags,
// language, reflection chunks and texts that must not occur. The languages used are 4 for GLSL
// 1.20, 7 for 1.50, 8 for 3.30 and 12 for 4.30.
TEST(Declarations, TemporariesAndGlobalFlags)
{
    const Tokens temps = Instr(OPCODE_DCL_TEMPS, {}, 0, {4});
    // Registers are untyped, so one declaration yields parallel arrays, one for each base type the
    // language and global flags allow. A count of 0 must yield no array at all, as GLSL has no
    // zero-length ones. An indexable temporary lists register, length and components: {1, 6, 3}
    // becomes vec3 TempArray1[6].
    RunProgramCases({
        {"no registers", PIXEL_SHADER, {Instr(OPCODE_DCL_TEMPS, {}, 0, {0})}, {"void main"}, 0, 7, {}, {"Temp"}},
        {"GLSL 1.20 has no uint temporaries",
         PIXEL_SHADER,
         {temps},
         {"vec4 Temp[4];\nivec4 Temp_int[4];\nvoid main"},
         0,
         4},
        {"GLSL 1.50", PIXEL_SHADER, {temps}, {"vec4 Temp[4];\nivec4 Temp_int[4];\nuvec4 Temp_uint[4];\nvoid main"}},
        {"doubles",
         PIXEL_SHADER,
         {Instr(OPCODE_DCL_GLOBAL_FLAGS, {}, 0x2), temps},
         {"#extension GL_ARB_gpu_shader_fp64 : enable\n", "uvec4 Temp_uint[4];\ndvec4 Temp_double[4];\n"}},
        {"early depth test",
         PIXEL_SHADER,
         {Instr(OPCODE_DCL_GLOBAL_FLAGS, {}, 0x4)},
         {"layout(early_fragment_tests) in;\n"}},
        {"indexable temporaries",
         PIXEL_SHADER,
         {Instr(OPCODE_DCL_INDEXABLE_TEMP, {}, 0, {1, 6, 3})},
         {"vec3 TempArray1[6];\nivec3 TempArray1_int[6];\nuvec3 TempArray1_uint[6];\n"}},
    });
}

// One buffer can come out as a uniform block, a structure, loose uniforms or, without reflection,
// a std140 block of raw registers. A binding is written at 4.30 but must be absent at 1.50. The $
// of $Globals is not legal in a GLSL name and is dropped.
TEST(Declarations, ConstantBuffers)
{
    const TypeDesc matrices{SVC_MATRIX_COLUMNS, SVT_FLOAT, 3, 3, 3, {}};
    // Four rows by three columns. GLSL puts the column count first, hence mat3x4, and three
    // columns of one register each make the 48 bytes of World.
    const TypeDesc matrix{SVC_MATRIX_COLUMNS, SVT_FLOAT, 4, 3, 0, {}};
    // Offsets and sizes are in bytes. Array elements start on a new register and the last is not
    // padded, so the two uints of Count take 16 + 4 = 20. A structure type has to be written ahead
    // of the block that uses it, since GLSL needs a type declared before use.
    RunProgramCases({
        {"globals block",
         VERTEX_SHADER,
         {kBuffer0},
         {"\nuniform Globals {\n \tvec4 Color;\n};\n"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {Buffers({kColor})},
         {"binding"}},
        {"globals block at 430",
         VERTEX_SHADER,
         {kBuffer0},
         {"layout(binding = 0) uniform Globals {\n"},
         GLSL_UNIFORM_BLOCKS,
         12,
         {Buffers({kColor})}},
        {"globals structure",
         VERTEX_SHADER,
         {kBuffer0},
         {"uniform struct Globals", "_Type {\n\tvec4 Color;\n} Globals"},
         0,
         7,
         {Buffers({kColor})}},
        {"loose globals",
         VERTEX_SHADER,
         {kBuffer0},
         {"uniform \tvec4 Color;\n"},
         GLSL_GLOBALS_AS_UNIFORMS,
         7,
         {Buffers({kColor})},
         {"struct Globals"}},
        {"variable types",
         VERTEX_SHADER,
         {kBuffer0},
         {"\tint Flag;\n", "\tbvec3 Mask;\n", "\tmat4 Bones[3];\n", "\tmat3x4 World;\n", "\tuint Count[2];\n"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {Buffers({{"Flag", 0, 4, Type(SVC_SCALAR, SVT_BOOL, 1), {}},
                   {"Mask", 16, 12, Type(SVC_VECTOR, SVT_BOOL, 3), {}},
                   {"Bones", 32, 144, matrices, {}},
                   {"World", 176, 48, matrix, {}},
                   {"Count", 224, 20, Type(SVC_SCALAR, SVT_UINT, 1, 2), {}}})}},
        {"structure types before their buffer",
         VERTEX_SHADER,
         {kBuffer0},
         {"struct Light_Type {\n\tvec3 Direction;\n};\nuniform Globals {\n \tLight_Type Light;\n};\n"},
         GLSL_UNIFORM_BLOCKS,
         7,
         {Buffers({{"Light",
                    0,
                    12,
                    TypeDesc{SVC_STRUCT, 0, 1, 3, 0, {{"Direction", Type(SVC_VECTOR, SVT_FLOAT, 3), 0}}},
                    {}}})}},
        {"unreflected buffer",
         VERTEX_SHADER,
         {kBuffer0},
         {"layout(std140) uniform ConstantBuffer0 {\n\tvec4 data[16];\n} cb0;\n"}},
    });
}

Chunk Textures(const std::vector<BindingDesc>& bindings) { return ResourceChunk(5, bindings, {}); }

// The return type token is the same for each texture, yet the int and uint rows expect isampler2D
// and usamplerBuffer: the prefix follows the reflected binding.
Tokens Texture(uint32_t dimension, uint32_t r)
{
    return Dcl(OPCODE_DCL_RESOURCE, Reg(OPERAND_TYPE_RESOURCE, {r}, 0), dimension, {0x5555});
}

TEST(Declarations, TexturesAndViews)
{
    // A comparing sample needs a shadow sampler type in GLSL, while plain sampling needs the
    // ordinary one. A texture used both ways therefore becomes two uniforms, the shadow one with a
    // prefix to keep the names apart.
    const Tokens compare = Instr(OPCODE_SAMPLE_C, {Temp(0).Mask(1), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0}),
                                                   Reg(OPERAND_TYPE_SAMPLER, {0}), Temp(2).Select(0)});
    const Tokens plain =
        Instr(OPCODE_SAMPLE, {Temp(0), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0}), Reg(OPERAND_TYPE_SAMPLER, {0})});
    const Tokens sampler = Dcl(OPCODE_DCL_SAMPLER, Reg(OPERAND_TYPE_SAMPLER, {0}, 0));
    // Texture and sampler both sit at bind point 0; they do not clash because their binding types,
    // 2 and 3, differ.
    const Chunk tex2d = Textures({{"Tex", 2, 5, 4, 0, 0, 1}, {"Smp", 3, 0, 0, 0, 0, 1}});
    const Tokens view =
        Dcl(OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED, Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}, 0), 3, {5});
    const Tokens store =
        Instr(OPCODE_STORE_UAV_TYPED, {Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}), Temp(0), Temp(1)});
    const Tokens load = Instr(OPCODE_LD_UAV_TYPED, {Temp(0), Temp(1), Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0})});
    // A store needs its view's dimension from the reflection.
    const Chunk view2d = Textures({{"View", 4, 5, 4, 0, 0, 1}});
    // The view rows differ only in which accesses the program makes, and the qualifiers follow
    // from that: a store alone gives writeonly without a format, a load alone gives readonly with
    // one, and both together give the format only. GLSL requires a format on images that are read.
    // The structured row's stride of 16 bytes matches its single vec4 element.
    RunProgramCases({
        {"shadow and plain uniforms",
         PIXEL_SHADER,
         {Texture(3, 0), sampler, compare, plain},
         {"uniform sampler2DShadow hlslcc_zcmpTex;\nuniform sampler2D Tex;\n"},
         0,
         7,
         {tex2d}},
        {"texture locations follow the buffers at 430",
         PIXEL_SHADER,
         {Texture(3, 0)},
         {"layout(location = 0) uniform sampler2D Tex;\n"},
         0,
         12,
         {tex2d}},
        {"multisampled textures have no shadow form",
         PIXEL_SHADER,
         {Texture(4, 0), sampler, compare},
         {"uniform sampler2DMS Tex;\n"},
         0,
         7,
         {Textures({{"Tex", 2, 5, 6, 0, 0, 1}})},
         {"Shadow"}},
        {"int texture",
         PIXEL_SHADER,
         {Texture(3, 0)},
         {"uniform isampler2D Tex;\n"},
         0,
         7,
         {Textures({{"Tex", 2, 3, 4, 0, 0, 1}})}},
        {"uint buffer",
         PIXEL_SHADER,
         {Texture(1, 0)},
         {"uniform usamplerBuffer Tex;\n"},
         0,
         7,
         {Textures({{"Tex", 2, 4, 1, 0, 0, 1}})}},
        {"combined samplers",
         PIXEL_SHADER,
         {Texture(3, 0), sampler, plain},
         {"uniform sampler2D Tex_X_Smp;\nuniform sampler2D Tex;\n"},
         GLSL_COMBINE_TEXTURE_SAMPLERS,
         7,
         {tex2d}},
        {"written view",
         PIXEL_SHADER,
         {view, store},
         {"writeonly uniform image2D "},
         0,
         7,
         {view2d},
         {"layout(rgba32f)"}},
        {"read and written view",
         PIXEL_SHADER,
         {view, store, load},
         {"\nlayout(rgba32f) uniform image2D "},
         0,
         7,
         {view2d},
         {"readonly"}},
        {"read view", PIXEL_SHADER, {view, load}, {"readonly layout(rgba32f) uniform image2D "}},
        {"raw resource",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_RESOURCE_RAW, Reg(OPERAND_TYPE_RESOURCE, {3}, 0))},
         {"buffer Block3 {\n\tuint RawRes3[];\n};\n"}},
        {"structured resource",
         PIXEL_SHADER,
         {Dcl(OPCODE_DCL_RESOURCE_STRUCTURED, Reg(OPERAND_TYPE_RESOURCE, {2}, 0), 0, {16})},
         {"readonly buffer Block2 {\n\tvec4 StructuredRes2[];\n};\n"},
         0,
         7,
         {ResourceChunk(5, {{"Items", 5, 6, 1, 0, 2, 1}},
                        {{"Items", 16, {{"$Element", 0, 16, Type(SVC_VECTOR, SVT_FLOAT, 4), {}}}}})}},
    });
}

TEST(Declarations, ImmediateConstantsLayoutsAndSharedMemory)
{
    // Eight words make two vec4 entries; small integers are easy to recognise in the integer
    // array.
    const Tokens two = ImmediateConstantBuffer({1, 2, 3, 4, 5, 6, 7, 8});
    // The first word is a quiet NaN. The float array has no literal for it and writes 0, while the
    // integer array keeps the bits as 2143289344. The twelfth word lands in w of the third entry.
    const Tokens three = ImmediateConstantBuffer({0x7FC00000, Bits(1.5f), 0, 0, 0, 0, 0, 0, 0, 0, 0, Bits(-2.0f)});
    // From 3.30 on intBitsToFloat is built in, so the float macro reads the integer array and one
    // array is enough; 1.50 needs both. Two entries stay plain arrays and three become uniforms.
    // In the shared memory row, a stride of 16 bytes gives uint value[4], and 64 is the element
    // count.
    RunProgramCases({
        {"integer array only from 330",
         PIXEL_SHADER,
         {two},
         {"#define immediateConstBufferI(idx) immediateConstBufferInt[idx]\n"
          "#define immediateConstBufferF(idx) intBitsToFloat(immediateConstBufferInt[idx])\n"
          "ivec4 immediateConstBufferInt[2] = ivec4[2] (\n\tivec4(1, 2, 3, 4), \n\tivec4(5, 6, 7, 8)\n);\n"},
         0,
         8,
         {},
         {"uniform", "vec4 immediateConstBuffer["}},
        {"both arrays at 150",
         PIXEL_SHADER,
         {two},
         {"#define immediateConstBufferF(idx) immediateConstBuffer[idx]\nvec4 immediateConstBuffer[2] = vec4[2] (\n",
          "\nivec4 immediateConstBufferInt[2]"},
         0,
         7,
         {},
         {"uniform"}},
        {"three entries are uniforms; NaN reads 0",
         PIXEL_SHADER,
         {three},
         {"uniform vec4 immediateConstBuffer[3] = vec4[3] (\n\tvec4(0.000000, 1.500000, 0.000000, 0.000000), \n",
          "\tvec4(0.000000, 0.000000, 0.000000, -2.000000)\n);\n", "uniform ivec4 immediateConstBufferInt[3]",
          "\tivec4(2143289344, 1069547520, 0, 0), \n"},
         0,
         4},
        {"one entry", PIXEL_SHADER, {ImmediateConstantBuffer({1, 2, 3, 4})}, {"(\n\tivec4(1, 2, 3, 4)\n);\n"}, 0, 8},
        {"geometry layouts",
         GEOMETRY_SHADER,
         {Instr(OPCODE_DCL_GS_INPUT_PRIMITIVE, {}, 7), Instr(OPCODE_DCL_GS_OUTPUT_PRIMITIVE_TOPOLOGY, {}, 13),
          Instr(OPCODE_DCL_MAX_OUTPUT_VERTEX_COUNT, {}, 0, {6}), Instr(OPCODE_DCL_GS_INSTANCE_COUNT, {}, 0, {2})},
         {"layout(triangles_adjacency) in;\nlayout(triangle_strip) out;\nlayout(max_vertices = 6) out;\n"
          "layout(invocations = 2) in;\n"}},
        {"patch input primitive",
         GEOMETRY_SHADER,
         {Instr(OPCODE_DCL_GS_INPUT_PRIMITIVE, {}, 9)},
         {"void main"},
         0,
         7,
         {},
         {"layout("}},
        {"compute layout and shared memory",
         COMPUTE_SHADER,
         {Instr(OPCODE_DCL_THREAD_GROUP, {}, 0, {8, 4, 1}),
          Dcl(OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED, Reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {0}, 0), 0,
              {16, 64})},
         {"layout(local_size_x = 8, local_size_y = 4, local_size_z = 1) in;\n",
          "shared struct {\nuint value[4];\n} TGSM0[64];\n"}},
        {"domain layout", DOMAIN_SHADER, {Instr(OPCODE_DCL_TESS_DOMAIN, {}, 3)}, {"layout(quads) in;\n"}},
    });
}

// GLSL states partitioning and output primitive in the evaluation stage, not in the control stage,
// so translating the hull program has to hand them on through the link data.
TEST(Declarations, HullTessellationFactsReachTheDomainProgram)
{
    // Starts zeroed, so the 3 and 1 expected below can only have been written by the translation.
    StageLinkData link{};
    RunProgramCases({{"hull",
                      HULL_SHADER,
                      {Instr(OPCODE_HS_DECLS), Instr(OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT, {}, 3),
                       Instr(OPCODE_DCL_TESS_PARTITIONING, {}, 3), Instr(OPCODE_DCL_TESS_OUTPUT_PRIMITIVE, {}, 1)},
                      {"layout(vertices=3) out;\n"}}},
                    &link);
    EXPECT_EQ(link.tessPartitioning, 3u);
    EXPECT_EQ(link.tessOutputPrimitive, 1u);
}

// An interface becomes a subroutine uniform array of table length times
// array size, each function body a subroutine after main (a label closes the
// function before it), and a call through the interface indexes the array
// with the array size as stride and the function index added. The reference
// compiler does not implement subroutines, so the text is only pinned.
TEST(Declarations, InterfacesAndTheirFunctions)
{
    // An array size of 2 and a function index of 1 give gLight[1*2] for the declaration and
    // gLight[0*2+1] for the call.
    const Bytes program = InterfaceProgram(2, 1);
    // Subroutines need GLSL 4.00 or later, so the language is 12.
    Translation t = Translate(program, GLSL_UNIFORM_BLOCKS, 12);
    ASSERT_EQ(t.ok, 1);
    EXPECT_NE(t.text.find("subroutine void SubroutineType();\n"), std::string::npos) << t.text;
    const size_t at = t.text.find("subroutine uniform");
    ASSERT_NE(at, std::string::npos) << t.text;
    // Compares everything from the uniform to the end of the text, so a missing brace between the
    // functions or anything after the last one fails.
    EXPECT_EQ(t.text.substr(at), "subroutine uniform SubroutineType gLight[1*2];\n"
                                 "void main()\n{\n"
                                 "    gLight[0*2+1]();\n"
                                 "    return;\n"
                                 "}\n"
                                 "subroutine(SubroutineType)\n"
                                 "void Lambert_Func0(){\n"
                                 "    return;\n"
                                 "}\n"
                                 "subroutine(SubroutineType)\n"
                                 "void Phong_Func0(){\n"
                                 "    return;\n"
                                 "}\n");
}
} // namespace
