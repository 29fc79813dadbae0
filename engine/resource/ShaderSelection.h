#pragma once
// Shader selection of a chunk material: from the material's shader family,
// options and defines, the shader path, render states and sort group of each
// of the six draw passes; the variants (dissolving, instanced, forward-lit)
// loaded for those paths; and how far the material's vertex displacement can
// move a vertex. The rules are tables in ShaderSelection.cpp.
//
// Failure: an unknown family logs "Unknown shader name %s" and leaves every
// pass without a path and sort group 0.
//
// Thread-safety: pure functions over their arguments, apart from the shader
// loader the caller passes in.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Path.h"
#include "core/base/String.h"
#include "core/math/Vector.h"

#include <cstdint>

class CShaderRes;

// The six draw passes of a chunk material.
enum EShaderPass : uint8_t
{
    SHADER_PASS_SCENE = 0,      // normals pre-pass, or the forward draw of translucent and water families
    SHADER_PASS_MAIN = 1,       // main colour pass of opaque families
    SHADER_PASS_SUN_SHADOW = 2, // cascaded sun shadow map
    SHADER_PASS_LOCAL_SHADOW = 3,
    SHADER_PASS_OUTLINE = 4,
    SHADER_PASS_MIRROR = 5,
    SHADER_PASS_COUNT = 6
};

// Pass flag bits beyond bit 0 (skinned, from the file).
enum EPassFlag : uint8_t
{
    PASS_FLAG_SKINNED = 1,
    PASS_FLAG_REFRACTION = 2,
    PASS_FLAG_FORWARD_LIT = 4,
    PASS_FLAG_WIND = 8,
    PASS_FLAG_OPTION_23 = 16,
};

// What the selection reads of a material and its chunk material.
struct SShaderSelectInput
{
    String m_family;             // the material's "Name"; "opaque" when it has none
    TDynArray<String> m_defines; // its "CustomParams" split at ','
    uint32_t m_flags = 0;        // kind in bits 0-7, dissolve mode in 8-15, options from 16
    uint32_t m_alphaMode = 0;
    uint32_t m_blendMode = 0;
    uint32_t m_cullTest = 0;
    uint32_t m_mirrorMode = 0;
    uint32_t m_diffuseFiltering = 0;
    uint32_t m_detailBlend = 0;
    uint8_t m_passFlags[SHADER_PASS_COUNT] = {}; // as read; only bit 0 is kept
};

// The passes' paths, states and sort groups.
struct SShaderSelection
{
    CPath m_paths[SHADER_PASS_COUNT]; // no component: the pass has no shader
    uint8_t m_passFlags[SHADER_PASS_COUNT] = {};
    uint8_t m_blendStates[SHADER_PASS_COUNT] = {};
    uint8_t m_rasterizerStates[SHADER_PASS_COUNT] = {};
    uint8_t m_depthStencilStates[SHADER_PASS_COUNT] = {};
    uint32_t m_sortGroups[SHADER_PASS_COUNT] = {};
    bool m_decalsAllowed = false;
};

// [variant][pass][light sub-variant]: variants plain, dissolving, instanced,
// dissolving and instanced; light sub-variants add the ambient cube (bit 0)
// and local lights (bit 1) to forward-lit passes.
using ShaderTable = CShaderRes* [4][SHADER_PASS_COUNT][4];
// Hands out one reference to the shader of a path.
using ShaderLoader = CShaderRes* (*)(const CPath& path);

// Paths, states and sort groups of the six passes.
void SelectShaders(const SShaderSelectInput& input, SShaderSelection& out);
// Fills the shader table for the selected paths: forward-lit sub-variants,
// or per pass the plain, dissolving and instanced variants. Passes without a
// path get sort group 0. Every slot not filled is null.
void LoadShaderTable(const SShaderSelectInput& input, SShaderSelection& selection, ShaderTable& table,
                     ShaderLoader load);
// How far vertex displacement can move a vertex of the material. Absolute
// values of the distortion vectors it takes from the material are written
// back into the parameters.
float DisplacementBound(const TDynArray<String>& defines, TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>>& params);
