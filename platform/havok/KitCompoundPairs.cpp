// Closest points between two compounds with trees (the layer's lists: a
// character's capsule, a level section's mesh trees), worked out as Bullet's
// compound-against-compound algorithm works them out for a positive
// threshold, without building that algorithm: Bullet's makes a pair cache
// and its arrays for every query and frees them after, which costs more
// than a single child pair's own test. The walk over both trees in the same
// order, the child bounds tests, the child pair hook, each child pair's own
// algorithm and the result's wrappers and shape ids are the same, so the
// points are too, in the same order. Compounds without trees, and a
// threshold of 0 (where Bullet keeps child algorithms between calls), go to
// Bullet's.
#include "platform/havok/KitBridgeBullet.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <utility>
#include <vector>

namespace
{
// Whether a rotation is exactly the identity: upright characters and level
// sections are placed unrotated, and Bullet's sums with the identity's ones
// and zeros give back the values they start from (but for the sign of an
// exact zero, which no test of bounds tells apart).
bool kitUnrotated(const btMatrix3x3& basis)
{
    return basis[0][0] == 1.0f && basis[1][1] == 1.0f && basis[2][2] == 1.0f && basis[0][1] == 0.0f &&
           basis[0][2] == 0.0f && basis[1][0] == 0.0f && basis[1][2] == 0.0f && basis[2][0] == 0.0f &&
           basis[2][1] == 0.0f;
}

// a * b, the values Bullet's product gives.
btTransform kitTimes(const btTransform& a, const btTransform& b)
{
    if (kitUnrotated(a.getBasis()))
        return btTransform(b.getBasis(), b.getOrigin() + a.getOrigin());
    return a * b;
}

// a.inverse() * b, the values Bullet's product gives.
btTransform kitRelative(const btTransform& a, const btTransform& b)
{
    if (kitUnrotated(a.getBasis()))
        return btTransform(b.getBasis(), b.getOrigin() - a.getOrigin());
    return a.inverse() * b;
}

// The nodes of one tree against those of the other placed by xform and
// grown by the threshold, as Bullet's compound pair tests the two trees (the
// same sums in the same order; the rotation's absolute value taken once).
class KitNodeTest
{
public:
    KitNodeTest(const btTransform& xform, btScalar threshold)
        : m_xform(xform)
        , m_grow(threshold, threshold, threshold)
        , m_moveOnly(kitUnrotated(xform.getBasis()))
    {
        if (!m_moveOnly)
            m_absolute = xform.getBasis().absolute();
    }

    // Whether node a meets node b of the other tree.
    bool meet(const btDbvtNode* a, const btDbvtNode* b) const
    {
        const btVector3 half = btScalar(0.5) * (b->volume.Maxs() - b->volume.Mins());
        const btVector3 middle = btScalar(0.5) * (b->volume.Maxs() + b->volume.Mins());
        if (m_moveOnly)
        {
            const btVector3 centre = middle + m_xform.getOrigin();
            return Intersect(a->volume, btDbvtVolume::FromMM(centre - half - m_grow, centre + half + m_grow));
        }
        const btVector3 centre = m_xform(middle);
        const btVector3 extent = half.dot3(m_absolute[0], m_absolute[1], m_absolute[2]);
        return Intersect(a->volume, btDbvtVolume::FromMM(centre - extent - m_grow, centre + extent + m_grow));
    }

private:
    btTransform m_xform;
    btMatrix3x3 m_absolute;
    btVector3 m_grow;
    bool m_moveOnly;
};

// The pairs of tree nodes still to visit: a stack on the call's own
// memory, moved to the heap only for deep trees.
class KitNodePairs
{
public:
    // Left uninitialised on the stack: a query clears no room it does not use.
    struct Pair
    {
        const btDbvtNode* first;
        const btDbvtNode* second;
    };

    bool empty() const { return m_count == 0; }
    void push(const btDbvtNode* a, const btDbvtNode* b)
    {
        if (m_count == kLocal && m_heap.empty())
            m_heap.assign(m_local, m_local + kLocal);
        if (m_heap.empty())
            m_local[m_count] = Pair{a, b};
        else if (m_count < int(m_heap.size()))
            m_heap[size_t(m_count)] = Pair{a, b};
        else
            m_heap.push_back(Pair{a, b});
        ++m_count;
    }
    Pair pop()
    {
        --m_count;
        return m_heap.empty() ? m_local[m_count] : m_heap[size_t(m_count)];
    }

private:
    static constexpr int kLocal = 64;
    Pair m_local[kLocal];
    std::vector<Pair> m_heap;
    int m_count = 0;
};

// A child of the first compound placed in the world with its box grown by
// the threshold: kept while the walk meets that child again (the first
// compound of a character's pairs has a single child).
struct KitPlacedChild
{
    void place(const btCompoundShape& compound, int index, const btTransform& world, btScalar threshold)
    {
        if (m_index == index)
            return;
        m_index = index;
        m_shape = compound.getChildShape(index);
        m_place = kitTimes(world, compound.getChildTransform(index));
        m_shape->getAabb(m_place, m_min, m_max);
        const btVector3 grow(threshold, threshold, threshold);
        m_min -= grow;
        m_max += grow;
    }

    int m_index = -1;
    const btCollisionShape* m_shape = nullptr;
    btTransform m_place;
    btVector3 m_min;
    btVector3 m_max;
};

// Walks the pairs of leaves of two compound trees that meet, as Bullet's
// compound pair algorithm walks them (depth first, the last pair pushed
// taken first; a pair is tested as it is pushed, so only meeting pairs are
// stacked, and the same pairs are visited in the same order as testing
// them when taken), calling leaves(child0, child1) for each until it
// answers true. Returns whether one did.
template <class FLeaves>
bool kitWalkMeetingLeaves(const btDbvt& tree0, const btDbvt& tree1, const btCollisionObjectWrapper* wrap0,
                          const btCollisionObjectWrapper* wrap1, btScalar threshold, FLeaves&& leaves)
{
    if (!tree0.m_root || !tree1.m_root)
        return false;
    const KitNodeTest test(kitRelative(wrap0->getWorldTransform(), wrap1->getWorldTransform()), threshold);
    KitNodePairs pairs;
    const auto push = [&](const btDbvtNode* a, const btDbvtNode* b)
    {
        if (test.meet(a, b))
            pairs.push(a, b);
    };
    push(tree0.m_root, tree1.m_root);
    while (!pairs.empty())
    {
        const auto [a, b] = pairs.pop();
        if (a->isinternal() && b->isinternal())
        {
            push(a->childs[0], b->childs[0]);
            push(a->childs[1], b->childs[0]);
            push(a->childs[0], b->childs[1]);
            push(a->childs[1], b->childs[1]);
        }
        else if (a->isinternal())
        {
            push(a->childs[0], b);
            push(a->childs[1], b);
        }
        else if (b->isinternal())
        {
            push(a, b->childs[0]);
            push(a, b->childs[1]);
        }
        else if (leaves(a->dataAsInt, b->dataAsInt))
            return true;
    }
    return false;
}

class KitCompoundPairQuery final : public btCollisionAlgorithm
{
public:
    KitCompoundPairQuery(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithmCreateFunc& bullet)
        : btCollisionAlgorithm(info)
        , m_info(info)
        , m_bullet(bullet)
    {
    }

    ~KitCompoundPairQuery() override
    {
        if (m_inner)
        {
            m_inner->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(m_inner);
        }
    }

    void processCollision(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        if (!m_inner && result->m_closestPointDistanceThreshold > 0.0f && processTrees(wrap0, wrap1, info, result))
            return;
        bullet(wrap0, wrap1).processCollision(wrap0, wrap1, info, result);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                   btManifoldResult* result) override
    {
        const btCollisionObjectWrapper wrap0(nullptr, body0->getCollisionShape(), body0, body0->getWorldTransform(), -1,
                                             -1);
        const btCollisionObjectWrapper wrap1(nullptr, body1->getCollisionShape(), body1, body1->getWorldTransform(), -1,
                                             -1);
        return bullet(&wrap0, &wrap1).calculateTimeOfImpact(body0, body1, info, result);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_inner)
            m_inner->getAllContactManifolds(manifolds);
    }

private:
    btCollisionAlgorithm& bullet(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1)
    {
        if (!m_inner)
            m_inner = m_bullet.CreateCollisionAlgorithm(m_info, wrap0, wrap1);
        return *m_inner;
    }

    // The pairs of children of two compounds with trees, walked as Bullet's
    // algorithm walks them; false (nothing done) when a compound has no tree.
    bool processTrees(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                      const btDispatcherInfo& info, btManifoldResult* result)
    {
        const btDbvt* tree0 = static_cast<const btCompoundShape*>(wrap0->getCollisionShape())->getDynamicAabbTree();
        const btDbvt* tree1 = static_cast<const btCompoundShape*>(wrap1->getCollisionShape())->getDynamicAabbTree();
        if (!tree0 || !tree1)
            return false;
        KitPlacedChild placed0;
        kitWalkMeetingLeaves(*tree0, *tree1, wrap0, wrap1, result->m_closestPointDistanceThreshold,
                             [&](int index0, int index1)
                             {
                                 processChildren(wrap0, wrap1, index0, index1, placed0, info, result);
                                 return false;
                             });
        return true;
    }

    void processChildren(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1, int index0,
                         int index1, KitPlacedChild& placed0, const btDispatcherInfo& info, btManifoldResult* result)
    {
        const auto* compound0 = static_cast<const btCompoundShape*>(wrap0->getCollisionShape());
        const auto* compound1 = static_cast<const btCompoundShape*>(wrap1->getCollisionShape());
        const btScalar threshold = result->m_closestPointDistanceThreshold;
        placed0.place(*compound0, index0, wrap0->getWorldTransform(), threshold);
        const btCollisionShape* child0 = placed0.m_shape;
        const btTransform& place0 = placed0.m_place;
        const btCollisionShape* child1 = compound1->getChildShape(index1);
        const btTransform place1 = kitTimes(wrap1->getWorldTransform(), compound1->getChildTransform(index1));
        btVector3 min1, max1;
        child1->getAabb(place1, min1, max1);
        if (gCompoundCompoundChildShapePairCallback && !gCompoundCompoundChildShapePairCallback(child0, child1))
            return;
        if (!TestAabbAgainstAabb2(placed0.m_min, placed0.m_max, min1, max1))
            return;

        const btCollisionObjectWrapper childWrap0(wrap0, child0, wrap0->getCollisionObject(), place0, -1, index0);
        const btCollisionObjectWrapper childWrap1(wrap1, child1, wrap1->getCollisionObject(), place1, -1, index1);
        btCollisionAlgorithm* pass =
            m_dispatcher->findAlgorithm(&childWrap0, &childWrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        const btCollisionObjectWrapper* outer0 = result->getBody0Wrap();
        const btCollisionObjectWrapper* outer1 = result->getBody1Wrap();
        result->setBody0Wrap(&childWrap0);
        result->setBody1Wrap(&childWrap1);
        result->setShapeIdentifiersA(-1, index0);
        result->setShapeIdentifiersB(-1, index1);
        pass->processCollision(&childWrap0, &childWrap1, info, result);
        result->setBody0Wrap(outer0);
        result->setBody1Wrap(outer1);
        pass->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(pass);
    }

    btCollisionAlgorithmConstructionInfo m_info;
    btCollisionAlgorithmCreateFunc& m_bullet;
    btCollisionAlgorithm* m_inner = nullptr;
};
// The dispatcher's pool hands out blocks the size of Bullet's largest
// algorithm and does not check the size asked for.
static_assert(sizeof(KitCompoundPairQuery) <= sizeof(btCompoundCompoundCollisionAlgorithm));
} // namespace

bool hkKitCompoundLeavesMeet(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                             btScalar threshold)
{
    const btDbvt* tree0 = static_cast<const btCompoundShape*>(wrap0->getCollisionShape())->getDynamicAabbTree();
    const btDbvt* tree1 = static_cast<const btCompoundShape*>(wrap1->getCollisionShape())->getDynamicAabbTree();
    return kitWalkMeetingLeaves(*tree0, *tree1, wrap0, wrap1, threshold, [](int, int) { return true; });
}

hkKitCompoundPairQueries::hkKitCompoundPairQueries(btCollisionAlgorithmCreateFunc* bullet)
    : m_bullet(bullet)
{
}

btCollisionAlgorithm* hkKitCompoundPairQueries::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                         const btCollisionObjectWrapper* wrap0,
                                                                         const btCollisionObjectWrapper* wrap1)
{
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(KitCompoundPairQuery));
    (void)wrap0;
    (void)wrap1;
    return new (memory) KitCompoundPairQuery(info, *m_bullet);
}
