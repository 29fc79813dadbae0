// The part's frame F and its body B are tied by B = F * T0, T0 the body's
// pose in the kit file: every read turns B into F, every write F into B.
#include "engine/physics/objects/PhysicsObjectDynamic.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"

namespace
{
// The kit transform of a frame pose, its rotation normalised.
hkTransformf DynamicKitFrame(const Vec3& position, const Quaternion& rotation)
{
    // A rotation off unit length would give a distorted matrix instead of a pure rotation, and the
    // body would take it on.
    return RotationPositionToHavokTransform(rotation.Normalized(), position);
}

// ApplyHardFrame takes this as its invTimeStep: with a value of 60, a body 0.5 away needs a speed
// of 30 to arrive within one step.
float DynamicInvSimulatedTime() { return GPhysicsWorld->m_invSimulatedTime; }

Quaternion DynamicRotationOf(const hkTransformf& transform)
{
    hkQuaternionf rotation;
    rotation.set(transform.getRotation());
    return HavokQuaternionToQuaternion(rotation);
}
} // namespace

// The record must have a body, and that body must still stand at its kit file pose, because the
// transform read here serves as T0 in every later conversion.
CPhysicsObjectDynamic::CPhysicsObjectDynamic(CPhysicsSystem* system, uint32_t index)
    : m_system(system)
    , m_index(index)
    , m_body(system->GetObject(index).m_body)
{
    m_initialTransform = m_body->getTransform();
    m_invInitialTransform.setInverse(m_initialTransform);
    // Events and traces name the part by its record.
    m_userData.m_partId = int16_t(index);
    // The body now holds a raw pointer into this object, which the destructor has to take back.
    m_body->setUserData(reinterpret_cast<hkUlong>(&m_userData));
}

// The user data is cleared only while it still names this object's record, so a record set by
// another owner survives.
CPhysicsObjectDynamic::~CPhysicsObjectDynamic()
{
    // Without a system the body may already be gone with the kit clone, so m_body must not be
    // touched.
    if (!m_system)
        return;
    // The body stays with the system; it must not name a deleted record.
    if (m_body->getUserData() == reinterpret_cast<hkUlong>(&m_userData))
        m_body->setUserData(0);
    m_system->DeleteRigidBody(m_index);
}

hkTransformf CPhysicsObjectDynamic::FrameTransform() const
{
    hkTransformf body;
    HavokTransform(m_body, body);
    hkTransformf frame;
    // With T0 a plain shift of (0, 2, 0) and the body at (5, 3, 0), the frame is at (5, 1, 0). The
    // order matters: the inverse stands on the right because it applies inside the body's space.
    frame.setMul(body, m_invInitialTransform);
    return frame;
}

hkTransformf CPhysicsObjectDynamic::BodyTransformForFrame(const Vec3& position, const Quaternion& rotation) const
{
    hkTransformf body;
    // Undoes FrameTransform: a frame at (5, 1, 0) with a T0 shift of (0, 2, 0) puts the body at
    // (5, 3, 0). With T0 on the right, its offset turns with the frame.
    body.setMul(DynamicKitFrame(position, rotation), m_initialTransform);
    return body;
}

void CPhysicsObjectDynamic::GetWorldTransform(Vec3& position, Quaternion& rotation) const
{
    const hkTransformf frame = FrameTransform();
    position = HavokVectorToVec3(frame.getTranslation());
    rotation = DynamicRotationOf(frame);
}

Vec3 CPhysicsObjectDynamic::GetWorldPosition() const { return HavokVectorToVec3(FrameTransform().getTranslation()); }

Quaternion CPhysicsObjectDynamic::GetWorldRotation() const { return DynamicRotationOf(FrameTransform()); }

Vec3 CPhysicsObjectDynamic::GetCenterOfMass() const
{
    hkTransformf body;
    HavokTransform(m_body, body);
    hkVector4f center;
    // The kit keeps the centre in body space, so the body's own transform applies here and T0
    // plays no part.
    center.setTransformedPos(body, m_body->getCenterOfMassLocal());
    return HavokVectorToVec3(center);
}

Vec3 CPhysicsObjectDynamic::GetLocalCenterOfMass() const
{
    hkVector4f center;
    // Since B = F * T0, moving this result by the frame gives the same point as GetCenterOfMass.
    center.setTransformedPos(m_initialTransform, m_body->getCenterOfMassLocal());
    return HavokVectorToVec3(center);
}

CPhysicsShapeRes* CPhysicsObjectDynamic::GetPhysicsShapeResource() const
{
    return m_system ? m_system->GetPhysicsShapeRes() : nullptr;
}

void CPhysicsObjectDynamic::SetWorldTransform(const Vec3& position, const Quaternion& rotation)
{
    m_body->setTransform(BodyTransformForFrame(position, rotation));
}

// The frame keeps its rotation (the body's own differs from it by T0's).
void CPhysicsObjectDynamic::SetWorldPosition(const Vec3& position) { SetWorldTransform(position, GetWorldRotation()); }

void CPhysicsObjectDynamic::SetWorldRotation(const Quaternion& rotation)
{
    SetWorldTransform(GetWorldPosition(), rotation);
}

void CPhysicsObjectDynamic::SetWorldTransformContinuous(const Vec3& position, const Quaternion& rotation)
{
    // ApplyHardFrame steers the body, not the frame, so the target is converted first; passing the
    // frame pose straight on would leave the part off by T0.
    const hkTransformf body = BodyTransformForFrame(position, rotation);
    hkQuaternionf bodyRotation;
    bodyRotation.set(body.getRotation());
    ApplyHardFrame(HavokVectorToVec3(body.getTranslation()), HavokQuaternionToQuaternion(bodyRotation),
                   DynamicInvSimulatedTime());
}

// As the plain setters: the frame keeps the part of its pose not given.
void CPhysicsObjectDynamic::SetWorldPositionContinuous(const Vec3& position)
{
    SetWorldTransformContinuous(position, GetWorldRotation());
}

void CPhysicsObjectDynamic::SetWorldRotationContinuous(const Quaternion& rotation)
{
    SetWorldTransformContinuous(GetWorldPosition(), rotation);
}

void CPhysicsObjectDynamic::AttachToPhysicsWorld(CPhysicsWorld& world)
{
    // The system also handles the part's constraints; the other branch adds the body alone.
    if (m_system)
        m_system->AttachToPhysicsWorld(world, m_index);
    else
        world.AddEntity(m_body);
}

void CPhysicsObjectDynamic::DetachFromPhysicsWorld(CPhysicsWorld& world)
{
    if (m_system)
        m_system->DetachFromPhysicsWorld(world, m_index);
    else
        world.RemoveEntity(m_body);
}

void CPhysicsObjectDynamic::ApplyImpulse(const Vec4& impulse)
{
    hkVector4f kitImpulse;
    Vec4ToHavokVector(impulse, kitImpulse);
    // The impulse goes straight to the motion, which does not wake a sleeping body by itself.
    m_body->activate();
    m_body->getMotion()->applyLinearImpulse(kitImpulse);
}

void CPhysicsObjectDynamic::ApplyImpulse(const Vec4& point, const Vec4& impulse)
{
    hkVector4f kitPoint, kitImpulse;
    Vec4ToHavokVector(point, kitPoint);
    Vec4ToHavokVector(impulse, kitImpulse);
    m_body->activate();
    // The kit wants the impulse first and the point second, the reverse of this method; both have
    // the same type, so a swap would still compile.
    m_body->getMotion()->applyPointImpulse(kitImpulse, kitPoint);
}

bool CPhysicsObjectDynamic::IsAttached() const { return GPhysicsWorld->IsAddedToWorld(m_body); }

String CPhysicsObjectDynamic::GetName() const { return String(m_body->getName()); }

int CPhysicsObjectDynamic::GetChildNum() const { return m_system ? m_system->GetObject(m_index).m_childCount : 0; }

String CPhysicsObjectDynamic::GetChildName(int child) const
{
    if (!m_system || child < 0 || child >= GetChildNum())
        return String();
    // The child number counts within this part, while GetRigidBody needs the index within the
    // whole system; GetChildIndex maps one to the other.
    const hkpRigidBody* body = m_system->GetRigidBody(m_system->GetChildIndex(m_index, child));
    return body ? String(body->getName()) : String();
}
