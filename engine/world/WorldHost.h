#pragma once
// IWorldHost: what the world needs of the application that runs it: the
// frame's clocks (which entities and the world's tick read) and lifting a
// pause reason (the end of a level's warm-up). The application shell
// implements it and installs itself (SetWorldHost) when it starts; without a
// host the world sees the neutral answers (every clock at 0, nothing
// unpaused), which is what its tests run with unless they install their own.
//
// Thread-safety: installed on the main thread before the world ticks; read on
// the main thread and from the world's jobs.

#include <cstdint>

// The application's four frame times, in seconds.
struct SWorldClocks
{
    float m_gameDelta = 0.0f; // scaled by the time multiplier, clamped, 0 while paused
    float m_realDelta = 0.0f; // unscaled, also while paused
    float m_gameTime = 0.0f;  // the sum of the game deltas
    float m_realTime = 0.0f;  // real time since start
};

class IWorldHost
{
public:
    virtual SWorldClocks GetClocks() const = 0;
    // Lifts the pause reasons of the bits.
    virtual void Unpause(uint32_t reasons) = 0;

protected:
    ~IWorldHost() = default;
};

// The installed host, else a neutral one.
IWorldHost& WorldHost();
// Installs the host; null puts the neutral one back.
void SetWorldHost(IWorldHost* host);
