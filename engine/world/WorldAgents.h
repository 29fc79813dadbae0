#pragma once
// IWorldAgents: what the world, its triggers, animated paths, animation
// events and sounds ask of the move agents it keeps. The agents are the
// movement library's (engine/movement, above the world), so the world holds
// them as CMoveAgent pointers it never looks into and asks through this
// interface; the movement library installs its answers as soon as an agent
// is made (an agent attached to the world always has them). Until then
// every answer is neutral: id -1, not updateable, no zones, the origin,
// nothing done.
//
// AgentScriptEvent and its neighbours send the agents' script events (the
// root table's AgentEvent) and find an agent's script object; they need no
// agent, so the world defines them itself (CMoveAgent's statics of the same
// names forward here).
//
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptCall.h"

class CEntity;
class CMoveAgent;
class CSoundAnimationEventLayers;
class CSoundInstance;
class CTriggerable;

class IWorldAgents
{
public:
    virtual int GetId(const CMoveAgent& agent) const = 0;
    virtual bool IsUpdateable(const CMoveAgent& agent) const = 0;
    // The passes around the physics step, and the warm-up's pin (reason is
    // the behaviour's pin reason bit).
    virtual void PrePhysicsTick(CMoveAgent& agent) = 0;
    virtual void PostPhysicsTick(CMoveAgent& agent) = 0;
    virtual void Pin(CMoveAgent& agent, bool pin, unsigned short reason) = 0;
    // The frame's time step the agents' vertical-offset filter uses.
    virtual void SetFrameTimeStep(float step) = 0;
    // The zone list of a creature's behaviour, null for any other agent.
    virtual CTriggerable* ZonesOf(const CMoveAgent& agent) = 0;
    virtual unsigned GetCollisionFlags(const CMoveAgent& agent) const = 0;
    virtual Vec3 GetPosition(const CMoveAgent& agent) const = 0;
    virtual float GetCollisionVerticalOffset(const CMoveAgent& agent) const = 0;
    virtual void SetPosition(CMoveAgent& agent, const Vec3& position) = 0;
    virtual void SetOrientation(CMoveAgent& agent, const Quaternion& orientation) = 0;
    virtual CEntity* GetEntity(const CMoveAgent& agent) const = 0;
    // The agent's sound layers, made on first use.
    virtual CSoundAnimationEventLayers* GetSoundLayers(CMoveAgent& agent) = 0;
    virtual float GetSoundOcclusion(const CMoveAgent& agent) const = 0;
    // With an occlusion factor above 0 the instance follows the agent's.
    virtual void SetSoundOcclusionAgent(const CMoveAgent& agent, CSoundInstance* instance) = 0;

protected:
    ~IWorldAgents() = default;
};

extern constinit TInstalledService<IWorldAgents> GWorldAgents;
inline IWorldAgents& WorldAgents() { return GWorldAgents.Get(); }

// A pending call of the root table's AgentEvent(agentId, event); further
// arguments may be appended; it runs when the call object ends.
CScriptCall AgentScriptEvent(int agentId, unsigned event);
// Whether there is a script VM with a root table to send them to.
bool CanSendAgentScriptEvents();
// The script world object's GetById(id); null while no world object is
// registered.
CScriptObject AgentScriptObject(int id);
