// Kit shapes over Bullet shapes. Every kit shape owns the Bullet shape made
// for it, tagged (user pointer and user index 2) so that Bullet's callbacks
// lead back to it; a list additionally owns one fresh Bullet shape per child,
// tagged with the list and the key. A list child is a leaf wherever it can
// be (the transforms above it become its place in the compound): Bullet's
// compound collision handles a nested compound per child at several times
// the cost of a leaf.

#include "platform/havok/KitShapes.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitMeshTree.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <atomic>
#include <cmath>

namespace
{
// Changes of every list's filter words and enable bits (see
// hkpListShape::getChangesOfAllLists).
std::atomic<hkUint32> gKitListChanges{0};
constexpr int kKitShapesBadIndexType = 0x4b570101;
constexpr int kKitShapesCodeDoesNotFit = 0x4b570102;

void kitShapesTagOwn(btCollisionShape* bullet, const hkpShape* shape)
{
    bullet->setUserPointer(const_cast<hkpShape*>(shape));
    bullet->setUserIndex2(HK_KIT_SHAPE_TAG_OWN);
}

// A compound of one child placed by a transform (the child is not owned).
btCollisionShape* kitShapesPlaced(btCollisionShape* child, const btTransform& transform)
{
    btCompoundShape* compound = new btCompoundShape(false, 1);
    compound->addChildShape(transform, child);
    return compound;
}

btCollisionShape* kitShapesBox(const hkVector4f& halfExtents, hkReal radius)
{
    btBoxShape* box = new btBoxShape(hkKitToBullet(halfExtents));
    box->setMargin(radius);
    return box;
}

// The placing compound of a capsule or cylinder owns it: both go together.
class KitShapesOwningCompound : public btCompoundShape
{
public:
    KitShapesOwningCompound()
        : btCompoundShape(false, 1)
    {
    }
    ~KitShapesOwningCompound() override
    {
        for (int i = 0; i < getNumChildShapes(); ++i)
            delete getChildShape(i);
    }
};

// Bullet's capsules and cylinders stand on the z axis through the origin:
// where one (length along z) stands on the segment from a to b.
btTransform kitShapesSegmentPlacement(const btVector3& from, const btVector3& to)
{
    const btVector3 axis = to - from;
    const btScalar length = axis.length();
    btQuaternion rotation = btQuaternion::getIdentity();
    if (length > SIMD_EPSILON)
        rotation = shortestArcQuat(btVector3(0, 0, 1), axis / length);
    return btTransform(rotation, (from + to) * 0.5f);
}

btCollisionShape* kitShapesOnSegment(btCollisionShape* shape, const btVector3& from, const btVector3& to)
{
    btCompoundShape* owning = new KitShapesOwningCompound();
    owning->addChildShape(kitShapesSegmentPlacement(from, to), shape);
    return owning;
}

btCollisionShape* kitShapesCapsule(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal radius)
{
    return new btCapsuleShapeZ(radius, (hkKitToBullet(vertexB) - hkKitToBullet(vertexA)).length());
}

// The padding rounds the cylinder's edges inside its radius.
btCollisionShape* kitShapesCylinder(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal cylinderRadius,
                                    hkReal paddingRadius)
{
    const btScalar half = (hkKitToBullet(vertexB) - hkKitToBullet(vertexA)).length() * 0.5f;
    btCylinderShapeZ* cylinder = new btCylinderShapeZ(btVector3(cylinderRadius, cylinderRadius, half));
    cylinder->setMargin(paddingRadius);
    return cylinder;
}

// The compound of a list: every child's Bullet shape (owned, tagged with the
// list and the key) and its place, of which Bullet's children are the
// enabled ones in key order. Its bounds take in the disabled children too,
// as the list's own bounds do: a child enabled between steps is then inside
// the body's broadphase box, and queries find it before the next step.
class KitShapesListCompound final : public btCompoundShape
{
public:
    explicit KitShapesListCompound(int count)
        : btCompoundShape(true, count)
    {
    }
    ~KitShapesListCompound() override
    {
        for (int i = 0; i < m_keyShapes.size(); ++i)
            delete m_keyShapes[i];
    }

    void addKey(btCollisionShape* shape, const btTransform& place)
    {
        m_keyShapes.push_back(shape);
        m_keyPlaces.push_back(place);
    }

    // Takes out Bullet's children from key `from` on and puts back those of
    // them that are enabled.
    template <class Enabled>
    void sync(int from, Enabled enabled)
    {
        // Bullet removes a child by moving the last one into its place:
        // taking them from the end keeps the rest in key order.
        while (getNumChildShapes() > 0 && getChildShape(getNumChildShapes() - 1)->getUserIndex() >= from)
            removeChildShapeByIndex(getNumChildShapes() - 1);
        for (int key = from; key < m_keyShapes.size(); ++key)
            if (enabled(key))
                addChildShape(m_keyPlaces[key], m_keyShapes[key]);
        recalculateLocalAabb();
    }

    // Bullet's own bounds shrink to a point without children: these stay
    // those of the keys, disabled or not.
    void getAabb(const btTransform& transform, btVector3& min, btVector3& max) const override
    {
        if (getNumChildShapes() > 0 || m_keyShapes.size() == 0)
        {
            btCompoundShape::getAabb(transform, min, max);
            return;
        }
        const btVector3 margin(getMargin(), getMargin(), getMargin());
        const btVector3 half = 0.5f * (m_localAabbMax - m_localAabbMin) + margin;
        const btVector3 centre = transform(0.5f * (m_localAabbMax + m_localAabbMin));
        const btMatrix3x3 basis = transform.getBasis().absolute();
        const btVector3 extent = half.dot3(basis[0], basis[1], basis[2]);
        min = centre - extent;
        max = centre + extent;
    }

    // Bullet works this out from the bounds for every manifold it makes (per
    // triangle in a closest-point pass): worked out when the bounds or the
    // margin change, and taken while the bounds and margin that decided it
    // are still those of the shape.
    btScalar getAngularMotionDisc() const override
    {
        return m_disc.decides(*this) ? m_disc.m_value : btCompoundShape::getAngularMotionDisc();
    }

    void setMargin(btScalar margin) override
    {
        btCompoundShape::setMargin(margin);
        m_disc.remember(*this);
    }

    void recalculateLocalAabb() override
    {
        m_localAabbMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        m_localAabbMax = -m_localAabbMin;
        for (int key = 0; key < m_keyShapes.size(); ++key)
        {
            btVector3 min, max;
            m_keyShapes[key]->getAabb(m_keyPlaces[key], min, max);
            m_localAabbMin.setMin(min);
            m_localAabbMax.setMax(max);
        }
        m_disc.remember(*this);
    }

private:
    // The angular motion disc with the bounds, margin and emptiness it was
    // worked out from.
    struct Disc
    {
        bool decides(const KitShapesListCompound& shape) const
        {
            return m_known && m_children == (shape.getNumChildShapes() > 0) && m_margin == shape.getMargin() &&
                   same(m_min, shape.m_localAabbMin) && same(m_max, shape.m_localAabbMax);
        }
        static bool same(const btVector3& a, const btVector3& b)
        {
            return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
        }
        void remember(const KitShapesListCompound& shape)
        {
            m_value = shape.btCompoundShape::getAngularMotionDisc();
            m_children = shape.getNumChildShapes() > 0;
            m_margin = shape.getMargin();
            m_min = shape.m_localAabbMin;
            m_max = shape.m_localAabbMax;
            m_known = true;
        }

        bool m_known = false;
        bool m_children = false;
        btScalar m_margin = 0.0f;
        btVector3 m_min;
        btVector3 m_max;
        btScalar m_value = 0.0f;
    };

    btAlignedObjectArray<btCollisionShape*> m_keyShapes;
    btAlignedObjectArray<btTransform> m_keyPlaces;
    Disc m_disc;
};

// A mesh tree as a list child: Bullet's compounds take a mesh tree only
// through a scaled shape. At unit scale, scaling each triangle and the box
// it is looked for in changes no number, so the tree is walked directly.
class KitShapesListTree final : public btScaledBvhTriangleMeshShape
{
public:
    explicit KitShapesListTree(btBvhTriangleMeshShape* tree)
        : btScaledBvhTriangleMeshShape(tree, btVector3(1, 1, 1))
    {
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& min, const btVector3& max) const override
    {
        const btVector3& scale = getLocalScaling();
        if (scale.x() == 1.0f && scale.y() == 1.0f && scale.z() == 1.0f)
            getChildShape()->processAllTriangles(callback, min, max);
        else
            btScaledBvhTriangleMeshShape::processAllTriangles(callback, min, max);
    }
};

btCollisionShape* kitShapesHull(const hkArray<hkVector4f>& vertices, hkReal radius)
{
    btConvexHullShape* hull = new btConvexHullShape();
    for (const hkVector4f& v : vertices)
        hull->addPoint(hkKitToBullet(v), false);
    hull->setMargin(radius);
    hull->recalcLocalAabb();
    return hull;
}
} // namespace

btTransform hkKitToBullet(const hkTransformf& t)
{
    const hkRotationf& r = t.getRotation();
    const btMatrix3x3 basis(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2));
    return btTransform(basis, hkKitToBullet(t.getTranslation()));
}

hkTransformf hkKitFromBullet(const btTransform& t)
{
    const btMatrix3x3& basis = t.getBasis();
    hkRotationf rotation;
    for (int c = 0; c < 3; ++c)
        rotation.setColumn(c, hkVector4f(basis[0][c], basis[1][c], basis[2][c]));
    return hkTransformf(rotation, hkKitFromBullet(t.getOrigin()));
}

btCollisionShape* hkKitBulletShape(const hkpShape* shape) { return shape ? shape->m_bullet : nullptr; }

const hkpShape* hkKitShapeOf(const btCollisionShape* shape)
{
    if (!shape || shape->getUserIndex2() != HK_KIT_SHAPE_TAG_OWN)
        return nullptr;
    return static_cast<const hkpShape*>(shape->getUserPointer());
}

bool hkKitListChildOf(const btCollisionShape* shape, const hkpListShape*& list, hkpShapeKey& key)
{
    if (!shape || shape->getUserIndex2() != HK_KIT_SHAPE_TAG_LIST_CHILD)
        return false;
    list = static_cast<const hkpListShape*>(shape->getUserPointer());
    key = hkpShapeKey(shape->getUserIndex());
    return true;
}

// ---- hkpShape

hkpShape::~hkpShape() { releaseBulletShape(); }

void hkpShape::setBulletShape(btCollisionShape* shape, bool owned)
{
    m_bullet = shape;
    m_ownsBullet = owned;
    if (owned)
        kitShapesTagOwn(shape, this);
}

void hkpShape::releaseBulletShape()
{
    if (m_ownsBullet)
        delete m_bullet;
    m_bullet = nullptr;
}

void hkpShape::getAabb(const hkTransformf& localToWorld, hkReal tolerance, hkAabb& out) const
{
    if (!m_bullet)
    {
        out.setEmpty();
        return;
    }
    btVector3 min, max;
    m_bullet->getAabb(hkKitToBullet(localToWorld), min, max);
    const btVector3 grow(tolerance, tolerance, tolerance);
    out.m_min = hkKitFromBullet(min - grow);
    out.m_max = hkKitFromBullet(max + grow);
}

btCollisionShape* hkpShape::createBulletChild(btTransform&) const
{
    return m_bullet ? kitShapesPlaced(m_bullet, btTransform::getIdentity()) : nullptr;
}

// ---- convex primitives

hkpSphereShape::hkpSphereShape(hkReal radius)
    : hkpConvexShape(hkcdShapeType::SPHERE, radius)
{
    setBulletShape(new btSphereShape(radius));
}

btCollisionShape* hkpSphereShape::createBulletChild(btTransform&) const { return new btSphereShape(getRadius()); }

hkpBoxShape::hkpBoxShape(const hkVector4f& halfExtents, hkReal radius)
    : hkpConvexShape(hkcdShapeType::BOX, radius)
    , m_halfExtents(halfExtents)
{
    setBulletShape(kitShapesBox(halfExtents, radius));
}

btCollisionShape* hkpBoxShape::createBulletChild(btTransform&) const
{
    return kitShapesBox(m_halfExtents, getRadius());
}

void hkpBoxShape::setHalfExtents(const hkVector4f& halfExtents)
{
    m_halfExtents = halfExtents;
    // Bullet keeps the box inside its margin: the size without it.
    btBoxShape* box = static_cast<btBoxShape*>(hkKitBulletShape(this));
    const btScalar margin = box->getMargin();
    box->setImplicitShapeDimensions(hkKitToBullet(halfExtents) - btVector3(margin, margin, margin));
}

hkpCapsuleShape::hkpCapsuleShape(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal radius)
    : hkpConvexShape(hkcdShapeType::CAPSULE, radius)
    , m_vertexA(vertexA)
    , m_vertexB(vertexB)
{
    setBulletShape(
        kitShapesOnSegment(kitShapesCapsule(vertexA, vertexB, radius), hkKitToBullet(vertexA), hkKitToBullet(vertexB)));
}

btCollisionShape* hkpCapsuleShape::createBulletChild(btTransform& placement) const
{
    placement = placement * kitShapesSegmentPlacement(hkKitToBullet(m_vertexA), hkKitToBullet(m_vertexB));
    return kitShapesCapsule(m_vertexA, m_vertexB, getRadius());
}

hkpCylinderShape::hkpCylinderShape(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal cylinderRadius,
                                   hkReal paddingRadius)
    : hkpConvexShape(hkcdShapeType::CYLINDER, paddingRadius)
    , m_vertexA(vertexA)
    , m_vertexB(vertexB)
    , m_cylinderRadius(cylinderRadius)
{
    setBulletShape(kitShapesOnSegment(kitShapesCylinder(vertexA, vertexB, cylinderRadius, paddingRadius),
                                      hkKitToBullet(vertexA), hkKitToBullet(vertexB)));
}

btCollisionShape* hkpCylinderShape::createBulletChild(btTransform& placement) const
{
    placement = placement * kitShapesSegmentPlacement(hkKitToBullet(m_vertexA), hkKitToBullet(m_vertexB));
    return kitShapesCylinder(m_vertexA, m_vertexB, m_cylinderRadius, getRadius());
}

hkpConvexVerticesShape::hkpConvexVerticesShape(const hkArray<hkVector4f>& vertices, hkReal radius)
    : hkpConvexShape(hkcdShapeType::CONVEX_VERTICES, radius)
    , m_vertices(vertices)
{
    setBulletShape(kitShapesHull(m_vertices, radius));
}

btCollisionShape* hkpConvexVerticesShape::createBulletChild(btTransform&) const
{
    return kitShapesHull(m_vertices, getRadius());
}

// ---- transform shapes

hkpTransformShape::hkpTransformShape(const hkpShape* childShape, const hkTransformf& transform)
    : hkpTransformShape(hkcdShapeType::TRANSFORM, childShape, transform)
{
}

hkpTransformShape::hkpTransformShape(hkpShapeType type, const hkpShape* childShape, const hkTransformf& transform)
    : hkpShape(type)
    , m_child(childShape)
    , m_transform(transform)
{
    m_child->addReference();
    setBulletShape(kitShapesPlaced(hkKitBulletShape(m_child), hkKitToBullet(m_transform)));
}

hkpTransformShape::~hkpTransformShape() { m_child->removeReference(); }

btCollisionShape* hkpTransformShape::createBulletChild(btTransform& placement) const
{
    placement = placement * hkKitToBullet(m_transform);
    return m_child->createBulletChild(placement);
}

hkpConvexTransformShape::hkpConvexTransformShape(const hkpConvexShape* childShape, const hkTransformf& transform)
    : hkpTransformShape(hkcdShapeType::CONVEX_TRANSFORM, childShape, transform)
{
}

// ---- list

hkpListShape::hkpListShape(const hkpShape* const* shapeArray, int numShapes, ReferencePolicy ref)
    : hkpShapeCollection(hkcdShapeType::LIST)
    , m_policy(ref)
{
    KitShapesListCompound* compound = new KitShapesListCompound(numShapes);
    m_children.setSize(numShapes);
    for (int i = 0; i < numShapes; ++i)
    {
        m_children[i].m_shape = shapeArray[i];
        if (ref == REFERENCE_POLICY_INCREMENT)
            shapeArray[i]->addReference();
        btTransform placement = btTransform::getIdentity();
        btCollisionShape* child = shapeArray[i]->createBulletChild(placement);
        // A child that cannot collide alone (a bare mesh) stands as an empty
        // shape that meets nothing.
        if (!child)
            child = new btEmptyShape();
        child->setUserPointer(this);
        child->setUserIndex(i);
        child->setUserIndex2(HK_KIT_SHAPE_TAG_LIST_CHILD);
        compound->addKey(child, placement);
    }
    setBulletShape(compound);
    syncBulletChildren(0);
}

hkpListShape::~hkpListShape()
{
    // The children's Bullet shapes go before the shapes they may point into.
    releaseBulletShape();
    if (m_policy == REFERENCE_POLICY_INCREMENT)
        for (const Child& child : m_children)
            child.m_shape->removeReference();
}

hkpShapeKey hkpListShape::getFirstKey() const { return m_children.isEmpty() ? HK_INVALID_SHAPE_KEY : 0; }

hkpShapeKey hkpListShape::getNextKey(hkpShapeKey key) const
{
    return key + 1 < hkpShapeKey(m_children.getSize()) ? key + 1 : HK_INVALID_SHAPE_KEY;
}

const hkpShape* hkpListShape::getChildShape(hkpShapeKey key) const
{
    return key < hkpShapeKey(m_children.getSize()) ? m_children[int(key)].m_shape : nullptr;
}

hkUint32 hkpListShape::getCollisionFilterInfo(hkpShapeKey key) const
{
    return key < hkpShapeKey(m_children.getSize()) ? m_children[int(key)].m_filterInfo : 0;
}

bool hkpListShape::isChildEnabled(hkpShapeKey key) const
{
    if (key >= hkpShapeKey(m_children.getSize()))
        return false;
    return key >= MAX_DISABLED_CHILDREN || m_children[int(key)].m_enabled;
}

void hkpListShape::setCollisionFilterInfo(hkpShapeKey key, hkUint32 filterInfo)
{
    if (key >= hkpShapeKey(m_children.getSize()) || m_children[int(key)].m_filterInfo == filterInfo)
        return;
    m_children[int(key)].m_filterInfo = filterInfo;
    countChange();
}

hkUint32 hkpListShape::getChangesOfAllLists() { return gKitListChanges.load(std::memory_order_relaxed); }

void hkpListShape::countChange()
{
    ++m_changeCount;
    gKitListChanges.fetch_add(1, std::memory_order_relaxed);
}

void hkpListShape::enableChild(hkpShapeKey key) { setChildEnabled(key, true); }

void hkpListShape::disableChild(hkpShapeKey key) { setChildEnabled(key, false); }

void hkpListShape::recalcAabbExtents()
{
    if (btCollisionShape* bullet = hkKitBulletShape(this))
        static_cast<btCompoundShape*>(bullet)->recalculateLocalAabb();
}

void hkpListShape::setChildEnabled(hkpShapeKey key, bool enabled)
{
    if (key >= hkpShapeKey(m_children.getSize()) || key >= MAX_DISABLED_CHILDREN ||
        m_children[int(key)].m_enabled == enabled)
        return;
    m_children[int(key)].m_enabled = enabled;
    countChange();
    syncBulletChildren(key);
}

void hkpListShape::syncBulletChildren(hkpShapeKey from) const
{
    static_cast<KitShapesListCompound*>(hkKitBulletShape(this))
        ->sync(int(from), [this](int key) { return isChildEnabled(hkpShapeKey(key)); });
}

// ---- extended mesh

hkpExtendedMeshShape::hkpExtendedMeshShape(hkReal radius, int numBitsForSubpartIndex)
    : hkpShapeCollection(hkcdShapeType::EXTENDED_MESH)
    , m_radius(radius)
    , m_numBitsForSubpartIndex(numBitsForSubpartIndex)
    , m_meshInterface(new btTriangleIndexVertexArray())
{
}

hkpExtendedMeshShape::~hkpExtendedMeshShape()
{
    delete m_weldingInfo;
    delete m_meshInterface;
}

btTriangleInfoMap* hkKitMeshWelding(const hkpExtendedMeshShape* mesh) { return mesh->m_weldingInfo; }

void hkKitSetMeshWelding(const hkpExtendedMeshShape* mesh, btTriangleInfoMap* welding)
{
    delete mesh->m_weldingInfo;
    mesh->m_weldingInfo = welding;
}

btTriangleIndexVertexArray* hkKitBulletMesh(const hkpExtendedMeshShape* mesh) { return mesh->m_meshInterface; }

const hkClass& hkpExtendedMeshShape::staticClass()
{
    static const hkClass meshClass("hkpExtendedMeshShape");
    return meshClass;
}

namespace
{
// Bullet's view of one subpart; empty for one it could not read.
btIndexedMesh kitShapesIndexedMesh(const hkpExtendedMeshShape::TrianglesSubpart& part)
{
    btIndexedMesh indexed;
    const bool readable = part.m_vertexBase && part.m_indexBase && part.m_numTriangles > 0 && part.m_numVertices > 0 &&
                          (part.m_stridingType == hkpExtendedMeshShape::INDICES_INT16 ||
                           part.m_stridingType == hkpExtendedMeshShape::INDICES_INT32);
    indexed.m_numTriangles = readable ? part.m_numTriangles : 0;
    indexed.m_triangleIndexBase = readable ? static_cast<const unsigned char*>(part.m_indexBase) : nullptr;
    indexed.m_triangleIndexStride = part.m_indexStriding;
    indexed.m_numVertices = readable ? part.m_numVertices : 0;
    indexed.m_vertexBase = readable ? reinterpret_cast<const unsigned char*>(part.m_vertexBase) : nullptr;
    indexed.m_vertexStride = part.m_vertexStriding;
    indexed.m_vertexType = PHY_FLOAT;
    indexed.m_indexType = part.m_stridingType == hkpExtendedMeshShape::INDICES_INT32 ? PHY_INTEGER : PHY_SHORT;
    return indexed;
}

bool kitShapesSameIndexedMesh(const btIndexedMesh& a, const btIndexedMesh& b)
{
    return a.m_numTriangles == b.m_numTriangles && a.m_triangleIndexBase == b.m_triangleIndexBase &&
           a.m_triangleIndexStride == b.m_triangleIndexStride && a.m_numVertices == b.m_numVertices &&
           a.m_vertexBase == b.m_vertexBase && a.m_vertexStride == b.m_vertexStride && a.m_indexType == b.m_indexType;
}
} // namespace

void hkpExtendedMeshShape::addTrianglesSubpart(const TrianglesSubpart& part)
{
    if (part.m_stridingType != INDICES_INT16 && part.m_stridingType != INDICES_INT32)
    {
        HK_KIT_WARN(kKitShapesBadIndexType, "Mesh subpart refused: only 16- and 32-bit indices are supported");
        return;
    }
    m_subparts.pushBack(part);
    // Appended alone: a full check per subpart would make building a mesh
    // of many subparts quadratic (the tree checks them all anyway).
    const btIndexedMesh indexed = kitShapesIndexedMesh(part);
    m_meshInterface->addIndexedMesh(indexed, indexed.m_indexType);
}

void hkpExtendedMeshShape::syncBulletMesh() const
{
    // Rewritten only when something changed: a tree over the mesh may be
    // read by queries on other threads meanwhile.
    IndexedMeshArray& parts = m_meshInterface->getIndexedMeshArray();
    bool same = parts.size() == m_subparts.getSize();
    for (int i = 0; same && i < m_subparts.getSize(); ++i)
        same = kitShapesSameIndexedMesh(parts[i], kitShapesIndexedMesh(m_subparts[i]));
    if (same)
        return;
    parts.clear();
    for (const TrianglesSubpart& part : m_subparts)
    {
        const btIndexedMesh indexed = kitShapesIndexedMesh(part);
        m_meshInterface->addIndexedMesh(indexed, indexed.m_indexType);
    }
}

int hkpExtendedMeshShape::getNumChildShapes() const
{
    int count = 0;
    for (const TrianglesSubpart& part : m_subparts)
        count += part.m_numTriangles;
    return count;
}

hkpShapeKey hkpExtendedMeshShape::getFirstKey() const
{
    for (int i = 0; i < m_subparts.getSize(); ++i)
        if (m_subparts[i].m_numTriangles > 0)
            return getKey(i, 0);
    return HK_INVALID_SHAPE_KEY;
}

hkpShapeKey hkpExtendedMeshShape::getNextKey(hkpShapeKey key) const
{
    const int subpart = int(getSubPartIndex(key));
    const int triangle = int(getTriangleIndex(key));
    if (subpart < m_subparts.getSize() && triangle + 1 < m_subparts[subpart].m_numTriangles)
        return getKey(subpart, triangle + 1);
    for (int i = subpart + 1; i < m_subparts.getSize(); ++i)
        if (m_subparts[i].m_numTriangles > 0)
            return getKey(i, 0);
    return HK_INVALID_SHAPE_KEY;
}

// ---- trees

const hkClass& hkpMoppCode::staticClass()
{
    static const hkClass codeClass("hkpMoppCode");
    return codeClass;
}

hkpMoppCode::hkpMoppCode() = default;

hkpMoppCode::~hkpMoppCode() { delete m_tree; }

hkKitMeshTree* hkKitMoppCodeTree(const hkpMoppCode* code) { return code ? code->m_tree : nullptr; }

void hkKitSetMoppCodeTree(hkpMoppCode* code, hkKitMeshTree* tree)
{
    delete code->m_tree;
    code->m_tree = tree;
}

namespace
{
bool kitShapesQuantized(const hkpExtendedMeshShape* mesh)
{
    return mesh->getNumTrianglesSubparts() <= hkpMoppBvTreeShape::MAX_QUANTIZED_SUBPARTS;
}
} // namespace

hkpMoppCode* hkpMoppUtility::buildCode(const hkpShapeContainer* container, const hkpMoppCompilerInput&)
{
    hkpMoppCode* code = new hkpMoppCode();
    if (const auto* mesh = dynamic_cast<const hkpExtendedMeshShape*>(container))
    {
        mesh->syncBulletMesh();
        code->m_tree = hkKitMeshTree::make(hkKitBulletMesh(mesh), kitShapesQuantized(mesh));
    }
    return code;
}

hkpMoppBvTreeShape::hkpMoppBvTreeShape(const hkpShapeCollection* collection, const hkpMoppCode* code)
    : hkpShape(hkcdShapeType::MOPP)
    , m_collection(collection)
    , m_code(code)
{
    m_collection->addReference();
    if (m_code)
        m_code->addReference();
    if (m_collection->getType() == hkcdShapeType::EXTENDED_MESH)
    {
        const hkpExtendedMeshShape* mesh = static_cast<const hkpExtendedMeshShape*>(collection);
        mesh->syncBulletMesh();
        btTriangleIndexVertexArray* triangles = hkKitBulletMesh(mesh);
        hkKitMeshTree* given = hkKitMoppCodeTree(code);
        if (given && !given->fits(*triangles))
        {
            HK_KIT_WARN(kKitShapesCodeDoesNotFit,
                        "Tree code does not fit its mesh (a leaf names a missing triangle): the tree is rebuilt");
            given = nullptr;
        }
        int numTriangles = 0;
        for (int i = 0; i < triangles->getIndexedMeshArray().size(); ++i)
            numTriangles += triangles->getIndexedMeshArray()[i].m_numTriangles;
        btCollisionShape* tree = nullptr;
        if (numTriangles == 0)
        {
            // Bullet cannot build a hierarchy over nothing.
            tree = new btEmptyShape();
        }
        else if (given)
        {
            auto* meshTree = new btBvhTriangleMeshShape(triangles, given->isQuantized(), false);
            meshTree->setOptimizedBvh(given);
            meshTree->setTriangleInfoMap(mesh->m_weldingInfo);
            tree = meshTree;
        }
        else
        {
            auto* meshTree = new btBvhTriangleMeshShape(triangles, kitShapesQuantized(mesh));
            meshTree->setTriangleInfoMap(mesh->m_weldingInfo);
            tree = meshTree;
        }
        // Bullet's contacts on a triangle mesh with a margin of 0.02 or more never
        // settle (a box on a flat mesh tumbles for good), so the radius is kept
        // and reported but not simulated.
        tree->setMargin(0.0f);
        setBulletShape(tree);
    }
    else
    {
        setBulletShape(hkKitBulletShape(collection), false);
    }
}

hkpMoppBvTreeShape::~hkpMoppBvTreeShape()
{
    if (m_code)
        m_code->removeReference();
    // The tree goes before the mesh it indexes.
    releaseBulletShape();
    m_collection->removeReference();
}

btCollisionShape* hkpMoppBvTreeShape::createBulletChild(btTransform& placement) const
{
    btCollisionShape* own = hkKitBulletShape(this);
    if (own->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
        return new btEmptyShape();
    if (m_collection->getType() == hkcdShapeType::EXTENDED_MESH)
        return new KitShapesListTree(static_cast<btBvhTriangleMeshShape*>(own));
    return hkpShape::createBulletChild(placement);
}
