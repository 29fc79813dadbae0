#pragma once
// CFlyerPathfinder: carries a flyer from its zone to another zone. It asks
// the zone graph for a path of door points between connected flyer zones,
// then steers along it, aiming at the farthest point of the path the flyer
// can see inside its zones (found by halving the door segment to within a
// metre). One is embedded in each flyer behaviour.
//
// Failure: a failed FindPath or FindPathToClosest blocks both for one second
// of game time; acceptor searches are never blocked. Losing sight of every
// path node, or a zone of the path leaving the zone graph, ends the path.
// Non-finite steer points are logged (error) and kept.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/movement/ZoneAstar.h"

#include <cstdint>

class CFlyerMovementBehavior;
class CFlyerSteeringState;
class CFlyerZone;

class CFlyerPathfinder
{
public:
    bool FindPath(CFlyerMovementBehavior& flyer, CFlyerZone* from, CFlyerZone* to);
    // To the zone of the flyer's group, of from's colour, closest to it.
    bool FindPathToClosest(CFlyerMovementBehavior& flyer, CFlyerZone* from);
    bool FindPathByAcceptor(CFlyerMovementBehavior& flyer, CFlyerZone* from, ZoneAstar::CAstar::CAcceptor* acceptor);
    // To a zone within range (horizontally) of point.
    bool FindPathToAnyInRange(CFlyerMovementBehavior& flyer, CFlyerZone* from, const Vec3& point, float range);
    // False when no point of the path is visible any more.
    bool UpdateCurrentWaypoint(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);
    // True while the path is followed; false when it ended (arrived or lost).
    bool Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);

    CFlyerZone* GetDestination() const { return m_destination; }
    bool HasArrived() const { return m_arrived; }
    int GetCurrentWaypoint() const { return m_currentWaypoint; }
    const Vec3& GetSteerPoint() const { return m_steerPoint; }
    const TDynArray<ZoneAstar::CAstar::COutputNode>& GetPath() const { return m_path; }
    float GetRetryTime() const { return m_retryTime; }
    float GetNextUpdateTime() const { return m_nextUpdateTime; }

private:
    void Reset();
    // The path was found: follow it from the flyer's position.
    void Begin(const CFlyerMovementBehavior& flyer);
    // Whether the path's zones are all still in the graph (checked only
    // after the graph lost a zone); a path that lost one is ended.
    bool PathStillValid();
    static bool IsVisible(const CFlyerMovementBehavior& flyer, const CFlyerSteeringState& state, const Vec3& p);

    CFlyerZone* m_destination = nullptr;
    float m_retryTime = 0.0f;
    float m_nextUpdateTime = 0.0f;
    int m_currentWaypoint = 0;
    Vec3 m_steerPoint{0.0f, 0.0f, 0.0f};
    bool m_arrived = false;
    TDynArray<ZoneAstar::CAstar::COutputNode> m_path;
    uint32_t m_graphRemovals = 0; // the graph's removal count when the path was found
};
