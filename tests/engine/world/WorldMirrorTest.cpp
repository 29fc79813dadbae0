// The mirror entity and the world's mirrors in a test world: the plane from
// the entity's transform, the local and global slots, the mode and the
// blend by r_draw_mirror and the force flag, the blend's fade over
// r_mirror_blend_time of real time, the plane's offset gliding while a new
// normal snaps, the fall-back to the global mirror, the frame's mirror
// values, and the tick driving it all with the real frame delta.
#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldVars.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace WorldMirrorTest
{
// Rounded to float, so a rotation by it is not an exact half turn; planes built from it are
// compared with a tolerance, never for equality.
constexpr float Pi = 3.14159265f;

// Only the real frame delta moves the mirror; the game delta stays 0.
class CRealClockHost final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_realDelta = m_realDelta;
        return clocks;
    }
    void Unpause(uint32_t) override {}

    float m_realDelta = 0.0f;
};

class WorldMirror : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest::SetUp();
        VDrawMirror.Set(1);
        // Tests that don't set their own blend time have this 0.25 written into their expected
        // values, so a change here must be carried over to them.
        VMirrorBlendTime.Set(0.25f);
    }

    // A mirror attached at the position with the rotation, its plane taken.
    std::unique_ptr<CEntityMirror> Placed(const Vec3& position, const Quaternion& rotation = Quaternion::Identity())
    {
        // The test owns the mirror, while the world's slots only point at it. A mirror held by a
        // test body is destroyed before the fixture's world.
        auto mirror = std::make_unique<CEntityMirror>();
        mirror->Attach(m_world.Get());
        Move(*mirror, position, rotation);
        return mirror;
    }
    static void Move(CEntityMirror& mirror, const Vec3& position, const Quaternion& rotation = Quaternion::Identity())
    {
        mirror.SetLocalTransform(position, rotation);
        // Refreshes the plane from the new transform without a full world tick; the tests that
        // call UpdateMirror directly depend on it.
        mirror.TransformUpdateCamera();
    }
    void Ticks(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            m_world->UpdateMirror(dt);
    }

    CTestWorld m_world;
};

TEST_F(WorldMirror, ThePlaneIsTheEntitysZAxisThroughItsPosition)
{
    CEntityMirror fresh;
    EXPECT_EQ(fresh.GetPlane(), Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    // Equality can't tell -0 from 0, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(fresh.GetPlane().w)) << "the distance term starts as -0";
    const Quaternion halfX = Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), Pi);
    const struct
    {
        Vec3 position;
        Quaternion rotation;
        // Expected as (n, -dot(n, position)). In the last case the half turn makes n (0, 0, -1),
        // so at z = 7 the distance term is -(-1 * 7) = 7. The second case moves sideways as well,
        // which must not change the plane.
        Vec4 plane;
    } cases[] = {
        {{0, 0, 5}, Quaternion::Identity(), {0, 0, 1, -5}},
        {{3, 4, 5}, Quaternion::Identity(), {0, 0, 1, -5}},
        {{2, 0, 7}, halfX, {0, 0, -1, 7}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CEntityMirror> mirror = Placed(c.position, c.rotation);
        const Vec4& p = mirror->GetPlane();
        EXPECT_NEAR(p.x, c.plane.x, 1e-5f);
        EXPECT_NEAR(p.y, c.plane.y, 1e-5f);
        EXPECT_NEAR(p.z, c.plane.z, 1e-5f);
        EXPECT_NEAR(p.w, c.plane.w, 1e-5f);
    }
}

TEST_F(WorldMirror, SlotsHoldTheirMirrorUntilItIsDisabledReplacedOrGone)
{
    CWorld& world = *m_world;
    std::unique_ptr<CEntityMirror> a = Placed(Vec3(0, 0, 0));
    std::unique_ptr<CEntityMirror> b = Placed(Vec3(0, 0, 1));
    a->SetGlobal(true, false);
    b->SetLocal(true, true);
    EXPECT_EQ(world.GetEffectiveMirror(), b.get()) << "the local mirror wins";
    EXPECT_TRUE(world.m_mirrorForced);

    // a holds the global slot, not the local one. Its call must neither clear b's slot nor let its
    // own false overwrite the force flag that b set.
    a->SetLocal(false, false);
    EXPECT_EQ(world.m_localMirror, b.get()) << "disabling a mirror another slot holds changes nothing";
    EXPECT_TRUE(world.m_mirrorForced);
    b->SetGlobal(false, false);
    EXPECT_EQ(world.m_globalMirror, a.get());

    // This time the caller does hold the slot, so the slot empties, the force flag drops and the
    // global mirror takes over.
    b->SetLocal(false, false);
    EXPECT_EQ(world.GetEffectiveMirror(), a.get());
    EXPECT_FALSE(world.m_mirrorForced);

    // Puts a in both slots, so that one Detach has to clear the two of them.
    a->SetLocal(true, true);
    a->Detach(&world);
    EXPECT_EQ(world.m_globalMirror, nullptr) << "detaching the global mirror";
    EXPECT_EQ(world.m_localMirror, nullptr);
    EXPECT_TRUE(world.m_mirrorForced) << "the force flag outlives the detach";

    b->SetGlobal(true, false);
    // Destroyed without a Detach: the slot must be cleared on this path too, or the world would
    // keep a dangling pointer.
    b.reset();
    EXPECT_EQ(world.GetEffectiveMirror(), nullptr) << "a mirror that ends is forgotten";

    std::unique_ptr<CEntityMirror> c = Placed(Vec3(0, 0, 2));
    c->SetLocal(true, true);
    a->SetGlobal(true, true);
    world.UnloadMap();
    EXPECT_EQ(world.m_localMirror, nullptr);
    EXPECT_EQ(world.m_globalMirror, nullptr);
    EXPECT_FALSE(world.m_mirrorForced);
}

// One tick from a fresh world: mode, whether it is drawn, and the blend (the
// target is still 0 in a mirror's first tick).
TEST_F(WorldMirror, ModeAndBlendFollowDrawMirrorAndTheForceFlag)
{
    enum EMirror
    {
        None,
        Present,
        ForcedThenGone, // forced on, then detached: the flag stays
    };
    // Force wins over a draw value of 0 and brings the blend to 1 in the first tick, without a
    // fade. In the last row the leftover flag still gives a blend of 1, but with no mirror the
    // mode is 0 and nothing is drawn.
    const struct
    {
        int draw;
        EMirror mirror;
        bool force;
        int mode;
        bool enabled;
        float blend;
    } cases[] = {
        {1, Present, false, 1, true, 0.0f},        {1, Present, true, 2, true, 1.0f},
        {0, Present, true, 2, true, 1.0f},         {0, Present, false, 0, false, 0.0f},
        {-1, Present, false, 0, false, 0.0f},      {1, None, false, 0, false, 0.0f},
        {1, ForcedThenGone, true, 0, false, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw << " mirror " << c.mirror << " force " << c.force);
        // A new world for each case, since the blend, its target and the force flag would
        // otherwise carry over from the case before.
        CTestWorld world;
        VDrawMirror.Set(c.draw);
        auto mirror = std::make_unique<CEntityMirror>();
        mirror->Attach(world.Get());
        // For None the mirror is attached but takes no slot, which must count as having no mirror.
        if (c.mirror != None)
            mirror->SetGlobal(true, c.force);
        if (c.mirror == ForcedThenGone)
            mirror->Detach(world.Get());
        world->UpdateMirror(0.1f);
        EXPECT_EQ(world->m_mirrorMode, c.mode);
        EXPECT_EQ(world->IsMirrorEnabled(), c.enabled);
        EXPECT_EQ(world->m_mirrorBlend, c.blend);
    }
}

TEST_F(WorldMirror, TheBlendStartsAtZeroAndReachesOneAfterTheBlendTimeOfRealTime)
{
    const struct
    {
        float blendTime, dt;
    } cases[] = {{0.25f, 1.0f / 60.0f}, {0.5f, 0.05f}, {0.1f, 0.03f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "blend time " << c.blendTime << " dt " << c.dt);
        CTestWorld world;
        VMirrorBlendTime.Set(c.blendTime);
        CEntityMirror mirror;
        mirror.Attach(world.Get());
        mirror.SetGlobal(true, false);
        world->UpdateMirror(c.dt);
        EXPECT_EQ(world->m_mirrorBlendTarget, 0.0f) << "the first tick";
        EXPECT_EQ(world->m_mirrorBlend, 0.0f);
        // Enough ticks to finish the fade and a few more to show that the blend stays at its
        // limit: 0.1 at steps of 0.03 gives 4 + 3 = 7.
        const int ticks = static_cast<int>(std::ceil(c.blendTime / c.dt)) + 3;
        for (int k = 1; k <= ticks; ++k)
        {
            world->UpdateMirror(c.dt);
            EXPECT_EQ(world->m_mirrorBlendTarget, 1.0f);
            // Counted from the second tick, as the first adds nothing. With 0.1 and 0.03, tick 3
            // expects 0.9 and tick 4 is clamped to 1.
            const float elapsed = static_cast<float>(k) * c.dt;
            EXPECT_NEAR(world->m_mirrorBlend, std::min(1.0f, elapsed / c.blendTime), 1e-5f) << "tick " << k;
            // The margin leaves out a tick that lands on the blend time itself, such as 10 * 0.05
            // for 0.5, where rounding may fall on either side.
            if (elapsed < c.blendTime - 1e-4f)
            {
                EXPECT_LT(world->m_mirrorBlend, 1.0f) << "tick " << k;
            }
        }
        EXPECT_EQ(world->m_mirrorBlend, 1.0f);

        // Fading out has no idle first tick: the target is 0 at once, so the first step already
        // lowers the blend, to 0.7 for 0.1 and 0.03.
        mirror.SetGlobal(false, false);
        for (int k = 1; k <= ticks; ++k)
        {
            world->UpdateMirror(c.dt);
            EXPECT_EQ(world->m_mirrorBlendTarget, 0.0f);
            EXPECT_NEAR(world->m_mirrorBlend, std::max(0.0f, 1.0f - static_cast<float>(k) * c.dt / c.blendTime), 1e-5f);
        }
        EXPECT_EQ(world->m_mirrorBlend, 0.0f);
    }
}

TEST_F(WorldMirror, MovingAlongTheNormalGlidesTheOffsetAndTurningSnaps)
{
    const float dt = 0.05f; // five ticks in the blend time
    std::unique_ptr<CEntityMirror> mirror = Placed(Vec3(0, 0, 0));
    mirror->SetGlobal(true, false);
    // One tick with the target still 0, five to fill the blend and two to spare. The glide below
    // is measured from this settled state.
    Ticks(8, dt);
    ASSERT_EQ(m_world->m_mirrorBlend, 1.0f);

    Move(*mirror, Vec3(0, 0, 2)); // the plane's offset goes to -2
    for (int k = 1; k <= 6; ++k)
    {
        m_world->UpdateMirror(dt);
        const Vec4& p = m_world->m_mirrorPlane;
        EXPECT_EQ(Vec3(p.x, p.y, p.z), Vec3(0, 0, 1)) << "the normal stays";
        // The offset moves by -0.4 a tick and reaches -2 at the fifth; the sixth shows that it
        // does not overshoot.
        EXPECT_NEAR(p.w, std::max(-2.0f, -2.0f * static_cast<float>(k) * dt / 0.25f), 1e-5f) << "tick " << k;
    }

    // The half turn flips the normal, so the offset at z = 3 is +3. Gliding on from -2 would have
    // given only about -1 after one tick.
    Move(*mirror, Vec3(0, 0, 3), Quaternion::FromAxisAngle(Vec3(1, 0, 0), Pi));
    m_world->UpdateMirror(dt);
    const Vec4& p = m_world->m_mirrorPlane;
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.w, 3.0f, 1e-5f) << "turned: the offset snaps with the normal";
}

TEST_F(WorldMirror, RemovingTheLocalMirrorFallsBackToTheGlobalOneInTheNextTick)
{
    std::unique_ptr<CEntityMirror> global = Placed(Vec3(0, 0, 1));
    std::unique_ptr<CEntityMirror> local = Placed(Vec3(0, 0, 4));
    global->SetGlobal(true, false);
    local->SetLocal(true, false);
    m_world->UpdateMirror(0.05f);
    EXPECT_EQ(m_world->m_mirrorFramePlane.w, -4.0f);
    local->SetLocal(false, false);
    m_world->UpdateMirror(0.05f);
    EXPECT_EQ(m_world->m_mirrorFramePlane.w, -1.0f);
    EXPECT_EQ(m_world->m_mirrorMode, 1);
    EXPECT_EQ(m_world->m_mirrorBlendTarget, 1.0f) << "a mirror all along: the second tick's target";
}

// A blend time of 0 arrives at once instead of turning the blend and the
// plane into NaN.
TEST_F(WorldMirror, ABlendTimeOfZeroArrivesAtOnce)
{
    VMirrorBlendTime.Set(0.0f);
    std::unique_ptr<CEntityMirror> mirror = Placed(Vec3(0, 0, 0));
    mirror->SetGlobal(true, false);
    // The first step leaves the target at 0. The second has a target of 1 with both the step and
    // the blend time 0, the 0 / 0 case; the third divides a positive step by 0.
    for (float dt : {0.0f, 0.0f, 0.02f})
        m_world->UpdateMirror(dt);
    EXPECT_EQ(m_world->m_mirrorBlend, 1.0f);
    Move(*mirror, Vec3(0, 0, 2));
    // The same zero step for the plane's offset, which must arrive whole instead of gliding.
    m_world->UpdateMirror(0.0f);
    EXPECT_EQ(m_world->m_mirrorPlane, Vec4(0, 0, 1, -2));
}

TEST_F(WorldMirror, TheFrameTakesTheEffectiveMirrorsColourMultiplier)
{
    CRenderList& list = GRender.GetCurrentRenderList();
    m_world->RunGatherRenderListJobs(0, true);
    // The list is read only after this wait, when the gather jobs are done.
    m_world->WaitForGatherRenderListJobs(0, false);
    EXPECT_EQ(list.m_mirrorColorMultiplier, 1.0f) << "without a mirror";
    std::unique_ptr<CEntityMirror> mirror = Placed(Vec3(0, 0, 0));
    // 0.375 is exact in binary, so the result can be compared for equality.
    mirror->SetColorMultiplier(0.375f);
    mirror->SetGlobal(true, false);
    m_world->RunGatherRenderListJobs(0, true);
    m_world->WaitForGatherRenderListJobs(0, false);
    EXPECT_EQ(list.m_mirrorColorMultiplier, 0.375f);
}

// The world's tick runs the mirror stage with the real frame delta and takes
// the effective mirror's plane from its transform.
TEST_F(WorldMirror, TheTickBlendsWithTheRealDeltaAndUpdatesTheMirrorsPlane)
{
    CRealClockHost host;
    host.m_realDelta = 0.05f;
    GWorldHost.Install(host);
    auto mirror = std::make_unique<CEntityMirror>();
    mirror->Attach(m_world.Get());
    // Unlike Move, this does not refresh the plane, so a correct plane afterwards shows that the
    // tick did it.
    mirror->SetLocalPosition(Vec3(0, 0, 6));
    mirror->SetGlobal(true, false);
    for (int i = 0; i < 3; ++i)
        m_world->Tick(0.0f);
    // The host is a local object, so it is taken out before it goes out of scope.
    GWorldHost.Reset();
    EXPECT_EQ(mirror->GetPlane(), Vec4(0, 0, 1, -6)) << "the tick updated the mirror's transform";
    EXPECT_NEAR(m_world->m_mirrorBlend, 2 * 0.05f / 0.25f, 1e-5f) << "two ticks of blending at the real delta";
    // The offset is already complete while the blend is only at 0.4: a mirror's first plane is
    // taken whole, not glided to.
    EXPECT_EQ(m_world->m_mirrorPlane.w, -6.0f);
}
} // namespace WorldMirrorTest
