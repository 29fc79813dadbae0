/*
 * Finds a constant's offset by a linear search of the list that ReflectShaderParam fills, where
 * the first match wins.
 */
#include "engine/resource/ShaderReflection.h"

void CShaderReflection::ResetSamplerStates()
{
    m_vertexTexture.m_used = false;
    for (STextureDesc& texture : m_pixelTextures)
        texture.m_used = false;
}

bool CShaderReflection::HasParam(EShaderParam param) const { return GetParamOffset(param) != NoOffset; }

uint16_t CShaderReflection::GetParamOffset(EShaderParam param) const
{
    for (const CConstantDesc& constant : m_constants)
    {
        if (constant.m_param == param)
            return constant.m_offset;
    }
    return NoOffset;
}

void CShaderReflection::ReflectShaderParam(TDynArray<CConstantDesc>& out, const char* name, unsigned offset, unsigned)
{
    const EShaderParam param = ShaderParam::GetByName(String(name));
    // Offsets are narrowed to 16 bits and 0xFFFF means absent, so a real offset has to stay below
    // 65535.
    if (param != SP_MAX)
        out.PushBack(CConstantDesc{param, static_cast<uint16_t>(offset)});
}
