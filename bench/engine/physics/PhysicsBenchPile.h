#pragma once
// Boxes stepped frame by frame through the engine's physics world, and their
// plain Bullet peer stepped with the same settings: what the pile benchmarks
// share.
//
// The engine's side runs PreTick, Tick and PostTick with one step each, with
// every box reporting its impacts to a host that counts the events. Its kit
// world keeps deactivation on, as the game does, so every box is woken
// before each frame; so are the peer's, whose world keeps deactivation on
// too (both sides do Bullet's activation bookkeeping). When the floor is a
// welded mesh tree, the peer's mesh carries Bullet's internal-edge
// information and corrects its contact points in the contact-added callback,
// as the layer does.
//
// Threads: the benchmark's thread.

#include "bench/engine/physics/PhysicsBenchHost.h"
#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"

#include <benchmark/benchmark.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

constexpr float kPileStep = 1.0f / 60.0f;

// The floor (body 0, fixed) and the boxes of half extent 0.5 at the given
// places, in the engine's physics world.
class CBenchWorldPile
{
public:
    CBenchWorldPile(const hkpShape* floor, const hkVector4f& floorAt, const std::vector<btVector3>& boxes)
    {
        BenchStartKit();
        m_physics = BeginBenchPhysicsWorld(m_host);
        hkpBoxShape* boxShape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        m_infos.resize(boxes.size() + 1);
        for (size_t i = 0; i <= boxes.size(); ++i)
        {
            hkpRigidBodyCinfo info;
            if (i == 0)
            {
                info.m_shape = floor;
                info.m_position = floorAt;
                info.m_motionType = hkpMotion::MOTION_FIXED;
            }
            else
            {
                info.m_shape = boxShape;
                const btVector3& p = boxes[i - 1];
                info.m_position.set(p.x(), p.y(), p.z());
            }
            info.m_collisionFilterInfo = 1; // ragdolls: they meet each other and the ground's layer 0
            CPhysicsEntityInfo& entity = m_infos[i];
            entity.m_owner = m_host.GetEntity(unsigned(i) + 1);
            entity.m_collisionCategories = 1;
            entity.m_collisionReportMask = 1;
            hkpRigidBody* body = new hkpRigidBody(info);
            body->setUserData(reinterpret_cast<hkUlong>(&entity));
            m_physics->AddEntity(body);
            m_bodies.push_back(body);
        }
        boxShape->removeReference();
        m_physics->PostTransformTick();
    }
    ~CBenchWorldPile() { EndBenchPhysicsWorld(m_physics, m_bodies); }
    CBenchWorldPile(const CBenchWorldPile&) = delete;
    CBenchWorldPile& operator=(const CBenchWorldPile&) = delete;

    void Frame()
    {
        for (size_t i = 1; i < m_bodies.size(); ++i)
            m_bodies[i]->activate();
        m_host.m_time += kPileStep;
        m_physics->PreTick(kPileStep);
        m_physics->Tick();
        m_physics->PostTick();
    }
    // Box i's height.
    float Height(size_t i) const { return m_bodies[i + 1]->getPosition().m_quad[2]; }
    int64_t Events() const { return m_host.m_events; }

private:
    CBenchPhysicsHost m_host;
    CPhysicsWorld* m_physics = nullptr;
    std::vector<CPhysicsEntityInfo> m_infos;
    std::vector<hkpRigidBody*> m_bodies;
};

// Bullet's correction of a point on a welded triangle, for either side.
inline bool BenchPlainWeldContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                                  const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    btAdjustInternalEdgeContacts(point, wrap0, wrap1, part0, index0);
    btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
    return false;
}

// The plain Bullet peer: a floor of the given shape and boxes with the
// values the layer hands Bullet. A floor whose mesh holds internal-edge
// information has its points corrected; the callback is Bullet's global
// one, so it is installed for the peer's step only.
class CBenchBulletPile
{
public:
    CBenchBulletPile(btCollisionShape* floor, const btVector3& floorAt, const std::vector<btVector3>& boxes)
        : m_box(btVector3(0.5f, 0.5f, 0.5f))
    {
        BenchStartKit();
        m_box.setMargin(hkConvexShapeDefaultRadius);
        m_world.Add(floor, 0.0f, floorAt);
        const auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(floor);
        if (mesh && mesh->getTriangleInfoMap())
        {
            btRigidBody* body = m_world.Bodies()[0];
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        }
        for (const btVector3& p : boxes)
        {
            m_world.Add(&m_box, 1.0f, p);
            m_world.Bodies().back()->forceActivationState(ACTIVE_TAG);
        }
    }

    void Step()
    {
        for (size_t i = 1; i < m_world.Bodies().size(); ++i)
            m_world.Bodies()[i]->activate();
        const ContactAddedCallback previous = gContactAddedCallback;
        gContactAddedCallback = BenchPlainWeldContact;
        m_world.Step(kPileStep);
        gContactAddedCallback = previous;
    }
    float Height(size_t i) const { return m_world.Bodies()[i + 1]->getWorldTransform().getOrigin().z(); }

private:
    btBoxShape m_box; // before the world, so that the bodies go first
    CBenchBulletWorld m_world;
};

// Whether every box of both piles stands at the same height, within a
// hundredth of a millimetre; the first that does not in where.
template <class A, class B>
bool BenchSameHeights(const A& a, const B& b, size_t count, std::string& where)
{
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(a.Height(i) - b.Height(i)) <= 1e-5f))
        {
            where = "box " + std::to_string(i) + " at " + std::to_string(a.Height(i)) + " and " +
                    std::to_string(b.Height(i));
            return false;
        }
    return true;
}

// The kit world's boxes against the plain world's bodies after its ground,
// stepped in alternating blocks once both piles rest at the same heights.
inline void BenchStepKitAgainstBullet(benchmark::State& state, hkpWorld* world, CBenchBulletWorld& peer,
                                      const std::vector<hkpRigidBody*>& boxes, float step, int repeats)
{
    struct SHeights
    {
        std::vector<float> m_z;
        float Height(size_t i) const { return m_z[i]; }
    } kit, plain;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        kit.m_z.push_back(boxes[i]->getPosition().m_quad[2]);
        plain.m_z.push_back(peer.Bodies()[i + 1]->getWorldTransform().getOrigin().z());
    }
    std::string where;
    if (!PeerPair::SameResult(state, BenchSameHeights(kit, plain, boxes.size(), where), where))
        return;
    PeerPair::Run(
        state, [&] { world->stepDeltaTime(step); }, [&] { peer.Step(step); }, repeats);
    state.SetItemsProcessed(int64_t(state.iterations()) * repeats * int64_t(boxes.size()));
}
