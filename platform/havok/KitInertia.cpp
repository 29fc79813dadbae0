// Inertia optimisation of constraint trees (KitInertia.h).

#include "platform/havok/KitInertia.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

void hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(hkpConstraintInstance* const*, int, hkpRigidBody*,
                                                                hkReal)
{
}
