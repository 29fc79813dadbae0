#pragma once
// Stand-in for the occluders map until occluders are built: an area without
// occluders, under the real names. Every line and position test passes,
// every range query finds nothing (FLT_MAX), and the population steps have
// nothing to add or take out. After graph generation it does what the map
// does with no persistent occluder to cut: compacts each graph and counts
// the change. The occluders map itself replaces this file.
//
// Threads: main thread, as its area.

#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cfloat>

namespace PathLib
{

class CAreaDescription;

class COccludersMap
{
public:
    explicit COccludersMap(CAreaDescription& area)
        : m_area(area)
    {
    }

    void Initialize() {}
    void OnAreaUnload() {}
    void DepopulateArea(bool) {}
    void DepopulateArea() {}
    void RepopulateArea(bool) {}
    void RepopulateArea() {}
    void UnloadShapes(bool) {}
    void ClearCollisionMap(bool) {}
    // Runs DeleteMarked on every graph of the area and counts the change.
    void OnGraphGeneration();

    bool TestLine(const Vec3&, const Vec3&, unsigned) const { return true; }
    bool TestLine(const Vec3&, const Vec3&, float, unsigned) const { return true; }
    bool TestPosition(const Vec3&, unsigned) const { return true; }
    bool TestPosition(const Vec3&, float, unsigned) const { return true; }
    // With no occluder the position itself is free.
    bool GetFreeSpot(const Vec3& p, float, Vec3& spot, unsigned) const
    {
        spot = p;
        return true;
    }
    float GetOccluderInRange(const Vec3&, float, Vec3&, unsigned) const { return FLT_MAX; }
    float GetOccluderInRange(const Vec3&, const Vec3&, float, Vec3&, Vec3&, unsigned) const { return FLT_MAX; }
    float GetOccluderInRangeInDirection(const Vec2&, const Vec3&, float, Vec3&, unsigned) const { return FLT_MAX; }

    CAreaDescription& GetArea() const { return m_area; }

private:
    CAreaDescription& m_area;
};

} // namespace PathLib
