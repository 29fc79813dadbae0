#pragma once
// TSystemClocksTest: a TGlobalStateTest-based fixture (GlobalStateTest.h)
// that also notes GSystem's clocks before each test and puts them back after
// it: the game and engine times and deltas, the time multipliers, the bullet
// time and the frame number. For the tests that link the shell; TBase is the
// global-state fixture it extends.

#include "engine/shell/System.h"

#include <cstdint>

// GSystem's clocks as they stand.
class CSystemClocksSnapshot
{
public:
    void Take()
    {
        m_gameTime = GSystem.m_gameTime;
        m_engineTime = GSystem.m_engineTime.load();
        m_gameDelta = GSystem.m_gameDelta;
        m_previousGameDelta = GSystem.m_previousGameDelta;
        m_engineDelta = GSystem.m_engineDelta;
        m_timeMultiplier = GSystem.m_timeMultiplier;
        m_userTimeMultiplier = GSystem.m_userTimeMultiplier;
        m_bulletTime = GSystem.m_bulletTime;
        m_frameNumber = GSystem.m_frameNumber;
    }

    void Restore() const
    {
        GSystem.m_gameTime = m_gameTime;
        GSystem.m_engineTime.store(m_engineTime);
        GSystem.m_gameDelta = m_gameDelta;
        GSystem.m_previousGameDelta = m_previousGameDelta;
        GSystem.m_engineDelta = m_engineDelta;
        GSystem.m_timeMultiplier = m_timeMultiplier;
        GSystem.m_userTimeMultiplier = m_userTimeMultiplier;
        GSystem.m_bulletTime = m_bulletTime;
        GSystem.m_frameNumber = m_frameNumber;
    }

private:
    float m_gameTime = 0.0f;
    float m_engineTime = 0.0f;
    float m_gameDelta = 0.0f;
    float m_previousGameDelta = 0.0f;
    float m_engineDelta = 0.0f;
    float m_timeMultiplier = 1.0f;
    float m_userTimeMultiplier = 1.0f;
    float m_bulletTime = 1.0f;
    uint32_t m_frameNumber = 0;
};

template <class TBase>
class TSystemClocksTest : public TBase
{
protected:
    void TakeMore() override
    {
        TBase::TakeMore();
        m_clocks.Take();
    }
    void RestoreMore() override
    {
        m_clocks.Restore();
        TBase::RestoreMore();
    }

private:
    CSystemClocksSnapshot m_clocks;
};
