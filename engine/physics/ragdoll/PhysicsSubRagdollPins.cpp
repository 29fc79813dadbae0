// The sub-ragdoll's pinned bone, impulses and bone velocities, its mass
// multiplier and slow motion.
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdollBones.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"

#include <cmath>

namespace
{
using namespace RagdollBones;

// The share of a push each body gets when a push is spread, and the share
// of the body's mass a point push is scaled by.
constexpr float SpreadShare = 0.3333f;

hkVector4f ToKit(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}

} // namespace

hkpRigidBody* CPhysicsSubRagdoll::GetBoneBody(int bone) const
{
    return m_ragdollInstance ? m_ragdollInstance->getRigidBodyOfBone(bone) : nullptr;
}

bool CPhysicsSubRagdoll::GetScaledResourceBodyValues(int bone, CSlowMotionInfo& info) const
{
    if (!GetResourceBodyValues(bone, info))
        return false;
    info.m_linearDamping *= VPhysicsRagdollLinearDampingMultiplier.GetFloat();
    info.m_angularDamping *= VPhysicsRagdollAngularDampingMultiplier.GetFloat();
    return true;
}

template <class Fn>
void CPhysicsSubRagdoll::ForEachLinkedOnPiece(Fn&& fn) const
{
    const unsigned char id = m_ragdoll->GetSubRagdollId(this);
    for (CPhysicsRagdoll* child : m_ragdoll->GetLinkedRagdolls())
    {
        if (m_ragdoll->GetSubRagdollIdForBone(child->GetLinkBone()) != id)
            continue;
        if (CPhysicsSubRagdoll* piece = child->GetSubRagdoll(0))
            fn(*piece);
    }
}

// --- Pins, impulses and velocities ---

bool CPhysicsSubRagdoll::PinBone(int bone, bool pin)
{
    hkpRigidBody* body = GetBoneBody(bone);
    if (!body)
        return false;
    if (pin)
    {
        if (bone == m_pinnedBone)
            return true;
        if (m_pinnedBone != -1)
            PinBone(m_pinnedBone, false);
        // A keyframed piece's bodies are all driven already.
        if (GetType() != ST_KEYFRAMED)
        {
            CSlowMotionInfo values;
            if (GetScaledResourceBodyValues(bone, values))
                CPhysicsWorld::ClearSlowMotion(body, values);
            CPhysicsWorld::SetKeyframedMotion(body);
            EnablePenetrationControl();
        }
        m_pinnedBone = bone;
        return true;
    }

    if (bone != m_pinnedBone)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Trying to unpin not pinned bone.");
        return false;
    }
    // On a keyframed piece the pin was only recorded; the body stays with
    // the controller.
    if (GetType() != ST_KEYFRAMED)
    {
        CPhysicsWorld::SetRagdollMotion(body);
        CSlowMotionInfo values;
        if (GetScaledResourceBodyValues(bone, values))
            CPhysicsWorld::SetSlowMotion(body, m_slowMotionA, m_slowMotionB, values);
    }
    m_pinnedBone = -1;
    return true;
}

bool CPhysicsSubRagdoll::SetBoneVelocity(int bone, const Vec3& linear, const Vec3& angular)
{
    hkpRigidBody* body = GetBoneBody(bone);
    if (!body)
        return false;
    const hkVector4f kitLinear = ToKit(linear);
    const hkVector4f kitAngular = ToKit(angular);
    body->activate();
    body->setLinearVelocity(kitLinear);
    body->activate();
    body->setAngularVelocity(kitAngular);
    // A driven body set moving may push the others into geometry.
    if (body->getMotionType() == hkpMotion::MOTION_KEYFRAMED &&
        (kitLinear.lengthSquared3() != 0.0f || kitAngular.lengthSquared3() != 0.0f))
        EnablePenetrationControl();
    return true;
}

void CPhysicsSubRagdoll::ApplyImpulse(const Vec3& impulse)
{
    if (!m_ragdollInstance)
        return;
    float total = 0.0f;
    for (const hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
        total += body->getMass();
    // Massless bodies take no share (and give no division by zero).
    if (total <= 0.0f)
        return;
    const hkVector4f kitImpulse = ToKit(impulse);
    for (hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
    {
        hkVector4f share;
        share.setMul(kitImpulse, body->getMass() / total);
        body->activate();
        body->applyLinearImpulse(share);
    }
}

void CPhysicsSubRagdoll::ApplyImpulse(int bone, const Vec3& impulse, float spread)
{
    if (!m_ragdollInstance)
        return;
    const hkVector4f kitImpulse = ToKit(impulse);
    if (spread > 0.0f)
    {
        hkVector4f share;
        share.setMul(kitImpulse, SpreadShare);
        for (int each = 0; each < m_ragdollInstance->getNumBones(); ++each)
        {
            if (hkpRigidBody* body = GetBoneBody(each))
            {
                body->activate();
                body->applyLinearImpulse(share);
            }
        }
        return;
    }
    if (hkpRigidBody* body = GetBoneBody(bone))
    {
        body->activate();
        body->applyLinearImpulse(kitImpulse);
    }
}

void CPhysicsSubRagdoll::ApplyImpulse(int bone, const Vec3& point, const Vec3& push)
{
    hkpRigidBody* body = GetBoneBody(bone);
    if (!body || IsDriven(body))
        return;
    hkVector4f impulse;
    impulse.setMul(ToKit(push), body->getMass() * SpreadShare);
    body->activate();
    body->applyPointImpulse(impulse, ToKit(point));
}

// --- Mass and slow motion ---

void CPhysicsSubRagdoll::SetMassMultiplier(float multiplier)
{
    // The masses follow the ratio to the last multiplier, so a multiplier of
    // 0 would zero them for good (and the next ratio divide by 0).
    if (!(multiplier > 0.0f) || !std::isfinite(multiplier))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Ragdoll mass multiplier %g refused: it must be above 0.\n",
                          double(multiplier));
        return;
    }
    const float ratio = multiplier / m_massMultiplier;
    m_massMultiplier = multiplier;
    if (ratio != 1.0f && m_ragdollInstance)
    {
        for (int bone = FirstOwnBone(); bone < m_ragdollInstance->getNumBones(); ++bone)
        {
            hkpRigidBody* body = GetBoneBody(bone);
            if (!body && InMask(m_attachmentMask, bone))
                body = GetAttachmentBody(bone);
            if (body)
                body->setMass(body->getMass() * ratio);
        }
        // A linked ragdoll's own root waits out of the world for the link
        // to break; it keeps the ratio so that it comes back with the
        // multiplier of the rest.
        if (FirstOwnBone() == 1 && m_ragdoll->GetSubRagdollId(this) == 0)
        {
            if (hkpRigidBody* root = GetRigidBodyOfBoneOriginal(0))
                root->setMass(root->getMass() * ratio);
        }
    }
    ForEachLinkedOnPiece([multiplier](CPhysicsSubRagdoll& piece) { piece.SetMassMultiplier(multiplier); });
}

void CPhysicsSubRagdoll::SetSlowMotion(float a, float b)
{
    if (GetType() != ST_RAGDOLL || !m_ragdollInstance)
        return;
    for (int bone = FirstOwnBone(); bone < m_ragdollInstance->getNumBones(); ++bone)
    {
        hkpRigidBody* body = GetBoneBody(bone);
        if (!body && InMask(m_attachmentMask, bone))
            body = GetAttachmentBody(bone);
        CSlowMotionInfo values;
        if (!body || !GetScaledResourceBodyValues(bone, values))
            continue;
        values.m_mass *= m_massMultiplier;
        CPhysicsWorld::SetSlowMotion(body, a, b, values);
    }
    ForEachLinkedOnPiece([a, b](CPhysicsSubRagdoll& piece) { piece.SetSlowMotion(a, b); });
    m_slowMotionA = a;
    m_slowMotionB = b;
}
