#pragma once
// What the world queries and the phantoms share inside the layer: the
// Bullet object behind a collidable, the per-world query state, the ray walk
// through one collidable's shape tree and the point query of one pair of
// collidables. Only the layer's .cpp files include this header.
//
// Threads: as the queries; the state is made once under a lock, and the
// Bullet pair tests (whose dispatcher pools are not shared safely) take turns
// under the state's lock.

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitQueries.h"

#include <mutex>

// An entity's rigid body or a phantom's ghost object; null for anything else.
btCollisionObject* hkKitBulletObjectOf(const hkpCollidable* collidable);

// What the queries keep per world (hkpWorld::m_queryState): the world's
// collision input and the phantoms in the world, each with the world's
// reference, which the state removes from the Bullet world and releases
// when the world goes.
class hkKitQueryState final : public hkReferencedObject
{
public:
    explicit hkKitQueryState(const hkpWorld* world)
        : m_world(world)
    {
    }
    ~hkKitQueryState() override;

    static hkKitQueryState& of(const hkpWorld* world);

    const hkpWorld* m_world;
    hkpCollisionInput m_input;
    std::mutex m_pairTests;
    hkArray<hkpPhantom*> m_phantoms;
    bool m_ghostPairsInstalled = false;
};

// The ray against one collidable's shape tree: filter (null for none) is
// asked about the collidable and, when the input enables it, about every
// list or mesh child the ray meets.
void hkKitCastRayAgainst(const hkpCollisionFilter* filter, const hkpWorldRayCastInput& input,
                         const hkpCollidable& collidable, hkpRayHitCollector& collector);

// Whether b is one of the bodies a point query of a reports: an entity other
// than a that the input's filter lets meet a.
bool hkKitIsQueryPartner(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input);

// The closest points of each pair of leaves of a and b within the input's
// tolerance, or (with penetrations) the pairs that overlap.
void hkKitGetClosestPointsOfPair(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input,
                                 hkpCdPointCollector& collector);
void hkKitGetPenetrationsOfPair(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input,
                                hkpCdBodyPairCollector& collector);
