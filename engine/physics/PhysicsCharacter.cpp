#include "engine/physics/PhysicsCharacter.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <algorithm>
#include <cmath>

// The body is created by CreateCharacterController and lives until the
// destructor; the list shape always mirrors the present slots in slot order,
// so child k of the list is the k-th non-empty slot.

namespace
{
constexpr float kKeyframedMaxVelocity = 100000.0f;
constexpr float kCharacterMaxVelocity = 100.0f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kCandySides = 12;

// The candy hull's ring directions, filled once.
struct SCandyTables
{
    float m_cos[kCandySides];
    float m_sin[kCandySides];

    SCandyTables()
    {
        for (int i = 0; i < kCandySides; ++i)
        {
            const double angle = (i + 1) * 30.0 * 3.14159265358979323846 / 180.0;
            m_cos[i] = float(std::cos(angle));
            m_sin[i] = float(std::sin(angle));
        }
    }
};

const SCandyTables& CandyTables()
{
    static const SCandyTables tables;
    return tables;
}

// Keeps the nearest point that is not on the ignored collidable.
class CClosestPointIgnoring final : public hkpClosestCdPointCollector
{
public:
    explicit CClosestPointIgnoring(const hkpCollidable* ignored)
        : m_ignored(ignored)
    {
    }

    void addCdPoint(const hkpCdPoint& point) override
    {
        if (point.m_cdBodyB.getRootCollidable() != m_ignored)
            hkpClosestCdPointCollector::addCdPoint(point);
    }

private:
    const hkpCollidable* m_ignored;
};

hkVector4f ToKit(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}
} // namespace

CPhysicsCharacter::CPhysicsCharacter(COwner* owner, float radius, float height, float mass)
    : CPhysicsUserData(KIND_PHYSICS_CHARACTER)
    , m_mass(mass)
    , m_owner(owner)
{
    (void)radius, (void)height;
}

CPhysicsCharacter::~CPhysicsCharacter()
{
    if (m_characterBody)
        m_characterBody->getRigidBody()->setUserData(0);
    for (hkpShape* shape : m_shapes)
        if (shape)
            shape->removeReference();
    if (m_listShape)
        m_listShape->removeReference();
    if (m_characterBody)
        m_characterBody->removeReference();
}

void CPhysicsCharacter::CreateCharacterController(const TDynArray<CCharacterCollisionShapes>& shapes, float maxForce,
                                                  float friction)
{
    if (m_characterBody)
    {
        m_characterBody->removeReference();
        m_characterBody = nullptr;
    }

    hkpShape* defaultCapsule = nullptr;
    const hkpShape* shape = nullptr;
    if (shapes.Empty())
    {
        defaultCapsule = new hkpCapsuleShape(hkVector4f(0.0f, 0.0f, 0.5f), hkVector4f(0.0f, 0.0f, 1.5f), 0.5f);
        shape = defaultCapsule;
    }
    else
    {
        for (const CCharacterCollisionShapes& s : shapes)
        {
            if (s.m_kind == 0)
                AddShapeCapsule(s.m_layer, s.m_a, s.m_b, s.m_c, s.m_extra);
            else if (s.m_kind == 1)
                AddShapeCylinder(s.m_layer, s.m_a, s.m_b, s.m_c, s.m_extra);
            else
                AddShapeCandy(s.m_layer, s.m_a, s.m_b, s.m_c, s.m_extra);
        }
        UpdateShapes();
        shape = m_listShape;
    }

    hkpCharacterRigidBodyCinfo info;
    info.m_mass = RigidBodyMass();
    info.m_friction = friction;
    info.m_maxLinearVelocity = kCharacterMaxVelocity;
    info.m_up.set(0.0f, 0.0f, 1.0f);
    info.m_maxSlope = m_maxSlope * kDegreesToRadians;
    info.m_maxForce = maxForce;
    info.m_collisionFilterInfo = 0;
    info.m_position.setZero();
    info.m_rotation.setIdentity();
    info.m_shape = shape;
    m_characterBody = new hkpCharacterRigidBody(info);
    if (defaultCapsule)
        defaultCapsule->removeReference();

    hkpRigidBody* body = m_characterBody->getRigidBody();
    body->setRestitution(0.0f);
    body->setUserData(reinterpret_cast<hkUlong>(static_cast<CPhysicsUserData*>(this)));
    // Key 0 marks character bodies.
    body->addProperty(0, hkpPropertyValue(1));
}

// --- Shapes ---

unsigned CPhysicsCharacter::GetShapeIndex()
{
    if (!m_freeShapeSlots.Empty())
    {
        const unsigned slot = unsigned(m_freeShapeSlots.Back());
        m_freeShapeSlots.PopBack();
        return slot;
    }
    m_shapes.PushBack(nullptr);
    m_shapeFilterWords.PushBack(0u);
    return m_shapes.Count() - 1;
}

unsigned CPhysicsCharacter::StoreShape(hkpShape* shape, EPhysicsLayer layer)
{
    const unsigned slot = GetShapeIndex();
    m_shapes[slot] = shape;
    // The group comes from the counter every physics object takes its group
    // from, so that no other body shares it.
    uint32_t group = 0;
    if (GPhysicsWorld->m_collisionFilter)
        group = GPhysicsWorld->m_collisionFilter->m_nextSystemGroup++;
    m_shapeFilterWords[slot] = CPhysicsCollisionFilter::UpdatePhysicsLayer(group << 16, layer);
    if (m_characterBody)
        UpdateShapes();
    return slot;
}

unsigned CPhysicsCharacter::AddShapeCapsule(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra)
{
    (void)extra;
    return StoreShape(
        new hkpCapsuleShape(hkVector4f(0.0f, 0.0f, bottom + radius), hkVector4f(0.0f, 0.0f, top - radius), radius),
        layer);
}

unsigned CPhysicsCharacter::AddShapeCylinder(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra)
{
    (void)extra;
    return StoreShape(new hkpCylinderShape(hkVector4f(0.0f, 0.0f, bottom), hkVector4f(0.0f, 0.0f, top), radius,
                                           hkConvexShapeDefaultRadius),
                      layer);
}

unsigned CPhysicsCharacter::AddShapeCandy(EPhysicsLayer layer, float radius, float height, float capHeight,
                                          unsigned extra)
{
    (void)extra;
    const SCandyTables& tables = CandyTables();
    hkArray<hkVector4f> points;
    points.reserve(2 * kCandySides + 2);
    points.pushBack(hkVector4f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < kCandySides; ++i)
        points.pushBack(hkVector4f(radius * tables.m_cos[i], radius * tables.m_sin[i], capHeight));
    for (int i = 0; i < kCandySides; ++i)
        points.pushBack(hkVector4f(radius * tables.m_cos[i], radius * tables.m_sin[i], height - capHeight));
    points.pushBack(hkVector4f(0.0f, 0.0f, height));
    return StoreShape(new hkpConvexVerticesShape(points), layer);
}

void CPhysicsCharacter::UpdateShapes()
{
    hkArray<const hkpShape*> present;
    TDynArray<uint32_t> words;
    for (uint32_t slot = 0; slot < m_shapes.Count(); ++slot)
        if (m_shapes[slot])
        {
            present.pushBack(m_shapes[slot]);
            words.PushBack(m_shapeFilterWords[slot]);
        }
    if (m_listShape)
        m_listShape->removeReference();
    m_listShape = new hkpListShape(present.begin(), present.getSize(), hkpListShape::REFERENCE_POLICY_INCREMENT);
    for (uint32_t k = 0; k < words.Count(); ++k)
        m_listShape->setCollisionFilterInfo(k, words[k]);
    if (m_characterBody)
        m_characterBody->getRigidBody()->setShape(m_listShape);
}

void CPhysicsCharacter::RemoveShape(unsigned slot)
{
    // An empty or unknown slot is left alone: freeing it again would let two
    // later shapes share it.
    if (slot >= m_shapes.Count() || !m_shapes[slot])
        return;
    m_shapes[slot]->removeReference();
    m_shapes[slot] = nullptr;
    m_freeShapeSlots.PushBack(int(slot));
    UpdateShapes();
}

void CPhysicsCharacter::RemoveAllShapes()
{
    for (hkpShape* shape : m_shapes)
        if (shape)
            shape->removeReference();
    m_shapes.Clear();
    m_shapeFilterWords.Clear();
    m_freeShapeSlots.Clear();
}

void CPhysicsCharacter::RefilterBody(bool disableOnly)
{
    hkpRigidBody* body = m_characterBody->getRigidBody();
    if (hkpWorld* world = body->getWorld())
        world->updateCollisionFilterOnEntity(body,
                                             disableOnly
                                                 ? HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY
                                                 : HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                             HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
}

void CPhysicsCharacter::ChangeCollisionLayer(EPhysicsLayer layer, unsigned mask)
{
    if (!m_listShape)
        return;
    bool changed = false;
    hkpShapeKey child = 0;
    for (uint32_t slot = 0; slot < m_shapes.Count(); ++slot)
    {
        if (!m_shapes[slot])
            continue;
        const uint32_t word = m_shapeFilterWords[slot];
        if (int(child) < m_listShape->getNumChildShapes() && (mask & (1u << (word & 31))) != 0)
        {
            m_listShape->setCollisionFilterInfo(child, CPhysicsCollisionFilter::UpdatePhysicsLayer(word, layer));
            changed = true;
        }
        ++child;
    }
    if (changed && m_characterBody)
        RefilterBody((layer & EPL_NoCollisions) != 0);
}

void CPhysicsCharacter::SetGhostMode(bool ghost)
{
    if (!m_listShape)
        return;
    hkpShapeKey child = 0;
    for (uint32_t slot = 0; slot < m_shapes.Count(); ++slot)
    {
        if (!m_shapes[slot])
            continue;
        const uint32_t word = m_shapeFilterWords[slot];
        if (int(child) < m_listShape->getNumChildShapes() &&
            CPhysicsCollisionFilter::GetLayerFromFilterInfo(word) == EPL_CharacterGhost)
            m_listShape->setCollisionFilterInfo(
                child, ghost ? CPhysicsCollisionFilter::UpdatePhysicsLayer(word, EPL_NoCollisions) : word);
        ++child;
    }
    m_listShape->recalcAabbExtents();
    if (m_characterBody)
        RefilterBody(ghost);
}

// --- World and motion ---

void CPhysicsCharacter::GoKeyframed()
{
    hkpRigidBody* body = m_characterBody->getRigidBody();
    CPhysicsWorld::SetKeyframedMotion(body);
    body->setMaxLinearVelocity(kKeyframedMaxVelocity);
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

void CPhysicsCharacter::GoCharacterMotion()
{
    hkpRigidBody* body = m_characterBody->getRigidBody();
    CPhysicsWorld::SetCharacterMotion(body);
    body->setMaxLinearVelocity(kCharacterMaxVelocity);
}

bool CPhysicsCharacter::IsAddedToWorld() const
{
    return GPhysicsWorld->IsAddedToWorld(m_characterBody->getRigidBody());
}

void CPhysicsCharacter::AttachToPhysicsWorld(CPhysicsWorld* world)
{
    if (m_pins == 0 && !m_forcedKeyframed)
        GoKeyframed();
    m_pins |= PIN_SETTLE_FIRST | PIN_SETTLE_SECOND;
    m_pendingUnpinMask = PIN_SETTLE_FIRST;
    world->AddEntity(m_characterBody->getRigidBody());
}

void CPhysicsCharacter::DetachFromPhysicsWorld(CPhysicsWorld* world)
{
    world->RemoveEntity(m_characterBody->getRigidBody());
}

void CPhysicsCharacter::SetWorldPosition(const Vec3& position)
{
    m_characterBody->getRigidBody()->setPosition(ToKit(position));
    if (m_pins == PIN_CONTINUOUS && !m_forcedKeyframed)
        GoCharacterMotion();
    m_pins &= uint16_t(~PIN_CONTINUOUS);
    m_movingToTarget = false;
}

void CPhysicsCharacter::SetWorldPositionContinuous(const Vec3& position)
{
    if (m_pins == 0 && !m_forcedKeyframed)
        GoKeyframed();
    m_pins |= PIN_CONTINUOUS;
    m_continuousTarget = position;
    m_movingToTarget = false;
}

Vec3 CPhysicsCharacter::GetWorldPosition() const
{
    return HavokVectorToVec3(m_characterBody->getRigidBody()->getTransform().getTranslation());
}

void CPhysicsCharacter::Pin(unsigned short mask)
{
    if (m_pins == 0 && !m_forcedKeyframed)
        GoKeyframed();
    m_pins |= mask;
}

void CPhysicsCharacter::UnPin(unsigned short mask)
{
    // Back to character motion whenever no pin is left, also when the mask
    // held bits that were not set.
    const bool leavesNoPin = m_pins == mask || (m_pins != 0 && (m_pins & ~mask) == 0);
    if (leavesNoPin && !m_forcedKeyframed)
        GoCharacterMotion();
    m_pins &= uint16_t(~mask);
}

bool CPhysicsCharacter::IsPinned() const
{
    const hkpMotion::MotionType type = m_characterBody->getRigidBody()->getMotionType();
    return type == hkpMotion::MOTION_KEYFRAMED || type == hkpMotion::MOTION_FIXED;
}

void CPhysicsCharacter::ForceKeyframed()
{
    if (m_forcedKeyframed)
        return;
    if (m_pins == 0)
        GoKeyframed();
    m_forcedKeyframed = true;
}

void CPhysicsCharacter::UnforceKeyframed()
{
    if (!m_forcedKeyframed)
        return;
    if (m_pins == 0)
        GoCharacterMotion();
    m_forcedKeyframed = false;
}

void CPhysicsCharacter::EnableKeyframedMovement() { GoKeyframed(); }

void CPhysicsCharacter::DisableKeyframedMovement() { GoCharacterMotion(); }

void CPhysicsCharacter::PostPhysicsTick()
{
    if (!GPhysicsWorld->m_steppedThisFrame)
        return;
    if (m_pins == m_pendingUnpinMask && !m_forcedKeyframed)
        GoCharacterMotion();
    m_pins &= uint16_t(~m_pendingUnpinMask);
    m_pendingUnpinMask = PIN_SETTLE_SECOND;

    hkpRigidBody* body = m_characterBody->getRigidBody();
    const hkQuaternionf rotation = body->getRotation();
    const hkVector4f& q = rotation.m_vec;
    if (q.m_quad[0] != 0.0f || q.m_quad[1] != 0.0f || q.m_quad[2] != 0.0f || q.m_quad[3] != 1.0f)
    {
        hkQuaternionf identity;
        identity.setIdentity();
        body->setRotation(identity);
    }

    const float ratio = GPhysicsWorld->m_slowdownRatio > 0.0f ? GPhysicsWorld->m_slowdownRatio : 1.0f;
    vLastVelocityOutput = HavokVectorToVec3(body->getLinearVelocity()) / ratio;
}

void CPhysicsCharacter::SetLinearVelocity(const Vec3& velocity)
{
    vLastVelocityOutput = velocity;
    vLastVelocityInput = velocity;
    float timestep = 1.0f / float(std::max(1, VPhysicsFPS.GetInt()));
    timestep = std::max(timestep, GPhysicsWorld->m_simulatedTime);
    m_characterBody->setLinearVelocity(ToKit(velocity), timestep);
}

void CPhysicsCharacter::ZeroVelocity()
{
    hkpRigidBody* body = m_characterBody->getRigidBody();
    const hkVector4f zero(0.0f, 0.0f, 0.0f);
    body->activate();
    body->setLinearVelocity(zero);
    body->activate();
    body->setAngularVelocity(zero);
    vLastVelocityOutput = Vec3(0.0f, 0.0f, 0.0f);
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

float CPhysicsCharacter::RigidBodyMass() const { return m_mass; }

void CPhysicsCharacter::SetMass(float mass)
{
    m_mass = mass;
    if (m_characterBody)
        m_characterBody->getRigidBody()->setMass(RigidBodyMass());
}

bool CPhysicsCharacter::ApplyForceTest(int priority)
{
    if (m_pins != 0)
    {
        m_lastForcePriority = 0;
        m_lastForceFrame = 0;
        return false;
    }
    const uint32_t frame = GetPhysicsWorldHost().GetFrameNumber();
    if (priority < m_lastForcePriority && frame <= m_lastForceFrame)
        return false;
    m_lastForcePriority = int8_t(priority);
    m_lastForceFrame = frame;
    return true;
}

// --- Queries ---

bool CPhysicsCharacter::CheckIsBlocked() const
{
    const Vec3& o = vLastVelocityOutput;
    const Vec3& i = vLastVelocityInput;
    if (o.x == i.x && o.y == i.y)
        return false;
    if (std::fabs(i.x) <= 1e-7f && std::fabs(i.y) <= 1e-7f)
        return false;
    return (o.x * o.x + o.y * o.y) / (i.x * i.x + i.y * i.y) < 0.04f;
}

bool CPhysicsCharacter::IsPositionAvailable(Vec3& position, float pushOut)
{
    hkpRigidBody* own = m_characterBody->getRigidBody();
    hkpWorld* world = GPhysicsWorld->m_world;
    if (!world)
        return true;

    // The character's shape placed at the candidate, root word 0 so that the
    // children's words decide; the character's own body is no obstacle.
    const hkpShape* shape = m_listShape ? static_cast<const hkpShape*>(m_listShape) : own->getCollidable()->getShape();
    hkTransformf transform;
    transform.setIdentity();
    transform.setTranslation(ToKit(position));
    const hkpCollidable probe(shape, &transform);
    const hkpCollisionInput& input = *world->getCollisionInput();

    CClosestPointIgnoring collector(own->getCollidable());
    world->getClosestPoints(&probe, input, collector);
    if (!collector.hasHit())
        return true;
    if (pushOut == 0.0f)
        return false;

    const Vec3 candidate = position + HavokVectorToVec3(collector.getHitContact().getNormal()) * pushOut;
    transform.setTranslation(ToKit(candidate));
    collector.reset();
    world->getClosestPoints(&probe, input, collector);
    if (collector.hasHit())
        return false;
    position = candidate;
    return true;
}

bool CPhysicsCharacter::IsCurrentLocationValid(float depth, const hkpCollisionInput* input) const
{
    const hkpRigidBody* body = m_characterBody->getRigidBody();
    hkpWorld* world = body->getWorld();
    if (!world)
        return true;
    hkpClosestCdPointCollector collector;
    world->getClosestPoints(body->getCollidable(), input ? *input : *world->getCollisionInput(), collector);
    if (!collector.hasHit())
        return true;
    return collector.getHitContact().getDistance() > -depth;
}

bool CPhysicsCharacter::IsInWater() const { return GPhysicsWorld->m_water.IsInWater(m_characterBody->getRigidBody()); }

void CPhysicsCharacter::GetGround(const hkArray<hkpCharacterRigidBody::SupportInfo>& supports, hkpSurfaceInfo& ground)
{
    ground.m_surfaceNormal.setZero();
    ground.m_surfaceVelocity.setZero();
    ground.m_surfaceDistanceExcess = 0.0f;
    ground.m_surfaceIsDynamic = false;

    const int count = supports.getSize();
    float distanceSum = 0.0f;
    for (const hkpCharacterRigidBody::SupportInfo& support : supports)
    {
        ground.m_surfaceNormal.add(support.m_point.getNormal());
        distanceSum += support.m_point.getDistance();
        const hkpRigidBody* other = support.m_rigidBody;
        if (!other || other->getMotionType() == hkpMotion::MOTION_FIXED)
            continue;
        hkVector4f arm;
        arm.setSub(support.m_point.getPosition(), other->getCenterOfMassInWorld());
        hkVector4f pointVelocity;
        pointVelocity.setCross(other->getAngularVelocity(), arm);
        pointVelocity.add(other->getLinearVelocity());
        ground.m_surfaceVelocity.add(pointVelocity);
        if (other->getMotionType() != hkpMotion::MOTION_KEYFRAMED)
            ground.m_surfaceIsDynamic = true;
    }
    ground.m_surfaceNormal.m_quad[3] = 0.0f;
    const float length = ground.m_surfaceNormal.length3();
    if (length > 0.0f)
        ground.m_surfaceNormal.mul(1.0f / length);
    else
        ground.m_surfaceNormal.setZero();
    if (count == 0)
        return;
    ground.m_surfaceVelocity.mul(1.0f / float(count));
    ground.m_surfaceVelocity.m_quad[3] = 0.0f;
    const float meanDistance = distanceSum / float(count);
    ground.m_surfaceDistanceExcess =
        ground.m_surfaceIsDynamic ? 0.01f : meanDistance - m_characterBody->m_hardSupportDistance;

    // The character's weight over this frame pushes what it stands on, less
    // the part along the ground normal.
    if (!GPhysicsWorld->m_world)
        return;
    hkVector4f weight = GPhysicsWorld->m_world->getGravity();
    weight.mul(m_characterBody->getRigidBody()->getMass() * GPhysicsWorld->m_simulatedTime);
    hkVector4f impulse = weight;
    impulse.addMul(ground.m_surfaceNormal, -ground.m_surfaceNormal.dot3(weight));
    impulse.mul(1.0f / float(count));
    impulse.m_quad[3] = 0.0f;
    for (const hkpCharacterRigidBody::SupportInfo& support : supports)
    {
        hkpRigidBody* other = support.m_rigidBody;
        if (!other || other->getMotionType() == hkpMotion::MOTION_FIXED)
            continue;
        other->activate();
        other->applyPointImpulse(impulse, support.m_point.getPosition());
    }
}

// --- Debug drawing ---

void CPhysicsCharacter::Debug_RenderShape()
{
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    const Vec3 position = GetWorldPosition();
    for (const hkpShape* shape : m_shapes)
    {
        if (!shape || shape->getType() != hkcdShapeType::CYLINDER)
            continue;
        const auto* cylinder = static_cast<const hkpCylinderShape*>(shape);
        const Vec3 base = position + HavokVectorToVec3(cylinder->getVertex(0));
        const float height = cylinder->getVertex(1).distanceTo3(cylinder->getVertex(0));
        host.DebugDrawCylinder(0xFFFFFFFFu, base, cylinder->getCylinderRadius(), height);
    }
}

void CPhysicsCharacter::Debug_RenderVectors(int mode)
{
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    const Vec3 position = GetWorldPosition();
    struct SVector
    {
        int m_mode;
        const Vec3& m_vector;
        uint32_t m_color;
        const char* m_label;
        int m_offset;
    };
    const SVector vectors[] = {
        {2, vLastVelocityOutput, 0xFFFF0000u, "vLastVelocityOutput", 20},
        {3, vLastVelocityInput, 0xFF00FF00u, "vLastVelocityInput", 30},
        {4, linearVelocity, 0xFF0000FFu, "linearVelocity", 40},
    };
    for (const SVector& v : vectors)
    {
        if (mode != 1 && mode != v.m_mode)
            continue;
        host.DebugDrawLine(v.m_color, position, position + v.m_vector);
        host.DebugDrawText(v.m_color, position + v.m_vector, v.m_offset, v.m_label);
    }
}
