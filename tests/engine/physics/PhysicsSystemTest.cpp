// Loading breakable physics systems: the sample crate and wall matched part by
// part (types, flags, depths, dependants, list shapes and their filter words,
// roots), systems of the test's own for the loading rules (duplicates, empty
// records, invalid dependants, qualities, mass scaling, failures), the
// collision groups, and a loaded crate resting on a floor.
#include "engine/physics/objects/PhysicsSystem.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "platform/havok/KitConstraints.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Pieces = std::vector<MeshWriter::SSystemPiece>;

std::vector<uint32_t> ToVector(const TDynArray<uint32_t>& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}

// The enabled keys of a part's list shape.
std::vector<int> EnabledKeys(const SPhysicsSystemObject& object)
{
    std::vector<int> keys;
    for (int key = 0; key < object.m_listShape->getNumChildShapes(); ++key)
    {
        if (object.m_listShape->isChildEnabled(hkpShapeKey(key)))
            keys.push_back(key);
    }
    return keys;
}

int CountTexts(const CRecordingLog& log, const std::string& text)
{
    const std::vector<std::string> texts = log.Texts();
    return int(std::count(texts.begin(), texts.end(), text));
}

// A velocity limit as the kit stores it (its 8-bit float).
float StoredVelocity(float velocity) { return hkUFloat8(velocity); }

uint32_t SimplifiedWord(const SPhysicsSystemObject& object) { return object.m_listShape->getCollisionFilterInfo(0); }

class PhysicsSystemTest : public CPhysicsSystemTest
{
};

// Every part of the crate: matched by name at its mesh's index, its role from
// the name's letters, its depth and children, not active unless a root.
TEST_F(PhysicsSystemTest, TheCrateLoadsIntoPartsMatchedByName)
{
    WriteSampleSystem("crate");
    TDynArray<uint32_t> roots;
    CPhysicsSystem* crate = LoadSystem("crate", Vec3(0, 0, 0), kSystemNoRotation, roots);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(ToVector(roots), (std::vector<uint32_t>{0}));
    CPath path;
    path.Set(SystemPath("crate").c_str());
    EXPECT_STREQ(crate->GetPhysicsSystemResName().c_str(), path.AsString().c_str());

    struct SCase
    {
        const char* name;
        int type, childCount, depth;
        bool noSameDepth, root;
        uint32_t state;
    };
    const SCase cases[] = {
        {"s_crate", SPhysicsSystemObject::TYPE_SHOOTABLE, 4, 0, false, true, PSS_ACTIVE},
        {"sm_crate_px", SPhysicsSystemObject::TYPE_SHOOTABLE, 0, 1, true, false, PSS_NOT_ACTIVE},
        {"sm_crate_nx", SPhysicsSystemObject::TYPE_SHOOTABLE, 0, 1, true, false, PSS_NOT_ACTIVE},
        {"s_crate_py", SPhysicsSystemObject::TYPE_SHOOTABLE, 0, 1, false, false, PSS_NOT_ACTIVE},
        {"s_crate_ny", SPhysicsSystemObject::TYPE_SHOOTABLE, 0, 1, false, false, PSS_NOT_ACTIVE},
    };
    ASSERT_EQ(crate->GetObjectNum(), std::size(cases));
    for (uint32_t i = 0; i < crate->GetObjectNum(); ++i)
    {
        const SCase& c = cases[i];
        const SPhysicsSystemObject& object = crate->GetObject(i);
        ASSERT_NE(object.m_body, nullptr) << c.name;
        EXPECT_STREQ(object.m_body->getName(), c.name);
        ASSERT_NE(object.m_object, nullptr) << c.name;
        EXPECT_EQ(object.m_object->GetObjectIndex(), i);
        EXPECT_EQ(object.m_object->m_userData.m_partId, int(i));
        EXPECT_EQ(CPhysicsUserData::FromWorldObject(object.m_body), &object.m_object->m_userData) << c.name;
        EXPECT_EQ(object.m_type, c.type) << c.name;
        EXPECT_EQ(object.m_childCount, c.childCount) << c.name;
        EXPECT_EQ(object.m_depth, c.depth) << c.name;
        EXPECT_EQ(bool(object.m_noSameDepthCollision), c.noSameDepth) << c.name;
        EXPECT_FALSE(object.m_resourceWideGroup) << c.name;
        EXPECT_EQ(bool(object.m_root), c.root) << c.name;
        EXPECT_EQ(uint32_t(object.m_state), c.state) << c.name;
        EXPECT_EQ(object.m_dependantCount, 0) << c.name;
        EXPECT_EQ(object.m_body->getCollisionFilterInfo(), 0u) << c.name;
        EXPECT_EQ(object.m_body->getShape(), object.m_listShape) << c.name;
        EXPECT_EQ(object.m_body->getQualityType(), HK_COLLIDABLE_QUALITY_DEBRIS) << c.name;
        EXPECT_EQ(object.m_body->getMaxLinearVelocity(), StoredVelocity(25.0f)) << c.name;
        EXPECT_EQ(object.m_body->getMaxAngularVelocity(), StoredVelocity(10.0f)) << c.name;
        EXPECT_GE(object.m_body->getAllowedPenetrationDepth(), 0.005f) << c.name;
        EXPECT_EQ(crate->GetObjectByName(String(c.name)), int(i));
    }
    EXPECT_EQ(crate->GetChildSize(0), 5);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(crate->GetChild(0, k), k + 1);
        EXPECT_EQ(crate->GetChildIndex(0, k), uint32_t(k + 1));
    }
    EXPECT_EQ(crate->GetObjectByName(String("S_CRATE")), 0) << "names compare without case";
    EXPECT_EQ(crate->GetObjectByName(String("s_cra")), -1);
}

// The crate's list shapes: 2(c+1) keys, the own and children's simplified
// shapes first, then the mesh shapes; a shootable part with children starts
// as its simplified shape and the children's detailed ones.
TEST_F(PhysicsSystemTest, ListShapesHaveTheirSizeAndInitialEnablePattern)
{
    WriteSampleSystem("crate");
    WriteSampleSystem("wall");
    CPhysicsSystem* crate = LoadSystem("crate");
    CPhysicsSystem* wall = LoadSystem("wall");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(wall, nullptr);

    const SPhysicsSystemObject& core = crate->GetObject(0);
    ASSERT_EQ(core.m_listShape->getNumChildShapes(), 10);
    EXPECT_EQ(EnabledKeys(core), (std::vector<int>{0, 6, 7, 8, 9}));
    EXPECT_EQ(core.m_listShape->getChildShape(0), core.m_ownShape);
    EXPECT_EQ(core.m_listShape->getChildShape(5), core.m_meshShape);
    for (int k = 0; k < 4; ++k)
    {
        // The children's shapes sit where the children do in the core's space.
        const auto* own = static_cast<const hkpTransformShape*>(core.m_listShape->getChildShape(hkpShapeKey(1 + k)));
        const auto* mesh = static_cast<const hkpTransformShape*>(core.m_listShape->getChildShape(hkpShapeKey(6 + k)));
        ASSERT_EQ(own->getType(), hkcdShapeType::TRANSFORM);
        ASSERT_EQ(mesh->getType(), hkcdShapeType::TRANSFORM);
        const SPhysicsSystemObject& child = crate->GetObject(uint32_t(1 + k));
        EXPECT_EQ(own->getChildShape(), child.m_ownShape);
        EXPECT_EQ(mesh->getChildShape(), child.m_meshShape);
        hkVector4f offset;
        offset.setSub(child.m_body->getPosition(), core.m_body->getPosition());
        EXPECT_TRUE(own->getTransform().getTranslation().equals3(offset, 1e-5f)) << k;
    }
    // Childless and destructible parts: their simplified and mesh shapes.
    for (const SPhysicsSystemObject* object : {&crate->GetObject(1), &wall->GetObject(0), &wall->GetObject(1)})
    {
        ASSERT_EQ(object->m_listShape->getNumChildShapes(), 2);
        EXPECT_EQ(EnabledKeys(*object), (std::vector<int>{0, 1}));
    }
}

// Within the crate's group, parts of different depths collide; flagged panels
// ("m") collide with no panel, the unflagged ones with each other only. Mesh
// keys are on the high layer, each with a group of its own.
TEST_F(PhysicsSystemTest, FilterWordsKeepPartsOfOneDepthApartAsTheFlagsSay)
{
    WriteSampleSystem("crate");
    CPhysicsSystem* crate = LoadSystem("crate");
    ASSERT_NE(crate, nullptr);
    const CPhysicsCollisionFilter& filter = *m_world.m_collisionFilter;

    struct SCase
    {
        uint32_t a, b;
        bool collide;
    };
    const SCase cases[] = {
        {0, 1, true},  {0, 3, true}, {1, 2, false}, {1, 3, false},
        {2, 4, false}, {3, 4, true}, {1, 1, false}, {3, 3, true},
    };
    for (const SCase& c : cases)
    {
        const uint32_t a = SimplifiedWord(crate->GetObject(c.a));
        const uint32_t b = SimplifiedWord(crate->GetObject(c.b));
        EXPECT_EQ(bool(filter.isCollisionEnabled(a, b)), c.collide) << c.a << " with " << c.b;
    }
    std::vector<uint32_t> meshGroups;
    for (uint32_t i = 0; i < crate->GetObjectNum(); ++i)
    {
        const SPhysicsSystemObject& object = crate->GetObject(i);
        const int n = object.GetListChildCount() + 1;
        for (int key = 0; key < n; ++key)
        {
            const uint32_t word = object.m_listShape->getCollisionFilterInfo(hkpShapeKey(key));
            EXPECT_EQ(word, SimplifiedWord(object)) << i << " key " << key;
            EXPECT_EQ(word & 31u, 5u) << "the low layer";
            EXPECT_EQ(word >> 16, crate->GetSystemGroup());
        }
        for (int key = n; key < 2 * n; ++key)
        {
            const uint32_t word = object.m_listShape->getCollisionFilterInfo(hkpShapeKey(key));
            EXPECT_EQ(word & 0xFFFFu, 4u) << "the high layer alone";
            meshGroups.push_back(word >> 16);
        }
    }
    std::sort(meshGroups.begin(), meshGroups.end());
    EXPECT_EQ(std::adjacent_find(meshGroups.begin(), meshGroups.end()), meshGroups.end()) << "fresh groups";
    EXPECT_EQ(SimplifiedWord(crate->GetObject(0)), crate->GetSystemGroup() << 16 | 1u << 5 | 0u << 10 | 5u);
    EXPECT_EQ(SimplifiedWord(crate->GetObject(1)), crate->GetSystemGroup() << 16 | 2u << 5 | 2u << 10 | 5u);
    EXPECT_EQ(SimplifiedWord(crate->GetObject(3)), crate->GetSystemGroup() << 16 | 3u << 5 | 2u << 10 | 5u);

    // A second crate takes a group of its own; its parts meet the first's by
    // their layers.
    CPhysicsSystem* other = LoadSystem("crate");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetSystemGroup(), crate->GetSystemGroup());
    EXPECT_TRUE(filter.isCollisionEnabled(SimplifiedWord(crate->GetObject(1)), SimplifiedWord(other->GetObject(2))));
}

// The door's parts ("g") share the group that the kit resource took, across
// every system made from the file.
TEST_F(PhysicsSystemTest, ResourceWideGroupPartsShareTheKitFilesGroup)
{
    WriteSampleSystem("door");
    // Group 0 is no group at all: let the kit resource take a real one.
    CPhysicsObject::TakeSystemGroup();
    CPhysicsSystem* first = LoadSystem("door");
    CPhysicsSystem* second = LoadSystem("door");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->GetHavokRes(), second->GetHavokRes());
    for (CPhysicsSystem* door : {first, second})
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            const SPhysicsSystemObject& object = door->GetObject(i);
            EXPECT_TRUE(object.m_resourceWideGroup);
            EXPECT_TRUE(object.m_noSameDepthCollision);
            EXPECT_EQ(SimplifiedWord(object) >> 16, door->GetHavokRes()->GetSystemGroup());
            EXPECT_NE(door->GetSystemGroup(), door->GetHavokRes()->GetSystemGroup());
        }
        // Flagged roots: sub-system 0, not colliding with sub-system 0.
        EXPECT_EQ(SimplifiedWord(door->GetObject(0)) & 0xFFE0u, 0u);
        EXPECT_EQ(SimplifiedWord(door->GetObject(1)) & 0xFFE0u, 0u);
    }
    // So post and leaf never meet, within a door or across the file's doors;
    // a part of another group meets them by the layers.
    const CPhysicsCollisionFilter& filter = *m_world.m_collisionFilter;
    const uint32_t post = SimplifiedWord(first->GetObject(0)), leaf = SimplifiedWord(first->GetObject(1));
    EXPECT_FALSE(filter.isCollisionEnabled(post, leaf));
    EXPECT_FALSE(filter.isCollisionEnabled(leaf, SimplifiedWord(second->GetObject(1))));
    EXPECT_FALSE(filter.isCollisionEnabled(post, SimplifiedWord(second->GetObject(1))));
    const uint32_t stranger = CPhysicsObject::CreateFilterInfo(EPL_LevelDynamicLowRes);
    EXPECT_TRUE(filter.isCollisionEnabled(leaf, stranger));
    EXPECT_TRUE(filter.isCollisionEnabled(post, stranger));
    // Its one hinge touches both parts.
    ASSERT_EQ(first->GetConstraintRecords().Count(), 1u);
    EXPECT_EQ(first->GetConstraintRecords()[0].m_attachedCount, 0);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(first->GetObject(i).m_constraintCount, 1);
        EXPECT_EQ(first->GetConstraintIndices()[uint32_t(first->GetObject(i).m_firstConstraint)], 0u);
    }
}

// The wall's pieces name their dependants; the hierarchy gives four roots.
TEST_F(PhysicsSystemTest, TheWallsPiecesNameTheirDependants)
{
    WriteSampleSystem("wall");
    TDynArray<uint32_t> roots;
    CPhysicsSystem* wall = LoadSystem("wall", Vec3(0, 0, 0), kSystemNoRotation, roots);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(ToVector(roots), (std::vector<uint32_t>{0, 3, 6, 9}));
    EXPECT_TRUE(m_recorder.Texts(LOG_WARNING).empty());

    struct SCase
    {
        uint32_t part;
        std::vector<uint32_t> dependants;
    };
    const SCase cases[] = {{0, {3, 6}}, {3, {9}}, {6, {}}, {9, {}}, {1, {}}};
    for (const SCase& c : cases)
    {
        const SPhysicsSystemObject& object = wall->GetObject(c.part);
        std::vector<uint32_t> dependants;
        for (int k = 0; k < object.m_dependantCount; ++k)
            dependants.push_back(wall->GetDependantIndices()[uint32_t(object.m_firstDependant + k)]);
        EXPECT_EQ(dependants, c.dependants) << c.part;
    }
    for (uint32_t root : {0u, 3u, 6u, 9u})
    {
        EXPECT_EQ(wall->GetObject(root).m_type, SPhysicsSystemObject::TYPE_DESTRUCTIBLE);
        EXPECT_EQ(wall->GetChildSize(root), 3);
        EXPECT_EQ(wall->GetObject(root + 1).m_depth, 1);
    }
    EXPECT_EQ(wall->GetObjectByName(String("d_wallleft")), 3);
}

// The loading rules on systems of the test's own.
TEST_F(PhysicsSystemTest, DuplicateBodiesAndMeshesWithoutBodies)
{
    // Meshes: a root without a body whose child has none either, then two
    // roots; the kit file names "s_real" twice and holds a body no mesh names.
    const Pieces pieces = {Piece("s_ghost", Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f, 1),
                           Piece("s_ghostchild", Vec3(0, 0, 1), Vec3(0.2f, 0.2f, 0.2f), 1.0f),
                           Piece("s_real", Vec3(2, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f),
                           Piece("s_last", Vec3(4, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f)};
    WriteSystem("ghost", pieces,
                {MakePieceBody(pieces[2]), MakePieceBody(pieces[3], "s_stray"), MakePieceBody(pieces[2]),
                 MakePieceBody(pieces[3])});
    TDynArray<uint32_t> roots;
    CPhysicsSystem* system = LoadSystem("ghost", Vec3(0, 0, 0), kSystemNoRotation, roots);
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(CountTexts(m_recorder, "CPhysicsSystem::CreateObjectsArray, rigidBody 's_real' duplicate found in "
                                     "'data\\meshes\\systems\\ghost', skipping!\n"),
              1);
    EXPECT_EQ(system->GetObject(2).m_body, system->GetHavokSystem()->getRigidBodies()[0]) << "the first one wins";
    for (uint32_t empty : {0u, 1u})
    {
        const SPhysicsSystemObject& object = system->GetObject(empty);
        EXPECT_EQ(object.m_body, nullptr);
        EXPECT_EQ(object.m_object, nullptr);
        EXPECT_EQ(object.m_listShape, nullptr);
        EXPECT_EQ(uint32_t(object.m_state), uint32_t(PSS_NONE));
    }
    // Empty records count one index each when stepping by subtree sizes.
    EXPECT_EQ(system->GetChildSize(0), 1);
    EXPECT_EQ(ToVector(roots), (std::vector<uint32_t>{2, 3}));
}

// Depth first: a later child follows its elder sibling's whole subtree, and
// depths count down the tree into the filter words.
TEST_F(PhysicsSystemTest, ChildrenFollowTheirSiblingsSubtrees)
{
    const Vec3 half(0.2f, 0.2f, 0.2f);
    const Pieces pieces = {Piece("s_top", Vec3(0, 0, 1), half, 4.0f, 2), Piece("s_arm", Vec3(1, 0, 1), half, 1.0f, 1),
                           Piece("sm_hand", Vec3(2, 0, 1), half, 1.0f), Piece("s_leg", Vec3(0, 0, 0.2f), half, 1.0f),
                           Piece("s_next", Vec3(4, 0, 1), half, 1.0f)};
    std::vector<hkpRigidBody*> bodies;
    for (const MeshWriter::SSystemPiece& piece : pieces)
        bodies.push_back(MakePieceBody(piece));
    WriteSystem("tree", pieces, bodies);
    TDynArray<uint32_t> roots;
    CPhysicsSystem* system = LoadSystem("tree", Vec3(0, 0, 0), kSystemNoRotation, roots);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(ToVector(roots), (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(system->GetChildSize(0), 4);
    EXPECT_EQ(system->GetChildSize(1), 2);
    EXPECT_EQ(system->GetChild(0, 0), 1);
    EXPECT_EQ(system->GetChild(0, 1), 3);
    EXPECT_EQ(system->GetChildIndex(0, 1), 3u);
    EXPECT_EQ(system->GetChildIndex(1, 0), 2u);
    const int depths[] = {0, 1, 2, 1, 0};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(system->GetObject(i).m_depth, depths[i]) << i;
    // The flagged hand at depth 2: sub-system 4, not with 4.
    EXPECT_EQ(SimplifiedWord(system->GetObject(2)) & 0xFFFFu, 4u << 5 | 4u << 10 | 5u);
    // The top's list: its two children's shapes, the arm's without the hand's.
    EXPECT_EQ(system->GetObject(0).m_listShape->getNumChildShapes(), 6);
    EXPECT_EQ(system->GetObject(1).m_listShape->getNumChildShapes(), 4);
}

// A turned part's list holds its children's shapes at the children's poses
// in the part's body space (inverse part pose times child pose).
TEST_F(PhysicsSystemTest, ChildShapesSitAtTheChildsPoseInTheTurnedPartsSpace)
{
    const Pieces pieces = {Piece("s_top", Vec3(0, 0, 0.5f), Vec3(0.5f, 0.5f, 0.5f), 4.0f, 1),
                           Piece("s_side", Vec3(1, 0, 0.5f), Vec3(0.1f, 0.5f, 0.5f), 1.0f)};
    hkpRigidBody* top = MakePieceBody(pieces[0]);
    hkQuaternionf turn;
    turn.setAxisAngle(hkVector4f(0, 0, 1), 1.5707963f);
    top->setRotation(turn);
    WriteSystem("turned", pieces, {top, MakePieceBody(pieces[1])});
    CPhysicsSystem* system = LoadSystem("turned");
    ASSERT_NE(system, nullptr);
    const SPhysicsSystemObject& part = system->GetObject(0);
    const SPhysicsSystemObject& child = system->GetObject(1);
    ASSERT_EQ(part.m_listShape->getNumChildShapes(), 4);
    for (hkpShapeKey key : {1u, 3u})
    {
        const auto* placed = static_cast<const hkpTransformShape*>(part.m_listShape->getChildShape(key));
        // The placement carries the child's body space into the part's: the
        // child's origin lands where the child sits as the part sees it.
        hkTransformf partPose = part.m_body->getTransform(), childInPart;
        childInPart.setMulInverseMul(partPose, child.m_body->getTransform());
        EXPECT_TRUE(placed->getTransform().isApproximatelyEqual(childInPart, 1e-5f)) << key;
        hkVector4f origin;
        origin.setTransformedPos(placed->getTransform(), hkVector4f(0, 0, 0));
        EXPECT_TRUE(origin.equals3(hkVector4f(0, -1, 0), 1e-5f)) << "a quarter turn back from +x: " << key;
    }
}

// Child counts are outside data: counts that run past the last mesh keep the
// children there are, and a child mesh without a body keeps its keys with
// shapes that meet nothing.
TEST_F(PhysicsSystemTest, ChildCountsPastTheLastMeshAndChildrenWithoutBodies)
{
    const Pieces pieces = {Piece("s_top", Vec3(0, 0, 0.5f), Vec3(0.5f, 0.5f, 0.5f), 4.0f, 3),
                           Piece("s_kid", Vec3(1, 0, 0.5f), Vec3(0.1f, 0.5f, 0.5f), 1.0f),
                           Piece("s_nobody", Vec3(-1, 0, 0.5f), Vec3(0.1f, 0.5f, 0.5f), 1.0f)};
    WriteSystem("short", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1])});
    CPhysicsSystem* system = LoadSystem("short");
    ASSERT_NE(system, nullptr);
    const SPhysicsSystemObject& top = system->GetObject(0);
    EXPECT_EQ(top.m_childCount, 2);
    EXPECT_EQ(system->GetChildSize(0), 3);
    ASSERT_EQ(top.m_listShape->getNumChildShapes(), 6);
    EXPECT_EQ(top.m_listShape->getChildShape(1)->getType(), hkcdShapeType::TRANSFORM);
    for (hkpShapeKey key : {2u, 5u})
    {
        const hkpShape* placeholder = top.m_listShape->getChildShape(key);
        ASSERT_NE(placeholder, nullptr) << key;
        EXPECT_EQ(placeholder->getType(), hkcdShapeType::EXTENDED_MESH) << key;
        EXPECT_EQ(placeholder->getContainer()->getNumChildShapes(), 0) << key;
    }
    EXPECT_EQ(EnabledKeys(top), (std::vector<int>{0, 4, 5}));
}

TEST_F(PhysicsSystemTest, InvalidDependantsAreLoggedAndLeftOut)
{
    const Pieces pieces = {Piece("d_a.s_b.nothing.d_a.D_C", Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f),
                           Piece("s_b", Vec3(2, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f),
                           Piece("d_c", Vec3(4, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f)};
    WriteSystem("deps", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1]), MakePieceBody(pieces[2])});
    CPhysicsSystem* system = LoadSystem("deps");
    ASSERT_NE(system, nullptr);
    const std::vector<std::string> expected = {
        "Invalid dependent object found s_b in d_a.s_b.nothing.d_a.D_C\n",
        "Invalid dependent object found nothing in d_a.s_b.nothing.d_a.D_C\n",
        "Invalid dependent object found d_a in d_a.s_b.nothing.d_a.D_C\n",
    };
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING), expected);
    const SPhysicsSystemObject& object = system->GetObject(0);
    ASSERT_EQ(object.m_dependantCount, 1) << "only the destructible d_c";
    EXPECT_EQ(system->GetDependantIndices()[uint32_t(object.m_firstDependant)], 2u);
}

// Velocity limits by quality; an unknown quality becomes DEBRIS once, with
// one warning, for every later body too.
TEST_F(PhysicsSystemTest, QualityGivesVelocityLimits)
{
    const Pieces pieces = {Piece("s_one", Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f),
                           Piece("s_two", Vec3(2, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 1.0f)};
    WriteSystem("pair", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1])});
    struct SCase
    {
        int quality;
        hkpCollidableQualityType stored;
        float maxLinear;
        int warnings;
    };
    const SCase cases[] = {
        {6, HK_COLLIDABLE_QUALITY_BULLET, 50.0f, 0},
        {2, HK_COLLIDABLE_QUALITY_DEBRIS, 25.0f, 0},
        {3, HK_COLLIDABLE_QUALITY_DEBRIS_SIMPLE_TOI, 25.0f, 0},
        {5, HK_COLLIDABLE_QUALITY_CRITICAL, 25.0f, 0},
        {7, HK_COLLIDABLE_QUALITY_DEBRIS, 25.0f, 1},
        {0, HK_COLLIDABLE_QUALITY_DEBRIS, 25.0f, 1},
    };
    for (const SCase& c : cases)
    {
        m_recorder.m_messages.clear();
        TDynArray<uint32_t> roots;
        CPhysicsSystem* system =
            LoadSystem("pair", Vec3(0, 0, 0), kSystemNoRotation, roots, 1.0f, hkpCollidableQualityType(c.quality));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetQualityType(), c.stored) << c.quality;
        EXPECT_EQ(CountTexts(m_recorder, "Invalid movement quality detected: " + std::to_string(c.quality) +
                                             ". Defaulting to DEBRIES.\n"),
                  c.warnings)
            << c.quality;
        for (uint32_t i = 0; i < 2; ++i)
        {
            const hkpRigidBody* body = system->GetObject(i).m_body;
            EXPECT_EQ(body->getQualityType(), c.stored) << c.quality;
            EXPECT_EQ(body->getMaxLinearVelocity(), StoredVelocity(c.maxLinear)) << c.quality;
            EXPECT_EQ(body->getMaxAngularVelocity(), StoredVelocity(10.0f)) << c.quality;
        }
    }
}

// Mass and inertia scale together; a scale of exactly 1 and a body of mass 0
// are left alone.
TEST_F(PhysicsSystemTest, MassScaleScalesMassAndInertiaOfMovingBodies)
{
    const Pieces pieces = {Piece("s_heavy", Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 4.0f),
                           Piece("s_fixed", Vec3(2, 0, 1), Vec3(0.5f, 0.5f, 0.5f), 0.0f)};
    WriteSystem("masses", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1])});
    hkMatrix3f inertia1;
    for (const float scale : {1.0f, 2.5f})
    {
        TDynArray<uint32_t> roots;
        CPhysicsSystem* system = LoadSystem("masses", Vec3(0, 0, 0), kSystemNoRotation, roots, scale);
        ASSERT_NE(system, nullptr);
        const hkpRigidBody* heavy = system->GetObject(0).m_body;
        EXPECT_FLOAT_EQ(heavy->getMass(), 4.0f * scale);
        EXPECT_EQ(system->GetObject(1).m_body->getMass(), 0.0f);
        hkMatrix3f inertia;
        heavy->getInertiaLocal(inertia);
        if (scale == 1.0f)
            inertia1 = inertia;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(inertia(axis, axis), inertia1(axis, axis) * scale) << axis;
    }
}

TEST_F(PhysicsSystemTest, InitFailsWithTheMissingPiece)
{
    WriteSampleSystem("crate");
    // A kit file without a physics system.
    {
        hkRootLevelContainer container;
        ASSERT_TRUE(KitWriter::WriteKitFile(container, DiskPath(SystemPath("empty")) + CHavokRes::HAVOK_EXT));
    }
    struct SCase
    {
        std::string kitFile, shapeRes, message;
    };
    const SCase cases[] = {
        {SystemPath("nothing"), SystemPath("crate"), "Unable to load physics system '" + SystemPath("nothing") + "'\n"},
        {SystemPath("empty"), SystemPath("crate"),
         "Unable to get physics system instance from '" + SystemPath("empty") + "'\n"},
        {SystemPath("crate"), SystemPath("nothing"),
         "Unable to get physics shape resource '" + SystemPath("nothing") + "'\n"},
    };
    for (const SCase& c : cases)
    {
        m_recorder.m_messages.clear();
        CPhysicsSystem system(nullptr);
        TDynArray<uint32_t> roots;
        EXPECT_FALSE(system.Init(String(c.kitFile.c_str()), String(c.shapeRes.c_str()), Vec3(0, 0, 0),
                                 kSystemNoRotation, roots, 1.0f, HK_COLLIDABLE_QUALITY_DEBRIS));
        EXPECT_EQ(CountTexts(m_recorder, c.message), 1);
        EXPECT_EQ(system.GetObjectNum(), 0u);
        EXPECT_EQ(system.GetHavokRes(), nullptr) << "the kit resource is given back";
        EXPECT_EQ(system.GetHavokSystem(), nullptr);
        EXPECT_TRUE(roots.Empty());
    }
    // Nothing is still held: the crate's kit resource has no reference left.
    CPath crate;
    crate.Set(SystemPath("crate").c_str());
    CHavokRes* res = GHavokRes.GetRes(crate, 0);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->GetRefCount(), 1);
    res->RemoveRef(0);
}

// Layers that would crash the filter (the level's and creatures', none or
// several bits) are refused with the message; both groups stay.
TEST_F(PhysicsSystemTest, SetCollisionGroupRefusesLayersTheFilterCannotTake)
{
    struct SCase
    {
        uint32_t high, low;
        bool taken;
    };
    const SCase cases[] = {
        {EPL_LevelDynamic, EPL_LevelDynamicLowRes, true},
        {EPL_ProjectileLowRes, EPL_PickableLowRes, true},
        {EPL_LevelDynamic, EPL_LevelStatic, false},
        {EPL_LevelDynamic, EPL_Ragdolls, false},
        {EPL_LevelDynamic, 0, false},
        {EPL_LevelDynamic, 0x30, false},
        {0, EPL_PickableLowRes, false},
        {EPL_LevelDynamic | EPL_Projectile, EPL_PickableLowRes, false},
    };
    for (const SCase& c : cases)
    {
        m_recorder.m_messages.clear();
        CPhysicsSystem system(nullptr);
        system.SetCollisionGroup(EPhysicsLayer(EPL_Player), EPhysicsLayer(EPL_NoCollisions));
        system.SetCollisionGroup(EPhysicsLayer(c.high), EPhysicsLayer(c.low));
        EPhysicsLayer high, low;
        system.GetCollisionGroup(high, low);
        EXPECT_EQ(uint32_t(high), c.taken ? c.high : uint32_t(EPL_Player)) << c.high << "/" << c.low;
        EXPECT_EQ(uint32_t(low), c.taken ? c.low : uint32_t(EPL_NoCollisions)) << c.high << "/" << c.low;
        EXPECT_EQ(CPhysicsSystem::IsCollisionGroupAllowed(EPhysicsLayer(c.high), EPhysicsLayer(c.low)), c.taken);
        const std::vector<std::string> refused = {
            "Invalid collision group! Setting this collision group will lead to crash."};
        EXPECT_EQ(m_recorder.Texts(LOG_ERROR), c.taken ? std::vector<std::string>{} : refused);
    }
    CPhysicsSystem fresh(nullptr);
    EPhysicsLayer high, low;
    fresh.GetCollisionGroup(high, low);
    EXPECT_EQ(high, EPL_LevelDynamic);
    EXPECT_EQ(low, EPL_LevelDynamicLowRes);
}

// The groups set before Init are the layers of the list keys.
TEST_F(PhysicsSystemTest, CollisionGroupsSetBeforeInitAreTheKeysLayers)
{
    WriteSampleSystem("crate");
    auto crate = std::make_unique<CPhysicsSystem>(nullptr);
    crate->SetCollisionGroup(EPL_ProjectileLowRes, EPL_PickableLowRes);
    TDynArray<uint32_t> roots;
    const String path(SystemPath("crate").c_str());
    ASSERT_TRUE(crate->Init(path, path, Vec3(0, 0, 0), kSystemNoRotation, roots, 1.0f, HK_COLLIDABLE_QUALITY_DEBRIS));
    const SPhysicsSystemObject& core = crate->GetObject(0);
    for (int key = 0; key < 10; ++key)
        EXPECT_EQ(core.m_listShape->getCollisionFilterInfo(hkpShapeKey(key)) & 31u, key < 5 ? 27u : 7u) << key;
    m_systems.push_back(std::move(crate));
}

// Placed above a floor, the crate falls on its simplified shape and rests;
// its parts sit where the kit file put them, moved by the placement.
TEST_F(PhysicsSystemTest, APlacedCrateFallsAndRestsOnTheFloor)
{
    WriteSampleSystem("crate");
    AddFloor();
    TDynArray<uint32_t> roots;
    const Quaternion quarterTurn(0.70710678f, 0.0f, 0.0f, 0.70710678f);
    CPhysicsSystem* crate = LoadSystem("crate", Vec3(3, 1, 2), quarterTurn, roots);
    ASSERT_NE(crate, nullptr);
    // Placed: the core at (3, 1, 2.5); the +x panel turned with the crate.
    hkQuaternionf turn;
    QuaternionToHavokQuaternion(quarterTurn, turn);
    hkVector4f panel;
    panel.setRotatedDir(turn, hkVector4f(0.45f, 0, 0));
    panel.add(hkVector4f(3, 1, 2.5f));
    EXPECT_TRUE(crate->GetObject(0).m_body->getPosition().equals3(hkVector4f(3, 1, 2.5f), 1e-4f));
    EXPECT_TRUE(crate->GetObject(1).m_body->getPosition().equals3(panel, 1e-4f));
    EXPECT_NEAR(std::fabs(panel(1) - 1.0f), 0.45f, 1e-4f) << "the panel turned off the x axis";
    AttachActiveParts(*crate);
    Frames(240);
    const hkpRigidBody* core = crate->GetObject(0).m_body;
    EXPECT_NEAR(core->getPosition()(2), 0.5f, 0.03f);
    EXPECT_NEAR(core->getPosition()(0), 3.0f, 0.05f);
    EXPECT_LT(core->getLinearVelocity().length3(), 0.05f);
    // The part's frame is the system's frame: it rests 2 below where it was
    // placed.
    const Vec3 frame = crate->GetObject(0).m_object->GetWorldPosition();
    EXPECT_NEAR(frame.z, 0.0f, 0.03f);
}
} // namespace
