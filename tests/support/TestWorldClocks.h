#pragma once
// CTestWorldClocks: a world host whose game and real clocks the test sets
// (the delta and the time serve both); install it as GWorldHost and reset
// the service when done.

#include "engine/world/WorldHost.h"

#include <cstdint>

class CTestWorldClocks final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {m_delta, m_delta, m_time, m_time}; }
    void Unpause(uint32_t) override {}
    float m_delta = 0.0f;
    float m_time = 0.0f;
};
