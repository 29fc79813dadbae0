#pragma once
// The flyer tests' fixture: flyer zones (FlyerZones.h), the zone graph
// started and ended by the test, a world host whose game time the test sets,
// and flyers on agents of their own.

#include "engine/movement/MoveAgent.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "tests/engine/movement/FlyerZones.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Component by component within 1e-4.
inline void ExpectVec3Near(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

inline bool IsFiniteVector(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CFlyerZonesTest : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GWorldHost.Install(m_clock);
    }
    void TearDown() override
    {
        m_agents.clear();
        DestroyFlyerZones(m_zones);
        GWorldHost.Reset();
        CGlobalStateTest::TearDown();
    }

    // A flyer zone over [x0, x1] × [y0, y1], from z0 up by height, in group;
    // posted (into the graph) unless asked not to.
    CFlyerZone& Zone(float x0, float y0, float x1, float y1, const char* group = "air", bool post = true,
                     float z0 = 0.0f, float height = 10.0f)
    {
        return MakeFlyerZone(m_zones, x0, y0, x1, y1, group, post, z0, height);
    }

    // A flyer on an agent of its own at position.
    CFlyerMovementBehavior& Flyer(const Vec3& position)
    {
        m_agents.push_back(std::make_unique<CMoveAgent>(int(100 + m_agents.size()), CMovementBehavior::FLYER));
        CMoveAgent& agent = *m_agents.back();
        agent.m_position = position;
        return *static_cast<CFlyerMovementBehavior*>(agent.GetBehavior());
    }

    CFlyerClockHost m_clock;
    std::vector<unsigned> m_zones;
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
};
