#pragma once
// CPhysicsObject: the engine's wrapper of one kit rigid body that belongs to
// a world entity (in practice a static mesh). The derived kinds own the body;
// the base owns the record the body carries as its kit user data and an
// optional surface velocity listener, and answers every query or change that
// needs only the body: velocities, mass, friction, damping, limits, pinning,
// activity, the bounding box, driving the body to a pose by velocities, and
// the triangles around a hit for decals. It also makes the filter words of
// new bodies (a layer and a fresh system group).
//
// Failure: the non-virtual operations need a body (GetHavokRigidBody() not
// null); a failed object must not be used. Fixed bodies answer zero
// velocities and ignore velocity changes and pinning. Without a listener the
// surface velocity calls do nothing (its velocity reads as zero).
//
// Ownership: the owning entity deletes the object through the virtual
// destructor; the object holds one kit reference to its listener.
//
// Threads: main thread, between physics steps. CreateFilterInfo changes the
// physics world's filter (its system-group counter).

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsUserData.h"

#include <cstdint>

struct Matrix;
class CPhysicsContactInfo;
class CPhysicsObjectDynamic;
class CPhysicsShapeRes;
class CPhysicsSurfaceVelocity;
class CPhysicsWorld;
class hkpRigidBody;

class CPhysicsObject
{
public:
    CPhysicsObject() = default;
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;
    // Releases the listener; the user data record clears itself.
    virtual ~CPhysicsObject();

    // --- Pose ---
    virtual void GetWorldTransform(Vec3& position, Quaternion& rotation) const = 0;
    virtual Vec3 GetWorldPosition() const = 0;
    virtual Quaternion GetWorldRotation() const = 0;
    // The world position and the zero vector unless a kind knows better.
    virtual Vec3 GetCenterOfMass() const { return GetWorldPosition(); }
    virtual Vec3 GetLocalCenterOfMass() const { return Vec3(0.0f, 0.0f, 0.0f); }
    virtual CPhysicsShapeRes* GetPhysicsShapeResource() const { return nullptr; }

    // The continuous setters move the body by velocities over the next step
    // (it pushes what it meets); the plain ones teleport it.
    virtual void SetWorldTransformContinuous(const Vec3& position, const Quaternion& rotation)
    {
        SetWorldTransform(position, rotation);
    }
    virtual void SetWorldPositionContinuous(const Vec3& position) { SetWorldPosition(position); }
    virtual void SetWorldRotationContinuous(const Quaternion& rotation) { SetWorldRotation(rotation); }
    virtual void SetWorldTransform(const Vec3&, const Quaternion&) {}
    virtual void SetWorldPosition(const Vec3&) {}
    virtual void SetWorldRotation(const Quaternion&) {}

    virtual void AttachToPhysicsWorld(CPhysicsWorld&) {}
    virtual void DetachFromPhysicsWorld(CPhysicsWorld&) {}
    virtual void ApplyImpulse(const Vec4&) {}
    // The world point first, the impulse second.
    virtual void ApplyImpulse(const Vec4&, const Vec4&) {}

    virtual const hkpRigidBody* GetHavokRigidBody() const { return nullptr; }
    virtual hkpRigidBody* GetHavokRigidBody() { return nullptr; }
    virtual CPhysicsObjectDynamic* AsDynamic() { return nullptr; }
    virtual const CPhysicsObjectDynamic* AsDynamic() const { return nullptr; }

    // --- State of the body ---
    bool IsActive() const;
    bool IsDynamic() const { return AsDynamic() != nullptr; }
    bool IsActiveAndDynamic() const { return IsDynamic() && IsActive(); }
    bool IsFixed() const;
    bool IsFixedOrKeyframed() const;
    bool GetPinned() const { return IsFixedOrKeyframed(); }
    bool IsAttachedToPhysicsWorld() const;

    // --- Material and dynamics settings of the body ---
    float GetMass() const;
    void SetMass(float mass);
    float GetFriction() const;
    void SetFriction(float friction);
    float GetRestitution() const;
    void SetRestitution(float restitution);
    float GetVelocityDamping() const;
    void SetVelocityDamping(float damping);
    float GetAngularDamping() const;
    void SetAngularDamping(float damping);
    float GetMaxVelocity() const;
    void SetMaxVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);

    // --- Velocities: zero for, and ignored by, a fixed body ---
    Vec3 GetVelocity() const;
    Vec3 GetAngularVelocity() const;
    // Activate the body, then set.
    void SetVelocity(float x, float y, float z);
    void SetAngularVelocity(float x, float y, float z);
    // v + w x (point - centre of mass).
    Vec3 GetVelocityAtPoint(const Vec3& point) const;

    // Pinning makes a dynamic body keyframed and still; releasing makes it
    // dynamic again. Nothing for a fixed body.
    void Pin(bool pin);

    // The world box of the body's shape.
    Box GetBoundingBox() const;
    void MarkForWrite() {}
    void UnmarkForWrite() {}

    // Sets velocities that bring the body to the pose within one step of
    // 1 / invTimeStep seconds, raising its velocity limits when needed. A
    // sleeping body already at the pose (within 0.001) is left alone.
    void ApplyHardFrame(const Vec3& position, const Quaternion& rotation, float invTimeStep);

    // For a decal: appends to triangles the vertices (in the shape
    // resource's coordinates, three per triangle) of the hit mesh's
    // triangles of the contact's subpart that meet a box of the given full
    // size placed by transform. Always true.
    bool GetGeometryStatic(const Matrix& transform, const Vec3& size, const CPhysicsContactInfo& contact,
                           TDynArray<Vec3>& triangles);

    // A filter word of the layer with a fresh system group: the word
    // collides with everything its layer allows, other words of this
    // object included. Takes the group from the physics world's filter.
    static uint32_t CreateFilterInfo(EPhysicsLayer layer);
    // The physics world's next system group (read, then counted up).
    static uint32_t TakeSystemGroup();

    // --- Surface velocity ---
    // Makes an enabled listener with the velocity and activates the body.
    void CreateSurfaceVelocity(const Vec3& velocity);
    // Called by the creator right after it set the user data: a static mesh
    // owner whose first chunk's material moves its surface gets a listener.
    void CheckMaterialForSurfaceVelocity();
    void EnableSurfaceVelocity(bool enable);
    bool IsSurfaceVelocityEnabled() const;
    void SetSurfaceVelocity(const Vec3& velocity);
    Vec3 GetSurfaceVelocity() const;
    CPhysicsSurfaceVelocity* GetSurfaceVelocityListener() const { return m_surfaceVelocity; }

    // --- Fields, in this order ---
    // The record every body of the object carries as its kit user data;
    // the creator fills it for the owning entity.
    CPhysicsEntityInfo m_userData;

protected:
    CPhysicsSurfaceVelocity* m_surfaceVelocity = nullptr;
};
