#pragma once
// CVisibilityAgent: a creature's senses. It keeps the ids of the agents the
// creature perceives now (ascending) and tells the creature's script when
// one comes into that set (AGENT_SPOTTED) or leaves it (AGENT_VANISHED),
// with the other agent's id as the event's argument. An agent is perceived
// within the hearing range, or within the visibility range with a clear line
// between the eyes, when it is visible and its visibility mask meets this
// agent's observe mask. The owning behaviour paces the updates by its
// interval and next update time.
//
// Failure: none; events while no script can hear them are dropped.
// Threads: main thread only.

#include "core/base/DynArray.h"

#include <cstdint>

class CMoveAgent;

// The largest range scripts give a creature's senses.
inline constexpr float AGENT_MAX_VISIBILITY_RANGE = 150.0f;

class CVisibilityAgent
{
public:
    explicit CVisibilityAgent(CMoveAgent* agent)
        : m_agent(agent)
    {
    }

    // Scans the agents manager's X-sorted list around the agent and sends
    // the changes of the perceived set in ascending id order.
    void UpdateVisibility();
    // Drops, as vanished, the perceived ids whose agents left the world.
    void SimplifiedVisibilityUpdate();
    // The other agent appears (when the masks meet) or vanishes, unless the
    // set already says so.
    void NoticeAgentAppear(const CVisibilityAgent* other);
    void NoticeAgentVanished(const CVisibilityAgent* other);
    // The events alone, the set untouched.
    void OnObjectSpotted(int id) const;
    void OnObjectVanish(int id) const;
    // Forgets the set without events.
    void Reset() { m_perceived.Clear(); }

    // The senses of the agent's creature behaviour, or null for an agent
    // without one.
    static CVisibilityAgent* Of(const CMoveAgent* agent);

    const TDynArray<int>& GetPerceived() const { return m_perceived; }
    CMoveAgent* GetAgent() const { return m_agent; }

    float m_hearingRange = 0.0f;
    float m_visibilityRange = 0.0f;
    float m_updateInterval = 1.0f; // seconds between two updates
    float m_nextUpdateTime = 0.0f; // game time of the next update
    uint32_t m_visibilityMask = 0; // what others see this agent as
    uint32_t m_observeMask = 0;    // what this agent perceives
    bool m_unlimitedVisibility = false;

private:
    void Send(unsigned event, int id) const;
    bool IsPerceived(int id, uint32_t& index) const;

    CMoveAgent* m_agent;
    TDynArray<int> m_perceived; // ascending
};
