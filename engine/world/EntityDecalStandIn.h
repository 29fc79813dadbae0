#pragma once
// Stand-in for the world decal entity until the visual effects build it: an
// entity of type TYPE_DECAL that records what it is asked, under the real
// names. CanSpawn answers s_canSpawn (true unless a test says otherwise),
// Spawn keeps the decal's name and the hit and answers s_spawnSucceeds, and
// Destroy keeps the fade time; nothing is drawn. The visual effects replace
// this file.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/effects/EffectsStandIn.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/world/Entity.h"

class CEntityDecal : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_DECAL;

    CEntityDecal()
        : CEntity(TYPE_DECAL)
    {
    }

    static bool CanSpawn(const CDecalInfo&, const CPhysicsContactInfo&) { return s_canSpawn; }
    bool Spawn(const CDecalInfo& info, const CPhysicsContactInfo& contact)
    {
        m_name = info.m_name;
        m_position = Vec3(contact.m_position.x, contact.m_position.y, contact.m_position.z);
        return s_spawnSucceeds;
    }
    // Starts the fade-out over that many seconds.
    void Destroy(float fadeTime)
    {
        m_fadeTime = fadeTime;
        m_fading = true;
    }

    String m_name;
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    float m_fadeTime = 0.0f;
    bool m_fading = false;

    static inline bool s_canSpawn = true;
    static inline bool s_spawnSucceeds = true;
};
