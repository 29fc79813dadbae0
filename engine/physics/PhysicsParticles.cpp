/*
 * Moves particles against the physics world: each step gets a surface plane from a ray cast or a
 * cache, is intersected with it, and the particle then bounces, ends or carries on. UpdateParticle
 * drives this through FindCollisionPlane and Bounce. Planes are cached under a hash of start cell
 * and coarse direction, so nearby particles share a ray. Each object has its own cache, while a
 * common counter totals their entries for ValidateTraceCache.
 */
#include "engine/physics/PhysicsParticles.h"

#include "core/math/Geometry3D.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsCollisionListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitQueries.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr uint32_t kParticleRayMask =
    EPL_Ragdolls | EPL_RagdollsKeyFramed | EPL_LevelStatic | EPL_LevelDynamicLowRes | EPL_LevelDynamicRagdoll;
constexpr float kNoPlane = FLT_MAX;

// rand() scaled into [0, 1) for a 31-bit RAND_MAX.
float Random01() { return static_cast<float>(rand() * (1.0 / 2147483648.0)); }

bool IsNothing(const Vec4& plane) { return plane.x == kNoPlane; }

bool IsPhantomHit(const hkpCollidable* root)
{
    return root->getCollisionFilterInfo() == CPhysicsParticles::PHANTOM_LAYER &&
           root->getType() == hkpCollidable::BROAD_PHASE_PHANTOM;
}

// The phantom's owner, or null.
const IPhantom* PhantomOwner(const hkpCollidable* root)
{
    const auto* phantom = static_cast<const hkpWorldObject*>(root->getOwner());
    return phantom ? reinterpret_cast<const IPhantom*>(phantom->getUserData()) : nullptr;
}
} // namespace

const uint32_t CPhysicsParticles::PHANTOM_LAYER = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Phantom);

// The entry total outlives this object, so its share is taken out.
CPhysicsParticles::~CPhysicsParticles() { m_traceCacheSize -= m_traceCache.Count(); }

uint32_t CPhysicsParticles::TraceHash(const Vec3& from, const Vec3& d) const
{
    uint32_t direction;
    if (std::fabs(d.z) > std::fabs(d.y))
        direction = d.z > 0.0f ? 4 : 5;
    else if (std::fabs(d.x) >= std::fabs(d.y))
        direction = d.x > 0.0f ? 0 : 1;
    else
        direction = d.y > 0.0f ? 2 : 3;

    // Cells are half a unit wide in x and y and one unit in z, truncated toward zero: (3.7, 1.2,
    // 5.9) gives 7, 2 and 5.
    const auto xi = static_cast<int32_t>(2.0f * from.x);
    const auto yi = static_cast<int32_t>(2.0f * from.y);
    const auto zi = static_cast<int32_t>(from.z);
    constexpr uint32_t m = 0x5BD1E995u;
    uint32_t k = (static_cast<uint32_t>(yi) << 16) | (static_cast<uint32_t>(xi) & 0xFFFFu);
    k *= m;
    k ^= k >> 24;
    k *= m;
    uint32_t h = 0x2E801704u ^ k ^ (static_cast<uint32_t>(zi) & 0xFFFFu);
    h *= m;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    // Codes 0 to 5 change only the low three bits, so the six directions of one cell keep distinct
    // keys.
    return h ^ direction;
}

bool CPhysicsParticles::RayCast(const Vec3& from, const Vec3& to, Vec3& hitPoint, Vec3& hitNormal,
                                const hkpCollidable*& hit, bool hitPhantoms) const
{
    if (!GPhysicsWorld->m_world)
        return false;
    hkpWorldRayCastInput input;
    Vec4ToHavokVector(Vec4(from, 0.0f), input.m_from);
    Vec4ToHavokVector(Vec4(to, 0.0f), input.m_to);
    input.m_enableShapeCollectionFilter = true;
    input.m_filterInfo = hitPhantoms ? (kParticleRayMask | EPL_Phantom) : kParticleRayMask;
    hkpWorldRayCastOutput output;
    GPhysicsWorld->m_world->castRay(input, output);
    if (!output.hasHit())
        return false;
    hitPoint = from + (to - from) * output.m_hitFraction;
    hitNormal = HavokVectorToVec3(output.m_normal);
    hit = output.m_rootCollidable;
    return true;
}

// With the cache on, cast forces a fresh ray that renews the entry; otherwise a stored answer is
// used and only an unknown key is cast. With it off, no cast means no plane. A cached answer
// leaves hit untouched.
bool CPhysicsParticles::FindCollisionPlane(const Vec3& from, const Vec3& direction, float length, bool cast,
                                           bool useCache, bool hitPhantoms, Vec4& plane, const hkpCollidable*& hit)
{
    Vec3 point, normal;
    if (!useCache || !m_useTraceCache)
    {
        if (!cast || !RayCast(from, from + direction * length, point, normal, hit, hitPhantoms))
            return false;
        plane = Vec4(normal, -Dot(normal, point));
        return true;
    }

    const uint32_t key = TraceHash(from, direction);
    if (!cast)
    {
        const Vec4* cached = m_traceCache.Find(key);
        if (!cached)
            return FindCollisionPlane(from, direction, length, true, true, hitPhantoms, plane, hit);
        if (IsNothing(*cached))
            return false;
        plane = *cached;
        return true;
    }

    // The ray is at least one unit long because the entry also serves other steps from this cell.
    // A step of 0.2 can store a wall 0.6 away; UpdateParticle then ignores it, as t exceeds the
    // length.
    const bool found = RayCast(from, from + direction * std::fmax(1.0f, length), point, normal, hit, hitPhantoms);
    const Vec4 stored = found ? Vec4(normal, -Dot(normal, point)) : Vec4(kNoPlane, kNoPlane, kNoPlane, kNoPlane);
    bool existed = false;
    // Insert keeps an existing key's old value, so the slot is overwritten here. Without memory
    // the result is still returned, just not stored.
    if (Vec4* slot = m_traceCache.Insert(key, stored, existed))
    {
        *slot = stored;
        if (!existed)
            ++m_traceCacheSize;
    }
    if (found)
        plane = stored;
    return found;
}

void CPhysicsParticles::UpdateParticle(SPhysicsParticle& particle, CPhysicsEntityInfo* info, int agentId, bool cast,
                                       bool useCache, bool hitPhantoms, bool fireEvents)
{
    const Vec3 p = particle.m_positions[particle.m_currentPosition];
    const Vec3 q = particle.m_position;
    const float length = (q - p).Length();
    // The negated test also turns away a NaN length, before the division below.
    if (!(length > 0.0f) || length > MAX_STEP_LENGTH)
        return;
    const Vec3 d = (q - p) / length;

    Vec4 plane;
    const hkpCollidable* hit = nullptr;
    if (!FindCollisionPlane(p, d, length, cast, useCache, hitPhantoms, plane, hit))
        return;
    const Vec3 normal(plane.x, plane.y, plane.z);
    Vec3 hitPoint;
    float t = 0.0f;
    if (Math::IntersectLinePlane3D(p, d, plane, hitPoint, t) && t >= 0.0f && t <= length)
    {
        if (hit && cast)
        {
            if (IsPhantomHit(hit))
            {
                const IPhantom* phantom = PhantomOwner(hit);
                if (phantom && phantom->GetPhantomType() == IPhantom::PHANTOM_WATER)
                {
                    if (fireEvents)
                        GPhysicsWorld->m_water.FireParticleEvent({phantom->GetAgentId(), agentId, hitPoint});
                    EndParticle(particle);
                    return;
                }
                // Another phantom: look again for a solid surface behind it.
                UpdateParticle(particle, info, agentId, true, false, false, false);
                // The nested call has already done any bounce and speed test, so the rest must not
                // run again.
                return;
            }
            // A negative probability turns reports off, 0.25 passes about a quarter of the hits, 1
            // passes all.
            if (m_contactProbability >= 0.0f && m_contactProbability >= Random01())
                ReportContact(info, hit, length, hitPoint, normal);
        }
        if (m_killOnHit)
        {
            EndParticle(particle);
            return;
        }
        const float speed = particle.m_velocity.Length();
        // Bounce divides by the speed, so a nearly resting particle ends here, without the hit
        // flag.
        if (speed < 0.001f)
        {
            particle.m_life = 1.0f;
            return;
        }
        Bounce(particle, hitPoint, normal, length - t);
    }
    if (m_minSpeed >= particle.m_velocity.Length())
        particle.m_life = 1.0f;
}

void CPhysicsParticles::EndParticle(SPhysicsParticle& particle) const
{
    particle.m_life = 1.0f;
    particle.m_flags |= SPhysicsParticle::FLAG_HIT;
}

// Mirrors the velocity at the surface and scales the remaining distance and the speed by one
// restitution. Falling straight onto a floor at speed 10 with 0.4 left and restitution 0.5, the
// particle ends 0.2 above the hit point at speed 5.
void CPhysicsParticles::Bounce(SPhysicsParticle& particle, const Vec3& hitPoint, const Vec3& normal, float rest) const
{
    const float speed = particle.m_velocity.Length();
    const Vec3 v = particle.m_velocity / speed;
    const Vec3 r = v + normal * (2.0f * -Dot(normal, v));
    const float scale =
        m_restitutionScale > 0.0f && particle.m_scale > 0.0f ? m_restitutionScale / particle.m_scale : 1.0f;
    const float e = (Random01() * (m_restitutionMax - m_restitutionMin) + m_restitutionMin) * scale;
    // The scale can push the draw out of range: with limits 0.2 and 0.6 and scale 2, 0.5 becomes
    // 1.0 and is held at 0.6.
    const float restitution = m_restitutionMin > e ? m_restitutionMin : std::fmin(m_restitutionMax, e);
    particle.m_positions[particle.m_currentPosition] = hitPoint;
    particle.m_position = hitPoint + r * (rest * restitution);
    particle.m_velocity = r * (speed * restitution);
}

void CPhysicsParticles::ReportContact(CPhysicsEntityInfo* info, const hkpCollidable* hit, float speed,
                                      const Vec3& point, const Vec3& normal) const
{
    CPhysicsEntityInfo* other = CPhysicsEntityInfo::FromCollidable(hit);
    if (!other || !info || !GPhysicsWorld->m_collisionListener)
        return;
    CPhysicsEntityInfo* pair[2] = {info, other};
    GPhysicsWorld->m_collisionListener->CheckContact(pair, speed, point, normal);
}

// Empties this cache only when the common total is over its limit and this cache is itself above
// the minimum.
void CPhysicsParticles::ValidateTraceCache(int)
{
    if (m_traceCacheSize.load() <= TRACE_CACHE_TOTAL_LIMIT || m_traceCache.Count() <= TRACE_CACHE_CLEAR_MIN)
        return;
    // Must come before Clear, which sets the count to zero.
    m_traceCacheSize -= m_traceCache.Count();
    m_traceCache.Clear();
}
