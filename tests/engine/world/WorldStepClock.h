#pragma once
// A world host whose game and real deltas are the one step a test sets, for
// entities that advance by GetTimeDelta, and whose game time the test sets
// (0 unless set), with the time multiplier the test sets (1 unless set).
// Install it in GWorldHost.
//
// Threads: the test's thread.

#include "engine/world/WorldHost.h"

class CWorldStepClock final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {m_delta, m_delta, m_gameTime, 0.0f}; }
    void Unpause(uint32_t) override {}
    float GetTimeMultiplier() const override { return m_timeMultiplier; }
    float m_delta = 0.0f;
    float m_gameTime = 0.0f;
    float m_timeMultiplier = 1.0f;
};
