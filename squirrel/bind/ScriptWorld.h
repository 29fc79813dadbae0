#pragma once
// IScriptWorld: what the script API asks of the layers above its library
// (the world, the input client, the console): the world's map (its geometry
// and map states), the world's agents found by id and creatures' senses,
// the agent the input client controls and a console command line run as if
// typed.
// The application shell installs the world's side (GScriptWorld) when it
// starts, before the VM opens; without it the requests do nothing and answer
// their failure value.
//
// Thread-safety: installed and called on the thread that runs the VM.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

class CCreatureMoveBehavior;
class CMoveAgent;
class CScriptObject;

class IScriptWorld
{
public:
    // --- The world's map ---
    // A plain map by name; the world's result.
    virtual int LoadMap(const char*) { return 0; }
    // A map described by script data: sections, states, initial state name,
    // sector graph name, foliage name.
    virtual void LoadMapDelayed(const CScriptObject&, const CScriptObject&, const char*, const char*, const char*) {}
    virtual void UnloadMap() {}
    virtual void LoadProperMapStateLayers() {}
    // The world's answer to a map-state change request (state, cache flag, mode).
    virtual int ChangeMapStateRequest(const char*, bool, int) { return 0; }
    virtual String GetCurrentMapStateName() const { return String(); }

    // --- Agents ---
    virtual CMoveAgent* GetAgent(int) const { return nullptr; }
    // Places the agent of that id anew (position, then orientation); false
    // when there is none.
    virtual bool SetAgentPositionAndOrientation(int, const Vec3&, const Quaternion&) { return false; }
    // The input client takes the agent (null lets go).
    virtual void ControlCharacter(CMoveAgent*) {}
    // A creature's visibility and hearing ranges (its flags follow).
    virtual void SetCreatureVisibilityRange(CCreatureMoveBehavior&, float, float) {}

    // --- The application object's switches that reach the input client ---
    // Bullet time: the factor, the time multiplier it makes and the mouse
    // multiplier its inverse.
    virtual void SetBulletTime(float) {}
    virtual void SetMouseMultiplier(float) {}
    // The start-up progress of the scripts, 0 to 1.
    virtual void SetInitSquirrelProgress(float) {}

protected:
    ~IScriptWorld() = default;
};

// The installed world side, else one where every request does nothing.
extern constinit TInstalledService<IScriptWorld> GScriptWorld;
inline IScriptWorld& ScriptWorld() { return GScriptWorld.Get(); }
