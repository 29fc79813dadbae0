#pragma once
// The kit's constraints: an instance joins two entities (the second may be
// null: the world itself) through constraint data: a ball and socket, a
// limited hinge, a ragdoll joint (cone, plane and twist limits), or a
// breakable wrapper over any of them that lets go once the joint's impulse
// passes a threshold. The limited hinge and the ragdoll joint are powered
// when they hold motors (platform/havok/KitMotors.h): enabled motors drive
// the joint towards its target rotation within its limits.
//
// In the ragdoll instances of kit files, entity A is the child body and B
// the parent it hangs on.
//
// The data keeps the joint's frames in each body's space; the Bullet joint
// is made when the instance is added to a world and dropped when it is
// removed. Motors, targets and their enabling are read every step; whether
// a hinge holds a motor at all is read when it joins a world. A broken
// constraint stays in its world doing nothing until it is repaired
// (setBroken(false)).
//
// Failure: an instance over a fixed entity A and no B joins nothing useful
// but is accepted. Threads: changed between steps on the stepping thread.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class btTransform;
class btTypedConstraint;
class hkpConstraintInstance;
class hkpConstraintMotor;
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
        CONSTRAINT_TYPE_BREAKABLE = 12,
        CONSTRAINT_TYPE_BALL_SOCKET_CHAIN = 100 // platform/havok/KitChains.h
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
// The angle is A's turn about the axis relative to B (positive by the right
// hand about the axis), zero where the bodies stood when the frames were
// set in world space, whatever their rotations. Frames set in body space
// carry no such pose: their zero is where the bodies' spaces coincide when
// the axes match (more generally, A's x axis made normal to A's axis lines
// up with that turned onto B's axis by the shortest arc). With a motor it
// is powered: the enabled motor drives the angle towards the target angle.
class hkpLimitedHingeConstraintData final : public hkpConstraintData
{
public:
    hkpLimitedHingeConstraintData() = default;
    hkpLimitedHingeConstraintData(const hkpLimitedHingeConstraintData& other);
    hkpLimitedHingeConstraintData& operator=(const hkpLimitedHingeConstraintData&) = delete;
    ~hkpLimitedHingeConstraintData() override;

    void setInWorldSpace(const hkTransformf& bodyATransform, const hkTransformf& bodyBTransform,
                         const hkVector4f& pivot, const hkVector4f& axis);
    void setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB, const hkVector4f& axisA,
                        const hkVector4f& axisB);
    void setMinAngularLimit(hkReal radians) { m_minAngle = radians; }
    void setMaxAngularLimit(hkReal radians) { m_maxAngle = radians; }
    hkReal getMinAngularLimit() const { return m_minAngle; }
    hkReal getMaxAngularLimit() const { return m_maxAngle; }
    // The impulse past which the limits give way; stored, not simulated
    // (Bullet's hinge limits hold whatever the impulse).
    void setBreachImpulse(hkReal impulse) { m_breachImpulse = impulse; }
    hkReal getBreachImpulse() const { return m_breachImpulse; }
    const hkVector4f& getPivotA() const { return m_pivotA; }
    const hkVector4f& getPivotB() const { return m_pivotB; }
    const hkVector4f& getAxisA() const { return m_axisA; }
    const hkVector4f& getAxisB() const { return m_axisB; }

    // Holds a reference to the motor (null removes it).
    void setMotor(hkpConstraintMotor* motor);
    hkpConstraintMotor* getMotor() const { return m_motor; }
    void setMotorEnabled(hkBool enabled) { m_motorEnabled = enabled; }
    hkBool isMotorEnabled() const { return m_motorEnabled; }
    void setMotorTargetAngle(hkReal radians) { m_motorTargetAngle = radians; }
    hkReal getMotorTargetAngle() const { return m_motorTargetAngle; }
    // The hinge angle of body A at the given rotation relative to body B
    // (A's orientation seen in B's space).
    hkReal getAngleOfBodies(const hkQuaternionf& bodyAInBodyB) const;

    ConstraintType getType() const override { return CONSTRAINT_TYPE_LIMITEDHINGE; }
    // Keeps the limits and shares the motor.
    hkpConstraintData* clone() const override;
    btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const override;

private:
    // The hinge's frame in each body (Bullet's hinge frames).
    btTransform frameA() const;
    btTransform frameB() const;

    hkVector4f m_pivotA;
    hkVector4f m_pivotB;
    hkVector4f m_axisA{1.0f, 0.0f, 0.0f};
    hkVector4f m_axisB{1.0f, 0.0f, 0.0f};
    // A direction normal to the axis in each body, the two lined up at
    // angle 0.
    hkVector4f m_perpA{0.0f, 0.0f, -1.0f};
    hkVector4f m_perpB{0.0f, 0.0f, -1.0f};
    hkReal m_minAngle = -3.14159265f;
    hkReal m_maxAngle = 3.14159265f;
    hkReal m_breachImpulse = 3.40282347e38f;
    hkpConstraintMotor* m_motor = nullptr;
    hkReal m_motorTargetAngle = 0.0f;
    hkBool m_motorEnabled = false;
};

// A ragdoll joint: a ball and socket whose bodies keep within three limits,
// each measured between the joint's frames. Frame A's axes are A's twist
// axis, A's plane axis and their cross product; frame B's the same of B.
// - cone: the angle between the two twist axes is at most the cone angle;
// - plane: the angle of A's twist axis out of the plane normal to B's plane
//   axis (positive towards the plane axis) stays within [plane min, plane max];
// - twist: A's turn about the twist axis relative to B (with the swing taken
//   out) stays within [twist min, twist max].
// With motors it is powered: the enabled motors drive frame A's rotation in
// frame B towards the target, one motor per axis of frame B (twist, plane,
// and their cross product: the cone motor).
class hkpRagdollConstraintData final : public hkpConstraintData
{
public:
    enum MotorIndex
    {
        MOTOR_TWIST = 0,
        MOTOR_PLANE = 1,
        MOTOR_CONE = 2
    };

    hkpRagdollConstraintData();
    hkpRagdollConstraintData(const hkpRagdollConstraintData& other);
    hkpRagdollConstraintData& operator=(const hkpRagdollConstraintData&) = delete;
    ~hkpRagdollConstraintData() override;

    // The pivot and the two axes in world space, with both bodies at the
    // given poses; the plane axis is made normal to the twist axis.
    void setInWorldSpace(const hkTransformf& bodyATransform, const hkTransformf& bodyBTransform,
                         const hkVector4f& pivot, const hkVector4f& twistAxis, const hkVector4f& planeAxis);
    // Pivots and axes in each body's space; each plane axis is made normal
    // to its twist axis.
    void setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB, const hkVector4f& planeAxisA,
                        const hkVector4f& planeAxisB, const hkVector4f& twistAxisA, const hkVector4f& twistAxisB);

    void setConeAngularLimit(hkReal radians) { m_coneAngle = radians; }
    void setPlaneMinAngularLimit(hkReal radians) { m_planeMin = radians; }
    void setPlaneMaxAngularLimit(hkReal radians) { m_planeMax = radians; }
    void setTwistMinAngularLimit(hkReal radians) { m_twistMin = radians; }
    void setTwistMaxAngularLimit(hkReal radians) { m_twistMax = radians; }
    hkReal getConeAngularLimit() const { return m_coneAngle; }
    hkReal getPlaneMinAngularLimit() const { return m_planeMin; }
    hkReal getPlaneMaxAngularLimit() const { return m_planeMax; }
    hkReal getTwistMinAngularLimit() const { return m_twistMin; }
    hkReal getTwistMaxAngularLimit() const { return m_twistMax; }

    // The joint frames in each body's space: columns twist, plane, their
    // cross product; translation the pivot.
    const hkTransformf& getFrameA() const { return m_frameA; }
    const hkTransformf& getFrameB() const { return m_frameB; }

    // Motors: each holds a reference (null removes it).
    void setTwistMotor(hkpConstraintMotor* motor) { setMotor(MOTOR_TWIST, motor); }
    void setPlaneMotor(hkpConstraintMotor* motor) { setMotor(MOTOR_PLANE, motor); }
    void setConeMotor(hkpConstraintMotor* motor) { setMotor(MOTOR_CONE, motor); }
    void setMotor(MotorIndex index, hkpConstraintMotor* motor);
    hkpConstraintMotor* getTwistMotor() const { return m_motors[MOTOR_TWIST]; }
    hkpConstraintMotor* getPlaneMotor() const { return m_motors[MOTOR_PLANE]; }
    hkpConstraintMotor* getConeMotor() const { return m_motors[MOTOR_CONE]; }
    hkpConstraintMotor* getMotor(MotorIndex index) const { return m_motors[index]; }
    void setMotorsEnabled(hkBool enabled) { m_motorsEnabled = enabled; }
    hkBool areMotorsEnabled() const { return m_motorsEnabled; }

    // The target: frame A's rotation in frame B (identity: the frames
    // aligned, as where the bodies stood when the frames were set in world
    // space).
    void setTarget(const hkQuaternionf& frameAInFrameB) { m_target = frameAInFrameB; }
    const hkQuaternionf& getTarget() const { return m_target; }
    // The target given as body A's orientation seen in body B's space.
    void setTargetRelativeOrientationOfBodies(const hkQuaternionf& bodyAInBodyB);

    ConstraintType getType() const override { return CONSTRAINT_TYPE_RAGDOLL; }
    // Keeps the frames, limits and target; shares the motors.
    hkpConstraintData* clone() const override;
    btTypedConstraint* createBulletConstraint(btRigidBody& a, btRigidBody& b) const override;

private:
    hkTransformf m_frameA;
    hkTransformf m_frameB;
    hkReal m_coneAngle = 1.0f;
    hkReal m_planeMin = -1.0f;
    hkReal m_planeMax = 1.0f;
    hkReal m_twistMin = -0.5f;
    hkReal m_twistMax = 0.5f;
    hkpConstraintMotor* m_motors[3] = {nullptr, nullptr, nullptr};
    hkQuaternionf m_target{0.0f, 0.0f, 0.0f, 1.0f};
    hkBool m_motorsEnabled = false;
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

    // What a clone of an instance shares with the original.
    enum CloningMode
    {
        CLONE_SHARE_DATA = 0,     // the constraint data
        CLONE_DATA = 1,           // nothing but the motors (they hold settings only)
        CLONE_DATA_AND_MOTORS = 2 // nothing: the data and its motors are copied
    };

    // Holds references to both entities and the data; entityB null joins A
    // to the world.
    hkpConstraintInstance(hkpEntity* entityA, hkpEntity* entityB, hkpConstraintData* data,
                          ConstraintPriority priority = PRIORITY_PSI);
    ~hkpConstraintInstance() override;

    // A new instance over the given entities with this one's priority, user
    // data, enabled state and data (shared or copied by the mode; a
    // breakable's is always copied, its broken state cleared, as its state
    // belongs to one instance); the caller holds its reference.
    hkpConstraintInstance* clone(hkpEntity* newEntityA, hkpEntity* newEntityB, CloningMode mode) const;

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

    // The entity of A or B that is oldEntity becomes newEntity (references
    // and the entities' constraint lists follow); nothing for an entity the
    // instance does not join. In a world the new entity must be in it too
    // (warned and refused otherwise), and the Bullet joint is made again.
    void replaceEntity(hkpEntity* oldEntity, hkpEntity* newEntity);

protected:
    // An instance over no entities yet (a chain adds them).
    explicit hkpConstraintInstance(hkpConstraintData* data);
    // Lists the instance among the entity's constraints, or takes it out.
    void registerWith(hkpEntity* entity);
    void unregisterWith(hkpEntity* entity);
    // The entity pair without references or registration (a chain's pair
    // stands for its slots, which hold them).
    void setPair(hkpEntity* a, hkpEntity* b);
    void clearEntities() { setPair(nullptr, nullptr); }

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

struct hkpConstraintDataUtils
{
    // The joint's pivot in each body's space (a frame's translation; a
    // breakable's wrapped joint); false, pivots untouched, for other kinds.
    static bool getConstraintPivots(const hkpConstraintData* data, hkVector4f& pivotA, hkVector4f& pivotB);
};

// Between the plain and the powered forms of the limited hinge and the
// ragdoll joint (inside a breakable one, its wrapped data changes and the
// threshold stays). Both give a new instance over the same entities, with
// the original's priority, user data and enabled state, that the caller
// holds (the caller releases the original); other kinds get a copy of
// their data.
class hkpConstraintUtils
{
public:
    // The powered form: every motor of the copy is the given one; enabled
    // by enableMotors.
    static hkpConstraintInstance* convertToPowered(const hkpConstraintInstance* originalConstraint,
                                                   hkpConstraintMotor* constraintMotor, hkBool enableMotors);
    // The plain form: the copy holds no motors; frames and limits stay.
    static hkpConstraintInstance* convertToLimits(const hkpConstraintInstance* originalConstraint);
};
