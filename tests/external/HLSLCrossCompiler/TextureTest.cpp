/*
 * Assembles small pixel shader programs token by token, translates them to GLSL and compares the
 * statements of main with expected text, from plain sampling to atomics and counters. Two builders
 * place a case's instructions between fixed declarations and a final return: Body hands back the
 * trimmed text, while StorageProgram hands back the whole Translation, so that its status,
 * declarations and shader type can be checked too. A texture is tied together by its register
 * number in three places, the operand constant, the declaration and the reflection row that gives
 * its GLSL name, so these have to change together.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaderasm;

const OperandDesc kTex = Reg(OPERAND_TYPE_RESOURCE, {0});
const OperandDesc kCube = Reg(OPERAND_TYPE_RESOURCE, {1});
const OperandDesc kCubeArray = Reg(OPERAND_TYPE_RESOURCE, {2});
const OperandDesc kSmp = Reg(OPERAND_TYPE_SAMPLER, {0}, 0);
const OperandDesc kView = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0});

// The dimension is the code used by the declaration token, which is not always the one in the
// reflection row: Tex is declared with 3 and has 4 in its row, Cube is declared with 6 and has 9.
// The register r has to match both the row and the operand constant.
Tokens Texture(uint32_t dimension, uint32_t r)
{
    return Dcl(OPCODE_DCL_RESOURCE, Reg(OPERAND_TYPE_RESOURCE, {r}, 0), dimension, {0x5555});
}

// Texel offsets u, v, w in the extended sample-controls token.
Tokens Offsets(int u, int v, int w = 0)
{
    // Each offset is a four-bit two's complement field, so only -8 to 7 survive the mask.
    // Offsets(1, -2) stores 1 at bit 9 and 0xE at bit 13, which with the low 1 gives 0x1C201, and
    // the translation prints it as ivec2(1, -2).
    return {1u | ((uint32_t(u) & 0xF) << 9) | ((uint32_t(v) & 0xF) << 13) | ((uint32_t(w) & 0xF) << 17)};
}

// The element type decides the conversions in the expected text: with uint elements, operands
// taken from Temp_int are wrapped in uint() and old values come back through int().
const TypeDesc kUint{SVC_SCALAR, SVT_UINT, 1, 1, 0, {}};
const TypeDesc kFloat4{SVC_VECTOR, SVT_FLOAT, 1, 4, 0, {}};

// Textures Tex (2D), Cube and CubeArray, a uint texture, a raw resource, a
// structured resource of float4 and a structured view of uint.
Chunk Reflection()
{
    // The sixth value of a row is the register, so Counts at 4 is what Reg(OPERAND_TYPE_RESOURCE,
    // {4}) resolves to. Rows of different kinds may share a register, as Tex, Smp and Out do at 0.
    // Raw and Items show up in the expected loads as RawRes3 and StructuredRes5, built from the
    // register and not from the row's name.
    return ResourceChunk(
        5,
        {{"Tex", 2, 5, 4, 0, 0, 1},
         {"Cube", 2, 5, 9, 0, 1, 1},
         {"CubeArray", 2, 5, 10, 0, 2, 1},
         {"Counts", 2, 4, 4, 0, 4, 1},
         {"Raw", 7, 0, 1, 0, 3, 1},
         {"Items", 5, 6, 1, 0, 5, 1},
         {"Smp", 3, 0, 0, 0, 0, 1},
         {"Out", 6, 6, 1, 0, 0, 1}},
        {{"Items", 16, {{"$Element", 0, 16, kFloat4, {}}}}, {"Out", 4, {{"$Element", 0, 4, kUint, {}}}}});
}

std::string Body(const std::vector<Tokens>& instructions, uint32_t language = 7, uint32_t shaderType = PIXEL_SHADER)
{
    // Declarations come first because the instructions refer to the registers they introduce. The
    // eight temporaries bound what a case may use: Temp(0) to Temp(7).
    std::vector<Tokens> parts = {
        Instr(OPCODE_DCL_TEMPS, {}, 0, {8}), Texture(3, 0), Texture(6, 1), Texture(10, 2), Texture(3, 4),
        Dcl(OPCODE_DCL_SAMPLER, kSmp)};
    parts.insert(parts.end(), instructions.begin(), instructions.end());
    parts.push_back(Instr(OPCODE_RET));
    // Flags are 0 here, unlike the default of Translate, so these bodies are checked without
    // uniform blocks.
    Translation t = Translate(Container({Reflection(), ProgramChunk(Program(shaderType, 5, 0, parts))}), 0, language);
    // A failed translation leaves the text empty, so the case then also fails its comparison,
    // where its description is printed.
    EXPECT_EQ(t.ok, 1);
    return TrimBody(t.text);
}

// Cases that name no language run with 7; the two GLSL 1.20 cases pass 4 and so get texture2D and
// textureCube in place of the overloaded texture.
void RunBodies(const std::vector<BodyCase>& cases)
{
    for (const BodyCase& c : cases)
        EXPECT_EQ(Body(c.instructions, c.language), c.body) << c.what;
}

// Selects the single component x, for operands that are scalars: a level, a bias, a comparison
// value or a byte address.
OperandDesc X(uint32_t r) { return Temp(r).Select(0); }

TEST(TextureInstructions, Sampling)
{
    // Shared by the first two cases, so that the language is the only thing that differs between
    // them.
    const Tokens sample2d = Instr(OPCODE_SAMPLE, {Temp(0), Temp(1), kTex, kSmp});
    // A resource swizzle is cut down to the components the destination writes: swizzle (2, 1, 0,
    // 3) is zyxw, and under mask 3 (xy) only .zy remains. For comparisons the reference value is
    // appended to the coordinate, giving vec3 for 2D and vec4 for a cube. A cube array already
    // fills all four components with direction and layer, so there the reference becomes an
    // argument of its own.
    RunBodies({
        {"2D", {sample2d}, "    Temp[0] = texture(Tex, Temp[1].xy);\n"},
        {"2D in GLSL 1.20", {sample2d}, "    Temp[0] = texture2D(Tex, Temp[1].xy);\n", 4},
        {"cube in GLSL 1.20",
         {Instr(OPCODE_SAMPLE, {Temp(0), Temp(1), kCube, kSmp})},
         "    Temp[0] = textureCube(Cube, Temp[1].xyz);\n",
         4},
        {"selection for the destination mask",
         {Instr(OPCODE_SAMPLE, {Temp(0).Mask(3), Temp(1), kTex.Swizzle(2, 1, 0, 3), kSmp})},
         "    Temp[0].xy = texture(Tex, Temp[1].xy).zy;\n"},
        {"explicit level with an offset",
         {Instr(OPCODE_SAMPLE_L, {Temp(0), Temp(1), kTex, kSmp, X(2)}, 0, {}, Offsets(1, -2))},
         "    Temp[0] = textureLodOffset(Tex, Temp[1].xy, Temp[2].x, ivec2(1, -2));\n"},
        {"gradients",
         {Instr(OPCODE_SAMPLE_D, {Temp(0), Temp(1), kTex, kSmp, Temp(2), Temp(3)})},
         "    Temp[0] = textureGrad(Tex, Temp[1].xy, vec4(Temp[2]).xy, vec4(Temp[3]).xy);\n"},
        {"bias",
         {Instr(OPCODE_SAMPLE_B, {Temp(0), Temp(1), kTex, kSmp, X(2)})},
         "    Temp[0] = texture(Tex, Temp[1].xy, Temp[2].x);\n"},
        {"comparison at level zero with an offset",
         {Instr(OPCODE_SAMPLE_C_LZ, {Temp(0).Mask(1), Temp(1), kTex.Select(0), kSmp, X(2)}, 0, {}, Offsets(1, -2))},
         "    Temp[0].x = textureLodOffset(hlslcc_zcmpTex, vec3(Temp[1].xy,Temp[2].x), 0.0, ivec2(1, -2));\n"},
        {"comparison on a cube",
         {Instr(OPCODE_SAMPLE_C, {Temp(0).Mask(1), Temp(1), kCube.Select(0), kSmp, X(2)})},
         "    Temp[0].x = texture(hlslcc_zcmpCube, vec4(Temp[1].xyz,Temp[2].x));\n"},
        {"comparison on a cube array",
         {Instr(OPCODE_SAMPLE_C_LZ, {Temp(0).Mask(1), Temp(1), kCubeArray.Select(0), kSmp, X(2)})},
         "    Temp[0].x = textureLod(hlslcc_zcmpCubeArray,Temp[1],Temp[2].x, 0.0);\n"},
        {"gather",
         {Instr(OPCODE_GATHER4, {Temp(0), Temp(1), kTex, kSmp})},
         "    Temp[0] = textureGather(Tex, Temp[1].xy);\n"},
    });
}

TEST(TextureInstructions, FetchesAndQueries)
{
    // Fetch coordinates are integers and are read through Temp_int. Counts returns uint, so its
    // result is stored in the float register by its bits with uintBitsToFloat; a numeric
    // conversion would change them. The size query writes one statement per component: width,
    // height, 0.0 for the depth a 2D texture lacks, and the number of levels.
    RunBodies({
        {"fetch from a uint texture",
         {Instr(OPCODE_LD,
                {
                    Temp(0),
                    Temp(1),
                    Reg(OPERAND_TYPE_RESOURCE, {4}),
                })},
         "    Temp[0] = uintBitsToFloat(texelFetch(Counts, Temp_int[1].xy, 0));\n"},
        {"fetch with an offset",
         {Instr(OPCODE_LD, {Temp(0).Mask(3), Temp(1), kTex}, 0, {}, Offsets(1, 1))},
         "    Temp[0].xy = texelFetchOffset(Tex, Temp_int[1].xy, 0, ivec2(1, 1)).xy;\n"},
        {"size of a 2D texture",
         {Instr(OPCODE_RESINFO, {Temp(0), X(1), kTex})},
         "    Temp[0].x = (vec2(textureSize(Tex, floatBitsToInt(Temp[1]).x)).x);\n"
         "    Temp[0].y = (vec2(textureSize(Tex, floatBitsToInt(Temp[1]).x)).y);\n"
         "    Temp[0].z = (0.0);\n"
         "    Temp[0].w = float(textureQueryLevels(Tex));\n"},
        {"level of detail",
         {Instr(OPCODE_LOD, {Temp(0), Temp(1), kTex, kSmp})},
         "    Temp[0] = textureQueryLOD(Tex,Temp[1].xy);\n"},
    });
}

TEST(TextureInstructions, StorageAtomicsAndBarriers)
{
    // Raw loads take their words through the resource swizzle, so (0, 1, 0, 0) under mask 3 reads
    // the first word and the one after it.
    const OperandDesc raw = Reg(OPERAND_TYPE_RESOURCE, {3}).Swizzle(0, 1, 0, 0);
    // Raw addresses count bytes while the GLSL arrays hold 32-bit words, hence the shift by 2:
    // byte address 8 becomes index 2, and the second component takes index 3. Stores write one
    // statement per component for the same reason. Results of integer loads and atomics go to
    // Temp_int, which keeps their bits without a cast to float.
    RunBodies({
        {"raw load of two components",
         {Instr(OPCODE_LD_RAW, {Temp(0).Mask(3), X(1), raw})},
         "    Temp_int[0].xy = ivec2(uvec2(RawRes3[((Temp_int[1].x) >> 2)], RawRes3[((Temp_int[1].x) >> 2) + 1]));\n"},
        {"raw store of two components",
         {Instr(OPCODE_STORE_RAW, {kView.Mask(3), X(1), Temp(2)})},
         "    Out[((Temp_int[1].x) >> 2) + 0] = (uint(Temp_int[2].x));\n    Out[((Temp_int[1].x) >> 2) + 1] = "
         "(uint(Temp_int[2].y));\n"},
        {"structured load without members",
         {Instr(OPCODE_LD_STRUCTURED,
                {Temp(0).Mask(1), X(1), Imm32({0}).Components(1), Reg(OPERAND_TYPE_RESOURCE, {5}).Select(0)})},
         "    Temp_int[0].x = int(floatBitsToUint(StructuredRes5[Temp_int[1].x]));\n"},
        {"atomic add returning the old value",
         {Instr(OPCODE_IMM_ATOMIC_IADD, {Temp(0).Mask(1), kView, Imm32({0}).Components(1), X(2)})},
         "    Temp_int[0].x = int(atomicAdd(Out[0x0], uint(Temp_int[2].x)));\n"},
        {"barriers", {Instr(OPCODE_SYNC, {}, 3)}, "    groupMemoryBarrier();\n    memoryBarrierShared();\n"},
        {"typed image load",
         {Instr(OPCODE_LD_UAV_TYPED, {Temp(0), Temp(1), kView}, 0, {}, {2u | (3u << 6)})},
         "    Temp_int[0] = imageLoad(Out, (Temp_int[1]).xy);\n"},
        {"typed image store",
         {Instr(OPCODE_STORE_UAV_TYPED, {kView, Temp(1), Temp(2)})},
         "    imageStore(Out, int(Temp_int[1]), intBitsToFloat(Temp_int[2]));\n"},
        {"counter",
         {Instr(OPCODE_IMM_ATOMIC_ALLOC, {Temp(0).Mask(1), kView})},
         "    Temp_int[0].x = int(atomicCounterIncrement(Out_counter));\n"},
    });
}

// Views for the atomics and gathers below, declared so that the reference
// compiler sees whole programs: Out (structured, uint elements), Signed
// (structured, int elements), Bytes (raw), Image (typed), and a 2D array.
const OperandDesc kSigned = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {1});
const OperandDesc kBytes = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {2});
const OperandDesc kImage = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {3});
// Register 6 is declared only by StorageProgram, under the name Layers, so this operand cannot be
// used with Body.
const OperandDesc kArray = Reg(OPERAND_TYPE_RESOURCE, {6});
// Gives Signed int elements, so its atomics are expected without the uint() and int() casts that
// Out needs.
const TypeDesc kInt{SVC_SCALAR, SVT_INT, 1, 1, 0, {}};

// outType is the binding type of Out: 6 structured, 9 append, 10 consume.
Translation StorageProgram(const std::vector<Tokens>& instructions, uint32_t outType = 6)
{
    // Only the row of Out varies, through outType. Both element sizes are 4, the same number as
    // the stride in the view declarations below.
    const Chunk reflection =
        ResourceChunk(5,
                      {{"Tex", 2, 5, 4, 0, 0, 1},
                       {"Layers", 2, 5, 5, 0, 6, 1},
                       {"Smp", 3, 0, 0, 0, 0, 1},
                       {"Out", outType, 4, 1, 0, 0, 1},
                       {"Signed", 6, 3, 1, 0, 1, 1},
                       {"Bytes", 8, 0, 1, 0, 2, 1},
                       {"Image", 4, 4, 4, 0, 3, 1}},
                      {{"Out", 4, {{"$Element", 0, 4, kUint, {}}}}, {"Signed", 4, {{"$Element", 0, 4, kInt, {}}}}});
    // The trailing tokens hold the stride of a structured view; a raw view has none and passes an
    // empty list.
    const auto view = [](uint32_t opcode, uint32_t r, const Tokens& after)
    { return Dcl(opcode, Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {r}, 0), 0, after); };
    std::vector<Tokens> parts = {Instr(OPCODE_DCL_TEMPS, {}, 0, {8}),
                                 Texture(3, 0),
                                 Texture(8, 6),
                                 Dcl(OPCODE_DCL_SAMPLER, kSmp),
                                 view(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, 0, {4}),
                                 view(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, 1, {4}),
                                 view(OPCODE_DCL_UNORDERED_ACCESS_VIEW_RAW, 2, {})};
    parts.insert(parts.end(), instructions.begin(), instructions.end());
    parts.push_back(Instr(OPCODE_RET));
    // The whole result is returned and nothing is asserted, because some callers expect the
    // translation to fail.
    return Translate(Container({reflection, ProgramChunk(Program(PIXEL_SHADER, 5, 0, parts))}), GLSL_UNIFORM_BLOCKS,
                     12);
}

// The assertion on the status leaves this function at the first failed translation, before the
// collected texts reach the GLSL compiler. It does not end the calling test, which goes on after
// the call.
void RunCheckedStorageBodies(const std::vector<BodyCase>& cases)
{
    GlslChecks glsl;
    for (const BodyCase& c : cases)
    {
        Translation t = StorageProgram(c.instructions);
        ASSERT_EQ(t.ok, 1) << c.what;
        EXPECT_EQ(TrimBody(t.text), c.body) << c.what;
        glsl.Add(t.text, t.result->glShaderType, c.what);
    }
    // Checked once after the loop, so that all texts of the table can share a single run of the
    // compiler.
    glsl.Check();
}

// Gathers read as many coordinate components as the texture needs and take
// their offsets as the integers the register holds.
TEST(TextureInstructions, ComparisonGathersAndOffsets)
{
    // The offset literals travel through a float register by their bits: 0xFFFFFFFF is stored with
    // uintBitsToFloat and read back with floatBitsToInt as -1, so the offset is (1, -1). The
    // reference value is the last operand of the instruction but comes before the offset in the
    // GLSL call.
    RunCheckedStorageBodies({
        {"comparison",
         {Instr(OPCODE_GATHER4_C, {Temp(0), Temp(1), kTex, kSmp, X(2)})},
         "    Temp[0] = textureGather(hlslcc_zcmpTex, Temp[1].xy, Temp[2].x);\n"},
        {"comparison on an array keeps the layer",
         {Instr(OPCODE_GATHER4_C, {Temp(0), Temp(1), kArray, kSmp, X(2)})},
         "    Temp[0] = textureGather(hlslcc_zcmpLayers, Temp[1].xyz, Temp[2].x);\n"},
        {"offsets from integer literals",
         {Instr(OPCODE_MOV, {Temp(2).Mask(3), Imm32({1, 0xFFFFFFFFu, 0, 0})}),
          Instr(OPCODE_GATHER4_PO, {Temp(0), Temp(1), Temp(2), kTex, kSmp})},
         "    Temp[2].xy = vec2(uintBitsToFloat(0x1u), uintBitsToFloat(0xFFFFFFFFu));\n"
         "    Temp[0] = textureGatherOffset(Tex, Temp[1].xy, ivec2(floatBitsToInt(Temp[2]).xy));\n"},
        {"comparison with offsets",
         {Instr(OPCODE_GATHER4_PO_C, {Temp(0), Temp(1), Temp(2), kTex, kSmp, X(3)})},
         "    Temp[0] = textureGatherOffset(hlslcc_zcmpTex, Temp[1].xy, Temp[3].x, "
         "ivec2(floatBitsToInt(Temp[2]).xy));\n"},
    });
}

// Atomics address the element (structured views) or the word (raw views)
// that their address names, with the element's type.
TEST(TextureInstructions, AtomicsAddressTheirElement)
{
    // Two components: x picks the element and y is the byte offset inside it. The elements are
    // single 4-byte scalars, so only x appears in the expected index.
    const OperandDesc address = Temp(1).Mask(3);
    // The IMM opcodes take a leading destination for the old value; the others have none and
    // become a bare call. In both compare forms X(2) is the value compared with and X(3) the new
    // one, the order atomicCompSwap takes them in.
    RunCheckedStorageBodies({
        {"and",
         {Instr(OPCODE_ATOMIC_AND, {kView.Mask(1), address, X(2)})},
         "    atomicAnd(Out[Temp_int[1].x], uint(Temp_int[2].x));\n"},
        {"or on a raw view",
         {Instr(OPCODE_ATOMIC_OR, {kBytes.Mask(1), X(1), X(2)})},
         "    atomicOr(Bytes[((Temp_int[1].x) >> 2)], uint(Temp_int[2].x));\n"},
        {"xor at a literal element",
         {Instr(OPCODE_IMM_ATOMIC_XOR, {Temp(0).Mask(1), kView, Imm32({5, 0}).Components(4), X(2)})},
         "    Temp_int[0].x = int(atomicXor(Out[0x5], uint(Temp_int[2].x)));\n"},
        {"unsigned maximum",
         {Instr(OPCODE_IMM_ATOMIC_UMAX, {Temp(0).Mask(1), kView, address, X(2)})},
         "    Temp_int[0].x = int(atomicMax(Out[Temp_int[1].x], uint(Temp_int[2].x)));\n"},
        {"signed minimum",
         {Instr(OPCODE_ATOMIC_IMIN, {kSigned.Mask(1), address, X(2)})},
         "    atomicMin(Signed[Temp_int[1].x], Temp_int[2].x);\n"},
        {"compare and store",
         {Instr(OPCODE_ATOMIC_CMP_STORE, {kView.Mask(1), address, X(2), X(3)})},
         "    atomicCompSwap(Out[Temp_int[1].x], uint(Temp_int[2].x), uint(Temp_int[3].x));\n"},
        {"exchange",
         {Instr(OPCODE_IMM_ATOMIC_EXCH, {Temp(0).Mask(1), kView, address, X(2)})},
         "    Temp_int[0].x = int(atomicExchange(Out[Temp_int[1].x], uint(Temp_int[2].x)));\n"},
        {"compare and exchange on int elements",
         {Instr(OPCODE_IMM_ATOMIC_CMP_EXCH, {Temp(0).Mask(1), kSigned, address, X(2), X(3)})},
         "    Temp_int[0].x = atomicCompSwap(Signed[Temp_int[1].x], Temp_int[2].x, Temp_int[3].x);\n"},
    });

    // Typed views and shared memory have no storage array to address.
    for (const OperandDesc& memory : {kImage, Reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {0})})
        EXPECT_EQ(StorageProgram({Instr(OPCODE_ATOMIC_IADD, {memory.Mask(1), X(1), X(2)})}).ok, 0);
}

// Append and consume views declare their counter and count through it. The
// counters all take binding 1, beyond the one binding the reference
// compiler's limits allow, so these texts are not given to it.
TEST(TextureInstructions, StructuredViewCounters)
{
    // The binding type and the opcode belong together: 9 (append) counts up and 10 (consume)
    // counts down.
    const struct
    {
        uint32_t outType;
        uint32_t opcode;
        const char* statement;
    } cases[] = {
        {9, OPCODE_IMM_ATOMIC_ALLOC, "    Temp_int[0].x = int(atomicCounterIncrement(Out_counter));\n"},
        {10, OPCODE_IMM_ATOMIC_CONSUME, "    Temp_int[0].x = int(atomicCounterDecrement(Out_counter));\n"},
    };
    for (const auto& c : cases)
    {
        Translation t = StorageProgram({Instr(c.opcode, {Temp(0).Mask(1), kView})}, c.outType);
        ASSERT_EQ(t.ok, 1) << c.statement;
        // Searched as one string, so the counter must stand directly before the block of its view,
        // with binding 1 against the block's 0.
        EXPECT_NE(
            t.text.find("layout (binding = 1) uniform atomic_uint Out_counter; \nlayout(binding = 0) buffer Block0 {\n"
                        "\tuint Out[];\n};\n"),
            std::string::npos)
            << t.text;
        EXPECT_EQ(TrimBody(t.text), c.statement);
    }
    // A plain structured view has no counter.
    EXPECT_EQ(StorageProgram({}).text.find("atomic_uint"), std::string::npos);
}
} // namespace
