#pragma once
// CIKBlockersManager (GIKBlockersManager): flat one-sided rectangles that
// scripts place by id and that only IK ground rays see. A rectangle lies in
// its local xy plane, centred on its position; a ray hits it only going from
// the side its normal points to through the plane. Blockers are kept sorted
// by id; a trace takes the first blocker in id order that the ray hits, not
// the nearest.
//
// Failure: adding an id already present keeps the old blocker; removing an
// unknown id does nothing; a trace that hits nothing writes nothing.
// Threads: no lock; scripts change it and IK reads it on the one thread that
// samples skeletons.

#include "core/base/DynArray.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

class CIKBlockersManager
{
public:
    struct SIKBlocker
    {
        Matrix m_worldToLocal;                // world points into the blocker's frame
        Vec3 m_normal;                        // local z axis in world space
        float m_minX, m_minY, m_maxX, m_maxY; // world bounds of the corners
        float m_halfSizeX, m_halfSizeY;
    };

    // Builds the blocker from its position, orientation and two sizes and
    // inserts it under id, unless that id is taken.
    void AddBlocker(int id, const Vec3& position, const Quaternion& orientation, float sizeX, float sizeY);
    void RemoveBlocker(int id);
    // The first blocker (by id) that the segment from → to hits: its fraction
    // along the segment and its normal. False, nothing written, on a miss.
    bool Trace(const Vec3& from, const Vec3& to, float& fraction, Vec3& normal) const;
    void DebugDraw() {}

    uint32_t Count() const { return m_blockers.Count(); }

private:
    struct SEntry
    {
        int m_id;
        SIKBlocker m_blocker;
    };
    // Index of the first entry whose id is not below id.
    uint32_t LowerBound(int id) const;

    TDynArray<SEntry> m_blockers; // ascending by id, ids unique
};

extern CIKBlockersManager GIKBlockersManager;
