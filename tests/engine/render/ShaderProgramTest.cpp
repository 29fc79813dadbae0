// Shader programs built from assembled vertex and pixel programs: the texture
// units and sampler states their names select, the uniform-block bindings,
// the attribute and colour-output locations, and the failure paths.
#include "engine/render/ShaderOpenGL.h"

#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/ShaderCache.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace shaderasm;

// Resource kinds that BuildStage writes as the second value of a BindingDesc. BindingSampler is
// also what its search for an already declared sampler slot compares with.
constexpr uint32_t BindingBuffer = 0, BindingTexture = 2, BindingSampler = 3;
constexpr uint8_t NoWish = CShaderOpenGL::NoSamplerWish;

// How a program reads one texture: sampled with a named sampler (compared
// or not), or fetched without one when sampler is null.
struct STextureUse
{
    const char* m_texture;
    uint32_t m_bindPoint;
    const char* m_sampler = nullptr;
    // Uses with the same slot share one sampler declaration, and the name given by the first of
    // them is the one that gets bound.
    uint32_t m_samplerBind = 0;
    // Looked at only when m_sampler is set; a fetch ignores it.
    bool m_compare = false;
};

// The defaults already describe a complete stage: a vertex program that passes input 0 on as the
// position, or a pixel program that writes zero to output 0. Tests therefore pass {} for a stage
// they don't care about. They also fill the first two members by position, so the order of the
// members matters.
struct SStageDesc
{
    std::vector<STextureUse> m_textures;
    std::vector<const char*> m_blocks; // constant buffers, slot = position
    // Register numbers of the pixel stage's colour outputs; a vertex stage ignores them and writes
    // just its position.
    std::vector<uint32_t> m_outputs = {0};
    std::vector<uint32_t> m_inputs = {0};      // vertex inputs read
    // Set on one stage only, this gives two blocks of the same name different contents, which the
    // link failure test relies on.
    bool m_scalarBlocks = false;               // blocks hold a float instead of a float4
    // Its x is also what the first comparison or vertex texture read gets as reference value or
    // mip level when no block has been added before it.
    std::vector<float> m_start = {0, 0, 0, 0}; // the sum starts here
};

// A shader-model 5 program of the stage that adds up every block and every
// texture read and writes the sum to its outputs.
Bytes BuildStage(uint32_t shaderType, const SStageDesc& desc)
{
    const bool vertex = shaderType == VERTEX_SHADER;
    std::vector<BindingDesc> bindings;
    std::vector<BufferDesc> buffers;
    std::vector<Tokens> parts;
    // Instructions collect in body while declarations go to parts, because the loops below produce
    // both together but a program needs its declarations first. Temp 0 holds the running sum and
    // temp 1 the latest texture read.
    std::vector<Tokens> body = {Instr(OPCODE_MOV, {Temp(0), ImmFloat(desc.m_start)})};
    for (uint32_t slot = 0; slot < desc.m_blocks.size(); ++slot)
    {
        const std::string name = desc.m_blocks[slot];
        bindings.push_back({name, BindingBuffer, 0, 0, 0, slot, 1});
        // The block takes 16 bytes either way; only the variable in it changes, from a float4 of
        // 16 bytes to a single float of 4 bytes.
        const TypeDesc type =
            desc.m_scalarBlocks ? TypeDesc{SVC_SCALAR, 3, 1, 1, 0, {}} : TypeDesc{SVC_VECTOR, 3, 1, 4, 0, {}};
        buffers.push_back({name, 16, {{name + "Value", 0, desc.m_scalarBlocks ? 4u : 16u, type, {}}}});
        // In a declaration the operand's second number is the buffer's length in registers, while
        // in the ADD below it is the index of the register read. So 1 here and 0 there refer to
        // the same single register.
        parts.push_back(Instr(OPCODE_DCL_CONSTANT_BUFFER, {ConstantBufferOperand(slot, 1)}));
        body.push_back(Instr(OPCODE_ADD, {Temp(0), Temp(0), ConstantBufferOperand(slot, 0).Swizzle(0, 1, 2, 3)}));
    }
    const OperandDesc coords = ImmFloat({0.5f, 0.5f, 0, 0});
    for (const STextureUse& use : desc.m_textures)
    {
        bindings.push_back({use.m_texture, BindingTexture, 5, 4, 0xFFFFFFFF, use.m_bindPoint, 1});
        parts.push_back(Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {use.m_bindPoint}, 0)}, 3, {0x5555}));
        const OperandDesc texture = Reg(OPERAND_TYPE_RESOURCE, {use.m_bindPoint}).Swizzle(0, 1, 2, 3);
        const OperandDesc sampler = Reg(OPERAND_TYPE_SAMPLER, {use.m_samplerBind}, 0);
        // A fetch takes integer coordinates, here texel (0, 0) of mip 0. The comparison is tested
        // before the stage, so it is used in either stage. A plain sample in the vertex stage
        // needs an explicit mip level, since there are no derivatives to pick one from. Reference
        // value and level both come from the x of the sum so far.
        if (!use.m_sampler)
            body.push_back(Instr(OPCODE_LD, {Temp(1), Imm32({0, 0, 0, 0}), texture}));
        else if (use.m_compare)
            body.push_back(Instr(OPCODE_SAMPLE_C, {Temp(1).Mask(1), coords, texture, sampler, Temp(0).Select(0)}));
        else if (vertex)
            body.push_back(Instr(OPCODE_SAMPLE_L, {Temp(1), coords, texture, sampler, Temp(0).Select(0)}));
        else
            body.push_back(Instr(OPCODE_SAMPLE, {Temp(1), coords, texture, sampler}));
        body.push_back(Instr(OPCODE_ADD, {Temp(0), Temp(0), Temp(1)}));
        if (use.m_sampler)
        {
            // A sampler slot may be declared only once in a program, so two textures read through
            // slot 0 must yield one declaration. The search covers the bindings of this stage
            // alone; each stage has its own slots.
            bool declared = false;
            for (const BindingDesc& b : bindings)
                declared = declared || (b.type == BindingSampler && b.bindPoint == use.m_samplerBind);
            if (!declared)
            {
                bindings.push_back({use.m_sampler, BindingSampler, 0, 0, 0, use.m_samplerBind, 1});
                parts.push_back(Instr(OPCODE_DCL_SAMPLER, {Reg(OPERAND_TYPE_SAMPLER, {use.m_samplerBind}, 0)}));
            }
        }
    }

    std::vector<SignatureElement> inputs, outputs;
    if (vertex)
    {
        for (uint32_t r : desc.m_inputs)
        {
            // The number r serves as both semantic index and register, so input 3 is ATTRIBUTE3 in
            // register 3 even when inputs 1 and 2 are absent.
            inputs.push_back({"ATTRIBUTE", r, 0, 3, r});
            parts.push_back(Instr(OPCODE_DCL_INPUT, {Input(r)}));
            body.push_back(Instr(OPCODE_ADD, {Temp(0), Temp(0), Input(r).Swizzle(0, 1, 2, 3)}));
        }
        outputs.push_back({"SV_Position", 0, 1, 3, 0});
        parts.push_back(Instr(OPCODE_DCL_OUTPUT_SIV, {Output(0)}, 0, {NAME_POSITION}));
        body.push_back(Instr(OPCODE_MOV, {Output(0), Temp(0)}));
    }
    else
    {
        // The pixel signature names the vertex stage's single output so that the two match, but no
        // instruction reads it.
        inputs.push_back({"SV_Position", 0, 1, 3, 0});
        for (uint32_t r : desc.m_outputs)
        {
            outputs.push_back({"SV_Target", r, 0, 3, r});
            parts.push_back(Instr(OPCODE_DCL_OUTPUT, {Output(r)}));
            body.push_back(Instr(OPCODE_MOV, {Output(r), Temp(0)}));
        }
    }
    // Two temps cover the sum and the texture read; a further temp used in body would need this
    // count raised.
    parts.push_back(Instr(OPCODE_DCL_TEMPS, {}, 0, {2}));
    parts.insert(parts.end(), body.begin(), body.end());
    parts.push_back(Instr(OPCODE_RET));
    return Container({ResourceChunk(5, bindings, buffers), SignatureChunk("ISGN", inputs),
                      SignatureChunk("OSGN", outputs), ProgramChunk(Program(shaderType, 5, 0, parts))});
}

// The result points into the two byte vectors and copies nothing, so they must outlive its use. An
// empty vector becomes a null pointer with size 0, which is how a missing stage is passed.
CShaderBytecode Code(const Bytes& vertex, const Bytes& pixel)
{
    CShaderBytecode code;
    code.m_vertexData = vertex.empty() ? nullptr : vertex.data();
    code.m_vertexSize = static_cast<uint32_t>(vertex.size());
    code.m_pixelData = pixel.empty() ? nullptr : pixel.data();
    code.m_pixelSize = static_cast<uint32_t>(pixel.size());
    return code;
}

// A shader built from two stage descriptions, destroyed at the end, with
// the log of its creation.
class ShaderProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { GLogSystem.TraceLog(&m_log); }
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test early, and again after tests that destroyed the
        // shader themselves. The log is untraced here because m_log goes away with the fixture.
        m_shader.Destroy();
        GLogSystem.UnTraceLog(&m_log);
    }

    bool Build(const SStageDesc& vertex, const SStageDesc& pixel)
    {
        // The byte vectors are temporaries that live until the end of this full statement, so
        // their pointers stay valid throughout Create.
        m_shader.Create(Code(BuildStage(VERTEX_SHADER, vertex), BuildStage(PIXEL_SHADER, pixel)));
        return m_shader.GetProgram() != nullptr;
    }

    // Needs a successful Build first, as the program pointer is not checked.
    GLuint ProgramName() const { return m_shader.GetProgram()->m_name; }

    // The texture unit the program's sampler uniform is set to; -1 without one.
    GLint UnitOf(const char* uniform) const
    {
        const GLint location = glGetUniformLocation(ProgramName(), uniform);
        if (location == -1)
            return -1;
        GLint unit = -1;
        glGetUniformiv(ProgramName(), location, &unit);
        return unit;
    }

    // The binding point of a uniform block; -1 when the program has none.
    GLint BlockBinding(const char* block) const
    {
        const GLuint index = glGetUniformBlockIndex(ProgramName(), block);
        if (index == GL_INVALID_INDEX)
            return -1;
        GLint binding = -1;
        glGetActiveUniformBlockiv(ProgramName(), index, GL_UNIFORM_BLOCK_BINDING, &binding);
        return binding;
    }

    CShaderOpenGL m_shader;
    CCapturedLog m_log;
};

TEST_F(ShaderProgramTest, TexturesTakeUnitsAndTheirSamplersPickStates)
{
    REQUIRE_GL_DEVICE();
    const SStageDesc vertex{{{"HeightTex", 0, "LinearWrapSmp"}}, {}};
    const SStageDesc pixel{{{"DiffuseTex", 3, "LinearClampSmp", 0}, {"FetchedTex", 5}, {"OddTex", 6, "MyOwnSmp", 1}},
                           {}};
    ASSERT_TRUE(Build(vertex, pixel)) << m_log.m_text;
    // Create runs without the test holding the context, but UnitOf calls OpenGL directly, so the
    // context is grabbed before the first query.
    CGLContextGrab grab;

    const struct
    {
        const char* m_uniform;
        GLint m_unit;
    } units[] = {{"DiffuseTex", 3}, {"FetchedTex", 5}, {"OddTex", 6}};
    for (const auto& u : units)
        EXPECT_EQ(UnitOf(u.m_uniform), u.m_unit) << u.m_uniform;

    // Units that no texture uses are expected to hold SS_ANISOTROPIC_WRAP, which keeps them
    // distinct from units whose texture picked no state. Comparing the whole table also catches a
    // write to a wrong unit.
    std::vector<uint8_t> expected(CShaderOpenGL::TextureUnitCount, SS_ANISOTROPIC_WRAP);
    expected[3] = SS_LINEAR_CLAMP; // sampled with "LinearClampSmp"
    expected[5] = NoWish;          // fetched, no sampler
    expected[6] = NoWish;          // a sampler name outside the table
    // Only the pixel program's pairs count: the vertex texture's stays unwished.
    expected[17] = NoWish;
    const std::vector<uint8_t> states(m_shader.GetSamplerStates(),
                                      m_shader.GetSamplerStates() + CShaderOpenGL::TextureUnitCount);
    EXPECT_EQ(states, expected);
}

TEST_F(ShaderProgramTest, VertexTextureUsesUnitSeventeen)
{
    REQUIRE_GL_DEVICE();
    // Both textures have bind point 0 in their own stage, so they would collide if the vertex one
    // were not moved: it gets unit 17 and the pixel one unit 0. Their sampler names differ, so
    // unit 0 shows whose state was taken.
    const SStageDesc vertex{{{"HeightTex", 0, "LinearClampSmp"}}, {}};
    const SStageDesc pixel{{{"DiffuseTex", 0, "PointWrapSmp"}}, {}};
    ASSERT_TRUE(Build(vertex, pixel)) << m_log.m_text;
    CGLContextGrab grab;
    EXPECT_EQ(UnitOf("HeightTex"), 17);
    EXPECT_EQ(UnitOf("DiffuseTex"), 0);
    EXPECT_EQ(m_shader.GetSamplerStates()[0], SS_POINT_WRAP);
    EXPECT_EQ(m_shader.GetSamplerStates()[17], NoWish);
}

TEST_F(ShaderProgramTest, ShadowMapSampledOnlyByComparisonGoesByItsComparisonName)
{
    REQUIRE_GL_DEVICE();
    // The last value makes the read a comparison. With no plain sample of the texture, the
    // translated program has just the prefixed uniform, which still gets the unit of bind point 2.
    const SStageDesc pixel{{{"ShadowMapTex", 2, "ShadowMapSmp", 0, true}}, {}};
    ASSERT_TRUE(Build({}, pixel)) << m_log.m_text;
    CGLContextGrab grab;
    EXPECT_EQ(glGetUniformLocation(ProgramName(), "ShadowMapTex"), -1);
    EXPECT_EQ(UnitOf("hlslcc_zcmpShadowMapTex"), 2);
    EXPECT_EQ(m_shader.GetSamplerStates()[2], SS_SHADOW_MAP);
}

TEST_F(ShaderProgramTest, KnownConstantBuffersGetTheirBindingPoints)
{
    REQUIRE_GL_DEVICE();
    const struct
    {
        const char* m_name;
        std::vector<const char*> m_vertexBlocks;
        std::vector<const char*> m_pixelBlocks;
        std::vector<std::pair<const char*, GLint>> m_bindings;
    } cases[] = {
        {"global, object and material",
         {"GlobalCB", "ObjectCB"},
         {"MaterialCB"},
         {{"GlobalCB", 0}, {"ObjectCB", 1}, {"MaterialCB", 2}}},
        // The material block keeps its default binding.
        {"skinned takes the material's point",
         {"SkinnedVSCB"},
         {"MaterialCB"},
         {{"SkinnedVSCB", 2}, {"MaterialCB", 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ASSERT_TRUE(Build({{}, c.m_vertexBlocks}, {{}, c.m_pixelBlocks})) << m_log.m_text;
        {
            CGLContextGrab grab;
            for (const auto& [block, binding] : c.m_bindings)
                EXPECT_EQ(BlockBinding(block), binding) << block;
        }
        // The one fixture shader is reused, so each case releases its program before the next
        // Build.
        m_shader.Destroy();
    }
}

TEST_F(ShaderProgramTest, InputsAndColourOutputsKeepTheirRegisterNumbers)
{
    REQUIRE_GL_DEVICE();
    SStageDesc vertex;
    // The gap matters: locations handed out in sequence could give the second input 1 instead of
    // 3.
    vertex.m_inputs = {0, 3};
    SStageDesc pixel;
    // Alone, the second output would be given draw buffer 0 by the linker.
    pixel.m_outputs = {1};
    ASSERT_TRUE(Build(vertex, pixel)) << m_log.m_text;
    CGLContextGrab grab;
    EXPECT_EQ(glGetAttribLocation(ProgramName(), "dcl_Input0"), 0);
    EXPECT_EQ(glGetAttribLocation(ProgramName(), "dcl_Input3"), 3);
    EXPECT_EQ(glGetFragDataLocation(ProgramName(), "PixOutput1"), 1);
}

// Draws one triangle over a 4x4 target with two colour attachments, through
// raw OpenGL calls; the binding caches are put back afterwards.
std::vector<uint32_t> DrawToSecondAttachment(GLuint program, unsigned attribute)
{
    constexpr int Size = 4;
    GLuint framebuffer = 0, textures[2] = {}, array = 0, buffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Size, Size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, textures[i], 0);
    }
    // Entry i receives the fragment output at location i, so output 1 lands in the second texture.
    // The clear below also covers both attachments, because it writes to the enabled draw buffers.
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    glViewport(0, 0, Size, Size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    // Three x, y, z, w corners: (-1, -1), (3, -1) and (-1, 3). The long edge runs through (1, 1),
    // so the triangle covers the whole clip square and all 16 pixel centres.
    const float corners[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(attribute);
    // The pointer refers to the buffer bound to GL_ARRAY_BUFFER at this moment, so the buffer must
    // be bound before this call.
    glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    std::vector<uint32_t> pixels(Size * Size);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // The raw calls above bypassed the caches, which still name the earlier objects. OpenGL is set
    // back to what they say, and before the deletes, so the temporary objects are no longer bound
    // when they go.
    glUseProgram(g_boundProgram ? g_boundProgram->m_name : 0);
    glBindVertexArray(g_boundVertexArray ? g_boundVertexArray->m_name : 0);
    glBindBuffer(GL_ARRAY_BUFFER, g_bufferCache[0]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

TEST_F(ShaderProgramTest, TriangleReadsItsAttributeAndLandsInItsDrawBuffer)
{
    REQUIRE_GL_DEVICE();
    SStageDesc vertex;
    vertex.m_inputs = {3};
    SStageDesc pixel;
    pixel.m_outputs = {1};
    // With no blocks or textures the sum stays (1, 0, 0, 1), stored as bytes FF 00 00 FF. The
    // target was cleared to zero, so a pixel the triangle missed would read 0 instead.
    pixel.m_start = {1, 0, 0, 1};
    ASSERT_TRUE(Build(vertex, pixel)) << m_log.m_text;
    CGLContextGrab grab;
    const std::vector<uint32_t> pixels = DrawToSecondAttachment(ProgramName(), 3);
    // Opaque red in every pixel, little-endian RGBA.
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel, 0xFF0000FFu);
}

TEST_F(ShaderProgramTest, CreateLeavesTheDriversProgramCurrent)
{
    REQUIRE_GL_DEVICE();
    ASSERT_TRUE(Build({}, {}));
    CGLContextGrab grab;
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const GLProgram* driverProgram = GGFXDriver.GetProgram();
    // Checks OpenGL's own state, with 0 standing for no driver program; the next line checks that
    // the binding cache agrees.
    EXPECT_EQ(static_cast<GLuint>(current), driverProgram ? driverProgram->m_name : 0u);
    EXPECT_EQ(g_boundProgram, driverProgram);
}

TEST_F(ShaderProgramTest, FailuresLeaveNoProgram)
{
    REQUIRE_GL_DEVICE();
    const Bytes garbage(64, 0xAB);
    // Kept in named variables because the table below stores pointers into them until the loop
    // ends.
    const Bytes good = BuildStage(VERTEX_SHADER, {});
    const Bytes pixel = BuildStage(PIXEL_SHADER, {});
    const struct
    {
        const char* m_name;
        CShaderBytecode m_code;
        const char* m_message;
    } cases[] = {
        {"vertex program that does not translate", Code(garbage, pixel), "HLSLCC Failed vertex shader convert\n"},
        {"pixel program that does not translate", Code(good, garbage), "HLSLCC Failed pixel shader convert\n"},
        {"no pixel program", Code(good, {}), "HLSLCC Failed pixel shader convert\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Two cases expect the same message, so text left from the earlier one would let the later
        // one pass without logging anything.
        m_log.m_text.clear();
        m_shader.Create(c.m_code);
        EXPECT_EQ(m_shader.GetProgram(), nullptr);
        EXPECT_NE(m_log.m_text.find(c.m_message), std::string::npos) << m_log.m_text;
        m_shader.Destroy();
    }
}

TEST_F(ShaderProgramTest, LinkFailureIsLoggedAndKeepsTheShaders)
{
    REQUIRE_GL_DEVICE();
    // Both programs use a block of one name with different contents.
    SStageDesc vertex{{}, {"GlobalCB"}};
    SStageDesc pixel{{}, {"GlobalCB"}};
    // The vertex block holds a float4 and the pixel block a float. Each stage is valid alone, so
    // the mismatch shows up only at the link.
    pixel.m_scalarBlocks = true;
    m_shader.Create(Code(BuildStage(VERTEX_SHADER, vertex), BuildStage(PIXEL_SHADER, pixel)));
    EXPECT_EQ(m_shader.GetProgram(), nullptr);
    EXPECT_NE(m_log.m_text.find("Shader link error: "), std::string::npos) << m_log.m_text;
    EXPECT_NE(m_shader.GetVertexShader(), 0u);
    EXPECT_NE(m_shader.GetPixelShader(), 0u);
}

TEST_F(ShaderProgramTest, ObjectsOfTheSameCodeShareOneProgramUntilTheLastGoes)
{
    REQUIRE_GL_DEVICE();
    const SStageDesc pixel{{{"DiffuseTex", 0, "LinearClampSmp"}}, {}};
    const Bytes vertexCode = BuildStage(VERTEX_SHADER, {});
    const Bytes pixelCode = BuildStage(PIXEL_SHADER, pixel);
    m_shader.Create(Code(vertexCode, pixelCode));
    ASSERT_NE(m_shader.GetProgram(), nullptr) << m_log.m_text;
    CShaderOpenGL same;
    CShaderOpenGL other;
    same.Create(Code(vertexCode, pixelCode));
    EXPECT_EQ(same.GetProgram(), m_shader.GetProgram()) << "the same code: no second program";
    other.Create(Code(vertexCode, BuildStage(PIXEL_SHADER, {})));
    ASSERT_NE(other.GetProgram(), nullptr);
    EXPECT_NE(other.GetProgram(), m_shader.GetProgram()) << "different code: a program of its own";

    // Reset after all three programs exist, so the counts cover just the Destroy calls. They
    // accumulate: 0 after the first user goes, 1 after the second. The unrelated program is
    // destroyed after the last check.
    GLCallCounter::Reset();
    m_shader.Destroy();
    EXPECT_EQ(GLCallCounter::Counts().m_deleteProgram, 0) << "still used";
    EXPECT_EQ(m_shader.GetProgram(), nullptr);
    EXPECT_NE(same.GetProgram(), nullptr);
    same.Destroy();
    EXPECT_EQ(GLCallCounter::Counts().m_deleteProgram, 1) << "the last user deletes it";
    other.Destroy();
}

TEST_F(ShaderProgramTest, DestroyedProgramIsNoLongerTheDriversCurrentOne)
{
    REQUIRE_GL_DEVICE();
    ASSERT_TRUE(Build({}, {{{"DiffuseTex", 0, "LinearClampSmp"}}, {}})) << m_log.m_text;
    {
        CGLContextGrab grab;
        GGFXDriver.SetShader(m_shader);
    }
    // Without this the final null check would also pass if SetShader had never made the program
    // current.
    ASSERT_EQ(GGFXDriver.GetProgram(), m_shader.GetProgram());
    m_shader.Destroy();
    // Otherwise a program made later at the same address is never made current.
    EXPECT_EQ(GGFXDriver.GetProgram(), nullptr);
}

TEST_F(ShaderProgramTest, DestroyDeletesOnlyWhatExists)
{
    REQUIRE_GL_DEVICE();
    GLCallCounter::Reset();
    CShaderOpenGL fresh;
    fresh.Destroy();
    EXPECT_EQ(GLCallCounter::Counts().m_deleteShader, 0);
    EXPECT_EQ(GLCallCounter::Counts().m_deleteProgram, 0);

    ASSERT_TRUE(Build({}, {{{"DiffuseTex", 0, "LinearClampSmp"}}, {}}));
    // Names are saved first because Destroy clears them from the object, and the checks at the end
    // still need them.
    const GLuint program = ProgramName();
    const GLuint shader = m_shader.GetVertexShader();
    GLCallCounter::Reset();
    m_shader.Destroy();
    EXPECT_EQ(GLCallCounter::Counts().m_deleteShader, 2);
    EXPECT_EQ(GLCallCounter::Counts().m_deleteProgram, 1);
    EXPECT_EQ(m_shader.GetProgram(), nullptr);
    EXPECT_EQ(m_shader.GetVertexShader(), 0u);
    // The sampler states stay.
    EXPECT_EQ(m_shader.GetSamplerStates()[0], SS_LINEAR_CLAMP);
    CGLContextGrab grab;
    // OpenGL only marks a program for deletion while it is current, and a shader while it is
    // attached. False here therefore shows that the objects are really gone, beyond the delete
    // calls counted above.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(shader));
}
} // namespace
