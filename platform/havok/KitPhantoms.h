#pragma once
// The kit's phantoms: world objects that collide with nothing and only
// learn what overlaps them. An AABB phantom is a box; a shape phantom is a
// shape at a transform, asked for closest points and penetrations against
// what overlaps it (the simple and the caching kind answer alike here).
//
// Overlaps: a phantom overlaps the collidables whose broadphase boxes meet
// its own and that the world's collision filter lets meet its collidable
// (the phantom's filter word). During a step, on the stepping thread, and at
// once when the phantom is added, moved or removed, the world calls
// addOverlappingCollidable for each collidable that starts to overlap, in
// the order the broadphase finds them, and removeOverlappingCollidable for
// each that stops (also when either leaves the world). The base versions
// ask the overlap listeners and keep the accepted collidables in
// getOverlappingCollidables, in the order they came; a subclass that
// overrides them calls the base for that.
//
// Ownership: a phantom holds a reference to its shape; the world holds one
// to each phantom in it (hkpWorld::addPhantom / removePhantom), and releases
// them when it is destroyed.
//
// Failure: adding a phantom that is in a world already, or removing one
// that is not in this world, is refused with a warning. Phantoms are added,
// moved and removed outside the overlap callbacks (which run inside Bullet's
// pair bookkeeping). Threads: a phantom belongs to the thread that steps its
// world.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"

class btCollisionObject;
class btBoxShape;
class hkpPhantom;

enum hkpPhantomType
{
    HK_PHANTOM_AABB = 0,
    HK_PHANTOM_SIMPLE_SHAPE = 1,
    HK_PHANTOM_CACHING_SHAPE = 2
};

enum hkpCollidableAccept
{
    HK_COLLIDABLE_ACCEPT = 0,
    HK_COLLIDABLE_REJECT = 1
};

struct hkpCollidableAddedEvent
{
    const hkpPhantom* m_phantom = nullptr;
    const hkpCollidable* m_collidable = nullptr;
    // A listener that sets REJECT keeps the collidable out of the phantom's
    // overlaps.
    mutable hkpCollidableAccept m_collidableAccept = HK_COLLIDABLE_ACCEPT;
};

struct hkpCollidableRemovedEvent
{
    const hkpPhantom* m_phantom = nullptr;
    const hkpCollidable* m_collidable = nullptr;
    // Whether it was among the overlaps (no listener had rejected it).
    hkBool m_collidableWasAdded = false;
};

// Told about each collidable that starts or stops to overlap a phantom.
class hkpPhantomOverlapListener
{
public:
    virtual ~hkpPhantomOverlapListener() = default;
    virtual void collidableAddedCallback(const hkpCollidableAddedEvent& event) = 0;
    virtual void collidableRemovedCallback(const hkpCollidableRemovedEvent& event) = 0;
};

class hkpPhantom : public hkpWorldObject
{
public:
    ~hkpPhantom() override;

    virtual hkpPhantomType getType() const = 0;

    // The overlap hooks (see the top of this file).
    virtual void addOverlappingCollidable(hkpCollidable* collidable);
    virtual void removeOverlappingCollidable(hkpCollidable* collidable);
    const hkArray<hkpCollidable*>& getOverlappingCollidables() const { return m_overlappingCollidables; }
    bool isOverlappingCollidableAdded(const hkpCollidable* collidable) const;
    // Puts the overlaps in the order their objects entered the broadphase,
    // whatever order they arrived in.
    void ensureDeterministicOrder();

    // Listeners are not owned; they are asked in the order added.
    void addPhantomOverlapListener(hkpPhantomOverlapListener* listener);
    void removePhantomOverlapListener(hkpPhantomOverlapListener* listener);

    hkUint32 getCollisionFilterInfo() const { return m_collidable.getCollisionFilterInfo(); }
    // Takes effect on the next overlaps found; pairs already found stay.
    void setCollisionFilterInfo(hkUint32 info) { m_collidable.setCollisionFilterInfo(info); }

protected:
    // shape may be null (the AABB phantom); the phantom takes a reference.
    hkpPhantom(const hkpShape* shape, hkUint32 collisionFilterInfo);
    // Gives the Bullet object behind the phantom its pose and shape; in a
    // world, its broadphase box and overlaps follow at once.
    void setBulletPose(const hkTransformf& transform);
    void setBulletShape(btCollisionShape* shape);

private:
    friend class hkpWorld;
    friend class hkKitQueryState;
    friend btCollisionObject* hkKitBulletObjectOf(const hkpCollidable* collidable);

    // In a world, puts the Bullet object into Bullet's world (or takes it out
    // while it has no shape) and brings its overlaps to its pose.
    void syncBulletWorld();

    btCollisionObject* m_bullet = nullptr;
    hkArray<hkpCollidable*> m_overlappingCollidables;
    hkArray<hkpPhantomOverlapListener*> m_overlapListeners;
};

// An axis-aligned box phantom.
class hkpAabbPhantom : public hkpPhantom
{
public:
    explicit hkpAabbPhantom(const hkAabb& aabb, hkUint32 collisionFilterInfo = 0);
    ~hkpAabbPhantom() override;

    hkpPhantomType getType() const override { return HK_PHANTOM_AABB; }
    const hkAabb& getAabb() const { return m_aabb; }
    void setAabb(const hkAabb& aabb);

    // A ray against the phantom's overlaps only, with the ray questions of
    // the world's filter as hkpWorld::castRay asks them.
    void castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const;

private:
    void makeBox();

    hkAabb m_aabb;
    btBoxShape* m_box = nullptr;
};

// A shape at a transform.
class hkpShapePhantom : public hkpPhantom
{
public:
    const hkTransformf& getTransform() const { return m_transform; }
    void setTransform(const hkTransformf& transform);
    // Moves the phantom, keeping its rotation.
    void setPosition(const hkVector4f& position);

    // The closest points between the phantom's shape and the bodies that
    // overlap it, with the input's tolerance and filter, reported as
    // hkpWorld::getClosestPoints does (A the phantom). Other phantoms are
    // not reported.
    void getClosestPoints(const hkpCollisionInput& input, hkpCdPointCollector& collector);
    // The pairs of leaves of the phantom's shape and of those bodies that
    // overlap.
    void getPenetrations(const hkpCollisionInput& input, hkpCdBodyPairCollector& collector);

protected:
    hkpShapePhantom(const hkpShape* shape, const hkTransformf& transform, hkUint32 collisionFilterInfo);

private:
    hkTransformf m_transform;
};

class hkpSimpleShapePhantom : public hkpShapePhantom
{
public:
    hkpSimpleShapePhantom(const hkpShape* shape, const hkTransformf& transform, hkUint32 collisionFilterInfo = 0);
    hkpPhantomType getType() const override { return HK_PHANTOM_SIMPLE_SHAPE; }
};

class hkpCachingShapePhantom : public hkpShapePhantom
{
public:
    hkpCachingShapePhantom(const hkpShape* shape, const hkTransformf& transform, hkUint32 collisionFilterInfo = 0);
    hkpPhantomType getType() const override { return HK_PHANTOM_CACHING_SHAPE; }
};
