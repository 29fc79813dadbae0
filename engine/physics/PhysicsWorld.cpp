// The physics world's start and stop, its fixed-step timing, its stepping and
// its queue of additions and removals.
#include "engine/physics/PhysicsWorld.h"

#include "core/log/Assert.h"
#include "core/log/ThreadCheck.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsCollisionListener.h"
#include "engine/physics/PhysicsConstraintListener.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitOstream.h"
#include "platform/havok/KitSnapshot.h"
#include "platform/havok/KitJobs.h"

#include <algorithm>
#include <cmath>

namespace
{
// Edge length of the cube, which the kit centres on the origin, so each axis runs from -700 to
// 700.
constexpr float BroadPhaseWorldSize = 1400.0f;

// The thread that runs the physics frame (the main thread): the first to run
// one after the last Shutdown. Checked trees only.
CThreadCheck GPhysicsFrameThread;

// Clearing an hkArray keeps its block, so a queue emptied here fills again without allocating
// until it outgrows its earlier size.
void ReleaseAll(hkArray<hkpEntity*>& bodies)
{
    for (hkpEntity* body : bodies)
        body->removeReference();
    bodies.clear();
}

void ReleaseAll(hkArray<hkpConstraintInstance*>& constraints)
{
    for (hkpConstraintInstance* constraint : constraints)
        constraint->removeReference();
    constraints.clear();
}

// Takes value out of the array (the last element into its place) and
// releases the array's reference; false when it was not there.
template <class T>
bool ReleaseFrom(hkArray<T*>& array, T* value)
{
    const int at = array.indexOf(value);
    if (at < 0)
        return false;
    // The slot goes before the reference, because removeReference may destroy the object and the
    // array must not be left pointing at it. Taking b out of [a, b, c, d] leaves [a, d, c], so a
    // queue does not keep its order. Callers may not touch value afterwards unless they hold a
    // reference of their own.
    array.removeAt(at);
    value->removeReference();
    return true;
}
} // namespace

// --- Start and stop ---

bool CPhysicsWorld::Init()
{
    const bool multithreaded = GPhysicsEngine.m_multithreaded;
    hkpWorldCinfo* info = new hkpWorldCinfo();
    // Up is +z, so a positive m_gravity pulls bodies down.
    info->m_gravity.set(0.0f, 0.0f, -m_gravity);
    info->setBroadPhaseWorldSize(BroadPhaseWorldSize);
    info->setupSolverInfo(hkpWorldCinfo::SOLVER_TYPE_4ITERS_MEDIUM);
    info->m_broadPhaseBorderBehaviour = hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY;
    info->m_expectedMaxLinearVelocity = 200.0f;
    // The lower bound of 1 avoids a division by zero. The variable is read here once, while
    // UpdatePhysicsDelta reads it for every frame: a later change alters the step length but not
    // this hint to the kit.
    info->m_expectedMinPsiDeltaTime = 1.0f / float(std::max(1, VPhysicsFPS.GetInt()));
    if (multithreaded)
    {
        info->m_simulationType = hkpWorldCinfo::SIMULATION_TYPE_MULTITHREADED;
        info->m_mtPostponeAndSortBroadPhaseBorderCallbacks = true;
    }
    else
        info->m_simulationType = hkpWorldCinfo::SIMULATION_TYPE_CONTINUOUS;
    m_world = new hkpWorld(*info, HAVOK_SDK_VERSION_NUMBER);
    // The settings block is reference counted and needed just while the world is constructed.
    info->removeReference();

    m_broadPhase = new CPhysicsBroadPhase(m_world);
    m_world->setBroadPhaseBorder(m_broadPhase);

    m_collisionFilter = new CPhysicsCollisionFilter(); // builds its table and observes its variable
    hkpAgentRegisterUtil::registerAllAgents(m_world->getCollisionDispatcher());
    m_world->setCollisionFilter(m_collisionFilter, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                                HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    // The queue has to know the kit's physics jobs before StepMt or StepBegin passes it to a step.
    if (multithreaded && GPhysicsEngine.m_jobQueue)
        m_world->registerWithJobQueue(GPhysicsEngine.m_jobQueue);

    CreateListeners();
    m_world->addIslandActivationListener(this);

    // HalfStep may have left HavokTransformASync selected, and Shutdown does not put it back.
    GPhysicsTransform = &HavokTransformAtSim;
    m_totalSteps = 0;
    return true;
}

void CPhysicsWorld::MakeSnapshot(String fileName)
{
    hkOstream stream(fileName.c_str());
    hkpHavokSnapshot::save(m_world, stream.getStreamWriter(), hkpHavokSnapshot::SNAPSHOT_TEXT, nullptr, false);
}

bool CPhysicsWorld::Shutdown()
{
    GPhysicsFrameThread.Release();
    // The water volumes take their phantoms out of the kit world while it lives.
    m_water.Reset();
    if (m_broadPhase)
    {
        // Gives up this class's reference; the kit world holds its own on the border until it is
        // destroyed below.
        m_broadPhase->removeReference();
        m_broadPhase = nullptr;
    }
    if (m_world)
    {
        // Listeners and filter are detached while the kit world still exists, and the world goes
        // last. The null tests let Shutdown run without an Init before it, or twice in a row; the
        // queues are emptied either way.
        DestroyListeners();
        m_world->removeIslandActivationListener(this);
        m_world->setCollisionFilter(nullptr, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                                    HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    }
    if (m_collisionFilter)
    {
        m_collisionFilter->removeReference();
        m_collisionFilter = nullptr;
    }
    if (m_world)
    {
        m_world->removeReference();
        m_world = nullptr;
    }
    // Destroying the kit world gives back the references it took itself. Those taken by the Add
    // calls and SetConstraintEnabled belong to the queues and have to be released here.
    ReleaseAll(m_pendingEntities);
    ReleaseAll(m_pendingConstraints);
    for (TMap<hkpConstraintInstance*, bool>::iterator it(m_pendingEnableChanges); !it.IsEnd(); ++it)
        it->first->removeReference();
    m_pendingEnableChanges.Clear();
    return true;
}

void CPhysicsWorld::Reset()
{
    // There is no filter before Init or after Shutdown. Queued additions and enable changes are
    // not dropped by a reset; the next PostTransformTick still applies them.
    if (m_collisionFilter)
    {
        m_collisionFilter->Init();
        m_collisionFilter->m_nextSystemGroup = 0;
    }
    m_water.Reset();
}

void CPhysicsWorld::SetGravity(float gravity)
{
    // Stored even without a kit world, so that a value set before Init is the one the world is
    // built with.
    m_gravity = gravity;
    if (m_world)
        m_world->setGravity(hkVector4f(0.0f, 0.0f, -gravity));
}

// --- Listeners ---

void CPhysicsWorld::CreateListeners()
{
    m_collisionListener = new CPhysicsCollisionListener();
    m_constraintListener = new CPhysicsConstraintListener();
    // Added to each body it tracks, not to the world.
    m_contactListener = new CPhysicsContactListener();
    m_world->addContactListener(m_collisionListener);
    m_world->addConstraintListener(m_constraintListener);
}

void CPhysicsWorld::FireListenerEvents()
{
    // The kit's callbacks only record during a step, so the events are handed out here, once this
    // frame's steps are over.
    m_collisionListener->FireEvents();
    m_constraintListener->Tick(m_simulatedTime);
    m_contactListener->FireEvents();
}

void CPhysicsWorld::DestroyListeners()
{
    // The kit world keeps plain pointers to its listeners, so these two are detached before they
    // are deleted.
    m_world->removeContactListener(m_collisionListener);
    delete m_collisionListener;
    m_collisionListener = nullptr;
    m_world->removeConstraintListener(m_constraintListener);
    delete m_constraintListener;
    m_constraintListener = nullptr;
    delete m_contactListener;
    m_contactListener = nullptr;
}

// --- Timing ---

void CPhysicsWorld::UpdatePhysicsDelta(float frameTime)
{
    IRONVALE_ASSERT(GPhysicsFrameThread.IsOwner());
    m_frameTime = frameTime;
    m_slowdownRatio = 1.0f;
    m_timeAccumulator += frameTime;

    const uint32_t maxSteps = uint32_t(std::max(1, VPhysicsMaxSteps.GetInt()));
    const float fps = float(std::max(1, VPhysicsFPS.GetInt()));
    const bool halfStepping = !GPhysicsEngine.m_multithreaded && VPhysicsHalfStep.GetInt() == 1;
    const float multiplier = GetPhysicsWorldHost().GetTimeMultiplier();
    // A half-stepped step is twice as long because one frame runs half of it: at 60 per second it
    // lasts 1/30 s, in halves of 1/60 s. The multiplier scales the step and not frameTime, so 0.5
    // makes the same frame time ask for twice as many steps. At 0 the length is 0, no step runs
    // and the clamp at the end empties the accumulator.
    m_stepLength = (halfStepping ? 1.0f / (fps * 0.5f) : 1.0f / fps) * multiplier;

    // The nearest whole number of steps; a negative one (the step just got
    // shorter while the accumulator was below zero) runs none.
    const float wanted = m_stepLength > 0.0f ? std::floor(m_timeAccumulator / m_stepLength + 0.5f) : 0.0f;
    // Rounding to nearest lets a step run slightly early and leaves a debt. With 1/60 s steps and
    // 0.010 s frames, the first frame wants 0.6 steps and runs one, leaving -0.0067; the second
    // has 0.0033 and runs none; the third has 0.0133 and runs one.
    m_steps = wanted > 0.0f ? uint32_t(wanted) : 0;
    m_steps = std::min(m_steps, maxSteps);

    // Must match what HalfStep will run. One step of the count is a half, whichever half is due,
    // and the others are whole: 3 steps simulate 2.5 step lengths. With no steps, a step left open
    // by an integration is still finished, which counts as half a length.
    if (!halfStepping)
        m_simulatedTime = float(m_steps) * m_stepLength;
    else if (m_steps > 0)
        m_simulatedTime = 0.5f * m_stepLength + float(m_steps - 1) * m_stepLength;
    else
        m_simulatedTime = m_halfStepPhase ? 0.0f : 0.5f * m_stepLength;
    m_invSimulatedTime = m_simulatedTime > 0.0f ? 1.0f / m_simulatedTime : 0.0f;

    // Up to maxSteps steps of a frame that wanted more wait for the next
    // frames; the rest is dropped. Characters scale their velocity by the
    // slowdown ratio to make up for the dropped time only: the time still
    // waiting is simulated when its steps run, and counting it here as well
    // would speed them up for as long as frames stay long.
    m_timeAccumulator -= m_simulatedTime;
    const float carried = m_stepLength * float(maxSteps);
    // Example with 1/60 s steps, at most 2 per frame and an empty accumulator: a 0.1 s frame wants
    // 6 steps and runs 2, simulating 0.033 s. Of the 0.067 s left, 0.033 s is carried and 0.033 s
    // dropped, so the ratio is (0.033 + 0.067 - 0.033) / 0.033 = 2.
    if (m_timeAccumulator > carried && m_simulatedTime > 0.0f)
        m_slowdownRatio = (m_simulatedTime + m_timeAccumulator - carried) / m_simulatedTime;
    m_timeAccumulator = std::clamp(m_timeAccumulator, -m_stepLength, carried);
}

// --- Stepping ---

void CPhysicsWorld::Tick()
{
    IRONVALE_ASSERT(GPhysicsFrameThread.IsOwner());
    // The same choice as in UpdatePhysicsDelta, which sized m_stepLength and m_simulatedTime for
    // it. If the two disagreed, whole steps would run at the doubled length or half steps at the
    // plain one.
    if (GPhysicsEngine.m_multithreaded)
        StepMt();
    else if (VPhysicsHalfStep.GetInt() == 1)
        HalfStep();
    else
        Step();
    m_steppedThisFrame = m_steps > 0;
    m_totalSteps += m_steps;
    // HalfStep may have finished an open step even with a count of 0; the water and the listeners
    // still wait for a frame that has steps.
    if (m_steps == 0)
        return;
    m_water.Update();
    FireListenerEvents();
}

void CPhysicsWorld::Step()
{
    for (uint32_t i = 0; i < m_steps; ++i)
        m_world->stepDeltaTime(m_stepLength);
    // Set even when no step ran, so that switching half stepping off at run time does not leave
    // HavokTransformASync selected.
    GPhysicsTransform = &HavokTransformAtSim;
}

void CPhysicsWorld::StepMt()
{
    for (uint32_t i = 0; i < m_steps; ++i)
        m_world->stepMultithreaded(GPhysicsEngine.m_jobQueue, GPhysicsEngine.m_threadPool, m_stepLength);
    GPhysicsTransform = &HavokTransformAtSim;
}

void CPhysicsWorld::IntegrateHalf()
{
    m_world->integrate(m_stepLength);
    // The kit's clock moves on in advanceTime, which belongs to the other half. Until then the
    // bodies are shown at the middle of the open step, half a length past the current time.
    GPhysicsEngine.m_interpolationTime = m_world->getCurrentTime() + 0.5f * m_stepLength;
}

void CPhysicsWorld::CollideHalf()
{
    // Completes the step that IntegrateHalf opened, so it may run only after an integration. Once
    // the clock has advanced, the interpolation time is the end of that step.
    m_world->collide();
    m_world->advanceTime();
    GPhysicsEngine.m_interpolationTime = m_world->getCurrentTime();
}

void CPhysicsWorld::HalfStep()
{
    if (m_steps >= 2)
    {
        // An open step has to be finished before whole steps can run, and a new one can be opened
        // only after them. With 3 steps this gives either collide, whole, whole or whole, whole,
        // integrate; the phase flips in both cases.
        if (!m_halfStepPhase)
            CollideHalf();
        for (uint32_t i = 1; i < m_steps; ++i)
            m_world->stepDeltaTime(m_stepLength);
        GPhysicsEngine.m_interpolationTime = m_world->getCurrentTime();
        if (m_halfStepPhase)
            IntegrateHalf();
        m_halfStepPhase = !m_halfStepPhase;
    }
    else if (m_steps == 1)
    {
        if (m_halfStepPhase)
            IntegrateHalf();
        else
            CollideHalf();
        m_halfStepPhase = !m_halfStepPhase;
    }
    else if (!m_halfStepPhase)
    {
        // Without steps, an open step is closed but no new one is opened, so further empty frames
        // do nothing.
        CollideHalf();
        m_halfStepPhase = true;
    }
    GPhysicsTransform = m_frameTime > m_stepLength ? &HavokTransformAtSim : &HavokTransformASync;
}

void CPhysicsWorld::SplitStep()
{
    for (uint32_t i = 0; i < m_steps; ++i)
    {
        StepBegin();
        StepEnd();
    }
    GPhysicsTransform = &HavokTransformAtSim;
}

void CPhysicsWorld::StepBegin()
{
    // Fills the job queue and sets the pool's threads to work without waiting for them, which
    // leaves the calling thread free until StepEnd.
    m_world->initMtStep(GPhysicsEngine.m_jobQueue, m_stepLength);
    if (GPhysicsEngine.m_threadPool)
        GPhysicsEngine.m_threadPool->processAllJobs(GPhysicsEngine.m_jobQueue);
}

void CPhysicsWorld::StepEnd()
{
    // The calling thread helps to empty the queue first. An empty queue does not mean that the
    // workers are done, hence the wait; finishMtStep may run only when no job of the step is left.
    if (GPhysicsEngine.m_jobQueue)
        GPhysicsEngine.m_jobQueue->processAllJobs();
    if (GPhysicsEngine.m_threadPool)
        GPhysicsEngine.m_threadPool->waitForCompletion();
    m_world->finishMtStep(nullptr, nullptr);
}

void CPhysicsWorld::PostTick()
{
    IRONVALE_ASSERT(GPhysicsFrameThread.IsOwner());
    // Covers islands that are awake now. One that fell asleep during the step is no longer in this
    // list and is reported by islandDeactivatedCallback instead.
    const hkArray<hkpSimulationIsland*>& islands = m_world->getActiveSimulationIslands();
    for (int i = 0; i < islands.getSize(); ++i)
        UpdateSimulationIslandEntities(islands[i]);
}

// --- Additions ---

void CPhysicsWorld::AddEntity(hkpEntity* body)
{
    body->addReference();
    m_pendingEntities.pushBack(body);
}

void CPhysicsWorld::AddEntityBatch(hkpEntity* const* bodies, int count)
{
    // Grows only when the batch does not fit: the block outlives the queue,
    // and doubling it for every batch would soon overflow its size.
    const int needed = m_pendingEntities.getSize() + count;
    // With room for 8 and 6 queued, a batch of 5 needs 11 and reserves 16; a batch of 2 fits and
    // reserves nothing.
    if (needed > m_pendingEntities.getCapacity())
        m_pendingEntities.reserve(std::max(2 * m_pendingEntities.getCapacity(), needed));
    for (int i = 0; i < count; ++i)
    {
        bodies[i]->addReference();
        m_pendingEntities.pushBack(bodies[i]);
    }
}

void CPhysicsWorld::AddConstraint(hkpConstraintInstance* constraint)
{
    constraint->addReference();
    m_pendingConstraints.pushBack(constraint);
}

void CPhysicsWorld::SetConstraintEnabled(hkpConstraintInstance* constraint, bool enabled)
{
    // The last request before PostTransformTick wins. An entry holds one reference however often
    // it is changed, so a repeated call must not add another.
    if (TMap<hkpConstraintInstance*, bool>::ElementType* found = m_pendingEnableChanges.Find(constraint))
    {
        found->second = enabled;
        return;
    }
    constraint->addReference();
    m_pendingEnableChanges.Insert(constraint, enabled);
}

void CPhysicsWorld::PostTransformTick()
{
    IRONVALE_ASSERT(GPhysicsFrameThread.IsOwner());
    // Bodies go in first because a constraint needs its bodies in the world, and enable changes
    // come last so that a constraint queued and disabled in the same frame is added and then
    // disabled. The queues' references are released after the kit world has taken its own.
    if (m_pendingEntities.getSize() == 1)
        m_world->addEntity(m_pendingEntities[0], HK_ENTITY_ACTIVATION_DO_ACTIVATE);
    else if (m_pendingEntities.getSize() > 1)
        m_world->addEntityBatch(m_pendingEntities.begin(), m_pendingEntities.getSize(),
                                HK_ENTITY_ACTIVATION_DO_ACTIVATE);
    ReleaseAll(m_pendingEntities);

    for (hkpConstraintInstance* constraint : m_pendingConstraints)
        m_world->addConstraint(constraint);
    ReleaseAll(m_pendingConstraints);

    for (TMap<hkpConstraintInstance*, bool>::iterator it(m_pendingEnableChanges); !it.IsEnd(); ++it)
    {
        if (it->second)
            it->first->enable();
        else
            it->first->disable();
        it->first->removeReference();
    }
    m_pendingEnableChanges.Clear();
}

// --- Removals ---

void CPhysicsWorld::RemovePendingEnableChange(hkpConstraintInstance* constraint)
{
    if (m_pendingEnableChanges.Find(constraint))
    {
        // The entry goes first, so the map does not hold a key whose object may just have been
        // destroyed.
        m_pendingEnableChanges.Erase(constraint);
        constraint->removeReference();
    }
}

void CPhysicsWorld::RemoveEntitiesConstraintsInternal(hkpEntity* const* bodies, int count)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < bodies[i]->getNumConstraints(); ++c)
        {
            hkpConstraintInstance* constraint = bodies[i]->getConstraint(c);
            ReleaseFrom(m_pendingConstraints, constraint);
            RemovePendingEnableChange(constraint);
        }
}

bool CPhysicsWorld::RemovePending(hkpEntity* body) { return ReleaseFrom(m_pendingEntities, body); }

void CPhysicsWorld::RemoveEntity(hkpEntity* body)
{
    RemoveEntitiesConstraintsInternal(&body, 1);
    // Dropping the queue's reference may destroy the body. When RemovePending succeeds, the &&
    // stops there and body is not touched again.
    if (!RemovePending(body) && body->getWorld())
        body->getWorld()->removeEntity(body);
}

void CPhysicsWorld::RemoveEntityBatch(hkpEntity* const* bodies, int count)
{
    RemoveEntitiesConstraintsInternal(bodies, count);
    hkArray<hkpEntity*> inWorld;
    for (int i = 0; i < count; ++i)
        if (!RemovePending(bodies[i]))
            inWorld.pushBack(bodies[i]);
    if (inWorld.getSize() == 1)
        m_world->removeEntity(inWorld[0]);
    else if (inWorld.getSize() > 1)
        m_world->removeEntityBatch(inWorld.begin(), inWorld.getSize());
}

void CPhysicsWorld::RemoveConstraint(hkpConstraintInstance* constraint)
{
    // An owner means that the constraint is in a kit world; otherwise it can only be queued. A
    // pending enable change holds its own reference, which keeps the constraint alive until the
    // last call gives it up.
    if (constraint->getOwner())
        constraint->getOwner()->removeConstraint(constraint);
    else
        ReleaseFrom(m_pendingConstraints, constraint);
    RemovePendingEnableChange(constraint);
}

bool CPhysicsWorld::RemoveConstraintChecked(hkpConstraintInstance* constraint)
{
    // A pending enable change alone does not count: the answer is false and the change stays
    // queued.
    if (!constraint->getOwner() && m_pendingConstraints.indexOf(constraint) < 0)
        return false;
    RemoveConstraint(constraint);
    return true;
}

bool CPhysicsWorld::IsAddedToWorld(hkpEntity* body) const
{
    // A queued body counts as added, so the answer is already true between AddEntity and
    // PostTransformTick.
    return body->getWorld() != nullptr || m_pendingEntities.indexOf(body) >= 0;
}

bool CPhysicsWorld::IsAddedToWorld(hkpConstraintInstance* constraint) const
{
    return constraint->getOwner() != nullptr || m_pendingConstraints.indexOf(constraint) >= 0;
}

void CPhysicsWorld::FixLeavingEntity(bool fix)
{
    // Takes effect for the next body that leaves; bodies already frozen stay so. Ignored bodies
    // are still logged and reported by the border's callback. Init makes a new border that freezes
    // again.
    if (m_broadPhase)
        m_broadPhase->m_type =
            fix ? hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY : hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING;
}
