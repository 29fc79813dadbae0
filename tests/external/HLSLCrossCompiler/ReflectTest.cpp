/*
 * Builds small shader containers in memory, decodes them, and checks the reflection data that
 * comes out: signatures, resource bindings, constant buffers, class interfaces and Direct3D 9
 * constant tables. Most tests hand chunk descriptions to a helper that adds a one-instruction
 * program, then read the resulting ShaderInfo or pass it to the lookup functions. One buffer
 * description is shared by the binding, address and refusal tests, so its offsets are relied on
 * far from where they are written. The refusal tests damage a chunk or table and expect a null
 * result.
 */
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
using namespace shaderasm;

// Copies the caller's chunks and appends a program holding a single return, so a test only has to
// describe the reflection part. The program chunk comes last, after every chunk given. `major`
// sets the program's version only; a caller that builds a ResourceChunk must give it the same
// number itself.
Bytes WithReflection(const std::vector<Chunk>& chunks, uint32_t major = 5, uint32_t type = PIXEL_SHADER)
{
    std::vector<Chunk> all = chunks;
    all.push_back(ProgramChunk(Program(type, major, 0, {Instr(OPCODE_RET)})));
    return Container(all);
}

// One row of type 3, with class 0 for a single column and class 1 for more. The 0 after the
// columns is the array length, and the empty braces mean no members.
TypeDesc Float(uint16_t columns) { return TypeDesc{columns == 1 ? uint16_t(0) : uint16_t(1), 3, 1, columns, 0, {}}; }

TEST(ReflectSignatures, ElementsOfEveryLayout)
{
    // An element's values run: name, semantic index, system value, component type, register, mask,
    // read-write mask, stream, minimum precision. Trailing ones may be left out. The three chunks
    // land in three separate lists: input, output and patch constant.
    DecodedShader shader(WithReflection(
        {SignatureChunk("ISGN", {{"TEXCOORD", 2, 0, 1, 3, 0x3, 0x1}}),
         SignatureChunk("OSG5", {{"SV_Target", 0, 0, 3, 0, 0xF, 0, 2}, {"LAYER", 0, 4, 1, 1, 0x1, 0, 0}}),
         SignatureChunk("PCSG", {{"SV_TessFactor", 0, 11, 3, 0, 0x1, 0xE}})}));
    ASSERT_NE(shader.shader, nullptr);
    const ShaderInfo& info = shader->info;
    ASSERT_EQ(info.inputSignatureCount, 1u);
    const Signature& input = info.inputSignatures[0];
    EXPECT_STREQ(input.semanticName, "TEXCOORD");
    EXPECT_EQ(input.semanticIndex, 2u);
    EXPECT_EQ(input.componentType, 1u);
    EXPECT_EQ(input.registerIndex, 3u);
    EXPECT_EQ(input.mask, 0x3u);
    EXPECT_EQ(input.readWriteMask, 0x1u);
    ASSERT_EQ(info.outputSignatureCount, 2u);
    EXPECT_EQ(info.outputSignatures[0].stream, 2u);
    // A render-target array index is an int whatever the chunk says.
    EXPECT_EQ(info.outputSignatures[1].componentType, 2u);
    ASSERT_EQ(info.patchConstantSignatureCount, 1u);
    EXPECT_EQ(info.patchConstantSignatures[0].systemValueType, 11u);
    EXPECT_EQ(info.patchConstantSignatures[0].readWriteMask, 0xEu);
}

TEST(ReflectSignatures, PrecisionSignaturesReplaceThePlainOnes)
{
    // The precise chunk comes before the plain one for inputs and after it for outputs, so the
    // result must not depend on chunk order. The plain input chunk has two elements, so a count of
    // 1 shows that the lists are replaced and not joined.
    DecodedShader shader(WithReflection({SignatureChunk("ISG1", {{"NORMAL", 0, 0, 3, 1, 0x7, 0x7, 0, 1}}),
                                         SignatureChunk("ISGN", {{"POSITION", 0, 0, 3, 0}, {"COLOR", 0, 0, 3, 2}}),
                                         SignatureChunk("OSGN", {{"A", 0, 0, 3, 0}}),
                                         SignatureChunk("OSG1", {{"B", 0, 0, 3, 0, 0xF, 0, 0, 2}})}));
    ASSERT_NE(shader.shader, nullptr);
    ASSERT_EQ(shader->info.inputSignatureCount, 1u);
    EXPECT_STREQ(shader->info.inputSignatures[0].semanticName, "NORMAL");
    EXPECT_EQ(shader->info.inputSignatures[0].minPrecision, 1u);
    ASSERT_EQ(shader->info.outputSignatureCount, 1u);
    EXPECT_STREQ(shader->info.outputSignatures[0].semanticName, "B");
    EXPECT_EQ(shader->info.outputSignatures[0].minPrecision, 2u);
}

TEST(ReflectNames, DollarsAndDoubleUnderscores)
{
    // Three reserved dollar names stay as they are; any other leading dollar becomes an
    // underscore, and a leading pair of underscores shrinks to one. "$_x1" needs both steps: it
    // turns into "__x1" and then "_x1". Three underscores, or a pair followed by one letter, are
    // left alone.
    const struct
    {
        const char* name;
        const char* formatted;
    } cases[] = {{"$Globals", "$Globals"}, {"$Element", "$Element"}, {"$ThisPointer", "$ThisPointer"},
                 {"$foo", "_foo"},         {"__foo", "_foo"},        {"___foo", "___foo"},
                 {"__a", "__a"},           {"plain", "plain"},       {"$_x1", "_x1"}};
    for (const auto& c : cases)
    {
        // FormatVariableName edits the string in place, so the literal is first copied into a
        // writable array.
        char name[MAX_REFLECT_STRING_LENGTH];
        strcpy(name, c.name);
        FormatVariableName(name);
        EXPECT_STREQ(name, c.formatted) << c.name;
    }
}

// A buffer with one of each kind of variable the lookups distinguish.
BufferDesc ObjectBuffer()
{
    // Described with three rows and four columns, yet the variable using it spans 64 bytes, which
    // is four registers. The binding test expects 4 rows back.
    TypeDesc matrix{SVC_MATRIX_COLUMNS, 3, 3, 4, 0, {}};
    // Two levels of structure: `b` sits at byte 16 of the outer one and holds `c` at its start, so
    // `s.b` and `s.b.c` share an address.
    TypeDesc inner{SVC_STRUCT, 0, 1, 1, 0, {{"c", Float(1), 0}}};
    TypeDesc outer{SVC_STRUCT, 0, 1, 1, 0, {{"a", Float(4), 0}, {"b", inner, 16}}};
    // Byte ranges are World 0-63, Offset 72-79, Colors 80-127, Weights 128-163 and s 176-207. The
    // gaps at 64-71 and 164-175 and the tail up to 256 are used by the address test as places
    // where nothing is found. Moving a variable means reworking that test's registers.
    return BufferDesc{"__Object",
                      256,
                      {{"World", 0, 64, matrix, {}},
                       {"Offset", 72, 8, Float(2), {0x3F800000, 0x40000000}},
                       {"Colors", 80, 48, TypeDesc{SVC_VECTOR, 3, 1, 4, 3, {}}, {}},
                       {"Weights", 128, 36, TypeDesc{SVC_SCALAR, 3, 1, 1, 3, {}}, {}},
                       {"s", 176, 32, outer, {}}}};
}

Bytes ResourceProgram(uint32_t major = 5)
{
    // Each binding lists name, type, return type, dimension, sample count, bind point and bind
    // count. The buffers are deliberately out of step with their registers: buffer 0 is bound at 2
    // and buffer 1 at 0, so a lookup that confused index with register would show up.
    return WithReflection({ResourceChunk(major,
                                         {{"__Object", 0, 0, 0, 0, 2, 1},
                                          {"Tex[2]", 2, 5, 4, 0xFFFFFFFF, 4, 3},
                                          {"Smp", 3, 0, 0, 0, 1, 1},
                                          {"$Globals", 0, 0, 0, 0, 0, 1},
                                          {"Particles", 9, 6, 1, 0, 3, 1}},
                                         {ObjectBuffer(), BufferDesc{"$Globals", 16, {{"Time", 0, 4, Float(1), {}}}},
                                          BufferDesc{"Particles", 32, {{"$Element", 0, 32, Float(4), {}}}}})},
                          major);
}

TEST(ReflectResources, BindingsBuffersAndVariables)
{
    // Both majors must give identical results, so the trace is what tells which one failed.
    for (uint32_t major : {4u, 5u})
    {
        SCOPED_TRACE(major);
        DecodedShader shader(ResourceProgram(major));
        ASSERT_NE(shader.shader, nullptr);
        const ShaderInfo& info = shader->info;
        ASSERT_EQ(info.resourceBindingCount, 5u);
        const ResourceBinding& texture = info.resourceBindings[1];
        EXPECT_STREQ(texture.name, "Tex[2]");
        EXPECT_EQ(texture.type, 2u);
        EXPECT_EQ(texture.returnType, 5u);
        EXPECT_EQ(texture.dimension, 4u);
        EXPECT_EQ(texture.bindPoint, 4u);
        EXPECT_EQ(texture.bindCount, 3u);
        // The binding and its buffer were both written as "__Object". Both come back with one
        // underscore, so the two names still match each other.
        EXPECT_STREQ(info.resourceBindings[0].name, "_Object");

        ASSERT_EQ(info.constantBufferCount, 3u);
        const ConstantBuffer& object = info.constantBuffers[0];
        EXPECT_STREQ(object.name, "_Object");
        EXPECT_EQ(object.totalSize, 256u);
        ASSERT_EQ(object.variableCount, 5u);
        EXPECT_EQ(object.variables[0].type.rows, 4u); // float3x4 reports 4 rows
        EXPECT_EQ(object.variables[0].type.columns, 4u);
        const ShaderVar& offset = object.variables[1];
        EXPECT_EQ(offset.startOffset, 72u);
        ASSERT_EQ(offset.hasDefaultValue, 1u);
        EXPECT_EQ(offset.defaultValue[1], 0x40000000u);
        // Colors was described with an empty default list, unlike Offset, which has two words.
        EXPECT_EQ(object.variables[2].hasDefaultValue, 0u);

        // Full names are built from the path down to the member, and each member points back at
        // its parent's type. `c` has two ancestors, `b` and `s`, hence its parent count of 2.
        const ShaderVarType& s = object.variables[4].type;
        ASSERT_EQ(s.memberCount, 2u);
        EXPECT_STREQ(s.fullName, "s");
        EXPECT_EQ(s.members[1].offset, 16u);
        EXPECT_EQ(s.members[1].parent, &s);
        EXPECT_STREQ(s.members[1].fullName, "s.b");
        ASSERT_EQ(s.members[1].memberCount, 1u);
        EXPECT_STREQ(s.members[1].members[0].fullName, "s.b.c");
        EXPECT_EQ(s.members[1].members[0].parentCount, 2u);

        EXPECT_STREQ(info.constantBuffers[2].variables[0].name, "$Element");
        // The table is indexed by group and register and yields a position in constantBuffers:
        // register 2 gives buffer 0, register 0 gives buffer 1, and the type 9 binding at register
        // 3 gives buffer 2 in the UAV group.
        EXPECT_EQ(info.constantBufferIndex[GROUP_CBUFFER][2], 0u);
        EXPECT_EQ(info.constantBufferIndex[GROUP_CBUFFER][0], 1u);
        EXPECT_EQ(info.constantBufferIndex[GROUP_UAV][3], 2u);
        EXPECT_EQ(info.thisPointerBuffer, nullptr);
    }
}

TEST(ReflectResources, StructuredViewsTakeTheirStrideAndCounterFromTheReflection)
{
    // Two structured views that differ in binding type: 9 at register 3 and 6 at register 4. Only
    // the first has a buffer description.
    const std::vector<Chunk> reflection = {
        ResourceChunk(5, {{"Particles", 9, 6, 1, 0, 3, 1}, {"Plain", 6, 6, 1, 0, 4, 1}},
                      {BufferDesc{"Particles", 32, {{"$Element", 0, 32, Float(4), {}}}}})};
    std::vector<Chunk> chunks = reflection;
    const OperandDesc view = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {3}, 0);
    // The program is assembled here because the shared helper's program has no declarations. The
    // third view uses register 7, which no binding covers.
    chunks.push_back(ProgramChunk(Program(
        COMPUTE_SHADER, 5, 0,
        {Instr(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, {view}, 0, {32}),
         Instr(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, {Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {4}, 0)}, 0, {16}),
         Instr(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, {Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {7}, 0)}, 0, {16}),
         Instr(OPCODE_RET)})));
    DecodedShader shader(Container(chunks));
    ASSERT_NE(shader.shader, nullptr);
    const Declaration* d = shader->phases[MAIN_PHASE].declarations[0];
    EXPECT_EQ(d[0].uavStructureStride, 32u);
    // Binding type 9 brings a counter and type 6 does not.
    EXPECT_EQ(d[0].uavHasCounter, 1u);
    EXPECT_EQ(d[1].uavHasCounter, 0u);
    EXPECT_EQ(d[2].uavStructureStride, 0u); // no binding at register 7
}

TEST(ReflectResources, AProgramWithoutResourcesHasNoBuffers)
{
    DecodedShader shader(WithReflection({}));
    ASSERT_NE(shader.shader, nullptr);
    // Starts as a non-null junk pointer, so the check below passes only if the lookup itself
    // writes null. The pointer is never followed.
    ConstantBuffer* buffer = reinterpret_cast<ConstantBuffer*>(1);
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, 0, &shader->info, &buffer);
    EXPECT_EQ(buffer, nullptr);
    const ResourceBinding* binding = nullptr;
    EXPECT_EQ(GetResourceFromBindingPoint(GROUP_TEXTURE, 0, &shader->info, &binding), 0);
    const ShaderVar* variable = nullptr;
    EXPECT_EQ(GetInterfaceVarFromOffset(0, &shader->info, &variable), 0);
}

TEST(ReflectLookups, BindingPointsAndSignatures)
{
    // Tex covers registers 4 to 6, while Smp sits at 4 in another group. A and B share input
    // register 1. X, Y and Z share output register 2 and can be told apart only by mask and
    // stream; P uses the same register number in the patch constant list.
    DecodedShader shader(WithReflection({ResourceChunk(5, {{"Tex", 2, 5, 4, 0, 4, 3}, {"Smp", 3, 0, 0, 0, 4, 1}}, {}),
                                         SignatureChunk("ISGN", {{"A", 0, 0, 3, 1}, {"B", 0, 0, 3, 1}}),
                                         SignatureChunk("OSG5", {{"X", 0, 0, 3, 2, 0x3, 0, 0},
                                                                 {"Y", 1, 0, 3, 2, 0xC, 0, 0},
                                                                 {"Z", 0, 0, 3, 2, 0xC, 0, 1},
                                                                 {"SV_Position", 0, 1, 3, 3}}),
                                         SignatureChunk("PCSG", {{"P", 0, 0, 3, 2}})}));
    ASSERT_NE(shader.shader, nullptr);
    const ShaderInfo* info = &shader->info;
    const ResourceBinding* binding = nullptr;
    // Bind point 4 plus count 3 makes 6 the last register that matches; 7 is one past the end.
    EXPECT_EQ(GetResourceFromBindingPoint(GROUP_TEXTURE, 6, info, &binding), 1);
    EXPECT_STREQ(binding->name, "Tex");
    EXPECT_EQ(GetResourceFromBindingPoint(GROUP_TEXTURE, 7, info, &binding), 0);
    EXPECT_EQ(GetResourceFromBindingPoint(GROUP_SAMPLER, 4, info, &binding), 1);
    EXPECT_STREQ(binding->name, "Smp");

    const Signature* element = nullptr;
    // Both input elements are on register 1, and the first one listed wins.
    EXPECT_EQ(GetInputSignatureFromRegister(1, info, &element), 1);
    EXPECT_STREQ(element->semanticName, "A");
    EXPECT_EQ(GetInputSignatureFromRegister(0, info, &element), 0);
    const struct
    {
        uint32_t phase, mask, stream;
        // For phase 0, mask 0x4 overlaps Y's 0xC but not X's 0x3, and stream 1 selects Z over Y.
        // Phases 3 and 4 search the patch constant list, so they find P; phase 2 still searches
        // the ordinary outputs.
        const char* found;
    } outputs[] = {{0, 0x4, 0, "Y"}, {0, 0x1, 0, "X"}, {0, 0x4, 1, "Z"},
                   {3, 0x4, 0, "P"}, {4, 0x1, 0, "P"}, {2, 0x1, 0, "X"}};
    for (const auto& o : outputs)
    {
        ASSERT_EQ(GetOutputSignatureFromRegister(o.phase, 2, o.mask, o.stream, info, &element), 1) << o.found;
        EXPECT_STREQ(element->semanticName, o.found);
    }
    EXPECT_EQ(GetOutputSignatureFromRegister(0, 5, 0xF, 0, info, &element), 0);
    // The first argument is the system value and the second the semantic index. SV_Position has
    // value 1 and index 0, so index 1 finds nothing.
    EXPECT_EQ(GetOutputSignatureFromSystemValue(1, 0, info, &element), 1);
    EXPECT_STREQ(element->semanticName, "SV_Position");
    EXPECT_EQ(GetOutputSignatureFromSystemValue(1, 1, info, &element), 0);
    EXPECT_EQ(ResourceTypeToResourceGroup(12), GROUP_CBUFFER);
    EXPECT_EQ(ResourceTypeToResourceGroup(7), GROUP_TEXTURE);
    EXPECT_EQ(ResourceTypeToResourceGroup(11), GROUP_UAV);
}

TEST(ReflectLookups, VariablesAtAnAddress)
{
    DecodedShader shader(ResourceProgram());
    ASSERT_NE(shader.shader, nullptr);
    const ConstantBuffer* object = &shader->info.constantBuffers[0];
    // The byte address is register * 16 + component * 4. Register 7 is byte 112, which is 32 bytes
    // into Colors and so element 2. Register 10 is byte 160, element 2 of Weights; its component 1
    // is byte 164, just past the end. Register 4 component 2 is byte 72, where Offset starts, and
    // the rebase of 8 is that start's distance from the register's own start.
    const struct
    {
        const char* what;
        uint32_t reg, component;
        const char* found; // null: nothing covers the address
        int32_t arrayIndex, rebase;
    } cases[] = {
        {"matrix row", 2, 0, "World", 2, 0},
        {"float2 at byte 8 read through z", 4, 2, "Offset", -1, 8},
        {"float2 register start", 4, 0, nullptr, -1, 0},
        {"vector array element", 7, 0, "Colors", 2, 0},
        {"scalar array last element", 10, 0, "Weights", 2, 0},
        {"past a scalar array's 36 bytes", 10, 1, nullptr, -1, 0},
        {"structure member", 11, 0, "s.a", -1, 0},
        {"members of members are not searched", 12, 0, "s.b", -1, 0},
        {"beyond every variable", 15, 0, nullptr, -1, 0},
    };
    for (const auto& c : cases)
    {
        const ShaderVarType* type = nullptr;
        int32_t arrayIndex = -1, rebase = 0;
        // Only the first swizzle entry carries the component under test; the rest stay 0.
        const uint32_t swizzle[4] = {c.component, 0, 0, 0};
        const int found = GetShaderVarFromOffset(c.reg, swizzle, object, &type, &arrayIndex, &rebase);
        ASSERT_EQ(found, c.found != nullptr) << c.what;
        // The type is read only on a hit, since it starts as null. A miss must leave the array
        // index at -1 and the rebase at 0, which the checks below cover in both cases.
        if (found)
        {
            EXPECT_STREQ(type->fullName, c.found) << c.what;
        }
        EXPECT_EQ(arrayIndex, c.arrayIndex) << c.what;
        EXPECT_EQ(rebase, c.rebase) << c.what;
    }
}

TEST(ReflectInterfaces, ClassTypesInstancesAndTables)
{
    // Both classes are written with id 9, so an id of 1 afterwards can only come from the position
    // in the list. The table's first row holds class types and its second row the table ids: id 7
    // maps to type 1 and id 3 to type 0.
    DecodedShader shader(
        WithReflection({InterfaceChunk({{"Light", 9, 16, 1, 2}, {"Shadow", 9, 0, 0, 0}}, {{"gLight", 1, 2, 3, 4, 5}},
                                       {{{1, 0}, {7, 3}}}),
                        ResourceChunk(5, {}, {BufferDesc{"$ThisPointer", 16, {{"gLight", 4, 4, Float(1), {}}}}})}));
    ASSERT_NE(shader.shader, nullptr);
    const ShaderInfo& info = shader->info;
    ASSERT_EQ(info.classTypeCount, 2u);
    EXPECT_STREQ(info.classTypes[1].name, "Shadow");
    EXPECT_EQ(info.classTypes[1].id, 1u); // replaced by the index
    EXPECT_EQ(info.classTypes[0].constantBufferStride, 16u);
    EXPECT_EQ(info.classTypes[0].sampler, 2u);
    ASSERT_EQ(info.classInstanceCount, 1u);
    EXPECT_STREQ(info.classInstances[0].name, "gLight");
    EXPECT_EQ(info.classInstances[0].typeId, 1u);
    EXPECT_EQ(info.classInstances[0].sampler, 5u);
    EXPECT_EQ(info.tableToClassType[7], 1u);
    EXPECT_EQ(info.tableToClassType[3], 0u);
    ASSERT_NE(info.thisPointerBuffer, nullptr);
    const ShaderVar* variable = nullptr;
    // gLight occupies bytes 4 to 7 of the $ThisPointer buffer, so offset 6 falls inside it and
    // offset 8 is the first byte beyond.
    EXPECT_EQ(GetInterfaceVarFromOffset(6, &info, &variable), 1);
    EXPECT_STREQ(variable->name, "gLight");
    EXPECT_EQ(GetInterfaceVarFromOffset(8, &info, &variable), 0);
}

// Overwrites four bytes at a byte offset, not a word index. The caller must make sure those four
// bytes exist.
void SetWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(ReflectRefusal, ChunksThatClaimMoreThanTheyHoldRefuseTheProgram)
{
    const Chunk good = ResourceChunk(5, {{"Tex", 2, 5, 4, 0, 0, 1}}, {ObjectBuffer()});
    // Offsets inside the chunk: header words, then the binding at 28 (its
    // name offset first), then the buffer records at 60.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"buffer count", [](Bytes& b) { SetWord(b, 0, 0x10000000); }},
        {"buffer offset", [](Bytes& b) { SetWord(b, 4, 0xFFFFFFF0); }},
        {"binding count", [](Bytes& b) { SetWord(b, 8, 1000); }},
        {"binding name offset", [](Bytes& b) { SetWord(b, 28, 0xFFFFFF00); }},
        {"name without its end",
         [](Bytes& b)
         {
             // Reads where the name begins, then fills everything from there to the end of the
             // chunk, so no terminating zero is left to stop at.
             uint32_t at;
             std::memcpy(&at, b.data() + 28, 4);
             std::memset(b.data() + at, 'x', b.size() - at);
         }},
        {"variable count", [](Bytes& b) { SetWord(b, 60 + 4, 5000); }},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh copy, so a refusal comes from that one change alone.
        Chunk changed = good;
        c.change(changed.data);
        const Bytes bytes = WithReflection({changed});
        EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr) << c.what;
    }
    // The control case: the same chunk without a change must decode, otherwise the refusals above
    // would prove nothing.
    const Bytes unchanged = WithReflection({good});
    DecodedShader shader(unchanged);
    EXPECT_NE(shader.shader, nullptr);

    for (const char* tag : {"ISGN", "OSG5", "ISG1", "PCSG"})
    {
        Chunk signature = SignatureChunk(tag, {{"A", 0, 0, 3, 0}});
        // The first word is the element count. It now claims two elements while the chunk still
        // holds one.
        SetWord(signature.data, 0, 2);
        const Bytes bytes = WithReflection({signature});
        EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr) << tag;
    }
}

TEST(ReflectRefusal, TypesThatNestWithoutEndAreRefused)
{
    // A structure whose member's type is the structure itself.
    ChunkWriter w;
    // The chunk is written word by word because TypeDesc holds its members by value and so cannot
    // describe a type that contains itself. U32 returns the position of the word it wrote, which
    // lets offsets be patched once their target is known.
    w.U32(1);
    const uint32_t buffersAt = w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Patch(buffersAt, w.Here());
    w.Name("Loop");
    w.U32(1);
    const uint32_t variablesAt = w.U32(0);
    w.U32(16);
    w.U32(0);
    w.U32(0);
    w.Patch(variablesAt, w.Here());
    w.Name("v");
    w.U32(0);
    w.U32(16);
    w.U32(0);
    const uint32_t typeSlot = w.U32(0);
    w.U32(0);
    const uint32_t typeAt = w.Here();
    w.Patch(typeSlot, typeAt);
    for (uint16_t v : {uint16_t(SVC_STRUCT), uint16_t(0), uint16_t(1), uint16_t(1), uint16_t(0), uint16_t(1)})
        w.U16(v);
    // Six 16-bit values take 12 bytes and this word takes 4, so the member record begins at typeAt
    // + 16, directly after it.
    w.U32(typeAt + 16);
    w.Name("self");
    // Closes the loop: the member's type offset leads back to the structure that owns it. A reader
    // that follows types without a limit would never finish.
    w.U32(typeAt);
    w.U32(0);
    const Bytes bytes = WithReflection({Chunk{"RDEF", w.Finish()}}, 4);
    EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr);
}

TEST(ReflectRefusal, AMatchingBindingBeyondTheIndexTableIsRefused)
{
    // The buffer has the same name as the binding, so loading it has to enter register 300 in the
    // buffer index table, which does not reach that far.
    const Bytes bytes = WithReflection(
        {ResourceChunk(5, {{"Far", 0, 0, 0, 0, 300, 1}}, {BufferDesc{"Far", 16, {{"x", 0, 4, Float(1), {}}}}})});
    EXPECT_EQ(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr);
}

TEST(ReflectD3D9, ConstantTableBecomesGlobalsAndSamplerBindings)
{
    // After the name come register set, first register, register count, class, type, rows,
    // columns, elements and member count. The two entries in set 3 become resource bindings and
    // the other four become variables, in table order.
    const Bytes table = ConstantTable({{"$gColor", 2, 3, 2, SVC_VECTOR, 3, 1, 4, 1, 0},
                                       {"gCount", 1, 0, 1, SVC_SCALAR, 2, 1, 1, 1, 0},
                                       {"gDiffuse", 3, 1, 1, 4, 12, 1, 1, 1, 0},
                                       {"gCube", 3, 2, 1, 4, 14, 1, 1, 1, 0},
                                       {"gFlag", 0, 5, 1, 9, 1, 1, 1, 1, 0},
                                       {"gLight", 2, 8, 2, SVC_STRUCT, 0, 1, 8, 1, 2}});
    // The loader is called directly, without a container, so the test supplies a zeroed ShaderInfo
    // and sets the major version itself.
    ShaderInfo info{};
    info.majorVersion = 3;
    ConstantBuffer* globals = LoadD3D9ConstantTable(table.data(), static_cast<uint32_t>(table.size()), &info);
    ASSERT_NE(globals, nullptr);
    EXPECT_STREQ(globals->name, "$Globals");
    ASSERT_EQ(info.constantBufferCount, 1u);
    ASSERT_EQ(info.resourceBindingCount, 2u);
    EXPECT_STREQ(info.resourceBindings[0].name, "gDiffuse");
    EXPECT_EQ(info.resourceBindings[0].dimension, 4u);
    EXPECT_EQ(info.resourceBindings[0].bindPoint, 1u);
    EXPECT_EQ(info.resourceBindings[0].type, 2u);
    EXPECT_EQ(info.resourceBindings[0].sampleCount, 1u);
    EXPECT_EQ(info.resourceBindings[1].dimension, 9u);
    ASSERT_EQ(globals->variableCount, 4u);
    EXPECT_STREQ(globals->variables[0].name, "_gColor");
    // Registers are 16 bytes: first register 3 gives offset 48, and two registers give size 32.
    EXPECT_EQ(globals->variables[0].startOffset, 48u);
    EXPECT_EQ(globals->variables[0].size, 32u);
    EXPECT_EQ(globals->variables[0].type.varType, 3u);
    EXPECT_EQ(globals->variables[1].type.varType, 2u);
    EXPECT_EQ(globals->variables[2].type.varType, 1u);
    EXPECT_EQ(globals->variables[2].type.varClass, 0u); // class 9 is not kept
    // The end of the furthest variable: gLight starts at register 8 and takes two, so (8 + 2) * 16
    // = 160.
    EXPECT_EQ(globals->totalSize, 160u);

    // A structure constant has a member count but no members to search.
    const ShaderVarType* type = nullptr;
    int32_t arrayIndex = -1, rebase = 0;
    const uint32_t swizzle[4] = {};
    EXPECT_EQ(GetShaderVarFromOffset(8, swizzle, globals, &type, &arrayIndex, &rebase), 0);
    ConstantBuffer* first = nullptr;
    // Nothing was bound at register 7, yet the lookup still returns the one globals buffer.
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, 7, &info, &first);
    EXPECT_EQ(first, globals);
    // A second table would need a second "$Globals" buffer; it is refused.
    EXPECT_EQ(LoadD3D9ConstantTable(table.data(), static_cast<uint32_t>(table.size()), &info), nullptr);
    EXPECT_EQ(info.constantBufferCount, 1u);
    // Releases what the loader attached to `info`; `globals` must not be used after this.
    FreeShaderInfo(&info);
    EXPECT_EQ(info.constantBufferCount, 0u);
}

TEST(ReflectD3D9, TablesThatDoNotFitAreRefused)
{
    Bytes table = ConstantTable({{"gColor", 2, 0, 1}});
    ShaderInfo info{};
    // Thirty bytes cut the table off before its contents are complete.
    Bytes shortened(table.begin(), table.begin() + 30);
    EXPECT_EQ(LoadD3D9ConstantTable(shortened.data(), static_cast<uint32_t>(shortened.size()), &info), nullptr);
    // The word at byte 12 is the number of constants; it now claims 100 where the table has one.
    SetWord(table, 12, 100);
    EXPECT_EQ(LoadD3D9ConstantTable(table.data(), static_cast<uint32_t>(table.size()), &info), nullptr);
    // A refused table leaves `info` as it was, with no buffer attached, so there is nothing to
    // free here.
    EXPECT_EQ(info.constantBufferCount, 0u);
    EXPECT_EQ(info.constantBuffers, nullptr);
}
} // namespace
