/*
 * Adapts three engine interfaces to the application's globals: the world's host calls go to
 * GSystem, the script API's to GSystem, GWorld or GClient, and animation's to GSystem, GSquirrel,
 * GWorld and CSoundEngine. The adapters hold no data, so each call works on what the globals hold
 * at that moment. Calls that go through GWorld need it set, which holds from CSystem::CoInit until
 * CSystem::Shutdown. The accessors at the end return references to function-local statics, built
 * on first use; callers must not delete them.
 */
#include "engine/shell/run/ShellWorldHost.h"

#include "engine/animation/AnimationHost.h"
#include "engine/input/Client.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

namespace
{
class CShellWorldHost : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameDelta = GSystem.GetGameDelta();
        // The host's "real" pair comes from the system's engine clock, the "game" pair from its
        // game clock.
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
    float GetTimeMultiplier() const override { return GSystem.GetTimeMultiplier(); }
};

class CShellScriptWorld : public IScriptWorld
{
public:
    void SetBulletTime(float factor) override { GSystem.SetBulletTime(factor); }
    void SetMouseMultiplier(float multiplier) override { GSystem.SetMouseMultiplier(multiplier); }
    void SetInitSquirrelProgress(float progress) override { GSystem.SetInitSquirrelProgress(progress); }

    int LoadMap(const char* name) override
    {
        GWorld->LoadMap(String(name));
        // Scripts get 1 whatever LoadMap did, so the result says nothing about success.
        return 1;
    }
    void LoadMapDelayed(const CScriptObject& sections, const CScriptObject& states, const char* initial,
                        const char* sectors, const char* foliage) override
    {
        GWorld->LoadMapDelayed(sections, states, initial, sectors, foliage);
    }
    void UnloadMap() override { GWorld->UnloadMap(); }
    void LoadProperMapStateLayers() override { GWorld->LoadProperMapStateLayers(); }
    int ChangeMapStateRequest(const char* state, bool cache, int mode) override
    {
        return GWorld->ChangeMapStateRequest(String(state), cache, mode);
    }
    String GetCurrentMapStateName() const override { return GWorld->m_currentMapState; }

    CMoveAgent* GetAgent(int id) const override { return GWorld->GetAgent(id); }
    void SetCreatureVisibilityRange(CCreatureMoveBehavior& behavior, float visibility, float hearing) override
    {
        behavior.SetVisibilityRange(visibility, hearing);
    }
    bool SetAgentPositionAndOrientation(int id, const Vec3& position, const Quaternion& orientation) override
    {
        CMoveAgent* agent = GetAgent(id);
        // An unknown id moves nothing and reports false, so a caller can tell a missing agent from
        // a completed move.
        if (!agent)
            return false;
        agent->SetPosition(position);
        agent->SetOrientation(orientation);
        return true;
    }
    void ControlCharacter(CMoveAgent* agent) override { GClient.ControlCharacter(agent); }
};

class CShellAnimationHost final : public IAnimationHost
{
public:
    float GetGameTime() const override { return GSystem.GetGameTime(); }
    float GetGameTimeStep() const override { return GSystem.GetGameDelta(); }
    void PrecacheAnimEvent(const CScriptObject& properties) override
    {
        // While GSquirrel holds no script world the properties are dropped without an error, and
        // the event is simply not precached.
        if (!GSquirrel.m_world.IsNull())
            CScriptCallObject(GSquirrel.m_world).CallMethod("PrecacheAnimEvent").Argument(properties);
    }
    // Opens a bracket that UnmarkSoundForWrite must close, the same pairing CSystem::Frame keeps
    // around its input step.
    void MarkSoundForWrite() override { CSoundEngine::MarkForWrite(); }
    void UnmarkSoundForWrite() override { CSoundEngine::UnmarkForWrite(); }
    bool GetAgentEntityId(int agentId, unsigned& entityId) const override
    {
        const CMoveAgent* agent = GWorld->GetAgent(agentId);
        const CEntity* entity = agent ? agent->GetEntity() : nullptr;
        // One test covers both failures, no agent under the id and an agent without an entity. In
        // either case entityId keeps the caller's value, so it may be read only after a true
        // result.
        if (!entity)
            return false;
        entityId = entity->GetId();
        return true;
    }
};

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
