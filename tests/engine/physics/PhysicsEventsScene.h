#pragma once
// Scenes for the physics listeners: a kit world (Z up, ground slab at z = 0)
// with the impact and constraint listeners added to it as the physics world
// adds them, a rolling-contact listener, and a recording host installed as
// the physics world host. Entities are plain records the host answers for:
// the listeners only hand their addresses back to the host. Events are kept
// with their arguments; a test may run code from inside a delivery, as a
// script handler would.

#include "engine/physics/PhysicsCollisionListener.h"
#include "engine/physics/PhysicsConstraintListener.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitWorld.h"

#include "tests/core/log/LogTestSupport.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SFakeEntity
{
    unsigned m_id;
    int m_agent;
    bool m_alive = true;
};

inline CEntity* AsEntity(SFakeEntity* entity) { return reinterpret_cast<CEntity*>(entity); }
inline const SFakeEntity* AsFake(const CEntity* entity) { return reinterpret_cast<const SFakeEntity*>(entity); }

struct SRecordedEvent
{
    int m_agent;
    unsigned m_event;
    CAgentEventArgs m_args;

    // The argument types in order: f float, i int, u unsigned, b bool.
    std::string Types() const
    {
        std::string types;
        for (uint32_t i = 0; i < m_args.Count(); ++i)
            types += "fiub"[m_args[i].m_type];
        return types;
    }
    float F(uint32_t i) const { return m_args[i].m_float; }
    int I(uint32_t i) const { return m_args[i].m_int; }
    unsigned U(uint32_t i) const { return m_args[i].m_unsigned; }
    bool B(uint32_t i) const { return m_args[i].m_bool; }
};

class CRecordingPhysicsHost : public IPhysicsWorldHost
{
public:
    void SkinnedMeshMoved(CEntity*) override {}
    void StaticMeshMoved(CEntity*, bool) override {}
    int GetAgentId(const CEntity* entity) const override { return AsFake(entity)->m_agent; }
    int GetEntityId(const CEntity* entity) const override { return static_cast<int>(AsFake(entity)->m_id); }
    CEntity* GetEntity(unsigned id) const override
    {
        for (SFakeEntity* entity : m_entities)
            if (entity->m_id == id && entity->m_alive)
                return AsEntity(entity);
        return nullptr;
    }
    void LogEntityLeaving(const CEntity*) override {}
    void ObjectLeavesPlayspace(unsigned, unsigned) override {}
    float GetGameTime() const override { return m_gameTime; }
    float GetTimeMultiplier() const override { return 1.0f; }
    CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const override { return m_debug; }
    void AgentScriptEvent(int agentId, unsigned event, const CAgentEventArgs& args) override
    {
        m_events.push_back({agentId, event, args});
        if (m_onEvent)
            m_onEvent(m_events.back());
    }

    std::vector<SFakeEntity*> m_entities;
    float m_gameTime = 10.0f;
    CDebugPhysicsCollisions* m_debug = nullptr;
    std::vector<SRecordedEvent> m_events;
    std::function<void(const SRecordedEvent&)> m_onEvent;
};

class CPhysicsEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        m_world = new hkpWorld(SKitScene::Cinfo());
        m_world->addContactListener(&m_collisions);
        m_world->addConstraintListener(&m_constraints);
    }

    void TearDown() override
    {
        m_world->removeConstraintListener(&m_constraints);
        m_constraintsOwned.reset(); // lets go of the constraints it still tracks
        m_world->removeReference();
        m_world = nullptr;
        GPhysicsWorldHost.Reset();
        ASSERT_TRUE(m_kit.Stop());
        EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 0) << "kit blocks still held after the kit stopped";
    }

    SFakeEntity* Entity(unsigned id, int agent)
    {
        SFakeEntity* entity = &m_fakes.emplace_back(SFakeEntity{id, agent});
        m_host.m_entities.push_back(entity);
        return entity;
    }

    // An entity info for a body of the entity; the fixture keeps it.
    CPhysicsEntityInfo* Info(SFakeEntity* owner, uint32_t categories = 0, uint32_t reportMask = 0,
                             float minInterval = 0.0f, float minSpeed = 0.0f, int16_t part = -1)
    {
        CPhysicsEntityInfo& info = m_infos.emplace_back();
        info.m_owner = AsEntity(owner);
        info.m_collisionCategories = categories;
        info.m_collisionReportMask = reportMask;
        info.m_minImpactInterval = minInterval;
        info.m_minImpactSpeed = minSpeed;
        info.m_partId = part;
        return &info;
    }

    // A body in the world with that user data (none for null).
    hkpRigidBody* Add(hkpRigidBody* body, CPhysicsEntityInfo* info)
    {
        body->setUserData(reinterpret_cast<hkUlong>(info));
        return SKitScene::Add(m_world, body);
    }
    hkpRigidBody* AddBox(const hkVector4f& halfExtents, const hkVector4f& position, hkpMotion::MotionType motion,
                         CPhysicsEntityInfo* info)
    {
        return Add(SKitScene::MakeBox(halfExtents, position, motion), info);
    }

    void Step(int steps = 1) { SKitScene::Step(m_world, steps); }

    std::vector<SRecordedEvent> EventsOf(unsigned event) const
    {
        std::vector<SRecordedEvent> found;
        for (const SRecordedEvent& recorded : m_host.m_events)
            if (recorded.m_event == event)
                found.push_back(recorded);
        return found;
    }

    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    // Declared before the world: they outlive the bodies that point at them.
    std::deque<SFakeEntity> m_fakes;
    std::deque<CPhysicsEntityInfo> m_infos;
    CPhysicsCollisionListener m_collisions;
    std::unique_ptr<CPhysicsConstraintListener> m_constraintsOwned = std::make_unique<CPhysicsConstraintListener>();
    CPhysicsConstraintListener& m_constraints = *m_constraintsOwned;
    CPhysicsContactListener m_rolling;
    hkpWorld* m_world = nullptr;
};
