#pragma once
// The shader parameter table: every constant-buffer member the engine knows
// by name, with its size, whether materials bind it, and the value a
// material that does not set it gets. The names are what shader reflection
// matches, what material files and scripts use to set parameters; they are
// interned, so a look-up compares identities.
//
// The table is built at start-up (after the string constants) and released
// at exit; it never changes in between, so any thread may read it.

#include "core/base/String.h"
#include "core/math/Vector.h"

#include <cstdint>

enum EShaderParam : uint8_t
{
#define IRONVALE_SHADER_PARAM(name, ...) SP_##name,
#include "engine/resource/ShaderParams.inc"
#undef IRONVALE_SHADER_PARAM
    // The end of the table and the answer "not found"; its size is 0.
    SP_MAX,
    SP_COUNT
};

struct SShaderParamDesc
{
    String m_name;
    uint16_t m_size;     // bytes
    uint16_t m_material; // 1: bound from a material's parameters, 0: set by the engine
    Vec4 m_default;      // used when a material does not set the parameter
};

extern const SShaderParamDesc ShaderParamDescArr[SP_COUNT];

namespace ShaderParam
{
// The entry of a parameter; a value past the table gives the SP_MAX entry.
const SShaderParamDesc& GetDesc(EShaderParam param);
// The first parameter whose name is this very interned string, or SP_MAX.
EShaderParam GetByName(const String& name);
} // namespace ShaderParam
