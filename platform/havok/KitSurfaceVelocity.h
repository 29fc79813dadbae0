#pragma once
// hkpSurfaceVelocityUtil: makes a rigid body's surface move without the body
// moving (a conveyor belt): bodies that touch it are carried at the surface
// velocity, as far as friction lets them.
//
// The util is a kit object (reference counted) and a contact and entity
// listener on its one body, which holds no reference on it: its owner does.
// Its contactPointCallback gives a contact point of the body the surface
// velocity (the part of it along the contact plane becomes the target speed
// of the point's friction); the world asks it about every contact point of
// the body before each solve, since Bullet's points lose their friction
// settings whenever a collision pass refreshes them. The contact added,
// removed and process callbacks do nothing here and may be overridden.
// entityDeletedCallback (the body goes) detaches the util; destroying the
// util detaches it too, and the body's points go back to plain friction.
//
// Threads: made, changed and destroyed between steps on the stepping thread.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitListeners.h"
#include "platform/havok/KitMath.h"

class hkpEntity;
class hkpRigidBody;
class hkpWorld;

class hkpSurfaceVelocityUtil : public hkReferencedObject, public hkpCollisionListener, public hkpEntityListener
{
public:
    // Listens on the body (not null) from now on.
    hkpSurfaceVelocityUtil(hkpRigidBody* body, const hkVector4f& surfaceVelocity);
    ~hkpSurfaceVelocityUtil() override;
    hkpSurfaceVelocityUtil(const hkpSurfaceVelocityUtil&) = delete;
    hkpSurfaceVelocityUtil& operator=(const hkpSurfaceVelocityUtil&) = delete;

    // World space; takes effect from the next step.
    void setSurfaceVelocity(const hkVector4f& velocity);
    const hkVector4f& getSurfaceVelocity() const { return m_surfaceVelocity; }
    // The body; null once it was deleted.
    hkpRigidBody* getRigidBody() const { return m_rigidBody; }

    void contactPointCallback(const hkpContactPointEvent& event) override;
    void contactPointAddedCallback(hkpContactPointAddedEvent&) override {}
    void contactPointRemovedCallback(hkpContactPointRemovedEvent&) override {}
    void contactProcessCallback(hkpContactProcessEvent&) override {}

    void entityAddedCallback(hkpEntity*) override {}
    void entityRemovedCallback(hkpEntity*) override {}
    void entityDeletedCallback(hkpEntity* entity) override;

protected:
    hkpRigidBody* m_rigidBody;
    hkVector4f m_surfaceVelocity;

private:
    friend class hkpWorld;
    // Before a solve: every contact point of a body with a util, through
    // the utils' contactPointCallback.
    static void applyBeforeSolve(hkpWorld* world);
    void detach();
};
