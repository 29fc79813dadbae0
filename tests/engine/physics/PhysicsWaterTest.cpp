// Water volumes in a physics world: the creation record's density rules,
// the push of the displaced water, splashes on entering, which bodies count
// as in water, a crate that falls in and floats in flowing water over many
// frames, the water renderer's services (particle areas, waves) and a
// resized volume.
#include "engine/physics/PhysicsWater.h"

#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Records the agent events and the water areas, and answers for a water
// renderer whose waves stand at a set height.
class CWaterHost final : public CNullPhysicsWorldHost
{
public:
    void AgentScriptEvent(int agent, unsigned event, const CAgentEventArgs& args) override
    {
        m_events.push_back({agent, event, args.Count() ? std::string(args[0].m_string) : std::string()});
    }
    bool IsWaterRendererEnabled() const override { return m_rendererEnabled; }
    void GetWaterLevelParams(Vec3& point, Vec3& normal) const override
    {
        point.z = m_waveHeight;
        normal = Vec3(0.0f, 0.0f, 1.0f);
    }
    void RegisterWaterPhantom(const CPhysicsWaterPhantom* volume, const Vec3& min, const Vec3& max) override
    {
        m_areas[volume] = {min, max};
    }
    void UnregisterWaterPhantom(const CPhysicsWaterPhantom* volume) override { m_areas.erase(volume); }

    int Count(int agent, const char* name) const
    {
        return int(std::count_if(m_events.begin(), m_events.end(),
                                 [&](const auto& e) { return e.agent == agent && e.event == 19u && e.name == name; }));
    }

    struct SEvent
    {
        int agent;
        unsigned event;
        std::string name;
    };
    std::vector<SEvent> m_events;
    bool m_rendererEnabled = false;
    float m_waveHeight = 0.0f;
    std::map<const CPhysicsWaterPhantom*, std::pair<Vec3, Vec3>> m_areas;
};

class PhysicsWater : public CPhysicsObjectScene
{
protected:
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        GPhysicsWorldHost.Install(m_host);
        // The step length of a frame, for updates outside frames.
        m_world.m_stepLength = kStep;
    }
    void TearDown() override
    {
        CPhysicsObjectScene::TearDown();
        GPhysicsWorldHost.Reset();
    }

    hkpRigidBody* Crate(const Vec3& position, const Vec3& half = Vec3(0.5f, 0.5f, 0.5f), float mass = 500.0f)
    {
        return m_scene.AddCrate(position, half, mass);
    }

    // A 10 x 10 x 10 volume whose surface is z = 0.
    CPhysicsWaterPhantom* Pool(float density, int agent = 5, bool surfaceEffects = false)
    {
        CPhysicsWaterPhantomInfo info;
        info.m_agentId = agent;
        info.m_halfExtents = Vec3(5, 5, 5);
        info.m_position = Vec3(0, 0, -5);
        info.m_density = density;
        info.m_surfaceEffects = surfaceEffects;
        return m_world.m_water.CreateWater(info);
    }

    CWaterHost m_host;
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
    auto splashes = [&] { return m_host.Count(9, "ObjectEnteredPhantom"); };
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
TEST_F(PhysicsWater, DroppedCrateSplashesOnceFloatsWithItsShareDriftsAndStopsSpinning)
{
    // A pool turned a quarter about Z whose flow (1, 0, 0) runs along world
    // Y; water of relative density -0.25 lets a quarter of a crate sink. The
    // crate falls in spinning from half a metre above the surface.
    CPhysicsWaterPhantomInfo info;
    info.m_agentId = 9;
    info.m_halfExtents = Vec3(20, 20, 5);
    info.m_position = Vec3(0, 0, -5);
    info.m_rotation = Quaternion::FromAxisAngle(Vec3(0, 0, 1), 1.5707964f);
    info.m_flow = Vec3(1, 0, 0);
    info.m_density = -0.25f;
    info.m_linearDrag = 6.0f;
    info.m_angularDrag = 4.0f;
    CPhysicsWaterPhantom* pool = m_world.m_water.CreateWater(info);
    hkpRigidBody* crate = Crate({0, 0, 1}, Vec3(0.5f, 0.5f, 0.5f), 200.0f);
    crate->setAngularVelocity(hkVector4f(1, 0, 5));

    Frames(7 * 60);
    const Vec3 before = HavokVectorToVec3(crate->getPosition());
    Frames(60);
    EXPECT_EQ(m_host.Count(9, "ObjectEnteredPhantom"), 1);
    EXPECT_TRUE(m_world.m_water.IsInWater(crate));

    Matrix transform;
    HavokTransformToMatrix(&transform, crate->getTransform());
    Vec3 centre;
    const float submerged = pool->ComputeClippedVolume(centre, transform, crate->getCenterOfMassLocal(),
                                                       crate->getShape(), pool->GetSurfacePlane());
    EXPECT_NEAR(submerged, 0.25f, 0.02f) << "of a volume of 1";

    // In the last second it drifted 1 m along the pool's own X axis (world
    // Y) and held its height. (Its velocity read between frames carries the
    // water's push against the next step's gravity.)
    const Vec3 along = HavokVectorToVec3(pool->GetKitPhantom()->getTransform().getRotation().getColumn(0));
    ASSERT_NEAR(std::fabs(along.y), 1.0f, 1e-5f);
    const Vec3 moved = HavokVectorToVec3(crate->getPosition()) - before;
    EXPECT_NEAR((moved - along).Length(), 0.0f, 0.03f) << moved.x << " " << moved.y << " " << moved.z;
    EXPECT_LT(crate->getAngularVelocity().length3(), 0.05f);
}

TEST_F(PhysicsWater, SurfaceEffectsFileTheVolumesBoxAndFloatOnTheRenderersWaves)
{
    // Waves at 0.25 over a surface at 0 sink three quarters of the crate,
    // where the volume takes the renderer's water; else half.
    const struct
    {
        bool surfaceEffects;
        bool rendererEnabled;
        float share;
    } cases[] = {
        {true, true, 0.75f},
        {true, false, 0.5f},
        {false, true, 0.5f},
    };
    m_host.m_waveHeight = 0.25f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.surfaceEffects << c.rendererEnabled);
        m_host.m_rendererEnabled = c.rendererEnabled;
        const CPhysicsWaterPhantom* pool = Pool(1000.0f, 5, c.surfaceEffects);
        EXPECT_EQ(m_host.m_areas.count(pool), c.surfaceEffects ? 1u : 0u);
        hkpRigidBody* crate = Crate({0, 0, 0});
        m_world.m_water.Update();
        EXPECT_NEAR(crate->getLinearVelocity()(2), 1000.0f * c.share * 9.81f / 60.0f / 500.0f, 1e-3f);
        m_world.m_water.DestroyWater(pool->GetId());
        EXPECT_TRUE(m_host.m_areas.empty()) << "removed with the volume";
        m_scene.Clear();
    }

    // The box of a volume turned 45 degrees is the extent of its corners;
    // a reset takes every area out.
    CPhysicsWaterPhantomInfo info;
    info.m_halfExtents = Vec3(5, 3, 5);
    info.m_position = Vec3(1, 2, -5);
    info.m_rotation = Quaternion::FromAxisAngle(Vec3(0, 0, 1), 0.7853982f);
    info.m_surfaceEffects = true;
    const CPhysicsWaterPhantom* turned = m_world.m_water.CreateWater(info);
    Pool(1000.0f, 5, true);
    ASSERT_EQ(m_host.m_areas.count(turned), 1u);
    const auto& [min, max] = m_host.m_areas[turned];
    const float reach = 8.0f / std::sqrt(2.0f);
    EXPECT_NEAR(min.x, 1.0f - reach, 1e-4f);
    EXPECT_NEAR(max.y, 2.0f + reach, 1e-4f);
    EXPECT_NEAR(min.z, -10.0f, 1e-4f);
    EXPECT_NEAR(max.z, 0.0f, 1e-4f);
    m_world.m_water.Reset();
    EXPECT_TRUE(m_host.m_areas.empty());
}

TEST_F(PhysicsWater, AResizedVolumeTakesInBodiesAfterTheNextStepAndKeepsItsSurface)
{
    CPhysicsWaterPhantom* pool = Pool(1000.0f);
    const Vec4 surface = pool->GetSurfacePlane();
    hkpRigidBody* crate = Crate({8, 0, -2}, Vec3(0.5f, 0.5f, 0.5f), 100.0f);
    Frames(1);
    EXPECT_FALSE(m_world.m_water.IsInWater(crate));

    pool->SetHalfExtents(Vec3(10, 5, 6));
    Frames(1);
    EXPECT_TRUE(m_world.m_water.IsInWater(crate));
    EXPECT_GT(crate->getLinearVelocity()(2), 0.0f) << "pushed up by the water";
    EXPECT_EQ(pool->GetSurfacePlane(), surface);
}
} // namespace
