#pragma once
// The kit's bodies: the collision body chain (hkpCdBody, hkpCollidable),
// the world object with user data and name, the entity with its constraints
// and listeners, and the rigid body with its motion, made from an
// hkpRigidBodyCinfo.
//
// A rigid body keeps a Bullet rigid body for its whole life, in a world or
// not; pose and velocities live there. Fixed bodies are Bullet static
// bodies, keyframed bodies kinematic ones moved by their own velocities
// before each step, character bodies do not rotate.
//
// Stored forms: damping and gravity factor as the kit's 16-bit floats
// (hkHalf), maximum velocities as its 8-bit floats (hkUFloat8); a damping
// rate d takes a fraction 1 - e^-d of the velocity away per second.
// Friction and restitution of a contact are the geometric mean of the two
// bodies' values.
//
// Failure: setters take any value; a world refuses bodies whose shape
// cannot collide alone (none, or a mesh without a tree). Threads: a body belongs to the thread that steps its world;
// outside a world, to its creator.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitFilter.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitShapes.h"

class btRigidBody;
class btTransform;
class hkpWorld;
class hkpEntity;
class hkpRigidBody;
class hkpConstraintInstance;
class hkpContactListener;
class hkpEntityListener;
class hkpEntityActivationListener;
class hkpSurfaceVelocityUtil;
class hkpCharacterRigidBody;

using hkTime = hkReal;

// The kit's 16-bit float: the upper half of a 32-bit float, rounded.
class hkHalf
{
public:
    hkHalf() = default;
    hkHalf(hkReal value) { *this = value; }
    hkHalf& operator=(hkReal value);
    operator hkReal() const;
    hkInt16 getRaw() const { return m_value; }

private:
    hkInt16 m_value = 0;
};

// The kit's 8-bit unsigned float: code 0 is 0; codes 1-255 step
// geometrically (by less than 8 %) from 0.01 up to 1e6.
class hkUFloat8
{
public:
    static constexpr hkReal MIN_VALUE = 0.01f;
    static constexpr hkReal MAX_VALUE = 1.0e6f;

    hkUFloat8() = default;
    hkUFloat8(hkReal value) { *this = value; }
    // The nearest code; values under half the smallest step give 0, values
    // above the largest give the largest.
    hkUFloat8& operator=(hkReal value);
    operator hkReal() const { return getEncodedFloat(m_value); }
    static hkReal getEncodedFloat(hkUint8 code);
    hkUint8 m_value = 0;
};

enum hkpCollidableQualityType : hkInt8
{
    HK_COLLIDABLE_QUALITY_INVALID = -1,
    HK_COLLIDABLE_QUALITY_FIXED = 0,
    HK_COLLIDABLE_QUALITY_KEYFRAMED = 1,
    HK_COLLIDABLE_QUALITY_DEBRIS = 2,
    HK_COLLIDABLE_QUALITY_DEBRIS_SIMPLE_TOI = 3,
    HK_COLLIDABLE_QUALITY_MOVING = 4,
    HK_COLLIDABLE_QUALITY_CRITICAL = 5,
    HK_COLLIDABLE_QUALITY_BULLET = 6,
    HK_COLLIDABLE_QUALITY_USER = 7,
    HK_COLLIDABLE_QUALITY_CHARACTER = 8,
    HK_COLLIDABLE_QUALITY_KEYFRAMED_REPORTING = 9
};

enum hkpEntityActivation
{
    HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE = 0,
    HK_ENTITY_ACTIVATION_DO_ACTIVATE = 1
};

// One link of a collision body chain: a shape, the key of that shape in
// its parent's collection, and the parent (null at the root collidable).
class hkpCdBody
{
public:
    hkpCdBody() = default;
    hkpCdBody(const hkpShape* shape, hkpShapeKey key, const hkpCdBody* parent)
        : m_shape(shape)
        , m_shapeKey(key)
        , m_parent(parent)
    {
    }

    const hkpShape* getShape() const { return m_shape; }
    hkpShapeKey getShapeKey() const { return m_shapeKey; }
    const hkpCdBody* getParent() const { return m_parent; }
    const hkpCollidable* getRootCollidable() const;

protected:
    const hkpShape* m_shape = nullptr;
    hkpShapeKey m_shapeKey = HK_INVALID_SHAPE_KEY;
    const hkpCdBody* m_parent = nullptr;
};

// The root of a world object's collision bodies.
class hkpCollidable : public hkpCdBody
{
public:
    enum BroadPhaseType : hkInt8
    {
        BROAD_PHASE_INVALID = 0,
        BROAD_PHASE_ENTITY = 1,
        BROAD_PHASE_PHANTOM = 2,
        BROAD_PHASE_BORDER = 3
    };

    hkpCollidable(void* owner, BroadPhaseType type)
        : m_owner(owner)
        , m_type(type)
    {
    }
    // A collidable of no world object: a shape placed by a transform (which
    // must outlive it), for the collision dispatcher's pair queries.
    hkpCollidable(const hkpShape* shape, const hkTransformf* transform)
        : m_owner(nullptr)
        , m_type(BROAD_PHASE_INVALID)
        , m_transform(transform)
    {
        m_shape = shape;
    }

    // The world object that holds this collidable (an hkpEntity for
    // BROAD_PHASE_ENTITY, an hkpPhantom for BROAD_PHASE_PHANTOM).
    void* getOwner() const { return m_owner; }
    BroadPhaseType getType() const { return m_type; }
    void setShape(const hkpShape* shape) { m_shape = shape; }

    hkUint32 getCollisionFilterInfo() const { return m_collisionFilterInfo; }
    void setCollisionFilterInfo(hkUint32 info) { m_collisionFilterInfo = info; }
    hkpCollidableQualityType getQualityType() const { return m_quality; }
    void setQualityType(hkpCollidableQualityType quality) { m_quality = quality; }
    hkReal getAllowedPenetrationDepth() const { return m_allowedPenetrationDepth; }
    void setAllowedPenetrationDepth(hkReal depth) { m_allowedPenetrationDepth = depth; }
    // The transform of a collidable of no world object; null for those of
    // bodies and phantoms (their pose lives in the object).
    const hkTransformf* getTransform() const { return m_transform; }

private:
    void* m_owner;
    BroadPhaseType m_type;
    const hkTransformf* m_transform = nullptr;
    hkUint32 m_collisionFilterInfo = 0;
    hkpCollidableQualityType m_quality = HK_COLLIDABLE_QUALITY_INVALID;
    hkReal m_allowedPenetrationDepth = -1.0f;
};

// A world object's property value: 64 bits, read as an integer, a pointer
// or a 32-bit float in the low half (high half 0).
struct hkpPropertyValue
{
    hkpPropertyValue() = default;
    explicit hkpPropertyValue(hkUint64 data)
        : m_data(data)
    {
    }

    void setReal(hkReal value);
    hkReal getReal() const;
    void setInt(hkUint64 value) { m_data = value; }
    hkUint64 getInt() const { return m_data; }
    void setPtr(void* pointer) { m_data = reinterpret_cast<hkUlong>(pointer); }
    void* getPtr() const { return reinterpret_cast<void*>(static_cast<hkUlong>(m_data)); }

    hkUint64 m_data = 0;
};

// What bodies and phantoms share: user data, a name, the collidable and
// the world they are in.
class hkpWorldObject : public hkReferencedObject
{
public:
    using BroadPhaseType = hkpCollidable::BroadPhaseType;
    static constexpr BroadPhaseType BROAD_PHASE_ENTITY = hkpCollidable::BROAD_PHASE_ENTITY;
    static constexpr BroadPhaseType BROAD_PHASE_PHANTOM = hkpCollidable::BROAD_PHASE_PHANTOM;

    hkUlong getUserData() const { return m_userData; }
    void setUserData(hkUlong data) { m_userData = data; }
    // Copied; null gives the empty name.
    const char* getName() const;
    void setName(const char* name);

    const hkpCollidable* getCollidable() const { return &m_collidable; }
    hkpCollidable* getCollidableRw() { return &m_collidable; }
    const hkpShape* getShape() const { return m_collidable.getShape(); }
    // The world the object is in; null outside.
    hkpWorld* getWorld() const { return m_world; }

    // Properties by key; adding a key again replaces its value. A missing
    // key reads as 0.
    void addProperty(hkUint32 key, hkpPropertyValue value);
    void removeProperty(hkUint32 key);
    bool hasProperty(hkUint32 key) const;
    hkpPropertyValue getProperty(hkUint32 key) const;

protected:
    explicit hkpWorldObject(BroadPhaseType type)
        : m_collidable(this, type)
    {
    }
    hkpWorldObject(const hkpWorldObject&) = delete;
    hkpWorldObject& operator=(const hkpWorldObject&) = delete;
    // Name, user data and properties of another object.
    void copyWorldObjectData(const hkpWorldObject& other);

    hkpCollidable m_collidable;
    hkpWorld* m_world = nullptr;

private:
    friend class hkpWorld;

    struct Property
    {
        hkUint32 m_key;
        hkpPropertyValue m_value;
    };
    hkUlong m_userData = 0;
    hkArray<char> m_name;
    hkArray<Property> m_properties;
};

// How a rigid body moves; part of its body.
class hkpMotion
{
public:
    enum MotionType : hkInt8
    {
        MOTION_INVALID = 0,
        MOTION_DYNAMIC = 1,
        MOTION_SPHERE_INERTIA = 2,
        MOTION_BOX_INERTIA = 3,
        MOTION_KEYFRAMED = 4,
        MOTION_FIXED = 5,
        MOTION_THIN_BOX_INERTIA = 6,
        MOTION_CHARACTER = 7
    };

    MotionType getType() const { return m_type; }
    // The body's mass; 0 for a fixed motion.
    hkReal getMass() const;
    // The pose at a time of the body's world: the last step's pose moved on
    // (or back) by the body's velocities.
    void approxTransformAt(hkTime time, hkTransformf& transformOut) const;

    void applyPointImpulse(const hkVector4f& impulse, const hkVector4f& point);
    void applyLinearImpulse(const hkVector4f& impulse);
    void applyAngularImpulse(const hkVector4f& impulse);
    // A force (or torque) over deltaTime, given as the impulse it makes.
    void applyForce(hkReal deltaTime, const hkVector4f& force);
    void applyForce(hkReal deltaTime, const hkVector4f& force, const hkVector4f& point);
    void applyTorque(hkReal deltaTime, const hkVector4f& torque);

private:
    friend class hkpRigidBody;
    explicit hkpMotion(hkpRigidBody* body)
        : m_body(body)
    {
    }

    hkpRigidBody* m_body;
    MotionType m_type = MOTION_DYNAMIC;
};

// A world object that moves and takes part in constraints.
class hkpEntity : public hkpWorldObject
{
public:
    ~hkpEntity() override;

    // The constraints made over this entity that still exist, in the order
    // they were made, whether in a world or not.
    int getNumConstraints() const { return m_constraints.getSize(); }
    hkpConstraintInstance* getConstraint(int i) const { return m_constraints[i]; }

    virtual bool isActive() const = 0;
    virtual void activate() = 0;
    virtual void requestDeactivation() = 0;

    // Listeners of this entity alone; the entity does not hold references.
    void addContactListener(hkpContactListener* listener);
    void removeContactListener(hkpContactListener* listener);
    void addEntityListener(hkpEntityListener* listener);
    void removeEntityListener(hkpEntityListener* listener);
    void addEntityActivationListener(hkpEntityActivationListener* listener);
    void removeEntityActivationListener(hkpEntityActivationListener* listener);
    const hkArray<hkpContactListener*>& getContactListeners() const { return m_contactListeners; }
    const hkArray<hkpEntityListener*>& getEntityListeners() const { return m_entityListeners; }
    const hkArray<hkpEntityActivationListener*>& getEntityActivationListeners() const { return m_activationListeners; }

    // The least number of steps between two contact point callbacks of this
    // entity's contacts; 0xffff (set as -1) asks for none. Kept for its
    // readers: contacts are processed every step whatever it says.
    void setContactPointCallbackDelay(int delay) { m_contactPointCallbackDelay = hkUint16(delay); }
    int getContactPointCallbackDelay() const { return m_contactPointCallbackDelay; }

protected:
    using hkpWorldObject::hkpWorldObject;
    // Tells the entity listeners that the entity goes; the most derived
    // destructor calls it while the entity is whole.
    void reportDeleted();

private:
    friend class hkpConstraintInstance;
    friend class hkpWorld;

    hkArray<hkpConstraintInstance*> m_constraints;
    hkArray<hkpContactListener*> m_contactListeners;
    hkArray<hkpEntityListener*> m_entityListeners;
    hkArray<hkpEntityActivationListener*> m_activationListeners;
    hkUint16 m_contactPointCallbackDelay = 0xffff;
};

struct hkpRigidBodyCinfo
{
    const hkpShape* m_shape = nullptr;
    hkUint32 m_collisionFilterInfo = 0;
    hkVector4f m_position;
    hkQuaternionf m_rotation;
    hkVector4f m_linearVelocity;
    hkVector4f m_angularVelocity;
    // Principal moments only: off-diagonal terms are not simulated.
    hkMatrix3f m_inertiaTensor;
    hkVector4f m_centerOfMass;
    hkReal m_mass = 1.0f;
    hkReal m_linearDamping = 0.0f;
    hkReal m_angularDamping = 0.05f;
    hkReal m_gravityFactor = 1.0f;
    hkReal m_friction = 0.5f;
    hkReal m_restitution = 0.4f;
    hkReal m_maxLinearVelocity = 200.0f;
    hkReal m_maxAngularVelocity = 200.0f;
    hkReal m_allowedPenetrationDepth = -1.0f;
    hkpMotion::MotionType m_motionType = hkpMotion::MOTION_DYNAMIC;
    // Invalid picks the motion type's own: fixed, keyframed or moving.
    hkpCollidableQualityType m_qualityType = HK_COLLIDABLE_QUALITY_INVALID;
};

class hkpRigidBody : public hkpEntity
{
public:
    explicit hkpRigidBody(const hkpRigidBodyCinfo& info);
    ~hkpRigidBody() override;

    // A new body with this one's shape, settings, pose, velocities, name,
    // user data and properties, in no world, without constraints or
    // listeners.
    hkpRigidBody* clone() const;
    void getCinfo(hkpRigidBodyCinfo& info) const;

    hkpMotion* getMotion() { return &m_motion; }
    const hkpMotion* getMotion() const { return &m_motion; }
    hkpMotion* getRigidMotion() { return &m_motion; }
    const hkpMotion* getRigidMotion() const { return &m_motion; }
    hkpMotion::MotionType getMotionType() const { return m_motion.getType(); }
    // A change re-filters the body's pairs in its world; fixed bodies lose
    // their velocities.
    void setMotionType(hkpMotion::MotionType type, hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                       hkpUpdateCollisionFilterOnEntityMode filterMode = HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);

    // Pose.
    hkVector4f getPosition() const;
    hkQuaternionf getRotation() const;
    hkTransformf getTransform() const;
    void setPosition(const hkVector4f& position);
    void setRotation(const hkQuaternionf& rotation);
    void setPositionAndRotation(const hkVector4f& position, const hkQuaternionf& rotation);
    void setTransform(const hkTransformf& transform);
    hkVector4f getCenterOfMassLocal() const { return m_centerOfMass; }
    hkVector4f getCenterOfMassInWorld() const;
    void setCenterOfMassLocal(const hkVector4f& centerOfMass) { m_centerOfMass = centerOfMass; }

    // Velocities; ignored by fixed bodies (and angular ones by character
    // bodies).
    hkVector4f getLinearVelocity() const;
    hkVector4f getAngularVelocity() const;
    void setLinearVelocity(const hkVector4f& velocity);
    void setAngularVelocity(const hkVector4f& velocity);
    hkVector4f getPointVelocity(const hkVector4f& point) const;
    void applyLinearImpulse(const hkVector4f& impulse) { m_motion.applyLinearImpulse(impulse); }
    void applyAngularImpulse(const hkVector4f& impulse) { m_motion.applyAngularImpulse(impulse); }
    void applyPointImpulse(const hkVector4f& impulse, const hkVector4f& point)
    {
        m_motion.applyPointImpulse(impulse, point);
    }

    // Mass properties.
    hkReal getMass() const { return m_mass; }
    hkReal getMassInv() const { return m_mass > 0.0f ? 1.0f / m_mass : 0.0f; }
    void setMass(hkReal mass);
    void getInertiaLocal(hkMatrix3f& inertia) const { inertia = m_inertia; }
    void setInertiaLocal(const hkMatrix3f& inertia);

    // Dynamics settings, kept in the kit's stored forms.
    hkReal getLinearDamping() const { return m_linearDamping; }
    hkReal getAngularDamping() const { return m_angularDamping; }
    void setLinearDamping(hkReal damping);
    void setAngularDamping(hkReal damping);
    hkReal getGravityFactor() const { return m_gravityFactor; }
    void setGravityFactor(hkReal factor);
    hkReal getMaxLinearVelocity() const { return m_maxLinearVelocity; }
    hkReal getMaxAngularVelocity() const { return m_maxAngularVelocity; }
    void setMaxLinearVelocity(hkReal velocity) { m_maxLinearVelocity = velocity; }
    void setMaxAngularVelocity(hkReal velocity) { m_maxAngularVelocity = velocity; }
    const hkUFloat8& getMaxLinearVelocityStored() const { return m_maxLinearVelocity; }
    const hkUFloat8& getMaxAngularVelocityStored() const { return m_maxAngularVelocity; }
    hkReal getFriction() const { return m_friction; }
    hkReal getRestitution() const { return m_restitution; }
    void setFriction(hkReal friction);
    void setRestitution(hkReal restitution);

    // Collision settings.
    hkUint32 getCollisionFilterInfo() const { return m_collidable.getCollisionFilterInfo(); }
    // Takes effect in a world after hkpWorld::updateCollisionFilterOnEntity.
    void setCollisionFilterInfo(hkUint32 info) { m_collidable.setCollisionFilterInfo(info); }
    hkpCollidableQualityType getQualityType() const { return m_collidable.getQualityType(); }
    void setQualityType(hkpCollidableQualityType quality) { m_collidable.setQualityType(quality); }
    hkReal getAllowedPenetrationDepth() const { return m_collidable.getAllowedPenetrationDepth(); }
    void setAllowedPenetrationDepth(hkReal depth) { m_collidable.setAllowedPenetrationDepth(depth); }
    // The body takes a reference to the new shape and gives up the old one.
    // In a world, a shape that cannot collide alone (none, a bare mesh) is
    // refused with a warning.
    void setShape(const hkpShape* shape);

    bool isActive() const override;
    void activate() override;
    void requestDeactivation() override;

    // The character body made over this body; null for other bodies.
    hkpCharacterRigidBody* getCharacterRigidBody() const { return m_characterBody; }

    // Layer-private: the Bullet body behind this one (see KitBridgeBullet.h).
    btRigidBody* getBulletBody() const { return m_bullet; }

private:
    friend class hkpMotion;
    friend class hkpWorld;
    friend class hkpSurfaceVelocityUtil;
    friend class hkpCharacterRigidBody;

    void setBulletPose(const btTransform& pose);
    void applyBulletMotionType();
    void applyBulletMassProperties();
    void applyBulletGravity();

    // What the world reads of every body in every step first, side by side.
    hkpMotion m_motion;
    btRigidBody* m_bullet = nullptr;
    hkUFloat8 m_maxLinearVelocity;
    hkUFloat8 m_maxAngularVelocity;
    // World-side state: leaving the border was reported; the activity the
    // last step left; the lists in the shape with the change counts seen.
    bool m_outsideBorder = false;
    bool m_wasActive = false;
    struct SeenList
    {
        const hkpListShape* m_list;
        hkUint32 m_changeCount;
    };
    void collectLists(const hkpShape* shape, int depth);
    hkArray<SeenList> m_lists;

    hkReal m_mass;
    hkMatrix3f m_inertia;
    hkVector4f m_centerOfMass;
    hkHalf m_linearDamping;
    hkHalf m_angularDamping;
    hkHalf m_gravityFactor;
    hkReal m_friction;
    hkReal m_restitution;
    // The surface velocity utils on this body, asked before each solve.
    hkArray<hkpSurfaceVelocityUtil*> m_surfaceVelocityUtils;
    // The character body this body is the body of; null for others.
    hkpCharacterRigidBody* m_characterBody = nullptr;
};
