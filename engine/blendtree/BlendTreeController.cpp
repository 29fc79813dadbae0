// The run-time blend tree of one actor. Invariants between calls: the
// records of machines and handlers are in their definitions' id order (the
// String order of the names) and never move, so an index is an id; an
// active list links exactly the records whose instance is active, newest
// first; the moving list names each input property at most once.
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreePlayerController.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Bit 31 marks a handler id, which makes it negative as an int; the low 31 bits are the index.
// 0x80000002 is handler 2, while plain 2 is machine 2.
constexpr uint32_t HandlerIndexMask = 0x7fffffffu;
const String DefaultStateName("Default");
const String BlendedTurnName("BlendedTurn");

// One step of at most step toward target; true when it arrived.
bool StepScalar(float& current, float target, float step, bool angle)
{
    // For angles the wrapped difference is used, so the step crosses the wrap point when that is
    // the way the wrapped value points. With plain numbers, going from 0 to 1 in steps of 0.4
    // gives 0.4, 0.8 and then 1.
    const float difference = angle ? WrapProcedureAngle(target - current) : target - current;
    // A difference of 0 counts as arrived even when the step is 0, so a property at its target
    // leaves the moving list although its rate or the time step is 0.
    if (step >= std::fabs(difference))
    {
        // The target itself is stored, not a sum, so the final value carries no rounding error.
        current = target;
        return true;
    }
    current += difference >= 0.0f ? step : -step;
    if (angle)
        current = WrapProcedureAngle(current);
    return false;
}

bool StepVector(Vec2& current, const Vec2& target, float step)
{
    const Vec2 difference = target - current;
    const float distance = difference.Length();
    // This also catches a distance of 0 for any step from 0 up, which keeps the division below
    // from dividing by zero.
    if (step >= distance)
    {
        current = target;
        return true;
    }
    // Both components shrink by the same ratio, so the path is a straight line: from (0, 0)
    // towards (3, 4), a step of 1 adds (0.6, 0.8).
    current += difference * (step / distance);
    return false;
}

void LogBadIndex(const char* operation, int index)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CBlendTreeController::%s: no entry %d, ignored\n", operation, index);
}

// The index of a handler id (bit 31 set) below count; -1, logged, else.
int HandlerIndex(int id, uint32_t count, const char* operation)
{
    // An id of -1 becomes index 0x7fffffff, which lies beyond any real count and is logged like
    // other bad ids.
    const uint32_t index = uint32_t(id) & HandlerIndexMask;
    if (index < count)
        return int(index);
    LogBadIndex(operation, id);
    return -1;
}

// The record of that name by halving over records in String order; -1.
template <class TEntry>
int FindRecord(const TDynArray<TEntry>& records, const String& name)
{
    // Halving works only because Initialize fills the records in name order; a record appended out
    // of order could be missed. The equality test is needed since lower_bound gives the first name
    // not less than the key, which may be another one.
    const TEntry* found = std::lower_bound(records.begin(), records.end(), name,
                                           [](const TEntry& entry, const String& key) { return entry.m_name < key; });
    return found != records.end() && found->m_name == name ? int(found - records.begin()) : -1;
}

// Puts a record at the head of its list, or takes it out and joins its
// neighbours; nothing else.
template <class TEntry>
void PushFront(TDynArray<TEntry>& records, int& head, int index)
{
    TEntry& record = records[uint32_t(index)];
    // A previous link of -1 is what tells TakeOut that a record is the head, so it has to be reset
    // on every insertion.
    record.m_previous = -1;
    record.m_next = head;
    if (head >= 0)
        records[uint32_t(head)].m_previous = index;
    head = index;
}

template <class TEntry>
void TakeOut(TDynArray<TEntry>& records, int& head, int index)
{
    // The record's own links are left as they are. OfferAlong may be standing on it when it is
    // taken out, and goes on from its old m_next.
    TEntry& record = records[uint32_t(index)];
    if (record.m_previous >= 0)
        records[uint32_t(record.m_previous)].m_next = record.m_next;
    else
        head = record.m_next;
    if (record.m_next >= 0)
        records[uint32_t(record.m_next)].m_previous = record.m_previous;
}

// Activation of an inactive record: at the head, then OnActivate;
// deactivation of an active one: out, then OnDeactivate.
template <class TEntry>
void Link(TDynArray<TEntry>& records, int& head, int index)
{
    // Inserting a linked record again would corrupt the list: a head pushed twice would become its
    // own next, and a walk along it would never end.
    if (records[uint32_t(index)].m_instance->IsActive())
        return;
    // The record is linked before OnActivate runs, because that call may activate others. They
    // then find a whole list and go in front of this record.
    PushFront(records, head, index);
    records[uint32_t(index)].m_instance->OnActivate();
}

template <class TEntry>
void Unlink(TDynArray<TEntry>& records, int& head, int index)
{
    if (!records[uint32_t(index)].m_instance->IsActive())
        return;
    // Taken out first for the same reason: OnDeactivate may change the list itself and must not
    // find a half-removed record.
    TakeOut(records, head, index);
    records[uint32_t(index)].m_instance->OnDeactivate();
}

// After a record's saved state set its active flag: in or out of the list
// as the flag now says, without the activation calls.
template <class TEntry>
void Relink(TDynArray<TEntry>& records, int& head, int index, bool wasActive)
{
    // The restored flag has already replaced the old one, so the caller must have noted wasActive
    // before reading the saved state. When both agree, the record keeps its place in the list.
    const bool active = records[uint32_t(index)].m_instance->IsActive();
    if (active && !wasActive)
        PushFront(records, head, index);
    else if (!active && wasActive)
        TakeOut(records, head, index);
}

// Those active at start, in id order, each appended and then activated; one
// that an earlier one's activation made active already is left where it is.
template <class TEntry, class TIsActiveAtStart>
void ActivateAtStart(TDynArray<TEntry>& records, int& head, TIsActiveAtStart isActiveAtStart)
{
    // Appending makes the starting list run in id order, whereas Link puts the newest first. If
    // records 0 and 2 start active and activate nothing else, the list reads 0, 2.
    for (uint32_t i = 0; i < records.Count(); ++i)
    {
        TEntry& record = records[i];
        if (!isActiveAtStart(i) || record.m_instance->IsActive())
            continue;
        // The tail is searched afresh for every record, because the activation before it may have
        // added or removed links. A remembered tail could be out of date.
        int tail = head;
        while (tail >= 0 && records[uint32_t(tail)].m_next >= 0)
            tail = records[uint32_t(tail)].m_next;
        record.m_previous = tail;
        record.m_next = -1;
        if (tail >= 0)
            records[uint32_t(tail)].m_next = int(i);
        else
            head = int(i);
        record.m_instance->OnActivate();
    }
}

// Every instance along an active list gets the event; the next link is read
// after each call, so one deactivated meanwhile keeps the walk going and one
// activated meanwhile (at the head) is not reached.
template <class TEntry>
bool OfferAlong(const TDynArray<TEntry>& records, int head, const CBlendTreeEvent& event)
{
    bool taken = false;
    // The |= calls OnEvent for each record whatever the earlier ones answered, so one machine that
    // takes an event does not hide it from the rest.
    for (int index = head; index >= 0; index = records[uint32_t(index)].m_next)
        taken |= records[uint32_t(index)].m_instance->OnEvent(event, false);
    return taken;
}

// The node spawned under that id, if it is a T.
template <class T>
T* SpawnedNode(const CAnimNodeDefinition::CSpawnContext& context, int id)
{
    // The sign is tested before the cast to unsigned; ids below 0 or past the spawned nodes give
    // null, and so does a node of another type.
    return id >= 0 && uint32_t(id) < context.m_nodes.Count() ? dynamic_cast<T*>(context.m_nodes[uint32_t(id)])
                                                             : nullptr;
}

// What the animation library below reaches a controller through.
class CBlendTreeControllerCallsOfControllers final : public IBlendTreeControllerCalls
{
public:
    // Nearly all of these are plain forwards to the controller's method. The ones that add
    // something are the crouch, the speed override, the length, the custom file and the blend tree
    // switch.
    void OnAnimationFinished(CBlendTreeController& controller, int nodeId) override
    {
        controller.OnAnimationFinished(nodeId);
    }
    void SerializeState(const CBlendTreeController& controller,
                        BinarySerialization::CSerializationBuffer& buffer) override
    {
        controller.SerializeState(buffer);
    }
    void DeserializeState(CBlendTreeController& controller,
                          const BinarySerialization::CDeserializationBuffer& buffer) override
    {
        controller.DeserializeState(buffer);
    }
    uint32_t CalculateChecksum(const CBlendTreeController& controller) override
    {
        return controller.CalculateChecksum();
    }
    CCreatureBlendTreeController* AsCreatureBlendTreeController(CBlendTreeController& controller) override
    {
        return controller.AsCreatureBlendTreeController();
    }
    // The destructor is virtual, so deleting through the base type also runs the derived
    // controller's own clean-up, such as the camera's.
    void Delete(CBlendTreeController* controller) override { delete controller; }
    void Update(CBlendTreeController& controller) override { controller.Update(); }
    bool IsUpdateable(const CBlendTreeController& controller) override { return controller.IsUpdateable(); }
    bool CustomEvent(CBlendTreeController& controller, const String& name) override
    {
        return controller.OnEvent(CBlendTreeEvent(CBlendTreeEvent::CUSTOM, name));
    }
    void SetMasterWeight(CBlendTreeController& controller, unsigned index, float value) override
    {
        controller.SetMasterWeight(index, value);
    }
    bool PlayAnimation(CBlendTreeController& controller, const String& name) override
    {
        return controller.PlayAnimation(name);
    }
    int GetPrivateValueId(const CBlendTreeController& controller, const String& name) override
    {
        return controller.GetPrivateValueId(name);
    }
    void SetPrivateValue(CBlendTreeController& controller, int id, float value) override
    {
        controller.SetPrivateValue(id, value);
    }
    bool SetCrouch(CBlendTreeController& controller, bool crouch) override
    {
        // Crouching exists for player controllers only; for other kinds the cast gives null and
        // the answer is false.
        auto* player = dynamic_cast<CPlayerBlendTreeController*>(&controller);
        return player && player->SetCrouch(crouch);
    }
    bool StopAnimation(CBlendTreeController& controller, const String& name) override
    {
        return controller.StopAnimation(name);
    }
    bool IsAnimationPlaying(const CBlendTreeController& controller, const String& name) override
    {
        return controller.IsAnimationPlaying(name);
    }
    bool SetAnimationSpeed(CBlendTreeController& controller, const String& name, float speed) override
    {
        return controller.SetAnimationSpeed(name, speed);
    }
    bool BlendedTurn(CBlendTreeController& controller, unsigned masterWeight, float degrees) override
    {
        return controller.BlendedTurn(masterWeight, degrees);
    }
    bool StrictTurn(CBlendTreeController& controller, int degrees) override { return controller.StrictTurn(degrees); }
    void OverwriteSpeed(CBlendTreeController& controller, float speed) override { controller.OverwriteSpeed(speed); }
    bool OverrideCurrentAnimationSpeed(CBlendTreeController& controller, float speed) override
    {
        // Null means that no active machine is outside its "Default" state, so there is nothing to
        // change the speed of and the call reports false.
        CAnimNodeSelect* current = controller.GetCurrentAnimation();
        if (!current)
            return false;
        current->RecursiveOverrideSpeed(speed);
        return true;
    }
    bool SetAnimationSet(CBlendTreeController& controller, const String& name) override
    {
        return controller.SetAnimationSet(name);
    }
    String GetCurrentAnimationSet(const CBlendTreeController& controller) override
    {
        return controller.GetCurrentAnimationSet();
    }
    bool SetPose(CBlendTreeController& controller, const String& name) override { return controller.SetPose(name); }
    bool GetAnimationTransposition(CBlendTreeController& controller, const String& name, Vec3& translation) override
    {
        return controller.GetAnimationTransposition(name, translation);
    }
    bool GetAnimationLength(const CBlendTreeController& controller, const String& name, bool reversed,
                            float& length) override
    {
        // The flag does not concern playback direction. It picks the variant that searches the
        // states of all machines, playing or not, instead of just the animation playing now.
        return reversed ? controller.GetAnimationLength_R(name, length) : controller.GetAnimationLength(name, length);
    }
    bool GetAnimationProgress(const CBlendTreeController& controller, const String& name, float& progress) override
    {
        return controller.GetAnimationProgress(name, progress);
    }
    bool PlayCustomAnimationFile(CBlendTreeController& controller, const String& file, float speed, bool loop) override
    {
        // The number is received here as the blend time; the slot's playing speed is taken from
        // the controller's m_speed. The last argument leaves loading unrestricted by the
        // cached-only option.
        return controller.PlayCustomAnimationFile(file, speed, loop, false);
    }
    void SetBlendTreeActive(CBlendTreeController& controller, bool active) override
    {
        // A controller has no skeleton until Initialize succeeds, so the switch does nothing
        // before that.
        if (CAnimAnimatedSkeleton* skeleton = controller.GetSkeleton())
            skeleton->SetBlendTreeActive(active);
    }
    void GetAnimationControlDelta(const CBlendTreeController& controller, float dt, Vec3& translation,
                                  Quaternion& rotation) override
    {
        controller.GetAnimationControlDelta(dt, translation, rotation);
    }
};

CBlendTreeControllerCallsOfControllers GBlendTreeControllerCallsOfControllers;

// Behaviours asked through their virtual call reach the factory; installed
// wherever controllers are linked.
bool SpawnOwnedBlendTree(CBlendTreeOwner& owner, CMoveAgent& agent, const CScriptObject& table)
{
    return owner.SpawnBlendTreeController(agent, table);
}
// The comma expression runs Install while the program's statics are set up; the constant exists
// only to trigger it.
const bool GBlendTreeSpawnInstalled = (GBlendTreeSpawn.Install(SpawnOwnedBlendTree), true);
} // namespace

// Both components start at the same value. FLOAT-like and ANGLE properties use x alone, and just
// VECTOR ones use y.
CBlendTreeController::CInputProperty::CInputProperty(
    const CBlendTreeControllerDefinition::CInputPropertyDef& definition, float initial)
    : m_kind(definition.m_kind)
    , m_rate(definition.m_rate)
    , m_floatUpdater(definition.m_floatUpdater)
    , m_vectorUpdater(definition.m_vectorUpdater)
    , m_current(initial, initial)
    , m_target(initial, initial)
{
}

// --- Life ---

CBlendTreeController::CBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition)
    : m_agent(&agent)
    , m_definition(&definition)
{
    // Each controller installs the same file-level object, so the calls are in place as soon as
    // the first one exists, however many follow.
    GBlendTreeControllerCalls.Install(GBlendTreeControllerCallsOfControllers);
    // The definition is shared between controllers, so its private values serve as starting values
    // and SetPrivateValue writes to this list instead.
    for (const CBlendTreePrivateValue& value : definition.GetPrivateValues())
        m_privateValues.PushBack(value);
    // The count keeps a released definition alive while controllers still point to it; the
    // destructor takes it back and compares it.
    ++definition.m_instanceCount;
}

CBlendTreeController::~CBlendTreeController()
{
    // Counted down first, so the test at the end sees only the other controllers. The machines and
    // handlers are deleted before the definition can go, as they were built from it.
    --m_definition->m_instanceCount;
    for (SFSMEntry& record : m_fsms)
        delete record.m_instance;
    for (SHandlerEntry& record : m_handlers)
        delete record.m_instance;
    // Events still waiting at destruction never run. The heap owns just the non-global ones; a
    // global event belongs elsewhere and must not be deleted here.
    for (const CEventHeapElem& element : m_timedEvents)
        if (!element.m_event->IsGlobal())
            delete element.m_event;
    // A definition the factory let go of goes with its last controller.
    if (m_definition->m_deleteWithLastInstance && m_definition->m_instanceCount < 1)
        delete m_definition;
}

bool CBlendTreeController::Initialize()
{
    // The agent needs an entity with a skinned mesh, since the skeleton comes from there. Without
    // one the failure is logged and the controller stays uninitialised.
    CEntity* entity = m_agent->GetEntity();
    if (!entity || !entity->As<CEntitySkinnedMesh>())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Blend tree controller critical problem (id: %d)!\n", m_agent->GetId());
        return false;
    }
    // This is a virtual call, so a derived controller's extra set-up, such as the wings' reading
    // of the parent id, runs here too.
    if (!Initialize(entity->As<CEntitySkinnedMesh>()->GetSkeleton(), unsigned(entity->m_id)))
        return false;
    entity->PreTickListUpdate();
    return true;
}

bool CBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId)
{
    // Tested before any member is touched, so a failed call leaves the controller as it was.
    if (!skeleton)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Blend tree controller critical problem (id: %d)!\n", m_agent->GetId());
        return false;
    }
    m_skeleton = skeleton;
    // The number of weights has to be set before anything writes one, because SetMasterWeight
    // rejects an index at or above it, and the activations further down may already want to write.
    skeleton->SetBlendTreeMasterWeightsCount(GetMasterWeightsCount());

    // Every property at 0 and moving, so the first Update hands each one 0.
    const TDynArray<CBlendTreeControllerDefinition::CInputPropertyDef>& properties =
        m_definition->GetInputPropertyDefs();
    for (uint32_t i = 0; i < properties.Count(); ++i)
    {
        // Current and target are both 0, so the first step arrives at once: the updater is called
        // a single time with 0 and the property leaves the moving list.
        m_inputProperties.PushBack(CInputProperty(properties[i], 0.0f));
        m_movingProperties.PushBack(i);
    }

    // Spawning the root fills the context with the tree's nodes. It must come before the machines
    // and handlers, which find their nodes there; without a root the machines get a null select
    // node.
    CBlendTreeControllerDefinition::CSpawnContext context(skeleton, entityId, *m_definition);
    if (const CAnimNodeDefinition* root = m_definition->GetRootNodeDefinition())
        skeleton->SetBlendTreeRoot(root->SpawnNode(context));

    // The map is walked in key order, which puts the records in name order and makes a record's
    // index equal to the machine's id. FindRecord and the id-based calls depend on that.
    for (const auto& pair : m_definition->GetFSMs())
    {
        const CBlendTreeFSMDefinition* fsm = pair.second;
        auto* select = SpawnedNode<CAnimNodeSelect>(context, fsm->GetSelectNodeDefinition()->m_nodeId);
        m_fsms.PushBack(SFSMEntry{new CBlendTreeFSM(fsm, this, select), -1, -1, fsm->GetName()});
    }
    for (const auto& pair : m_definition->GetEventHandlers())
        m_handlers.PushBack(SHandlerEntry{pair.second->SpawnInstance(context, this), -1, -1, pair.second->GetName()});

    // Activation waits until every machine and handler exists, because activating one may reach
    // for another by its id.
    const auto& fsms = m_definition->GetFSMs();
    ActivateAtStart(m_fsms, m_activeFSMs, [&](uint32_t i) { return fsms.begin()[i].second->IsActiveAtStart(); });
    const auto& handlers = m_definition->GetEventHandlers();
    ActivateAtStart(m_handlers, m_activeHandlers,
                    [&](uint32_t i) { return handlers.begin()[i].second->IsActiveAtStart(); });

    // Derived controllers pick out their own nodes here, when the tree is complete. The skeleton
    // learns of the controller last, so it is never handed one that is half built.
    ReadIdentyficableNodes(context);
    skeleton->SetBlendTreeController(this);
    return true;
}

// --- Per frame ---

void CBlendTreeController::Update()
{
    // Properties move before timed events run, so a target that an event sets now takes its first
    // step in the next update.
    UpdateInputProperties();
    UpdateHeapEvents();
}

void CBlendTreeController::UpdateInputProperties()
{
    const float stepFactor = AnimationHost().GetGameTimeStep();
    // The position advances only when the property stays, since removal brings another entry to
    // the same place. The count is read again each time, so a property that an updater sets moving
    // is appended and still stepped in this pass.
    for (uint32_t position = 0; position < m_movingProperties.Count();)
    {
        CInputProperty& property = m_inputProperties[m_movingProperties[position]];
        // The rate is per unit of game time: a rate of 2 with a time step of 0.05 moves the value
        // by 0.1.
        const float step = property.m_rate * stepFactor;
        const bool arrived =
            property.m_kind == CBlendTreeControllerDefinition::CInputPropertyDef::VECTOR
                ? StepVector(property.m_current, property.m_target, step)
                : StepScalar(property.m_current.x, property.m_target.x, step,
                             property.m_kind == CBlendTreeControllerDefinition::CInputPropertyDef::ANGLE);
        // Out of the list before the updater runs: it may set a new target.
        if (arrived)
            m_movingProperties.RemoveAt(position);
        else
            ++position;
        // The updater also gets the step on which the property arrives, so the exact target is
        // always the last value delivered. A property without an updater still moves.
        if (property.m_kind == CBlendTreeControllerDefinition::CInputPropertyDef::VECTOR)
        {
            if (property.m_vectorUpdater)
                property.m_vectorUpdater(*this, property.m_current);
        }
        else if (property.m_floatUpdater)
            property.m_floatUpdater(*this, property.m_current.x);
    }
}

void CBlendTreeController::UpdateHeapEvents()
{
    // The earliest event is on top, so the loop can stop at the first one not yet due. The top is
    // read anew each round, so an event added with no delay by a running one is handled in this
    // call.
    while (!m_timedEvents.Empty() && AnimationHost().GetGameTime() >= m_timedEvents.Top().m_time)
    {
        // The element leaves the heap before the event runs, so DoEvent may add further events
        // without disturbing it.
        CTimedEvent* event = m_timedEvents.PopHeap().m_event;
        event->DoEvent(*this);
        // A non-global event is used once and freed; a global one stays alive and can be queued
        // again by its owner.
        if (!event->IsGlobal())
            delete event;
    }
}

// Takes ownership of a non-global event. The delay becomes an absolute time: added at 10 with a
// delay of 0.5, the event runs in the first update at 10.5 or later.
void CBlendTreeController::AddTimedEvent(float delay, CTimedEvent* event)
{
    m_timedEvents.PushHeap(CEventHeapElem{AnimationHost().GetGameTime() + delay, event});
}

void CBlendTreeController::SetInputProperty(unsigned index, float value)
{
    if (index >= m_inputProperties.Count())
        return LogBadIndex("SetInputProperty", int(index));
    CInputProperty& property = m_inputProperties[index];
    // Compared with the target, not the current value, so repeating a request while the property
    // is still on its way changes nothing.
    if (value == property.m_target.x)
        return;
    property.m_target.x = value;
    // Listed twice, the property would take two steps per update and call its updater twice.
    if (!m_movingProperties.Contains(index))
        m_movingProperties.PushBack(index);
}

void CBlendTreeController::SetInputProperty(unsigned index, const Vec2& value)
{
    if (index >= m_inputProperties.Count())
        return LogBadIndex("SetInputProperty", int(index));
    CInputProperty& property = m_inputProperties[index];
    // For a vector one changed component is enough, and both are then taken over together.
    if (value == property.m_target)
        return;
    property.m_target = value;
    if (!m_movingProperties.Contains(index))
        m_movingProperties.PushBack(index);
}

// --- Activation ---

void CBlendTreeController::ActivateFSM(int id)
{
    // The id is used directly as the record's index, so it is checked here before Link reads the
    // record.
    if (id < 0 || uint32_t(id) >= m_fsms.Count())
        return LogBadIndex("ActivateFSM", id);
    Link(m_fsms, m_activeFSMs, id);
}

void CBlendTreeController::DeactivateFSM(int id)
{
    if (id < 0 || uint32_t(id) >= m_fsms.Count())
        return LogBadIndex("DeactivateFSM", id);
    Unlink(m_fsms, m_activeFSMs, id);
}

void CBlendTreeController::ActivateEventHandler(int id)
{
    // One entry point serves both kinds of id: from 0 up it means a machine, below 0 a handler
    // with bit 31 set.
    if (id >= 0)
        return ActivateFSM(id);
    if (const int index = HandlerIndex(id, m_handlers.Count(), "ActivateEventHandler"); index >= 0)
        Link(m_handlers, m_activeHandlers, index);
}

void CBlendTreeController::DeactivateEventHandler(int id)
{
    if (id >= 0)
        return DeactivateFSM(id);
    if (const int index = HandlerIndex(id, m_handlers.Count(), "DeactivateEventHandler"); index >= 0)
        Unlink(m_handlers, m_activeHandlers, index);
}

int CBlendTreeController::GetFSMId(const String& name) const { return FindRecord(m_fsms, name); }

// The result is the bare index without bit 31. GetEventHandler accepts it as it is, but
// ActivateEventHandler and DeactivateEventHandler would read it as a machine's id.
int CBlendTreeController::GetHandlerId(const String& name) const { return FindRecord(m_handlers, name); }

CBlendTreeFSM* CBlendTreeController::GetFSM(int id) const
{
    return id >= 0 && uint32_t(id) < m_fsms.Count() ? m_fsms[uint32_t(id)].m_instance : nullptr;
}

CBlendTreeCustomEventHandler* CBlendTreeController::GetEventHandler(int id) const
{
    // Masking makes an index with or without bit 31 name the same handler, and -1 ends up out of
    // range and gives null.
    const uint32_t index = uint32_t(id) & HandlerIndexMask;
    return index < m_handlers.Count() ? m_handlers[index].m_instance : nullptr;
}

// --- Events ---

bool CBlendTreeController::OnEvent(const CBlendTreeEvent& event)
{
    // Both results are stored before they are joined. Written as one || expression, the handlers
    // would miss each event that a machine had taken.
    const bool byMachines = OfferAlong(m_fsms, m_activeFSMs, event);
    const bool byHandlers = OfferAlong(m_handlers, m_activeHandlers, event);
    return byMachines || byHandlers;
}

void CBlendTreeController::OnAnimationFinished(int nodeId)
{
    OnEvent(CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(nodeId)));
}

bool CBlendTreeController::PlayAnimation(const String& name)
{
    // True when at least one active machine or handler took the event; with nothing active the
    // answer is false. The stop, set, pose and turn requests answer the same way.
    return OnEvent(CBlendTreeEvent(CBlendTreeEvent::PLAY, name));
}

bool CBlendTreeController::StopAnimation(const String& name)
{
    return OnEvent(CBlendTreeEvent(CBlendTreeEvent::STOP, name));
}

bool CBlendTreeController::SetAnimationSet(const String& name)
{
    return OnEvent(CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, name));
}

const String& CBlendTreeController::GetCurrentAnimationSet() const { return StringEmpty; }

bool CBlendTreeController::SetPose(const String& name) { return OnEvent(CBlendTreeEvent(CBlendTreeEvent::POSE, name)); }

// The number travels unsigned in the event, so a negative one wraps: -90 is carried as 4294967206.
bool CBlendTreeController::StrictTurn(int id) { return OnEvent(CBlendTreeEvent(CBlendTreeEvent::TURN, uint32_t(id))); }

// Codes a turn into one weight with a gap between the small and the large range. Below 90 degrees
// the weight is degrees / 90, so 45 gives 0.5; from 90 on it starts at 2, so 90 gives 2, 180 gives
// 3 and -135 gives -2.5.
bool CBlendTreeController::BlendedTurn(unsigned masterWeight, float degrees)
{
    const float size = std::fabs(degrees);
    float weight = degrees / 90.0f;
    if (size >= 90.0f)
    {
        weight = (size - 90.0f) / 90.0f + 2.0f;
        if (degrees <= 0.0f)
            weight = -weight;
    }
    // The weight is written before the event is sent, so a state entered because of the event
    // already finds this turn's value.
    SetMasterWeight(masterWeight, weight);
    return OnEvent(CBlendTreeEvent(CBlendTreeEvent::TURN, BlendedTurnName));
}

// --- Speeds and weights ---

void CBlendTreeController::OverwriteSpeed(float speed)
{
    // The speed is remembered even while there is no tree, because PlayCustomAnimationFile starts
    // new slot animations with it.
    if (speed == m_speed)
        return;
    m_speed = speed;
    if (m_skeleton && m_skeleton->GetBlendTreeRoot())
        m_skeleton->GetBlendTreeRoot()->RecursiveOverrideSpeed(speed);
}

// Spreads a movement over eight directions, 45 degrees apart, with +y as direction 0 and +x as
// direction 2. At most two neighbours share a total of 1: at 30 degrees the position is 0.67,
// giving direction 0 about 0.33 and direction 1 about 0.67.
void CBlendTreeController::SetDirectionMasterWeights(const Vec2& movement)
{
    const float length = std::sqrt(movement.x * movement.x + movement.y * movement.y);
    float weights[8] = {};
    // Almost no movement counts as direction 0. This also keeps the division by the length away
    // from zero.
    if (length <= 0.01f)
        weights[0] = 1.0f;
    else
    {
        // Rounding can push the ratio slightly past 1, where acos would return NaN; the clamp
        // prevents that. As acos gives only 0 to pi, the sign of x then decides the side.
        float angle = std::acos(std::clamp(movement.y / length, -1.0f, 1.0f));
        if (movement.x < 0.0f)
            angle = -angle;
        // Sector 0..7 from angle 0 clockwise; -pi counts as pi.
        float position = angle / (std::numbers::pi_v<float> / 4.0f);
        // Negative angles move to the upper half of the circle: -45 degrees is position -1 and
        // becomes 7.
        if (position < 0.0f)
            position += 8.0f;
        const float sector = std::floor(position);
        const float t = position - sector;
        // The mask turns 8 into 0. That can happen when a tiny negative position plus 8 rounds to
        // exactly 8, and for the upper neighbour of direction 7.
        const int lower = int(sector) & 7;
        weights[lower] = 1.0f - t;
        weights[(lower + 1) & 7] += t;
    }
    // Weights 0 to 7 are written each time, so old directions are cleared. A controller using this
    // needs at least eight master weights, or the surplus indices are logged and ignored.
    for (unsigned i = 0; i < 8; ++i)
        SetMasterWeight(i, weights[i]);
}

void CBlendTreeController::SetMasterWeight(unsigned index, float value)
{
    // The upper limit is the count given to the skeleton in Initialize; before that there is no
    // skeleton and the write is logged and dropped.
    if (!m_skeleton || index >= m_skeleton->GetBlendTreeMasterWeightsCount())
        return LogBadIndex("SetMasterWeight", int(index));
    m_skeleton->SetBlendTreeMasterWeight(index, value);
}

bool CBlendTreeController::SetAnimationSpeed(const String& name, float speed)
{
    // Reaches only an animation that is playing now; the speed isn't stored for one that starts
    // later.
    CAnimNodeAnimation* animation = FindPlayingAnimation(name);
    if (!animation)
        return false;
    animation->SetSpeed(speed);
    return true;
}

// --- Queries by animation name ---

CAnimNodeAnimation* CBlendTreeController::FindPlayingAnimation(const String& name) const
{
    const String* slotNames = CBlendTreeControllerDefinition::CUSTOM_ANIMATION_NODE_NAME;
    // Walks the active machines from the newest on and looks at each one's current state, so if
    // two play the same name, the one activated last is found.
    for (int index = m_activeFSMs; index >= 0; index = m_fsms[uint32_t(index)].m_next)
    {
        const CBlendTreeFSM* fsm = m_fsms[uint32_t(index)].m_instance;
        const int current = fsm->GetCurrentState();
        // A machine may have no valid current state; GetState must not be called with such an
        // index.
        if (!fsm->GetDefinition()->IsState(current))
            continue;
        const String& stateName = fsm->GetDefinition()->GetState(current).GetName();
        if (stateName == name)
        {
            CAnimNode* node = fsm->GetStateNode(current);
            if (CAnimNodeAnimation* animation = node ? node->AsAnimationNode() : nullptr)
                return animation;
            // A state of the right name whose node is no single animation, such as a blend,
            // doesn't end the search: another machine may still play it.
            continue;
        }
        // The two custom slot states have fixed names, so for them the name asked for is compared
        // with the loaded file instead.
        if (stateName != slotNames[0] && stateName != slotNames[1])
            continue;
        const CAnimNodeAnimationSlot* slot = GetAnimationSlot();
        if (!slot || !slot->GetAnimation())
            continue;
        const String loaded = slot->GetAnimationName();
        // The caller may give the stored name in full or just the file name without folder and
        // extension. The cast is needed because this const method returns a node that
        // SetAnimationSpeed changes.
        if (loaded == name || loaded.GetFilenameNoExtFromPath() == name)
            return const_cast<CAnimNodeAnimationSlot*>(slot);
    }
    return nullptr;
}

bool CBlendTreeController::IsAnimationPlaying(const String& name) const
{
    return FindPlayingAnimation(name) != nullptr;
}

bool CBlendTreeController::GetAnimationTransposition(const String&, Vec3&) { return false; }

bool CBlendTreeController::GetAnimationLength(const String& name, float& length) const
{
    // Works for a playing animation only; when none is found, length is left untouched and the
    // result is false.
    const CAnimNodeAnimation* animation = FindPlayingAnimation(name);
    if (!animation)
        return false;
    length = animation->GetAnimationLength();
    return true;
}

bool CBlendTreeController::GetAnimationLength_R(const String& name, float& length) const
{
    // Searches every state of every machine in id order, active or not, so the length can be had
    // before the animation plays. States of that name without an animation node are passed over.
    for (const SFSMEntry& record : m_fsms)
    {
        const CBlendTreeFSMDefinition* definition = record.m_instance->GetDefinition();
        for (int state = 0; state < definition->GetStatesCount(); ++state)
        {
            if (definition->GetState(state).GetName() != name)
                continue;
            CAnimNode* node = record.m_instance->GetStateNode(state);
            if (const CAnimNodeAnimation* animation = node ? node->AsAnimationNode() : nullptr)
            {
                length = animation->GetAnimationLength();
                return true;
            }
        }
    }
    return false;
}

bool CBlendTreeController::GetAnimationProgress(const String& name, float& progress) const
{
    const CAnimNodeAnimation* animation = FindPlayingAnimation(name);
    if (!animation)
        return false;
    progress = animation->GetProgress();
    return true;
}

CAnimNodeSelect* CBlendTreeController::GetCurrentAnimation()
{
    // Returns the select node of the newest active machine that has left "Default". A machine
    // without a valid state counts as having left it; null means all active machines are at rest.
    for (int index = m_activeFSMs; index >= 0; index = m_fsms[uint32_t(index)].m_next)
    {
        const CBlendTreeFSM* fsm = m_fsms[uint32_t(index)].m_instance;
        const int current = fsm->GetCurrentState();
        // The order matters: the name is read only once IsState has accepted the index.
        if (!fsm->GetDefinition()->IsState(current) ||
            fsm->GetDefinition()->GetState(current).GetName() != DefaultStateName)
            return fsm->GetSelectNode();
    }
    return nullptr;
}

// --- Custom animation slot ---

const CAnimNodeAnimationSlot* CBlendTreeController::GetAnimationSlot() const
{
    // The lookup itself changes nothing, so the const version can borrow the other one instead of
    // repeating it.
    return const_cast<CBlendTreeController*>(this)->GetAnimationSlot();
}

CAnimNodeAnimationSlot* CBlendTreeController::GetAnimationSlot()
{
    // Looks up the state for whichever slot m_activeSlot names, 0 or 1. A tree without custom
    // slots has no such state or no slot machine and yields null.
    const int state = m_definition->GetCustomSlotState(int(m_activeSlot));
    const CBlendTreeFSMDefinition* slotMachine = m_definition->GetCustomSlotFSM();
    if (state < 0 || !slotMachine)
        return nullptr;
    for (const SFSMEntry& record : m_fsms)
        if (record.m_instance->GetDefinition() == slotMachine)
            return dynamic_cast<CAnimNodeAnimationSlot*>(record.m_instance->GetStateNode(state));
    return nullptr;
}

String CBlendTreeController::GetSlotAnimationName() const
{
    const CAnimNodeAnimationSlot* slot = GetAnimationSlot();
    // A slot can exist before a file was ever loaded into it, so the animation is checked before
    // its name is read.
    return slot && slot->GetAnimation() ? slot->GetAnimationName() : String();
}

float CBlendTreeController::GetSlotAnimationLength() const
{
    const CAnimNodeAnimationSlot* slot = GetAnimationSlot();
    return slot ? slot->GetAnimationLength() : 0.0f;
}

bool CBlendTreeController::PlayCustomAnimationFile(const String& file, float blendTime, bool loop, bool cachedOnly)
{
    // The other slot takes the new animation while the current one blends
    // out; a file that does not load leaves everything as it was.
    const uint32_t previous = m_activeSlot;
    // Flips between 0 and 1. It has to happen before GetAnimationSlot, which returns the slot that
    // m_activeSlot names.
    m_activeSlot = 1 - m_activeSlot;
    CAnimNodeAnimationSlot* slot = GetAnimationSlot();
    if (!slot || !slot->LoadAnimation(file, loop, cachedOnly))
    {
        m_activeSlot = previous;
        return false;
    }
    // The slot is reused and may hold the progress of its last animation, so the new one is set to
    // its beginning and to the controller's current speed.
    slot->SetProgress(0.0f);
    slot->SetSpeed(m_speed);
    // Stored first: the slot state's entry hands it to the attachments.
    m_customBlendTime = blendTime;
    const CBlendTreeFSMDefinition* slotMachine = m_definition->GetCustomSlotFSM();
    // The slot machine is told its state directly rather than by an event, so no other machine can
    // react to the change.
    for (SFSMEntry& record : m_fsms)
        if (record.m_instance->GetDefinition() == slotMachine)
            record.m_instance->SelectState(m_definition->GetCustomSlotState(int(m_activeSlot)), blendTime);
    return true;
}

// --- Saved state: the rest is in BlendTreeControllerState.cpp ---

void CBlendTreeController::RelinkRestoredFSM(int id, bool wasActive) { Relink(m_fsms, m_activeFSMs, id, wasActive); }

void CBlendTreeController::RelinkRestoredHandler(int index, bool wasActive)
{
    // Takes the plain index of the record, without bit 31, since Relink uses it directly.
    Relink(m_handlers, m_activeHandlers, index, wasActive);
}

void CBlendTreeController::ReadIdentyficableNodes(CBlendTreeControllerDefinition::CSpawnContext) {}

// --- Private values ---

void CBlendTreeController::SetPrivateValue(int index, float value)
{
    if (index < 0 || uint32_t(index) >= m_privateValues.Count())
        return LogBadIndex("SetPrivateValue", index);
    m_privateValues[uint32_t(index)].m_value = value;
}

float CBlendTreeController::GetPrivateValue(int index) const
{
    // A bad index is logged and answered with 0, which looks the same as a stored 0; callers that
    // need to tell them apart should check GetPrivateValueId first.
    if (index < 0 || uint32_t(index) >= m_privateValues.Count())
    {
        LogBadIndex("GetPrivateValue", index);
        return 0.0f;
    }
    return m_privateValues[uint32_t(index)].m_value;
}

int CBlendTreeController::GetPrivateValueId(const String& name) const
{
    // Private values aren't sorted by name like the machines, so they are searched one by one; the
    // index found stays valid because nothing is added after construction.
    for (uint32_t i = 0; i < m_privateValues.Count(); ++i)
        if (m_privateValues[i].m_name == name)
            return int(i);
    return -1;
}

// --- Root motion ---

void CBlendTreeController::GetAnimationControlDelta(float dt, Vec3& translation) const
{
    // For callers that want the translation only; the rotation is worked out all the same and
    // dropped.
    Quaternion rotation;
    GetAnimationControlDelta(dt, translation, rotation);
}

void CBlendTreeController::GetAnimationControlDelta(float dt, Vec3& translation, Quaternion& rotation) const
{
    // Without a skeleton both outputs are still written, as no movement and no turn, so callers
    // never read unset values.
    if (!m_skeleton)
    {
        translation = Vec3(0.0f, 0.0f, 0.0f);
        rotation = Quaternion::Identity();
        return;
    }
    // When a motion node is set, the movement is taken with regard to that node; otherwise the
    // skeleton's own choice applies.
    if (m_motionNode)
        m_skeleton->GetMovementDelta(dt, m_motionNode, translation, rotation);
    else
        m_skeleton->GetMovementDelta(dt, translation, rotation);
}
