// Closest points between two compounds that hold one child each (a list of
// one shape, as a character's capsule or a level section's mesh is), worked
// out as Bullet's compound-against-compound algorithm works them out for a
// positive threshold, without building that algorithm: Bullet's makes a pair
// cache and its arrays for every query and frees them after, which costs
// more than the child pair's own test. The child pair's test, its bounds
// tests, the child pair hook and the result's wrappers and shape ids are
// the same, so the points are too. Other compounds, and a threshold of 0
// (where Bullet keeps child algorithms between calls), go to Bullet's.
#include "platform/havok/KitBridgeBullet.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <LinearMath/btAabbUtil2.h>

namespace
{
// Whether tree node a meets node b of the other tree placed by xform and
// grown by the threshold, as Bullet's compound pair tests the two trees.
bool KitNodesMeet(const btDbvtVolume& a, const btDbvtVolume& b, const btTransform& xform, btScalar threshold)
{
    btVector3 min;
    btVector3 max;
    btTransformAabb(b.Mins(), b.Maxs(), 0.0f, xform, min, max);
    const btVector3 grow(threshold, threshold, threshold);
    return Intersect(a, btDbvtVolume::FromMM(min - grow, max + grow));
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
        if (!m_inner && result->m_closestPointDistanceThreshold > 0.0f && processLeaves(wrap0, wrap1, info, result))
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

    // The pair of single children; false (nothing done) when a compound has
    // no tree or more than one child.
    bool processLeaves(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                       const btDispatcherInfo& info, btManifoldResult* result)
    {
        const auto* compound0 = static_cast<const btCompoundShape*>(wrap0->getCollisionShape());
        const auto* compound1 = static_cast<const btCompoundShape*>(wrap1->getCollisionShape());
        const btDbvt* tree0 = compound0->getDynamicAabbTree();
        const btDbvt* tree1 = compound1->getDynamicAabbTree();
        if (!tree0 || !tree1)
            return false;
        const btDbvtNode* leaf0 = tree0->m_root;
        const btDbvtNode* leaf1 = tree1->m_root;
        if (!leaf0 || !leaf1)
            return true;
        if (leaf0->isinternal() || leaf1->isinternal())
            return false;
        const btScalar threshold = result->m_closestPointDistanceThreshold;
        const btTransform xform = wrap0->getWorldTransform().inverse() * wrap1->getWorldTransform();
        if (!KitNodesMeet(leaf0->volume, leaf1->volume, xform, threshold))
            return true;

        const int index0 = leaf0->dataAsInt;
        const int index1 = leaf1->dataAsInt;
        const btCollisionShape* child0 = compound0->getChildShape(index0);
        const btCollisionShape* child1 = compound1->getChildShape(index1);
        const btTransform place0 = wrap0->getWorldTransform() * compound0->getChildTransform(index0);
        const btTransform place1 = wrap1->getWorldTransform() * compound1->getChildTransform(index1);
        btVector3 min0, max0, min1, max1;
        child0->getAabb(place0, min0, max0);
        child1->getAabb(place1, min1, max1);
        const btVector3 grow(threshold, threshold, threshold);
        min0 -= grow;
        max0 += grow;
        if (gCompoundCompoundChildShapePairCallback && !gCompoundCompoundChildShapePairCallback(child0, child1))
            return true;
        if (!TestAabbAgainstAabb2(min0, max0, min1, max1))
            return true;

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
        return true;
    }

    btCollisionAlgorithmConstructionInfo m_info;
    btCollisionAlgorithmCreateFunc& m_bullet;
    btCollisionAlgorithm* m_inner = nullptr;
};
// The dispatcher's pool hands out blocks the size of Bullet's largest
// algorithm and does not check the size asked for.
static_assert(sizeof(KitCompoundPairQuery) <= sizeof(btCompoundCompoundCollisionAlgorithm));
} // namespace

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
