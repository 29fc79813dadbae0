/*
 * Wraps a kit rigid body for the engine: it reads and sets motion state, pins the body, drives it
 * to target frames, collects the mesh triangles inside a box and manages an optional surface
 * velocity. Calls go straight to the body that GetHavokRigidBody returns, and the object itself
 * stores little beyond its user data and one counted reference to the surface velocity. Setters
 * that must take effect on a sleeping body wake it first. Fixed bodies are left alone by the
 * velocity setters and by Pin.
 */
#include "engine/physics/objects/PhysicsObject.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/objects/PhysicsSurfaceVelocity.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/MaterialRes.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitKeyFrame.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// A sleeping body this close to its target is not woken.
constexpr float kHardFrameTolerance = 0.001f;

hkVector4f ObjectKitVector(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}

// Keeps the pairs whose second body is a triangle of one mesh: its parent
// is the tree over that mesh.
class CPhysicsObjectDecalCollector final : public hkpAllCdBodyPairCollector
{
public:
    explicit CPhysicsObjectDecalCollector(const hkpShapeCollection* mesh)
        : m_mesh(mesh)
    {
    }

    void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) override
    {
        const hkpCdBody* parent = bodyB.getParent();
        const hkpShape* shape = parent ? parent->getShape() : nullptr;
        // The type is tested before the cast, since only a MOPP shape may be read as a
        // hkpMoppBvTreeShape. A body without a parent has no tree and is dropped.
        if (!shape || shape->getType() != hkcdShapeType::MOPP ||
            static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection() != m_mesh)
            return;
        hkpAllCdBodyPairCollector::addCdBodyPair(bodyA, bodyB);
    }

private:
    const hkpShapeCollection* m_mesh;
};
} // namespace

CPhysicsObject::~CPhysicsObject()
{
    // The object holds one reference of its own to the surface velocity and gives it back here.
    if (m_surfaceVelocity)
        m_surfaceVelocity->removeReference();
    m_surfaceVelocity = nullptr;
}

// Like the accessors below, this uses the body pointer unchecked, so the object must already have
// its body.
bool CPhysicsObject::IsActive() const { return GetHavokRigidBody()->isActive(); }

bool CPhysicsObject::IsFixed() const { return GetHavokRigidBody()->getMotionType() == hkpMotion::MOTION_FIXED; }

bool CPhysicsObject::IsFixedOrKeyframed() const
{
    const hkpMotion::MotionType type = GetHavokRigidBody()->getMotionType();
    return type == hkpMotion::MOTION_KEYFRAMED || type == hkpMotion::MOTION_FIXED;
}

bool CPhysicsObject::IsAttachedToPhysicsWorld() const { return GetHavokRigidBody()->getWorld() != nullptr; }

float CPhysicsObject::GetMass() const { return GetHavokRigidBody()->getMass(); }
void CPhysicsObject::SetMass(float mass) { GetHavokRigidBody()->setMass(mass); }
float CPhysicsObject::GetFriction() const { return GetHavokRigidBody()->getFriction(); }
void CPhysicsObject::SetFriction(float friction) { GetHavokRigidBody()->setFriction(friction); }
float CPhysicsObject::GetRestitution() const { return GetHavokRigidBody()->getRestitution(); }
void CPhysicsObject::SetRestitution(float restitution) { GetHavokRigidBody()->setRestitution(restitution); }
float CPhysicsObject::GetVelocityDamping() const { return GetHavokRigidBody()->getLinearDamping(); }
void CPhysicsObject::SetVelocityDamping(float damping) { GetHavokRigidBody()->setLinearDamping(damping); }
float CPhysicsObject::GetAngularDamping() const { return GetHavokRigidBody()->getAngularDamping(); }
void CPhysicsObject::SetAngularDamping(float damping) { GetHavokRigidBody()->setAngularDamping(damping); }
float CPhysicsObject::GetMaxVelocity() const { return GetHavokRigidBody()->getMaxLinearVelocity(); }
void CPhysicsObject::SetMaxVelocity(float velocity) { GetHavokRigidBody()->setMaxLinearVelocity(velocity); }
float CPhysicsObject::GetMaxAngularVelocity() const { return GetHavokRigidBody()->getMaxAngularVelocity(); }
void CPhysicsObject::SetMaxAngularVelocity(float velocity) { GetHavokRigidBody()->setMaxAngularVelocity(velocity); }

Vec3 CPhysicsObject::GetVelocity() const
{
    if (IsFixed())
        return Vec3(0.0f, 0.0f, 0.0f);
    return HavokVectorToVec3(GetHavokRigidBody()->getLinearVelocity());
}

Vec3 CPhysicsObject::GetAngularVelocity() const
{
    if (IsFixed())
        return Vec3(0.0f, 0.0f, 0.0f);
    return HavokVectorToVec3(GetHavokRigidBody()->getAngularVelocity());
}

void CPhysicsObject::SetVelocity(float x, float y, float z)
{
    if (IsFixed())
        return;
    hkpRigidBody* body = GetHavokRigidBody();
    // A sleeping body is not simulated, so it is woken before it gets the new velocity.
    body->activate();
    body->setLinearVelocity(hkVector4f(x, y, z));
}

void CPhysicsObject::SetAngularVelocity(float x, float y, float z)
{
    if (IsFixed())
        return;
    hkpRigidBody* body = GetHavokRigidBody();
    body->activate();
    body->setAngularVelocity(hkVector4f(x, y, z));
}

// Adds the spin's share at the point to the linear velocity. The arm runs from the centre of mass,
// not from the body's origin: a spin of (0, 0, 2) and a point 3 along x from the centre add (0, 6,
// 0).
Vec3 CPhysicsObject::GetVelocityAtPoint(const Vec3& point) const
{
    if (IsFixed())
        return Vec3(0.0f, 0.0f, 0.0f);
    const hkpRigidBody* body = GetHavokRigidBody();
    const Vec3 linear = HavokVectorToVec3(body->getLinearVelocity());
    const Vec3 angular = HavokVectorToVec3(body->getAngularVelocity());
    const Vec3 center = HavokVectorToVec3(body->getCenterOfMassInWorld());
    return linear + Cross(angular, point - center);
}

// Pinning makes the body keyframed, so forces and contacts no longer move it; unpinning makes it
// dynamic, also when it was keyframed before the pin. A fixed body keeps its type either way.
void CPhysicsObject::Pin(bool pin)
{
    if (IsFixed())
        return;
    hkpRigidBody* body = GetHavokRigidBody();
    if (pin)
    {
        body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE,
                            HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY);
        body->activate();
        // A keyframed body goes on moving at the velocity it carries, so both velocities are
        // cleared to hold it in place.
        body->setLinearVelocity(hkVector4f::getZero());
        body->activate();
        body->setAngularVelocity(hkVector4f::getZero());
    }
    else
    {
        body->setMotionType(hkpMotion::MOTION_DYNAMIC, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                            HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    }
}

// The box is axis-aligned in world space and computed from the shape at the body's current
// transform, with no added margin.
Box CPhysicsObject::GetBoundingBox() const
{
    const hkpRigidBody* body = GetHavokRigidBody();
    hkAabb aabb;
    body->getShape()->getAabb(body->getTransform(), 0.0f, aabb);
    return HavokAabbToBox(aabb);
}

// Gives the body the velocities that bring it to the target within one step of length 1 /
// invTimeStep; the body moves only when the world steps. A target 0.5 away with invTimeStep 60
// needs a speed of 30.
void CPhysicsObject::ApplyHardFrame(const Vec3& position, const Quaternion& rotation, float invTimeStep)
{
    hkpRigidBody* body = GetHavokRigidBody();
    const hkVector4f targetPosition = ObjectKitVector(position);
    hkQuaternionf targetRotation;
    QuaternionToHavokQuaternion(rotation, targetRotation);
    const hkQuaternionf currentRotation = body->getRotation();

    // Only a sleeping body may skip the key frame. An active one can still carry the last frame's
    // velocity, which has to be replaced even when it already stands at the target.
    if (!body->isActive())
    {
        const hkQsTransformf target(targetPosition, targetRotation);
        const hkQsTransformf current(body->getPosition(), currentRotation);
        if (target.isApproximatelyEqual(current, kHardFrameTolerance))
            return;
    }

    hkpKeyFrameUtility::applyHardKeyFrame(targetPosition, targetRotation, invTimeStep, body);

    // The limits rise to what the frame needs.
    const float linearSq = body->getLinearVelocity().lengthSquared3();
    const float maxLinear = body->getMaxLinearVelocity();
    // The kit clamps a body's speed to its limit, so a limit below the needed speed would leave
    // the body short of the target. With a limit of 20 and a needed 30, 900 exceeds 400 and the
    // limit becomes 30. It is not lowered again here.
    if (linearSq > maxLinear * maxLinear)
        body->setMaxLinearVelocity(std::sqrt(linearSq));
    const float angularSq = body->getAngularVelocity().lengthSquared3();
    const float maxAngular = body->getMaxAngularVelocity();
    if (angularSq > maxAngular * maxAngular)
        body->setMaxAngularVelocity(std::sqrt(angularSq));
}

// Appends the triangles of the contact's chunk that the box touches, three corners each, with the
// vertices as the resource stores them. What the array already holds is kept. The result is true
// on every path, so a caller learns whether anything was found from the array's count.
bool CPhysicsObject::GetGeometryStatic(const Matrix& transform, const Vec3& size, const CPhysicsContactInfo& contact,
                                       TDynArray<Vec3>& triangles)
{
    const hkpRigidBody* body = GetHavokRigidBody();
    const CPhysicsShapeRes* res = GetPhysicsShapeResource();
    hkpWorld* world = body->getWorld();
    // The collision dispatcher and its input belong to the world, so a body outside a world cannot
    // be queried.
    if (!res || !world)
        return true;

    hkTransformf boxTransform;
    MatrixToHavokTransform(transform, boxTransform);
    // The kit's box takes half extents: a size of (2, 4, 6) becomes (1, 2, 3).
    hkpBoxShape* box = new hkpBoxShape(ObjectKitVector(size * 0.5f));
    const hkpCollidable boxCollidable(box, &boxTransform);
    const hkpCollidable* bodyCollidable = body->getCollidable();
    CPhysicsObjectDecalCollector collector(contact.m_meshShape);
    // The function is picked by the pair of shape types in this order, so the box must be passed
    // first; the mesh's keys then arrive as the hits' second key.
    const hkpCollisionDispatcher::GetPenetrationsFunc penetrations =
        world->getCollisionDispatcher()->getGetPenetrationsFunc(box->getType(), bodyCollidable->getShape()->getType());
    penetrations(boxCollidable, *bodyCollidable, *world->getCollisionInput(), collector);
    // Gives back the reference that new created. The loop below reads only shape keys from the
    // hits, so the box is no longer needed.
    box->removeReference();

    // The contact record names the chunk; its triangles are read from the
    // resource's buffers, each index checked against them.
    const auto& chunks = res->GetChunks();
    // The sign is tested before the cast, which would turn a negative chunk into a huge index.
    if (contact.m_chunk < 0 || uint32_t(contact.m_chunk) >= chunks.Count())
        return true;
    const SPhysicsChunk& chunk = chunks[uint32_t(contact.m_chunk)];
    const auto& vertices = res->GetVertices();
    const auto& indices = res->GetIndices();
    for (const hkpRootCdBodyPair& pair : collector.getHits())
    {
        // The key holds the sub-part in its upper 16 bits and the triangle in its lower 16:
        // 0x00020005 is triangle 5 of sub-part 2. In a chunk whose first index is 30, that
        // triangle's indices start at 30 + 3 * 5 = 45.
        if (int32_t(pair.m_shapeKeyB >> 16) != contact.m_subPart)
            continue;
        const uint32_t triangle = pair.m_shapeKeyB & 0xffffu;
        const uint32_t first = chunk.m_firstIndex + 3 * triangle;
        if (triangle >= chunk.m_triangleCount || first + 3 > indices.Count())
            continue;
        // Indices count from the chunk's first vertex, so that offset is added to reach the shared
        // vertex buffer.
        const uint32_t corners[3] = {chunk.m_firstVertex + indices[first], chunk.m_firstVertex + indices[first + 1],
                                     chunk.m_firstVertex + indices[first + 2]};
        // Testing the largest corner covers all three before any is appended, so a triangle is
        // added whole or not at all.
        if (std::max({corners[0], corners[1], corners[2]}) >= vertices.Count())
            continue;
        for (const uint32_t corner : corners)
            triangles.PushBack(vertices[corner]);
    }
    return true;
}

// Each call uses up one group number from the world's filter, so objects that must share a group
// have to share one result. Without a filter the group is 0.
uint32_t CPhysicsObject::TakeSystemGroup()
{
    if (!GPhysicsWorld->m_collisionFilter)
        return 0;
    return GPhysicsWorld->m_collisionFilter->m_nextSystemGroup++;
}

uint32_t CPhysicsObject::CreateFilterInfo(EPhysicsLayer layer)
{
    // The shift binds before the OR: the layer sits in the low bits and the group from bit 16 up.
    // Layer value 5 with group 3 gives 0x00030005.
    return CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(layer) | TakeSystemGroup() << 16;
}

void CPhysicsObject::CreateSurfaceVelocity(const Vec3& velocity)
{
    hkpRigidBody* body = GetHavokRigidBody();
    // The former surface velocity is released first, so the object holds one reference at most.
    if (m_surfaceVelocity)
        m_surfaceVelocity->removeReference();
    m_surfaceVelocity = new CPhysicsSurfaceVelocity(body, velocity);
    body->activate();
}

// Only an owned static mesh is looked at, and only its first chunk's material counts. A material
// with zero surface velocity creates nothing.
void CPhysicsObject::CheckMaterialForSurfaceVelocity()
{
    if (m_userData.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH || !m_userData.m_owner)
        return;
    const CMaterialRes* material = GetPhysicsObjectOwner().GetFirstChunkMaterial(m_userData.m_owner);
    if (!material || material->m_surfaceVelocity.LengthSq() <= 0.0f)
        return;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Creating surface velocity for material: %s",
                      material->GetPath().AsString().c_str());
    CreateSurfaceVelocity(material->m_surfaceVelocity);
}

void CPhysicsObject::EnableSurfaceVelocity(bool enable)
{
    if (!m_surfaceVelocity)
        return;
    // Only switching on wakes the body; switching off leaves a sleeping body asleep.
    if (enable)
        GetHavokRigidBody()->activate();
    m_surfaceVelocity->Enable(enable);
}

bool CPhysicsObject::IsSurfaceVelocityEnabled() const { return m_surfaceVelocity && m_surfaceVelocity->IsEnabled(); }

void CPhysicsObject::SetSurfaceVelocity(const Vec3& velocity)
{
    // Without a surface velocity the value is dropped; it is not kept for one created later.
    if (m_surfaceVelocity)
        m_surfaceVelocity->SetSurfaceVelocity(velocity);
}

Vec3 CPhysicsObject::GetSurfaceVelocity() const
{
    return m_surfaceVelocity ? m_surfaceVelocity->GetSurfaceVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}
