#pragma once
// CPhysicsSurfaceVelocity: the surface velocity of one static body (a
// conveyor belt, an escalator, a current). Rigid bodies touching it are
// carried by the kit's surface velocity utility it derives from, while the
// listener is enabled; physics characters are not carried by contacts, so
// the listener hands them the velocity (and keeps their count of belt
// contacts and the belt's enabled flag) and they add it to their own motion.
//
// Ownership: a kit reference-counted object; the owning CPhysicsObject holds
// the one reference. The utility detaches itself when the body is deleted.
//
// Failure: nothing fails; contacts with bodies that are not characters are
// left to the kit.
//
// Threads: the callbacks run on the stepping thread; the setters on the main
// thread between steps.

#include "core/math/Vector.h"
#include "platform/havok/KitSurfaceVelocity.h"

class CPhysicsCharacter;
class hkpRigidBody;

class CPhysicsSurfaceVelocity : public hkpSurfaceVelocityUtil
{
public:
    // Enabled; activates the body.
    CPhysicsSurfaceVelocity(hkpRigidBody* body, const Vec3& velocity);

    // Enabling activates the body.
    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled != 0; }
    void SetSurfaceVelocity(const Vec3& velocity);
    Vec3 GetSurfaceVelocity() const;

    // The kit's carrying, only while enabled.
    void contactPointCallback(const hkpContactPointEvent& event) override;
    void contactPointAddedCallback(hkpContactPointAddedEvent& event) override;
    void contactPointRemovedCallback(hkpContactPointRemovedEvent& event) override;
    void contactProcessCallback(hkpContactProcessEvent& event) override;

private:
    // The character on the other side of a contact of the body; null when
    // the other body is not a character.
    CPhysicsCharacter* OtherCharacter(const hkpCollidable* a, const hkpCollidable* b) const;

    uint8_t m_enabled = 1;
};
