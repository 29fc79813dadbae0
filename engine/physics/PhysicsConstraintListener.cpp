// The constraint listener. A tracked constraint's record lives in the
// constraint's kit user data from AddToListener to RemoveFromListener; its
// activation listener lives on both bodies for the same time, and the
// listener holds a reference to the constraint meanwhile: a world that lets
// go of a tracked constraint (a body of it removed) must not free it under
// the records that point at it. The active
// array holds the tracked constraints with an awake body; each record keeps
// its index there.
#include "engine/physics/PhysicsConstraintListener.h"

#include "core/system/Timer.h"
#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

namespace
{
// Seconds of the high-resolution timer since the first reading, so that
// float seconds stay precise.
float RealTimeNow()
{
    static const uint64_t start = QZSys::GetTSCValue();
    static const double frequency = static_cast<double>(QZSys::GetTSCFrequency());
    return static_cast<float>(static_cast<double>(QZSys::GetTSCValue() - start) / frequency);
}

bool IsEntityActive(const hkpEntity* entity) { return entity && entity->isActive(); }
bool IsEntityInWorld(const hkpEntity* entity) { return entity && entity->getWorld(); }

// The agent of a body's owner; -1 without one.
int OwnerAgent(const hkpRigidBody* body)
{
    const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
    return info && info->m_owner ? GetPhysicsWorldHost().GetAgentId(info->m_owner) : -1;
}

Vec3 Unit(const Vec3& v)
{
    const float length = v.Length();
    return length > 1e-7f ? v / length : v;
}
} // namespace

// ---- activation listener

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::Attach() { SetOnBodies(true); }

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::Detach() { SetOnBodies(false); }

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::SetOnBodies(bool on)
{
    for (hkpEntity* entity : {m_constraint->getEntityA(), m_constraint->getEntityB()})
    {
        if (!entity)
            continue;
        if (on)
        {
            entity->addEntityActivationListener(this);
            entity->addEntityListener(this);
        }
        else
        {
            entity->removeEntityActivationListener(this);
            entity->removeEntityListener(this);
        }
    }
}

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::entityActivatedCallback(hkpEntity*)
{
    m_listener->ActivateConstraint(m_constraint);
}

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::entityAddedCallback(hkpEntity*)
{
    m_listener->ActivateConstraint(m_constraint);
}

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::entityDeactivatedCallback(hkpEntity* entity)
{
    if (!IsEntityActive(m_constraint->getOtherEntity(entity)))
        m_listener->DeactivateConstraint(m_constraint);
}

void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::entityRemovedCallback(hkpEntity* entity)
{
    if (!IsEntityInWorld(m_constraint->getOtherEntity(entity)))
        m_listener->DeactivateConstraint(m_constraint);
}

// Untracking takes this listener off both bodies and deletes it: nothing of
// it may be touched afterwards.
void CPhysicsConstraintListener::CPhysicsConstraintActivationListener::entityDeletedCallback(hkpEntity*)
{
    if (m_listener->m_registered.Contains(m_constraint))
        m_listener->RemoveFromListener(m_constraint);
}

// ---- listener

CPhysicsConstraintListener::~CPhysicsConstraintListener()
{
    while (!m_registered.Empty())
        RemoveFromListener(m_registered.Back());
}

bool CPhysicsConstraintListener::IsInWorld(const hkpConstraintInstance* c) { return c->getOwner() != nullptr; }

CPhysicsConstraintListener::STrackedConstraint* CPhysicsConstraintListener::GetTracked(const hkpConstraintInstance* c)
{
    return reinterpret_cast<STrackedConstraint*>(c->getUserData());
}

// The master is body A, unless A is fixed (a door frame) and there is a B.
hkpRigidBody* CPhysicsConstraintListener::GetMasterBody(const hkpConstraintInstance* c)
{
    hkpRigidBody* a = c->getRigidBodyA();
    hkpRigidBody* b = c->getRigidBodyB();
    return b && a->getMotionType() == hkpMotion::MOTION_FIXED ? b : a;
}

hkpRigidBody* CPhysicsConstraintListener::GetOtherBody(const hkpConstraintInstance* c)
{
    return static_cast<hkpRigidBody*>(c->getOtherEntity(GetMasterBody(c)));
}

void CPhysicsConstraintListener::AddToListener(hkpConstraintInstance* c, float minInterval, float speedThreshold,
                                               bool reportReversal, bool angular)
{
    if (m_registered.Contains(c))
        return;
    c->addReference();
    STrackedConstraint* tracked = new STrackedConstraint;
    tracked->m_minInterval = minInterval;
    tracked->m_speedThreshold = speedThreshold;
    tracked->m_lastEventTime = RealTimeNow() - minInterval - 1.0f;
    tracked->m_flags = (reportReversal ? STrackedConstraint::FLAG_REPORT_REVERSAL : 0) |
                       (angular ? STrackedConstraint::FLAG_ANGULAR : 0) |
                       (IsInWorld(c) ? STrackedConstraint::FLAG_IN_WORLD : 0);
    c->setUserData(reinterpret_cast<hkUlong>(tracked));
    tracked->m_activationListener = new CPhysicsConstraintActivationListener(this, c);
    tracked->m_activationListener->Attach();
    if (IsInWorld(c))
        tracked->m_attachPosition = HavokVectorToVec3(GetMasterBody(c)->getPosition());
    m_registered.PushBack(c);
    if (IsInWorld(c) && (IsEntityActive(c->getEntityA()) || IsEntityActive(c->getEntityB())))
        ActivateConstraint(c);
}

void CPhysicsConstraintListener::RemoveFromListener(hkpConstraintInstance* c)
{
    const int32_t index = m_registered.FindIndex(c);
    if (index < 0)
        return;
    m_registered.RemoveAt(static_cast<uint32_t>(index));
    DeactivateConstraint(c);
    STrackedConstraint* tracked = GetTracked(c);
    tracked->m_activationListener->Detach();
    delete tracked->m_activationListener;
    delete tracked;
    c->setUserData(0);
    c->removeReference();
}

bool CPhysicsConstraintListener::ActivateConstraint(hkpConstraintInstance* c)
{
    STrackedConstraint* tracked = GetTracked(c);
    if (tracked->m_activeIndex != -1)
        return false;
    CMutex::CScopedLock lock(&m_mutex);
    tracked->m_activeIndex = static_cast<int32_t>(m_active.Count());
    m_active.PushBack(c);
    return true;
}

bool CPhysicsConstraintListener::DeactivateConstraint(hkpConstraintInstance* c)
{
    STrackedConstraint* tracked = GetTracked(c);
    if (tracked->m_activeIndex == -1)
        return false;
    {
        CMutex::CScopedLock lock(&m_mutex);
        const uint32_t index = static_cast<uint32_t>(tracked->m_activeIndex);
        m_active.RemoveAtSwap(index);
        if (index < m_active.Count())
            GetTracked(m_active[index])->m_activeIndex = static_cast<int32_t>(index);
        tracked->m_activeIndex = -1;
    }
    if (IsInWorld(c))
        QueueStopEvent(c);
    return true;
}

void CPhysicsConstraintListener::QueueStopEvent(const hkpConstraintInstance* c)
{
    const SStopEvent event{OwnerAgent(GetOtherBody(c)), EVENT_PHYSICS_CONSTRAINT_STOPPED};
    CMutex::CScopedLock lock(&m_mutex);
    m_stopEvents.PushBack(event);
}

void CPhysicsConstraintListener::constraintAddedCallback(hkpConstraintInstance* c)
{
    if (!m_registered.Contains(c))
        return;
    STrackedConstraint* tracked = GetTracked(c);
    tracked->m_flags |= STrackedConstraint::FLAG_IN_WORLD;
    tracked->m_attachPosition = HavokVectorToVec3(GetMasterBody(c)->getPosition());
}

void CPhysicsConstraintListener::constraintRemovedCallback(hkpConstraintInstance* c)
{
    if (m_registered.Contains(c))
        GetTracked(c)->m_flags &= ~STrackedConstraint::FLAG_IN_WORLD;
}

void CPhysicsConstraintListener::constraintBreakingCallback(const hkpConstraintBrokenEvent& event)
{
    hkpConstraintInstance* c = event.m_constraintInstance;
    if (!m_registered.Contains(c))
        return;
    STrackedConstraint* tracked = GetTracked(c);
    tracked->m_flags |= STrackedConstraint::FLAG_BROKEN;
    if (tracked->m_flags & STrackedConstraint::FLAG_IN_WORLD)
        QueueStopEvent(c);
}

void CPhysicsConstraintListener::constraintRepairedCallback(const hkpConstraintRepairedEvent& event)
{
    if (m_registered.Contains(event.m_constraintInstance))
        GetTracked(event.m_constraintInstance)->m_flags &= ~STrackedConstraint::FLAG_BROKEN;
}

// Handlers may untrack constraints and so queue further stop events: those
// wait in the emptied queue for the next delivery.
void CPhysicsConstraintListener::FireDeactivationEvents()
{
    TDynArray<SStopEvent> events(static_cast<TDynArray<SStopEvent>&&>(m_stopEvents));
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    for (const SStopEvent& event : events)
        host.AgentScriptEvent(event.m_agentId, event.m_event, CAgentEventArgs());
}

// The walk goes over a copy of the active array: a handler may untrack any
// constraint (and let it go), so each one is checked against the live array
// before it is read.
void CPhysicsConstraintListener::Tick(float)
{
    FireDeactivationEvents();
    // Most frames track no moving constraint: no clock reading, no copy.
    if (m_active.Empty())
        return;
    const float now = RealTimeNow();
    const TDynArray<hkpConstraintInstance*> active(m_active);
    for (hkpConstraintInstance* c : active)
    {
        if (m_active.Contains(c))
            EvaluateActive(c, now);
    }
}

void CPhysicsConstraintListener::EvaluateActive(hkpConstraintInstance* c, float now)
{
    STrackedConstraint& tracked = *GetTracked(c);
    if (!c->isEnabled() || !(IsEntityActive(c->getEntityA()) || IsEntityActive(c->getEntityB())))
        return;
    if ((tracked.m_flags & (STrackedConstraint::FLAG_IN_WORLD | STrackedConstraint::FLAG_BROKEN)) !=
            STrackedConstraint::FLAG_IN_WORLD ||
        now - tracked.m_lastEventTime < tracked.m_minInterval)
        return;

    const hkpRigidBody* master = GetMasterBody(c);
    const hkpRigidBody* other = GetOtherBody(c);
    const bool angular = (tracked.m_flags & STrackedConstraint::FLAG_ANGULAR) != 0;
    const auto velocity = [angular](const hkpRigidBody* body)
    {
        if (!body)
            return Vec3(0.0f, 0.0f, 0.0f);
        return HavokVectorToVec3(angular ? body->getAngularVelocity() : body->getLinearVelocity());
    };
    const Vec3 rel = velocity(other) - velocity(master);
    const float speed = rel.Length();
    const Vec3 last = tracked.m_lastRelativeVelocity;
    const float lastSpeed = last.Length();
    const bool reversed =
        (tracked.m_flags & STrackedConstraint::FLAG_REPORT_REVERSAL) && Dot(Unit(rel), Unit(last)) < 0.0f;
    bool stop = reversed && lastSpeed > 0.5f;
    if (speed < tracked.m_speedThreshold && !stop)
        return;

    tracked.m_lastRelativeVelocity = rel;
    const int agent = OwnerAgent(other);
    if (agent == -1)
        return;
    const Vec3 masterPosition = HavokVectorToVec3(master->getPosition());
    if (stop && (masterPosition - tracked.m_attachPosition).Length() > 0.1f)
        stop = false;
    tracked.m_lastEventTime = now;
    CAgentEventArgs args;
    args.Add(speed).Add(stop).Add(lastSpeed).Add(masterPosition.x).Add(masterPosition.y).Add(masterPosition.z);
    GetPhysicsWorldHost().AgentScriptEvent(agent, EVENT_PHYSICS_CONSTRAINT, args);
}
