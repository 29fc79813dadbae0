// Welding over Bullet's internal-edge utility: the edge information of a
// mesh's triangles (btGenerateInternalEdgeInfo over its tree, kept with the
// mesh, so that a shape cache carries it) and, for every contact point on a
// welded triangle, Bullet's normal correction. Bullet's correction only
// finds the information when the body's own shape is the mesh tree, so for
// a tree under a list it is handed a stand-in object whose shape is the tree.
#include "platform/havok/KitMeshWelding.h"

#include "platform/havok/KitBridgeBullet.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

namespace
{
// The mesh tree a triangle's wrapper belongs to: its parent's shape, or the
// tree a list child's scaled shape wraps.
btBvhTriangleMeshShape* KitWeldTreeOf(const btCollisionObjectWrapper* triangle)
{
    if (triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || !triangle->m_parent)
        return nullptr;
    const btCollisionShape* parent = triangle->m_parent->getCollisionShape();
    if (parent->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return const_cast<btScaledBvhTriangleMeshShape*>(static_cast<const btScaledBvhTriangleMeshShape*>(parent))
            ->getChildShape();
    if (parent->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(parent));
    return nullptr;
}

void KitWeldAdjust(btManifoldPoint& point, const btCollisionObjectWrapper* triangle,
                   const btCollisionObjectWrapper* other, int part, int index)
{
    btBvhTriangleMeshShape* tree = KitWeldTreeOf(triangle);
    if (!tree || !tree->getTriangleInfoMap())
        return;
    // One stand-in per thread, given the tree and its place for each point:
    // a Bullet object is dear to make and unmake for every contact point.
    thread_local btCollisionObject standIn;
    standIn.setCollisionShape(tree);
    standIn.setWorldTransform(triangle->getWorldTransform());
    const btCollisionObjectWrapper wrapper(nullptr, triangle->getCollisionShape(), &standIn,
                                           triangle->getWorldTransform(), part, index);
    btAdjustInternalEdgeContacts(point, &wrapper, other, part, index);
}
} // namespace

hkResult hkpMeshWeldingUtility::computeWeldingInfo(const hkpExtendedMeshShape* mesh, const hkpMoppBvTreeShape* tree,
                                                   hkpWeldingUtility::WeldingType weldingType, bool, bool)
{
    if (!mesh || !tree || tree->getShapeCollection() != mesh)
        return HK_FAILURE;
    btCollisionShape* bullet = hkKitBulletShape(tree);
    if (weldingType == hkpWeldingUtility::WELDING_TYPE_NONE || !bullet ||
        bullet->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return HK_SUCCESS; // nothing asked, or a mesh without triangles
    auto* triangles = static_cast<btBvhTriangleMeshShape*>(bullet);
    if (!hkKitMeshWelding(mesh))
    {
        auto* welding = new btTriangleInfoMap();
        btGenerateInternalEdgeInfo(triangles, welding);
        hkKitSetMeshWelding(mesh, welding);
    }
    triangles->setTriangleInfoMap(hkKitMeshWelding(mesh));
    return HK_SUCCESS;
}

bool hkKitShapeWelds(const hkpShape* shape, int depth)
{
    if (!shape || depth > 16)
        return false;
    switch (shape->getType())
    {
        case hkcdShapeType::MOPP:
            return hkKitShapeWelds(static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection(), depth + 1);
        case hkcdShapeType::EXTENDED_MESH:
            return hkKitMeshWelding(static_cast<const hkpExtendedMeshShape*>(shape)) != nullptr;
        case hkcdShapeType::LIST:
        {
            const hkpShapeContainer* list = shape->getContainer();
            for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
                if (hkKitShapeWelds(list->getChildShape(key), depth + 1))
                    return true;
            return false;
        }
        case hkcdShapeType::TRANSFORM:
            return hkKitShapeWelds(static_cast<const hkpTransformShape*>(shape)->getChildShape(), depth + 1);
        default: return false;
    }
}

void hkKitApplyWeldingFlag(btCollisionObject* object, const hkpShape* shape)
{
    int flags = object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (hkKitShapeWelds(shape))
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    object->setCollisionFlags(flags);
}

bool hkKitWeldContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                      const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    KitWeldAdjust(point, wrap0, wrap1, part0, index0);
    KitWeldAdjust(point, wrap1, wrap0, part1, index1);
    return false;
}
