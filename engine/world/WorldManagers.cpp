// The world's do-nothing agents and menu managers, answered until the real
// ones install themselves.
#include "engine/world/WorldManagers.h"

#include "engine/world/AgentsDeferredDestroys.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/EntitiesMap.h"

namespace
{
// Holds a real map and queue because EntitiesMap and DeferredDestroys return references, which
// cannot be null as the other answers are.
class CNoAgentsManager final : public IWorldAgentsManager
{
public:
    void PrePhysicsTick() override {}
    void PostPhysicsTick() override {}
    CEntitiesMap& EntitiesMap() override { return m_entitiesMap; }
    CAgentsDeferredDestroys& DeferredDestroys() override { return m_deferredDestroys; }
    void OnPhysicsSystemPartDissolved(int) override {}
    unsigned GetFirstIndex(float, unsigned& count) const override
    {
        // Index 0 with a count of 0 says that no agent reaches x, so a walk from the index up to
        // count takes no step.
        count = 0;
        return 0;
    }
    CMoveAgent* GetListedAgent(unsigned) const override { return nullptr; }
    CAreaTrigger* CreateNewTriggerZone(int, int) override { return nullptr; }
    void DestroyTriggerZone(unsigned) override {}
    CTriggerZone* GetTriggerZone(unsigned) const override { return nullptr; }
    CAreaTrigger* GetAreaTrigger(unsigned) const override { return nullptr; }
    unsigned GetAreaTriggerByScriptId(int) const override { return CAreaTrigger::INVALID_ID; }

private:
    CEntitiesMap m_entitiesMap;
    CAgentsDeferredDestroys m_deferredDestroys;
};

class CNoMenuManager final : public IWorldMenuManager
{
public:
    int GetLoadingState() override { return 0; }
    // The request is dropped: with GetLoadingState at 0, CWorld::ChangeMapStateRequest gets this
    // far and returns 2, but the new state stays pending.
    void RequestMapStateChange(bool, int) override {}
    void SendEvents() override {}
    int DrawLevel() const override { return 0; }
    int Video() const override { return 0; }
};

CNoAgentsManager GNoAgentsManager;
constinit CNoMenuManager GNoMenuManager;
} // namespace

// constinit works here because the service needs only the manager's address, which is fixed before
// any constructor runs.
constinit TInstalledService<IWorldAgentsManager> GWorldAgentsManager{GNoAgentsManager};
constinit TInstalledService<IWorldMenuManager> GWorldMenuManager{GNoMenuManager};
