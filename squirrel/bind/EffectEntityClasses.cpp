// The script classes of the effect and special entities (lightning, particle
// emitters, cables, fog volumes, rain boxes, occluders, mirrors, environment
// maps, Vuriviru entities, flares), each derived from CEntity. Each class's
// methods are added in the order of its list below: the class's own targets,
// its accessors (EffectAccessors.cpp) and the common entity set
// (EntityClassRows.h) supply them by name. A name that is also a CEntity
// method replaces the inherited one in place; the others follow in order.
//
// Instance methods need a receiver of the class whose entity the world's
// table still holds (EntityClassRows.h).
#include "engine/effects/particles/EntityRainBox.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "squirrel/bind/EffectAccessors.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/EntityClassRows.h"
#include "squirrel/bind/ScriptClassTable.h"
#include "squirrel/bind/ScriptText.h"

namespace SquirrelBind
{
namespace CEntitiesManager
{
namespace
{
// The receiver check for the rows below. Being a constant, it can be a template argument; the rows
// for static functions do without it because they have no receiver.
template <class T>
constexpr auto LiveOf = &LiveEntityOf<T>;

// Defines T's class on CEntity and adds its methods in the order of names;
// the common entity set supplies the rows that the class's own lack.
template <class T>
void DefineEntityClass(const char* className, std::initializer_list<const char*> names,
                       std::initializer_list<TScriptMethodRows> own)
{
    // Creates the script class with CEntity as its base, so the CEntity script class must be
    // registered before any call of this function. The object is not used again: the methods are
    // added through the class name, which works because the class exists once this line has run.
    SqPlus::SQClassDefNoConstructor<T, CEntity> definition(className, "CEntity");
    // The lambda is the fallback for a name that the own lists lack. For CEntityLightning,
    // "SetTexture" is found in LightningRows and "SetActive" in LightningAccessors, while
    // "SetPosition" is in neither and goes to AddCommonEntityRow. T and T::ENTITY_TYPE are
    // template arguments there, so each class defined this way needs an ENTITY_TYPE that is a
    // compile-time constant.
    AddMethodsInOrder(className, names, own,
                      [](CExistingClass& scriptClass, const char* name)
                      { return AddCommonEntityRow<T, T::ENTITY_TYPE>(scriptClass, name); });
}

// An entity with its default settings, attached.
template <class T>
T* CreateAttached()
{
    // Needs a T that can be built without arguments. Nothing here keeps the pointer or deletes the
    // entity; after the return it is reached through the world and through the script's instance.
    auto* entity = new T();
    // Attached before the script sees it, so a script can call methods on the result at once with
    // no attach step of its own. GWorld must exist by then, which means a script may not call a
    // creator before the world is set up.
    entity->Attach(GWorld);
    // Returned as a T pointer, not as a CEntity pointer, so that the script receives an instance
    // of the derived class and can use that class's own methods.
    return entity;
}

// --- Lightning ---
using L = CEntityLightning;
// One name for the check that the instance rows of this table share.
constexpr auto LiveLightning = LiveOf<L>;
// Rows for the lightning's larger methods; the plain parameter setters come from
// LightningAccessors. SetSquirellId is bound to CEntity::SetAgent, so it does the same work as
// that method under a second name, and its spelling is part of what scripts call. CreateLightning
// is static and makes the entity, while Create is an instance method and needs one that exists.
// SetTemplate and GetRandFromCone are static too, so they run without the live check.
constexpr SScriptMethodRow LightningRows[] = {
    {"Create", &AddMethodRow<L, &L::Create, LiveLightning>},
    {"CurveChanged", &AddMethodRow<L, &L::CurveChanged, LiveLightning>},
    {"BaseCurveChanged", &AddMethodRow<L, &L::BaseCurveChanged, LiveLightning>},
    {"SetSquirellId", &AddMethodRow<L, &CEntity::SetAgent, LiveLightning>},
    {"SetTexture", &AddMethodRow<L, &L::SetTexture, LiveLightning>},
    {"SetStartPosition", &AddMethodRow<L, &L::SetStartPosition, LiveLightning>},
    {"SetStartNormal", &AddMethodRow<L, &L::SetStartNormal, LiveLightning>},
    {"SetEndPosition", &AddMethodRow<L, &L::SetEndPosition, LiveLightning>},
    {"SetEndNormal", &AddMethodRow<L, &L::SetEndNormal, LiveLightning>},
    {"GetRandFromCone", &AddStaticRow<&L::GetRandFromCone>},
    {"SetTemplate", &AddStaticRow<&SetLightningTemplate>},
    {"SetCurve", &AddMethodRow<L, &L::SetCurve, LiveLightning>},
    {"SetVisibilityEvents", &AddMethodRow<L, &L::SetVisibilityEvents, LiveLightning>},
    {"CreateLightning", &AddStaticRow<&CreateAttached<L>>},
};

// --- Particle emitter ---
using E = CEntityParticleEmitter;
// Shared by the instance rows of the emitter table, which are bound to members of the emitter
// without a wrapper.
constexpr auto LiveEmitter = LiveOf<E>;
// Create is missing from this table on purpose of lookup: EmitterAccessors supplies it, with the
// attach step included. CreateEmptyEmitter goes through CreateParticleEmitter instead of
// CreateAttached. Several names differ by a few letters and live in different tables: SetLight is
// here, while SetLighting, SetLightingParams and SetLights are accessors. Likewise
// SetSpawnMultiplierInternal calls an emitter method, whereas SetSpawnMultiplier stores a member.
constexpr SScriptMethodRow EmitterRows[] = {
    {"Reset", &AddMethodRow<E, &E::Reset, LiveEmitter>},
    {"SpawnParticlesOnLine", &AddMethodRow<E, &E::SpawnParticlesOnLine, LiveEmitter>},
    {"SetEmitterTintCurve", &AddMethodRow<E, &E::SetEmitterTintCurve, LiveEmitter>},
    {"SetEmitterTintPowerCurve", &AddMethodRow<E, &E::SetEmitterTintPowerCurve, LiveEmitter>},
    {"SetSpawnBurstCountMinMax", &AddMethodRow<E, &E::SetSpawnBurstCountMinMax, LiveEmitter>},
    {"SetSpawnPathId", &AddMethodRow<E, &E::SetSpawnPathId, LiveEmitter>},
    {"SetSpawnCurve", &AddMethodRow<E, &E::SetSpawnCurve, LiveEmitter>},
    {"SetSpawnMultiplierInternal", &AddMethodRow<E, &E::SetSpawnMultiplierInternal, LiveEmitter>},
    {"DestroyParticleEvents", &AddMethodRow<E, &E::DestroyParticleEvents, LiveEmitter>},
    {"SetSpeedCurve", &AddMethodRow<E, &E::SetSpeedCurve, LiveEmitter>},
    {"SetColorCurve", &AddMethodRow<E, &E::SetColorCurve, LiveEmitter>},
    {"SetSizeCurve", &AddMethodRow<E, &E::SetSizeCurve, LiveEmitter>},
    {"SetFadeOutStartEnd", &AddMethodRow<E, &E::SetFadeOutStartEnd, LiveEmitter>},
    {"SetMaxDistance", &AddMethodRow<E, &E::SetMaxDistance, LiveEmitter>},
    {"SetBlendMode", &AddMethodRow<E, &E::SetBlendMode, LiveEmitter>},
    {"SetGeometry", &AddMethodRow<E, &E::SetGeometry, LiveEmitter>},
    {"SetTextureDiffuse", &AddMethodRow<E, &E::SetTextureDiffuse, LiveEmitter>},
    {"SetTextureNormal", &AddMethodRow<E, &E::SetTextureNormal, LiveEmitter>},
    {"SetLight", &AddMethodRow<E, &E::SetLight, LiveEmitter>},
    {"SetSpecular", &AddMethodRow<E, &E::SetSpecular, LiveEmitter>},
    {"SetAnimationFrames", &AddMethodRow<E, &E::SetAnimationFrames, LiveEmitter>},
    {"SetPhysics", &AddMethodRow<E, &E::SetPhysics, LiveEmitter>},
    {"CreateEmptyEmitter", &AddStaticRow<&CreateParticleEmitter>},
};

// --- Special entities ---
using Ca = CEntityCable;
// CreateCable is static and returns a new attached cable; Create is then called on that instance.
// SetTemplate is static as well and so is not tied to a cable. SetActive is not here because
// CableAccessors supplies it.
constexpr SScriptMethodRow CableRows[] = {
    {"Create", &AddMethodRow<Ca, &Ca::Create, LiveOf<Ca>>},
    {"SetTemplate", &AddStaticRow<&SetCableTemplate>},
    {"SetCurve", &AddMethodRow<Ca, &Ca::SetCurve, LiveOf<Ca>>},
    {"CreateCable", &AddStaticRow<&CreateAttached<Ca>>},
};

// The creator is the one row the fog volume needs here, since its setters come from
// FogVolumeAccessors and its placement methods from the common entity set.
constexpr SScriptMethodRow FogVolumeRows[] = {
    {"CreateFogVolume", &AddStaticRow<&CreateAttached<CEntityFogVolume>>},
};

using R = CEntityRainBox;
// The two textures go through methods of the rain box, unlike its intensities, speeds, tiles and
// sizes, which RainBoxAccessors writes straight into members.
constexpr SScriptMethodRow RainBoxRows[] = {
    {"SetSplashTexture", &AddMethodRow<R, &R::SetSplashTexture, LiveOf<R>>},
    {"SetFallTexture", &AddMethodRow<R, &R::SetFallTexture, LiveOf<R>>},
    {"CreateRainBox", &AddStaticRow<&CreateAttached<R>>},
};

using Oc = CEntityOccluder;
// Stands between the script's C string and the occluder's own method, passing the name through
// TextOrEmpty. The row below therefore binds this function and not the member function.
void Rebuild(Oc* occluder, const char* name) { occluder->Rebuild(TextOrEmpty(name)); }
// The building steps are split over two tables: AddConvex, AddVertex and ClearConvex are
// accessors, while Rebuild is here. Clear takes no convex index, in contrast to ClearConvex, which
// works on the one convex it is given. Rebuild without the ampersand of a class name is the helper
// above, not Oc::Rebuild.
constexpr SScriptMethodRow OccluderRows[] = {
    {"Rebuild", &AddMethodRow<Oc, &Rebuild, LiveOf<Oc>>},
    {"Clear", &AddMethodRow<Oc, &Oc::Clear, LiveOf<Oc>>},
    {"SetActive", &AddMethodRow<Oc, &Oc::SetActive, LiveOf<Oc>>},
    {"CreateOccluder", &AddStaticRow<&CreateAttached<Oc>>},
};

using M = CEntityMirror;
// The whole of the mirror's own methods: it has no accessor table, so a new mirror method belongs
// in this array. CreateMirror is static; the other three need a live mirror.
constexpr SScriptMethodRow MirrorRows[] = {
    {"CreateMirror", &AddStaticRow<&CreateAttached<M>>},
    {"SetColorMultiplier", &AddMethodRow<M, &M::SetColorMultiplier, LiveOf<M>>},
    {"SetLocal", &AddMethodRow<M, &M::SetLocal, LiveOf<M>>},
    {"SetGlobal", &AddMethodRow<M, &M::SetGlobal, LiveOf<M>>},
};

using Ev = CEntityEnvMap;
// Adapts the script's C string as Rebuild does for occluders. It calls the map's setter at each
// call, without the comparison that SetAreaModifierName makes first.
void SetEnvMapName(Ev* envMap, const char* name) { envMap->SetEnvMapName(TextOrEmpty(name)); }
// The state is chosen by name, so the argument takes the same route through TextOrEmpty as the
// map's own name.
void SetMapState(Ev* envMap, const char* name) { envMap->SetMapState(TextOrEmpty(name)); }
// The methods that take a name use the two helpers above, and SetEnabled goes directly to the
// entity. The size and clip box methods are in EnvMapAccessors, so look there before adding a row
// with such a name here.
constexpr SScriptMethodRow EnvMapRows[] = {
    {"CreateEnvMap", &AddStaticRow<&CreateAttached<Ev>>},
    {"SetEnvMapName", &AddMethodRow<Ev, &SetEnvMapName, LiveOf<Ev>>},
    {"SetEnabled", &AddMethodRow<Ev, &Ev::SetEnabled, LiveOf<Ev>>},
    {"SetMapState", &AddMethodRow<Ev, &SetMapState, LiveOf<Ev>>},
};

using V = CEntityVuriviru;
// Used by the instance rows below; Create is the one row of that table without it.
constexpr auto LiveVuriviru = LiveOf<V>;
// Create is static here and makes a new entity through CreateVuriviru, whereas Create on
// lightning, emitters and cables is an instance method. A script therefore calls it on the class.
// Each sort group has a method of its own without a shared setter that takes a number, so a
// further group needs a further row and a further name in the class's list.
constexpr SScriptMethodRow VuriviruRows[] = {
    {"Create", &AddStaticRow<&CreateVuriviru>},
    {"SetScale", &AddMethodRow<V, &V::SetScale, LiveVuriviru>},
    {"SetAlpha", &AddMethodRow<V, &V::SetAlpha, LiveVuriviru>},
    {"SetFaceCamera", &AddMethodRow<V, &V::SetFaceCamera, LiveVuriviru>},
    {"SetCullTest", &AddMethodRow<V, &V::SetCullTest, LiveVuriviru>},
    {"SetSortGroupDefault", &AddMethodRow<V, &V::SetSortGroupDefault, LiveVuriviru>},
    {"SetSortGroupDecal", &AddMethodRow<V, &V::SetSortGroupDecal, LiveVuriviru>},
    {"SetSortGroupOnTop", &AddMethodRow<V, &V::SetSortGroupOnTop, LiveVuriviru>},
    {"SetSortGroupWeapon", &AddMethodRow<V, &V::SetSortGroupWeapon, LiveVuriviru>},
    {"SetRenderOnMesh", &AddMethodRow<V, &V::SetRenderOnMesh, LiveVuriviru>},
    {"Start", &AddMethodRow<V, &V::Start, LiveVuriviru>},
    {"Stop", &AddMethodRow<V, &V::Stop, LiveVuriviru>},
    {"StartBlended", &AddMethodRow<V, &V::StartBlended, LiveVuriviru>},
    {"StopBlended", &AddMethodRow<V, &V::StopBlended, LiveVuriviru>},
};

// Appends the lens flare's texture names to the script's array.
void GetLensFlareTextureArray(const char* name, CScriptObject array)
{
    // An argument that is not an array ends the call quietly: the script gets no error and its
    // value is left as it was. The test comes first because the manager call below is meant to
    // append to an array.
    if (array.GetSqType() != OT_ARRAY)
        return;
    // The qualified name selects the manager's function; without it the call would refer to this
    // function itself. The array object is a handle to the script's own array, so what is appended
    // shows up in the script with no return value.
    CLensFlareManager::GetLensFlareTextureArray(name, array);
}

using Fl = CEntityFlare;
// Shared by the instance rows of the flare table; CreateFlare and GetLensFlareTextureArray are
// static and do not use it.
constexpr auto LiveFlare = LiveOf<Fl>;
// Holds the flare methods that set textures, colours and groups of parameters. Single flags and
// sort offsets are in FlareAccessors. CreateFlare uses its own creation function and not
// CreateAttached, so a change to that template does not reach flares. GetLensFlareTextureArray
// asks the lens flare manager by name and needs no flare entity.
constexpr SScriptMethodRow FlareRows[] = {
    {"SetTexture", &AddMethodRow<Fl, &Fl::SetTexture, LiveFlare>},
    {"SetVolumetricTexture", &AddMethodRow<Fl, &Fl::SetVolumetricTexture, LiveFlare>},
    {"SetVolumetricNoiseTexture", &AddMethodRow<Fl, &Fl::SetVolumetricNoiseTexture, LiveFlare>},
    {"SetParams", &AddMethodRow<Fl, &Fl::SetParams, LiveFlare>},
    {"SetVolumetricSize", &AddMethodRow<Fl, &Fl::SetVolumetricSize, LiveFlare>},
    {"SetVolumetricParams", &AddMethodRow<Fl, &Fl::SetVolumetricParams, LiveFlare>},
    {"SetDistanceParams", &AddMethodRow<Fl, &Fl::SetDistanceParams, LiveFlare>},
    {"SetAngleParams", &AddMethodRow<Fl, &Fl::SetAngleParams, LiveFlare>},
    {"SetScreenCenterOffParams", &AddMethodRow<Fl, &Fl::SetScreenCenterOffParams, LiveFlare>},
    {"SetVolumetricDistanceParams", &AddMethodRow<Fl, &Fl::SetVolumetricDistanceParams, LiveFlare>},
    {"SetVolumetricNoiseParams", &AddMethodRow<Fl, &Fl::SetVolumetricNoiseParams, LiveFlare>},
    {"SetColor", &AddMethodRow<Fl, &Fl::SetColor, LiveFlare>},
    {"SetVolumetricColor", &AddMethodRow<Fl, &Fl::SetVolumetricColor, LiveFlare>},
    {"SetVolumetricBlendMode", &AddMethodRow<Fl, &Fl::SetVolumetricBlendMode, LiveFlare>},
    {"SetLensFlareParams", &AddMethodRow<Fl, &Fl::SetLensFlareParams, LiveFlare>},
    {"CreateFlare", &AddStaticRow<&CreateFlare>},
    {"GetLensFlareTextureArray", &AddStaticRow<&GetLensFlareTextureArray>},
};
} // namespace

// Defines the lightning and emitter script classes. CEntity's script class has to be registered
// first, because both derive from it, and scripts that use either class have to run later. The two
// definitions do not depend on each other.
void RegisterLightningAndEmitter()
{
    // The list decides which methods are added and in what order; the position of a row in its
    // table plays no part. To add a method, write its row in LightningRows or LightningAccessors
    // and put the same spelling here, since a row whose name is not listed is not added. Names
    // with no own row, such as Null, GetId, SetAgent, SetPosition and GetCamera, are left to the
    // common entity set. SetAgent and SetSquirellId both stay, as scripts may use either.
    DefineEntityClass<CEntityLightning>("CEntityLightning",
                                        {"Null",
                                         "IsNull",
                                         "GetId",
                                         "Delete",
                                         "Create",
                                         "CurveChanged",
                                         "BaseCurveChanged",
                                         "SetAgent",
                                         "GetSegmentFxCount",
                                         "SetSquirellId",
                                         "SetExtraId",
                                         "SetTexture",
                                         "ClearStartFx",
                                         "ClearEndFx",
                                         "ClearSegmentFx",
                                         "SetStartFx",
                                         "SetEndFx",
                                         "AddSegmentFx",
                                         "SetStartPosition",
                                         "SetStartNormal",
                                         "SetEndPosition",
                                         "SetEndPositionEntity",
                                         "SetEndNormal",
                                         "GetRandFromCone",
                                         "SetTemplate",
                                         "SetSegmentWidthScaleAtStart",
                                         "SetSegmentWidthScaleLength",
                                         "SetFxGlobalPosition",
                                         "SetRenderBlended",
                                         "IsHidden",
                                         "AsSkinnedMesh",
                                         "SetActive",
                                         "SetBlendOutTime",
                                         "SetSoftness",
                                         "SetLightningsNumber",
                                         "SetStartPosTrace",
                                         "SetEndPosTrace",
                                         "SetStartMoveSpeed",
                                         "SetEndMoveSpeed",
                                         "SetStartJumpChance",
                                         "SetEndJumpChance",
                                         "SetVisibleTime",
                                         "SetHiddenTime",
                                         "SetArmTimeBetween",
                                         "SetArmPosition",
                                         "SetSegmentWidth",
                                         "SetSegmentLength",
                                         "SetSegmentLengthScale",
                                         "SetSegmentMaxMoveDist",
                                         "SetSegmentMoveTime",
                                         "SetSegmentNotMoveTime",
                                         "SetSegmentShowTime",
                                         "SetSegmentBlendTime",
                                         "SetSegmentFxGap",
                                         "SetArmSize",
                                         "SetArmLifeTime",
                                         "SetArmBlendOutTime",
                                         "SetArmScale",
                                         "SetArmAngle",
                                         "SetMovingTexWidth",
                                         "SetMovingTexturePerMeter",
                                         "SetMovingTextureSpeed",
                                         "SetStartRadius",
                                         "SetEndRadius",
                                         "SetStartMaxCone",
                                         "SetEndMaxCone",
                                         "SetCurve",
                                         "SetPosition",
                                         "SetOrientation",
                                         "SetParent",
                                         "SetParentAttachment",
                                         "GetPosition",
                                         "GetOrientation",
                                         "GetWorldPosition",
                                         "GetWorldOrientation",
                                         "SetVisibilityEvents",
                                         "GetAttachmentTransformId",
                                         "GetById",
                                         "CreateLightning",
                                         "GetCamera"},
                                        {LightningRows, LightningAccessors()});

    // Rows from both emitter tables are interleaved here: Create comes from EmitterAccessors,
    // Reset after it from EmitterRows, SetPaused from the accessors again and SetVisible from the
    // common set. Keep the position of existing names when inserting one, because the order in
    // which methods are added follows this list. Reset and ForceDeleteAllParticles are separate
    // script names for the same emitter method.
    DefineEntityClass<CEntityParticleEmitter>("CEntityParticleEmitter",
                                              {"Null",
                                               "IsNull",
                                               "GetId",
                                               "Delete",
                                               "SetAgent",
                                               "Create",
                                               "Reset",
                                               "SetPaused",
                                               "SetVisible",
                                               "SetMasterEmitterEntityId",
                                               "SpawnParticlesOnLine",
                                               "SetEmitterLooped",
                                               "SetEmitterAlwaysSimulate",
                                               "SetEmitterWarmUp",
                                               "SetEmitterTime",
                                               "SetEmitterType",
                                               "SetEmitterRotationSpeed",
                                               "SetEmitterTintCurve",
                                               "SetEmitterTintPowerCurve",
                                               "SetParticlesMax",
                                               "SetTrailsNum",
                                               "SetTrailSegmentLength",
                                               "SetTrailSegmentPerTexture",
                                               "SetTrailSegmentFadeOut",
                                               "SetTrailFadeOutDistance",
                                               "SetLocalBoxFixed",
                                               "SetLocalBoxMin",
                                               "SetLocalBoxMax",
                                               "SetSpawnType",
                                               "SetSpawnBurstCountMinMax",
                                               "SetSpawnPathId",
                                               "SetSpawnStartTime",
                                               "SetSpawnStartTimeRandomness",
                                               "SetSpawnCurve",
                                               "SetSpawnMultiplier",
                                               "SetSpawnMultiplierInternal",
                                               "SetUseGlobalSpawnMultiplier",
                                               "ForceDeleteAllParticles",
                                               "DestroyParticleEvents",
                                               "RequestFadeout",
                                               "SetSpawnBoxSize",
                                               "SetSpawnBoxSizeMin",
                                               "SetSpawnTraceLength",
                                               "SetAlignVelocity",
                                               "SetVelocityLocalMin",
                                               "SetVelocityLocalMax",
                                               "SetSpeedCurve",
                                               "SetSpeedMultiplier",
                                               "SetSpeedRandomness",
                                               "SetVelocityConeMin",
                                               "SetVelocityConeMax",
                                               "SetVelocityDirection",
                                               "SetVelocityDamping",
                                               "SetWindForceMultiplier",
                                               "SetRotationX",
                                               "SetRotationY",
                                               "SetRotationZ",
                                               "SetRotationSpeedX",
                                               "SetRotationSpeedY",
                                               "SetRotationSpeedZ",
                                               "SetColorBase",
                                               "SetColorCurve",
                                               "SetColorRGBARandomness",
                                               "SetLuminanceRandomness",
                                               "SetAlphaMultiplier",
                                               "SetReferencePoint",
                                               "SetSizeCurve",
                                               "SetSizeMultiplier",
                                               "SetSizeRandomness",
                                               "SetAspect",
                                               "SetLifeTime",
                                               "SetAcceleration",
                                               "SetLocalAcceleration",
                                               "SetMotionDeformScale",
                                               "SetMotionDeformVelocity",
                                               "SetWorldSpace",
                                               "SetSorted",
                                               "SetZSortOffset",
                                               "SetSoftnessStartDistance",
                                               "SetRefractionNoDiffuse",
                                               "SetRefractionScale",
                                               "SetFadeOutStartEnd",
                                               "SetOffscreenEnable",
                                               "SetOnWeapon",
                                               "SetGroupPlayer",
                                               "SetRainMapZOffset",
                                               "SetRainIsSplash",
                                               "SetMaxDistance",
                                               "SetMaxDistanceOffset",
                                               "SetAlignParticle",
                                               "SetBlendMode",
                                               "SetScreenSizeClamp",
                                               "SetTextureFlip",
                                               "SetGeometry",
                                               "SetTextureDiffuse",
                                               "SetTextureNormal",
                                               "SetLight",
                                               "SetLighting",
                                               "SetSpecular",
                                               "SetLightingParams",
                                               "SetAnimationFPS",
                                               "SetAnimationFrames",
                                               "SetAnimationSets",
                                               "SetAnimationInitialRandomness",
                                               "SetPhysics",
                                               "SetPhysicsUseTraceCache",
                                               "SetPhysicsKillOnHit",
                                               "SetPhysicsKillOnSpeed",
                                               "SetPhysicsEventOnHit",
                                               "SetPhysicsBounciness",
                                               "SetPhysicsBouncinessBaseSize",
                                               "SetLights",
                                               "SetLightsParams",
                                               "SetLightsIntensityFlicker",
                                               "SetWaterEnterFireEvent",
                                               "SetSingleParticleDeadFireEvent",
                                               "SetUseFog",
                                               "SetPosition",
                                               "SetOrientation",
                                               "SetParent",
                                               "SetParentAttachment",
                                               "GetPosition",
                                               "GetOrientation",
                                               "GetWorldPosition",
                                               "GetWorldOrientation",
                                               "GetAttachmentTransformId",
                                               "AsSkinnedMesh",
                                               "GetById",
                                               "CreateEmptyEmitter",
                                               "GetCamera"},
                                              {EmitterRows, EmitterAccessors()});
}

// Defines the remaining entity classes in the same way as the lightning and emitter classes, with
// the same need for CEntity's script class beforehand. The definitions are independent of one
// another, since each derives from CEntity and uses its own tables.
void RegisterSpecialEntities()
{
    // Create, SetTemplate, SetCurve and CreateCable come from CableRows and SetActive from
    // CableAccessors; the other names fall through to the common set. SetVisible and SetAgent are
    // not listed, so this class adds no versions of its own for them.
    DefineEntityClass<CEntityCable>("CEntityCable",
                                    {"Null", "IsNull", "GetId", "Delete", "Create", "SetTemplate", "SetActive",
                                     "SetCurve", "SetPosition", "SetOrientation", "SetParent", "SetParentAttachment",
                                     "GetPosition", "GetOrientation", "GetWorldPosition", "GetWorldOrientation",
                                     "GetAttachmentTransformId", "GetById", "CreateCable"},
                                    {CableRows, CableAccessors()});
    // Position and orientation are listed but SetParent and SetParentAttachment are not, so this
    // class adds no parenting methods of its own. SetScale and the names after it up to
    // SetHeightFogEnable are from FogVolumeAccessors, and CreateFogVolume is the single row of
    // FogVolumeRows.
    DefineEntityClass<CEntityFogVolume>("CEntityFogVolume",
                                        {"Null",
                                         "IsNull",
                                         "GetId",
                                         "SetAgent",
                                         "SetVisible",
                                         "SetPosition",
                                         "SetOrientation",
                                         "GetPosition",
                                         "GetOrientation",
                                         "GetWorldPosition",
                                         "GetWorldOrientation",
                                         "SetScale",
                                         "SetColor",
                                         "SetDensity",
                                         "SetMaxVal",
                                         "SetHeightFogStart",
                                         "SetHeightFogEnable",
                                         "GetById",
                                         "CreateFogVolume",
                                         "Delete"},
                                        {FogVolumeRows, FogVolumeAccessors()});
    // Like the fog volume, it lists placement but no parenting. The textures come from RainBoxRows
    // and the values from SetSplashIntensity to SetFalloffSize from RainBoxAccessors. The tile and
    // size methods are listed per axis, so adding an axis takes both an accessor row and a name
    // here.
    DefineEntityClass<CEntityRainBox>("CEntityRainBox",
                                      {"Null",
                                       "IsNull",
                                       "GetId",
                                       "SetAgent",
                                       "SetVisible",
                                       "SetPosition",
                                       "SetOrientation",
                                       "GetPosition",
                                       "GetOrientation",
                                       "GetWorldPosition",
                                       "GetWorldOrientation",
                                       "SetSplashTexture",
                                       "SetFallTexture",
                                       "SetSplashIntensity",
                                       "SetFallIntensity",
                                       "SetFallSpeed",
                                       "SetFallTextureTileX",
                                       "SetFallTextureTileY",
                                       "SetSplashTextureTileX",
                                       "SetSplashTextureTileY",
                                       "SetSizeX",
                                       "SetSizeY",
                                       "SetSizeZ",
                                       "SetFalloffSize",
                                       "GetById",
                                       "CreateRainBox",
                                       "Delete"},
                                      {RainBoxRows, RainBoxAccessors()});
    // The three convex methods come from OccluderAccessors and Rebuild, Clear and SetActive from
    // OccluderRows, although they stand together in the list. Parenting is included, unlike for
    // fog volumes and rain boxes, while SetVisible and SetAgent are left out.
    DefineEntityClass<CEntityOccluder>("CEntityOccluder",
                                       {"Null",
                                        "IsNull",
                                        "GetId",
                                        "Delete",
                                        "AddConvex",
                                        "AddVertex",
                                        "ClearConvex",
                                        "Rebuild",
                                        "Clear",
                                        "SetActive",
                                        "SetPosition",
                                        "SetOrientation",
                                        "SetParent",
                                        "SetParentAttachment",
                                        "GetPosition",
                                        "GetOrientation",
                                        "GetWorldPosition",
                                        "GetWorldOrientation",
                                        "GetById",
                                        "CreateOccluder"},
                                       {OccluderRows, OccluderAccessors()});
    // One table is passed, so a name that MirrorRows lacks has to be in the common set. The list
    // also shows that table order does not count: CreateMirror and SetColorMultiplier are
    // neighbours in MirrorRows, yet GetId and the placement methods are added between them.
    DefineEntityClass<CEntityMirror>("CEntityMirror",
                                     {"Null", "IsNull", "GetById", "Delete", "CreateMirror", "GetId", "SetPosition",
                                      "SetOrientation", "SetParent", "SetParentAttachment", "GetPosition",
                                      "GetOrientation", "GetWorldPosition", "GetWorldOrientation", "SetColorMultiplier",
                                      "SetLocal", "SetGlobal"},
                                     {MirrorRows});
    // SetEnvMapName, SetEnabled and SetMapState are found in EnvMapRows; the size, clip box and
    // area modifier methods are found in EnvMapAccessors. CreateEnvMap stands among the common
    // names near the top, and it is still resolved from EnvMapRows because the lookup goes by name
    // alone.
    DefineEntityClass<CEntityEnvMap>("CEntityEnvMap",
                                     {"Null",
                                      "IsNull",
                                      "GetById",
                                      "Delete",
                                      "CreateEnvMap",
                                      "GetId",
                                      "SetPosition",
                                      "SetOrientation",
                                      "SetParent",
                                      "SetParentAttachment",
                                      "GetPosition",
                                      "GetOrientation",
                                      "GetWorldPosition",
                                      "GetWorldOrientation",
                                      "SetEnvMapName",
                                      "SetEnvMapSize",
                                      "SetClipBoxSize",
                                      "SetClipBoxOffset",
                                      "SetClipBoxAngle",
                                      "SetClipBoxEnabled",
                                      "SetEnabled",
                                      "SetAreaModifierName",
                                      "SetMapState"},
                                     {EnvMapRows, EnvMapAccessors()});
    // Create resolves to the static row of VuriviruRows, so on this class it makes an entity and
    // is not called on one. SetAlphaNotFaced and SetCursorMaxDistance come from the accessors and
    // sit between SetFaceCamera and SetCullTest from the rows. SetAlwaysTick, also an accessor, is
    // added last. SetVisible and SetAgent are not listed.
    DefineEntityClass<CEntityVuriviru>("CEntityVuriviru",
                                       {"Null",
                                        "IsNull",
                                        "GetId",
                                        "Delete",
                                        "GetById",
                                        "Create",
                                        "SetPosition",
                                        "SetOrientation",
                                        "SetParent",
                                        "SetScale",
                                        "SetAlpha",
                                        "SetFaceCamera",
                                        "SetAlphaNotFaced",
                                        "SetCursorMaxDistance",
                                        "SetCullTest",
                                        "SetSortGroupDefault",
                                        "SetSortGroupDecal",
                                        "SetSortGroupOnTop",
                                        "SetSortGroupWeapon",
                                        "SetRenderOnMesh",
                                        "SetParentAttachment",
                                        "GetPosition",
                                        "GetOrientation",
                                        "GetWorldPosition",
                                        "GetWorldOrientation",
                                        "Start",
                                        "Stop",
                                        "StartBlended",
                                        "StopBlended",
                                        "SetAlwaysTick"},
                                       {VuriviruRows, VuriviruEntityAccessors()});
    // Ordinary and volumetric settings are separate names throughout, and a pair can come from
    // different tables: SetTexture and SetVolumetricTexture are both in FlareRows, while
    // SetSortOffset and SetVolumetricSortOffset are both in FlareAccessors. Parenting methods are
    // not listed for this class. GetLensFlareTextureArray closes the list as a static helper that
    // works without any flare.
    DefineEntityClass<CEntityFlare>("CEntityFlare",
                                    {"Null",
                                     "IsNull",
                                     "SetPosition",
                                     "SetOrientation",
                                     "GetId",
                                     "SetTexture",
                                     "SetVolumetricTexture",
                                     "SetVolumetricNoiseTexture",
                                     "SetParams",
                                     "SetOcclusionFadeSpeed",
                                     "SetBlockRotation",
                                     "SetGroupPlayer",
                                     "SetSortOffset",
                                     "SetVolumetricSize",
                                     "SetVolumetricParams",
                                     "SetDistanceParams",
                                     "SetAngleParams",
                                     "SetScreenCenterOffParams",
                                     "SetVolumetricDistanceParams",
                                     "SetVolumetricNoiseParams",
                                     "SetColor",
                                     "SetVolumetricColor",
                                     "SetVolumetricSortOffset",
                                     "SetVolumetricBlendMode",
                                     "SetVolumetricBlockRotation",
                                     "SetLensFlareParams",
                                     "SetAnimParams",
                                     "SetVisible",
                                     "SetAgent",
                                     "GetById",
                                     "CreateFlare",
                                     "Delete",
                                     "GetLensFlareTextureArray"},
                                    {FlareRows, FlareAccessors()});
}
} // namespace CEntitiesManager
} // namespace SquirrelBind
