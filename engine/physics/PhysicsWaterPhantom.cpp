/*
 * Keeps a box of water in the physics world and acts on the bodies in it. The overlap listener
 * decides which bodies the phantom follows. Update compares their stamps with the volume's last
 * one to tell entering from staying, and PushBody turns the submerged part into forces. The busy
 * and moved flags choose between a cheap tag refresh and a full penetration query.
 */
#include "engine/physics/PhysicsWaterPhantom.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWater.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <cmath>

namespace
{
// Layer 19 (the phantom layer), system group 0.
constexpr hkUint32 WaterFilterInfo = 19;
constexpr float MinNormalLength = 1e-7f;

hkVector4f WaterKitVector(const Vec3& v) { return hkVector4f(v.x, v.y, v.z); }

Vec3 Rotated(const Quaternion& rotation, const Vec3& v)
{
    hkQuaternionf kitRotation;
    QuaternionToHavokQuaternion(rotation, kitRotation);
    hkVector4f out;
    out.setRotatedDir(kitRotation, WaterKitVector(v));
    return HavokVectorToVec3(out);
}

// The plane through the point with the normal, divided by the normal's
// length when it has one.
Vec4 PlaneThrough(const Vec3& n, const Vec3& point)
{
    const Vec4 plane(n.x, n.y, n.z, -Dot(n, point));
    const float length = n.Length();
    // Dividing all four parts keeps the same plane: (0, 0, 2, -6) becomes (0, 0, 1, -3). A normal
    // of almost no length stays undivided.
    return length > MinNormalLength ? plane / length : plane;
}

hkUint32 TagOf(const hkpRigidBody* body)
{
    return hkUint32(body->getProperty(CPhysicsWater::PROPERTY_WATER_TAG).getInt());
}

void SetTag(hkpRigidBody* body, hkUint32 tag)
{
    body->addProperty(CPhysicsWater::PROPERTY_WATER_TAG, hkpPropertyValue(tag));
}

float RealProperty(const hkpRigidBody* body, hkUint32 key)
{
    return body->hasProperty(key) ? body->getProperty(key).getReal() : 0.0f;
}

const hkpRigidBody* BodyOf(const hkpCollidable* collidable)
{
    const hkpCollidable* root = collidable ? collidable->getRootCollidable() : nullptr;
    if (!root || root->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return static_cast<const hkpRigidBody*>(root->getOwner());
}

// Lets in the movable bodies that can float (they carry a volume) and the
// character bodies (tagged and splashing, never pushed); keyframed ragdoll
// bones and everything else stay out.
class CWaterOverlapListener final : public hkpPhantomOverlapListener
{
public:
    void collidableAddedCallback(const hkpCollidableAddedEvent& event) override
    {
        const hkpRigidBody* body = BodyOf(event.m_collidable);
        // A rejected body stays out of the phantom's overlaps, so Update neither tags nor pushes
        // it. The low five bits of the filter info are the layer.
        const bool accepted = body && body->getMotionType() != hkpMotion::MOTION_FIXED &&
                              (body->hasProperty(CPhysicsWater::PROPERTY_VOLUME) || body->getCharacterRigidBody()) &&
                              (body->getCollisionFilterInfo() & 0x1f) != LayerIndex(EPL_RagdollsKeyFramed);
        if (!accepted)
            event.m_collidableAccept = HK_COLLIDABLE_REJECT;
    }
    void collidableRemovedCallback(const hkpCollidableRemovedEvent&) override {}

private:
    static hkUint32 LayerIndex(hkUint32 bit)
    {
        // Turns a one-bit layer mask into its position: 8 becomes 3.
        hkUint32 index = 0;
        while (bit > 1)
        {
            bit >>= 1;
            ++index;
        }
        return index;
    }
};

CWaterOverlapListener& OverlapListener()
{
    static CWaterOverlapListener listener;
    return listener;
}
} // namespace

CPhysicsWaterPhantom::CPhysicsWaterPhantom(uint16_t id, const CPhysicsWaterPhantomInfo& info)
    : m_id(id)
    , m_agentId(info.m_agentId)
    , m_linearDrag(info.m_linearDrag)
    , m_angularDrag(info.m_angularDrag)
    , m_density(info.m_density)
{
    m_flags = FLAG_ENABLED;
    if (!(info.m_flow == Vec3(0.0f, 0.0f, 0.0f)))
        m_flags |= FLAG_FLOWING;
    // Update calls PushBody only with this flag, so a density of 0 switches off flow and drag as
    // well as buoyancy.
    if (info.m_density != 0.0f)
        m_flags |= FLAG_BUOYANT;
    if (info.m_density < 0.0f)
    {
        m_flags |= FLAG_RELATIVE_DENSITY;
        const float magnitude = -info.m_density;
        // A negative density becomes a multiple of the body's own, applied in PushBody: -0.5 gives
        // 2, so in still, level water the body's weight is balanced with half its volume under.
        // Magnitudes up to 1e-4 give 10000, which avoids dividing by 0.
        m_density = magnitude <= 1e-4f ? 10000.0f : 1.0f / magnitude;
    }
    if (info.m_surfaceEffects)
        m_flags |= FLAG_SURFACE_EFFECTS;

    m_flow = Rotated(info.m_rotation, info.m_flow);
    ComputeSurfacePlane(info.m_rotation, info.m_position, info.m_halfExtents.z);

    const hkTransformf transform = RotationPositionToHavokTransform(info.m_rotation, info.m_position);
    m_box = new hkpBoxShape(WaterKitVector(info.m_halfExtents), 0.0f);
    m_phantom = new hkpCachingShapePhantom(m_box, transform, WaterFilterInfo);
    m_box->removeReference();
    m_phantom->addPhantomOverlapListener(&OverlapListener());
    // Stored as an IPhantom pointer, so a reader must cast back to exactly that type.
    m_phantom->setUserData(reinterpret_cast<hkUlong>(static_cast<IPhantom*>(this)));
    if (GPhysicsWorld->m_world)
    {
        GPhysicsWorld->m_world->addPhantom(m_phantom);
        // The world now holds the phantom, so the creation reference is dropped. Without a world
        // that reference stays, and the destructor releases it.
        m_phantom->removeReference();
    }

    if (m_flags & FLAG_SURFACE_EFFECTS)
    {
        // The extent of the turned box's corners.
        hkAabb box;
        m_box->getAabb(transform, 0.0f, box);
        GetPhysicsWorldHost().RegisterWaterPhantom(this, HavokVectorToVec3(box.m_min), HavokVectorToVec3(box.m_max));
    }
}

CPhysicsWaterPhantom::~CPhysicsWaterPhantom()
{
    if (m_flags & FLAG_SURFACE_EFFECTS)
        GetPhysicsWorldHost().UnregisterWaterPhantom(this);
    if (m_phantom->getWorld())
        m_phantom->getWorld()->removePhantom(m_phantom);
    else
        m_phantom->removeReference();
}

void CPhysicsWaterPhantom::ComputeSurfacePlane(const Quaternion& rotation, const Vec3& position, float halfExtentZ)
{
    const Vec3 n = Rotated(rotation, Vec3(0.0f, 0.0f, 1.0f));
    // The plane passes through the centre of the top face: an unturned box at z 10 with half
    // height 2 gives (0, 0, 1, -12).
    m_surfacePlane = PlaneThrough(n, position + n * halfExtentZ);
}

void CPhysicsWaterPhantom::SetHalfExtents(const Vec3& halfExtents)
{
    m_box->setHalfExtents(WaterKitVector(halfExtents));
}

void CPhysicsWaterPhantom::SetTransform(const Quaternion& rotation, const Vec3& position)
{
    const hkTransformf transform = RotationPositionToHavokTransform(rotation, position);
    // The comparison is with the transform last applied, so a slow drift adds up until it passes
    // the tolerance.
    if (transform.isApproximatelyEqual(m_phantom->getTransform(), 0.001f))
        return;
    m_phantom->setTransform(transform);
    ComputeSurfacePlane(rotation, position, m_box->getHalfExtents()(2));
    m_flags |= FLAG_MOVED;
}

void CPhysicsWaterPhantom::SetEnabled(bool enabled)
{
    if (enabled)
        m_flags |= FLAG_ENABLED;
    else
        m_flags &= uint8_t(~FLAG_ENABLED);
}

void CPhysicsWaterPhantom::Update(CPhysicsWater* water)
{
    // A disabled volume renews no tags, so its bodies stop counting as in water after the next
    // update.
    if (!(m_flags & FLAG_ENABLED))
        return;
    const uint16_t stamp = water->GetStamp();
    const uint16_t previous = m_lastStamp;
    m_lastStamp = stamp;
    const hkUint32 tag = (hkUint32(m_id) << 16) | stamp;

    if (!(m_flags & (FLAG_BUSY | FLAG_MOVED)))
    {
        // Quiet: only keep the tags of the sleeping bodies inside current.
        const hkUint32 previousTag = (hkUint32(m_id) << 16) | previous;
        for (hkpCollidable* collidable : m_phantom->getOverlappingCollidables())
        {
            hkpRigidBody* body = const_cast<hkpRigidBody*>(BodyOf(collidable));
            if (!body)
                continue;
            if (body->isActive())
            {
                // One awake body is enough to need the full pass, which skips the bodies renewed
                // so far by their stamp.
                m_flags |= FLAG_BUSY;
                break;
            }
            if (TagOf(body) == previousTag)
                SetTag(body, tag);
        }
        if (!(m_flags & FLAG_BUSY))
            return;
    }

    // Raised again below for an awake or pushed body, so the volume goes quiet once its bodies
    // sleep or leave.
    m_flags &= uint8_t(~FLAG_BUSY);
    hkpAllCdBodyPairCollector collector;
    if (const hkpWorld* world = m_phantom->getWorld())
        m_phantom->getPenetrations(*world->getCollisionInput(), collector);
    for (const hkpRootCdBodyPair& hit : collector.getHits())
    {
        hkpRigidBody* body = const_cast<hkpRigidBody*>(BodyOf(hit.m_rootCollidableB));
        if (!body)
            continue;
        const int seen = int(TagOf(body) & 0xffff);
        // Already handled in this update, by an earlier volume or an earlier hit on the same body.
        if (seen >= int(stamp))
            continue;
        // The identifier is not compared, so passing straight from one volume into another makes
        // no splash. With previous at 10, a body last seen at 9 is still inside and one at 8
        // splashes. In a volume's first update previous is 0 and the limit -1, so bodies already
        // there make none.
        if (seen < int(previous) - 1)
            water->AddSplashEvent(this, body);
        SetTag(body, tag);
        // A sleeping body is only tagged, but a moved volume may have changed its balance, so then
        // it is pushed and woken.
        if (!(m_flags & FLAG_MOVED) && !body->isActive())
            continue;
        m_flags |= FLAG_BUSY;
        // Keyframed bodies ignore forces, yet an awake one still keeps the volume busy.
        if (!(m_flags & FLAG_BUOYANT) || body->getMotionType() == hkpMotion::MOTION_KEYFRAMED)
            continue;
        PushBody(body);
    }
    m_flags &= uint8_t(~FLAG_MOVED);
}

void CPhysicsWaterPhantom::PushBody(hkpRigidBody* body)
{
    const float bodyVolume = RealProperty(body, CPhysicsWater::PROPERTY_VOLUME);
    // A body without a volume (a character) floats on nothing.
    if (bodyVolume <= 0.0f)
        return;
    // 0 for a body without the property, which leaves out the spin damping below.
    const float lever = RealProperty(body, CPhysicsWater::PROPERTY_SIZE_LEVER);

    // The waves' plane at the body, where the renderer moves the surface.
    Vec4 plane = m_surfacePlane;
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    if ((m_flags & FLAG_SURFACE_EFFECTS) && host.IsWaterRendererEnabled())
    {
        Vec3 point = HavokVectorToVec3(body->getCenterOfMassInWorld());
        Vec3 normal;
        host.GetWaterLevelParams(point, normal);
        plane = PlaneThrough(normal, point);
    }

    Matrix transform;
    HavokTransformToMatrix(&transform, body->getTransform());
    Vec3 centre;
    const float submerged =
        ComputeClippedVolume(centre, transform, body->getCenterOfMassLocal(), body->getShape(), plane);

    const float mass = body->getMass();
    float density = m_density;
    // For mass 10 and volume 2, a factor of 2 gives a density of 10. The member keeps the factor,
    // as the result differs from body to body.
    if (m_flags & FLAG_RELATIVE_DENSITY)
        density *= mass / bodyVolume;
    const float displacedMass = mass * submerged / bodyVolume;
    const float gravity = GPhysicsWorld->m_gravity;
    const float dt = GPhysicsWorld->m_stepLength;

    // The push follows the box's flat surface; waves change only which part of the body counts as
    // submerged.
    const Vec3 normal(m_surfacePlane.x, m_surfacePlane.y, m_surfacePlane.z);
    const Vec3 buoyancy = normal * (density * submerged * gravity);
    const Vec3 r = centre - HavokVectorToVec3(body->getCenterOfMassInWorld());
    const Vec3 angular = HavokVectorToVec3(body->getAngularVelocity());
    // The flow's velocity relative to the body at the submerged centre, spin included; it is zero
    // for a body carried along with the flow.
    const Vec3 relative = m_flow - (HavokVectorToVec3(body->getLinearVelocity()) + Cross(angular, r));
    const Vec3 force = buoyancy + relative * (m_linearDrag * displacedMass);

    // Forces given straight to the motion do not wake a body, and sleeping ones get here when the
    // volume has moved.
    body->activate();
    body->getMotion()->applyForce(dt, WaterKitVector(force), WaterKitVector(centre));
    const Vec3 torque = Cross(r, force) - angular * (lever * m_angularDrag * displacedMass);
    body->activate();
    body->getMotion()->applyTorque(dt, WaterKitVector(torque));
}
