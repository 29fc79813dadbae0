#pragma once
// Physics systems and physics data, as kit files carry them: a physics
// system is a named set of rigid bodies and the constraints between them;
// physics data is the list of a file's systems. The engine clones a loaded
// system and adds the clone's bodies and constraints to its world; the
// loaded one stays out of every world.
//
// A system holds one reference on each of its bodies and constraints, the
// data one on each of its systems.
//
// Threads: one system belongs to one thread at a time; a loaded system that
// no one changes may be cloned from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitString.h"

class hkpRigidBody;
class hkpConstraintInstance;

class hkpPhysicsSystem : public hkReferencedObject
{
public:
    // The kit's clone modes. Every mode shares the constraints' data except
    // what keeps state of its own, a breakable constraint's broken state,
    // which each clone gets fresh: a clone that breaks leaves the others
    // whole.
    enum CloneConstraintMode
    {
        CLONE_SHALLOW_IF_NOT_CONSTRAINED_TO_WORLD = 0,
        CLONE_DEEP_WITH_MOTORS = 1,
        CLONE_FORCE_SHALLOW = 2,
        CLONE_DEFAULT = CLONE_SHALLOW_IF_NOT_CONSTRAINED_TO_WORLD
    };

    static const hkClass& staticClass();

    hkpPhysicsSystem() = default;
    ~hkpPhysicsSystem() override;
    hkpPhysicsSystem(const hkpPhysicsSystem&) = delete;
    hkpPhysicsSystem& operator=(const hkpPhysicsSystem&) = delete;

    // Both take a reference; null is ignored.
    void addRigidBody(hkpRigidBody* body);
    void addConstraint(hkpConstraintInstance* constraint);

    // A new system (one reference) with clones of every body, in order, and
    // new constraints between the cloned bodies, in order; name, user data
    // and active flag copied. Every cloned constraint keeps its data's
    // settings, breaking thresholds included; a constraint on a body outside
    // the system keeps that body.
    hkpPhysicsSystem* clone(CloneConstraintMode mode = CLONE_DEFAULT) const;
    // Moves every body by the transform (new pose = transform * pose) and
    // turns its velocities with it.
    void transform(const hkTransformf& transformation);

    const hkArray<hkpRigidBody*>& getRigidBodies() const { return m_rigidBodies; }
    const hkArray<hkpConstraintInstance*>& getConstraints() const { return m_constraints; }
    const char* getName() const { return m_name; }
    void setName(const char* name) { m_name = name; }
    hkUlong getUserData() const { return m_userData; }
    void setUserData(hkUlong data) { m_userData = data; }
    hkBool isActive() const { return m_active; }
    void setActive(hkBool active) { m_active = active; }

private:
    hkArray<hkpRigidBody*> m_rigidBodies;
    hkArray<hkpConstraintInstance*> m_constraints;
    hkStringPtr m_name;
    hkUlong m_userData = 0;
    hkBool m_active = true;
};

class hkpPhysicsData : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkpPhysicsData() = default;
    ~hkpPhysicsData() override;
    hkpPhysicsData(const hkpPhysicsData&) = delete;
    hkpPhysicsData& operator=(const hkpPhysicsData&) = delete;

    // Takes a reference; null is ignored.
    void addPhysicsSystem(hkpPhysicsSystem* system);
    const hkArray<hkpPhysicsSystem*>& getPhysicsSystems() const { return m_systems; }
    // The first system of that name; null when there is none.
    hkpPhysicsSystem* findPhysicsSystemByName(const char* name) const;

private:
    hkArray<hkpPhysicsSystem*> m_systems;
};
