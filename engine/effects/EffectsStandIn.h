#pragma once
// Stand-in for the visual effects until they are built: the start, stop and
// per-frame calls of foliage, decals, water, lightning and the instance
// renderer, under the real names. The particle emitter and its renderer are
// ParticleEmitter.h and ParticleRender.h; the lens flares and flare
// entities are engine/effects/LensFlares.h and EntityFlare.h.
// The world tick's water calls do nothing but record their names in
// GStandInCalls; the rain map is engine/effects/RainMap.h; the foliage's
// graph and file are engine/effects/FoliageStandIn.h.
// The water renderer (GWaterRenderer) answers the physics water: enabled
// flag, a flat water level, the water volumes' particle areas.
// The decal description (CDecalInfo) is the whole record that scripts fill.
// The decal manager deletes (records) and draws (nothing) an entity's decals,
// records clones, and keeps the skinned decals scheduled with their spawn
// jobs (whose work, the decal's triangles, comes with the effects), so the
// jobs' records can be read; a decal's job is waited for before it goes.
// The visual effects replace this file and EffectsStandIn.cpp.
//
// Threads: the world tick makes its calls on the main thread; the decal
// manager's store and the water renderer belong to the main thread.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "engine/effects/FoliageStandIn.h"
#include "engine/jobs/Job.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAnimSkinnedMeshRes;
class CEntity;
class CFragmentListMT;
class CPhysicsWaterPhantom;
class CTextureRes;

class CDecalRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};

// How a decal looks and is placed: the description scripts fill (their
// CDecalInfo) and hand to the decal spawns. The members lie in this order.
class CDecalInfo
{
public:
    const char* GetNameAsChar() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = String(name ? name : ""); }
    void SetEnvMap(const char* envMap) { m_envMap = String(envMap ? envMap : ""); }
    // A fixed up direction: the decal is no longer turned at random.
    void SetDirection(float x, float y, float z);

    String m_name;
    String m_envMap;
    float m_sizeX = 0.1f;
    float m_sizeY = 0.1f;
    float m_imageSizeX = 0.1f;
    float m_imageSizeY = 0.1f;
    float m_centerX = 0.5f;
    float m_centerY = 0.5f;
    float m_alphaTestRefVal = 0.04f;
    float m_envMapMultiplier = 1.0f;
    int m_envMapSource = 0;
    float m_emissiveMultiplier = 1.0f;
    float m_emissiveBlendOutTime = 2.5f;
    float m_emissiveBlendOutDelay = 0.0f;
    float m_animationTime = 1.0f;
    float m_animationExponent = 1.0f;
    float m_upX = 0.0f;
    float m_upY = 0.0f;
    float m_upZ = 1.0f;
    int m_type = 0; // EDecalType
    bool m_randomizeRotation = true;
    bool m_useNormal = true;
    bool m_ignoreEmissive = true;
    bool m_randomHorizontalFlip = false;
    bool m_useAngleFadeOut = true;
    bool m_DecalGenerateBloodFootsteps = false;
};

// What every decal keeps of its info and the direction it was shot along.
struct SDecalCommon
{
    void Setup(const CDecalInfo& info, const Vec3& direction);

    float m_sizeX = 0.0f;
    float m_sizeY = 0.0f;
    Vec3 m_direction = {0.0f, 0.0f, 0.0f};
};

class CSkinnedDecal;

// Builds a skinned decal's triangles from the mesh's data as it was when the
// decal was asked for; it holds one reference to the resource.
class CJobSpawnSkinnedDecal final : public IJob
{
public:
    ~CJobSpawnSkinnedDecal() override;
    bool Process() override { return true; }
    const char* GetName() const override { return "CJobSpawnSkinnedDecal"; }
    uint32_t GetColor() const override { return 0; }

    CSkinnedDecal* m_decal = nullptr;
    float m_sizeX = 0.0f;
    float m_sizeY = 0.0f;
    float m_centerX = 0.0f;
    float m_centerY = 0.0f;
    Vec3 m_position = {0.0f, 0.0f, 0.0f};
    Vec3 m_direction = {0.0f, 0.0f, 0.0f};
    Vec3 m_up = {0.0f, 0.0f, 0.0f};
    bool m_randomHorizontalFlip = false;
    bool m_useAngleFadeOut = false;
    TDynArray<int> m_bones;  // animation bones the decal may cover
    CBitSet m_visibleChunks; // one bit per chunk of the resource
    CAnimSkinnedMeshRes* m_resource = nullptr;
    uint32_t m_boneCount = 0;
    TDynArray<uint8_t> m_skinningMatrices; // bone count x 48 bytes, packed
};

// A decal on a skinned mesh; it owns its spawn job.
class CSkinnedDecal
{
public:
    ~CSkinnedDecal();

    SDecalCommon m_common;
    CJobSpawnSkinnedDecal* m_job = nullptr;
};

class CDecalManager
{
public:
    struct SScheduled
    {
        const CEntity* m_entity;
        uint16_t m_id;
        std::unique_ptr<CSkinnedDecal> m_decal;
    };

    static void Update() {}
    static void Shutdown() { Scheduled().clear(); }
    // False while the budget is used up and the last decal is still being
    // processed; tests set s_full.
    static bool CanSpawnDecal() { return !s_full; }
    // Takes the decal over; its id.
    static uint16_t ScheduleDecalSpawn(const CEntity* entity, CSkinnedDecal* decal);
    // Records its name.
    static void CloneDecals(const CEntity*, const CEntity*) { GStandInCalls.Record("CDecalManager::CloneDecals"); }
    // Forgets the entity's decals; records its name.
    static void DeleteDecals(const CEntity* entity);
    // The entity's decals into a gather job's list, skinned by the constant
    // buffer; a gather job calls it, so it records nothing.
    static void DrawDecalsMT(CFragmentListMT&, const CEntity*, uint16_t) {}
    // A command with one value to a skinned mesh's decal; recorded, and
    // answered with the value (no decal understands a command yet).
    float Command1F(const CEntity*, int, const char*, float value)
    {
        GStandInCalls.Record("CDecalManager::Command1F");
        return value;
    }

    static std::vector<SScheduled>& Scheduled();
    static inline bool s_full = false;
    static inline uint16_t s_nextId = 0;
};

// The water renderer. Its frame calls record their names; what the physics
// water asks of it works: the enabled flag (off: nothing draws water yet),
// the water level (a flat sea at m_level with the normal up until the waves
// come) and the water particle areas, a sorted array keyed by the owner.
class CWaterRenderer
{
public:
    struct SParticleArea
    {
        const CPhysicsWaterPhantom* m_owner;
        Vec3 m_min;
        Vec3 m_max;
    };

    static void Update() { GStandInCalls.Record("CWaterRenderer::Update"); }
    static void GatherRenderList() { GStandInCalls.Record("CWaterRenderer::GatherRenderList"); }
    static void Shutdown() {}

    bool IsEnabled() const { return m_enabled; }
    // point's Z becomes the water height at its X and Y; normal the unit
    // wave normal there.
    void GetWaterLevelParams(Vec3& point, Vec3& normal) const;

    // An owner filed again gets the new box.
    void RegisterWaterPhantom(const CPhysicsWaterPhantom* owner, const Vec3& min, const Vec3& max);
    // An owner not filed is left alone.
    void UnregisterWaterPhantom(const CPhysicsWaterPhantom* owner);
    const TDynArray<SParticleArea>& GetParticleAreas() const { return m_particleAreas; }

    // What scripts set: the flag, the level, the material and two vectors
    // are kept; the particle calls are recorded.
    void SetWaterParams(bool enabled, float level, const char* material, const Vec3& a, const Vec3& b);
    void SetWaterParticleParams(bool, float, float) { GStandInCalls.Record("CWaterRenderer::SetWaterParticleParams"); }
    void AddCustomParticle(int, const Vec3&) { GStandInCalls.Record("CWaterRenderer::AddCustomParticle"); }
    void RemoveCustomParticle(int) { GStandInCalls.Record("CWaterRenderer::RemoveCustomParticle"); }

    bool m_enabled = false;
    float m_level = 0.0f;
    String m_material;
    Vec3 m_params[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

private:
    // Where the owner is or would go.
    uint32_t AreaIndex(const CPhysicsWaterPhantom* owner) const;

    TDynArray<SParticleArea> m_particleAreas; // ascending owners
};

extern CWaterRenderer GWaterRenderer;
inline CDecalManager GDecalManager;

class CInstanceRenderer
{
public:
    static void GatherFoliageBegin() {}
    static inline unsigned short m_streamId = 0;
    static inline unsigned m_counters[4] = {};

    // The player's position, which the instances fade around; recorded.
    void SetPlayerPosition(const Vec3& position)
    {
        m_playerPosition = position;
        ++m_playerPositionSets;
    }
    Vec3 m_playerPosition{0.0f, 0.0f, 0.0f};
    int m_playerPositionSets = 0;
};
inline CInstanceRenderer GInstanceRenderer;
