// Area triggers: the answers every area trigger gives scripts.
#include "engine/world/AreaTrigger.h"

#include "src/pathlib/PathfindManager.h"

#include <cmath>
#include <unordered_set>

namespace
{
std::unordered_set<const CAreaTrigger*>& LiveTriggers()
{
    // A static inside the function is built on first use, so a trigger constructed during static
    // initialization still finds the set ready.
    static std::unordered_set<const CAreaTrigger*> live;
    return live;
}
} // namespace

CAreaTrigger::CAreaTrigger(unsigned id)
    : m_id(id)
{
    LiveTriggers().insert(this);
}

CAreaTrigger::~CAreaTrigger() { LiveTriggers().erase(this); }

// Compares the address only and never reads through the pointer, so it can be asked about a
// trigger already destroyed.
bool CAreaTrigger::IsLive(const CAreaTrigger* trigger) { return trigger && LiveTriggers().contains(trigger); }

bool CAreaTrigger::ScriptsIsLineInside(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return IsLineInside(Vec3(x1, y1, z1), Vec3(x2, y2, z2), true);
}

Vec3 CAreaTrigger::ScriptsTraceLineInside(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const Vec3 end(x2, y2, z2);
    // Starts as the end point, so that is the answer if the test fails without writing an exit.
    Vec3 exit = end;
    if (IsLineInside(Vec3(x1, y1, z1), end, exit, true))
        return end;
    return exit;
}

// Expects a unit quaternion. The cross products take local first, which sets the turning
// direction: with x = y = 0 and z = w = √½, (1, 0, 0) gives t = (0, −√½, 0) and ends at (0, −1,
// 0).
Vec3 CAreaTrigger::RotatePoint(const Quaternion& rotation, const Vec3& local)
{
    const Vec3 q(rotation.x, rotation.y, rotation.z);
    const Vec3 t = Cross(local, q);
    return local + t * (2.0f * rotation.w) + Cross(t, q) * 2.0f;
}

void CAreaTrigger::ComputePoint(const Vec3& position, const Quaternion& rotation, const Vec3& local)
{
    AddPoint(position + RotatePoint(rotation, local));
}

int CAreaTrigger::SpawnOccluder(bool flag, unsigned value)
{
    return GPathfindManager.SpawnOccluderFromPoints(flag, m_points.Data(), m_points.Count(), m_bounds.min.z,
                                                    m_bounds.max.z, value);
}

bool CAreaTrigger::ScriptsIsInside(float x, float y, float z) const
{
    // The slack is at the bottom only: with bounds from 10 to 12, z = 9.6 passes, 9.4 and 12.1
    // fail. The cheap box test spares most distant points the polygon test.
    if (x < m_bounds.min.x || x > m_bounds.max.x || y < m_bounds.min.y || y > m_bounds.max.y ||
        z < m_bounds.min.z - 0.5f || z > m_bounds.max.z)
        return false;
    return InsideInternalCheck(Vec2(x, y));
}

Vec3 CAreaTrigger::ScriptsCalculateNearestPoint(float x, float y) const
{
    const Vec2 nearest = CalculateNearestPoint(Vec2(x, y));
    return Vec3(nearest.x, nearest.y, 0.0f);
}

float CAreaTrigger::ScriptsPointDistance(float x, float y, float z) const
{
    return std::sqrt(PointDistanceSq(Vec3(x, y, z)));
}

float CAreaTrigger::ScriptsPointDistance2D(float x, float y) const { return std::sqrt(PointDistance2DSq(Vec2(x, y))); }
