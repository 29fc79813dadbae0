#pragma once
// The kit's collision filter: the four questions the world asks (may two
// collidables meet, may a collidable meet one child of a shape collection,
// may a ray hit one child, may a ray hit a collidable), and the group filter
// that answers them from 32-bit filter words.
//
// Filter word: layer in bits 0-4, sub-system id in 5-9, sub-system it does
// not collide with in 10-14, system group in 16-31. Two words of the same
// non-zero system group meet unless the sub-system id of one is the other's
// don't-collide-with id (0 included: two words of one group that both leave
// the ids at 0 do not meet); their layers do not count. Every other pair
// meets when the layer table lets their layers meet. A ray's word is tested
// the same way against the collidable's or the child's word.
//
// The update modes tell the world how much to re-check after a filter
// change (see hkpWorld::setCollisionFilter, updateCollisionFilterOnEntity).
//
// Threads: the questions are asked during the step on the stepping thread
// and by queries; the table changes only between steps.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitShapes.h"

class hkpCdBody;
class hkpCollidable;
struct hkpShapeRayCastInput;
struct hkpWorldRayCastInput;

enum hkpUpdateCollisionFilterOnWorldMode
{
    HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK = 0,
    HK_UPDATE_FILTER_ON_WORLD_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY = 1
};

enum hkpUpdateCollisionFilterOnEntityMode
{
    HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK = 0,
    HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY = 1
};

enum hkpUpdateCollectionFilterMode
{
    HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS = 0,
    HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS = 1
};

class hkpCollisionFilter : public hkReferencedObject
{
public:
    // Two whole collidables.
    virtual hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const = 0;
    // a against the child bKey of the collection bContainer; b is that
    // child, its parent the collidable (or child) that holds the collection.
    virtual hkBool isCollisionEnabled(const hkpCdBody& a, const hkpCdBody& b, const hkpShapeContainer& bContainer,
                                      hkpShapeKey bKey) const = 0;
    // A ray against one child of a collection.
    virtual hkBool isCollisionEnabled(const hkpShapeRayCastInput& input, const hkpShapeContainer& container,
                                      hkpShapeKey key) const = 0;
    // A ray against a whole collidable.
    virtual hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& collidable) const = 0;
};

class hkpGroupFilter : public hkpCollisionFilter
{
public:
    // Every pair of layers collides.
    hkpGroupFilter();

    hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const override;
    hkBool isCollisionEnabled(const hkpCdBody& a, const hkpCdBody& b, const hkpShapeContainer& bContainer,
                              hkpShapeKey bKey) const override;
    hkBool isCollisionEnabled(const hkpShapeRayCastInput& input, const hkpShapeContainer& container,
                              hkpShapeKey key) const override;
    hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& collidable) const override;
    // The rule on two filter words.
    hkBool isCollisionEnabled(hkUint32 infoA, hkUint32 infoB) const;

    // Layers 0-31; both directions change together.
    void enableCollisionsBetween(int layerA, int layerB);
    void disableCollisionsBetween(int layerA, int layerB);
    // Every layer whose bit is set in layerBitsA against every layer whose
    // bit is set in layerBitsB.
    void enableCollisionsUsingBitfield(hkUint32 layerBitsA, hkUint32 layerBitsB);
    void disableCollisionsUsingBitfield(hkUint32 layerBitsA, hkUint32 layerBitsB);
    // The layers that layer meets, one bit each.
    hkUint32 getCollisionLayerBits(int layer) const { return m_collisionLookupTable[layer & 31]; }

    static hkUint32 calcFilterInfo(int layer, int systemGroup = 0, int subSystemId = 0,
                                   int subSystemDontCollideWith = 0)
    {
        return (hkUint32(systemGroup) << 16) | (hkUint32(subSystemDontCollideWith & 31) << 10) |
               (hkUint32(subSystemId & 31) << 5) | hkUint32(layer & 31);
    }
    static int getLayerFromFilterInfo(hkUint32 info) { return int(info & 31); }
    static int getSystemGroupFromFilterInfo(hkUint32 info) { return int(info >> 16); }
    static int getSubSystemIdFromFilterInfo(hkUint32 info) { return int((info >> 5) & 31); }
    static int getSubSystemDontCollideWithFromFilterInfo(hkUint32 info) { return int((info >> 10) & 31); }

    // A system group no word made by this filter has used yet (from 1).
    int getNewSystemGroup() { return ++m_nextFreeSystemGroup; }

protected:
    hkUint32 m_collisionLookupTable[32];
    int m_nextFreeSystemGroup = 0;
};
