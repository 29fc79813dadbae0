#pragma once
// What a chunk material binds for its shaders: the material constants with
// their values (sorted by parameter), the material constant-buffer state and
// the textures of the vertex slot and the ten pixel slots. A chunk's
// parameters are merged with its material's by TMap's operator+ (the
// material's value wins).
//
// Thread-safety: used by the thread that loads the geometry.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderReflection.h"

#include <cstdint>

class CTextureRes;

// One bound constant: entities write as many bytes of the value as the
// parameter's size into a fragment's constant block.
struct CBParam
{
    Vec4 m_value;
    EShaderParam m_param;
};

class CShaderBind
{
public:
    static constexpr unsigned PixelSlotCount = 10;
    static constexpr uint8_t NoDiffuseSlot = 0xFF;

    // Values of the material parameters the shaders declare (the map's, else
    // the parameter's default), and the material buffer's entry when
    // "fMaterialBufferId" is declared; sorted by parameter.
    void BindConstants(const TMap<String, Vec4>& params, const TDynArray<EShaderParam>& declared,
                       const String& customParams);
    // The texture of the vertex slot when the shaders use it: the one the
    // properties name under the slot's name, else the slot's default. Takes
    // one reference.
    void BindVSTextures(const TMap<String, String>& properties, const CShaderReflection::STextureDesc& desc);
    // The same for each used pixel slot. An "EnvMap" slot that gets no cube
    // map binds the system "black_cube" texture instead; the "Diffuse" slot
    // is remembered.
    void BindPSTextures(const TMap<String, String>& properties,
                        const CShaderReflection::STextureDesc (&descs)[PixelSlotCount]);
    // Empties the constants and frees their storage, resets the buffer state,
    // clears the texture pointers (without releasing them) and the diffuse
    // slot.
    void Reset();

    TDynArray<CBParam, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>> m_constants;
    CMaterialBufferState m_bufferState;
    CTextureRes* m_vsTexture = nullptr;
    CTextureRes* m_psTextures[PixelSlotCount] = {};
    uint8_t m_diffuseSlot = NoDiffuseSlot;
};
