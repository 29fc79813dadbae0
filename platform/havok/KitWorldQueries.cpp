// The world's ray casts, closest points and penetrations over Bullet.
//
// Rays walk the kit shape tree of each collidable the broadphase finds on the
// ray: Bullet's own compound ray test keeps only the innermost child index
// and never asks about a child's filter word, so the list children (with
// their enable bits and the filter's ray question), transforms and mesh
// triangles are walked here (a mesh's quantised tree too, cut short at the
// nearest hit) and only the leaves are cast with Bullet.
//
// Point queries run Bullet's contactPairTest for each candidate pair and read
// every reported point back into kit terms: the chain of Bullet wrappers
// from the leaf up names the list children (by their tags) and the mesh
// triangle (subpart and index) passed, and the kit chain of bodies is built
// down from the root again, so enable bits and the input's filter decide per
// child. Bullet may report a pair of leaves more than once; the nearest
// point of each pair is kept, and points beyond the tolerance are dropped
// (Bullet's own threshold is loose for some shape pairs).

#include "platform/havok/KitQueriesBullet.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <new>
#include <optional>
#include <type_traits>

// Collectors.

void hkpWorldRayCastOutput::reset()
{
    hkpShapeRayCastCollectorOutput::reset();
    for (hkpShapeKey& key : m_shapeKeys)
        key = HK_INVALID_SHAPE_KEY;
    m_rootCollidable = nullptr;
}

namespace
{
// The keys of a body's way up, from the root down, at most maxKeys - 1 of
// them, the rest of keys invalid; returns the root collidable. The first 64
// keys on the way up are the ones kept.
const hkpCollidable* kqShapeKeysUp(hkpShapeKey* keys, int maxKeys, const hkpCdBody& body)
{
    hkpShapeKey upwards[64];
    int count = 0;
    const hkpCdBody* link = &body;
    for (; link->getParent(); link = link->getParent())
        if (count < 64 && link->getShapeKey() != HK_INVALID_SHAPE_KEY)
            upwards[count++] = link->getShapeKey();
    int written = 0;
    for (int i = count - 1; i >= 0 && written < maxKeys - 1; --i)
        keys[written++] = upwards[i];
    for (; written < maxKeys; ++written)
        keys[written] = HK_INVALID_SHAPE_KEY;
    return static_cast<const hkpCollidable*>(link);
}
} // namespace

void hkpRayHitCollector::shapeKeysFromCdBody(hkpShapeKey* keys, int maxKeys, const hkpCdBody& body)
{
    kqShapeKeysUp(keys, maxKeys, body);
}

// The root and the keys from one walk up from the leaf.
static void kqSetRayOutput(hkpWorldRayCastOutput& out, const hkpCdBody& cdBody,
                           const hkpShapeRayCastCollectorOutput& hitInfo)
{
    out.m_hitFraction = hitInfo.m_hitFraction;
    out.m_normal = hitInfo.m_normal;
    out.m_extraInfo = hitInfo.m_extraInfo;
    out.m_rootCollidable = kqShapeKeysUp(out.m_shapeKeys, HK_MAX_SHAPE_KEY_DEPTH, cdBody);
}

void hkpClosestRayHitCollector::addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo)
{
    if (hitInfo.m_hitFraction >= m_earlyOutHitFraction)
        return;
    kqSetRayOutput(m_rayHit, cdBody, hitInfo);
    m_earlyOutHitFraction = hitInfo.m_hitFraction;
}

void hkpClosestRayHitCollector::reset()
{
    hkpRayHitCollector::reset();
    m_rayHit.reset();
}

void hkpAllRayHitCollector::addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo)
{
    if (hitInfo.m_hitFraction >= m_earlyOutHitFraction)
        return;
    kqSetRayOutput(m_hits.expandOne(), cdBody, hitInfo);
}

void hkpAllRayHitCollector::reset()
{
    hkpRayHitCollector::reset();
    m_hits.clear();
}

void hkpAllRayHitCollector::sortHits() { std::stable_sort(m_hits.begin(), m_hits.end()); }

// The innermost key on a leaf's way up: a transform's link has none of its
// own, so a transformed list child keeps its list key.
static hkpShapeKey kqLeafKey(const hkpCdBody& leaf)
{
    for (const hkpCdBody* link = &leaf; link->getParent(); link = link->getParent())
        if (link->getShapeKey() != HK_INVALID_SHAPE_KEY)
            return link->getShapeKey();
    return HK_INVALID_SHAPE_KEY;
}

void hkpRootCdPoint::set(const hkpCdPoint& point)
{
    m_contact = point.m_contact;
    m_rootCollidableA = point.m_cdBodyA.getRootCollidable();
    m_shapeKeyA = kqLeafKey(point.m_cdBodyA);
    m_rootCollidableB = point.m_cdBodyB.getRootCollidable();
    m_shapeKeyB = kqLeafKey(point.m_cdBodyB);
}

void hkpClosestCdPointCollector::addCdPoint(const hkpCdPoint& point)
{
    const hkReal distance = point.m_contact.getDistance();
    if (hasHit() && distance >= m_hitPoint.m_contact.getDistance())
        return;
    m_hitPoint.set(point);
    m_earlyOutDistance = distance;
}

void hkpClosestCdPointCollector::reset()
{
    hkpCdPointCollector::reset();
    m_hitPoint = hkpRootCdPoint();
}

void hkpAllCdPointCollector::addCdPoint(const hkpCdPoint& point) { m_hits.expandOne().set(point); }

void hkpAllCdPointCollector::reset()
{
    hkpCdPointCollector::reset();
    m_hits.clear();
}

void hkpAllCdPointCollector::sortHits() { std::stable_sort(m_hits.begin(), m_hits.end()); }

void hkpAllCdBodyPairCollector::addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB)
{
    hkpRootCdBodyPair& pair = m_hits.expandOne();
    pair.m_rootCollidableA = bodyA.getRootCollidable();
    pair.m_shapeKeyA = kqLeafKey(bodyA);
    pair.m_rootCollidableB = bodyB.getRootCollidable();
    pair.m_shapeKeyB = kqLeafKey(bodyB);
}

void hkpAllCdBodyPairCollector::reset()
{
    hkpCdBodyPairCollector::reset();
    m_hits.clear();
}

// The Bullet object of a collidable and the per-world state.

btCollisionObject* hkKitBulletObjectOf(const hkpCollidable* collidable)
{
    if (!collidable)
        return nullptr;
    auto* owner = static_cast<hkpWorldObject*>(collidable->getOwner());
    switch (collidable->getType())
    {
        case hkpCollidable::BROAD_PHASE_ENTITY: return hkKitBulletBody(static_cast<hkpRigidBody*>(owner));
        case hkpCollidable::BROAD_PHASE_PHANTOM: return static_cast<hkpPhantom*>(owner)->m_bullet;
        default: return nullptr;
    }
}

hkKitQueryState& hkKitQueryState::of(const hkpWorld* world)
{
    // The state belongs to the world; it is made on first use, also from the
    // world's const queries, which may run on several threads: once it is
    // there, finding it takes no lock.
    if (hkReferencedObject* state = world->m_queryState.load(std::memory_order_acquire))
        return static_cast<hkKitQueryState&>(*state);
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    hkReferencedObject* state = world->m_queryState.load(std::memory_order_relaxed);
    if (!state)
    {
        state = new hkKitQueryState(world);
        const_cast<hkpWorld*>(world)->m_queryState.store(state, std::memory_order_release);
    }
    return static_cast<hkKitQueryState&>(*state);
}

const hkpCollisionInput* hkpWorld::getCollisionInput() const
{
    // Written only when the world's settings changed (between steps), so
    // that readers on other threads see a settled input.
    hkKitQueryState& state = hkKitQueryState::of(this);
    if (state.m_input.m_tolerance != m_collisionTolerance)
        state.m_input.m_tolerance = m_collisionTolerance;
    if (state.m_input.m_filter != m_filter)
        state.m_input.m_filter = m_filter;
    return &state.m_input;
}

// Rays.

namespace
{
// One ray through one collidable's shape tree.
class KqRayWalk
{
public:
    KqRayWalk(const hkpCollisionFilter* filter, const hkpWorldRayCastInput& input, const btCollisionObject* object,
              hkpRayHitCollector& collector)
        : m_collector(collector)
        , m_object(object)
        , m_from(hkKitToBullet(input.m_from))
        , m_to(hkKitToBullet(input.m_to))
    {
        m_shapeInput.m_from = input.m_from;
        m_shapeInput.m_to = input.m_to;
        m_shapeInput.m_filterInfo = input.m_filterInfo;
        m_shapeInput.m_userData = input.m_userData;
        m_shapeInput.m_rayShapeCollectionFilter = input.m_enableShapeCollectionFilter ? filter : nullptr;
    }

    void walk(const hkpShape* shape, const btTransform& toWorld, const hkpCdBody& body);

    // The collection filter's answer for one child (always yes without one).
    bool childAllowed(const hkpShapeContainer& container, hkpShapeKey key) const
    {
        const hkpCollisionFilter* filter = m_shapeInput.m_rayShapeCollectionFilter;
        return !filter || filter->isCollisionEnabled(m_shapeInput, container, key);
    }
    // Reports one hit with its world normal; returns the fraction beyond
    // which later hits no longer count.
    hkReal report(const hkpCdBody& leaf, hkReal fraction, const btVector3& worldNormal)
    {
        hkpShapeRayCastCollectorOutput hit;
        hit.m_hitFraction = fraction;
        hit.m_normal = hkKitFromBullet(worldNormal.fuzzyZero() ? worldNormal : worldNormal.normalized());
        m_collector.addRayHit(leaf, hit);
        return m_collector.m_earlyOutHitFraction;
    }
    hkReal earlyOut() const { return m_collector.m_earlyOutHitFraction; }

private:
    void walkChildren(const hkpShapeContainer& container, const btTransform& toWorld, const hkpCdBody& parent);
    void castConvex(const hkpShape* shape, const btTransform& toWorld, const hkpCdBody& body);
    void castMesh(const hkpExtendedMeshShape* mesh, const hkpShape* tree, const btTransform& toWorld,
                  const hkpCdBody& body);

    hkpShapeRayCastInput m_shapeInput;
    hkpRayHitCollector& m_collector;
    const btCollisionObject* m_object;
    btVector3 m_from;
    btVector3 m_to;
};

// The nearest hit of one convex leaf.
struct KqConvexHit : btCollisionWorld::RayResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_normal = normalInWorldSpace ? result.m_hitNormalLocal : m_toWorld.getBasis() * result.m_hitNormalLocal;
        m_hit = true;
        return result.m_hitFraction;
    }
    btTransform m_toWorld;
    btVector3 m_normal{0, 0, 0};
    bool m_hit = false;
};

// Every triangle hit of one mesh, cast in the mesh's space.
class KqTriangleHits : public btTriangleRaycastCallback, public btInternalTriangleIndexCallback
{
public:
    KqTriangleHits(KqRayWalk& walk, const hkpExtendedMeshShape* mesh, const btTransform& toWorld, const hkpCdBody& body,
                   const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to)
        , m_walk(walk)
        , m_mesh(mesh)
        , m_toWorld(toWorld)
        , m_body(body)
    {
        m_hitFraction = walk.earlyOut();
    }

    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int partId, int triangleIndex) override
    {
        const hkpShapeKey key = m_mesh->getKey(partId, triangleIndex);
        if (!m_walk.childAllowed(*m_mesh, key))
            return m_hitFraction;
        const hkpCdBody triangle(m_mesh, key, &m_body);
        return m_walk.report(triangle, fraction, m_toWorld.getBasis() * normalLocal);
    }
    // The walk over every triangle of a mesh without a tree.
    void internalProcessTriangleIndex(btVector3* triangle, int partId, int triangleIndex) override
    {
        processTriangle(triangle, partId, triangleIndex);
    }

private:
    KqRayWalk& m_walk;
    const hkpExtendedMeshShape* m_mesh;
    btTransform m_toWorld;
    const hkpCdBody& m_body;
};

void KqRayWalk::walk(const hkpShape* shape, const btTransform& toWorld, const hkpCdBody& body)
{
    if (!shape || earlyOut() <= 0.0f)
        return;
    switch (shape->getType())
    {
        case hkcdShapeType::LIST: walkChildren(*shape->getContainer(), toWorld, body); return;
        case hkcdShapeType::MOPP:
        {
            const hkpShapeCollection* collection = static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection();
            if (collection->getType() == hkcdShapeType::EXTENDED_MESH)
                castMesh(static_cast<const hkpExtendedMeshShape*>(collection), shape, toWorld, body);
            else
                walkChildren(*collection->getContainer(), toWorld, body);
            return;
        }
        case hkcdShapeType::EXTENDED_MESH:
            castMesh(static_cast<const hkpExtendedMeshShape*>(shape), nullptr, toWorld, body);
            return;
        case hkcdShapeType::TRANSFORM:
        case hkcdShapeType::CONVEX_TRANSFORM:
        {
            const auto* transformShape = static_cast<const hkpTransformShape*>(shape);
            const hkpCdBody child(transformShape->getChildShape(), HK_INVALID_SHAPE_KEY, &body);
            walk(transformShape->getChildShape(), toWorld * hkKitToBullet(transformShape->getTransform()), child);
            return;
        }
        default: castConvex(shape, toWorld, body); return;
    }
}

void KqRayWalk::walkChildren(const hkpShapeContainer& container, const btTransform& toWorld, const hkpCdBody& parent)
{
    for (hkpShapeKey key = container.getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = container.getNextKey(key))
    {
        if (!container.isChildEnabled(key) || !childAllowed(container, key))
            continue;
        const hkpShape* child = container.getChildShape(key);
        const hkpCdBody childBody(child, key, &parent);
        walk(child, toWorld, childBody);
    }
}

void KqRayWalk::castConvex(const hkpShape* shape, const btTransform& toWorld, const hkpCdBody& body)
{
    btCollisionShape* bullet = hkKitBulletShape(shape);
    if (!bullet)
        return;
    KqConvexHit hit;
    hit.m_closestHitFraction = earlyOut();
    hit.m_toWorld = toWorld;
    btTransform from = btTransform::getIdentity();
    btTransform to = btTransform::getIdentity();
    from.setOrigin(m_from);
    to.setOrigin(m_to);
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(m_object), bullet, toWorld, hit);
    if (hit.m_hit)
        report(body, hit.m_closestHitFraction, hit.m_normal);
}

// Whether the segment from a to b may hit a triangle within the box min to
// max (a mesh's bounds): false only when the segment's own box stays clear
// of it. The box is grown well beyond what the triangle test lets a hit
// stray outside its triangle (a ten-thousandth of the triangle's size) and
// what rounding moves it, so that a segment it keeps clear of hits nothing.
bool kqRayMayMeetBox(const btVector3& a, const btVector3& b, const btVector3& min, const btVector3& max)
{
    const auto largest = [](const btVector3& v) { return btMax(btMax(btFabs(v.x()), btFabs(v.y())), btFabs(v.z())); };
    const btScalar reach = btMax(btMax(largest(min), largest(max)), btMax(largest(a), largest(b)));
    const btVector3 extent = max - min;
    const btScalar grow =
        1e-3f * (btFabs(extent.x()) + btFabs(extent.y()) + btFabs(extent.z())) + 1e-5f * reach + 1e-5f;
    const btVector3 margin(grow, grow, grow);
    btVector3 low = a;
    btVector3 high = a;
    low.setMin(b);
    high.setMax(b);
    return TestAabbAgainstAabb2(low, high, min - margin, max + margin);
}

// Bullet keeps a tree's quantisation and node count protected; pointers to
// those members taken through a derived class read them from any tree.
struct KqTreeFields : btQuantizedBvh
{
    static const btVector3& boundsMin(const btQuantizedBvh& tree) { return tree.*(&KqTreeFields::m_bvhAabbMin); }
    static const btVector3& quantization(const btQuantizedBvh& tree)
    {
        return tree.*(&KqTreeFields::m_bvhQuantization);
    }
    static int nodeCount(const btQuantizedBvh& tree) { return tree.*(&KqTreeFields::m_curNodeIndex); }
};

// The vertices of one subpart of a mesh, read once for all its triangles a
// ray meets.
class KqSubpartVertices
{
public:
    explicit KqSubpartVertices(const btStridingMeshInterface& mesh)
        : m_mesh(mesh)
        , m_scaling(mesh.getScaling())
    {
    }
    ~KqSubpartVertices()
    {
        if (m_part >= 0)
            m_mesh.unLockReadOnlyVertexBase(m_part);
    }
    KqSubpartVertices(const KqSubpartVertices&) = delete;
    KqSubpartVertices& operator=(const KqSubpartVertices&) = delete;

    // The triangle's corners, scaled, as Bullet's own walk reads them.
    void corners(int part, int triangle, btVector3* out)
    {
        if (part != m_part)
            lock(part);
        const unsigned char* indices = m_indices + size_t(triangle) * size_t(m_indexStride);
        for (int j = 2; j >= 0; --j)
        {
            const unsigned index = m_indexType == PHY_SHORT     ? ((const unsigned short*)indices)[j]
                                   : m_indexType == PHY_INTEGER ? ((const unsigned int*)indices)[j]
                                                                : ((const unsigned char*)indices)[j];
            const unsigned char* at = m_vertices + size_t(index) * size_t(m_vertexStride);
            if (m_vertexType == PHY_FLOAT)
            {
                const float* v = (const float*)at;
                out[j].setValue(v[0] * m_scaling.getX(), v[1] * m_scaling.getY(), v[2] * m_scaling.getZ());
            }
            else
            {
                const double* v = (const double*)at;
                out[j].setValue(btScalar(v[0]) * m_scaling.getX(), btScalar(v[1]) * m_scaling.getY(),
                                btScalar(v[2]) * m_scaling.getZ());
            }
        }
    }

private:
    void lock(int part)
    {
        if (m_part >= 0)
            m_mesh.unLockReadOnlyVertexBase(m_part);
        int vertexCount = 0;
        int triangleCount = 0;
        m_mesh.getLockedReadOnlyVertexIndexBase(&m_vertices, vertexCount, m_vertexType, m_vertexStride, &m_indices,
                                                m_indexStride, triangleCount, m_indexType, part);
        m_part = part;
    }

    const btStridingMeshInterface& m_mesh;
    const btVector3 m_scaling;
    int m_part = -1;
    const unsigned char* m_vertices = nullptr;
    const unsigned char* m_indices = nullptr;
    PHY_ScalarType m_vertexType = PHY_FLOAT;
    PHY_ScalarType m_indexType = PHY_INTEGER;
    int m_vertexStride = 0;
    int m_indexStride = 0;
};

// A closest-hit walk of a mesh's quantised tree along the segment: the nodes
// in the tree's own order (as Bullet's walk takes them, so that of two
// triangles hit at the same fraction the same one is kept), but a node the
// segment enters only beyond the nearest hit so far is skipped with its
// subtree, and node bounds are unpacked by multiplication.
void kqWalkMeshTree(btBvhTriangleMeshShape& shape, btTriangleRaycastCallback& hits, const btVector3& from,
                    const btVector3& to)
{
    btQuantizedBvh& tree = *shape.getOptimizedBvh();
    const btQuantizedBvhNode* node = &tree.getQuantizedNodeArray()[0];
    const btQuantizedBvhNode* const end = node + KqTreeFields::nodeCount(tree);
    const btVector3& boundsMin = KqTreeFields::boundsMin(tree);
    const btVector3& quantization = KqTreeFields::quantization(tree);
    const btVector3 unpack(btScalar(1) / quantization.getX(), btScalar(1) / quantization.getY(),
                           btScalar(1) / quantization.getZ());

    btVector3 direction = to - from;
    direction.normalize();
    const btScalar length = direction.dot(to - from);
    btVector3 inverse;
    for (int i = 0; i < 3; ++i)
        inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    const unsigned sign[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};

    btVector3 low = from;
    btVector3 high = from;
    low.setMin(to);
    high.setMax(to);
    unsigned short queryMin[3];
    unsigned short queryMax[3];
    tree.quantizeWithClamp(queryMin, low, 0);
    tree.quantizeWithClamp(queryMax, high, 1);

    KqSubpartVertices vertices(*shape.getMeshInterface());
    // The nodes' bounds hold their triangles with at least a quantum to
    // spare, so a hit closer than the nearest one so far lies in a node the
    // segment enters before it; the slack covers the rounding of the test.
    const auto reach = [&hits, length] { return hits.m_hitFraction * length * btScalar(1.0001) + btScalar(1e-5); };
    btScalar lambdaMax = reach();
    while (node < end)
    {
        const bool leaf = node->isLeafNode();
        bool enters = false;
        if (testQuantizedAabbAgainstQuantizedAabb(queryMin, queryMax, node->m_quantizedAabbMin,
                                                  node->m_quantizedAabbMax))
        {
            const btVector3 bounds[2] = {btVector3(btScalar(node->m_quantizedAabbMin[0]) * unpack.getX(),
                                                   btScalar(node->m_quantizedAabbMin[1]) * unpack.getY(),
                                                   btScalar(node->m_quantizedAabbMin[2]) * unpack.getZ()) +
                                             boundsMin,
                                         btVector3(btScalar(node->m_quantizedAabbMax[0]) * unpack.getX(),
                                                   btScalar(node->m_quantizedAabbMax[1]) * unpack.getY(),
                                                   btScalar(node->m_quantizedAabbMax[2]) * unpack.getZ()) +
                                             boundsMin};
            btScalar entry = 1;
            enters = btRayAabb2(from, inverse, sign, bounds, entry, 0, lambdaMax);
        }
        if (leaf && enters)
        {
            btVector3 triangle[3];
            vertices.corners(node->getPartId(), node->getTriangleIndex(), triangle);
            hits.processTriangle(triangle, node->getPartId(), node->getTriangleIndex());
            lambdaMax = reach();
        }
        node += enters || leaf ? 1 : node->getEscapeIndex();
    }
}

void KqRayWalk::castMesh(const hkpExtendedMeshShape* mesh, const hkpShape* tree, const btTransform& toWorld,
                         const hkpCdBody& body)
{
    const btTransform toLocal = toWorld.inverse();
    const btVector3 from = toLocal * m_from;
    const btVector3 to = toLocal * m_to;
    btCollisionShape* bullet = tree ? hkKitBulletShape(tree) : nullptr;
    if (bullet && bullet->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    {
        auto* triangles = static_cast<btBvhTriangleMeshShape*>(bullet);
        if (!kqRayMayMeetBox(from, to, triangles->getLocalAabbMin(), triangles->getLocalAabbMax()))
            return;
        KqTriangleHits hits(*this, mesh, toWorld, body, from, to);
        if (triangles->getOptimizedBvh() && triangles->getOptimizedBvh()->isQuantized())
            kqWalkMeshTree(*triangles, hits, from, to);
        else
            triangles->performRaycast(&hits, from, to);
        return;
    }
    KqTriangleHits hits(*this, mesh, toWorld, body, from, to);
    if (btTriangleIndexVertexArray* triangles = hkKitBulletMesh(mesh))
    {
        const btVector3 everywhere(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        triangles->InternalProcessAllTriangles(&hits, -everywhere, everywhere);
    }
}

// The broadphase's walk along the ray. Bullet's own broadphase ray test
// shares one node stack per broadphase; the tree's ray test keeps its own,
// so rays from several threads may run at once.
class KqTreeRay : public btDbvt::ICollide
{
public:
    KqTreeRay(const hkpCollisionFilter* filter, const hkpWorldRayCastInput& input, hkpRayHitCollector& collector)
        : m_filter(filter)
        , m_input(input)
        , m_collector(collector)
    {
    }

    void Process(const btDbvtNode* leaf) override
    {
        if (m_collector.m_earlyOutHitFraction <= 0.0f)
            return;
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (const hkpWorldObject* object = hkKitWorldObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject)))
            hkKitCastRayAgainst(m_filter, m_input, *object->getCollidable(), m_collector);
    }

private:
    const hkpCollisionFilter* m_filter;
    const hkpWorldRayCastInput& m_input;
    hkpRayHitCollector& m_collector;
};
} // namespace

void hkKitCastRayAgainst(const hkpCollisionFilter* filter, const hkpWorldRayCastInput& input,
                         const hkpCollidable& collidable, hkpRayHitCollector& collector)
{
    const btCollisionObject* object = hkKitBulletObjectOf(&collidable);
    if (!object || !collidable.getShape())
        return;
    if (filter && !filter->isCollisionEnabled(input, collidable))
        return;
    KqRayWalk walk(filter, input, object, collector);
    walk.walk(collidable.getShape(), object->getWorldTransform(), collidable);
}

void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const
{
    hkpClosestRayHitCollector closest;
    closest.m_earlyOutHitFraction = output.m_hitFraction;
    castRay(input, closest);
    if (closest.hasHit())
        output = closest.getHit();
}

void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const
{
    const btVector3 from = hkKitToBullet(input.m_from);
    const btVector3 to = hkKitToBullet(input.m_to);
    if ((to - from).fuzzyZero())
        return;
    // The layer builds every world over Bullet's tree broadphase.
    auto* broadphase = static_cast<btDbvtBroadphase*>(hkKitDynamicsWorldOf(this)->getBroadphase());
    KqTreeRay walk(m_filter, input, collector);
    for (const btDbvt& tree : broadphase->m_sets)
        btDbvt::rayTest(tree.m_root, from, to, walk);
}

// Closest points and penetrations.

namespace
{
// One level of a leaf's place below its root: a list child's key, or a mesh
// triangle's subpart and index. Without initialisers, so that paths of
// unused levels are not cleared for every point of a query; a level is
// always made whole (see kqPathOf).
struct KqLevel
{
    bool m_triangle;
    hkpShapeKey m_key;
    int m_part;
    int m_index;
    bool operator==(const KqLevel& other) const
    {
        return m_triangle == other.m_triangle && m_key == other.m_key && m_part == other.m_part &&
               m_index == other.m_index;
    }
};

struct KqLeafPath
{
    KqLevel m_levels[HK_MAX_SHAPE_KEY_DEPTH];
    int m_count = 0;
    bool operator==(const KqLeafPath& other) const
    {
        return m_count == other.m_count && std::equal(m_levels, m_levels + m_count, other.m_levels);
    }
};

// The path of a Bullet leaf wrapper, read from the leaf up.
void kqPathOf(const btCollisionObjectWrapper* leaf, KqLeafPath& path)
{
    KqLevel upwards[HK_MAX_SHAPE_KEY_DEPTH];
    int count = 0;
    for (const btCollisionObjectWrapper* link = leaf; link && link->m_parent && count < HK_MAX_SHAPE_KEY_DEPTH;
         link = link->m_parent)
    {
        KqLevel level{false, HK_INVALID_SHAPE_KEY, 0, 0};
        const hkpListShape* list = nullptr;
        if (hkKitListChildOf(link->getCollisionShape(), list, level.m_key))
            upwards[count++] = level;
        else if (link->m_parent->getCollisionShape()->isConcave() && link->m_partId >= 0 && link->m_index >= 0)
        {
            level.m_triangle = true;
            level.m_part = link->m_partId;
            level.m_index = link->m_index;
            upwards[count++] = level;
        }
    }
    path.m_count = count;
    for (int i = 0; i < count; ++i)
        path.m_levels[i] = upwards[count - 1 - i];
}

// The kit bodies from a root collidable down to one leaf. The bodies point
// at each other: a chain is built in place and not copied.
class KqChain
{
public:
    KqChain() = default;
    KqChain(const KqChain&) = delete;
    KqChain& operator=(const KqChain&) = delete;

    bool build(const hkpCdBody& root, const KqLeafPath& path);
    const hkpCdBody& leaf() const { return *m_leaf; }
    // Every child passed is enabled and the filter (if any) lets other meet it.
    bool childrenAllowed(const hkpCollisionFilter* filter, const hkpCdBody& other) const;

private:
    const hkpCdBody* push(const hkpShape* shape, hkpShapeKey key, const hkpCdBody* parent)
    {
        return new (&m_bodies[m_count++].m_body) hkpCdBody(shape, key, parent);
    }

    struct Keyed
    {
        const hkpShapeContainer* m_container;
        hkpShapeKey m_key;
        const hkpCdBody* m_body;
    };
    // Room for one body, made only when pushed: a chain is made for every
    // point of a query and most use two or three of its bodies.
    union Slot
    {
        Slot() {}
        hkpCdBody m_body;
    };
    static_assert(std::is_trivially_destructible_v<hkpCdBody>);
    // Each level may add a transform link and a keyed link.
    Slot m_bodies[2 * HK_MAX_SHAPE_KEY_DEPTH + 2];
    int m_count = 0;
    Keyed m_keyed[HK_MAX_SHAPE_KEY_DEPTH];
    int m_numKeyed = 0;
    const hkpCdBody* m_leaf = nullptr;
};

bool KqChain::build(const hkpCdBody& root, const KqLeafPath& path)
{
    const hkpCdBody* current = &root;
    const hkpShape* shape = root.getShape();
    for (int i = 0;; ++i)
    {
        while (shape &&
               (shape->getType() == hkcdShapeType::TRANSFORM || shape->getType() == hkcdShapeType::CONVEX_TRANSFORM) &&
               m_count < 2 * HK_MAX_SHAPE_KEY_DEPTH + 1)
        {
            shape = static_cast<const hkpTransformShape*>(shape)->getChildShape();
            current = push(shape, HK_INVALID_SHAPE_KEY, current);
        }
        if (i == path.m_count)
            break;
        const hkpShapeContainer* container = shape ? shape->getContainer() : nullptr;
        if (!container || m_count >= 2 * HK_MAX_SHAPE_KEY_DEPTH + 1)
            return false;
        const KqLevel& level = path.m_levels[i];
        if (level.m_triangle)
        {
            const hkpShape* mesh = shape->getType() == hkcdShapeType::MOPP
                                       ? static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection()
                                       : shape;
            if (mesh->getType() != hkcdShapeType::EXTENDED_MESH || i + 1 != path.m_count)
                return false;
            const hkpShapeKey key = static_cast<const hkpExtendedMeshShape*>(mesh)->getKey(level.m_part, level.m_index);
            current = push(mesh, key, current);
            m_keyed[m_numKeyed++] = {container, key, current};
            break;
        }
        shape = container->getChildShape(level.m_key);
        if (!shape)
            return false;
        current = push(shape, level.m_key, current);
        m_keyed[m_numKeyed++] = {container, level.m_key, current};
    }
    m_leaf = current;
    return true;
}

bool KqChain::childrenAllowed(const hkpCollisionFilter* filter, const hkpCdBody& other) const
{
    for (int i = 0; i < m_numKeyed; ++i)
    {
        const Keyed& keyed = m_keyed[i];
        if (!keyed.m_container->isChildEnabled(keyed.m_key))
            return false;
        if (filter && !filter->isCollisionEnabled(other, *keyed.m_body, *keyed.m_container, keyed.m_key))
            return false;
    }
    return true;
}

// One pair of leaves with its nearest point, in kit terms (normal from B
// towards A, position on B).
struct KqLeafPoint
{
    KqLeafPath m_pathA;
    KqLeafPath m_pathB;
    hkVector4f m_position;
    hkVector4f m_normal;
    hkReal m_distance;
};

// Gathers Bullet's points of one pair, nearest per pair of leaves.
class KqPairPoints : public btCollisionWorld::ContactResultCallback
{
public:
    KqPairPoints(const btCollisionObject* a, hkReal tolerance)
        : m_a(a)
        , m_tolerance(tolerance)
    {
        // Bullet runs the closest-point algorithms only for a positive
        // threshold; at 0 a compound's convex children get the contact
        // algorithms, which give nothing against a phantom. Points farther
        // than the tolerance are dropped below.
        m_closestDistanceThreshold = std::max(tolerance, MinThreshold);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        const hkReal distance = point.getDistance();
        if (distance > m_tolerance)
            return 0;
        // Bullet reports in its algorithm's order, the normal on its second
        // object pointing to its first.
        const bool aFirst = wrap0->getCollisionObject() == m_a;
        KqLeafPoint found;
        kqPathOf(aFirst ? wrap0 : wrap1, found.m_pathA);
        kqPathOf(aFirst ? wrap1 : wrap0, found.m_pathB);
        found.m_position = hkKitFromBullet(aFirst ? point.m_positionWorldOnB : point.m_positionWorldOnA);
        found.m_normal = hkKitFromBullet(aFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        found.m_distance = distance;
        for (int i = 0; i < m_points.getSize(); ++i)
        {
            KqLeafPoint& held = m_points[i];
            if (held.m_pathA == found.m_pathA && held.m_pathB == found.m_pathB)
            {
                if (distance < held.m_distance)
                    held = found;
                return 0;
            }
        }
        m_points.pushBack(found);
        return 0;
    }

    // The points in the order their pairs of leaves were first met.
    const hkKitFewFirst<KqLeafPoint, 4>& points() const { return m_points; }

private:
    static constexpr hkReal MinThreshold = 1e-4f;

    const btCollisionObject* m_a;
    hkReal m_tolerance;
    hkKitFewFirst<KqLeafPoint, 4> m_points;
};

// The Bullet object of a collidable: its world object's, or for a
// collidable of no world object one made here from its shape and transform
// (only then: a Bullet object is dear to make and unmake for every pair).
class KqPairObject
{
public:
    explicit KqPairObject(const hkpCollidable& collidable)
        : m_object(hkKitBulletObjectOf(&collidable))
    {
        if (m_object || !collidable.getShape() || !collidable.getTransform())
            return;
        btCollisionObject& own = m_own.emplace();
        own.setCollisionShape(hkKitBulletShape(collidable.getShape()));
        own.setWorldTransform(hkKitToBullet(*collidable.getTransform()));
        m_object = &own;
    }
    KqPairObject(const KqPairObject&) = delete;
    KqPairObject& operator=(const KqPairObject&) = delete;

    btCollisionObject* get() const { return m_object; }

private:
    btCollisionObject* m_object;
    std::optional<btCollisionObject> m_own;
};

// The world a pair query runs in: that of b's world object, else a's.
const hkpWorld* kqWorldOfPair(const hkpCollidable& a, const hkpCollidable& b)
{
    for (const hkpCollidable* collidable : {&b, &a})
        if (collidable->getOwner() && static_cast<const hkpWorldObject*>(collidable->getOwner())->getWorld())
            return static_cast<const hkpWorldObject*>(collidable->getOwner())->getWorld();
    return nullptr;
}

// Whether a shape is a leaf whose Bullet points read back as the shape
// itself: a convex primitive, no collection and no transform.
bool kqIsConvexLeaf(const hkpShape* shape)
{
    switch (shape ? shape->getType() : hkcdShapeType::INVALID)
    {
        case hkcdShapeType::SPHERE:
        case hkcdShapeType::CYLINDER:
        case hkcdShapeType::BOX:
        case hkcdShapeType::CAPSULE:
        case hkcdShapeType::CONVEX_VERTICES: return true;
        default: return false;
    }
}

// Lists with more children than this are not looked at before the test.
constexpr int kKqMostListedLeaves = 4;

// The leaves of a collidable that is a convex leaf or a list of a few of
// them, as the chains of its points end: the root, or one list child under
// it (the chain a point's path [key] builds).
class KqConvexLeaves
{
public:
    // False for any other shape, whose leaves only Bullet's points tell.
    bool read(const hkpCollidable& root)
    {
        const hkpShape* shape = root.getShape();
        if (kqIsConvexLeaf(shape))
        {
            m_count = 1;
            return true;
        }
        if (!shape || shape->getType() != hkcdShapeType::LIST)
            return false;
        m_list = shape->getContainer();
        for (hkpShapeKey key = m_list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = m_list->getNextKey(key))
        {
            const hkpShape* child = m_list->getChildShape(key);
            if (m_count == kKqMostListedLeaves || !kqIsConvexLeaf(child))
                return false;
            m_children[m_count++] = hkpCdBody(child, key, &root);
        }
        return true;
    }

    int count() const { return m_count; }
    const hkpCdBody& leaf(int i, const hkpCollidable& root) const { return m_list ? m_children[i] : root; }
    // Whether leaf i's list child, if it has one, is enabled and the filter
    // lets other meet it (KqChain::childrenAllowed of its chain).
    bool allowed(int i, const hkpCollisionFilter* filter, const hkpCdBody& other) const
    {
        if (!m_list)
            return true;
        const hkpShapeKey key = m_children[i].getShapeKey();
        return m_list->isChildEnabled(key) &&
               (!filter || filter->isCollisionEnabled(other, m_children[i], *m_list, key));
    }

private:
    const hkpShapeContainer* m_list = nullptr;
    hkpCdBody m_children[kKqMostListedLeaves];
    int m_count = 0;
};

// False when a and b are convex leaves or short lists of them and no pair
// of their leaves passes the enable bits and the filter: every point of
// their pair test would be dropped (two characters whose layers pass
// through each other). True otherwise.
bool kqSomeLeafPairAllowed(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionFilter* filter)
{
    KqConvexLeaves leavesB;
    KqConvexLeaves leavesA;
    if (!leavesB.read(b) || !leavesA.read(a))
        return true;
    for (int i = 0; i < leavesA.count(); ++i)
        for (int j = 0; j < leavesB.count(); ++j)
            if (leavesA.allowed(i, filter, leavesB.leaf(j, b)) && leavesB.allowed(j, filter, leavesA.leaf(i, a)))
                return true;
    return false;
}

// Runs Bullet's pair test of a and b and hands each pair of leaves that the
// enable bits and the input's filter allow to report(leafA, leafB, point).
template <class Report>
void kqForEachLeafPair(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input, hkReal tolerance,
                       Report report)
{
    const KqPairObject pairA(a);
    const KqPairObject pairB(b);
    btCollisionObject* objectA = pairA.get();
    btCollisionObject* objectB = pairB.get();
    const hkpWorld* world = kqWorldOfPair(a, b);
    if (!objectA || !objectB || !world || !objectA->getCollisionShape() || !objectB->getCollisionShape())
        return;
    if (!kqSomeLeafPairAllowed(a, b, input.m_filter))
        return;
    KqPairPoints points(objectA, tolerance);
    {
        std::lock_guard<std::mutex> lock(hkKitQueryState::of(world).m_pairTests);
        hkKitDynamicsWorldOf(world)->contactPairTest(objectA, objectB, points);
    }
    for (int i = 0; i < points.points().getSize(); ++i)
    {
        const KqLeafPoint& point = points.points()[i];
        KqChain chainA;
        KqChain chainB;
        if (!chainA.build(a, point.m_pathA) || !chainB.build(b, point.m_pathB))
            continue;
        if (!chainA.childrenAllowed(input.m_filter, chainB.leaf()) ||
            !chainB.childrenAllowed(input.m_filter, chainA.leaf()))
            continue;
        if (!report(chainA.leaf(), chainB.leaf(), point))
            return;
    }
}

// The candidates of a point query of a: the world's bodies whose boxes meet
// a's box grown by the tolerance, in broadphase order.
struct KqBoxCandidates : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (const hkpWorldObject* object = hkKitWorldObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject)))
            m_found.pushBack(object->getCollidable());
        return true;
    }
    hkKitFewFirst<const hkpCollidable*, 16> m_found;
};

template <class Visit>
void kqForEachPartner(const hkpWorld* world, const hkpCollidable& a, const hkpCollisionInput& input, Visit visit)
{
    // A world object's box, or that of a shape placed by a transform.
    btVector3 boxMin;
    btVector3 boxMax;
    if (const btCollisionObject* object = hkKitBulletObjectOf(&a))
    {
        if (!object->getCollisionShape())
            return;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), boxMin, boxMax);
    }
    else if (const btCollisionShape* shape = hkKitBulletShape(a.getShape()); shape && a.getTransform())
        shape->getAabb(hkKitToBullet(*a.getTransform()), boxMin, boxMax);
    else
        return;
    const btVector3 grow(input.m_tolerance, input.m_tolerance, input.m_tolerance);
    KqBoxCandidates candidates;
    hkKitDynamicsWorldOf(world)->getBroadphase()->aabbTest(boxMin - grow, boxMax + grow, candidates);
    for (int i = 0; i < candidates.m_found.getSize(); ++i)
        if (hkKitIsQueryPartner(a, *candidates.m_found[i], input))
            visit(*candidates.m_found[i]);
}
} // namespace

bool hkKitIsQueryPartner(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input)
{
    return &a != &b && b.getType() == hkpCollidable::BROAD_PHASE_ENTITY &&
           (!input.m_filter || input.m_filter->isCollisionEnabled(a, b));
}

void hkKitGetClosestPointsOfPair(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input,
                                 hkpCdPointCollector& collector)
{
    kqForEachLeafPair(a, b, input, input.m_tolerance,
                      [&](const hkpCdBody& leafA, const hkpCdBody& leafB, const KqLeafPoint& point)
                      {
                          if (point.m_distance > collector.getEarlyOutDistance())
                              return true;
                          hkpCdPoint cdPoint(leafA, leafB);
                          cdPoint.m_contact.setPosition(point.m_position);
                          cdPoint.m_contact.setSeparatingNormal(point.m_normal, point.m_distance);
                          collector.addCdPoint(cdPoint);
                          return true;
                      });
}

void hkKitGetPenetrationsOfPair(const hkpCollidable& a, const hkpCollidable& b, const hkpCollisionInput& input,
                                hkpCdBodyPairCollector& collector)
{
    kqForEachLeafPair(a, b, input, 0.0f,
                      [&](const hkpCdBody& leafA, const hkpCdBody& leafB, const KqLeafPoint& point)
                      {
                          if (point.m_distance < 0.0f)
                              collector.addCdBodyPair(leafA, leafB);
                          return !collector.getEarlyOut();
                      });
}

namespace
{
void kqDispatcherPenetrations(const hkpCdBody& a, const hkpCdBody& b, const hkpCollisionInput& input,
                              hkpCdBodyPairCollector& collector)
{
    hkKitGetPenetrationsOfPair(static_cast<const hkpCollidable&>(a), static_cast<const hkpCollidable&>(b), input,
                               collector);
}
} // namespace

hkpCollisionDispatcher::GetPenetrationsFunc hkpCollisionDispatcher::getGetPenetrationsFunc(hkpShapeType,
                                                                                           hkpShapeType) const
{
    // Bullet's own dispatcher picks the algorithm per pair of shapes.
    return kqDispatcherPenetrations;
}

void hkpWorld::getClosestPoints(const hkpCollidable* collidable, const hkpCollisionInput& input,
                                hkpCdPointCollector& collector)
{
    if (!collidable)
        return;
    kqForEachPartner(this, *collidable, input,
                     [&](const hkpCollidable& other)
                     { hkKitGetClosestPointsOfPair(*collidable, other, input, collector); });
}

void hkpWorld::getPenetrations(const hkpCollidable* collidable, const hkpCollisionInput& input,
                               hkpCdBodyPairCollector& collector)
{
    if (!collidable)
        return;
    kqForEachPartner(this, *collidable, input,
                     [&](const hkpCollidable& other)
                     {
                         if (!collector.getEarlyOut())
                             hkKitGetPenetrationsOfPair(*collidable, other, input, collector);
                     });
}
