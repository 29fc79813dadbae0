/*
 * Combines a flyer's wanted velocity with the velocity left by pushes and sends the sum to the kit
 * body each tick. ApplyForce adds to linearVelocity and raises m_forceActive; PrePhysicsTick then
 * adds that velocity to the wanted one and shrinks it afterwards, so a push acts undiminished for
 * one tick before it fades.
 */
#include "engine/physics/objects/FlyerPhysicsCharacter.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFlyerForceScale = 500.0f;
constexpr float kFlyerForceCap = 16.0f;
constexpr float kFlyerMaxForceDecay = 0.9f;      // a frame's decay beyond this
constexpr float kFlyerLongFrameForceKeep = 0.1f; // keeps this share
constexpr float kFlyerForceEndSpeedSq = 0.010000001f;
constexpr float kFlyerMassFactor = 10.0f;
} // namespace

CFlyerPhysicsCharacter::CFlyerPhysicsCharacter(COwner* owner, float radius, float height, float mass)
    : CPhysicsCharacter(owner, radius, height, mass)
{
}

CFlyerPhysicsCharacter::~CFlyerPhysicsCharacter() = default;

float CFlyerPhysicsCharacter::RigidBodyMass() const { return kFlyerMassFactor * m_mass; }

void CFlyerPhysicsCharacter::PrePhysicsTick(const Vec3& velocity)
{
    Vec3 v = velocity;
    if (m_forceActive)
    {
        v += linearVelocity;
        const float damping = GetPhysicsWorldHost().GetGameDelta() * VAgentForceDamping.GetFloat();
        // With a delta of 0.02 and a damping of 5 the product is 0.1 and 0.9 of the push is kept.
        // Without the long-frame branch a product above 1 would reverse the push.
        linearVelocity *= damping > kFlyerMaxForceDecay ? kFlyerLongFrameForceKeep : 1.0f - damping;
        if (linearVelocity.LengthSq() < kFlyerForceEndSpeedSq)
            linearVelocity = Vec3(0.0f, 0.0f, 0.0f);
    }
    const CPhysicsWorld& world = *GPhysicsWorld;
    vLastVelocityInput = v;
    hkVector4f kitVelocity;
    Vec3ToHavokVector(v * world.m_slowdownRatio, kitVelocity);
    m_characterBody->setLinearVelocity(kitVelocity, std::max(world.m_stepLength, world.m_simulatedTime));
}

void CFlyerPhysicsCharacter::ApplyForce(const Vec3& force, bool, int priority)
{
    // A character without mass has no sound answer to a push: it keeps its
    // velocity.
    if (!ApplyForceTest(priority) || m_mass == 0.0f)
        return;
    // For mass 100 a force of length 2 adds 10; a second one in the same direction makes 20, which
    // is scaled back to 16 with its direction kept.
    linearVelocity += force * (kFlyerForceScale / m_mass);
    m_forceActive = true;
    const float sq = linearVelocity.LengthSq();
    if (sq > kFlyerForceCap * kFlyerForceCap)
        linearVelocity *= kFlyerForceCap / std::sqrt(sq);
}
