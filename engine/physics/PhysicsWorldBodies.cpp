// What the physics world does to single bodies: motion switches, slow motion,
// the owners of moving islands and the broadphase border.
#include "engine/physics/PhysicsWorld.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"

#include <algorithm>
#include <cmath>

namespace
{
bool SwitchMotion(hkpRigidBody* body, hkpMotion::MotionType type, hkpEntityActivation activation,
                  hkpUpdateCollisionFilterOnEntityMode filterMode, hkpCollidableQualityType quality)
{
    // A body that already has the type keeps its quality and activation state as well. The quality
    // is set after the type so that the caller's choice is the one that stands.
    if (body->getMotionType() == type)
        return false;
    body->setMotionType(type, activation, filterMode);
    body->setQualityType(quality);
    return true;
}

// One of the two halves of a slow-motion change: the speed the body keeps of
// its own (decayed since the last change) is rescaled from the old factor to
// the new one; what it gained meanwhile is rescaled from normal speed.
hkVector4f SlowVelocity(hkVector4f velocity, float damping, float& savedSpeed, uint32_t steps, float stepLength,
                        float current, float target)
{
    const float speed = velocity.length3();
    // A resting body has no direction to scale, and the division by speed below would fail.
    if (std::fabs(speed) <= 1e-7f)
    {
        savedSpeed = 0.0f;
        return velocity;
    }
    // Damping applied over the steps since the last change: 0.5 per second for 120 steps of 1/60 s
    // leaves exp(-1), about 37% of the saved speed. The minimum covers a body that has lost more
    // than that, for instance in a collision.
    const float decay = std::pow(std::exp(-damping * stepLength), float(steps));
    const float kept = std::min(speed, decay * savedSpeed);
    const float extra = speed > kept ? speed - kept : 0.0f;
    float newSpeed = speed;
    if (target > current)
    {
        // Slowing down further. From factor 1 to 4 a speed of 8 becomes 2, however it is split,
        // and 2 is saved. From 2 to 4 the kept part is halved, while the extra part is divided by
        // the full 4.
        newSpeed = extra / target + kept / (target / current);
        savedSpeed = newSpeed;
    }
    else if (target < current)
    {
        // Speeding up again. From factor 4 to 1 with 2 saved, no damping and a current speed of 3,
        // the kept 2 grows back to about 8 and the 1 gained meanwhile is added as it is, giving
        // about 9.
        savedSpeed = kept / (target / current) * 0.99999988f;
        newSpeed = extra + savedSpeed;
    }
    velocity.mul(newSpeed / speed);
    return velocity;
}
} // namespace

// --- Motion ---

bool CPhysicsWorld::SetRagdollMotion(hkpRigidBody* body)
{
    return SwitchMotion(body, hkpMotion::MOTION_BOX_INERTIA, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                        HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK, HK_COLLIDABLE_QUALITY_MOVING);
}

bool CPhysicsWorld::SetCharacterMotion(hkpRigidBody* body)
{
    return SwitchMotion(body, hkpMotion::MOTION_CHARACTER, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                        HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK, HK_COLLIDABLE_QUALITY_CHARACTER);
}

bool CPhysicsWorld::SetDynamicMotion(hkpRigidBody* body)
{
    return SwitchMotion(body, hkpMotion::MOTION_DYNAMIC, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                        HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK, HK_COLLIDABLE_QUALITY_MOVING);
}

bool CPhysicsWorld::SetKeyframedMotion(hkpRigidBody* body)
{
    // Unlike the other switches, this one does not wake the body and checks its collisions with
    // other entities in a reduced way, so the body is activated by hand below.
    if (!SwitchMotion(body, hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE,
                      HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY,
                      HK_COLLIDABLE_QUALITY_KEYFRAMED))
        return false;
    body->activate();
    // A keyframed body keeps moving at whatever velocity it has, so the speed from its simulated
    // time is cleared. A body that was keyframed already returned above and keeps the velocity it
    // was given.
    body->setAngularVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
    body->activate();
    body->setLinearVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
    return true;
}

// --- Slow motion ---

void CPhysicsWorld::SetSlowMotion(hkpRigidBody* body, float a, float b, const CSlowMotionInfo& info)
{
    const hkpMotion::MotionType type = body->getMotionType();
    CPhysicsEntityInfo* entityInfo = CPhysicsEntityInfo::FromWorldObject(body);
    // The factor, saved speeds and step mark live in the entity info, so a body without one cannot
    // be slowed. Keyframed and fixed bodies are left alone, including the factor stored for them.
    if (!entityInfo || type == hkpMotion::MOTION_KEYFRAMED || type == hkpMotion::MOTION_FIXED)
        return;
    const float current = entityInfo->m_slowMotionFactor;
    // With a and b at 1 and the variable at 3 the factor is 4; b at 0 gives 1, normal speed. The
    // factor divides below, so the product must stay above -1.
    const float target = a * VPhysicsSloMoMultiplayer.GetFloat() * b + 1.0f;
    if (target == current)
        return;
    // While b is between its ends, small changes are skipped to avoid rewriting the body for each
    // of them: 2.0 to 2.4 does nothing. At exactly 0 or 1 the target is applied whatever the
    // distance, so the ends are reached.
    if (std::fabs(target - current) <= 0.5f && b != 0.0f && b != 1.0f)
        return;

    const uint32_t totalSteps = GPhysicsWorld->m_totalSteps;
    const float stepLength = GPhysicsWorld->m_stepLength;
    // At normal speed there is no slowed stretch to decay over, so the count starts now and steps
    // becomes 0. The cap of 120 bounds the decay after a long stretch.
    if (current == 1.0f)
        entityInfo->m_slowMotionStepMark = totalSteps;
    const uint32_t steps = std::min<uint32_t>(totalSteps - entityInfo->m_slowMotionStepMark, 120);

    // Has to come before the new damping is set: the decay needs the damping the body had since
    // the last change, which was already divided by the old factor.
    const hkVector4f linear = SlowVelocity(body->getLinearVelocity(), body->getLinearDamping(),
                                           entityInfo->m_savedLinearSpeed, steps, stepLength, current, target);
    body->activate();
    body->setLinearVelocity(linear);
    // Computed from info and not from the body's present values, so repeated changes do not build
    // up.
    body->setLinearDamping(info.m_linearDamping / target);
    body->setMaxLinearVelocity(info.m_maxLinearVelocity / target);

    const hkVector4f angular = SlowVelocity(body->getAngularVelocity(), body->getAngularDamping(),
                                            entityInfo->m_savedAngularSpeed, steps, stepLength, current, target);
    body->activate();
    body->setAngularVelocity(angular);
    body->setAngularDamping(info.m_angularDamping / target);
    body->setMaxAngularVelocity(info.m_maxAngularVelocity / target);

    // At factor 4 a mass of 10 becomes 40 and a gravity factor of 1 becomes 0.25. The inertia
    // grows with the mass, scaled in a copy because info keeps the normal values.
    body->setMass(info.m_mass * target);
    body->setGravityFactor(info.m_gravityFactor / target);
    hkMatrix3f inertia = info.m_inertia;
    for (int column = 0; column < 3; ++column)
        inertia.getColumn(column).mul(target);
    body->setInertiaLocal(inertia);

    // The next change starts from this factor and counts its decay from this step.
    entityInfo->m_slowMotionFactor = target;
    entityInfo->m_slowMotionStepMark = totalSteps;
}

void CPhysicsWorld::ClearSlowMotion(hkpRigidBody* body, const CSlowMotionInfo& info)
{
    // Zeros make the target exactly 1, and b at 0 passes the small-change test, so info's values
    // are restored unscaled. A body whose factor is already 1 is not written to.
    SetSlowMotion(body, 0.0f, 0.0f, info);
}

// --- Islands ---

void CPhysicsWorld::UpdateSimulationIslandEntities(hkpSimulationIsland* island)
{
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    const hkArray<hkpEntity*>& bodies = island->getEntities();
    for (int i = 0; i < bodies.getSize(); ++i)
    {
        CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(bodies[i]);
        // Bodies without entity info or owner have nobody to tell, and owners of other kinds are
        // skipped.
        if (!info || !info->m_owner)
            continue;
        if (info->m_ownerKind == CPhysicsEntityInfo::OWNER_SKINNED_MESH)
            host.SkinnedMeshMoved(info->m_owner);
        else if (info->m_ownerKind == CPhysicsEntityInfo::OWNER_STATIC_MESH)
            host.StaticMeshMoved(info->m_owner, bodies[i]->isActive());
    }
}

// --- Border ---

CPhysicsBroadPhase::CPhysicsBroadPhase(hkpWorld* world)
    : hkpBroadPhaseBorder(world, hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY, true)
{
}

void CPhysicsBroadPhase::HandleEntityLeaving(hkpEntity* body)
{
    switch (m_type)
    {
        // The assert behaviour does not stop the program here; it freezes the body like the fix
        // behaviour.
        case hkpWorldCinfo::BROADPHASE_BORDER_ASSERT:
        case hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY:
        {
            hkpRigidBody* rigid = static_cast<hkpRigidBody*>(body);
            const hkpMotion::MotionType type = rigid->getMotionType();
            // Such a body is not moved by the simulation, so there is nothing to freeze.
            if (type == hkpMotion::MOTION_KEYFRAMED || type == hkpMotion::MOTION_FIXED)
                break;
            // Changing the motion type alters the kit world, which needs its write lock when
            // several threads step it.
            m_world->lock();
            rigid->setMotionType(hkpMotion::MOTION_FIXED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                                 HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
            m_world->unlock();
            break;
        }
        case hkpWorldCinfo::BROADPHASE_BORDER_REMOVE_ENTITY: m_world->removeEntity(body); break;
        case hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING: break;
    }
}

void CPhysicsBroadPhase::maxPositionExceededCallback(hkpEntity* body)
{
    // Read first: a body the border removes may go with the world's reference.
    CPhysicsUserData* data = CPhysicsUserData::FromWorldObject(body);
    HandleEntityLeaving(body);

    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    // Stays -1 unless the body has an owner with an agent id. Without one the exit is logged but
    // the scripts are not told. This happens under every border behaviour, including the one that
    // ignores the body.
    int agent = -1;
    unsigned entity = 0;
    if (!data)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ENITY LEFT PLAYSPACE, no user ?\n");
    else if (data->m_kind == CPhysicsUserData::KIND_ENTITY_INFO && static_cast<CPhysicsEntityInfo*>(data)->m_owner)
    {
        const CEntity* owner = static_cast<CPhysicsEntityInfo*>(data)->m_owner;
        LogEntityLeaving(owner);
        agent = host.GetAgentId(owner);
        entity = unsigned(host.GetEntityId(owner));
    }
    else
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ENITY LEFT PLAYSPACE, no entity info ?\n");
    if (agent != -1)
        host.ObjectLeavesPlayspace(unsigned(agent), entity);
}

void CPhysicsBroadPhase::LogEntityLeaving(const CEntity* entity) { GetPhysicsWorldHost().LogEntityLeaving(entity); }
