#pragma once
// IWorldEffects: what the world tick needs of the visual effects, which stand
// above the world: the particle emitters' single-particle-dead events (sent
// after the pre-tick jobs), the agent ids of the emitters that reported
// themselves dead during the post-transform phase (emptied before it, sent
// PARTICLES_DEAD after it), the rain map's tick, debug drawing and clear (on
// map unload) and the flamethrower's update. The shell installs the effects'
// own in CSystem::Init; without it the world sees a default that does
// nothing but keep the ids it is given.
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
    virtual void RainPreTransformTick() = 0;
    virtual void RainGatherRenderList() = 0;
    virtual void RainClear() = 0;
    virtual void FlamethrowerUpdate() = 0;

protected:
    ~IWorldEffects() = default;
};

// The installed effects, else the default.
extern constinit TInstalledService<IWorldEffects> GWorldEffects;
inline IWorldEffects& WorldEffects() { return GWorldEffects.Get(); }

// What the render scene tells a lightning entity (of the lightning type) of
// its visibility. The effects' own is installed by the shell; the default
// does nothing, as the lightning's own does.
class CEntity;
using TLightningUpdateable = void(CEntity& lightning, bool updateable);
extern constinit TInstalledService<TLightningUpdateable> GLightningUpdateable;
