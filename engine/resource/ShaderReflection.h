#pragma once
// CShaderReflection: what a shader declares, as material binding reads it:
// the engine constants the shaders use with their offsets in the object
// constant block, and the texture slots (one for the vertex program, ten for
// the pixel program) with the material texture each reads and the texture
// bound when the material names none. The renderer's shader object
// (CShaderObject) carries it beside its program and fills it from the
// reflection block that the shader cache keeps with each stage; resources
// read it through the render side of resources (ResourceRender.h).
//
// Thread-safety: filled on the thread that loads the shader; afterwards only
// read.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/resource/ShaderParams.h"

#include <cstdint>

class CShaderReflection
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

    TDynArray<CConstantDesc> m_constants; // vertex program's first
    uint32_t m_constantBufferSize = 0;    // bytes of the object constant block
    STextureDesc m_vertexTexture;
    STextureDesc m_pixelTextures[PixelTextureCount];
};
