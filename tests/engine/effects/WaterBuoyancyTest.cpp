// Bodies floating on the water renderer's waves through the shell's physics
// host: a water volume with surface effects holds a crate at the height the
// renderer's wave sum gives at the game clock's time, while a volume without
// keeps its own flat surface (as the sample level's pool does).
#include "engine/effects/water/WaterRenderer.h"

#include "engine/physics/PhysicsWater.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/support/TestWorldClocks.h"

#include <gtest/gtest.h>

namespace
{
class WaterBuoyancy : public CPhysicsObjectScene
{
protected:
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
        GWorldHost.Install(m_clocks);
        m_world.m_stepLength = kStep;
        GWaterRenderer.m_enabled = true;
        GWaterRenderer.m_level = 0.0f;
        // One wave along X, its crest at x = -20 when the clock is at 0.
        GWaterRenderer.m_waves[0] = Vec4(-3.14159265f / 40.0f, 0.0f, 1.0f, Amplitude);
        GWaterRenderer.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        GWaterRenderer.m_waves[0] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        GWaterRenderer.m_enabled = false;
        CPhysicsObjectScene::TearDown();
        GWorldHost.Reset();
        GPhysicsWorldHost.Reset();
    }

    // A 10 x 10 x 10 volume at x whose still surface is z = 0, of relative
    // density -0.5 (a crate floats half under), with drag that calms it.
    CPhysicsWaterPhantom* Pool(float x, bool surfaceEffects)
    {
        CPhysicsWaterPhantomInfo info;
        info.m_halfExtents = Vec3(5, 5, 5);
        info.m_position = Vec3(x, 0, -5);
        info.m_density = -0.5f;
        info.m_linearDrag = 6.0f;
        info.m_angularDrag = 4.0f;
        info.m_surfaceEffects = surfaceEffects;
        return m_world.m_water.CreateWater(info);
    }

    static constexpr float Amplitude = 0.3f;
    CTestWorldClocks m_clocks;
};

TEST_F(WaterBuoyancy, AVolumeWithSurfaceEffectsFloatsACrateOnTheWavesAndOneWithoutKeepsItsSurface)
{
    struct SCase
    {
        const char* m_name;
        float m_time;     // the game clock, held while the crates settle
        float m_waveLift; // the renderer's surface at x = -20 then
    };
    const SCase cases[] = {
        {"a crest", 0.0f, Amplitude},
        {"half a period later, a trough", 3.14159265f, -Amplitude},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_clocks.m_time = c.m_time;
        CPhysicsWaterPhantom* waves = Pool(-20.0f, true);
        CPhysicsWaterPhantom* flat = Pool(20.0f, false);
        hkpRigidBody* onWaves = m_scene.AddCrate(Vec3(-20.0f, 0.0f, 0.0f), Vec3(0.5f, 0.5f, 0.5f), 200.0f);
        hkpRigidBody* onFlat = m_scene.AddCrate(Vec3(20.0f, 0.0f, 0.0f), Vec3(0.5f, 0.5f, 0.5f), 200.0f);
        Frames(6 * 60);
        EXPECT_TRUE(m_world.m_water.IsInWater(onWaves));
        EXPECT_TRUE(m_world.m_water.IsInWater(onFlat));
        // Half under: the centre at the surface.
        EXPECT_NEAR(onWaves->getPosition()(2), c.m_waveLift, 0.03f);
        EXPECT_NEAR(onFlat->getPosition()(2), 0.0f, 0.03f);
        EXPECT_EQ(flat->GetSurfacePlane(), Vec4(0.0f, 0.0f, 1.0f, 0.0f)) << "the flat volume's own surface";
        m_world.m_water.DestroyWater(waves->GetId());
        m_world.m_water.DestroyWater(flat->GetId());
        m_scene.Clear();
    }
}
} // namespace
