// Clones share what does not change in a world (shapes, most constraint
// data) and copy what does (bodies, constraint instances, breakable state).
#include "platform/havok/KitPhysicsData.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

#include <cstring>

// The class object is a function-local static: it is built on the first call, C++ makes that first
// build thread-safe, and later calls return the same object.
const hkClass& hkpPhysicsSystem::staticClass()
{
    static const hkClass systemClass("hkpPhysicsSystem");
    return systemClass;
}

// Constraints go first, so the bodies this system holds are still alive while a constraint is
// being released. An object with other references outlives the system.
hkpPhysicsSystem::~hkpPhysicsSystem()
{
    for (hkpConstraintInstance* constraint : m_constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : m_rigidBodies)
        body->removeReference();
}

void hkpPhysicsSystem::addRigidBody(hkpRigidBody* body)
{
    if (!body)
        return;
    // There is no check for duplicates: a body added twice is stored twice and holds two
    // references, which the destructor gives back one by one.
    body->addReference();
    m_rigidBodies.pushBack(body);
}

void hkpPhysicsSystem::addConstraint(hkpConstraintInstance* constraint)
{
    if (!constraint)
        return;
    constraint->addReference();
    m_constraints.pushBack(constraint);
}

hkpPhysicsSystem* hkpPhysicsSystem::clone(CloneConstraintMode) const
{
    auto* copy = new hkpPhysicsSystem();
    copy->m_name = m_name;
    copy->m_userData = m_userData;
    copy->m_active = m_active;
    for (const hkpRigidBody* body : m_rigidBodies)
    {
        hkpRigidBody* bodyClone = body->clone();
        copy->addRigidBody(bodyClone);
        // The clone arrives with a reference of its own and addRigidBody takes a second. Dropping
        // the first leaves the copy as the owner.
        bodyClone->removeReference();
    }
    // A constraint's body by its place among the system's bodies.
    auto counterpart = [&](hkpRigidBody* body) -> hkpRigidBody*
    {
        // This relies on the loop above having cloned the bodies in order: the body at index 2
        // here has its clone at index 2 of the copy. A null body or one outside the system gives
        // -1 and is passed on as it is.
        const int index = body ? m_rigidBodies.indexOf(body) : -1;
        return index >= 0 ? copy->m_rigidBodies[index] : body;
    };
    for (const hkpConstraintInstance* constraint : m_constraints)
    {
        hkpConstraintData* data = constraint->getData();
        // Either branch leaves this loop with one reference to give back, on the fresh clone or on
        // the shared data, so the single removeReference below fits both.
        if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
            data = data->clone();
        else
            data->addReference();
        auto* constraintClone =
            new hkpConstraintInstance(counterpart(constraint->getRigidBodyA()),
                                      counterpart(constraint->getRigidBodyB()), data, constraint->getPriority());
        data->removeReference();
        copy->addConstraint(constraintClone);
        constraintClone->removeReference();
    }
    return copy;
}

void hkpPhysicsSystem::transform(const hkTransformf& transformation)
{
    for (hkpRigidBody* body : m_rigidBodies)
    {
        hkTransformf moved;
        // The transform is applied from the left, so bodies turn about the world origin and keep
        // their layout. With a quarter turn about z and a shift of (10,0,0), a body at (1,0,0)
        // moving at (2,0,0) ends at (10,1,0) moving at (0,2,0).
        moved.setMul(transformation, body->getTransform());
        body->setTransform(moved);
        hkVector4f linear, angular;
        linear.setRotatedDir(transformation.getRotation(), body->getLinearVelocity());
        angular.setRotatedDir(transformation.getRotation(), body->getAngularVelocity());
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
}

const hkClass& hkpPhysicsData::staticClass()
{
    static const hkClass dataClass("hkpPhysicsData");
    return dataClass;
}

hkpPhysicsData::~hkpPhysicsData()
{
    for (hkpPhysicsSystem* system : m_systems)
        system->removeReference();
}

void hkpPhysicsData::addPhysicsSystem(hkpPhysicsSystem* system)
{
    if (!system)
        return;
    system->addReference();
    m_systems.pushBack(system);
}

hkpPhysicsSystem* hkpPhysicsData::findPhysicsSystemByName(const char* name) const
{
    for (hkpPhysicsSystem* system : m_systems)
    {
        // A null name is replaced before the compare, since strcmp may not be given null. The
        // match is exact, case included.
        if (std::strcmp(system->getName(), name ? name : "") == 0)
            return system;
    }
    return nullptr;
}
