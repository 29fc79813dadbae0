// Kit shapes: type ids and boxes, list children and their keys, a list's
// motion disc, mesh keys and subparts, trees over meshes of few and of many
// subparts, and the leaves of two lists' trees that meet.

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitShapes.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <random>
#include <vector>

namespace
{
// Builds small shapes of known geometry and compares what they report with figures worked out by
// hand or with Bullet's own answer to the same input. A kit shape starts with one reference, which
// the test drops once a list, tree or body holds the shape, so the holder keeps it alive from then
// on. The resting tests take the longest path: quads become subparts of a mesh, the mesh and its
// code become a tree, the tree becomes a fixed body, and a box falls on it while the world steps.
// The last test works on plain Bullet compounds and sets the kit's leaf check beside Bullet's
// compound pair algorithm.
class KitShapes : public CKitTest
{
};

TEST_F(KitShapes, EachShapeHasItsTypeAndItsBox)
{
    hkpSphereShape* sphere = new hkpSphereShape(1.0f);
    hkpBoxShape* box = new hkpBoxShape(hkVector4f(1.0f, 2.0f, 3.0f), 0.0f);
    hkpCapsuleShape* capsule = new hkpCapsuleShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 0.5f);
    hkpCylinderShape* cylinder = new hkpCylinderShape(hkVector4f(-2, 0, 0), hkVector4f(2, 0, 0), 0.5f, 0.0f);
    hkArray<hkVector4f> points;
    // The three low bits of i choose the signs of x, y and z, which gives the eight corners of a
    // cube: i = 5 (binary 101) becomes (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        points.pushBack(hkVector4f(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    hkpConvexVerticesShape* hull = new hkpConvexVerticesShape(points, 0.0f);
    hkpTransformShape* moved =
        new hkpTransformShape(box, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(10.0f, 0.0f, 0.0f)));

    struct SCase
    {
        const hkpShape* shape;
        hkpShapeType type;
        hkVector4f min;
        hkVector4f max;
    };
    // The bounds follow from the sizes above. The capsule's ends at z = -1 and 1 gain the radius
    // 0.5 and reach 1.5, while the cylinder's flat ends stay at x = -2 and 2 and only y and z show
    // its radius. The moved box has half width 1 around x = 10, hence 9 to 11.
    const SCase cases[] = {
        {sphere, hkcdShapeType::SPHERE, hkVector4f(-1, -1, -1), hkVector4f(1, 1, 1)},
        {box, hkcdShapeType::BOX, hkVector4f(-1, -2, -3), hkVector4f(1, 2, 3)},
        {capsule, hkcdShapeType::CAPSULE, hkVector4f(-0.5f, -0.5f, -1.5f), hkVector4f(0.5f, 0.5f, 1.5f)},
        {cylinder, hkcdShapeType::CYLINDER, hkVector4f(-2, -0.5f, -0.5f), hkVector4f(2, 0.5f, 0.5f)},
        {hull, hkcdShapeType::CONVEX_VERTICES, hkVector4f(-1, -1, -1), hkVector4f(1, 1, 1)},
        {moved, hkcdShapeType::TRANSFORM, hkVector4f(9, -2, -3), hkVector4f(11, 2, 3)},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.shape->getType(), c.type);
        hkAabb aabb;
        c.shape->getAabb(hkTransformf::getIdentity(), 0.0f, aabb);
        // The slack of 0.02 absorbs small differences in how a shape rounds or pads its bounds,
        // yet is far below the smallest size used here, 0.5.
        EXPECT_TRUE(aabb.m_min.equals3(c.min, 0.02f)) << int(c.type);
        EXPECT_TRUE(aabb.m_max.equals3(c.max, 0.02f)) << int(c.type);
    }
    // The child is compared before the loop below gives up the test's references, while both
    // pointers are sure to be alive.
    EXPECT_EQ(moved->getChildShape(), box);
    for (const hkpShape* shape : {static_cast<const hkpShape*>(sphere), static_cast<const hkpShape*>(box),
                                  static_cast<const hkpShape*>(capsule), static_cast<const hkpShape*>(cylinder),
                                  static_cast<const hkpShape*>(hull), static_cast<const hkpShape*>(moved)})
        shape->removeReference();
}

TEST_F(KitShapes, AListKeysItsChildrenWithTheirWordsAndEnableBits)
{
    hkpSphereShape* sphere = new hkpSphereShape(1.0f);
    // The same sphere fills all three places, and each place counts: the test's own reference plus
    // three from the list makes the 4 expected below.
    const hkpShape* children[3] = {sphere, sphere, sphere};
    hkpListShape* list = new hkpListShape(children, 3);
    EXPECT_EQ(sphere->getReferenceCount(), 4) << "the list holds a reference per child";
    sphere->removeReference();

    list->setCollisionFilterInfo(1, 0x10005u);
    // Disabling a child doesn't take its key away: the walk below must still yield 2, and the list
    // must still count three children.
    list->disableChild(2);
    std::vector<hkpShapeKey> keys;
    const hkpShapeContainer* container = list->getContainer();
    for (hkpShapeKey key = container->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = container->getNextKey(key))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<hkpShapeKey>{0, 1, 2}));
    EXPECT_EQ(container->getNumChildShapes(), 3);
    EXPECT_EQ(container->getChildShape(1), sphere);
    // Key 3 is one past the last child and must give null rather than read beyond the children. In
    // the same way key 7, asked for further down, counts as not enabled.
    EXPECT_EQ(container->getChildShape(3), nullptr);
    EXPECT_EQ(container->getCollisionFilterInfo(0), 0u);
    EXPECT_EQ(container->getCollisionFilterInfo(1), 0x10005u);
    EXPECT_TRUE(container->isChildEnabled(1));
    EXPECT_FALSE(container->isChildEnabled(2));
    EXPECT_FALSE(container->isChildEnabled(7));
    list->removeReference();
}

// Only the first 256 keys have enable bits: later keys stay enabled whatever
// is asked, and their change leaves the list's change count alone.
TEST_F(KitShapes, AListKeepsKeysFrom256OnEnabled)
{
    hkpSphereShape* sphere = new hkpSphereShape(1.0f);
    std::vector<const hkpShape*> children(300, sphere);
    hkpListShape* list = new hkpListShape(children.data(), int(children.size()));
    sphere->removeReference();

    // The count is compared again before key 255 is disabled, so the comparison covers only the
    // two requests that must have no effect.
    const hkUint32 changes = list->getChangeCount();
    // These are the first key without an enable bit and the last key of the 300 children. Key 255,
    // tried afterwards, is the last one that has a bit.
    for (hkpShapeKey key : {256u, 299u})
    {
        list->disableChild(key);
        EXPECT_TRUE(list->isChildEnabled(key)) << key;
    }
    EXPECT_EQ(list->getChangeCount(), changes);
    list->disableChild(255);
    EXPECT_FALSE(list->isChildEnabled(255));
    EXPECT_FALSE(list->isChildEnabled(300)) << "no child, no key";
    list->removeReference();
}

// The list's angular motion disc (which sets the contact-breaking threshold
// of every manifold) is kept between calls: it stays the one Bullet works out
// from the list's bounds (those of every key, enabled or not) as its margin
// changes and its children are disabled, all of them, and enabled again.
TEST_F(KitShapes, AListsMotionDiscFollowsItsMarginAndChildren)
{
    hkpSphereShape* near = new hkpSphereShape(0.5f);
    hkpBoxShape* farBox = new hkpBoxShape(hkVector4f(1.0f, 1.0f, 1.0f), 0.0f);
    // The far child pulls the bounds off centre. By the shapes' own sizes they run from (-1, -1,
    // -0.5) to (1, 1, 6): the centre lies 2.75 from the origin and half the diagonal is about
    // 3.54, so the disc is about 6.29. Losing either child from the bounds would alter that
    // figure, which is how the steps below would notice it.
    hkpTransformShape* far =
        new hkpTransformShape(farBox, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0.0f, 0.0f, 5.0f)));
    farBox->removeReference();
    const hkpShape* children[2] = {near, far};
    hkpListShape* list = new hkpListShape(children, 2);
    near->removeReference();
    far->removeReference();
    btCollisionShape* bullet = hkKitBulletShape(list);

    struct SStep
    {
        const char* what;
        void (*apply)(hkpListShape&, btCollisionShape&);
        bool changesTheDisc;
    };
    // The steps build on one another, so their order matters: the children are disabled while the
    // margin is still grown, and the margin goes back while both are disabled. That makes the disc
    // follow a margin change even when no child is enabled.
    const SStep steps[] = {
        {"made", [](hkpListShape&, btCollisionShape&) {}, true},
        {"margin grown", [](hkpListShape&, btCollisionShape& b) { b.setMargin(0.25f); }, true},
        {"far child disabled", [](hkpListShape& l, btCollisionShape&) { l.disableChild(1); }, false},
        {"every child disabled", [](hkpListShape& l, btCollisionShape&) { l.disableChild(0); }, false},
        {"margin back", [](hkpListShape&, btCollisionShape& b) { b.setMargin(0.0f); }, true},
        {"both enabled again",
         [](hkpListShape& l, btCollisionShape&)
         {
             l.enableChild(0);
             l.enableChild(1);
         },
         false},
    };
    // A disc is never negative, so the first step always counts as a change.
    btScalar previous = -1.0f;
    for (const SStep& step : steps)
    {
        step.apply(*list, *bullet);
        // The qualified call is Bullet's own, worked out from the bounds now.
        const btScalar worked = bullet->btCollisionShape::getAngularMotionDisc();
        // The comparison is exact because a kept value must be the very number Bullet works out.
        // Asking twice also covers the answer given when nothing has changed since the last call.
        EXPECT_EQ(bullet->getAngularMotionDisc(), worked) << step.what;
        EXPECT_EQ(bullet->getAngularMotionDisc(), worked) << step.what << ", asked again";
        EXPECT_EQ(worked != previous, step.changesTheDisc) << step.what;
        previous = worked;
    }
    list->removeReference();
}

// A flat mesh of quads, one subpart per quad, on a grid of side `side`
// around the origin at z = 0.
class CKitQuadMesh
{
public:
    explicit CKitQuadMesh(int side, float radius = 0.0f)
    {
        const int quads = side * side;
        // The vector gets its full size before the loop because the subparts are given addresses
        // inside it. Growing it later could move the storage and leave those addresses dangling.
        // For the same reason this object should outlive whatever uses its mesh.
        m_vertices.resize(size_t(quads) * 12);
        // One set of six indices serves every quad, since each subpart's vertex base starts at its
        // own four corners. Both triangles run counter-clockwise seen from above, so they face +z.
        m_indices = {0, 1, 2, 0, 2, 3};
        m_mesh = new hkpExtendedMeshShape(radius, 12);
        // With 16 bits of the 32-bit key for the subpart, 16 are left for the triangle. The
        // largest grid used here, 33 x 33, has 1,089 subparts and fits easily.
        m_mesh->setNumBitsForSubpartIndex(16);
        for (int q = 0; q < quads; ++q)
        {
            // Column and row come from the remainder and the quotient of q, moved by half the side
            // to centre the grid. With side 2, q = 3 has its low corner at (0, 0) and the whole
            // mesh spans -1 to 1.
            const float x = float(q % side) - 0.5f * float(side);
            const float y = float(q / side) - 0.5f * float(side);
            const float corners[12] = {x, y, 0, x + 1, y, 0, x + 1, y + 1, 0, x, y + 1, 0};
            std::copy(corners, corners + 12, m_vertices.begin() + ptrdiff_t(q) * 12);
            hkpExtendedMeshShape::TrianglesSubpart part;
            part.m_vertexBase = m_vertices.data() + size_t(q) * 12;
            part.m_numVertices = 4;
            part.m_indexBase = m_indices.data();
            part.m_numTriangles = 2;
            // Starting at 100 keeps the user data distinct from the subpart's index: subpart 3
            // carries 103.
            part.m_userData = hkUlong(100 + q);
            m_mesh->addTrianglesSubpart(part);
        }
    }

    std::vector<float> m_vertices;
    std::vector<hkUint16> m_indices;
    // There is no destructor to release the mesh: whoever creates the quads must drop this
    // reference once.
    hkpExtendedMeshShape* m_mesh;
};

TEST_F(KitShapes, MeshKeysCarryTheSubpartAboveTheTriangle)
{
    CKitQuadMesh quads(2);
    hkpExtendedMeshShape* mesh = quads.m_mesh;
    EXPECT_EQ(mesh->getNumTrianglesSubparts(), 4);
    EXPECT_EQ(mesh->getTrianglesSubpartAt(3).m_userData, 103u);
    // Subpart 3 shifted up by 16 bits, with triangle 1 below it, is 0x30001. The two calls that
    // follow must take the same key apart again.
    EXPECT_EQ(mesh->getKey(3, 1), (3u << 16) | 1u);
    EXPECT_EQ(mesh->getSubPartIndex((3u << 16) | 1u), 3u);
    EXPECT_EQ(mesh->getTriangleIndex((3u << 16) | 1u), 1u);
    std::vector<hkpShapeKey> keys;
    // The walk finishes one subpart's triangles before it goes on to the next, so the step after
    // 0x00001 is 0x10000, not 0x00002.
    for (hkpShapeKey key = mesh->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = mesh->getNextKey(key))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<hkpShapeKey>{0x00000, 0x00001, 0x10000, 0x10001, 0x20000, 0x20001, 0x30000, 0x30001}));
    EXPECT_EQ(mesh->getNumChildShapes(), 8);
    mesh->removeReference();
}

TEST_F(KitShapes, ABoxRestsOnATreeOverFewOrManySubparts)
{
    // 33 x 33 quads pass the quantized tree's 1,024 subparts.
    for (int side : {2, 33})
    {
        CKitQuadMesh quads(side);
        hkpMoppCode* code = hkpMoppUtility::buildCode(quads.m_mesh, hkpMoppCompilerInput());
        hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(quads.m_mesh, code);
        code->removeReference();
        // The tree now holds the mesh, so the pointer in quads stays usable below although the
        // test has given up its reference.
        quads.m_mesh->removeReference();
        EXPECT_EQ(tree->getType(), hkcdShapeType::MOPP);
        EXPECT_EQ(tree->getContainer(), quads.m_mesh->getContainer());

        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        SKitScene::Add(world, SKitScene::MakeBody(tree, hkVector4f(), hkpMotion::MOTION_FIXED));
        tree->removeReference();
        // On the 2 x 2 grid the box's footprint, -0.1 to 0.5 in x and y, lies over the origin
        // where all four quads meet, so it rests on several subparts at once. On the 33 x 33 grid
        // it lies within a single quad.
        hkpRigidBody* box =
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.3f, 0.3f, 0.3f), hkVector4f(0.2f, 0.2f, 1.0f),
                                                     hkpMotion::MOTION_DYNAMIC));
        SKitScene::Step(world, 120);
        EXPECT_NEAR(box->getPosition()(2), 0.3f, 0.03f) << side << " x " << side << " subparts";
        world->removeReference();
    }
}

TEST_F(KitShapes, ABoxDroppedOnAFlatTreeComesToRestAndSleeps)
{
    // Dropped flat and tilted from low and high onto a mesh of the usual
    // convex radius: each settles on its face at its half height and falls
    // asleep within ten seconds, not before it lies flat.
    struct SDrop
    {
        float height;
        float tiltDegrees; // about the x axis
    };
    // Heights are those of the box's centre: 0.31 leaves a gap of only 0.01 under a half height of
    // 0.3, so the first box starts almost at rest.
    for (const SDrop& drop : {SDrop{0.31f, 0.0f}, SDrop{1.0f, 0.0f}, SDrop{1.0f, 25.0f}, SDrop{2.0f, 40.0f}})
    {
        CKitQuadMesh quads(4, 0.05f);
        hkpMoppCode* code = hkpMoppUtility::buildCode(quads.m_mesh, hkpMoppCompilerInput());
        hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(quads.m_mesh, code);
        code->removeReference();
        quads.m_mesh->removeReference();
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        SKitScene::Add(world, SKitScene::MakeBody(tree, hkVector4f(), hkpMotion::MOTION_FIXED));
        tree->removeReference();
        hkpRigidBody* box = SKitScene::MakeBox(hkVector4f(0.3f, 0.3f, 0.3f), hkVector4f(0.5f, 0.5f, drop.height),
                                               hkpMotion::MOTION_DYNAMIC);
        hkQuaternionf tilt;
        tilt.setAxisAngle(hkVector4f(1.0f, 0.0f, 0.0f), drop.tiltDegrees * 3.14159265f / 180.0f);
        // The tilt is set before the body joins the world, so the first step already sees the box
        // turned.
        box->setRotation(tilt);
        SKitScene::Add(world, box);
        SKitScene::Step(world, 600);
        EXPECT_FALSE(box->isActive()) << "dropped from " << drop.height << " tilted " << drop.tiltDegrees;
        // The height also rules out a box asleep on its edge: tilted by 25 degrees, its centre
        // would stand near 0.3 * (cos 25 + sin 25), about 0.40. The slack is smaller than the
        // mesh's radius of 0.05, so a box held up by that radius would fail too.
        EXPECT_NEAR(box->getPosition()(2), 0.3f, 0.01f)
            << "dropped from " << drop.height << " tilted " << drop.tiltDegrees;
        world->removeReference();
    }
}

// Whether Bullet's own compound pair algorithm reaches a pair of leaves of
// the two trees: it asks the child pair hook about each pair it reaches.
bool BulletReachesALeafPair(btCollisionDispatcher& dispatcher, const btCollisionObjectWrapper& a,
                            const btCollisionObjectWrapper& b, btScalar threshold)
{
    // The hook is a plain function pointer, so its lambda can't capture a local; the counter is
    // static instead and must be reset on each call.
    static int s_reached;
    s_reached = 0;
    const btShapePairCallback previous = gCompoundCompoundChildShapePairCallback;
    gCompoundCompoundChildShapePairCallback = [](const btCollisionShape*, const btCollisionShape*)
    {
        ++s_reached;
        // Returning false makes Bullet skip the pair after it has been counted, so no contacts
        // between the children are worked out.
        return false;
    };
    btCompoundCompoundCollisionAlgorithm::CreateFunc create;
    btCollisionAlgorithmConstructionInfo info(&dispatcher, 0);
    btCollisionAlgorithm* algorithm = create.CreateCollisionAlgorithm(info, &a, &b);
    btManifoldResult result(&a, &b);
    // Bullet widens its bounds tests by this distance, so leaves that are apart but within it are
    // still reached.
    result.m_closestPointDistanceThreshold = threshold;
    algorithm->processCollision(&a, &b, btDispatcherInfo(), &result);
    // The algorithm was constructed in memory taken from the dispatcher, so it is destroyed by
    // hand and its memory handed back, in that order; a plain delete would not match the
    // allocation.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    // The hook is global to Bullet, so the earlier one has to come back before anything else
    // collides.
    gCompoundCompoundChildShapePairCallback = previous;
    return s_reached > 0;
}

TEST_F(KitShapes, TwoListsLeavesMeetWhereBulletsCompoundPairReachesALeafPair)
{
    // A character's list (one capsule above the feet) and a section's list of
    // four boxes standing apart, two levels of tree each side.
    btCapsuleShapeZ capsule(0.4f, 1.0f);
    btCompoundShape character;
    character.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0.9f)), &capsule);
    btBoxShape block(btVector3(0.5f, 0.5f, 0.5f));
    btCompoundShape section;
    for (const btVector3& at :
         {btVector3(-3, 0, 0.5f), btVector3(3, 0, 0.5f), btVector3(0, -3, 0.5f), btVector3(0, 3, 0.5f)})
        section.addChildShape(btTransform(btQuaternion::getIdentity(), at), &block);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btCollisionObject characterObject;
    characterObject.setCollisionShape(&character);
    btCollisionObject sectionObject;
    sectionObject.setCollisionShape(&section);

    // Both answers come from the same wrappers and threshold, so a difference can only lie in how
    // the trees are tested.
    const auto both = [&](const btTransform& characterAt, const btTransform& sectionAt, btScalar threshold,
                          bool& bullet, bool& leaves)
    {
        const btCollisionObjectWrapper a(nullptr, &character, &characterObject, characterAt, -1, -1);
        const btCollisionObjectWrapper b(nullptr, &section, &sectionObject, sectionAt, -1, -1);
        bullet = BulletReachesALeafPair(dispatcher, a, b, threshold);
        leaves = hkKitCompoundLeavesMeet(&a, &b, threshold);
    };
    const btTransform identity = btTransform::getIdentity();
    const auto feetAt = [](btScalar x, btScalar y, btScalar z)
    { return btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)); };

    struct SCase
    {
        const char* what;
        btTransform character;
        btScalar threshold;
        bool meet;
    };
    // The box at x = -3 has its inner face at -2.5. A capsule at x = -2.3 reaches -2.7 and
    // overlaps it; at -2.05 it reaches -2.45 and leaves a gap of 0.05, which only the threshold of
    // 0.1 bridges.
    const SCase cases[] = {
        {"in the middle, inside the section's bounds but clear of every box", feetAt(0, 0, 0), 0.0f, false},
        {"against a box", feetAt(-2.3f, 0, 0), 0.0f, true},
        {"a few centimetres from a box", feetAt(-2.05f, 0, 0), 0.0f, false},
        {"a few centimetres from a box, within the threshold", feetAt(-2.05f, 0, 0), 0.1f, true},
        {"far above", feetAt(-3, 0, 5), 0.1f, false},
        {"turned, leaning into a box",
         btTransform(btQuaternion(btVector3(1, 1, 0).normalized(), 0.6f), btVector3(-2.1f, 0.3f, 0)), 0.0f, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool bullet = false, leaves = false;
        both(c.character, identity, c.threshold, bullet, leaves);
        EXPECT_EQ(bullet, c.meet);
        EXPECT_EQ(leaves, c.meet);
    }

    // And wherever both lists stand, turned or not, near the boxes' faces.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-4.5f, 4.5f), height(-1.5f, 1.5f), angle(-0.5f, 0.5f);
    int meetings = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Turning follows i modulo 2, the section's place i modulo 4 and the threshold i modulo 3,
        // so every twelve placements run through all combinations of the three.
        const bool turned = i % 2 == 1;
        const btQuaternion turn =
            turned ? btQuaternion(angle(random), angle(random), angle(random)) : btQuaternion::getIdentity();
        const btTransform sectionAt = i % 4 < 2 ? identity : feetAt(0.25f, -0.5f, 0.125f);
        bool bullet = false, leaves = false;
        both(btTransform(turn, btVector3(place(random), place(random), height(random))), sectionAt,
             i % 3 == 0 ? 0.05f : 0.0f, bullet, leaves);
        ASSERT_EQ(leaves, bullet) << "placement " << i;
        meetings += bullet ? 1 : 0;
    }
    // Without this the loop would also pass if both sides answered false every time; more than a
    // tenth of the placements must really meet.
    EXPECT_GT(meetings, 200) << "the placements should meet the boxes often";
}
} // namespace
