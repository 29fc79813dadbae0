#pragma once
// What the flyer tests and benches share: a world host whose game time the
// caller sets, and flyer zones made through the agents manager as scripts
// make them (boxes over rectangles, grouped, posted), ended with the zone
// graph.

#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerZone.h"
#include "engine/world/WorldHost.h"

#include <vector>

class CFlyerClockHost final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameTime = m_gameTime;
        clocks.m_gameDelta = m_gameDelta;
        return clocks;
    }
    void Unpause(uint32_t) override {}
    float m_gameTime = 1.0f;
    float m_gameDelta = 0.1f;
};

// A flyer zone over [x0, x1] × [y0, y1], from z0 up by height, in group;
// posted (into the graph) unless asked not to. Its id is added to ids.
inline CFlyerZone& MakeFlyerZone(std::vector<unsigned>& ids, float x0, float y0, float x1, float y1, const char* group,
                                 bool post, float z0, float height)
{
    CAreaTrigger* trigger = GAgentsManager.CreateNewTriggerZone(static_cast<int>(ETriggerType::FLYER), -1);
    ids.push_back(trigger->GetId());
    for (const Vec3& corner : {Vec3(x0, y0, z0), Vec3(x1, y0, z0), Vec3(x1, y1, z0), Vec3(x0, y1, z0)})
        trigger->AddPoint(corner);
    trigger->SetHeight(height);
    trigger->SetTriggerGroupId(group);
    if (post)
        trigger->PostConstruction();
    return *static_cast<CFlyerZone*>(trigger);
}

// The zones of ids destroyed, and the zone graph ended.
inline void DestroyFlyerZones(const std::vector<unsigned>& ids)
{
    for (unsigned id : ids)
        GAgentsManager.DestroyTriggerZone(id);
    GFlyerZonesManager.EndLevel();
}
