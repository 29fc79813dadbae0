#pragma once
// CMaterialRes: how a mesh chunk is drawn. Shader parameter values by name,
// text properties (the shader family under "Name", extra shader defines under
// "CustomParams", texture names under the shader's texture slot names) and a
// fixed record of render options.
//
// Materials are never read from text at run time: Create takes the binary
// form stored under the material's path in the material cache (MatCache.h).
// The source file (path + ".mat") is only looked at for its last-write time,
// which decides whether Reload rebuilds the material.
//
// Binary form (little-endian, unaligned; a text is a 16-bit length and its
// bytes): flags u32, alpha mode i32, blend mode u8, cull test u8, mirror mode
// i32, aux int i32, surface velocity 3 x f32, aux vector 3 x f32, sort offset
// f32, chunk override f32, aux float f32, diffuse filtering i32, detail blend
// i32, then the parameter count u32 (66 bytes so far) and per parameter its name and
// four f32, then the property count u32 and per property key and value.
//
// The aux int is the collision group of physics shapes made from the
// material's chunks: -1 or 0 to 6.
//
// Failure: a missing or damaged cache entry fails Create (the manager hands
// out its default material); nothing is logged, except a collision group
// outside -1 to 6, which is logged and read as -1.
//
// Thread safety: none. A material is built on the thread that asks for it
// and only read afterwards.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/resource/EngineRes.h"
#include "engine/resource/MaterialRenderModes.h"

#include <cstdint>

class CMaterialRes : public CEngineRes
{
public:
    using ParamMap = TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>>;
    using StringMap = TMap<String, String, TaggedAllocator<MEMTAG_RESOURCE>>;
    using Bytes = TDynArray<unsigned char>;

    static constexpr const char* MATERIAL_EXT = ".mat";
    static constexpr int MATERIAL_VER = 2;
    // Texts read back are at most this long.
    static constexpr int MaxTextLength = 2047;
    // Bit 25 of m_flags: decals may be spawned on the material's chunks.
    static constexpr uint32_t FlagDecalsAllowed = 1u << 25;
    // Bit 26 of m_flags: m_chunkOverride is the chunks' visibility distance.
    static constexpr uint32_t FlagChunkOverride = 1u << 26;

    explicit CMaterialRes(const CPath& path);

    // Deserializes the material cache's entry for the path; false without one.
    bool Create() override;
    // True when the source file cannot be opened or is newer than the data.
    bool CheckTimeStamp() override;
    // Create again when the source changed.
    void Reload() override;
    void LogStats() override;

    // Copies the named parameter into value; false (value untouched) when the
    // material has no such parameter.
    bool GetShaderDefaultParam(const String& name, Vec4& value) const;

    // Replaces bytes with the binary form.
    void Serialize(Bytes& bytes) const;
    // Sets the time stamp and reads the binary form, replacing both maps.
    // False when the bytes end early or a text is longer than MaxTextLength;
    // the material is then incomplete and must not be used.
    bool Deserialize(const Bytes& bytes, uint64_t timeStamp);

    // Material data of versions 1 and below lacks the third component of
    // "fEnvMapMultiplier": sets it to 1 in the material's parameters when a
    // material is given, else in the value text when name is that parameter.
    static void DoVersionCorrections(int version, CMaterialRes* material, const String* name, String* value);
    // Fills in components 2 to 4 of parameters that are edited as a single
    // value; false for other names.
    static bool TryExpandingParameter(const String& name, Vec4& value);
    static bool IsGammaUncorrectionNeeded(const String& name);

    ParamMap m_params;
    StringMap m_strings;
    uint32_t m_flags = 0;    // bits 0-7 kind, 8-15 dissolve mode, 16 and up options
    int32_t m_alphaMode = 0; // 0 to 4
    EBlendMode m_blendMode = EBlendMode(0);
    ECullTest m_cullTest = ECullTest(1);
    int32_t m_mirrorMode = 0;
    int32_t m_auxInt = 0; // the collision group: -1 or 0 to 6
    Vec3 m_surfaceVelocity{0.0f, 0.0f, 0.0f};
    Vec3 m_auxVector{0.0f, 0.0f, 0.0f}; // carried, not used
    float m_sortOffset = 0.0f;
    float m_chunkOverride = 0.0f;
    float m_auxFloat = 0.0f; // carried, not used
    int32_t m_diffuseFiltering = 0;
    int32_t m_detailBlend = 0;
};
