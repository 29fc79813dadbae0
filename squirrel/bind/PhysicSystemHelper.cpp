// The physics system controller's script functions that reach entities and
// bodies: dissolve waits, world attachment, body properties, collision
// reports and tracking.
#include "squirrel/bind/PhysicSystemHelper.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsRagdoll.h"
#include "engine/physics/PhysicsObjectDynamic.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitBody.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/bind/ScriptClassAdd.h"

namespace SquirrelBind
{
namespace CPhysicSystemHelper
{
namespace
{
// Ragdoll bones lighter than this keep their collision reports.
constexpr float ReportingBoneMass = 2.5f;

CEntityStaticMesh* StaticMeshWithObject(CEntity* entity)
{
    auto* mesh = CEntitiesManager::LiveAs<CEntityStaticMesh>(entity, CEntitiesManager::MaskStaticMesh);
    return mesh && mesh->GetPhysicsObject() ? mesh : nullptr;
}

hkpRigidBody* BodyOf(CEntity* entity)
{
    CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return mesh ? mesh->GetPhysicsObject()->GetHavokRigidBody() : nullptr;
}

void SetReport(CPhysicsEntityInfo& info, unsigned kind, float first, float second)
{
    info.m_collisionReportMask = kind;
    info.m_lastImpactTime = -1.0f;
    info.m_minImpactInterval = first;
    info.m_minImpactSpeed = second;
}

bool IsEntityDeletionDelayed(CEntity* entity)
{
    const CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return mesh && mesh->m_dissolveTimeLeft >= 0.0f;
}

void AttachToWorld(CPhysicsSystemController* controller)
{
    if (controller && GWorld)
        controller->OnAttach(GWorld);
}

void DetachFromWorld(CPhysicsSystemController* controller)
{
    if (controller && GWorld)
        controller->OnDetach(GWorld);
}

bool SetGravity(CEntity* entity, float factor)
{
    hkpRigidBody* body = BodyOf(entity);
    if (!body)
        return false;
    body->setGravityFactor(factor);
    return true;
}

bool TrackConstraints(CPhysicsSystemController* controller, const char* name, float minInterval, float speed,
                      bool reportReversal, unsigned agentId, bool angular)
{
    if (!controller || !name)
        return false;
    const int index = controller->GetEntityIndexByName(name);
    CEntityStaticMesh* part = index >= 0 ? controller->GetEntity(index) : nullptr;
    if (!part)
        return false;
    part->SetAgent(static_cast<int>(agentId));
    return controller->TrackConstraints(part, minInterval, speed, reportReversal, angular);
}

// The chunk's attachment made a free static mesh driven by the controller's
// body for it (as a CEntity instance); null when any piece is missing.
CEntity* CreatePhysicMeshFromAttachment(CPhysicsSystemController* controller, CEntity* entity, unsigned chunk,
                                        bool autodelete)
{
    auto* skinned = CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
    if (!controller || !skinned || chunk >= skinned->GetChunkCount())
        return nullptr;
    const String name = skinned->GetChunkName(chunk);
    const CAnimAttachment* attachment = skinned->GetAttachment(name);
    if (!attachment)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ERROR! attachment not found: %s\n", name.c_str());
        return nullptr;
    }
    CPhysicsSystem* system = controller->GetPhysicsSystem();
    if (!system || !GWorld)
        return nullptr;
    skinned->UpdateAttachment(attachment);
    CPhysicsObjectDynamic* object = system->GetObject(system->GetObjectForAttachment(*attachment)).m_object;
    if (!object || object->m_userData.m_owner)
        return nullptr;
    auto* part = new CEntityStaticMesh();
    object->m_userData = CPhysicsEntityInfo(part, 0x40000000u, 0, 0.0f, 0.0f);
    object->CheckMaterialForSurfaceVelocity();
    part->Create(controller->GetMeshPath(), name, String(), true);
    part->SetPhysicsObject(object);
    part->Attach(GWorld);
    part->SetAgent(controller->GetOwnerAgentId());
    part->PostPhysicsTick();
    controller->AddSubMesh(part);
    controller->AutodeletePart(part, false, autodelete);
    return part;
}

bool TrackRotation(CPhysicsSystemController* controller, CEntity* entity, float minDistance, float secondThreshold,
                   unsigned, float minAngularSpeed, float fourth, const char* axis)
{
    CEntityStaticMesh* mesh = StaticMeshWithObject(entity);
    return controller && mesh &&
           controller->TrackRotation(mesh, minDistance, secondThreshold, minAngularSpeed, fourth, AxisFromName(axis));
}
} // namespace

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
    entity = CEntitiesManager::LiveEntity(entity);
    if (!entity)
        return false;
    // The collision recorder takes the settings over while it runs.
    if (CDebugPhysicsCollisions* debug = GetPhysicsWorldHost().GetDebugPhysicsCollisions())
    {
        debug->SetCollisionInfo(static_cast<unsigned>(entity->GetId()), kind, first, second);
        return false;
    }
    if (CEntityStaticMesh* mesh = StaticMeshWithObject(entity))
    {
        SetReport(mesh->GetPhysicsObject()->m_userData, kind, first, second);
        return true;
    }
    auto* skinned = CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
    if (CPhysicsRagdoll* ragdoll = skinned ? skinned->GetRagdoll() : nullptr)
    {
        const int bones = static_cast<int>(ragdoll->GetBodyEntityInfos().Count());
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
    switch (name ? name[0] : '\0')
    {
        case 'x': return CPhysicsContactEvents::AXIS_X;
        case 'y': return CPhysicsContactEvents::AXIS_Y;
        case 'z': return CPhysicsContactEvents::AXIS_Z;
        default: return CPhysicsContactEvents::AXIS_ANY;
    }
}

void Register()
{
    const CScriptObject controller = RootClass("CPhysicsSystemController");
    AddStatic(controller, &IsEntityDeletionDelayed, "IsEntityDeletionDelayed");
    AddStatic(controller, &AttachToWorld, "AttachToWorld");
    AddStatic(controller, &DetachFromWorld, "DetachFromWorld");
    AddStatic(controller, &CreatePhysicMeshFromAttachment, "CreatePhysicMeshFromAttachment");
    AddStatic(controller, &SetPhysProperties, "SetPhysProperties");
    AddStatic(controller, &SetCollisionInfo, "SetCollisionInfo");
    AddStatic(controller, &SetGravity, "SetGravity");
    AddStatic(controller, &TrackConstraints, "TrackConstraints");
    AddStatic(controller, &TrackRotation, "TrackRotation");
}
} // namespace CPhysicSystemHelper
} // namespace SquirrelBind
