#pragma once
// CPhysicsWater: the water volumes of the physics world. The world calls
// Update after the steps of a frame (only when a step ran): every volume, in
// ascending identifier order, tags, splashes and pushes the bodies inside;
// then the splash events and the particle hits reported since the last
// update reach the volumes' agents as "GAMEPLAY" agent events
// ("ObjectEnteredPhantom" and "ParticleHitPhantom"), and the water stamp
// goes up by one. A body's water tag (body property 3) holds the identifier
// of the volume that touched it last and that update's stamp.
//
// Failure: none reported; unknown identifiers make DestroyWater false and
// GetWater null.
// Ownership: the water owns its volumes; Reset and destruction delete them.
// Threads: main thread only, between steps, but FireParticleEvent, which
// any thread may call (it takes the particle-event lock, which Update holds
// while it delivers them).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/physics/PhysicsWaterPhantom.h"

#include <cstdint>

class hkpRigidBody;

class CPhysicsWater
{
public:
    // A particle that hit a volume's water.
    struct CParticleEvent
    {
        int m_phantomAgentId = -1; // the volume's agent
        int m_sourceAgentId = -1;  // the emitter's agent
        Vec3 m_position{};
    };

    // A body that entered a volume.
    struct SSplashEvent
    {
        int m_phantomAgentId = -1;
        Vec3 m_position{}; // on the surface plane
        int m_bodyAgentId = -1;
        uint32_t m_bodyEntityId = 0;
        int m_bone = -1;
        float m_speed = 0.0f;
    };

    CPhysicsWater() = default;
    ~CPhysicsWater();
    CPhysicsWater(const CPhysicsWater&) = delete;
    CPhysicsWater& operator=(const CPhysicsWater&) = delete;

    CPhysicsWaterPhantom* CreateWater(const CPhysicsWaterPhantomInfo& info);
    bool DestroyWater(unsigned id);
    CPhysicsWaterPhantom* GetWater(unsigned id) const;
    // Deletes every volume and drops the pending particle hits.
    void Reset();
    void Update();

    void AddSplashEvent(const CPhysicsWaterPhantom* volume, const hkpRigidBody* body);
    // Any thread.
    void FireParticleEvent(const CParticleEvent& event);
    // Whether the last completed update found the body in a volume.
    bool IsInWater(const hkpRigidBody* body) const;

    uint16_t GetStamp() const { return m_stamp; }

    // The body properties the water reads and writes.
    enum EBodyProperty
    {
        PROPERTY_VOLUME = 1,
        PROPERTY_SIZE_LEVER = 2,
        PROPERTY_WATER_TAG = 3,
    };

private:
    // Fields in this order.
    uint16_t m_stamp = 1;
    TMap<uint32_t, CPhysicsWaterPhantom*> m_volumes;
    TDynArray<SSplashEvent> m_splashEvents;
    TDynArray<CParticleEvent> m_particleEvents;
    mutable CMutex m_particleLock;
};
