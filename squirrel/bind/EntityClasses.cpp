// The script classes CEntity, CEntityLight and CEntitySkinnedMesh: each
// class's rows in its registration order. CEntity is complete before the two
// classes derive from it, so they inherit every row of it; a row they
// register again replaces the inherited one in place.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/physics/ForceInfo.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/bind/EntityClassRows.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cstdint>

namespace SquirrelBind
{
namespace CEntitiesManager
{
namespace
{
using TEntity = SqPlus::SQClassDefNoConstructor<CEntity>;
using TLight = SqPlus::SQClassDefNoConstructor<CEntityLight, CEntity>;
using TSkinned = SqPlus::SQClassDefNoConstructor<CEntitySkinnedMesh, CEntity>;
using S = CEntitySkinnedMesh;

// --- CEntity's own instance rows ---
int SetParentAttachmentForBone(CEntity* self, CEntity* parent, unsigned bone)
{
    // A parent that is no longer live is turned into null before the native call, as the common
    // SetParent and SetParentAttachment rows do, so the entity is never attached to a kept but
    // dead instance.
    return self->SetParentAttachmentForBone(LiveEntity(parent), bone);
}

// --- CEntitySkinnedMesh's instance rows that convert their arguments ---
void MergeRagdolls(S* self, CEntity* other, const char* boneName, unsigned mode)
{
    // The other entity arrives as a plain CEntity and must be live and carry every bit of
    // MaskSkinnedMesh. A static mesh, a dead instance or null makes the call do nothing, with no
    // error to the script. A null bone name becomes an empty String before the link is made.
    if (S* mesh = LiveSkinned(other))
        self->CreateRagdollLink(mesh, String(boneName ? boneName : ""), mode);
}
void CreateRagdollChain(S* self, const char* first, const char* second)
{
    // Null names become empty Strings, so a String is never built from a null pointer. The ragdoll
    // chain is still requested with them.
    self->CreateRagdollChain(String(first ? first : ""), String(second ? second : ""));
}
void CreateSkeletonMapping(S* self, CEntity* source)
{
    // As in MergeRagdolls, a source that is not a live skinned mesh is ignored, and the receiver
    // keeps whatever mapping it had.
    if (S* mesh = LiveSkinned(source))
        self->CreateSkeletonMapping(mesh);
}
// The flag comes before the name, for scripts as for the native call, so the two must keep this
// order.
void SetChunkVisible(S* self, bool visible, const char* name)
{
    self->SetChunkVisible(visible, String(name ? name : ""));
}
// Only the low 8 bits of the id reach the native call: 3 stays 3, 258 becomes 2 and -1 becomes
// 255. Script ids therefore have to lie in 0 to 255 to mean what they say.
S* GetDisjoinedPart(S* self, int subRagdollId) { return self->GetDisjoinedPart(static_cast<uint8_t>(subRagdollId)); }
// The script's table is handed on as it came. No key or value is checked here, and the same holds
// for the three-joint solver below.
void IKCreateFootPlacementSolver(S* self, CScriptObject table) { self->IKCreateFootPlacementSolver(table); }
void IKCreateThreeJointsSolver(S* self, CScriptObject table) { self->IKCreateThreeJointsSolver(table); }
// The four numbers go through in the order x, y, z, w. This differs from the rotation rows such as
// SetOrientation, which take w first, so a rotation's numbers cannot be passed in the same order
// to both.
void ProceduralTransformSetVec4(S* self, int bone, const char* name, float x, float y, float z, float w)
{
    self->ProceduralTransformSetVec4(bone, String(name ? name : ""), x, y, z, w);
}

// Scripts give layers as plain numbers. The cast has no range check, so the number must already be
// a value of EPhysicsLayer. All the group overrides below go through it, which keeps the
// conversion in one place.
EPhysicsLayer Layer(unsigned layer) { return static_cast<EPhysicsLayer>(layer); }
void OverrideGroup(S* self, unsigned layer) { self->OverrideRagdollCollisionGroup(Layer(layer)); }
void OverrideGroupAtAllStates(S* self, unsigned layer) { self->OverrideRagdollCollisionGroupAtAllStates(Layer(layer)); }
// The state is cut to 8 bits on the way to the native call, so 1 stays 1 but 257 also arrives as
// 1. The AtAllStates forms take no state, which is why only the two AtState wrappers narrow a
// number.
void OverrideGroupAtState(S* self, unsigned layer, unsigned state)
{
    self->OverrideRagdollCollisionGroupAtState(Layer(layer), static_cast<uint8_t>(state));
}
void OverrideGroupOfBone(S* self, unsigned layer, int bone)
{
    self->OverrideRagdollCollisionGroupOfBone(Layer(layer), bone);
}
void OverrideGroupOfBoneAtAllStates(S* self, unsigned layer, int bone)
{
    self->OverrideRagdollCollisionGroupOfBoneAtAllStates(Layer(layer), bone);
}
// The bone is the last argument here, after the state, while the other bone forms have it directly
// after the layer. Scripts pass arguments by position, so swapping two of these integers would
// still be accepted and would address the wrong bone or state.
void OverrideGroupOfBoneAtState(S* self, unsigned layer, unsigned state, int bone)
{
    self->OverrideRagdollCollisionGroupOfBoneAtState(Layer(layer), static_cast<uint8_t>(state), bone);
}

// --- The material parameter updaters of a skinned mesh ---
// The index that names no updater, answered for an entity that is not a live
// skinned mesh (the updaters would otherwise aim at nothing).
constexpr unsigned NoUpdater = 0xFFFFFFFFu;
// This is registered with StaticFunc and so does not go through the receiver test of
// AddEntityMethod. It takes any CEntity and does the live and kind tests itself, and the caller
// learns of a failed test only from the returned NoUpdater.
unsigned CreateUpdaterSimple(CEntity* entity, unsigned param, bool multiply, bool all)
{
    S* mesh = LiveSkinned(entity);
    return mesh ? CMaterialParamUpdater::CreateUpdaterSimple(mesh, param, multiply, all) : NoUpdater;
}
unsigned CreateUpdaterSinus(CEntity* entity, unsigned param, bool multiply, bool all, const Vec3* vector)
{
    // The mesh is tested first, and the vector is looked at only when the mesh is usable. A null
    // vector stands for (0, 0, 0), so a script may leave it null without the pointer being read.
    S* mesh = LiveSkinned(entity);
    return mesh ? CMaterialParamUpdater::CreateUpdaterSinus(mesh, param, multiply, all,
                                                            vector ? *vector : Vec3(0.0f, 0.0f, 0.0f))
                : NoUpdater;
}

// A template because it is called with both TEntity and TSkinned, which are separate definition
// types. Having one list keeps the four attachment queries under the same names and targets on
// both classes.
template <class TDef>
void AddAttachmentQueries(TDef& definition)
{
    definition.StaticFunc(&GetAttachmentLocalPosition, "GetAttachmentLocalPosition")
        .StaticFunc(&GetAttachmentLocalOrientation, "GetAttachmentLocalOrientation")
        .StaticFunc(&GetAttachmentGlobalPosition, "GetAttachmentGlobalPosition")
        .StaticFunc(&GetAttachmentGlobalOrientation, "GetAttachmentGlobalOrientation");
}

// Fills the base class. Three kinds of row are mixed to keep the order: common rows shared with
// the derived classes, AddEntityMethod rows that test the receiver, and StaticFunc rows whose
// targets get the entity as an ordinary argument.
void RegisterEntity(TEntity& entity)
{
    // Kind 0 makes GetById accept every entity, since (type & 0) == 0 holds for any type flags.
    // The lambda drops the bool that AddCommonEntityRow returns, so a name the set does not hold
    // registers nothing and gives no sign of it; check new names against the set.
    const auto common = [&entity](const char* name) { AddCommonEntityRow<CEntity, 0>(entity, name); };
    common("Null");
    common("IsNull");
    common("GetId");
    // The centre of mass rows are not part of the common set, so they are bound here to CEntity's
    // members, and the skinned mesh class binds its own pair later.
    AddEntityMethod<CEntity, &CEntity::GetCenterOfMass>(entity, "GetCenterOfMass");
    AddEntityMethod<CEntity, &CEntity::GetLocalCenterOfMass>(entity, "GetLocalCenterOfMass");
    // Static rows are called as class functions with the entity among the arguments. LiveEntityOf
    // does not run for them, so a target added this way has to cope by itself with an entity that
    // is null or gone.
    entity.StaticFunc(&GetIsPinned, "GetIsPinned").StaticFunc(&SetVelocity, "SetVelocity");
    entity.StaticFunc(&GetVelocity, "GetVelocity");
    common("SetAgent");
    AddEntityMethod<CEntity, &CEntity::GetAgent>(entity, "GetAgent");
    common("SetPosition");
    common("SetOrientation");
    // StaticFunc returns the definition, so a chain registers its rows from top to bottom. Moving
    // a line within a chain changes the registration order just as moving a whole statement would.
    entity.StaticFunc(&SetPositionAndOrientation, "SetPositionAndOrientation")
        .StaticFunc(&UpdateTransformation, "UpdateTransformation")
        .StaticFunc(&ForceUpdateWithAllDescendants, "ForceUpdateWithAllDescendants")
        .StaticFunc(&GetParentEntityId, "GetParentEntityId");
    common("SetParent");
    common("SetParentAttachment");
    // AddEntityMethod takes a free function whose first parameter is the receiver in the same way
    // as a member function. The wrapper can thus clean the parent argument while the row still
    // gets the receiver test.
    AddEntityMethod<CEntity, &SetParentAttachmentForBone>(entity, "SetParentAttachmentForBone");
    // Each name is compared with the set's names by strcmp, so spelling and case must match
    // exactly. The names are string literals, which live for the whole program.
    for (const char* name : {"GetPosition", "GetOrientation", "GetWorldPosition", "GetWorldOrientation", "SetVisible"})
        common(name);
    AddEntityMethod<CEntity, &CEntity::StartDissolving>(entity, "StartDissolving");
    common("GetAttachmentTransformId");
    common("AsSkinnedMesh");
    AddEntityMethod<CEntity, &CEntity::OnParentSet>(entity, "OnParentSet");
    // From here on most rows are static functions of this namespace, bound under their own names
    // unless the string says otherwise.
    entity.StaticFunc(&SetMeshVisible, "SetMeshVisible");
    AddAttachmentQueries(entity);
    entity.StaticFunc(&ParentSkyboxToCamera, "ParentSkyboxToCamera")
        .StaticFunc(&UnparentSkyboxFromCamera, "UnparentSkyboxFromCamera");
    // In this class GetById returns a plain CEntity of whatever kind the id has. The derived
    // classes register a narrower version under the same name.
    common("GetById");
    entity.StaticFunc(&DrawBoundingBox, "DrawBoundingBox")
        .StaticFunc(&BoundingBoxSelected, "BoundingBoxSelected")
        .StaticFunc(&NearestBoundingBoxBorder, "NearestBoundingBoxBorder")
        .StaticFunc(&IsBoundingBoxCornerVisible, "IsBoundingBoxCornerVisible")
        .StaticFunc(&LastHit, "LastHit")
        .StaticFunc(&GetPositionFromScreen, "GetPositionFromScreen")
        .StaticFunc(&ClosestPointOnSegment3D, "ClosestPointOnSegment3D")
        .StaticFunc(&ScreenToSpace, "ScreenToSpace")
        .StaticFunc(&DrawSkeleton, "DrawSkeleton")
        .StaticFunc(&GetMainBonePosition, "GetMainBonePosition")
        .StaticFunc(&GetBonePositionWithMinDeviation, "GetBonePositionWithMinDeviation")
        .StaticFunc(&SetScale, "SetScale")
        .StaticFunc(&SetScaleXYZ, "SetScaleXYZ")
        .StaticFunc(&GetBoundingBox2D, "GetBoundingBox2D")
        .StaticFunc(&GetCenterOfBoundingBox, "GetCenterOfBoundingBox")
        .StaticFunc(&GetBoundingBox, "GetBoundingBox")
        .StaticFunc(&CreateMesh, "CreateMesh")
        .StaticFunc(&CreateMeshWithHKX, "CreateMeshWithHKX")
        .StaticFunc(&CreateEditorMesh, "CreateEditorMesh")
        .StaticFunc(&CreateStaticAttachments, "CreateStaticAttachments")
        .StaticFunc(&CreateBlocker, "CreateBlocker")
        .StaticFunc(&UpdateBlocker, "UpdateBlocker")
        .StaticFunc(&CreateDummy, "CreateDummy");
    // Delete comes from the common set but is a static row: its target is DeleteEntity in all
    // three classes, so deleting through a derived class does exactly what deleting through
    // CEntity does.
    common("Delete");
    // The script name is DeleteById although the function is DeleteEntityById. Scripts find rows
    // by the string, so the C++ function can be renamed freely but the string cannot.
    entity.StaticFunc(&DeleteEntityById, "DeleteById")
        .StaticFunc(&PinBone, "PinBone")
        .StaticFunc(&CreateConstrain, "CreateConstrain")
        .StaticFunc(&GetCenterOfMass4Bone, "GetCenterOfMass4Bone")
        .StaticFunc(&GetPosition4Bone, "GetPosition4Bone")
        .StaticFunc(&GetRotation4Bone, "GetRotation4Bone")
        .StaticFunc(&GetAnimPosition4RagdollBone, "GetAnimPosition4RagdollBone")
        .StaticFunc(&GetAnimOrientation4RagdollBone, "GetAnimOrientation4RagdollBone")
        .StaticFunc(&SetPosition4Bone, "SetPosition4Bone")
        .StaticFunc(&SetOrientation4Bone, "SetOrientation4Bone")
        .StaticFunc(&GetChunkBoundingBox, "GetChunkBoundingBox")
        .StaticFunc(&GetPhysicName, "GetPhysicName")
        .StaticFunc(&GetDefaultMaterialParam, "GetDefaultMaterialParam")
        .StaticFunc(&SetMaterialParamChunk, "SetMaterialParamChunk")
        .StaticFunc(&SetMaterialParamChunkByIndex, "SetMaterialParamChunkByIndex")
        .StaticFunc(&SetMaterialParamAll, "SetMaterialParamAll")
        .StaticFunc(&EnableSurfaceVelocity, "EnableSurfaceVelocity")
        .StaticFunc(&GetMassTotal, "GetMassTotal")
        .StaticFunc(&GetMass, "GetMass")
        .StaticFunc(&SetEmissiveMultiplier, "SetEmissiveMultiplier")
        .StaticFunc(&SetEmissiveMultiplier4f, "SetEmissiveMultiplier4f")
        .StaticFunc(&SetChunkEmissiveMultiplierByName, "SetChunkEmissiveMultiplierByName")
        .StaticFunc(&SetChunkEmissiveMultiplier, "SetChunkEmissiveMultiplier")
        .StaticFunc(&SetChunkEmissiveMultiplier4f, "SetChunkEmissiveMultiplier4f")
        .StaticFunc(&SetUVscroll, "SetUVscroll")
        .StaticFunc(&Serialize, "Serialize")
        .StaticFunc(&Deserialize, "Deserialize")
        .StaticFunc(&SetEmissiveMultiplierMultiplier, "SetEmissiveMultiplierMultiplier")
        .StaticFunc(&SetEmissiveMultiplierMultiplier4f, "SetEmissiveMultiplierMultiplier4f")
        .StaticFunc(&SetAlphaMultiplier, "SetAlphaMultiplier")
        .StaticFunc(&SetDirectionalStrength, "SetDirectionalStrength")
        .StaticFunc(&SetRainMapState, "SetRainMapState")
        .StaticFunc(&SetShadows, "SetShadows")
        .StaticFunc(&GetPolyCount, "GetPolyCount")
        .StaticFunc(&GetPolyCountShadows, "GetPolyCountShadows")
        .StaticFunc(&SetChunkAlphaMultiplier, "SetChunkAlphaMultiplier")
        .StaticFunc(&SetColoring, "SetColoring")
        .StaticFunc(&SetDistanceFadeOut, "SetDistanceFadeOut")
        .StaticFunc(&SetChunkColoring, "SetChunkColoring")
        .StaticFunc(&ManualDissolve, "ManualDissolve")
        .StaticFunc(&SetAlphaTest, "SetAlphaTest")
        .StaticFunc(&SetChunkAlphaTest, "SetChunkAlphaTest")
        .StaticFunc(&SetVisibilityEvents, "SetVisibilityEvents");
    // The common target tests GWorld first, so scripts get null for the camera when there is no
    // world. The two derived classes do not register this row and use the inherited one.
    common("GetCamera");
    entity.StaticFunc(&SetAlwaysVisible, "SetAlwaysVisible")
        .StaticFunc(&SetOutlineGroup, "SetOutlineGroup")
        .StaticFunc(&SetChunkOutlined, "SetChunkOutlined")
        .StaticFunc(&SetAllChunksOutlined, "SetAllChunksOutlined")
        .StaticFunc(&SetOutlineAllChunksRendered, "SetOutlineAllChunksRendered")
        .StaticFunc(&SetBlinking, "SetBlinking")
        .StaticFunc(&SetChunkBlinking, "SetChunkBlinking")
        .StaticFunc(&SetMaterialSetByName, "SetMaterialSetByName");
}

// Adds the light's own setters and registers the common rows again for the light type. Null is not
// among them, so the light class keeps the inherited one, which returns a null CEntity.
void RegisterLight(TLight& light)
{
    using L = CEntityLight;
    // Kind is the light's ENTITY_TYPE, so GetById answers null for the id of anything else. All
    // bits must match: if Kind were 5, type 7 would pass because 7 & 5 is 5, while type 4 would
    // fail because 4 & 5 is 4. The static_cast to the light type relies on this test.
    const auto common = [&light](const char* name) { AddCommonEntityRow<L, L::ENTITY_TYPE>(light, name); };
    common("IsNull");
    // With L as the class argument, the receiver arrives as a light and LiveEntityOf tests it
    // before the member runs. The setters are bound without a wrapper, so their native signatures
    // are also the script signatures.
    AddEntityMethod<L, &L::SetRange>(light, "SetRange");
    AddEntityMethod<L, &L::SetColor>(light, "SetColor");
    // Bound through L and not through the common set, so the name is looked up from CEntityLight.
    // The common row would always name CEntity's member instead. SetVisible below is bound the
    // same way.
    AddEntityMethod<L, &L::SetAgent>(light, "SetAgent");
    AddEntityMethod<L, &L::SetIntensity>(light, "SetIntensity");
    AddEntityMethod<L, &L::SetSpecularIntensity>(light, "SetSpecularIntensity");
    AddEntityMethod<L, &L::SetLightType>(light, "SetLightType");
    AddEntityMethod<L, &L::SetLightSubtype>(light, "SetLightSubtype");
    AddEntityMethod<L, &L::SetNegativeLightMode>(light, "SetNegativeLightMode");
    AddEntityMethod<L, &L::SetCastShadows>(light, "SetCastShadows");
    AddEntityMethod<L, &L::SetIgnoreShadowCaster>(light, "SetIgnoreShadowCaster");
    AddEntityMethod<L, &L::SetShadowsUseSpotEnable>(light, "SetShadowsUseSpotEnable");
    AddEntityMethod<L, &L::SetShadowSoftness>(light, "SetShadowSoftness");
    AddEntityMethod<L, &L::SetShadowQuality>(light, "SetShadowQuality");
    AddEntityMethod<L, &L::SetShadowIntensity>(light, "SetShadowIntensity");
    AddEntityMethod<L, &L::SetShadowFadeoutStart>(light, "SetShadowFadeoutStart");
    AddEntityMethod<L, &L::SetShadowFadeoutEnd>(light, "SetShadowFadeoutEnd");
    AddEntityMethod<L, &L::SetShadowLODDistance>(light, "SetShadowLODDistance");
    AddEntityMethod<L, &L::SetHotspotFalloff>(light, "SetHotspotFalloff");
    AddEntityMethod<L, &L::SetTubeLen>(light, "SetTubeLen");
    AddEntityMethod<L, &L::SetProjectorTex>(light, "SetProjectorTex");
    AddEntityMethod<L, &L::SetAnimType>(light, "SetAnimType");
    AddEntityMethod<L, &L::SetAnimSpeed>(light, "SetAnimSpeed");
    AddEntityMethod<L, &L::SetAnimAmplitude>(light, "SetAnimAmplitude");
    AddEntityMethod<L, &L::SetClipBoxSize>(light, "SetClipBoxSize");
    AddEntityMethod<L, &L::SetClipBoxOffset>(light, "SetClipBoxOffset");
    AddEntityMethod<L, &L::SetClipBoxEnabled>(light, "SetClipBoxEnabled");
    AddEntityMethod<L, &L::SetClipBoxFalloff>(light, "SetClipBoxFalloff");
    AddEntityMethod<L, &L::SetClipBoxAngle>(light, "SetClipBoxAngle");
    AddEntityMethod<L, &L::SetAffectsParticles>(light, "SetAffectsParticles");
    // GetId and SetParent need nothing specific to lights, so CEntity's targets serve, and
    // SetParent keeps its handling of a dead parent.
    common("GetId");
    common("SetParent");
    AddEntityMethod<L, &L::SetVisible>(light, "SetVisible");
    AddEntityMethod<L, &L::Load>(light, "Load");
    AddEntityMethod<L, &L::Unload>(light, "Unload");
    // The list order is the registration order. GetById is the one row here whose target is made
    // for the light type; the others have the same targets as on CEntity.
    for (const char* name :
         {"SetParentAttachment", "SetPosition", "SetOrientation", "AsSkinnedMesh", "GetPosition", "GetOrientation",
          "GetWorldPosition", "GetWorldOrientation", "GetAttachmentTransformId", "Delete", "GetById"})
        common(name);
    // Scripts call this on the class, as there is no light yet to act as receiver. The shorter
    // name Create is free here because CEntity registers no row of that name.
    light.StaticFunc(&CreateLight, "Create");
}

// Registers the skinned mesh rows. Members whose arguments scripts can pass directly are bound as
// they are; those that need a String, an enum, a narrower integer or a live mesh go through the
// wrappers at the top.
void RegisterSkinnedMesh(TSkinned& skinned)
{
    // Kind is the skinned mesh's ENTITY_TYPE, which limits only GetById. The other common rows do
    // not use it.
    const auto common = [&skinned](const char* name) { AddCommonEntityRow<S, S::ENTITY_TYPE>(skinned, name); };
    for (const char* name : {"IsNull", "GetId", "Delete", "SetParent"})
        common(name);
    // Looked up from S, like the light's SetAgent, so a version declared by the skinned mesh class
    // would be the one called.
    AddEntityMethod<S, &S::SetAgent>(skinned, "SetAgent");
    common("SetParentAttachment");
    // CEntity registers ManualDissolve as a static row that takes its entity as an argument. On
    // this class the same name becomes an instance method, so calls on a skinned mesh reach the
    // member and pass the receiver test.
    AddEntityMethod<S, &S::ManualDissolve>(skinned, "ManualDissolve");
    AddEntityMethod<S, &S::ManualDissolveChunk>(skinned, "ManualDissolveChunk");
    common("SetPosition");
    common("SetOrientation");
    // These three wrappers resolve names and the other mesh before the native call. The receiver
    // is tested by the row, the other entity by LiveSkinned inside the wrapper.
    AddEntityMethod<S, &MergeRagdolls>(skinned, "MergeRagdolls");
    AddEntityMethod<S, &CreateRagdollChain>(skinned, "CreateRagdollChain");
    AddEntityMethod<S, &CreateSkeletonMapping>(skinned, "CreateSkeletonMapping");
    AddEntityMethod<S, &S::EnableRagdoll>(skinned, "EnableRagdoll");
    AddEntityMethod<S, &S::DisableRagdoll>(skinned, "DisableRagdoll");
    AddEntityMethod<S, &S::EnableRagdollMotor>(skinned, "EnableRagdollMotor");
    AddEntityMethod<S, &S::DisableRagdollMotor>(skinned, "DisableRagdollMotor");
    AddEntityMethod<S, &S::IsRagdollPenetrating>(skinned, "IsRagdollPenetrating");
    AddEntityMethod<S, &S::EnableRagdollPenetrationControl>(skinned, "EnableRagdollPenetrationControl");
    AddEntityMethod<S, &S::DisableRagdollPenetrationControl>(skinned, "DisableRagdollPenetrationControl");
    AddEntityMethod<S, &S::PinRagdoll>(skinned, "PinRagdoll");
    AddEntityMethod<S, &S::PinRagdollBone>(skinned, "PinRagdollBone");
    AddEntityMethod<S, &S::DetachDisjoinedPart>(skinned, "DetachDisjoinedPart");
    AddEntityMethod<S, &S::SetSlowMotion>(skinned, "SetSlowMotion");
    // The script names leave out Apply, and the static row after the next one is
    // ApplyImpulseToRagdollBone for ApplyRagdollImpulseAtPoint. The strings are what scripts
    // depend on, so do not align them with the C++ names.
    AddEntityMethod<S, &S::ApplyRagdollImpulse>(skinned, "RagdollImpulse");
    AddEntityMethod<S, &S::ApplyRagdollImpulseToBone>(skinned, "RagdollImpulseToBone");
    skinned.StaticFunc(&ApplyRagdollImpulseAtPoint, "ApplyImpulseToRagdollBone");
    AddEntityMethod<S, &S::DisableJointForBone>(skinned, "DisableJointForBone");
    AddEntityMethod<S, &S::SplitRagdollAtMiddle>(skinned, "SplitRagdollAtMiddle");
    AddEntityMethod<S, &S::SplitRagdollAtBone>(skinned, "SplitRagdollAtBone");
    AddEntityMethod<S, &S::GetRootBoneVelocity>(skinned, "GetRootBoneVelocity");
    AddEntityMethod<S, &S::GetNumBones>(skinned, "GetNumBones");
    // Both centre of mass rows replace the ones bound to CEntity, so that the lookup starts in the
    // skinned mesh class.
    AddEntityMethod<S, &S::GetCenterOfMass>(skinned, "GetCenterOfMass");
    AddEntityMethod<S, &S::GetLocalCenterOfMass>(skinned, "GetLocalCenterOfMass");
    for (const char* name : {"GetPosition", "GetOrientation", "GetWorldPosition", "GetWorldOrientation", "SetVisible"})
        common(name);
    AddEntityMethod<S, &S::GetSkeleton>(skinned, "GetSkeleton");
    AddEntityMethod<S, &S::GetChunkByName>(skinned, "GetChunkByName");
    // The form by name needs the wrapper to build a String, while the form by index is bound
    // directly.
    AddEntityMethod<S, &SetChunkVisible>(skinned, "SetChunkVisible");
    AddEntityMethod<S, &S::SetChunkVisibleByIndex>(skinned, "SetChunkVisibleByIndex");
    AddEntityMethod<S, &S::StartDissolvingChunkByIndex>(skinned, "StartDissolvingChunkByIndex");
    // Goes through the wrapper that cuts the id to 8 bits; GetPart and GetPartForBone take their
    // arguments unchanged.
    AddEntityMethod<S, &GetDisjoinedPart>(skinned, "GetDisjoinedPart");
    AddEntityMethod<S, &S::GetPart>(skinned, "GetPart");
    AddEntityMethod<S, &S::GetPartForBone>(skinned, "GetPartForBone");
    AddEntityMethod<S, &S::SetAutoDelete>(skinned, "SetAutoDelete");
    AddEntityMethod<S, &S::ShowAllChunks>(skinned, "ShowAllChunks");
    AddEntityMethod<S, &S::HideAllChunks>(skinned, "HideAllChunks");
    common("GetAttachmentTransformId");
    // The six override rows keep the full native names for scripts, while the wrappers have short
    // ones. Each pairing must match, since several wrappers have the same parameter types and a
    // mix-up would still compile.
    AddEntityMethod<S, &OverrideGroup>(skinned, "OverrideRagdollCollisionGroup");
    AddEntityMethod<S, &OverrideGroupAtAllStates>(skinned, "OverrideRagdollCollisionGroupAtAllStates");
    AddEntityMethod<S, &OverrideGroupAtState>(skinned, "OverrideRagdollCollisionGroupAtState");
    AddEntityMethod<S, &OverrideGroupOfBone>(skinned, "OverrideRagdollCollisionGroupOfBone");
    AddEntityMethod<S, &OverrideGroupOfBoneAtAllStates>(skinned, "OverrideRagdollCollisionGroupOfBoneAtAllStates");
    AddEntityMethod<S, &OverrideGroupOfBoneAtState>(skinned, "OverrideRagdollCollisionGroupOfBoneAtState");
    common("AsSkinnedMesh");
    // Static rows again: the mesh is an argument, and no receiver test comes before the call.
    skinned.StaticFunc(&GetResourceName, "GetResourceName")
        .StaticFunc(&GetRagdollResourceName, "GetRagdollResourceName");
    AddEntityMethod<S, &S::ProceduralTransformCreateLocalSpace>(skinned, "ProceduralTransformCreateLocalSpace");
    // The wrapper is needed for the parameter name only; the bone index and the four numbers pass
    // unchanged.
    AddEntityMethod<S, &ProceduralTransformSetVec4>(skinned, "ProceduralTransformSetVec4");
    AddEntityMethod<S, &S::IKEnable>(skinned, "IKEnable");
    AddEntityMethod<S, &S::IsIKEnable>(skinned, "IsIKEnable");
    AddEntityMethod<S, &S::IKSetFilterParams>(skinned, "IKSetFilterParams");
    // Both solver rows take one script table, so new solver settings need no change to the row's
    // signature.
    AddEntityMethod<S, &IKCreateFootPlacementSolver>(skinned, "IKCreateFootPlacementSolver");
    AddEntityMethod<S, &IKCreateThreeJointsSolver>(skinned, "IKCreateThreeJointsSolver");
    AddEntityMethod<S, &S::SetXRayWeight>(skinned, "SetXRayWeight");
    AddEntityMethod<S, &S::SetCloakWeight>(skinned, "SetCloakWeight");
    AddEntityMethod<S, &S::SetSkeletonUpdateForced>(skinned, "SetSkeletonUpdateForced");
    skinned.StaticFunc(&SetRagdollMassMultiplier, "SetRagdollMassMultiplier")
        .StaticFunc(&GetBoneNameById, "GetBoneNameById")
        .StaticFunc(&GetBoneByName, "GetBoneByName")
        .StaticFunc(&GetAnimBoneByName, "GetAnimBoneByName");
    // Answers a skinned mesh or null, never another kind of entity, so scripts can call mesh
    // methods on any result that is not null.
    common("GetById");
    // CreateMesh means something else here than on CEntity: this row leads to CreateSkinnedMesh,
    // the base row to CreateMesh. It replaces the inherited row, so the class a script calls it on
    // decides which function runs.
    skinned.StaticFunc(&CreateSkinnedMesh, "CreateMesh")
        .StaticFunc(&PauseAnim, "PauseAnim")
        .StaticFunc(&IsBoneDisabled, "IsBoneDisabled")
        .StaticFunc(&GetSkeletonNumBones, "GetSkeletonNumBones")
        .StaticFunc(&GetRagdollNumBones, "GetRagdollNumBones")
        .StaticFunc(&GetRootBone, "GetRootBone")
        .StaticFunc(&GetRagdollBoneForAnimBone, "GetRagdollBoneForAnimBone");
    // The targets are the same as the inherited ones, so this changes no behaviour and only makes
    // the rows part of this class's own list.
    AddAttachmentQueries(skinned);
    // The MaterialParamUpdater rows close the chain. The two create rows go through the wrappers
    // above and can return NoUpdater; drop, add chunk and set float are bound straight to
    // CMaterialParamUpdater, so nothing here filters the index a script gives them.
    skinned.StaticFunc(&GetAttachmentBoneIndex, "GetAttachmentBoneIndex")
        .StaticFunc(&SerializeRagdollState, "SerializeRagdollState")
        .StaticFunc(&UnserializeRagdollState, "UnserializeRagdollState")
        .StaticFunc(&GetRagdollBonesMask, "GetRagdollBonesMask")
        .StaticFunc(&GetPhantomBonesMask, "GetPhantomBonesMask")
        .StaticFunc(&GetAttachmentBonesMask, "GetAttachmentBonesMask")
        .StaticFunc(&GetRagdollId, "GetRagdollId")
        .StaticFunc(&GetRagdollIdByBoneId, "GetRagdollIdByBoneId")
        .StaticFunc(&EnableRollEvents, "EnableRollEvents")
        .StaticFunc(&DisableRollEvents, "DisableRollEvents")
        .StaticFunc(&CreateUpdaterSimple, "MaterialParamUpdaterCreateSimple")
        .StaticFunc(&CreateUpdaterSinus, "MaterialParamUpdaterCreateSinus")
        .StaticFunc(&CMaterialParamUpdater::DropUpdater, "MaterialParamUpdaterDrop")
        .StaticFunc(&CMaterialParamUpdater::AddChunk, "MaterialParamUpdaterAddChunk")
        .StaticFunc(&CMaterialParamUpdater::SetParamFloatStatic, "MaterialParamUpdaterSetParamFloat");
}
} // namespace

// Builds the three classes in dependency order. Each definition is a local that is filled
// completely before the next one is made.
void Register()
{
    TEntity entity("CEntity");
    RegisterEntity(entity);
    // The second string names the base class and must equal the name given to the CEntity
    // definition above, just as the C++ base in TLight must be the same type.
    TLight light("CEntityLight", "CEntity");
    RegisterLight(light);
    TSkinned skinned("CEntitySkinnedMesh", "CEntity");
    RegisterSkinnedMesh(skinned);
}
} // namespace CEntitiesManager
} // namespace SquirrelBind
