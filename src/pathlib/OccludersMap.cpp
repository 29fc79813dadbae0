// Placeholder bodies (an area without occluders) until the map is written.
#include "src/pathlib/OccludersMap.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"

#include <cfloat>

namespace PathLib
{
COccludersMap::COccludersMap(CAreaDescription& area)
    : m_area(area)
{
}
COccludersMap::~COccludersMap() {}
void COccludersMap::Initialize() {}
void COccludersMap::InitializeCollisionMap() {}
void COccludersMap::ClearCollisionMap(bool) {}
void COccludersMap::OnAreaUnload() {}
int32_t COccludersMap::AddOccluder(COccluder*) { return 0; }
COccluder* COccludersMap::GetOccluder(int32_t) { return nullptr; }
COccluder* COccludersMap::RemoveOccluder(int32_t) { return nullptr; }
void COccludersMap::Add2CollisionMap(COccluder*) {}
void COccludersMap::RemoveFromCollisionMap(COccluder*) {}
void COccludersMap::DepopulateArea() {}
void COccludersMap::DepopulateArea(bool) {}
void COccludersMap::RepopulateArea() {}
void COccludersMap::RepopulateArea(bool) {}
void COccludersMap::OnGraphGeneration()
{
    for (uint32_t i = 0; i < m_area.GetGraphCount(); ++i)
    {
        CNavigationGraph* graph = m_area.GetGraph(i);
        graph->DeleteMarked();
        ++graph->m_changeCounter;
    }
}
bool COccludersMap::TestPosition(const Vec3&, uint32_t) { return true; }
bool COccludersMap::TestPosition(const Vec3&, float, uint32_t) { return true; }
bool COccludersMap::TestLine(const Vec3&, const Vec3&, uint32_t) { return true; }
bool COccludersMap::TestLine(const Vec3&, const Vec3&, float, uint32_t) { return true; }
float COccludersMap::GetOccluderInRange(const Vec3&, float, Vec3&, uint32_t) { return FLT_MAX; }
float COccludersMap::GetOccluderInRangeInDirection(const Vec2&, const Vec3&, float, Vec3&, uint32_t) { return FLT_MAX; }
float COccludersMap::GetOccluderInRange(const Vec3&, const Vec3&, float, Vec3&, Vec3&, uint32_t) { return FLT_MAX; }
bool COccludersMap::GetFreeSpot(const Vec3& p, float, Vec3& out, uint32_t)
{
    out = p;
    return true;
}
CConvexShape* COccludersMap::GetShape(const char*) { return nullptr; }
void COccludersMap::UnloadShapes(bool) {}
uint32_t COccludersMap::GetColumn(float) const { return 0; }
uint32_t COccludersMap::GetRow(float) const { return 0; }
} // namespace PathLib
