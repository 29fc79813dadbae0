// The area description's graphs and its line, location and obstacle
// queries over the mesh and the occluders.

#include "src/pathlib/AreaDescription.h"

#include "src/pathlib/NavigationGraph.h"

#include <cfloat>

namespace PathLib
{
namespace
{
// Which of a wall and an occluder is closer: -1 the wall (also on a tie), 1
// the occluder, 0 when neither was found.
int AreaCloserObstacle(float wallDistance, float occluderDistance)
{
    if (wallDistance == FLT_MAX && occluderDistance == FLT_MAX)
        return 0;
    // A side that found nothing holds FLT_MAX and loses to any real distance, so one miss needs no
    // case of its own: wall 3 against occluder FLT_MAX gives -1.
    return wallDistance <= occluderDistance ? -1 : 1;
}
} // namespace

CAreaDescription::CAreaDescription()
    : m_occluders(*this)
    , m_metalinks(*this)
{
}

// The body runs before the members are destroyed, so the graphs go while the mesh, occluders and
// meta-links still exist.
CAreaDescription::~CAreaDescription() { DeleteGraphs(); }

void CAreaDescription::DeleteGraphs()
{
    // Walks all four slots whatever the count. Nulling each one makes a second call harmless,
    // since deleting null does nothing.
    for (CNavigationGraph*& graph : m_graphs)
    {
        delete graph;
        graph = nullptr;
    }
    m_graphCount = 0;
}

// The slots must be empty, as after DeleteGraphs, because old pointers are overwritten without
// being freed. The count may be at most MAX_GRAPHS, and sizes must hold that many entries.
void CAreaDescription::CreateGraphs(uint32_t count, const float* sizes)
{
    m_graphCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        // DeleteGraphs leaves the serial alone, so rebuilt graphs get fresh numbers: two graphs
        // take 1 and 2, and the two that replace them take 3 and 4.
        ++m_graphSerial;
        m_graphs[i] = new CNavigationGraph(this, i, uint32_t(m_graphSerial), sizes[i]);
    }
}

void CAreaDescription::ClearNavigationGraphs() { DeleteGraphs(); }

void CAreaDescription::InitializeNavigationGraphs(uint32_t count, const float* sizes)
{
    DeleteGraphs();
    // A larger count is cut without a log: with six sizes the first four are used and the rest
    // ignored.
    CreateGraphs(count < MAX_GRAPHS ? count : MAX_GRAPHS, sizes);
}

bool CAreaDescription::TestLine(const Vec3& a, const Vec3& b, float radius, unsigned flags)
{
    const bool skipOccluders = (flags & SKIP_OCCLUDERS) != 0;
    // The mesh is asked first, so the occluders are tested only for a line that the mesh already
    // lets through.
    if (radius != 0.0f)
        return m_navmesh.LineWalkable(a, b, radius, flags) &&
               (skipOccluders || m_occluders.TestLine(a, b, radius, flags >> 8));
    // Graph 1 passes 512, which the shift turns into group mask 2.
    return m_navmesh.LineWalkable(a, b, flags) && (skipOccluders || m_occluders.TestLine(a, b, flags >> 8));
}

bool CAreaDescription::TestLocation(const Vec3& position, float radius, unsigned flags)
{
    return m_navmesh.PositionWalkable(position, radius) &&
           ((flags & SKIP_OCCLUDERS) || m_occluders.TestPosition(position, radius, flags >> 8));
}

bool CAreaDescription::TestLocation(const Vec3& position, unsigned flags)
{
    return m_navmesh.GetTriangleBelow(position) != INVALID_TRIANGLE &&
           ((flags & SKIP_OCCLUDERS) || m_occluders.TestPosition(position, flags >> 8));
}

float CAreaDescription::GetClosestObstacle(const Vec3& position, float range, Vec3& point, unsigned flags)
{
    // Each query writes to its own copy, so the losing side cannot overwrite the winner's point or
    // the caller's.
    Vec3 wall = point;
    Vec3 occluder = point;
    const float wallDistance = m_navmesh.GetWallInRange(position, range, wall);
    const float occluderDistance = m_occluders.GetOccluderInRange(position, range, occluder, flags >> 8);
    const int winner = AreaCloserObstacle(wallDistance, occluderDistance);
    if (winner != 0)
        point = winner < 0 ? wall : occluder;
    // With winner 0 both distances are FLT_MAX, so returning the occluder's still reports that
    // nothing was found.
    return winner < 0 ? wallDistance : occluderDistance;
}

float CAreaDescription::GetClosestObstacleInDirection(const Vec2& direction, const Vec3& position, float range,
                                                      Vec3& point, unsigned flags)
{
    Vec3 wall = point;
    Vec3 occluder = point;
    const float wallDistance = m_navmesh.GetWallInRangeInDirection(direction, position, range, wall);
    const float occluderDistance =
        m_occluders.GetOccluderInRangeInDirection(direction, position, range, occluder, flags >> 8);
    const int winner = AreaCloserObstacle(wallDistance, occluderDistance);
    if (winner != 0)
        point = winner < 0 ? wall : occluder;
    return winner < 0 ? wallDistance : occluderDistance;
}

float CAreaDescription::GetClosestObstacle(const Vec3& a, const Vec3& b, float range, Vec3& onSegment, Vec3& point,
                                           unsigned flags)
{
    Vec3 wallOnSegment = onSegment;
    Vec3 wall = point;
    Vec3 occluderOnSegment = onSegment;
    Vec3 occluder = point;
    const float wallDistance = m_navmesh.GetWallInRange(a, b, range, wallOnSegment, wall);
    const float occluderDistance = m_occluders.GetOccluderInRange(a, b, range, occluderOnSegment, occluder, flags >> 8);
    const int winner = AreaCloserObstacle(wallDistance, occluderDistance);
    // Both points come from the same winner, so the spot on the segment always belongs to the
    // obstacle point returned with it.
    if (winner != 0)
    {
        onSegment = winner < 0 ? wallOnSegment : occluderOnSegment;
        point = winner < 0 ? wall : occluder;
    }
    return winner < 0 ? wallDistance : occluderDistance;
}

} // namespace PathLib
