#pragma once
// CPhysicsCollisionFilter: the engine's collision filter over the kit's group
// filter. It holds the fixed table of which layers collide (PhysicsLayers.h,
// with the player-ragdoll pair only while p_enable_dead_body_collision is
// on), lets the group filter decide body pairs (same non-zero system group:
// by the ids alone, apart when one's sub-system id is the other's
// don't-collide-with id; other pairs by the layer table), decides rays by a
// layer mask of its own, and edits, packs and merges the 32-bit filter words
// of bodies and list children.
//
// Filter word: layer index in bits 0-4, sub-system id in 5-9,
// don't-collide-with id in 10-14, bit 15 unused (every editor clears it),
// system group in 16-31. A ray's filter word is a mask of EPhysicsLayer
// bits: it may hit a collidable (or a list child) whose word is 0 or whose
// layer's bit is in the mask.
//
// Failure: nothing fails; editors do not mask their ids (callers pass ids
// below 32, groups below 65536). Init changes only the table: pairs already
// in a kit world keep their state until re-filtered.
//
// Threads: the questions are asked by the kit on the stepping thread and by
// queries; everything else on the main thread between steps.

#include "core/base/String.h"
#include "engine/physics/PhysicsLayers.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitFilter.h"

#include <cstdint>

class CVar;
class hkpListShape;
class hkpRigidBody;
class hkpShape;

class CPhysicsCollisionFilter : public hkpGroupFilter
{
public:
    // A filter word unpacked.
    struct SUpdateParams
    {
        uint32_t m_layer = 0; // index 0-31
        uint32_t m_systemGroup = 0;
        uint32_t m_subSystemId = 0;
        uint32_t m_dontCollideWith = 0;
    };

    // Builds the table and observes p_enable_dead_body_collision.
    CPhysicsCollisionFilter();
    ~CPhysicsCollisionFilter() override;

    // The table: layer 0 with every layer, then the fixed pairs.
    void Init();
    void DisableCollisionsBetweenAllLayers();
    void EnableCollisionsBetween(EPhysicsLayer a, EPhysicsLayer b);
    void DisableCollisionsBetween(EPhysicsLayer a, EPhysicsLayer b);

    // The index of the lowest set bit; 32 for none.
    static unsigned PhysicsLayerToHavokLayer(EPhysicsLayer layer);
    static EPhysicsLayer GetLayerFromFilterInfo(uint32_t word);

    // Word editors; each answers the new word.
    static uint32_t UpdatePhysicsLayer(uint32_t word, EPhysicsLayer layer);
    static uint32_t UpdateHavokLayer(uint32_t word, uint32_t index);
    static uint32_t UpdateSubSystem(uint32_t word, uint32_t id);
    static uint32_t UpdateDontCollideWith(uint32_t word, uint32_t id);
    static uint32_t UpdateSystemGroup(uint32_t word, uint32_t group);
    static void GetFilterParamsFromFilterInfo(uint32_t word, SUpdateParams& params);
    static void GetFilterInfoFromFilterParams(const SUpdateParams& params, unsigned& word);

    // Every layer that layer a meets, layer b meets too.
    bool IsSubLayer(uint32_t a, uint32_t b) const;
    // The words differ only in their layers and a's layer is a sub-layer of b's.
    bool IsSubFilter(uint32_t wordA, uint32_t wordB) const;

    // Gives the body (and the children of a list under it) the word; false
    // when the body had it already. In a kit world the body's pairs are
    // re-filtered: only dropped when disableOnly or when only the layer
    // changed to one that meets less, else fully re-checked.
    bool SetFilter(hkpRigidBody* body, uint32_t word, bool disableOnly);
    bool SetFilter(hkpRigidBody* body, const SUpdateParams& params, bool disableOnly);

    // Layer and group of the word (or parameters) into the children of the
    // list under the shape (through trees); children keep their sub-system
    // and don't-collide-with ids.
    static void UpdateShapeCollisionInfo(const hkpShape* shape, uint32_t word);
    static void UpdateShapeCollisionInfo(const hkpShape* shape, const SUpdateParams& params);
    static void UpdateShapeCollisionInfoHelperList(hkpListShape* list, const SUpdateParams& params);

    // Joins system b into a's group, renumbering b's sub-systems after a's.
    void MergeSystems(const hkArray<hkpRigidBody*>& a, const hkArray<hkpRigidBody*>& b);
    // Shifts the sub-system ids down so that the smallest don't-collide-with
    // id becomes 0.
    void OptimizeSubSystems(const hkArray<hkpRigidBody*>& bodies);

    // The layer's debug name; "inv" outside 0-31.
    static const char* Debug_GetLayerName(int index);

    // The observer of p_enable_dead_body_collision: rebuilds the table of
    // GPhysicsWorld's filter.
    static void OnVCollisionChanged(String name, CVar* variable);

    // A ray's mask against a collidable's or a list child's word.
    static bool RayMayHit(uint32_t rayMask, uint32_t word) { return word == 0 || (rayMask >> (word & 31)) & 1u; }
    hkBool isCollisionEnabled(const hkpShapeRayCastInput& input, const hkpShapeContainer& container,
                              hkpShapeKey key) const override;
    hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& collidable) const override;
    using hkpGroupFilter::isCollisionEnabled;

    // The next physics object's system group; wraps at 65536.
    uint16_t m_nextSystemGroup = 0;
    // The kit's own counter would hand out groups already in use: every
    // group comes from m_nextSystemGroup.
    int getNewSystemGroup() = delete;
};
