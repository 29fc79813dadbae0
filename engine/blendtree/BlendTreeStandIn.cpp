// The blend trees' stand-in: a controller with the state machines' active
// lists, event dispatch and timed events, that keeps the names of what it
// plays, the animated-system tree that switches its physics system's
// animation, and the factory that picks one by the definition's class.
#include "engine/blendtree/BlendTreeStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "squirrel/host/ScriptObject.h"

#include <utility>

namespace
{
// Carries events from played, stopped and timed animations to the active machines and then the
// active handlers, which are linked by index inside their record arrays. The calls object here
// forwards to whichever controller it is handed, and the controller constructors install it.
// CBlendTreeFactory picks a controller and initialises it on the skeleton before returning it. The
// animated-system tree lets the base do the work and compares what was running before and after
// the call to decide when to switch the physics system's animation.
class CBlendTreeControllerCalls final : public IBlendTreeControllerCalls
{
public:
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
    // The controller's destructor is virtual, so a derived tree is destroyed whole through this
    // base pointer.
    void Delete(CBlendTreeController* controller) override { delete controller; }
};
// Holds no state, so one object serves every controller, and installing it again from each
// constructor changes nothing.
CBlendTreeControllerCalls GCallsOfControllers;
} // namespace

CBlendTreeController::CBlendTreeController() { GBlendTreeControllerCalls = &GCallsOfControllers; }

CBlendTreeController::CBlendTreeController(CMoveAgent& agent)
    : m_agent(&agent)
{
    GBlendTreeControllerCalls = &GCallsOfControllers;
}

CBlendTreeController::~CBlendTreeController()
{
    // Entries that are still active are deleted without an OnDeactivate call.
    for (SFSMRecord& record : m_fsms)
        delete record.m_instance;
    for (SHandlerRecord& record : m_handlers)
        delete record.m_instance;
    // Walks the heap without popping: nothing is run, so the due order does not matter.
    for (const CEventHeapElem& element : m_heap)
        if (!element.m_event->IsGlobal())
            delete element.m_event;
}

// --- State machines and custom handlers ---

int CBlendTreeController::AddFSM(IBlendTreeFSMEntry* fsm)
{
    m_fsms.PushBack(SFSMRecord{fsm, SLinks()});
    return int(m_fsms.Count()) - 1;
}

int CBlendTreeController::AddEventHandler(CBlendTreeCustomEventHandler* handler)
{
    m_handlers.PushBack(SHandlerRecord{handler, SLinks()});
    // The first handler gets 0x80000000 and the second 0x80000001. As an int such an id is
    // negative, which is what ActivateEventHandler and DeactivateEventHandler test.
    return int((m_handlers.Count() - 1) | 0x80000000u);
}

// The instance's own IsActive decides whether it is already listed, so OnActivate must make it
// true, or a second activation would link the entry again. Activating 0 and then 2 gives head 2,
// with 2's next at 0 and 0's previous at 2. OnActivate comes last, so it sees a finished list.
template <class TRecord>
void CBlendTreeController::Link(TDynArray<TRecord>& records, int& head, int index)
{
    TRecord& record = records[uint32_t(index)];
    if (record.m_instance->IsActive())
        return;
    record.m_links.m_previous = -1;
    record.m_links.m_next = head;
    if (head >= 0)
        records[uint32_t(head)].m_links.m_previous = index;
    head = index;
    record.m_instance->OnActivate();
}

template <class TRecord>
void CBlendTreeController::Unlink(TDynArray<TRecord>& records, int& head, int index)
{
    TRecord& record = records[uint32_t(index)];
    if (!record.m_instance->IsActive())
        return;
    const SLinks links = record.m_links;
    // No previous entry means this one is the head, so the head moves to its successor, or to -1
    // when the list becomes empty. Taking 1 out of 2, 1, 0 joins 2 and 0 directly.
    if (links.m_previous >= 0)
        records[uint32_t(links.m_previous)].m_links.m_next = links.m_next;
    else
        head = links.m_next;
    if (links.m_next >= 0)
        records[uint32_t(links.m_next)].m_links.m_previous = links.m_previous;
    record.m_instance->OnDeactivate();
}

void CBlendTreeController::ActivateFSM(int id) { Link(m_fsms, m_activeFSMs, id); }

void CBlendTreeController::DeactivateFSM(int id) { Unlink(m_fsms, m_activeFSMs, id); }

void CBlendTreeController::ActivateEventHandler(int id)
{
    // The sign is the top bit, and the mask removes it to recover the index: 0x80000001 becomes
    // handler 1.
    if (id < 0)
        Link(m_handlers, m_activeHandlers, int(uint32_t(id) & 0x7fffffffu));
    else
        ActivateFSM(id);
}

void CBlendTreeController::DeactivateEventHandler(int id)
{
    if (id < 0)
        Unlink(m_handlers, m_activeHandlers, int(uint32_t(id) & 0x7fffffffu));
    else
        DeactivateFSM(id);
}

namespace
{
// Offers the event along an active list from its head; the next link is
// read after each call, so an entry deactivated meanwhile keeps the walk
// going.
template <class TRecord>
bool OfferAlong(const TDynArray<TRecord>& records, int head, const CBlendTreeEvent& event)
{
    // The results are combined without short-circuiting, so an entry that takes the event does not
    // keep it from those behind it.
    bool taken = false;
    for (int index = head; index >= 0; index = records[uint32_t(index)].m_links.m_next)
        taken |= records[uint32_t(index)].m_instance->OnEvent(event, false);
    return taken;
}
} // namespace

bool CBlendTreeController::OnEvent(const CBlendTreeEvent& event)
{
    // Both walks finish before the results are joined; calling them inside the || would skip the
    // handlers whenever a machine took the event.
    const bool byMachines = OfferAlong(m_fsms, m_activeFSMs, event);
    const bool byHandlers = OfferAlong(m_handlers, m_activeHandlers, event);
    return byMachines || byHandlers;
}

// --- Speed, private values, timed events ---

void CBlendTreeController::OverwriteSpeed(float speed)
{
    if (speed == m_speed)
        return;
    // The speed is kept even without a skeleton or root; just the walk over the nodes is skipped.
    m_speed = speed;
    if (m_skeleton && m_skeleton->GetBlendTreeRoot())
        m_skeleton->GetBlendTreeRoot()->RecursiveOverrideSpeed(speed);
}

int CBlendTreeController::AddPrivateValue(float value)
{
    m_privateValues.PushBack(value);
    return int(m_privateValues.Count()) - 1;
}

void CBlendTreeController::AddTimedEvent(float delay, CTimedEvent* event)
{
    // Stored as an absolute time: a delay of 0.5 at game time 10 is due at 10.5.
    m_heap.PushHeap(CEventHeapElem{AnimationHost().GetGameTime() + delay, event});
}

void CBlendTreeController::UpdateHeapEvents()
{
    while (!m_heap.Empty() && AnimationHost().GetGameTime() >= m_heap.Top().m_time)
    {
        // Popped before it runs, so DoEvent can push further events, and a global event can push
        // itself again. One that does so needs a positive delay, because with none it is due again
        // at once and this loop would not end while the clock stands still.
        CTimedEvent* event = m_heap.PopHeap().m_event;
        event->DoEvent(*this);
        if (!event->IsGlobal())
            delete event;
    }
}

// --- Names the stand-in plays ---

bool CBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned)
{
    if (!skeleton)
        return false;
    m_skeleton = skeleton;
    // Asked here and not in the constructor, where the virtual call would not reach a derived
    // class's count.
    skeleton->SetBlendTreeMasterWeightsCount(GetMasterWeightsCount());
    skeleton->SetBlendTreeRoot(new CAnimNodeBlend(skeleton));
    skeleton->SetBlendTreeController(this);
    return true;
}

// Names are unique in the list because PlayAnimation adds just the absent ones, so the first match
// is the only one. The index holds until an entry is removed.
int CBlendTreeController::Find(const String& name) const
{
    for (uint32_t i = 0; i < m_running.Count(); ++i)
        if (m_running[i].m_name == name)
            return int(i);
    return -1;
}

bool CBlendTreeController::PlayAnimation(const String& name)
{
    // Playing a running name again keeps its entry and its speed, so one set to 2 stays at 2; the
    // PLAY event still goes out.
    if (Find(name) < 0)
        m_running.PushBack(SRunning{name, 1.0f});
    OnEvent(CBlendTreeEvent(CBlendTreeEvent::PLAY, name));
    return true;
}

bool CBlendTreeController::PlayCustomAnimationFile(const String& name, float blendTime, bool loop, bool cachedOnly)
{
    // The name does not enter m_running, so IsAnimationPlaying does not report it, and no event is
    // offered.
    m_customAnimationCalls.PushBack(SCustomAnimationCall{name, blendTime, loop, cachedOnly});
    m_customBlendTime = blendTime;
    m_customAnimationRunning = true;
    return true;
}

void CBlendTreeController::StopAnimation(const String& name)
{
    const int found = Find(name);
    if (found >= 0)
        m_running.RemoveAt(uint32_t(found));
    // Offered even when the name was not in the list.
    OnEvent(CBlendTreeEvent(CBlendTreeEvent::STOP, name));
}

bool CBlendTreeController::SetAnimationSpeed(const String& name, float speed)
{
    const int found = Find(name);
    if (found < 0)
        return false;
    m_running[uint32_t(found)].m_speed = speed;
    return true;
}

float CBlendTreeController::GetAnimationSpeed(const String& name) const
{
    const int found = Find(name);
    // A running animation set to speed 0 gives the same answer as one that is not running;
    // IsAnimationPlaying tells them apart.
    return found < 0 ? 0.0f : m_running[uint32_t(found)].m_speed;
}

// The output argument is left untouched, so test the result before reading it.
bool CBlendTreeController::GetAnimationLength(const String&, float&) const { return false; }

bool CBlendTreeController::GetAnimationProgress(const String&, float&) const { return false; }

void CAnimatedSystemBlendTreeController::Enable(bool on) const
{
    // A switch requested while either pointer is null is dropped and not remembered, so the
    // physics system controller has to be set before the first animation starts.
    if (m_physicsSystemController && GAnimatedSystemAnimation)
        GAnimatedSystemAnimation->EnableAnimation(*m_physicsSystemController, on);
}

bool CAnimatedSystemBlendTreeController::PlayAnimation(const String& name)
{
    // Read before the base call, which adds the name and would hide that the list had been empty.
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::PlayAnimation(name);
    if (wasEmpty)
        Enable(true);
    return true;
}

bool CAnimatedSystemBlendTreeController::PlayCustomAnimationFile(const String& name, float blendTime, bool loop,
                                                                 bool cachedOnly)
{
    // Idle means no named and no custom animation, so a second custom file, or one started beside
    // a named animation, does not switch on again.
    const bool wasIdle = m_running.Empty() && !m_customAnimationRunning;
    CBlendTreeController::PlayCustomAnimationFile(name, blendTime, loop, cachedOnly);
    if (wasIdle)
        Enable(true);
    return true;
}

void CAnimatedSystemBlendTreeController::StopAnimation(const String& name)
{
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::StopAnimation(name);
    // With A and B running, stopping A changes nothing and stopping B switches off, unless a
    // custom animation still runs. The wasEmpty test keeps a stop on an empty list from switching
    // off.
    if (!wasEmpty && m_running.Empty() && !m_customAnimationRunning)
        Enable(false);
}

void CAnimatedSystemBlendTreeController::StopCustomAnimation()
{
    const bool wasRunning = m_customAnimationRunning;
    CBlendTreeController::StopCustomAnimation();
    // Named animations still in the list keep the physics system's animation on.
    if (wasRunning && m_running.Empty())
        Enable(false);
}

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent*, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& definition)
{
    const int treeClass = definition.IsTable() && definition.Exist("Class") ? definition.GetInt("Class") : 0;
    CBlendTreeController* controller = nullptr;
    // Compared whole and first: ANIMATED_SYSTEM is 48, that is 16 + 32, so the bit test below
    // would also accept it and give a plain tree. STATIONARY_GUN, 272 = 256 + 16, passes just the
    // bit test.
    if (skeleton && treeClass == int(EBlendTreeClasses::ANIMATED_SYSTEM))
        controller = new CAnimatedSystemBlendTreeController();
    else if (skeleton && (treeClass & (16 | 32)) != 0)
        controller = new CBlendTreeController();
    if (controller)
    {
        // The result can be ignored, since Initialize fails only for a null skeleton and both
        // branches above required one.
        controller->Initialize(skeleton, 0);
        return controller;
    }
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CBlendTreeFactory::CreateBlendTree: no blend tree of class %d\n", treeClass);
    return nullptr;
}
