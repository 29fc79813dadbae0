// The water volume's estimate of a shape's volume: each primitive kind by
// its own rule, lists summed and transforms seen through, and every other
// shape kind (meshes, their trees) as no volume.
#include "engine/physics/PhysicsWaterPhantom.h"

#include "platform/havok/KitMath.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PublishedPhysicsWorld.h"
#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using PhysicsWaterVolume = CKitTest;

// A shape of the table, made inside the kit's run; the caller releases it.
using ShapeMaker = std::function<hkpShape*()>;

hkpShape* BoxShape(float x, float y, float z) { return new hkpBoxShape(hkVector4f(x, y, z), 0.0f); }

hkpShape* TransformOf(hkpShape* child, const hkVector4f& offset)
{
    hkQuaternionf turn;
    turn.setAxisAngle(hkVector4f(0, 0, 1), 0.7f);
    hkpShape* shape = new hkpTransformShape(child, hkTransformf(turn, offset));
    child->removeReference();
    return shape;
}

hkpShape* ListOf(std::vector<hkpShape*> children)
{
    hkpShape* list = new hkpListShape(children.data(), static_cast<int>(children.size()));
    for (hkpShape* child : children)
        child->removeReference();
    return list;
}

TEST_F(PhysicsWaterVolume, EachShapeKindHasItsEstimate)
{
    struct SCase
    {
        const char* name;
        ShapeMaker make;
        float volume;
    };
    // A unit cube's corners and its centre: the hull's box is the cube.
    const auto cubeCorners = []
    {
        hkArray<hkVector4f> corners;
        for (int i = 0; i < 8; ++i)
            corners.pushBack(hkVector4f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        corners.pushBack(hkVector4f(0, 0, 0));
        return corners;
    };
    const SCase cases[] = {
        {"sphere of radius 2: 4/3 pi r^3", [] { return new hkpSphereShape(2.0f); }, 33.510323f},
        {"box 2 x 4 x 1 by its half extents", [] { return BoxShape(1.0f, 2.0f, 0.5f); }, 8.0f},
        // Radius 1, length 2: pi r^2 h, from its 2 x 2 x 2 box.
        {"cylinder", [] { return new hkpCylinderShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 1.0f, 0.0f); },
         6.2831856f},
        // Radius 1 around a segment of 2: its box is 2 x 2 x 4.
        {"capsule", [] { return new hkpCapsuleShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 1.0f); }, 10.471975f},
        {"convex hull of a unit cube", [&] { return new hkpConvexVerticesShape(cubeCorners(), 0.0f); }, 1.0f},
        {"transform: the child's volume, wherever it stands",
         [] { return TransformOf(BoxShape(1.0f, 1.0f, 1.0f), hkVector4f(5, -3, 2)); }, 8.0f},
        {"list: the sum of its children",
         [] {
             return ListOf({BoxShape(0.5f, 0.5f, 0.5f), new hkpSphereShape(1.0f), BoxShape(1.0f, 2.0f, 0.5f)});
         },
         1.0f + 4.1887903f + 8.0f},
        {"list in a transform in a list",
         []
         {
             return ListOf(
                 {TransformOf(ListOf({BoxShape(0.5f, 0.5f, 0.5f), BoxShape(0.5f, 0.5f, 0.5f)}), hkVector4f(1, 0, 0)),
                  BoxShape(1.0f, 1.0f, 1.0f)});
         },
         10.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        hkpShape* shape = c.make();
        EXPECT_NEAR(CPhysicsWaterPhantom::ComputeVolume(shape), c.volume, c.volume * 1e-5f);
        shape->removeReference();
    }
}

TEST_F(PhysicsWaterVolume, MeshesTreesAndNothingHaveNoVolume)
{
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const uint16_t indices[] = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
    hkpExtendedMeshShape* mesh = new hkpExtendedMeshShape(0.0f, 16);
    hkpExtendedMeshShape::TrianglesSubpart part;
    part.m_vertexBase = vertices;
    part.m_numVertices = 4;
    part.m_indexBase = indices;
    part.m_numTriangles = 4;
    mesh->addTrianglesSubpart(part);
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(mesh, code);
    code->removeReference();

    EXPECT_EQ(CPhysicsWaterPhantom::ComputeVolume(mesh), 0.0f);
    EXPECT_EQ(CPhysicsWaterPhantom::ComputeVolume(tree), 0.0f);
    EXPECT_EQ(CPhysicsWaterPhantom::ComputeVolume(nullptr), 0.0f);
    // A closed tree beside a box in a list adds nothing to the box.
    const hkpShape* children[] = {tree, new hkpBoxShape(hkVector4f(1, 1, 1), 0.0f)};
    hkpListShape* list = new hkpListShape(children, 2);
    children[1]->removeReference();
    EXPECT_EQ(CPhysicsWaterPhantom::ComputeVolume(list), 8.0f);

    // Clipped, the mesh and the tree have no volume either, and leave the
    // centre as it was; the list is its box (here 4 below z = 0).
    CPublishedPhysicsWorld world; // the water joins it, as in play
    CPhysicsWaterPhantom water(1, CPhysicsWaterPhantomInfo{});
    for (const hkpShape* shape : {static_cast<const hkpShape*>(mesh), static_cast<const hkpShape*>(tree)})
    {
        Vec3 centre(1, 2, 3);
        EXPECT_EQ(
            water.ComputeClippedVolume(centre, Matrix::Identity(), hkVector4f(0, 0, 0, 0), shape, Vec4(0, 0, 1, 0)),
            0.0f);
        EXPECT_EQ(centre, Vec3(1, 2, 3));
    }
    Vec3 centre;
    EXPECT_NEAR(water.ComputeClippedVolume(centre, Matrix::Identity(), hkVector4f(0, 0, 0, 0), list, Vec4(0, 0, 1, 0)),
                4.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -0.5f, 1e-4f);

    list->removeReference();
    tree->removeReference();
    mesh->removeReference();
}
} // namespace
