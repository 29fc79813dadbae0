/*
 * Builds Direct3D 9 shader token streams by hand and pins what becomes of them: decoded
 * instructions and declarations in the first tests, GLSL text in the later ones. Dx9Dst, Dx9Src
 * and Dx9Op make the tokens, Dx9Program joins them for a stage and model, and the bytes go either
 * to DecodedShader or to Translate with flags and a language number. Table-driven tests name each
 * row so that a failure points to its case. The tests share constants and small helpers but no
 * mutable state.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace shaderasm;

// DX9 register types.
constexpr uint32_t kTemp = 0, kInput = 1, kConst = 2, kAddress = 3, kColorOut = 8, kSampler = 10;

// DEF carries its constants as raw 32-bit tokens, so the bit pattern is copied; converting the
// value would turn 0.5f into 0.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Operation codes for the low bits of an instruction token. Dx9Op adds the length; the refusal
// table below also assembles two tokens by hand.
constexpr uint32_t kDCL = 31, kDEF = 81, kMOV = 1, kADD = 2, kSUB = 3, kIFC = 41, kENDIF = 43, kNRM = 36;
constexpr uint32_t kSaturate = 1u << 20; // result modifier of a destination token

// Returns instruction n of the main phase's first list. It checks nothing itself: callers first
// assert that shader.shader is not null, and n must stay below instructionCounts[0]. The reference
// points into the decoded program, so the DecodedShader has to outlive it.
const Instruction& At(const DecodedShader& shader, uint32_t n) { return shader->phases[MAIN_PHASE].instructions[0][n]; }

TEST(DecodeDX9, InstructionsAndOperands)
{
    DecodedShader shader(Dx9Program(false, 2,
                                    {Dx9Op(kSUB, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1), Dx9Src(kTemp, 2, 0x1B)}),
                                     Dx9Op(kMOV, {Dx9Dst(kTemp, 3, 0x3), Dx9Src(kTemp, 1, 0x55, 0xB)})}));
    // An ASSERT rather than an EXPECT, because the lines below dereference the program and a null
    // one would crash the run.
    ASSERT_NE(shader.shader, nullptr);
    EXPECT_EQ(shader->majorVersion, 2u);
    EXPECT_EQ(shader->shaderType, PIXEL_SHADER);
    // Two instructions went in; the third is the RET that decoding appends.
    ASSERT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 3u);
    const Instruction& sub = At(shader, 0);
    // Subtraction does not survive decoding: r1 - r2 becomes r1 + (-r2), so operand 2 has to carry
    // the negation.
    EXPECT_EQ(sub.opcode, OPCODE_ADD);
    EXPECT_EQ(sub.operands[2].modifier, OPERAND_MODIFIER_NEG);
    EXPECT_EQ(sub.operands[2].selectionMode, OPERAND_4_COMPONENT_SWIZZLE_MODE);
    // A swizzle holds two bits per component, x lowest. 0x1B is 00 01 10 11 in binary, so x reads
    // component 3 and w reads component 0, which is .wzyx.
    EXPECT_EQ(sub.operands[2].swizzle[0], 3u);
    EXPECT_EQ(sub.operands[2].swizzle[3], 0u);
    const Instruction& mov = At(shader, 1);
    EXPECT_EQ(mov.operands[0].componentMask, 0x3u);
    // 0x55 is 01 four times, so all components read y. Such a replicated swizzle decodes to a
    // single selected component, kept in swizzle[0].
    EXPECT_EQ(mov.operands[1].selectionMode, OPERAND_4_COMPONENT_SELECT_1_MODE);
    EXPECT_EQ(mov.operands[1].swizzle[0], 1u);
    EXPECT_EQ(mov.operands[1].modifier, OPERAND_MODIFIER_ABS);
    EXPECT_EQ(At(shader, 2).opcode, OPCODE_RET);
    // The program states no count of temporaries. Decoding derives it as the highest register
    // named plus one, here r3 and so 4.
    const Declaration& temps = shader->phases[MAIN_PHASE].declarations[0][0];
    EXPECT_EQ(temps.opcode, OPCODE_DCL_TEMPS);
    EXPECT_EQ(temps.value, 4u);
}

// Decodes two programs in a row, both reading v1. Anything remembered from the first would show in
// the second as a texture coordinate or as too many temporaries.
TEST(DecodeDX9, TexCoordInputsAndDecodesAreIndependent)
{
    // Bit 31 marks a parameter token, the low bits hold the usage, 5 for a texture coordinate, and
    // the usage index starts at bit 16.
    const uint32_t texcoordUsage = 0x80000000u | 5u | (0u << 16);
    DecodedShader first(Dx9Program(
        false, 2,
        {Dx9Op(kDCL, {texcoordUsage, Dx9Dst(kInput, 1)}), Dx9Op(kMOV, {Dx9Dst(kTemp, 5), Dx9Src(kInput, 1)})}));
    ASSERT_NE(first.shader, nullptr);
    EXPECT_EQ(At(first, 0).operands[1].type, OPERAND_DX9_TEXCOORD);
    // This is the usage index 0, not the 1 of register v1.
    EXPECT_EQ(At(first, 0).operands[1].registerNumber, 0);
    // r5 is the only temporary named, yet 6 are declared, because indices start at 0 and the array
    // has to reach the highest one.
    EXPECT_EQ(first->phases[MAIN_PHASE].declarations[0][0].value, 6u);

    // A later program's undeclared input is not named by the earlier usage,
    // and declares only its own temporaries.
    DecodedShader second(Dx9Program(false, 2, {Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kInput, 1)})}));
    ASSERT_NE(second.shader, nullptr);
    EXPECT_EQ(At(second, 0).operands[1].type, OPERAND_DX9_COLOR1);
    EXPECT_EQ(second->phases[MAIN_PHASE].declarations[0][0].value, 1u);
}

// In model 2 the register that indexes a constant follows it as a separate token. Behind the
// destination stand c4, a0 and r7, but ADD has two sources; counting a0 as one would push r7 out
// of its place.
TEST(DecodeDX9, TheRelativeAddressTokenBelongsToItsRegister)
{
    // Bit 13 of a source token asks for relative addressing, so this operand reads c[a0.x + 4].
    const uint32_t relativeConstant = Dx9Src(kConst, 4) | (1u << 13);
    DecodedShader shader(Dx9Program(
        true, 2, {Dx9Op(kADD, {Dx9Dst(kTemp, 0), relativeConstant, Dx9Src(kAddress, 0, 0x00), Dx9Src(kTemp, 7)})}));
    ASSERT_NE(shader.shader, nullptr);
    const Instruction& add = At(shader, 0);
    ASSERT_NE(add.operands[1].relativeIndex[0], nullptr);
    EXPECT_EQ(add.operands[1].relativeIndex[0]->type, OPERAND_DX9_ADDRESS);
    EXPECT_EQ(add.operands[2].type, OPERAND_TYPE_TEMP);
    EXPECT_EQ(add.operands[2].registerNumber, 7);
}

// Each program breaks one length or range rule, and decoding must answer with a null shader. Where
// Dx9Program gets a final false, the end token is left out, so the data stops right after the
// listed tokens.
TEST(DecodeDX9, ProgramsThatDoNotFitAreRefused)
{
    // The hand-built MOV claims 6 further tokens and has 1; the comment claims 9 and has none. ADD
    // needs two sources and gets one, but an end token follows it, so a decoder that ignored the
    // instruction's length would take that token for the missing source.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no end token", Dx9Program(false, 2, {Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1)})}, false)},
        {"an instruction longer than the program",
         Dx9Program(false, 2, {{kMOV | (6u << 24), Dx9Dst(kTemp, 0)}}, false)},
        {"an instruction too short for its operands",
         Dx9Program(false, 2, {Dx9Op(kADD, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1)})})},
        {"a relative register without its address token",
         Dx9Program(true, 2, {Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kConst, 1) | (1u << 13)})})},
        {"a constant past the table", Dx9Program(false, 2, {Dx9Op(kDEF, {Dx9Dst(kConst, 300), 0, 0, 0, 0})})},
        {"a comment past the end", Dx9Program(false, 2, {{0xFFFEu | (9u << 16)}}, false)},
    };
    for (const auto& c : cases)
    {
        DecodedShader shader(c.bytes);
        EXPECT_EQ(shader.shader, nullptr) << c.what;
    }
}

TEST(DecodeDX9, PixelProgramTranslatesToGLSL120)
{
    // Defines c0 as (1, 0, 0, 1), declares a 2D sampler and moves c0 to the colour output inside
    // an IFC block. The 1 passed to IFC is its comparison, which comes out as > in the text.
    const Bytes bytes = Dx9Program(false, 2,
                                   {Dx9Op(kDEF, {Dx9Dst(kConst, 0), Bits(1.0f), 0, 0, Bits(1.0f)}),
                                    Dx9Op(kDCL, {0x80000000u | (2u << 27), Dx9Dst(kSampler, 0)}),
                                    Dx9Op(kIFC, {Dx9Src(kTemp, 0, 0x00), Dx9Src(kTemp, 1, 0x00)}, 1),
                                    Dx9Op(kMOV, {Dx9Dst(kColorOut, 0), Dx9Src(kConst, 0)}), Dx9Op(kENDIF)});
    // Language 0 leaves the choice of GLSL version to the translator, which settles on 4, that is
    // 1.20, for this program.
    Translation t = Translate(bytes, GLSL_UNIFORM_BLOCKS, 0);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.result->language, 4u);
    // rfind from position 0 can match only at the very start, so this pins the prefix of the text
    // and the order of its first declarations.
    EXPECT_EQ(t.text.rfind("#version 120\nint RepCounter;\nint LoopCounter;\nint ZeroBasedCounter;\n"
                           "varying vec4 OffsetColour;\n",
                           0),
              0u)
        << t.text;
    // The array copy of the constant is pinned as the first statement of main, so it is filled
    // before any other statement could index it. How the constant's numbers are printed is left
    // open.
    for (const char* fragment : {"#define Output0 gl_FragData[0]\n", "const vec4 ImmConst0 = ",
                                 "vec4 ImmConstArray [1];\nvoid main()\n{\n    ImmConstArray[0] = ImmConst0;\n",
                                 "    if(Temp[0].x > Temp[1].x){\n"})
        EXPECT_NE(t.text.find(fragment), std::string::npos) << fragment << "\n" << t.text;
}

// Every program declares TexCoord0 to TexCoord7; a texture coordinate past
// them is declared, after them and in index order, when the instructions
// name it, so that the text compiles.
TEST(DecodeDX9, TexCoordsPastTheEighthAreDeclaredWhenNamed)
{
    constexpr uint32_t kTexCoordOut = 6;
    const auto texcoord = [](uint32_t index) { return 0x80000000u | 5u | (index << 16); };
    // Indices 7 and 8 lie on either side of the limit. Index 15 sits on v3, which shows that the
    // name comes from the usage and not the register. The two-input row declares 12 before 9 and
    // reads 12 twice, yet expects 9 first and each name once. The vertex output has no DCL, so its
    // register number 9 is the index.
    const struct
    {
        const char* what;
        bool vertex;
        std::vector<Tokens> parts;
        std::string afterTexCoord7; // up to the line that follows the texture coordinates
    } cases[] = {
        {"a pixel input of usage index 7",
         false,
         {Dx9Op(kDCL, {texcoord(7), Dx9Dst(kInput, 0)}), Dx9Op(kMOV, {Dx9Dst(kColorOut, 0), Dx9Src(kInput, 0)})},
         "out vec4 outFragData[8];\n"},
        {"a pixel input of usage index 8",
         false,
         {Dx9Op(kDCL, {texcoord(8), Dx9Dst(kInput, 0)}), Dx9Op(kMOV, {Dx9Dst(kColorOut, 0), Dx9Src(kInput, 0)})},
         "in vec4 TexCoord8;\nout vec4 outFragData[8];\n"},
        {"a pixel input of usage index 15",
         false,
         {Dx9Op(kDCL, {texcoord(15), Dx9Dst(kInput, 3)}), Dx9Op(kMOV, {Dx9Dst(kColorOut, 0), Dx9Src(kInput, 3)})},
         "in vec4 TexCoord15;\nout vec4 outFragData[8];\n"},
        {"two pixel inputs, one read twice",
         false,
         {Dx9Op(kDCL, {texcoord(12), Dx9Dst(kInput, 0)}), Dx9Op(kDCL, {texcoord(9), Dx9Dst(kInput, 1)}),
          Dx9Op(kADD, {Dx9Dst(kColorOut, 0), Dx9Src(kInput, 0), Dx9Src(kInput, 1)}),
          Dx9Op(kMOV, {Dx9Dst(kColorOut, 1), Dx9Src(kInput, 0)})},
         "in vec4 TexCoord9;\nin vec4 TexCoord12;\nout vec4 outFragData[8];\n"},
        {"a vertex output register 9",
         true,
         {Dx9Op(kMOV, {Dx9Dst(kTexCoordOut, 9), Dx9Src(kTemp, 0)})},
         "out vec4 TexCoord9;\nstruct vec1 {\n"},
    };
    GlslChecks glsl;
    for (const auto& c : cases)
    {
        // Language 7, GLSL 1.50, writes in and out where 1.20 writes varying; the expected strings
        // depend on that.
        Translation t = Translate(Dx9Program(c.vertex, 3, c.parts), GLSL_UNIFORM_BLOCKS, 7);
        ASSERT_EQ(t.ok, 1) << c.what;
        const std::string declarations = BeforeMain(t.text);
        const std::string last = c.vertex ? "out vec4 TexCoord7;\n" : "in vec4 TexCoord7;\n";
        const size_t at = declarations.find(last);
        // Has to stop the test: npos plus the length of last would wrap round to a small offset,
        // and substr would cut from the wrong place.
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << t.text;
        // Each expected text runs on into the declaration after the texture coordinates, so a
        // surplus coordinate fails the comparison just as a missing one does.
        const std::string after = declarations.substr(at + last.size(), c.afterTexCoord7.size());
        EXPECT_EQ(after, c.afterTexCoord7) << c.what << "\n" << t.text;
        glsl.Add(t.text, t.result->glShaderType, c.what);
    }
    glsl.Check();
}

// A model 3 vertex program names its outputs by their declared usage: the
// position is the built-in one, and each texture coordinate is the one of
// its usage index, so two of them are distinct and a pixel program reads
// them under the names the vertex program writes, whatever the registers.
TEST(DecodeDX9, Model3VertexOutputsAreNamedByTheirUsage)
{
    constexpr uint32_t kTexCoordOut = 6;
    const auto usage = [](uint32_t kind, uint32_t index) { return 0x80000000u | kind | (index << 16); };
    constexpr uint32_t kPosition = 0, kTexCoord = 5;
    // Output 1 is declared as texture coordinate 1 but output 2 as texture coordinate 0, so naming
    // by register number would give the wrong text. Position 0 and texture coordinate 0 occur
    // among both inputs and outputs, and the two sides must stay apart: v1 is read as Input1 while
    // output 2 is written as TexCoord0.
    const Bytes vertex = Dx9Program(true, 3,
                                    {Dx9Op(kDCL, {usage(kPosition, 0), Dx9Dst(kInput, 0)}),
                                     Dx9Op(kDCL, {usage(kTexCoord, 0), Dx9Dst(kInput, 1)}),
                                     Dx9Op(kDCL, {usage(kPosition, 0), Dx9Dst(kTexCoordOut, 0)}),
                                     Dx9Op(kDCL, {usage(kTexCoord, 1), Dx9Dst(kTexCoordOut, 1)}),
                                     Dx9Op(kDCL, {usage(kTexCoord, 0), Dx9Dst(kTexCoordOut, 2)}),
                                     Dx9Op(kMOV, {Dx9Dst(kTexCoordOut, 0), Dx9Src(kInput, 0)}),
                                     Dx9Op(kMOV, {Dx9Dst(kTexCoordOut, 1), Dx9Src(kInput, 1)}),
                                     Dx9Op(kADD, {Dx9Dst(kTexCoordOut, 2), Dx9Src(kInput, 1), Dx9Src(kInput, 0)})});
    // Here v0 is texture coordinate 0, which the vertex program writes through output 2, so the
    // stages agree by usage and not by register.
    const Bytes pixel = Dx9Program(false, 3,
                                   {Dx9Op(kDCL, {usage(kTexCoord, 0), Dx9Dst(kInput, 0)}),
                                    Dx9Op(kDCL, {usage(kTexCoord, 1), Dx9Dst(kInput, 1)}),
                                    Dx9Op(kADD, {Dx9Dst(kColorOut, 0), Dx9Src(kInput, 0), Dx9Src(kInput, 1)})});
    const Translation v = Translate(vertex, GLSL_UNIFORM_BLOCKS, 7);
    const Translation p = Translate(pixel, GLSL_UNIFORM_BLOCKS, 7);
    ASSERT_EQ(v.ok, 1);
    ASSERT_EQ(p.ok, 1);
    const std::string body = MainBody(v.text);
    // Each statement is searched for with its indent and line end, so it must match as a whole
    // line; the order of the three is not pinned.
    for (const char* statement :
         {"    gl_Position = Input0;\n", "    TexCoord1 = Input1;\n", "    TexCoord0 = Input1 + Input0;\n"})
        EXPECT_NE(body.find(statement), std::string::npos) << statement << "\n" << v.text;
    // The outputs are the program's own declarations of every texture
    // coordinate, not one input per output register.
    EXPECT_EQ(v.text.find("TexCoord;"), std::string::npos) << v.text;
    EXPECT_EQ(TrimBody(p.text), "    Output0 = TexCoord0 + TexCoord1;\n") << p.text;

    GlslChecks glsl;
    glsl.Add(v.text, v.result->glShaderType, "vertex program");
    glsl.Add(p.text, p.result->glShaderType, "pixel program");
    glsl.Check();
}

// Opcode 88 is CMP: it takes the second source where the first is at least zero, otherwise the
// third, component by component. The GLSL ?: operator tests a single bool, so a full mask needs
// four statements.
TEST(DecodeDX9, ACompareIntoAllFourComponentsWritesEachOne)
{
    const Bytes bytes =
        Dx9Program(false, 2, {Dx9Op(88, {Dx9Dst(kTemp, 2), Dx9Src(kTemp, 0), Dx9Src(kTemp, 1), Dx9Src(kTemp, 3)})});
    Translation t = Translate(bytes, 0, 4);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(TrimBody(t.text), "    Temp[2].x = (Temp[0].x >= 0) ? Temp[1].x : Temp[3].x;\n"
                                "    Temp[2].y = (Temp[0].y >= 0) ? Temp[1].y : Temp[3].y;\n"
                                "    Temp[2].z = (Temp[0].z >= 0) ? Temp[1].z : Temp[3].z;\n"
                                "    Temp[2].w = (Temp[0].w >= 0) ? Temp[1].w : Temp[3].w;\n");
}

// NRM scales the whole source by the reciprocal length of its xyz, in a
// temporary above the program's own, under the destination's mask, saturation
// and the source's modifier.
TEST(DecodeDX9, NormaliseScalesBySourceLengthOfXYZ)
{
    // In the second row, 0x1B under mask 0x7 leaves .wzy. The sign cancels in the dot product but
    // matters in the scaling, and the clamp has to come after the scaling. The in-place row works
    // because the length goes to the scratch register, leaving the source intact until the last
    // statement.
    const struct
    {
        const char* what;
        Tokens nrm;
        std::string body;
    } cases[] = {
        {"all four components", Dx9Op(kNRM, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 3)}),
         "    Temp[4].x = dot(Temp[3].xyz, Temp[3].xyz);\n"
         "    Temp[4].x = inversesqrt(Temp[4].x);\n"
         "    Temp[0] = Temp[3] * Temp[4].x;\n"},
        {"masked, saturated, negated and swizzled",
         Dx9Op(kNRM, {Dx9Dst(kTemp, 0, 0x7) | kSaturate, Dx9Src(kTemp, 3, 0x1B, 0x1)}),
         "    Temp[4].x = dot((-Temp[3].wzy), (-Temp[3].wzy));\n"
         "    Temp[4].x = inversesqrt(Temp[4].x);\n"
         "    Temp[0].xyz = (-Temp[3].wzy) * Temp[4].x;\n"
         "    Temp[0].xyz = clamp(Temp[0].xyz, 0.0, 1.0);\n"},
        {"in place", Dx9Op(kNRM, {Dx9Dst(kTemp, 3, 0x7), Dx9Src(kTemp, 3)}),
         "    Temp[4].x = dot(Temp[3].xyz, Temp[3].xyz);\n"
         "    Temp[4].x = inversesqrt(Temp[4].x);\n"
         "    Temp[3].xyz = Temp[3].xyz * Temp[4].x;\n"},
    };
    GlslChecks glsl;
    for (const auto& c : cases)
    {
        // A later instruction names temporary 3, so the scratch goes above it.
        const Bytes bytes = Dx9Program(false, 3, {c.nrm, Dx9Op(kMOV, {Dx9Dst(kColorOut, 0), Dx9Src(kTemp, 3)})});
        Translation t = Translate(bytes, GLSL_UNIFORM_BLOCKS, 7);
        ASSERT_EQ(t.ok, 1) << c.what;
        EXPECT_EQ(TrimBody(t.text), c.body + "    Output0 = Temp[3];\n") << c.what;
        // r0 to r3 take four entries and the scratch at index 4 makes five; a shorter array would
        // put Temp[4] out of bounds.
        EXPECT_NE(t.text.find("vec4 Temp[5];\n"), std::string::npos) << c.what << "\n" << t.text;
        glsl.Add(t.text, t.result->glShaderType, c.what);
    }
    glsl.Check();
}

// Instructions, modifiers and registers without a counterpart refuse the
// translation rather than drop out of it; a NOP and a phase marker write
// nothing.
TEST(DecodeDX9, UntranslatableProgramsReportFailure)
{
    // kPredicated is passed where IFC passes its comparison, among the controls of the instruction
    // token. The predicate register then follows the destination as an additional token.
    constexpr uint32_t kLIT = 16, kNOP = 0, kPHASE = 0xFFFD, kPredicate = 19, kPredicated = 0x1000, kMisc = 17,
                       kDepthOut = 9;
    // Follows each row's instruction, so that dropping the tested instruction would still leave a
    // plausible program; only ok tells a refusal from such a silent loss.
    const Tokens mov = Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1)});
    // The table's only variable takes one register from c0, so the read of c5 finds no name. The
    // table travels as a comment ahead of the instruction, and both are joined into one row.
    Tokens uncovered = Dx9ConstantTableComment(ConstantTable({{"gColor", 2, 0, 1}}));
    const Tokens readC5 = Dx9Op(kMOV, {Dx9Dst(kTemp, 2), Dx9Src(kConst, 5)});
    uncovered.insert(uncovered.end(), readC5.begin(), readC5.end());
    const struct
    {
        const char* what;
        Tokens instruction;
        int ok;
    } cases[] = {
        {"an instruction without a counterpart", Dx9Op(kLIT, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1)}), 0},
        {"a predicated instruction",
         Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kPredicate, 0, 0x00), Dx9Src(kTemp, 1)}, kPredicated), 0},
        {"a doubling source modifier", Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1, 0xE4, 7)}), 0},
        {"a biased source of a normalisation", Dx9Op(kNRM, {Dx9Dst(kTemp, 0), Dx9Src(kTemp, 1, 0xE4, 2)}), 0},
        {"a shifted result", Dx9Op(kMOV, {Dx9Dst(kTemp, 0) | (1u << 24), Dx9Src(kTemp, 1)}), 0},
        {"a constant that no variable of the table covers", uncovered, 0},
        {"a constant without a table", readC5, 0},
        {"the face register", Dx9Op(kMOV, {Dx9Dst(kTemp, 0), Dx9Src(kMisc, 1)}), 0},
        {"a depth output", Dx9Op(kMOV, {Dx9Dst(kDepthOut, 0), Dx9Src(kTemp, 1, 0x00)}), 0},
        {"a NOP", Dx9Op(kNOP), 1},
        {"a phase marker", Dx9Op(kPHASE), 1},
    };
    for (const auto& c : cases)
    {
        Translation t = Translate(Dx9Program(false, 3, {c.instruction, mov}), GLSL_UNIFORM_BLOCKS, 7);
        EXPECT_EQ(t.ok, c.ok) << c.what << "\n" << t.text;
        // The accepted rows must yield the appended move alone, which shows that their own
        // instruction wrote nothing.
        if (c.ok)
        {
            EXPECT_EQ(TrimBody(t.text), "    Temp[0] = Temp[1];\n") << c.what;
        }
    }
}

// The 1.x models carry no instruction lengths: an instruction runs over its
// parameter tokens.
Tokens Model1(Tokens instruction)
{
    // Clears bits 24 to 27 of the first token, where later models keep the length. The list is a
    // copy, and it must hold at least the instruction token.
    instruction[0] &= ~0x0F000000u;
    return instruction;
}

// 1.x programs: a vertex program indexes constants by a0.x without an
// address token; a pixel program's colour is what it leaves in r0.
TEST(DecodeDX9, Model1ProgramsTranslate)
{
    // Register type 3 depends on the stage: the vertex row uses it as the address register, the
    // pixel program at the end of this test as a texture register.
    constexpr uint32_t kRastOut = 4, kAttrOut = 5, kDP4 = 9, kMUL = 5;
    // gRows covers eight registers from c0, so c0 reads as gRows[0] and c2 indexed by a0 as
    // gRows[Address.x + 2].
    const Tokens table = Dx9ConstantTableComment(ConstantTable({{"gRows", 2, 0, 8, 1, 3, 1, 4, 8}}));
    // The address goes through floor first because int alone truncates towards zero: -0.5 has to
    // give -1, not 0. Colour output 0 and pixel input 0 are both named BaseColour, which is how
    // the stages meet.
    const struct
    {
        const char* what;
        bool vertex;
        std::vector<Tokens> parts;
        std::string body;
    } cases[] = {
        {"vertex program",
         true,
         {table, Model1(Dx9Op(kDCL, {0x80000000u, Dx9Dst(kInput, 0)})),
          Model1(Dx9Op(kDP4, {Dx9Dst(kRastOut, 0, 0x1), Dx9Src(kInput, 0), Dx9Src(kConst, 0)})),
          Model1(Dx9Op(kMOV, {Dx9Dst(kAddress, 0, 0x1), Dx9Src(kInput, 0, 0x55)})),
          Model1(Dx9Op(kMOV, {Dx9Dst(kAttrOut, 0), Dx9Src(kConst, 2) | (1u << 13)})),
          Model1(Dx9Op(kMOV, {Dx9Dst(kTemp, 1), Dx9Src(kInput, 0)}))},
         "    gl_Position.x = dot(Input0, gRows[0]);\n"
         "    Address.x = int(floor(Input0.y));\n"
         "    BaseColour = gRows[Address.x + 2];\n"
         "    Temp[1] = Input0;\n"
         "    return;\n"},
        {"pixel program",
         false,
         {Model1(Dx9Op(kDEF, {Dx9Dst(kConst, 0), Bits(0.5f), Bits(0.5f), Bits(0.5f), Bits(1.0f)})),
          Model1(Dx9Op(kMUL, {Dx9Dst(kTemp, 0), Dx9Src(kInput, 0), Dx9Src(kConst, 0)}))},
         "    Temp[0] = BaseColour * ImmConst0;\n"
         "    Output0 = Temp[0];\n"
         "    return;\n"},
    };
    GlslChecks glsl;
    for (const auto& c : cases)
    {
        Translation t = Translate(Dx9Program(c.vertex, 1, c.parts), GLSL_UNIFORM_BLOCKS, 7);
        ASSERT_EQ(t.ok, 1) << c.what;
        // The statements after the input copies and constant fills.
        const std::string body = MainBody(t.text);
        // Finds the first expected statement and compares from there to the end of main, so
        // nothing may follow the expected text. If it is not found, the whole body is compared,
        // and the failure then prints it.
        const size_t first = body.find(c.body.substr(0, c.body.find('\n')));
        EXPECT_EQ(first == std::string::npos ? body : body.substr(first), c.body) << c.what << "\n" << t.text;
        glsl.Add(t.text, t.result->glShaderType, c.what);
    }
    glsl.Check();

    // Sampling into a texture register has no counterpart.
    EXPECT_EQ(Translate(Dx9Program(false, 1, {Model1(Dx9Op(66, {Dx9Dst(kAddress, 0)}))})).ok, 0);
}
} // namespace
