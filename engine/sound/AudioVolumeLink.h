#pragma once
// What the sound engine asks of a registered audio volume. The volumes
// (CAudioVolume) stand on the world's triggers, above the engine, and plug
// in through this: the engine hands them the listener every tick, asks the
// polygon of a floor-and-ceiling occluder, and tells them of an instance it
// destroys so that no volume keeps a freed sound.

#include "core/math/Vector.h"

class CSoundInstance;

class IAudioVolume
{
public:
    virtual void UpdateListenerPos(Vec3 listener) = 0;
    // Whether the (x, y) point lies in the volume's polygon.
    virtual bool InsideCheck(const Vec2& point) const = 0;
    // The instance is being destroyed: the volume lets go of it.
    virtual void ForgetSound(CSoundInstance* instance) = 0;

protected:
    ~IAudioVolume() = default;
};
