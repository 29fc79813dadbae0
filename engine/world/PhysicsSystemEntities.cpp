// What the physics system does with the classes above the physics layer: a
// skinned mesh's attachment read from the world's transform manager, the
// rotation watch of a static mesh's body, and the debugging tables that
// scripts read. The physics system itself is in engine_physics_objects; this
// file is compiled with the world, which has all three.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
// A state outside these four gives null, and GetObjectDebugInfo then leaves the State entry out.
const char* SystemDebugStateName(uint32_t state)
{
    switch (state)
    {
        case PSS_UNKNOWN: return "Unknown";
        case PSS_NOT_ACTIVE: return "Not Active";
        case PSS_ACTIVE: return "Active";
        case PSS_DESTROYED: return "Destroyed";
        default: return nullptr;
    }
}

// Null has the same effect on the Type entry.
const char* SystemDebugTypeName(int32_t type)
{
    switch (type)
    {
        case SPhysicsSystemObject::TYPE_NONE: return "Unknown";
        case SPhysicsSystemObject::TYPE_SHOOTABLE: return "Shootable";
        case SPhysicsSystemObject::TYPE_DESTRUCTIBLE: return "Destructible";
        default: return nullptr;
    }
}
} // namespace

// Looks the object up by the attachment's name and current world pose; a negative transform id
// ends in 0 before the transform manager is asked.
uint32_t CPhysicsSystem::GetObjectForAttachment(const CAnimAttachment& attachment)
{
    // An attachment of a skeleton that is not attached has no pose to give.
    const int transformId = attachment.GetTransformId();
    if (transformId < 0)
        return 0;
    Vec3 position;
    Quaternion rotation;
    GTransformManager->GetWorldTransform(transformId, position, rotation);
    return GetPhysicsObject(attachment.GetName(), position, rotation);
}

bool CPhysicsSystem::TrackRotation(CEntityStaticMesh* entity, float minDistance, float secondThreshold,
                                   float minAngularSpeed, CPhysicsContactEvents::AXIS axis)
{
    // Each link may be missing: no entity, no physics object and no rigid body all end in false.
    // GPhysicsWorld is dereferenced only once a body is found, so it must exist whenever a body
    // does.
    CPhysicsObject* object = entity ? entity->GetPhysicsObject() : nullptr;
    hkpRigidBody* body = object ? object->GetHavokRigidBody() : nullptr;
    if (!body || !GPhysicsWorld->m_contactListener)
        return false;
    return GPhysicsWorld->m_contactListener->AddToListener(body, minDistance, secondThreshold, 1, minAngularSpeed,
                                                           axis);
}

CScriptObject CPhysicsSystem::GetDebugInfo(const CPhysicsAnimationData* animationData) const
{
    CScriptObject table = CScriptObject::CreateTable();
    for (uint32_t index = 0; index < m_objects.Count(); ++index)
    {
        // Objects that are not roots are reached through their parents: a root with two children
        // gives one entry here, whose Children table holds the two.
        if (!m_objects[index].m_root)
            continue;
        String name;
        const CScriptObject part = GetObjectDebugInfo(index, animationData, name);
        table.SetValue(name.c_str(), part);
    }
    return table;
}

// Fills one object's table and calls itself for the children. The name travels back separately
// because the caller needs it as the key. The recursion ends at objects without children, so the
// child links must not form a loop.
CScriptObject CPhysicsSystem::GetObjectDebugInfo(uint32_t index, const CPhysicsAnimationData* animationData,
                                                 String& name) const
{
    const SPhysicsSystemObject& object = m_objects[index];
    // An entry without a physics object goes under an empty name.
    name = object.m_object ? object.m_object->GetName() : String();

    CScriptObject table = CScriptObject::CreateTable();
    if (const char* state = SystemDebugStateName(object.GetState()))
        table.Set("State", state);
    if (const char* type = SystemDebugTypeName(object.m_type))
        table.Set("Type", type);
    // The data is only tested for null here, and the same pointer goes down to the children, so a
    // whole tree shows one value.
    table.Set("Animated", animationData != nullptr);
    if (object.m_childCount > 0)
    {
        CScriptObject children = CScriptObject::CreateTable();
        for (int slot = 0; slot < object.m_childCount; ++slot)
        {
            String childName;
            const CScriptObject child = GetObjectDebugInfo(GetChildIndex(index, slot), animationData, childName);
            children.SetValue(childName.c_str(), child);
        }
        table.SetValue("Children", children);
    }
    return table;
}
