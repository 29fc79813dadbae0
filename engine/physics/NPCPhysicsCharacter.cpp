#include "engine/physics/NPCPhysicsCharacter.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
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
constexpr float kMassFactor = 10.0f;
constexpr unsigned short kPinAnimation = 0x40;
constexpr unsigned short kPinContinuous = 0x80;
} // namespace

CNPCPhysicsCharacter::CNPCPhysicsCharacter(COwner* owner, float radius, float height, float mass)
    : CPhysicsCharacter(owner, radius, height, mass)
{
}

CNPCPhysicsCharacter::~CNPCPhysicsCharacter() = default;

float CNPCPhysicsCharacter::RigidBodyMass() const
{
    return kMassFactor * m_mass;
}

bool CNPCPhysicsCharacter::TraceGround(const Vec3& from, const Vec3& to) const
{
    CPhysicsContactInfo hit;
    return GPhysicsWorld->Trace(Vec4(from, 0.0f), Vec4(to, 0.0f), kGroundMask, hit, false);
}
