// Kit bodies over Bullet rigid bodies. The Bullet body carries the pose and
// velocities; the kit body keeps the settings in the kit's stored forms and
// hands Bullet what they mean: damping as Bullet's per-second fraction,
// friction and restitution as square roots (Bullet multiplies the two
// bodies' values, which then gives the geometric mean), gravity scaled per
// body.

#include "platform/havok/KitBody.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitListeners.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kKitBodyShapeRefused = 0x4b570301;

// The logarithm of the step between two codes: (MAX / MIN)^(1 / 254).
double kitBodyFloat8LogRatio()
{
    // MAX / MIN is 1e8, whose logarithm is about 18.42; divided by 254 steps this gives about
    // 0.0725, a factor of roughly 1.075 from one code to the next.
    static const double ratio = std::log(double(hkUFloat8::MAX_VALUE) / hkUFloat8::MIN_VALUE) / 254.0;
    return ratio;
}

hkUint32 kitBodyBits(float value)
{
    // Copies the bytes, because reading a float through an integer pointer would break the
    // language's aliasing rules.
    hkUint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float kitBodyFloat(hkUint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A rate of 0 gives 0 and a rate of 1 gives about 0.632; however large the rate, the fraction does
// not pass 1.
btScalar kitBodyBulletDamping(hkReal rate) { return btScalar(1.0f - std::exp(-rate)); }

bool kitBodyIsDynamic(hkpMotion::MotionType type)
{
    // Everything else counts as dynamic, character motion included, and so gets the body's real
    // mass in applyBulletMassProperties.
    return type != hkpMotion::MOTION_FIXED && type != hkpMotion::MOTION_KEYFRAMED;
}

template <class T>
void kitBodyRemoveListener(hkArray<T*>& listeners, T* listener)
{
    const int index = listeners.indexOf(listener);
    if (index >= 0)
        listeners.removeAtAndCopy(index);
}
} // namespace

// ---- stored float forms

hkHalf& hkHalf::operator=(hkReal value)
{
    // The upper half keeps the sign, the exponent and 7 mantissa bits. Scaling by 1 + 1/256 first
    // makes the cut round instead of truncate: 0.05 is stored as 0x3d4d and reads back as about
    // 0.05005. A value already in stored form gains less than one step and is cut back to itself,
    // so storing it again does not drift.
    m_value = hkInt16(hkUint16(kitBodyBits(value * 1.00390625f) >> 16));
    return *this;
}

hkHalf::operator hkReal() const { return kitBodyFloat(hkUint32(hkUint16(m_value)) << 16); }

hkUFloat8& hkUFloat8::operator=(hkReal value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // code 0, together with negative values.
    if (!(value >= MIN_VALUE * 0.5f))
    {
        m_value = 0;
        return *this;
    }
    // Rounds to the nearest step on the logarithmic scale. For 200, log(20000) / 0.0725 is about
    // 136.56, which rounds to 137 and gives code 138; that code reads back as about 206.5.
    const double steps = std::log(double(value) / MIN_VALUE) / kitBodyFloat8LogRatio();
    const double code = 1.0 + std::floor(steps + 0.5);
    // Values from 0.005 up to 0.01 can give a code below 1 and are raised to 1, since 0 is kept
    // for zero; the upper limit keeps the cast to 8 bits from overflowing.
    m_value = hkUint8(code < 1.0 ? 1.0 : code > 255.0 ? 255.0 : code);
    return *this;
}

// Every code's value, worked out once: the step reads two of them per body.
hkReal hkUFloat8::getEncodedFloat(hkUint8 code)
{
    struct SValues
    {
        hkReal m_of[256];
        SValues()
        {
            // Code 0 lies outside the geometric series: the series starts at code 1 with MIN_VALUE
            // and reaches MAX_VALUE after 254 steps at code 255.
            m_of[0] = 0.0f;
            for (int code = 1; code < 256; ++code)
                m_of[code] = hkReal(MIN_VALUE * std::exp(kitBodyFloat8LogRatio() * double(code - 1)));
        }
    };
    static const SValues values;
    return values.m_of[code];
}

// ---- collision bodies and world objects

const hkpCollidable* hkpCdBody::getRootCollidable() const
{
    const hkpCdBody* body = this;
    while (body->m_parent)
        body = body->m_parent;
    // The cast holds only if the link without a parent is an hkpCollidable, so a chain must not
    // end in a plain hkpCdBody.
    return static_cast<const hkpCollidable*>(body);
}

void hkpWorldObject::copyWorldObjectData(const hkpWorldObject& other)
{
    // The collidable and the world are left alone: a clone has its own collidable from its
    // constructor and starts outside any world.
    m_userData = other.m_userData;
    m_name = other.m_name;
    m_properties = other.m_properties;
}

// An unnamed object has an empty array with no terminator in it, so a literal stands in and the
// caller never gets null. The pointer for a named object is good until the next setName.
const char* hkpWorldObject::getName() const { return m_name.isEmpty() ? "" : m_name.begin(); }

void hkpWorldObject::setName(const char* name)
{
    m_name.clear();
    if (!name || !*name)
        return;
    const int length = int(std::strlen(name));
    // The terminator is stored too, so that getName can hand out the array directly: "box" takes 4
    // characters.
    m_name.setSize(length + 1);
    std::memcpy(m_name.begin(), name, size_t(length) + 1);
}

void hkpPropertyValue::setReal(hkReal value)
{
    hkUint32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    // Widening the unsigned bits leaves the high half 0: 1.0 is stored as 0x3f800000, and getInt
    // reads that same number.
    m_data = bits;
}

hkReal hkpPropertyValue::getReal() const
{
    const hkUint32 bits = static_cast<hkUint32>(m_data);
    hkReal value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void hkpWorldObject::addProperty(hkUint32 key, hkpPropertyValue value)
{
    // Replacing in place keeps each key unique. removeProperty relies on this when it stops at the
    // first match.
    for (Property& property : m_properties)
        if (property.m_key == key)
        {
            property.m_value = value;
            return;
        }
    m_properties.pushBack({key, value});
}

void hkpWorldObject::removeProperty(hkUint32 key)
{
    for (int i = 0; i < m_properties.getSize(); ++i)
        if (m_properties[i].m_key == key)
        {
            m_properties.removeAtAndCopy(i);
            return;
        }
}

bool hkpWorldObject::hasProperty(hkUint32 key) const
{
    for (const Property& property : m_properties)
        if (property.m_key == key)
            return true;
    return false;
}

hkpPropertyValue hkpWorldObject::getProperty(hkUint32 key) const
{
    for (const Property& property : m_properties)
        if (property.m_key == key)
            return property.m_value;
    // A missing key looks the same as a stored 0; hasProperty tells them apart.
    return hkpPropertyValue();
}

// The pointer passes through void* as an hkpWorldObject, so a reader must cast it back to that
// type before going on to a derived class.
void hkKitTagCollisionObject(btCollisionObject* object, hkpWorldObject* owner) { object->setUserPointer(owner); }

// ---- entity

hkpEntity::~hkpEntity() = default;

void hkpEntity::reportDeleted()
{
    // Copy: a listener may take itself off.
    hkArray<hkpEntityListener*> listeners = m_entityListeners;
    for (hkpEntityListener* listener : listeners)
        listener->entityDeletedCallback(this);
}

void hkpEntity::addContactListener(hkpContactListener* listener)
{
    if (m_contactListeners.indexOf(listener) >= 0)
        return;
    m_contactListeners.pushBack(listener);
    // m_listeningEntities counts entities, not listeners, so it goes up just for the first
    // listener of an entity that is in a world.
    if (m_world && m_contactListeners.getSize() == 1)
        ++m_world->m_listeningEntities;
}

void hkpEntity::removeContactListener(hkpContactListener* listener)
{
    // Remembers whether there was anything to remove. Without it, removing a listener from an
    // entity that has none would lower the world's count for an entity that was never counted.
    const bool had = !m_contactListeners.isEmpty();
    kitBodyRemoveListener(m_contactListeners, listener);
    if (m_world && had && m_contactListeners.isEmpty())
        --m_world->m_listeningEntities;
}

void hkpEntity::addEntityListener(hkpEntityListener* listener)
{
    // A listener is held once however often it is added, so one removal takes it off completely.
    if (m_entityListeners.indexOf(listener) < 0)
        m_entityListeners.pushBack(listener);
}

void hkpEntity::removeEntityListener(hkpEntityListener* listener)
{
    kitBodyRemoveListener(m_entityListeners, listener);
}

void hkpEntity::addEntityActivationListener(hkpEntityActivationListener* listener)
{
    if (m_activationListeners.indexOf(listener) < 0)
        m_activationListeners.pushBack(listener);
}

void hkpEntity::removeEntityActivationListener(hkpEntityActivationListener* listener)
{
    kitBodyRemoveListener(m_activationListeners, listener);
}

// ---- motion

// A fixed motion has no finite mass and reports 0, whatever mass its body
// keeps for a later change of motion type.
hkReal hkpMotion::getMass() const { return m_type == MOTION_FIXED ? 0.0f : m_body->getMass(); }

void hkpMotion::approxTransformAt(hkTime time, hkTransformf& transformOut) const
{
    const btRigidBody* bullet = m_body->m_bullet;
    const hkpWorld* world = m_body->getWorld();
    // Outside a world there is no step time to measure from, and a fixed body has no velocity to
    // follow; both answer with the pose as it stands.
    if (!world || m_type == MOTION_FIXED)
    {
        transformOut = hkKitFromBullet(bullet->getWorldTransform());
        return;
    }
    // The result goes into a separate transform and the body itself does not move. A body at x =
    // 10 moving at 3 along x, asked 0.02 after the last step, gives 10.06.
    btTransform moved;
    btTransformUtil::integrateTransform(bullet->getWorldTransform(), bullet->getLinearVelocity(),
                                        bullet->getAngularVelocity(), time - world->getCurrentPsiTime(), moved);
    transformOut = hkKitFromBullet(moved);
}

void hkpMotion::applyPointImpulse(const hkVector4f& impulse, const hkVector4f& point)
{
    btRigidBody* bullet = m_body->m_bullet;
    // The point is in world space while Bullet wants the arm from its centre of mass, which it
    // places at the origin of the body's transform: a point at x = 2 on a body at x = 1 gives an
    // arm of 1. Fixed and keyframed bodies have no inverse mass in Bullet, so impulses leave their
    // velocities unchanged.
    bullet->applyImpulse(hkKitToBullet(impulse), hkKitToBullet(point) - bullet->getCenterOfMassPosition());
}

void hkpMotion::applyLinearImpulse(const hkVector4f& impulse)
{
    m_body->m_bullet->applyCentralImpulse(hkKitToBullet(impulse));
}

void hkpMotion::applyAngularImpulse(const hkVector4f& impulse)
{
    m_body->m_bullet->applyTorqueImpulse(hkKitToBullet(impulse));
}

void hkpMotion::applyForce(hkReal deltaTime, const hkVector4f& force)
{
    // Changes the velocity at once instead of adding to Bullet's force accumulator, so the effect
    // does not depend on the length of the next step: a force of 10 over 0.02 is an impulse of
    // 0.2.
    m_body->m_bullet->applyCentralImpulse(hkKitToBullet(force) * deltaTime);
}

void hkpMotion::applyForce(hkReal deltaTime, const hkVector4f& force, const hkVector4f& point)
{
    hkVector4f impulse;
    impulse.setMul(force, deltaTime);
    applyPointImpulse(impulse, point);
}

void hkpMotion::applyTorque(hkReal deltaTime, const hkVector4f& torque)
{
    m_body->m_bullet->applyTorqueImpulse(hkKitToBullet(torque) * deltaTime);
}

// ---- rigid body

hkpRigidBody::hkpRigidBody(const hkpRigidBodyCinfo& info)
    : hkpEntity(BROAD_PHASE_ENTITY)
    , m_motion(this)
    , m_maxLinearVelocity(info.m_maxLinearVelocity)
    , m_maxAngularVelocity(info.m_maxAngularVelocity)
    , m_mass(info.m_mass)
    , m_inertia(info.m_inertiaTensor)
    , m_centerOfMass(info.m_centerOfMass)
    , m_linearDamping(info.m_linearDamping)
    , m_angularDamping(info.m_angularDamping)
    , m_gravityFactor(info.m_gravityFactor)
    , m_friction(info.m_friction)
    , m_restitution(info.m_restitution)
{
    // Set before anything else is applied, since the mass, the collision flags and the velocity
    // setters below all depend on the motion type.
    m_motion.m_type = info.m_motionType;
    m_collidable.setShape(info.m_shape);
    // The body holds this reference until setShape replaces the shape or the destructor releases
    // it.
    if (info.m_shape)
        info.m_shape->addReference();
    m_collidable.setCollisionFilterInfo(info.m_collisionFilterInfo);
    m_collidable.setAllowedPenetrationDepth(info.m_allowedPenetrationDepth);
    hkpCollidableQualityType quality = info.m_qualityType;
    if (quality == HK_COLLIDABLE_QUALITY_INVALID)
        quality = info.m_motionType == hkpMotion::MOTION_FIXED       ? HK_COLLIDABLE_QUALITY_FIXED
                  : info.m_motionType == hkpMotion::MOTION_KEYFRAMED ? HK_COLLIDABLE_QUALITY_KEYFRAMED
                                                                     : HK_COLLIDABLE_QUALITY_MOVING;
    m_collidable.setQualityType(quality);

    // Mass 0 is a placeholder that applyBulletMotionType replaces. There is no motion state, so
    // the pose is written straight to the Bullet body.
    btRigidBody::btRigidBodyConstructionInfo bulletInfo(0.0f, nullptr, hkKitBulletShape(info.m_shape));
    m_bullet = new btRigidBody(bulletInfo);
    hkKitTagCollisionObject(m_bullet, this);
    // Keeps a Bullet world from overwriting the body's gravity with its own, which would lose the
    // gravity factor applied by applyBulletGravity.
    m_bullet->setFlags(m_bullet->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet's own thresholds (0.8 m/s, 1 rad/s) put a box to sleep while it
    // still rocks on an edge; these wait until it lies still.
    m_bullet->setSleepingThresholds(0.1f, 0.1f);
    const btTransform pose(hkKitToBullet(info.m_rotation), hkKitToBullet(info.m_position));
    m_bullet->setWorldTransform(pose);
    // Bullet works out a kinematic body's velocity from the difference between these two poses, so
    // they must start equal.
    m_bullet->setInterpolationWorldTransform(pose);
    applyBulletMotionType();
    hkKitApplyWeldingFlag(m_bullet, info.m_shape);
    // Reads the stored members rather than info, so Bullet gets the same rounded rates that the
    // getters report.
    m_bullet->setDamping(kitBodyBulletDamping(m_linearDamping), kitBodyBulletDamping(m_angularDamping));
    // Two bodies with friction 0.9 and 0.4 hand Bullet about 0.949 and 0.632, whose product is
    // 0.6, the geometric mean.
    m_bullet->setFriction(std::sqrt(m_friction));
    m_bullet->setRestitution(std::sqrt(m_restitution));
    // Going through the setters drops both velocities for a fixed body and the angular one for a
    // character body.
    setLinearVelocity(info.m_linearVelocity);
    setAngularVelocity(info.m_angularVelocity);
}

hkpRigidBody::~hkpRigidBody()
{
    // Comes first, while the Bullet body and the shape still exist for listeners that read the
    // pose or the shape.
    reportDeleted();
    // Deleted before the shape is released, because the Bullet body was built on that shape and
    // the release may delete it.
    delete m_bullet;
    if (const hkpShape* shape = m_collidable.getShape())
        shape->removeReference();
}

void hkpRigidBody::getCinfo(hkpRigidBodyCinfo& info) const
{
    // No reference is added for the info, so the shape must be kept alive by someone else for as
    // long as the info is used.
    info.m_shape = getShape();
    info.m_collisionFilterInfo = getCollisionFilterInfo();
    info.m_position = getPosition();
    info.m_rotation = getRotation();
    info.m_linearVelocity = getLinearVelocity();
    info.m_angularVelocity = getAngularVelocity();
    info.m_inertiaTensor = m_inertia;
    info.m_centerOfMass = m_centerOfMass;
    info.m_mass = m_mass;
    info.m_linearDamping = m_linearDamping;
    info.m_angularDamping = m_angularDamping;
    info.m_gravityFactor = m_gravityFactor;
    info.m_friction = m_friction;
    info.m_restitution = m_restitution;
    info.m_maxLinearVelocity = m_maxLinearVelocity;
    info.m_maxAngularVelocity = m_maxAngularVelocity;
    info.m_allowedPenetrationDepth = getAllowedPenetrationDepth();
    info.m_motionType = getMotionType();
    info.m_qualityType = getQualityType();
}

hkpRigidBody* hkpRigidBody::clone() const
{
    hkpRigidBodyCinfo info;
    getCinfo(info);
    // The constructor takes the copy's own shape reference, and the caller owns the one reference
    // of the new body. Damping, gravity factor and maximum velocities pass through plain floats
    // here, yet come out with the same stored codes.
    hkpRigidBody* copy = new hkpRigidBody(info);
    copy->copyWorldObjectData(*this);
    return copy;
}

void hkpRigidBody::applyBulletMotionType()
{
    // Written to Bullet directly, because the type has already changed and the kit's own setters
    // ignore a fixed body.
    if (getMotionType() == hkpMotion::MOTION_FIXED)
    {
        m_bullet->setLinearVelocity(btVector3(0, 0, 0));
        m_bullet->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (getMotionType() == hkpMotion::MOTION_CHARACTER)
        m_bullet->setAngularVelocity(btVector3(0, 0, 0));
    // With a factor of 0, neither contacts nor torque impulses can turn a character body. The
    // factor is set back to 1 here when a body stops being a character.
    const btScalar angular = getMotionType() == hkpMotion::MOTION_CHARACTER ? 0.0f : 1.0f;
    m_bullet->setAngularFactor(btVector3(angular, angular, angular));
    applyBulletMassProperties();
}

// Bullet's setMassProps makes a body of mass 0 static: the motion type's
// flags are set after it.
void hkpRigidBody::applyBulletMassProperties()
{
    // m_mass and m_inertia stay untouched, so the change can be undone: a body of mass 10 made
    // fixed has mass 0 in Bullet and gets its 10 back when it becomes dynamic again.
    if (!kitBodyIsDynamic(getMotionType()))
        m_bullet->setMassProps(0.0f, btVector3(0, 0, 0));
    else
        m_bullet->setMassProps(m_mass, btVector3(m_inertia(0, 0), m_inertia(1, 1), m_inertia(2, 2)));
    // Clears both bits, since setMassProps with mass 0 has just marked a keyframed body static as
    // well; the other collision flags are carried over.
    int flags =
        m_bullet->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (getMotionType() == hkpMotion::MOTION_FIXED)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (getMotionType() == hkpMotion::MOTION_KEYFRAMED)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_bullet->setCollisionFlags(flags);
    // setMassProps changes the local inertia alone; this brings the world-space inverse in line
    // with the current rotation.
    m_bullet->updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so it has to be set again
    // whenever the mass changes.
    applyBulletGravity();
}

void hkpRigidBody::applyBulletGravity()
{
    // The result depends on m_world but does not follow it by itself, so this has to run again
    // when the body enters a world or the world's gravity changes. A factor of 2 under a gravity
    // of -9.81 gives -19.62.
    const hkVector4f gravity = m_world ? m_world->getGravity() : hkVector4f();
    m_bullet->setGravity(hkKitToBullet(gravity) * btScalar(hkReal(m_gravityFactor)));
}

void hkpRigidBody::setMotionType(hkpMotion::MotionType type, hkpEntityActivation activation,
                                 hkpUpdateCollisionFilterOnEntityMode)
{
    // Setting the type the body already has does nothing at all, not even the requested
    // activation.
    if (type == getMotionType())
        return;
    m_motion.m_type = type;
    applyBulletMotionType();
    // Comes after the Bullet flags and mass are changed, so the world takes the body in with its
    // new type.
    if (m_world)
        m_world->reinsertBody(this);
    if (activation == HK_ENTITY_ACTIVATION_DO_ACTIVATE)
        activate();
}

hkVector4f hkpRigidBody::getPosition() const { return hkKitFromBullet(m_bullet->getWorldTransform().getOrigin()); }

hkQuaternionf hkpRigidBody::getRotation() const { return hkKitFromBullet(m_bullet->getWorldTransform().getRotation()); }

hkTransformf hkpRigidBody::getTransform() const { return hkKitFromBullet(m_bullet->getWorldTransform()); }

void hkpRigidBody::setTransform(const hkTransformf& transform) { setBulletPose(hkKitToBullet(transform)); }

void hkpRigidBody::setPosition(const hkVector4f& position)
{
    // Starts from the current pose so that the rotation is kept; setRotation keeps the position in
    // the same way.
    btTransform pose = m_bullet->getWorldTransform();
    pose.setOrigin(hkKitToBullet(position));
    setBulletPose(pose);
}

void hkpRigidBody::setRotation(const hkQuaternionf& rotation)
{
    btTransform pose = m_bullet->getWorldTransform();
    pose.setRotation(hkKitToBullet(rotation));
    setBulletPose(pose);
}

void hkpRigidBody::setPositionAndRotation(const hkVector4f& position, const hkQuaternionf& rotation)
{
    // Sets both in one go, so the world is told of one move instead of the two that setPosition
    // followed by setRotation would report.
    setBulletPose(btTransform(hkKitToBullet(rotation), hkKitToBullet(position)));
}

// All pose setters end here. The interpolation pose moves along, so a jump is not taken for
// motion, and the world hears of each change through bodyMoved.
void hkpRigidBody::setBulletPose(const btTransform& pose)
{
    m_bullet->setWorldTransform(pose);
    m_bullet->setInterpolationWorldTransform(pose);
    if (m_world)
        m_world->bodyMoved(this);
}

hkVector4f hkpRigidBody::getCenterOfMassInWorld() const
{
    hkVector4f world;
    world.setTransformedPos(getTransform(), m_centerOfMass);
    return world;
}

hkVector4f hkpRigidBody::getLinearVelocity() const { return hkKitFromBullet(m_bullet->getLinearVelocity()); }

hkVector4f hkpRigidBody::getAngularVelocity() const { return hkKitFromBullet(m_bullet->getAngularVelocity()); }

void hkpRigidBody::setLinearVelocity(const hkVector4f& velocity)
{
    if (getMotionType() == hkpMotion::MOTION_FIXED)
        return;
    m_bullet->setLinearVelocity(hkKitToBullet(velocity));
    // Keeps the velocity Bullet uses to interpolate between steps equal to the new one. The
    // maximum velocity is not applied here, so a larger value is stored as given.
    m_bullet->setInterpolationLinearVelocity(hkKitToBullet(velocity));
}

void hkpRigidBody::setAngularVelocity(const hkVector4f& velocity)
{
    if (getMotionType() == hkpMotion::MOTION_FIXED)
        return;
    if (getMotionType() == hkpMotion::MOTION_CHARACTER)
    {
        // Writes zero instead of just returning, so any spin the Bullet body still has is stopped
        // as well.
        m_bullet->setAngularVelocity(btVector3(0, 0, 0));
        return;
    }
    m_bullet->setAngularVelocity(hkKitToBullet(velocity));
    m_bullet->setInterpolationAngularVelocity(hkKitToBullet(velocity));
}

hkVector4f hkpRigidBody::getPointVelocity(const hkVector4f& point) const
{
    // Despite its name, the Bullet call takes an offset from the centre in world axes and adds the
    // cross product of angular velocity and offset. A spin of 2 about z at an offset of 1 along x
    // adds 2 along y.
    return hkKitFromBullet(
        m_bullet->getVelocityInLocalPoint(hkKitToBullet(point) - m_bullet->getCenterOfMassPosition()));
}

void hkpRigidBody::setMass(hkReal mass)
{
    // Kept even for fixed and keyframed bodies, where Bullet still gets 0. The inertia is not
    // scaled with the mass; setInertiaLocal changes it separately.
    m_mass = mass;
    applyBulletMassProperties();
}

void hkpRigidBody::setInertiaLocal(const hkMatrix3f& inertia)
{
    m_inertia = inertia;
    applyBulletMassProperties();
}

void hkpRigidBody::setLinearDamping(hkReal damping)
{
    m_linearDamping = damping;
    // Bullet takes both rates in one call, so the unchanged one is passed again.
    m_bullet->setDamping(kitBodyBulletDamping(m_linearDamping), kitBodyBulletDamping(m_angularDamping));
}

void hkpRigidBody::setAngularDamping(hkReal damping)
{
    m_angularDamping = damping;
    m_bullet->setDamping(kitBodyBulletDamping(m_linearDamping), kitBodyBulletDamping(m_angularDamping));
}

void hkpRigidBody::setGravityFactor(hkReal factor)
{
    m_gravityFactor = factor;
    applyBulletGravity();
}

void hkpRigidBody::setFriction(hkReal friction)
{
    m_friction = friction;
    m_bullet->setFriction(std::sqrt(friction));
}

void hkpRigidBody::setRestitution(hkReal restitution)
{
    m_restitution = restitution;
    m_bullet->setRestitution(std::sqrt(restitution));
}

void hkpRigidBody::setShape(const hkpShape* shape)
{
    if (shape == getShape())
        return;
    // Refuses before anything has changed, so the body keeps its old shape and reference counts
    // stay as they were. Outside a world such a shape is accepted, null included.
    if (m_world && !hkKitBulletShape(shape))
    {
        HK_KIT_WARN(kKitBodyShapeRefused, "Shape refused: a body in a world needs a shape that can collide alone");
        return;
    }
    // Taken before the old shape is released: the new shape may be a child that is kept alive by
    // the old one alone.
    if (shape)
        shape->addReference();
    // Read now, because both branches below replace the shape in the collidable.
    const hkpShape* old = getShape();
    hkpWorld* world = m_world;
    if (world)
        world->replaceShape(this, shape);
    else
    {
        m_collidable.setShape(shape);
        m_bullet->setCollisionShape(hkKitBulletShape(shape));
        hkKitApplyWeldingFlag(m_bullet, shape);
    }
    // Released last, when neither the collidable nor the Bullet body uses the old shape any more.
    if (old)
        old->removeReference();
}

void hkpRigidBody::collectLists(const hkpShape* shape, int depth)
{
    // The body's own shape is meant to start at depth 0, so nine levels are visited and anything
    // nested deeper is not recorded. The limit also ends the recursion if shapes contain each
    // other.
    if (!shape || depth > 8)
        return;
    if (shape->getType() == hkcdShapeType::LIST)
    {
        const hkpListShape* list = static_cast<const hkpListShape*>(shape);
        // Stores the change count as it is now, so a later comparison can show that the list was
        // altered. Entries are added to m_lists without clearing it, and a list reached by two
        // paths is entered twice.
        m_lists.pushBack({list, list->getChangeCount()});
    }
    if (shape->getType() == hkcdShapeType::TRANSFORM || shape->getType() == hkcdShapeType::CONVEX_TRANSFORM)
        collectLists(static_cast<const hkpTransformShape*>(shape)->getChildShape(), depth + 1);
    else if (shape->getType() == hkcdShapeType::MOPP)
        collectLists(static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection(), depth + 1);
    else if (shape->getType() == hkcdShapeType::LIST)
    {
        const hkpShapeContainer* container = shape->getContainer();
        // Walks by the container's own key order up to the invalid key, so the keys need not be
        // consecutive. Lists inside a list are collected too.
        for (hkpShapeKey key = container->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = container->getNextKey(key))
            collectLists(container->getChildShape(key), depth + 1);
    }
}

bool hkpRigidBody::isActive() const { return hkKitBodyActive(this); }

void hkpRigidBody::activate()
{
    if (getMotionType() != hkpMotion::MOTION_FIXED)
        m_bullet->activate(true);
}

void hkpRigidBody::requestDeactivation()
{
    if (getMotionType() != hkpMotion::MOTION_FIXED)
        m_bullet->setActivationState(ISLAND_SLEEPING);
}
