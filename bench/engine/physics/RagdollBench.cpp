// Body-steps per second of twenty sample ragdolls settling on a floor:
// through the layer (the ragdolls of the physics resource as free pieces in
// the engine's physics world, each frame's pre-physics drive, the step and
// the sampling of every piece back into its pose) against plain Bullet with
// the same bodies (shapes, masses, inertias, dampings, friction, poses) and
// the joints the layer's joint data makes, stepped alone, its groups with
// joints solved with the layer's ragdoll settings; timed in alternating
// blocks (PeerPair) after a check that both settle alike. Both start from
// the same poses, tilted so that every ragdoll topples; the first frames are
// the fall, the rest the settling. The plain peer skips the pairs the
// layer's group filter skips (the jointed neighbours of one ragdoll). The
// share of bodies still awake after the last frame shows how much of the
// settling each simulated.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitFilter.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"
#include "tools/kitwriter/KitWriter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
constexpr int kBenchFrames = 240;
constexpr int kRagdolls = 20;
// The sample ragdoll and the animation skeleton its pieces map to.
constexpr const char* kFixture = "humanoid";
constexpr const char* kAnimationSkeleton = "Humanoid";

// The physics resource of the sample ragdoll, loaded once.
CHavokRes* BenchRagdollResource()
{
    static CHavokRes* resource = []
    {
        hkResource* made = KitWriter::MakeFixture(kFixture);
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
        made->removeReference();
        static std::vector<uint8_t> kept = bytes;
        GFileSystem.SetVirtualFile("data\\physics\\benchragdoll.hkt", reinterpret_cast<const char*>(kept.data()),
                                   uint32_t(kept.size()));
        CPath path;
        path.Set("data\\physics\\benchragdoll");
        return GHavokRes.GetRes(path, 0);
    }();
    return resource;
}

// Ragdoll i stands on a 5 x 4 grid two metres apart, half a metre up,
// leaning by a turn of its own so that it falls.
hkQsTransformf BenchPlaceOf(int i)
{
    hkQsTransformf place;
    place.setIdentity();
    place.m_translation.set(2.0f * float(i % 5), 2.0f * float(i / 5), 0.5f);
    const float heading = 0.7f * float(i);
    place.m_rotation.setAxisAngle(hkVector4f(std::cos(heading), std::sin(heading), 0.0f), 0.3f);
    return place;
}

// Twenty free ragdolls of the resource at their places (not in a world).
std::vector<std::unique_ptr<CPhysicsRagdoll>> BenchMakeRagdolls(std::vector<std::unique_ptr<hkaPose>>& poses)
{
    CHavokRes* resource = BenchRagdollResource();
    const hkaSkeleton* anim = nullptr;
    const hkRootLevelContainer* container = resource->GetRootLevelContainer();
    for (const void* found = container->findObjectByType(hkaSkeleton::staticClass().getName()); found && !anim;
         found = container->findObjectByType(hkaSkeleton::staticClass().getName(), found))
    {
        if (static_cast<const hkaSkeleton*>(found)->m_name == hkStringPtr(kAnimationSkeleton))
            anim = static_cast<const hkaSkeleton*>(found);
    }
    std::vector<std::unique_ptr<CPhysicsRagdoll>> ragdolls;
    for (int i = 0; i < kRagdolls; ++i)
    {
        ragdolls.push_back(std::make_unique<CPhysicsRagdoll>(resource, anim, nullptr));
        poses.push_back(std::make_unique<hkaPose>(anim));
        CPhysicsSubRagdoll* piece = ragdolls.back()->GetSubRagdoll(0);
        piece->SetType(CPhysicsSubRagdoll::ST_RAGDOLL);
        piece->SetAnimationPose(poses.back().get(), BenchPlaceOf(i), false);
    }
    return ragdolls;
}

int BenchBodyCount(const std::vector<std::unique_ptr<CPhysicsRagdoll>>& ragdolls)
{
    int bodies = 0;
    for (const auto& ragdoll : ragdolls)
        bodies += ragdoll->GetCompleteInstance()->getRigidBodyArray().getSize();
    return bodies;
}

// The ragdolls in the engine's physics world on a floor, frame by frame.
class CBenchLayerRagdolls
{
public:
    CBenchLayerRagdolls()
    {
        BenchStartKit();
        m_physics = BeginBenchPhysicsWorld(m_host);
        hkpBoxShape* floorShape = new hkpBoxShape(hkVector4f(50.0f, 50.0f, 0.5f));
        hkpRigidBodyCinfo floorInfo;
        floorInfo.m_shape = floorShape;
        floorInfo.m_position.set(0.0f, 0.0f, -0.5f);
        floorInfo.m_motionType = hkpMotion::MOTION_FIXED;
        m_floor = new hkpRigidBody(floorInfo);
        floorShape->removeReference();
        m_physics->AddEntity(m_floor);
        m_ragdolls = BenchMakeRagdolls(m_poses);
        for (auto& ragdoll : m_ragdolls)
            ragdoll->AttachSubRagdoll(0);
        m_physics->PostTransformTick();
    }
    ~CBenchLayerRagdolls()
    {
        for (auto& ragdoll : m_ragdolls)
            ragdoll->DetachSubRagdoll(0);
        m_ragdolls.clear();
        EndBenchPhysicsWorld(m_physics, {m_floor});
    }
    CBenchLayerRagdolls(const CBenchLayerRagdolls&) = delete;
    CBenchLayerRagdolls& operator=(const CBenchLayerRagdolls&) = delete;

    void Frame()
    {
        m_physics->PreTick(kBenchStep);
        for (size_t i = 0; i < m_ragdolls.size(); ++i)
            m_ragdolls[i]->PrePhysicsTick(m_physics->m_simulatedTime, 1.0f, m_poses[i].get(), Matrix::Identity(), 0);
        m_physics->Tick();
        m_physics->PostTick();
        for (size_t i = 0; i < m_ragdolls.size(); ++i)
            m_ragdolls[i]->MapRagdollToAnimPose(m_poses[i].get(), Matrix::Identity(), 0);
        m_physics->PostTransformTick();
    }
    int Bodies() const { return BenchBodyCount(m_ragdolls); }
    int Awake() const
    {
        int awake = 0;
        for (const auto& ragdoll : m_ragdolls)
            for (const hkpRigidBody* body : ragdoll->GetCompleteInstance()->getRigidBodyArray())
                awake += body->isActive() ? 1 : 0;
        return awake;
    }
    double MeanHeight() const
    {
        double height = 0;
        for (const auto& ragdoll : m_ragdolls)
            for (const hkpRigidBody* body : ragdoll->GetCompleteInstance()->getRigidBodyArray())
                height += body->getPosition()(2);
        return height / double(std::max(1, Bodies()));
    }

private:
    CBenchPhysicsHost m_host;
    CPhysicsWorld* m_physics = nullptr;
    hkpRigidBody* m_floor = nullptr;
    std::vector<std::unique_ptr<hkaPose>> m_poses;
    std::vector<std::unique_ptr<CPhysicsRagdoll>> m_ragdolls;
};

// The layer's pair rule between two filter words: the same non-zero system
// group keeps the sub-system and its don't-collide-with partner apart.
class CBenchGroupRule final : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        const auto* bodyA = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* bodyB = static_cast<const btCollisionObject*>(b->m_clientObject);
        const uint32_t wordA = uint32_t(bodyA->getUserIndex()), wordB = uint32_t(bodyB->getUserIndex());
        if ((wordA >> 16) == 0 || (wordA >> 16) != (wordB >> 16))
            return true;
        const uint32_t subA = (wordA >> 5) & 31, subB = (wordB >> 5) & 31;
        const uint32_t dontA = (wordA >> 10) & 31, dontB = (wordB >> 10) & 31;
        return !((dontA != 0 && dontA == subB) || (dontB != 0 && dontB == subA));
    }
};

// The Bullet shape of a kit body's shape: boxes with their radius as
// margin, capsules on their segment, spheres; as the layer makes them.
btCollisionShape* BenchBulletShape(const hkpShape* shape, std::vector<std::unique_ptr<btCollisionShape>>& owned)
{
    if (shape->getType() == hkcdShapeType::BOX)
    {
        const auto* box = static_cast<const hkpBoxShape*>(shape);
        const hkVector4f& half = box->getHalfExtents();
        auto* bullet = new btBoxShape(btVector3(half(0), half(1), half(2)));
        bullet->setMargin(box->getRadius());
        owned.emplace_back(bullet);
        return bullet;
    }
    if (shape->getType() == hkcdShapeType::CAPSULE)
    {
        const auto* capsule = static_cast<const hkpCapsuleShape*>(shape);
        const btVector3 from(capsule->getVertex(0)(0), capsule->getVertex(0)(1), capsule->getVertex(0)(2));
        const btVector3 to(capsule->getVertex(1)(0), capsule->getVertex(1)(1), capsule->getVertex(1)(2));
        const btVector3 axis = to - from;
        auto* bullet = new btCapsuleShapeZ(capsule->getRadius(), axis.length());
        owned.emplace_back(bullet);
        const btQuaternion rotation = axis.length() > SIMD_EPSILON
                                          ? shortestArcQuat(btVector3(0, 0, 1), axis / axis.length())
                                          : btQuaternion::getIdentity();
        auto* placed = new btCompoundShape(false, 1);
        placed->addChildShape(btTransform(rotation, (from + to) * 0.5f), bullet);
        owned.emplace_back(placed);
        return placed;
    }
    auto* sphere = new btSphereShape(static_cast<const hkpConvexShape*>(shape)->getRadius());
    owned.emplace_back(sphere);
    return sphere;
}

btRigidBody* BenchBulletBody(const hkpRigidBody* kit, btCollisionShape* shape)
{
    hkMatrix3f inertia;
    kit->getInertiaLocal(inertia);
    const float mass = kit->getMotionType() == hkpMotion::MOTION_FIXED ? 0.0f : kit->getMass();
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape,
                                                  mass > 0.0f ? btVector3(inertia(0, 0), inertia(1, 1), inertia(2, 2))
                                                              : btVector3(0, 0, 0));
    auto* body = new btRigidBody(info);
    const hkVector4f p = kit->getPosition();
    const hkQuaternionf q = kit->getRotation();
    body->setWorldTransform(
        btTransform(btQuaternion(q.m_vec(0), q.m_vec(1), q.m_vec(2), q.m_vec(3)), btVector3(p(0), p(1), p(2))));
    body->setDamping(1.0f - std::exp(-kit->getLinearDamping()), 1.0f - std::exp(-kit->getAngularDamping()));
    // Bullet multiplies the two bodies' values; the layer takes their mean.
    body->setFriction(std::sqrt(kit->getFriction()));
    body->setRestitution(std::sqrt(kit->getRestitution()));
    body->setUserIndex(int(kit->getCollisionFilterInfo()));
    return body;
}

// Bullet's solver with the layer's settings for groups holding a ragdoll's
// joints: 30 passes and firmer joints (every joint here is a ragdoll's).
class CBenchRagdollSolver final : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debug, btDispatcher* dispatcher) override
    {
        if (numConstraints == 0)
            return btSequentialImpulseConstraintSolver::solveGroup(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug, dispatcher);
        btContactSolverInfo tuned = info;
        tuned.m_numIterations = std::max(tuned.m_numIterations, 30);
        tuned.m_erp = 0.5f;
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, tuned, debug, dispatcher);
    }
};

// The same bodies and joints in plain Bullet, stepped alone.
class CBenchPlainRagdolls
{
public:
    CBenchPlainRagdolls()
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_floorShape(btVector3(50.0f, 50.0f, 0.5f))
        , m_floor(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &m_floorShape))
    {
        BenchStartKit();
        m_ragdolls = BenchMakeRagdolls(m_poses);
        m_broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_rule);
        m_world.setGravity(btVector3(0, 0, -9.81f));
        m_world.getSolverInfo().m_numIterations = 4;
        m_floorShape.setMargin(hkConvexShapeDefaultRadius);
        m_floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -0.5f)));
        m_floor.setFriction(std::sqrt(0.5f));
        m_floor.setRestitution(std::sqrt(0.4f));
        m_world.addRigidBody(&m_floor);
        for (const auto& ragdoll : m_ragdolls)
        {
            const hkaRagdollInstance* instance = ragdoll->GetCompleteInstance();
            std::vector<btRigidBody*> own;
            for (const hkpRigidBody* kit : instance->getRigidBodyArray())
            {
                m_bodies.emplace_back(BenchBulletBody(kit, BenchBulletShape(kit->getShape(), m_shapes)));
                own.push_back(m_bodies.back().get());
                m_world.addRigidBody(own.back());
            }
            for (const hkpConstraintInstance* constraint : instance->getConstraintArray())
            {
                const hkArray<hkpRigidBody*>& kitBodies = instance->getRigidBodyArray();
                const int a = kitBodies.indexOf(static_cast<hkpRigidBody*>(constraint->getEntityA()));
                const int b = kitBodies.indexOf(static_cast<hkpRigidBody*>(constraint->getEntityB()));
                if (a < 0 || b < 0)
                    continue;
                m_joints.emplace_back(constraint->getData()->createBulletConstraint(*own[size_t(a)], *own[size_t(b)]));
                m_world.addConstraint(m_joints.back().get());
            }
        }
    }
    ~CBenchPlainRagdolls()
    {
        for (auto& joint : m_joints)
            m_world.removeConstraint(joint.get());
        for (auto& body : m_bodies)
            m_world.removeRigidBody(body.get());
        m_world.removeRigidBody(&m_floor);
    }
    CBenchPlainRagdolls(const CBenchPlainRagdolls&) = delete;
    CBenchPlainRagdolls& operator=(const CBenchPlainRagdolls&) = delete;

    void Frame() { m_world.stepSimulation(kBenchStep, 1, kBenchStep); }
    int Bodies() const { return int(m_bodies.size()); }
    int Awake() const
    {
        int awake = 0;
        for (const auto& body : m_bodies)
            awake += body->isActive() ? 1 : 0;
        return awake;
    }
    double MeanHeight() const
    {
        double height = 0;
        for (const auto& body : m_bodies)
            height += body->getWorldTransform().getOrigin().z();
        return height / double(std::max(1, Bodies()));
    }

private:
    std::vector<std::unique_ptr<hkaPose>> m_poses;
    std::vector<std::unique_ptr<CPhysicsRagdoll>> m_ragdolls;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    CBenchGroupRule m_rule;
    CBenchRagdollSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> m_joints;
    btBoxShape m_floorShape;
    btRigidBody m_floor;
};

// A first pair of worlds runs every frame to show both settle the same (the
// bodies' mean height within 5 cm); a fresh pair is timed frame by frame.
void BenchRagdollsLayerVsBullet(benchmark::State& state)
{
    {
        CBenchLayerRagdolls layer;
        CBenchPlainRagdolls plain;
        for (int i = 0; i < kBenchFrames; ++i)
        {
            layer.Frame();
            plain.Frame();
        }
        if (!PeerPair::SameResult(state, std::fabs(layer.MeanHeight() - plain.MeanHeight()) <= 0.05,
                                  "mean heights " + std::to_string(layer.MeanHeight()) + " and " +
                                      std::to_string(plain.MeanHeight())))
            return;
    }
    CBenchLayerRagdolls layer;
    CBenchPlainRagdolls plain;
    PeerPair::Run(
        state, [&] { layer.Frame(); }, [&] { plain.Frame(); });
    state.SetItemsProcessed(int64_t(state.iterations()) * layer.Bodies());
    state.counters["awake at the end"] = double(layer.Awake()) / double(std::max(1, layer.Bodies()));
    state.counters["peer awake at the end"] = double(plain.Awake()) / double(std::max(1, plain.Bodies()));
}
} // namespace

BENCHMARK(BenchRagdollsLayerVsBullet)->Iterations(kBenchFrames)->Unit(benchmark::kMicrosecond);
