/*
 * Builds one stage's reflection in a local byte block and hands it to the caller only once
 * everything has passed. WriteConstants lays down the constants, then WriteShaderReflection checks
 * the texture slots, writes the count and appends the entries. The string table is the one state a
 * failed call can leave changed, since names enter it while entries are written.
 */
#include "tools/shadercache/ShaderReflection.h"

#include "engine/resource/ShaderParams.h"

#include <algorithm>

namespace shadercache
{
namespace
{
const char* const ObjectConstantBuffer = "ObjectCB";

void PutU32(shaderasm::Bytes& out, uint32_t value)
{
    // Lowest byte first whatever the host's order: 320 (0x140) becomes 40 01 00 00.
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16(shaderasm::Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

bool WriteConstants(const shaderasm::AssembledShader& shader, shaderasm::Bytes& out, std::string& error)
{
    const auto buffer =
        std::find_if(shader.buffers.begin(), shader.buffers.end(),
                     [](const shaderasm::TextConstantBuffer& b) { return b.name == ObjectConstantBuffer; });
    if (buffer == shader.buffers.end())
    {
        // Size and count are written even without the buffer, so the texture count still starts at
        // byte 8.
        PutU32(out, 0);
        PutU32(out, 0);
        return true;
    }
    const uint32_t blockSize = buffer->registers * 16;
    std::vector<shaderasm::TextVariable> variables = buffer->variables;
    // Sorting a copy by offset makes the output independent of the declaration order.
    std::sort(variables.begin(), variables.end(),
              [](const shaderasm::TextVariable& l, const shaderasm::TextVariable& r) { return l.offset < r.offset; });
    PutU32(out, blockSize);
    PutU32(out, static_cast<uint32_t>(variables.size()));
    for (const shaderasm::TextVariable& v : variables)
    {
        const EShaderParam param = ShaderParam::GetByName(String(v.name.c_str()));
        if (param == SP_MAX)
        {
            error = std::string(ObjectConstantBuffer) + " holds " + v.name + ", which is no engine parameter";
            return false;
        }
        // The renderer writes the parameter's whole size at the offset.
        if (v.offset + ShaderParam::GetDesc(param).m_size > blockSize)
        {
            // With 4 registers the block is 64 bytes: a 64-byte parameter fits at offset 0, but at
            // 16 it would end at 80 and is refused.
            error = v.name + " (" + std::to_string(ShaderParam::GetDesc(param).m_size) + " bytes) at offset " +
                    std::to_string(v.offset) + " passes the end of " + ObjectConstantBuffer;
            return false;
        }
        out.push_back(static_cast<uint8_t>(param));
        PutU16(out, static_cast<uint16_t>(v.offset));
    }
    return true;
}
} // namespace

bool WriteShaderReflection(const shaderasm::AssembledShader& shader, EShaderType stage, CLookupStringTable& strings,
                           shaderasm::Bytes& out, std::string& error)
{
    shaderasm::Bytes block;
    if (!WriteConstants(shader, block, error))
        return false;
    const bool vertex = stage == SHADER_TYPE_VERTEX;
    const uint32_t slots = vertex ? VertexTextureSlots : PixelTextureSlots;
    // Pixel slots 10 to 16 pass the check undescribed; for vertices both limits are 1, leaving
    // slot 0 alone.
    const uint32_t units = vertex ? VertexTextureSlots : PixelTextureUnits;
    uint32_t described = 0;
    for (const shaderasm::TextResource& t : shader.textures)
    {
        if (t.slot >= units)
        {
            error = "texture " + t.name + " is in slot " + std::to_string(t.slot) + "; this stage has slots 0 to " +
                    std::to_string(units - 1);
            return false;
        }
        if (t.slot >= slots && !t.defaultPath.empty())
        {
            error = "texture " + t.name + " in slot " + std::to_string(t.slot) +
                    " is bound by the renderer and takes no default texture";
            return false;
        }
        // The count precedes the entries, so this test must match the skip in the loop below.
        described += t.slot < slots ? 1 : 0;
    }
    PutU32(block, described);
    for (const shaderasm::TextResource& t : shader.textures)
    {
        if (t.slot >= slots)
            continue;
        const unsigned short name = strings.GetIndex(String(t.name.c_str()));
        const unsigned short path =
            t.defaultPath.empty() ? CLookupStringTable::NoIndex : strings.GetIndex(String(t.defaultPath.c_str()));
        // For a path, NoIndex also stands for "no default texture", so it means a full table only
        // when a path was given.
        if (name == CLookupStringTable::NoIndex || (!t.defaultPath.empty() && path == CLookupStringTable::NoIndex))
        {
            error = "the lookup string table is full";
            return false;
        }
        PutU16(block, name);
        block.push_back(static_cast<uint8_t>(t.slot));
        PutU16(block, path);
    }
    out = std::move(block);
    return true;
}
} // namespace shadercache
