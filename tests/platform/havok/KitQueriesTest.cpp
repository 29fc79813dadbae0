// The kit world's queries: ray hits with their key paths and filter
// questions, closest points and penetrations.

#include "tests/platform/havok/KitQueriesWorld.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitQueries.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Absolute tolerance, used both for hit fractions along a ray and for distances in world units.
constexpr hkReal kNear = 1e-3f;
// Half of pi, in radians.
constexpr hkReal kQuarterTurn = 1.5707963f;

// The nearer body must win whatever order the two were added in. The ground is added first here
// and lies further down the ray, so a query that kept its first hit would fail.
TEST_F(KitQueries, ClosestRayHitIsTheNearerBodyAndAllHitsHoldBoth)
{
    hkpRigidBody* ground = SKitScene::AddGround(m_world);
    hkpRigidBody* box =
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 2.0f),
                                                   hkpMotion::MOTION_FIXED));

    struct SCase
    {
        const char* name;
        hkReal x;
        hkReal startFraction; // the output's fraction before the cast
        const hkpRigidBody* hit;
        hkReal fraction;
    };
    // The box is centred at z = 2 with half extent 0.5, so its top is at 2.5, and at x = 3 the ray
    // passes it and reaches the ground's top at 0. With a start fraction of 0.3 the box lies too
    // far along the ray to count, and the output must keep both its null collidable and its 0.3.
    const SCase cases[] = {
        {"through the box onto the ground", 0.0f, 1.0f, box, FractionAt(2.5f)},
        {"beside the box", 3.0f, 1.0f, ground, FractionAt(0.0f)},
        {"beyond the start fraction", 0.0f, 0.3f, nullptr, 0.3f},
        {"off the ground", 30.0f, 1.0f, nullptr, 1.0f},
    };
    for (const SCase& c : cases)
    {
        hkpWorldRayCastOutput output;
        output.m_hitFraction = c.startFraction;
        m_world->castRay(Down(c.x, 0.0f), output);
        EXPECT_EQ(output.m_rootCollidable, c.hit ? c.hit->getCollidable() : nullptr) << c.name;
        EXPECT_NEAR(output.m_hitFraction, c.fraction, kNear) << c.name;
        // The key path holds one key per container entered. Both bodies here carry a single shape
        // with no container, so the path stays empty on a hit as well as on a miss.
        EXPECT_TRUE(Keys(output).empty()) << c.name;
        if (c.hit)
        {
            EXPECT_TRUE(output.m_normal.equals3(hkVector4f(0.0f, 0.0f, 1.0f))) << c.name;
        }
    }

    hkpAllRayHitCollector all;
    m_world->castRay(Down(0.0f, 0.0f), all);
    ASSERT_EQ(all.getNumHits(), 2);
    // The indices below mean nearest first, which holds only once the hits are sorted by fraction.
    all.sortHits();
    EXPECT_EQ(all.getHits()[0].m_rootCollidable, box->getCollidable());
    EXPECT_NEAR(all.getHits()[0].m_hitFraction, FractionAt(2.5f), kNear);
    EXPECT_EQ(all.getHits()[1].m_rootCollidable, ground->getCollidable());
    EXPECT_NEAR(all.getHits()[1].m_hitFraction, FractionAt(0.0f), kNear);

    // Without the reset the two hits of the cast above would still be held and hasHit() would be
    // true for a ray that meets nothing.
    all.reset();
    m_world->castRay(Down(30.0f, 0.0f), all);
    EXPECT_FALSE(all.hasHit());
}

TEST_F(KitQueries, ListChildrenAreHitByTheirOwnWordsAndEnableBits)
{
    // Three stacked children on layers 1, 2, 3, the top one first.
    hkpListShape* list = ListOf({BoxAt(0, 0, 3), BoxAt(0, 0, 2), BoxAt(0, 0, 1)});
    // Key k gets layer k + 1, so key 0 is on layer 1, key 1 on layer 2 and key 2 on layer 3. A ray
    // mask has to contain bit k + 1 to reach child k.
    for (hkpShapeKey key = 0; key < 3; ++key)
        list->setCollisionFilterInfo(key, hkpGroupFilter::calcFilterInfo(int(key) + 1));
    hkpRigidBody* body = AddFixed(list, hkpGroupFilter::calcFilterInfo(4));

    // The body's own word (layer 4) is asked first: every mask but the last
    // lets it through.
    constexpr hkUint32 kAll = 0xffffffffu;
    // The bit of layer 4, the body's own. A mask without it is refused before any child is looked
    // at.
    constexpr hkUint32 kBody = 1u << 4;
    struct SCase
    {
        const char* name;
        hkUint32 mask;
        bool askChildren;
        int disabledKey; // -1 none
        int hitKey;      // -1 no hit
    };
    // For "layers 2 and 3" the mask is 16 + 4 + 8 = 28. The body passes by bit 4, child 0 on layer
    // 1 is skipped, and child 1 is hit at z = 2.5. With the children not asked, a mask of 24 still
    // hits child 0, since the body's word alone decides. A disabled child is skipped in both
    // modes, because the enable bits are not part of the filter question.
    const SCase cases[] = {
        {"every layer", kAll, true, -1, 0},
        {"layers 2 and 3", kBody | (1u << 2) | (1u << 3), true, -1, 1},
        {"layer 3 only", kBody | (1u << 3), true, -1, 2},
        {"children not asked", kBody | (1u << 3), false, -1, 0},
        {"top child disabled", kAll, true, 0, 1},
        {"disabled child even unasked", kBody | (1u << 3), false, 0, 1},
        {"no child layer", kBody, true, -1, -1},
        {"body's own layer refused", ~kBody, true, -1, -1},
    };
    for (const SCase& c : cases)
    {
        // The list is already in use by the body, so this also checks that a change to the enable
        // bits reaches the next cast without a step in between.
        if (c.disabledKey >= 0)
            list->disableChild(hkpShapeKey(c.disabledKey));
        hkpWorldRayCastOutput output;
        m_world->castRay(Down(0, 0, c.mask, c.askChildren), output);
        if (c.hitKey < 0)
        {
            EXPECT_FALSE(output.hasHit()) << c.name;
        }
        else
        {
            EXPECT_EQ(output.m_rootCollidable, body->getCollidable()) << c.name;
            // The path has a single entry, the key in the list, because each child is a plain box.
            EXPECT_EQ(Keys(output), std::vector<hkpShapeKey>{hkpShapeKey(c.hitKey)}) << c.name;
            // The children's tops are one unit apart from 3.5 downwards, so key 1 is hit at 2.5
            // and key 2 at 1.5.
            EXPECT_NEAR(output.m_hitFraction, FractionAt(3.5f - hkReal(c.hitKey)), kNear) << c.name;
        }
        // Puts the shared list back to all children enabled, which the next case takes for
        // granted.
        if (c.disabledKey >= 0)
            list->enableChild(hkpShapeKey(c.disabledKey));
    }

    // Every child, in key order, each with its own key.
    hkpAllRayHitCollector all;
    // The mask is 16 + 2 + 8 = 26, which lets layers 1 and 3 through, so child 1 on layer 2 is
    // missing between the two hits. The hits are not sorted here, so the order in which they are
    // collected is part of what is checked.
    m_world->castRay(Down(0, 0, kBody | (1u << 1) | (1u << 3)), all);
    ASSERT_EQ(all.getNumHits(), 2);
    EXPECT_EQ(Keys(all.getHits()[0]), std::vector<hkpShapeKey>{0});
    EXPECT_EQ(Keys(all.getHits()[1]), std::vector<hkpShapeKey>{2});
}

// Two subparts side by side at z = 0: subpart 0 over x in [-2, 0], subpart 1
// over [0, 2], each a square of two triangles split along its diagonal.
class KitMeshQueries : public KitQueries
{
protected:
    // Builds the mesh and its tree anew on each call and returns the tree with one reference,
    // which the caller must release or hand on.
    static hkpMoppBvTreeShape* Mesh()
    {
        // The arrays are static so that the pointers given to the subparts stay valid after the
        // function returns. Both corner lists run counterclockwise from the lower left, so one
        // index list serves both subparts.
        static const float left[] = {-2, -2, 0, 0, -2, 0, 0, 2, 0, -2, 2, 0};
        static const float right[] = {0, -2, 0, 2, -2, 0, 2, 2, 0, 0, 2, 0};
        // The shared diagonal runs from the lower left to the upper right corner, on the right
        // subpart along y = 2x - 2 and on the left along y = 2x + 2. Triangle 0 is the half below
        // it and triangle 1 the half above. The expected keys in the tests below follow from this.
        static const hkUint16 indices[] = {0, 1, 2, 0, 2, 3};
        hkpExtendedMeshShape* mesh = new hkpExtendedMeshShape();
        // Gives the upper 16 bits of a 32 bit key to the subpart and leaves the lower 16 for the
        // triangle. Triangle() shifts by the same 16, so the two must change together.
        mesh->setNumBitsForSubpartIndex(16);
        for (const float* vertices : {left, right})
        {
            hkpExtendedMeshShape::TrianglesSubpart part;
            part.m_vertexBase = vertices;
            part.m_numVertices = 4;
            part.m_indexBase = indices;
            part.m_numTriangles = 2;
            mesh->addTrianglesSubpart(part);
        }
        hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
        hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(mesh, code);
        // The tree holds its own references to the code and the mesh, so the ones from their
        // creation are dropped here and releasing the tree later frees all three.
        code->removeReference();
        mesh->removeReference();
        return tree;
    }
    // Packs a leaf key the way the mesh does: subpart 1, triangle 1 gives 0x10001.
    static hkpShapeKey Triangle(hkUint32 subpart, hkUint32 triangle) { return (subpart << 16) | triangle; }
};

TEST_F(KitMeshQueries, MeshHitsGiveTheKeyPathDownToSubpartAndTriangle)
{
    struct SCase
    {
        const char* name;
        // A function and not a ready shape, so that each case builds its shape just before it is
        // used and gives its reference away to AddFixed().
        hkpShape* (*build)();
        hkReal x;
        hkReal y;
        hkReal surface;
        // Keys from the outermost container inwards. Lists and meshes add a key each, while trees
        // and transform shapes add none: the last case goes through list, transform, tree and mesh
        // and still has two keys.
        std::vector<hkpShapeKey> keys;
    };
    // Which triangle a ray meets follows from the diagonal. At (1.5, -1) the right diagonal is at
    // y = 2 * 1.5 - 2 = 1, the point lies below it, and the hit is triangle 0 of subpart 1. At
    // (-1.5, 1) the left diagonal is at y = -1, the point lies above it, and the hit is triangle 1
    // of subpart 0.
    const SCase cases[] = {
        {"tree alone, right subpart, first triangle",
         [] { return static_cast<hkpShape*>(Mesh()); },
         1.5f,
         -1.0f,
         0.0f,
         {Triangle(1, 0)}},
        {"tree alone, left subpart, second triangle",
         [] { return static_cast<hkpShape*>(Mesh()); },
         -1.5f,
         1.0f,
         0.0f,
         {Triangle(0, 1)}},
        {"list child 1",
         [] {
             // The box at (5, 5) is out of the ray's way. It is there to push the mesh to key 1,
             // so that a path that lost the list key or always gave 0 would show.
             return static_cast<hkpShape*>(ListOf({BoxAt(5, 5, 0), Mesh()}));
         },
         0.5f,
         1.0f,
         0.0f,
         {1, Triangle(1, 1)}},
        {"list in a list",
         [] {
             // The outer list gives 0, the inner list 1 and the mesh its triangle, which checks
             // the order of the path as well as its length.
             return static_cast<hkpShape*>(ListOf({ListOf({BoxAt(5, 5, 0), Mesh()}), BoxAt(-5, 5, 0)}));
         },
         -0.5f,
         -1.5f,
         0.0f,
         {0, 1, Triangle(0, 0)}},
        {"transformed tree in a list",
         []
         {
             hkpMoppBvTreeShape* tree = Mesh();
             // Raises the mesh by 1 without turning it, so the surface is expected at z = 1 and
             // the normal stays straight up.
             hkpShape* raised =
                 new hkpTransformShape(tree, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0, 0, 1)));
             tree->removeReference();
             return static_cast<hkpShape*>(ListOf({BoxAt(5, 5, 0), raised}));
         },
         1.5f,
         1.5f,
         1.0f,
         {1, Triangle(1, 1)}},
    };
    for (const SCase& c : cases)
    {
        hkpRigidBody* body = AddFixed(c.build());
        hkpWorldRayCastOutput output;
        m_world->castRay(Down(c.x, c.y), output);
        EXPECT_EQ(output.m_rootCollidable, body->getCollidable()) << c.name;
        EXPECT_EQ(Keys(output), c.keys) << c.name;
        EXPECT_NEAR(output.m_hitFraction, FractionAt(c.surface), kNear) << c.name;
        EXPECT_TRUE(output.m_normal.equals3(hkVector4f(0.0f, 0.0f, 1.0f))) << c.name;
        // The cases' meshes lie at nearly the same place, so a body left behind would be hit by
        // the next case's ray.
        m_world->removeEntity(body);
    }
}

// Casts the same rays through the kit world and through Bullet's single object ray test and
// compares the two. Bullet's answer is the reference, so no case says by itself whether a ray
// should hit.
TEST_F(KitMeshQueries, RaysAtAMeshsRimHitWhatBulletsRayTestOfItsTrianglesHits)
{
    // Bullet's triangle test takes a hit a hair outside a triangle's edge
    // (a ten-thousandth of its size). Rays just inside and outside the
    // mesh's outer edges and corners, the mesh placed away from the origin
    // in a list whose boxes (off the rays' way) take the body's bounds past
    // the mesh's, hit where Bullet's own ray test of the mesh's tree hits,
    // at the same fraction.
    hkpMoppBvTreeShape* mesh = Mesh();
    // This test goes on using the mesh through the plain Bullet object, so it takes a reference of
    // its own beside the one that goes to the list.
    mesh->addReference();
    const hkVector4f place(5.0f, 3.0f, 1.0f);
    // The boxes span 2.5 to 3.5 on either side of the middle, while the rays go no further out
    // than 2.01. They widen the body's bounds, so a ray just outside the mesh still enters them
    // and the outcome is left to the triangles.
    AddFixed(ListOf({BoxAt(3, 3, 5), mesh, BoxAt(-3, -3, 5)}), 0, place);
    // Shares the kit shape's own Bullet shape and has the same translation as the body. It is
    // never added to a world, since rayTestSingle() takes the object, shape and transform
    // directly.
    btCollisionObject plain;
    plain.setCollisionShape(hkKitBulletShape(mesh));
    plain.setWorldTransform(btTransform(btQuaternion::getIdentity(), hkKitToBullet(place)));
    int hits = 0;
    // The offset is measured outwards: negative values lie inside the mesh. The four rays of each
    // offset go to the right edge, the lower edge, the upper right corner and the left edge, which
    // makes 9 * 4 = 36 rays in all.
    for (const hkReal offset : {-1e-3f, -1e-5f, 0.0f, 3e-5f, 1e-4f, 1.5e-4f, 3e-4f, 1e-3f, 1e-2f})
        for (const auto& [x, y] : {std::pair{2.0f + offset, 0.5f}, std::pair{-0.5f, -2.0f - offset},
                                   std::pair{2.0f + offset, 2.0f + offset}, std::pair{-2.0f - offset, 1.0f}})
        {
            // Nine significant digits identify a float uniquely, so a failing ray can be repeated
            // exactly. Fewer would print 2 and 2.00003 nearly alike.
            SCOPED_TRACE(testing::Message() << "ray at " << std::setprecision(9) << x << ", " << y);
            // The offsets are in the mesh's own space, so the body's place is added to cast the
            // ray in the world.
            const hkpWorldRayCastInput input = Down(place(0) + x, place(1) + y);
            hkpWorldRayCastOutput kit;
            m_world->castRay(input, kit);
            const btVector3 from = hkKitToBullet(input.m_from);
            const btVector3 to = hkKitToBullet(input.m_to);
            btCollisionWorld::ClosestRayResultCallback bullet(from, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &plain,
                                            plain.getCollisionShape(), plain.getWorldTransform(), bullet);
            EXPECT_EQ(kit.hasHit(), bullet.hasHit());
            if (kit.hasHit() && bullet.hasHit())
            {
                // Compared exactly and not within kNear. The kit has to do the same arithmetic in
                // the same space as Bullet, as a difference in the last bit can turn a hit at the
                // rim into a miss.
                EXPECT_EQ(kit.m_hitFraction, bullet.m_closestHitFraction);
                ++hits;
            }
        }
    // Some rays outside the rim hit and some do not.
    EXPECT_GT(hits, 12);
    EXPECT_LT(hits, 36);
    mesh->removeReference();
}

// The closest triangle hit of a segment by Bullet's own walk of a mesh's
// tree: fraction, subpart and triangle.
struct SBulletTriangleHit : btTriangleRaycastCallback
{
    using btTriangleRaycastCallback::btTriangleRaycastCallback;
    // Bullet calls this for a triangle nearer than the closest so far and takes the returned
    // fraction as the new limit. Returning the fraction unchanged therefore leaves the closest
    // triangle in the members when the walk ends.
    btScalar reportHit(const btVector3&, btScalar fraction, int part, int triangle) override
    {
        m_part = part;
        m_triangle = triangle;
        return fraction;
    }
    // Stays -1 when no triangle is reported, which is how the test tells a miss.
    int m_part = -1;
    int m_triangle = -1;
};

TEST_F(KitMeshQueries, ClosestHitsOnARollingMeshAreThoseOfBulletsTreeWalk)
{
    // Four subparts of 8 x 8 quads over hills a unit high, placed away from
    // the origin. Rays every way through it, some level, some in a plane of
    // x, some ending short of it and some from below, hit what Bullet's own
    // walk of the same tree hits: the same triangle at the same fraction.
    constexpr int kQuads = 8;
    // Eight quads in a row need nine vertices, so a subpart has 81 vertices and 8 * 8 * 2 = 128
    // triangles.
    constexpr int kSide = kQuads + 1;
    std::vector<std::vector<float>> vertices(4);
    std::vector<hkUint16> indices;
    for (int part = 0; part < 4; ++part)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                // Subparts 0 and 1 lie side by side in x, and 2 and 3 behind them in y. Neighbours
                // both have vertices on their common border (x = 8 is the last column of one and
                // the first of the next), so the surface spans 0 to 16 both ways without a gap.
                const float px = float((part % 2) * kQuads + x);
                const float py = float((part / 2) * kQuads + y);
                vertices[size_t(part)].insert(vertices[size_t(part)].end(),
                                              {px, py, std::sin(px * 0.9f) * std::cos(py * 0.7f)});
            }
    for (int y = 0; y < kQuads; ++y)
        for (int x = 0; x < kQuads; ++x)
        {
            // The quad's lower left vertex, with c the one a row above it. The first quad has a =
            // 0 and c = 9 and gives the triangles 0, 1, 10 and 0, 10, 9. The last has a = 70 and
            // reaches index 80, the last vertex. All four subparts use this one list.
            const hkUint16 a = hkUint16(y * kSide + x);
            const hkUint16 c = hkUint16(a + kSide);
            indices.insert(indices.end(), {a, hkUint16(a + 1), hkUint16(c + 1), a, hkUint16(c + 1), c});
        }
    hkpExtendedMeshShape* mesh = new hkpExtendedMeshShape();
    mesh->setNumBitsForSubpartIndex(16);
    for (const std::vector<float>& part : vertices)
    {
        hkpExtendedMeshShape::TrianglesSubpart subpart;
        // The subparts are given raw pointers into the vectors, so all vertices and indices have
        // to be in place first: a later insert could move the storage.
        subpart.m_vertexBase = part.data();
        subpart.m_numVertices = kSide * kSide;
        subpart.m_indexBase = indices.data();
        subpart.m_numTriangles = kQuads * kQuads * 2;
        mesh->addTrianglesSubpart(subpart);
    }
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(mesh, code);
    code->removeReference();
    mesh->removeReference();
    // Kept for the direct use of the tree's Bullet shape below, beside the reference given to
    // AddFixed().
    tree->addReference();
    const hkVector4f place(3.0f, -2.0f, 0.5f);
    AddFixed(tree, 0, place);
    auto* plain = static_cast<btBvhTriangleMeshShape*>(hkKitBulletShape(tree));
    // Confirms the type that the cast above took for granted, before the shape is used as a
    // triangle mesh.
    ASSERT_EQ(plain->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);

    // A fixed seed, so that a failing ray number means the same ray on the next run of the same
    // build.
    uint32_t seed = 2024u;
    const auto next = [&seed]
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The
        // top 24 bits are used, and a float holds these exactly, so the result lies in [0, 1) and
        // is never rounded up to 1.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    int hits = 0;
    for (int i = 0; i < 600; ++i)
    {
        // Only the two ends are replaced below; whatever else Down() sets in the input stays.
        hkpWorldRayCastInput input = Down(0, 0);
        // Both ends are drawn from x and y in [-4, 20) and z in [-3, 5). The placed mesh covers x
        // from 3 to 19, y from -2 to 14 and z within half a unit below and 1.5 above zero, so the
        // ends fall on every side of it and rays may miss it or stop short.
        input.m_from.set(-4.0f + 24.0f * next(), -4.0f + 24.0f * next(), -3.0f + 8.0f * next());
        input.m_to.set(-4.0f + 24.0f * next(), -4.0f + 24.0f * next(), -3.0f + 8.0f * next());
        // Level rays and rays in a plane of x have a direction component of exactly zero, the
        // special case of tests that divide by the direction. Where i is a multiple of 35 both
        // apply and the ray runs along y alone.
        if (i % 5 == 0)
            input.m_to(2) = input.m_from(2);
        if (i % 7 == 0)
            input.m_to(0) = input.m_from(0);
        SCOPED_TRACE(testing::Message() << "ray " << i);
        hkpWorldRayCastOutput kit;
        m_world->castRay(input, kit);
        // performRaycast() works in the shape's own space. The body is moved but not turned, so
        // subtracting its place is the whole conversion.
        const btVector3 from = hkKitToBullet(input.m_from) - hkKitToBullet(place);
        const btVector3 to = hkKitToBullet(input.m_to) - hkKitToBullet(place);
        SBulletTriangleHit bullet(from, to);
        plain->performRaycast(&bullet, from, to);
        // An assertion that ends the test, so past the check below both sides are known to have a
        // hit and the subpart and triangle are not -1.
        ASSERT_EQ(kit.hasHit(), bullet.m_part >= 0);
        if (!kit.hasHit())
            continue;
        ++hits;
        // Exact equality again: on a rolling surface two triangles sharing an edge can be hit at
        // almost the same fraction, and a small difference in arithmetic would choose the other
        // one.
        EXPECT_EQ(kit.m_hitFraction, bullet.m_hitFraction);
        EXPECT_EQ(Keys(kit),
                  (std::vector<hkpShapeKey>{Triangle(hkUint32(bullet.m_part), hkUint32(bullet.m_triangle))}));
    }
    // Many rays cross the hills, not all.
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, 600);
    tree->removeReference();
}

// The ray crosses one triangle of each copy, and exactly two hits are expected, so a triangle
// reported twice or a search that stops after the first copy fails.
TEST_F(KitMeshQueries, AllHitsOfAMeshComeOncePerTriangleCrossed)
{
    // Two copies of the mesh, one a unit above the other, in one list.
    hkpMoppBvTreeShape* upper = Mesh();
    hkpShape* raised = new hkpTransformShape(upper, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0, 0, 1)));
    upper->removeReference();
    AddFixed(ListOf({Mesh(), raised}));

    hkpAllRayHitCollector all;
    m_world->castRay(Down(1.5f, -1.0f), all);
    ASSERT_EQ(all.getNumHits(), 2);
    // The raised copy is list child 1 but the first one met from above, so after sorting the keys
    // come in the order 1, 0.
    all.sortHits();
    EXPECT_EQ(Keys(all.getHits()[0]), (std::vector<hkpShapeKey>{1, Triangle(1, 0)}));
    EXPECT_NEAR(all.getHits()[0].m_hitFraction, FractionAt(1.0f), kNear);
    EXPECT_EQ(Keys(all.getHits()[1]), (std::vector<hkpShapeKey>{0, Triangle(1, 0)}));
    EXPECT_NEAR(all.getHits()[1].m_hitFraction, FractionAt(0.0f), kNear);

    // From below, the lower mesh first, its normal facing down to the start.
    hkpWorldRayCastInput up = Down(1.5f, -1.0f);
    // The same line with its ends exchanged. The nearest surface is now the lower copy, list child
    // 0, at z = 0.
    std::swap(up.m_from, up.m_to);
    hkpWorldRayCastOutput first;
    m_world->castRay(up, first);
    EXPECT_EQ(Keys(first), (std::vector<hkpShapeKey>{0, Triangle(1, 0)}));
    EXPECT_TRUE(first.m_normal.equals3(hkVector4f(0.0f, 0.0f, -1.0f)));
}

TEST_F(KitMeshQueries, ClosestPointsOnAMeshNameTheTriangle)
{
    hkpRigidBody* mesh = AddFixed(Mesh());
    // A small box 0.1 above the first triangle of the right subpart (the
    // mesh's convex radius is kept but not simulated).
    hkpRigidBody* box =
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.25f, 0.25f, 0.25f), hkVector4f(1.5f, -1.0f, 0.35f),
                                                   hkpMotion::MOTION_DYNAMIC));
    // The box's bottom is at 0.35 - 0.25 = 0.1. Its footprint runs over x from 1.25 to 1.75 and y
    // from -1.25 to -0.75, while the diagonal is already at y = 0.5 for x = 1.25, so all of it is
    // over triangle 0 and one point is expected.
    hkpAllCdPointCollector points;
    m_world->getClosestPoints(box->getCollidable(), *m_world->getCollisionInput(), points);
    ASSERT_EQ(points.getNumHits(), 1);
    const hkpRootCdPoint& point = points.getHits()[0];
    EXPECT_EQ(point.m_rootCollidableB, mesh->getCollidable());
    // A point carries only the leaf's key, not a path as a ray hit does. The box is not in a
    // container and so has the invalid key.
    EXPECT_EQ(point.m_shapeKeyB, Triangle(1, 0));
    EXPECT_EQ(point.m_shapeKeyA, HK_INVALID_SHAPE_KEY);
    EXPECT_NEAR(point.getContact().getDistance(), 0.1f, kNear);
    EXPECT_TRUE(point.getContact().getNormal().equals3(hkVector4f(0.0f, 0.0f, 1.0f)));
}

TEST_F(KitQueries, ClosestPointsReportTheGapOfABodyNearAnother)
{
    hkpRigidBody* ground = SKitScene::AddGround(m_world);
    const hkpCollisionInput& input = *m_world->getCollisionInput();
    // The cases below are chosen around this value: a gap of 0.09 is just within it and 0.2 is
    // outside. Another tolerance would make their expectations wrong.
    ASSERT_NEAR(input.getTolerance(), 0.1f, 1e-6f);

    struct SCase
    {
        hkReal gap; // bottom of the box above the ground's top; negative overlaps
        bool reported;
    };
    const SCase cases[] = {{0.05f, true}, {0.0f, true}, {-0.02f, true}, {0.09f, true}, {0.2f, false}};
    for (const SCase& c : cases)
    {
        // The same box as a body of the world, and as a shape placed by a
        // transform (asked before the body is there).
        hkpBoxShape shape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkTransformf pose;
        pose.setIdentity();
        pose.setTranslation(hkVector4f(0.0f, 0.0f, 0.5f + c.gap));
        // Refers to the local shape and transform by address, so both must live as long as the
        // collidable is used.
        const hkpCollidable placed(&shape, &pose);
        hkpClosestCdPointCollector placedClosest;
        // Were the body added first, the placed box would lie exactly inside it and the body, not
        // the ground, would be the closest hit.
        m_world->getClosestPoints(&placed, input, placedClosest);
        hkpRigidBody* box = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f),
                                                                       hkVector4f(0.0f, 0.0f, 0.5f + c.gap),
                                                                       hkpMotion::MOTION_DYNAMIC));
        hkpClosestCdPointCollector bodyClosest;
        m_world->getClosestPoints(box->getCollidable(), input, bodyClosest);
        // The same checks run over both collectors. The pairs name the reference type explicitly
        // so that the collectors are referred to and not copied.
        for (const auto& [closest, a] :
             {std::pair<const hkpClosestCdPointCollector&, const hkpCollidable*>(bodyClosest, box->getCollidable()),
              std::pair<const hkpClosestCdPointCollector&, const hkpCollidable*>(placedClosest, &placed)})
        {
            ASSERT_EQ(closest.hasHit(), c.reported) << "gap " << c.gap;
            if (!c.reported)
                continue;
            const hkContactPoint& contact = closest.getHitContact();
            EXPECT_NEAR(contact.getDistance(), c.gap, kNear) << "gap " << c.gap;
            // The normal points from B, the ground, towards A, the queried box. It stays upward
            // for an overlap too, where the distance and not the normal changes sign.
            EXPECT_TRUE(contact.getNormal().equals3(hkVector4f(0.0f, 0.0f, 1.0f))) << "gap " << c.gap;
            EXPECT_NEAR(contact.getPosition()(2), 0.0f, kNear) << "the point lies on the ground";
            EXPECT_EQ(closest.getHit().m_rootCollidableA, a);
            EXPECT_EQ(closest.getHit().m_rootCollidableB, ground->getCollidable());
        }
        // The next case puts its box at almost the same place, where this one would be its closest
        // neighbour.
        m_world->removeEntity(box);
    }
}

TEST_F(KitQueries, ClosestPointsOfABodyRestingOnTheGround)
{
    SKitScene::AddGround(m_world);
    hkpRigidBody* box =
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 1.0f),
                                                   hkpMotion::MOTION_DYNAMIC));
    // The box starts with its bottom 0.5 above the ground; the steps let it fall and settle before
    // the query.
    SKitScene::Step(m_world, 120);

    hkpClosestCdPointCollector closest;
    m_world->getClosestPoints(box->getCollidable(), *m_world->getCollisionInput(), closest);
    ASSERT_TRUE(closest.hasHit());
    const hkReal resting = closest.getHitContact().getDistance();
    // The query must agree with where the body came to rest, whatever small gap or overlap the
    // solver leaves. The two bounds below only keep that rest position plausible.
    EXPECT_NEAR(resting, box->getPosition()(2) - 0.5f, kNear);
    EXPECT_LT(resting, 0.01f);
    EXPECT_GT(resting, -0.05f);

    // Pushed 0.1 into the ground: deeper than any tolerance the engine asks with.
    box->setPosition(hkVector4f(0.0f, 0.0f, 0.4f));
    // The old hit would otherwise keep hasHit() true even if the second query found nothing.
    closest.reset();
    m_world->getClosestPoints(box->getCollidable(), *m_world->getCollisionInput(), closest);
    ASSERT_TRUE(closest.hasHit());
    // The bottom is now at -0.1, but only a clear overlap is asked for, not the full depth.
    EXPECT_LT(closest.getHitContact().getDistance(), -0.01f);
}

TEST_F(KitQueries, PointQueriesKeepToTheInputFilterAndTheEnabledChildren)
{
    // The queried body: two children side by side, on layers 1 and 2.
    hkpListShape* list = ListOf({BoxAt(-1, 0, 0), BoxAt(1, 0, 0)});
    // The children get different layers so that a filter can let one meet the boxes and refuse the
    // other.
    list->setCollisionFilterInfo(0, hkpGroupFilter::calcFilterInfo(1));
    list->setCollisionFilterInfo(1, hkpGroupFilter::calcFilterInfo(2));
    hkpRigidBody* body = SKitScene::MakeBody(list, hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_DYNAMIC);
    list->removeReference();
    SKitScene::Add(m_world, body);
    // Boxes on layer 3: one overlapping each child by 0.02, one 0.05 from
    // the right child.
    hkpRigidBody* under =
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(3, 1, 0.5f), hkVector4f(0, 0, -0.48f),
                                                   hkpMotion::MOTION_FIXED, hkpGroupFilter::calcFilterInfo(3)));
    hkpRigidBody* beside =
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(2.05f, 0, 0.5f),
                                                   hkpMotion::MOTION_FIXED, hkpGroupFilter::calcFilterInfo(3)));

    hkpGroupFilter* filter = new hkpGroupFilter();
    // A copy of the world's input, so that the tolerance and the rest stay the same and only the
    // filter differs. The world's own input is left untouched.
    hkpCollisionInput input = *m_world->getCollisionInput();
    input.m_filter = filter;

    struct SCase
    {
        const char* name;
        void (*setUp)(hkpGroupFilter*, hkpListShape*);
        int points;      // closest points: pairs of leaves within the tolerance
        int penetrating; // pairs that overlap
        int onlyKey;     // the one child every point is on (-1: either)
    };
    // With nothing refused there are three pairs: each child with the box under them, and the
    // right child with the box beside it, whose face at 2.05 - 0.5 = 1.55 is 0.05 from the child's
    // at 1.5. Only the first two overlap. Refusing layer 2 leaves the left child's one pair, and
    // refusing layer 1 leaves the right child's two. The last case refuses layer 0, that of the
    // body's own word, which stops the query before the children.
    const SCase cases[] = {
        {"everything meets", [](hkpGroupFilter*, hkpListShape*) {}, 3, 2, -1},
        {"layer 2 does not meet layer 3", [](hkpGroupFilter* f, hkpListShape*) { f->disableCollisionsBetween(2, 3); },
         1, 1, 0},
        {"layer 1 does not meet layer 3", [](hkpGroupFilter* f, hkpListShape*) { f->disableCollisionsBetween(1, 3); },
         2, 1, 1},
        {"neither child's layer meets layer 3",
         [](hkpGroupFilter* f, hkpListShape*)
         {
             f->disableCollisionsBetween(1, 3);
             f->disableCollisionsBetween(2, 3);
         },
         0, 0, -1},
        {"right child disabled", [](hkpGroupFilter*, hkpListShape* l) { l->disableChild(1); }, 1, 1, 0},
        {"right child disabled, layer 1 does not meet layer 3",
         [](hkpGroupFilter* f, hkpListShape* l)
         {
             l->disableChild(1);
             f->disableCollisionsBetween(1, 3);
         },
         0, 0, -1},
        {"whole body's layer refused", [](hkpGroupFilter* f, hkpListShape*) { f->disableCollisionsBetween(0, 3); }, 0,
         0, -1},
    };
    for (const SCase& c : cases)
    {
        c.setUp(filter, list);
        hkpAllCdPointCollector points;
        m_world->getClosestPoints(body->getCollidable(), input, points);
        EXPECT_EQ(points.getNumHits(), c.points) << c.name;
        for (const hkpRootCdPoint& point : points.getHits())
        {
            EXPECT_EQ(point.m_rootCollidableA, body->getCollidable()) << c.name;
            // Where both children may appear, any key above 1 is still wrong, which includes the
            // invalid key of a point that lost its child.
            EXPECT_TRUE(c.onlyKey < 0 ? point.m_shapeKeyA <= 1 : point.m_shapeKeyA == hkpShapeKey(c.onlyKey)) << c.name;
            EXPECT_TRUE(point.m_rootCollidableB == under->getCollidable() ||
                        point.m_rootCollidableB == beside->getCollidable())
                << c.name;
        }
        points.sortHits();
        if (points.hasHit())
        {
            // Each case that has points has at least one with the box underneath, whose top is at
            // -0.48 + 0.5 = 0.02 against the children's bottom at 0, so the nearest after sorting
            // is that overlap.
            EXPECT_NEAR(points.getHits()[0].getContact().getDistance(), -0.02f, kNear) << c.name;
        }

        hkpAllCdBodyPairCollector pairs;
        // Penetrations ignore the tolerance: the box beside the right child is 0.05 away, so it
        // must not appear among the pairs.
        m_world->getPenetrations(body->getCollidable(), input, pairs);
        EXPECT_EQ(pairs.getNumHits(), c.penetrating) << c.name;
        for (const hkpRootCdBodyPair& pair : pairs.getHits())
        {
            EXPECT_EQ(pair.m_rootCollidableB, under->getCollidable()) << c.name;
            EXPECT_TRUE(c.onlyKey < 0 ? pair.m_shapeKeyA <= 1 : pair.m_shapeKeyA == hkpShapeKey(c.onlyKey)) << c.name;
        }

        // Undoes whatever the case changed, in the filter and in the list, so that the order of
        // the cases does not matter.
        filter->enableCollisionsUsingBitfield(0xffffffffu, 0xffffffffu);
        list->enableChild(1);
    }

    // The input's filter alone decides about the children, whatever the
    // world's says.
    m_worldFilter->disableCollisionsBetween(1, 3);
    m_worldFilter->disableCollisionsBetween(2, 3);
    hkpAllCdPointCollector points;
    m_world->getClosestPoints(body->getCollidable(), input, points);
    EXPECT_EQ(points.getNumHits(), 3);
    filter->removeReference();
}

// List children under transforms collide where the transforms' product puts
// them, capsules and cylinders turned onto their segments; a child enabled
// again is found at its own place before the next step, and the others keep
// their keys.
// Plain Bullet's closest points of two compounds of boxes, nearest per pair
// of children in the order Bullet first reports each pair, as the kit's point
// queries report them (normal from b towards a, position on b).
struct SPlainChildPairs : btCollisionWorld::ContactResultCallback
{
    struct SPoint
    {
        int childA, childB;
        btScalar distance;
        btVector3 position, normal;
    };
    // The object whose children are childA. It has to be set before the test runs, as the order of
    // each reported pair is judged by it.
    const btCollisionObject* m_a = nullptr;
    std::vector<SPoint> m_points;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        // Bullet's contact points may lie further apart than asked for, and the kit reports pairs
        // within the tolerance only.
        if (point.getDistance() > m_closestDistanceThreshold)
            return 0;
        // Bullet may hand over the two objects in either order. When a comes second, the children
        // change places, the position on b is the one Bullet calls on A, and the normal, which
        // Bullet points towards its first object, has to be negated.
        const bool aFirst = wrap0->getCollisionObject() == m_a;
        const SPoint found{(aFirst ? wrap0 : wrap1)->m_index, (aFirst ? wrap1 : wrap0)->m_index, point.getDistance(),
                           aFirst ? point.m_positionWorldOnB : point.m_positionWorldOnA,
                           aFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB};
        for (SPoint& held : m_points)
            if (held.childA == found.childA && held.childB == found.childB)
            {
                // A nearer point replaces the held one in place, so the entry keeps the position
                // of the pair's first report. The test compares by index and depends on this
                // order.
                if (found.distance < held.distance)
                    held = found;
                return 0;
            }
        m_points.push_back(found);
        return 0;
    }
};

TEST_F(KitQueries, ClosestPointsOfTwoListsAreBulletsCompoundPairPoints)
{
    // Two lists of boxes (deep enough trees on both sides) close enough that
    // several pairs of children lie within the tolerance, some overlapping.
    const std::vector<hkVector4f> placesA = {{0, 0, 0}, {1.1f, 0, 0}, {2.2f, 0.3f, 0}, {3.3f, 0, 0.05f}, {0, 1.1f, 0}};
    const std::vector<hkVector4f> placesB = {
        {0.5f, 0, 1.03f}, {1.7f, 0.2f, 1.06f}, {2.9f, 0, 0.98f}, {0.2f, 1.3f, 1.1f}};
    const hkVector4f atA(0.25f, -0.5f, 0.0f);
    const hkVector4f atB(0.25f, -0.5f, 0.0f);
    const auto kitList = [](const std::vector<hkVector4f>& places)
    {
        std::vector<hkpShape*> boxes;
        for (const hkVector4f& p : places)
            boxes.push_back(BoxAt(p(0), p(1), p(2)));
        return ListOf(boxes);
    };
    const hkpRigidBody* a = AddFixed(kitList(placesA), 0, atA);
    const hkpRigidBody* b = AddFixed(kitList(placesB), 0, atB);
    hkpAllCdPointCollector kit;
    const hkpCollisionInput& input = *m_world->getCollisionInput();
    m_world->getClosestPoints(a->getCollidable(), input, kit);

    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    // The values are compared exactly below, so the plain boxes need the same margin as the kit's.
    // One box shape serves as every child of both compounds.
    box.setMargin(hkConvexShapeDefaultRadius);
    const auto plainCompound = [&box](const std::vector<hkVector4f>& places)
    {
        auto compound = std::make_unique<btCompoundShape>(true, int(places.size()));
        for (const hkVector4f& p : places)
            compound->addChildShape(btTransform(btMatrix3x3::getIdentity(), btVector3(p(0), p(1), p(2))), &box);
        return compound;
    };
    const std::unique_ptr<btCompoundShape> compoundA = plainCompound(placesA);
    const std::unique_ptr<btCompoundShape> compoundB = plainCompound(placesB);
    // A separate Bullet world, used for this one pair test and never stepped.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld plain(&dispatcher, &broadphase, &configuration);
    btCollisionObject objectA;
    btCollisionObject objectB;
    objectA.setCollisionShape(compoundA.get());
    objectB.setCollisionShape(compoundB.get());
    objectA.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(atA(0), atA(1), atA(2))));
    objectB.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(atB(0), atB(1), atB(2))));
    plain.addCollisionObject(&objectA);
    plain.addCollisionObject(&objectB);
    SPlainChildPairs bullet;
    bullet.m_a = &objectA;
    // The same limit as the kit's query, so that both sides keep the same pairs.
    bullet.m_closestDistanceThreshold = input.getTolerance();
    plain.contactPairTest(&objectA, &objectB, bullet);

    // With fewer pairs the comparison of their order would say little.
    ASSERT_GE(bullet.m_points.size(), 3u) << "the scene gives several pairs of children";
    // Ends the test on a mismatch, which keeps the indexing of the kit's hits below within range.
    ASSERT_EQ(size_t(kit.getNumHits()), bullet.m_points.size());
    for (size_t i = 0; i < bullet.m_points.size(); ++i)
    {
        const hkpRootCdPoint& hit = kit.getHits()[int(i)];
        const SPlainChildPairs::SPoint& expected = bullet.m_points[i];
        EXPECT_EQ(hit.m_rootCollidableB, b->getCollidable()) << i;
        EXPECT_EQ(hit.m_shapeKeyA, hkpShapeKey(expected.childA)) << i;
        EXPECT_EQ(hit.m_shapeKeyB, hkpShapeKey(expected.childB)) << i;
        // Distance, position and normal are compared bit for bit, so the kit must take the same
        // path through Bullet and not just reach a close answer.
        EXPECT_EQ(hit.getContact().getDistance(), expected.distance) << i;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(hit.getContact().getPosition()(axis), expected.position[axis]) << i << " axis " << axis;
            EXPECT_EQ(hit.getContact().getNormal()(axis), expected.normal[axis]) << i << " axis " << axis;
        }
    }
    // The objects were declared after the world and are destroyed before it. The world's
    // destructor goes through the objects it still holds, so they are taken out first.
    plain.removeCollisionObject(&objectA);
    plain.removeCollisionObject(&objectB);
}

TEST_F(KitQueries, PointQueriesFindPlacedListChildrenByTheirKeys)
{
    hkQuaternionf quarterAboutZ;
    quarterAboutZ.setAxisAngle(hkVector4f(0, 0, 1), kQuarterTurn);
    hkQuaternionf quarterAboutX;
    quarterAboutX.setAxisAngle(hkVector4f(1, 0, 0), kQuarterTurn);
    // Key 1: a capsule along x, turned along y and raised to z = 2.
    hkpCapsuleShape* capsule = new hkpCapsuleShape(hkVector4f(-1, 0, 0), hkVector4f(1, 0, 0), 0.25f);
    // The quarter turn about z takes the segment from x onto y, so the capsule runs from y = -1 to
    // 1 at z = 2 and its top is at 2.25.
    auto* lying = new hkpTransformShape(capsule, hkTransformf(quarterAboutZ, hkVector4f(0, 0, 2)));
    capsule->removeReference();
    // Key 2: an upright cylinder lowered by 2 inside a quarter turn about x
    // moved to x = 5: along y from 1 to 3 at (5, 2, 0).
    hkpCylinderShape* cylinder = new hkpCylinderShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 0.5f, 0.0f);
    auto* lowered = new hkpTransformShape(cylinder, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0, 0, -2)));
    cylinder->removeReference();
    // Lowering puts the cylinder at z from -3 to -1. The quarter turn about x then takes z to -y,
    // which gives y from 1 to 3. Applying the two transforms in the other order would put it
    // elsewhere.
    auto* turned = new hkpTransformShape(lowered, hkTransformf(quarterAboutX, hkVector4f(5, 0, 0)));
    lowered->removeReference();
    hkpListShape* list = ListOf({BoxAt(10, 0, 0), lying, turned});
    // Disabled before the body is made, so the later enabling brings in a child that was off when
    // the body was added.
    list->disableChild(0);
    const hkpRigidBody* body = AddFixed(list);

    struct SCase
    {
        const char* name;
        // The changes add up over the cases and are not undone, so their order matters: the box
        // enabled in the fourth case is still enabled in the fifth.
        void (*change)(hkpWorld*, hkpListShape*); // before the query
        hkVector4f probe;                         // a box of half extent 0.1 there, 0.05 from the child
        hkpShapeKey key;                          // HK_INVALID_SHAPE_KEY: nothing within the tolerance
    };
    const auto same = [](hkpWorld*, hkpListShape*) {};
    // Each probe is 0.05 from its child. Over the capsule its bottom is at 2.4 - 0.1 = 2.3 against
    // 2.25, past the cylinder its near face is at 3.15 - 0.1 = 3.05 against the end at 3, and over
    // the box it is at 0.55 against 0.5.
    const SCase cases[] = {
        {"over the lying capsule, off its middle", same, hkVector4f(0, 0.8f, 2.4f), 1},
        {"beyond the cylinder's end", same, hkVector4f(5, 3.15f, 0), 2},
        {"over the disabled box", same, hkVector4f(10, 0, 0.65f), HK_INVALID_SHAPE_KEY},
        {"over the box enabled again", [](hkpWorld*, hkpListShape* l) { l->enableChild(0); }, hkVector4f(10, 0, 0.65f),
         0},
        {"over the capsule after that", same, hkVector4f(0, -0.8f, 2.4f), 1},
        {"over the box enabled after a step with none",
         [](hkpWorld* w, hkpListShape* l)
         {
             for (hkpShapeKey key = 0; key < 3; ++key)
                 l->disableChild(key);
             // Lets the world run with no child enabled, so that the query after it must pick up
             // the child enabled since then without another step.
             SKitScene::Step(w, 1);
             l->enableChild(0);
         },
         hkVector4f(10, 0, 0.65f), 0},
    };
    // A radius of zero, so that the probe's faces lie exactly at its half extent.
    hkpBoxShape probe(hkVector4f(0.1f, 0.1f, 0.1f), 0.0f);
    for (const SCase& c : cases)
    {
        c.change(m_world, list);
        const hkTransformf pose(hkQuaternionf::getIdentity(), c.probe);
        const hkpCollidable placed(&probe, &pose);
        hkpAllCdPointCollector points;
        m_world->getClosestPoints(&placed, *m_world->getCollisionInput(), points);
        if (c.key == HK_INVALID_SHAPE_KEY)
        {
            EXPECT_FALSE(points.hasHit()) << c.name;
            continue;
        }
        ASSERT_EQ(points.getNumHits(), 1) << c.name;
        const hkpRootCdPoint& point = points.getHits()[0];
        EXPECT_EQ(point.m_rootCollidableB, body->getCollidable()) << c.name;
        EXPECT_EQ(point.m_shapeKeyB, c.key) << c.name;
        EXPECT_NEAR(point.getContact().getDistance(), 0.05f, 2e-3f) << c.name;
    }

    // The list's bounds are those of every child, enabled or not.
    for (hkpShapeKey key = 0; key < 3; ++key)
        list->disableChild(key);
    hkAabb bounds;
    list->getAabb(hkTransformf::getIdentity(), 0.0f, bounds);
    // The lower corner takes x and y from the capsule and z from the cylinder or the box. The
    // upper one takes x from the box (10 + 0.5), y from the cylinder's end and z from the capsule.
    // All three children are disabled at this point.
    EXPECT_TRUE(bounds.m_min.equals3(hkVector4f(-0.25f, -1.25f, -0.5f), 0.02f));
    EXPECT_TRUE(bounds.m_max.equals3(hkVector4f(10.5f, 3.0f, 2.25f), 0.02f));
}
// Two flat meshes of two unit quads each (a subpart per quad), mesh m at
// x from 3m, each under its own tree, in a list under a tree, as level
// geometry is built.
class CTwoQuadMeshes
{
public:
    CTwoQuadMeshes()
    {
        for (int m = 0; m < 2; ++m)
        {
            m_meshes[m] = new hkpExtendedMeshShape(hkConvexShapeDefaultRadius, 12);
            m_meshes[m]->setNumBitsForSubpartIndex(16);
            for (int q = 0; q < 2; ++q)
            {
                // Gives quads at x = 0 and 1 for the first mesh and at 3 and 4 for the second, so
                // there is a gap from 2 to 3.
                const float x = float(3 * m + q);
                const float corners[12] = {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0};
                // Each quad has its own run of 12 floats: mesh 1, quad 1 starts at (2 * 1 + 1) *
                // 12 = 36 and fills the array to its end.
                std::copy(corners, corners + 12, m_vertices + (2 * m + q) * 12);
                hkpExtendedMeshShape::TrianglesSubpart part;
                part.m_vertexBase = m_vertices + (2 * m + q) * 12;
                part.m_numVertices = 4;
                part.m_indexBase = m_indices;
                part.m_numTriangles = 2;
                m_meshes[m]->addTrianglesSubpart(part);
            }
            hkpMoppCode* code = hkpMoppUtility::buildCode(m_meshes[m], hkpMoppCompilerInput());
            m_trees[m] = new hkpMoppBvTreeShape(m_meshes[m], code);
            code->removeReference();
            // The pointer stays usable after this, because the tree holds the mesh. In the same
            // way the list holds the trees and the compound holds the list, so all of them live as
            // long as m_compound does.
            m_meshes[m]->removeReference();
        }
        const hkpShape* children[] = {m_trees[0], m_trees[1]};
        hkpListShape* list = new hkpListShape(children, 2);
        hkpMoppCode* code = hkpMoppUtility::buildCode(list, hkpMoppCompilerInput());
        m_compound = new hkpMoppBvTreeShape(list, code);
        code->removeReference();
        list->removeReference();
        m_trees[0]->removeReference();
        m_trees[1]->removeReference();
    }

    // The subparts point into this array and the index array, so the object must outlive the use
    // of its shapes, and a copy of it would still share the first one's arrays.
    float m_vertices[4 * 12];
    hkUint16 m_indices[6] = {0, 1, 2, 0, 2, 3};
    hkpExtendedMeshShape* m_meshes[2];
    hkpMoppBvTreeShape* m_trees[2];
    hkpMoppBvTreeShape* m_compound; // the caller's reference
};

// What a decal's collector sees of each pair: the triangle's mesh and key,
// the tree above it and that tree's key in the list.
class CTriangleCollector : public hkpAllCdBodyPairCollector
{
public:
    struct SPair
    {
        const hkpShape* mesh;
        hkpShapeKey key;
        const hkpShape* tree;
        hkpShapeKey listKey;
        // Orders by place in the compound only, which is enough to make the sequence definite.
        // Equality also compares the shapes, so a pair with the right keys but the wrong mesh or
        // tree does not pass.
        bool operator<(const SPair& o) const { return std::tie(listKey, key) < std::tie(o.listKey, o.key); }
        bool operator==(const SPair& o) const
        {
            return mesh == o.mesh && key == o.key && tree == o.tree && listKey == o.listKey;
        }
    };
    void addCdBodyPair(const hkpCdBody& a, const hkpCdBody& b) override
    {
        // Read while the pair is being reported, since the chain of parents above the triangle is
        // at hand here, whereas the stored pairs are looked at only for their root collidables.
        // The triangle's parent is the mesh's tree, whose key is the one in the list.
        m_seen.push_back({b.getShape(), b.getShapeKey(), b.getParent()->getShape(), b.getParent()->getShapeKey()});
        // Passing the pair on keeps the base collector's hits and count in step with m_seen; the
        // test checks both.
        hkpAllCdBodyPairCollector::addCdBodyPair(a, b);
    }
    std::vector<SPair> m_seen;
};

TEST_F(KitQueries, ABoxAtATransformMeetsTheMeshTrianglesItOverlaps)
{
    CTwoQuadMeshes level;
    hkpRigidBody* body = AddFixed(level.m_compound);
    hkpBoxShape* box = new hkpBoxShape(hkVector4f(0.3f, 0.3f, 0.3f));
    using SPair = CTriangleCollector::SPair;
    const hkpShape* mesh0 = level.m_meshes[0];
    const hkpShape* mesh1 = level.m_meshes[1];
    const hkpShape* tree0 = level.m_trees[0];
    const hkpShape* tree1 = level.m_trees[1];
    struct SCase
    {
        const char* what;
        hkReal x;
        std::vector<SPair> pairs;
    };
    // The box reaches 0.3 each way from (x, 0.5). At x = 0.5 it lies across the quad's diagonal
    // and meets both triangles. At 1.2 it covers x from 0.9 and y up to 0.8, so on the first quad
    // y stays below x and only the lower triangle is met. At 2.5 it spans 2.2 to 2.8, inside the
    // gap.
    const SCase cases[] = {
        {"inside one quad", 0.5f, {{mesh0, 0x00000, tree0, 0}, {mesh0, 0x00001, tree0, 0}}},
        // Of the first quad only the triangle under its diagonal.
        {"over the edge of two quads",
         1.2f,
         {{mesh0, 0x00000, tree0, 0}, {mesh0, 0x10000, tree0, 0}, {mesh0, 0x10001, tree0, 0}}},
        {"on the second mesh", 3.5f, {{mesh1, 0x00000, tree1, 1}, {mesh1, 0x00001, tree1, 1}}},
        {"between the meshes", 2.5f, {}},
    };
    for (const SCase& c : cases)
    {
        // With z from -0.2 to 0.4 the box cuts through the plane of the meshes in every case, so x
        // alone decides what it meets.
        const hkTransformf at(hkQuaternionf::getIdentity(), hkVector4f(c.x, 0.5f, 0.1f));
        const hkpCollidable placed(box, &at);
        CTriangleCollector collector;
        // The function is looked up by the two root shape types, box first, and the collidables
        // must be passed in that same order. It is called directly, without the world's query.
        const hkpCollisionDispatcher::GetPenetrationsFunc penetrations =
            m_world->getCollisionDispatcher()->getGetPenetrationsFunc(box->getType(), level.m_compound->getType());
        penetrations(placed, *body->getCollidable(), *m_world->getCollisionInput(), collector);
        std::vector<SPair> seen = collector.m_seen;
        // Sorted so that the order in which the tree is walked does not count.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.pairs) << c.what;
        EXPECT_EQ(collector.getNumHits(), int(c.pairs.size())) << c.what;
        for (const hkpRootCdBodyPair& pair : collector.getHits())
        {
            EXPECT_EQ(pair.m_rootCollidableA, &placed) << c.what;
            EXPECT_EQ(pair.m_rootCollidableB, body->getCollidable()) << c.what;
        }
    }
    // The placed collidables only pointed at the box, so the test releases it once the last of
    // them is gone.
    box->removeReference();
}
} // namespace
