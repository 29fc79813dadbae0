#pragma once
// CPathfindData: one agent's path-finding state: its current request
// (start, destination, arrival radius, options), the planned path and how
// far along it the agent is, the graph and test flags it uses, the links its
// path weighted, and the custom link or meta-link it is about to use or is
// using. TPathfindAgent<TAgent> adds the moving agent (read for its
// position) and the steering target; it finds, corrects and follows paths
// and starts dynamic meta-links ahead. The steering agent derives from
// TPathfindAgent<CMoveAgent> and overrides the notifications.
//
// Path flags (m_pathFlags): 0x01 the path ends at a substitute destination,
// 0x02 a substitute is allowed, 0x04 within m_maxAlternativeDistance, 0x08
// arrival within m_goalRadius needs a thin line to the goal, 0x10 the path
// holds a meta-link, 0x20 a custom link is still to be visited, 0x80 the
// follow target is the last point. States: 0 idle, 1 request under way, 2
// request failed, 3 following, 4 blocked, 5 external control.
//
// Failure: requests answer 0 (and notify) when the agent has no mesh under
// it or planning fails. Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CPathfindData
{
public:
    // Path flags.
    enum : uint32_t
    {
        PATH_SUBSTITUTE = 0x01,
        PATH_ALLOW_SUBSTITUTE = 0x02,
        PATH_BOUND_SUBSTITUTE = 0x04,
        PATH_GOAL_IN_SIGHT = 0x08,
        PATH_HOLDS_METALINK = 0x10,
        PATH_CUSTOM_LINK_AHEAD = 0x20,
        PATH_LAST_POINT = 0x80,
    };
    static constexpr uint32_t NO_CUSTOM_LINK = 0xffff;

    CPathfindData() = default;
    // Releases a reserved meta-link, clears the path marking.
    virtual ~CPathfindData();
    CPathfindData(const CPathfindData&) = delete;
    CPathfindData& operator=(const CPathfindData&) = delete;

    // Notifications; the base versions set the state.
    virtual void NoticeExternalScript(unsigned scriptId);
    virtual void OnMovementComplete();
    virtual void OnMovementBlocked();
    virtual void OnPathfindRequest();
    virtual void OnPathfindRequestDone();
    virtual void OnPatfindRequestFailed();
    virtual void OnIdle();
    virtual void OnExternalControl();
    virtual void OnOutOfNavgraph();

    void ClearPathMarking();
    void EnableMetaconnections();
    void DisableMetaconnections();
    // Graph index group − 1; the group's test flag joins those set before.
    void SetCollisionGroup(unsigned group);
    void SetPathWeight(float weight) { m_pathWeight = weight; }
    bool TestPosition(const Vec3& p);
    bool TestLine(const Vec3& from, const Vec3& to, float radius, bool endOnMesh);
    bool TestLocation(const Vec3& p, float radius);
    float GetClosestObstacle(const Vec3& p, float range, Vec3& out);
    float GetClosestObstacleInDirection(const Vec2& direction, const Vec3& p, float range, Vec3& out);
    bool GetClosestSafeSpot(const Vec3& p, float radius, float range, Vec3& out);
    // −1 when no path exists; otherwise the horizontal distance from to to
    // the reachable point.
    float CheckTargetReachable(const Vec3& from, const Vec3& to, float maxDistance);
    bool GetPathFollowDestination(const Vec3& position, Vec3& out);
    void RunDynamicMetalink(unsigned id);
    void OnExternalScriptCompleted();
    void UnmarkCustomLinkManually() { m_customLinkId = NO_CUSTOM_LINK; }
    void CheckIsWaypointCustom(unsigned index);
    bool TryWalkaround(const Vec3&, const Vec3&) { return false; }
    void DrawPath() {}
    void DrawLine(const Vec3&, const Vec3&) {}

    Vec3 m_start{0.0f, 0.0f, 0.0f};
    Vec3 m_destination{0.0f, 0.0f, 0.0f};
    uint32_t m_currentWaypoint = 0;
    TDynArray<Vec3> m_path;
    uint32_t m_requiredFlags = 4;
    uint32_t m_forbiddenFlags = 0x189;
    float m_radius = 0.5f;
    uint32_t m_state = 0;
    uint32_t m_pathFlags = 0;
    bool m_metaconnectionsEnabled = false;
    float m_goalRadius = 0.0f;
    float m_maxAlternativeDistance = 0.0f;
    uint32_t m_graphIndex = 0;
    uint32_t m_testFlags = 0;
    uint32_t m_agentId = 0;
    TDynArray<uint32_t> m_markedLinks;
    float m_pathWeight = 0.0f;
    int32_t m_customLinkWaypoint = -1;
    uint32_t m_customLinkId = NO_CUSTOM_LINK;
    int32_t m_reservedMetalink = -1;
};

// The path-finding side of a moving agent. TAgent gives its position
// through GetPosition(). Request results: 0 failed, 1 a path to the goal, 2
// a path to a substitute destination.
template <class TAgent>
class TPathfindAgent : public CPathfindData
{
public:
    int FindPath(const Vec3& goal, float goalRadius, bool allowSubstitute, float maxSubstituteDistance);
    int CorrectPath(const Vec3& goal);
    // True with the point to steer to; false when there is none now.
    bool FollowPath(Vec3& target);
    // True when a dynamic meta-link ahead was started.
    bool CheckForMetalinks();

    TAgent* m_agent = nullptr;
    Vec3 m_followTarget{0.0f, 0.0f, 0.0f};
    float m_nextFollowUpdate = 0.0f;

private:
    // m_start from the agent's position and the mesh height under it; false
    // (notified) when there is none.
    bool ComputeStart();
};

} // namespace PathLib

#include "src/pathlib/PathfindAgent.inl"
