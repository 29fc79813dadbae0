#pragma once
// CEntityMesh: the abstract base of the entities that draw a geometry
// resource (the static and the skinned mesh). Per chunk of the geometry it
// keeps a private copy of the chunk material's shader constants that scripts
// and material animators change (by chunk, by chunk name, on all chunks or
// by material), the material set in use, the shader variant (normal or
// dissolving), the shadow mode and the forward lights' directional strength;
// it also belongs to at most one of three outline groups, whose highlight
// fades in and out and whose strongest alpha per group the world hands to
// each frame.
//
// The chunk material of chunk i in material set s is the resource's chunk
// material i + (chunk count) x s. A chunk record is bound (copied from its
// chunk material) on first use, when the set changes, and again by
// RebindShaders.
//
// Failure: every message goes to the log at error priority and the call then
// changes nothing: a chunk index past the chunk records, a material set
// index not below the number of sets, a set name not in the list, a mesh
// without sets, outline calls on a mesh that is not outlined or with an
// invalid chunk. A parameter that a chunk's list lacks reads false and
// writes nothing, silently.
//
// Thread-safety: the chunk records, the outline registry (s_outlined) and
// s_outlineAlpha belong to the main thread; the gather jobs read the records
// and the chunk flags (IsChunkOutlined) while the main thread leaves them
// alone, and call OverrideEnvMapTexture with their own thread index.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/resource/ShaderBind.h"
#include "engine/resource/ShaderSelection.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CGeometryBaseRes;
class CScriptObject;
class CTextureRes;

// Where a chunk's reflection comes from.
enum EEnvMapSource : uint8_t
{
    EMS_Own = 0,           // the chunk's own texture
    EMS_World = 1,         // the world's environment map
    EMS_MirrorOrOwn = 2,   // a mirror it lies on, else its own texture
    EMS_MirrorOrWorld = 3, // a mirror it lies on, else the world's map
};

// The shader variant a mesh draws with.
enum EShaderBind : uint8_t
{
    SB_Normal = 0,
    SB_Dissolve = 1, // dissolving or fading
    SB_Instanced = 2,
};

class CEntityMesh : public CEntityRenderable, public IMaterialParamTarget
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH;

    // The copy of one chunk's constants.
    struct SChunkShaderData
    {
        TDynArray<CBParam> m_params;
        CMaterialBufferState m_bufferState; // bound with the constants
        bool m_bound = false;
        // Per shader pass: a parameter of the chunk was changed, so its draws
        // are not merged with the previous chunk's.
        uint8_t m_ownConstants[SHADER_PASS_COUNT] = {};
    };

    // An outlined mesh: its alpha, the alpha's speed per second (negative
    // while fading out) and a flag per chunk (0xFF outlined).
    struct SOutlineEntry
    {
        float m_alpha = 0.0f;
        float m_speed = 0.0f;
        TDynArray<uint8_t> m_chunkFlags;
    };

    // Outline blend states: no group, then groups 1 to 3.
    static constexpr uint8_t OutlineBlendNone = 2;
    static constexpr uint8_t OutlineBlendGroup1 = 11;
    static constexpr uint32_t OutlineGroupCount = 3;

    explicit CEntityMesh(eType type)
        : CEntityRenderable(type)
    {
    }
    // Drops the animators aimed at the mesh and its outline entry.
    ~CEntityMesh() override;

    // The geometry drawn, or null.
    virtual CGeometryBaseRes* GetResource() const = 0;
    // The parameter on every chunk record through SetMaterialParamChunk.
    void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault) override;
    // The mesh's script-visible state: chunk 0's alpha test and (when not 1)
    // alpha multiplier under "EntityMesh_AlphaTest" and
    // "EntityMesh_AlphaMultiplier".
    virtual void Serialize(CScriptObject& table);
    // Reads them back; without the multiplier field a changed multiplier
    // returns to 1.
    virtual void Deserialize(CScriptObject& table);

    // --- Shader binding ---
    // Stores the variant and sizes the records to the resource's chunks
    // (records that remain stay, new ones are unbound); nothing without a
    // resource.
    void BindShaders(EShaderBind bind);
    // Sizes the records like BindShaders and binds every bound one again
    // from the current set.
    void RebindShaders();
    // Binds the record when it is not bound yet.
    void BindChunkShaders(unsigned chunk);
    // Binds the record from the resource's chunk material of the current set.
    void BindChunkShadersInternal(const CGeometryBaseRes* resource, unsigned chunk);

    // The environment map a fragment of the box gets: the world's pick for
    // the sources that take the world's map (GatherEnvMap on the gather
    // thread's scratch), else the blank cube of the resource system.
    static const CTextureRes* OverrideEnvMapTexture(unsigned thread, EEnvMapSource source, const Box& box,
                                                    EAlwaysVisibleLevel level);

    // --- Chunks ---
    // The first chunk of that name among the records, or -1.
    int GetChunkByName(const char* name) const;
    // The local box of the first chunk of that name, or the empty box.
    Box GetChunkBoundingBox(const char* name) const;
    String GetChunkName(unsigned chunk) const;
    const SChunkShaderData* GetChunkShaderData(unsigned chunk) const;
    unsigned GetChunkShaderDataCount() const { return m_chunkShaderData.Count(); }

    // --- Material parameters ---
    // The shader default of the named parameter in the material of that
    // chunk and set; false when it has none.
    bool GetDefaultMaterialParam(const String& name, unsigned chunk, unsigned set, Vec4& out) const;
    // The chunk's current value; false when its list lacks the parameter or
    // the chunk is past the records (logged).
    bool GetMaterialParamChunk(EShaderParam param, Vec4& out, unsigned chunk);
    // Stores the value where the chunk's list holds the parameter; with the
    // flag, times the parameter's default (the material's, else the table's).
    void SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk, bool multiplyByDefault) override;
    // The first chunk of that name only.
    void SetMaterialParamChunkName(EShaderParam param, const Vec4& value, const String& chunkName,
                                   bool multiplyByDefault);
    void SetMaterialParamChunkf(EShaderParam param, float value, unsigned chunk, bool multiplyByDefault);
    void SetMaterialParamChunkNamef(EShaderParam param, float value, const String& chunkName, bool multiplyByDefault);
    void SetMaterialParamAllf(EShaderParam param, float value, bool multiplyByDefault);
    // The value on every chunk whose current material has that path and
    // whose list holds the named parameter.
    void UpdateMaterialParam(const String& materialPath, const String& paramName, const Vec4& value);
    // BlinkingEnabled on all chunks or one: 1 for 1 or more, else 0.
    void SetBlinking(int blinking);
    void SetChunkBlinking(int blinking, unsigned chunk);
    void SetDirectionalStrength(float strength) { m_directionalStrength = strength; }

    // --- Material sets ---
    // Stores the index and binds every chunk from the new set.
    void SetMaterialSet(unsigned index);
    // The set of that name ("" the first).
    void SetMaterialSetByName(const char* name);
    void SetMaterialSetNoRebind(unsigned index) { m_materialSet = index; }
    // Before the chunk records exist: stores the named set's index only.
    void SetMaterialSetByNameNoRebind(const char* name);

    // --- Outlines ---
    // Group 1 to 3 outlines every chunk and fades in at 1 / |time| per
    // second; group 0 fades the current outline out (the group stays until
    // the alpha reaches 0). The current group again changes nothing.
    void SetOutlineGroup(unsigned group, float time);
    void SetChunkOutlined(int chunk, bool outlined);
    void SetAllChunksOutlined(bool outlined);
    bool IsChunkOutlined(unsigned chunk) const;
    void UpdateOutlineBlendState();
    // Takes an outlined mesh out of the registry.
    static void UnregisterOutline(CEntityMesh* mesh);
    // Moves every outline's alpha by its speed, sets the groups' largest
    // alphas and lets go of the meshes faded to 0; once per world tick.
    static void UpdateOutlineAlpha(float dt);

    float m_directionalStrength = 0.5f;
    EShaderBind m_shaderBind = SB_Normal;
    int m_shadowMode = 0;   // 0 as the resource says, 1 never, 2 always
    int m_rainMapState = 0; // what the rain map does with the mesh; passed on as given
    unsigned m_outlineGroup = 0;
    uint8_t m_outlineBlendState = OutlineBlendNone;
    unsigned m_materialSet = 0;

    static TArrayMap<CEntityMesh*, SOutlineEntry> s_outlined;
    static float s_outlineAlpha[OutlineGroupCount]; // groups 1 to 3, this frame

protected:
    TDynArray<SChunkShaderData> m_chunkShaderData;

private:
    // The records sized to the resource's chunk count.
    void ResizeChunkShaderData(const CGeometryBaseRes& resource);
    // The record's constant of the parameter, or null.
    CBParam* FindParam(unsigned chunk, EShaderParam param);
    // The resource's path for messages.
    String GetResourcePath() const;
    // The position of the named set; false (logged with message) when not
    // listed.
    bool FindMaterialSet(const char* name, const char* message, unsigned& index) const;
};
