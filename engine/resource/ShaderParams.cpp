#include "engine/resource/ShaderParams.h"

// Built right after the string constants (see the ladder in game/Globals.cpp).
__attribute__((init_priority(116))) const SShaderParamDesc ShaderParamDescArr[SP_COUNT] = {
#define IRONVALE_SHADER_PARAM(name, size, material, x, y, z, w) {String(#name), size, material, Vec4(x, y, z, w)},
#include "engine/resource/ShaderParams.inc"
#undef IRONVALE_SHADER_PARAM
    {String("__MAX__"), 0, 0, Vec4(0, 0, 0, 0)},
};

const SShaderParamDesc& ShaderParam::GetDesc(EShaderParam param)
{
    // Callers pass bytes from files and scripts; nothing past the table may
    // be read.
    const unsigned index = static_cast<uint8_t>(param);
    return ShaderParamDescArr[index < SP_COUNT ? index : static_cast<unsigned>(SP_MAX)];
}

EShaderParam ShaderParam::GetByName(const String& name)
{
    for (unsigned i = 0; i < SP_MAX; ++i)
    {
        if (ShaderParamDescArr[i].m_name == name)
            return static_cast<EShaderParam>(i);
    }
    return SP_MAX;
}
