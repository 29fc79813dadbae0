#pragma once
// Stand-in for the hinge that pins a ragdoll bone to another entity until
// it is built, under its real name: CreateConstrain makes no hinge and
// answers 0. It needs the entity's static mesh physics body from above the
// physics layer; the ragdoll links replace this file.
//
// Included by PhysicsRagdoll.cpp alone (the definitions are not inline).
// Threads: main thread only.

#include "core/log/Log.h"
#include "engine/physics/PhysicsRagdoll.h"

int CPhysicsRagdoll::CreateConstrain(int, CEntity*, Vec3&, Vec3&, float) { return 0; }
