// NPC ticks per second on the sample level (items per second): NPC physics
// characters, one capsule each, walking the open floor in circles, stepped
// frame by frame through the physics world (each one's pre-physics tick
// with its support check and ground trace, the step, its post-physics
// tick), timed in alternating blocks (PeerPair) against plain Bullet
// capsules of the same size and the same contact-breaking threshold (that
// of a character's shape, about its feet) on the same welded triangles,
// never rotating and never asleep, given the same horizontal velocities
// before every step and doing the same contact work: each capsule's closest
// points within the support distance and its ground ray every frame, both
// against the level alone (characters pass through each other), and in
// the step, for a capsule's pair that Bullet's pass finds no point of, the
// pair's closest points within the breaking threshold kept in a gap
// manifold, as the layer's character bodies keep them; steep points are
// made horizontal before the solve. Both must have the same threshold and
// walk the same paths: over the lead-in and the timed frames every
// character moves as its capsule does.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchPile.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/objects/NPCPhysicsCharacter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBridgeBullet.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
constexpr int kBenchLeadIn = 60;
// Frames of the lead-in before the paths are compared.
constexpr int kBenchSettle = 10;
constexpr int kBenchPairs = 100;
constexpr int kBenchRepeats = 5;
constexpr float kRadius = 0.4f, kHeight = 1.8f, kMass = 70.0f;
constexpr float kSpeed = 1.5f;
// Circles of half a metre's radius (the speed over the turn rate): the first
// ten stay on the open floor for the whole run.
constexpr float kTurnRate = 3.0f; // radians per second
constexpr int kMostCharacters = 36;
// The character body's support distance and the NPC's ground trace depth.
constexpr float kSupportDistance = 0.1f;
constexpr float kGroundTraceDepth = 0.55f;
// The cosine of the steepest slope a character stands on (its default
// maximum slope, a quarter turn less 30 degrees).
const float kMaxSlopeCosine = std::cos(float(M_PI) / 3.0f);

// The characters stand on a six by six grid 1.05 m apart in the open middle
// of the floor, clear of the conveyor, the ramp, the steps and the blocker.
Vec3 StartOf(int index) { return Vec3(-0.5f + 1.05f * float(index % 6), -2.5f + 1.05f * float(index / 6), 0.02f); }

// Each one circles, its heading turning with time from a phase of its own.
Vec3 WantedOf(int index, float time)
{
    const float heading = 0.7f * float(index) + kTurnRate * time;
    return Vec3(kSpeed * std::cos(heading), kSpeed * std::sin(heading), 0.0f);
}

// The NPCs of the physics world, walking.
class CBenchNPCs
{
public:
    CBenchNPCs(CBenchPhysicsHost& host, CPhysicsWorld& physics, int count)
        : m_host(host)
        , m_physics(physics)
    {
        TDynArray<CCharacterCollisionShapes> shapes;
        // One capsule from the feet to the head.
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, kRadius, kHeight, 0.0f, 0});
        for (int i = 0; i < count; ++i)
        {
            auto& npc = m_npcs.emplace_back(std::make_unique<CNPCPhysicsCharacter>(nullptr, kRadius, kHeight, kMass));
            npc->CreateCharacterController(shapes, 1000.0f, 0.0f);
            npc->SetWorldPosition(StartOf(i));
            npc->AttachToPhysicsWorld(&physics);
        }
    }
    ~CBenchNPCs()
    {
        for (const auto& npc : m_npcs)
            npc->DetachFromPhysicsWorld(&m_physics);
    }
    CBenchNPCs(const CBenchNPCs&) = delete;
    CBenchNPCs& operator=(const CBenchNPCs&) = delete;

    void Frame()
    {
        m_host.m_time += kBenchStep;
        m_host.m_delta = kBenchStep;
        m_physics.PostTransformTick();
        m_physics.PreTick(kBenchStep);
        for (size_t i = 0; i < m_npcs.size(); ++i)
            m_npcs[i]->PrePhysicsTick(WantedOf(int(i), m_host.m_time));
        m_physics.Tick();
        m_physics.PostTick();
        for (const auto& npc : m_npcs)
            npc->PostPhysicsTick();
    }
    Vec3 Feet(size_t i) const { return m_npcs[i]->GetWorldPosition(); }
    // The contact-breaking threshold of the first character's shape.
    btScalar BreakingThreshold() const
    {
        return hkKitBulletShape(m_npcs.front()->GetListShape())->getContactBreakingThreshold(gContactBreakingThreshold);
    }

private:
    CBenchPhysicsHost& m_host;
    CPhysicsWorld& m_physics;
    std::vector<std::unique_ptr<CNPCPhysicsCharacter>> m_npcs;
};

// The closest points of a pair within the callback's threshold, counted.
struct SBenchClosestPoints : btCollisionWorld::ContactResultCallback
{
    int m_points = 0;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        ++m_points;
        return 0.0f;
    }
};

// The objects whose boxes meet a box.
struct SBenchBoxOverlaps : btBroadphaseAabbCallback
{
    std::vector<btCollisionObject*> m_objects;
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// A capsule whose contact-breaking threshold is a character's. Bullet works
// the threshold out from a shape's bounds about the body's origin, and a
// character's origin is at its feet, its capsule placed above them in its
// list: its passes keep and look for points that much farther out than
// those of a capsule about its own centre.
struct SFeetCapsule : btCapsuleShapeZ
{
    SFeetCapsule(btScalar radius, btScalar height, btScalar centreAboveFeet)
        : btCapsuleShapeZ(radius, height)
        , m_centreAboveFeet(centreAboveFeet)
    {
    }
    btScalar getAngularMotionDisc() const override
    {
        return btCapsuleShapeZ::getAngularMotionDisc() + m_centreAboveFeet;
    }
    btScalar m_centreAboveFeet;
};

// Plain Bullet capsules walking the level with a character body's contact
// work.
class CBenchPlainCapsules
{
public:
    CBenchPlainCapsules(const CBenchSampleLevel& level, int count)
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_sections(level, m_world)
        // The capsule spans the feet to the head: its centre half the height up.
        , m_shape(kRadius, kHeight - 2.0f * kRadius, 0.5f * kHeight)
    {
        // A supported character gets no gravity: its owner sets its velocity.
        m_world.setGravity(btVector3(0, 0, 0));
        m_world.getSolverInfo().m_numIterations = 4;
        s_self = this;
        m_dispatcher.setNearCallback(GapNearCallback);
        for (int i = 0; i < count; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(10.0f * kMass, nullptr, &m_shape, btVector3(1, 1, 1));
            info.m_friction = 0.0f;
            info.m_restitution = 0.0f;
            auto& body = m_bodies.emplace_back(std::make_unique<btRigidBody>(info));
            const Vec3 start = StartOf(i);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z + 0.5f * kHeight)));
            body->setAngularFactor(0.0f);
            body->forceActivationState(DISABLE_DEACTIVATION);
            // Capsules pass each other, as the engine's characters walk through
            // each other here.
            m_world.addRigidBody(body.get(), kCapsuleGroup, btBroadphaseProxy::AllFilter & ~kCapsuleGroup);
        }
    }
    ~CBenchPlainCapsules()
    {
        for (auto& [pair, gap] : m_gaps)
            m_dispatcher.releaseManifold(gap.m_manifold);
        for (const auto& body : m_bodies)
            m_world.removeRigidBody(body.get());
        if (s_self == this)
            s_self = nullptr;
    }
    CBenchPlainCapsules(const CBenchPlainCapsules&) = delete;
    CBenchPlainCapsules& operator=(const CBenchPlainCapsules&) = delete;

    void Frame()
    {
        m_time += kBenchStep;
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            btRigidBody& body = *m_bodies[i];
            m_supportPoints += SupportPoints(body);
            m_groundHits += GroundRay(body) ? 1 : 0;
            const Vec3 wanted = WantedOf(int(i), m_time);
            body.setLinearVelocity(btVector3(wanted.x, wanted.y, 0.0f));
        }
        for (auto& [pair, gap] : m_gaps)
            gap.m_seen = false;
        s_self = this;
        const ContactAddedCallback previous = gContactAddedCallback;
        gContactAddedCallback = BenchPlainWeldContact;
        m_world.stepSimulation(kBenchStep, 1, kBenchStep);
        gContactAddedCallback = previous;
        // Pairs the broadphase dropped keep no gap points.
        for (auto& [pair, gap] : m_gaps)
            if (!gap.m_seen)
                m_dispatcher.clearManifold(gap.m_manifold);
    }
    Vec3 Feet(size_t i) const
    {
        const btVector3& centre = m_bodies[i]->getWorldTransform().getOrigin();
        return Vec3(centre.x(), centre.y(), centre.z() - 0.5f * kHeight);
    }
    int64_t SupportPointsSeen() const { return m_supportPoints + m_groundHits; }
    btScalar BreakingThreshold() const { return m_shape.getContactBreakingThreshold(gContactBreakingThreshold); }

private:
    struct SGap
    {
        btPersistentManifold* m_manifold = nullptr;
        bool m_seen = false;
    };

    // A closest-point pass's points kept in the gap manifold: the pass's own
    // algorithms put theirs in manifolds of their own that die with them.
    struct SGapResult : btManifoldResult
    {
        SGapResult(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                   btPersistentManifold* gap)
            : btManifoldResult(wrap0, wrap1)
            , m_gap(gap)
        {
            m_closestPointDistanceThreshold = gap->getContactBreakingThreshold();
        }
        void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
        {
            btPersistentManifold* own = m_manifoldPtr;
            m_manifoldPtr = m_gap;
            btManifoldResult::addContactPoint(normal, point, depth);
            m_manifoldPtr = own;
        }
        btPersistentManifold* m_gap;
    };

    bool IsCapsule(const btCollisionObject* object) const { return object->getCollisionShape() == &m_shape; }

    // The closest points within the support distance of every other body
    // whose box meets the capsule's grown by it.
    int SupportPoints(btRigidBody& body)
    {
        btVector3 low, high;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), low, high);
        const btVector3 grow(kSupportDistance, kSupportDistance, kSupportDistance);
        SBenchBoxOverlaps overlaps;
        m_broadphase.aabbTest(low - grow, high + grow, overlaps);
        SBenchClosestPoints points;
        points.m_closestDistanceThreshold = kSupportDistance;
        // Other capsules are passed through, as a character's support check
        // passes through other characters.
        for (btCollisionObject* other : overlaps.m_objects)
            if (!IsCapsule(other))
                m_world.contactPairTest(&body, other, points);
        return points.m_points;
    }

    bool GroundRay(const btRigidBody& body)
    {
        const btVector3 feet = body.getWorldTransform().getOrigin() - btVector3(0, 0, 0.5f * kHeight);
        const btVector3 below = feet - btVector3(0, 0, kGroundTraceDepth);
        // The level only, as an NPC's ground trace sees no characters.
        btCollisionWorld::ClosestRayResultCallback closest(feet, below);
        closest.m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kCapsuleGroup;
        m_world.rayTest(feet, below, closest);
        return closest.hasHit();
    }

    // Bullet's pass, then for a capsule's pair without points its closest
    // points in the pair's gap manifold.
    static void GapNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
    {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        CBenchPlainCapsules* self = s_self;
        auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!self || !pair.m_algorithm || (!self->IsCapsule(object0) && !self->IsCapsule(object1)))
            return;
        SGap& gap = self->m_gaps[std::make_pair(object0, object1)];
        if (!gap.m_manifold)
            gap.m_manifold = dispatcher.getNewManifold(object0, object1);
        gap.m_seen = true;
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        int points = 0;
        for (int i = 0; i < manifolds.size(); ++i)
            points += manifolds[i]->getNumContacts();
        if (points > 0)
        {
            dispatcher.clearManifold(gap.m_manifold);
            return;
        }
        gap.m_manifold->refreshContactPoints(object0->getWorldTransform(), object1->getWorldTransform());
        const btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0,
                                             object0->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1,
                                             object1->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* pass = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!pass)
            return;
        SGapResult result(&wrap0, &wrap1, gap.m_manifold);
        pass->processCollision(&wrap0, &wrap1, info, &result);
        pass->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pass);
    }

    // Steep points of a capsule made horizontal, as before the layer's solve.
    struct SFlatteningSolver : btSequentialImpulseConstraintSolver
    {
        const btCollisionShape* m_capsule = nullptr;
        btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                            int numManifolds, btTypedConstraint** constraints, int numConstraints,
                            const btContactSolverInfo& info, btIDebugDraw* debug, btDispatcher* dispatcher) override
        {
            for (int m = 0; m < numManifolds; ++m)
            {
                btPersistentManifold& manifold = *manifolds[m];
                const bool capsule0 = manifold.getBody0()->getCollisionShape() == m_capsule;
                if (!capsule0 && manifold.getBody1()->getCollisionShape() != m_capsule)
                    continue;
                for (int i = 0; i < manifold.getNumContacts(); ++i)
                {
                    btVector3& normal = manifold.getContactPoint(i).m_normalWorldOnB;
                    const btScalar up = capsule0 ? normal.z() : -normal.z();
                    if (up >= kMaxSlopeCosine || std::fabs(up) > 0.999f)
                        continue;
                    normal.setZ(0.0f);
                    normal.normalize();
                }
            }
            return btSequentialImpulseConstraintSolver::solveGroup(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug, dispatcher);
        }
    };

    static constexpr int kCapsuleGroup = btBroadphaseProxy::CharacterFilter;
    static inline CBenchPlainCapsules* s_self = nullptr;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    SFlatteningSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    CBenchBulletSampleLevel m_sections;
    SFeetCapsule m_shape;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::map<std::pair<btCollisionObject*, btCollisionObject*>, SGap> m_gaps;
    float m_time = 0.0f;
    int64_t m_supportPoints = 0;
    int64_t m_groundHits = 0;

public:
    void Start() { m_solver.m_capsule = &m_shape; }
};

// Where each character stands, and each capsule.
template <class Walkers>
std::vector<Vec3> FeetOf(const Walkers& walkers, int count)
{
    std::vector<Vec3> feet;
    for (int i = 0; i < count; ++i)
        feet.push_back(walkers.Feet(size_t(i)));
    return feet;
}

// Whether every character moved as its capsule did since the given places,
// within 2 cm (the engine's first frames, before the characters enter the
// world and find support, do not count); the first that did not in where.
bool SamePaths(const CBenchNPCs& npcs, const std::vector<Vec3>& npcsFrom, const CBenchPlainCapsules& capsules,
               const std::vector<Vec3>& capsulesFrom, int count, std::string& where)
{
    for (int i = 0; i < count; ++i)
    {
        const Vec3 a = npcs.Feet(size_t(i)) - npcsFrom[size_t(i)];
        const Vec3 b = capsules.Feet(size_t(i)) - capsulesFrom[size_t(i)];
        if (!(std::fabs(a.x - b.x) <= 0.02f && std::fabs(a.y - b.y) <= 0.02f && std::fabs(a.z - b.z) <= 0.02f))
        {
            where = "character " + std::to_string(i) + " moved (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                    ", " + std::to_string(a.z) + ") and its capsule (" + std::to_string(b.x) + ", " +
                    std::to_string(b.y) + ", " + std::to_string(b.z) + ")";
            return false;
        }
    }
    return true;
}

void BenchNPCCharactersVsPlainCapsules(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    if (!level.IsReady())
    {
        state.SkipWithError("the sample level cannot be written");
        return;
    }
    const int count = std::min(int(state.range(0)), kMostCharacters);
    CBenchPhysicsHost host;
    CPhysicsWorld* physics = BeginBenchPhysicsWorld(host);
    {
        const CBenchEngineSampleLevel sections(level, *physics);
        CBenchNPCs npcs(host, *physics, count);
        CBenchPlainCapsules capsules(level, count);
        capsules.Start();
        if (!sections.IsReady())
            state.SkipWithError("a section has no physics shape");
        else
        {
            std::vector<Vec3> npcsFrom, capsulesFrom;
            for (int i = 0; i < kBenchLeadIn; ++i)
            {
                if (i == kBenchSettle)
                {
                    npcsFrom = FeetOf(npcs, count);
                    capsulesFrom = FeetOf(capsules, count);
                }
                npcs.Frame();
                capsules.Frame();
            }
            std::string where = "the characters' contact-breaking threshold is " +
                                std::to_string(npcs.BreakingThreshold()) + ", the capsules' " +
                                std::to_string(capsules.BreakingThreshold());
            const bool sameThreshold = npcs.BreakingThreshold() == capsules.BreakingThreshold();
            if (sameThreshold)
                where.clear();
            if (PeerPair::SameResult(
                    state, sameThreshold && SamePaths(npcs, npcsFrom, capsules, capsulesFrom, count, where), where))
            {
                PeerPair::Run(
                    state, [&] { npcs.Frame(); }, [&] { capsules.Frame(); }, kBenchRepeats);
                // Timed, both sides must still have walked the same paths
                // (a capsule that climbs where a character stops does other
                // contact work from then on).
                const bool samePaths = SamePaths(npcs, npcsFrom, capsules, capsulesFrom, count, where);
                if (PeerPair::SameResult(state, samePaths, "after the timed frames, " + where))
                    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRepeats * count);
                benchmark::DoNotOptimize(capsules.SupportPointsSeen());
            }
        }
    }
    EndBenchPhysicsWorld(physics, {});
}
} // namespace

// Ten circle on the open floor; more reach the conveyor, the blocker and the
// steps, which a character climbs and a plain capsule does not.
BENCHMARK(BenchNPCCharactersVsPlainCapsules)->Arg(10)->Iterations(kBenchPairs)->Unit(benchmark::kMicrosecond);
