#pragma once
// CCollisionPhantom: an invisible shape that scripts keep in the physics
// world to learn what it touches at a place (a blade, a ragdoll bone, a
// point). Each query moves the kit phantom when its transform really
// changed (more than 0.001), gathers the closest points between it and the
// bodies on the layers of its mask (one point per touched object, through a
// private filter that only this phantom's queries use) and either counts
// them (GetNumberOfCollisions) or reports them, nearest first, as the world
// script object's DirectAgentEvent (CheckCollisions). A hit counts only when
// its body carries an entity info; hits on the ignored agent (-1: none) are
// skipped.
//
// Failure: nothing is reported. Made without a physics world (GPhysicsWorld
// null), the phantom stays out of any world and finds nothing.
// Ownership: the phantom takes its own reference on the shape (creators
// release theirs); the kit world holds the kit phantom while it is in one;
// destruction takes it out.
// Threads: main thread only, between steps; queries run synchronously.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsCollisionPhantomCollector.h"
#include "platform/havok/KitFilter.h"

class CPhysicsEntityInfo;
class hkpShape;
class hkpSimpleShapePhantom;

class CCollisionPhantom
{
public:
    // The layer mask the script creators pass: keyframed ragdolls, the static
    // level, low-resolution dynamic objects and projectiles, ragdoll-only
    // dynamic objects.
    static constexpr unsigned SCRIPT_LAYER_MASK = 0x400000AC;

    CCollisionPhantom(const hkpShape* shape, const Quaternion& rotation, const Vec3& position, int ignoredAgent,
                      int eventAgent, unsigned layerMask);
    ~CCollisionPhantom();
    CCollisionPhantom(const CCollisionPhantom&) = delete;
    CCollisionPhantom& operator=(const CCollisionPhantom&) = delete;

    // Moves the phantom and counts the touched objects: static meshes only
    // when static only is set; else every object not of the ignored agent
    // that, unless the attachment test is skipped, the world script does not
    // call a ragdoll attachment.
    int GetNumberOfCollisions(const Quaternion& rotation, const Vec3& position);
    // Moves the phantom (the rotation normalised first) and, nearest first,
    // counts up to hitLimit touched objects: static meshes only when static
    // only is set (no events); else objects not of the ignored agent, each
    // then reported as DirectAgentEvent(event agent, hit agent, position,
    // normal, bone, entity id). Returns the count.
    int CheckCollisions(const Quaternion& rotation, const Vec3& position, unsigned hitLimit);

    // Fields in this order.
    hkpSimpleShapePhantom* m_phantom = nullptr;
    CPhysicsClosestPerOwnerCdPointCollector m_collector;
    hkpGroupFilter* m_filter = nullptr;
    int m_ignoredAgent;
    int m_eventAgent;
    bool m_staticOnly = false;
    bool m_skipAttachmentTest = true;

private:
    // Moves the phantom when needed and fills the collector.
    void Gather(const Quaternion& rotation, const Vec3& position);
    // The entity info of a hit that counts (static only: a static mesh's;
    // else one not of the ignored agent, whose agent id it gives); null for
    // one that does not.
    const CPhysicsEntityInfo* CountedHit(const hkpRootCdPoint& hit, int& agent) const;
};

// A new private filter for a query phantom: every layer pair off (layer 0
// left alone), then the phantom layer on against each layer of the mask.
hkpGroupFilter* CreateCollisionPhantomFilter(unsigned layerMask);
