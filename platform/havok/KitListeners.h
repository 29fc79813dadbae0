#pragma once
// The kit's listeners: contacts (a point added, confirmed, processed each
// step, removed), constraints (added, removed, breaking, repaired), islands
// and entities going to sleep or waking, and entities added to or removed
// from a world (a shape replaced in a world shows as a removal and an
// addition).
//
// When they are called: every callback of a step comes at the end of that
// step (after its collision half), on the stepping thread. A contact point
// is added and confirmed in the step that finds it, processed in every step
// it lasts (at most once per contact point callback delay of a tracked
// entity) and removed when Bullet drops it. A breakable constraint reports
// breaking in the step its impulse passed the threshold.
//
// A listener is not owned by what it is added to; remove it before it goes.
// Contact and activation callbacks only record: adding or removing bodies or
// constraints from inside them is not allowed (the border's callback may).
// Threads: callbacks run on the stepping thread only.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class btManifoldPoint;
class hkpCollidable;
class hkpConstraintInstance;
class hkpEntity;
class hkpRigidBody;
class hkpSimulationIsland;
class hkpWorld;

// One contact point: where (on the second body's surface), the normal
// (pointing from the second body to the first) and the distance (negative
// when the bodies overlap).
class hkContactPoint
{
public:
    const hkVector4f& getPosition() const { return m_position; }
    const hkVector4f& getNormal() const { return m_separatingNormal; }
    hkReal getDistance() const { return m_separatingNormal.m_quad[3]; }
    void setPosition(const hkVector4f& position) { m_position = position; }
    // The normal with the distance in w.
    void setSeparatingNormal(const hkVector4f& normal, hkReal distance)
    {
        m_separatingNormal = normal;
        m_separatingNormal.m_quad[3] = distance;
    }

private:
    hkVector4f m_position;
    hkVector4f m_separatingNormal;
};

// The two collidables of a contact and its point.
struct hkpContactPointEvent
{
    const hkpCollidable* m_collidableA = nullptr;
    const hkpCollidable* m_collidableB = nullptr;
    const hkContactPoint* m_contactPoint = nullptr;
    hkpRigidBody* getBody(int i) const;
    // The layer's own: the solver's point behind the event while it is
    // reported (null in events the layer did not make).
    btManifoldPoint* m_solverPoint = nullptr;
};

struct hkpContactPointAddedEvent : hkpContactPointEvent
{
    // The speed of the bodies towards each other along the normal at the
    // point when it was found (negative while they approach).
    hkReal m_projectedVelocity = 0.0f;
};

struct hkpContactPointConfirmedEvent : hkpContactPointAddedEvent
{
};

struct hkpContactPointRemovedEvent : hkpContactPointEvent
{
};

// All points of one pair of collidables in this step.
struct hkpContactProcessEvent
{
    const hkpCollidable* m_collidableA = nullptr;
    const hkpCollidable* m_collidableB = nullptr;
    const hkContactPoint* m_contactPoints = nullptr;
    int m_numContactPoints = 0;
    hkpRigidBody* getBody(int i) const;
};

struct hkpCollisionEvent
{
    const hkpCollidable* m_collidableA = nullptr;
    const hkpCollidable* m_collidableB = nullptr;
};

class hkpCollisionListener;

class hkpContactListener
{
public:
    virtual void contactPointCallback(const hkpContactPointEvent&) {}
    virtual void collisionAddedCallback(const hkpCollisionEvent&) {}
    virtual void collisionRemovedCallback(const hkpCollisionEvent&) {}
    virtual ~hkpContactListener() = default;
    // Layer-private: this listener as a collision listener, else null (the
    // world's reports ask it of every listener they tell).
    virtual hkpCollisionListener* asCollisionListener() { return nullptr; }
};

class hkpCollisionListener : public hkpContactListener
{
public:
    hkpCollisionListener* asCollisionListener() override { return this; }
    virtual void contactPointAddedCallback(hkpContactPointAddedEvent&) {}
    virtual void contactPointRemovedCallback(hkpContactPointRemovedEvent&) {}
    virtual void contactProcessCallback(hkpContactProcessEvent&) {}
    virtual void contactPointConfirmedCallback(hkpContactPointConfirmedEvent&) {}
    // Whether contactProcessCallback is to be called: a listener that does
    // nothing with a step's points returns false, and the world's report
    // leaves the points of pairs only such listeners hear unread.
    virtual bool takesProcessEvents() const { return true; }
};

struct hkpConstraintBrokenEvent
{
    hkpWorld* m_world = nullptr;
    hkpConstraintInstance* m_constraintInstance = nullptr;
    // The impulse Bullet last recorded for the joint (0 when broken by
    // hand) and the threshold.
    hkReal m_actualImpulse = 0.0f;
    hkReal m_impulseLimit = 0.0f;
};

struct hkpConstraintRepairedEvent
{
    hkpWorld* m_world = nullptr;
    hkpConstraintInstance* m_constraintInstance = nullptr;
};

class hkpConstraintListener
{
public:
    virtual ~hkpConstraintListener() = default;
    virtual void constraintAddedCallback(hkpConstraintInstance*) {}
    virtual void constraintRemovedCallback(hkpConstraintInstance*) {}
    virtual void constraintDeletedCallback(hkpConstraintInstance*) {}
    virtual void constraintViolatedCallback(hkpConstraintInstance*) {}
    virtual void constraintBreakingCallback(const hkpConstraintBrokenEvent&) {}
    virtual void constraintRepairedCallback(const hkpConstraintRepairedEvent&) {}
};

class hkpIslandActivationListener
{
public:
    virtual ~hkpIslandActivationListener() = default;
    virtual void islandActivatedCallback(hkpSimulationIsland*) {}
    virtual void islandDeactivatedCallback(hkpSimulationIsland*) {}
};

class hkpEntityActivationListener
{
public:
    virtual ~hkpEntityActivationListener() = default;
    virtual void entityDeactivatedCallback(hkpEntity*) {}
    virtual void entityActivatedCallback(hkpEntity*) {}
};

class hkpEntityListener
{
public:
    virtual ~hkpEntityListener() = default;
    virtual void entityAddedCallback(hkpEntity*) {}
    virtual void entityRemovedCallback(hkpEntity*) {}
    // The entity is being destroyed.
    virtual void entityDeletedCallback(hkpEntity*) {}
};
