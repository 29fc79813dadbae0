// Water volumes in a physics world: the creation record's density rules,
// the push of the displaced water, splashes on entering, and which bodies
// count as in water.
#include "engine/physics/PhysicsWater.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CEventHost final : public CNullPhysicsWorldHost
{
public:
    void AgentScriptEvent(int agent, unsigned event, const CAgentEventArgs& args) override
    {
        m_events.push_back({agent, event, args.Count() ? std::string(args[0].m_string) : std::string()});
    }
    struct SEvent
    {
        int agent;
        unsigned event;
        std::string name;
    };
    std::vector<SEvent> m_events;
};

class PhysicsWater : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPhysicsWorldHost(&m_host);
        m_previous = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
        m_world.m_stepLength = 1.0f / 60.0f;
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
        SetPhysicsWorldHost(nullptr);
    }

    // A 1 x 1 x 1 floating box of mass 500 (volume 1, size lever 1).
    hkpRigidBody* Crate(const Vec3& position)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f);
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = hkVector4f(position.x, position.y, position.z);
        info.m_mass = 500.0f;
        info.m_collisionFilterInfo = 1;
        hkpRigidBody* body = new hkpRigidBody(info);
        shape->removeReference();
        hkpPropertyValue volume, lever;
        volume.setReal(1.0f);
        lever.setReal(1.0f);
        body->addProperty(CPhysicsWater::PROPERTY_VOLUME, volume);
        body->addProperty(CPhysicsWater::PROPERTY_SIZE_LEVER, lever);
        body->addProperty(CPhysicsWater::PROPERTY_WATER_TAG, hkpPropertyValue(0));
        m_world.AddEntity(body);
        m_world.PostTransformTick();
        m_bodies.push_back(body);
        return body;
    }

    // A 10 x 10 x 10 volume whose surface is z = 0.
    CPhysicsWaterPhantom* Pool(float density, int agent = 5)
    {
        CPhysicsWaterPhantomInfo info;
        info.m_agentId = agent;
        info.m_halfExtents = Vec3(5, 5, 5);
        info.m_position = Vec3(0, 0, -5);
        info.m_density = density;
        return m_world.m_water.CreateWater(info);
    }

    CEventHost m_host;
    CPhysicsWorld m_world;
    CPhysicsWorld* m_previous = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(PhysicsWater, DensityRules)
{
    struct SCase
    {
        float given;
        float stored;
        uint8_t flags;
    };
    using F = CPhysicsWaterPhantom;
    const SCase cases[] = {
        {0.0f, 0.0f, F::FLAG_ENABLED},
        {1000.0f, 1000.0f, F::FLAG_ENABLED | F::FLAG_BUOYANT},
        {-0.5f, 2.0f, F::FLAG_ENABLED | F::FLAG_BUOYANT | F::FLAG_RELATIVE_DENSITY},
        {-0.00005f, 10000.0f, F::FLAG_ENABLED | F::FLAG_BUOYANT | F::FLAG_RELATIVE_DENSITY},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.given);
        const CPhysicsWaterPhantom* volume = Pool(c.given);
        EXPECT_FLOAT_EQ(volume->GetDensity(), c.stored);
        EXPECT_EQ(volume->GetFlags(), c.flags);
        EXPECT_EQ(volume->GetPhantomType(), IPhantom::PHANTOM_WATER);
        const unsigned id = volume->GetId();
        EXPECT_TRUE(m_world.m_water.DestroyWater(id));
        EXPECT_FALSE(m_world.m_water.DestroyWater(id));
        EXPECT_EQ(m_world.m_water.GetWater(id), nullptr);
    }
}

TEST_F(PhysicsWater, HalfSunkCrateIsPushedByTheWaterItDisplaces)
{
    Pool(1000.0f);
    hkpRigidBody* crate = Crate({0, 0, 0});
    m_world.m_water.Update();
    // 1000 x 0.5 x 9.81 = 4905 up, for one step on 500 kg.
    EXPECT_NEAR(crate->getLinearVelocity()(2), 4905.0f / 60.0f / 500.0f, 1e-3f);
    EXPECT_NEAR(crate->getLinearVelocity()(0), 0.0f, 1e-5f);
}

TEST_F(PhysicsWater, BodyInTwoVolumesIsPushedByTheFirstOnly)
{
    const CPhysicsWaterPhantom* first = Pool(1000.0f, 1);
    Pool(1000.0f, 2);
    hkpRigidBody* crate = Crate({0, 0, 0});
    m_world.m_water.Update();
    EXPECT_NEAR(crate->getLinearVelocity()(2), 4905.0f / 60.0f / 500.0f, 1e-3f);
    const hkUint32 tag = hkUint32(crate->getProperty(CPhysicsWater::PROPERTY_WATER_TAG).getInt());
    EXPECT_EQ(tag >> 16, first->GetId());
}

TEST_F(PhysicsWater, QuietVolumeKeepsSleepersTaggedAndRunsInFullOnceMoved)
{
    CPhysicsWaterPhantom* pool = Pool(1000.0f);
    hkpRigidBody* crate = Crate({0, 0, 0});
    m_world.m_water.Update();
    crate->setLinearVelocity(hkVector4f(0, 0, 0));
    crate->requestDeactivation();
    ASSERT_FALSE(crate->isActive());
    m_world.m_water.Update(); // still busy from the last: full, but the sleeper is skipped
    m_world.m_water.Update(); // quiet: the tag follows, nothing is pushed
    const auto tag = [&] { return hkUint32(crate->getProperty(CPhysicsWater::PROPERTY_WATER_TAG).getInt()); };
    EXPECT_EQ(tag(), (hkUint32(pool->GetId()) << 16) | uint16_t(m_world.m_water.GetStamp() - 1));
    EXPECT_TRUE(m_world.m_water.IsInWater(crate));
    EXPECT_FLOAT_EQ(crate->getLinearVelocity()(2), 0.0f);
    EXPECT_FALSE(crate->isActive());

    pool->SetTransform(Quaternion::Identity(), Vec3(0, 0, -5.0004f));
    EXPECT_EQ(pool->GetFlags() & CPhysicsWaterPhantom::FLAG_MOVED, 0) << "within 0.001 is no move";
    pool->SetTransform(Quaternion::Identity(), Vec3(0.5f, 0, -5));
    EXPECT_NE(pool->GetFlags() & CPhysicsWaterPhantom::FLAG_MOVED, 0);
    m_world.m_water.Update();
    EXPECT_TRUE(crate->isActive());
    EXPECT_NEAR(crate->getLinearVelocity()(2), 4905.0f / 60.0f / 500.0f, 1e-3f);
    EXPECT_EQ(pool->GetFlags() & CPhysicsWaterPhantom::FLAG_MOVED, 0);
}

TEST_F(PhysicsWater, SplashOnceOnEnteringAndAgainAfterTwoUpdatesAway)
{
    Pool(0.0f, 9); // tags and splashes, pushes nothing
    hkpRigidBody* crate = Crate({0, 0, 50});
    auto splashes = [&]
    {
        int count = 0;
        for (const CEventHost::SEvent& e : m_host.m_events)
            count += e.agent == 9 && e.event == 19u && e.name == "ObjectEnteredPhantom";
        return count;
    };
    auto away = [&](bool out)
    {
        crate->setPosition(hkVector4f(0, 0, out ? 50.0f : 0.0f));
        crate->setLinearVelocity(hkVector4f(0, 0, 0));
        m_world.PostTransformTick();
        // One frame of one step, then its water update.
        m_world.PreTick(1.0f / 60.0f);
        m_world.Tick();
    };
    // A body already in the water in the volume's first two updates (made
    // with the level) does not splash; this one falls in later.
    away(true);
    away(true);
    away(false);
    EXPECT_EQ(splashes(), 1);
    EXPECT_TRUE(m_world.m_water.IsInWater(crate));
    away(false);
    EXPECT_EQ(splashes(), 1) << "staying in";
    away(true);
    EXPECT_FALSE(m_world.m_water.IsInWater(crate));
    away(false);
    EXPECT_EQ(splashes(), 1) << "one update away";
    away(true);
    away(true);
    away(false);
    EXPECT_EQ(splashes(), 2) << "two updates away";
}

TEST_F(PhysicsWater, ParticleHitsReachTheVolumesAgentAtTheNextUpdate)
{
    m_world.m_water.FireParticleEvent({7, 3, Vec3(1, 2, 3)});
    EXPECT_TRUE(m_host.m_events.empty());
    m_world.m_water.Update();
    ASSERT_EQ(m_host.m_events.size(), 1u);
    EXPECT_EQ(m_host.m_events[0].agent, 7);
    EXPECT_EQ(m_host.m_events[0].name, "ParticleHitPhantom");
    m_world.m_water.Update();
    EXPECT_EQ(m_host.m_events.size(), 1u);
}
} // namespace
