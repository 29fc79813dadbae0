#include "engine/physics/objects/NPCPhysicsCharacter.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the NPC stands on and falls past: the level's static and dynamic
// geometry and its static obstacles.
constexpr unsigned kGroundMask = EPL_LevelStatic | EPL_LevelDynamic | EPL_LevelStaticObstacles;
constexpr float kGroundTraceDepth = 0.55f; // below the feet, every tick
constexpr float kFallTraceDepth = 1.0f;    // nothing within this below: a fall begins at once
constexpr float kFallReportDelay = 0.5f;   // unsupported this long: a fall, whatever lies below
constexpr float kGravity = 39.24f;         // four times the world's
constexpr float kGravityStepCap = 0.1f;    // longer frames add gravity as this one
constexpr float kAirSpeedCap = 32.0f;
constexpr float kForceCapStanding = 28.8f;
constexpr float kForceCapAirborne = 7.2f;
constexpr float kRecheckAge = 0.2f;
// The re-check's and the fall's traces start this far above the feet.
constexpr float kTraceAbove = 0.1f;
// Force decay while standing.
constexpr float kMaxForceDecay = 0.9f;      // a frame's decay beyond this
constexpr float kLongFrameForceKeep = 0.1f; // keeps this share
constexpr float kForceEndSpeedSq = 0.01f;   // a force slower than this, squared, ends
constexpr float kMassFactor = 10.0f;

// The ground traces' record, one a thread and kept: a new record would look
// up its two empty material names under the reference counts' lock on every
// trace. Its entity is cleared for each trace, as a new record's would be.
CPhysicsContactInfo& GroundHitRecord()
{
    thread_local CPhysicsContactInfo record;
    record.m_entity = CPhysicsEntityInfo();
    return record;
}
} // namespace

CNPCPhysicsCharacter::CNPCPhysicsCharacter(COwner* owner, float radius, float height, float mass)
    : CPhysicsCharacter(owner, radius, height, mass)
{
}

CNPCPhysicsCharacter::~CNPCPhysicsCharacter() = default;

float CNPCPhysicsCharacter::RigidBodyMass() const { return kMassFactor * m_mass; }

void CNPCPhysicsCharacter::TraceStandingGround(const Vec3& position)
{
    CPhysicsContactInfo& hit = GroundHitRecord();
    if (!GPhysicsWorld->Trace(Vec4(position, 0.0f), Vec4(position - Vec3(0.0f, 0.0f, kGroundTraceDepth), 0.0f),
                              kGroundMask, hit, false))
        return;
    m_onGround = true;
    // A static mesh whose object moves turns what stands on it; other ground
    // leaves the last spin.
    if (hit.m_entity.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH || !hit.m_entity.m_owner)
        return;
    const CPhysicsObject* object = GetPhysicsObjectOwner().GetStaticMeshPhysicsObject(hit.m_entity.m_owner);
    if (object && object->IsDynamic())
        m_groundAngularVelocity = object->GetAngularVelocity();
}

bool CNPCPhysicsCharacter::TraceGround(const Vec3& from, const Vec3& to) const
{
    return GPhysicsWorld->Trace(Vec4(from, 0.0f), Vec4(to, 0.0f), kGroundMask, GroundHitRecord(), false);
}

namespace
{
float GameTime() { return GetPhysicsWorldHost().GetGameTime(); }

// This frame's game delta, never below a millisecond.
float FrameTime() { return std::max(GetPhysicsWorldHost().GetGameDelta(), 0.001f); }

// The world's step length; before its first frame, the length p_fps gives.
float FixedStep(const CPhysicsWorld& world)
{
    return world.m_stepLength > 0.0f ? world.m_stepLength : 1.0f / float(std::max(1, VPhysicsFPS.GetInt()));
}

hkStepInfo StepOf(float dt)
{
    hkStepInfo step;
    step.m_endTime = dt;
    step.m_deltaTime = dt;
    step.m_invDeltaTime = 1.0f / dt;
    return step;
}
} // namespace

void CNPCPhysicsCharacter::PrePhysicsTick(const Vec3& wanted)
{
    CPhysicsWorld& world = *GPhysicsWorld;
    const Vec3 position = GetWorldPosition();

    // Any pin but the animation's stops the tick.
    if ((m_pins & ~uint16_t(PIN_ANIMATION)) != 0)
    {
        DriveContinuousMove(world, position);
        return;
    }

    const float dt = FrameTime();
    const float t = GameTime();
    hkpSurfaceInfo support;
    const bool unsupported = CheckSupport(dt, t, support);
    TraceStandingGround(position);
    UpdateVerticalVelocity(position, dt, t, unsupported);
    DecayForce(dt);
    vLastVelocityInput = WantedVelocity(wanted, support);
    EndDash();

    m_wasSupported = m_onGround;
    hkVector4f velocity;
    Vec3ToHavokVector(vLastVelocityInput * world.m_slowdownRatio, velocity);
    m_characterBody->setLinearVelocity(velocity, std::max(world.m_simulatedTime, FixedStep(world)));
}

void CNPCPhysicsCharacter::DriveContinuousMove(const CPhysicsWorld& world, const Vec3& position)
{
    if ((m_pins & PIN_CONTINUOUS) != 0 && world.m_simulatedTime > 0.0f)
    {
        hkVector4f velocity;
        Vec3ToHavokVector((m_continuousTarget - position) * world.m_invSimulatedTime, velocity);
        m_characterBody->setLinearVelocity(velocity, world.m_simulatedTime);
        m_movingToTarget = true;
    }
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

bool CNPCPhysicsCharacter::CheckSupport(float dt, float t, hkpSurfaceInfo& support)
{
    m_characterBody->checkSupport(StepOf(dt), support);
    m_lastGroundCheckTime = t;
    const bool unsupported = support.m_supportedState == hkpSurfaceInfo::UNSUPPORTED;
    m_onGround = m_supported = !unsupported;
    return unsupported;
}

void CNPCPhysicsCharacter::UpdateVerticalVelocity(const Vec3& position, float dt, float t, bool unsupported)
{
    Vec3& v = linearVelocity;
    if (m_keepOnGround)
    {
        m_lastSupportedTime = t;
        m_onGround = true;
        v.z = 0.0f;
        return;
    }
    if (!m_dashActive)
    {
        v.z = std::min(0.0f, vLastVelocityOutput.z);
        if (unsupported)
            v.z -= kGravity * std::min(dt, kGravityStepCap);
    }
    UpdateFall(position, t);
}

void CNPCPhysicsCharacter::DecayForce(float dt)
{
    if (!m_forceActive)
        return;
    Vec3& v = linearVelocity;
    const float damping = dt * VAgentForceDamping.GetFloat();
    const float k = damping > kMaxForceDecay ? kLongFrameForceKeep : 1.0f - damping;
    v.x *= k;
    v.y *= k;
    if (v.x * v.x + v.y * v.y < kForceEndSpeedSq || !m_onGround)
    {
        m_forceActive = false;
        v.x = v.y = 0.0f;
    }
}

Vec3 CNPCPhysicsCharacter::WantedVelocity(const Vec3& wanted, const hkpSurfaceInfo& support) const
{
    const Vec3& v = linearVelocity;
    Vec3 w;
    if (m_forceActive || m_onGround)
    {
        w = wanted + v;
        if (m_surfaceVelocityFlag && m_surfaceContactCount > 0)
            w += m_surfaceVelocity;
        w += HavokVectorToVec3(support.m_surfaceVelocity);
    }
    else if (!m_keepOnGround && !m_dashActive)
    {
        // In the air the character keeps its measured horizontal motion.
        w = Vec3(vLastVelocityOutput.x + v.x, vLastVelocityOutput.y + v.y, v.z);
        const float speed = w.Length();
        if (speed > kAirSpeedCap)
            w *= kAirSpeedCap / speed;
    }
    else
        w = wanted + v;
    return w;
}

void CNPCPhysicsCharacter::EndDash()
{
    if (m_dashActive)
    {
        m_dashActive = false;
        m_forceActive = true;
    }
    else if (!m_forceActive)
        linearVelocity.x = linearVelocity.y = 0.0f;
}

void CNPCPhysicsCharacter::UpdateFall(const Vec3& position, float t)
{
    if (m_onGround)
    {
        if (!m_wasSupported && m_fallReported)
        {
            m_fallReported = false;
            if (m_owner)
                m_owner->OnFallenFromHeight(std::fabs(vLastVelocityOutput.z));
        }
        m_lastSupportedTime = t;
        return;
    }
    if (m_fallReported)
        return;
    // A long time without support, or from the second airborne tick
    // nothing within reach below, is a fall.
    const bool falling = t > m_lastSupportedTime + kFallReportDelay ||
                         (!m_wasSupported && !TraceGround(position + Vec3(0.0f, 0.0f, kTraceAbove),
                                                          position - Vec3(0.0f, 0.0f, kFallTraceDepth)));
    if (falling)
    {
        m_fallReported = true;
        if (m_owner)
            m_owner->OnFall();
    }
}

void CNPCPhysicsCharacter::PostPhysicsTick()
{
    CPhysicsCharacter::PostPhysicsTick();
    if (!m_movingToTarget)
        return;
    UnPin(PIN_CONTINUOUS);
    m_movingToTarget = false;
    vLastVelocityOutput = Vec3(0.0f, 0.0f, 0.0f);
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

bool CNPCPhysicsCharacter::IsOnGround()
{
    const float t = GameTime();
    if (t - m_lastGroundCheckTime > kRecheckAge && m_characterBody)
    {
        m_lastGroundCheckTime = t;
        const float step = FixedStep(*GPhysicsWorld);
        hkpSurfaceInfo support;
        m_characterBody->checkSupport(StepOf(step), support);
        m_onGround = support.m_supportedState != hkpSurfaceInfo::UNSUPPORTED;
        if (!m_onGround)
        {
            const Vec3 position = GetWorldPosition();
            m_onGround =
                TraceGround(position + Vec3(0.0f, 0.0f, kTraceAbove), position - Vec3(0.0f, 0.0f, kGroundTraceDepth));
        }
    }
    return m_onGround;
}

void CNPCPhysicsCharacter::ApplyForce(const Vec3& force, bool set, int priority)
{
    if (!ApplyForceTest(priority))
        return;
    Vec3& v = linearVelocity;
    if (set)
    {
        v = force;
        m_dashActive = true;
        m_forceActive = false;
        return;
    }
    // A character without mass has no sound answer to a push: it keeps its
    // velocity.
    if (m_mass == 0.0f)
        return;
    const float scale = VAgentForceMultiplier.GetFloat() / m_mass;
    v.x += force.x * scale;
    v.y += force.y * scale;
    const float cap = IsOnGround() ? kForceCapStanding : kForceCapAirborne;
    const float speed = v.Length();
    if (speed > cap)
        v *= cap / speed;
    m_forceActive = true;
}
