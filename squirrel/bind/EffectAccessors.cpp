#include "squirrel/bind/EffectAccessors.h"

#include "engine/effects/EffectsStandIn.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/shell/System.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/vuriviru/EntityVuriviru.h"
#include "engine/world/WorldStandIn.h"
#include "squirrel/bind/EntitiesManager.h"
#include "engine/world/TriggerZoneScript.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"

#include <algorithm>

namespace SquirrelBind
{
namespace
{
constexpr float DegreesToRadians = 0.017453292f;

template <class T>
T* LiveEffect(T* effect)
{
    return CEntitiesManager::LiveEntity(effect) ? effect : nullptr;
}

Vec4 ColourOf(unsigned colour)
{
    const auto byte = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    return Vec4(byte(16), byte(8), byte(0), byte(24));
}

// Setters that store their arguments into one member as given: one value,
// a pair of floats, three floats (x, y, z) or six floats.
template <class T>
struct SFieldOf;
template <class C, class V>
struct SFieldOf<V C::*>
{
    using Owner = C;
    using Value = V;
};
template <auto Field>
using TOwnerOf = typename SFieldOf<decltype(Field)>::Owner;

template <auto Field>
void Store(TOwnerOf<Field>* entity, typename SFieldOf<decltype(Field)>::Value value)
{
    entity->*Field = value;
}
template <auto Field>
void StorePair(TOwnerOf<Field>* entity, float first, float second)
{
    entity->*Field = Vec2(first, second);
}
template <auto Field>
void StoreXYZ(TOwnerOf<Field>* entity, float x, float y, float z)
{
    entity->*Field = Vec3(x, y, z);
}
template <auto Field>
void StoreSix(TOwnerOf<Field>* entity, float a, float b, float c, float d, float e, float f)
{
    const float values[6] = {a, b, c, d, e, f};
    std::copy(values, values + 6, entity->*Field);
}

// --- Particle emitter ---
using TEmitterStep = void (*)(CEntityParticleEmitter*);
void RainEmitter(CEntityParticleEmitter* emitter) { emitter->UpdateRainEmitter(); }
void History(CEntityParticleEmitter* emitter) { emitter->UpdateHistory(); }
void SpawnSubBoxes(CEntityParticleEmitter* emitter) { emitter->UpdateSpawnSubBoxes(true); }
void SpawnTime(CEntityParticleEmitter* emitter) { emitter->UpdateSpawnTimeCurrent(); }
void PreTickList(CEntityParticleEmitter* emitter) { emitter->PreTickListUpdate(); }

// A setter followed by the emitter's refresh of what derives from it.
template <auto Setter, TEmitterStep Then, class = decltype(Setter)>
struct SThen;
template <auto Setter, TEmitterStep Then, class... A>
struct SThen<Setter, Then, void (*)(CEntityParticleEmitter*, A...)>
{
    static void Call(CEntityParticleEmitter* emitter, A... arguments)
    {
        Setter(emitter, arguments...);
        Then(emitter);
    }
};

void CreateAndAttach(CEntityParticleEmitter* emitter)
{
    emitter->Create();
    if (GWorld && !emitter->IsAttached())
        emitter->Attach(GWorld);
}
void SetMasterEmitterEntityId(CEntityParticleEmitter* emitter, int id)
{
    CEntity* master = GWorld ? GWorld->GetEntity(id) : nullptr;
    if (!master || (static_cast<uint32_t>(master->m_type) & CEntity::TYPE_PARTICLE_EMITTER) == 0)
        return;
    emitter->m_masterEmitterId = static_cast<unsigned>(id);
    static_cast<CEntityParticleEmitter*>(master)->m_isMaster = true;
    master->PostTransformTickListUpdate();
}
void ForceDeleteAllParticles(CEntityParticleEmitter* emitter) { emitter->Reset(); }
void SetColorRGBARandomness(CEntityParticleEmitter* emitter, unsigned colour)
{
    emitter->m_colorRandomness = ColourOf(colour);
}
void SetVelocityConeMin(CEntityParticleEmitter* emitter, float degrees)
{
    emitter->m_velocityConeMin = degrees * DegreesToRadians;
}
void SetVelocityConeMax(CEntityParticleEmitter* emitter, float degrees)
{
    emitter->m_velocityConeMax = degrees * DegreesToRadians;
}
template <int Axis>
void SetEmitterRotation(CEntityParticleEmitter* emitter, float first, float second)
{
    (&emitter->m_rotationMin.x)[Axis] = first * DegreesToRadians;
    (&emitter->m_rotationMax.x)[Axis] = second * DegreesToRadians;
}
template <int Axis>
void SetRotationSpeed(CEntityParticleEmitter* emitter, float first, float second)
{
    (&emitter->m_rotationSpeedMin.x)[Axis] = first;
    (&emitter->m_rotationSpeedMax.x)[Axis] = second;
}
void SetLighting(CEntityParticleEmitter* emitter, float amount, float factor)
{
    emitter->m_lightingAmount = amount;
    emitter->m_lightingFactor = factor;
}
void SetScreenSizeClamp(CEntityParticleEmitter* emitter, float clamp) { emitter->m_screenSizeClamp = 2.0f * clamp; }
void SetOnWeapon(CEntityParticleEmitter* emitter, bool first, bool second)
{
    emitter->m_onWeapon[0] = first;
    emitter->m_onWeapon[1] = second;
}
void SetLightingParams(CEntityParticleEmitter* emitter, bool first, bool second, bool third)
{
    emitter->m_lightingParams[0] = first;
    emitter->m_lightingParams[1] = second;
    emitter->m_lightingParams[2] = third;
}
// The cache costs address space the system may not have.
void SetPhysicsUseTraceCache(CEntityParticleEmitter* emitter, bool use)
{
    emitter->m_physicsUseTraceCache = use && GSystem.m_largeAddressSpace;
}
template <uint32_t Bit>
void SetEventFlag(CEntityParticleEmitter* emitter, bool on)
{
    emitter->m_eventFlags = on ? emitter->m_eventFlags | Bit : emitter->m_eventFlags & ~Bit;
}

// --- Lightning ---
CEntityLightning::SLightning* LightningAt(CEntityLightning* lightning, int index)
{
    return index >= 0 && static_cast<uint32_t>(index) < lightning->m_lightnings.Count()
               ? &lightning->m_lightnings[index]
               : nullptr;
}
void SetLightningsNumber(CEntityLightning* lightning, int count)
{
    lightning->m_lightnings.Resize(count > 0 ? static_cast<uint32_t>(count) : 0u);
}
void SetEndPositionEntity(CEntityLightning* lightning, int id, int bone)
{
    const CEntity* entity = GWorld && id != -1 ? GWorld->GetEntity(id) : nullptr;
    lightning->m_endPositionEntityId = entity ? id : -1;
    const bool skinned = entity && (static_cast<uint32_t>(entity->m_type) & CEntity::TYPE_SKINNEDMESH) != 0;
    lightning->m_endPositionBone = skinned ? bone : -1;
}
void SetEndPosTrace(CEntityLightning* lightning, bool trace, bool fromStart)
{
    lightning->m_endFxTraceGeometry = trace;
    lightning->m_endFxTraceGeometryFromStart = fromStart;
}
template <int CEntityLightning::SLightning::*Field>
void SetFx(CEntityLightning* lightning, int index, int effect)
{
    if (CEntityLightning::SLightning* one = LightningAt(lightning, index))
        one->*Field = effect;
}
template <int CEntityLightning::SLightning::*Field>
void ClearFx(CEntityLightning* lightning, int index)
{
    SetFx<Field>(lightning, index, 0);
}
void AddSegmentFx(CEntityLightning* lightning, int index, int effect)
{
    if (CEntityLightning::SLightning* one = LightningAt(lightning, index))
        one->m_segmentFx.PushBack(effect);
}
void ClearSegmentFx(CEntityLightning* lightning, int index)
{
    if (CEntityLightning::SLightning* one = LightningAt(lightning, index))
        one->m_segmentFx.Clear();
}
bool IsHidden(CEntityLightning* lightning, int index)
{
    const CEntityLightning::SLightning* one = LightningAt(lightning, index);
    return one && one->m_hidden;
}

// --- Occluder ---
int AddVertex(CEntityOccluder* occluder, int convex, float x, float y, float z)
{
    if (convex < 0 || static_cast<uint32_t>(convex) >= occluder->m_convexes.Count())
        return -1;
    CVisConvex& polygon = occluder->m_convexes[convex];
    polygon.Add(Vec3(x, y, z), 0);
    return static_cast<int>(polygon.m_vertexCount) - 1;
}
bool ClearConvex(CEntityOccluder* occluder, int convex)
{
    if (convex < 0 || static_cast<uint32_t>(convex) >= occluder->m_convexes.Count())
        return false;
    occluder->ClearConvex(convex);
    return true;
}
void SetAreaModifierName(CEntityEnvMap* envMap, const char* name)
{
    if (!(envMap->GetAreaModifierName() == StringOf(name)))
        envMap->SetAreaModifierName(TextOrEmpty(name));
}

// --- Flare ---
void SetOcclusionFadeSpeed(CEntityFlare* flare, float speed)
{
    flare->m_occlusionFadeSpeed = speed > 0.99f ? 100.0f : speed;
}
void SetAnimParams(CEntityFlare* flare, int type, float a, float b)
{
    flare->m_animType = type;
    flare->m_animParams[0] = a;
    flare->m_animParams[1] = b;
    if (type == 0)
        flare->m_animTime = 0.0f;
    flare->PostTransformTickListUpdate();
}

// --- Rain box ---
template <auto CEntityRainBox::*Field, int Axis>
void StoreAxis(CEntityRainBox* rain, float value)
{
    (&(rain->*Field).x)[Axis] = value;
}

// --- Flamethrower ---
struct SFlamethrowerClass
{
};
} // namespace

namespace CEffectAccessors
{
void SetParticlesMax(CEntityParticleEmitter* emitter, int count)
{
    emitter->m_particlesLimit = count > 0 ? count : 1;
    emitter->m_particlesCapacity = (emitter->m_particlesLimit + 3) / 4 * 4;
    emitter->Reset();
}

void SetColorBase(CEntityParticleEmitter* emitter, unsigned colour) { emitter->m_colorBase = ColourOf(colour); }

void SetSoftnessStartDistance(CEntityParticleEmitter* emitter, float distance)
{
    emitter->m_softnessStartDistance = distance < 0.0001f ? 0.0f : 1.0f / (distance * distance);
}

int GetSegmentFxCount(CEntityLightning* lightning, int index)
{
    const CEntityLightning::SLightning* one = LightningAt(lightning, index);
    if (!one)
        return 0;
    const uint32_t points = one->m_points.Count();
    return points < 2 ? 0 : static_cast<int>((points - 2) / static_cast<uint32_t>(lightning->m_segmentFxGap + 1));
}
} // namespace CEffectAccessors

void RegisterLightningAndEmitterAccessors()
{
    using E = CEntityParticleEmitter;
    constexpr auto LiveEmitter = &LiveEffect<E>;
    CExistingClass emitter("CEntityParticleEmitter");
    AddCheckedMethod<E, &CreateAndAttach, LiveEmitter>(emitter, "Create");
    AddCheckedMethod<E, &Store<&E::m_paused>, LiveEmitter>(emitter, "SetPaused");
    AddCheckedMethod<E, &SetMasterEmitterEntityId, LiveEmitter>(emitter, "SetMasterEmitterEntityId");
    AddCheckedMethod<E, &CEffectAccessors::SetParticlesMax, LiveEmitter>(emitter, "SetParticlesMax");
    AddCheckedMethod<E, &ForceDeleteAllParticles, LiveEmitter>(emitter, "ForceDeleteAllParticles");
    AddCheckedMethod<E, &Store<&E::m_fadeoutRequested>, LiveEmitter>(emitter, "RequestFadeout");
    AddCheckedMethod<E, &CEffectAccessors::SetColorBase, LiveEmitter>(emitter, "SetColorBase");
    AddCheckedMethod<E, &SetColorRGBARandomness, LiveEmitter>(emitter, "SetColorRGBARandomness");
    AddCheckedMethod<E, &CEffectAccessors::SetSoftnessStartDistance, LiveEmitter>(emitter, "SetSoftnessStartDistance");
    AddCheckedMethod<E, &SThen<&SetVelocityConeMin, &RainEmitter>::Call, LiveEmitter>(emitter, "SetVelocityConeMin");
    AddCheckedMethod<E, &SThen<&SetVelocityConeMax, &RainEmitter>::Call, LiveEmitter>(emitter, "SetVelocityConeMax");
    AddCheckedMethod<E, &SThen<&SetRotationSpeed<0>, &RainEmitter>::Call, LiveEmitter>(emitter, "SetRotationSpeedX");
    AddCheckedMethod<E, &SThen<&SetRotationSpeed<1>, &RainEmitter>::Call, LiveEmitter>(emitter, "SetRotationSpeedY");
    AddCheckedMethod<E, &SThen<&SetRotationSpeed<2>, &RainEmitter>::Call, LiveEmitter>(emitter, "SetRotationSpeedZ");
    AddCheckedMethod<E, &SetLighting, LiveEmitter>(emitter, "SetLighting");
    AddCheckedMethod<E, &SetScreenSizeClamp, LiveEmitter>(emitter, "SetScreenSizeClamp");
    AddCheckedMethod<E, &SetEventFlag<2u>, LiveEmitter>(emitter, "SetWaterEnterFireEvent");
    AddCheckedMethod<E, &SetEventFlag<4u>, LiveEmitter>(emitter, "SetSingleParticleDeadFireEvent");

    AddCheckedMethod<E, &Store<&E::m_emitterLooped>, LiveEmitter>(emitter, "SetEmitterLooped");
    AddCheckedMethod<E, &Store<&E::m_emitterAlwaysSimulate>, LiveEmitter>(emitter, "SetEmitterAlwaysSimulate");
    AddCheckedMethod<E, &Store<&E::m_emitterWarmUp>, LiveEmitter>(emitter, "SetEmitterWarmUp");
    AddCheckedMethod<E, &Store<&E::m_emitterTime>, LiveEmitter>(emitter, "SetEmitterTime");
    AddCheckedMethod<E, &SThen<&Store<&E::m_emitterType>, &RainEmitter>::Call, LiveEmitter>(emitter, "SetEmitterType");
    AddCheckedMethod<E, &SThen<&Store<&E::m_emitterRotationSpeed>, &PreTickList>::Call, LiveEmitter>(
        emitter, "SetEmitterRotationSpeed");
    AddCheckedMethod<E, &SThen<&Store<&E::m_trailsNum>, &History>::Call, LiveEmitter>(emitter, "SetTrailsNum");
    AddCheckedMethod<E, &Store<&E::m_trailSegmentLength>, LiveEmitter>(emitter, "SetTrailSegmentLength");
    AddCheckedMethod<E, &Store<&E::m_trailSegmentPerTexture>, LiveEmitter>(emitter, "SetTrailSegmentPerTexture");
    AddCheckedMethod<E, &Store<&E::m_trailSegmentFadeOut>, LiveEmitter>(emitter, "SetTrailSegmentFadeOut");
    AddCheckedMethod<E, &Store<&E::m_trailFadeOutDistance>, LiveEmitter>(emitter, "SetTrailFadeOutDistance");
    AddCheckedMethod<E, &Store<&E::m_localBoxFixed>, LiveEmitter>(emitter, "SetLocalBoxFixed");
    AddCheckedMethod<E, &StoreXYZ<&E::m_localBoxMin>, LiveEmitter>(emitter, "SetLocalBoxMin");
    AddCheckedMethod<E, &StoreXYZ<&E::m_localBoxMax>, LiveEmitter>(emitter, "SetLocalBoxMax");
    AddCheckedMethod<E, &SThen<&Store<&E::m_spawnType>, &SpawnSubBoxes>::Call, LiveEmitter>(emitter, "SetSpawnType");
    AddCheckedMethod<E, &SThen<&Store<&E::m_spawnStartTime>, &SpawnTime>::Call, LiveEmitter>(emitter,
                                                                                             "SetSpawnStartTime");
    AddCheckedMethod<E, &SThen<&Store<&E::m_spawnStartTimeRandomness>, &SpawnTime>::Call, LiveEmitter>(
        emitter, "SetSpawnStartTimeRandomness");
    AddCheckedMethod<E, &Store<&E::m_spawnMultiplier>, LiveEmitter>(emitter, "SetSpawnMultiplier");
    AddCheckedMethod<E, &Store<&E::m_useGlobalSpawnMultiplier>, LiveEmitter>(emitter, "SetUseGlobalSpawnMultiplier");
    AddCheckedMethod<E, &SThen<&StoreSix<&E::m_spawnBoxSize>, &SpawnSubBoxes>::Call, LiveEmitter>(emitter,
                                                                                                  "SetSpawnBoxSize");
    AddCheckedMethod<E, &SThen<&StoreSix<&E::m_spawnBoxSizeMin>, &SpawnSubBoxes>::Call, LiveEmitter>(
        emitter, "SetSpawnBoxSizeMin");
    AddCheckedMethod<E, &Store<&E::m_spawnTraceLength>, LiveEmitter>(emitter, "SetSpawnTraceLength");
    AddCheckedMethod<E, &Store<&E::m_alignVelocity>, LiveEmitter>(emitter, "SetAlignVelocity");
    AddCheckedMethod<E, &SThen<&StoreXYZ<&E::m_velocityLocalMin>, &RainEmitter>::Call, LiveEmitter>(
        emitter, "SetVelocityLocalMin");
    AddCheckedMethod<E, &SThen<&StoreXYZ<&E::m_velocityLocalMax>, &RainEmitter>::Call, LiveEmitter>(
        emitter, "SetVelocityLocalMax");
    AddCheckedMethod<E, &Store<&E::m_speedMultiplier>, LiveEmitter>(emitter, "SetSpeedMultiplier");
    AddCheckedMethod<E, &Store<&E::m_speedRandomness>, LiveEmitter>(emitter, "SetSpeedRandomness");
    AddCheckedMethod<E, &SThen<&Store<&E::m_velocityDirection>, &RainEmitter>::Call, LiveEmitter>(
        emitter, "SetVelocityDirection");
    AddCheckedMethod<E, &SThen<&Store<&E::m_velocityDamping>, &RainEmitter>::Call, LiveEmitter>(emitter,
                                                                                                "SetVelocityDamping");
    AddCheckedMethod<E, &Store<&E::m_windForceMultiplier>, LiveEmitter>(emitter, "SetWindForceMultiplier");
    AddCheckedMethod<E, &SetEmitterRotation<0>, LiveEmitter>(emitter, "SetRotationX");
    AddCheckedMethod<E, &SetEmitterRotation<1>, LiveEmitter>(emitter, "SetRotationY");
    AddCheckedMethod<E, &SetEmitterRotation<2>, LiveEmitter>(emitter, "SetRotationZ");
    AddCheckedMethod<E, &Store<&E::m_luminanceRandomness>, LiveEmitter>(emitter, "SetLuminanceRandomness");
    AddCheckedMethod<E, &Store<&E::m_alphaMultiplier>, LiveEmitter>(emitter, "SetAlphaMultiplier");
    AddCheckedMethod<E, &StorePair<&E::m_referencePoint>, LiveEmitter>(emitter, "SetReferencePoint");
    AddCheckedMethod<E, &Store<&E::m_sizeMultiplier>, LiveEmitter>(emitter, "SetSizeMultiplier");
    AddCheckedMethod<E, &Store<&E::m_sizeRandomness>, LiveEmitter>(emitter, "SetSizeRandomness");
    AddCheckedMethod<E, &Store<&E::m_aspect>, LiveEmitter>(emitter, "SetAspect");
    AddCheckedMethod<E, &StorePair<&E::m_lifeTime>, LiveEmitter>(emitter, "SetLifeTime");
    AddCheckedMethod<E, &SThen<&StoreXYZ<&E::m_acceleration>, &RainEmitter>::Call, LiveEmitter>(emitter,
                                                                                                "SetAcceleration");
    AddCheckedMethod<E, &StoreXYZ<&E::m_localAcceleration>, LiveEmitter>(emitter, "SetLocalAcceleration");
    AddCheckedMethod<E, &StorePair<&E::m_motionDeformScale>, LiveEmitter>(emitter, "SetMotionDeformScale");
    AddCheckedMethod<E, &StorePair<&E::m_motionDeformVelocity>, LiveEmitter>(emitter, "SetMotionDeformVelocity");
    AddCheckedMethod<E, &Store<&E::m_worldSpace>, LiveEmitter>(emitter, "SetWorldSpace");
    AddCheckedMethod<E, &Store<&E::m_sorted>, LiveEmitter>(emitter, "SetSorted");
    AddCheckedMethod<E, &Store<&E::m_zSortOffset>, LiveEmitter>(emitter, "SetZSortOffset");
    AddCheckedMethod<E, &Store<&E::m_refractionNoDiffuse>, LiveEmitter>(emitter, "SetRefractionNoDiffuse");
    AddCheckedMethod<E, &Store<&E::m_refractionScale>, LiveEmitter>(emitter, "SetRefractionScale");
    AddCheckedMethod<E, &Store<&E::m_offscreenEnable>, LiveEmitter>(emitter, "SetOffscreenEnable");
    AddCheckedMethod<E, &SetOnWeapon, LiveEmitter>(emitter, "SetOnWeapon");
    AddCheckedMethod<E, &Store<&E::m_groupPlayer>, LiveEmitter>(emitter, "SetGroupPlayer");
    AddCheckedMethod<E, &Store<&E::m_rainMapZOffset>, LiveEmitter>(emitter, "SetRainMapZOffset");
    AddCheckedMethod<E, &Store<&E::m_rainIsSplash>, LiveEmitter>(emitter, "SetRainIsSplash");
    AddCheckedMethod<E, &Store<&E::m_maxDistanceOffset>, LiveEmitter>(emitter, "SetMaxDistanceOffset");
    AddCheckedMethod<E, &SThen<&Store<&E::m_alignParticle>, &History>::Call, LiveEmitter>(emitter, "SetAlignParticle");
    AddCheckedMethod<E, &StorePair<&E::m_textureFlip>, LiveEmitter>(emitter, "SetTextureFlip");
    AddCheckedMethod<E, &SetLightingParams, LiveEmitter>(emitter, "SetLightingParams");
    AddCheckedMethod<E, &Store<&E::m_animationFPS>, LiveEmitter>(emitter, "SetAnimationFPS");
    AddCheckedMethod<E, &Store<&E::m_animationSets>, LiveEmitter>(emitter, "SetAnimationSets");
    AddCheckedMethod<E, &Store<&E::m_animationInitialRandomness>, LiveEmitter>(emitter,
                                                                               "SetAnimationInitialRandomness");
    AddCheckedMethod<E, &SetPhysicsUseTraceCache, LiveEmitter>(emitter, "SetPhysicsUseTraceCache");
    AddCheckedMethod<E, &Store<&E::m_physicsKillOnHit>, LiveEmitter>(emitter, "SetPhysicsKillOnHit");
    AddCheckedMethod<E, &Store<&E::m_physicsKillOnSpeed>, LiveEmitter>(emitter, "SetPhysicsKillOnSpeed");
    AddCheckedMethod<E, &Store<&E::m_physicsEventOnHit>, LiveEmitter>(emitter, "SetPhysicsEventOnHit");
    AddCheckedMethod<E, &StorePair<&E::m_physicsBounciness>, LiveEmitter>(emitter, "SetPhysicsBounciness");
    AddCheckedMethod<E, &Store<&E::m_physicsBouncinessBaseSize>, LiveEmitter>(emitter, "SetPhysicsBouncinessBaseSize");
    AddCheckedMethod<E, &Store<&E::m_lights>, LiveEmitter>(emitter, "SetLights");
    AddCheckedMethod<E, &StoreXYZ<&E::m_lightsParams>, LiveEmitter>(emitter, "SetLightsParams");
    AddCheckedMethod<E, &StorePair<&E::m_lightsIntensityFlicker>, LiveEmitter>(emitter, "SetLightsIntensityFlicker");
    AddCheckedMethod<E, &Store<&E::m_useFog>, LiveEmitter>(emitter, "SetUseFog");

    using L = CEntityLightning;
    constexpr auto LiveLightning = &LiveEffect<L>;
    CExistingClass lightning("CEntityLightning");
    AddCheckedMethod<L, &SetLightningsNumber, LiveLightning>(lightning, "SetLightningsNumber");
    AddCheckedMethod<L, &Store<&L::m_segmentFxGap>, LiveLightning>(lightning, "SetSegmentFxGap");
    AddCheckedMethod<L, &Store<&L::m_active>, LiveLightning>(lightning, "SetActive");
    AddCheckedMethod<L, &Store<&L::m_extraId>, LiveLightning>(lightning, "SetExtraId");
    AddCheckedMethod<L, &SetFx<&L::SLightning::m_startFx>, LiveLightning>(lightning, "SetStartFx");
    AddCheckedMethod<L, &SetFx<&L::SLightning::m_endFx>, LiveLightning>(lightning, "SetEndFx");
    AddCheckedMethod<L, &ClearFx<&L::SLightning::m_startFx>, LiveLightning>(lightning, "ClearStartFx");
    AddCheckedMethod<L, &ClearFx<&L::SLightning::m_endFx>, LiveLightning>(lightning, "ClearEndFx");
    AddCheckedMethod<L, &AddSegmentFx, LiveLightning>(lightning, "AddSegmentFx");
    AddCheckedMethod<L, &ClearSegmentFx, LiveLightning>(lightning, "ClearSegmentFx");
    AddCheckedMethod<L, &CEffectAccessors::GetSegmentFxCount, LiveLightning>(lightning, "GetSegmentFxCount");
    AddCheckedMethod<L, &IsHidden, LiveLightning>(lightning, "IsHidden");
    AddCheckedMethod<L, &Store<&L::m_fxGlobalPosition>, LiveLightning>(lightning, "SetFxGlobalPosition");
    AddCheckedMethod<L, &SetEndPositionEntity, LiveLightning>(lightning, "SetEndPositionEntity");

    AddCheckedMethod<L, &Store<&L::m_renderBlended>, LiveLightning>(lightning, "SetRenderBlended");
    AddCheckedMethod<L, &Store<&L::m_startFxTraceGeometry>, LiveLightning>(lightning, "SetStartPosTrace");
    AddCheckedMethod<L, &SetEndPosTrace, LiveLightning>(lightning, "SetEndPosTrace");
    AddCheckedMethod<L, &Store<&L::m_startRadius>, LiveLightning>(lightning, "SetStartRadius");
    AddCheckedMethod<L, &Store<&L::m_endRadius>, LiveLightning>(lightning, "SetEndRadius");
    AddCheckedMethod<L, &Store<&L::m_startMaxCone>, LiveLightning>(lightning, "SetStartMaxCone");
    AddCheckedMethod<L, &Store<&L::m_endMaxCone>, LiveLightning>(lightning, "SetEndMaxCone");
    AddCheckedMethod<L, &Store<&L::m_startJumpChance>, LiveLightning>(lightning, "SetStartJumpChance");
    AddCheckedMethod<L, &Store<&L::m_endJumpChance>, LiveLightning>(lightning, "SetEndJumpChance");
    AddCheckedMethod<L, &StorePair<&L::m_startMoveSpeed>, LiveLightning>(lightning, "SetStartMoveSpeed");
    AddCheckedMethod<L, &StorePair<&L::m_endMoveSpeed>, LiveLightning>(lightning, "SetEndMoveSpeed");
    AddCheckedMethod<L, &StorePair<&L::m_visibleTime>, LiveLightning>(lightning, "SetVisibleTime");
    AddCheckedMethod<L, &StorePair<&L::m_hiddenTime>, LiveLightning>(lightning, "SetHiddenTime");
    AddCheckedMethod<L, &Store<&L::m_blendOutTime>, LiveLightning>(lightning, "SetBlendOutTime");
    AddCheckedMethod<L, &StorePair<&L::m_armPosition>, LiveLightning>(lightning, "SetArmPosition");
    AddCheckedMethod<L, &StorePair<&L::m_armTimeBetween>, LiveLightning>(lightning, "SetArmTimeBetween");
    AddCheckedMethod<L, &Store<&L::m_armSize>, LiveLightning>(lightning, "SetArmSize");
    AddCheckedMethod<L, &StorePair<&L::m_armLifeTime>, LiveLightning>(lightning, "SetArmLifeTime");
    AddCheckedMethod<L, &StorePair<&L::m_armBlendOutTime>, LiveLightning>(lightning, "SetArmBlendOutTime");
    AddCheckedMethod<L, &StorePair<&L::m_armScale>, LiveLightning>(lightning, "SetArmScale");
    AddCheckedMethod<L, &StorePair<&L::m_armAngle>, LiveLightning>(lightning, "SetArmAngle");
    AddCheckedMethod<L, &Store<&L::m_segmentWidth>, LiveLightning>(lightning, "SetSegmentWidth");
    AddCheckedMethod<L, &Store<&L::m_segmentWidthScaleAtStart>, LiveLightning>(lightning,
                                                                               "SetSegmentWidthScaleAtStart");
    AddCheckedMethod<L, &Store<&L::m_segmentWidthScaleLength>, LiveLightning>(lightning, "SetSegmentWidthScaleLength");
    AddCheckedMethod<L, &Store<&L::m_segmentLength>, LiveLightning>(lightning, "SetSegmentLength");
    AddCheckedMethod<L, &Store<&L::m_segmentLengthScale>, LiveLightning>(lightning, "SetSegmentLengthScale");
    AddCheckedMethod<L, &Store<&L::m_segmentMaxMoveDist>, LiveLightning>(lightning, "SetSegmentMaxMoveDist");
    AddCheckedMethod<L, &StorePair<&L::m_segmentMoveTime>, LiveLightning>(lightning, "SetSegmentMoveTime");
    AddCheckedMethod<L, &StorePair<&L::m_segmentNotMoveTime>, LiveLightning>(lightning, "SetSegmentNotMoveTime");
    AddCheckedMethod<L, &StorePair<&L::m_segmentShowTime>, LiveLightning>(lightning, "SetSegmentShowTime");
    AddCheckedMethod<L, &StorePair<&L::m_segmentBlendTime>, LiveLightning>(lightning, "SetSegmentBlendTime");
    AddCheckedMethod<L, &Store<&L::m_movingTexWidth>, LiveLightning>(lightning, "SetMovingTexWidth");
    AddCheckedMethod<L, &Store<&L::m_movingTexturePerMeter>, LiveLightning>(lightning, "SetMovingTexturePerMeter");
    AddCheckedMethod<L, &Store<&L::m_movingTextureSpeed>, LiveLightning>(lightning, "SetMovingTextureSpeed");
    AddCheckedMethod<L, &Store<&L::m_softnessStartDistance>, LiveLightning>(lightning, "SetSoftness");
}

void RegisterSpecialEntityAccessors()
{
    CExistingClass cable("CEntityCable");
    AddCheckedMethod<CEntityCable, &CEntityCable::SetActive, &LiveEffect<CEntityCable>>(cable, "SetActive");

    using F = CEntityFogVolume;
    constexpr auto LiveFog = &LiveEffect<F>;
    CExistingClass fog("CEntityFogVolume");
    AddCheckedMethod<F, &F::SetScale, LiveFog>(fog, "SetScale");
    AddCheckedMethod<F, &F::SetColor, LiveFog>(fog, "SetColor");
    AddCheckedMethod<F, &F::SetDensity, LiveFog>(fog, "SetDensity");
    AddCheckedMethod<F, &F::SetMaxVal, LiveFog>(fog, "SetMaxVal");
    AddCheckedMethod<F, &F::SetHeightFogStart, LiveFog>(fog, "SetHeightFogStart");
    AddCheckedMethod<F, &F::SetHeightFogEnable, LiveFog>(fog, "SetHeightFogEnable");

    using Oc = CEntityOccluder;
    constexpr auto LiveOccluder = &LiveEffect<Oc>;
    CExistingClass occluder("CEntityOccluder");
    AddCheckedMethod<Oc, &Oc::AddConvex, LiveOccluder>(occluder, "AddConvex");
    AddCheckedMethod<Oc, &AddVertex, LiveOccluder>(occluder, "AddVertex");
    AddCheckedMethod<Oc, &ClearConvex, LiveOccluder>(occluder, "ClearConvex");

    using Ev = CEntityEnvMap;
    constexpr auto LiveEnvMap = &LiveEffect<Ev>;
    CExistingClass envMap("CEntityEnvMap");
    AddCheckedMethod<Ev, &Ev::SetEnvMapSize, LiveEnvMap>(envMap, "SetEnvMapSize");
    AddCheckedMethod<Ev, &Ev::SetClipBoxSize, LiveEnvMap>(envMap, "SetClipBoxSize");
    AddCheckedMethod<Ev, &Ev::SetClipBoxOffset, LiveEnvMap>(envMap, "SetClipBoxOffset");
    AddCheckedMethod<Ev, &Ev::SetClipBoxAngle, LiveEnvMap>(envMap, "SetClipBoxAngle");
    AddCheckedMethod<Ev, &Ev::SetClipBoxEnabled, LiveEnvMap>(envMap, "SetClipBoxEnabled");
    AddCheckedMethod<Ev, &SetAreaModifierName, LiveEnvMap>(envMap, "SetAreaModifierName");

    using Fl = CEntityFlare;
    constexpr auto LiveFlare = &LiveEffect<Fl>;
    CExistingClass flare("CEntityFlare");
    AddCheckedMethod<Fl, &SetOcclusionFadeSpeed, LiveFlare>(flare, "SetOcclusionFadeSpeed");
    AddCheckedMethod<Fl, &Store<&Fl::m_blockRotation>, LiveFlare>(flare, "SetBlockRotation");
    AddCheckedMethod<Fl, &Store<&Fl::m_groupPlayer>, LiveFlare>(flare, "SetGroupPlayer");
    AddCheckedMethod<Fl, &Store<&Fl::m_volumetricBlockRotation>, LiveFlare>(flare, "SetVolumetricBlockRotation");
    AddCheckedMethod<Fl, &Store<&Fl::m_sortOffset>, LiveFlare>(flare, "SetSortOffset");
    AddCheckedMethod<Fl, &Store<&Fl::m_volumetricSortOffset>, LiveFlare>(flare, "SetVolumetricSortOffset");
    AddCheckedMethod<Fl, &SetAnimParams, LiveFlare>(flare, "SetAnimParams");

    using R = CEntityRainBox;
    constexpr auto LiveRain = &LiveEffect<R>;
    CExistingClass rain("CEntityRainBox");
    AddCheckedMethod<R, &Store<&R::m_splashIntensity>, LiveRain>(rain, "SetSplashIntensity");
    AddCheckedMethod<R, &Store<&R::m_fallIntensity>, LiveRain>(rain, "SetFallIntensity");
    AddCheckedMethod<R, &Store<&R::m_fallSpeed>, LiveRain>(rain, "SetFallSpeed");
    AddCheckedMethod<R, &StoreAxis<&R::m_fallTextureTile, 0>, LiveRain>(rain, "SetFallTextureTileX");
    AddCheckedMethod<R, &StoreAxis<&R::m_fallTextureTile, 1>, LiveRain>(rain, "SetFallTextureTileY");
    AddCheckedMethod<R, &StoreAxis<&R::m_splashTextureTile, 0>, LiveRain>(rain, "SetSplashTextureTileX");
    AddCheckedMethod<R, &StoreAxis<&R::m_splashTextureTile, 1>, LiveRain>(rain, "SetSplashTextureTileY");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 0>, LiveRain>(rain, "SetSizeX");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 1>, LiveRain>(rain, "SetSizeY");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 2>, LiveRain>(rain, "SetSizeZ");
    AddCheckedMethod<R, &Store<&R::m_falloffSize>, LiveRain>(rain, "SetFalloffSize");

    using V = CEntityVuriviru;
    constexpr auto LiveVuriviru = &LiveEffect<V>;
    CExistingClass vuriviru("CEntityVuriviru");
    AddCheckedMethod<V, &Store<&V::m_alphaNotFaced>, LiveVuriviru>(vuriviru, "SetAlphaNotFaced");
    AddCheckedMethod<V, &Store<&V::m_cursorMaxDistance>, LiveVuriviru>(vuriviru, "SetCursorMaxDistance");
    AddCheckedMethod<V, &Store<&V::m_alwaysTick>, LiveVuriviru>(vuriviru, "SetAlwaysTick");
}

void RegisterFlamethrower()
{
    SqPlus::SQClassDefNoConstructor<SFlamethrowerClass>("CFlamethrower")
        .StaticFunc(&CFlamethrower::InitializeS, "Initialize")
        .StaticFunc(&CFlamethrower::ShutdownS, "Shutdown")
        .StaticFunc(&CFlamethrower::StartPosS, "StartPos")
        .StaticFunc(&CFlamethrower::GetSize, "GetSize")
        .StaticFunc(&CFlamethrower::GetPositionGlobal, "GetPositionGlobal")
        .StaticFunc(&CFlamethrower::TraceS, "Trace");
}
} // namespace SquirrelBind
