#pragma once
// A scene for query-shape tests: a physics world made the physics world
// (GPhysicsWorld) over a started kit with a given host, and fixed unit
// cubes that overlap a unit sphere at the origin by known depths. Entities
// are plain records (agent and id) the host reads back; Stop checks that no
// kit block is left.

#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

struct SPhantomTarget
{
    int m_agent;
    unsigned m_id;
};

inline const SPhantomTarget* TargetOf(const CEntity* entity) { return reinterpret_cast<const SPhantomTarget*>(entity); }

// Layers the world's broadphase pairs with the phantom layer: two in the
// script mask, one outside it.
constexpr hkUint32 DynamicLowResWord = 5; // EPL_LevelDynamicLowRes
constexpr hkUint32 KeyFramedWord = 2;     // EPL_RagdollsKeyFramed
constexpr hkUint32 CharacterWord = 10;    // EPL_Character

class CPhantomCubesScene
{
public:
    void Start(IPhysicsWorldHost* host)
    {
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(*host);
        ASSERT_TRUE(m_world.Init());
        GPhysicsWorld = &m_world;
    }
    void Stop()
    {
        for (hkpRigidBody* body : m_bodies)
            m_world.RemoveEntity(body);
        m_bodies.clear();
        GPhysicsWorld = nullptr;
        m_world.Shutdown();
        GPhysicsWorldHost.Reset();
        EXPECT_TRUE(m_kit.Stop());
        EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 0) << "kit blocks still held after the kit stopped";
    }

    CPhysicsEntityInfo* Info(int agent, unsigned id, uint8_t ownerKind = CPhysicsEntityInfo::OWNER_SKINNED_MESH,
                             int16_t part = -1)
    {
        CPhysicsEntityInfo& info = m_infos.emplace_back();
        info.m_owner = reinterpret_cast<CEntity*>(&m_targets.emplace_back(SPhantomTarget{agent, id}));
        info.m_ownerKind = ownerKind;
        info.m_partId = part;
        return &info;
    }

    // A fixed body of the shape (whose reference it takes over) with that
    // user data (none for null).
    hkpRigidBody* AddBody(hkpShape* shape, const hkVector4f& position, CPhysicsUserData* data,
                          hkUint32 word = DynamicLowResWord)
    {
        hkpRigidBody* body = SKitScene::AddOwned(m_world.m_world, shape, position, hkpMotion::MOTION_FIXED, word, data);
        m_bodies.push_back(body);
        return body;
    }
    // A unit cube whose near face is depth inside the unit sphere at the
    // origin, along +x, +y or -x (axis 0, 1, 2).
    hkpRigidBody* AddCube(int axis, float depth, CPhysicsUserData* data, hkUint32 word = DynamicLowResWord)
    {
        const float centre = 1.5f - depth;
        const hkVector4f positions[3] = {hkVector4f(centre, 0, 0), hkVector4f(0, centre, 0), hkVector4f(-centre, 0, 0)};
        return AddBody(new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f), positions[axis], data, word);
    }
    void RemoveLastBody()
    {
        m_world.RemoveEntity(m_bodies.back());
        m_bodies.pop_back();
    }

    CKitTestStart m_kit;
    std::deque<SPhantomTarget> m_targets;
    std::deque<CPhysicsEntityInfo> m_infos;
    CPhysicsWorld m_world;
    std::vector<hkpRigidBody*> m_bodies;
};
