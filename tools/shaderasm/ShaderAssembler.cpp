/*
 * Builds shader bytecode in memory in two forms: token programs packed into a DXBC container, and
 * Direct3D 9 token streams. For the first, Encode turns each OperandDesc into tokens, Instr puts
 * the opcode word in front, Program joins the instructions, and ProgramChunk makes bytes of them
 * for Container. Metadata chunks go through ChunkWriter, which writes zero where an offset is not
 * known yet and patches it later; strings are placed only by Finish, so that call comes last. The
 * Dx9 functions pack their words directly, and Dx9ConstantTableComment wraps the bytes made by
 * ConstantTable.
 */
#include "tools/shaderasm/ShaderAssembler.h"

#include <cstring>

namespace shaderasm
{
// Like the other modifiers below, this changes a copy, so calls can be chained and a shared base
// operand stays as it was. Mask, Swizzle and Select write the same two fields, so the last one
// called wins.
OperandDesc OperandDesc::Mask(uint32_t mask) const
{
    OperandDesc copy = *this;
    copy.mode = OPERAND_4_COMPONENT_MASK_MODE;
    copy.selection = mask;
    return copy;
}

// Packs two bits per component, x lowest: Swizzle(0, 1, 2, 3) gives 0 + 4 + 32 + 192 = 0xE4.
// Arguments must be 0 to 3, or they run into the neighbouring component's bits.
OperandDesc OperandDesc::Swizzle(int x, int y, int z, int w) const
{
    OperandDesc copy = *this;
    copy.mode = OPERAND_4_COMPONENT_SWIZZLE_MODE;
    copy.selection = static_cast<uint32_t>(x | (y << 2) | (z << 4) | (w << 6));
    return copy;
}

OperandDesc OperandDesc::Select(int component) const
{
    OperandDesc copy = *this;
    copy.mode = OPERAND_4_COMPONENT_SELECT_1_MODE;
    copy.selection = static_cast<uint32_t>(component);
    return copy;
}

OperandDesc OperandDesc::Modifier(uint32_t value) const
{
    OperandDesc copy = *this;
    copy.modifier = value;
    return copy;
}

OperandDesc OperandDesc::Precision(uint32_t value) const
{
    OperandDesc copy = *this;
    copy.minPrecision = value;
    return copy;
}

OperandDesc OperandDesc::Components(int count) const
{
    OperandDesc copy = *this;
    copy.components = count;
    return copy;
}

// Index i must already exist, for instance from Reg. Without keepImmediate the index's number
// stays in the descriptor, but Encode no longer emits it.
OperandDesc OperandDesc::Relative(size_t i, const OperandDesc& relative, bool keepImmediate) const
{
    OperandDesc copy = *this;
    copy.indices[i].representation = keepImmediate ? OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE : OPERAND_INDEX_RELATIVE;
    // The nested operand is copied to the heap, so the caller's one may go away; later copies of
    // this descriptor share it.
    copy.indices[i].relative = std::make_shared<OperandDesc>(relative);
    return copy;
}

// Appends the operand in its fixed order: operand token, optional modifier token, immediate
// values, then each index with its own nested operand. Nothing already in the output is touched,
// so operands can be encoded one after another into the same list.
void OperandDesc::Encode(Tokens& out) const
{
    uint32_t token = components == 4 ? OPERAND_4_COMPONENT : components == 1 ? OPERAND_1_COMPONENT : 0;
    // Mode and selection are stored for four-component operands only; on others a mask or swizzle
    // has no effect.
    if (components == 4)
        token |= mode << 2 | (selection & 0xFF) << 4;
    token |= (type & 0xFF) << 12;
    token |= static_cast<uint32_t>(indices.size()) << 20;
    // Each representation takes three bits from bit 22 up, so three indices end at bit 30. A
    // fourth would land on bit 31, the extended flag, and would also overflow the two-bit count at
    // bit 20.
    for (size_t i = 0; i < indices.size(); i++)
        token |= indices[i].representation << (22 + 3 * i);
    const bool extended = modifier != 0 || minPrecision != 0;
    if (extended)
        token |= 0x80000000u;
    out.push_back(token);
    if (extended)
        out.push_back(EXTENDED_OPERAND_MODIFIER | modifier << 6 | minPrecision << 14);
    out.insert(out.end(), immediates.begin(), immediates.end());
    for (const IndexDesc& index : indices)
    {
        // A purely relative index has no number of its own; the other representations emit it
        // ahead of the nested operand.
        if (index.representation != OPERAND_INDEX_RELATIVE)
            out.push_back(index.value);
        // The register that supplies the offset is a full operand, so it is encoded recursively,
        // directly behind the index it belongs to.
        if (index.relative)
            index.relative->Encode(out);
    }
}

OperandDesc Reg(uint32_t type, std::vector<uint32_t> indices, int components)
{
    OperandDesc desc;
    desc.type = type;
    desc.components = components;
    for (uint32_t value : indices)
        desc.indices.push_back(IndexDesc{OPERAND_INDEX_IMMEDIATE32, value, nullptr});
    return desc;
}

OperandDesc Temp(uint32_t r) { return Reg(OPERAND_TYPE_TEMP, {r}); }
OperandDesc Input(uint32_t r) { return Reg(OPERAND_TYPE_INPUT, {r}); }
OperandDesc Output(uint32_t r) { return Reg(OPERAND_TYPE_OUTPUT, {r}); }

OperandDesc Imm32(std::vector<uint32_t> values)
{
    // A single value stays a one-component operand; two or more become exactly four, so {5, 6} is
    // stored as 5, 6, 0, 0 and a fifth value would be dropped.
    if (values.size() > 1)
        values.resize(4);
    OperandDesc desc = Reg(OPERAND_TYPE_IMMEDIATE32, {}, values.size() == 1 ? 1 : 4).Mask(0);
    desc.immediates = std::move(values);
    return desc;
}

OperandDesc ImmFloat(std::vector<float> values)
{
    std::vector<uint32_t> bits;
    for (float value : values)
    {
        uint32_t word;
        // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
        std::memcpy(&word, &value, 4);
        bits.push_back(word);
    }
    return Imm32(bits);
}

OperandDesc Imm64(std::vector<double> values)
{
    if (values.size() > 1)
        values.resize(4);
    OperandDesc desc = Reg(OPERAND_TYPE_IMMEDIATE64, {}, values.size() == 1 ? 1 : 4).Mask(0);
    for (double value : values)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        // Each double takes two words, low half first: 1.0 gives 0, then 0x3FF00000.
        desc.immediates.push_back(static_cast<uint32_t>(bits));
        desc.immediates.push_back(static_cast<uint32_t>(bits >> 32));
    }
    return desc;
}

OperandDesc ConstantBufferOperand(uint32_t slot, uint32_t reg)
{
    return Reg(OPERAND_TYPE_CONSTANT_BUFFER, {slot, reg});
}

// The opcode word is reserved first and filled in last, because it holds the length of the whole
// instruction, itself included. With two operands of two tokens each and nothing else, that length
// is 5. It has seven bits below the extended flag, so an instruction must stay under 128 tokens.
Tokens Instr(uint32_t opcode, const std::vector<OperandDesc>& operands, uint32_t controls, const Tokens& after,
             const Tokens& extended, const Tokens& before)
{
    Tokens out{0};
    // Bit 31 says that another extended token follows, so it is set on all but the last.
    for (size_t i = 0; i < extended.size(); i++)
        out.push_back(extended[i] | (i + 1 < extended.size() ? 0x80000000u : 0));
    out.insert(out.end(), before.begin(), before.end());
    for (const OperandDesc& operand : operands)
        operand.Encode(out);
    out.insert(out.end(), after.begin(), after.end());
    out[0] = opcode | (controls & 0x1FFF) << 11 | static_cast<uint32_t>(out.size()) << 24 |
             (extended.empty() ? 0 : 0x80000000u);
    return out;
}

// The length has a word of its own here and counts both leading words: four values give 6. This
// block is therefore not bound by the 127-token limit of Instr.
Tokens ImmediateConstantBuffer(const std::vector<uint32_t>& values)
{
    Tokens out{OPCODE_CUSTOMDATA | (3u << 11), static_cast<uint32_t>(values.size() + 2)};
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

Tokens Program(uint32_t shaderType, uint32_t major, uint32_t minor, const std::vector<Tokens>& parts)
{
    Tokens out{shaderType << 16 | major << 4 | minor, 0};
    for (const Tokens& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    // The total counts the version and length words too, so it can only be set once the parts are
    // in.
    out[1] = static_cast<uint32_t>(out.size());
    return out;
}

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
static void PutU32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes that must already exist; it never grows the buffer.
static void SetU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The first character goes into the low byte, so PutU32 writes the tag in reading order. The tag
// needs at least four characters.
static uint32_t FourCC(const std::string& tag)
{
    return static_cast<uint32_t>(tag[0]) | static_cast<uint32_t>(tag[1]) << 8 | static_cast<uint32_t>(tag[2]) << 16 |
           static_cast<uint32_t>(tag[3]) << 24;
}

// The header takes 32 bytes and is followed by one offset per chunk, so with two chunks the table
// fills bytes 32 to 39 and the first chunk starts at 40. The checksum words stay zero.
Bytes Container(const std::vector<Chunk>& chunks)
{
    Bytes bytes;
    PutU32(bytes, FourCC("DXBC"));
    for (int i = 0; i < 4; i++)
        PutU32(bytes, 0); // checksum
    PutU32(bytes, 1);     // version
    PutU32(bytes, 0);     // total size
    PutU32(bytes, static_cast<uint32_t>(chunks.size()));
    const size_t table = bytes.size();
    for (size_t i = 0; i < chunks.size(); i++)
        PutU32(bytes, 0);
    for (size_t i = 0; i < chunks.size(); i++)
    {
        // Padding goes in before the offset is recorded, so each chunk starts on a word boundary
        // while its stored size counts its own data only.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        SetU32(bytes, table + 4 * i, static_cast<uint32_t>(bytes.size()));
        PutU32(bytes, FourCC(chunks[i].tag));
        PutU32(bytes, static_cast<uint32_t>(chunks[i].data.size()));
        bytes.insert(bytes.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    // Byte 24 is the total size field, after the tag (4), the checksum (16) and the version (4).
    SetU32(bytes, 24, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

Chunk ProgramChunk(const Tokens& program, const char* tag)
{
    Bytes data;
    for (uint32_t token : program)
        PutU32(data, token);
    return Chunk{tag, data};
}

// Returns where the value was written, which lets a caller write 0 now and pass the position to
// Patch later.
uint32_t ChunkWriter::U32(uint32_t value)
{
    const uint32_t at = Here();
    PutU32(bytes_, value);
    return at;
}

uint32_t ChunkWriter::U16(uint16_t value)
{
    const uint32_t at = Here();
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    return at;
}

void ChunkWriter::Patch(uint32_t at, uint32_t value) { SetU32(bytes_, at, value); }

// Only the offset slot is written now; the text waits for Finish. Records thus keep a fixed size
// and follow each other without strings between them.
void ChunkWriter::Name(const std::string& text) { names_.push_back({U32(0), text, false}); }

// Reserves the offset as two 16-bit halves, which Finish fills high half first.
void ChunkWriter::NameHalves(const std::string& text)
{
    const uint32_t at = U16(0);
    U16(0);
    names_.push_back({at, text, true});
}

// Appends the waiting strings, zero-terminated, and points their slots at them. Offsets count from
// the start of the chunk data, and equal names are stored once per use.
Bytes ChunkWriter::Finish()
{
    for (const PendingName& name : names_)
    {
        const uint32_t offset = Here();
        bytes_.insert(bytes_.end(), name.text.begin(), name.text.end());
        bytes_.push_back(0);
        if (name.halves)
        {
            // High half first, each half low byte first: offset 0x00012345 is stored as 01 00 45
            // 23.
            bytes_[name.at] = static_cast<uint8_t>(offset >> 16);
            bytes_[name.at + 1] = static_cast<uint8_t>(offset >> 24);
            bytes_[name.at + 2] = static_cast<uint8_t>(offset);
            bytes_[name.at + 3] = static_cast<uint8_t>(offset >> 8);
        }
        else
            Patch(name.at, offset);
    }
    names_.clear();
    while (bytes_.size() % 4 != 0)
        bytes_.push_back(0);
    return bytes_;
}

// The tag decides the element size: 24 bytes, plus 4 with a stream, plus 4 with a precision. Two
// "OSG5" elements therefore take 56 bytes after the 8-byte header, and the names start at 64.
Chunk SignatureChunk(const char* tag, const std::vector<SignatureElement>& elements)
{
    const std::string name = tag;
    const bool streams = name == "OSG5" || name == "ISG1" || name == "OSG1";
    const bool precision = name == "ISG1" || name == "OSG1";
    ChunkWriter w;
    w.U32(static_cast<uint32_t>(elements.size()));
    w.U32(8);
    for (const SignatureElement& e : elements)
    {
        if (streams)
            w.U32(e.stream);
        w.Name(e.name);
        w.U32(e.semanticIndex);
        w.U32(e.systemValue);
        w.U32(e.componentType);
        w.U32(e.reg);
        // The mask is the low byte and the read/write mask the next: 0x0F and 0x03 give 0x030F.
        w.U32(static_cast<uint32_t>(e.mask) | static_cast<uint32_t>(e.readWriteMask) << 8);
        if (precision)
            w.U32(e.minPrecision);
    }
    return Chunk{tag, w.Finish()};
}

// Writes a type and, recursively, its members' types, and returns its offset for the caller to
// patch in. A structure at 100 with two members has its member array at 116, straight after the
// 16-byte header, and the first member's type at 140.
static uint32_t WriteType(ChunkWriter& w, const TypeDesc& type)
{
    const uint32_t at = w.U16(type.varClass);
    w.U16(type.varType);
    w.U16(type.rows);
    w.U16(type.columns);
    w.U16(type.elements);
    w.U16(static_cast<uint16_t>(type.members.size()));
    const uint32_t membersAt = w.U32(0);
    if (type.members.empty())
        return at;
    w.Patch(membersAt, w.Here());
    std::vector<uint32_t> typeSlots;
    for (const MemberDesc& member : type.members)
    {
        w.Name(member.name);
        typeSlots.push_back(w.U32(0));
        w.U32(member.offset);
    }
    // Nested types go in only after the whole member array, since writing one earlier would split
    // the array.
    for (size_t i = 0; i < type.members.size(); i++)
        w.Patch(typeSlots[i], WriteType(w, type.members[i].type));
    return at;
}

// Lays out the header, all bindings, all buffer records, then for each buffer its variables
// followed by their types and default values. The header is 28 bytes and a binding 32, so with one
// binding the buffers start at 60. Each offset is patched when the writer reaches its target.
Chunk ResourceChunk(uint32_t major, const std::vector<BindingDesc>& bindings, const std::vector<BufferDesc>& buffers)
{
    ChunkWriter w;
    w.U32(static_cast<uint32_t>(buffers.size()));
    const uint32_t buffersAt = w.U32(0);
    w.U32(static_cast<uint32_t>(bindings.size()));
    const uint32_t bindingsAt = w.U32(0);
    w.U32(major << 4 | 0xFFFE0000u); // target
    w.U32(0);                        // flags
    w.Name("test assembler");
    w.Patch(bindingsAt, w.Here());
    for (const BindingDesc& b : bindings)
    {
        w.Name(b.name);
        for (uint32_t v : {b.type, b.returnType, b.dimension, b.sampleCount, b.bindPoint, b.bindCount, b.flags})
            w.U32(v);
    }
    w.Patch(buffersAt, w.Here());
    std::vector<uint32_t> variableSlots;
    for (const BufferDesc& b : buffers)
    {
        w.Name(b.name);
        w.U32(static_cast<uint32_t>(b.variables.size()));
        variableSlots.push_back(w.U32(0));
        w.U32(b.size);
        w.U32(0); // flags
        w.U32(0); // type
    }
    for (size_t i = 0; i < buffers.size(); i++)
    {
        w.Patch(variableSlots[i], w.Here());
        std::vector<std::pair<uint32_t, uint32_t>> slots; // type and default-value offsets
        for (const VariableDesc& v : buffers[i].variables)
        {
            w.Name(v.name);
            w.U32(v.start);
            w.U32(v.size);
            w.U32(2); // flags: used
            const uint32_t typeAt = w.U32(0);
            const uint32_t defaultAt = w.U32(0);
            slots.push_back({typeAt, defaultAt});
            // Major version 5 and up makes a variable record four words longer, 40 bytes instead
            // of 24.
            if (major >= 5)
                for (uint32_t extra : {0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0u})
                    w.U32(extra);
        }
        for (size_t v = 0; v < buffers[i].variables.size(); v++)
        {
            const VariableDesc& variable = buffers[i].variables[v];
            w.Patch(slots[v].first, WriteType(w, variable.type));
            // Without a default value the offset stays 0.
            if (!variable.defaultValue.empty())
            {
                w.Patch(slots[v].second, w.Here());
                for (uint32_t word : variable.defaultValue)
                    w.U32(word);
            }
        }
    }
    return Chunk{"RDEF", w.Finish()};
}

// Types are written before instances, although the header holds the instance offset first; the
// patched offsets make the order free.
Chunk InterfaceChunk(const std::vector<ClassTypeDesc>& types, const std::vector<ClassInstanceDesc>& instances,
                     const std::vector<InterfaceSlotDesc>& slots)
{
    ChunkWriter w;
    w.U32(static_cast<uint32_t>(instances.size()));
    w.U32(static_cast<uint32_t>(types.size()));
    w.U32(static_cast<uint32_t>(slots.size()));
    w.U32(0);
    const uint32_t instancesAt = w.U32(0);
    const uint32_t typesAt = w.U32(0);
    const uint32_t slotsAt = w.U32(0);
    w.Patch(typesAt, w.Here());
    for (const ClassTypeDesc& t : types)
    {
        w.Name(t.name);
        for (uint16_t v : {t.id, t.stride, t.texture, t.sampler})
            w.U16(v);
    }
    w.Patch(instancesAt, w.Here());
    for (const ClassInstanceDesc& c : instances)
    {
        w.NameHalves(c.name);
        for (uint16_t v : {c.typeId, c.buffer, c.bufferOffset, c.texture, c.sampler})
            w.U16(v);
    }
    // An instance takes 14 bytes, so an odd number of them ends between word boundaries. Two-byte
    // steps suffice because everything written so far has an even size and the strings are still
    // waiting.
    while (w.Here() % 4 != 0)
        w.U16(0);
    w.Patch(slotsAt, w.Here());
    std::vector<std::pair<uint32_t, uint32_t>> slotArrays;
    for (const InterfaceSlotDesc& s : slots)
    {
        w.U32(1);
        w.U32(static_cast<uint32_t>(s.tables.size()));
        // A braced list is evaluated left to right, so the first offset slot is surely the earlier
        // one; plain function arguments would not promise that.
        slotArrays.push_back({w.U32(0), w.U32(0)});
    }
    for (size_t i = 0; i < slots.size(); i++)
    {
        // The record stores one count, that of the tables, so typeIds needs the same number of
        // entries. Three ids take 6 bytes and get one padding value before the tables.
        w.Patch(slotArrays[i].first, w.Here());
        for (uint16_t id : slots[i].typeIds)
            w.U16(id);
        while (w.Here() % 4 != 0)
            w.U16(0);
        w.Patch(slotArrays[i].second, w.Here());
        for (uint32_t table : slots[i].tables)
            w.U32(table);
    }
    return Chunk{"IFCE", w.Finish()};
}

// Returns bare table bytes, not a chunk. The header is seven words, 28 bytes, and a record 20, so
// two constants put their types at 68 and 84.
Bytes ConstantTable(const std::vector<D3D9ConstantDesc>& constants)
{
    ChunkWriter w;
    w.U32(28);
    w.Name("test assembler");
    w.U32(0xFFFF0300u);
    w.U32(static_cast<uint32_t>(constants.size()));
    const uint32_t recordsAt = w.U32(0);
    w.U32(0);
    w.Name("ps_3_0");
    w.Patch(recordsAt, w.Here());
    std::vector<uint32_t> typeSlots;
    for (const D3D9ConstantDesc& c : constants)
    {
        w.Name(c.name);
        w.U16(c.registerSet);
        w.U16(c.registerIndex);
        w.U16(c.registerCount);
        w.U16(0);
        typeSlots.push_back(w.U32(0));
        w.U32(0);
    }
    for (size_t i = 0; i < constants.size(); i++)
    {
        const D3D9ConstantDesc& c = constants[i];
        w.Patch(typeSlots[i], w.Here());
        for (uint16_t v : {c.varClass, c.varType, c.rows, c.columns, c.elements, c.members})
            w.U16(v);
        w.U32(0);
    }
    return w.Finish();
}

// Encodes the description and decodes it again, so a test can compare the two; used keeps what
// DecodeOperand returned. The tokens themselves are gone once the constructor ends.
DecodedOperand::DecodedOperand(const OperandDesc& desc)
{
    Tokens tokens;
    desc.Encode(tokens);
    used = DecodeOperand(tokens.data(), tokens.data() + tokens.size(), &operand);
}
// The five-bit type is split: its low three bits go to bit 28, the upper two to bit 11. Type 10,
// register 1 gives 0xA0000801.
uint32_t Dx9Register(uint32_t type, uint32_t reg)
{
    return 0x80000000u | ((type & 7) << 28) | (((type >> 3) & 3) << 11) | (reg & 0x7FF);
}

uint32_t Dx9Dst(uint32_t type, uint32_t reg, uint32_t mask) { return Dx9Register(type, reg) | (mask << 16); }

// Neither value is trimmed: the swizzle must fit in 8 bits and the modifier in 4, or they spill
// into the fields above.
uint32_t Dx9Src(uint32_t type, uint32_t reg, uint32_t swizzle, uint32_t modifier)
{
    return Dx9Register(type, reg) | (swizzle << 16) | (modifier << 24);
}

// Unlike in Instr, the length counts the operands only, without the opcode word: two operands give
// 2.
Tokens Dx9Op(uint32_t opcode, const Tokens& operands, uint32_t controls)
{
    Tokens out = {opcode | (controls << 16) | (static_cast<uint32_t>(operands.size()) << 24)};
    out.insert(out.end(), operands.begin(), operands.end());
    return out;
}

// The length in the first word counts the tag word and the table, rounded up to whole words: 30
// bytes make 8 words, so the length is 9. The unused tail bytes are zero.
Tokens Dx9ConstantTableComment(const Bytes& table)
{
    Tokens body((table.size() + 3) / 4);
    if (!table.empty())
        std::memcpy(body.data(), table.data(), table.size());
    Tokens out = {0xFFFEu | (static_cast<uint32_t>(body.size() + 1) << 16), 0x42415443u};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// With end false the closing token is left out, giving a stream that stops without its end mark.
Bytes Dx9Program(bool vertex, uint32_t major, const std::vector<Tokens>& parts, bool end)
{
    Tokens tokens = {(vertex ? 0xFFFE0000u : 0xFFFF0000u) | (major << 8)};
    for (const Tokens& part : parts)
        tokens.insert(tokens.end(), part.begin(), part.end());
    if (end)
        tokens.push_back(0xFFFF);
    // The words are copied in the machine's own byte order, which matches PutU32 only on a
    // little-endian one.
    Bytes bytes(tokens.size() * 4);
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    return bytes;
}
} // namespace shaderasm
