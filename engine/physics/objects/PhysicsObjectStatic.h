#pragma once
// The physics objects of bodies that do not move by themselves.
// CPhysicsObjectStatic: a level section or script mesh (a fixed body over the
// compound shape of the physics shape resource of the mesh's name, each mesh
// on the layer of its material's collision group), or an invisible blocker (a
// keyframed box on a layer of the caller's choice, resizable in place).
// CPhysicsObjectStaticPremade: a mesh whose kit file holds a hand-made
// simplified body: the detailed compound shape on EPL_LevelDynamic and the
// kit file's single body, made fixed, on EPL_LevelDynamicLowRes.
//
// Lifecycle: created empty, initialised once (Init, InitBlocker or
// InitFromHKX), its user data filled by the creator, attached and detached
// with its entity, deleted by its entity. A failed object has no body and
// must not be attached.
//
// Failure: Init fails silently (the caller logs); InitFromHKX logs a warning
// naming the kit file and fails. Impulses do not move these objects.
//
// Ownership: one kit reference to each body, one resource reference to the
// shape resource (and the kit resource), one kit reference to the cloned kit
// system. The shape resource must outlive the bodies made from it.
//
// Threads: main thread, between physics steps.

#include "core/base/String.h"
#include "engine/physics/objects/PhysicsObject.h"

class CHavokRes;
class hkpPhysicsSystem;
class hkpShape;

class CPhysicsObjectStatic : public CPhysicsObject
{
public:
    CPhysicsObjectStatic() = default;
    // Clears the body's user data, releases the body and the resource.
    ~CPhysicsObjectStatic() override;

    // A fixed body over the compound shape of the named shape resource;
    // false when there is no resource or no shape.
    bool Init(const String& name, const Vec3& position, const Quaternion& rotation);
    // A keyframed box of full extents size on the layer, with a fresh system
    // group; not attached. Always true.
    bool InitBlocker(const Vec3& size, const Vec3& position, const Quaternion& rotation, EPhysicsLayer layer);
    // A box of the new full extents replaces the blocker's shape; the body,
    // its layer and its group stay.
    void UpdateBlocker(const Vec3& size);

    void GetWorldTransform(Vec3& position, Quaternion& rotation) const override;
    Vec3 GetWorldPosition() const override;
    Quaternion GetWorldRotation() const override;
    CPhysicsShapeRes* GetPhysicsShapeResource() const override { return m_shapeRes; }

    // Over the next step, by ApplyHardFrame with the frame's inverse
    // simulated time.
    void SetWorldTransformContinuous(const Vec3& position, const Quaternion& rotation) override;
    void SetWorldPositionContinuous(const Vec3& position) override;
    void SetWorldRotationContinuous(const Quaternion& rotation) override;
    void SetWorldTransform(const Vec3& position, const Quaternion& rotation) override;
    void SetWorldPosition(const Vec3& position) override;
    void SetWorldRotation(const Quaternion& rotation) override;

    void AttachToPhysicsWorld(CPhysicsWorld& world) override;
    void DetachFromPhysicsWorld(CPhysicsWorld& world) override;

    const hkpRigidBody* GetHavokRigidBody() const override { return m_body; }
    hkpRigidBody* GetHavokRigidBody() override { return m_body; }

protected:
    // A fixed body of friction and restitution 1 over the shape at the pose;
    // the body takes over the shape's creation reference.
    hkpRigidBody* CreateFixedBody(const hkpShape* shape, const Vec3& position, const Quaternion& rotation);

    hkpRigidBody* m_body = nullptr;
    CPhysicsShapeRes* m_shapeRes = nullptr;
};

class CPhysicsObjectStaticPremade : public CPhysicsObjectStatic
{
public:
    CPhysicsObjectStaticPremade() = default;
    // Cleanup, then the static object's destruction.
    ~CPhysicsObjectStaticPremade() override;

    // The detailed body from the shape resource of the name and the
    // simplified body from the kit file of the name; false, with a warning,
    // when either cannot be made. The detailed body may stay after a failure
    // of the simplified one.
    bool InitFromHKX(const String& name, const Vec3& position, const Quaternion& rotation);
    // Releases the simplified body, the cloned system and the kit resource.
    void Cleanup();

    // First the detailed body, then the simplified one.
    void SetWorldTransform(const Vec3& position, const Quaternion& rotation) override;
    void SetWorldPosition(const Vec3& position) override;
    void SetWorldRotation(const Quaternion& rotation) override;
    void AttachToPhysicsWorld(CPhysicsWorld& world) override;
    void DetachFromPhysicsWorld(CPhysicsWorld& world) override;

    const hkpRigidBody* GetSimplifiedRigidBody() const { return m_simplifiedBody; }

protected:
    hkpRigidBody* m_simplifiedBody = nullptr;
    hkpPhysicsSystem* m_system = nullptr;
    CHavokRes* m_havokRes = nullptr;
};
