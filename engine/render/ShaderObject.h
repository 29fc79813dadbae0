#pragma once
// CShaderObject: the renderer's side of one shader: its linked program and
// its reflection (CShaderReflection: the engine constants the shaders use
// with their offsets in the object constant block, and the texture slots with
// the material texture each reads and the texture bound when the material
// names none). Filled from the serialized reflection block that the shader
// cache keeps in front of each stage's bytecode:
//
//   u32 constant block size, u32 N, N x (u8 EShaderParam, u16 offset),
//   u32 M, M x (u16 name, u8 slot, u16 default texture)
//
// little-endian and packed; names and defaults are indexes into the cache's
// lookup string table. The vertex stage may use slot 0, the pixel stage 0
// to 9.
//
// Every block read also rebuilds the constant-patch list: the places in the
// block that the sort-list drawing fills just before the upload ('=' the
// refraction rectangle at RefractionSrcRect, 'D' the Vuriviru uv block at
// PPVuriviruUV, 'E' the Vuriviru parameters at PPVuriviruParams).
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
#include "core/base/Path.h"
#include "core/base/String.h"
#include "engine/render/RenderObjectFlags.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderOpenGL.h"
#include "engine/resource/ShaderReflection.h"

#include <cstdint>

class CShaderObject : public CShaderReflection
{
public:
    // One patch of the constant block: its kind and its byte offset.
    struct SConstantPatch
    {
        char m_kind;
        uint8_t m_unused;
        uint16_t m_offset;
    };
    static_assert(sizeof(SConstantPatch) == 4, "a patch entry is one 32-bit word");
    static constexpr unsigned MaxConstantPatches = 3;

    // Reads one stage's block: the block size grows to the block's, its
    // constants are appended, and its textures fill the stage's slots. False,
    // with nothing changed, for a block shorter than its counts.
    bool DeserializeReflection(const unsigned char* data, unsigned size, EShaderType stage);
    // Whether cached code has both stages, each splitting into reflection
    // and program (a block too short for its reflection is logged).
    static bool IsCodeUsable(const CPath& path, const CShaderBytecode& code);
    // The program and the reflection of both stages from cached code; false,
    // with nothing made, when the code is not usable. Needs the GL context
    // for the program.
    bool CreateFromCode(const CPath& path, const CShaderBytecode& code);
    // Writes nothing: shader compilation is not available here.
    static bool SerializeReflection(unsigned char*& data, unsigned& size,
                                    const TDynArray<TPair<String, TMap<String, String>>>& defines, unsigned flags,
                                    STextureDesc* textures, unsigned textureCount,
                                    const TDynArray<CConstantDesc>& constants);
    static void FreeSerializationBuffer(unsigned char* data);

    // A fragment with this shader can be drawn: the program was linked.
    bool HasProgram() const { return m_program.GetProgram() != nullptr; }
    // The vertex stage samples its texture slot.
    bool SamplesVertexTexture() const { return m_vertexTexture.m_used; }
    // The patch list from the constants read so far, in the order '=', 'D',
    // 'E'; a parameter the shaders lack has no entry.
    void BuildConstantPatches();

    CShaderOpenGL m_program;
    SRenderObjectFlags m_flags;
    SConstantPatch m_patches[MaxConstantPatches] = {};
    uint32_t m_patchCount = 0;

private:
    // The stage's description of the slot, or null when it has none.
    STextureDesc* TextureSlot(EShaderType stage, unsigned slot);
};
