#include "engine/physics/PhysicsTrigger.h"

#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsAgentEventArgs.h"
#include "engine/physics/PhysicsCharacter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

namespace
{
// Layer 19 (the phantom layer), system group 0.
constexpr hkUint32 TriggerFilterInfo = 19;

// The event a new overlap makes; false for a collidable that makes none.
bool EventOf(const hkpCollidable* collidable, CPhysicsTrigger::SEvent& event)
{
    const hkpCollidable* root = collidable ? collidable->getRootCollidable() : nullptr;
    if (!root || root->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return false;
    const auto* body = static_cast<const hkpRigidBody*>(root->getOwner());
    const hkpMotion::MotionType motion = body->getMotionType();
    if (motion == hkpMotion::MOTION_KEYFRAMED || motion == hkpMotion::MOTION_FIXED)
        return false;

    const CPhysicsUserData* data = CPhysicsUserData::FromWorldObject(body);
    if (!data)
        return false;
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    if (data->m_kind == CPhysicsUserData::KIND_PHYSICS_CHARACTER)
    {
        const CPhysicsCharacter::COwner* owner = static_cast<const CPhysicsCharacter*>(data)->GetOwner();
        host.GetMoveAgentIds(owner ? owner->GetMoveAgent() : nullptr, event.m_agentId, event.m_entityId);
        event.m_partId = -1;
        return true;
    }
    if (data->m_kind == CPhysicsUserData::KIND_ENTITY_INFO)
    {
        const auto* info = static_cast<const CPhysicsEntityInfo*>(data);
        event.m_agentId = info->m_owner ? host.GetAgentId(info->m_owner) : -1;
        event.m_entityId = info->m_owner ? uint32_t(host.GetEntityId(info->m_owner)) : 0;
        event.m_partId = info->m_partId;
        return true;
    }
    return false;
}
} // namespace

CPhysicsTrigger::CPhysicsTrigger(int id, int agentId, const Vec3& position, const Quaternion& rotation,
                                 const Vec3& size)
    : m_id(id)
    , m_agentId(agentId)
{
    hkVector4f halfExtents;
    Vec3ToHavokVector(size * 0.5f, halfExtents);
    m_boxShape = new hkpBoxShape(halfExtents, 0.0f);

    hkQuaternionf kitRotation;
    QuaternionToHavokQuaternion(rotation, kitRotation);
    hkVector4f translation;
    Vec3ToHavokVector(position, translation);
    const hkTransformf transform(kitRotation, translation);
    m_phantom = new CPhysicsTriggerPhantom(m_boxShape, transform, TriggerFilterInfo, this);

    m_boxShape->removeReference();
    // The trigger keeps its own reference: a physics world that shuts down
    // first releases the world's, and the phantom must outlive it for the
    // destructor to ask where it is.
    if (GPhysicsWorld->m_world)
        GPhysicsWorld->m_world->addPhantom(m_phantom);
}

CPhysicsTrigger::~CPhysicsTrigger()
{
    if (m_phantom->getWorld())
        m_phantom->getWorld()->removePhantom(m_phantom);
    m_phantom->removeReference();
}

void CPhysicsTrigger::Update()
{
    SEvent event;
    while (m_events.Read(event))
    {
        CAgentEventArgs args;
        args.Add(m_id).Add(unsigned(event.m_agentId)).Add(unsigned(event.m_entityId)).Add(event.m_partId);
        GetPhysicsWorldHost().AgentScriptEvent(m_agentId, EVENT_PHYSICS_TRIGGER_ENTER, args);
    }
}

void CPhysicsTrigger::AddOverlappingCollidable(hkpCollidable* collidable)
{
    SEvent event;
    if (EventOf(collidable, event))
        m_events.Write(event);
}

void CPhysicsTrigger::RemoveOverlappingCollidable(hkpCollidable*) {}

CPhysicsTriggerPhantom::CPhysicsTriggerPhantom(const hkpShape* shape, const hkTransformf& transform,
                                               hkUint32 collisionFilterInfo, CPhysicsTrigger* trigger)
    : hkpSimpleShapePhantom(shape, transform, collisionFilterInfo)
{
    setUserData(reinterpret_cast<hkUlong>(static_cast<IPhantom*>(trigger)));
}

CPhysicsTrigger* CPhysicsTriggerPhantom::Trigger() const
{
    return static_cast<CPhysicsTrigger*>(reinterpret_cast<IPhantom*>(getUserData()));
}

void CPhysicsTriggerPhantom::addOverlappingCollidable(hkpCollidable* collidable)
{
    Trigger()->AddOverlappingCollidable(collidable);
    hkpSimpleShapePhantom::addOverlappingCollidable(collidable);
}

void CPhysicsTriggerPhantom::removeOverlappingCollidable(hkpCollidable* collidable)
{
    hkpSimpleShapePhantom::removeOverlappingCollidable(collidable);
}
