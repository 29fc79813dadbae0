// The physics system controller: its parts' entities, the registry, the
// periodic check and the history replay at initialisation.
#include "engine/physics/systems/PhysicsSystemController.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/animation/AnimPathPhysicsSystems.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "platform/havok/KitBody.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <limits>

namespace
{
float GameTime() { return WorldHost().GetClocks().m_gameTime; }

CEntitiesMap& EntitiesMap() { return GAgentsManager.m_entitiesMap; }

// Map objects are filed only while the map is laid out.
void RegisterInMap(CEntityMapObject* object)
{
    if (EntitiesMap().IsInitialized())
        EntitiesMap().RegisterObject(object);
}

// What the agents manager's registry does with a controller.
class CPhysicsSystemControllers final : public IPhysicsSystemControllers
{
public:
    void Update(CPhysicsSystemController& controller) override { controller.Update(); }
    // Sets a flag and deletes nothing; the finished part is removed later, in the controller's own
    // Update.
    void OnPartDissolved(CPhysicsSystemController& controller) override { controller.SetPartsCheckPending(); }
    void UpdateAnimation(CPhysicsSystemController& controller) override { controller.UpdateAnimation(); }
    bool Pin(CPhysicsSystemController& controller, bool pin) override
    {
        // Read before the change, because the caller is told the previous state and not the new
        // one.
        const bool wasPinned = controller.IsPinned();
        controller.Pin(pin);
        return wasPinned;
    }
};

CPhysicsSystemControllers GPhysicsSystemControllers;

// What an animated-system blend tree switches.
class CAnimatedSystemAnimation final : public IAnimatedSystemAnimation
{
public:
    void EnableAnimation(CPhysicsSystemController& controller, bool on) override { controller.EnableAnimation(on); }
};

CAnimatedSystemAnimation GAnimatedSystemAnimationOfControllers;

// What animated paths read of the controllers they move.
class CAnimPathPhysicsSystems final : public IAnimPathPhysicsSystems
{
public:
    uint32_t GetEntitiesCount(const CPhysicsSystemController& controller) const override
    {
        return controller.GetEntitiesCount();
    }
    CEntityStaticMesh* GetEntity(const CPhysicsSystemController& controller, int index) const override
    {
        return controller.GetEntity(index);
    }
    int GetEntityIndexByName(const CPhysicsSystemController& controller, const char* name) const override
    {
        return controller.GetEntityIndexByName(name);
    }
};

CAnimPathPhysicsSystems GAnimPathPhysicsSystemsOfControllers;

// The first of the controllers alive and not shut down (main thread only).
CPhysicsSystemController* GLiveControllers = nullptr;

// The kit's quality from a script's value; values the kit type cannot hold
// become the invalid quality, which the system replaces with its warning.
hkpCollidableQualityType QualityFromScript(int quality)
{
    // The range is tested before the cast because narrowing could turn a bad value into a
    // plausible one: 300 stored in 8 bits would read as 44.
    if (quality < std::numeric_limits<hkInt8>::min() || quality > std::numeric_limits<hkInt8>::max())
        return HK_COLLIDABLE_QUALITY_INVALID;
    return static_cast<hkpCollidableQualityType>(quality);
}
} // namespace

// --- The registry ---

void CAgentsManager::UnregisterPhysicsSystem(CPhysicsSystemController* controller)
{
    // Pairing the id with a null pointer makes the search start at the first entry of that id; the
    // loop then walks the entries sharing it. A controller that is not registered is simply not
    // found, so OnDetach followed by ReleaseEngineState may both call this.
    const int agentId = controller->GetOwnerAgentId();
    // Only this controller's entry: another one under the same id stays.
    for (uint32_t i = m_physicsSystems.LowerBound(TPhysicsSystemPair{agentId, nullptr});
         i < m_physicsSystems.Count() && m_physicsSystems[i].first == agentId; ++i)
    {
        if (m_physicsSystems[i].second == controller)
        {
            m_physicsSystems.RemoveAt(i);
            return;
        }
    }
}

// --- The part control ---

CPhysicsSystemController::CEntityController::CEntityController(CEntityStaticMesh* entity)
    : m_entity(entity)
{
    // The entity points back at its control from here on; the destructor takes the pointer away
    // again.
    m_entity->SetEntityMapObject(this);
}

CPhysicsSystemController::CEntityController::~CEntityController()
{
    // Without a world its entities are gone already.
    if (!GWorld)
        return;
    // The back pointer is cleared before the entity is destroyed, so the entity does not hold a
    // pointer to a control that is itself going away. The control owns its entity: deleting the
    // control destroys the entity in the world.
    m_entity->SetEntityMapObject(nullptr);
    GWorld->DestroyEntity(m_entity);
}

Vec3 CPhysicsSystemController::CEntityController::InternalGetEntityPosition() const
{
    return m_entity->GetCenterOfMass();
}

CEntity* CPhysicsSystemController::CEntityController::InternalGetEntity() const { return m_entity; }

Box CPhysicsSystemController::CEntityController::InternalGetBBox() const { return m_entity->GetBoundingBox(); }

// --- Life ---

CPhysicsSystemController::CPhysicsSystemController(int agentId)
    : m_ownerAgentId(agentId)
{
    // Each construction passes the same three static objects, which is how the agents manager, the
    // blend trees and the animated paths reach controllers through interfaces.
    GAgentsManager.m_physicsSystemControllers.Install(GPhysicsSystemControllers);
    GAnimatedSystemAnimation.Install(GAnimatedSystemAnimationOfControllers);
    GAnimPathPhysicsSystems.Install(GAnimPathPhysicsSystemsOfControllers);
    // The new controller becomes the head of a doubly linked list: making A and then B gives B, A.
    // The links back and forth let a controller leave the list without a search.
    m_nextLive = GLiveControllers;
    if (m_nextLive)
        m_nextLive->m_previousLive = this;
    GLiveControllers = this;
}

CPhysicsSystemController::~CPhysicsSystemController()
{
    // After the engine's shutdown the registry, the map and the resources may
    // be gone: there is nothing left of them to release.
    if (!m_shutDown)
        ReleaseEngineState();
}

void CPhysicsSystemController::ShutdownAll()
{
    // ReleaseEngineState unlinks the head, and that is what moves this loop on and ends it. The
    // controllers themselves are not deleted here; the flag set below keeps their destructors from
    // releasing the same state again.
    while (CPhysicsSystemController* controller = GLiveControllers)
    {
        controller->ReleaseEngineState();
        controller->m_shutDown = true;
    }
}

void CPhysicsSystemController::ReleaseEngineState()
{
    // A controller with no predecessor is the head, so the head moves to its successor instead.
    if (m_previousLive)
        m_previousLive->m_nextLive = m_nextLive;
    else
        GLiveControllers = m_nextLive;
    if (m_nextLive)
        m_nextLive->m_previousLive = m_previousLive;
    m_previousLive = m_nextLive = nullptr;

    // A script that drops its controller without detaching it must leave
    // nothing behind that points here or at the parts.
    GAgentsManager.UnregisterPhysicsSystem(this);
    for (CEntityController* control : m_partControls)
    {
        // The map must let go of the control before it is deleted, or it would keep a dangling
        // pointer. The controls, and with them the part entities, go before the system whose
        // objects those entities were given.
        EntitiesMap().UnregisterObject(control);
        delete control;
    }
    m_partControls.Clear();
    delete m_system;
    m_system = nullptr;
    if (m_geometry)
        m_geometry->RemoveRef(0);
    m_geometry = nullptr;
    delete m_animationData;
    m_animationData = nullptr;
}

// Builds the system, replays the break history on it, and then makes one entity with its control
// for each active part that has a physics object. History must be pushed before this call to take
// effect here. The result is true on every path, so it does not tell whether parts were made.
bool CPhysicsSystemController::InitializePhysicSystem(const char* physicsFile, const char* meshPath,
                                                      const Vec3& position, const Quaternion& rotation,
                                                      uint32_t highLayer, uint32_t lowLayer, float massScale,
                                                      int qualityType, uint32_t alwaysVisibleLevel,
                                                      const char* materialSetName, bool, bool createParts)
{
    const String file(physicsFile ? physicsFile : "");
    if (m_system)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "CPhysicsSystemController::InitializePhysicSystem: already initialised, '%s' ignored\n",
                          file.c_str());
        return true;
    }

    // 1.
    if (m_geometry)
        m_geometry->RemoveRef(0);
    m_meshPath = String(meshPath ? meshPath : "");
    // The reference taken here is given back by RemoveRef in ReleaseEngineState, or above when
    // another geometry replaces it.
    m_geometry = GGeomRes.GetRes(m_meshPath, 0);
    m_alwaysVisibleLevel = alwaysVisibleLevel;
    m_materialSetName = String(materialSetName ? materialSetName : "");

    // 2 to 4.
    m_system = new CPhysicsSystem(this);
    m_system->SetCollisionGroup(static_cast<EPhysicsLayer>(highLayer), static_cast<EPhysicsLayer>(lowLayer));
    TDynArray<uint32_t> roots;
    if (!m_system->Init(file, m_meshPath, position, rotation, roots, massScale, QualityFromScript(qualityType)))
        return true;

    // 5. A replayed history leaves other parts active than the roots.
    if (!m_history.Empty())
    {
        ReplayHistory();
        // The list still holds the roots from Init; without clearing it, a root that the replay
        // broke could be given an entity.
        roots.Clear();
        m_system->GetActiveMeshes(roots);
    }

    // 6, 7.
    m_partControls.Reserve(roots.Count());
    if (!createParts)
    {
        // No entity will be made for these parts, so they are made inactive instead of being left
        // active in the system.
        for (uint32_t root : roots)
            m_system->SetObjectState(root, PSS_NOT_ACTIVE);
        m_system->DeleteDestroyedMeshes();
        return true;
    }

    // 8.
    const uint32_t first = m_partControls.Count();
    for (uint32_t root : roots)
        if (CEntityStaticMesh* part = MakePartEntity(root, m_meshPath))
            m_partControls.PushBack(new CEntityController(part));

    // 9, 10. Parts the replay destroyed never had an entity to own their
    // objects (the look is fixed while they still tell what broke off).
    FixSubMeshVisibility();
    m_system->DeleteDestroyedMeshes();
    for (uint32_t i = first; i < m_partControls.Count(); ++i)
    {
        CEntityStaticMesh* part = m_partControls[i]->GetEntity();
        // The physics object is used without a null test because MakePartEntity returns null for
        // an object without one, and such parts got no control.
        if (TestAutodeletePart(part->GetPhysicsObject()->AsDynamic(), true))
            part->ScheduleForDeletion(false);
    }
    return true;
}

void CPhysicsSystemController::ReplayHistory()
{
    // Scratch lists that Break requires. They are emptied after each entry and their contents are
    // not used; the caller asks the system for the active parts once the whole history has run.
    TDynArray<uint32_t> destroyed, activated;
    for (uint32_t i = 0; i < m_history.Count(); ++i)
    {
        const SHistoryEntry& entry = m_history[i];
        if (!IsValidHistoryEntry(entry))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CPhysicsSystemController: break history entry %u (object %u, child %d) is invalid for "
                              "'%s', skipped\n",
                              i, entry.m_objectIndex, entry.m_childIndex, m_system->GetPhysicsSystemResName().c_str());
            continue;
        }
        m_system->Break(entry.m_objectIndex, entry.m_childIndex, destroyed, activated);
        destroyed.Clear();
        activated.Clear();
    }
}

bool CPhysicsSystemController::IsValidHistoryEntry(const SHistoryEntry& entry) const
{
    // Saved by scripts and saves: an entry that names no part, or no child
    // of it, would break something else.
    if (entry.m_objectIndex >= m_system->GetObjectNum())
        return false;
    // A child index of -1 names no particular child, so with a child count of 3 the accepted
    // values are -1, 0, 1 and 2. The object index is checked first because GetObject is called
    // with it here.
    return entry.m_childIndex >= -1 && entry.m_childIndex < m_system->GetObject(entry.m_objectIndex).m_childCount;
}

void CPhysicsSystemController::FixSubMeshVisibility()
{
    // First pass: where a broken object still belongs to a part entity, its whole mesh is hidden
    // and the meshes of its children are shown. Hiding the broken-off children needs a second
    // pass: with entries (0, 0) and (0, 1), a single loop would hide child 0 and then show it
    // again while handling the second entry.
    for (const SHistoryEntry& entry : m_history)
    {
        // Validity is tested first because GetPartEntityOfObject uses the index unchecked.
        CEntityStaticMesh* part = IsValidHistoryEntry(entry) ? GetPartEntityOfObject(entry.m_objectIndex) : nullptr;
        if (!part)
            continue;
        part->SetMeshVisible(false, GetObjectName(entry.m_objectIndex));
        const SPhysicsSystemObject& object = m_system->GetObject(entry.m_objectIndex);
        for (int slot = 0; slot < object.m_childCount; ++slot)
            part->SetMeshVisible(true, GetObjectName(m_system->GetChildIndex(entry.m_objectIndex, slot)));
    }
    for (const SHistoryEntry& entry : m_history)
    {
        if (!IsValidHistoryEntry(entry) || entry.m_childIndex < 0)
            continue;
        CEntityStaticMesh* part = GetPartEntityOfObject(entry.m_objectIndex);
        const uint32_t child = m_system->GetChildIndex(entry.m_objectIndex, entry.m_childIndex);
        // A child with a physics object of its own is hidden in the parent's entity; a child
        // without one stays visible as a piece of the parent.
        if (part && m_system->GetObject(child).m_object)
            part->SetMeshVisible(false, GetObjectName(child));
    }
}

CEntityStaticMesh* CPhysicsSystemController::MakePartEntity(uint32_t objectIndex, const String& path)
{
    CPhysicsObjectDynamic* object = m_system->GetObject(objectIndex).m_object;
    if (!object)
        return nullptr;
    CEntityStaticMesh* entity = new CEntityStaticMesh();
    entity->Create(path, GetObjectName(objectIndex), m_materialSetName, true);
    // Keeps the low 8 bits of the level, so 258 would become 2.
    entity->m_alwaysVisibleLevel = static_cast<uint8_t>(m_alwaysVisibleLevel & 0xFF);
    entity->SetAgent(m_ownerAgentId);
    // The next assignment replaces the whole user data, so the part id is saved and put back
    // afterwards. The new data names the entity as owner, which is what GetPartEntityOfObject
    // later reads to get from an object to its entity.
    const int16_t partId = object->m_userData.m_partId;
    object->m_userData = CPhysicsEntityInfo(entity, PART_COLLISION_CATEGORIES, 0, 0.0f, 0.0f);
    object->m_userData.m_partId = partId;
    object->CheckMaterialForSurfaceVelocity();
    entity->SetPhysicsObject(object);
    return entity;
}

// --- World and registry ---

void CPhysicsSystemController::OnAttach(CWorld* world)
{
    for (CEntityController* control : m_partControls)
    {
        CEntityStaticMesh* part = control->GetEntity();
        // Attaching comes first because the pose is written to the part's transform, and an id of
        // -1 means there is none. The body's position and rotation are then copied over, so the
        // entity starts where its physics object is.
        part->Attach(world);
        const CPhysicsObject* object = part->GetPhysicsObject();
        if (object && part->m_transformId != -1)
        {
            GTransformManager->SetLocalPosition(part->m_transformId, object->GetWorldPosition());
            GTransformManager->SetLocalRotation(part->m_transformId, object->GetWorldRotation());
            GTransformManager->InvalidateRecursiveMT(part->m_transformId);
        }
        RegisterInMap(control);
    }
    GAgentsManager.RegisterPhysicsSystem(m_ownerAgentId, this);
    // Controllers attached in one frame do their periodic work on different
    // frames.
    m_nextUpdateTime = GameTime() + 0.5f + 0.5f * GRand.Random();
    if (m_animationData)
    {
        // Runs after the parts are attached, because InitializePose places the driven bodies and
        // their entities.
        m_animationData->Attach(world);
        if (m_system)
            m_animationData->InitializePose(*m_system);
    }
}

void CPhysicsSystemController::OnDetach(CWorld* world)
{
    // A null world falls back to GWorld. Detaching keeps the controls and their entities, so a
    // later OnAttach can attach and register them again.
    if (m_animationData)
        m_animationData->Detach(world ? world : GWorld);
    GAgentsManager.UnregisterPhysicsSystem(this);
    for (CEntityController* control : m_partControls)
    {
        EntitiesMap().UnregisterObject(control);
        control->GetEntity()->Detach(GWorld);
    }
}

void CPhysicsSystemController::Update()
{
    // Done before the time test, so the cached box is dropped on every call and not just when the
    // periodic check is due.
    m_boundingBoxValid = false;
    const float now = GameTime();
    if (now < m_nextUpdateTime)
        return;
    // Counted from now and not from the missed due time, so a long frame does not cause a burst of
    // checks. It also moves on when nothing is pending; a part reported just afterwards waits for
    // the next due time.
    m_nextUpdateTime = now + UPDATE_FREQUENCY;
    if (!m_partsCheckPending)
        return;
    // Cleared before the loop, so a part reported while the loop runs is kept for the next check.
    m_partsCheckPending = 0;

    for (uint32_t i = 0; i < m_partControls.Count();)
    {
        CEntityStaticMesh* part = m_partControls[i]->GetEntity();
        // Exactly 0 marks a finished dissolve; with any other value the part stays.
        if (part->m_dissolveTimeLeft != 0.0f)
        {
            ++i;
            continue;
        }
        // Scripts are told while the entity still exists, since the event carries its id. After
        // the deletion i is not advanced: with parts A, B, C and B removed, C sits at index 1 and
        // is looked at next.
        SendSubEntityBeingDestroyed(part);
        part->Detach(GWorld);
        DeletePartControl(i);
    }
    if (m_partControls.Empty() && CMoveAgent::CanSendScriptEvents())
    {
        // With no part left, the script side is told to act on the owner agent as a whole.
        CScriptCallObject root(GetScriptHostRootTable());
        root.CallMethod("CEntitySkinnedMesh_StartDissolve").Argument(m_ownerAgentId).Argument(0);
    }
}

void CPhysicsSystemController::SetOwner(CMoveAgent* agent)
{
    if (!agent)
        return;
    // The registry finds the entry by the controller's current agent id, so it must be removed
    // before the id changes; afterwards the search would look under the new id and leave the old
    // entry behind.
    GAgentsManager.UnregisterPhysicsSystem(this);
    m_ownerAgentId = agent->GetId();
    GAgentsManager.RegisterPhysicsSystem(m_ownerAgentId, this);
    for (CEntityController* control : m_partControls)
        control->GetEntity()->SetAgent(m_ownerAgentId);
}

// --- Parts ---

CEntityStaticMesh* CPhysicsSystemController::GetEntity(int index) const
{
    if (index < 0 || uint32_t(index) >= m_partControls.Count())
        return nullptr;
    return m_partControls[uint32_t(index)]->GetEntity();
}

// Takes over the part: its control destroys the entity when deleted. The part must not be in the
// list already, or two controls would own it.
void CPhysicsSystemController::AddSubMesh(CEntityStaticMesh* part)
{
    CEntityController* control = new CEntityController(part);
    RegisterInMap(control);
    m_partControls.PushBack(control);
}

void CPhysicsSystemController::RemoveSubMesh(CEntity* part)
{
    // A part that is not listed is ignored. A listed one is destroyed together with its control,
    // without the script event that Update sends.
    const int index = FindPartControl(part);
    if (index >= 0)
        DeletePartControl(uint32_t(index));
}

int CPhysicsSystemController::FindPartControl(const CEntity* part) const
{
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
        if (m_partControls[i]->GetEntity() == part)
            return int(i);
    return -1;
}

void CPhysicsSystemController::DeletePartControl(uint32_t index)
{
    CEntityController* control = m_partControls[index];
    // The control leaves the map and the list before it is deleted. Deleting it destroys the
    // entity, and a RemoveSubMesh call arriving from there would then find nothing instead of
    // deleting the control twice.
    EntitiesMap().UnregisterObject(control);
    m_partControls.RemoveAt(index);
    delete control;
}

void CPhysicsSystemController::SendSubEntityBeingDestroyed(const CEntity* part) const
{
    if (CMoveAgent::CanSendScriptEvents())
        CMoveAgent::ScriptEvent(m_ownerAgentId, SUBENTITY_BEING_DESTROYED).Argument(part->GetId());
}

CEntityStaticMesh* CPhysicsSystemController::GetPartEntityOfObject(uint32_t objectIndex) const
{
    const CPhysicsObjectDynamic* object = m_system->GetObject(objectIndex).m_object;
    // The owner kind decides whether the cast below is valid, so an object owned by anything but a
    // static mesh gives null. The index must be in range and the system must exist.
    if (!object || object->m_userData.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH)
        return nullptr;
    return static_cast<CEntityStaticMesh*>(object->m_userData.m_owner);
}

String CPhysicsSystemController::GetObjectName(uint32_t objectIndex) const
{
    // Body names double as the names of the sub-meshes that are shown and hidden; a missing body
    // or name gives an empty string.
    const hkpRigidBody* body = m_system->GetObject(objectIndex).m_body;
    return String(body && body->getName() ? body->getName() : "");
}

void CPhysicsSystemController::HistoryPush(unsigned objectIndex, int childIndex)
{
    // Records the break without checking it or touching the system; the indices are checked when
    // the history is replayed.
    m_history.PushBack(SHistoryEntry{objectIndex, childIndex});
}
