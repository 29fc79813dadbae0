#pragma once
// Scenes for the physics objects: the physics world started as GPhysicsWorld
// (Z up, single-threaded, 60 steps a second), frames stepped through its
// frame stages, boxes made on a layer, owners answered by the test, and
// CTestBodyObject, a physics object kind over any kit body the test makes,
// for the base class's operations.

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/physics/PhysicsWater.h"
#include "engine/physics/PhysicsWaterPhantom.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// The owners of a test, installed while it lives: the first chunk's
// material of each (none: no chunks).
class CTestOwners final : public IPhysicsObjectOwner
{
public:
    CTestOwners() { GPhysicsObjectOwner.Install(*this); }
    ~CTestOwners() override { GPhysicsObjectOwner.Reset(); }

    CMaterialRes* GetFirstChunkMaterial(const CEntity* owner) const override
    {
        const auto found = m_materials.find(owner);
        return found == m_materials.end() ? nullptr : found->second;
    }

    std::map<const CEntity*, CMaterialRes*> m_materials;
};

// Makes the object's owner a static mesh entity at the slot's address (never
// reached).
inline void MakeStaticMeshOwner(CPhysicsObject& object, int& slot)
{
    object.m_userData.m_owner = reinterpret_cast<CEntity*>(&slot);
    object.m_userData.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
}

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

// Boxes of a scene over a physics world, and its frames: each frame lets
// additions enter, runs one step and tells owners of moves.
class CSceneBodies
{
public:
    static constexpr float kStep = 1.0f / 60.0f;

    explicit CSceneBodies(CPhysicsWorld& world)
        : m_world(world)
    {
    }
    ~CSceneBodies() { Clear(); }
    CSceneBodies(const CSceneBodies&) = delete;
    CSceneBodies& operator=(const CSceneBodies&) = delete;

    // Takes the boxes out of the world and releases them; before the world
    // shuts down.
    void Clear()
    {
        for (hkpRigidBody* body : m_bodies)
        {
            m_world.RemoveEntity(body);
            body->removeReference();
        }
        m_bodies.clear();
    }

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

    // A solid box crate (on the layer of movable props) with the buoyancy
    // properties the physics resource loader gives movable bodies: its
    // volume, the square of its longest side, no water tag yet; in the world
    // at once.
    hkpRigidBody* AddCrate(const Vec3& position, const Vec3& half, float mass)
    {
        hkpRigidBody* body = AddBox(hkVector4f(half.x, half.y, half.z), hkVector4f(position.x, position.y, position.z),
                                    EPL_LevelDynamicLowRes);
        body->setMass(mass);
        hkMatrix3f inertia; // of a solid box
        inertia.setIdentity();
        inertia(0, 0) = mass * (half.y * half.y + half.z * half.z) / 3.0f;
        inertia(1, 1) = mass * (half.x * half.x + half.z * half.z) / 3.0f;
        inertia(2, 2) = mass * (half.x * half.x + half.y * half.y) / 3.0f;
        body->setInertiaLocal(inertia);
        const float longestSide = 2.0f * std::max({half.x, half.y, half.z});
        hkpPropertyValue volume, lever;
        volume.setReal(CPhysicsWaterPhantom::ComputeVolume(body->getShape()));
        lever.setReal(longestSide * longestSide);
        body->addProperty(CPhysicsWater::PROPERTY_VOLUME, volume);
        body->addProperty(CPhysicsWater::PROPERTY_SIZE_LEVER, lever);
        body->addProperty(CPhysicsWater::PROPERTY_WATER_TAG, hkpPropertyValue(0));
        m_world.PostTransformTick();
        return body;
    }

private:
    CPhysicsWorld& m_world;
    std::vector<hkpRigidBody*> m_bodies;
};

// A physics world of its own as GPhysicsWorld.
class CPhysicsObjectScene : public ::testing::Test
{
protected:
    static constexpr float kStep = CSceneBodies::kStep;

    void SetUp() override
    {
        GPhysicsEngine.m_multithreaded = false;
        m_previous = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        m_scene.Clear();
        m_world.Shutdown();
        GPhysicsWorld = m_previous;
    }

    void Frames(int count) { m_scene.Frames(count); }
    hkpRigidBody* AddBox(const hkVector4f& halfExtents, const hkVector4f& position, EPhysicsLayer layer,
                         hkpMotion::MotionType type = hkpMotion::MOTION_DYNAMIC)
    {
        return m_scene.AddBox(halfExtents, position, layer, type);
    }

    CPhysicsWorld m_world;
    CPhysicsWorld* m_previous = nullptr;
    CSceneBodies m_scene{m_world};
};
