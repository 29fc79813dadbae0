#pragma once
// CPhysicsParticles: the collision object a particle emitter owns. For each
// particle step it finds the surface between the particle's last and new
// position by a ray against the physics world, bounces the particle off it
// with a random restitution, may end it on impact, reports water hits to the
// water simulation and, with a chance, contacts with dynamic bodies to the
// collision listener. The plane found for a (position, direction) cell is
// cached under a trace key, so most steps need no ray at all.
//
// Failure: nothing is reported; a step that cannot be tested (zero length or
// longer than 1400) leaves the particle unchanged. Without a physics world
// every ray misses.
// Threads: one emitter's object is used by one job at a time, so the cache
// needs no lock; m_traceCacheSize is shared by all objects and atomic.
// Random numbers come from the C library's rand().

#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "engine/physics/PhysicsParticleAATree.h"

#include <atomic>
#include <cstdint>

class CPhysicsEntityInfo;
class hkpCollidable;

// The fields of an emitter's particle record that collision reads and writes.
struct SPhysicsParticle
{
    enum EFlags : uint8_t
    {
        FLAG_HIT = 0x2,
    };

    Vec3 m_position{};
    Vec3 m_velocity{};
    Vec3 m_positions[256]{}; // ring of past positions
    uint8_t m_currentPosition = 0;
    float m_life = 0.0f; // normalised; 1 ends the particle
    uint8_t m_flags = 0;
    float m_scale = 1.0f; // divides the restitution scale
};

class CPhysicsParticles
{
public:
    CPhysicsParticles() = default;
    ~CPhysicsParticles();
    CPhysicsParticles(const CPhysicsParticles&) = delete;
    CPhysicsParticles& operator=(const CPhysicsParticles&) = delete;

    // One collision step from the ring's current position to the particle's
    // position. info is the emitter's entity info (may be null).
    void UpdateParticle(SPhysicsParticle& particle, CPhysicsEntityInfo* info, int agentId, bool cast, bool useCache,
                        bool hitPhantoms, bool fireEvents);
    // The plane (normal, -normal . hit) of the surface ahead; hit is set only
    // when a ray ran. False when there is none.
    bool FindCollisionPlane(const Vec3& from, const Vec3& direction, float length, bool cast, bool useCache,
                            bool hitPhantoms, Vec4& plane, const hkpCollidable*& hit);
    uint32_t TraceHash(const Vec3& from, const Vec3& direction) const;
    // The particle ray from start to end; outputs untouched on a miss.
    bool RayCast(const Vec3& from, const Vec3& to, Vec3& hitPoint, Vec3& hitNormal, const hkpCollidable*& hit,
                 bool hitPhantoms) const;
    // Empties this cache when all caches together hold too many entries.
    void ValidateTraceCache(int);

    uint32_t GetTraceCacheCount() const { return m_traceCache.Count(); }

    // Fields in this order.
    float m_restitutionMin = 0.0f;
    float m_restitutionMax = 0.0f;
    bool m_killOnHit = false;
    bool m_useTraceCache = true;
    float m_restitutionScale = 0.0f; // > 0: restitution × this / particle scale
    float m_minSpeed = -1.0f;        // at or below it the particle ends; -1 never
    float m_contactProbability = -1.0f;
    TAATree<Vec4, MEMTAG_PARTICLES> m_traceCache; // plane by trace key

    // Entries of all caches together; emitters update it from parallel jobs.
    static inline std::atomic<uint32_t> m_traceCacheSize{0};
    // The kit layer number of the phantom layer.
    static const uint32_t PHANTOM_LAYER;

    static constexpr uint32_t TRACE_CACHE_TOTAL_LIMIT = 0x40000;
    static constexpr uint32_t TRACE_CACHE_CLEAR_MIN = 512;
    static constexpr float MAX_STEP_LENGTH = 1400.0f;

private:
    void EndParticle(SPhysicsParticle& particle) const;
    void Bounce(SPhysicsParticle& particle, const Vec3& hitPoint, const Vec3& normal, float rest) const;
    void ReportContact(CPhysicsEntityInfo* info, const hkpCollidable* hit, float speed, const Vec3& point,
                       const Vec3& normal) const;
};
