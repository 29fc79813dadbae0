// Link-steps per second of a hanging chain swinging from a fixed anchor:
// through the kit layer (one ball-and-socket chain constraint over the
// boxes, which the layer makes one Bullet point-to-point joint per link)
// against plain Bullet with the same boxes joined by btPoint2PointConstraint
// directly, timed in alternating blocks (PeerPair) after a check that both
// swing the same. Both start from the same poses, the chain lifted sideways
// so that it swings; no box touches another and deactivation is off, so
// every step simulates every link.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/support/PeerPair.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitShapes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kBenchStep = 1.0f / 60.0f;
constexpr float kSpacing = 0.5f;
constexpr float kHalf = 0.1f;
constexpr float kTop = 50.0f;

// Box k (1 for the one below the anchor) of the chain, lifted sideways:
// the chain starts as a straight line at 45 degrees.
btVector3 BenchLinkPosition(int k)
{
    const float along = kSpacing * float(k) * std::sqrt(0.5f);
    return btVector3(along, 0.0f, kTop - along);
}

// The pivot between box k and the one above it, in each body's space.
btVector3 BenchPivotBelow() { return btVector3(-kSpacing * std::sqrt(0.5f) / 2, 0, kSpacing * std::sqrt(0.5f) / 2); }

constexpr int kBenchLeadIn = 30;
constexpr int kBenchRepeats = 5;

void BenchKitChainVsBullet(benchmark::State& state)
{
    BenchStartKit();
    const int links = int(state.range(0));
    hkpWorld* world = BenchNewKitWorld();
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(kHalf, kHalf, kHalf));
    std::vector<hkpRigidBody*> bodies;
    for (int k = 0; k <= links; ++k)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        const btVector3 p = BenchLinkPosition(k);
        info.m_position.set(p.x(), p.y(), p.z());
        info.m_motionType = k == 0 ? hkpMotion::MOTION_FIXED : hkpMotion::MOTION_DYNAMIC;
        hkpRigidBody* body = new hkpRigidBody(info);
        world->addEntity(body);
        bodies.push_back(body);
    }
    shape->removeReference();

    auto* data = new hkpBallSocketChainData();
    const btVector3 below = BenchPivotBelow();
    const hkVector4f pivotA(below.x(), below.y(), below.z());
    const hkVector4f pivotB(-below.x(), -below.y(), -below.z());
    for (int k = links; k >= 1; --k)
        data->addConstraintInfoInBodySpace(pivotA, pivotB);
    auto* chain = new hkpConstraintChainInstance(data);
    data->removeReference();
    for (int k = links; k >= 0; --k)
        chain->addEntity(bodies[size_t(k)]);
    world->addConstraint(chain);

    btBoxShape bulletShape(btVector3(kHalf, kHalf, kHalf));
    {
        CBenchBulletWorld peer;
        for (int k = 0; k <= links; ++k)
            peer.Add(&bulletShape, k == 0 ? 0.0f : 1.0f, BenchLinkPosition(k));
        const std::vector<btRigidBody*>& peerBodies = peer.Bodies();
        std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
        for (int k = links; k >= 1; --k)
        {
            auto joint = std::make_unique<btPoint2PointConstraint>(*peerBodies[size_t(k)], *peerBodies[size_t(k - 1)],
                                                                   below, -below);
            joint->m_setting.m_tau = 0.6f;
            peer.World().addConstraint(joint.get(), false);
            joints.push_back(std::move(joint));
        }

        for (int i = 0; i < kBenchLeadIn; ++i)
        {
            world->stepDeltaTime(kBenchStep);
            peer.Step(kBenchStep);
        }
        // The same swing: every link within a millimetre of its peer.
        std::string where;
        for (int k = 1; k <= links && where.empty(); ++k)
        {
            const hkVector4f a = bodies[size_t(k)]->getPosition();
            const btVector3& b = peerBodies[size_t(k)]->getWorldTransform().getOrigin();
            if (!(std::fabs(a.m_quad[0] - b.x()) <= 1e-3f && std::fabs(a.m_quad[1] - b.y()) <= 1e-3f &&
                  std::fabs(a.m_quad[2] - b.z()) <= 1e-3f))
                where = "link " + std::to_string(k) + " at " + std::to_string(a.m_quad[0]) + ", " +
                        std::to_string(a.m_quad[2]) + " and " + std::to_string(b.x()) + ", " + std::to_string(b.z());
        }
        if (PeerPair::SameResult(state, where.empty(), where))
        {
            PeerPair::Run(
                state, [&] { world->stepDeltaTime(kBenchStep); }, [&] { peer.Step(kBenchStep); }, kBenchRepeats);
            state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRepeats * links);
        }
        for (auto& joint : joints)
            peer.World().removeConstraint(joint.get());
    }

    world->removeConstraint(chain);
    chain->removeReference();
    for (hkpRigidBody* body : bodies)
    {
        world->removeEntity(body);
        body->removeReference();
    }
    world->removeReference();
}
} // namespace

BENCHMARK(BenchKitChainVsBullet)->Arg(16)->Arg(128)->Iterations(60)->Unit(benchmark::kMicrosecond);
