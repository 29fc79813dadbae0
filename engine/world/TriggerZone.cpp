// Trigger zones: membership from the agents manager's X order, diffed as two
// ascending id lists, and the events that tell the scripts.
//
// The scratch lists live for the whole process and are reused by every
// update. A handler may update a zone again (or another one) while an update
// is delivering, so an update takes the scratch storage for itself while it
// runs and walks its own copy of the old members.
#include "engine/world/TriggerZone.h"

#include "core/base/DynArray.h"
#include "engine/world/AgentCollisionFlags.h"
#include "engine/world/AgentsDeferredDestroys.h"
#include "engine/world/Triggerable.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

#include <algorithm>
#include <utility>

namespace
{
TDynArray<int> GIncomingScratch;
TDynArray<int> GPreviousScratch;

// Holds a process-wide scratch list's storage while an update runs, and
// gives it back emptied (an inner update meanwhile made its own).
class CScratchLease
{
public:
    explicit CScratchLease(TDynArray<int>& shared)
        : m_shared(shared)
        , m_items(std::move(shared))
    {
        m_items.Clear();
    }
    ~CScratchLease()
    {
        m_items.Clear();
        if (m_items.Capacity() >= m_shared.Capacity())
            m_shared = std::move(m_items);
    }
    CScratchLease(const CScratchLease&) = delete;
    CScratchLease& operator=(const CScratchLease&) = delete;

    TDynArray<int>& operator*() { return m_items; }

private:
    TDynArray<int>& m_shared;
    TDynArray<int> m_items;
};

CMoveAgent* FindAgent(int id) { return GWorld->GetAgent(id); }

// The zone list of an agent that still exists, when it has one.
CTriggerable* ZoneListOf(const CMoveAgent* agent) { return agent ? WorldAgents().ZonesOf(*agent) : nullptr; }

bool Takes(unsigned zoneFlags, const CMoveAgent& agent)
{
    const unsigned flags = WorldAgents().GetCollisionFlags(agent);
    return (flags & COLLISION_IS_CREATURE) && (flags & zoneFlags);
}
} // namespace

CTriggerZone::CTriggerZone(unsigned id)
    : CAreaTrigger(id)
{
}

CTriggerZone::~CTriggerZone()
{
    for (int id : m_objectsInside)
        if (CTriggerable* zones = ZoneListOf(FindAgent(id)))
            zones->RemoveZone(m_id);
}

int CTriggerZone::GetObjectInside(unsigned index) const
{
    return index < m_objectsInside.Count() ? m_objectsInside[index] : -1;
}

bool CTriggerZone::IsFiled() const { return WorldAgentsManager().GetTriggerZone(m_id) == this; }

void CTriggerZone::ScriptEvent(ETriggerEvents event, int id)
{
    if (!SquirrelVM::_VM)
        return;
    CScriptCallObject events(GetScriptHostRootTable());
    events.SubElement(GSQStr_q_TriggerEvents)
        .CallMethod(GSQStr_Event)
        .Argument(m_id)
        .Argument(static_cast<int>(event))
        .Argument(static_cast<unsigned>(id));
}

void CTriggerZone::ScriptsSetFlags(unsigned flags)
{
    m_flags = flags;
    CScratchLease members(GPreviousScratch);
    for (int id : m_objectsInside)
        (*members).PushBack(id);
    CAgentsDeferredDestroys::CDeliveryScope delivery(WorldAgentsManager().DeferredDestroys());
    for (int id : *members)
    {
        const CMoveAgent* agent = FindAgent(id);
        if (!agent || (WorldAgents().GetCollisionFlags(*agent) & flags))
            continue;
        if (CTriggerable* zones = ZoneListOf(agent))
            zones->RemoveZone(m_id);
        RemoveObject(id);
        if (IsFiled())
            ScriptEvent(ETriggerEvents::LEFT, id);
    }
}

void CTriggerZone::UpdateObjectsInside()
{
    CScratchLease incoming(GIncomingScratch);
    unsigned count = 0;
    for (unsigned i = WorldAgentsManager().GetFirstIndex(m_bounds.min.x, count); i < count; ++i)
    {
        const CMoveAgent& agent = *WorldAgentsManager().GetListedAgent(i);
        const Vec3 p = WorldAgents().GetPosition(agent);
        if (p.x > m_bounds.max.x)
            break;
        const float top = p.z + WorldAgents().GetCollisionVerticalOffset(agent);
        if (!Takes(m_flags, agent) || p.y < m_bounds.min.y || p.y > m_bounds.max.y || top < m_bounds.min.z ||
            top > m_bounds.max.z || p.x < m_bounds.min.x || p.z < m_bounds.min.z || p.z > m_bounds.max.z ||
            !InsideInternalCheck(Vec2(p.x, p.y)))
            continue;
        (*incoming).PushBack(WorldAgents().GetId(agent));
    }
    std::sort((*incoming).begin(), (*incoming).end());

    CScratchLease previous(GPreviousScratch);
    for (int id : m_objectsInside)
        (*previous).PushBack(id);
    const TDynArray<int>& in = *incoming;
    const TDynArray<int>& old = *previous;
    {
        CAgentsDeferredDestroys::CDeliveryScope delivery(WorldAgentsManager().DeferredDestroys());
        uint32_t i = 0, j = 0;
        while (i < old.Count() || j < in.Count())
        {
            if (j == in.Count() || (i < old.Count() && old[i] < in[j]))
            {
                const int id = old[i++];
                if (CTriggerable* zones = ZoneListOf(FindAgent(id)))
                    zones->RemoveZone(m_id);
                if (IsFiled())
                    ScriptEvent(ETriggerEvents::LEFT, id);
            }
            else if (i == old.Count() || in[j] < old[i])
            {
                const int id = in[j++];
                if (IsFiled())
                    ScriptEvent(ETriggerEvents::ENTERED, id);
                if (CTriggerable* zones = ZoneListOf(FindAgent(id)))
                    zones->InsertZone(m_id);
            }
            else
            {
                ++i;
                ++j;
            }
        }
        // Before the delivery ends: a zone destroyed meanwhile is deleted
        // then, and drops its id from the members it ends with.
        m_objectsInside.Clear();
        for (int id : in)
            m_objectsInside.Insert(id);
    }
}
