#pragma once
// The kit's constraints: an instance joins two entities (the second may be
// null: the world itself) through constraint data: a ball and socket, a
// limited hinge, or a breakable wrapper over either that lets go once the
// joint's impulse passes a threshold.
//
// The data keeps the joint's frames in each body's space; the Bullet joint
// is made when the instance is added to a world and dropped when it is
// removed. A broken constraint stays in its world doing nothing until it
// is repaired (setBroken(false)).
//
// Failure: an instance over a fixed entity A and no B joins nothing useful
// but is accepted. Threads: changed between steps on the stepping thread.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class btTypedConstraint;
class hkpConstraintInstance;
class btRigidBody;
class hkpEntity;
class hkpRigidBody;
class hkpWorld;

class hkpConstraintData : public hkReferencedObject
{
public:
    enum ConstraintType
    {
        CONSTRAINT_TYPE_BALLANDSOCKET = 0,
        CONSTRAINT_TYPE_HINGE = 1,
        CONSTRAINT_TYPE_LIMITEDHINGE = 2,
        CONSTRAINT_TYPE_RAGDOLL = 7,
        CONSTRAINT_TYPE_BREAKABLE = 12
    };

    virtual ConstraintType getType() const = 0;
    // A copy with the same settings (a breakable copies what it wraps).
    virtual hkpConstraintData* clone() const = 0;

    // The Bullet joint over the two bodies (b may be Bullet's fixed body);
    // the layer's own use.
    virtual btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const = 0;
};

class hkpBallAndSocketConstraintData final : public hkpConstraintData
{
public:
    // The pivot in world space, with both bodies at the given poses.
    void setInWorldSpace(const hkTransformf& bodyATransform, const hkTransformf& bodyBTransform,
                         const hkVector4f& pivot);
    void setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB);
    const hkVector4f& getPivotA() const { return m_pivotA; }
    const hkVector4f& getPivotB() const { return m_pivotB; }

    ConstraintType getType() const override { return CONSTRAINT_TYPE_BALLANDSOCKET; }
    hkpConstraintData* clone() const override;
    btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const override;

private:
    hkVector4f m_pivotA;
    hkVector4f m_pivotB;
};

// A hinge about an axis with an angle range (from -pi to pi unless set).
class hkpLimitedHingeConstraintData final : public hkpConstraintData
{
public:
    void setInWorldSpace(const hkTransformf& bodyATransform, const hkTransformf& bodyBTransform,
                         const hkVector4f& pivot, const hkVector4f& axis);
    void setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB, const hkVector4f& axisA,
                        const hkVector4f& axisB);
    void setMinAngularLimit(hkReal radians) { m_minAngle = radians; }
    void setMaxAngularLimit(hkReal radians) { m_maxAngle = radians; }
    hkReal getMinAngularLimit() const { return m_minAngle; }
    hkReal getMaxAngularLimit() const { return m_maxAngle; }
    const hkVector4f& getPivotA() const { return m_pivotA; }
    const hkVector4f& getPivotB() const { return m_pivotB; }
    const hkVector4f& getAxisA() const { return m_axisA; }
    const hkVector4f& getAxisB() const { return m_axisB; }

    ConstraintType getType() const override { return CONSTRAINT_TYPE_LIMITEDHINGE; }
    hkpConstraintData* clone() const override;
    btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const override;

private:
    hkVector4f m_pivotA;
    hkVector4f m_pivotB;
    hkVector4f m_axisA{1.0f, 0.0f, 0.0f};
    hkVector4f m_axisB{1.0f, 0.0f, 0.0f};
    hkReal m_minAngle = -3.14159265f;
    hkReal m_maxAngle = 3.14159265f;
};

// Another constraint's data that breaks once the impulse it needs in a step
// reaches the threshold.
class hkpBreakableConstraintData final : public hkpConstraintData
{
public:
    // Holds a reference to the wrapped data.
    explicit hkpBreakableConstraintData(hkpConstraintData* constraintData);
    ~hkpBreakableConstraintData() override;

    hkpConstraintData* getWrappedConstraintData() const { return m_wrapped; }
    void setThreshold(hkReal threshold);
    hkReal getThreshold() const { return m_threshold; }
    hkBool getIsBroken() const { return m_broken; }
    // Breaks or repairs; a change in a world reaches its constraint
    // listeners (breaking with a zero impulse when set by hand).
    void setBroken(hkBool broken);

    ConstraintType getType() const override { return CONSTRAINT_TYPE_BREAKABLE; }
    // The copy is whole: broken state cleared.
    hkpConstraintData* clone() const override;
    btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const override;

private:
    friend class hkpConstraintInstance;
    friend class hkpWorld;

    hkpConstraintData* m_wrapped;
    hkReal m_threshold = 3.40282347e38f;
    hkBool m_broken = false;
    hkpConstraintInstance* m_instance = nullptr; // the instance over this data, for setBroken
};

class hkpConstraintInstance : public hkReferencedObject
{
public:
    enum ConstraintPriority
    {
        PRIORITY_INVALID = 0,
        PRIORITY_PSI = 1,
        PRIORITY_SIMPLIFIED_TOI_UNUSED = 2,
        PRIORITY_TOI = 3
    };

    // Holds references to both entities and the data; entityB null joins A
    // to the world.
    hkpConstraintInstance(hkpEntity* entityA, hkpEntity* entityB, hkpConstraintData* data,
                          ConstraintPriority priority = PRIORITY_PSI);
    ~hkpConstraintInstance() override;

    hkpEntity* getEntityA() const { return m_entityA; }
    hkpEntity* getEntityB() const { return m_entityB; }
    hkpRigidBody* getRigidBodyA() const;
    hkpRigidBody* getRigidBodyB() const;
    // The entity that is not the given one.
    hkpEntity* getOtherEntity(const hkpEntity* entity) const { return entity == m_entityA ? m_entityB : m_entityA; }
    hkpConstraintData* getData() const { return m_data; }
    ConstraintPriority getPriority() const { return m_priority; }
    // The world the constraint is in; null outside.
    hkpWorld* getOwner() const { return m_owner; }

    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void setEnabled(hkBool enabled);
    hkBool isEnabled() const { return m_enabled; }

    hkUlong getUserData() const { return m_userData; }
    void setUserData(hkUlong data) { m_userData = data; }

private:
    friend class hkpWorld;
    friend class hkpBreakableConstraintData;
    friend btTypedConstraint* hkKitBulletConstraint(const hkpConstraintInstance* constraint);

    void updateBulletEnabled();

    hkpEntity* m_entityA;
    hkpEntity* m_entityB;
    hkpConstraintData* m_data;
    ConstraintPriority m_priority;
    hkpWorld* m_owner = nullptr;
    btTypedConstraint* m_bullet = nullptr;
    hkUlong m_userData = 0;
    hkBool m_enabled = true;
};
