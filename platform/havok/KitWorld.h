#pragma once
// The kit's simulation world over a Bullet discrete dynamics world: bodies,
// constraints, the collision filter, listeners, the broadphase border and
// stepping, whole or in halves.
//
// Stepping: stepDeltaTime(dt) is integrate(dt), collide(), advanceTime().
// The integration half solves the contacts and joints and moves the bodies;
// the collision half finds the contacts at the new poses (and applies
// gravity and damping for the next step); advanceTime moves the world's
// time on and runs the step's reports (contact and constraint listeners,
// breaking, the border, activation changes). A sequence of whole steps gives
// the same poses, bit for bit, as Bullet's own stepSimulation with one fixed
// substep, where the layer adds no rule of its own (filters, velocity caps,
// gravity factors other than 1, keyframed bodies). stepMultithreaded and
// initMtStep/finishMtStep run the same step on the calling thread.
//
// Border: a body whose box leaves the broadphase box is reported once to the
// border's maxPositionExceededCallback, after the step.
//
// Determinism: the same bodies and constraints added in the same order and
// stepped with the same steps repeat bit for bit.
//
// Failure: adding what is in a world already, or removing what is not in
// this one, is refused with a warning and changes nothing.
// Threads: one thread steps and changes the world; lock/unlock guard
// changes made from another thread between steps.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitFilter.h"
#include "platform/havok/KitListeners.h"
#include "platform/havok/KitMath.h"

#include <atomic>
#include <mutex>

class hkJobQueue;
class hkJobThreadPool;
class hkpBroadPhaseBorder;
class hkpCdBodyPairCollector;
class hkpCdPointCollector;
class hkpCollisionInput;
class hkpPhantom;
class hkpRayHitCollector;
class hkpWorldRayCastOutput;
class hkKitBulletWorld;

#define HAVOK_SDK_VERSION_NUMBER 20130200

enum hkpStepResult
{
    HK_STEP_RESULT_SUCCESS = 0,
    HK_STEP_RESULT_MEMORY_FAILURE_BEFORE_INTEGRATION = 1,
    HK_STEP_RESULT_MEMORY_FAILURE_DURING_COLLIDE = 2,
    HK_STEP_RESULT_MEMORY_FAILURE_DURING_TOI_SOLVE = 3
};

class hkpWorldCinfo : public hkReferencedObject
{
public:
    enum SolverType
    {
        SOLVER_TYPE_INVALID = 0,
        SOLVER_TYPE_2ITERS_SOFT = 1,
        SOLVER_TYPE_2ITERS_MEDIUM = 2,
        SOLVER_TYPE_2ITERS_HARD = 3,
        SOLVER_TYPE_4ITERS_SOFT = 4,
        SOLVER_TYPE_4ITERS_MEDIUM = 5,
        SOLVER_TYPE_4ITERS_HARD = 6,
        SOLVER_TYPE_8ITERS_SOFT = 7,
        SOLVER_TYPE_8ITERS_MEDIUM = 8,
        SOLVER_TYPE_8ITERS_HARD = 9
    };
    enum SimulationType
    {
        SIMULATION_TYPE_INVALID = 0,
        SIMULATION_TYPE_DISCRETE = 1,
        SIMULATION_TYPE_CONTINUOUS = 2,
        SIMULATION_TYPE_MULTITHREADED = 3
    };
    enum BroadPhaseBorderBehaviour
    {
        BROADPHASE_BORDER_ASSERT = 0,
        BROADPHASE_BORDER_FIX_ENTITY = 1,
        BROADPHASE_BORDER_REMOVE_ENTITY = 2,
        BROADPHASE_BORDER_DO_NOTHING = 3
    };

    hkpWorldCinfo();

    // A cube of that edge around the origin.
    void setBroadPhaseWorldSize(hkReal size);
    // Iterations, tau and damping of the solver type. Bullet runs the
    // iterations; tau and damping are kept for whoever reads them.
    void setupSolverInfo(SolverType type);

    hkVector4f m_gravity{0.0f, -9.8f, 0.0f};
    hkAabb m_broadPhaseWorldAabb;
    BroadPhaseBorderBehaviour m_broadPhaseBorderBehaviour = BROADPHASE_BORDER_ASSERT;
    hkReal m_collisionTolerance = 0.1f;
    hkReal m_expectedMaxLinearVelocity = 200.0f;
    hkReal m_expectedMinPsiDeltaTime = 1.0f / 30.0f;
    SimulationType m_simulationType = SIMULATION_TYPE_CONTINUOUS;
    hkBool m_mtPostponeAndSortBroadPhaseBorderCallbacks = false;
    hkBool m_enableDeactivation = true;
    int m_solverIterations = 4;
    hkReal m_solverTau = 0.6f;
    hkReal m_solverDamp = 1.0f;
};

// Bodies that touch or are joined, directly or through others, and sleep
// and wake together.
class hkpSimulationIsland
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    const hkArray<hkpEntity*>& getEntities() const { return m_entities; }
    bool isActive() const { return m_active; }
    hkpWorld* getWorld() const { return m_world; }

private:
    friend class hkpWorld;
    hkArray<hkpEntity*> m_entities;
    hkpWorld* m_world = nullptr;
    bool m_active = true;
};

// The kit's narrowphase dispatcher: Bullet's, with every pair of shape
// kinds registered from the start.
class hkpCollisionDispatcher
{
public:
    // Reports the pairs of leaves of a and b that overlap, as
    // hkpWorld::getPenetrations does for one pair: a and b are root
    // collidables (a collidable of no world object placed by its transform
    // may stand for either); the input's filter decides per list child and
    // triangle. Nothing is reported unless one of the two is in a world.
    using GetPenetrationsFunc = void (*)(const hkpCdBody& a, const hkpCdBody& b, const hkpCollisionInput& input,
                                         hkpCdBodyPairCollector& collector);

    // The function for a pair of shape types; every pair has one.
    GetPenetrationsFunc getGetPenetrationsFunc(hkpShapeType typeA, hkpShapeType typeB) const;
};

struct hkpAgentRegisterUtil
{
    // Bullet's dispatcher serves every pair of shapes already.
    static void registerAllAgents(hkpCollisionDispatcher* dispatcher);
};

class hkpWorld : public hkReferencedObject
{
public:
    explicit hkpWorld(const hkpWorldCinfo& info, unsigned int sdkVersion = HAVOK_SDK_VERSION_NUMBER);
    // Removes every constraint and entity (releasing the world's
    // references) and every listener's attachment.
    ~hkpWorld() override;

    // Bodies. The world holds one reference to each body in it.
    hkpEntity* addEntity(hkpEntity* entity, hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE);
    void addEntityBatch(hkpEntity* const* entities, int numEntities,
                        hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE);
    // Also removes the entity's constraints from the world.
    hkBool removeEntity(hkpEntity* entity);
    void removeEntityBatch(hkpEntity* const* entities, int numEntities);

    // Constraints; the world holds one reference to each. A constraint is
    // added only while both its entities (A alone for a world joint) are in
    // this world.
    hkpConstraintInstance* addConstraint(hkpConstraintInstance* constraint);
    hkBool removeConstraint(hkpConstraintInstance* constraint);

    // Stepping.
    hkpStepResult stepDeltaTime(hkReal physicsDeltaTime);
    hkpStepResult stepMultithreaded(hkJobQueue* jobQueue, hkJobThreadPool* threadPool, hkReal physicsDeltaTime);
    hkpStepResult initMtStep(hkJobQueue* jobQueue, hkReal physicsDeltaTime);
    hkpStepResult finishMtStep(hkJobQueue* jobQueue = nullptr, hkJobThreadPool* threadPool = nullptr);
    hkpStepResult integrate(hkReal physicsDeltaTime);
    hkpStepResult collide();
    hkpStepResult advanceTime();
    // The time of the last completed step.
    hkTime getCurrentTime() const { return m_currentTime; }
    // The time the bodies' poses stand for: after an integration half, the
    // end of the step being made.
    hkTime getCurrentPsiTime() const { return m_psiTime; }
    void registerWithJobQueue(hkJobQueue* jobQueue);

    void setGravity(const hkVector4f& gravity);
    const hkVector4f& getGravity() const { return m_gravity; }

    // Filter. The world holds a reference to its filter.
    void setCollisionFilter(
        hkpCollisionFilter* filter, hkBool checkBroadPhase = true,
        hkpUpdateCollisionFilterOnWorldMode updateMode = HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
        hkpUpdateCollectionFilterMode collectionMode = HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    const hkpCollisionFilter* getCollisionFilter() const { return m_filter; }
    // Re-asks the filter about every pair of the entity (both modes drop the
    // entity's pairs and find them again).
    void updateCollisionFilterOnEntity(hkpEntity* entity, hkpUpdateCollisionFilterOnEntityMode updateMode,
                                       hkpUpdateCollectionFilterMode collectionMode);
    hkpCollisionDispatcher* getCollisionDispatcher() { return &m_dispatcher; }

    // Border; the world holds a reference to it (null removes it).
    void setBroadPhaseBorder(hkpBroadPhaseBorder* border);
    hkpBroadPhaseBorder* getBroadPhaseBorder() const { return m_border; }
    const hkAabb& getBroadPhaseAabb() const { return m_broadPhaseAabb; }

    // Listeners (not owned).
    void addContactListener(hkpContactListener* listener);
    void removeContactListener(hkpContactListener* listener);
    void addConstraintListener(hkpConstraintListener* listener);
    void removeConstraintListener(hkpConstraintListener* listener);
    void addIslandActivationListener(hkpIslandActivationListener* listener);
    void removeIslandActivationListener(hkpIslandActivationListener* listener);
    void addEntityListener(hkpEntityListener* listener);
    void removeEntityListener(hkpEntityListener* listener);

    // The islands of bodies awake after the last step, in the order of
    // their first body's addition.
    const hkArray<hkpSimulationIsland*>& getActiveSimulationIslands() const;
    const hkArray<hkpEntity*>& getEntities() const { return m_entities; }
    const hkArray<hkpConstraintInstance*>& getConstraints() const { return m_constraints; }
    // Layer-private: whether a character body may be in the world (counted
    // as they come and go; one whose character object went first still
    // counts until it leaves).
    bool mayHoldCharacterBodies() const { return m_characterBodies > 0; }
    // Layer-private: whether an entity here has contact listeners of its own
    // (a surface velocity util is one of its body's).
    bool mayHoldListeningEntities() const { return m_listeningEntities > 0; }

    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    void markForWrite() {}
    void unmarkForWrite() {}

    // Queries and phantoms (defined with the queries).
    void castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const;
    void castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const;
    void getClosestPoints(const hkpCollidable* collidable, const hkpCollisionInput& input,
                          hkpCdPointCollector& collector);
    void getPenetrations(const hkpCollidable* collidable, const hkpCollisionInput& input,
                         hkpCdBodyPairCollector& collector);
    hkpPhantom* addPhantom(hkpPhantom* phantom);
    void removePhantom(hkpPhantom* phantom);
    const hkpCollisionInput* getCollisionInput() const;

    hkReal getCollisionTolerance() const { return m_collisionTolerance; }
    // State the queries and phantoms keep per world; released with it. Made
    // once, on first use, by whichever thread comes first (hkKitQueryState::of).
    std::atomic<hkReferencedObject*> m_queryState{nullptr};

private:
    friend hkKitBulletWorld* hkKitBulletWorldOf(const hkpWorld* world);
    friend class hkpEntity;
    friend class hkpRigidBody;
    friend class hkpConstraintInstance;
    friend class hkpBreakableConstraintData;
    friend class hkKitBulletWorld;
    friend bool hkKitContactDestroyed(void* userPersistentData);

    bool isBeingDestroyed() const { return m_destroying; }
    void insertBullet(hkpRigidBody* body);
    void forgetLists(hkpRigidBody* body);
    // A body's motion type changed: Bullet takes it out and in again, which
    // finds its pairs anew.
    void reinsertBody(hkpRigidBody* body);
    void replaceShape(hkpRigidBody* body, const hkpShape* shape);
    void refilterBody(hkpRigidBody* body);
    // A body was moved by hand: the next integration half runs the collision
    // half first.
    void bodyMoved(hkpRigidBody*) { m_collided = false; }
    void addBulletConstraint(hkpConstraintInstance* constraint);
    void removeBulletConstraint(hkpConstraintInstance* constraint);
    bool dropStaleListPairs();
    void reportEntity(hkpEntity* entity, bool added);
    // Few enough to be held in place (see KitArray.h).
    using ContactListeners = hkKitFewFirst<hkpContactListener*, 8>;
    void gatherContactListeners(const hkpCollidable* a, const hkpCollidable* b, ContactListeners& out) const;
    void reportContactRemoved(hkpContactPointRemovedEvent& event);
    void reportContacts();
    void reportBreaks();
    void reportBorderAndActivations();
    // Tells the border of the bodies leaving it, gathering every body's
    // activity change on the way; whether any left.
    bool reportBorder(hkArray<hkpEntity*>& woke, hkArray<hkpEntity*>& slept);
    static void noteActivity(hkpRigidBody* body, hkArray<hkpEntity*>& woke, hkArray<hkpEntity*>& slept);
    void reportIslands(const hkArray<hkpEntity*>& changed, bool active);
    int islandNumber(int tag, int& count) const;
    int farIslandNumber(int tag, int& count) const;
    void endIslandNumbers() const;
    void groupIslands(const hkArray<hkpEntity*>& entities, hkArray<hkpSimulationIsland>& islands) const;
    void reportConstraintBroken(hkpConstraintInstance* constraint, hkReal impulse);
    void reportConstraintRepaired(hkpConstraintInstance* constraint);
    void markIslandsStale() { m_islandsStale = true; }

    hkKitBulletWorld* m_bullet;
    hkpCollisionDispatcher m_dispatcher;
    hkpCollisionFilter* m_filter = nullptr;
    hkpBroadPhaseBorder* m_border = nullptr;
    hkArray<hkpEntity*> m_entities;
    hkArray<hkpConstraintInstance*> m_constraints;
    hkArray<hkpContactListener*> m_contactListeners;
    hkArray<hkpConstraintListener*> m_constraintListeners;
    hkArray<hkpIslandActivationListener*> m_islandListeners;
    hkArray<hkpEntityListener*> m_entityListeners;
    mutable hkArray<hkpSimulationIsland*> m_activeIslands; // the first ones of the store
    mutable hkArray<hkpSimulationIsland> m_islandStore;
    mutable hkArray<int> m_islandOfTag;   // island numbers by Bullet tag while numbering, else -1
    mutable hkArray<int> m_islandTags;    // the tags given numbers while numbering
    mutable hkArray<int> m_islandFarTags; // tags past the table while numbering, with their numbers
    mutable hkArray<int> m_islandFarNumbers;
    mutable bool m_islandsStale = true;
    hkVector4f m_gravity;
    hkAabb m_broadPhaseAabb;
    hkReal m_collisionTolerance;
    hkReal m_lastDeltaTime = 0.0f;
    hkTime m_currentTime = 0.0f;
    hkTime m_psiTime = 0.0f;
    bool m_enableDeactivation;
    bool m_collided = false; // the collision half ran for the current poses
    int m_characterBodies = 0;
    // Entities here with contact listeners of their own: while none has any,
    // a contact's listeners are the world's, found without reading its bodies.
    int m_listeningEntities = 0;
    // Bodies here whose shapes hold lists: while none does, no pair can go
    // stale by a list's change.
    int m_listBodies = 0;
    hkUint32 m_listChangesSeen = 0; // of all lists, at the last look for stale pairs
    bool m_integrated = false;      // an integration half waits for advanceTime
    bool m_destroying = false;
    std::recursive_mutex m_lock;
};

// Watches bodies leaving the broadphase box. The default callback acts by
// the behaviour: ASSERT warns and fixes the body, FIX_ENTITY fixes it,
// REMOVE_ENTITY takes it out of the world, DO_NOTHING does nothing. Keyframed
// and fixed bodies are left alone.
class hkpBroadPhaseBorder : public hkReferencedObject
{
public:
    hkpBroadPhaseBorder(hkpWorld* world,
                        hkpWorldCinfo::BroadPhaseBorderBehaviour type = hkpWorldCinfo::BROADPHASE_BORDER_ASSERT,
                        hkBool postponeAndSortCallbacks = false);

    virtual void maxPositionExceededCallback(hkpEntity* body);

    hkpWorld* getWorld() const { return m_world; }

    hkpWorldCinfo::BroadPhaseBorderBehaviour m_type;
    // Callbacks always come after the step, in the order of the bodies'
    // addition.
    hkBool m_postponeAndSortCallbacks;

protected:
    hkpWorld* m_world;
};
