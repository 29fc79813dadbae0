#pragma once
// IAnimationHost: what skeletal animation needs of the layers above its
// library: the game clock and its step of this frame (the animation
// control's log line, the blend-tree controllers), the script
// world object's "PrecacheAnimEvent" (called with an animation's properties
// table), the sound engine's write bracket around properties scripts, and the
// entity of a world agent (animation events of custom animations). The
// application shell implements it and installs itself (GAnimationHost) when
// it starts; without a host the neutral answers hold: game time and step
// 0, nothing precached, an empty bracket, no agent entity.
//
// Thread-safety: installed on the main thread before the world ticks; called
// on the main thread (node updates and script calls).

#include "core/base/InstalledService.h"

class CScriptObject;

class IAnimationHost
{
public:
    // Seconds of game time (the sum of the game steps).
    virtual float GetGameTime() const { return 0.0f; }
    // Seconds the game clock moved this frame (0 while paused).
    virtual float GetGameTimeStep() const { return 0.0f; }
    // The script world object's "PrecacheAnimEvent" with the properties.
    virtual void PrecacheAnimEvent(const CScriptObject&) {}
    // The sound engine's write bracket.
    virtual void MarkSoundForWrite() {}
    virtual void UnmarkSoundForWrite() {}
    // The entity id of the world's agent of that id; false when there is no
    // such agent or it has no entity.
    virtual bool GetAgentEntityId(int, unsigned&) const { return false; }

protected:
    ~IAnimationHost() = default;
};

// The installed host, else the neutral one.
extern constinit TInstalledService<IAnimationHost> GAnimationHost;
inline IAnimationHost& AnimationHost() { return GAnimationHost.Get(); }
