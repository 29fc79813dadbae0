#pragma once
// CPhysicsClosestPerOwnerCdPointCollector: a closest-point collector that
// keeps at most one point per touched object (the owner of the root
// collidable of the point's second body), so a large object touching a
// query shape in many places costs one entry. Of two points on one object
// the nearer is kept, the later on ties; a point on a new object is
// appended. reset and sortHits (ascending distance, ties in order) come from
// the kit's all-points collector.
//
// Failure: none; a point without a second root collidable counts as an
// object of its own (null owner).
// Threads: one query at a time per collector; no lock.

#include "platform/havok/KitQueries.h"

class CPhysicsClosestPerOwnerCdPointCollector : public hkpAllCdPointCollector
{
public:
    void addCdPoint(const hkpCdPoint& point) override;
};
