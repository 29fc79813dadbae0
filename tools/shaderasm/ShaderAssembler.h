#pragma once
// Builds compiled shader containers for tests and tools from compact
// descriptions: operands, declarations and instructions as tokens, programs
// with their version header, and the signature, resource-definition,
// interface and program chunks of a container.

#include "external/HLSLCrossCompiler/src/internal/decode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shaderasm
{
using Tokens = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

struct OperandDesc;

struct IndexDesc
{
    uint32_t representation = OPERAND_INDEX_IMMEDIATE32;
    uint32_t value = 0;
    std::shared_ptr<OperandDesc> relative;
};

// One operand; the fluent setters return a changed copy.
struct OperandDesc
{
    uint32_t type = OPERAND_TYPE_TEMP;
    int components = 4; // 0, 1 or 4
    uint32_t mode = OPERAND_4_COMPONENT_MASK_MODE;
    uint32_t selection = 0xF; // the mask, the swizzle field or the selected component
    std::vector<IndexDesc> indices;
    uint32_t modifier = 0;
    uint32_t minPrecision = 0;
    std::vector<uint32_t> immediates;

    OperandDesc Mask(uint32_t mask) const;
    OperandDesc Swizzle(int x, int y, int z, int w) const;
    OperandDesc Select(int component) const;
    OperandDesc Modifier(uint32_t value) const;
    OperandDesc Precision(uint32_t value) const;
    OperandDesc Components(int count) const;
    // Index i becomes relative to the given operand, keeping (plus) or
    // dropping its immediate part.
    OperandDesc Relative(size_t i, const OperandDesc& relative, bool keepImmediate) const;

    void Encode(Tokens& out) const;
};

OperandDesc Reg(uint32_t type, std::vector<uint32_t> indices, int components = 4);
OperandDesc Temp(uint32_t r);
OperandDesc Input(uint32_t r);
OperandDesc Output(uint32_t r);
OperandDesc Imm32(std::vector<uint32_t> values);
OperandDesc ImmFloat(std::vector<float> values);
OperandDesc Imm64(std::vector<double> values);
OperandDesc ConstantBufferOperand(uint32_t slot, uint32_t reg);

// An opcode token with its controls (bits 11-23), extended opcode tokens, the
// operands and raw tokens before and after them; the length is filled in.
Tokens Instr(uint32_t opcode, const std::vector<OperandDesc>& operands = {}, uint32_t controls = 0,
             const Tokens& after = {}, const Tokens& extended = {}, const Tokens& before = {});
// An immediate constant buffer block.
Tokens ImmediateConstantBuffer(const std::vector<uint32_t>& values);

Tokens Program(uint32_t shaderType, uint32_t major, uint32_t minor, const std::vector<Tokens>& parts);

struct Chunk
{
    std::string tag;
    Bytes data;
};

Bytes Container(const std::vector<Chunk>& chunks);
Chunk ProgramChunk(const Tokens& program, const char* tag = "SHEX");

struct SignatureElement
{
    std::string name;
    uint32_t semanticIndex = 0;
    uint32_t systemValue = 0;
    uint32_t componentType = 3;
    uint32_t reg = 0;
    uint8_t mask = 0xF;
    uint8_t readWriteMask = 0xF;
    uint32_t stream = 0;
    uint32_t minPrecision = 0;
};
// Element layout by tag: 24 bytes (ISGN, OSGN, PCSG), 28 (OSG5), 32 (ISG1, OSG1).
Chunk SignatureChunk(const char* tag, const std::vector<SignatureElement>& elements);

struct MemberDesc;
struct TypeDesc
{
    uint16_t varClass = 1, varType = 3, rows = 1, columns = 4, elements = 0;
    std::vector<MemberDesc> members;
};
struct MemberDesc
{
    std::string name;
    TypeDesc type;
    uint32_t offset = 0;
};
struct VariableDesc
{
    std::string name;
    uint32_t start = 0, size = 16;
    TypeDesc type;
    std::vector<uint32_t> defaultValue;
};
struct BufferDesc
{
    std::string name;
    uint32_t size = 0;
    std::vector<VariableDesc> variables;
};
struct BindingDesc
{
    std::string name;
    uint32_t type = 0, returnType = 0, dimension = 0, sampleCount = 0, bindPoint = 0, bindCount = 1, flags = 0;
};
// Variables take 40 bytes from shader model 5 on, 24 before.
Chunk ResourceChunk(uint32_t major, const std::vector<BindingDesc>& bindings, const std::vector<BufferDesc>& buffers);

struct ClassTypeDesc
{
    std::string name;
    uint16_t id = 0, stride = 0, texture = 0, sampler = 0;
};
struct ClassInstanceDesc
{
    std::string name;
    uint16_t typeId = 0, buffer = 0, bufferOffset = 0, texture = 0, sampler = 0;
};
struct InterfaceSlotDesc
{
    std::vector<uint16_t> typeIds;
    std::vector<uint32_t> tables;
};
Chunk InterfaceChunk(const std::vector<ClassTypeDesc>& types, const std::vector<ClassInstanceDesc>& instances,
                     const std::vector<InterfaceSlotDesc>& slots);

struct D3D9ConstantDesc
{
    std::string name;
    uint16_t registerSet = 2, registerIndex = 0, registerCount = 1;
    uint16_t varClass = 1, varType = 3, rows = 1, columns = 4, elements = 1, members = 0;
};
// A DX9 constant table as it follows its "CTAB" tag.
Bytes ConstantTable(const std::vector<D3D9ConstantDesc>& constants);

// DX9 programs: register tokens of a register type and number, with a write
// mask (destinations) or a swizzle and source modifier (sources); instruction
// tokens with their length and controls; a program with its version token,
// an optional constant-table comment and the end token.
uint32_t Dx9Register(uint32_t type, uint32_t reg);
uint32_t Dx9Dst(uint32_t type, uint32_t reg, uint32_t mask = 0xF);
uint32_t Dx9Src(uint32_t type, uint32_t reg, uint32_t swizzle = 0xE4, uint32_t modifier = 0);
Tokens Dx9Op(uint32_t opcode, const Tokens& operands = {}, uint32_t controls = 0);
Tokens Dx9ConstantTableComment(const Bytes& table);
Bytes Dx9Program(bool vertex, uint32_t major, const std::vector<Tokens>& parts, bool end = true);

// Little-endian writer with names and offsets patched in at the end.
class ChunkWriter
{
public:
    uint32_t Here() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t U32(uint32_t value);
    uint32_t U16(uint16_t value);
    void Patch(uint32_t at, uint32_t value);
    // Writes a placeholder whose value becomes the offset of text.
    void Name(const std::string& text);
    // The same as two 16-bit halves, the high half first.
    void NameHalves(const std::string& text);
    Bytes Finish();

private:
    struct PendingName
    {
        uint32_t at;
        std::string text;
        bool halves;
    };
    Bytes bytes_;
    std::vector<PendingName> names_;
};

// A decoded Shader released at the end of scope.
struct DecodedShader
{
    explicit DecodedShader(const Bytes& bytes)
        : shader(DecodeDXBC(bytes.data(), static_cast<uint32_t>(bytes.size())))
    {
    }
    ~DecodedShader() { FreeShader(shader); }
    DecodedShader(const DecodedShader&) = delete;
    DecodedShader& operator=(const DecodedShader&) = delete;
    Shader* operator->() const { return shader; }
    Shader* shader;
};

// The decoded operand of the given tokens, released at the end of scope.
struct DecodedOperand
{
    explicit DecodedOperand(const OperandDesc& desc);
    ~DecodedOperand() { FreeOperandIndices(&operand); }
    DecodedOperand(const DecodedOperand&) = delete;
    DecodedOperand& operator=(const DecodedOperand&) = delete;
    Operand operand{};
    uint32_t used = 0;
};
} // namespace shaderasm
