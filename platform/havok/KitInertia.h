#pragma once
// Inertia changes that make chains of jointed bodies stable.
//
// optimizeInertiasOfConstraintTree's rule: the constraints form a tree
// hanging from the root body (with a null root, and for joints the root
// does not reach, the parent body B of the first joint not reached yet
// starts a tree of its own). Going from the leaves up,
// each body's carried inertia is the largest diagonal inertia element of
// the body and of every body below it; each diagonal element of the body's
// local inertia below (carried inertia / inertiaFactorHint) is raised to
// it. So no body is much harder to turn than it is easy (thin limbs get
// rounder), and no body is much easier to turn than the bodies it carries:
// the ratios that make a solver's chains jitter stay within the factor.
// Masses, off-diagonal elements and fixed or keyframed bodies stay.
//
// Failure: a factor below 1 is taken as 1; constraints whose bodies are
// missing or that close a loop are skipped. Threads: bodies outside a
// world, or between steps on the stepping thread.

#include "platform/havok/KitBase.h"

class hkpConstraintInstance;
class hkpRigidBody;

class hkpInertiaTensorComputer
{
public:
    static void optimizeInertiasOfConstraintTree(hkpConstraintInstance* const* constraints, int numConstraints,
                                                 hkpRigidBody* rootBody, hkReal inertiaFactorHint = 1.5f);
};
