#pragma once
// CEntity: the base of every object that lives in the world. It carries what
// the world needs to own and tick the object: its id in the world's entity
// table, its slot in each world list that can hold it, its transform id in
// the transform manager, its render-scene id, type and state flags, its
// always-visible level and the id of the movement agent bound to it. The
// virtual hooks are how the world ticks it, the transform manager moves it
// and the render gathering draws it; the defaults do nothing.
//
// Lifecycle: the constructor registers the entity with GWorld (which must
// exist) and so gives it its id; Attach gives it a transform and its tick
// lists, Detach takes them away again. Entities end through the world's
// deferred deletion (CWorld::DestroyEntity). An entity destroyed in any other
// way (an object member, a stack object) empties its own table slot and, when
// still attached, leaves the world's lists and the transform manager first.
//
// Failure: parenting a detached entity logs an error and changes nothing; a
// detached entity's transform getters answer the origin and the identity
// rotation, its transform setters change nothing. Detaching twice logs a
// warning.
//
// Thread-safety: fields change on the main thread. PrePhysicsTickMT,
// PostTransformTickMT, TransformTickPrepareMT, TransformTickMT,
// GatherRenderListPerChunkMT and GatherShadowLocalChunkMT run on job threads
// and may touch only their own entity; SetLocalTransform, SetLocalPosition
// and SetLocalRotation may be called from a job thread.

#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"

#include <cstddef>
#include <cstdint>

class CFragmentListMT;
class CMaterialRes;
class CSoundAnimationEventLayers;
class CWorld;
class String;
struct CChunk;

// The kinds of camera distance multiplier.
enum EVisibilityMult : uint32_t
{
    EVM_Camera = 0,
    EVM_Shadows = 1,
    EVM_Lights = 2,
    EVM_Decals = 3,
    EVM_FixedAngle = 4,
    EVM_Mirror = 5,
};

class CEntity
{
public:
    // One bit per kind; the mesh classes carry two.
    enum eType : uint32_t
    {
        TYPE_DUMMY = 0,
        TYPE_CAMERA = 1,
        TYPE_OCCLUDER = 2,
        TYPE_MESH = 4,
        TYPE_STATICMESH = 8,
        TYPE_SKINNEDMESH = 16,
        TYPE_PARTICLE_EMITTER = 32,
        TYPE_LIGHT = 64,
        TYPE_VURIVIRU = 128,
        TYPE_LIGHTNING = 256,
        TYPE_DECAL = 512,
        TYPE_FLARE = 1024,
        TYPE_CABLE = 2048,
        TYPE_RAIN_BOX = 4096,
        TYPE_FOG_VOLUME = 8192,
        TYPE_PROXY = 16384,
        TYPE_MIRROR = 32768,
        TYPE_ENVMAP = 65536,
    };

    // State flag bits.
    enum : uint16_t
    {
        STATE_SOUND_CARRIER = 1, // carries only a sound instance's position
        STATE_LEVEL_MESH = 2,    // a map section's static mesh
        STATE_LOADED = 4,        // SetLoadedFlag
        STATE_SKINNED = 8,       // a skinned mesh that has not split off a ragdoll part
    };

    // The type flags As<T> tests; derived classes give their own.
    static constexpr uint32_t ENTITY_TYPE = TYPE_DUMMY;
    // The kinds' names without "TYPE_", in bit order, null-terminated.
    static constexpr uint32_t TYPE_KIND_COUNT = 18;
    static const char* const ENTITY_TYPE_NAMES[TYPE_KIND_COUNT + 1];

    explicit CEntity(eType type);
    virtual ~CEntity();
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    static void* operator new(size_t size) { return GMallocTagged(size, MEMTAG_ENTITY); }
    static void operator delete(void* block) { GFree(block); }

    // A bare entity of type TYPE_DUMMY, registered, not attached: an invisible
    // attachment point or the carrier of a sound's position.
    static CEntity* CreateDummyEntity();

    // --- Hooks, in slot order ---
    // Attachment transforms of the entity's skeleton; -1: none.
    virtual int GetAttachmentForBoneTransformId(unsigned bone) const;
    virtual int GetAttachmentTransformId(const String& name) const;
    virtual int UpdateAttachment(const String& name) const;
    virtual void OnParentSet();
    virtual bool Tickable() const;
    // The transform, from the transform manager.
    virtual void GetWorldTransform(Vec3& position, Quaternion& rotation) const;
    virtual Vec3 GetWorldPosition() const;
    virtual Quaternion GetWorldRotation() const;
    // Store the local values, then invalidate the transform's subtree.
    virtual void SetLocalTransform(const Vec3& position, const Quaternion& rotation);
    virtual void SetLocalPosition(const Vec3& position);
    virtual void SetLocalRotation(const Quaternion& rotation);
    virtual void GetLocalTransform(Vec3& position, Quaternion& rotation) const;
    virtual Vec3 GetLocalPosition() const;
    virtual Quaternion GetLocalRotation() const;
    virtual void Attach(CWorld* world);
    // Detaches the entities hanging below first, then this one.
    virtual void Detach(CWorld* world);
    // Bit set: 1 pre-tick prepare list, 2 parallel list, 4 main list. Every
    // override answers 0 while the entity is not attached.
    virtual int UsePreTick();
    virtual void PrePhysicsTickPreMT();
    virtual void PrePhysicsTickMT();
    virtual void PrePhysicsTick();
    virtual bool UsePostTick();
    virtual void PostPhysicsTick();
    // Bit set: 1 post-transform prepare list, 2 parallel list, 4 main list.
    virtual int UsePostTransformTick();
    virtual void PostTransformTick();
    virtual void PostTransformTickMT();
    virtual void TransformUpdateCamera();
    // Issued by the transform manager to owners whose transform changed.
    virtual void TransformTick();
    virtual void TransformTickPrepareMT();
    virtual void TransformTickMT();
    // Gathers; pass flags: 1 camera, 2 shadow cascades, 4 mirror.
    virtual void DebugGatherRenderList() const;
    virtual void DebugGatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const;
    virtual void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const;
    virtual void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short passFlags,
                                            const Box& box) const;
    virtual bool GatherShadowLocalChunkMT(CFragmentListMT& list, unsigned chunk, unsigned face, float distance) const;
    virtual float GetChunkDistanceVisibility(const CChunk* chunk, const Box& box, EVisibilityMult kind) const;
    virtual unsigned GetChunkCount() const;
    virtual unsigned short GetChunkIndex(unsigned chunk) const;
    virtual unsigned short GetChunkVisId(unsigned chunk) const;
    virtual CChunk* GetChunk(unsigned chunk) const;
    virtual CMaterialRes* GetChunkMaterial(unsigned chunk) const;
    virtual bool GetCastsLocalShadow() const;
    // Begins fading out after the delay over the duration; -1 asks for the
    // entity's defaults. The world's dissolve bookkeeping calls it.
    virtual void StartDissolving(float delay, float duration);
    virtual int GetAgent() const;
    virtual void SetAgent(int agent);
    virtual void SetVisible(bool visible);
    virtual Vec3 GetCenterOfMass() const;
    virtual Vec3 GetLocalCenterOfMass() const;
    virtual float GetMass() const;
    // The cube of edge 1 around the centre of mass.
    virtual Box GetBoundingBox() const;
    // The sound layers of the entity's animation events: only a proxy has
    // them (CEntityProxy); null here.
    virtual CSoundAnimationEventLayers* GetSoundAnimationEventsLayer();

    // --- Identity and hierarchy ---
    int GetId() const { return m_id; }
    // Parents the transform under parent's (null: to the top).
    void SetParent(CEntity* parent) const;
    // The owner of the transform's parent; null without one.
    CEntity* GetParent() const;
    // Parent under the parent's named attachment / bone attachment; the
    // entity's transform id, or -1 when the parent has no such attachment.
    int SetParentAttachment(CEntity* parent, const char* name) const;
    int SetParentAttachmentForBone(CEntity* parent, unsigned bone) const;
    bool IsAttached() const { return m_attachedSlot != -1; }

    // --- State ---
    void SetLoadedFlag(bool loaded);
    // The frame's delta and the accumulated time: the real clock while in the
    // paused tick list, else the game clock.
    float GetTimeDelta() const;
    float GetCurrentTime() const;

    // --- Tick-list membership from the entity's answers (main thread) ---
    void PreTickListUpdate();
    bool PreTickType() const;
    void PostTickListUpdate();
    void PostTransformTickListUpdate();
    void PausedTickListUpdate();

    // --- Debugging ---
    bool DebugGetAgentName(char* out) const;
    void DebugDrawAgentName() const;

    // The entity as a T when it carries every type bit of T, else null.
    template <class T>
    T* As()
    {
        return (m_type & T::ENTITY_TYPE) == T::ENTITY_TYPE ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* As() const
    {
        return (m_type & T::ENTITY_TYPE) == T::ENTITY_TYPE ? static_cast<const T*>(this) : nullptr;
    }

    int m_id = 0;                         // slot of the world's entity table; 0 once destroyed
    int m_attachedSlot = -1;              // slots of the world's lists; -1 when absent
    int m_tickableSlot = -1;              //
    int m_preTickPrepareSlot = -1;        // PrePhysicsTickPreMT
    int m_preTickParallelSlot = -1;       // PrePhysicsTickMT
    int m_preTickMainSlot = -1;           // PrePhysicsTick
    int m_postTickSlot = -1;              // PostPhysicsTick
    int m_postTransformMainSlot = -1;     // PostTransformTick after the parallel jobs
    int m_postTransformParallelSlot = -1; // PostTransformTickMT
    int m_postTransformPrepareSlot = -1;  // PostTransformTick before the parallel jobs
    int m_pausedSlot = -1;                // paused tick list
    int m_transformId = -1;               // in the transform manager; -1 while detached
    uint16_t m_renderSceneId = 0xFFFF;    // the render scene's object; 0xFFFF: none
    eType m_type;                         // fixed at construction
    uint16_t m_stateFlags = 0;            // STATE_* bits
    uint8_t m_alwaysVisibleLevel = 0;     // EAlwaysVisibleLevel
    int m_agentId = -1;                   // -1: no agent

private:
    // The transform manager's id of a transform the entity has; -1 without.
    bool HasTransform() const;
    // The detached-entity error of the parenting operations.
    void LogDetachedParent(const CEntity* parent) const;
    // Parents the transform under an attachment transform of parent; -1 while
    // detached (logged).
    int ParentToAttachment(const CEntity* parent, int attachment) const;
};
