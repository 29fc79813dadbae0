#pragma once
// CShaderObject: the renderer's side of one shader: its linked program, the
// engine constants the shaders use with their offsets in the object constant
// block, and the texture slots (one for the vertex program, ten for the pixel
// program) with the material texture each reads and the texture bound when
// the material names none. Filled from the serialized reflection block that
// the shader cache keeps in front of each stage's bytecode:
//
//   u32 constant block size, u32 N, N x (u8 EShaderParam, u16 offset),
//   u32 M, M x (u16 name, u8 slot, u16 default texture)
//
// little-endian and packed; names and defaults are indexes into the cache's
// lookup string table. The vertex stage may use slot 0, the pixel stage 0
// to 9.
//
// Failure: a block shorter than its counts is refused whole and a texture
// entry for a slot the stage does not have is skipped, each with a log line.
// Shaders are not compiled in this engine: SerializeReflection answers false.
//
// Thread-safety: the shader resource fills the object on the thread that
// loads it; afterwards it is only read. The in-use and live flags are atomic
// (RenderObjectFlags.h).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/String.h"
#include "engine/render/RenderObjectFlags.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderOpenGL.h"
#include "engine/render/ShaderParams.h"

#include <cstdint>

class CShaderObject
{
public:
    static constexpr unsigned PixelTextureCount = 10;
    // The offset of a parameter the shaders do not use.
    static constexpr uint16_t NoOffset = 0xFFFF;

    class CConstantDesc
    {
    public:
        EShaderParam m_param = SP_MAX;
        uint16_t m_offset = NoOffset; // bytes into the object constant block
    };

    struct STextureDesc
    {
        bool m_used = false;
        String m_name;    // the shader's texture variable, looked up in the material
        String m_default; // the texture bound when the material names none
    };

    // Marks all texture descriptions unused.
    void ResetSamplerStates();
    // Whether the first entry of the parameter has an offset.
    bool HasParam(EShaderParam param) const;
    // The offset of the parameter's first entry; NoOffset without one.
    uint16_t GetParamOffset(EShaderParam param) const;
    // Appends (parameter, offset) for a known parameter name; other names are
    // skipped. The size is not kept.
    static void ReflectShaderParam(TDynArray<CConstantDesc>& out, const char* name, unsigned offset, unsigned size);
    // Reads one stage's block: the block size grows to the block's, its
    // constants are appended, and its textures fill the stage's slots. False,
    // with nothing changed, for a block shorter than its counts.
    bool DeserializeReflection(const unsigned char* data, unsigned size, EShaderType stage);
    // Writes nothing: shader compilation is not available here.
    static bool SerializeReflection(unsigned char*& data, unsigned& size,
                                    const TDynArray<TPair<String, TMap<String, String>>>& defines, unsigned flags,
                                    STextureDesc* textures, unsigned textureCount,
                                    const TDynArray<CConstantDesc>& constants);
    static void FreeSerializationBuffer(unsigned char* data);

    CShaderOpenGL m_program;
    SRenderObjectFlags m_flags;
    TDynArray<CConstantDesc> m_constants; // vertex program's first
    uint32_t m_constantBufferSize = 0;    // bytes of the object constant block
    STextureDesc m_vertexTexture;
    STextureDesc m_pixelTextures[PixelTextureCount];

private:
    // The stage's description of the slot, or null when it has none.
    STextureDesc* TextureSlot(EShaderType stage, unsigned slot);
};
