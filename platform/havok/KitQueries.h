#pragma once
// The kit's world queries: ray casts with their output and hit collectors,
// and closest-point and penetration queries with their collectors and the
// collision input they read.
//
// Rays: hkpWorld::castRay walks every collidable whose box the ray crosses.
// The world's filter is asked about each collidable (ray against
// collidable) and, with m_enableShapeCollectionFilter, about each list child
// and mesh triangle the ray reaches (ray against child); disabled list
// children are never hit. A hit's key path holds, from the root down, the
// key of each list child passed and, for a mesh hit, the mesh key (subpart
// in the top bits, triangle below), then HK_INVALID_SHAPE_KEY. Normals are
// in world space (a triangle's faces the ray's start); the hit point is
// from + (to - from) * fraction. A ray that starts inside a convex shape
// does not hit it; a mesh's convex radius is not part of its ray surface.
// Collectors see hits in the order the walk finds them (not sorted by
// distance).
//
// Closest points and penetrations: hkpWorld::getClosestPoints reports, for
// every body of the world near the collidable (a world object's, or a shape
// placed by a transform) (boxes grown by the input's
// tolerance) that the input's filter lets meet it, the closest point of
// each pair of leaves (list children, mesh triangles) no farther apart than
// the tolerance: the point on the other body (B), the normal from B towards
// the collidable (A) and the distance in the normal's w, negative while they
// overlap (a mesh's triangles count with its convex radius). getPenetrations
// reports the pairs of leaves that overlap. Phantoms are not among the
// bodies these two queries report.
//
// Failure: queries on a collidable without a shape, or outside any world,
// report nothing. Threads: queries read the world and must not run while it
// steps or changes; between steps several threads may query at once (the
// pair tests inside point queries take turns). A collector belongs to one
// thread.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitListeners.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitRayInput.h"

#include <cfloat>

class hkpCollisionFilter;

// Keys kept in a ray hit's path, the terminating invalid key included.
constexpr int HK_MAX_SHAPE_KEY_DEPTH = 8;

constexpr hkReal HK_REAL_MAX = FLT_MAX;

// What the queries read besides the collidable: how far apart two bodies may
// be and still report a point, and the filter that decides which pairs (and
// list children) are tested. The world's own is hkpWorld::getCollisionInput;
// callers copy it to change the tolerance or the filter.
class hkpCollisionInput
{
public:
    hkReal getTolerance() const { return m_tolerance; }
    void setTolerance(hkReal tolerance) { m_tolerance = tolerance; }

    hkReal m_tolerance = 0.1f;
    // Null lets every pair meet.
    const hkpCollisionFilter* m_filter = nullptr;
};

// One ray hit as a shape reports it.
struct hkpShapeRayCastCollectorOutput
{
    hkpShapeRayCastCollectorOutput() { reset(); }
    void reset()
    {
        m_hitFraction = 1.0f;
        m_normal.setZero();
        m_extraInfo = -1;
    }

    hkReal m_hitFraction;
    hkVector4f m_normal;
    hkInt32 m_extraInfo;
};

// The closest hit of a world ray cast. Before the cast, m_hitFraction is the
// farthest fraction that may still count (1.0 after reset).
class hkpWorldRayCastOutput : public hkpShapeRayCastCollectorOutput
{
public:
    hkpWorldRayCastOutput() { reset(); }
    void reset();
    bool hasHit() const { return m_rootCollidable != nullptr; }
    // Sorts by fraction.
    bool operator<(const hkpWorldRayCastOutput& other) const { return m_hitFraction < other.m_hitFraction; }

    hkpShapeKey m_shapeKeys[HK_MAX_SHAPE_KEY_DEPTH];
    const hkpCollidable* m_rootCollidable;
};

// Receives the hits of a ray cast. A hit at or beyond m_earlyOutHitFraction
// is not reported; a collector that only wants nearer hits lowers it.
class hkpRayHitCollector
{
public:
    virtual ~hkpRayHitCollector() = default;

    // One hit on the leaf body cdBody, whose parents lead to the root
    // collidable.
    virtual void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) = 0;
    virtual void reset() { m_earlyOutHitFraction = 1.0f; }

    // The key path of a leaf body from the root down, ended with
    // HK_INVALID_SHAPE_KEY (links without a key, such as transforms, are
    // left out; a path deeper than the buffer keeps its top).
    static void shapeKeysFromCdBody(hkpShapeKey* keys, int maxKeys, const hkpCdBody& body);

    hkReal m_earlyOutHitFraction = 1.0f;
};

// Keeps the nearest hit.
class hkpClosestRayHitCollector : public hkpRayHitCollector
{
public:
    hkpClosestRayHitCollector() { reset(); }

    void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) override;
    void reset() override;

    bool hasHit() const { return m_rayHit.hasHit(); }
    const hkpWorldRayCastOutput& getHit() const { return m_rayHit; }

protected:
    hkpWorldRayCastOutput m_rayHit;
};

// Keeps every hit in the order found; room for 8 before it grows.
class hkpAllRayHitCollector : public hkpRayHitCollector
{
public:
    hkpAllRayHitCollector() { m_hits.reserve(8); }

    void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) override;
    void reset() override;

    const hkArray<hkpWorldRayCastOutput>& getHits() const { return m_hits; }
    int getNumHits() const { return m_hits.getSize(); }
    bool hasHit() const { return !m_hits.isEmpty(); }
    // Nearest first; hits at the same fraction keep their order.
    void sortHits();

protected:
    hkArray<hkpWorldRayCastOutput> m_hits;
};

// One closest point between two leaf bodies, A the queried one; the bodies
// live only during addCdPoint.
struct hkpCdPoint
{
    hkpCdPoint(const hkpCdBody& bodyA, const hkpCdBody& bodyB)
        : m_cdBodyA(bodyA)
        , m_cdBodyB(bodyB)
    {
    }
    const hkContactPoint& getContact() const { return m_contact; }

    // Position on B; normal from B towards A with the distance in w.
    hkContactPoint m_contact;
    const hkpCdBody& m_cdBodyA;
    const hkpCdBody& m_cdBodyB;
};

// A closest point kept past the query: the root collidables and the keys of
// the leaves (the innermost list key or mesh key; HK_INVALID_SHAPE_KEY for a
// body without children).
struct hkpRootCdPoint
{
    const hkContactPoint& getContact() const { return m_contact; }
    // Sorts by distance.
    bool operator<(const hkpRootCdPoint& other) const
    {
        return m_contact.getDistance() < other.m_contact.getDistance();
    }
    void set(const hkpCdPoint& point);

    hkContactPoint m_contact;
    const hkpCollidable* m_rootCollidableA = nullptr;
    hkpShapeKey m_shapeKeyA = HK_INVALID_SHAPE_KEY;
    const hkpCollidable* m_rootCollidableB = nullptr;
    hkpShapeKey m_shapeKeyB = HK_INVALID_SHAPE_KEY;
};

// Receives closest points. A point farther than m_earlyOutDistance is not
// reported; a collector that only wants nearer points lowers it.
class hkpCdPointCollector
{
public:
    virtual ~hkpCdPointCollector() = default;

    virtual void addCdPoint(const hkpCdPoint& point) = 0;
    // No hits; the early-out distance back to its maximum.
    virtual void reset() { m_earlyOutDistance = HK_REAL_MAX; }
    hkReal getEarlyOutDistance() const { return m_earlyOutDistance; }

protected:
    hkReal m_earlyOutDistance = HK_REAL_MAX;
};

// Keeps the nearest point; of equal ones the first.
class hkpClosestCdPointCollector : public hkpCdPointCollector
{
public:
    hkpClosestCdPointCollector() { reset(); }

    void addCdPoint(const hkpCdPoint& point) override;
    void reset() override;

    bool hasHit() const { return m_hitPoint.m_rootCollidableA != nullptr; }
    const hkpRootCdPoint& getHit() const { return m_hitPoint; }
    const hkContactPoint& getHitContact() const { return m_hitPoint.m_contact; }

protected:
    hkpRootCdPoint m_hitPoint;
};

// Keeps every point in the order reported; room for 8 before it grows.
class hkpAllCdPointCollector : public hkpCdPointCollector
{
public:
    hkpAllCdPointCollector() { m_hits.reserve(8); }

    void addCdPoint(const hkpCdPoint& point) override;
    void reset() override;

    const hkArray<hkpRootCdPoint>& getHits() const { return m_hits; }
    int getNumHits() const { return m_hits.getSize(); }
    bool hasHit() const { return !m_hits.isEmpty(); }
    // Nearest first; points at the same distance keep their order.
    void sortHits();

protected:
    hkArray<hkpRootCdPoint> m_hits;
};

// A pair of leaf bodies kept past a penetration query.
struct hkpRootCdBodyPair
{
    const hkpCollidable* m_rootCollidableA = nullptr;
    hkpShapeKey m_shapeKeyA = HK_INVALID_SHAPE_KEY;
    const hkpCollidable* m_rootCollidableB = nullptr;
    hkpShapeKey m_shapeKeyB = HK_INVALID_SHAPE_KEY;
};

// Receives overlapping pairs of leaf bodies; a collector that sets
// m_earlyOut ends the query.
class hkpCdBodyPairCollector
{
public:
    virtual ~hkpCdBodyPairCollector() = default;

    virtual void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) = 0;
    virtual void reset() { m_earlyOut = false; }
    bool getEarlyOut() const { return m_earlyOut; }

protected:
    bool m_earlyOut = false;
};

// Keeps every pair in the order reported; room for 8 before it grows.
class hkpAllCdBodyPairCollector : public hkpCdBodyPairCollector
{
public:
    hkpAllCdBodyPairCollector() { m_hits.reserve(8); }

    void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) override;
    void reset() override;

    const hkArray<hkpRootCdBodyPair>& getHits() const { return m_hits; }
    int getNumHits() const { return m_hits.getSize(); }
    bool hasHit() const { return !m_hits.isEmpty(); }

protected:
    hkArray<hkpRootCdBodyPair> m_hits;
};
