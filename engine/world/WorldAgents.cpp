// The world's neutral view of agents, answered until the movement library
// installs its own, and the agents' script events.
#include "engine/world/WorldAgents.h"

#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

namespace
{
// Holds no state and never reads the agent it is handed. Zones, entity and sound layers come back
// null here, so code that can run before the install must test those pointers.
class CNoWorldAgents final : public IWorldAgents
{
public:
    int GetId(const CMoveAgent&) const override { return -1; }
    bool IsUpdateable(const CMoveAgent&) const override { return false; }
    void PrePhysicsTick(CMoveAgent&) override {}
    void PostPhysicsTick(CMoveAgent&) override {}
    void Pin(CMoveAgent&, bool, unsigned short) override {}
    void SetFrameTimeStep(float) override {}
    CTriggerable* ZonesOf(const CMoveAgent&) override { return nullptr; }
    unsigned GetCollisionFlags(const CMoveAgent&) const override { return 0; }
    Vec3 GetPosition(const CMoveAgent&) const override { return Vec3(0.0f, 0.0f, 0.0f); }
    float GetCollisionVerticalOffset(const CMoveAgent&) const override { return 0.0f; }
    void SetPosition(CMoveAgent&, const Vec3&) override {}
    void SetOrientation(CMoveAgent&, const Quaternion&) override {}
    CEntity* GetEntity(const CMoveAgent&) const override { return nullptr; }
    CSoundAnimationEventLayers* GetSoundLayers(CMoveAgent&) override { return nullptr; }
    float GetSoundOcclusion(const CMoveAgent&) const override { return 0.0f; }
    void SetSoundOcclusionAgent(const CMoveAgent&, CSoundInstance*) override {}
};

constinit CNoWorldAgents GNoWorldAgents;
} // namespace

// Both objects are constant-initialised, so WorldAgents() already has an answer while other files'
// static constructors run.
constinit TInstalledService<IWorldAgents> GWorldAgents{GNoWorldAgents};

CScriptCall AgentScriptEvent(int agentId, unsigned event)
{
    CScriptCallObject root(GetScriptHostRootTable());
    // The cast turns an id of -1 into 4294967295 before it is passed on.
    return root.CallMethod(GSQStr_AgentEvent).Argument(static_cast<unsigned>(agentId)).Argument(event);
}

// The VM is tested first, so the root table is asked for only when one exists. AgentScriptEvent
// makes no such check itself.
bool CanSendAgentScriptEvents() { return SquirrelVM::_VM && !GetScriptHostRootTable().IsNull(); }

CScriptObject AgentScriptObject(int id)
{
    // Without a world object there is nothing to call, so the result is a null object. Otherwise
    // ReturnValue needs the result at once, unlike the pending call AgentScriptEvent hands back.
    if (GSquirrel.m_world.IsNull())
        return CScriptObject();
    CScriptCallObject world(GSquirrel.m_world);
    return world.CallMethod(GSQStr_GetById).Argument(id).ReturnValue();
}
