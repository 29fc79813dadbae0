/*
 * Turns a cached shader's two byte blocks into a program and the reflection that drawing reads.
 * CreateFromCode splits each stage with SplitStages, aligns the two programs, hands them to
 * m_program, then runs DeserializeReflection for the vertex and the pixel stage. Both stages add
 * to the same constant list, block size and patch list, so the patches are complete only after the
 * second call. IsCodeUsable runs just the split and keeps nothing.
 */
#include "engine/render/ShaderObject.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/resource/ShaderRes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Little-endian fields of a reflection block, read at any alignment.
uint32_t ReadU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Packed sizes, one byte plus a 16-bit offset here and 2 + 1 + 2 bytes for a texture; a struct's
// sizeof could include padding and put every later entry at the wrong place.
constexpr uint32_t ConstantEntrySize = 3;
constexpr uint32_t TextureEntrySize = 5;

// Both stages of a cached shader, each split into reflection and program.
struct SShaderStages
{
    // Indexed by EShaderType: 0 is vertex, 1 is pixel.
    const unsigned char* reflection[2] = {};
    uint32_t reflectionSize[2] = {};
    CShaderBytecode programs;
};

// False when the code lacks a stage or a block is too short for its
// reflection (logged by the split).
bool SplitStages(const CPath& path, const CShaderBytecode& code, SShaderStages& out)
{
    if (!code.m_vertexData || !code.m_pixelData)
        return false;
    // Start from a copy, as the split then overwrites the program pointers and sizes in it while
    // still reading the caller's blocks. If the vertex split fails, the pixel one is not tried and
    // out is only partly filled.
    out.programs = code;
    return CShaderRes::SplitBlock(path, code.m_vertexData, code.m_vertexSize, out.reflection[0], out.reflectionSize[0],
                                  out.programs.m_vertexData, out.programs.m_vertexSize) &&
           CShaderRes::SplitBlock(path, code.m_pixelData, code.m_pixelSize, out.reflection[1], out.reflectionSize[1],
                                  out.programs.m_pixelData, out.programs.m_pixelSize);
}

// The translator reads a program in place as 32-bit tokens; a program that a
// block's reflection length left unaligned is read from an aligned copy.
void AlignProgram(const unsigned char*& program, uint32_t size, std::vector<uint32_t>& copy)
{
    if (reinterpret_cast<uintptr_t>(program) % alignof(uint32_t) == 0)
        return;
    // Rounded up to whole words with zero padding: 10 bytes take 3 words, the last 2 bytes staying
    // zero. The caller's size is left as it was.
    copy.assign((size + 3) / 4, 0);
    std::memcpy(copy.data(), program, size);
    // From here the program points into copy, which must stay alive and unchanged while the
    // pointer is in use.
    program = reinterpret_cast<const unsigned char*>(copy.data());
}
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
    // The tests run in this order so that the texture count is read only once it is known to lie
    // inside the block. With 2 constants and 1 texture the constants end at 14 and the block needs
    // 14 + 4 + 5 = 23 bytes. The 64-bit sums matter: 0x55555556 constants times 3 would wrap to 2
    // in 32 bits and pass.
    if (size < 8 || constantsEnd + 4 > size ||
        constantsEnd + 4 + uint64_t(ReadU32(data + constantsEnd)) * TextureEntrySize > size)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader reflection: a block of %u bytes is shorter than its entries\n",
                          size);
        return false;
    }
    const uint32_t blockSize = ReadU32(data);
    // Keep the larger size: stages asking for 64 and 160 bytes leave 160.
    if (blockSize > m_constantBufferSize)
        m_constantBufferSize = blockSize; // both stages share one constant block
    const uint32_t constantCount = ReadU32(data + 4);
    m_constants.Reserve(m_constants.Count() + constantCount);
    for (uint32_t i = 0; i < constantCount; ++i)
    {
        const unsigned char* entry = data + 8 + i * ConstantEntrySize;
        // Appended without a search, so entries from an earlier call stay in the list.
        m_constants.PushBack(CConstantDesc{static_cast<EShaderParam>(entry[0]), ReadU16(entry + 1)});
    }
    const uint32_t textureCount = ReadU32(data + constantsEnd);
    for (uint32_t i = 0; i < textureCount && stage < SHADER_TYPE_COUNT; ++i)
    {
        const unsigned char* entry = data + constantsEnd + 4 + i * TextureEntrySize;
        // An index past the table gives the empty string, and the slot is still marked used.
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
    BuildConstantPatches();
    return true;
}

void CShaderObject::BuildConstantPatches()
{
    struct SPatchParam
    {
        char kind;
        EShaderParam param;
    };
    // Sized by MaxConstantPatches, as m_patches is, so the loop below cannot overrun it.
    static constexpr SPatchParam Params[MaxConstantPatches] = {
        {'=', SP_RefractionSrcRect},
        {'D', SP_PPVuriviruUV},
        {'E', SP_PPVuriviruParams},
    };
    // Restart from zero because this runs once per stage; entries at or past the count are
    // leftovers and must not be read.
    m_patchCount = 0;
    for (const SPatchParam& p : Params)
    {
        const uint16_t offset = GetParamOffset(p.param);
        if (offset != NoOffset)
            m_patches[m_patchCount++] = SConstantPatch{p.kind, 0, offset};
    }
}

bool CShaderObject::SerializeReflection(unsigned char*&, unsigned&,
                                        const TDynArray<TPair<String, TMap<String, String>>>&, unsigned, STextureDesc*,
                                        unsigned, const TDynArray<CConstantDesc>&)
{
    return false;
}

void CShaderObject::FreeSerializationBuffer(unsigned char* data) { GFree(data); }

bool CShaderObject::IsCodeUsable(const CPath& path, const CShaderBytecode& code)
{
    SShaderStages stages;
    return SplitStages(path, code, stages);
}

bool CShaderObject::CreateFromCode(const CPath& path, const CShaderBytecode& code)
{
    SShaderStages stages;
    if (!SplitStages(path, code, stages))
        return false;
    std::vector<uint32_t> vertexCopy;
    std::vector<uint32_t> pixelCopy;
    AlignProgram(stages.programs.m_vertexData, stages.programs.m_vertexSize, vertexCopy);
    AlignProgram(stages.programs.m_pixelData, stages.programs.m_pixelSize, pixelCopy);
    // Create copies the bytes into its pending code, so the aligned copies may end with this
    // function. Translating and linking happen later in Build, so the true returned below does not
    // say that the program links.
    m_program.Create(stages.programs);
    DeserializeReflection(stages.reflection[0], stages.reflectionSize[0], SHADER_TYPE_VERTEX);
    DeserializeReflection(stages.reflection[1], stages.reflectionSize[1], SHADER_TYPE_PIXEL);
    return true;
}
