// The world's do-nothing agents manager, answered until the real one
// installs itself.
#include "engine/world/WorldManagers.h"

#include "engine/movement/AgentsDeferredDestroys.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/EntitiesMap.h"

namespace
{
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

CNoAgentsManager GNoAgentsManager;
} // namespace

constinit TInstalledService<IWorldAgentsManager> GWorldAgentsManager{GNoAgentsManager};
