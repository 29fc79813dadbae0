#pragma once
// Scenes for the physics objects: the physics world started as GPhysicsWorld
// (Z up, single-threaded, 60 steps a second), frames stepped through its
// frame stages, boxes made on a layer, and CTestBodyObject, a physics object
// kind over any kit body the test makes, for the base class's operations.

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"

#include <gtest/gtest.h>

#include <vector>

// A physics object of one kit body (one reference), for the base's
// operations.
class CTestBodyObject final : public CPhysicsObject
{
public:
    explicit CTestBodyObject(hkpRigidBody* body)
        : m_body(body)
    {
        m_body->setUserData(reinterpret_cast<hkUlong>(&m_userData));
    }
    ~CTestBodyObject() override
    {
        m_body->setUserData(0);
        m_body->removeReference();
    }

    void GetWorldTransform(Vec3& position, Quaternion& rotation) const override
    {
        position = GetWorldPosition();
        rotation = GetWorldRotation();
    }
    Vec3 GetWorldPosition() const override { return HavokVectorToVec3(m_body->getPosition()); }
    Quaternion GetWorldRotation() const override { return HavokQuaternionToQuaternion(m_body->getRotation()); }
    const hkpRigidBody* GetHavokRigidBody() const override { return m_body; }
    hkpRigidBody* GetHavokRigidBody() override { return m_body; }

private:
    hkpRigidBody* m_body;
};

class CPhysicsObjectScene : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        GPhysicsEngine.m_multithreaded = false;
        m_previous = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        for (hkpRigidBody* body : m_bodies)
        {
            m_world.RemoveEntity(body);
            body->removeReference();
        }
        m_world.Shutdown();
        GPhysicsWorld = m_previous;
    }

    // Whole frames of one step each: additions enter, the step runs, owners
    // hear of moves.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_world.PostTransformTick();
            m_world.PreTick(kStep);
            m_world.Tick();
            m_world.PostTick();
        }
        m_world.PostTransformTick();
    }

    // A box of the half extents at the position, held by the scene and
    // added to the world, its filter word on the layer in a group of its own.
    hkpRigidBody* AddBox(const hkVector4f& halfExtents, const hkVector4f& position, EPhysicsLayer layer,
                         hkpMotion::MotionType type = hkpMotion::MOTION_DYNAMIC)
    {
        hkpBoxShape* shape = new hkpBoxShape(halfExtents);
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = position;
        info.m_motionType = type;
        info.m_collisionFilterInfo = CPhysicsObject::CreateFilterInfo(layer);
        hkpRigidBody* body = new hkpRigidBody(info);
        shape->removeReference();
        m_bodies.push_back(body);
        m_world.AddEntity(body);
        return body;
    }

    CPhysicsWorld m_world;
    CPhysicsWorld* m_previous = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
};
