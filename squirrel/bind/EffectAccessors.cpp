#include "squirrel/bind/EffectAccessors.h"

#include "engine/effects/EffectsStandIn.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/World.h"
#include "engine/world/WorldStandIn.h"
#include "squirrel/bind/EntitiesManager.h"
#include "engine/world/TriggerZoneScript.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"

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

// --- Particle emitter ---
void CreateAndAttach(CEntityParticleEmitter* emitter)
{
    if (emitter->m_particlesCapacity == 0)
        emitter->m_particlesCapacity = 4;
    emitter->m_created = true;
    if (GWorld && !emitter->IsAttached())
        emitter->Attach(GWorld);
}
void SetPaused(CEntityParticleEmitter* emitter, bool paused) { emitter->m_paused = paused; }
void SetMasterEmitterEntityId(CEntityParticleEmitter* emitter, int id)
{
    CEntity* master = GWorld ? GWorld->GetEntity(id) : nullptr;
    if (!master || (static_cast<uint32_t>(master->m_type) & CEntity::TYPE_PARTICLE_EMITTER) == 0)
        return;
    emitter->m_masterEmitterId = static_cast<unsigned>(id);
    static_cast<CEntityParticleEmitter*>(master)->m_isMaster = true;
}
void ForceDeleteAllParticles(CEntityParticleEmitter* emitter) { emitter->m_particlesAlive = 0; }
void RequestFadeout(CEntityParticleEmitter* emitter, bool fade) { emitter->m_fadeoutRequested = fade; }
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
void SetSegmentFxGap(CEntityLightning* lightning, int gap) { lightning->m_segmentFxGap = gap; }
void SetActive(CEntityLightning* lightning, bool active) { lightning->m_active = active; }
void SetExtraId(CEntityLightning* lightning, int id) { lightning->m_extraId = id; }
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
void SetBlockRotation(CEntityFlare* flare, bool on) { flare->m_blockRotation = on; }
void SetGroupPlayer(CEntityFlare* flare, bool on) { flare->m_groupPlayer = on; }
void SetVolumetricBlockRotation(CEntityFlare* flare, bool on) { flare->m_volumetricBlockRotation = on; }
void SetSortOffset(CEntityFlare* flare, float offset) { flare->m_sortOffset = offset; }
void SetVolumetricSortOffset(CEntityFlare* flare, float offset) { flare->m_volumetricSortOffset = offset; }
void SetAnimParams(CEntityFlare* flare, int type, float a, float b)
{
    flare->m_animType = type;
    flare->m_animParams[0] = a;
    flare->m_animParams[1] = b;
    if (type == 0)
        flare->m_animTime = 0.0f;
}

// --- Rain box and Vuriviru entity: each stores its argument ---
template <float CEntityRainBox::*Field>
void SetRain(CEntityRainBox* rain, float value)
{
    rain->*Field = value;
}
template <float CEntityVuriviru::*Field>
void SetVuriviruFloat(CEntityVuriviru* entity, float value)
{
    entity->*Field = value;
}
void SetAlwaysTick(CEntityVuriviru* entity, bool always) { entity->m_alwaysTick = always; }
template <auto CEntityRainBox::*Field, int Axis>
void StoreAxis(CEntityRainBox* rain, float value)
{
    (&(rain->*Field).x)[Axis] = value;
}

// --- Flamethrower ---
struct SFlamethrowerClass
{
};
CFlamethrower& Flamethrower() { return *CFlamethrower::GetInstance(); }
void ShutdownFlamethrower() { Flamethrower().Shutdown(); }
int GetFlameCount() { return static_cast<int>(Flamethrower().m_nodes.Count()); }
CScriptObject GetFlamePosition(int index)
{
    const TDynArray<Vec3>& nodes = Flamethrower().m_nodes;
    const bool known = index >= 0 && static_cast<uint32_t>(index) < nodes.Count();
    return TriggerZoneScript::ScriptVector(known ? nodes[index] : Vec3(0.0f, 0.0f, 0.0f));
}
CScriptObject FlameStart() { return GetFlamePosition(0); }
} // namespace

namespace CEffectAccessors
{
void SetParticlesMax(CEntityParticleEmitter* emitter, int count)
{
    emitter->m_particlesLimit = count > 0 ? count : 1;
    emitter->m_particlesCapacity = (emitter->m_particlesLimit + 3) / 4 * 4;
    emitter->m_particlesAlive = 0;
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
    AddCheckedMethod<E, &SetPaused, LiveEmitter>(emitter, "SetPaused");
    AddCheckedMethod<E, &SetMasterEmitterEntityId, LiveEmitter>(emitter, "SetMasterEmitterEntityId");
    AddCheckedMethod<E, &CEffectAccessors::SetParticlesMax, LiveEmitter>(emitter, "SetParticlesMax");
    AddCheckedMethod<E, &ForceDeleteAllParticles, LiveEmitter>(emitter, "ForceDeleteAllParticles");
    AddCheckedMethod<E, &RequestFadeout, LiveEmitter>(emitter, "RequestFadeout");
    AddCheckedMethod<E, &CEffectAccessors::SetColorBase, LiveEmitter>(emitter, "SetColorBase");
    AddCheckedMethod<E, &SetColorRGBARandomness, LiveEmitter>(emitter, "SetColorRGBARandomness");
    AddCheckedMethod<E, &CEffectAccessors::SetSoftnessStartDistance, LiveEmitter>(emitter, "SetSoftnessStartDistance");
    AddCheckedMethod<E, &SetVelocityConeMin, LiveEmitter>(emitter, "SetVelocityConeMin");
    AddCheckedMethod<E, &SetVelocityConeMax, LiveEmitter>(emitter, "SetVelocityConeMax");
    AddCheckedMethod<E, &SetRotationSpeed<0>, LiveEmitter>(emitter, "SetRotationSpeedX");
    AddCheckedMethod<E, &SetRotationSpeed<1>, LiveEmitter>(emitter, "SetRotationSpeedY");
    AddCheckedMethod<E, &SetRotationSpeed<2>, LiveEmitter>(emitter, "SetRotationSpeedZ");
    AddCheckedMethod<E, &SetLighting, LiveEmitter>(emitter, "SetLighting");
    AddCheckedMethod<E, &SetScreenSizeClamp, LiveEmitter>(emitter, "SetScreenSizeClamp");
    AddCheckedMethod<E, &SetEventFlag<2u>, LiveEmitter>(emitter, "SetWaterEnterFireEvent");
    AddCheckedMethod<E, &SetEventFlag<4u>, LiveEmitter>(emitter, "SetSingleParticleDeadFireEvent");

    using L = CEntityLightning;
    constexpr auto LiveLightning = &LiveEffect<L>;
    CExistingClass lightning("CEntityLightning");
    AddCheckedMethod<L, &SetLightningsNumber, LiveLightning>(lightning, "SetLightningsNumber");
    AddCheckedMethod<L, &SetSegmentFxGap, LiveLightning>(lightning, "SetSegmentFxGap");
    AddCheckedMethod<L, &SetActive, LiveLightning>(lightning, "SetActive");
    AddCheckedMethod<L, &SetExtraId, LiveLightning>(lightning, "SetExtraId");
    AddCheckedMethod<L, &SetFx<&L::SLightning::m_startFx>, LiveLightning>(lightning, "SetStartFx");
    AddCheckedMethod<L, &SetFx<&L::SLightning::m_endFx>, LiveLightning>(lightning, "SetEndFx");
    AddCheckedMethod<L, &ClearFx<&L::SLightning::m_startFx>, LiveLightning>(lightning, "ClearStartFx");
    AddCheckedMethod<L, &ClearFx<&L::SLightning::m_endFx>, LiveLightning>(lightning, "ClearEndFx");
    AddCheckedMethod<L, &AddSegmentFx, LiveLightning>(lightning, "AddSegmentFx");
    AddCheckedMethod<L, &ClearSegmentFx, LiveLightning>(lightning, "ClearSegmentFx");
    AddCheckedMethod<L, &CEffectAccessors::GetSegmentFxCount, LiveLightning>(lightning, "GetSegmentFxCount");
    AddCheckedMethod<L, &IsHidden, LiveLightning>(lightning, "IsHidden");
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
    AddCheckedMethod<Fl, &SetBlockRotation, LiveFlare>(flare, "SetBlockRotation");
    AddCheckedMethod<Fl, &SetGroupPlayer, LiveFlare>(flare, "SetGroupPlayer");
    AddCheckedMethod<Fl, &SetVolumetricBlockRotation, LiveFlare>(flare, "SetVolumetricBlockRotation");
    AddCheckedMethod<Fl, &SetSortOffset, LiveFlare>(flare, "SetSortOffset");
    AddCheckedMethod<Fl, &SetVolumetricSortOffset, LiveFlare>(flare, "SetVolumetricSortOffset");
    AddCheckedMethod<Fl, &SetAnimParams, LiveFlare>(flare, "SetAnimParams");

    using R = CEntityRainBox;
    constexpr auto LiveRain = &LiveEffect<R>;
    CExistingClass rain("CEntityRainBox");
    AddCheckedMethod<R, &SetRain<&R::m_splashIntensity>, LiveRain>(rain, "SetSplashIntensity");
    AddCheckedMethod<R, &SetRain<&R::m_fallIntensity>, LiveRain>(rain, "SetFallIntensity");
    AddCheckedMethod<R, &SetRain<&R::m_fallSpeed>, LiveRain>(rain, "SetFallSpeed");
    AddCheckedMethod<R, &StoreAxis<&R::m_fallTextureTile, 0>, LiveRain>(rain, "SetFallTextureTileX");
    AddCheckedMethod<R, &StoreAxis<&R::m_fallTextureTile, 1>, LiveRain>(rain, "SetFallTextureTileY");
    AddCheckedMethod<R, &StoreAxis<&R::m_splashTextureTile, 0>, LiveRain>(rain, "SetSplashTextureTileX");
    AddCheckedMethod<R, &StoreAxis<&R::m_splashTextureTile, 1>, LiveRain>(rain, "SetSplashTextureTileY");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 0>, LiveRain>(rain, "SetSizeX");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 1>, LiveRain>(rain, "SetSizeY");
    AddCheckedMethod<R, &StoreAxis<&R::m_size, 2>, LiveRain>(rain, "SetSizeZ");
    AddCheckedMethod<R, &SetRain<&R::m_falloffSize>, LiveRain>(rain, "SetFalloffSize");

    using V = CEntityVuriviru;
    constexpr auto LiveVuriviru = &LiveEffect<V>;
    CExistingClass vuriviru("CEntityVuriviru");
    AddCheckedMethod<V, &SetVuriviruFloat<&V::m_alphaNotFaced>, LiveVuriviru>(vuriviru, "SetAlphaNotFaced");
    AddCheckedMethod<V, &SetVuriviruFloat<&V::m_cursorMaxDistance>, LiveVuriviru>(vuriviru, "SetCursorMaxDistance");
    AddCheckedMethod<V, &SetAlwaysTick, LiveVuriviru>(vuriviru, "SetAlwaysTick");
}

void RegisterFlamethrower()
{
    SqPlus::SQClassDefNoConstructor<SFlamethrowerClass>("CFlamethrower")
        .StaticFunc(&ShutdownFlamethrower, "Shutdown")
        .StaticFunc(&FlameStart, "StartPos")
        .StaticFunc(&GetFlameCount, "GetSize")
        .StaticFunc(&GetFlamePosition, "GetPositionGlobal");
}
} // namespace SquirrelBind
