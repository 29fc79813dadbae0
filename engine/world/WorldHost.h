#pragma once
// IWorldHost: what the world needs of the application that runs it: the
// frame's clocks (which entities and the world's tick read), lifting a pause
// reason (the end of a level's warm-up), and for map-state switches the full
// pause and pause reasons the loading thread runs under and the input
// recorder's note of a switch request. The application shell implements it
// and installs itself (GWorldHost) when it starts; without a host the world
// sees the neutral answers (every clock at 0, no pause changes, nothing
// recorded), which is what its tests run with unless they install their own.
//
// Thread-safety: installed on the main thread before the world ticks; read on
// the main thread and from the world's jobs.

#include "core/base/InstalledService.h"
#include "core/base/String.h"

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
    // Sets the pause reasons of the bits.
    virtual void Pause(uint32_t) {}
    // The full pause: the world is not ticked at all while it is set.
    virtual void SetFullPause() {}
    virtual void ClearFullPause() {}
    // Tells the input recorder about a map-state request.
    virtual void Recorder_OnChangeMapState(const String&) {}
    // The factor by which game time runs faster than real time.
    virtual float GetTimeMultiplier() const { return 1.0f; }

protected:
    ~IWorldHost() = default;
};

// The installed host, else a neutral one.
extern constinit TInstalledService<IWorldHost> GWorldHost;
inline IWorldHost& WorldHost() { return GWorldHost.Get(); }
