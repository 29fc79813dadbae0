#include "engine/render/ShaderObject.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"

#include <cstring>

namespace
{
// Little-endian fields of a reflection block, read at any alignment.
uint32_t ReadU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint32_t ConstantEntrySize = 3;
constexpr uint32_t TextureEntrySize = 5;
} // namespace

CShaderObject::STextureDesc* CShaderObject::TextureSlot(EShaderType stage, unsigned slot)
{
    if (stage == SHADER_TYPE_VERTEX)
        return slot == 0 ? &m_vertexTexture : nullptr;
    return slot < PixelTextureCount ? &m_pixelTextures[slot] : nullptr;
}

bool CShaderObject::DeserializeReflection(const unsigned char* data, unsigned size, EShaderType stage)
{
    // The block comes from the cache file: its counts are checked against its
    // length before anything is read or changed.
    const uint64_t constantsEnd = 8 + uint64_t(size >= 8 ? ReadU32(data + 4) : 0) * ConstantEntrySize;
    if (size < 8 || constantsEnd + 4 > size ||
        constantsEnd + 4 + uint64_t(ReadU32(data + constantsEnd)) * TextureEntrySize > size)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader reflection: a block of %u bytes is shorter than its entries\n",
                          size);
        return false;
    }
    const uint32_t blockSize = ReadU32(data);
    if (blockSize > m_constantBufferSize)
        m_constantBufferSize = blockSize; // both stages share one constant block
    const uint32_t constantCount = ReadU32(data + 4);
    m_constants.Reserve(m_constants.Count() + constantCount);
    for (uint32_t i = 0; i < constantCount; ++i)
    {
        const unsigned char* entry = data + 8 + i * ConstantEntrySize;
        m_constants.PushBack(CConstantDesc{static_cast<EShaderParam>(entry[0]), ReadU16(entry + 1)});
    }
    const uint32_t textureCount = ReadU32(data + constantsEnd);
    for (uint32_t i = 0; i < textureCount && stage < SHADER_TYPE_COUNT; ++i)
    {
        const unsigned char* entry = data + constantsEnd + 4 + i * TextureEntrySize;
        const String& name = GLookupStringTable.GetString(ReadU16(entry));
        STextureDesc* texture = TextureSlot(stage, entry[2]);
        if (!texture)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "Shader reflection: texture '%s' has slot %u, which the %s stage lacks\n", name.c_str(),
                              unsigned(entry[2]), stage == SHADER_TYPE_VERTEX ? "vertex" : "pixel");
            continue;
        }
        texture->m_used = true;
        texture->m_name = name;
        texture->m_default = GLookupStringTable.GetString(ReadU16(entry + 3));
    }
    return true;
}

bool CShaderObject::SerializeReflection(unsigned char*&, unsigned&,
                                        const TDynArray<TPair<String, TMap<String, String>>>&, unsigned, STextureDesc*,
                                        unsigned, const TDynArray<CConstantDesc>&)
{
    return false;
}

void CShaderObject::FreeSerializationBuffer(unsigned char* data) { GFree(data); }
