/*
 * Binds script method names to setters on effect entities through constant tables, one per script
 * class. A script call passes the live-entity check named in its row, then reaches a template that
 * writes one member, a helper that converts or validates first, or the entity's own method.
 * Emitter setters that feed derived state are wrapped in SThen, which stores the value and then
 * runs the matching refresh. The tables register nothing themselves: the class definitions fetch
 * them through the accessor functions and pick rows by name. The flamethrower differs, having
 * static functions and no receiver, so it is registered here directly.
 */
#include "squirrel/bind/EffectAccessors.h"

#include "engine/effects/particles/EntityRainBox.h"
#include "engine/effects/particles/Flamethrower.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/shell/System.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/EntityClassRows.h"
#include "engine/world/TriggerZoneScript.h"
#include "squirrel/bind/ScriptClassTable.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"

#include <algorithm>

namespace SquirrelBind
{
namespace
{
// Pi / 180 as a float, so 180 degrees becomes about 3.14159. The velocity cone and emitter
// rotation setters use it; the rotation speed setters do not.
constexpr float DegreesToRadians = 0.017453292f;

// The receiver check that the rows below pass to AddMethodRow. It has to be a constant expression
// because it is used as a template argument, which is why each accessor function can give it a
// short local name.
template <class T>
constexpr auto LiveEffect = &CEntitiesManager::LiveEntityOf<T>;

// Unpacks a colour word into floats from 0 to 1. For 0x80FF4000 the result is (1.0, 0.0 + 64 / 255
// = 0.251, 0.0, 128 / 255 = 0.502).
Vec4 ColourOf(unsigned colour)
{
    // The mask drops the higher bytes that the shift leaves in place: 0x80FF4000 >> 16 is 0x80FF,
    // and only 0xFF of it is red. The word is unsigned, so a high alpha byte is not sign-extended.
    const auto byte = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    return Vec4(byte(16), byte(8), byte(0), byte(24));
}

// Setters that store their arguments into one member as given: one value,
// a pair of floats, three floats (x, y, z) or six floats.
template <class T>
struct SFieldOf;
// Splits a pointer-to-member type into its class and its value type. For a member declared in a
// base class, the language gives the base as C even when the pointer is written through the
// derived class, so Owner is the declaring class.
template <class C, class V>
struct SFieldOf<V C::*>
{
    using Owner = C;
    using Value = V;
};
// Shortens the parameter types of the store templates below. It cannot be deduced from a call, so
// Field is spelled out in each row.
template <auto Field>
using TOwnerOf = typename SFieldOf<decltype(Field)>::Owner;

// The parameter takes the member's own type, so changing the type of a member also changes what
// the script method accepts. There is no range check and no refresh; a member that other state is
// computed from goes through SThen as well.
template <auto Field>
void Store(TOwnerOf<Field>* entity, typename SFieldOf<decltype(Field)>::Value value)
{
    entity->*Field = value;
}
// The two numbers keep their order and are not sorted, so for a member used as a range the script
// has to pass the lower end first if the reader of the member expects that.
template <auto Field>
void StorePair(TOwnerOf<Field>* entity, float first, float second)
{
    entity->*Field = Vec2(first, second);
}
// Replaces the three components together; the script passes plain numbers, not a vector instance.
template <auto Field>
void StoreXYZ(TOwnerOf<Field>* entity, float x, float y, float z)
{
    entity->*Field = Vec3(x, y, z);
}
// Serves members that are arrays, which C++ cannot assign as a whole. Six floats are written
// whatever the member's size, so the member must have room for six.
template <auto Field>
void StoreSix(TOwnerOf<Field>* entity, float a, float b, float c, float d, float e, float f)
{
    // Gathers the arguments into an array so that one copy writes them in argument order: a goes
    // to element 0, f to element 5.
    const float values[6] = {a, b, c, d, e, f};
    std::copy(values, values + 6, entity->*Field);
}

// --- Particle emitter ---
using TEmitterStep = void (*)(CEntityParticleEmitter*);
// These one-line functions give the emitter's update methods the plain TEmitterStep shape, so that
// SThen can take any of them as a template argument.
void RainEmitter(CEntityParticleEmitter* emitter) { emitter->UpdateRainEmitter(); }
void History(CEntityParticleEmitter* emitter) { emitter->UpdateHistory(); }
// The flag is fixed to true here, since a TEmitterStep has no way to carry an argument of its own.
void SpawnSubBoxes(CEntityParticleEmitter* emitter) { emitter->UpdateSpawnSubBoxes(true); }
void SpawnTime(CEntityParticleEmitter* emitter) { emitter->UpdateSpawnTimeCurrent(); }
void PreTickList(CEntityParticleEmitter* emitter) { emitter->PreTickListUpdate(); }

// A setter followed by the emitter's refresh of what derives from it.
template <auto Setter, TEmitterStep Then, class = decltype(Setter)>
struct SThen;
// Matches a setter that returns void and takes the emitter first, and deduces the remaining
// parameters from its type. The primary template has no definition, so a setter of another shape
// fails to compile instead of losing its refresh.
template <auto Setter, TEmitterStep Then, class... A>
struct SThen<Setter, Then, void (*)(CEntityParticleEmitter*, A...)>
{
    // Has the same signature as the setter it wraps, so a script method takes the same arguments
    // with or without a refresh. SetVelocityConeMin(90), for example, stores 1.5708 and then runs
    // UpdateRainEmitter.
    static void Call(CEntityParticleEmitter* emitter, A... arguments)
    {
        // The store comes first because the refresh works from the member; in the other order it
        // would still see the old value.
        Setter(emitter, arguments...);
        Then(emitter);
    }
};

// The script's Create for emitters. Calling it again runs the emitter's Create once more but does
// not attach an emitter that is already attached a second time.
void CreateAndAttach(CEntityParticleEmitter* emitter)
{
    emitter->Create();
    if (!emitter->IsAttached())
        emitter->Attach(GWorld);
}
// Links this emitter to another by entity id. If the id is refused, the link made by an earlier
// call stays as it was.
void SetMasterEmitterEntityId(CEntityParticleEmitter* emitter, int id)
{
    CEntity* master = GWorld->GetEntity(id);
    // m_type is tested as a set of bits. The test also guards the static_cast below, which would
    // be undefined behaviour on an entity of another class.
    if (!master || (static_cast<uint32_t>(master->m_type) & CEntity::TYPE_PARTICLE_EMITTER) == 0)
        return;
    // The id is kept, not the pointer, so this emitter holds no reference that could dangle once
    // the master is deleted.
    emitter->m_masterEmitterId = static_cast<unsigned>(id);
    static_cast<CEntityParticleEmitter*>(master)->m_isMaster = true;
    // Runs on the master, not on the emitter being set up, and after its flag is set, so the
    // update already sees it as a master.
    master->PostTransformTickListUpdate();
}
// Reaches the same method as the script's Reset, which the emitter class binds directly.
void ForceDeleteAllParticles(CEntityParticleEmitter* emitter) { emitter->Reset(); }
// Uses the same byte order as SetColorBase, so the alpha byte becomes the randomness of the fourth
// component.
void SetColorRGBARandomness(CEntityParticleEmitter* emitter, unsigned colour)
{
    emitter->m_colorRandomness = ColourOf(colour);
}
// Scripts give degrees and the emitter keeps radians: 45 becomes about 0.785. Neither this setter
// nor its maximum counterpart checks that the minimum stays below the maximum. Its row adds the
// rain refresh.
void SetVelocityConeMin(CEntityParticleEmitter* emitter, float degrees)
{
    emitter->m_velocityConeMin = degrees * DegreesToRadians;
}
void SetVelocityConeMax(CEntityParticleEmitter* emitter, float degrees)
{
    emitter->m_velocityConeMax = degrees * DegreesToRadians;
}
// Sets the range of one axis and leaves the other two. Axis counts floats from x, so x, y and z
// must lie next to each other in the vector type. SetRotationX(-90, 90) stores -1.5708 in the
// minimum and 1.5708 in the maximum. Its rows run no refresh.
template <int Axis>
void SetEmitterRotation(CEntityParticleEmitter* emitter, float first, float second)
{
    (&emitter->m_rotationMin.x)[Axis] = first * DegreesToRadians;
    (&emitter->m_rotationMax.x)[Axis] = second * DegreesToRadians;
}
// Indexes the axes as SetEmitterRotation does but stores the numbers as given, with no conversion
// from degrees. Its rows do run the rain refresh, so the two templates are not interchangeable.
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
// The member holds twice the script's number: 0.25 is stored as 0.5. Code that reads the member
// back has to halve it to get the script's value.
void SetScreenSizeClamp(CEntityParticleEmitter* emitter, float clamp) { emitter->m_screenSizeClamp = 2.0f * clamp; }
// Both flags are replaced at each call, so a script that wants to change one has to pass the other
// again.
void SetOnWeapon(CEntityParticleEmitter* emitter, bool first, bool second)
{
    emitter->m_onWeapon[0] = first;
    emitter->m_onWeapon[1] = second;
}
// Fills the three flags by position; the two lighting numbers belong to SetLighting above.
void SetLightingParams(CEntityParticleEmitter* emitter, bool first, bool second, bool third)
{
    emitter->m_lightingParams[0] = first;
    emitter->m_lightingParams[1] = second;
    emitter->m_lightingParams[2] = third;
}
// The cache costs address space the system may not have.
void SetPhysicsUseTraceCache(CEntityParticleEmitter* emitter, bool use)
{
    // A request for the cache on a system without the large address space is stored as false, and
    // the script gets no error. Passing false turns it off on either kind of system.
    emitter->m_physicsUseTraceCache = use && GSystem.m_largeAddressSpace;
}
// Bit is a mask, not a bit number. Switching one event leaves the others alone: with flags 0111
// and mask 0100, off gives 0011 and on gives 0111 again.
template <uint32_t Bit>
void SetEventFlag(CEntityParticleEmitter* emitter, bool on)
{
    emitter->m_eventFlags = on ? emitter->m_eventFlags | Bit : emitter->m_eventFlags & ~Bit;
}

// --- Lightning ---
void SetEndPositionEntity(CEntityLightning* lightning, int id, int bone)
{
    // The id -1 stands for no entity and skips the lookup.
    const CEntity* entity = id != -1 ? GWorld->GetEntity(id) : nullptr;
    // An id that finds nothing is stored as -1 too, so the member never keeps an id that was
    // already unknown at the time of the call.
    lightning->m_endPositionEntityId = entity ? id : -1;
    // A bone has a meaning on a skinned mesh alone, so the type bit is tested before the bone is
    // accepted.
    const bool skinned = entity && (static_cast<uint32_t>(entity->m_type) & CEntity::TYPE_SKINNEDMESH) != 0;
    // For bone 5, a skinned mesh stores 5, while an entity of another type keeps its id but stores
    // -1. No entity gives -1 for both. The bone number itself is not checked against the mesh.
    lightning->m_endPositionBone = skinned ? bone : -1;
}
// The end has two flags where the start has one; the start's flag is a plain store in the
// lightning table.
void SetEndPosTrace(CEntityLightning* lightning, bool trace, bool fromStart)
{
    lightning->m_endFxTraceGeometry = trace;
    lightning->m_endFxTraceGeometryFromStart = fromStart;
}

// --- Occluder ---
int AddVertex(CEntityOccluder* occluder, int convex, float x, float y, float z)
{
    // The convex must exist already. The negative test runs first, so the cast sees a value of 0
    // or more and the unsigned comparison is exact: with 3 convexes, 0 to 2 pass and 3 gives -1.
    if (convex < 0 || static_cast<uint32_t>(convex) >= occluder->m_convexes.Count())
        return -1;
    // Taken by reference, since a copy would receive the vertex and then be thrown away.
    CVisConvex& polygon = occluder->m_convexes[convex];
    polygon.Add(Vec3(x, y, z), 0);
    // The count is read after Add, so it includes the new vertex: a count of 4 gives index 3.
    return static_cast<int>(polygon.m_vertexCount) - 1;
}
bool ClearConvex(CEntityOccluder* occluder, int convex)
{
    // The same range rule as in AddVertex, reported as false.
    if (convex < 0 || static_cast<uint32_t>(convex) >= occluder->m_convexes.Count())
        return false;
    occluder->ClearConvex(convex);
    // True means that the index named a convex, not that there was anything in it to clear.
    return true;
}
void SetAreaModifierName(CEntityEnvMap* envMap, const char* name)
{
    // Setting the name that the map already has returns without running the entity's setter, so a
    // script may repeat the call freely.
    if (!(envMap->GetAreaModifierName() == StringOf(name)))
        envMap->SetAreaModifierName(TextOrEmpty(name));
}

// --- Flare ---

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
// The storage work is done by the emitter's own method. This function and the three after it sit
// outside the unnamed namespace because the header offers them to C++ callers as well as to the
// tables.
void SetParticlesMax(CEntityParticleEmitter* emitter, int count) { emitter->SetParticlesMax(count); }

// Shares ColourOf with the randomness setter, so both read a colour word in the same way.
void SetColorBase(CEntityParticleEmitter* emitter, unsigned colour) { emitter->m_colorBase = ColourOf(colour); }

void SetSoftnessStartDistance(CEntityParticleEmitter* emitter, float distance)
{
    // The threshold keeps zero and tiny distances from dividing by zero or giving a huge factor,
    // and sends negative ones to 0. A distance of 2 gives 0.25, 0.5 gives 4, and 0.0001 itself
    // still gives about 100000000.
    emitter->m_softnessStartDistance = distance < 0.0001f ? 0.0f : 1.0f / (distance * distance);
}

int GetSegmentFxCount(CEntityLightning* lightning, int index) { return lightning->GetSegmentFxCount(index); }
} // namespace CEffectAccessors

// Supplies the emitter methods that are stores or small helpers; the rows that bind the emitter's
// larger methods are added by the class definition.
TScriptMethodRows EmitterAccessors()
{
    using E = CEntityParticleEmitter;
    constexpr auto LiveEmitter = LiveEffect<E>;
    // The order of rows has no effect on the script class, which follows its own list of names.
    // Choose the function by what depends on the member: Store for a value read directly, SThen
    // with RainEmitter for motion such as velocity, acceleration and damping, with SpawnSubBoxes
    // for the spawn type and boxes, with SpawnTime for start times, and with History for trail
    // count and particle alignment. A plain Store in place of one of these would leave the derived
    // state stale.
    static constexpr SScriptMethodRow rows[] = {
        {"Create", &AddMethodRow<E, &CreateAndAttach, LiveEmitter>},
        {"SetPaused", &AddMethodRow<E, &Store<&E::m_paused>, LiveEmitter>},
        {"SetMasterEmitterEntityId", &AddMethodRow<E, &SetMasterEmitterEntityId, LiveEmitter>},
        {"SetParticlesMax", &AddMethodRow<E, &CEffectAccessors::SetParticlesMax, LiveEmitter>},
        {"ForceDeleteAllParticles", &AddMethodRow<E, &ForceDeleteAllParticles, LiveEmitter>},
        {"RequestFadeout", &AddMethodRow<E, &Store<&E::m_fadeoutRequested>, LiveEmitter>},
        {"SetColorBase", &AddMethodRow<E, &CEffectAccessors::SetColorBase, LiveEmitter>},
        {"SetColorRGBARandomness", &AddMethodRow<E, &SetColorRGBARandomness, LiveEmitter>},
        {"SetSoftnessStartDistance", &AddMethodRow<E, &CEffectAccessors::SetSoftnessStartDistance, LiveEmitter>},
        {"SetVelocityConeMin", &AddMethodRow<E, &SThen<&SetVelocityConeMin, &RainEmitter>::Call, LiveEmitter>},
        {"SetVelocityConeMax", &AddMethodRow<E, &SThen<&SetVelocityConeMax, &RainEmitter>::Call, LiveEmitter>},
        {"SetRotationSpeedX", &AddMethodRow<E, &SThen<&SetRotationSpeed<0>, &RainEmitter>::Call, LiveEmitter>},
        {"SetRotationSpeedY", &AddMethodRow<E, &SThen<&SetRotationSpeed<1>, &RainEmitter>::Call, LiveEmitter>},
        {"SetRotationSpeedZ", &AddMethodRow<E, &SThen<&SetRotationSpeed<2>, &RainEmitter>::Call, LiveEmitter>},
        {"SetLighting", &AddMethodRow<E, &SetLighting, LiveEmitter>},
        {"SetScreenSizeClamp", &AddMethodRow<E, &SetScreenSizeClamp, LiveEmitter>},
        {"SetWaterEnterFireEvent", &AddMethodRow<E, &SetEventFlag<E::EVENT_WATER_ENTER>, LiveEmitter>},
        {"SetSingleParticleDeadFireEvent", &AddMethodRow<E, &SetEventFlag<E::EVENT_SINGLE_DEAD>, LiveEmitter>},
        {"SetEmitterLooped", &AddMethodRow<E, &Store<&E::m_emitterLooped>, LiveEmitter>},
        {"SetEmitterAlwaysSimulate", &AddMethodRow<E, &Store<&E::m_emitterAlwaysSimulate>, LiveEmitter>},
        {"SetEmitterWarmUp", &AddMethodRow<E, &Store<&E::m_emitterWarmUp>, LiveEmitter>},
        {"SetEmitterTime", &AddMethodRow<E, &Store<&E::m_emitterTime>, LiveEmitter>},
        {"SetEmitterType", &AddMethodRow<E, &SThen<&Store<&E::m_emitterType>, &RainEmitter>::Call, LiveEmitter>},
        {"SetEmitterRotationSpeed",
         &AddMethodRow<E, &SThen<&Store<&E::m_emitterRotationSpeed>, &PreTickList>::Call, LiveEmitter>},
        {"SetTrailsNum", &AddMethodRow<E, &SThen<&Store<&E::m_trailsNum>, &History>::Call, LiveEmitter>},
        {"SetTrailSegmentLength", &AddMethodRow<E, &Store<&E::m_trailSegmentLength>, LiveEmitter>},
        {"SetTrailSegmentPerTexture", &AddMethodRow<E, &Store<&E::m_trailSegmentPerTexture>, LiveEmitter>},
        {"SetTrailSegmentFadeOut", &AddMethodRow<E, &Store<&E::m_trailSegmentFadeOut>, LiveEmitter>},
        {"SetTrailFadeOutDistance", &AddMethodRow<E, &Store<&E::m_trailFadeOutDistance>, LiveEmitter>},
        {"SetLocalBoxFixed", &AddMethodRow<E, &Store<&E::m_localBoxFixed>, LiveEmitter>},
        {"SetLocalBoxMin", &AddMethodRow<E, &StoreXYZ<&E::m_localBoxMin>, LiveEmitter>},
        {"SetLocalBoxMax", &AddMethodRow<E, &StoreXYZ<&E::m_localBoxMax>, LiveEmitter>},
        {"SetSpawnType", &AddMethodRow<E, &SThen<&Store<&E::m_spawnType>, &SpawnSubBoxes>::Call, LiveEmitter>},
        {"SetSpawnStartTime", &AddMethodRow<E, &SThen<&Store<&E::m_spawnStartTime>, &SpawnTime>::Call, LiveEmitter>},
        {"SetSpawnStartTimeRandomness",
         &AddMethodRow<E, &SThen<&Store<&E::m_spawnStartTimeRandomness>, &SpawnTime>::Call, LiveEmitter>},
        {"SetSpawnMultiplier", &AddMethodRow<E, &Store<&E::m_spawnMultiplier>, LiveEmitter>},
        {"SetUseGlobalSpawnMultiplier", &AddMethodRow<E, &Store<&E::m_useGlobalSpawnMultiplier>, LiveEmitter>},
        {"SetSpawnBoxSize", &AddMethodRow<E, &SThen<&StoreSix<&E::m_spawnBoxSize>, &SpawnSubBoxes>::Call, LiveEmitter>},
        {"SetSpawnBoxSizeMin",
         &AddMethodRow<E, &SThen<&StoreSix<&E::m_spawnBoxSizeMin>, &SpawnSubBoxes>::Call, LiveEmitter>},
        {"SetSpawnTraceLength", &AddMethodRow<E, &Store<&E::m_spawnTraceLength>, LiveEmitter>},
        {"SetAlignVelocity", &AddMethodRow<E, &Store<&E::m_alignVelocity>, LiveEmitter>},
        {"SetVelocityLocalMin",
         &AddMethodRow<E, &SThen<&StoreXYZ<&E::m_velocityLocalMin>, &RainEmitter>::Call, LiveEmitter>},
        {"SetVelocityLocalMax",
         &AddMethodRow<E, &SThen<&StoreXYZ<&E::m_velocityLocalMax>, &RainEmitter>::Call, LiveEmitter>},
        {"SetSpeedMultiplier", &AddMethodRow<E, &Store<&E::m_speedMultiplier>, LiveEmitter>},
        {"SetSpeedRandomness", &AddMethodRow<E, &Store<&E::m_speedRandomness>, LiveEmitter>},
        {"SetVelocityDirection",
         &AddMethodRow<E, &SThen<&Store<&E::m_velocityDirection>, &RainEmitter>::Call, LiveEmitter>},
        {"SetVelocityDamping",
         &AddMethodRow<E, &SThen<&Store<&E::m_velocityDamping>, &RainEmitter>::Call, LiveEmitter>},
        {"SetWindForceMultiplier", &AddMethodRow<E, &Store<&E::m_windForceMultiplier>, LiveEmitter>},
        {"SetRotationX", &AddMethodRow<E, &SetEmitterRotation<0>, LiveEmitter>},
        {"SetRotationY", &AddMethodRow<E, &SetEmitterRotation<1>, LiveEmitter>},
        {"SetRotationZ", &AddMethodRow<E, &SetEmitterRotation<2>, LiveEmitter>},
        {"SetLuminanceRandomness", &AddMethodRow<E, &Store<&E::m_luminanceRandomness>, LiveEmitter>},
        {"SetAlphaMultiplier", &AddMethodRow<E, &Store<&E::m_alphaMultiplier>, LiveEmitter>},
        {"SetReferencePoint", &AddMethodRow<E, &StorePair<&E::m_referencePoint>, LiveEmitter>},
        {"SetSizeMultiplier", &AddMethodRow<E, &Store<&E::m_sizeMultiplier>, LiveEmitter>},
        {"SetSizeRandomness", &AddMethodRow<E, &Store<&E::m_sizeRandomness>, LiveEmitter>},
        {"SetAspect", &AddMethodRow<E, &Store<&E::m_aspect>, LiveEmitter>},
        {"SetLifeTime", &AddMethodRow<E, &StorePair<&E::m_lifeTime>, LiveEmitter>},
        {"SetAcceleration", &AddMethodRow<E, &SThen<&StoreXYZ<&E::m_acceleration>, &RainEmitter>::Call, LiveEmitter>},
        {"SetLocalAcceleration", &AddMethodRow<E, &StoreXYZ<&E::m_localAcceleration>, LiveEmitter>},
        {"SetMotionDeformScale", &AddMethodRow<E, &StorePair<&E::m_motionDeformScale>, LiveEmitter>},
        {"SetMotionDeformVelocity", &AddMethodRow<E, &StorePair<&E::m_motionDeformVelocity>, LiveEmitter>},
        {"SetWorldSpace", &AddMethodRow<E, &Store<&E::m_worldSpace>, LiveEmitter>},
        {"SetSorted", &AddMethodRow<E, &Store<&E::m_sorted>, LiveEmitter>},
        {"SetZSortOffset", &AddMethodRow<E, &Store<&E::m_zSortOffset>, LiveEmitter>},
        {"SetRefractionNoDiffuse", &AddMethodRow<E, &Store<&E::m_refractionNoDiffuse>, LiveEmitter>},
        {"SetRefractionScale", &AddMethodRow<E, &Store<&E::m_refractionScale>, LiveEmitter>},
        {"SetOffscreenEnable", &AddMethodRow<E, &Store<&E::m_offscreenEnable>, LiveEmitter>},
        {"SetOnWeapon", &AddMethodRow<E, &SetOnWeapon, LiveEmitter>},
        {"SetGroupPlayer", &AddMethodRow<E, &Store<&E::m_groupPlayer>, LiveEmitter>},
        {"SetRainMapZOffset", &AddMethodRow<E, &Store<&E::m_rainMapZOffset>, LiveEmitter>},
        {"SetRainIsSplash", &AddMethodRow<E, &Store<&E::m_rainIsSplash>, LiveEmitter>},
        {"SetMaxDistanceOffset", &AddMethodRow<E, &Store<&E::m_maxDistanceOffset>, LiveEmitter>},
        {"SetAlignParticle", &AddMethodRow<E, &SThen<&Store<&E::m_alignParticle>, &History>::Call, LiveEmitter>},
        {"SetTextureFlip", &AddMethodRow<E, &StorePair<&E::m_textureFlip>, LiveEmitter>},
        {"SetLightingParams", &AddMethodRow<E, &SetLightingParams, LiveEmitter>},
        {"SetAnimationFPS", &AddMethodRow<E, &Store<&E::m_animationFPS>, LiveEmitter>},
        {"SetAnimationSets", &AddMethodRow<E, &Store<&E::m_animationSets>, LiveEmitter>},
        {"SetAnimationInitialRandomness", &AddMethodRow<E, &Store<&E::m_animationInitialRandomness>, LiveEmitter>},
        {"SetPhysicsUseTraceCache", &AddMethodRow<E, &SetPhysicsUseTraceCache, LiveEmitter>},
        {"SetPhysicsKillOnHit", &AddMethodRow<E, &Store<&E::m_physicsKillOnHit>, LiveEmitter>},
        {"SetPhysicsKillOnSpeed", &AddMethodRow<E, &Store<&E::m_physicsKillOnSpeed>, LiveEmitter>},
        {"SetPhysicsEventOnHit", &AddMethodRow<E, &Store<&E::m_physicsEventOnHit>, LiveEmitter>},
        {"SetPhysicsBounciness", &AddMethodRow<E, &StorePair<&E::m_physicsBounciness>, LiveEmitter>},
        {"SetPhysicsBouncinessBaseSize", &AddMethodRow<E, &Store<&E::m_physicsBouncinessBaseSize>, LiveEmitter>},
        {"SetLights", &AddMethodRow<E, &Store<&E::m_lights>, LiveEmitter>},
        {"SetLightsParams", &AddMethodRow<E, &StoreXYZ<&E::m_lightsParams>, LiveEmitter>},
        {"SetLightsIntensityFlicker", &AddMethodRow<E, &StorePair<&E::m_lightsIntensityFlicker>, LiveEmitter>},
        {"SetUseFog", &AddMethodRow<E, &Store<&E::m_useFog>, LiveEmitter>},
    };
    // The array is static, so it is still there after the return, while the class definition reads
    // the rows.
    return rows;
}

// Mixes plain stores with the lightning's own methods; AddMethodRow takes free functions and
// member functions alike.
TScriptMethodRows LightningAccessors()
{
    using L = CEntityLightning;
    constexpr auto LiveLightning = LiveEffect<L>;
    // SetSoftness stores the distance as given, although the emitter member of the same name holds
    // an inverse square. The two values must not be copied from one to the other. Pairs such as
    // SetVisibleTime take two numbers and store them in the order given.
    static constexpr SScriptMethodRow rows[] = {
        {"SetLightningsNumber", &AddMethodRow<L, &Store<&L::m_lightningsNumber>, LiveLightning>},
        {"SetSegmentFxGap", &AddMethodRow<L, &Store<&L::m_segmentFxGap>, LiveLightning>},
        {"SetActive", &AddMethodRow<L, &Store<&L::m_active>, LiveLightning>},
        {"SetExtraId", &AddMethodRow<L, &Store<&L::m_extraId>, LiveLightning>},
        {"SetStartFx", &AddMethodRow<L, &L::SetStartFx, LiveLightning>},
        {"SetEndFx", &AddMethodRow<L, &L::SetEndFx, LiveLightning>},
        {"ClearStartFx", &AddMethodRow<L, &L::ClearStartFx, LiveLightning>},
        {"ClearEndFx", &AddMethodRow<L, &L::ClearEndFx, LiveLightning>},
        {"AddSegmentFx", &AddMethodRow<L, &L::AddSegmentFx, LiveLightning>},
        {"ClearSegmentFx", &AddMethodRow<L, &L::ClearSegmentFx, LiveLightning>},
        {"GetSegmentFxCount", &AddMethodRow<L, &CEffectAccessors::GetSegmentFxCount, LiveLightning>},
        {"IsHidden", &AddMethodRow<L, &L::IsHidden, LiveLightning>},
        {"SetFxGlobalPosition", &AddMethodRow<L, &Store<&L::m_fxGlobalPosition>, LiveLightning>},
        {"SetEndPositionEntity", &AddMethodRow<L, &SetEndPositionEntity, LiveLightning>},
        {"SetRenderBlended", &AddMethodRow<L, &Store<&L::m_renderBlended>, LiveLightning>},
        {"SetStartPosTrace", &AddMethodRow<L, &Store<&L::m_startFxTraceGeometry>, LiveLightning>},
        {"SetEndPosTrace", &AddMethodRow<L, &SetEndPosTrace, LiveLightning>},
        {"SetStartRadius", &AddMethodRow<L, &Store<&L::m_startRadius>, LiveLightning>},
        {"SetEndRadius", &AddMethodRow<L, &Store<&L::m_endRadius>, LiveLightning>},
        {"SetStartMaxCone", &AddMethodRow<L, &Store<&L::m_startMaxCone>, LiveLightning>},
        {"SetEndMaxCone", &AddMethodRow<L, &Store<&L::m_endMaxCone>, LiveLightning>},
        {"SetStartJumpChance", &AddMethodRow<L, &Store<&L::m_startJumpChance>, LiveLightning>},
        {"SetEndJumpChance", &AddMethodRow<L, &Store<&L::m_endJumpChance>, LiveLightning>},
        {"SetStartMoveSpeed", &AddMethodRow<L, &StorePair<&L::m_startMoveSpeed>, LiveLightning>},
        {"SetEndMoveSpeed", &AddMethodRow<L, &StorePair<&L::m_endMoveSpeed>, LiveLightning>},
        {"SetVisibleTime", &AddMethodRow<L, &StorePair<&L::m_visibleTime>, LiveLightning>},
        {"SetHiddenTime", &AddMethodRow<L, &StorePair<&L::m_hiddenTime>, LiveLightning>},
        {"SetBlendOutTime", &AddMethodRow<L, &Store<&L::m_blendOutTime>, LiveLightning>},
        {"SetArmPosition", &AddMethodRow<L, &StorePair<&L::m_armPosition>, LiveLightning>},
        {"SetArmTimeBetween", &AddMethodRow<L, &StorePair<&L::m_armTimeBetween>, LiveLightning>},
        {"SetArmSize", &AddMethodRow<L, &Store<&L::m_armSize>, LiveLightning>},
        {"SetArmLifeTime", &AddMethodRow<L, &StorePair<&L::m_armLifeTime>, LiveLightning>},
        {"SetArmBlendOutTime", &AddMethodRow<L, &StorePair<&L::m_armBlendOutTime>, LiveLightning>},
        {"SetArmScale", &AddMethodRow<L, &StorePair<&L::m_armScale>, LiveLightning>},
        {"SetArmAngle", &AddMethodRow<L, &StorePair<&L::m_armAngle>, LiveLightning>},
        {"SetSegmentWidth", &AddMethodRow<L, &Store<&L::m_segmentWidth>, LiveLightning>},
        {"SetSegmentWidthScaleAtStart", &AddMethodRow<L, &Store<&L::m_segmentWidthScaleAtStart>, LiveLightning>},
        {"SetSegmentWidthScaleLength", &AddMethodRow<L, &Store<&L::m_segmentWidthScaleLength>, LiveLightning>},
        {"SetSegmentLength", &AddMethodRow<L, &Store<&L::m_segmentLength>, LiveLightning>},
        {"SetSegmentLengthScale", &AddMethodRow<L, &Store<&L::m_segmentLengthScale>, LiveLightning>},
        {"SetSegmentMaxMoveDist", &AddMethodRow<L, &Store<&L::m_segmentMaxMoveDist>, LiveLightning>},
        {"SetSegmentMoveTime", &AddMethodRow<L, &StorePair<&L::m_segmentMoveTime>, LiveLightning>},
        {"SetSegmentNotMoveTime", &AddMethodRow<L, &StorePair<&L::m_segmentNotMoveTime>, LiveLightning>},
        {"SetSegmentShowTime", &AddMethodRow<L, &StorePair<&L::m_segmentShowTime>, LiveLightning>},
        {"SetSegmentBlendTime", &AddMethodRow<L, &StorePair<&L::m_segmentBlendTime>, LiveLightning>},
        {"SetMovingTexWidth", &AddMethodRow<L, &Store<&L::m_movingTexWidth>, LiveLightning>},
        {"SetMovingTexturePerMeter", &AddMethodRow<L, &Store<&L::m_movingTexturePerMeter>, LiveLightning>},
        {"SetMovingTextureSpeed", &AddMethodRow<L, &Store<&L::m_movingTextureSpeed>, LiveLightning>},
        {"SetSoftness", &AddMethodRow<L, &Store<&L::m_softnessStartDistance>, LiveLightning>},
    };
    return rows;
}

TScriptMethodRows CableAccessors()
{
    using Ca = CEntityCable;
    constexpr auto LiveCable = LiveEffect<Ca>;
    // The cable's one accessor goes through the entity's method, so whatever SetActive does beyond
    // storing a flag also happens for scripts.
    static constexpr SScriptMethodRow rows[] = {
        {"SetActive", &AddMethodRow<Ca, &Ca::SetActive, LiveCable>},
    };
    return rows;
}

TScriptMethodRows FogVolumeAccessors()
{
    using F = CEntityFogVolume;
    constexpr auto LiveFog = LiveEffect<F>;
    // Each setter is a method of the fog volume; none writes a member directly, so a new row
    // should follow suit if the entity has a method for it.
    static constexpr SScriptMethodRow rows[] = {
        {"SetScale", &AddMethodRow<F, &F::SetScale, LiveFog>},
        {"SetColor", &AddMethodRow<F, &F::SetColor, LiveFog>},
        {"SetDensity", &AddMethodRow<F, &F::SetDensity, LiveFog>},
        {"SetMaxVal", &AddMethodRow<F, &F::SetMaxVal, LiveFog>},
        {"SetHeightFogStart", &AddMethodRow<F, &F::SetHeightFogStart, LiveFog>},
        {"SetHeightFogEnable", &AddMethodRow<F, &F::SetHeightFogEnable, LiveFog>},
    };
    return rows;
}

TScriptMethodRows OccluderAccessors()
{
    using Oc = CEntityOccluder;
    constexpr auto LiveOccluder = LiveEffect<Oc>;
    // AddConvex is bound directly, but the two calls that take a convex index go through the
    // checking helpers above, because the index comes from a script. AddVertex is refused until
    // AddConvex has made the convex it names.
    static constexpr SScriptMethodRow rows[] = {
        {"AddConvex", &AddMethodRow<Oc, &Oc::AddConvex, LiveOccluder>},
        {"AddVertex", &AddMethodRow<Oc, &AddVertex, LiveOccluder>},
        {"ClearConvex", &AddMethodRow<Oc, &ClearConvex, LiveOccluder>},
    };
    return rows;
}

TScriptMethodRows EnvMapAccessors()
{
    using Ev = CEntityEnvMap;
    constexpr auto LiveEnvMap = LiveEffect<Ev>;
    // SetAreaModifierName is bound to the helper that compares names first; the other rows call
    // the map's methods directly.
    static constexpr SScriptMethodRow rows[] = {
        {"SetEnvMapSize", &AddMethodRow<Ev, &Ev::SetEnvMapSize, LiveEnvMap>},
        {"SetClipBoxSize", &AddMethodRow<Ev, &Ev::SetClipBoxSize, LiveEnvMap>},
        {"SetClipBoxOffset", &AddMethodRow<Ev, &Ev::SetClipBoxOffset, LiveEnvMap>},
        {"SetClipBoxAngle", &AddMethodRow<Ev, &Ev::SetClipBoxAngle, LiveEnvMap>},
        {"SetClipBoxEnabled", &AddMethodRow<Ev, &Ev::SetClipBoxEnabled, LiveEnvMap>},
        {"SetAreaModifierName", &AddMethodRow<Ev, &SetAreaModifierName, LiveEnvMap>},
    };
    return rows;
}

TScriptMethodRows FlareAccessors()
{
    using Fl = CEntityFlare;
    constexpr auto LiveFlare = LiveEffect<Fl>;
    // The flags and sort offsets are plain stores, while SetOcclusionFadeSpeed and SetAnimParams
    // go through the flare's methods.
    static constexpr SScriptMethodRow rows[] = {
        {"SetOcclusionFadeSpeed", &AddMethodRow<Fl, &Fl::SetOcclusionFadeSpeed, LiveFlare>},
        {"SetBlockRotation", &AddMethodRow<Fl, &Store<&Fl::m_blockRotation>, LiveFlare>},
        {"SetGroupPlayer", &AddMethodRow<Fl, &Store<&Fl::m_groupPlayer>, LiveFlare>},
        {"SetVolumetricBlockRotation", &AddMethodRow<Fl, &Store<&Fl::m_volumetricBlockRotation>, LiveFlare>},
        {"SetSortOffset", &AddMethodRow<Fl, &Store<&Fl::m_sortOffset>, LiveFlare>},
        {"SetVolumetricSortOffset", &AddMethodRow<Fl, &Store<&Fl::m_volumetricSortOffset>, LiveFlare>},
        {"SetAnimParams", &AddMethodRow<Fl, &Fl::SetAnimParams, LiveFlare>},
    };
    return rows;
}

TScriptMethodRows RainBoxAccessors()
{
    using R = CEntityRainBox;
    constexpr auto LiveRain = LiveEffect<R>;
    // The axis rows change one component and keep the rest: SetSizeY(10) on a size of (1, 2, 3)
    // gives (1, 10, 3). A script that wants a new size therefore makes three calls, and the box
    // has mixed sizes in between.
    static constexpr SScriptMethodRow rows[] = {
        {"SetSplashIntensity", &AddMethodRow<R, &Store<&R::m_splashIntensity>, LiveRain>},
        {"SetFallIntensity", &AddMethodRow<R, &Store<&R::m_fallIntensity>, LiveRain>},
        {"SetFallSpeed", &AddMethodRow<R, &Store<&R::m_fallSpeed>, LiveRain>},
        {"SetFallTextureTileX", &AddMethodRow<R, &StoreAxis<&R::m_fallTextureTile, 0>, LiveRain>},
        {"SetFallTextureTileY", &AddMethodRow<R, &StoreAxis<&R::m_fallTextureTile, 1>, LiveRain>},
        {"SetSplashTextureTileX", &AddMethodRow<R, &StoreAxis<&R::m_splashTextureTile, 0>, LiveRain>},
        {"SetSplashTextureTileY", &AddMethodRow<R, &StoreAxis<&R::m_splashTextureTile, 1>, LiveRain>},
        {"SetSizeX", &AddMethodRow<R, &StoreAxis<&R::m_size, 0>, LiveRain>},
        {"SetSizeY", &AddMethodRow<R, &StoreAxis<&R::m_size, 1>, LiveRain>},
        {"SetSizeZ", &AddMethodRow<R, &StoreAxis<&R::m_size, 2>, LiveRain>},
        {"SetFalloffSize", &AddMethodRow<R, &Store<&R::m_falloffSize>, LiveRain>},
    };
    return rows;
}

TScriptMethodRows VuriviruEntityAccessors()
{
    using V = CEntityVuriviru;
    constexpr auto LiveVuriviru = LiveEffect<V>;
    // Plain stores that need no follow-up call here; the playback, sorting and scale methods are
    // bound with the class definition.
    static constexpr SScriptMethodRow rows[] = {
        {"SetAlphaNotFaced", &AddMethodRow<V, &Store<&V::m_alphaNotFaced>, LiveVuriviru>},
        {"SetCursorMaxDistance", &AddMethodRow<V, &Store<&V::m_cursorMaxDistance>, LiveVuriviru>},
        {"SetAlwaysTick", &AddMethodRow<V, &Store<&V::m_alwaysTick>, LiveVuriviru>},
    };
    return rows;
}

void RegisterFlamethrower()
{
    // The empty struct gives the binding a C++ type of its own for this script class, since no
    // instance of it is ever handed to a script here. Scripts call the functions on the class, so
    // there is no receiver to check, and no constructor is bound.
    SqPlus::SQClassDefNoConstructor<SFlamethrowerClass>("CFlamethrower")
        .StaticFunc(&CFlamethrower::InitializeS, "Initialize")
        .StaticFunc(&CFlamethrower::ShutdownS, "Shutdown")
        .StaticFunc(&CFlamethrower::StartPosS, "StartPos")
        .StaticFunc(&CFlamethrower::GetSize, "GetSize")
        .StaticFunc(&CFlamethrower::GetPositionGlobal, "GetPositionGlobal")
        .StaticFunc(&CFlamethrower::TraceS, "Trace");
}
} // namespace SquirrelBind
