// Inertia optimisation of constraint trees (KitInertia.h): leaves first,
// each body's diagonal inertia raised to its carried inertia over the
// factor.

#include "platform/havok/KitInertia.h"

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

#include <algorithm>

namespace
{
bool kitInertiaMovable(const hkpRigidBody* body)
{
    return body && body->getMotionType() != hkpMotion::MOTION_FIXED &&
           body->getMotionType() != hkpMotion::MOTION_KEYFRAMED && body->getMass() > 0.0f;
}

hkReal kitLargestDiagonal(const hkpRigidBody* body)
{
    hkMatrix3f inertia;
    body->getInertiaLocal(inertia);
    return std::max({inertia(0, 0), inertia(1, 1), inertia(2, 2)});
}
} // namespace

void hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(hkpConstraintInstance* const* constraints,
                                                                int numConstraints, hkpRigidBody* rootBody,
                                                                hkReal inertiaFactorHint)
{
    const hkReal factor = std::max(inertiaFactorHint, 1.0f);
    // The tree's bodies, each with its parent (the body one joint nearer the
    // root), found outwards from the roots.
    hkArray<hkpRigidBody*> bodies;
    hkArray<int> parents;
    hkArray<hkUint8> used;
    used.setSize(numConstraints, 0);
    auto add = [&](hkpRigidBody* body, int parent)
    {
        if (body && bodies.indexOf(body) < 0)
        {
            bodies.pushBack(body);
            parents.pushBack(parent);
        }
    };
    add(rootBody, -1);
    for (int next = 0;; ++next)
    {
        if (next == bodies.getSize())
        {
            // Without a (further) root: the first body of an unused joint
            // that no unused joint carries, else any.
            int start = -1;
            for (int i = 0; i < numConstraints && start < 0; ++i)
                if (!used[i] && constraints[i]->getRigidBodyB() && bodies.indexOf(constraints[i]->getRigidBodyB()) < 0)
                    start = i;
            if (start < 0)
                break;
            add(constraints[start]->getRigidBodyB(), -1);
        }
        hkpRigidBody* body = bodies[next];
        for (int i = 0; i < numConstraints; ++i)
        {
            hkpRigidBody* a = constraints[i]->getRigidBodyA();
            hkpRigidBody* b = constraints[i]->getRigidBodyB();
            if (used[i] || !a || !b || (a != body && b != body))
                continue;
            used[i] = 1;
            hkpRigidBody* other = a == body ? b : a;
            if (bodies.indexOf(other) < 0) // a joint back into the tree closes a loop
                add(other, next);
        }
    }

    // Leaves first: bodies were found outwards, so every child comes after
    // its parent.
    hkArray<hkReal> carried;
    carried.setSize(bodies.getSize(), 0.0f);
    for (int i = bodies.getSize() - 1; i >= 0; --i)
    {
        hkpRigidBody* body = bodies[i];
        if (kitInertiaMovable(body))
        {
            carried[i] = std::max(carried[i], kitLargestDiagonal(body));
            hkMatrix3f inertia;
            body->getInertiaLocal(inertia);
            const hkReal least = carried[i] / factor;
            for (int axis = 0; axis < 3; ++axis)
                inertia(axis, axis) = std::max(inertia(axis, axis), least);
            body->setInertiaLocal(inertia);
        }
        if (parents[i] >= 0)
            carried[parents[i]] = std::max(carried[parents[i]], carried[i]);
    }
}
