// The agents manager: its ticks around the physics step, the physics system
// controllers and physics triggers it keeps, the agents sorted by X with
// their tests and trigger zones, and the registered creatures.
#include "engine/movement/AgentsManager.h"
#include "engine/movement/VisibilityAgent.h"

#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/math/Geometry2D.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the world calls of the manager.
class CWorldAgentsManager final : public IWorldAgentsManager
{
public:
    void PrePhysicsTick() override { GAgentsManager.PrePhysicsTick(); }
    void PostPhysicsTick() override { GAgentsManager.PostPhysicsTick(); }
    CEntitiesMap& EntitiesMap() override { return GAgentsManager.m_entitiesMap; }
    CAgentsDeferredDestroys& DeferredDestroys() override { return GAgentsManager.m_deferredDestroys; }
    void OnPhysicsSystemPartDissolved(int agentId) override { GAgentsManager.OnPhysicsSystemPartDissolved(agentId); }
    unsigned GetFirstIndex(float x, unsigned& count) const override { return GAgentsManager.GetFirstIndex(x, count); }
    CMoveAgent* GetListedAgent(unsigned index) const override { return GAgentsManager.GetListedAgent(index); }
    CAreaTrigger* CreateNewTriggerZone(int type, int scriptId) override
    {
        return GAgentsManager.CreateNewTriggerZone(type, scriptId);
    }
    void DestroyTriggerZone(unsigned id) override { GAgentsManager.DestroyTriggerZone(id); }
    CTriggerZone* GetTriggerZone(unsigned id) const override { return GAgentsManager.GetTriggerZone(id); }
    CAreaTrigger* GetAreaTrigger(unsigned id) const override { return GAgentsManager.GetAreaTrigger(id); }
    unsigned GetAreaTriggerByScriptId(int scriptId) const override
    {
        return GAgentsManager.GetAreaTriggerByScriptId(scriptId);
    }
};
// Constant-initialised, so this view is ready before any global constructor runs, including the
// one of GAgentsManager that installs it.
constinit CWorldAgentsManager GWorldView;

// The listed X of an agent for ordering: one that is not a number orders
// after every number, so the list stays sorted.
float OrderX(const CMoveAgent* agent)
{
    // A NaN compares false with everything, which would break the strict ordering that the binary
    // searches in the agent list rely on. Filed as infinity, such an agent goes to the end, and
    // address breaks the tie with others there.
    const float x = agent->m_listedPosition.x;
    return std::isnan(x) ? INFINITY : x;
}

// Calls qm_User.method(id) of the script world object, when there is one.
void NotifyUser(const CScriptString& method, int agentId)
{
    // Quietly does nothing while there is no script world or it has no qm_User, so creatures can
    // be registered before the scripts are up.
    if (GSquirrel.m_world.IsNull() || !GSquirrel.m_world.Exist(GSQStr_qm_User))
        return;
    const CScriptObject user = GSquirrel.m_world.GetSubElement(GSQStr_qm_User);
    if (user.IsNull())
        return;
    CScriptCallObject(user).CallMethod(method).Argument(agentId);
}
} // namespace

// The flyer zones' graph comes first: the zones the agents manager frees
// at exit leave it.
__attribute__((init_priority(135))) CFlyerZonesManager GFlyerZonesManager;
// With the globals of priority 135 (see game/Globals.cpp): after the
// navigation library's manager, whose creature tests it registers for.
__attribute__((init_priority(135))) CAgentsManager GAgentsManager;

CAgentsManager::CAgentsManager() { GWorldAgentsManager.Install(GWorldView); }

CAgentsManager::~CAgentsManager()
{
    // Taken out first, so the world no longer reaches the manager through this view while its
    // zones are being freed.
    GWorldAgentsManager.Uninstall(GWorldView);
    // The zones scripts made and never destroyed are the manager's to free.
    for (TZoneList* list : {&m_zones, &m_passiveZones})
    {
        // Only the pointed-to zones die inside the loop. The entries keep their stale pointers
        // until Clear, so nothing in between may look a zone up.
        for (const TZonePair& entry : *list)
            delete entry.second;
        list->Clear();
    }
}

void CAgentsManager::PrePhysicsTick()
{
    UpdatePhysicsTriggers();
    UpdatePhysicsSystemAnimations();
}

void CAgentsManager::PostPhysicsTick()
{
    UpdatePhysicsSystems();
    // Entities map: its poll, after the physics system controllers.
    m_entitiesMap.Update();
}

// --- Physics system controllers ---

void CAgentsManager::RegisterPhysicsSystem(int agentId, CPhysicsSystemController* controller)
{
    m_physicsSystems.Insert(TPhysicsSystemPair{agentId, controller});
}

CPhysicsSystemController* CAgentsManager::GetPhysicsSystem(int agentId)
{
    // The probe pair carries a null controller because the search goes by agent id alone.
    const TPhysicsSystemPair* found = m_physicsSystems.Find(TPhysicsSystemPair{agentId, nullptr});
    return found == m_physicsSystems.end() ? nullptr : found->second;
}

bool CAgentsManager::PinAgent(int agentId, bool pin)
{
    CPhysicsSystemController* controller = GetPhysicsSystem(agentId);
    return controller && m_physicsSystemControllers.Get().Pin(*controller, pin);
}

void CAgentsManager::OnPhysicsSystemPartDissolved(int agentId)
{
    if (CPhysicsSystemController* controller = GetPhysicsSystem(agentId))
        m_physicsSystemControllers.Get().OnPartDissolved(*controller);
}

void CAgentsManager::UpdatePhysicsSystems()
{
    for (uint32_t i = 0; i < m_physicsSystems.Count(); ++i)
        m_physicsSystemControllers.Get().Update(*m_physicsSystems[i].second);
}

void CAgentsManager::UpdatePhysicsSystemAnimations()
{
    for (uint32_t i = 0; i < m_physicsSystems.Count(); ++i)
        m_physicsSystemControllers.Get().UpdateAnimation(*m_physicsSystems[i].second);
}

// --- Physics triggers ---

int CAgentsManager::CreateNewPhysicsTrigger(int agentId, const Vec3& position, const Quaternion& rotation,
                                            const Vec3& size)
{
    // Incremented before use, so the first id is 1 and 0 is never handed out by a fresh counter.
    const int id = ++m_physicsTriggerCounter;
    // Ids only grow: the new one goes last and the array stays sorted.
    m_physicsTriggers.push_back(std::make_unique<CPhysicsTrigger>(id, agentId, position, rotation, size));
    return id;
}

void CAgentsManager::DestroyPhysicsTrigger(int id)
{
    // lower_bound gives the first id not below the one asked for, so the id must still be
    // compared. With ids 2, 5, 9 and a request for 6 it lands on 9, which is not a match and is
    // logged.
    const auto found = std::lower_bound(m_physicsTriggers.begin(), m_physicsTriggers.end(), id,
                                        [](const auto& trigger, int key) { return trigger->GetId() < key; });
    if (found == m_physicsTriggers.end() || (*found)->GetId() != id)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Physics trigger %d not found", id);
        return;
    }
    // During a delivery the trigger may be the one whose handler is running, so it stays in the
    // array and only its queued events are dropped. The deferred call searches again by id,
    // because the iterator may be stale by then: handlers can add triggers and make the vector
    // reallocate.
    if (m_deferredDestroys.Defer([this, id] { DestroyPhysicsTrigger(id); }))
    {
        (*found)->DropQueuedEvents();
        return;
    }
    // Erasing the unique_ptr frees the trigger, and the remaining ones keep their id order.
    m_physicsTriggers.erase(found);
}

void CAgentsManager::UpdatePhysicsTriggers()
{
    // While this scope lives, DestroyPhysicsTrigger defers instead of erasing, so indices do not
    // shift and a trigger is not freed inside its own Update. Triggers appended by a handler may
    // move the array but not the trigger objects, which live on the heap.
    CAgentsDeferredDestroys::CDeliveryScope delivery(m_deferredDestroys);
    for (size_t i = 0; i < m_physicsTriggers.size(); ++i)
        m_physicsTriggers[i]->Update();
}

bool CAgentsManager::SAgentOrder::operator()(const CMoveAgent* a, const CMoveAgent* b) const
{
    const float ax = OrderX(a), bx = OrderX(b);
    // The address decides between agents with equal X, so no two different agents compare as
    // equal. Without it, Find and Erase could pick a neighbour standing at the same X.
    if (ax != bx)
        return ax < bx;
    return a < b;
}

CAreaTrigger* CAgentsManager::FindIn(const TZoneList& list, unsigned key)
{
    // The const is cast away only to call Find; the list is not changed here.
    TZoneList& zones = const_cast<TZoneList&>(list);
    const TZonePair* found = zones.Find(TZonePair{key, nullptr});
    return found == zones.end() ? nullptr : found->second;
}

// --- Agents sorted by X ---

void CAgentsManager::InsertAgent(CMoveAgent* agent)
{
    if (agent->m_listed)
        return;
    // The sort key must be set before Insert, since the comparator reads m_listedPosition and not
    // m_position. From here on the key may change only together with the agent's place in the
    // list, as AgentMoved does it.
    agent->m_listedPosition = agent->m_position;
    agent->m_listed = true;
    agent->m_collisionFlags |= COLLISION_IS_LISTED;
    m_agents.Insert(agent);
}

void CAgentsManager::RemoveAgent(CMoveAgent* agent)
{
    if (!agent->m_listed)
        return;
    // The search goes by the listed X, so m_listedPosition must still hold the value the agent was
    // filed under.
    m_agents.Erase(agent);
    agent->m_listed = false;
    agent->m_collisionFlags &= ~unsigned(COLLISION_IS_LISTED);
}

unsigned CAgentsManager::GetFirstIndex(float x, unsigned& count) const
{
    // Written in every case, so a caller can loop from the returned index up to count and visit
    // nothing when they are equal.
    count = m_agents.Count();
    return m_agents.LowerBound(x, [](const CMoveAgent* agent, float bound) { return OrderX(agent) < bound; });
}

template <class TVisit>
bool CAgentsManager::AllFree(const Box& window, int ignoreAgentId, TVisit blocks) const
{
    unsigned count = 0;
    // The call in the loop's initialiser fills count before the first comparison reads it.
    for (unsigned i = GetFirstIndex(window.min.x, count); i < count; ++i)
    {
        const CMoveAgent* agent = m_agents[i];
        const Vec3& p = agent->GetPosition();
        // The list runs by ascending X, so the scan can stop here instead of visiting the
        // remaining agents.
        if (p.x > window.max.x)
            break;
        if (agent->GetId() == ignoreAgentId || p.y < window.min.y || p.y > window.max.y || p.z < window.min.z ||
            p.z > window.max.z)
            continue;
        // The visitor returns true when the agent is in the way, so the first hit settles the
        // answer as not free.
        if (blocks(*agent))
            return false;
    }
    return true;
}

bool CAgentsManager::TestLocation(const Vec3& position, float radius, int ignoreAgentId) const
{
    // The window selects agents by their centre, so it must reach further than the tested radius.
    // The extra 5 covers agents with a radius of up to 5: a test radius of 1 looks at centres up
    // to 6 away on each axis.
    const float reach = radius + 5.0f;
    const Box window(Vec3(position.x - reach, position.y - reach, position.z - 2.0f),
                     Vec3(position.x + reach, position.y + reach, position.z + 2.0f));
    return AllFree(window, ignoreAgentId,
                   [&](const CMoveAgent& agent)
                   {
                       const float dx = agent.GetPosition().x - position.x, dy = agent.GetPosition().y - position.y;
                       const float r = agent.GetRadius() + radius;
                       // Compares squares to avoid a root, and mere contact counts as blocked.
                       // With both radii 1, r * r is 4: an agent 2 away gives 4 and blocks, one
                       // 2.5 away gives 6.25 and does not.
                       return r * r >= dx * dx + dy * dy;
                   });
}

bool CAgentsManager::TestLine(const Vec3& from, const Vec3& to, float radius, int ignoreAgentId) const
{
    // The window encloses the whole segment, so a diagonal one also collects agents far from the
    // line; the circle test below sorts those out. Height is judged by the window alone: a segment
    // from z 0 to z 10 considers agents from z -2 to z 12 along its entire length.
    const float reach = radius + 5.0f;
    const Box window(
        Vec3(std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach, std::min(from.z, to.z) - 2.0f),
        Vec3(std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach, std::max(from.z, to.z) + 2.0f));
    const Vec2 a(from.x, from.y), b(to.x, to.y);
    return AllFree(window, ignoreAgentId,
                   [&](const CMoveAgent& agent)
                   {
                       return Math::IntersectCircleSegment2D(Vec2(agent.GetPosition().x, agent.GetPosition().y),
                                                             agent.GetRadius() + radius, a, b);
                   });
}

void CAgentsManager::Hack_RemoveCreaturePathMarkings()
{
    for (uint32_t i = 0; i < m_creatures.Count(); ++i)
    {
        // A creature may have no behavior, and the type check is what makes the downcast to the
        // NPC behavior valid.
        CMovementBehavior* behavior = m_creatures[i]->GetBehavior();
        if (behavior && CMovementBehavior::IsNPC(behavior->GetType()))
            static_cast<CNPCMoveBehavior*>(behavior)->GetSteeringAgent().GetPathData().ClearPathMarking();
    }
}

// --- Registered creatures ---

void CAgentsManager::OnCreatureRegistered(CMoveAgent* agent)
{
    // Registered twice, a creature would be noticed twice and outlive its first unregistering.
    IRONVALE_ASSERT(!m_creatures.Contains(agent));
    // Sent before the creature joins m_creatures, so it is not among its own observers. The script
    // call comes last, when the registry already contains it.
    NoticeByUnlimited(agent, &CVisibilityAgent::NoticeAgentAppear);
    m_creatures.PushBack(agent);
    NotifyUser(GSQStr_NoticeNewCreature, agent->GetId());
}

void CAgentsManager::OnCreatureUnregistered(CMoveAgent* agent)
{
    IRONVALE_ASSERT(m_creatures.Contains(agent));
    for (uint32_t i = 0; i < m_creatures.Count(); ++i)
        if (m_creatures[i] == agent)
        {
            // The last creature takes the freed slot, so the order is not kept: removing B from A,
            // B, C, D leaves A, D, C. Code that walks m_creatures must not rely on the order of
            // registration.
            m_creatures.RemoveAtSwap(i);
            break;
        }
    // By now the creature has left m_creatures, so it is not told of its own vanishing.
    NoticeByUnlimited(agent, &CVisibilityAgent::NoticeAgentVanished);
    NotifyUser(GSQStr_NoticeCreatureDeleted, agent->GetId());
}

void CAgentsManager::NoticeByUnlimited(CMoveAgent* agent, void (CVisibilityAgent::*notice)(const CVisibilityAgent*))
{
    // A creature without a visibility agent cannot be noticed, so no observer hears of it.
    const CVisibilityAgent* senses = CVisibilityAgent::Of(agent);
    if (!senses)
        return;
    // By index, re-read: a handler may register or unregister creatures.
    for (uint32_t i = 0; i < m_creatures.Count(); ++i)
    {
        CVisibilityAgent* observer = CVisibilityAgent::Of(m_creatures[i]);
        if (observer && observer->m_unlimitedVisibility)
            (observer->*notice)(senses);
    }
}

void CAgentsManager::OnCreatureHasUnlimitedVisibility(CMoveAgent* agent)
{
    CVisibilityAgent* observer = CVisibilityAgent::Of(agent);
    if (!observer)
        return;
    // Catches up on creatures registered before the observer got unlimited visibility; later ones
    // reach it through OnCreatureRegistered.
    for (uint32_t i = 0; i < m_creatures.Count(); ++i)
        if (const CVisibilityAgent* senses = CVisibilityAgent::Of(m_creatures[i]))
            observer->NoticeAgentAppear(senses);
}

bool CAgentsManager::IsInsideZone(const CTriggerZone& zone, const CMoveAgent& agent, const Vec3& point,
                                  bool continuous) const
{
    // m_listedPosition must still be the previous point here, so AgentMoved tests the zones before
    // it refiles the agent. In a move from x 0 to x 10, a zone spanning 4 to 5 is missed by the
    // point test but met by the sweep.
    if (continuous)
        return zone.LineCollide(point, agent.m_listedPosition);
    // The bounds are inclusive and reject most points cheaply before the shape test. That test
    // gets only X and Y, so the bounds alone decide the height.
    const Box& bounds = zone.GetBounds();
    return point.x >= bounds.min.x && point.x <= bounds.max.x && point.y >= bounds.min.y && point.y <= bounds.max.y &&
           point.z >= bounds.min.z && point.z <= bounds.max.z && zone.InsideInternalCheck(Vec2(point.x, point.y));
}

void CAgentsManager::AgentMoved(CMoveAgent* agent, const Vec3& position, bool continuous)
{
    // An agent at height 0 is tested at 0.05, so it counts as inside a zone whose bounds begin
    // exactly at its feet or slightly above them.
    const Vec3 point = position + Vec3(0.0f, 0.0f, 0.05f);
    const unsigned flags = agent->GetCollisionFlags();
    const int agentId = agent->GetId();
    if (flags & COLLISION_NO_CONTINUOUS_MOVEMENT)
        continuous = false;
    CTriggerable* triggerable = agent->GetBehavior() ? agent->GetBehavior()->AsTriggerable() : nullptr;
    // Every zone that holds the agent, however many overlap.
    CTriggerable::TZoneIds found;
    if ((flags & COLLISION_IS_CREATURE) && triggerable)
    {
        for (const TZonePair& entry : m_zones)
        {
            // The cast holds because CreateNewTriggerZone puts only ordinary and moveable zones in
            // m_zones; passive and flyer zones go to the other list.
            const CTriggerZone* zone = static_cast<const CTriggerZone*>(entry.second);
            // One shared bit is enough to admit the agent, and a zone with no flags admits nobody.
            // Clearing the bits that admitted a creature makes it leave the zone on its next move.
            if ((zone->GetFlags() & flags) && IsInsideZone(*zone, *agent, point, continuous))
                found.Insert(entry.first);
        }
    }
    if (agent->m_listed)
    {
        // The slot has to be found while the old listed X is still in place, because the search
        // uses it. Only then may the key change, and Correct moves the entry to its new place.
        CMoveAgent** slot = m_agents.Find(agent);
        // The listed bit and the list agree: a listed agent is filed under its listed point.
        IRONVALE_ASSERT(slot != m_agents.end());
        agent->m_listedPosition = point;
        if (slot != m_agents.end())
            m_agents.Correct(slot);
    }
    if (!(flags & COLLISION_IS_CREATURE) || !triggerable)
        return;

    // Membership first, then the events in the order found: handlers see
    // consistent lists, and zones and agents they destroy wait for the end.
    struct SEvent
    {
        CTriggerZone* m_zone;
        ETriggerEvents m_event;
    };
    TDynArray<SEvent> events;
    // A copy, since m_zones is overwritten before the events go out.
    const CTriggerable::TZoneIds old = triggerable->GetZones();
    uint32_t i = 0, j = 0;
    // Merges two ascending id lists in one pass. With old 3, 7 and found 5, 7: 3 is only in old
    // and gives LEFT, 5 is only in found and gives ENTERED, 7 is in both and gives nothing.
    while (i < old.Count() || j < found.Count())
    {
        if (j == found.Count() || (i < old.Count() && old[i] < found[j]))
        {
            // An old id that no longer names a zone is dropped without an event.
            if (CTriggerZone* zone = GetTriggerZone(old[i]))
            {
                zone->RemoveObject(agentId);
                events.PushBack(SEvent{zone, ETriggerEvents::LEFT});
            }
            ++i;
        }
        else if (i == old.Count() || found[j] < old[i])
        {
            // Not null: the id was read from m_zones earlier in this call, and no script handler
            // has run since.
            CTriggerZone* zone = GetTriggerZone(found[j]);
            zone->AddObject(agentId);
            events.PushBack(SEvent{zone, ETriggerEvents::ENTERED});
            ++j;
        }
        else
        {
            ++i;
            ++j;
        }
    }
    triggerable->m_zones = found;
    // DestroyTriggerZone unlists a zone at once but, inside this scope, postpones the delete. That
    // keeps event.m_zone readable in the loop below, while the lookup no longer finds a destroyed
    // zone and its event is skipped.
    CAgentsDeferredDestroys::CDeliveryScope delivery(m_deferredDestroys);
    for (const SEvent& event : events)
        if (GetTriggerZone(event.m_zone->GetId()) == event.m_zone) // not destroyed by an earlier handler
            event.m_zone->ScriptEvent(event.m_event, agentId);
}

// --- Area trigger zones ---

CAreaTrigger* CAgentsManager::CreateNewTriggerZone(int type, int scriptId)
{
    // The key is the low 24 bits and is shared by all types; the top bits of the id tell the type.
    // Key 5 becomes 0x80000005 for a passive trigger, 0xC0000005 for a flyer zone, and stays 5 for
    // ordinary and moveable zones.
    const unsigned key = ++m_zoneIdCounter & ZONE_KEY_MASK;
    CAreaTrigger* zone = nullptr;
    switch (type)
    {
        case static_cast<int>(ETriggerType::MOVEABLE): zone = new CMoveableTriggerZone(key); break;
        case static_cast<int>(ETriggerType::PASSIVE): zone = new CPassiveTrigger(key | PASSIVE_ZONE_BIT); break;
        case static_cast<int>(ETriggerType::FLYER): zone = new CFlyerZone(key | FLYER_ZONE_BITS); break;
        default: zone = new CTriggerZone(key); break;
    }
    zone->SetScriptId(scriptId);
    // Keys grow with the shared counter: appending keeps both lists sorted.
    ((zone->GetId() & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones).Insert(TZonePair{key, zone});
    // The manager keeps ownership: callers give the zone back through DestroyTriggerZone and must
    // not delete it.
    return zone;
}

void CAgentsManager::DestroyTriggerZone(unsigned id)
{
    TZoneList& list = (id & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones;
    CAreaTrigger* zone = FindIn(list, id & ZONE_KEY_MASK);
    // The lists are searched by key only, so the full id is compared as well. Asking for
    // 0x80000005 when key 5 is a flyer zone finds an entry with id 0xC0000005 and destroys
    // nothing.
    if (!zone || zone->GetId() != id)
        return;
    // Unlisted right away, even during a delivery, so lookups fail from now on. Creatures still
    // holding the id drop it without a LEFT event on their next move.
    list.Erase(TZonePair{id & ZONE_KEY_MASK, nullptr});
    if (!m_deferredDestroys.Defer([zone] { delete zone; }))
        delete zone;
}

CTriggerZone* CAgentsManager::GetTriggerZone(unsigned id) const
{
    // Passive and flyer zones are refused here because they are not CTriggerZone objects, and the
    // cast below would be invalid for them.
    if (id & PASSIVE_ZONE_BIT)
        return nullptr;
    return static_cast<CTriggerZone*>(FindIn(m_zones, id));
}

CAreaTrigger* CAgentsManager::GetAreaTrigger(unsigned id) const
{
    CAreaTrigger* zone = FindIn((id & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones, id & ZONE_KEY_MASK);
    if (zone && zone->GetId() == id)
        return zone;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Area trigger null %x\n", id);
    return nullptr;
}

unsigned CAgentsManager::GetAreaTriggerByScriptId(int scriptId) const
{
    // A linear search, and script ids are not checked for duplicates: within a list the zone with
    // the lowest key wins.
    for (const TZoneList* list : {&m_passiveZones, &m_zones})
        for (const TZonePair& entry : *list)
            if (entry.second->GetScriptId() == scriptId)
                return entry.second->GetId();
    return CAreaTrigger::INVALID_ID;
}

void CAgentsManager::GetFlyerZones(TDynArray<CFlyerZone*>& zones) const
{
    // Both top bits must be set. A plain passive trigger such as 0x80000005 masks to 0x80000000
    // and is passed over, while 0xC0000005 matches, which makes the downcast valid.
    for (const TZonePair& entry : m_passiveZones)
        if ((entry.second->GetId() & FLYER_ZONE_BITS) == FLYER_ZONE_BITS)
            zones.PushBack(static_cast<CFlyerZone*>(entry.second));
}

void CAgentsManager::RenderTriggers() const
{
    // Draws only m_zones; passive triggers and flyer zones are left out. The flags tested are the
    // ones AgentMoved matches against an agent's collision flags.
    for (const TZonePair& entry : m_zones)
        entry.second->Render(static_cast<const CTriggerZone*>(entry.second)->GetFlags() ? 0x550000FFu : 0x55DD1111u);
}
