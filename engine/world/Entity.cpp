// The entity base: registration, the default hooks, parenting and the
// re-evaluation of the world's tick lists from the entity's answers.
#include "engine/world/Entity.h"

#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"

// The position in this table is the index, so a name added in the middle shifts each one after it.
// The null entry lets a walk over the table stop without knowing the count.
const char* const CEntity::ENTITY_TYPE_NAMES[TYPE_KIND_COUNT + 1] = {
    "DUMMY",      "CAMERA",   "OCCLUDER",  "MESH",   "STATICMESH", "SKINNEDMESH", "PARTICLE_EMITTER",
    "LIGHT",      "VURIVIRU", "LIGHTNING", "DECAL",  "FLARE",      "CABLE",       "RAIN_BOX",
    "FOG_VOLUME", "PROXY",    "MIRROR",    "ENVMAP", nullptr,
};

// Needs GWorld to exist. The world receives the pointer while only the base part is constructed,
// so a virtual call made on it from CreateEntity would reach the CEntity version, not the derived
// class's.
CEntity::CEntity(eType type)
    : m_type(type)
{
    m_id = GWorld->CreateEntity(this);
}

// With the world already gone there is nothing to unhook. The queues at the end are walked from
// the back, so that RemoveAt shifts only entries that were already checked and two neighbouring
// entries for this entity are both found.
CEntity::~CEntity()
{
    CWorld* world = GWorld;
    if (!world)
        return;
    // Only the world's deferred deletion ends an entity in the normal course;
    // one that ends otherwise must leave nothing behind that points at it.
    if (m_transformId != -1)
        CEntity::Detach(world);
    // The slot is cleared only while it still holds this entity; if the id has passed to another
    // entity, that one stays registered.
    if (m_id > 0 && world->GetEntity(m_id) == this)
        world->m_entities[m_id] = nullptr;
    // An entity that asked for a re-evaluation after the queues were drained
    // (in its post-transform tick, say) and was deleted at the end of the same
    // tick must not be re-evaluated by the next one.
    for (CWorld::TEntityArray& queue : world->m_tickListUpdates)
        for (uint32_t i = queue.Count(); i-- > 0;)
            if (queue[i] == this)
                queue.RemoveAt(i);
}

CEntity* CEntity::CreateDummyEntity() { return new CEntity(TYPE_DUMMY); }

// -1 means "no such attachment"; SetParentAttachment and SetParentAttachmentForBone test for
// exactly this value.
int CEntity::GetAttachmentForBoneTransformId(unsigned) const { return -1; }
int CEntity::GetAttachmentTransformId(const String&) const { return -1; }
int CEntity::UpdateAttachment(const String&) const { return -1; }
void CEntity::OnParentSet() {}
bool CEntity::Tickable() const { return false; }

// An id of -1 marks a detached entity. The transform getters, setters and parenting calls below
// test this before they touch GTransformManager.
bool CEntity::HasTransform() const { return m_transformId != -1; }

void CEntity::GetWorldTransform(Vec3& position, Quaternion& rotation) const
{
    if (HasTransform())
    {
        GTransformManager->GetWorldTransform(m_transformId, position, rotation);
        return;
    }
    // A detached entity reads as unrotated at the origin, which looks the same as one really
    // placed there; ask HasTransform to tell them apart.
    position = Vec3(0.0f, 0.0f, 0.0f);
    rotation = Quaternion::Identity();
}

Vec3 CEntity::GetWorldPosition() const
{
    return HasTransform() ? GTransformManager->GetWorldMatrix(m_transformId).GetTranslation() : Vec3(0.0f, 0.0f, 0.0f);
}

Quaternion CEntity::GetWorldRotation() const
{
    return HasTransform() ? GTransformManager->GetWorldRotation(m_transformId) : Quaternion::Identity();
}

void CEntity::SetLocalTransform(const Vec3& position, const Quaternion& rotation)
{
    // On a detached entity the values are dropped, not kept for later, so a placement made before
    // attaching is lost.
    if (!HasTransform())
        return;
    GTransformManager->SetLocalPosition(m_transformId, position);
    GTransformManager->SetLocalRotation(m_transformId, rotation);
    // One invalidation after both writes; calling SetLocalPosition and then SetLocalRotation gives
    // the same placement but invalidates twice.
    GTransformManager->InvalidateRecursiveMT(m_transformId);
}

void CEntity::SetLocalPosition(const Vec3& position)
{
    if (!HasTransform())
        return;
    GTransformManager->SetLocalPosition(m_transformId, position);
    GTransformManager->InvalidateRecursiveMT(m_transformId);
}

void CEntity::SetLocalRotation(const Quaternion& rotation)
{
    if (!HasTransform())
        return;
    GTransformManager->SetLocalRotation(m_transformId, rotation);
    GTransformManager->InvalidateRecursiveMT(m_transformId);
}

void CEntity::GetLocalTransform(Vec3& position, Quaternion& rotation) const
{
    position = GetLocalPosition();
    rotation = GetLocalRotation();
}

Vec3 CEntity::GetLocalPosition() const
{
    return HasTransform() ? GTransformManager->GetLocalPosition(m_transformId) : Vec3(0.0f, 0.0f, 0.0f);
}

Quaternion CEntity::GetLocalRotation() const
{
    return HasTransform() ? GTransformManager->GetLocalRotation(m_transformId) : Quaternion::Identity();
}

void CEntity::Attach(CWorld* world) { world->AttachEntity(this); }

// Works from the leaves up: with B below A and C below B, detaching A first detaches B, which
// first detaches C, so the order of leaving is C, B, A.
void CEntity::Detach(CWorld* world)
{
    if (m_transformId == -1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Detaching already deatached CEnitity: %p\n",
                          static_cast<const void*>(this));
        return;
    }
    // The entities whose transforms hang directly below go first, each with
    // its own; transforms without an owner (attachments) are skipped with
    // whatever hangs below them.
    int child = GTransformManager->GetFirstChild(m_transformId);
    while (child != -1)
    {
        // Read before the child detaches, because its own SetParent(nullptr) takes it out of this
        // sibling chain and the rest could no longer be reached from it.
        const int next = GTransformManager->GetNextSibling(child);
        if (CEntity* owner = GTransformManager->GetOwner(child))
            owner->Detach(world);
        child = next;
    }
    // Must come before DetachEntity: SetParent needs a valid transform id and only logs an error
    // without one.
    SetParent(nullptr);
    world->DetachEntity(this);
}

// A bit mask read by PreTickListUpdate: 1 joins the PreMT list, 2 the MT list, 4 the plain one; 0
// joins none. An override whose answer changes takes effect only when the lists are re-evaluated.
int CEntity::UsePreTick() { return 0; }
void CEntity::PrePhysicsTickPreMT() {}
void CEntity::PrePhysicsTickMT() {}
void CEntity::PrePhysicsTick() {}
bool CEntity::UsePostTick() { return false; }
void CEntity::PostPhysicsTick() {}
// The same three-bit mask as UsePreTick, for the post-transform lists; UsePostTick is a plain bool
// because it has a single list.
int CEntity::UsePostTransformTick() { return 0; }
void CEntity::PostTransformTick() {}
void CEntity::PostTransformTickMT() {}
void CEntity::TransformUpdateCamera() {}
void CEntity::TransformTick() {}
void CEntity::TransformTickPrepareMT() {}
void CEntity::TransformTickMT() {}
void CEntity::DebugGatherRenderList() const {}
void CEntity::DebugGatherRenderListPerChunk(unsigned short, unsigned short, const Box&) const {}
void CEntity::GatherRenderListPerChunk(unsigned short, unsigned short, const Box&) const {}
void CEntity::GatherRenderListPerChunkMT(CFragmentListMT&, unsigned short, unsigned short, const Box&) const {}
bool CEntity::GatherShadowLocalChunkMT(CFragmentListMT&, unsigned, unsigned, float) const { return false; }
float CEntity::GetChunkDistanceVisibility(const CChunk*, const Box&, EVisibilityMult) const { return 1.0f; }
// The default answers one chunk while GetChunk and GetChunkMaterial answer null, so a loop over
// the count has to cope with null.
unsigned CEntity::GetChunkCount() const { return 1; }
unsigned short CEntity::GetChunkIndex(unsigned) const { return 0; }
unsigned short CEntity::GetChunkVisId(unsigned) const { return CVisGrid::None; }
CChunk* CEntity::GetChunk(unsigned) const { return nullptr; }
CMaterialRes* CEntity::GetChunkMaterial(unsigned) const { return nullptr; }
bool CEntity::GetCastsLocalShadow() const { return false; }
void CEntity::StartDissolving(float, float) {}
int CEntity::GetAgent() const { return m_agentId; }
void CEntity::SetAgent(int agent) { m_agentId = agent; }
void CEntity::SetVisible(bool) {}
Vec3 CEntity::GetCenterOfMass() const { return GetWorldPosition(); }
Vec3 CEntity::GetLocalCenterOfMass() const { return Vec3(0.0f, 0.0f, 0.0f); }
float CEntity::GetMass() const { return 0.0f; }

// A cube of side 1 around the centre of mass: a centre of (10, 4, 2) gives (9.5, 3.5, 1.5) to
// (10.5, 4.5, 2.5). The entities map files whole entities by this box unless overridden, so a
// larger entity that keeps the default is found only near its centre.
Box CEntity::GetBoundingBox() const
{
    const Vec3 centre = GetCenterOfMass();
    const Vec3 half(0.5f, 0.5f, 0.5f);
    return Box(centre - half, centre + half);
}

CSoundAnimationEventLayers* CEntity::GetSoundAnimationEventsLayer() { return nullptr; }

void CEntity::LogDetachedParent(const CEntity* parent) const
{
    // The script stack is printed only when a virtual machine exists, ahead of the error, to show
    // which script made the call.
    if (SquirrelVM::_VM)
        CScriptInterface::Debug_PrintStack();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Trying to SetParent on detached CEntity: 0x%p (parent: 0x%p)\n",
                      static_cast<const void*>(this), static_cast<const void*>(parent));
}

// A null parent unlinks the entity. The method can be const because the link lives in the
// transform manager, not in the entity.
void CEntity::SetParent(CEntity* parent) const
{
    if (!HasTransform())
    {
        LogDetachedParent(parent);
        return;
    }
    GTransformManager->SetParent(m_transformId, parent ? parent->m_transformId : CTransformManager::InvalidId);
}

CEntity* CEntity::GetParent() const
{
    if (!HasTransform())
        return nullptr;
    const int parent = GTransformManager->GetParent(m_transformId);
    // Null also when the parent transform has no owner, as with attachments, so a null result does
    // not prove that the entity hangs from nothing.
    return parent == CTransformManager::InvalidId ? nullptr : GTransformManager->GetOwner(parent);
}

// The parent must not be null; it is used at once. On success the result is this entity's own
// transform id, not the attachment's.
int CEntity::SetParentAttachment(CEntity* parent, const char* name) const
{
    const int attachment = parent->GetAttachmentTransformId(String(name));
    if (attachment == -1)
    {
        if (!HasTransform())
        {
            LogDetachedParent(parent);
            return -1;
        }
        // An unknown name still parents the entity, directly to the parent's transform, so -1 here
        // does not mean that the old parent was kept.
        GTransformManager->SetParent(m_transformId, parent->m_transformId);
        GLogSystem.PrintF(nullptr, LOG_ERROR, "$$$ CEntity::SetParentAttachment - Attachment not found %s\n", name);
        return -1;
    }
    return ParentToAttachment(parent, attachment);
}

// The parent serves only the error message; the link is made to the attachment's transform id.
int CEntity::ParentToAttachment(const CEntity* parent, int attachment) const
{
    if (!HasTransform())
    {
        LogDetachedParent(parent);
        return -1;
    }
    GTransformManager->SetParent(m_transformId, attachment);
    return m_transformId;
}

int CEntity::SetParentAttachmentForBone(CEntity* parent, unsigned bone) const
{
    const int attachment = parent->GetAttachmentForBoneTransformId(bone);
    if (attachment == -1)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Trying to SetParentAttachmentForBone on detached CEntity: 0x%p (parent: 0x%p) boneId = %u\n",
                          static_cast<const void*>(this), static_cast<const void*>(parent), bone);
        // Unlike the lookup by name there is no fallback: the entity keeps the parent it had.
        return -1;
    }
    return ParentToAttachment(parent, attachment);
}

void CEntity::SetLoadedFlag(bool loaded)
{
    if (loaded)
        m_stateFlags = static_cast<uint16_t>(m_stateFlags | STATE_LOADED);
    else
        m_stateFlags = static_cast<uint16_t>(m_stateFlags & ~STATE_LOADED);
}

// An entity on the paused tick list runs on real time, the others on game time.
float CEntity::GetTimeDelta() const
{
    const SWorldClocks clocks = WorldHost().GetClocks();
    return m_pausedSlot != -1 ? clocks.m_realDelta : clocks.m_gameDelta;
}

// Follows the same choice as GetTimeDelta. A time stored before the entity joins or leaves the
// paused list is on another clock than one read afterwards, so the two must not be subtracted.
float CEntity::GetCurrentTime() const
{
    const SWorldClocks clocks = WorldHost().GetClocks();
    return m_pausedSlot != -1 ? clocks.m_realTime : clocks.m_gameTime;
}

namespace
{
// The attach and detach of one tick list.
struct SListOps
{
    int (CWorld::*m_attach)(CEntity*);
    void (CWorld::*m_detach)(CEntity*);
};

// Bit i of use set: the entity joins list i, else it leaves it.
void FollowListBits(CWorld& world, CEntity* entity, int use, const SListOps (&lists)[3])
{
    // With use 5 (binary 101) the entity joins lists 0 and 2 and leaves list 1. Membership is not
    // checked first, so attach may run for an entity already listed and detach for one that is
    // not.
    for (int bit = 0; bit < 3; ++bit)
    {
        if (use & (1 << bit))
            (world.*lists[bit].m_attach)(entity);
        else
            (world.*lists[bit].m_detach)(entity);
    }
}
} // namespace

void CEntity::PreTickListUpdate()
{
    const int use = UsePreTick();
    // Nothing to join and nothing to leave: return without taking the world's mutex. An entity
    // that answers 0 but still holds a slot must go on, or it would stay listed.
    if (use == 0 && !PreTickType())
        return;
    CWorld* world = GWorld;
    // Held across all three list changes, until the method returns.
    CMutex::CScopedLock lock(&world->m_mutex);
    // The order is the meaning of the bits in UsePreTick; swapping two rows would put entities on
    // the wrong list.
    static constexpr SListOps PreTickLists[] = {
        {&CWorld::AttachPreTickListPreMT, &CWorld::DetachPreTickListPreMT},
        {&CWorld::AttachPreTickListMT, &CWorld::DetachPreTickListMT},
        {&CWorld::AttachPreTickList, &CWorld::DetachPreTickList},
    };
    FollowListBits(*world, this, use, PreTickLists);
}

bool CEntity::PreTickType() const
{
    return m_preTickPrepareSlot != -1 || m_preTickParallelSlot != -1 || m_preTickMainSlot != -1;
}

void CEntity::PostTickListUpdate()
{
    if (UsePostTick())
        GWorld->AttachPostTickList(this);
    else
        GWorld->DetachPostTickList(this);
}

void CEntity::PostTransformTickListUpdate()
{
    // Rows in bit order, as for the pre-tick lists. There is no early return here, so a mask of 0
    // runs all three detaches.
    static constexpr SListOps PostTransformTickLists[] = {
        {&CWorld::AttachPostTransformTickListPreMT, &CWorld::DetachPostTransformTickListPreMT},
        {&CWorld::AttachPostTransformTickListMT, &CWorld::DetachPostTransformTickListMT},
        {&CWorld::AttachPostTransformTickList, &CWorld::DetachPostTransformTickList},
    };
    FollowListBits(*GWorld, this, UsePostTransformTick(), PostTransformTickLists);
}

void CEntity::PausedTickListUpdate()
{
    // Both conditions are needed, so a change of either the attachment or the visibility level
    // takes effect on the list only at the next call.
    if (m_attachedSlot != -1 && m_alwaysVisibleLevel == EAVL_Menu)
        GWorld->AttachPausedTickList(this);
    else
        GWorld->DetachPausedTickList(this);
}

bool CEntity::DebugGetAgentName(char*) const { return false; }
void CEntity::DebugDrawAgentName() const {}
