// The creature's senses: the windowed scan of the X-sorted agents, the
// distance to each candidate's body cylinder, the line test between the
// hearing and the visibility range, and the merge that reports the changes.
#include "engine/movement/VisibilityAgent.h"

#include "core/math/Geometry3D.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/World.h"

#include <algorithm>

namespace
{
// The window around the perceiver is the visibility range grown by this.
constexpr float VisibilityWindowMargin = 5.0f;
} // namespace

// Null for a null agent and for a behaviour that is not a CCreatureMoveBehavior, where the
// dynamic_cast fails.
CVisibilityAgent* CVisibilityAgent::Of(const CMoveAgent* agent)
{
    auto* creature = agent ? dynamic_cast<CCreatureMoveBehavior*>(agent->GetBehavior()) : nullptr;
    return creature ? &creature->GetVisibilityAgent() : nullptr;
}

void CVisibilityAgent::Send(unsigned event, int id) const
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(event).Argument(id);
}

void CVisibilityAgent::OnObjectSpotted(int id) const { Send(AGENT_SPOTTED, id); }

void CVisibilityAgent::OnObjectVanish(int id) const { Send(AGENT_VANISHED, id); }

// The binary search needs m_perceived ascending. On a miss, index is where the id belongs: with
// {3, 7} and id 5 it is 1, and inserting there keeps the order.
bool CVisibilityAgent::IsPerceived(int id, uint32_t& index) const
{
    const int* found = std::lower_bound(m_perceived.begin(), m_perceived.end(), id);
    index = static_cast<uint32_t>(found - m_perceived.begin());
    return found != m_perceived.end() && *found == id;
}

void CVisibilityAgent::NoticeAgentAppear(const CVisibilityAgent* other)
{
    if (!other || !other->m_agent || (m_observeMask & other->m_visibilityMask) == 0)
        return;
    const int id = other->m_agent->GetId();
    uint32_t index = 0;
    if (IsPerceived(id, index))
        return;
    OnObjectSpotted(id);
    IsPerceived(id, index); // the handler may have changed the set
    // Testing index against the count first keeps the read in bounds when the id belongs at the
    // end. If the handler added the id itself, nothing is inserted, so no duplicate arises.
    if (index == m_perceived.Count() || m_perceived[index] != id)
        m_perceived.InsertAt(index, id);
}

// The masks are not tested here, so an id leaves the set even if a mask changed after it was
// added.
void CVisibilityAgent::NoticeAgentVanished(const CVisibilityAgent* other)
{
    if (!other || !other->m_agent)
        return;
    const int id = other->m_agent->GetId();
    uint32_t index = 0;
    if (!IsPerceived(id, index))
        return;
    m_perceived.RemoveAt(index);
    OnObjectVanish(id);
}

void CVisibilityAgent::SimplifiedVisibilityUpdate()
{
    TDynArray<int> kept;
    TDynArray<int> gone;
    for (int id : m_perceived)
    {
        if (GWorld->GetAgent(id))
            kept.PushBack(id);
        else
            gone.PushBack(id);
    }
    // The set is replaced before the events go, and they run over a local list, so a handler may
    // change m_perceived.
    m_perceived = std::move(kept);
    for (int id : gone)
        OnObjectVanish(id);
}

void CVisibilityAgent::UpdateVisibility()
{
    if (!m_agent)
        return;
    const Vec3 p = m_agent->GetPosition();
    const float range = m_visibilityRange;
    const float hearing = m_hearingRange;

    TDynArray<int> seen;
    unsigned count = 0;
    // Centres are windowed but bodies are measured: with range 30, an agent level with the
    // perceiver, its centre 33 away along X and its radius 4, is at distance 29 and counts. The
    // margin of 5 lets such a centre through.
    for (unsigned i = GAgentsManager.GetFirstIndex(p.x - range - VisibilityWindowMargin, count); i < count; ++i)
    {
        const CMoveAgent* candidate = GAgentsManager.GetListedAgent(i);
        if (candidate->GetPosition().x > p.x + range + VisibilityWindowMargin)
            break;
        if (candidate == m_agent || (candidate->GetCollisionFlags() & COLLISION_IS_VISIBLE) == 0)
            continue;
        const Vec3& q = candidate->GetPosition();
        if (q.y < p.y - range - VisibilityWindowMargin || q.y > p.y + range + VisibilityWindowMargin)
            continue;
        const CVisibilityAgent* senses = Of(candidate);
        if (!senses || (senses->m_visibilityMask & m_observeMask) == 0)
            continue;
        const Vec3 bottom = q + Vec3(0.0f, 0.0f, candidate->GetCollisionVerticalOffset());
        const float top = bottom.z + candidate->GetHeight();
        if (bottom.z > p.z + range || top < p.z - range)
            continue;
        const float d = Math::DistancePointAndAACylinder3D(p, bottom, top, candidate->GetRadius());
        if (d > range)
            continue;
        // The line test comes last, only for candidates that passed the rest. With hearing 10 and
        // range 30, a body at distance 8 needs no clear line and one at 20 does.
        if (hearing < range && d > hearing && !m_agent->TestVisiblity(candidate))
            continue;
        seen.PushBack(candidate->GetId());
    }
    // The scan yields ids in X order; the merge below and IsPerceived need them ascending.
    std::sort(seen.begin(), seen.end());

    // The set changes before the events go: a handler sees the new set.
    TDynArray<int> old = std::move(m_perceived);
    m_perceived = seen;
    uint32_t a = 0;
    uint32_t b = 0;
    // With old {2, 5} and seen {5, 9}, 2 vanishes, 5 sends nothing and the tail loop spots 9. The
    // loops read only the two local lists, so handlers cannot disturb them.
    while (a < seen.Count() && b < old.Count())
    {
        if (seen[a] == old[b])
        {
            ++a;
            ++b;
        }
        else if (seen[a] < old[b])
            OnObjectSpotted(seen[a++]);
        else
            OnObjectVanish(old[b++]);
    }
    for (; a < seen.Count(); ++a)
        OnObjectSpotted(seen[a]);
    for (; b < old.Count(); ++b)
        OnObjectVanish(old[b]);
}
