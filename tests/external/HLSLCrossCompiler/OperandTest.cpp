/*
 * Checks the operand functions of the translator one by one: a description is decoded, rendered as
 * GLSL into a string buffer and compared with exact text. The OperandText fixture owns a decoded
 * program with reflection, and its context points at that program and at the buffer. Take reads
 * and empties the buffer, so a test can make many calls in a row. Tests may change the flags,
 * language or counts of the shader, since SetUp builds a new one for each test. The tests outside
 * the fixture look only at operands or type values and need no program.
 */
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace shaderasm;

// Builds a type of one row, a scalar for one column and a vector for more. Zero elements means no
// array: Vector(4, 3) is an array of three four-component vectors, and Vector(1, 0, 2) is a single
// int, since type 2 replaces the default float.
TypeDesc Vector(uint16_t columns, uint16_t elements = 0, uint16_t type = 3)
{
    return TypeDesc{columns == 1 ? uint16_t(SVC_SCALAR) : uint16_t(SVC_VECTOR), type, 1, columns, elements, {}};
}

// A program with reflection for every kind of name: a constant buffer with
// vectors at and inside their registers, a scalar, arrays and a matrix array;
// textures, samplers and a view; typed signatures; an interface; an input
// index range and a function table.
Bytes OperandProgram(uint32_t shaderType)
{
    // Two 4x4 matrices take 2 * 4 registers of 16 bytes, which is the 128 bytes given for Bones
    // below.
    const TypeDesc bones{SVC_MATRIX_COLUMNS, 3, 4, 4, 2, {}};
    // Offsets and sizes are in bytes, and a register holds 16. World is register 0, Offset starts
    // at byte 24 and so in z of register 1, Light is register 2, Scale 3, Colors 4 to 6, Count 7
    // and Bones 8 to 15, which fills the 256 bytes. The constant buffer tests address variables by
    // these registers, so moving one changes their expected text.
    const BufferDesc object{"ObjectCB",
                            256,
                            {{"World", 0, 16, Vector(4), {}},
                             {"Offset", 24, 8, Vector(2), {}},
                             {"Light", 32, 12, Vector(3), {}},
                             {"Scale", 48, 4, Vector(1), {}},
                             {"Colors", 64, 48, Vector(4, 3), {}},
                             {"Count", 112, 4, Vector(1, 0, 2), {}},
                             {"Bones", 128, 128, bones, {}}}};
    // The dollar sign cannot stand in a GLSL identifier; the tests expect the name without it.
    const BufferDesc globals{"$Globals", 16, {{"Time", 0, 4, Vector(1), {}}}};
    // The last two numbers of a binding are its first register and its register count. Tex[2]
    // covers texture registers 4 to 6 and Shadow_ covers 8, which leaves 7 unbound for the cases
    // with an unknown resource. Smp and Cmp are samplers 2 and 3, and RWOut is view 1.
    const Chunk resources = ResourceChunk(5,
                                          {{"ObjectCB", 0, 0, 0, 0, 0, 1},
                                           {"$Globals", 0, 0, 0, 0, 1, 1},
                                           {"Tex[2]", 2, 5, 4, 0xFFFFFFFF, 4, 3},
                                           {"Shadow_", 2, 5, 4, 0xFFFFFFFF, 8, 1},
                                           {"Smp", 3, 0, 0, 0, 2, 1},
                                           {"Cmp", 3, 0, 0, 0, 3, 1},
                                           {"RWOut", 4, 5, 1, 0, 1, 1}},
                                          {object, globals});
    // The input signature makes register 2 uint, register 4 int and register 5 a primitive id;
    // output 1 is uint. Inputs without an entry, such as 7 and 9, count as float. The index range
    // joins inputs 10 and 11. Function table 2 holds body 3, and the interface chunk ties that
    // table to the class Shadow, which is where the Shadow_Func names come from.
    return Container(
        {resources,
         SignatureChunk("ISGN",
                        {{"TEXCOORD", 1, 0, 1, 2}, {"BLENDINDICES", 0, 0, 2, 4}, {"SV_PrimitiveID", 0, 7, 1, 5}}),
         SignatureChunk("OSGN", {{"SV_Target", 1, 0, 1, 1}}),
         InterfaceChunk({{"Light", 0, 0, 0, 0}, {"Shadow", 0, 0, 0, 0}}, {}, {{{1}, {2}}}),
         ProgramChunk(Program(shaderType, 5, 0,
                              {Instr(OPCODE_DCL_INDEX_RANGE, {Input(10)}, 0, {2}),
                               Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {2, 1, 3}), Instr(OPCODE_RET)}))});
}

// Owns the shader and the text buffer for one test. The context only borrows both, so it has to be
// pointed at the new ones whenever Open replaces them.
class OperandText : public ::testing::Test
{
protected:
    // Runs once from SetUp with a vertex program; a test that needs another stage calls it again.
    // The second call replaces the shader and the buffer and goes back to language 7, but it
    // leaves the context's flags as they are.
    void Open(uint32_t shaderType = VERTEX_SHADER)
    {
        // Null on the first call, because context_ is value-initialized. On a later call the
        // buffer of the previous program is released before a new one takes its place.
        if (context_.mainText != nullptr)
            bdestroy(context_.mainText);
        shader_ = std::make_unique<DecodedShader>(OperandProgram(shaderType));
        // A failed ASSERT returns from Open only, not from the test that called it.
        ASSERT_NE(shader_->shader, nullptr);
        shader_->shader->targetLanguage = 7;
        context_.mainText = bfromcstr("");
        // Holds the address of the mainText member, not of the buffer, so text written through
        // current lands where Take reads it.
        context_.current = &context_.mainText;
        context_.shader = shader_->shader;
    }
    void SetUp() override { Open(); }
    void TearDown() override { bdestroy(context_.mainText); }

    // Returns what has been written since the last call and leaves the buffer empty. Without the
    // truncation the next expectation would also see the earlier text.
    std::string Take()
    {
        // Copies by the stored length, so the result does not depend on a terminating zero.
        std::string text(reinterpret_cast<const char*>(context_.mainText->data), context_.mainText->length);
        btrunc(context_.mainText, 0);
        return text;
    }

    // The operand decoded from its description, with its temporaries typed,
    // translated with the flags and mask.
    std::string Translate(const OperandDesc& desc, uint32_t flags, uint32_t mask = 0xF, uint32_t dataType = SVT_FLOAT,
                          int32_t typeOverride = 0)
    {
        DecodedOperand decoded(desc);
        // Zero would mean that no token was consumed, and the text that follows would say nothing
        // about the description.
        EXPECT_GT(decoded.used, 0u);
        // Only temporaries take dataType, in all of their components; other operands keep what
        // decoding left. A register used as a relative index belongs to a nested operand and is
        // not typed here, so the cases read it as a float through floatBitsToInt.
        for (uint32_t& type : decoded.operand.componentDataTypes)
            type = decoded.operand.type == OPERAND_TYPE_TEMP ? dataType : type;
        // The DX9 cases decode a plain temporary and then swap the type, keeping its index,
        // selection and modifiers. This comes after the loop above, so the component types were
        // set while the operand still was a temporary. Zero leaves the type alone.
        if (typeOverride != 0)
            decoded.operand.type = typeOverride;
        TranslateOperandWithMask(&context_, &decoded.operand, flags, mask);
        return Take();
    }

    Shader* shader() { return shader_->shader; }

    std::unique_ptr<DecodedShader> shader_;
    TranslationContext context_{};
};

// One row of a text table: the operand, the flags and component mask passed to the translation,
// and the exact GLSL expected. The data type matters for temporaries only.
struct TextCase
{
    const char* what;
    OperandDesc desc;
    uint32_t flags;
    uint32_t mask;
    const char* text;
    uint32_t dataType = SVT_FLOAT;
};

// The caller passes the translation as a function and so decides which fields count; several tests
// leave out dataType and get the float default of Translate.
void RunCases(const std::function<std::string(const TextCase&)>& translate, const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(translate(c), c.text) << c.what;
}

TEST_F(OperandText, TemporariesSelectionsModifiersAndConversions)
{
    const OperandDesc r0x = Temp(0).Select(0);
    // The mask picks entries of the swizzle by position: (y, x, x, x) with mask 0x3 gives .yx. A
    // float register read as an integer, or the reverse, keeps its bits with a function such as
    // intBitsToFloat, and the selection follows the closing parenthesis. Between int and uint a
    // constructor such as uint(...) is enough. A destination gets no conversion, because a call
    // cannot be assigned to, and a name-only request drops both the selection and the modifier.
    RunCases(
        [&](const TextCase& c) { return Translate(c.desc, c.flags, c.mask, c.dataType); },
        {
            {"selection y, x", Temp(3).Swizzle(1, 0, 0, 0), 0, 0x3, "Temp[3].yx"},
            {"int read as float closes before the selection", Temp(3).Swizzle(1, 0, 0, 0), 0, 0x3,
             "intBitsToFloat(Temp_int[3]).yx", SVT_INT},
            {"widened inside the constructor", r0x, XLATE_EXPAND_VEC4, 0xF, "vec4(Temp[0].x)"},
            {"negated absolute value", Temp(1).Select(0).Modifier(OPERAND_MODIFIER_ABSNEG), 0, 0xF, "-abs(Temp[1].x)"},
            {"absolute value", Temp(1).Modifier(OPERAND_MODIFIER_ABS), 0, 0xF, "abs(Temp[1])"},
            {"negation", Temp(1).Mask(0x3).Modifier(OPERAND_MODIFIER_NEG), 0, 0xF, "(-Temp[1].xy)"},
            {"name only", Temp(2).Swizzle(1, 1, 1, 1).Modifier(OPERAND_MODIFIER_NEG), XLATE_NAME_ONLY, 0x1, "Temp[2]"},
            {"int to uint is a constructor", r0x, XLATE_UINT, 0xF, "uint(Temp_int[0].x)", SVT_INT},
            {"uint to int over four components", Temp(0), XLATE_INT, 0xF, "ivec4(Temp_uint[0])", SVT_UINT},
            {"float to uint bits", Temp(0).Mask(0x3), XLATE_BITCAST_UINT, 0xF, "floatBitsToUint(Temp[0]).xy"},
            {"uint to float bits", Temp(0), 0, 0xF, "uintBitsToFloat(Temp_uint[0])", SVT_UINT},
            {"double to float", r0x, 0, 0xF, "float(Temp_double[0].x)", SVT_DOUBLE},
            {"bool read as float", r0x, 0, 0xF, "ERROR missing components in GetBitcastOp()(Temp[0]).x", SVT_BOOL},
            {"destinations are not converted", r0x, XLATE_DESTINATION | XLATE_UINT, 0xF, "Temp_int[0].x", SVT_INT},
            {"widened after a bit conversion", r0x, XLATE_INT | XLATE_EXPAND_VEC3, 0xF,
             "floatBitsToInt(ivec3(Temp[0].x))"},
        });
}

TEST_F(OperandText, Immediates)
{
    // Floats are written as bit patterns, so 1.0f becomes uintBitsToFloat(0x3F800000u) and no
    // digit is lost in decimal text. The mask selects among the stored values: 0x4 picks the third
    // of (1, 2, 3, 4), which is 0x3u. An immediate with a single value ignores the wider mask and
    // stays a scalar.
    RunCases([&](const TextCase& c) { return Translate(c.desc, c.flags, c.mask); },
             {
                 {"two floats", ImmFloat({1.0f, 2.0f, 0.0f, 0.0f}), 0, 0x3,
                  "vec2(uintBitsToFloat(0x3F800000u), uintBitsToFloat(0x40000000u))"},
                 {"one int", Imm32({5}), XLATE_INT, 0xF, "0x5"},
                 {"one uint", Imm32({5}), XLATE_UINT, 0xF, "0x5u"},
                 {"one float", Imm32({5}), 0, 0xF, "uintBitsToFloat(0x5u)"},
                 {"one of four components", Imm32({1, 2, 3, 4}), XLATE_UINT, 0x4, "0x3u"},
                 {"widened list inside the open constructor", Imm32({1, 2, 3, 4}), XLATE_INT | XLATE_EXPAND_VEC4, 0x3,
                  "ivec4(0x1, 0x2)"},
                 {"one double", Imm64({0.5}), 0, 0xF, "0.500000"},
                 {"two doubles", Imm64({1.0, 2.0}), 0, 0x3, "dvec4(1.000000, 2.000000, 0.000000, 0.000000).xy.xy"},
             });
}

TEST_F(OperandText, InputsAndOutputs)
{
    const OperandDesc index = Temp(0).Select(0);
    // Signature types decide the conversions: input 2 is uint and is read as a float through
    // uintBitsToFloat, while input 4 is int and needs nothing for an int read. Input 11 lies in
    // the range that starts at 10, so it becomes element 11 - 10 of Input10. For an indexable
    // temporary the first index names the array and the second the element, which may be a
    // constant, a register or the sum of both.
    RunCases([&](const TextCase& c) { return Translate(c.desc, c.flags, c.mask); },
             {
                 {"plain input", Input(7), 0, 0xF, "Input7"},
                 {"uint input read as float", Input(2), 0, 0xF, "uintBitsToFloat(Input2)"},
                 {"int input read as int", Input(4).Select(0), XLATE_INT, 0xF, "Input4.x"},
                 {"primitive id is an int", Input(5).Select(0), XLATE_INT, 0xF, "Input5.x"},
                 {"inside an index range", Input(11).Mask(0x3), 0, 0xF, "Input10[1].xy"},
                 {"relative input", Input(1).Relative(0, index, true), XLATE_DESTINATION, 0xF,
                  "Input1[floatBitsToInt(Temp[0]).x]"},
                 {"declared name", Input(7), XLATE_DECLARATION_NAME, 0xF, "dcl_Input7"},
                 {"output", Output(3).Mask(0x1), XLATE_DESTINATION, 0xF, "Output3.x"},
                 {"uint output read as float", Output(1), 0, 0xF, "uintBitsToFloat(Output1)"},
                 {"relative output", Output(0).Relative(0, index, true), XLATE_DESTINATION, 0xF,
                  "Output0[floatBitsToInt(Temp[0]).x]"},
                 {"indexable temporary", Reg(OPERAND_TYPE_INDEXABLE_TEMP, {1, 2}), 0, 0xF, "TempArray1[2]"},
                 {"indexable temporary by register", Reg(OPERAND_TYPE_INDEXABLE_TEMP, {1, 0}).Relative(1, index, false),
                  0, 0xF, "TempArray1[floatBitsToInt(Temp[0]).x]"},
                 {"indexable temporary by both", Reg(OPERAND_TYPE_INDEXABLE_TEMP, {1, 2}).Relative(1, index, true), 0,
                  0xF, "TempArray1[2+floatBitsToInt(Temp[0]).x]"},
             });
}

TEST_F(OperandText, DeclaredInputNamesFollowTheStageAndSemantics)
{
    // Register 2 has the semantic TEXCOORD1 and register 4 BLENDINDICES0, while register 9 has no
    // signature entry and falls back to the plain stage name under both semantic flags. Only the
    // vertex stage puts in_ before the semantic name.
    const struct
    {
        uint32_t stage, flags;
        uint32_t reg;
        const char* text;
    } cases[] = {
        {VERTEX_SHADER, 0, 2, "dcl_Input2"},
        {PIXEL_SHADER, 0, 2, "VtxGeoOutput2"},
        {PIXEL_SHADER, GLSL_PS_AFTER_DS, 2, "DomOutput2"},
        {HULL_SHADER, 0, 2, "VtxGeoOutput2"},
        {DOMAIN_SHADER, 0, 2, "HullOutput2"},
        {GEOMETRY_SHADER, 0, 2, "VtxOutput2"},
        {COMPUTE_SHADER, 0, 2, "dcl_Input2"},
        {VERTEX_SHADER, GLSL_SEMANTIC_NAMES, 2, "in_TEXCOORD1"},
        {PIXEL_SHADER, GLSL_SEMANTIC_NAMES, 2, "TEXCOORD1"},
        {PIXEL_SHADER, GLSL_SEMANTIC_NAMES, 9, "VtxGeoOutput9"},
        {PIXEL_SHADER, GLSL_APPEND_SEMANTIC_NAMES, 4, "VtxGeoOutput4_BLENDINDICES0"},
        {PIXEL_SHADER, GLSL_APPEND_SEMANTIC_NAMES, 9, "VtxGeoOutput9"},
    };
    for (const auto& c : cases)
    {
        // The flags come from the context, but the stage is an argument, so one vertex program
        // serves the rows of all stages.
        context_.flags = c.flags;
        DecodedOperand input(Input(c.reg));
        char* name = GetDeclaredInputName(&context_, c.stage, &input.operand);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.text);
        // The returned string belongs to the caller and is released with the string library's own
        // function.
        bcstrfree(name);
    }
}

TEST_F(OperandText, GeometryInputsIndexTheirVertex)
{
    // Inputs with a vertex index need a geometry program, so the vertex program from SetUp is
    // replaced.
    Open(GEOMETRY_SHADER);
    // The first index is the vertex and the second the register. GLSL puts the vertex last, so {1,
    // 3} becomes Input3[1], and register 0 is read here as the built-in position.
    EXPECT_EQ(Translate(Reg(OPERAND_TYPE_INPUT, {1, 0}), 0), "gl_in[1].gl_Position");
    EXPECT_EQ(Translate(Reg(OPERAND_TYPE_INPUT, {1, 3}), XLATE_DESTINATION), "Input3[1]");
    EXPECT_EQ(Translate(Reg(OPERAND_TYPE_INPUT, {2, 4}), XLATE_DECLARATION_NAME), "VtxOutput4[2]");
}

TEST_F(OperandText, ConstantBufferVariables)
{
    const OperandDesc index = Temp(1).Select(0);
    const auto cb = [](uint32_t slot, uint32_t reg) { return ConstantBufferOperand(slot, reg); };
    // A register is matched to the variable that covers it. Register 6 lies two after the start of
    // Colors at 4, so it is Colors[2]. Register 13 is five rows into Bones at 8: 5 / 4 = 1 picks
    // the matrix and 5 % 4 = 1 the row. With a relative index the same division is written out in
    // GLSL around the sum. Offset starts in z of its register, so .xxxy first moves its x and y to
    // positions z and w, and the operand's own selection then applies unchanged. Slot 3 has no
    // binding and takes ObjectCB.
    const std::vector<TextCase> cases = {
        {"vector at its register", cb(0, 0), 0, 0xF, "ObjectCBVS.World"},
        {"vector inside its register through z", cb(0, 1).Select(2), 0, 0xF, "ObjectCBVS.Offset.xxxy.z"},
        {"three columns at the register start", cb(0, 2).Swizzle(0, 1, 2, 0), 0, 0x7, "ObjectCBVS.Light.xyzx.xyz"},
        {"scalar takes no selection", cb(0, 3).Select(0), 0, 0xF, "ObjectCBVS.Scale"},
        {"int scalar read as float", cb(0, 7).Select(0), 0, 0xF, "intBitsToFloat(ObjectCBVS.Count)"},
        {"array element", cb(0, 6), 0, 0xF, "ObjectCBVS.Colors[2]"},
        {"array element by register", cb(0, 4).Relative(1, index, true), 0, 0xF,
         "ObjectCBVS.Colors[floatBitsToInt(Temp[1]).x + 0]"},
        {"matrix array element row", cb(0, 13), 0, 0xF, "ObjectCBVS.Bones[1][1]"},
        {"matrix array by register", cb(0, 9).Relative(1, index, true), 0, 0xF,
         "ObjectCBVS.Bones[(floatBitsToInt(Temp[1]).x + 1) / 4][((floatBitsToInt(Temp[1]).x + 1) % 4)]"},
        {"buffer named with a dollar", cb(1, 0).Select(0), 0, 0xF, "GlobalsVS.Time"},
        {"a slot without a binding takes the first buffer", cb(3, 5), 0, 0xF, "ObjectCBVS.Colors[1]"},
        {"declaration name", cb(0, 0), XLATE_DECLARATION_NAME, 0xF, "ObjectCBVS"},
    };
    RunCases([&](const TextCase& c) { return Translate(c.desc, c.flags, c.mask); }, cases);

    const uint32_t bufferCount = shader()->info.constantBufferCount;
    // With no constant buffers in the reflection there is no variable to name, so the text falls
    // back to the slot and register numbers. The count is put back because the expectations below
    // look up names again.
    shader()->info.constantBufferCount = 0;
    EXPECT_EQ(Translate(cb(3, 5), 0), "cb3.data[5]");
    shader()->info.constantBufferCount = bufferCount;

    // In a uniform block the members are visible without an instance name, so the ObjectCBVS
    // prefix disappears and the name for the declaration is empty.
    context_.flags = GLSL_UNIFORM_BLOCKS;
    EXPECT_EQ(Translate(cb(0, 0), 0), "World");
    EXPECT_EQ(Translate(cb(0, 0), XLATE_DECLARATION_NAME), "");
    // GLSL 1.20 has no integer % operator, so the row within the matrix is computed with mod on
    // floats and converted back to int. The division that picks the matrix stays as it was.
    shader()->targetLanguage = 4;
    EXPECT_EQ(Translate(cb(0, 9).Relative(1, index, true), 0),
              "Bones[(floatBitsToInt(Temp[1]).x + 1) / 4][int(mod(float(floatBitsToInt(Temp[1]).x + 1), 4.0))]");
}

TEST_F(OperandText, ResourcesSamplersAndBuiltIns)
{
    // Shortens the table: indices default to none and components to zero, as suits operands such
    // as the null register.
    const auto reg = [](uint32_t type, std::vector<uint32_t> indices = {}, int components = 0)
    { return Reg(type, std::move(indices), components); };
    // Texture register 5 is the second of the binding that starts at 4, hence Tex_2_1, while
    // register 7 falls between two bindings. The built-ins have fixed types: the group id is
    // unsigned, so an int read wraps it in int(...), and gl_InvocationID is signed, so a uint read
    // wraps it in uint(...). The coverage masks are arrays in GLSL and take [0]. The immediate
    // constant buffer is reached by a call, so its index stands in parentheses.
    RunCases(
        [&](const TextCase& c) { return Translate(c.desc, c.flags, c.mask); },
        {
            {"texture array element", reg(OPERAND_TYPE_RESOURCE, {5}, 4).Swizzle(0, 1, 2, 3), 0, 0xF, "Tex_2_1"},
            {"unknown texture", reg(OPERAND_TYPE_RESOURCE, {7}, 4).Swizzle(1, 1, 1, 1), 0, 0xF, "UnknownResource7"},
            {"view", reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {1}, 4).Mask(0x1), XLATE_DESTINATION, 0xF, "RWOut.x"},
            {"sampler", reg(OPERAND_TYPE_SAMPLER, {1}), 0, 0xF, "Sampler1"},
            {"primitive id", reg(OPERAND_TYPE_INPUT_PRIMITIVEID, {}, 1), 0, 0xF, "gl_PrimitiveID"},
            {"depth", reg(OPERAND_TYPE_OUTPUT_DEPTH, {}, 1), XLATE_DESTINATION, 0xF, "gl_FragDepth"},
            {"null", reg(OPERAND_TYPE_NULL), XLATE_DESTINATION, 0xF, "//null"},
            {"coverage", reg(OPERAND_TYPE_OUTPUT_COVERAGE_MASK, {}, 1), XLATE_INT, 0xF, "gl_SampleMask[0]"},
            {"coverage in", reg(OPERAND_TYPE_INPUT_COVERAGE_MASK, {}, 1), 0, 0xF, "gl_SampleMaskIn[0]"},
            {"stream", reg(OPERAND_TYPE_STREAM, {0}), 0, 0xF, "0"},
            {"control point id", reg(OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID, {}, 1), XLATE_INT, 0xF, "gl_InvocationID"},
            {"fork instance", reg(OPERAND_TYPE_INPUT_FORK_INSTANCE_ID, {}, 1), XLATE_DESTINATION, 0xF,
             "forkInstanceID"},
            {"control point position", reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {2, 0}, 4), 0, 0xF,
             "gl_in[2].gl_Position"},
            {"control point input", reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {2, 3}, 4).Mask(0x3), 0, 0xF, "Input3[2].xy"},
            {"patch constant", reg(OPERAND_TYPE_INPUT_PATCH_CONSTANT, {4}, 4), 0, 0xF, "myPatchConst4"},
            {"domain point", reg(OPERAND_TYPE_INPUT_DOMAIN_POINT, {}, 4).Mask(0x3), 0, 0xF, "gl_TessCoord.xy"},
            {"shared memory", reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {2}), 0, 0xF, "TGSM2"},
            {"thread id", reg(OPERAND_TYPE_INPUT_THREAD_ID, {}, 4).Mask(0x3), XLATE_UINT, 0xF,
             "gl_GlobalInvocationID.xy"},
            {"group id read as int", reg(OPERAND_TYPE_INPUT_THREAD_GROUP_ID, {}, 4).Mask(0x1), XLATE_INT, 0xF,
             "int(gl_WorkGroupID.x)"},
            {"thread in group", reg(OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP, {}, 4), XLATE_UINT, 0x7,
             "gl_LocalInvocationID.xyz"},
            {"flattened", reg(OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED, {}, 1), XLATE_UINT, 0xF,
             "gl_LocalInvocationIndex"},
            {"instance", reg(OPERAND_TYPE_INPUT_GS_INSTANCE_ID), XLATE_UINT, 0xF, "uint(gl_InvocationID)"},
            {"immediate constant buffer",
             reg(OPERAND_TYPE_IMMEDIATE_CONSTANT_BUFFER, {0}, 4).Relative(0, Temp(0).Select(0), true),
             XLATE_DESTINATION, 0xF, "immediateConstBufferF(floatBitsToInt(Temp[0]).x)"},
        });
}

TEST_F(OperandText, FunctionBodiesAreNumberedPerClass)
{
    const OperandDesc body = Reg(OPERAND_TYPE_FUNCTION_BODY, {3}, 0);
    // Translating a function body has a side effect: the class's counter goes up with each
    // translation. The same operand therefore gives Func0 first and Func1 second, and the order of
    // these two lines matters.
    EXPECT_EQ(Translate(body, XLATE_DESTINATION), "Shadow_Func0");
    EXPECT_EQ(Translate(body, XLATE_DESTINATION), "Shadow_Func1");
    // Body 2000 is in no function table, so it has no class and nothing is written.
    EXPECT_EQ(Translate(Reg(OPERAND_TYPE_FUNCTION_BODY, {2000}, 0), XLATE_DESTINATION), "");
}

TEST_F(OperandText, DX9Registers)
{
    // The major version selects the DX9 treatment. Registers hold floats there, so a relative
    // index is converted by value with int(Temp[0].x) and not by its bits as in the tests above.
    shader()->majorVersion = 3;
    // Places constant 5 at entry 3 of the immediate constant array, so a relative read of c5
    // starts at 3. Register 0 keeps entry 0, and the sum is then left out of the index.
    shader()->dx9ImmConstIndex[5] = 3;
    const OperandDesc r0 = Temp(0);
    const struct
    {
        int32_t type;
        OperandDesc desc;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {OPERAND_DX9_FLOAT_DEF, Temp(2), 0, "ImmConst2"},
        {OPERAND_DX9_FLOAT_DEF, Temp(5).Relative(0, Temp(0).Select(0), true), 0, "ImmConstArray[3 + int(Temp[0].x)]"},
        {OPERAND_DX9_FLOAT_DEF, Temp(0).Relative(0, Temp(0).Select(0), true), 0, "ImmConstArray[int(Temp[0].x)]"},
        {OPERAND_DX9_INT_DEF, Temp(1), XLATE_DESTINATION, "IntImmConst1"},
        {OPERAND_DX9_INT_DEF, Temp(1), XLATE_INT, "ivec4(IntImmConst1)"},
        {OPERAND_DX9_TEXCOORD, Temp(3).Mask(0x3), 0, "TexCoord3.xy"},
        {OPERAND_DX9_POSITION, r0, 0, "gl_Position"},
        {OPERAND_DX9_FOG, r0, 0, "Fog"},
        {OPERAND_DX9_POINT_SIZE, r0, 0, "gl_PointSize"},
        {OPERAND_DX9_COLOR1, r0, 0, "OffsetColour"},
        {OPERAND_DX9_COLOR0, r0, 0, "BaseColour"},
        {OPERAND_DX9_ADDRESS, r0.Select(0), XLATE_INT | XLATE_BITCAST_INT, "Address.x"},
        {OPERAND_DX9_ADDRESS, r0.Select(0), XLATE_BITCAST_INT, "float(Address.x)"},
        {OPERAND_DX9_LOOP_COUNTER, r0, XLATE_INT, "LoopCounter"},
        {OPERAND_TYPE_TEMP, r0.Select(1), XLATE_INT, "int(Temp[0].y)"},
    };
    // Decodes each description as a temporary and replaces its type, since the DX9 types are set
    // through the override argument. The expected text doubles as the label of the row.
    for (const auto& c : cases)
        EXPECT_EQ(Translate(c.desc, c.flags, 0xF, SVT_FLOAT, c.type), c.text) << c.text;
    // 0x3F000000 is the bit pattern of 0.5. With this major version it is printed as a decimal
    // number, whereas the Immediates test expects the bits.
    printImmediate32(0x3F000000, &context_, SVT_FLOAT);
    EXPECT_EQ(Take(), "0.500000");
}

TEST_F(OperandText, ResourceAndCombinedNames)
{
    const ShaderInfo* info = &shader()->info;
    const struct
    {
        uint32_t texture, sampler;
        int comparison;
        // The comparison prefix comes before the texture name, and _X_ joins texture and sampler.
        // Shadow_ already ends in an underscore, yet just one appears before the X; GLSL reserves
        // names with two in a row. If either binding is missing, the name is built from both
        // register numbers: texture 8 exists, but sampler 9 does not, so the result is
        // UnknownResource8_9, without the prefix even though comparison is set.
        const char* name;
    } pairs[] = {{5, 2, 1, "hlslcc_zcmpTex_2_1_X_Smp"},
                 {4, 2, 0, "Tex_2_X_Smp"},
                 {8, 3, 0, "Shadow_X_Cmp"},
                 {7, 2, 0, "UnknownResource7_2"},
                 {8, 9, 1, "UnknownResource8_9"}};
    for (const auto& p : pairs)
    {
        // Returns a new string that the caller must destroy. ConcatTextureSamplerName below
        // appends the same name to a given buffer, and both forms are held to one expectation so
        // that they cannot drift apart.
        ByteString* name = TextureSamplerName(info, p.texture, p.sampler, p.comparison);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name->data), name->length), p.name);
        bdestroy(name);
        ConcatTextureSamplerName(context_.mainText, info, p.texture, p.sampler, p.comparison);
        EXPECT_EQ(Take(), p.name);
    }
    // A null target sends the name to the context's current buffer. Unlike the combined name, an
    // unknown texture keeps the comparison prefix here.
    ResourceName(nullptr, &context_, GROUP_TEXTURE, 7, 1);
    EXPECT_EQ(Take(), "hlslcc_zcmpUnknownResource7");
    ByteString* other = bfromcstr("=");
    // A given target is appended to, so the "=" stays in front, and the context's buffer has to
    // remain empty.
    ResourceName(other, &context_, GROUP_SAMPLER, 3, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(other->data), other->length), "=Cmp");
    EXPECT_EQ(Take(), "");
    bdestroy(other);
}

TEST_F(OperandText, IndicesWithMultiplyAndAdd)
{
    // The last argument of Relative tells whether the constant index is kept beside the register:
    // true gives register plus 4, false the register alone.
    DecodedOperand relative(Reg(OPERAND_TYPE_CONSTANT_BUFFER, {1, 4}).Relative(1, Temp(0).Select(2), true));
    DecodedOperand plain(Reg(OPERAND_TYPE_CONSTANT_BUFFER, {1, 4}));
    DecodedOperand onlyRelative(Reg(OPERAND_TYPE_CONSTANT_BUFFER, {1, 0}).Relative(1, Temp(0).Select(2), false));
    // Marks component z, the one Select(2) reads, as int. The index then comes straight from
    // Temp_int without a bit conversion.
    relative.operand.relativeIndex[1]->componentDataTypes[2] = SVT_INT;
    onlyRelative.operand.relativeIndex[1]->componentDataTypes[2] = SVT_INT;
    // Index 0 is written bare and index 1 in brackets, because the first index usually continues a
    // name and the second picks an element.
    TranslateOperandIndex(&context_, &plain.operand, 0);
    EXPECT_EQ(Take(), "1");
    TranslateOperandIndex(&context_, &plain.operand, 1);
    EXPECT_EQ(Take(), "[4]");
    TranslateOperandIndex(&context_, &relative.operand, 1);
    EXPECT_EQ(Take(), "[Temp_int[0].z + 4]");
    TranslateOperandIndex(&context_, &onlyRelative.operand, 1);
    EXPECT_EQ(Take(), "[Temp_int[0].z]");
    // Writes index * 3 + 2. The sum needs its own parentheses, since i + 4*3 would scale only the
    // constant: for i = 1 the right value is (1 + 4)*3+2 = 17. A lone register or constant goes
    // without them, and constant products such as 4*3+2 are left for GLSL to evaluate.
    TranslateOperandIndexMAD(&context_, &relative.operand, 1, 3, 2);
    EXPECT_EQ(Take(), "[(int(Temp_int[0].z) + 4)*3+2]");
    TranslateOperandIndexMAD(&context_, &onlyRelative.operand, 1, 3, 2);
    EXPECT_EQ(Take(), "[int(Temp_int[0].z)*3+2]");
    TranslateOperandIndexMAD(&context_, &plain.operand, 0, 3, 2);
    EXPECT_EQ(Take(), "1*3+2");
    TranslateOperandIndexMAD(&context_, &plain.operand, 1, 3, 2);
    EXPECT_EQ(Take(), "[4*3+2]");
}

TEST_F(OperandText, DataTypesOfOperands)
{
    // The requested type decides only for the immediate, which has no type of its own. The other
    // rows ask for a type and get the one the signature, the reflection or the built-in dictates,
    // or float where nothing is known, as for input 9. The primitive id is int although its
    // signature entry says uint.
    const struct
    {
        const char* what;
        OperandDesc desc;
        uint32_t requested;
        uint32_t type;
    } cases[] = {
        {"immediate takes the request", Imm32({1}), SVT_UINT, SVT_UINT},
        {"uint input", Input(2), SVT_FLOAT, SVT_UINT},
        {"int input", Input(4), SVT_FLOAT, SVT_INT},
        {"primitive id input", Input(5), SVT_FLOAT, SVT_INT},
        {"unknown input", Input(9), SVT_INT, SVT_FLOAT},
        {"uint output", Output(1).Mask(0x1), SVT_FLOAT, SVT_UINT},
        {"int scalar variable", ConstantBufferOperand(0, 7).Select(0), SVT_FLOAT, SVT_INT},
        {"array element is float", ConstantBufferOperand(0, 6), SVT_FLOAT, SVT_FLOAT},
        {"thread id", Reg(OPERAND_TYPE_INPUT_THREAD_ID, {}, 4), SVT_FLOAT, SVT_UINT},
        {"control point id", Reg(OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID, {}, 1), SVT_FLOAT, SVT_INT},
        {"sampler", Reg(OPERAND_TYPE_SAMPLER, {0}, 0), SVT_INT, SVT_FLOAT},
    };
    for (const auto& c : cases)
    {
        DecodedOperand decoded(c.desc);
        EXPECT_EQ(GetOperandDataTypeEx(&context_, &decoded.operand, c.requested), c.type) << c.what;
    }
    // The type is taken from the first component that is read. The swizzle starts with z, so
    // component 2 decides, and its uint must be found although the other components were not set.
    DecodedOperand temp(Temp(0).Swizzle(2, 0, 0, 0));
    temp.operand.componentDataTypes[2] = SVT_UINT;
    EXPECT_EQ(GetOperandDataType(&context_, &temp.operand), static_cast<uint32_t>(SVT_UINT));
    // For a mask the lowest written component decides: 0x6 is y and z, so the type of component 1
    // counts.
    DecodedOperand masked(Temp(0).Mask(0x6));
    masked.operand.componentDataTypes[1] = SVT_INT;
    EXPECT_EQ(GetOperandDataType(&context_, &masked.operand), static_cast<uint32_t>(SVT_INT));
}

TEST(OperandSelection, CountsAndComponents)
{
    // A first component of -1 means that no selection is needed, as for the full mask and the
    // identity swizzle. The maximum component of a mask is its highest component counted from 1:
    // 0x5 is x and z, which gives 3. A mask of y alone still counts one component when asked about
    // x. The thread id has three components, so a full identity swizzle counts 3.
    const struct
    {
        const char* what;
        OperandDesc desc;
        uint32_t mask;
        uint32_t count;
        int first;
        uint32_t maxComponent;
        uint32_t writeMask;
    } cases[] = {
        {"full mask", Temp(0), 0xF, 4, -1, 4, 0xF},
        {"mask xz", Temp(0).Mask(0x5), 0xF, 2, 0, 3, 0x5},
        {"mask y against x", Temp(0).Mask(0x2), 0x1, 1, 1, 2, 0x2},
        {"identity swizzle", Temp(0).Swizzle(0, 1, 2, 3), 0x3, 2, -1, 4, 0xF},
        {"swizzle", Temp(0).Swizzle(2, 2, 1, 0), 0x7, 3, 2, 4, 0xF},
        {"select w", Temp(0).Select(3), 0xF, 1, 3, 1, 0xF},
        {"select w against x", Temp(0).Select(3), 0x1, 1, 3, 1, 0xF},
        {"one component", Reg(OPERAND_TYPE_TEMP, {0}, 1), 0xF, 1, -1, 4, 0xF},
        {"immediate", Imm32({1, 2, 3, 4}), 0x6, 2, -1, 4, 0xF},
        {"flattened thread index", Reg(OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED, {}, 4), 0xF, 1, -1, 4, 0xF},
        {"thread id identity", Reg(OPERAND_TYPE_INPUT_THREAD_ID, {}, 4).Swizzle(0, 1, 2, 3), 0xF, 3, -1, 4, 0xF},
    };
    for (const auto& c : cases)
    {
        // Adds the row's name to a failure of the four checks below, which carry no message of
        // their own.
        SCOPED_TRACE(c.what);
        DecodedOperand decoded(c.desc);
        EXPECT_EQ(GetNumSwizzleElementsWithMask(&decoded.operand, c.mask), c.count);
        EXPECT_EQ(GetFirstOperandSwizzle(nullptr, &decoded.operand), c.first);
        EXPECT_EQ(GetMaxComponentFromComponentMask(&decoded.operand), c.maxComponent);
        EXPECT_EQ(GetOperandWriteMask(&decoded.operand), c.writeMask);
    }
}

TEST(OperandSelection, ReplicationAndOverlap)
{
    for (int c = 0; c < 4; c++)
    {
        DecodedOperand replicated(Temp(0).Swizzle(c, c, c, c));
        EXPECT_EQ(IsSwizzleReplicated(&replicated.operand), 1);
    }
    // Differs from a replicated swizzle in the last entry only, so a check that stopped early
    // would accept it.
    DecodedOperand mixed(Temp(0).Swizzle(0, 0, 0, 1));
    DecodedOperand masked(Temp(0).Mask(0xF));
    EXPECT_EQ(IsSwizzleReplicated(&mixed.operand), 0);
    EXPECT_EQ(IsSwizzleReplicated(&masked.operand), 0);

    DecodedOperand xy(Temp(0).Mask(0x3));
    DecodedOperand z(Temp(0).Select(2));
    DecodedOperand yw(Temp(0).Swizzle(1, 3, 3, 1));
    DecodedOperand identity(Temp(0).Swizzle(0, 1, 2, 3));
    // The result is a mask of the components both operands touch. The mask xy is 0x3 and the
    // swizzle (y, w, w, y) uses y and w, which is 0xA, so 0x3 & 0xA leaves 0x2. The order and
    // repetition of swizzle entries make no difference.
    EXPECT_EQ(CompareOperandSwizzles(&xy.operand, &yw.operand), 0x2u);
    EXPECT_EQ(CompareOperandSwizzles(&xy.operand, &z.operand), 0u);
    EXPECT_EQ(CompareOperandSwizzles(&yw.operand, &yw.operand), 0xAu);
    EXPECT_EQ(CompareOperandSwizzles(&identity.operand, &xy.operand), 0u);
}

TEST(OperandTypes, ConstructorsAndFlags)
{
    // Counts outside 1 to 4 and types without a constructor return a readable error text and not
    // null, so the message would show up in the generated GLSL.
    const struct
    {
        uint32_t type;
        int count;
        const char* name;
    } cases[] = {{SVT_FLOAT, 1, "float"},
                 {SVT_FLOAT, 4, "vec4"},
                 {SVT_INT, 2, "ivec2"},
                 {SVT_UINT, 3, "uvec3"},
                 {SVT_UINT, 1, "uint"},
                 {SVT_FLOAT, 5, "ERROR TOO MANY COMPONENTS IN VECTOR"},
                 {SVT_INT, 0, "ERROR TOO MANY COMPONENTS IN VECTOR"},
                 {SVT_BOOL, 2, "ERROR UNSUPPORTED TYPE"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetConstructorForType(c.type, c.count), c.name) << c.type << "/" << c.count;
    EXPECT_STREQ(GetConstructorForTypeFlag(XLATE_BITCAST_UINT, 2), "uvec2");
    // When both flags are set, int takes precedence over uint.
    EXPECT_STREQ(GetConstructorForTypeFlag(XLATE_INT | XLATE_UINT, 1), "int");
    // There is no flag for bool, which is handled as int, and double maps to no flag at all.
    EXPECT_EQ(SVTTypeToFlag(SVT_BOOL), XLATE_INT);
    EXPECT_EQ(SVTTypeToFlag(SVT_UINT), XLATE_UINT);
    EXPECT_EQ(SVTTypeToFlag(SVT_DOUBLE), 0u);
    EXPECT_EQ(TypeFlagsToSVTType(XLATE_BITCAST_FLOAT), static_cast<uint32_t>(SVT_FLOAT));
}

TEST_F(OperandText, SwizzlesByElementCount)
{
    // Counts 0 and 4 give no suffix: nothing to select in one case, the whole vector in the other.
    const char* expected[] = {"", ".x", ".xy", ".xyz", ""};
    for (uint32_t count = 0; count <= 4; count++)
    {
        AddSwizzleUsingElementCount(&context_, count);
        EXPECT_EQ(Take(), expected[count]);
    }
    DecodedOperand swizzled(Temp(0).Swizzle(3, 2, 1, 0));
    TranslateOperandSwizzle(&context_, &swizzled.operand);
    EXPECT_EQ(Take(), ".wzyx");
    // Mask 0x9 keeps positions 0 and 3 of the swizzle (w, z, y, x), which are w and x. The mask
    // selects positions, not component names.
    TranslateOperandSwizzleWithMask(&context_, &swizzled.operand, 0x9);
    EXPECT_EQ(Take(), ".wx");
}
} // namespace
