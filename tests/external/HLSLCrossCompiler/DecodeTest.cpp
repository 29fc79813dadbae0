/*
 * Builds small shader programs token by token, decodes them and compares the resulting Shader,
 * Declaration, Instruction and Operand fields with what was encoded. Whole programs go from Instr
 * through Program, ProgramChunk and Container to DecodeDXBC, mostly through the DecodedShader
 * wrapper, while single operands go through DecodedOperand or DecodeOperand directly. Table-driven
 * tests pair each encoding with a check function, so a new opcode usually needs one more row. The
 * refusal tests call DecodeDXBC themselves, because they expect null for input that contradicts
 * itself, exceeds a fixed table or meets a failed allocation.
 */
#include "tests/external/HLSLCrossCompiler/FailingAllocator.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace shaderasm;

// Wraps the parts as a pixel shader 5.0 program in a container. The parts must bring their own
// OPCODE_RET, and reflection chunks, if given, come before the program chunk.
Bytes PixelProgram(const std::vector<Tokens>& parts, const std::vector<Chunk>& reflection = {})
{
    std::vector<Chunk> chunks = reflection;
    chunks.push_back(ProgramChunk(Program(PIXEL_SHADER, 5, 0, parts)));
    return Container(chunks);
}

// Returns a pointer into the shader's own arrays, so it must not outlive the shader. The instance
// has to be below the phase's instanceCount, which the tests assert first where it varies.
const Declaration* Declarations(const Shader* shader, uint32_t phase = MAIN_PHASE, uint32_t instance = 0)
{
    return shader->phases[phase].declarations[instance];
}

// Counterpart of Declarations for the same phase and instance. Indexing the result is bounded by
// instructionCounts, not by anything the pointer carries.
const Instruction* Instructions(const Shader* shader, uint32_t phase = MAIN_PHASE, uint32_t instance = 0)
{
    return shader->phases[phase].instructions[instance];
}

TEST(DecodeContainer, ReadsTheProgramHeader)
{
    const Bytes bytes = Container({ProgramChunk(Program(VERTEX_SHADER, 4, 1, {Instr(OPCODE_RET)}), "SHDR")});
    DecodedShader shader(bytes);
    ASSERT_NE(shader.shader, nullptr);
    EXPECT_EQ(shader->majorVersion, 4u);
    EXPECT_EQ(shader->minorVersion, 1u);
    EXPECT_EQ(shader->shaderType, VERTEX_SHADER);
    // The version token, the length token and the single token of OPCODE_RET make 3, so the count
    // includes the two header tokens.
    EXPECT_EQ(shader->tokenCount, 3u);
    EXPECT_EQ(shader->info.majorVersion, 4u);
    EXPECT_EQ(shader->phases[MAIN_PHASE].instanceCount, 1u);
    EXPECT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 1u);
    EXPECT_EQ(Instructions(shader.shader)[0].opcode, OPCODE_RET);
    // The upper half of the first program token holds the shader type, so tokens must still start
    // at the version token rather than behind the header.
    EXPECT_EQ(shader->tokens[0] >> 16, static_cast<uint32_t>(VERTEX_SHADER));
}

// The two programs differ in type and in instruction count, 1 against 2, so a mixture of both
// chunks would show as well as a wrong choice.
TEST(DecodeContainer, TheLaterProgramChunkWins)
{
    const Bytes bytes = Container({ProgramChunk(Program(VERTEX_SHADER, 4, 0, {Instr(OPCODE_RET)}), "SHDR"),
                                   ProgramChunk(Program(PIXEL_SHADER, 5, 0, {Instr(OPCODE_NOP), Instr(OPCODE_RET)}))});
    DecodedShader shader(bytes);
    ASSERT_NE(shader.shader, nullptr);
    EXPECT_EQ(shader->shaderType, PIXEL_SHADER);
    EXPECT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 2u);
}

// Overwrites four bytes at a byte offset in host order. memcpy allows any alignment, but nothing
// checks the range: at + 4 must not exceed the size.
void SetWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(DecodeContainer, RefusesContainersThatDoNotHoldWhatTheyClaim)
{
    // The sound container that each case damages in one place, so that a refusal can be traced to
    // that one change.
    const Bytes good = PixelProgram({Instr(OPCODE_RET)});
    // The chunk count is at byte 28 and the single table entry at 32, which puts the chunk at 36.
    // From there its tag is at +0, its size at +4, the version token at +8 and the program length
    // at +12. A second chunk would lengthen the table and move all of these.
    const size_t chunkOffset = 36; // one chunk: its header follows the offset table
    const struct
    {
        const char* what;
        // Edits the copy in place and may also shrink it, so the size has to be read after the
        // change. The length cases work against a real program of 3 tokens: 4 claims one too many,
        // and 1 does not even cover the two header tokens.
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"unknown magic", [](Bytes& b) { SetWord(b, 0, 0x12345678); }},
        {"DX9 program (no decoder yet)", [](Bytes& b) { SetWord(b, 0, 0xFFFF0300); }},
        {"no chunks", [](Bytes& b) { SetWord(b, 28, 0); }},
        {"chunk table past the end", [](Bytes& b) { SetWord(b, 28, 1000); }},
        {"chunk offset past the end", [](Bytes& b) { SetWord(b, 32, 0x7FFFFFF0); }},
        {"chunk size past the end", [&](Bytes& b) { SetWord(b, chunkOffset + 4, 0xFFFFFFF0); }},
        {"no program chunk", [&](Bytes& b) { SetWord(b, chunkOffset, 0x46454452); }},
        {"program longer than its chunk", [&](Bytes& b) { SetWord(b, chunkOffset + 12, 4); }},
        {"program shorter than its header", [&](Bytes& b) { SetWord(b, chunkOffset + 12, 1); }},
        {"misaligned program chunk", [&](Bytes& b) { SetWord(b, 32, chunkOffset + 1); }},
        {"truncated header", [](Bytes& b) { b.resize(20); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case keeps one case's damage out of the next.
        Bytes bytes = good;
        c.change(bytes);
        EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr) << c.what;
    }
    // Separate from the "empty" case, where the size is 0: here the size claims 100 bytes and only
    // the pointer tells that there are none.
    EXPECT_EQ(DecodeDXBC(nullptr, 100), nullptr);
}

// One declaration decoded in a pixel program, checked by a function.
struct DeclarationCase
{
    const char* what;
    // The first token must be the opcode token, because the loop below takes the opcode from its
    // low bits.
    Tokens tokens;
    // Receives the shader too, since function tables, interfaces and index ranges are recorded in
    // tables of the shader rather than in the declaration alone.
    std::function<void(const Declaration&, const Shader&)> check;
};

// Instr places its control value from bit 11 of the opcode token upward and appends the extra
// numbers after the operands. Values that follow an operand must be looked for behind all of its
// tokens: the clip distance case gives the operand an extended token, which moves the name one
// token further.
TEST(DecodeDeclarations, KeepWhatEachOpcodeCarries)
{
    const uint32_t maxTessFactor = 0x41800000; // 16.0f
    const DeclarationCase cases[] = {
        {"resource dimension", Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {3}, 0)}, 3, {0x5555}),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.value, 3u);
             EXPECT_EQ(d.operandCount, 1u);
             EXPECT_EQ(d.operands[0].registerNumber, 3);
         }},
        {"temporaries", Instr(OPCODE_DCL_TEMPS, {}, 0, {7}),
         [](const Declaration& d, const Shader&) { EXPECT_EQ(d.value, 7u); }},
        {"global flags in place", Instr(OPCODE_DCL_GLOBAL_FLAGS, {}, 0x5),
         [](const Declaration& d, const Shader&) { EXPECT_EQ(d.value, 0x5u << 11); }},
        {"pixel input with interpolation", Instr(OPCODE_DCL_INPUT_PS, {Input(2).Mask(3)}, 2),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.value, 2u);
             EXPECT_EQ(d.operands[0].componentMask, 3u);
         }},
        {"pixel system value", Instr(OPCODE_DCL_INPUT_PS_SIV, {Input(0)}, 4, {NAME_POSITION}),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.value, 4u);
             EXPECT_EQ(d.operands[0].systemValueName, NAME_POSITION);
             EXPECT_STREQ(d.operands[0].systemValueText, "position");
         }},
        {"output system value, tessellation factor", Instr(OPCODE_DCL_OUTPUT_SIV, {Output(1).Mask(1)}, 0, {15}),
         [](const Declaration& d, const Shader&) { EXPECT_STREQ(d.operands[0].systemValueText, "tessFactor"); }},
        {"name beyond the known ones", Instr(OPCODE_DCL_INPUT_SGV, {Input(1)}, 0, {23}),
         [](const Declaration& d, const Shader&)
         {
             // An unknown name is no error: the number is kept and the text is an empty string,
             // not null, so it can be compared or printed without a check.
             EXPECT_EQ(d.operands[0].systemValueName, 23);
             EXPECT_STREQ(d.operands[0].systemValueText, "");
         }},
        {"name after an extended operand",
         Instr(OPCODE_DCL_OUTPUT_SIV, {Output(2).Precision(1)}, 0, {NAME_CLIP_DISTANCE}),
         [](const Declaration& d, const Shader&) { EXPECT_STREQ(d.operands[0].systemValueText, "clipDistance"); }},
        {"indexable temporary", Instr(OPCODE_DCL_INDEXABLE_TEMP, {}, 0, {1, 12, 4}),
         [](const Declaration& d, const Shader&)
         {
             // The three numbers are read in the order register, size, component count, here 1, 12
             // and 4.
             EXPECT_EQ(d.indexableTempRegister, 1u);
             EXPECT_EQ(d.indexableTempSize, 12u);
             EXPECT_EQ(d.indexableTempComponents, 4u);
         }},
        {"thread group", Instr(OPCODE_DCL_THREAD_GROUP, {}, 0, {8, 4, 2}),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.value, 8u);
             EXPECT_EQ(d.value2, 4u);
             EXPECT_EQ(d.value3, 2u);
         }},
        {"raw shared memory",
         Instr(OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_RAW, {Reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {0}, 0)}, 0,
               {256}),
         [](const Declaration& d, const Shader&)
         {
             // The raw form encodes a single number, 256, which becomes the count. The stride of 4
             // is not in the tokens and comes from the decoder.
             EXPECT_EQ(d.tgsmStride, 4u);
             EXPECT_EQ(d.tgsmCount, 256u);
         }},
        {"structured shared memory",
         Instr(OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED, {Reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {1}, 0)},
               0, {12, 64}),
         [](const Declaration& d, const Shader&)
         {
             // The structured form encodes both numbers, stride first: 12, then 64.
             EXPECT_EQ(d.tgsmStride, 12u);
             EXPECT_EQ(d.tgsmCount, 64u);
         }},
        {"typed view",
         Instr(OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED, {Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {1}, 0)}, 3 | 0x20,
               {0x5553}),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.value, 3u);
             // The flag stays at its place in the opcode token: 0x20 shifted up by 11 is 0x10000.
             // The dimension beside it is shifted down and reads 3, so the flag's bit must not
             // leak into d.value.
             EXPECT_EQ(d.uavGloballyCoherent, 0x10000u);
             // The count is 2 although one operand is encoded, so it cannot serve as the number of
             // filled operands here.
             EXPECT_EQ(d.operandCount, 2u);
             // Taken from the lowest four bits of the return type token, 3 in 0x5553. The other
             // three groups hold 5, so reading the wrong group would show.
             EXPECT_EQ(d.uavReturnType, 3u);
         }},
        {"tessellation domain", Instr(OPCODE_DCL_TESS_DOMAIN, {}, 3),
         [](const Declaration& d, const Shader&) { EXPECT_EQ(d.value, 3u); }},
        {"maximum tessellation factor", Instr(OPCODE_DCL_HS_MAX_TESSFACTOR, {}, 0, {maxTessFactor}),
         [=](const Declaration& d, const Shader&) { EXPECT_EQ(d.value, maxTessFactor); }},
        {"immediate constant buffer", ImmediateConstantBuffer({1, 2, 3, 4, 5, 6, 7, 8}),
         [](const Declaration& d, const Shader&)
         {
             EXPECT_EQ(d.opcode, OPCODE_CUSTOMDATA);
             // For this block the count follows the rows of four values: 8 values give 2 rows, and
             // the eighth value is found at [1][3].
             EXPECT_EQ(d.operandCount, 2u);
             EXPECT_EQ(d.immediateConstantBuffer[1][3], 8u);
         }},
        {"function table", Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {5, 2, 7, 9}),
         [](const Declaration&, const Shader& s)
         {
             // The numbers read as table 5 with 2 bodies, 7 and 9. The links are stored both ways,
             // from body to table and from table to bodies, and both have to agree.
             EXPECT_EQ(s.functionBodyToTable[7], 5u);
             EXPECT_EQ(s.functionBodyToTable[9], 5u);
             EXPECT_EQ(s.functionTables[5][0], 7u);
             EXPECT_EQ(s.functionTables[5][1], 9u);
         }},
        {"interface", Instr(OPCODE_DCL_INTERFACE, {}, 0, {3, 2, 2 | (4 << 16), 5, 6}),
         [](const Declaration& d, const Shader& s)
         {
             // The word 2 | (4 << 16) packs two fields: the low half announces two table numbers,
             // 5 and 6, and the high half, 4, ends up in value3. Each listed table also gets a
             // link back to interface 3.
             EXPECT_EQ(d.value, 3u);
             EXPECT_EQ(d.interfaceArraySize, 2u);
             EXPECT_EQ(d.value2, 2u);
             EXPECT_EQ(d.value3, 4u);
             EXPECT_EQ(s.interfaces[3].arraySize, 2u);
             EXPECT_EQ(s.interfaces[3].functionTables[1], 6u);
             EXPECT_EQ(s.functionTableToInterface[5], 3u);
         }},
        {"output index range", Instr(OPCODE_DCL_INDEX_RANGE, {Output(2)}, 0, {4}),
         [](const Declaration& d, const Shader& s)
         {
             EXPECT_EQ(d.value, 4u);
             // For an output the length is stored at the first register of the range, here 2. The
             // way inputs mark the rest of a range has its own test below.
             EXPECT_EQ(s.outputIndexRangeLength[2], 4u);
         }},
        {"relative declared register", Instr(OPCODE_DCL_INPUT, {Input(1).Relative(0, Temp(0).Select(0), true)}),
         [](const Declaration& d, const Shader&) { EXPECT_NE(d.operands[0].relativeIndex[0], nullptr); }},
        {"sampler declarations keep no operand", Instr(OPCODE_DCL_SAMPLER, {Reg(OPERAND_TYPE_SAMPLER, {0}, 0)}),
         [](const Declaration& d, const Shader&) { EXPECT_EQ(d.operandCount, 0u); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The appended OPCODE_RET is the first instruction and so ends the declarations, which
        // leaves exactly the one under test.
        DecodedShader shader(PixelProgram({c.tokens, Instr(OPCODE_RET)}));
        ASSERT_NE(shader.shader, nullptr);
        ASSERT_EQ(shader->phases[MAIN_PHASE].declarationCounts[0], 1u);
        // The mask 0x7FF keeps the low 11 bits, where the opcode lies below the control bits.
        EXPECT_EQ(shader->opcodeUsed[c.tokens[0] & 0x7FF], 1u);
        c.check(Declarations(shader.shader)[0], *shader.shader);
    }
}

TEST(DecodeDeclarations, InputIndexRangeMarksEveryRegisterOfTheRange)
{
    DecodedShader shader(PixelProgram({Instr(OPCODE_DCL_INDEX_RANGE, {Input(3)}, 0, {3}), Instr(OPCODE_RET)}));
    ASSERT_NE(shader.shader, nullptr);
    // The first register carries the length and the followers carry -1, so a reader can tell the
    // head of a range from its members. Each member's start leads back to the head, register 3.
    const int32_t lengths[] = {3, -1, -1};
    for (int r = 0; r < 3; r++)
    {
        EXPECT_EQ(shader->inputIndexRangeLength[3 + r], lengths[r]);
        EXPECT_EQ(shader->inputIndexRangeStart[3 + r], 3u);
    }
    // Register 6 is the first one behind the range 3 to 5 and must stay untouched, which catches a
    // loop that runs one too far.
    EXPECT_EQ(shader->inputIndexRangeLength[6], 0);
}

// OPCODE_NOP closes the declaration list for good. The second OPCODE_DCL_TEMPS is therefore
// counted among the three instructions, between OPCODE_NOP and OPCODE_RET, and its number 2 is not
// stored as an operand.
TEST(DecodeDeclarations, ADeclarationAfterTheFirstInstructionIsAnInstructionWithoutOperands)
{
    DecodedShader shader(PixelProgram({Instr(OPCODE_DCL_TEMPS, {}, 0, {1}), Instr(OPCODE_NOP),
                                       Instr(OPCODE_DCL_TEMPS, {}, 0, {2}), Instr(OPCODE_RET)}));
    ASSERT_NE(shader.shader, nullptr);
    EXPECT_EQ(shader->phases[MAIN_PHASE].declarationCounts[0], 1u);
    ASSERT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 3u);
    const Instruction& late = Instructions(shader.shader)[1];
    EXPECT_EQ(late.opcode, OPCODE_DCL_TEMPS);
    EXPECT_EQ(late.operandCount, 0u);
    // This is the default value, not a valid index: with no operands there is nothing at position
    // 1.
    EXPECT_EQ(late.firstSourceOperand, 1u);
}

// Like DeclarationCase, but the check sees the instruction alone, since these cases leave no other
// trace in the shader than the opcode count.
struct InstructionCase
{
    const char* what;
    Tokens tokens;
    std::function<void(const Instruction&)> check;
};

// Besides the fields, the cases fix which operand is the first source. A loop over the sources
// runs from firstSourceOperand to operandCount, so both values matter to later stages.
TEST(DecodeInstructions, OperandsAndFieldsFollowTheOpcode)
{
    const OperandDesc r0 = Temp(0), r1 = Temp(1).Swizzle(0, 1, 2, 3);
    const InstructionCase cases[] = {
        {"arithmetic", Instr(OPCODE_ADD, {r0, r1, r1}, 1 << 2),
         [](const Instruction& i)
         {
             EXPECT_EQ(i.operandCount, 3u);
             EXPECT_EQ(i.firstSourceOperand, 1u);
             // Control bit 2 lies at bit 13 of the opcode token, 11 + 2. The decoder reduces it to
             // 0 or 1.
             EXPECT_EQ(i.saturate, 1u);
         }},
        {"conditional tests nonzero", Instr(OPCODE_IF, {r1.Select(0)}, 1 << 7),
         [](const Instruction& i)
         {
             EXPECT_EQ(i.operandCount, 1u);
             EXPECT_EQ(i.testNonZero, 1u);
             // The condition is operand 0, yet the default of 1 stands. Here firstSourceOperand
             // equals operandCount, so a loop starting there would skip the condition.
             EXPECT_EQ(i.firstSourceOperand, 1u);
         }},
        {"two destinations", Instr(OPCODE_SINCOS, {r0, r0, r1}),
         [](const Instruction& i) { EXPECT_EQ(i.firstSourceOperand, 2u); }},
        {"integer multiply", Instr(OPCODE_IMUL, {Reg(OPERAND_TYPE_NULL, {}, 0), r0, r1, r1}),
         [](const Instruction& i)
         {
             // The null destination still counts as an operand, so the sources start at 2 even
             // when one half of the product is thrown away.
             EXPECT_EQ(i.operandCount, 4u);
             EXPECT_EQ(i.firstSourceOperand, 2u);
         }},
        {"unsigned divide keeps first source 1", Instr(OPCODE_UDIV, {r0, r0, r1, r1}),
         [](const Instruction& i) { EXPECT_EQ(i.firstSourceOperand, 1u); }},
        {"case literal is an integer", Instr(OPCODE_CASE, {Imm32({3})}),
         [](const Instruction& i)
         {
             EXPECT_EQ(i.firstSourceOperand, 0u);
             // The literal's bits do not tell whether they are an integer or a float, so the
             // opcode decides. For OPCODE_MOV in the next two cases the destination's minimum
             // precision decides instead.
             EXPECT_EQ(i.operands[0].integerImmediate, 1);
         }},
        {"move into an integer of minimum precision",
         Instr(OPCODE_MOV, {r0.Precision(OPERAND_MIN_PRECISION_SINT_16), Imm32({1, 2, 3, 4})}),
         [](const Instruction& i) { EXPECT_EQ(i.operands[1].integerImmediate, 1); }},
        {"move into a float", Instr(OPCODE_MOV, {r0, Imm32({1, 2, 3, 4})}),
         [](const Instruction& i) { EXPECT_EQ(i.operands[1].integerImmediate, 0); }},
        {"size query return type", Instr(OPCODE_RESINFO, {r0, Imm32({0}), Reg(OPERAND_TYPE_RESOURCE, {0})}, 2),
         [](const Instruction& i) { EXPECT_EQ(i.resInfoReturnType, 2u); }},
        {"sync flags", Instr(OPCODE_SYNC, {}, 0xF),
         [](const Instruction& i)
         {
             // The flags stay in place, 0xF shifted up by 11 being 0x7800, unlike the return type
             // of the size query above, which is shifted down to 2.
             EXPECT_EQ(i.syncFlags, 0x7800u);
             EXPECT_EQ(i.firstSourceOperand, 0u);
         }},
        {"kept without operands", Instr(OPCODE_UMUL, {r0, r0, r1, r1}),
         [](const Instruction& i)
         {
             // The four encoded operands are dropped, but the instruction's length is still
             // honoured: the loop below finds OPCODE_RET as the second instruction.
             EXPECT_EQ(i.operandCount, 0u);
             EXPECT_EQ(i.firstSourceOperand, 1u);
         }},
        {"interface call", Instr(OPCODE_INTERFACE_CALL, {Reg(OPERAND_TYPE_INTERFACE, {0, 1}, 0)}, 0, {}, {}, {6}),
         [](const Instruction& i)
         {
             // The number 6 is passed apart from the operands and must not be mistaken for one, so
             // the operand count stays at 1.
             EXPECT_EQ(i.interfaceFunctionIndex, 6u);
             EXPECT_EQ(i.operandCount, 1u);
             EXPECT_EQ(i.firstSourceOperand, 0u);
         }},
        {"extended opcode tokens",
         Instr(OPCODE_SAMPLE, {r0, r1, Reg(OPERAND_TYPE_RESOURCE, {0}), Reg(OPERAND_TYPE_SAMPLER, {0}, 0)}, 0, {},
               {EXTENDED_OPCODE_SAMPLE_CONTROLS | (0xFu << 9) | (2u << 13) | (8u << 17),
                EXTENDED_OPCODE_RESOURCE_DIM | (3u << 6),
                EXTENDED_OPCODE_RESOURCE_RETURN_TYPE | (5u << 6) | (5u << 10) | (3u << 14) | (1u << 18)}),
         [](const Instruction& i)
         {
             EXPECT_EQ(i.hasTexelOffset, 1u);
             // Each offset is a signed four-bit field: 0xF becomes -1, 2 stays 2 and 8 becomes -8.
             // Without sign extension they would read 15, 2 and 8.
             EXPECT_EQ(i.texelOffset[0], -1);
             EXPECT_EQ(i.texelOffset[1], 2);
             EXPECT_EQ(i.texelOffset[2], -8);
             EXPECT_EQ(i.resourceDimension, 3u);
             EXPECT_EQ(i.resourceReturnType[0], 5u);
             EXPECT_EQ(i.resourceReturnType[2], 3u);
             EXPECT_EQ(i.resourceReturnType[3], 1u);
             // Three extended tokens stand between the opcode and the operands. All four operands
             // are found only if the whole chain is passed over first.
             EXPECT_EQ(i.operandCount, 4u);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DecodedShader shader(PixelProgram({c.tokens, Instr(OPCODE_RET)}));
        ASSERT_NE(shader.shader, nullptr);
        // One instruction under test plus OPCODE_RET. A wrong step over the first would change
        // this count or refuse the program.
        ASSERT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 2u);
        c.check(Instructions(shader.shader)[0]);
        EXPECT_EQ(shader->opcodeUsed[c.tokens[0] & 0x7FF], 1u);
    }
}

// A custom data block gives its length in the second token, not in the length bits of the opcode
// token. Here that is 2 header tokens plus 4 values; a step taken from the usual bits would land
// among the values.
TEST(DecodeInstructions, CustomDataAmongInstructionsIsSkippedByItsBlockLength)
{
    DecodedShader shader(PixelProgram({Instr(OPCODE_NOP), ImmediateConstantBuffer({1, 2, 3, 4}), Instr(OPCODE_RET)}));
    ASSERT_NE(shader.shader, nullptr);
    ASSERT_EQ(shader->phases[MAIN_PHASE].instructionCounts[0], 3u);
    EXPECT_EQ(Instructions(shader.shader)[1].opcode, OPCODE_CUSTOMDATA);
    EXPECT_EQ(Instructions(shader.shader)[2].opcode, OPCODE_RET);
}

TEST(DecodeInstructions, InputsReadAreMarkedExceptAVertexPosition)
{
    const Bytes bytes = Container({ProgramChunk(
        Program(GEOMETRY_SHADER, 5, 0,
                {Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_INPUT, {2, 0})}),
                 Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_INPUT, {1, 3})}), Instr(OPCODE_MOV, {Temp(0), Input(5)}),
                 Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {0, 7})}), Instr(OPCODE_RET)}))});
    DecodedShader shader(bytes);
    ASSERT_NE(shader.shader, nullptr);
    // Register 0 was read as {2, 0}, vertex 2 of the primitive. A geometry shader's register 0
    // read this way is the vertex position and is left out.
    EXPECT_EQ(shader->inputUsed[0], 0u);
    EXPECT_EQ(shader->inputUsed[3], 1u);
    EXPECT_EQ(shader->inputUsed[5], 1u);
    EXPECT_EQ(shader->inputUsed[7], 1u);
    // The 2 in {2, 0} is a vertex number. Marking register 2 would mean that the first index was
    // taken for the register, which is the last one.
    EXPECT_EQ(shader->inputUsed[2], 0u);

    // A copy of the instruction, so changing its register leaves the decoded program as it was.
    // The update marks whatever register the operand names at the time of the call.
    Instruction later = Instructions(shader.shader)[2];
    later.operands[1].registerNumber = 9;
    UpdateOperandReferences(shader.shader, &later);
    EXPECT_EQ(shader->inputUsed[9], 1u);
    // Far beyond the input table. Decoding refuses such a register, but this call reports nothing,
    // so the point is that it returns without touching memory outside the table.
    later.operands[1].registerNumber = 100000;
    UpdateOperandReferences(shader.shader, &later);
}

struct OperandCase
{
    const char* what;
    OperandDesc desc;
    // Tokens the decoder must report as consumed, nested registers included. Temp(4) takes 2, the
    // operand token and its index; an extended token makes 3; four 32-bit immediates make 1 + 4 =
    // 5.
    uint32_t tokens;
    std::function<void(const Operand&)> check;
};

TEST(DecodeOperands, SelectionIndicesAndModifiers)
{
    const OperandCase cases[] = {
        {"identity swizzle", Temp(4).Swizzle(0, 1, 2, 3), 2,
         [](const Operand& o)
         {
             EXPECT_EQ(o.componentCount, 4);
             EXPECT_EQ(o.selectionMode, OPERAND_4_COMPONENT_SWIZZLE_MODE);
             // Two bits per component, x lowest: 0 | 1 << 2 | 2 << 4 | 3 << 6 is 0xE4, the
             // identity.
             EXPECT_EQ(o.rawSwizzle, 0xE4u);
             for (uint32_t i = 0; i < 4; i++)
                 EXPECT_EQ(o.swizzle[i], i);
             EXPECT_EQ(o.registerNumber, 4);
             EXPECT_EQ(o.selectionEnabled, 1);
             EXPECT_EQ(o.componentDataTypes[2], static_cast<uint32_t>(SVT_FLOAT));
         }},
        {"select one", Temp(1).Select(3), 2, [](const Operand& o) { EXPECT_EQ(o.swizzle[0], 3u); }},
        {"mask", Output(0).Mask(0x5), 2, [](const Operand& o) { EXPECT_EQ(o.componentMask, 0x5u); }},
        {"one component", Reg(OPERAND_TYPE_TEMP, {2}, 1), 2, [](const Operand& o) { EXPECT_EQ(o.componentCount, 1); }},
        {"modifier and precision", Temp(0).Modifier(OPERAND_MODIFIER_ABSNEG).Precision(OPERAND_MIN_PRECISION_UINT_16),
         3,
         [](const Operand& o)
         {
             EXPECT_EQ(o.extended, 1);
             EXPECT_EQ(o.modifier, OPERAND_MODIFIER_ABSNEG);
             EXPECT_EQ(o.minPrecision, OPERAND_MIN_PRECISION_UINT_16);
         }},
        {"four immediates", Imm32({1, 2, 3, 4}), 5, [](const Operand& o) { EXPECT_EQ(o.immediates32[3], 4u); }},
        {"double immediates", Imm64({0.5, 2.0}), 9, [](const Operand& o) { EXPECT_EQ(o.immediates64[1], 2.0); }},
        {"depth output", Reg(OPERAND_TYPE_OUTPUT_DEPTH, {}, 1), 1,
         [](const Operand& o)
         {
             // Without an index there is no register, which is shown as -1 rather than 0, a valid
             // register. The full mask stands for no selection having been encoded.
             EXPECT_EQ(o.registerNumber, -1);
             EXPECT_EQ(o.componentMask, 0xFFFFFFFFu);
         }},
        {"instance id is one uint", Reg(OPERAND_TYPE_INPUT_GS_INSTANCE_ID, {}, 0), 1,
         [](const Operand& o)
         {
             // The operand is encoded with no components at all. The decoder supplies the one
             // unsigned component, so that later code has a type to work with.
             EXPECT_EQ(o.componentCount, 1);
             EXPECT_EQ(o.componentDataTypes[0], static_cast<uint32_t>(SVT_UINT));
         }},
        {"two indices", Reg(OPERAND_TYPE_CONSTANT_BUFFER, {2, 9}), 3,
         [](const Operand& o)
         {
             EXPECT_EQ(o.indexDimensions, 2);
             EXPECT_EQ(o.indices[0], 2u);
             // With several indices the last one becomes registerNumber. The first, here the
             // buffer 2, remains available in indices[0].
             EXPECT_EQ(o.registerNumber, 9);
         }},
        {"relative index", Reg(OPERAND_TYPE_INDEXABLE_TEMP, {0, 0}).Relative(1, Temp(3).Select(1), false), 4,
         [](const Operand& o)
         {
             // Four tokens: the operand, the immediate index 0, and two for the nested Temp(3). No
             // immediate is encoded beside the relative register, as the false argument asks.
             EXPECT_EQ(o.indexRepresentation[1], OPERAND_INDEX_RELATIVE);
             ASSERT_NE(o.relativeIndex[1], nullptr);
             EXPECT_EQ(o.relativeIndex[1]->registerNumber, 3);
             EXPECT_EQ(o.relativeIndex[1]->swizzle[0], 1u);
         }},
        {"immediate plus relative", Input(6).Relative(0, Temp(2).Select(0), true), 4,
         [](const Operand& o)
         {
             EXPECT_EQ(o.indexRepresentation[0], OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE);
             // The immediate part is kept next to the relative one, so the address is 6 plus the
             // value of the nested register.
             EXPECT_EQ(o.registerNumber, 6);
             ASSERT_NE(o.relativeIndex[0], nullptr);
         }},
        // A relative register takes the tokens it needs, here an extended one.
        {"relative index with its own extended token",
         ConstantBufferOperand(1, 4).Relative(1, Temp(2).Select(0).Precision(OPERAND_MIN_PRECISION_SINT_16), true), 6,
         [](const Operand& o)
         {
             // The six tokens are the operand, the index 1, the immediate 4 and three for the
             // nested register. Assuming two for every nested register would give 5 and misplace
             // whatever follows.
             ASSERT_NE(o.relativeIndex[1], nullptr);
             EXPECT_EQ(o.relativeIndex[1]->minPrecision, OPERAND_MIN_PRECISION_SINT_16);
             EXPECT_EQ(o.relativeIndex[1]->registerNumber, 2);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DecodedOperand decoded(c.desc);
        EXPECT_EQ(decoded.used, c.tokens);
        c.check(decoded.operand);
    }
}

// The encodings cover each way an operand grows: an index, 32-bit and 64-bit immediates, an
// extended token and a nested register.
TEST(DecodeOperands, OperandsThatRunPastTheirEndAreRefused)
{
    const OperandDesc descs[] = {Temp(1), Imm32({1, 2, 3, 4}), Imm64({1.0, 2.0}), Temp(0).Precision(1),
                                 Input(2).Relative(0, Temp(1).Select(0), true)};
    for (const OperandDesc& desc : descs)
    {
        Tokens tokens;
        desc.Encode(tokens);
        // Tries every shorter length, from nothing up to one token short of complete.
        for (size_t cut = 0; cut < tokens.size(); cut++)
        {
            Operand operand{};
            // The rest of the encoding still lies behind the end pointer, so a decoder that
            // ignored the limit would succeed and return a nonzero count instead of 0.
            EXPECT_EQ(DecodeOperand(tokens.data(), tokens.data() + cut, &operand), 0u) << cut;
            // A refused operand must not hold a nested one, since the caller sees 0 and has no
            // reason to release anything.
            EXPECT_EQ(operand.relativeIndex[0], nullptr);
        }
    }
}

// Each round wraps the previous operand as the relative index of a new one. Four wrappings around
// Temp(0) still decode and the fifth is refused, which fixes the limit from both sides.
TEST(DecodeOperands, DeeplyNestedRelativeIndicesAreRefused)
{
    OperandDesc desc = Temp(0).Select(0);
    for (int depth = 0; depth < 4; depth++)
        desc = Reg(OPERAND_TYPE_INDEXABLE_TEMP, {0, 0}).Select(0).Relative(1, desc, false);
    {
        DecodedOperand decoded(desc);
        EXPECT_GT(decoded.used, 0u);
    }
    desc = Reg(OPERAND_TYPE_INDEXABLE_TEMP, {0, 0}).Select(0).Relative(1, desc, false);
    DecodedOperand deeper(desc);
    EXPECT_EQ(deeper.used, 0u);
}

// Textures and samplers are numbered separately: slot 0 is both Albedo and Linear, slot 1 both
// Shadow and Compare. The pair names expected below depend on this.
Chunk TextureBindings()
{
    return ResourceChunk(5,
                         {{"Albedo", 2, 5, 4, 0xFFFFFFFF, 0, 1},
                          {"Shadow", 2, 5, 4, 0xFFFFFFFF, 1, 1},
                          {"Linear", 3, 0, 0, 0, 0, 1},
                          {"Compare", 3, 0, 0, 0, 1, 1}},
                         {});
}

// Builds a sampling instruction in operand order: destination, coordinate, texture, sampler. The
// texture number and sampler number are what the decoder pairs up.
Tokens Sample(uint32_t opcode, uint32_t texture, uint32_t sampler)
{
    std::vector<OperandDesc> operands{Temp(0), Temp(1).Swizzle(0, 1, 0, 0),
                                      Reg(OPERAND_TYPE_RESOURCE, {texture}).Swizzle(0, 1, 2, 3),
                                      Reg(OPERAND_TYPE_SAMPLER, {sampler}, 0)};
    if (opcode != OPCODE_SAMPLE && opcode != OPCODE_GATHER4)
        operands.push_back(Temp(2).Select(0));
    // The offset goes between coordinate and texture, which moves the texture from operand 2 to 3
    // and the sampler from 3 to 4. Reading them at the usual places would give the wrong pair.
    if (opcode == OPCODE_GATHER4_PO_C || opcode == OPCODE_GATHER4_PO)
        operands.insert(operands.begin() + 2, Temp(3).Swizzle(0, 1, 0, 0));
    return Instr(opcode, operands);
}

Tokens TextureDeclaration(uint32_t reg)
{
    return Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {reg}, 0)}, 3, {0x5555});
}

TEST(DecodeTextures, PairsAreRecordedOncePerTextureAndSampler)
{
    DecodedShader shader(
        PixelProgram({TextureDeclaration(0), TextureDeclaration(1), Sample(OPCODE_SAMPLE, 0, 0),
                      Sample(OPCODE_SAMPLE, 0, 0), Sample(OPCODE_SAMPLE_C, 0, 0), Sample(OPCODE_SAMPLE_C_LZ, 1, 1),
                      Sample(OPCODE_GATHER4_PO, 0, 1), Instr(OPCODE_RET)},
                     {TextureBindings()}));
    ASSERT_NE(shader.shader, nullptr);
    // Five sampling instructions give three pairs: texture 0 with sampler 0 three times, then 1
    // with 1, then 0 with 1. They are listed in order of first use.
    ASSERT_EQ(shader->textureSamplerCount, 3u);
    // The first use names the pair; a later comparison does not rename it.
    EXPECT_STREQ(shader->textureSamplerNames[0], "Albedo_X_Linear");
    EXPECT_STREQ(shader->textureSamplerNames[1], "hlslcc_zcmpShadow_X_Compare");
    EXPECT_STREQ(shader->textureSamplerNames[2], "hlslcc_zcmpAlbedo_X_Compare");
    const Declaration* albedo = &Declarations(shader.shader)[0];
    // Set by the OPCODE_SAMPLE_C that reuses the first pair. The flag belongs to the texture and
    // the name to the pair, so a shadow texture can own a pair without the comparison prefix.
    EXPECT_EQ(albedo->isShadowTexture, 1u);
    ASSERT_EQ(albedo->pairedSamplerCount, 2u);
    EXPECT_EQ(albedo->pairedSamplers[1], 1u);
    EXPECT_EQ(Declarations(shader.shader)[1].isShadowTexture, 1u);
}

// Has every hull phase, with two fork phases of different size and instance count and a join phase
// without declarations, so that mixed-up phases or instances give different numbers.
Tokens HullProgram()
{
    return Program(HULL_SHADER, 5, 0,
                   {Instr(OPCODE_HS_DECLS), Instr(OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT, {}, 3),
                    Instr(OPCODE_HS_CONTROL_POINT_PHASE), Instr(OPCODE_DCL_OUTPUT, {Output(0)}),
                    Instr(OPCODE_MOV, {Output(0), Reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {0, 1})}), Instr(OPCODE_RET),
                    Instr(OPCODE_HS_FORK_PHASE), Instr(OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT, {}, 0, {4}),
                    Instr(OPCODE_MOV, {Output(1), Temp(0)}), Instr(OPCODE_RET), Instr(OPCODE_HS_FORK_PHASE),
                    Instr(OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT, {}, 0, {2}), Instr(OPCODE_RET),
                    Instr(OPCODE_HS_JOIN_PHASE), Instr(OPCODE_NOP), Instr(OPCODE_RET)});
}

TEST(DecodeHull, PhasesSplitAtTheirTokens)
{
    DecodedShader shader(Container({ProgramChunk(HullProgram())}));
    ASSERT_NE(shader.shader, nullptr);
    const ShaderPhase* phases = shader->phases;
    // A hull program leaves the main phase without an instance, so its arrays must not be indexed.
    EXPECT_EQ(phases[MAIN_PHASE].instanceCount, 0u);
    ASSERT_EQ(phases[HS_GLOBAL_DECL_PHASE].instanceCount, 1u);
    // OPCODE_HS_DECLS is itself kept as the first declaration. The tokens that open the other
    // phases are not, which is why the control point phase below has just one.
    ASSERT_EQ(phases[HS_GLOBAL_DECL_PHASE].declarationCounts[0], 2u);
    EXPECT_EQ(Declarations(shader.shader, HS_GLOBAL_DECL_PHASE)[0].opcode, OPCODE_HS_DECLS);
    EXPECT_EQ(Declarations(shader.shader, HS_GLOBAL_DECL_PHASE)[1].value, 3u);
    EXPECT_EQ(phases[HS_GLOBAL_DECL_PHASE].instructionCounts[0], 0u);

    ASSERT_EQ(phases[HS_CTRL_PT_PHASE].instanceCount, 1u);
    EXPECT_EQ(phases[HS_CTRL_PT_PHASE].declarationCounts[0], 1u);
    EXPECT_EQ(phases[HS_CTRL_PT_PHASE].instructionCounts[0], 2u);

    ASSERT_EQ(phases[HS_FORK_PHASE].instanceCount, 2u);
    for (uint32_t i = 0; i < 2; i++)
    {
        ASSERT_EQ(phases[HS_FORK_PHASE].declarationCounts[i], 1u);
        const Declaration& count = Declarations(shader.shader, HS_FORK_PHASE, i)[0];
        // value is the position of this fork phase among the fork phases, and value2 is the
        // instance count the program declares for it. The second phase thus gives 1 and 2.
        EXPECT_EQ(count.value, i);
        EXPECT_EQ(count.value2, i == 0 ? 4u : 2u);
    }
    // The next phase's token ends a phase without being one of its instructions.
    EXPECT_EQ(phases[HS_FORK_PHASE].instructionCounts[0], 2u);
    EXPECT_EQ(Instructions(shader.shader, HS_FORK_PHASE, 0)[1].opcode, OPCODE_RET);
    EXPECT_EQ(phases[HS_FORK_PHASE].instructionCounts[1], 1u);

    ASSERT_EQ(phases[HS_JOIN_PHASE].instanceCount, 1u);
    EXPECT_EQ(phases[HS_JOIN_PHASE].instructionCounts[0], 2u);
    // The read of {0, 1} happens in the control point phase, so input marking must work outside
    // the main phase too.
    EXPECT_EQ(shader->inputUsed[1], 1u);
}

TEST(DecodeHull, ManyPhasesTakeMemoryOnlyForWhatTheyHold)
{
    std::vector<Tokens> parts{Instr(OPCODE_HS_DECLS)};
    for (int i = 0; i < 4000; i++)
    {
        parts.push_back(Instr(OPCODE_HS_FORK_PHASE));
        parts.push_back(Instr(OPCODE_RET));
    }
    DecodedShader shader(Container({ProgramChunk(Program(HULL_SHADER, 5, 0, parts))}));
    ASSERT_NE(shader.shader, nullptr);
    ASSERT_EQ(shader->phases[HS_FORK_PHASE].instanceCount, 4000u);
    // A phase without declarations has a null array rather than an empty block, so readers must go
    // by the count. Reserving a fixed amount for each of 4000 phases would let a short program
    // claim a great deal of memory.
    EXPECT_EQ(shader->phases[HS_FORK_PHASE].declarations[3999], nullptr);
    EXPECT_EQ(shader->phases[HS_FORK_PHASE].instructionCounts[3999], 1u);
}

TEST(DecodeRefusal, ProgramsThatDoNotFitAreRefused)
{
    const struct
    {
        const char* what;
        // Raw tokens carry their length from bit 24 up, which lets a case lie about it; the rest
        // use Instr with numbers no table has a slot for. For example, 4 registers from 510 reach
        // 513, while even 512 is refused, and 4100 constants make 1025 rows of four.
        std::vector<Tokens> parts;
    } cases[] = {
        {"instruction of length 0", {{OPCODE_NOP}}},
        {"instruction past the end", {{OPCODE_NOP | (3u << 24)}}},
        {"operand past its instruction", {Tokens{OPCODE_MOV | (3u << 24), 0x001000F2u, 0}}},
        {"declaration operand past its declaration", {Tokens{OPCODE_DCL_INPUT | (2u << 24), 0x001010F2u}}},
        {"missing declaration value", {Tokens{OPCODE_DCL_TEMPS | (1u << 24)}}},
        {"extended opcode token past the end", {Tokens{OPCODE_NOP | (1u << 24) | 0x80000000u}}},
        {"custom data shorter than its header", {Tokens{OPCODE_CUSTOMDATA, 1}}},
        {"custom data past the end", {Tokens{OPCODE_CUSTOMDATA, 9}}},
        {"index range beyond the input table", {Instr(OPCODE_DCL_INDEX_RANGE, {Input(510)}, 0, {4})}},
        {"index range on an output beyond the table", {Instr(OPCODE_DCL_INDEX_RANGE, {Output(512)}, 0, {1})}},
        {"function table beyond the tables", {Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {256, 0})}},
        {"function body beyond the bodies", {Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {1, 1, 1024})}},
        {"interface beyond the interfaces", {Instr(OPCODE_DCL_INTERFACE, {}, 0, {128, 1, 0})}},
        {"interface with more tables than it holds", {Instr(OPCODE_DCL_INTERFACE, {}, 0, {1, 1, 2, 5})}},
        {"input read beyond the input table", {Instr(OPCODE_MOV, {Temp(0), Input(512)})}},
        {"immediate constant buffer beyond its capacity", {ImmediateConstantBuffer(std::vector<uint32_t>(4100, 1))}},
    };
    for (const auto& c : cases)
    {
        std::vector<Tokens> parts = c.parts;
        // Puts real tokens behind a part that is too short. A decoder that missed the part's own
        // length would read OPCODE_RET as the missing operand or value and accept the program.
        parts.push_back(Instr(OPCODE_RET));
        Tokens program = Program(PIXEL_SHADER, 5, 0, parts);
        const Bytes bytes = Container({ProgramChunk(program)});
        EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr) << c.what;
    }
}

TEST(DecodeRefusal, MoreSamplersPerTextureThanItHoldsAreRefused)
{
    std::vector<Tokens> parts{TextureDeclaration(0)};
    // The <= is deliberate: samplers 0 to MAX_TEXTURE_SAMPLERS_PAIRS are one more than a texture
    // can hold.
    for (uint32_t s = 0; s <= MAX_TEXTURE_SAMPLERS_PAIRS; s++)
        parts.push_back(Sample(OPCODE_SAMPLE, 0, s));
    parts.push_back(Instr(OPCODE_RET));
    const Bytes bytes = PixelProgram(parts);
    EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr);
    // Removes the last sampling instruction and keeps OPCODE_RET at the end, which leaves exactly
    // as many pairs as fit.
    parts.erase(parts.end() - 2);
    DecodedShader fits(PixelProgram(parts));
    ASSERT_NE(fits.shader, nullptr);
    EXPECT_EQ(fits->textureSamplerCount, static_cast<uint32_t>(MAX_TEXTURE_SAMPLERS_PAIRS));
    // With no reflection chunk there are no names to look up, so one is formed from the texture
    // and sampler numbers.
    EXPECT_STREQ(fits->textureSamplerNames[0], "UnknownResource0_0");
}

TEST(DecodeRefusal, EveryFailedAllocationIsReportedAndReleased)
{
    // Between them the two programs reach different allocations: this one signatures, resource
    // bindings and hull phases, the other one texture pairs and a nested relative index.
    const Bytes bytes =
        Container({SignatureChunk("ISGN", {{"TEXCOORD", 0, 0, 3, 0}}), TextureBindings(), ProgramChunk(HullProgram())});
    const Bytes pixel =
        PixelProgram({TextureDeclaration(0), Sample(OPCODE_SAMPLE, 0, 0),
                      Instr(OPCODE_MOV, {Temp(0), Input(1).Relative(0, Temp(1).Select(0), true)}), Instr(OPCODE_RET)},
                     {TextureBindings()});
    for (const Bytes* program : {&bytes, &pixel})
    {
        int allowed = 0;
        // Allows one more allocation each round, so every allocation in turn is the first to fail.
        // The loop ends at the first decode that needs no more than it is allowed.
        for (;; allowed++)
        {
            // Must exist before the decode, since it limits the allocations made while it is
            // alive, and is renewed each round to start counting afresh.
            FailingAllocator limit(allowed);
            Shader* shader = DecodeDXBC(program->data(), static_cast<uint32_t>(program->size()));
            if (!FailingAllocator::Failed())
            {
                EXPECT_NE(shader, nullptr);
                FreeShader(shader);
                break;
            }
            EXPECT_EQ(shader, nullptr) << allowed;
            // The shader should be null here. If the expectation above fails, the test goes on,
            // and this call still releases what was returned.
            FreeShader(shader);
        }
        // Shows that the limit took effect: if no allocation were intercepted, the loop would end
        // in its first round with allowed at 0.
        EXPECT_GT(allowed, 5);
    }
}
} // namespace
