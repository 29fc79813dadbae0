#include "engine/physics/objects/PlayerPhysicsCharacter.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectOwner.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/sound/SoundEngine.h"
#include "platform/havok/KitCharacter.h"
#include "platform/havok/KitFilter.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Forces and set velocities never exceed this speed.
constexpr float MaxForceSpeed = 43.2f;
constexpr float MaxForceSpeedSq = 1866.2397f;
// Nor does the velocity steered in the air.
constexpr float MaxAirSpeed = 48.0f;
constexpr float DegreesToRadians = 0.017453292f;
// Pin of a continuous move.
constexpr unsigned short PinContinuous = CPhysicsCharacter::PIN_CONTINUOUS;
// Every layer but 0, that of the character body's own word.
constexpr uint32_t AllButLayer0 = 0xFFFFFFFEu;
// Horizontal parts below this count as zero.
constexpr float NearZero = 1e-7f;
// Tolerance of the standing shapes' penetration test.
constexpr float StandUpTolerance = 0.01f;

// Support and landings.
constexpr float FallReportDelay = 0.4f;         // unsupported this long: a landing reports the fall
constexpr float MaxReportedFallSpeed = 1000.0f; // before the gravity multiplier divides it

// The trace for level geometry under the feet, from above the body's
// position to below it.
constexpr float GroundTraceAbove = 0.1f;
constexpr float GroundTraceBelow = 0.55f;
// A moving platform's spin passed to the character, per axis.
constexpr float MaxPlatformSpin = 31.415928f;

// Pushing off another character's head.
constexpr float PushOffTolerance = 0.05f;
constexpr float PushOffForcePerMass = 0.075f;
// The kit property that marks a character body.
constexpr uint32_t CharacterBodyProperty = 0;

// Jumps and gravity.
constexpr float MaxJumpPlatformSpeed = 5.0f; // of the platform's vertical speed a jump starts from
constexpr float MaxJumpSpeed = 15.0f;
constexpr float Gravity = 19.62f;
constexpr float GravityStepCap = 0.1f; // longer steps add gravity as this one
// Ground moving under the character: a platform faster than this, squared.
constexpr float MovingPlatformMinSpeedSq = 1.0000001e-6f;
// On still, firm ground the vertical velocity settles here.
constexpr float RestingVerticalSpeed = -0.01f;
// Off the ground the wanted rise is at most this many jump strengths.
constexpr float AirMaxRise = 1.5f;

// Air control.
constexpr float AirTurnMinCosine = 0.9999f;    // input turned less than this keeps the carried direction
constexpr float AirOverspeedMinExcess = 0.05f; // speed this far above the jump cap decays, less snaps to it
constexpr float AirOverspeedMinKeep = 0.9f;    // the excess kept per tick, at least
constexpr float AirOverspeedDecay = 0.65f;     // of the force damping, per second
constexpr float AirSteerMinWanted = 0.5f;      // a wanted speed up to this steers nothing
constexpr float AirSteerMinSpeed = 0.47f;      // slower carried speeds take the wanted direction at once
constexpr float AirMomentumSideShare = 0.25f;  // a wanted velocity this close beside a faster carried one keeps it

// Bullet time in the air, above the slowed movement speed.
constexpr float BulletTimeLongFrame = 0.1f;     // a frame longer than this
constexpr float BulletTimeLongFrameKeep = 0.6f; // keeps this share of the horizontal speed
constexpr float BulletTimeSlowPerSecond = 4.0f; // a shorter one loses this share per second
constexpr float BulletTimeMaxRise = 1.1f;       // jump strengths

// Force decay on the ground.
constexpr float MaxForceDecay = 0.9f;      // a frame's decay beyond this
constexpr float LongFrameForceKeep = 0.1f; // keeps this share
constexpr float ForceEndSpeedSq = 0.01f;   // a force slower than this, squared, ends

void CapForceSpeed(Vec3& v)
{
    if (v.LengthSq() > MaxForceSpeedSq)
        v = v * (MaxForceSpeed / v.Length());
}

bool NonZero(const Vec2& v) { return std::fabs(v.x) > NearZero || std::fabs(v.y) > NearZero; }

Vec2 Horizontal(const Vec3& v) { return Vec2(v.x, v.y); }

Vec2 Rotated(const Vec2& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Only the layers of a against those of b meet; layer 0, that of the
// character body's own word (its children carry the layers), meets all.
void AllowOnly(hkpGroupFilter& filter, uint32_t a, uint32_t b)
{
    filter.disableCollisionsUsingBitfield(AllButLayer0, AllButLayer0);
    filter.enableCollisionsUsingBitfield(a, b);
}

// A copy of the world's collision input with its own tolerance and filter.
hkpCollisionInput FilteredInput(const CPhysicsWorld& world, float tolerance, const hkpGroupFilter& filter)
{
    hkpCollisionInput input = *world.m_world->getCollisionInput();
    input.setTolerance(tolerance);
    input.m_filter = &filter;
    return input;
}

// The carried velocity of air control: last tick's request as far as the
// body followed it.
Vec2 CarriedVelocity(const Vec2& requested, const Vec2& measured)
{
    Vec2 carried(0.0f, 0.0f);
    const float along = Dot(measured, requested);
    if (NonZero(measured) && NonZero(requested) && along >= 0.0f)
        carried = requested * (along / (measured.Length() * requested.Length()));
    return carried;
}

// A turn of the input away from the air velocity turns the carried velocity
// with it; true when it did.
bool TurnWithInput(Vec2& carried, const Vec3& inputDirection, const Vec3& airVelocity)
{
    const Vec2 input = Horizontal(inputDirection);
    const Vec2 air = Horizontal(airVelocity);
    if (!NonZero(input) || !NonZero(air))
        return false;
    const Vec2 ui = input.Normalized(), ua = air.Normalized();
    const float q = std::fabs(Dot(ui, ua));
    if (!(q < AirTurnMinCosine))
        return false;
    const float angle = std::acos(q);
    carried = Rotated(carried, ui.x * ua.y - ui.y * ua.x < 0.0f ? angle : -angle);
    return true;
}

// Speed above the jump cap decays towards it.
Vec2 LimitToJumpCap(const Vec2& carried, float cap, float frameTime, float damping)
{
    const float speed = carried.Length();
    if (!(speed > cap))
        return carried;
    const float length =
        speed - cap >= AirOverspeedMinExcess
            ? cap + (speed - cap) * std::max(AirOverspeedMinKeep, 1.0f - AirOverspeedDecay * frameTime * damping)
            : cap;
    return carried * (length / speed);
}

// Steering from the carried velocity towards the wanted one, at most the air
// control per second.
Vec2 SteerInAir(const Vec2& wanted, const Vec2& carried, float movementSpeed, const Vec3& airVelocity, float frameTime)
{
    const float wantedLength = wanted.Length();
    if (wantedLength <= AirSteerMinWanted)
        return carried;
    const float carriedLength = carried.Length();
    if (carriedLength < AirSteerMinSpeed)
        return wanted * (AirSteerMinSpeed / wantedLength);
    const float cross = std::fabs(wanted.x * carried.y - wanted.y * carried.x);
    if (wantedLength < carriedLength && Dot(wanted, carried) > 0.0f &&
        cross / carriedLength < AirMomentumSideShare * carriedLength)
        return carried;
    const float limit = std::max({movementSpeed, Horizontal(airVelocity).Length(), AirSteerMinSpeed});
    const Vec2 target = wantedLength > limit ? wanted * (limit / wantedLength) : wanted;
    const Vec2 change = target - carried;
    const float step = VMoveAirControl.GetFloat() * frameTime;
    const float changeLength = change.Length();
    if (changeLength <= step)
        return target;
    return carried + change * (step / changeLength);
}
} // namespace

CPlayerPhysicsCharacter::CPlayerPhysicsCharacter(CPlayerOwner* owner, float radius, float height, float mass)
    : CPhysicsCharacter(owner, radius, height, mass)
    , m_playerOwner(owner)
{
}

CPlayerPhysicsCharacter::~CPlayerPhysicsCharacter() { GSoundEngine->SetListenerVelocity(Vec3(0.0f, 0.0f, 0.0f)); }

void CPlayerPhysicsCharacter::PostPhysicsTick()
{
    CPhysicsCharacter::PostPhysicsTick();
    if (!m_movingToTarget)
        return;
    UnPin(PinContinuous);
    m_movingToTarget = false;
    m_fallSpeed = 0.0f;
    vLastVelocityOutput = Vec3(0.0f, 0.0f, 0.0f);
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

void CPlayerPhysicsCharacter::AttachToPhysicsWorld(CPhysicsWorld* world)
{
    CPhysicsCharacter::AttachToPhysicsWorld(world);
    m_crouchReevaluation = true;
}

void CPlayerPhysicsCharacter::DetachFromPhysicsWorld(CPhysicsWorld* world)
{
    CPhysicsCharacter::DetachFromPhysicsWorld(world);
    m_crouchReevaluation = false;
}

void CPlayerPhysicsCharacter::SetWorldPosition(const Vec3& position) { CPhysicsCharacter::SetWorldPosition(position); }

void CPlayerPhysicsCharacter::SetMovementSpeed(float factor) { m_movementSpeed = factor * VMoveSpeed.GetFloat(); }

void CPlayerPhysicsCharacter::ZeroVelocity()
{
    CPhysicsCharacter::ZeroVelocity();
    m_fallSpeed = 0.0f;
}

float CPlayerPhysicsCharacter::RigidBodyMass() const { return m_mass; }

// --- Shapes ---

unsigned CPlayerPhysicsCharacter::RecordCrouchFlag(unsigned slot, unsigned extra)
{
    if (m_crouchFlags.Count() <= slot)
        m_crouchFlags.Resize(slot + 1);
    m_crouchFlags[slot] = extra == 1 ? 1 : 0;
    return slot;
}

unsigned CPlayerPhysicsCharacter::AddShapeCapsule(EPhysicsLayer layer, float radius, float top, float bottom,
                                                  unsigned extra)
{
    return RecordCrouchFlag(CPhysicsCharacter::AddShapeCapsule(layer, radius, top, bottom, extra), extra);
}

unsigned CPlayerPhysicsCharacter::AddShapeCylinder(EPhysicsLayer layer, float radius, float top, float bottom,
                                                   unsigned extra)
{
    return RecordCrouchFlag(CPhysicsCharacter::AddShapeCylinder(layer, radius, top, bottom, extra), extra);
}

unsigned CPlayerPhysicsCharacter::AddShapeCandy(EPhysicsLayer layer, float radius, float height, float capHeight,
                                                unsigned extra)
{
    return RecordCrouchFlag(CPhysicsCharacter::AddShapeCandy(layer, radius, height, capHeight, extra), extra);
}

void CPlayerPhysicsCharacter::EnableShapesOf(bool crouch)
{
    if (!m_listShape)
        return;
    hkpShapeKey child = 0;
    for (unsigned slot = 0; slot < m_shapes.Count(); ++slot)
    {
        if (!m_shapes[slot])
            continue;
        const bool crouchShape = slot < m_crouchFlags.Count() && m_crouchFlags[slot] == 1;
        if (crouchShape == crouch)
            m_listShape->enableChild(child);
        else
            m_listShape->disableChild(child);
        ++child;
    }
    m_listShape->recalcAabbExtents();
}

void CPlayerPhysicsCharacter::SetCrouchShapesEnabled(bool crouch) { EnableShapesOf(crouch); }

bool CPlayerPhysicsCharacter::Crouch(bool crouch)
{
    if (!m_crouchReevaluation && crouch == m_crouched)
        return true;
    EnableShapesOf(crouch);
    if ((m_crouchReevaluation || !crouch) && m_characterBody && IsAddedToWorld())
    {
        m_crouchReevaluation = false;
        // The standing shapes against the level's static geometry and the
        // player's blockers only.
        hkpGroupFilter filter;
        AllowOnly(filter, EPL_Player,
                  EPL_LevelStatic | EPL_LevelStaticObstaclesLowRes | EPL_LevelBlockerPlayerAndCharacter |
                      EPL_LevelBlockerPlayer);
        hkpCollisionInput input = FilteredInput(*GPhysicsWorld, StandUpTolerance, filter);
        if (GPhysicsWorld->IsPenetrating(m_characterBody->getRigidBody(), StandUpTolerance, &input))
        {
            // Crouched again: the crouch shapes on and the standing ones off,
            // or the body would stand in the ceiling while called crouched.
            EnableShapesOf(true);
            m_crouched = true;
            return false;
        }
    }
    m_crouched = crouch;
    return true;
}

void CPlayerPhysicsCharacter::UpdateShapes()
{
    CPhysicsCharacter::UpdateShapes();
    m_crouchReevaluation = true;
    Crouch(m_crouched);
}

// --- Forces ---

void CPlayerPhysicsCharacter::ApplyForce(const Vec3& force, bool set, int priority)
{
    if (!ApplyForceTest(priority))
        return;
    if (set)
    {
        linearVelocity = force;
        CapForceSpeed(linearVelocity);
        m_dashActive = true;
        m_forceActive = false;
        return;
    }
    // Nothing to push without a horizontal part, or without mass.
    if ((force.x == 0.0f && force.y == 0.0f) || m_mass == 0.0f)
        return;
    const float k = m_supported ? VPlayerGroundForceMultiplier.GetFloat() : VPlayerInAirForceMultiplier.GetFloat();
    linearVelocity.x += force.x * k / m_mass;
    linearVelocity.y += force.y * k / m_mass;
    CapForceSpeed(linearVelocity);
    m_forceActive = true;
}

void CPlayerPhysicsCharacter::ApplyLandingForce(const Vec2& velocity)
{
    linearVelocity.x = velocity.x;
    linearVelocity.y = velocity.y;
    m_forceActive = true;
}

void CPlayerPhysicsCharacter::PerformDash(const Vec3& velocity)
{
    linearVelocity = linearVelocity + velocity;
    m_dashActive = true;
}

// --- The tick ---

bool CPlayerPhysicsCharacter::PushOff()
{
    hkpRigidBody* body = m_characterBody->getRigidBody();
    hkpGroupFilter filter;
    AllowOnly(filter, EPL_CharacterGhost, EPL_CharacterGhost);
    const hkpCollisionInput input = FilteredInput(*GPhysicsWorld, PushOffTolerance, filter);
    hkpAllCdPointCollector collector;
    GPhysicsWorld->m_world->getClosestPoints(body->getCollidable(), input, collector);
    const float maxSlope = m_maxSlope * DegreesToRadians;
    for (const hkpRootCdPoint& hit : collector.getHits())
    {
        const auto* other =
            static_cast<const hkpRigidBody*>(static_cast<const hkpWorldObject*>(hit.m_rootCollidableB->getOwner()));
        if (!other || other == body || !other->hasProperty(CharacterBodyProperty))
            continue;
        const float nz = hit.getContact().getNormal()(2);
        if (!(nz > 0.0f && std::acos(std::min(nz, 1.0f)) < maxSlope))
            continue;
        Vec3 away = HavokVectorToVec3(body->getPosition()) - HavokVectorToVec3(other->getPosition());
        away.z = 0.0f;
        ApplyForce(away.Normalized() * (m_mass * PushOffForcePerMass), false, 0);
        m_pushedOff = true;
        return true;
    }
    return false;
}

Vec2 CPlayerPhysicsCharacter::AirControl(const Vec2& wanted, const Vec3& inputDirection, float frameTime)
{
    const float damping = VAgentForceDamping.GetFloat();
    Vec2 carried = CarriedVelocity(Horizontal(vLastVelocityInput), Horizontal(vLastVelocityOutput));
    if (TurnWithInput(carried, inputDirection, m_airVelocity))
        m_airVelocity = inputDirection;
    carried = LimitToJumpCap(carried, m_maxSpeedWhenJumping, frameTime, damping);
    return SteerInAir(wanted, carried, m_movementSpeed, m_airVelocity, frameTime);
}

void CPlayerPhysicsCharacter::DriveContinuousMove(float dt, float invDt)
{
    if ((m_pins & PinContinuous) && dt > 0.0f)
    {
        hkVector4f velocity;
        Vec3ToHavokVector(
            (m_continuousTarget - HavokVectorToVec3(m_characterBody->getRigidBody()->getPosition())) * invDt, velocity);
        m_characterBody->setLinearVelocity(velocity, dt);
        m_movingToTarget = true;
    }
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
    m_fallSpeed = 0.0f;
}

void CPlayerPhysicsCharacter::CheckSupport(float dt, float invDt, float now, Vec3& wanted)
{
    hkStepInfo step;
    step.m_endTime = dt;
    step.m_deltaTime = dt;
    step.m_invDeltaTime = invDt;
    m_characterBody->checkSupport(step, m_ground);
    m_wasSupported = m_supported;
    m_onGround = m_ground.m_supportedState == hkpSurfaceInfo::SUPPORTED;
    m_supported = m_ground.m_supportedState != hkpSurfaceInfo::UNSUPPORTED;
    m_pushedOff = false;
    if (!m_supported)
    {
        m_fallSpeed = vLastVelocityOutput.z;
        return;
    }
    if (!m_wasSupported)
        Land(now, wanted);
    m_lastSupportedTime = now;
}

void CPlayerPhysicsCharacter::Land(float now, Vec3& wanted)
{
    if (now > m_lastSupportedTime + FallReportDelay && m_owner)
    {
        const float speed = m_fallSpeed > 0.0f ? 0.0f : std::min(-m_fallSpeed, MaxReportedFallSpeed);
        m_owner->OnFallenFromHeight(speed / m_gravityMultiplier);
    }
    if (!m_forceActive && m_owner)
        wanted = PlayerOwner()->OnLand();
}

void CPlayerPhysicsCharacter::ShareListenerVelocity() const { GSoundEngine->SetListenerVelocity(vLastVelocityOutput); }

Vec3 CPlayerPhysicsCharacter::TraceGroundUnderFeet(float dt, bool& jump)
{
    m_groundAngularVelocity = Vec3(0.0f, 0.0f, 0.0f);
    Vec3 platform(0.0f, 0.0f, 0.0f);
    const Vec3 position = HavokVectorToVec3(m_characterBody->getRigidBody()->getPosition());
    CPhysicsContactInfo hit;
    if (GPhysicsWorld->Trace(Vec4(position.x, position.y, position.z + GroundTraceAbove, 0.0f),
                             Vec4(position.x, position.y, position.z - GroundTraceBelow, 0.0f), All_HardGeometry, hit,
                             false))
    {
        m_onGround = true;
        RideMovingPlatform(hit, position, platform);
    }
    else if (m_onGround && dt > 0.0f && PushOff())
        jump = false;
    return platform;
}

void CPlayerPhysicsCharacter::RideMovingPlatform(const CPhysicsContactInfo& hit, const Vec3& position, Vec3& platform)
{
    if (hit.m_entity.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH || !hit.m_entity.m_owner)
        return;
    const CPhysicsObject* object = GetPhysicsObjectOwner().GetStaticMeshPhysicsObject(hit.m_entity.m_owner);
    const hkpRigidBody* platformBody = object && object->IsDynamic() ? object->GetHavokRigidBody() : nullptr;
    if (!platformBody || platformBody->getMotionType() != hkpMotion::MOTION_KEYFRAMED)
        return;
    platform = object->GetVelocityAtPoint(position);
    const Vec3 spin = object->GetAngularVelocity();
    m_groundAngularVelocity = Vec3(std::clamp(spin.x, -MaxPlatformSpin, MaxPlatformSpin),
                                   std::clamp(spin.y, -MaxPlatformSpin, MaxPlatformSpin),
                                   std::clamp(spin.z, -MaxPlatformSpin, MaxPlatformSpin));
}

void CPlayerPhysicsCharacter::FollowGroundVelocity(const Vec3& platform)
{
    vLastVelocityOutput = vLastVelocityOutput + platform - m_previousGroundVelocity;
    m_previousGroundVelocity = platform;
}

void CPlayerPhysicsCharacter::Jump(const Vec3& wanted, const Vec3& platform, float now)
{
    m_lastJumpTime = now;
    m_airVelocity = wanted;
    linearVelocity.z = std::clamp(std::clamp(platform.z, -MaxJumpPlatformSpeed, MaxJumpPlatformSpeed) + m_jumpStrength,
                                  -MaxJumpSpeed, MaxJumpSpeed);
}

void CPlayerPhysicsCharacter::ApplyGravity(float dt, const Vec3& platform)
{
    Vec3& v = linearVelocity;
    const float gravity = std::min(dt, GravityStepCap) * m_gravityMultiplier * Gravity;
    const bool movingGround =
        m_ground.m_supportedState != hkpSurfaceInfo::SUPPORTED || platform.LengthSq() > MovingPlatformMinSpeedSq;
    if (m_forceActive)
    {
        if (movingGround)
            v.z -= gravity;
    }
    else if (movingGround)
        v.z = vLastVelocityOutput.z - gravity;
    else if (v.z < RestingVerticalSpeed && m_ground.m_surfaceVelocity(2) == 0.0f)
    {
        v.z += gravity;
        if (v.z > RestingVerticalSpeed)
            v.z = RestingVerticalSpeed;
    }
}

Vec3 CPlayerPhysicsCharacter::GroundRequest(const Vec3& wanted)
{
    const Vec3& v = linearVelocity;
    const Vec3 groundVelocity = HavokVectorToVec3(m_ground.m_surfaceVelocity);
    Vec3 request = m_onGround || m_forceActive ? wanted + v : v;
    if (m_surfaceVelocityFlag && m_surfaceContactCount > 0)
        request = request + m_surfaceVelocity;
    request.x += groundVelocity.x;
    request.y += groundVelocity.y;
    m_airVelocity = request;
    return request;
}

Vec3 CPlayerPhysicsCharacter::AirRequest(const Vec3& wanted, const Vec3& inputDirection, float frameTime)
{
    const Vec3& v = linearVelocity;
    const Vec2 steered = AirControl(Horizontal(wanted), inputDirection, frameTime);
    Vec3 request(v.x + steered.x, v.y + steered.y, v.z);
    if (request.LengthSq() > MaxAirSpeed * MaxAirSpeed)
        request = request * (MaxAirSpeed / request.Length());
    const float bulletTime = GetPhysicsWorldHost().GetBulletTime();
    const float slowSpeed = bulletTime * m_movementSpeed;
    if (bulletTime < 1.0f && request.x * request.x + request.y * request.y > slowSpeed * slowSpeed)
    {
        const float slow =
            frameTime > BulletTimeLongFrame ? BulletTimeLongFrameKeep : 1.0f - BulletTimeSlowPerSecond * frameTime;
        request.x *= slow;
        request.y *= slow;
        request.z = std::min(request.z, BulletTimeMaxRise * m_jumpStrength);
    }
    return request;
}

void CPlayerPhysicsCharacter::DecayForce(float frameTime)
{
    Vec3& v = linearVelocity;
    if (m_forceActive)
    {
        if (m_onGround)
        {
            const float decay = frameTime * VAgentForceDamping.GetFloat();
            const float k = decay > MaxForceDecay ? LongFrameForceKeep : 1.0f - decay;
            v.x *= k;
            v.y *= k;
            if (v.x * v.x + v.y * v.y < ForceEndSpeedSq)
            {
                m_forceActive = false;
                v.x = v.y = 0.0f;
            }
        }
        else
        {
            m_forceActive = false;
            v.x = v.y = 0.0f;
        }
    }
    else if (m_dashActive)
    {
        m_dashActive = false;
        m_forceActive = true;
    }
}

void CPlayerPhysicsCharacter::PrePhysicsTick(Vec3 wanted, Vec3& inputDirection, bool jump)
{
    // A jump asked for in a frame without physics time, done in the next one.
    static bool suppouseToJumpButDidnt = false;

    const CPhysicsWorld& world = *GPhysicsWorld;
    const float dt = world.m_simulatedTime;
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    const float now = host.GetGameTime();
    const float frameTime = host.GetGameDelta();

    // Pinned: only a continuous move goes on.
    if (m_pins != 0)
    {
        DriveContinuousMove(dt, world.m_invSimulatedTime);
        return;
    }
    if (dt > 0.0f)
        CheckSupport(dt, world.m_invSimulatedTime, now, wanted);
    ShareListenerVelocity();
    const Vec3 platform = TraceGroundUnderFeet(dt, jump);
    FollowGroundVelocity(platform);

    if (jump || suppouseToJumpButDidnt)
    {
        Jump(wanted, platform, now);
        suppouseToJumpButDidnt = dt <= 0.0f;
    }
    else
        ApplyGravity(dt, platform);

    Vec3& request = vLastVelocityInput;
    request = m_onGround || m_forceActive || m_supported ? GroundRequest(wanted)
                                                         : AirRequest(wanted, inputDirection, frameTime);
    if (!m_onGround)
        request.z = std::min(request.z, AirMaxRise * m_jumpStrength);
    DecayForce(frameTime);

    if (dt > 0.0f)
    {
        hkVector4f velocity;
        Vec3ToHavokVector(request * world.m_slowdownRatio, velocity);
        m_characterBody->setLinearVelocity(velocity, dt);
    }
}
