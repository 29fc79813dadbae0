#pragma once
// A world host whose game and real deltas are the one step a test sets, for
// entities that advance by GetTimeDelta. Install it in GWorldHost.
//
// Threads: the test's thread.

#include "engine/world/WorldHost.h"

class CWorldStepClock final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {m_delta, m_delta, 0.0f, 0.0f}; }
    void Unpause(uint32_t) override {}
    float m_delta = 0.0f;
};
