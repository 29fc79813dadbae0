// The physics system controller's script functions that reach entities and
// bodies: dissolve waits, world attachment, body properties, collision
// reports and tracking.
#include "squirrel/bind/PhysicSystemHelper.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/world/EntityProxy.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitBody.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/bind/ScriptMethods.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace SquirrelBind
{
namespace CPhysicSystemHelper
{
namespace
{
// Ragdoll bones lighter than this keep their collision reports.
constexpr float ReportingBoneMass = 2.5f;

// Common gate for the functions that need a physics object: an entity that is gone, of another
// kind or without an object comes out as null, so callers test a single pointer.
CEntityStaticMesh* StaticMeshWithObject(CEntity* entity)
{
    auto* mesh = CEntitiesManager::LiveAs<CEntityStaticMesh>(entity, CEntitiesManager::MaskStaticMesh);
    return mesh && mesh->GetPhysicsObject() ? mesh : nullptr;
}

// Null can come from the missing mesh or from GetHavokRigidBody itself, so callers test the result
// once before they touch the body.
hkpRigidBody* BodyOf(CEntity* entity)
{
    CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return mesh ? mesh->GetPhysicsObject()->GetHavokRigidBody() : nullptr;
}

// Overwrites the last impact time together with the settings, so a time stored under earlier
// settings does not count against the new interval.
void SetReport(CPhysicsEntityInfo& info, unsigned kind, float first, float second)
{
    info.m_collisionReportMask = kind;
    info.m_lastImpactTime = -1.0f;
    info.m_minImpactInterval = first;
    info.m_minImpactSpeed = second;
}

// Zero still counts as waiting and a negative time does not: 0.0 gives true, -1.0 gives false. An
// entity that is not a static mesh with a physics object gives false too.
bool IsEntityDeletionDelayed(CEntity* entity)
{
    const CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return mesh && mesh->m_dissolveTimeLeft >= 0.0f;
}

// No value means "keep" here, unlike in SetPhysProperties: a negative factor goes to the body as
// it is.
bool SetGravity(CEntity* entity, float factor)
{
    hkpRigidBody* body = BodyOf(entity);
    if (!body)
        return false;
    body->setGravityFactor(factor);
    return true;
}

// Registered as a static function, so the controller is an ordinary script argument that may be
// null and is tested here. The part is looked up by name among the controller's own entities.
bool TrackConstraints(CPhysicsSystemController* controller, const char* name, float minInterval, float speed,
                      bool reportReversal, unsigned agentId, bool angular)
{
    if (!controller || !name)
        return false;
    // A negative index stands for an unknown name and must not reach GetEntity, whose result can
    // still be null and is tested as well.
    const int index = controller->GetEntityIndexByName(name);
    CEntityStaticMesh* part = index >= 0 ? controller->GetEntity(index) : nullptr;
    if (!part)
        return false;
    // The agent is set before tracking is requested and stays set even if the controller then
    // answers false. The cast turns an id of 0xFFFFFFFF into -1.
    part->SetAgent(static_cast<int>(agentId));
    return controller->TrackConstraints(part, minInterval, speed, reportReversal, angular);
}

// The chunk's attachment made a free static mesh driven by the controller's
// body for it (as a CEntity instance); null when any piece is missing.
CEntity* CreatePhysicMeshFromAttachment(CPhysicsSystemController* controller, CEntity* entity, unsigned chunk,
                                        bool autodelete)
{
    auto* skinned = CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
    // The chunk is checked against the count before GetChunkName uses it as an index. With 4
    // chunks, 3 is the last one accepted.
    if (!controller || !skinned || chunk >= skinned->GetChunkCount())
        return nullptr;
    // One name serves for the chunk, its attachment and the new mesh made by Create below, so the
    // three have to agree.
    const String name = skinned->GetChunkName(chunk);
    const CAnimAttachment* attachment = skinned->GetAttachment(name);
    if (!attachment)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ERROR! attachment not found: %s\n", name.c_str());
        return nullptr;
    }
    CPhysicsSystem* system = controller->GetPhysicsSystem();
    if (!system)
        return nullptr;
    skinned->UpdateAttachment(attachment);
    // Two lookups in a row: the attachment gives the handle of an object in the physics system,
    // and the handle gives the record that holds the object pointer. The pointer may be null,
    // hence the test that follows.
    CPhysicsObjectDynamic* object = system->GetObject(system->GetObjectForAttachment(*attachment)).m_object;
    // An owner in the user data means the body already drives a mesh, so a repeated call for the
    // same chunk ends here. Nothing has been allocated yet, so the early returns up to this point
    // have nothing to free.
    if (!object || object->m_userData.m_owner)
        return nullptr;
    // No step after this one returns early. The part is not deleted here: it ends up attached to
    // the world and listed with the controller, and the caller gets one more pointer to the same
    // entity.
    auto* part = new CEntityStaticMesh();
    // Replaces the whole user data, including any report settings it held, and names the new part
    // as owner. SetCollisionInfo can change the report settings again afterwards.
    object->m_userData = CPhysicsEntityInfo(part, 0x40000000u, 0, 0.0f, 0.0f);
    // Has to follow the assignment above, which would wipe anything this call stored in the user
    // data.
    object->CheckMaterialForSurfaceVelocity();
    part->Create(controller->GetMeshPath(), name, String(), true);
    part->SetPhysicsObject(object);
    part->Attach(GWorld);
    // The part starts out under the controller's owner; TrackConstraints can give it another agent
    // later.
    part->SetAgent(controller->GetOwnerAgentId());
    part->PostPhysicsTick();
    // The part is made known to the controller before AutodeletePart refers to it.
    controller->AddSubMesh(part);
    controller->AutodeletePart(part, false, autodelete);
    return part;
}

// The unnamed argument is ignored, but it keeps its place in the script's argument list, so the
// values after it do not shift. A null controller or an unsuitable entity gives false before the
// axis name is looked at.
bool TrackRotation(CPhysicsSystemController* controller, CEntity* entity, float minDistance, float secondThreshold,
                   unsigned, float minAngularSpeed, float fourth, const char* axis)
{
    CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return controller && mesh &&
           controller->TrackRotation(mesh, minDistance, secondThreshold, minAngularSpeed, fourth, AxisFromName(axis));
}
} // namespace

// Each value is applied independently, and zero is applied like any positive number. For example,
// a mass of -1, linear damping of 0.5 and -1 for the rest changes the linear damping alone. The
// answer is true whenever there is a body, even if every value was negative.
bool SetPhysProperties(CEntity* entity, float mass, float linearDamping, float angularDamping, float friction,
                       float restitution)
{
    hkpRigidBody* body = BodyOf(entity);
    if (!body)
        return false;
    // A negative value keeps what the body has.
    if (linearDamping >= 0.0f)
        body->setLinearDamping(linearDamping);
    if (angularDamping >= 0.0f)
        body->setAngularDamping(angularDamping);
    if (friction >= 0.0f)
        body->setFriction(friction);
    if (restitution >= 0.0f)
        body->setRestitution(restitution);
    if (mass >= 0.0f)
        body->setMass(mass);
    return true;
}

bool SetCollisionInfo(CEntity* entity, unsigned kind, float first, float second)
{
    // Resolved before anything else because the recorder branch reads the entity's id without
    // going through LiveAs.
    entity = CEntitiesManager::LiveEntity(entity);
    if (!entity)
        return false;
    // The collision recorder takes the settings over while it runs.
    if (CDebugPhysicsCollisions* debug = GetPhysicsWorldHost().GetDebugPhysicsCollisions())
    {
        // The recorder files the settings under the entity's id. False here tells the caller that
        // the entity's own report settings were left untouched, not that the entity was missing.
        debug->SetCollisionInfo(static_cast<unsigned>(entity->GetId()), kind, first, second);
        return false;
    }
    if (CEntityStaticMesh* mesh = StaticMeshWithObject(entity))
    {
        SetReport(mesh->GetPhysicsObject()->m_userData, kind, first, second);
        return true;
    }
    // Reached by entities that are not static meshes with an object. A skinned mesh without a
    // ragdoll falls through to the final false.
    auto* skinned = CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
    if (CPhysicsRagdoll* ragdoll = skinned ? skinned->GetRagdoll() : nullptr)
    {
        // The count of body infos bounds the bone index used for both the mass and the info
        // lookup.
        const int bones = static_cast<int>(ragdoll->GetBodyEntityInfos().Count());
        // The comparison is strict, so a bone of exactly 2.5 keeps its settings, just like a
        // lighter one. A bone without an info is passed over, and the answer is true even when no
        // bone qualified.
        for (int bone = 0; bone < bones; ++bone)
            if (ragdoll->GetBoneMass(bone) > ReportingBoneMass)
                if (CPhysicsEntityInfo* info = ragdoll->GetEntityInfoForBone(bone))
                    SetReport(*info, kind, first, second);
        return true;
    }
    return false;
}

CPhysicsContactEvents::AXIS AxisFromName(const char* name)
{
    // Null and an empty name both lead to the default. Only the first character counts, and its
    // case matters: "xyz" gives AXIS_X, while "X" gives AXIS_ANY.
    switch (name ? name[0] : '\0')
    {
        case 'x': return CPhysicsContactEvents::AXIS_X;
        case 'y': return CPhysicsContactEvents::AXIS_Y;
        case 'z': return CPhysicsContactEvents::AXIS_Z;
        default: return CPhysicsContactEvents::AXIS_ANY;
    }
}

namespace
{
using T = CPhysicsSystemController;
using TBreak = CPhysicsSystemController::CBreakInfo;

// --- CForceInfo ---
// A script's force record with the count of what holds it: its instance and
// each CPPVec view of its force or hit position, so that a view never
// outlives the record.
struct SForceRecord
{
    CForceInfo m_force; // first: the instance's pointer is the record's
    // Starts at one for the script instance; PushView adds one for each view. If the instance goes
    // first while one view is left, the count runs 2, 1, and the view's release brings it to 0 and
    // deletes the record. The count is a plain int, which relies on the VM's single thread.
    int m_holders = 1;
};

// The record may be gone on return, so callers must not touch it or the views' memory afterwards.
void DropHolder(SForceRecord* record)
{
    if (--record->m_holders == 0)
        delete record;
}

SQInteger ReleaseForce(SQUserPointer force, SQInteger)
{
    // The instance pointer is the address of m_force, which is also the record's address because
    // m_force is the first member.
    DropHolder(reinterpret_cast<SForceRecord*>(static_cast<CForceInfo*>(force)));
    return 0;
}

// Standard layout is what guarantees that the record and its first member share an address. The
// casts in ReleaseForce, ReleaseView and PushView depend on it.
static_assert(std::is_standard_layout_v<SForceRecord>);

// A view's release: the view points at the vector Offset bytes into the
// record's force.
template <size_t Offset>
SQInteger ReleaseView(SQUserPointer view, SQInteger)
{
    // Stepping back by Offset gives the start of the force and so of the record. For a vector 16
    // bytes in, a view at 0x1010 leads to 0x1000. Offset must therefore belong to the same member
    // that PushView exposed.
    DropHolder(reinterpret_cast<SForceRecord*>(static_cast<char*>(view) - Offset));
    return 0;
}

// GetForce, GetHitPos: a CPPVec over the record's own vector.
template <Vec3 CForceInfo::*Member, size_t Offset>
SQInteger PushView(HSQUIRRELVM vm)
{
    auto* force = static_cast<CForceInfo*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<CForceInfo>::Get()));
    if (!force)
        return sq_throwerror(vm, "Invalid Instance Type");
    // The view receives the address of the member, not a copy, so a script that writes to it
    // changes the force record itself.
    if (!CreateNativeClassInstance(vm, SqPlus::ClassType<Vec3>::Get()->GetTypeName(), &(force->*Member),
                                   &ReleaseView<Offset>))
        return sq_throwerror(vm, "Push(): could not create INSTANCE (check registration name)");
    // Counted only once the view exists: a failed creation leaves no view behind to give the hold
    // back.
    ++reinterpret_cast<SForceRecord*>(force)->m_holders;
    return 1;
}

// (), (type, fx, fy, fz), then px, py, pz, entity, bone hit, child index,
// range: 1, 5, 8, 9, 10, 11 or 12 stack values with the instance.
SQInteger ConstructForceInfo(HSQUIRRELVM vm)
{
    // The count includes the instance in slot 1, so the arguments start at slot 2. Totals of 2 to
    // 4, 6 and 7 are refused because they would cut a vector short or leave out the force.
    const SQInteger count = sq_gettop(vm);
    if (count != 1 && count != 5 && (count < 8 || count > 12))
        return sq_throwerror(vm, "Invalid CForceInfo Constructor arguments");
    // Held by a unique_ptr so that an exception while the arguments are read would free the
    // record.
    auto record = std::make_unique<SForceRecord>();
    CForceInfo& force = record->m_force;
    using SqPlus::Arg;
    // The tests build on each other: with 10 values the type, force, position, entity and bone are
    // read, while the child index and range keep their defaults.
    if (count >= 5)
    {
        force.m_type = Arg<int>::Read(vm, 2);
        force.OverwriteForce(Arg<float>::Read(vm, 3), Arg<float>::Read(vm, 4), Arg<float>::Read(vm, 5));
    }
    if (count >= 8)
        force.m_pos = Vec3(Arg<float>::Read(vm, 6), Arg<float>::Read(vm, 7), Arg<float>::Read(vm, 8));
    if (count >= 9)
        force.m_entityHit = CEntitiesManager::LiveEntity(Arg<CEntity*>::Read(vm, 9));
    if (count >= 10)
        force.m_boneHit = Arg<int>::Read(vm, 10);
    if (count >= 11)
        force.m_childIndex = Arg<int>::Read(vm, 11);
    if (count >= 12)
        force.m_fRange = Arg<float>::Read(vm, 12);
    // Ownership passes from the unique_ptr to the instance, which stands for the initial count of
    // one. The release hook set next is what gives that hold back.
    sq_setinstanceup(vm, 1, &record.release()->m_force);
    sq_setreleasehook(vm, 1, &ReleaseForce);
    return 0;
}

CScriptObject ForceSerialize(CForceInfo* force) { return force->Serialize(); }
bool ForceDeserialize(CForceInfo* force, CScriptObject table) { return force->Deserialize(table); }
CEntity* ForceGetEntity(CForceInfo* force) { return force->GetEntityHit(); }
// Filters the entity when it is stored; LiveForce filters again on use, since the entity may be
// deleted in between.
void ForceSetEntity(CForceInfo* force, CEntity* entity) { force->SetEntityHit(CEntitiesManager::LiveEntity(entity)); }

// The force as the engine takes it: a hit entity deleted since it was set
// counts as none.
CForceInfo LiveForce(const CForceInfo& force)
{
    // Works on a copy, so the script's record keeps the entity it was given.
    CForceInfo live = force;
    live.m_entityHit = CEntitiesManager::LiveEntity(force.m_entityHit);
    return live;
}

// --- The controller's rows that reach entities and agents ---
void ApplyForce(T* controller, const CForceInfo& force) { controller->ApplyForce(LiveForce(force)); }
// The result is returned by value and reaches scripts as the CBreakInfo class set up in Register.
TBreak Break(T* controller, const CForceInfo& force, bool askScript, bool dissolve)
{
    return controller->Break(LiveForce(force), askScript, dissolve);
}
TBreak BreakPassive(T* controller, CEntity* part)
{
    return controller->BreakPassive(CEntitiesManager::LiveEntity(part));
}
// Widens the controller's static mesh to CEntity, the type the other rows here take back from
// scripts.
CEntity* GetEntity(T* controller, int index) { return controller->GetEntity(index); }
CEntity* GetRootEntity(T* controller) { return controller->GetRootEntity(); }
bool HasSurfaceVelocity(CEntity* entity) { return T::HasSurfaceVelocity(CEntitiesManager::LiveEntity(entity)); }
Vec3 GetSurfaceVelocity(CEntity* entity) { return T::GetSurfaceVelocity(CEntitiesManager::LiveEntity(entity)); }
void SetOwner(T* controller, CMoveAgent* agent) { controller->SetOwner(CAgentManager::LiveAgent(agent)); }
void DestroySubMesh(T* controller, CEntity* part) { controller->DestroySubMesh(CEntitiesManager::LiveEntity(part)); }
void PinEntity(T* controller, bool pin, CEntity* entity)
{
    controller->PinEntity(pin, CEntitiesManager::LiveEntity(entity));
}

// Taking the function as a template argument gives every instantiation the same signature, which
// lets ControllerRows hold them as plain function pointers.
template <auto Function>
void Checked(PhysicsSystemControllerScript::TClass& definition, const char* name)
{
    AddCheckedMethod<T, Function>(definition, name);
}
// For functions that belong to no instance. Those that need a controller, such as TrackRotation,
// take it as their first argument and test it themselves.
template <auto Function>
void Static(PhysicsSystemControllerScript::TClass& definition, const char* name)
{
    definition.StaticFunc(Function, name);
}

struct SRow
{
    const char* m_name;
    void (*m_add)(PhysicsSystemControllerScript::TClass&, const char*);
};
// The names are the keys that AddControllerRow compares, case included, so a row with a changed
// name is no longer found.
const SRow ControllerRows[] = {
    {"ApplyForce", &Checked<&ApplyForce>},
    {"Break", &Checked<&Break>},
    {"BreakPassive", &Checked<&BreakPassive>},
    {"GetEntity", &Checked<&GetEntity>},
    {"GetRootEntity", &Checked<&GetRootEntity>},
    {"HasSurfaceVelocity", &Static<&HasSurfaceVelocity>},
    {"GetSurfaceVelocity", &Static<&GetSurfaceVelocity>},
    {"SetOwner", &Checked<&SetOwner>},
    {"DestroySubMesh", &Checked<&DestroySubMesh>},
    {"TrackConstraints", &Static<&TrackConstraints>},
    {"TrackRotation", &Static<&TrackRotation>},
    {"PinEntity", &Checked<&PinEntity>},
    {"SetCollisionInfo", &Static<&SetCollisionInfo>},
    {"SetGravity", &Static<&SetGravity>},
    {"SetPhysProperties", &Static<&SetPhysProperties>},
    {"CreatePhysicMeshFromAttachment", &Static<&CreatePhysicMeshFromAttachment>},
    {"IsEntityDeletionDelayed", &Static<&IsEntityDeletionDelayed>},
};

// Passed to RegisterClass as its callback. A name without a row adds nothing and raises no error.
void AddControllerRow(PhysicsSystemControllerScript::TClass& definition, const char* name)
{
    for (const SRow& row : ControllerRows)
        if (std::strcmp(row.m_name, name) == 0)
            return row.m_add(definition, name);
}
} // namespace

void Register()
{
    SqPlus::SQClassDefNoConstructor<CForceInfo> force("CForceInfo");
    // Raw because the number of arguments varies and the instance must point into a counted
    // record, which ConstructForceInfo allocates.
    force.RawFunc(&ConstructForceInfo, "constructor", "*");
    AddCheckedMethod<CForceInfo, &ForceSerialize>(force, "Serialize");
    AddCheckedMethod<CForceInfo, &ForceDeserialize>(force, "Deserialize");
    // Reached by its offset from the instance pointer, which works because that pointer is the
    // CForceInfo itself.
    force.Var<int>(offsetof(CForceInfo, m_type), "m_type");
    AddCheckedMethod<CForceInfo, &CForceInfo::MultiplyForce>(force, "MultiplyForce");
    AddCheckedMethod<CForceInfo, &ForceGetEntity>(force, "GetEntity");
    AddCheckedMethod<CForceInfo, &ForceSetEntity>(force, "ForceHitEntity");
    AddCheckedMethod<CForceInfo, &CForceInfo::GetBoneHit>(force, "GetBoneHit");
    // Raw so that the view gets its own release hook. The member and the offset are given
    // separately and must name the same field, or ReleaseView would compute a wrong record
    // address.
    force.RawFunc(&PushView<&CForceInfo::m_pos, offsetof(CForceInfo, m_pos)>, "GetHitPos", nullptr);
    AddCheckedMethod<CForceInfo, &CForceInfo::GetRange>(force, "GetRange");
    AddCheckedMethod<CForceInfo, &CForceInfo::GetForceValue>(force, "GetForceValue");
    force.RawFunc(&PushView<&CForceInfo::m_dir, offsetof(CForceInfo, m_dir)>, "GetForce", nullptr);
    // Scripts reach the same OverwriteForce that the constructor uses for its three force values.
    AddCheckedMethod<CForceInfo, &CForceInfo::OverwriteForce>(force, "SetForce");

    SqPlus::SQClassDef<TBreak> breakInfo("CBreakInfo");
    AddCheckedMethod<TBreak, &TBreak::IsSuccess>(breakInfo, "IsSuccess");
    AddCheckedMethod<TBreak, &TBreak::ChangedSomething>(breakInfo, "ChangedSomething");
    AddCheckedMethod<TBreak, &TBreak::IsParentEntityDestroyed>(breakInfo, "IsParentEntityDestroyed");
    AddCheckedMethod<TBreak, &TBreak::NewEntitiesIndex>(breakInfo, "NewEntitiesIndex");

    PhysicsSystemControllerScript::RegisterClass(&AddControllerRow);
}
} // namespace CPhysicSystemHelper
} // namespace SquirrelBind
