/*
 * Drives the player's character body. Before the physics step PrePhysicsTick merges the wanted
 * walk velocity, jumps, pushes and the ground's motion into one requested velocity for the body;
 * after the step PostPhysicsTick ends a pinned move. Forces and dashes do not touch the body
 * themselves: they write linearVelocity and a flag, and the next tick adds them in and lets them
 * fade. The crouch code keeps one flag per shape slot and switches the list shape's children
 * between a standing and a crouching set, testing for room before it stands the player up.
 */
#include "engine/physics/PlayerPhysicsCharacter.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsObjectOwner.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/sound/SoundEngineStandIn.h"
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
// The square of MaxForceSpeed (43.2 * 43.2), compared with LengthSq so that a root is taken only
// when the cap applies. Change both together.
constexpr float MaxForceSpeedSq = 1866.2397f;
// Nor does the velocity steered in the air.
constexpr float MaxAirSpeed = 48.0f;
constexpr float DegreesToRadians = 0.017453292f;
// Pin of a continuous move.
constexpr unsigned short PinContinuous = CPhysicsCharacter::PIN_CONTINUOUS;

// Scales all three components by one factor, so the direction stays: (60, 0, 80) has length 100
// and becomes (25.92, 0, 34.56).
void CapForceSpeed(Vec3& v)
{
    if (v.LengthSq() > MaxForceSpeedSq)
        v = v * (MaxForceSpeed / v.Length());
}

// Guards the divisions by a length in AirControl; a vector that passes can be normalized.
bool NonZero(const Vec2& v) { return std::fabs(v.x) > 1e-7f || std::fabs(v.y) > 1e-7f; }

Vec2 Horizontal(const Vec3& v) { return Vec2(v.x, v.y); }

// A positive angle turns counterclockwise seen from +Z: 90 degrees takes (1, 0) to (0, 1).
Vec2 Rotated(const Vec2& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Only the layers of a against those of b meet; layer 0, that of the
// character body's own word (its children carry the layers), meets all.
void AllowOnly(hkpGroupFilter& filter, uint32_t a, uint32_t b)
{
    // Clear first, then enable: in the other order the wanted pairs would be switched off again.
    // Bit 0 is left out of both masks.
    filter.disableCollisionsUsingBitfield(0xFFFFFFFEu, 0xFFFFFFFEu);
    filter.enableCollisionsUsingBitfield(a, b);
}

// A copy of the world's collision input with its own tolerance and filter.
hkpCollisionInput FilteredInput(const CPhysicsWorld& world, float tolerance, const hkpGroupFilter& filter)
{
    hkpCollisionInput input = *world.m_world->getCollisionInput();
    input.setTolerance(tolerance);
    // The input keeps only a pointer, so the caller's filter must outlive the returned copy.
    input.m_filter = &filter;
    return input;
}
} // namespace

CPlayerPhysicsCharacter::CPlayerPhysicsCharacter(CPlayerOwner* owner, float radius, float height, float mass)
    : CPhysicsCharacter(owner, radius, height, mass)
{
}

CPlayerPhysicsCharacter::~CPlayerPhysicsCharacter()
{
    // The tick feeds the player's velocity to the sound listener; without this reset the last one
    // would stay in force after the player is gone.
    if (GSoundEngine.IsCreated())
        GSoundEngine.SetListenerVelocity(Vec3(0.0f, 0.0f, 0.0f));
}

void CPlayerPhysicsCharacter::PostPhysicsTick()
{
    CPhysicsCharacter::PostPhysicsTick();
    if (!m_movingToTarget)
        return;
    // PrePhysicsTick chose a velocity that covers the whole distance in one step, so the move is
    // over now. The velocities are zeroed as well, or that catch-up speed would enter the next
    // tick as if the player had walked or fallen with it.
    UnPin(PinContinuous);
    m_movingToTarget = false;
    m_fallSpeed = 0.0f;
    vLastVelocityOutput = Vec3(0.0f, 0.0f, 0.0f);
    vLastVelocityInput = Vec3(0.0f, 0.0f, 0.0f);
}

void CPlayerPhysicsCharacter::AttachToPhysicsWorld(CPhysicsWorld* world)
{
    CPhysicsCharacter::AttachToPhysicsWorld(world);
    // Lets the next Crouch call past its early return, so that the room around the body is tested
    // in the new world even if the crouch state stays the same.
    m_crouchReevaluation = true;
}

void CPlayerPhysicsCharacter::DetachFromPhysicsWorld(CPhysicsWorld* world)
{
    CPhysicsCharacter::DetachFromPhysicsWorld(world);
    m_crouchReevaluation = false;
}

void CPlayerPhysicsCharacter::SetWorldPosition(const Vec3& position) { CPhysicsCharacter::SetWorldPosition(position); }

// VMoveSpeed is read at the call; a later change of the variable takes effect with the next call.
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
    // The flags run parallel to the base class's shape slots, so they are indexed by the slot it
    // returned and grown on demand.
    if (m_crouchFlags.Count() <= slot)
        m_crouchFlags.Resize(slot + 1);
    // Exactly 1 marks a crouch shape; another value makes it a standing shape.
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
    // Child keys count only the filled slots: with slots A, empty, B the keys are A = 0 and B = 1.
    // Using the slot as the key would switch the wrong child.
    hkpShapeKey child = 0;
    for (unsigned slot = 0; slot < m_shapes.Count(); ++slot)
    {
        if (!m_shapes[slot])
            continue;
        // A slot without a recorded flag counts as a standing shape.
        const bool crouchShape = slot < m_crouchFlags.Count() && m_crouchFlags[slot] == 1;
        if (crouchShape == crouch)
            m_listShape->enableChild(child);
        else
            m_listShape->disableChild(child);
        ++child;
    }
    // The list's bounds depend on which children are enabled, so they are recomputed once after
    // the loop.
    m_listShape->recalcAabbExtents();
}

void CPlayerPhysicsCharacter::SetCrouchShapesEnabled(bool crouch) { EnableShapesOf(crouch); }

// True when the asked state was reached, false when something overlaps and the player is left
// crouched. The new shapes must be enabled before the test, since the test uses the body as it
// then is.
bool CPlayerPhysicsCharacter::Crouch(bool crouch)
{
    if (!m_crouchReevaluation && crouch == m_crouched)
        return true;
    EnableShapesOf(crouch);
    if ((m_crouchReevaluation || !crouch) && m_characterBody && GPhysicsWorld && IsAddedToWorld())
    {
        // Cleared here, past the world check, so a call made before the body is in the world
        // leaves the re-evaluation pending.
        m_crouchReevaluation = false;
        // The standing shapes against the level's static geometry and the
        // player's blockers only.
        hkpGroupFilter filter;
        AllowOnly(filter, EPL_Player,
                  EPL_LevelStatic | EPL_LevelStaticObstaclesLowRes | EPL_LevelBlockerPlayerAndCharacter |
                      EPL_LevelBlockerPlayer);
        hkpCollisionInput input = FilteredInput(*GPhysicsWorld, 0.01f, filter);
        // Overlap counts only when deeper than 0.01: a distance of -0.005 passes, -0.02 keeps the
        // player down. This lets shapes that merely touch a wall or floor stand up.
        if (GPhysicsWorld->IsPenetrating(m_characterBody->getRigidBody(), 0.01f, &input))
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
    // Must come before Crouch, which would otherwise return at once for the unchanged state and
    // leave the children's switches as the base update left them. Where standing finds no room,
    // m_crouched ends up true.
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
        // With set, force is taken as a velocity and replaces the old one, Z included; mass plays
        // no part. The dash flag keeps it whole for one tick before the decay starts.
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
    // Acts as an impulse, with no time step: at k = 1 a force of 160 on a mass of 80 adds 2. Z of
    // the force is ignored, though the cap below scales the vertical speed too.
    linearVelocity.x += force.x * k / m_mass;
    linearVelocity.y += force.y * k / m_mass;
    CapForceSpeed(linearVelocity);
    m_forceActive = true;
}

void CPlayerPhysicsCharacter::ApplyLandingForce(const Vec2& velocity)
{
    // Replaces the horizontal part only and without the speed cap; the vertical speed stays with
    // the tick.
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
    // Looks for another character under the player's feet and nudges the player off it. The first
    // match ends the search, and the true result makes the tick drop a jump.
    hkpRigidBody* body = m_characterBody->getRigidBody();
    hkpGroupFilter filter;
    AllowOnly(filter, EPL_CharacterGhost, EPL_CharacterGhost);
    const hkpCollisionInput input = FilteredInput(*GPhysicsWorld, 0.05f, filter);
    hkpAllCdPointCollector collector;
    GPhysicsWorld->m_world->getClosestPoints(body->getCollidable(), input, collector);
    const float maxSlope = m_maxSlope * DegreesToRadians;
    for (const hkpRootCdPoint& hit : collector.getHits())
    {
        const auto* other =
            static_cast<const hkpRigidBody*>(static_cast<const hkpWorldObject*>(hit.m_rootCollidableB->getOwner()));
        if (!other || other == body || !other->hasProperty(0))
            continue;
        // The normal must point up and lie within the walkable slope, so contacts at the side do
        // not count. The min keeps a normal rounded to just above 1 from giving acos a NaN.
        const float nz = hit.getContact().getNormal()(2);
        if (!(nz > 0.0f && std::acos(std::min(nz, 1.0f)) < maxSlope))
            continue;
        Vec3 away = HavokVectorToVec3(body->getPosition()) - HavokVectorToVec3(other->getPosition());
        away.z = 0.0f;
        // ApplyForce divides by the mass again, so the push is 0.075 times the force multiplier
        // whatever the player weighs.
        ApplyForce(away.Normalized() * (m_mass * 0.075f), false, 0);
        m_pushedOff = true;
        return true;
    }
    return false;
}

Vec2 CPlayerPhysicsCharacter::AirControl(const Vec2& wanted, const Vec3& inputDirection, float frameTime)
{
    const float damping = VAgentForceDamping.GetFloat();
    // The carried velocity: last tick's request as far as the body followed it.
    const Vec2 requested = Horizontal(vLastVelocityInput);
    const Vec2 measured = Horizontal(vLastVelocityOutput);
    Vec2 carried(0.0f, 0.0f);
    // The request is scaled by the cosine of its angle to the measured velocity; the measured
    // speed itself does not count. Requested (4, 0) and measured (3, 3) give 0.707 and so (2.83,
    // 0). Movement against the request carries nothing.
    const float along = Dot(measured, requested);
    if (NonZero(measured) && NonZero(requested) && along >= 0.0f)
        carried = requested * (along / (measured.Length() * requested.Length()));

    // A turn of the input turns the carried velocity with it.
    const Vec2 input = Horizontal(inputDirection);
    const Vec2 air = Horizontal(m_airVelocity);
    if (NonZero(input) && NonZero(air))
    {
        const Vec2 ui = input.Normalized(), ua = air.Normalized();
        // The absolute value limits the angle to 90 degrees; a full reversal gives 1 and turns
        // nothing, leaving the change to the steering below.
        const float q = std::fabs(Dot(ui, ua));
        if (q < 0.9999f)
        {
            const float angle = std::acos(q);
            // The sign of the cross product picks the side: input 30 degrees counterclockwise of
            // the air direction gives -0.5 and turns the carried velocity by +30 degrees.
            carried = Rotated(carried, ui.x * ua.y - ui.y * ua.x < 0.0f ? angle : -angle);
            // The new reference direction; without it the same turn would be applied again every
            // tick.
            m_airVelocity = inputDirection;
        }
    }

    // Speed above the jump cap decays towards it.
    const float speed = carried.Length();
    const float cap = m_maxSpeedWhenJumping;
    if (speed > cap)
    {
        // Only the excess shrinks, by at most a tenth per tick, and the last 0.05 is dropped at
        // once. With cap 6, speed 8, damping 1 and a frame of 0.1 the excess 2 becomes 1.87, so
        // 7.87.
        const float length =
            speed - cap >= 0.05f ? cap + (speed - cap) * std::max(0.9f, 1.0f - 0.65f * frameTime * damping) : cap;
        carried = carried * (length / speed);
    }

    // Steering towards the wanted velocity, at most the air control per second.
    const float wantedLength = wanted.Length();
    if (wantedLength <= 0.5f)
        return carried;
    const float carriedLength = carried.Length();
    // From near rest the player starts at 0.47 in the wanted direction without waiting for the air
    // control; this also keeps the divisions below away from zero.
    if (carriedLength < 0.47f)
        return wanted * (0.47f / wantedLength);
    // Divided by carriedLength this is the sideways part of the wanted velocity. Carried (8, 0)
    // with wanted (4, 1) gives 1, under a quarter of 8, so a weaker push in roughly the same
    // direction does not brake the flight.
    const float cross = std::fabs(wanted.x * carried.y - wanted.y * carried.x);
    if (wantedLength < carriedLength && Dot(wanted, carried) > 0.0f && cross / carriedLength < 0.25f * carriedLength)
        return carried;
    const float limit = std::max({m_movementSpeed, Horizontal(m_airVelocity).Length(), 0.47f});
    const Vec2 target = wantedLength > limit ? wanted * (limit / wantedLength) : wanted;
    const Vec2 change = target - carried;
    // With an air control of 10 and a frame of 0.02 the velocity changes by at most 0.2: from (4,
    // 0) towards (4, 3) it reaches (4, 0.2).
    const float step = VMoveAirControl.GetFloat() * frameTime;
    const float changeLength = change.Length();
    if (changeLength <= step)
        return target;
    return carried + change * (step / changeLength);
}

void CPlayerPhysicsCharacter::PrePhysicsTick(Vec3 wanted, Vec3& inputDirection, bool jump)
{
    // A jump asked for in a frame without physics time, done in the next one.
    static bool suppouseToJumpButDidnt = false;

    // The world and the character body are used without a test, so both must exist when this is
    // called.
    CPhysicsWorld& world = *GPhysicsWorld;
    // Physics time, which can be 0 in a frame; whatever steps or sets the body is skipped then.
    // frameTime is the game's delta and drives decay and steering.
    const float dt = world.m_simulatedTime;
    const float invDt = world.m_invSimulatedTime;
    const float ratio = world.m_slowdownRatio;
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    const float now = host.GetGameTime();
    const float frameTime = host.GetGameDelta();
    hkpRigidBody* body = m_characterBody->getRigidBody();
    // References to members: what is written to v and request lasts into the next tick.
    Vec3& v = linearVelocity;
    Vec3& request = vLastVelocityInput;

    // 1. Pinned: only a continuous move goes on.
    if (m_pins != 0)
    {
        if ((m_pins & PinContinuous) && dt > 0.0f)
        {
            hkVector4f velocity;
            // Covers the remaining distance in exactly one step: 0.5 away with a step of 0.02 asks
            // for 25. m_movingToTarget then tells PostPhysicsTick to release the pin.
            Vec3ToHavokVector((m_continuousTarget - HavokVectorToVec3(body->getPosition())) * invDt, velocity);
            m_characterBody->setLinearVelocity(velocity, dt);
            m_movingToTarget = true;
        }
        request = Vec3(0.0f, 0.0f, 0.0f);
        m_fallSpeed = 0.0f;
        return;
    }

    // 2. Support, landings and falls.
    if (dt > 0.0f)
    {
        hkStepInfo step;
        step.m_endTime = dt;
        step.m_deltaTime = dt;
        step.m_invDeltaTime = invDt;
        m_characterBody->checkSupport(step, m_ground);
        m_wasSupported = m_supported;
        // A sliding body is supported but not on the ground; step 8 relies on the difference.
        m_onGround = m_ground.m_supportedState == hkpSurfaceInfo::SUPPORTED;
        m_supported = m_ground.m_supportedState != hkpSurfaceInfo::UNSUPPORTED;
        m_pushedOff = false;
        if (!m_supported)
            m_fallSpeed = vLastVelocityOutput.z;
        else
        {
            if (!m_wasSupported)
            {
                // Compared before m_lastSupportedTime is renewed below, so the difference is the
                // time in the air; hops of up to 0.4 seconds are not reported.
                if (now > m_lastSupportedTime + 0.4f && m_owner)
                {
                    // m_fallSpeed is negative while falling and still holds the last airborne
                    // value here. At -12 with a gravity multiplier of 2 the owner gets 6; a rising
                    // body gives 0.
                    const float speed = m_fallSpeed > 0.0f ? 0.0f : std::min(-m_fallSpeed, 1000.0f);
                    m_owner->OnFallenFromHeight(speed / m_gravityMultiplier);
                }
                if (!m_forceActive && m_owner)
                    wanted = PlayerOwner()->OnLand();
            }
            m_lastSupportedTime = now;
        }
    }

    // 3.
    if (GSoundEngine.IsCreated())
        GSoundEngine.SetListenerVelocity(vLastVelocityOutput);

    // 4, 5. Level geometry under the feet, and what moves it.
    m_groundAngularVelocity = Vec3(0.0f, 0.0f, 0.0f);
    Vec3 platform(0.0f, 0.0f, 0.0f);
    const Vec3 position = HavokVectorToVec3(body->getPosition());
    CPhysicsContactInfo hit;
    // A short ray from 0.1 above to 0.55 below the position. A hit counts as ground even if the
    // support check found none, which keeps the player grounded over small gaps.
    if (world.Trace(Vec4(position.x, position.y, position.z + 0.1f, 0.0f),
                    Vec4(position.x, position.y, position.z - 0.55f, 0.0f), All_HardGeometry, hit, false))
    {
        m_onGround = true;
        if (hit.m_entity.m_ownerKind == CPhysicsEntityInfo::OWNER_STATIC_MESH && hit.m_entity.m_owner)
        {
            const CPhysicsObject* object = GetPhysicsObjectOwner().GetStaticMeshPhysicsObject(hit.m_entity.m_owner);
            const hkpRigidBody* platformBody = object && object->IsDynamic() ? object->GetHavokRigidBody() : nullptr;
            // Only keyframed bodies carry the player; other static mesh bodies leave platform at
            // zero.
            if (platformBody && platformBody->getMotionType() == hkpMotion::MOTION_KEYFRAMED)
            {
                platform = object->GetVelocityAtPoint(position);
                const Vec3 spin = object->GetAngularVelocity();
                constexpr float MaxSpin = 31.415928f;
                m_groundAngularVelocity =
                    Vec3(std::clamp(spin.x, -MaxSpin, MaxSpin), std::clamp(spin.y, -MaxSpin, MaxSpin),
                         std::clamp(spin.z, -MaxSpin, MaxSpin));
            }
        }
    }
    else if (m_onGround && dt > 0.0f && PushOff())
        jump = false;

    // 6.
    vLastVelocityOutput = vLastVelocityOutput + platform - m_previousGroundVelocity;
    // Kept for the next difference, so that only changes are added: a platform starting to move at
    // 2 adds 2 once and then nothing.
    m_previousGroundVelocity = platform;

    // 7. Vertical velocity.
    if (jump || suppouseToJumpButDidnt)
    {
        m_lastJumpTime = now;
        m_airVelocity = wanted;
        // The platform's share is limited first: rising at 7 with a jump strength of 6 gives 5 + 6
        // = 11.
        v.z = std::clamp(std::clamp(platform.z, -5.0f, 5.0f) + m_jumpStrength, -15.0f, 15.0f);
        // Without physics time the jump stays pending; the next tick comes through here again and
        // clears it once a step is simulated.
        suppouseToJumpButDidnt = dt <= 0.0f;
    }
    else
    {
        // Long steps count as 0.1 at most, so at multiplier 1 a step of 0.5 adds 1.962 and not
        // 9.81.
        const float gravity = std::min(dt, 0.1f) * m_gravityMultiplier * 19.62f;
        // Also true in the air and on a slide; false only when standing firmly on ground that does
        // not move.
        const bool movingGround =
            m_ground.m_supportedState != hkpSurfaceInfo::SUPPORTED || platform.LengthSq() > 1.0000001e-6f;
        if (m_forceActive)
        {
            if (movingGround)
                v.z -= gravity;
        }
        else if (movingGround)
            v.z = vLastVelocityOutput.z - gravity;
        else if (v.z < -0.01f && m_ground.m_surfaceVelocity(2) == 0.0f)
        {
            // Leftover downward speed fades while standing: with a gravity step of 0.39, -0.5
            // becomes -0.11 and then -0.01, where it is held.
            v.z += gravity;
            if (v.z > -0.01f)
                v.z = -0.01f;
        }
    }

    // 8. The velocity asked of the body.
    const Vec3 groundVelocity = HavokVectorToVec3(m_ground.m_surfaceVelocity);
    const bool onBelt = m_surfaceVelocityFlag && m_surfaceContactCount > 0;
    if (m_onGround || m_forceActive || m_supported)
    {
        // A body that only slides gets v alone, so walking cannot drive it up a slope that is too
        // steep.
        request = m_onGround || m_forceActive ? wanted + v : v;
        if (onBelt)
            request = request + m_surfaceVelocity;
        // Only the horizontal ground motion is added; the vertical part was settled in step 7.
        request.x += groundVelocity.x;
        request.y += groundVelocity.y;
        // Remembered as the take-off velocity: AirControl measures turns against it and takes its
        // speed into the steering limit.
        m_airVelocity = request;
    }
    else
    {
        const Vec2 steered = AirControl(Horizontal(wanted), inputDirection, frameTime);
        request = Vec3(v.x + steered.x, v.y + steered.y, v.z);
        if (request.LengthSq() > MaxAirSpeed * MaxAirSpeed)
            request = request * (MaxAirSpeed / request.Length());
        const float bulletTime = host.GetBulletTime();
        const float slowSpeed = bulletTime * m_movementSpeed;
        if (bulletTime < 1.0f && request.x * request.x + request.y * request.y > slowSpeed * slowSpeed)
        {
            // Brakes gradually in bullet time: a frame of 0.05 keeps 0.8 of the horizontal speed,
            // and from 0.1 on it stays at 0.6, so the factor never turns negative.
            const float slow = frameTime > 0.1f ? 0.6f : 1.0f - 4.0f * frameTime;
            request.x *= slow;
            request.y *= slow;
            request.z = std::min(request.z, 1.1f * m_jumpStrength);
        }
    }

    // 9.
    if (!m_onGround)
        request.z = std::min(request.z, 1.5f * m_jumpStrength);

    // 10. Forces decay on the ground and end in the air; a dash becomes a
    // force after its one tick.
    if (m_forceActive)
    {
        if (m_onGround)
        {
            // Frame 0.02 with damping 5 keeps 0.9 of the push. At least a tenth is kept, so a long
            // frame cannot reverse it, and below a speed of 0.1 the push ends.
            const float decay = frameTime * VAgentForceDamping.GetFloat();
            const float k = decay > 0.9f ? 0.1f : 1.0f - decay;
            v.x *= k;
            v.y *= k;
            if (v.x * v.x + v.y * v.y < 0.01f)
            {
                m_forceActive = false;
                v.x = v.y = 0.0f;
            }
        }
        else
        {
            // request already contains this push, so clearing v keeps it from being added a second
            // time next tick; AirControl carries the motion on from vLastVelocityInput.
            m_forceActive = false;
            v.x = v.y = 0.0f;
        }
    }
    else if (m_dashActive)
    {
        // v is left alone, so the dash has its full speed this tick and decays as a force from the
        // next one.
        m_dashActive = false;
        m_forceActive = true;
    }

    // 11.
    if (dt > 0.0f)
    {
        hkVector4f velocity;
        // Only the body's copy is scaled; vLastVelocityInput keeps the unscaled request for the
        // next tick's AirControl.
        Vec3ToHavokVector(request * ratio, velocity);
        m_characterBody->setLinearVelocity(velocity, dt);
    }
}
