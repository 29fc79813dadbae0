#pragma once
// IWorldWater: what the world needs of the open water, which stands above the
// world: its tick (after the animation events, before the physics step) and
// its gather with the main view's render lists. The shell installs the water
// renderer's own in CSystem::Init; without it the world sees a default that
// does nothing.
//
// Thread-safety: main thread.

#include "core/base/InstalledService.h"

class IWorldWater
{
public:
    virtual void Update() = 0;
    virtual void GatherRenderList() = 0;

protected:
    ~IWorldWater() = default;
};

// The installed water, else the default.
extern constinit TInstalledService<IWorldWater> GWorldWater;
inline IWorldWater& WorldWater() { return GWorldWater.Get(); }
