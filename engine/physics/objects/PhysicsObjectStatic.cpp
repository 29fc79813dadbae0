/*
 * Builds and moves the bodies of static meshes in three ways: a fixed body from a shape resource,
 * a keyframed box used as a blocker, and a premade pair. The pair joins a fixed body of the full
 * compound shape with the single simplified body of a kit file, and both share one pose and one
 * user data record. An init call has to succeed before the pose, attach or detach methods are
 * used, since they dereference the body. The object holds references to its bodies and resources,
 * and the destructors give them back.
 */
#include "engine/physics/objects/PhysicsObjectStatic.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"

#include <algorithm>

namespace
{
// Simplified bodies of props sink at most this deep before they push back.
constexpr float kMinPremadePenetration = 0.05f;

hkVector4f StaticKitVector(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}

hkQuaternionf StaticKitRotation(const Quaternion& q)
{
    hkQuaternionf out;
    QuaternionToHavokQuaternion(q, out);
    return out;
}

hkTransformf StaticKitTransform(const Vec3& position, const Quaternion& rotation)
{
    return hkTransformf(StaticKitRotation(rotation), StaticKitVector(position));
}

// The kit box takes half extents, so a size of (2, 4, 6) becomes (1, 2, 3). The caller owns the
// one reference of the new shape and must drop it.
hkpBoxShape* CreateBlockerShape(const Vec3& size) { return new hkpBoxShape(StaticKitVector(size * 0.5f)); }

float InvSimulatedTime() { return GPhysicsWorld->m_invSimulatedTime; }
} // namespace

// The user data is cleared before the reference is dropped because another holder can keep the
// body alive after this object's record is gone. The shape resource is released after the body
// that uses its shape.
CPhysicsObjectStatic::~CPhysicsObjectStatic()
{
    if (m_body)
    {
        m_body->setUserData(0);
        m_body->removeReference();
        m_body = nullptr;
    }
    if (m_shapeRes)
    {
        m_shapeRes->RemoveRef(0);
        m_shapeRes = nullptr;
    }
}

// Uses up the caller's reference to the shape: the body takes its own on construction, then the
// caller's is removed. The returned body carries one reference, which the caller must release.
hkpRigidBody* CPhysicsObjectStatic::CreateFixedBody(const hkpShape* shape, const Vec3& position,
                                                    const Quaternion& rotation)
{
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = StaticKitVector(position);
    info.m_rotation = StaticKitRotation(rotation);
    info.m_friction = 1.0f;
    info.m_restitution = 1.0f;
    info.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(info);
    body->setUserData(reinterpret_cast<hkUlong>(&m_userData));
    shape->removeReference();
    return body;
}

// Meant to run once per object, as the stored pointers are overwritten without a release. On
// failure the object holds neither a resource nor a body.
bool CPhysicsObjectStatic::Init(const String& name, const Vec3& position, const Quaternion& rotation)
{
    m_shapeRes = GPhysicsShapeRes.GetRes(name, 0);
    if (!m_shapeRes)
        return false;
    // This shape arrives with a reference that CreateFixedBody later gives back, so it must not be
    // released here as well.
    const hkpShape* shape = m_shapeRes->GetCompoundHavokShape(EPhysicsLayer(0));
    if (!shape)
    {
        m_shapeRes->RemoveRef(0);
        m_shapeRes = nullptr;
        return false;
    }
    m_body = CreateFixedBody(shape, position, rotation);
    return true;
}

bool CPhysicsObjectStatic::InitBlocker(const Vec3& size, const Vec3& position, const Quaternion& rotation,
                                       EPhysicsLayer layer)
{
    hkpRigidBodyCinfo info;
    info.m_shape = CreateBlockerShape(size);
    info.m_position = StaticKitVector(position);
    info.m_rotation = StaticKitRotation(rotation);
    // Keyframed rather than fixed, because a fixed body ignores velocity changes and the
    // continuous setters work through velocities.
    info.m_motionType = hkpMotion::MOTION_KEYFRAMED;
    m_body = new hkpRigidBody(info);
    // Safe to drop only now that the body holds its own reference; any earlier and the shape would
    // be deleted before use.
    info.m_shape->removeReference();
    m_body->setUserData(reinterpret_cast<hkUlong>(&m_userData));
    // CreateFilterInfo draws a new system group from the physics world's filter, so the world must
    // exist by now.
    m_body->setCollisionFilterInfo(CreateFilterInfo(layer));
    return true;
}

// Swaps only the box; the body keeps its pose, layer and user data. The body takes its own
// reference to the new shape, so the local one is dropped.
void CPhysicsObjectStatic::UpdateBlocker(const Vec3& size)
{
    hkpBoxShape* shape = CreateBlockerShape(size);
    m_body->setShape(shape);
    shape->removeReference();
}

void CPhysicsObjectStatic::GetWorldTransform(Vec3& position, Quaternion& rotation) const
{
    position = GetWorldPosition();
    rotation = GetWorldRotation();
}

Vec3 CPhysicsObjectStatic::GetWorldPosition() const { return HavokVectorToVec3(m_body->getPosition()); }

Quaternion CPhysicsObjectStatic::GetWorldRotation() const { return HavokQuaternionToQuaternion(m_body->getRotation()); }

void CPhysicsObjectStatic::SetWorldTransformContinuous(const Vec3& position, const Quaternion& rotation)
{
    ApplyHardFrame(position, rotation, InvSimulatedTime());
}

void CPhysicsObjectStatic::SetWorldPositionContinuous(const Vec3& position)
{
    // The half of the pose that is not given is read from the body as it stands now, so the drive
    // does not turn it.
    ApplyHardFrame(position, GetWorldRotation(), InvSimulatedTime());
}

void CPhysicsObjectStatic::SetWorldRotationContinuous(const Quaternion& rotation)
{
    ApplyHardFrame(GetWorldPosition(), rotation, InvSimulatedTime());
}

void CPhysicsObjectStatic::SetWorldTransform(const Vec3& position, const Quaternion& rotation)
{
    m_body->setTransform(StaticKitTransform(position, rotation));
}

void CPhysicsObjectStatic::SetWorldPosition(const Vec3& position) { m_body->setPosition(StaticKitVector(position)); }

void CPhysicsObjectStatic::SetWorldRotation(const Quaternion& rotation)
{
    m_body->setRotation(StaticKitRotation(rotation));
}

void CPhysicsObjectStatic::AttachToPhysicsWorld(CPhysicsWorld& world) { world.AddEntity(m_body); }

void CPhysicsObjectStatic::DetachFromPhysicsWorld(CPhysicsWorld& world) { world.RemoveEntity(m_body); }

// Runs before the base destructor, so the record named by the simplified body's user data still
// exists while it is cleared.
CPhysicsObjectStaticPremade::~CPhysicsObjectStaticPremade() { Cleanup(); }

// Releases only what this kind adds; m_body and m_shapeRes stay for the base destructor. Nulling
// the pointers lets it run twice, once from a failed InitFromHKX and again on destruction.
void CPhysicsObjectStaticPremade::Cleanup()
{
    if (m_simplifiedBody)
    {
        m_simplifiedBody->setUserData(0);
        m_simplifiedBody->removeReference();
    }
    if (m_system)
        m_system->removeReference();
    if (m_havokRes)
        m_havokRes->RemoveRef(0);
    m_simplifiedBody = nullptr;
    m_system = nullptr;
    m_havokRes = nullptr;
}

// The same name must lead to both a kit physics system and a shape resource. Any missing piece
// logs a warning and returns false.
bool CPhysicsObjectStaticPremade::InitFromHKX(const String& name, const Vec3& position, const Quaternion& rotation)
{
    const auto fail = [&](const char* message)
    {
        Cleanup();
        GLogSystem.PrintF(nullptr, LOG_WARNING, message, name.c_str());
        return false;
    };

    m_havokRes = GHavokRes.GetRes(name, 0);
    if (!m_havokRes)
        return fail("Unable to load physics system '%s'\n");
    m_system = m_havokRes->GetHavokPhysicalSystemInstance();
    if (!m_system)
        return fail("Unable to get physics system instance from '%s'\n");
    m_shapeRes = GPhysicsShapeRes.GetRes(name, 0);
    if (!m_shapeRes)
        return fail("Unable to get physics shape resource '%s'\n");
    const hkpShape* shape = m_shapeRes->GetCompoundHavokShape(EPL_LevelDynamic);
    if (!shape)
        return fail("Trying to load complex havok system as simplified '%s'\n");
    m_body = CreateFixedBody(shape, position, rotation);

    // The full body already exists here, so a system with zero or several bodies fails with m_body
    // still set; the base destructor releases it.
    if (m_system->getRigidBodies().getSize() != 1)
        return fail("Trying to load complex havok system as simplified '%s'\n");
    m_simplifiedBody = m_system->getRigidBodies()[0];
    // A reference of its own, besides the one on the system; Cleanup drops both.
    m_simplifiedBody->addReference();
    m_simplifiedBody->setMotionType(hkpMotion::MOTION_FIXED, HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE,
                                    HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    // Raises the depth but does not lower it: 0.01 becomes 0.05, while 0.2 stays.
    m_simplifiedBody->setAllowedPenetrationDepth(
        std::max(m_simplifiedBody->getAllowedPenetrationDepth(), kMinPremadePenetration));
    m_simplifiedBody->setQualityType(HK_COLLIDABLE_QUALITY_FIXED);
    // Replaces the pose from the kit file so that both bodies coincide from the start.
    m_simplifiedBody->setPositionAndRotation(StaticKitVector(position), StaticKitRotation(rotation));
    m_simplifiedBody->setUserData(reinterpret_cast<hkUlong>(&m_userData));
    // The simplified body gets its own layer, apart from the full body, which receives no filter
    // word in this method.
    m_simplifiedBody->setCollisionFilterInfo(CreateFilterInfo(EPL_LevelDynamicLowRes));
    return true;
}

// Both bodies must get each pose change, or the simplified one would stay behind at the old place.
void CPhysicsObjectStaticPremade::SetWorldTransform(const Vec3& position, const Quaternion& rotation)
{
    CPhysicsObjectStatic::SetWorldTransform(position, rotation);
    if (m_simplifiedBody)
        m_simplifiedBody->setTransform(StaticKitTransform(position, rotation));
}

void CPhysicsObjectStaticPremade::SetWorldPosition(const Vec3& position)
{
    CPhysicsObjectStatic::SetWorldPosition(position);
    if (m_simplifiedBody)
        m_simplifiedBody->setPosition(StaticKitVector(position));
}

void CPhysicsObjectStaticPremade::SetWorldRotation(const Quaternion& rotation)
{
    CPhysicsObjectStatic::SetWorldRotation(rotation);
    if (m_simplifiedBody)
        m_simplifiedBody->setRotation(StaticKitRotation(rotation));
}

void CPhysicsObjectStaticPremade::AttachToPhysicsWorld(CPhysicsWorld& world)
{
    CPhysicsObjectStatic::AttachToPhysicsWorld(world);
    if (m_simplifiedBody)
        world.AddEntity(m_simplifiedBody);
}

// Mirrors the attach, so neither body remains in the world alone.
void CPhysicsObjectStaticPremade::DetachFromPhysicsWorld(CPhysicsWorld& world)
{
    CPhysicsObjectStatic::DetachFromPhysicsWorld(world);
    if (m_simplifiedBody)
        world.RemoveEntity(m_simplifiedBody);
}
