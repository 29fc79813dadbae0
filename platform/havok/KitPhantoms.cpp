// Phantoms over Bullet ghost objects.
//
// Each phantom keeps a ghost object tagged with the phantom. A ghost makes no
// contacts (it refuses every narrowphase pair) and joins no island; the
// world's pair cache tells it, through Bullet's ghost pair callback, about
// each broadphase pair that the world's filter let through, and the ghost
// hands those to the phantom's overlap hooks. The ghost's own list keeps
// every broadphase partner, accepted or not, so that a move can drop the
// pairs whose boxes no longer meet at once. Bullet's broadphase adds the
// pairs of a moved box at once but removes stale pairs only a share at a
// time; with phantoms in a world it is told to check every pair each step.
//
// An empty AABB phantom stays out of Bullet's world until its box is set.

#include "platform/havok/KitError.h"
#include "platform/havok/KitQueriesBullet.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kKitPhantomAddTwice = 0x4b510301;
constexpr int kKitPhantomNotHere = 0x4b510302;

// Passes Bullet's pair events on to the owning phantom. The inherited list holds each partner
// once, which keeps the owner's add and remove calls matched. The owner pointer holds no
// reference: the phantom creates the ghost and deletes it.
class KqPhantomGhost final : public btGhostObject
{
public:
    explicit KqPhantomGhost(hkpPhantom* owner)
        : m_owner(owner)
    {
        // Bullet asks checkCollideWithOverride only while this is nonzero; without it the refusal
        // below would have no effect.
        m_checkCollideWith = 1;
        // Bullet also leaves objects with this flag out of island merging, so a phantom cannot
        // link the bodies it overlaps into one island.
        setCollisionFlags(getCollisionFlags() | CF_NO_CONTACT_RESPONSE);
        forceActivationState(DISABLE_DEACTIVATION);
        hkKitTagCollisionObject(this, owner);
    }

    bool checkCollideWithOverride(const btCollisionObject*) const override { return false; }

    void addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy*) override
    {
        auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
        // findLinearSearch returns the list's size when nothing is found. A partner already listed
        // is not reported to the phantom again.
        if (m_overlappingObjects.findLinearSearch(other) != m_overlappingObjects.size())
            return;
        m_overlappingObjects.push_back(other);
        // A partner with no world object behind it stays in the ghost's list, but the phantom does
        // not hear of it.
        if (hkpWorldObject* object = hkKitWorldObjectOf(other))
            m_owner->addOverlappingCollidable(object->getCollidableRw());
    }

    void removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher*, btBroadphaseProxy*) override
    {
        auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
        const int index = m_overlappingObjects.findLinearSearch(other);
        // A partner that was never listed gives no removal call, which mirrors the duplicate test
        // on adding.
        if (index == m_overlappingObjects.size())
            return;
        m_overlappingObjects.removeAtIndex(index);
        if (hkpWorldObject* object = hkKitWorldObjectOf(other))
            m_owner->removeOverlappingCollidable(object->getCollidableRw());
    }

private:
    hkpPhantom* m_owner;
};

btOverlappingPairCallback* kqGhostPairs()
{
    // Holds no state: one serves every world.
    static btGhostPairCallback callback;
    return &callback;
}

// Bullet sets the broadphase handle when an object is added to its world and clears it on removal,
// so the handle itself tells whether the object is in.
bool kqInBulletWorld(const btCollisionObject* object) { return object->getBroadphaseHandle() != nullptr; }

// Brings the ghost's broadphase box to its pose: new pairs come at once, and
// the pairs whose boxes no longer meet are dropped here.
void kqRefreshOverlaps(btDiscreteDynamicsWorld* world, btGhostObject* ghost)
{
    // Must come first: the loop below compares against the box stored in the ghost's proxy, which
    // would otherwise still be that of the old pose.
    world->updateSingleAabb(ghost);
    btBroadphaseProxy* self = ghost->getBroadphaseHandle();
    // A copy, because each removeOverlappingPair calls back into the ghost and takes the partner
    // out of the list being walked.
    const btAlignedObjectArray<btCollisionObject*> partners = ghost->getOverlappingPairs();
    for (int i = 0; i < partners.size(); ++i)
    {
        btBroadphaseProxy* other = partners[i]->getBroadphaseHandle();
        // Boxes that only touch still count as meeting: with the ghost at 0 to 1 on an axis, a
        // partner at 1 to 2 is kept and one at 1.5 to 2.5 is dropped. A partner without a proxy is
        // skipped.
        if (other && !TestAabbAgainstAabb2(self->m_aabbMin, self->m_aabbMax, other->m_aabbMin, other->m_aabbMax))
            world->getPairCache()->removeOverlappingPair(self, other, world->getDispatcher());
    }
}
} // namespace

// World side.

hkKitQueryState::~hkKitQueryState()
{
    btDiscreteDynamicsWorld* world = hkKitDynamicsWorldOf(m_world);
    while (!m_phantoms.isEmpty())
    {
        hkpPhantom* phantom = m_phantoms.back();
        m_phantoms.popBack();
        // A phantom without a Bullet shape was never added to Bullet's world, so there may be
        // nothing to remove.
        if (kqInBulletWorld(phantom->m_bullet))
            world->removeCollisionObject(phantom->m_bullet);
        // Cleared before the reference goes, since that may destroy the phantom, and its
        // destructor would otherwise look itself up in the state being torn down here.
        phantom->m_world = nullptr;
        phantom->removeReference();
    }
}

hkpPhantom* hkpWorld::addPhantom(hkpPhantom* phantom)
{
    if (!phantom)
        return nullptr;
    // Being in any world counts, not just this one. The phantom is returned unchanged and gets no
    // second reference.
    if (phantom->m_world)
    {
        HK_KIT_WARN(kKitPhantomAddTwice, "Phantom is in a world already");
        return phantom;
    }
    hkKitQueryState& state = hkKitQueryState::of(this);
    // Done once per world, with its first phantom, and before that phantom enters the broadphase:
    // pairs formed without the callback would not reach the ghost.
    if (!state.m_ghostPairsInstalled)
    {
        btDiscreteDynamicsWorld* world = hkKitDynamicsWorldOf(this);
        world->getPairCache()->setInternalGhostPairCallback(kqGhostPairs());
        // m_cupdates is a percentage of the pair list: with 200 pairs, 100 has all 200 checked in
        // a step. Another kind of broadphase is left as it is.
        if (auto* dbvt = dynamic_cast<btDbvtBroadphase*>(world->getBroadphase()))
            dbvt->m_cupdates = 100;
        state.m_ghostPairsInstalled = true;
    }
    phantom->addReference();
    // Set before syncBulletWorld, which does nothing for a phantom without a world.
    phantom->m_world = this;
    state.m_phantoms.pushBack(phantom);
    phantom->syncBulletWorld();
    return phantom;
}

void hkpWorld::removePhantom(hkpPhantom* phantom)
{
    if (!phantom || phantom->m_world != this)
    {
        HK_KIT_WARN(kKitPhantomNotHere, "Phantom is not in this world");
        return;
    }
    hkKitQueryState& state = hkKitQueryState::of(this);
    state.m_phantoms.removeAtAndCopy(state.m_phantoms.indexOf(phantom));
    // Taking the ghost out also ends its pairs, so the overlap listeners can still be called here,
    // while m_world is set and the reference is held.
    if (kqInBulletWorld(phantom->m_bullet))
        hkKitDynamicsWorldOf(this)->removeCollisionObject(phantom->m_bullet);
    phantom->m_world = nullptr;
    // May delete the phantom, so nothing touches it afterwards.
    phantom->removeReference();
}

// Phantom.

hkpPhantom::hkpPhantom(const hkpShape* shape, hkUint32 collisionFilterInfo)
    : hkpWorldObject(BROAD_PHASE_PHANTOM)
    , m_bullet(new KqPhantomGhost(this))
{
    // The shape may be null, as it is for an AABB phantom, which sets a Bullet box on the ghost
    // later. Otherwise the reference taken here is released in the destructor.
    if (shape)
    {
        shape->addReference();
        m_bullet->setCollisionShape(hkKitBulletShape(shape));
    }
    m_collidable.setShape(shape);
    m_collidable.setCollisionFilterInfo(collisionFilterInfo);
}

hkpPhantom::~hkpPhantom()
{
    // The world holds a reference while the phantom is in it; this only
    // guards against a reference released once too often.
    if (m_world)
    {
        hkKitQueryState& state = hkKitQueryState::of(m_world);
        state.m_phantoms.removeAtAndCopy(state.m_phantoms.indexOf(this));
        if (kqInBulletWorld(m_bullet))
            hkKitDynamicsWorldOf(m_world)->removeCollisionObject(m_bullet);
    }
    // The ghost goes before the shape reference, because it still points at the Bullet shape
    // obtained from that shape.
    delete m_bullet;
    if (const hkpShape* shape = m_collidable.getShape())
        shape->removeReference();
}

// Listeners are asked before the collidable is listed. They share one event, so if several change
// m_collidableAccept the last one decides; without listeners the event's initial value does.
void hkpPhantom::addOverlappingCollidable(hkpCollidable* collidable)
{
    hkpCollidableAddedEvent event;
    event.m_phantom = this;
    event.m_collidable = collidable;
    for (int i = 0; i < m_overlapListeners.getSize(); ++i)
        m_overlapListeners[i]->collidableAddedCallback(event);
    if (event.m_collidableAccept == HK_COLLIDABLE_ACCEPT)
        m_overlappingCollidables.pushBack(collidable);
}

// Listeners hear of every partner that leaves, including those refused on entry;
// m_collidableWasAdded tells the two apart. An accepted collidable is still in the list during the
// callbacks. Its index is taken before them and used after, so a listener must not reorder or
// change the list.
void hkpPhantom::removeOverlappingCollidable(hkpCollidable* collidable)
{
    const int index = m_overlappingCollidables.indexOf(collidable);
    hkpCollidableRemovedEvent event;
    event.m_phantom = this;
    event.m_collidable = collidable;
    event.m_collidableWasAdded = index >= 0;
    for (int i = 0; i < m_overlapListeners.getSize(); ++i)
        m_overlapListeners[i]->collidableRemovedCallback(event);
    if (index >= 0)
        m_overlappingCollidables.removeAtAndCopy(index);
}

// Finds accepted collidables only; a partner that was refused gives false although the boxes meet.
bool hkpPhantom::isOverlappingCollidableAdded(const hkpCollidable* collidable) const
{
    for (const hkpCollidable* held : m_overlappingCollidables)
        if (held == collidable)
            return true;
    return false;
}

void hkpPhantom::ensureDeterministicOrder()
{
    // Broadphase ids are handed out in the order objects enter the world.
    const auto entered = [](const hkpCollidable* collidable)
    {
        const btCollisionObject* object = hkKitBulletObjectOf(collidable);
        const btBroadphaseProxy* proxy = object ? object->getBroadphaseHandle() : nullptr;
        // Collidables without a proxy sort to the end, and the stable sort keeps their order among
        // themselves: ids 7, none, 3 become 3, 7, none.
        return proxy ? proxy->m_uniqueId : INT32_MAX;
    };
    std::stable_sort(m_overlappingCollidables.begin(), m_overlappingCollidables.end(),
                     [&](const hkpCollidable* a, const hkpCollidable* b) { return entered(a) < entered(b); });
}

void hkpPhantom::addPhantomOverlapListener(hkpPhantomOverlapListener* listener)
{
    // Null and repeated listeners are ignored, so each is called once per event. Only the pointer
    // is kept: a listener must be removed before it is destroyed.
    if (listener && m_overlapListeners.indexOf(listener) < 0)
        m_overlapListeners.pushBack(listener);
}

void hkpPhantom::removePhantomOverlapListener(hkpPhantomOverlapListener* listener)
{
    const int index = m_overlapListeners.indexOf(listener);
    if (index >= 0)
        m_overlapListeners.removeAtAndCopy(index);
}

void hkpPhantom::setBulletPose(const hkTransformf& transform)
{
    // The pose is set first because the sync computes the broadphase box from it. Outside a world
    // only the pose is stored.
    m_bullet->setWorldTransform(hkKitToBullet(transform));
    syncBulletWorld();
}

// Does not update the world by itself; setAabb follows it with setBulletPose, which does.
void hkpPhantom::setBulletShape(btCollisionShape* shape) { m_bullet->setCollisionShape(shape); }

// Brings the ghost's place in Bullet's world into line with its shape: with a shape it is added,
// or has its overlaps refreshed if already in; without one it is taken out. With no shape and not
// in the world, nothing happens.
void hkpPhantom::syncBulletWorld()
{
    if (!m_world)
        return;
    btDiscreteDynamicsWorld* world = hkKitDynamicsWorldOf(m_world);
    const bool wanted = m_bullet->getCollisionShape() != nullptr;
    if (wanted && !kqInBulletWorld(m_bullet))
        world->addCollisionObject(m_bullet, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    else if (!wanted && kqInBulletWorld(m_bullet))
        world->removeCollisionObject(m_bullet);
    else if (wanted)
        kqRefreshOverlaps(world, static_cast<btGhostObject*>(m_bullet));
}

// AABB phantom.

hkpAabbPhantom::hkpAabbPhantom(const hkAabb& aabb, hkUint32 collisionFilterInfo)
    : hkpPhantom(nullptr, collisionFilterInfo)
{
    // The phantom has no world yet, so this only prepares the box and the pose; addPhantom brings
    // the ghost into Bullet's world.
    setAabb(aabb);
}

hkpAabbPhantom::~hkpAabbPhantom()
{
    // The base destructor deletes the ghost only after this body has run, so the ghost must let go
    // of the box before it is deleted.
    setBulletShape(nullptr);
    delete m_box;
}

void hkpAabbPhantom::setAabb(const hkAabb& aabb)
{
    m_aabb = aabb;
    // Kept until the end, as the ghost points at the old box until setBulletShape replaces it.
    btBoxShape* old = m_box;
    m_box = nullptr;
    hkTransformf pose = hkTransformf::getIdentity();
    // A box from (0, 0, 0) to (2, 4, 6) gives half extents (1, 2, 3) placed at (1, 2, 3). An empty
    // one leaves the shape null, and the sync then takes the ghost out of the world.
    if (!aabb.isEmpty())
    {
        hkVector4f center;
        hkVector4f halfExtents;
        aabb.getCenter(center);
        aabb.getHalfExtents(halfExtents);
        m_box = new btBoxShape(hkKitToBullet(halfExtents));
        // setMargin recomputes the box's inner dimensions, so its outer size stays the same.
        m_box->setMargin(0.0f);
        pose.setTranslation(center);
    }
    setBulletShape(m_box);
    setBulletPose(pose);
    delete old;
}

void hkpAabbPhantom::castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const
{
    // Outside a world there is no filter to pass on. The ray is not clipped to the phantom's box,
    // so an overlapping collidable may be hit beyond it.
    const hkpCollisionFilter* filter = getWorld() ? getWorld()->getCollisionFilter() : nullptr;
    for (const hkpCollidable* collidable : getOverlappingCollidables())
        hkKitCastRayAgainst(filter, input, *collidable, collector);
}

// Shape phantoms.

hkpShapePhantom::hkpShapePhantom(const hkpShape* shape, const hkTransformf& transform, hkUint32 collisionFilterInfo)
    : hkpPhantom(shape, collisionFilterInfo)
    , m_transform(transform)
{
    // Needed even before a world is set: addPhantom places the ghost by the pose it finds there.
    setBulletPose(transform);
}

void hkpShapePhantom::setTransform(const hkTransformf& transform)
{
    m_transform = transform;
    setBulletPose(transform);
}

void hkpShapePhantom::setPosition(const hkVector4f& position)
{
    // Replaces the translation only; the rotation last set is kept and sent along.
    m_transform.setTranslation(position);
    setBulletPose(m_transform);
}

void hkpShapePhantom::getClosestPoints(const hkpCollisionInput& input, hkpCdPointCollector& collector)
{
    // Only collidables accepted into the overlap list are candidates. Unlike getPenetrations, this
    // visits all of them without asking the collector to stop.
    for (const hkpCollidable* other : getOverlappingCollidables())
        if (hkKitIsQueryPartner(m_collidable, *other, input))
            hkKitGetClosestPointsOfPair(m_collidable, *other, input, collector);
}

void hkpShapePhantom::getPenetrations(const hkpCollisionInput& input, hkpCdBodyPairCollector& collector)
{
    for (const hkpCollidable* other : getOverlappingCollidables())
    {
        // Asked before each pair, so a collector that is already satisfied costs no further pair
        // test.
        if (collector.getEarlyOut())
            return;
        if (hkKitIsQueryPartner(m_collidable, *other, input))
            hkKitGetPenetrationsOfPair(m_collidable, *other, input, collector);
    }
}

hkpSimpleShapePhantom::hkpSimpleShapePhantom(const hkpShape* shape, const hkTransformf& transform,
                                             hkUint32 collisionFilterInfo)
    : hkpShapePhantom(shape, transform, collisionFilterInfo)
{
}

// Adds nothing to the base constructor, just like the simple phantom above.
hkpCachingShapePhantom::hkpCachingShapePhantom(const hkpShape* shape, const hkTransformf& transform,
                                               hkUint32 collisionFilterInfo)
    : hkpShapePhantom(shape, transform, collisionFilterInfo)
{
}
