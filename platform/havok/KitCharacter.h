#pragma once
// The kit's character body: a rigid body with character motion (it never
// rotates and never sleeps) made from an hkpCharacterRigidBodyCinfo, that
// tells whether the ground under it supports it and reaches a wanted
// velocity in the next step.
//
// Support: checkSupport looks for the closest points of the body's shape
// within the support distance (0.1 by default) of every other body of its
// world that the world's filter lets meet it, list children with their own
// filter words. A point whose normal lies within the maximum slope of the
// up vector supports the body; failing that, a point on steeper ground
// makes it slide; walls and ceilings (normals at most level) do neither, and
// with no such point it is unsupported. The ground summary
// (getGround) averages the supporting points: their normals (made unit),
// their distances less the hard support distance and, where the supporters
// move, their velocities at the points.
//
// The body has no gravity of its own: the velocity set is the velocity after
// the step, and its owner adds the gravity it wants. In the step, contacts
// steeper than the maximum slope are flattened (their normal made
// horizontal) so that pushing into a steep slope does not lift the body up
// it; touches on an edge or corner lower over the feet than half the body's
// width (times the unwelding factor) stay as they are, so that the body
// climbs low steps. A dynamic body the character walks into stops it as a
// wall would (moving at the body's velocity) and is pushed with at most the
// maximum force.
//
// Contacts: the body touches what lies within Bullet's contact breaking
// threshold of it (about 2 cm), also where Bullet's own pass would find
// nothing (a character resting a hair above the ground at zero vertical
// speed); such a point lets the body close the gap and no more, as Bullet's
// own points do.
//
// Failure: a body outside any world is unsupported. Threads: a body belongs
// to the thread that steps its world; outside a world, to its creator.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitListeners.h"
#include "platform/havok/KitMath.h"

class hkpShape;
class hkpWorld;

// The time span of one step.
struct hkStepInfo
{
    hkStepInfo() = default;
    // From start to end: delta and its inverse (0 for an empty span).
    hkStepInfo(hkTime startTime, hkTime endTime);

    hkTime m_startTime = 0.0f;
    hkTime m_endTime = 0.0f;
    hkReal m_deltaTime = 0.0f;
    hkReal m_invDeltaTime = 0.0f;
};

// What a support check found under a character.
struct hkpSurfaceInfo
{
    enum SupportedState
    {
        UNSUPPORTED = 0,
        SLIDING = 1,
        SUPPORTED = 2
    };

    SupportedState m_supportedState = SUPPORTED;
    // Unit (or zero without supporters), pointing from the ground to the
    // character.
    hkVector4f m_surfaceNormal{0.0f, 0.0f, 1.0f};
    // Mean velocity of the supporters at their points.
    hkVector4f m_surfaceVelocity;
    // How far the character floats above the ground beyond the hard support
    // distance.
    hkReal m_surfaceDistanceExcess = 0.0f;
    // A supporter is a dynamic body.
    bool m_surfaceIsDynamic = false;
};

struct hkpCharacterRigidBodyCinfo
{
    hkUint32 m_collisionFilterInfo = 0;
    const hkpShape* m_shape = nullptr;
    hkVector4f m_position;
    hkQuaternionf m_rotation;
    hkReal m_mass = 100.0f;
    hkReal m_friction = 0.0f;
    hkReal m_maxLinearVelocity = 20.0f;
    hkReal m_allowedPenetrationDepth = -0.1f;
    hkVector4f m_up{0.0f, 0.0f, 1.0f};
    // Radians from the up vector.
    hkReal m_maxSlope = 1.0471976f;
    hkReal m_maxForce = 1000.0f;
    hkReal m_unweldingHeightOffsetFactor = 0.5f;
    hkReal m_maxSpeedForSimplexSolver = 10.0f;
    hkReal m_supportDistance = 0.1f;
    hkReal m_hardSupportDistance = 0.0f;
    hkUint32 m_vdbColor = 0xA0FF0000u;
};

class hkpCharacterRigidBody : public hkReferencedObject
{
public:
    // One point of the ground under the character: the point on the other
    // body, its normal towards the character with the distance in w, and
    // the other body.
    struct SupportInfo
    {
        hkContactPoint m_point;
        hkpRigidBody* m_rigidBody = nullptr;
    };

    // The body has character motion and quality, the Cinfo's shape (a
    // reference of its own), filter word, pose, mass, friction, velocity
    // limit and allowed penetration depth.
    explicit hkpCharacterRigidBody(const hkpCharacterRigidBodyCinfo& info);
    // Releases the body (it should have left its world).
    ~hkpCharacterRigidBody() override;
    hkpCharacterRigidBody(const hkpCharacterRigidBody&) = delete;
    hkpCharacterRigidBody& operator=(const hkpCharacterRigidBody&) = delete;

    hkpRigidBody* getRigidBody() const { return m_character; }

    // The support state, the summary of the ground with the supporters'
    // velocities, into ground.
    virtual void checkSupport(const hkStepInfo& stepInfo, hkpSurfaceInfo& ground);
    // The state the points within the support distance give, and the
    // points that give it in the order found: the supporting ones, else the
    // sliding ones, else none.
    virtual hkpSurfaceInfo::SupportedState getSupportInfo(const hkStepInfo& stepInfo,
                                                          hkArray<SupportInfo>& supportInfo) const;
    // The summary of supporting points; the velocities of dynamic
    // supporters only with useDynamicBodyVelocities (keyframed ones always).
    virtual void getGround(const hkArray<SupportInfo>& supportInfo, bool useDynamicBodyVelocities,
                           hkpSurfaceInfo& ground) const;

    // The velocity the body should have after the next step of timestep
    // seconds (set at once, keyframed or not); the change it asks for, per
    // second, is kept in m_acceleration. forceSet is accepted for callers
    // of the kit's form.
    void setLinearVelocity(const hkVector4f& velocity, hkReal timestep, bool forceSet = false);
    hkVector4f getLinearVelocity() const;
    void setAngularVelocity(const hkVector4f& velocity);
    hkVector4f getAngularVelocity() const;
    hkVector4f getPosition() const;

    // Radians from the up vector.
    void setMaxSlope(hkReal slope);
    hkReal getMaxSlope() const;

    // Unit up vector.
    hkVector4f m_up;
    // Cosine of the maximum slope.
    hkReal m_maxSlopeCosine;
    hkReal m_maxForce;
    hkReal m_supportDistance;
    hkReal m_hardSupportDistance;
    hkReal m_unweldingHeightOffsetFactor;
    hkReal m_maxSpeedForSimplexSolver;
    hkUint32 m_vdbColor;
    // The change of velocity last asked for, per second.
    hkVector4f m_acceleration;

private:
    friend class hkpWorld;
    // Before a solve: the contacts of the world's character bodies,
    // flattened where steep; whether the world holds any.
    static bool applyBeforeSolve(hkpWorld* world);

    hkpRigidBody* m_character;
};
