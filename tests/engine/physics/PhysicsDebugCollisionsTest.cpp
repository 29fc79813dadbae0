// The debug collision mode: one record per agent pair with its latest frame,
// drawn for the set number of frames and counted on screen; static meshes
// forced to report everything and put back (with scripts' held changes) on
// Restore; colliding agents pinned and released with their earlier state.
#include "engine/physics/PhysicsDebugCollisions.h"

#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class CFrameHost : public CNullPhysicsWorldHost
{
public:
    uint32_t GetFrameNumber() const override { return m_frame; }
    uint32_t m_frame = 100;
};

// Entity slots (null: empty or no static mesh), agents with pin states, and
// what was drawn.
class CDebugHost : public IPhysicsDebugCollisionsHost
{
public:
    unsigned GetEntityCount() const override { return unsigned(m_slots.size()); }
    CPhysicsEntityInfo* GetStaticMeshSettings(unsigned id) const override
    {
        return id < m_slots.size() ? m_slots[id] : nullptr;
    }
    bool AgentExists(int id) const override { return m_pins.count(id) != 0; }
    bool PinAgent(int id, bool pin) override
    {
        m_pinCalls.push_back({id, pin});
        const bool before = m_pins[id];
        m_pins[id] = pin;
        return before;
    }
    void DrawGeosphere(const Vec3& center, float radius, uint32_t color, int subdivision, int sortGroup) override
    {
        EXPECT_EQ(radius, 0.5f);
        EXPECT_EQ(color, 0xFFFF0000u);
        EXPECT_EQ(subdivision, 3);
        EXPECT_EQ(sortGroup, 36);
        m_spheres.push_back(center);
    }
    void Print(int x, int y, uint32_t color, const char* font, const char* text) override
    {
        EXPECT_EQ(x, 600);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(color, 0xFFFFFFFFu);
        EXPECT_STREQ(font, "generic");
        m_texts.push_back(text);
    }

    std::vector<CPhysicsEntityInfo*> m_slots;
    std::map<int, bool> m_pins;
    std::vector<std::pair<int, bool>> m_pinCalls;
    std::vector<Vec3> m_spheres;
    std::vector<std::string> m_texts;
};

// The fixture puts the console variables the cases set back.
class PhysicsDebugCollisions : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GPhysicsWorldHost.Install(m_frames);
        GPhysicsDebugCollisionsHost.Install(m_host);
        VDebugPhysicsCollisionsPin.Set(0);
        VDebugPhysicsCollisionsFrequency.Set(5);
    }
    void TearDown() override
    {
        GPhysicsDebugCollisionsHost.Reset();
        GPhysicsWorldHost.Reset();
        CGlobalStateTest::TearDown();
    }

    static CPhysicsEntityInfo Settings(uint32_t mask, float interval, float speed)
    {
        CPhysicsEntityInfo info;
        info.m_collisionReportMask = mask;
        info.m_minImpactInterval = interval;
        info.m_minImpactSpeed = speed;
        info.m_lastImpactTime = 4.0f;
        return info;
    }

    CFrameHost m_frames;
    CDebugHost m_host;
    CDebugPhysicsCollisions m_debug;
};

// Both orders of a pair share one record, which keeps the latest frame and
// position; it is shown up to the set number of frames after it.
TEST_F(PhysicsDebugCollisions, APairKeepsOneRecordShownForTheSetFrames)
{
    m_debug.Collision(7, 3, Vec3(1, 0, 0));
    m_frames.m_frame = 102;
    m_debug.Collision(3, 7, Vec3(2, 0, 0));
    m_debug.Collision(3, 9, Vec3(5, 0, 0));
    ASSERT_EQ(m_debug.GetCollisions().Count(), 2u);
    const auto* record = m_debug.GetCollisions().Find({3, 7});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->second.m_frame, 102u);
    EXPECT_EQ(record->second.m_position, Vec3(2, 0, 0));

    struct SCase
    {
        uint32_t frame;
        int frequency;
        size_t shown;
    } cases[] = {{102, 5, 2}, {107, 5, 2}, {108, 5, 0}, {104, 2, 2}, {105, 2, 0}};
    for (const SCase& c : cases)
    {
        m_frames.m_frame = c.frame;
        VDebugPhysicsCollisionsFrequency.Set(c.frequency);
        m_host.m_spheres.clear();
        m_host.m_texts.clear();
        m_debug.Tick();
        EXPECT_EQ(m_host.m_spheres.size(), c.shown) << c.frame << " " << c.frequency;
        ASSERT_EQ(m_host.m_texts.size(), 1u);
        EXPECT_EQ(m_host.m_texts[0], "Perm collisions: " + std::to_string(c.shown));
    }
    EXPECT_EQ(m_debug.GetCollisions().Count(), 2u); // old records stay
}

// Tick forces each static mesh once; Restore puts the earlier settings back,
// or a script's change held back meanwhile; the last impact time is left.
TEST_F(PhysicsDebugCollisions, StaticMeshesAreForcedAndRestored)
{
    CPhysicsEntityInfo first = Settings(2, 0.5f, 3.0f);
    CPhysicsEntityInfo second = Settings(4, 1.0f, 6.0f);
    m_host.m_slots = {&first, nullptr, &second};

    m_debug.Tick();
    for (const CPhysicsEntityInfo* info : {&first, &second})
    {
        EXPECT_EQ(info->m_collisionReportMask, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(info->m_minImpactInterval, 0.0001f);
        EXPECT_EQ(info->m_minImpactSpeed, 0.0f);
    }
    EXPECT_EQ(m_debug.GetProcessedEntities().Count(), 3u);

    // A script's change waits; a mesh seen before is not forced again.
    m_debug.SetCollisionInfo(2, 8, 2.0f, 9.0f);
    EXPECT_EQ(second.m_collisionReportMask, 0xFFFFFFFFu);
    first.m_collisionReportMask = 1;
    m_debug.Tick();
    EXPECT_EQ(first.m_collisionReportMask, 1u);

    // A mesh gone before Restore is skipped.
    CPhysicsEntityInfo gone = Settings(16, 0, 0);
    m_host.m_slots.push_back(&gone);
    m_debug.Tick();
    m_host.m_slots[3] = nullptr;

    m_debug.Restore();
    EXPECT_EQ(first.m_collisionReportMask, 2u);
    EXPECT_EQ(first.m_minImpactInterval, 0.5f);
    EXPECT_EQ(first.m_minImpactSpeed, 3.0f);
    EXPECT_EQ(second.m_collisionReportMask, 8u);
    EXPECT_EQ(second.m_minImpactInterval, 2.0f);
    EXPECT_EQ(second.m_minImpactSpeed, 9.0f);
    EXPECT_EQ(first.m_lastImpactTime, 4.0f);
    EXPECT_EQ(gone.m_collisionReportMask, 0xFFFFFFFFu);
}

// With the pin switch on, both agents of a shown collision are pinned once,
// missing agents skipped; switching it off gives back their earlier state.
TEST_F(PhysicsDebugCollisions, CollidingAgentsArePinnedAndReleased)
{
    m_host.m_pins = {{3, false}, {7, true}};
    m_debug.Collision(3, 7, Vec3());
    m_debug.Collision(7, 12, Vec3()); // agent 12 is gone
    VDebugPhysicsCollisionsPin.Set(1);
    m_debug.Tick();
    m_debug.Tick();
    const std::vector<std::pair<int, bool>> pinned = {{3, true}, {7, true}};
    EXPECT_EQ(m_host.m_pinCalls, pinned);
    EXPECT_EQ(m_debug.GetPinnedAgents().Count(), 2u);

    m_host.m_pinCalls.clear();
    m_host.m_pins.erase(3); // gone before the release
    VDebugPhysicsCollisionsPin.Set(0);
    m_debug.Tick();
    const std::vector<std::pair<int, bool>> released = {{7, true}};
    EXPECT_EQ(m_host.m_pinCalls, released);
    EXPECT_TRUE(m_debug.GetPinnedAgents().Empty());
}
} // namespace
