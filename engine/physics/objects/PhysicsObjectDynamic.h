#pragma once
// CPhysicsObjectDynamic: the physics object of one part of a breakable
// physics system (CPhysicsSystem). Every part of a system is modelled around
// the system's common origin: the part's render mesh sits at the system's
// frame while its kit body sits at its own initial pose inside that frame.
// So the object reports and accepts the pose of the part's frame,
// F = B * T0^-1 (B the body's transform now, T0 the body's transform when the
// object was made, its pose in the kit file), not the body's own pose.
// Attaching and detaching also add and remove the part's constraints once
// both of their bodies are in the world.
//
// Failure: the object needs its record's body; the system makes objects only
// for records with one. The body belongs to the system's kit clone, so once
// the system is gone the object may only be deleted.
//
// Ownership: the system creates the object; a part entity owns it once the
// part is handed out, and deletes it through the virtual destructor, which
// tells a living system that the record lost its object.
//
// Threads: main thread, between physics steps.

#include "core/base/String.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CPhysicsSystem;

class CPhysicsObjectDynamic : public CPhysicsObject
{
public:
    // Stores the body's transform now and its inverse, and makes the body's
    // kit user data this object's record.
    CPhysicsObjectDynamic(CPhysicsSystem* system, uint32_t index);
    // A living system's record loses its object pointer.
    ~CPhysicsObjectDynamic() override;

    // --- The part's frame F ---
    void GetWorldTransform(Vec3& position, Quaternion& rotation) const override;
    Vec3 GetWorldPosition() const override;
    Quaternion GetWorldRotation() const override;
    // The body's centre of mass in world space.
    Vec3 GetCenterOfMass() const override;
    // The centre of mass as seen from F (body space, transformed by T0).
    Vec3 GetLocalCenterOfMass() const override;
    CPhysicsShapeRes* GetPhysicsShapeResource() const override;

    // The body becomes (position, rotation normalised) * T0; the position
    // and rotation setters keep F's rotation, respectively F's position.
    void SetWorldTransform(const Vec3& position, const Quaternion& rotation) override;
    void SetWorldPosition(const Vec3& position) override;
    void SetWorldRotation(const Quaternion& rotation) override;
    // ApplyHardFrame toward the body pose (p, q) * T0 with the frame's
    // inverse simulated time; the position and rotation forms keep the other
    // half of F as the plain setters do.
    void SetWorldTransformContinuous(const Vec3& position, const Quaternion& rotation) override;
    void SetWorldPositionContinuous(const Vec3& position) override;
    void SetWorldRotationContinuous(const Quaternion& rotation) override;

    // The body, then every constraint of the part whose other body is
    // already in (or which has no other body).
    void AttachToPhysicsWorld(CPhysicsWorld& world) override;
    // The constraints that were in, then the body.
    void DetachFromPhysicsWorld(CPhysicsWorld& world) override;

    // Activate the body, then push it (the two-argument form at a world
    // point: the point first, the impulse second).
    void ApplyImpulse(const Vec4& impulse) override;
    void ApplyImpulse(const Vec4& point, const Vec4& impulse) override;

    const hkpRigidBody* GetHavokRigidBody() const override { return m_body; }
    hkpRigidBody* GetHavokRigidBody() override { return m_body; }
    CPhysicsObjectDynamic* AsDynamic() override { return this; }
    const CPhysicsObjectDynamic* AsDynamic() const override { return this; }

    // Whether the global physics world holds the body.
    bool IsAttached() const;
    // The body's kit name: the part's name in the system.
    String GetName() const;
    // The part's number of child parts, and a child's body name (empty for a
    // child number out of range).
    int GetChildNum() const;
    String GetChildName(int child) const;

    CPhysicsSystem* GetPhysicsSystem() const { return m_system; }
    uint32_t GetObjectIndex() const { return m_index; }
    const hkTransformf& GetInitialTransform() const { return m_initialTransform; }
    const hkTransformf& GetInvInitialTransform() const { return m_invInitialTransform; }
    // The system is going away: forget it.
    void ClearPhysicsSystem() { m_system = nullptr; }

private:
    // The body's transform for a frame pose: (position, rotation) * T0.
    hkTransformf BodyTransformForFrame(const Vec3& position, const Quaternion& rotation) const;
    // F = B * T0^-1.
    hkTransformf FrameTransform() const;

    CPhysicsSystem* m_system;
    uint32_t m_index;
    hkTransformf m_invInitialTransform;
    hkTransformf m_initialTransform;
    // The record's body (owned by the system's kit clone).
    hkpRigidBody* m_body;
};
