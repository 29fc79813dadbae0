#pragma once
// What the engine stores as the user data of the kit bodies and phantoms it
// creates, so that a kit callback can find the engine object behind a body:
// CPhysicsUserData, the base with a kind byte, and CPhysicsEntityInfo, the
// record of an entity's body (owner, part, impact settings, slow-motion state,
// rolling settings).
//
// Failure: the lookups answer null for an object without user data, with user
// data of another kind, or (collidables) one that is not an entity's.
// Ownership: an entity info belongs to whoever created the body; it does not
// own its rolling settings (the contact listener does).
// Threads: the lookups only read and may run in kit callbacks on any thread;
// an info is changed on the main thread.

#include <cstdint>

class CEntity;
class CEntityParticleEmitter;
class CEntitySkinnedMesh;
class CEntityStaticMesh;
class CPhysicsContactEvents;
class hkpCollidable;
class hkpWorldObject;

class CPhysicsUserData
{
public:
    enum EKind : uint8_t
    {
        KIND_ENTITY_INFO = 1,
        KIND_PHYSICS_CHARACTER = 4,
    };

    virtual ~CPhysicsUserData() = default;

    // The user data of a kit object; null when it has none.
    static CPhysicsUserData* FromWorldObject(const hkpWorldObject* object);

    uint8_t m_kind;

protected:
    explicit CPhysicsUserData(uint8_t kind)
        : m_kind(kind)
    {
    }
    CPhysicsUserData(const CPhysicsUserData&) = default;
    CPhysicsUserData& operator=(const CPhysicsUserData&) = default;
};

// The owner kind that goes with each owner class of an entity info.
template <class TOwner>
struct SPhysicsOwnerKind;

class CPhysicsEntityInfo : public CPhysicsUserData
{
public:
    enum EOwnerKind : uint8_t
    {
        OWNER_NONE = 0,
        OWNER_STATIC_MESH = 1,
        OWNER_SKINNED_MESH = 2,
        OWNER_PARTICLE_EMITTER = 3,
    };

    CPhysicsEntityInfo()
        : CPhysicsUserData(KIND_ENTITY_INFO)
    {
    }

    // An owner's body: a static mesh, a skinned mesh or a particle emitter,
    // which gives the owner kind. The owner class must be complete where this
    // is used.
    template <class TOwner>
    CPhysicsEntityInfo(const TOwner* owner, uint32_t categories, uint32_t reportMask, float minImpactInterval,
                       float minImpactSpeed)
        : CPhysicsUserData(KIND_ENTITY_INFO)
        , m_owner(const_cast<CEntity*>(static_cast<const CEntity*>(owner)))
        , m_ownerKind(SPhysicsOwnerKind<TOwner>::value)
        , m_collisionCategories(categories)
        , m_collisionReportMask(reportMask)
        , m_minImpactInterval(minImpactInterval)
        , m_minImpactSpeed(minImpactSpeed)
    {
    }

    CPhysicsEntityInfo(const CPhysicsEntityInfo&) = default;
    CPhysicsEntityInfo& operator=(const CPhysicsEntityInfo&) = default;
    // Clears the owner and the rolling settings pointer; the settings stay
    // with the contact listener.
    ~CPhysicsEntityInfo() override;

    // The entity info of a kit object; null when its user data is missing or
    // of another kind.
    static CPhysicsEntityInfo* FromWorldObject(const hkpWorldObject* object);
    // The entity info behind a collidable of a contact: its root collidable
    // must belong to an entity (not a phantom or the border).
    static CPhysicsEntityInfo* FromCollidable(const hkpCollidable* collidable);

    CEntity* m_owner = nullptr;
    uint8_t m_ownerKind = OWNER_NONE;
    int16_t m_partId = -1; // ragdoll bone or system body; -1 for the whole owner

    // Impacts: what this body is, and whose impacts it reports.
    uint32_t m_collisionCategories = 0;
    uint32_t m_collisionReportMask = 0;
    float m_lastImpactTime = 0.0f; // game time of the last impact event
    float m_minImpactInterval = 0.0f;
    float m_minImpactSpeed = 0.0f;

    // Slow motion.
    float m_slowMotionFactor = 1.0f;
    float m_savedLinearSpeed = 0.0f;
    float m_savedAngularSpeed = 0.0f;
    uint32_t m_slowMotionStepMark = 0;

    // Set while the contact listener tracks the body for rolling.
    CPhysicsContactEvents* m_rollingSettings = nullptr;
};

template <>
struct SPhysicsOwnerKind<CEntityStaticMesh>
{
    static constexpr uint8_t value = CPhysicsEntityInfo::OWNER_STATIC_MESH;
};
template <>
struct SPhysicsOwnerKind<CEntitySkinnedMesh>
{
    static constexpr uint8_t value = CPhysicsEntityInfo::OWNER_SKINNED_MESH;
};
template <>
struct SPhysicsOwnerKind<CEntityParticleEmitter>
{
    static constexpr uint8_t value = CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER;
};
