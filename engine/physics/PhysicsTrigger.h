#pragma once
// CPhysicsTrigger: an invisible box in the physics world that tells an
// agent's script when a body starts to overlap it. Its kit phantom
// (CPhysicsTriggerPhantom, a simple shape phantom on the phantom layer)
// turns each new overlap of a moving body into an event in a locked queue,
// inside the physics step; Update, once per world tick on the main thread,
// sends the queued events, oldest first, as EVENT_PHYSICS_TRIGGER_ENTER
// agent events with the trigger id, the body owner's agent id (unsigned),
// its entity id and its part id. Events of one step so reach the script in
// the next world tick. Bodies leaving the box, keyframed and fixed bodies,
// other phantoms and bodies without an entity info or a character raise
// nothing.
//
// Failure: nothing is reported. Made without a physics world (GPhysicsWorld
// null), the trigger's phantom stays out of any world and sees nothing.
// Ownership: the trigger and the kit world each hold a reference to the
// phantom, the phantom holds its box shape; destroying the trigger takes the
// phantom out of the world, frees it and drops the events still queued. A
// trigger outliving the physics world keeps a phantom that is in no world.
// Threads: construction, destruction and Update on the main thread, between
// steps. The overlap hook runs inside the step on whichever thread steps the
// world; it reads the body's user data and the owners' ids through the
// physics world host and writes the queue, nothing else.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/InterlockedQueque.h"
#include "engine/physics/PhysicsPhantom.h"
#include "platform/havok/KitPhantoms.h"

#include <cstdint>

class hkpBoxShape;
class hkpCollidable;

class CPhysicsTrigger : public IPhantom
{
public:
    // One overlap waiting for delivery.
    struct SEvent
    {
        int m_agentId;       // of the body's owner; -1 for none
        uint32_t m_entityId; // 0 for none
        int m_partId;        // ragdoll bone or system body; -1 for the whole owner
    };

    // A box of the full size at the position, turned by the rotation, added
    // to the physics world at once.
    CPhysicsTrigger(int id, int agentId, const Vec3& position, const Quaternion& rotation, const Vec3& size);
    ~CPhysicsTrigger() override;
    CPhysicsTrigger(const CPhysicsTrigger&) = delete;
    CPhysicsTrigger& operator=(const CPhysicsTrigger&) = delete;

    // Sends the queued events. The queue is not locked during a script call,
    // so a handler may create or destroy triggers, and events queued meanwhile
    // are sent in the same call.
    void Update();
    // Forgets the queued events (a trigger whose destruction is deferred).
    void DropQueuedEvents() { m_events.Clear(); }

    // The phantom's overlap hooks: a new overlap becomes a queued event;
    // one ending does nothing.
    void AddOverlappingCollidable(hkpCollidable* collidable);
    void RemoveOverlappingCollidable(hkpCollidable* collidable);

    int GetPhantomType() const override { return PHANTOM_TRIGGER; }
    int GetAgentId() const override { return m_agentId; }
    int GetId() const { return m_id; }

    // Fields in this order.
    int m_id;
    int m_agentId;
    hkpBoxShape* m_boxShape = nullptr; // held by the phantom
    hkpPhantom* m_phantom = nullptr;   // one reference; another held by the kit world
    CInterlockedQueque<SEvent> m_events;
};

// The trigger's kit phantom: its user data is its trigger (as IPhantom).
class CPhysicsTriggerPhantom final : public hkpSimpleShapePhantom
{
public:
    CPhysicsTriggerPhantom(const hkpShape* shape, const hkTransformf& transform, hkUint32 collisionFilterInfo,
                           CPhysicsTrigger* trigger);

    void addOverlappingCollidable(hkpCollidable* collidable) override;
    void removeOverlappingCollidable(hkpCollidable* collidable) override;

private:
    CPhysicsTrigger* Trigger() const;
};
