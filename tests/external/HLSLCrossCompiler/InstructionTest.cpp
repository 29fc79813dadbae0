/*
 * Pins the exact GLSL statements produced for single instructions and short sequences. Whole wraps
 * the instructions in a small pixel program and translates it, Body cuts the result down to the
 * statements under test, and RunBodies compares them case by case. The register arrays in the
 * expected text (Temp, Temp_int, Temp_uint) show the type chosen for a temporary, which can depend
 * on later instructions that read it. The last test also hands its complete shaders to GlslChecks,
 * so it calls Whole itself.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaderasm;

constexpr uint32_t kSaturate = 0x4; // controls bit of a saturated result
constexpr uint32_t kNonZero = 0x80; // controls bit of a non-zero test

// A pixel program with eight temporaries and one input.
Translation Whole(const std::vector<Tokens>& instructions, uint32_t language = 7)
{
    // Eight temporaries make r0 to r7 usable in the cases. Declarations come first in the token
    // stream, then the instructions, then RET, so a case lists neither declarations nor the final
    // return.
    std::vector<Tokens> parts = {Instr(OPCODE_DCL_TEMPS, {}, 0, {8}), Dcl(OPCODE_DCL_INPUT_PS, Input(0), 2)};
    parts.insert(parts.end(), instructions.begin(), instructions.end());
    parts.push_back(Instr(OPCODE_RET));
    Translation t =
        Translate(Container({ProgramChunk(Program(PIXEL_SHADER, 5, 0, parts))}), GLSL_UNIFORM_BLOCKS, language);
    // A non-fatal check, because gtest's ASSERT macros need a function that returns void. After a
    // failure the translation is still returned and the caller's text comparison fails as well.
    EXPECT_EQ(t.ok, 1);
    return t;
}

// The body of main of that program.
std::string Body(const std::vector<Tokens>& instructions)
{
    // The second argument is the copy of input 0 that stands at the start of main. It comes from
    // the wrapper and not from the instruction, so the expected bodies do not contain it, even
    // where they read Input0.
    return TrimBody(Whole(instructions).text, "    Input0 = VtxGeoOutput0;\n");
}

void RunBodies(const std::vector<BodyCase>& cases)
{
    for (const BodyCase& c : cases)
        EXPECT_EQ(Body(c.instructions), c.body) << c.what;
}

// The x component as a source: Select picks one component to read, while MaskX below marks x as
// the component to write.
OperandDesc X(uint32_t r) { return Temp(r).Select(0); }
OperandDesc MaskX(uint32_t r) { return Temp(r).Mask(1); }

TEST(Instructions, ArithmeticAndConversions)
{
    // SINCOS writes the cosine first when the sine's destination is also the source; otherwise the
    // cosine would be taken of the sine. UBFE lists width, offset and value, while bitfieldExtract
    // takes value, offset and width, so r3, r2, r1 appear in reverse. Saturation is a second
    // statement that clamps the components just written. In the case of a float read into an int
    // register, the IADD that follows makes r0 an int register, so the MOV must keep the bits with
    // floatBitsToInt.
    RunBodies({
        {"full form, not a compound operator",
         {Instr(OPCODE_ADD, {MaskX(0), X(0), X(1)})},
         "    Temp[0].x = Temp[0].x + Temp[1].x;\n"},
        {"a scalar dot product widened to four components",
         {Instr(OPCODE_DP3, {Temp(0), Temp(1), Temp(2)})},
         "    Temp[0] = vec4(dot(Temp[1].xyz, Temp[2].xyz));\n"},
        {"saturation",
         {Instr(OPCODE_MUL, {Temp(0).Mask(3), Temp(1), Temp(2)}, kSaturate)},
         "    Temp[0].xy = Temp[1].xy * Temp[2].xy;\n    Temp[0].xy = clamp(Temp[0].xy, 0.0, 1.0);\n"},
        {"cosine first when the sine overwrites the source",
         {Instr(OPCODE_SINCOS, {MaskX(1), MaskX(2), X(1)})},
         "    Temp[2].x = cos(Temp[1].x);\n    Temp[1].x = sin(Temp[1].x);\n"},
        {"sine only",
         {Instr(OPCODE_SINCOS, {MaskX(1), Reg(OPERAND_TYPE_NULL, {}, 0), X(2)})},
         "    Temp[1].x = sin(Temp[2].x);\n"},
        {"multiply-add",
         {Instr(OPCODE_MAD, {Temp(0), Temp(1), Temp(2), Temp(3)})},
         "    Temp[0] = Temp[1] * Temp[2] + Temp[3];\n"},
        {"reciprocal",
         {Instr(OPCODE_RCP, {Temp(0).Mask(3), Temp(1)})},
         "    Temp[0].xy = (vec4(1.0) / vec4(Temp[1])).xy;\n"},
        {"float to int", {Instr(OPCODE_FTOI, {MaskX(0), X(1)})}, "    Temp_int[0].x = int(Temp[1].x);\n"},
        {"uint to float of a wider source",
         {Instr(OPCODE_UTOF, {Temp(0).Mask(3), Temp(1)})},
         "    Temp[0].xy = vec4(Temp_uint[1]).xy;\n"},
        {"a float read into an int register",
         {Instr(OPCODE_MOV, {MaskX(0), Input(0).Select(0)}), Instr(OPCODE_IADD, {MaskX(1), X(0), X(0)})},
         "    Temp_int[0].x = floatBitsToInt(Input0.x);\n    Temp_int[1].x = Temp_int[0].x + Temp_int[0].x;\n"},
        {"unsigned divide writes quotient and remainder",
         {Instr(OPCODE_UDIV, {MaskX(0), MaskX(1), X(2), X(3)})},
         "    Temp_uint[0].x = Temp_uint[2].x / Temp_uint[3].x;\n    Temp_uint[1].x = Temp_uint[2].x % "
         "Temp_uint[3].x;\n"},
        {"min",
         {Instr(OPCODE_MIN, {Temp(0).Mask(3), Temp(1), Temp(2)})},
         "    Temp[0].xy = min(Temp[1].xy, Temp[2].xy);\n"},
        {"negation", {Instr(OPCODE_INEG, {MaskX(0), X(1)})}, "    Temp_int[0].x = 0 - Temp_int[1].x;\n"},
        {"bit count", {Instr(OPCODE_COUNTBITS, {MaskX(0), X(1)})}, "    Temp_int[0].x = bitCount(Temp_int[1].x);\n"},
        {"bitfield extract of unsigned values",
         {Instr(OPCODE_UBFE, {MaskX(0), X(1), X(2), X(3)})},
         "    Temp_int[0].x = bitfieldExtract(uint(Temp_int[3].x), Temp_int[2].x, Temp_int[1].x);\n"},
    });
}

// A MOV of a literal does not say whether its bits are integers or floats. The same literal is
// therefore followed once by an integer add and once by a float add, and the register takes the
// type of that reader.
TEST(Instructions, IntegerLiteralsFollowTheirFirstReader)
{
    const Tokens literal = Instr(OPCODE_MOV, {Temp(0), Imm32({1, 2, 3, 4})});
    const std::string asInteger = Body({literal, Instr(OPCODE_IADD, {MaskX(1), X(0), X(0)})});
    const std::string asFloat = Body({literal, Instr(OPCODE_ADD, {MaskX(1), X(0), X(0)})});
    EXPECT_NE(asInteger.find("ivec4(0x1, 0x2, 0x3, 0x4)"), std::string::npos) << asInteger;
    // Checks only that the integer constructor is absent, so the exact spelling of the float
    // literal is left open here.
    EXPECT_EQ(asFloat.find("ivec4(0x1, 0x2, 0x3, 0x4)"), std::string::npos) << asFloat;
}

TEST(Instructions, Comparisons)
{
    // A comparison yields a mask of all ones or zero, not a bool. Over four components
    // uvec4(lessThan(...)) gives 1 or 0 each, and multiplying by 0xFFFFFFFFu turns a 1 into
    // 0xFFFFFFFF and leaves a 0. In the loop the comparison moves into the break condition, and r0
    // is written after that test.
    RunBodies({
        {"greater or equal into a uint register",
         {Instr(OPCODE_GE, {MaskX(0), X(1), X(2)})},
         "    Temp_uint[0].x = (Temp[1].x>=Temp[2].x) ? 0xFFFFFFFFu : 0u;\n"},
        {"less than over four components",
         {Instr(OPCODE_LT, {Temp(0), Temp(1), Temp(2)})},
         "    Temp_uint[0] = uvec4(lessThan(Temp[1], Temp[2])) * 0xFFFFFFFFu;\n"},
        {"integer comparison fused with the break it feeds",
         {Instr(OPCODE_LOOP), Instr(OPCODE_IGE, {MaskX(0), X(1), X(2)}), Instr(OPCODE_BREAKC, {X(0)}, kNonZero),
          Instr(OPCODE_ENDLOOP)},
         "    while(true){\n        // IGE+BREAKC opt\n        if ((Temp_int[1].x>= Temp_int[2].x)) { break; }\n"
         "        Temp_int[0].x = int((Temp_int[1].x>=Temp_int[2].x) ? 0xFFFFFFFFu : 0u);\n    }\n"},
    });
}

TEST(Instructions, ConditionalMoves)
{
    // Mask 0xA writes y and w. The condition swizzle (y, y, y, w) is read at the written position,
    // so y is decided by entry 1, which is y, and w by entry 3, which is w. A GLSL ternary needs a
    // scalar condition, hence one statement per component; a replicated condition is already a
    // scalar and serves both components at once.
    RunBodies({
        {"one statement per component at its own position",
         {Instr(OPCODE_MOVC, {Temp(0).Mask(0xA), Temp(1).Swizzle(1, 1, 1, 3), Temp(2), Temp(3)})},
         "    Temp_int[0].y = (Temp_int[1].y != 0) ? Temp_int[2].y : Temp_int[3].y;\n"
         "    Temp_int[0].w = (Temp_int[1].w != 0) ? Temp_int[2].w : Temp_int[3].w;\n"},
        {"a replicated condition",
         {Instr(OPCODE_MOVC, {Temp(0).Mask(3), X(1), Temp(2), Temp(3)})},
         "    Temp_int[0].xy = (Temp_int[1].x != 0) ? Temp_int[2].xy : Temp_int[3].xy;\n"},
    });
}

TEST(Instructions, ControlFlow)
{
    // Without the kNonZero bit a condition holds when the register is zero, so IF and RETC compare
    // with 0u and DISCARD with the bit compares with !=0. The switch closes with the same ENDIF
    // line as an if, and its case bodies are indented two levels.
    RunBodies({
        {"if testing zero",
         {Instr(OPCODE_IF, {X(0)}), Instr(OPCODE_ELSE), Instr(OPCODE_ENDIF)},
         "    if((uint(Temp_int[0].x))==0u){\n    } else {\n    //ENDIF\n    }\n"},
        {"switch",
         {Instr(OPCODE_SWITCH, {X(0)}), Instr(OPCODE_CASE, {Imm32({1}).Components(1)}),
          Instr(OPCODE_MOV, {MaskX(1), X(2)}), Instr(OPCODE_BREAK), Instr(OPCODE_ENDSWITCH)},
         "    switch(int(Temp_int[0].x)){\n        case 0x1:\n            Temp_int[1].x = Temp_int[2].x;\n            "
         "break;\n"
         "    //ENDIF\n    }\n"},
        {"discard", {Instr(OPCODE_DISCARD, {X(0)}, kNonZero)}, "    if((Temp_int[0].x)!=0){discard;}\n"},
        {"conditional return", {Instr(OPCODE_RETC, {X(0)})}, "    if((uint(Temp_int[0].x))==0u){return;}\n"},
    });
}

// Instructions of GLSL 4 and later: their texts are pinned and compiled.
TEST(Instructions, BitfieldHalfFloatAndInterpolation)
{
    // BFI lists width, offset, insert and base; bitfieldInsert wants them reversed, so r4 comes
    // first and r1 last. packHalf2x16 packs two halves, and the mask 0xFFFFu keeps the low one.
    // The interpolateAt functions accept only the input variable itself, so the text names
    // VtxGeoOutput0 and not its copy Input0. A snapped offset counts sixteenths of a pixel: 8 /
    // 16.0 is half a pixel. The ADD after some cases makes the destination a float register;
    // without it the sample case stores the bits as int.
    const std::vector<BodyCase> cases = {
        {"bitfield insert per written component",
         {Instr(OPCODE_BFI, {Temp(0).Mask(6), Temp(1), Temp(2), Temp(3), Temp(4)})},
         "    Temp_int[0].yz = ivec2(bitfieldInsert( (Temp_int[4] ).y, (Temp_int[3] ).y, (Temp_int[2] ).y, "
         "(Temp_int[1] ).y) , bitfieldInsert( (Temp_int[4] ).z, (Temp_int[3] ).z, (Temp_int[2] ).z, (Temp_int[1] ).z) "
         ").xy;\n"},
        {"bitfield insert of scalars",
         {Instr(OPCODE_BFI, {MaskX(0), X(1), X(2), X(3), X(4)})},
         "    Temp_int[0].x = ivec1(bitfieldInsert(Temp_int[4].x,Temp_int[3].x,Temp_int[2].x,Temp_int[1].x) ).x;\n"},
        {"to half floats, into an int register",
         {Instr(OPCODE_F32TOF16, {Temp(0).Mask(5), Temp(1)})},
         "    Temp_int[0].x = int(packHalf2x16(vec2(intBitsToFloat(Temp_int[1]).x)) & 0xFFFFu);\n"
         "    Temp_int[0].z = int(packHalf2x16(vec2(intBitsToFloat(Temp_int[1]).z)) & 0xFFFFu);\n"},
        {"from half floats, into a float register",
         {Instr(OPCODE_F16TOF32, {Temp(0).Mask(3), Temp(1)}), Instr(OPCODE_ADD, {Temp(2), Temp(0), Temp(0)})},
         "    Temp[0].x = unpackHalf2x16(uint(Temp_int[1].x)).x;\n"
         "    Temp[0].y = unpackHalf2x16(uint(Temp_int[1].y)).x;\n"
         "    Temp[2] = Temp[0] + Temp[0];\n"},
        {"at the centroid",
         {Instr(OPCODE_EVAL_CENTROID, {Temp(0), Input(0)}), Instr(OPCODE_ADD, {Temp(1), Temp(0), Temp(0)})},
         "    Temp[0] = interpolateAtCentroid(VtxGeoOutput0);\n    Temp[1] = Temp[0] + Temp[0];\n"},
        {"at a sample, into an int register",
         {Instr(OPCODE_EVAL_SAMPLE_INDEX, {Temp(0), Input(0), X(1)})},
         "    Temp_int[0] = floatBitsToInt(interpolateAtSample(VtxGeoOutput0, Temp_int[1].x));\n"},
        {"at a snapped offset in sixteenths of a pixel, selected",
         {Instr(OPCODE_EVAL_SNAPPED, {Temp(0).Mask(3), Input(0).Swizzle(2, 3, 0, 0), Temp(1)}),
          Instr(OPCODE_ADD, {Temp(2), Temp(0), Temp(0)})},
         "    Temp[0].xy = interpolateAtOffset(VtxGeoOutput0, vec2(Temp_int[1].xy) / 16.0).zw;\n"
         "    Temp[2] = Temp[0] + Temp[0];\n"},
    };
    GlslChecks glsl;
    for (const BodyCase& c : cases)
    {
        // Language 12 replaces the default of 7, since these built-ins do not exist in the older
        // GLSL.
        Translation t = Whole(c.instructions, 12);
        // The same trimming as in Body, done here because the untrimmed text is needed below: a
        // compiler has no use for a body without its declarations.
        EXPECT_EQ(TrimBody(t.text, "    Input0 = VtxGeoOutput0;\n"), c.body) << c.what;
        glsl.Add(t.text, t.result->glShaderType, c.what);
    }
    // Runs once after the loop, when the shaders of all cases have been added.
    glsl.Check();
}
} // namespace
