/*
 * Connects the world, the script bindings and the animation code to the shell's global objects.
 * The three host classes mostly forward calls, and each has a single instance in a function-local
 * static. The script world also keeps state: it owns the agents that scripts create until
 * DeleteAgent or DeleteScriptAgents takes them away. Calls that go through GWorld test it first
 * and answer 0, false, null or an empty text when there is no world.
 */
#include "engine/shell/ShellWorldHost.h"

#include "engine/animation/AnimationHost.h"
#include "engine/input/Client.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
class CShellWorldHost : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameDelta = GSystem.GetGameDelta();
        // The world's real clocks are the system object's engine clocks.
        clocks.m_realDelta = GSystem.GetEngineDelta();
        clocks.m_gameTime = GSystem.GetGameTime();
        clocks.m_realTime = GSystem.GetEngineTime();
        return clocks;
    }
    void Unpause(uint32_t reasons) override { GSystem.Unpause(reasons); }
    void Pause(uint32_t reasons) override { GSystem.Pause(reasons); }
    void SetFullPause() override { GSystem.SetFullPause(true); }
    void ClearFullPause() override { GSystem.ClearFullPause(); }
    void Recorder_OnChangeMapState(const String& state) override { GSystem.Recorder_OnChangeMapState(state); }
};

class CShellScriptWorld : public IScriptWorld
{
public:
    void SetBulletTime(float factor) override { GSystem.SetBulletTime(factor); }
    void SetMouseMultiplier(float multiplier) override { GSystem.SetMouseMultiplier(multiplier); }
    void SetInitSquirrelProgress(float progress) override { GSystem.SetInitSquirrelProgress(progress); }

    int LoadMap(const char* name) override
    {
        if (!GWorld)
            return 0;
        GWorld->LoadMap(String(name));
        // Tells only that a world was there to take the request, not how the loading went.
        return 1;
    }
    void LoadMapDelayed(const CScriptObject& sections, const CScriptObject& states, const char* initial,
                        const char* sectors, const char* foliage) override
    {
        if (GWorld)
            GWorld->LoadMapDelayed(sections, states, initial, sectors, foliage);
    }
    void UnloadMap() override
    {
        if (GWorld)
            GWorld->UnloadMap();
    }
    void LoadProperMapStateLayers() override
    {
        if (GWorld)
            GWorld->LoadProperMapStateLayers();
    }
    int ChangeMapStateRequest(const char* state, bool cache, int mode) override
    {
        return GWorld ? GWorld->ChangeMapStateRequest(String(state), cache, mode) : 0;
    }
    String GetCurrentMapStateName() const override { return GWorld ? GWorld->m_currentMapState : String(); }

    CMoveAgent* CreateAgent(int id, unsigned type) override
    {
        // The list owns the agent, and the caller's plain pointer is valid until the agent is
        // deleted here. Growth of the vector moves only the unique_ptr, so the pointer holds. The
        // agent is not in the world until AttachAgent, and the id is not checked for duplicates.
        m_agents.push_back(std::make_unique<CMoveAgent>(id, type));
        return m_agents.back().get();
    }
    void DeleteAgent(CMoveAgent* agent) override
    {
        // Compares addresses only, so a null or unlisted pointer is never dereferenced and leaves
        // at the check below.
        const auto found =
            std::find_if(m_agents.begin(), m_agents.end(),
                         [agent](const std::unique_ptr<CMoveAgent>& owned) { return owned.get() == agent; });
        if (found == m_agents.end())
            return;
        // Done at once even when the delete is put off, so the client and the world let go of the
        // agent before this call returns.
        Release(*agent);
        // While the world's agent passes or a move's events run, the agent
        // may be the one being ticked or moved: it goes when they end.
        CMoveAgent* owned = found->release();
        // The entry is already empty after release(), so this removes the slot without deleting
        // the agent.
        m_agents.erase(found);
        // A false answer means the job was not taken, so the delete happens here; exactly one of
        // the two deletes runs.
        if (!GAgentsManager.m_deferredDestroys.Defer([owned] { delete owned; }))
            delete owned;
    }
    void AttachAgent(CMoveAgent* agent, const Vec3& position) override
    {
        if (!GWorld)
            return;
        // An agent that is already attached is only moved, so scripts may call this repeatedly.
        if (!agent->IsAttached())
            agent->Attach(GWorld);
        agent->SetPosition(position);
    }
    CMoveAgent* GetAgent(int id) const override { return GWorld ? GWorld->GetAgent(id) : nullptr; }
    void SetCreatureVisibilityRange(CCreatureMoveBehavior& behavior, float visibility, float hearing) override
    {
        behavior.SetVisibilityRange(visibility, hearing);
    }
    bool SetAgentPositionAndOrientation(int id, const Vec3& position, const Quaternion& orientation) override
    {
        // The lookup goes through the world and not through m_agents, so with no world the result
        // is false even for an agent that scripts hold.
        CMoveAgent* agent = GetAgent(id);
        if (!agent)
            return false;
        agent->SetPosition(position);
        agent->SetOrientation(orientation);
        return true;
    }
    void ControlCharacter(CMoveAgent* agent) override { GClient.ControlCharacter(agent); }

    void DeleteAgents()
    {
        // All agents are released before the first is destroyed, so no detach runs while the world
        // still lists a deleted one. Unlike DeleteAgent this does not defer, so it must not be
        // called from within an agent pass.
        for (const std::unique_ptr<CMoveAgent>& agent : m_agents)
            Release(*agent);
        m_agents.clear();
    }

private:
    // Out of the client's hands and the world's lists.
    static void Release(CMoveAgent& agent)
    {
        // Both id and address must match: if a different agent with the same id is in control, it
        // stays in control.
        if (GClient.m_agentId == agent.GetId() && GClient.GetCharacter() == &agent)
            GClient.ControlCharacter(nullptr);
        // Without a world, or for an agent never attached, there is nothing to detach from.
        if (GWorld && agent.IsAttached())
            agent.Detach(GWorld);
    }

    std::vector<std::unique_ptr<CMoveAgent>> m_agents; // made by scripts
};

class CShellAnimationHost final : public IAnimationHost
{
public:
    float GetGameTime() const override { return GSystem.GetGameTime(); }
    float GetGameTimeStep() const override { return GSystem.GetGameDelta(); }
    void PrecacheAnimEvent(const CScriptObject& properties) override
    {
        if (!GSquirrel.m_world.IsNull())
            CScriptCallObject(GSquirrel.m_world).CallMethod("PrecacheAnimEvent").Argument(properties);
    }
    void MarkSoundForWrite() override { CSoundEngine::MarkForWrite(); }
    void UnmarkSoundForWrite() override { CSoundEngine::UnmarkForWrite(); }
    bool GetAgentEntityId(int agentId, unsigned& entityId) const override
    {
        const CMoveAgent* agent = GWorld ? GWorld->GetAgent(agentId) : nullptr;
        const CEntity* entity = agent ? agent->GetEntity() : nullptr;
        // A missing world, agent or entity all end here, with entityId left unchanged.
        if (!entity)
            return false;
        entityId = entity->GetId();
        return true;
    }
};

// Returns the concrete class so that DeleteScriptAgents can reach DeleteAgents; ShellScriptWorld
// hands out the same object as the interface.
CShellScriptWorld& TheShellScriptWorld()
{
    static CShellScriptWorld world;
    return world;
}
} // namespace

IWorldHost& ShellWorldHost()
{
    static CShellWorldHost host;
    return host;
}

IScriptWorld& ShellScriptWorld() { return TheShellScriptWorld(); }

IAnimationHost& ShellAnimationHost()
{
    static CShellAnimationHost host;
    return host;
}

// The static would otherwise drop its agents at program exit without Release, so this has to run
// while the world and the client still exist.
void DeleteScriptAgents() { TheShellScriptWorld().DeleteAgents(); }
