#pragma once
// Small scenes for the kit layer's world tests: a world with Z up, a fixed
// ground slab whose top is at z = 0, and boxes dropped onto it. Each helper
// gives back the world's reference to what it adds (the world keeps its own).

#include "platform/havok/KitWorld.h"

struct SKitScene
{
    static hkpWorldCinfo Cinfo()
    {
        hkpWorldCinfo info;
        info.m_gravity.set(0.0f, 0.0f, -9.81f);
        info.setBroadPhaseWorldSize(1400.0f);
        info.setupSolverInfo(hkpWorldCinfo::SOLVER_TYPE_4ITERS_MEDIUM);
        return info;
    }

    // A body over a box shape of those half extents; the body holds the shape.
    static hkpRigidBody* MakeBox(const hkVector4f& halfExtents, const hkVector4f& position,
                                 hkpMotion::MotionType motion, hkUint32 filterInfo = 0)
    {
        hkpBoxShape* shape = new hkpBoxShape(halfExtents);
        hkpRigidBody* body = MakeBody(shape, position, motion, filterInfo);
        shape->removeReference();
        return body;
    }

    static hkpRigidBody* MakeBody(const hkpShape* shape, const hkVector4f& position, hkpMotion::MotionType motion,
                                  hkUint32 filterInfo = 0)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = position;
        info.m_motionType = motion;
        info.m_collisionFilterInfo = filterInfo;
        return new hkpRigidBody(info);
    }

    // Adds the body and drops the caller's reference: the world's keeps it.
    static hkpRigidBody* Add(hkpWorld* world, hkpRigidBody* body)
    {
        world->addEntity(body);
        body->removeReference();
        return body;
    }

    // A body of the shape (whose reference it takes over) with that user
    // data, added to the world, which keeps it.
    static hkpRigidBody* AddOwned(hkpWorld* world, hkpShape* shape, const hkVector4f& position,
                                  hkpMotion::MotionType motion, hkUint32 filterInfo, const void* userData)
    {
        hkpRigidBody* body = MakeBody(shape, position, motion, filterInfo);
        shape->removeReference();
        body->setUserData(reinterpret_cast<hkUlong>(userData));
        return Add(world, body);
    }

    static hkpRigidBody* AddGround(hkpWorld* world, hkUint32 filterInfo = 0)
    {
        return Add(world, MakeBox(hkVector4f(20.0f, 20.0f, 0.5f), hkVector4f(0.0f, 0.0f, -0.5f),
                                  hkpMotion::MOTION_FIXED, filterInfo));
    }

    static void Step(hkpWorld* world, int steps, hkReal dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < steps; ++i)
            world->stepDeltaTime(dt);
    }
};
