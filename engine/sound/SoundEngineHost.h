#pragma once
// What the sound engine needs of the layers above it, installed by them:
// the script root object's music type (the statistics switch's debug hook),
// the font renderer the bank memory report prints with, and the world: the
// clocks, the entities instances follow and own, and the body that carries
// an entity. Until installed, the defaults do nothing (no entity exists,
// both clocks stand at 0).

#include "core/base/InstalledService.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

class ISoundEngineScripts
{
public:
    virtual ~ISoundEngineScripts() = default;
    // The script root object's method SetMusicType(type).
    virtual void SetMusicType(int) {}
};

extern constinit TInstalledService<ISoundEngineScripts> GSoundEngineScripts;

class ISoundEngineScreen
{
public:
    virtual ~ISoundEngineScreen() = default;
    // One line of the bank memory report, in the generic font at pixel
    // position (snapped), over the HUD.
    virtual void PrintReportLine(const Vec2&, unsigned /*colour*/, const char* /*text*/) {}
};

extern constinit TInstalledService<ISoundEngineScreen> GSoundEngineScreen;

// Threads: called under the engine's write bracket, from the main thread
// and from the tick's job.
class ISoundEngineWorld
{
public:
    virtual ~ISoundEngineWorld() = default;
    // Seconds of game time (standing still while paused), and the last real
    // frame's duration.
    virtual float GetGameTime() const { return 0.0f; }
    virtual float GetFrameTime() const { return 0.0f; }
    // Whether the entity of id exists; with its world position.
    virtual bool GetEntityPosition(unsigned int, Vec3&) { return false; }
    // The world transform of the entity of id while it is attached to the
    // world; false otherwise.
    virtual bool GetAttachedEntityTransform(unsigned int, Vec3&, Quaternion&) { return false; }
    // Unparents, detaches and destroys the entity of id, when it exists.
    virtual void DestroyEntity(unsigned int) {}
    // Marks the entity of id as a sound's (left out of the leftover report).
    virtual void MarkSoundEntity(unsigned int) {}
    // The velocity of the dynamic body of the static mesh that is the
    // transform parent of the entity of id; false when there is none.
    virtual bool GetParentBodyVelocity(unsigned int, Vec3&) { return false; }
    // The current sound occlusion of the agent of id; false when no such
    // agent exists.
    virtual bool GetAgentSoundOcclusion(int, float&) { return false; }
};

extern constinit TInstalledService<ISoundEngineWorld> GSoundEngineWorld;
