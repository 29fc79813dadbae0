#pragma once
// IWorldEffects: what the world tick needs of the visual effects, which stand
// above the world: the particle emitters' single-particle-dead events (sent
// after the pre-tick jobs) and the agent ids of the emitters that reported
// themselves dead during the post-transform phase (emptied before it, sent
// PARTICLES_DEAD after it). The shell installs the effects' own in
// CSystem::Init; without it the world sees a default that only records the
// firing of the events in GStandInCalls and keeps the ids it is given.
//
// Thread-safety: main thread, except that emitters add dead ids from the
// post-transform jobs through the effects' own locks.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"

class IWorldEffects
{
public:
    virtual void FireParticleEvents() = 0;
    virtual TDynArray<int>& ParticleDeadEvents() = 0;

protected:
    ~IWorldEffects() = default;
};

// The installed effects, else the default.
extern TInstalledService<IWorldEffects> GWorldEffects;
inline IWorldEffects& WorldEffects() { return GWorldEffects.Get(); }
