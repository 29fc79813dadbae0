/*
 * Builds small shader programs token by token, runs them through the translator and checks the
 * GLSL text, the reported language and shader type, and the return value. The plain tests go from
 * an opcode list through Simple and Translate to a comparison with the text. Those on undecodable
 * bytes, freeing and failed allocations call TranslateHLSLFromMem directly and own the result
 * structure. Tessellation state passes between stages in a StageLinkData, which the hull test sees
 * written and the domain test sees read. The last test repeats one translation with a growing
 * allocation allowance until nothing fails.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace shaderasm;

// The container holds a program chunk and nothing else, neither signatures nor reflection, so the
// text depends on the stage, the version, the opcodes and the arguments to Translate. With the
// default parts the program is a lone RET, which shows up as `return;` in main.
Bytes Simple(uint32_t shaderType, uint32_t major, const std::vector<Tokens>& parts = {Instr(OPCODE_RET)})
{
    return Container({ProgramChunk(Program(shaderType, major, 0, parts))});
}

const char* const kOneComponentStructs =
    "struct vec1 {\n\tfloat x;\n};\nstruct uvec1 {\n\tuint x;\n};\nstruct ivec1 {\n\tint x;\n};\n";

// Language 0 leaves the choice to the translator, which then goes by the program's major version:
// 5 gives language 12 and `#version 430`, 4 gives language 8 and `#version 330`.
TEST(TranslationDriver, ChoosesTheLanguageWhenAskedTo)
{
    const struct
    {
        uint32_t major;
        const char* version;
        uint32_t language;
    } cases[] = {{5, "#version 430\n", 12}, {4, "#version 330\n", 8}};
    for (const auto& c : cases)
    {
        Translation t = Translate(Simple(VERTEX_SHADER, c.major), 0, 0);
        ASSERT_EQ(t.ok, 1);
        // With position 0, rfind can match only at the very start, so this is a prefix test: a
        // version line further down would give npos, not 0.
        EXPECT_EQ(t.text.rfind(c.version, 0), 0u) << c.major;
        EXPECT_EQ(t.result->language, c.language);
        EXPECT_EQ(t.result->glShaderType, 0x8B31u);
    }
}

TEST(TranslationDriver, PreambleOfAPlainVertexProgram)
{
    Translation t = Translate(Simple(VERTEX_SHADER, 4));
    ASSERT_EQ(t.ok, 1);
    // Compares the whole text, so a single added, lost or reordered preamble line fails here. A
    // deliberate change to the preamble has to be made in this string too.
    EXPECT_EQ(t.text, std::string("#version 150\n#extension GL_ARB_shader_bit_encoding : require\n") +
                          kOneComponentStructs + "layout(std140) uniform;\nvoid main()\n{\n    return;\n}\n");
}

TEST(TranslationDriver, ExtensionRecordLinesComeBeforeThePreamble)
{
    // 0x5 has bits 0 and 2 set, and two `require` lines are expected for it. They stand between
    // the version line and the bit encoding line, which appears without being asked for in the
    // record.
    const GLExtensions extensions{0x5};
    Translation t = Translate(Simple(PIXEL_SHADER, 5), 0, 7, &extensions);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.text.rfind("#version 150\n#extension GL_ARB_explicit_attrib_location : require\n"
                           "#extension GL_ARB_shading_language_420pack : require\n"
                           "#extension GL_ARB_shader_bit_encoding : require\n",
                           0),
              0u);
    EXPECT_EQ(t.result->glShaderType, 0x8B30u);
}

TEST(TranslationDriver, PreambleRowsFollowLanguageStageAndOpcodes)
{
    // Its row expects two extension lines, texture_gather and gpu_shader5, from this single
    // instruction.
    const Tokens gather = Instr(OPCODE_GATHER4_PO, {Temp(0), Temp(1), Temp(2), Reg(OPERAND_TYPE_RESOURCE, {0}),
                                                    Reg(OPERAND_TYPE_SAMPLER, {0})});
    // `expected` is a piece of the text, and `present` says whether it must occur or must be
    // missing. Some rows sit on either side of a limit: the lod query has its line at language 8
    // and not at 9, the size query at 11 and not at 12. Some pieces run on into the next line to
    // prove that nothing stands between: `loads only` ends in `struct`, so a bit encoding line
    // after the image line would break the match.
    const struct
    {
        const char* what;
        uint32_t shaderType;
        uint32_t language;
        uint32_t flags;
        std::vector<Tokens> parts;
        const char* expected;
        bool present;
    } cases[] = {
        {"unknown language: empty version line", VERTEX_SHADER, 14, 0, {Instr(OPCODE_RET)}, "#version", false},
        {"language 14 is above 13",
         VERTEX_SHADER,
         14,
         0,
         {Instr(OPCODE_RET)},
         "out gl_PerVertex {\nvec4 gl_Position;\n"
         "float gl_PointSize;\nfloat gl_ClipDistance[];};\n",
         true},
        {"no bit encoding from 330 on", VERTEX_SHADER, 8, 0, {Instr(OPCODE_RET)}, "shader_bit_encoding", false},
        {"compute",
         COMPUTE_SHADER,
         8,
         0,
         {Instr(OPCODE_RET)},
         "#extension GL_ARB_compute_shader : enable\n#extension GL_ARB_shader_storage_buffer_object : enable\n",
         true},
        {"size query",
         PIXEL_SHADER,
         11,
         0,
         {Instr(OPCODE_RESINFO, {Temp(0), Temp(1).Select(0), Reg(OPERAND_TYPE_RESOURCE, {0})}), Instr(OPCODE_RET)},
         "#extension GL_ARB_texture_query_levels : enable\n",
         true},
        {"no extensions from 430 on",
         PIXEL_SHADER,
         12,
         0,
         {Instr(OPCODE_RESINFO, {Temp(0), Temp(1).Select(0), Reg(OPERAND_TYPE_RESOURCE, {0})}), Instr(OPCODE_RET)},
         "texture_query_levels",
         false},
        {"lod query up to 330",
         PIXEL_SHADER,
         8,
         0,
         {Instr(OPCODE_LOD, {Temp(0), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0}), Reg(OPERAND_TYPE_SAMPLER, {0})}),
          Instr(OPCODE_RET)},
         "#extension GL_ARB_texture_query_lod : enable\n",
         true},
        {"lod query not later",
         PIXEL_SHADER,
         9,
         0,
         {Instr(OPCODE_LOD, {Temp(0), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0}), Reg(OPERAND_TYPE_SAMPLER, {0})}),
          Instr(OPCODE_RET)},
         "texture_query_lod",
         false},
        {"offset gathers",
         PIXEL_SHADER,
         8,
         0,
         {gather, Instr(OPCODE_RET)},
         "#extension GL_ARB_texture_gather : enable\n#extension GL_ARB_gpu_shader5 : enable\n",
         true},
        {"stores",
         PIXEL_SHADER,
         8,
         0,
         {Instr(OPCODE_STORE_RAW, {Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}), Temp(1).Select(0), Temp(2)}),
          Instr(OPCODE_LD_RAW, {Temp(0), Temp(1).Select(0), Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0})}),
          Instr(OPCODE_RET)},
         "#extension GL_ARB_shader_image_load_store : enable\n#extension GL_ARB_shader_bit_encoding : enable\n",
         true},
        {"loads only",
         PIXEL_SHADER,
         8,
         0,
         {Instr(OPCODE_LD_RAW, {Temp(0), Temp(1).Select(0), Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0})}),
          Instr(OPCODE_RET)},
         "#extension GL_ARB_shader_image_load_store : enable\nstruct",
         true},
        {"subroutines from 400", PIXEL_SHADER, 9, 0, {Instr(OPCODE_RET)}, "subroutine void SubroutineType();\n", true},
        {"ES pixel",
         PIXEL_SHADER,
         2,
         0,
         {Instr(OPCODE_RET)},
         "precision highp float;\nprecision lowp sampler3D;\nprecision lowp samplerCubeShadow;\n",
         true},
        {"ES 3.1 extra lines",
         PIXEL_SHADER,
         3,
         0,
         {Instr(OPCODE_RET)},
         "precision lowp usampler2DArray;\nprecision lowp isampler2DMS;\n",
         true},
        {"GLSL ES 1 has no uint structure",
         PIXEL_SHADER,
         1,
         0,
         {Instr(OPCODE_RET)},
         "precision highp float;\nstruct vec1 {\n\tfloat x;\n};\nvoid main",
         true},
        {"origin and centres",
         PIXEL_SHADER,
         7,
         GLSL_ORIGIN_UPPER_LEFT | GLSL_PIXEL_CENTER_INTEGER,
         {Instr(OPCODE_RET)},
         "layout(origin_upper_left) in vec4 gl_FragCoord;\nlayout(pixel_center_integer) in vec4 gl_FragCoord;\n",
         true},
    };
    for (const auto& c : cases)
    {
        // The program is version 5 in every row, so a difference comes from the stage, opcodes,
        // flags or language. The language passed here wins over the one that the version would
        // pick.
        Translation t = Translate(Simple(c.shaderType, 5, c.parts), c.flags, c.language);
        ASSERT_EQ(t.ok, 1) << c.what;
        EXPECT_EQ(t.text.find(c.expected) != std::string::npos, c.present) << c.what << "\n" << t.text;
    }
}

TEST(TranslationDriver, UndecodableProgramsReportFailure)
{
    TranslatedShader result{};
    // A value that the call must overwrite: 7 is expected afterwards although the translation
    // fails. The shader type is filled in as well, so both are set even when the source is null.
    result.language = 99;
    // The first four bytes are the right magic, so the refusal has to come from what follows: four
    // zero bytes, far less than a container header needs.
    const uint8_t garbage[8] = {'D', 'X', 'B', 'C', 0, 0, 0, 0};
    EXPECT_EQ(TranslateHLSLFromMem(garbage, sizeof(garbage), 0, 7, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result.glShaderType, 0x8B30u);
    EXPECT_EQ(result.source, nullptr);
    EXPECT_EQ(result.language, 7u);
    EXPECT_EQ(TranslateHLSLFromFile("/nonexistent/shader.bin", 0, 7, nullptr, nullptr, &result), 0);
}

// A program that holds something without a GLSL form is refused whole, not
// handed back with that statement missing.
TEST(TranslationDriver, UntranslatableProgramsReportFailure)
{
    const OperandDesc view = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0});
    const Tokens viewDeclaration =
        Dcl(OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED, Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}, 0), 3, {5});
    const Tokens textureDeclaration = Dcl(OPCODE_DCL_RESOURCE, Reg(OPERAND_TYPE_RESOURCE, {0}, 0), 3, {0x5555});
    const Tokens fetch = Instr(OPCODE_LD, {Temp(0), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0})});
    // The same fetch as above except for the extended token, which carries the offset.
    const Tokens offsetFetch =
        Instr(OPCODE_LD, {Temp(0), Temp(1), Reg(OPERAND_TYPE_RESOURCE, {0})}, 0, {}, {1u | (1u << 9)});
    // Reflects one texture whose view dimension is the parameter. The rows pass 9 for a cube and 1
    // for a buffer while the declaration stays the same, so the reflection alone tells the two
    // kinds apart.
    const auto texture = [](uint32_t viewDimension) {
        return ResourceChunk(5, {{"Tex", 2, 5, viewDimension, 0, 0, 1}}, {});
    };
    const struct
    {
        const char* what;
        std::vector<Tokens> parts;
        std::vector<Chunk> reflection;
    } cases[] = {
        {"an instruction without a translation", {Instr(OPCODE_UMUL, {Temp(0), Temp(1), Temp(2), Temp(3)})}, {}},
        {"a call", {Instr(OPCODE_CALL, {Reg(OPERAND_TYPE_LABEL, {0}, 0)})}, {}},
        {"a fetch from a cube texture", {textureDeclaration, fetch}, {texture(9)}},
        {"a fetch with an offset from a buffer", {textureDeclaration, offsetFetch}, {texture(1)}},
        {"a fetch from a texture without a binding", {textureDeclaration, fetch}, {}},
        {"a store to a view without a binding",
         {viewDeclaration, Instr(OPCODE_STORE_UAV_TYPED, {view, Temp(1), Temp(2)})},
         {}},
        {"an image load of an unknown dimension",
         {viewDeclaration, Instr(OPCODE_LD_UAV_TYPED, {Temp(0), Temp(1), view}, 0, {}, {2u | (11u << 6)})},
         {}},
        {"a structured view without its reflected element",
         {Dcl(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}, 0), 0, {4})},
         {}},
        {"a register without a name", {Instr(OPCODE_MOV, {Temp(0), Reg(OPERAND_TYPE_CYCLE_COUNTER, {})})}, {}},
        {"an interface that is not reflected", {Instr(OPCODE_DCL_INTERFACE, {}, 0, {0, 1, 2 | (1 << 16), 0, 1})}, {}},
        {"a call through an interface that is not reflected",
         {Instr(OPCODE_INTERFACE_CALL, {Reg(OPERAND_TYPE_INTERFACE, {0, 0}, 0)}, 0, {}, {}, {0})},
         {}},
    };
    for (const auto& c : cases)
    {
        // Each case gets the same frame: 4 temps in front, enough for the highest one used,
        // Temp(3) in the first row, and a RET behind. A refusal can then be put down to the case's
        // own parts or its reflection.
        std::vector<Tokens> parts = {Instr(OPCODE_DCL_TEMPS, {}, 0, {4})};
        parts.insert(parts.end(), c.parts.begin(), c.parts.end());
        parts.push_back(Instr(OPCODE_RET));
        std::vector<Chunk> chunks = c.reflection;
        chunks.push_back(ProgramChunk(Program(PIXEL_SHADER, 5, 0, parts)));
        Translation t = Translate(Container(chunks), GLSL_UNIFORM_BLOCKS, 7);
        EXPECT_EQ(t.ok, 0) << c.what << "\n" << t.text;
        // The return value alone would not prove the rule: a source left set would hand the caller
        // the incomplete text.
        EXPECT_EQ(t.result->source, nullptr) << c.what;
    }
}

TEST(TranslationDriver, FreeingTwiceIsSafe)
{
    const Bytes bytes = Simple(VERTEX_SHADER, 5);
    // The copy sits in 32-bit words so that the data starts on a 4-byte boundary, which a byte
    // vector's type does not promise. The word count rounds up, for example 10 bytes need (10 + 3)
    // / 4 = 3 words, while the call still gets the true byte count.
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    auto result = std::make_unique<TranslatedShader>();
    ASSERT_EQ(TranslateHLSLFromMem(reinterpret_cast<const uint8_t*>(aligned.data()), uint32_t(bytes.size()), 0, 7,
                                   nullptr, nullptr, result.get()),
              1);
    FreeGLSLShader(result.get());
    // The first call has to clear the pointer, so that the second one finds nothing left to
    // release.
    EXPECT_EQ(result->source, nullptr);
    FreeGLSLShader(result.get());
}

TEST(TranslationDriver, HullPhasesBecomeFunctionsCalledFromMain)
{
    // Each phase opcode starts a new function and the RET behind it ends that phase without
    // printing a `return;`. Only the first fork phase declares an instance count, 4, so only its
    // function gets the constant and the loop. Function names count up within a phase kind:
    // fork_phase0, then fork_phase1.
    const Bytes bytes = Simple(HULL_SHADER, 5,
                               {Instr(OPCODE_HS_DECLS), Instr(OPCODE_HS_CONTROL_POINT_PHASE), Instr(OPCODE_RET),
                                Instr(OPCODE_HS_FORK_PHASE), Instr(OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT, {}, 0, {4}),
                                Instr(OPCODE_RET), Instr(OPCODE_HS_FORK_PHASE), Instr(OPCODE_RET)});
    StageLinkData link{};
    // Starts at 7 so that a write shows. The hull program declares no partitioning, and the link
    // must come back with 0 and not with the stale value.
    link.tessPartitioning = 7;
    Translation t = Translate(bytes, 0, 12, nullptr, &link);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.result->glShaderType, 0x8E88u);
    EXPECT_NE(
        t.text.find("//control_point_phase declarations\nvoid control_point_phase0()\n{\n}\n"
                    "//fork_phase declarations\nconst int HullPhase0InstanceCount = 4;\nvoid fork_phase0()\n{\n"
                    "    for(int forkInstanceID = 0; forkInstanceID < HullPhase0InstanceCount; ++forkInstanceID) {\n"
                    "    }\n}\n//fork_phase declarations\nvoid fork_phase1()\n{\n}\n"),
        std::string::npos)
        << t.text;
    // The phases are called in stream order. A barrier is expected between the two fork phases,
    // but none after the control point phase or after the last call.
    EXPECT_EQ(MainBody(t.text),
              "    control_point_phase0();\n    fork_phase0();\n    barrier();\n    fork_phase1();\n");
    EXPECT_EQ(link.tessPartitioning, 0u);
}

TEST(TranslationDriver, DomainProgramsTakeTheHullsTessellationLayout)
{
    StageLinkData link{};
    // The domain program is a lone RET and declares no layout itself, so both lines must come from
    // the link: output primitive 3 gives `cw` and partitioning 4 gives `fractional_even_spacing`.
    link.tessOutputPrimitive = 3;
    link.tessPartitioning = 4;
    Translation t = Translate(Simple(DOMAIN_SHADER, 5), GLSL_UNIFORM_BLOCKS, 12, nullptr, &link);
    ASSERT_EQ(t.ok, 1);
    EXPECT_NE(t.text.find("layout(std140) uniform;\nlayout(cw) in;\nlayout(fractional_even_spacing) in;\n"),
              std::string::npos);
}
} // namespace

#include "tests/external/HLSLCrossCompiler/FailingAllocator.h"
#include "tests/external/HLSLCrossCompiler/FuzzSeeds.h"

namespace
{
using namespace shaderasm;

// Whatever allocation fails, a translation returns without leaking or
// touching freed memory, and a reported success carries the whole text.
TEST(TranslationDriver, EveryFailedAllocationIsSurvived)
{
    for (const auto& [name, bytes] : FuzzSeeds())
    {
        // Seeds are picked by name, so one that is renamed in FuzzSeeds drops out of this walk
        // without a failure.
        if (name != "pixel.dxbc" && name != "pixel.dx9")
            continue;
        std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        // Made while no limit is in force. It uses the default arguments, which therefore have to
        // give the same text as GLSL_UNIFORM_BLOCKS and language 7 below.
        const std::string whole = Translate(bytes).text;
        ASSERT_FALSE(whole.empty()) << name;
        int allowed = 0;
        // Raises the allowance by one per round and stops at the first round in which no
        // allocation was refused. If a translation needs 3 allocations, rounds 0, 1 and 2 each see
        // a failure, and round 3 sees none and breaks with `allowed` at 3.
        for (;; allowed++)
        {
            // Created before the limit and outside the hooks, and zeroed anew, so no round sees
            // what an earlier one left.
            auto result = std::make_unique<TranslatedShader>();
            int ok;
            {
                FailingAllocator limit(allowed);
                ok = TranslateHLSLFromMem(reinterpret_cast<const uint8_t*>(aligned.data()), uint32_t(bytes.size()),
                                          GLSL_UNIFORM_BLOCKS, 7, nullptr, nullptr, result.get());
                // A call may still succeed after a refused allocation, but then its text must be
                // complete. When it returns 0 the test frees nothing, so the translator has to
                // have released its own blocks.
                if (ok)
                {
                    EXPECT_EQ(result->source != nullptr ? result->source : "", whole) << name << " " << allowed;
                    FreeGLSLShader(result.get());
                }
                if (!FailingAllocator::Failed())
                    break;
            }
        }
        // Catches a walk that proves nothing: if the translator bypassed the hooks, round 0 would
        // see no failure and leave `allowed` at 0.
        EXPECT_GT(allowed, 10) << name;
    }
}
} // namespace
