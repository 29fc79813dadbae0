// Static physics objects: level meshes from physics shape resources that
// boxes rest on, invisible blockers on their layers, resized in place,
// premade props with a detailed and a simplified body, and the triangles a
// decal gathers around a hit.
#include "engine/physics/objects/PhysicsObjectStatic.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <memory>

using MeshWriter::SMeshData;

namespace
{
// Meshes and kit files are written first, objects under test are built from them and attached to
// m_world, whole frames are stepped, and then positions, filter words and shapes are read back.
// Loose boxes come from m_scene and live in the same world, so they show what the static objects
// block or carry. A box of half extent 0.5 rests with its centre 0.5 above the surface below it,
// and the expected heights follow from that. Objects that were attached are detached before they
// are destroyed.
const Quaternion kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

class PhysicsObjectStaticTest : public CPhysicsShapeTest
{
protected:
    static constexpr float kStep = CSceneBodies::kStep;

    void SetUp() override
    {
        // Set before the base SetUp runs, so whatever that creates already finds the engine
        // single-threaded.
        GPhysicsEngine.m_multithreaded = false;
        CPhysicsShapeTest::SetUp();
    }
    void TearDown() override
    {
        // The boxes leave while the world and the resources are still there; the resource manager
        // shuts down next and the base goes last.
        m_scene.Clear();
        GHavokRes.Shutdown();
        CPhysicsShapeTest::TearDown();
    }

    void Frames(int count) { m_scene.Frames(count); }
    hkpRigidBody* AddBox(const hkVector4f& halfExtents, const hkVector4f& position, EPhysicsLayer layer)
    {
        return m_scene.AddBox(halfExtents, position, layer);
    }

    // `size` is the full edge length and `position` the centre: size (10, 10, 1) at the origin has
    // its top at z = 0.5. The blocker comes back already attached, so the caller detaches it
    // before letting it go. The check is an EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    std::unique_ptr<CPhysicsObjectStatic> AddBlocker(const Vec3& size, const Vec3& position, EPhysicsLayer layer)
    {
        auto blocker = std::make_unique<CPhysicsObjectStatic>();
        EXPECT_TRUE(blocker->InitBlocker(size, position, kNoRotation, layer));
        blocker->AttachToPhysicsWorld(m_world);
        return blocker;
    }

    // Detaches before the object goes, as its entity does.
    void Detach(CPhysicsObject& object) { object.DetachFromPhysicsWorld(m_world); }

    // Refers to the inherited m_world, which as a base member is constructed before this one and
    // destroyed after it.
    CSceneBodies m_scene{m_world};
};

// A kit file of one system "Prop" with `count` fixed boxes of half extents
// (1, 1, 0.5) one beside the other.
void WriteKitProp(const char* path, int count)
{
    hkpPhysicsData* data = new hkpPhysicsData();
    hkpPhysicsSystem* system = new hkpPhysicsSystem();
    system->setName("Prop");
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(1.0f, 1.0f, 0.5f));
    for (int i = 0; i < count; ++i)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        // The boxes are 2 wide and placed 2.5 apart, which leaves a gap of 0.5 between neighbours.
        // The premade test expects its simplified body at exactly the position given to
        // InitFromHKX, so the 0.5 in z stored here does not carry over.
        info.m_position.set(2.5f * float(i), 0.0f, 0.5f);
        // Stored as dynamic, while the premade test expects MOTION_FIXED on the simplified body:
        // the motion type in the file is not the one the object ends up with.
        info.m_motionType = hkpMotion::MOTION_DYNAMIC;
        info.m_collisionFilterInfo = 0x00030004;
        hkpRigidBody* body = new hkpRigidBody(info);
        body->setName(i == 0 ? "s_prop" : "s_other");
        system->addRigidBody(body);
        // The system holds its own reference after addRigidBody, so the one from `new` is given
        // back here. The shape, and further down the system, are handed on in the same way.
        body->removeReference();
    }
    shape->removeReference();
    data->addPhysicsSystem(system);
    system->removeReference();
    hkRootLevelContainer container;
    container.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("Physics Data", data, hkpPhysicsData::staticClass()));
    std::string file = std::string(path) + CHavokRes::HAVOK_EXT;
    // Resource paths are spelled with backslashes, the file on disk with forward slashes:
    // data\meshes\prop is written as data/meshes/prop plus the extension.
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    EXPECT_TRUE(KitWriter::WriteKitFile(container, file));
    // Released only after the write, since the container is written out through this pointer.
    data->removeReference();
}

TEST_F(PhysicsObjectStaticTest, BoxesDroppedOnALevelMeshRestOnIt)
{
    AddMaterial("stone", -1);
    // The first two sizes are half extents and the slab's top lies at z = 0 of the mesh, so its
    // placement height is also the height of its surface.
    WriteMesh(MeshWriter::MakeSlab("Floor", 10.0f, 10.0f, 1.0f, "stone"));
    // The same mesh placed at the origin and raised by 3.
    for (const float height : {0.0f, 3.0f})
    {
        auto level = std::make_unique<CPhysicsObjectStatic>();
        ASSERT_TRUE(level->Init(MeshPath, Vec3(0, 0, height), kNoRotation));
        const hkpRigidBody* body = level->GetHavokRigidBody();
        EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_FIXED);
        EXPECT_EQ(body->getFriction(), 1.0f);
        EXPECT_EQ(body->getRestitution(), 1.0f);
        EXPECT_EQ(CPhysicsUserData::FromWorldObject(body), &level->m_userData);
        ASSERT_NE(level->GetPhysicsShapeResource(), nullptr);
        // On the second pass this also shows that the first object left no reference behind on the
        // shared resource.
        EXPECT_EQ(level->GetPhysicsShapeResource()->GetRefCount(), 1);
        EXPECT_EQ(level->GetWorldPosition(), Vec3(0, 0, height));
        level->AttachToPhysicsWorld(m_world);

        std::vector<hkpRigidBody*> boxes;
        for (const float x : {-8.0f, 0.0f, 5.0f})
            boxes.push_back(
                AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(x, x * 0.5f, height + 1.0f), EPL_LevelDynamicLowRes));
        // Each box starts with its underside 0.5 above the slab, and 300 steps of a sixtieth of a
        // second give it five seconds to land and settle.
        Frames(300);
        for (const hkpRigidBody* box : boxes)
            EXPECT_NEAR(box->getPosition()(2), height + 0.5f, 0.05f) << "on the slab at " << height;
        Detach(*level);
        m_scene.Clear();

        // The object gives its resource back.
        CPhysicsShapeRes* res = level->GetPhysicsShapeResource();
        // The test's own reference keeps the resource alive over the reset, so it can still be
        // asked. A remaining count of 0 after giving it back means that the object had released
        // its reference.
        res->AddRef(true, 0);
        level.reset();
        EXPECT_EQ(res->RemoveRef(0), 0);
    }
}

// A conveyor: a level slab whose first chunk's material moves its surface.
TEST_F(PhysicsObjectStaticTest, ACrateOnAConveyorIsCarriedAtTheMaterialsSpeedUntilDisabled)
{
    AddMaterial("belt", -1, Vec3(2.0f, 0.0f, 0.0f));
    WriteMesh(MeshWriter::MakeSlab("Belt", 20.0f, 2.0f, 1.0f, "belt"));
    CPath beltPath;
    beltPath.Set("data/materials/belt");
    CMaterialRes belt(beltPath);
    belt.m_surfaceVelocity = Vec3(2.0f, 0.0f, 0.0f);
    CTestOwners owners;
    CPhysicsObjectStatic conveyor;
    ASSERT_TRUE(conveyor.Init(MeshPath, Vec3(0, 0, 0), kNoRotation));
    int slot = 0;
    MakeStaticMeshOwner(conveyor, slot);
    // CheckMaterialForSurfaceVelocity finds the belt through the object's owner, so the owner and
    // its material have to be in place before that call.
    owners.m_materials[conveyor.m_userData.m_owner] = &belt;
    conveyor.CheckMaterialForSurfaceVelocity();
    ASSERT_TRUE(conveyor.IsSurfaceVelocityEnabled());
    conveyor.AttachToPhysicsWorld(m_world);

    // Placed resting on the belt; speeds measured over a second.
    hkpRigidBody* crate = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(-10.0f, 0.0f, 0.5f), EPL_LevelDynamicLowRes);
    // The first 30 frames let the crate adapt to the current belt setting and are not measured.
    // The next 60 last one second, so the distance returned equals the speed in units per second.
    const auto travel = [&](int axis)
    {
        Frames(30);
        const float from = crate->getPosition()(axis);
        Frames(60);
        return crate->getPosition()(axis) - from;
    };
    EXPECT_NEAR(travel(0), 2.0f, 0.1f);

    conveyor.EnableSurfaceVelocity(false);
    EXPECT_NEAR(travel(0), 0.0f, 0.05f);

    // The new velocity is stored and reported while the belt is still disabled; it moves the crate
    // only after the enable below.
    conveyor.SetSurfaceVelocity(Vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(conveyor.GetSurfaceVelocity(), Vec3(0.0f, -1.0f, 0.0f));
    conveyor.EnableSurfaceVelocity(true);
    // In the 90 frames of this call the crate drifts about 1.5 units sideways, from y = 0 to
    // roughly -1.5, and its centre is still over the belt, whose half width is 2.
    EXPECT_NEAR(travel(1), -1.0f, 0.1f);
    conveyor.DetachFromPhysicsWorld(m_world);
}

TEST_F(PhysicsObjectStaticTest, AMeshWithoutAShapeResourceFails)
{
    CPhysicsObjectStatic level;
    // Nothing is written under this path beforehand. A failed Init must leave neither a body nor a
    // resource behind, so callers can test either pointer for null.
    EXPECT_FALSE(level.Init("data\\meshes\\missing", Vec3(0, 0, 0), kNoRotation));
    EXPECT_EQ(level.GetHavokRigidBody(), nullptr);
    EXPECT_EQ(level.GetPhysicsShapeResource(), nullptr);
}

TEST_F(PhysicsObjectStaticTest, ABlockerStopsOnlyTheLayersItBlocks)
{
    struct SCase
    {
        const char* m_name;
        EPhysicsLayer m_blocker;
        EPhysicsLayer m_box;
        bool m_stopped;
    };
    const SCase cases[] = {
        {"player blocker, player", EPL_LevelBlockerPlayer, EPL_Player, true},
        {"player blocker, character", EPL_LevelBlockerPlayer, EPL_Character, false},
        {"character blocker, character", EPL_LevelBlockerCharacter, EPL_Character, true},
        {"character blocker, player", EPL_LevelBlockerCharacter, EPL_Player, false},
        {"blocker of both, player", EPL_LevelBlockerPlayerAndCharacter, EPL_Player, true},
        {"blocker of both, character", EPL_LevelBlockerPlayerAndCharacter, EPL_Character, true},
    };
    for (const SCase& c : cases)
    {
        // The blocker's top is at z = 0.5, so a stopped box comes to rest at 1.0. A box that
        // passes has to be below -2 after 90 frames, well past the blocker's underside at -0.5, so
        // one that is merely slowed down would not count.
        auto blocker = AddBlocker(Vec3(10, 10, 1), Vec3(0, 0, 0), c.m_blocker);
        EXPECT_EQ(blocker->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_KEYFRAMED) << c.m_name;
        EXPECT_EQ(
            CPhysicsCollisionFilter::GetLayerFromFilterInfo(blocker->GetHavokRigidBody()->getCollisionFilterInfo()),
            c.m_blocker)
            << c.m_name;
        hkpRigidBody* box = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 2.0f), c.m_box);
        Frames(90);
        const float z = box->getPosition()(2);
        if (c.m_stopped)
            EXPECT_NEAR(z, 1.0f, 0.05f) << c.m_name;
        else
            EXPECT_LT(z, -2.0f) << c.m_name;
        // Box and blocker both leave before the next case, so that nothing from this one can hold
        // up or push the next box.
        m_world.RemoveEntity(box);
        Detach(*blocker);
    }
}

TEST_F(PhysicsObjectStaticTest, BlockersGetGroupsOfTheirOwnAndResizeInPlace)
{
    // Starts the group counter at a known value. Each blocker takes the next group, so the first
    // gets 7 and the second 8 in the high 16 bits of their filter words; the low 16 bits hold the
    // layer.
    m_world.m_collisionFilter->m_nextSystemGroup = 7;
    auto blocker = AddBlocker(Vec3(2, 4, 6), Vec3(10, 0, 3), EPL_LevelBlockerPlayer);
    auto other = AddBlocker(Vec3(1, 1, 1), Vec3(20, 0, 0), EPL_LevelBlockerPlayer);
    hkpRigidBody* body = blocker->GetHavokRigidBody();
    const uint32_t word = body->getCollisionFilterInfo();
    EXPECT_EQ(word >> 16, 7u);
    EXPECT_EQ(other->GetHavokRigidBody()->getCollisionFilterInfo() >> 16, 8u);
    EXPECT_EQ(word & 0xffffu, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_LevelBlockerPlayer));
    EXPECT_FALSE(blocker->GetHavokRigidBody()->isActive());
    EXPECT_EQ(blocker->GetPhysicsShapeResource(), nullptr);

    // Fetches the shape afresh on each call, so it also sees the right one if the resize puts a
    // new shape on the body.
    const auto halfExtents = [&]
    { return static_cast<const hkpBoxShape*>(blocker->GetHavokRigidBody()->getShape())->getHalfExtents(); };
    EXPECT_TRUE(halfExtents().equals3(hkVector4f(1.0f, 2.0f, 3.0f), 1e-6f));
    const Box before = blocker->GetBoundingBox();
    // The sizes are 2 in x and 6 in z, hence the difference of 4. Comparing the two extents with
    // each other cancels any margin that the bounding box adds equally on all sides.
    EXPECT_NEAR(before.max.x - before.min.x, before.max.z - before.min.z - 4.0f, 1e-4f);
    EXPECT_NEAR((before.min.x + before.max.x) * 0.5f, 10.0f, 1e-4f);

    // A box resting on top is lifted to the new top.
    Frames(1);
    // The blocker is centred at z = 3 and is 6 high, so its top is at 6. The box starts 0.1 above
    // contact and settles at 6.5.
    hkpRigidBody* box = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(10.0f, 0.0f, 6.6f), EPL_Player);
    Frames(60);
    EXPECT_NEAR(box->getPosition()(2), 6.5f, 0.05f);
    // The centre stays at z = 3 and the height grows to 8, which puts the top at 3 + 4 = 7 and the
    // resting box at 7.5.
    blocker->UpdateBlocker(Vec3(4, 4, 8));
    // The resize keeps the same body, filter word and group and leaves the blocker in the world,
    // so pointers to the body held elsewhere remain valid.
    EXPECT_EQ(blocker->GetHavokRigidBody(), body);
    EXPECT_EQ(body->getCollisionFilterInfo(), word);
    EXPECT_TRUE(halfExtents().equals3(hkVector4f(2.0f, 2.0f, 4.0f), 1e-6f));
    EXPECT_TRUE(blocker->IsAttachedToPhysicsWorld());
    // The box may have fallen asleep during its 60 frames of rest, and a sleeping body would not
    // be pushed up by the grown shape.
    box->activate();
    Frames(60);
    EXPECT_NEAR(box->getPosition()(2), 7.5f, 0.05f);
    const Box after = blocker->GetBoundingBox();
    EXPECT_NEAR(after.max.z - before.max.z, 1.0f, 1e-4f);

    m_world.RemoveEntity(box);
    Detach(*blocker);
    Detach(*other);
}

TEST_F(PhysicsObjectStaticTest, ContinuousMovesDriveABlockerAndPlainOnesTeleportIt)
{
    auto blocker = AddBlocker(Vec3(1, 1, 1), Vec3(0, 0, 0), EPL_LevelBlockerPlayer);
    Frames(1);
    // The frame is taken apart here so that the move falls between PreTick and Tick. The move sets
    // a velocity that covers 0.5 units in one step, 30 units per second, and the blocker arrives
    // only when Tick integrates it.
    m_world.PreTick(kStep);
    blocker->SetWorldPositionContinuous(Vec3(0.5f, 0, 0));
    EXPECT_NEAR(blocker->GetVelocity().x, 0.5f / kStep, 1e-2f);
    m_world.Tick();
    m_world.PostTick();
    EXPECT_NEAR(blocker->GetWorldPosition().x, 0.5f, 1e-4f);

    // A plain move takes effect at once: the new position is read back without another step.
    blocker->SetWorldPosition(Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetWorldPosition(), Vec3(5, 6, 7));
    Vec3 position;
    Quaternion rotation;
    blocker->GetWorldTransform(position, rotation);
    EXPECT_EQ(position, Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetCenterOfMass(), Vec3(5, 6, 7));
    EXPECT_EQ(blocker->GetLocalCenterOfMass(), Vec3(0, 0, 0));
    Detach(*blocker);
}

TEST_F(PhysicsObjectStaticTest, APremadePropHasItsDetailedAndSimplifiedBodiesOnTheirLayers)
{
    constexpr const char* prop = "data\\meshes\\prop";
    AddMaterial("stone", -1);
    WriteMesh(MeshWriter::MakeSlab("s_prop", 1.0f, 1.0f, 1.0f, "stone"), prop);
    // InitFromHKX reads both the mesh and the kit file under this one path, so both have to be
    // written before it is called.
    WriteKitProp(prop, 1);
    CPhysicsObjectStaticPremade object;
    ASSERT_TRUE(object.InitFromHKX(prop, Vec3(5, 0, 0), kNoRotation));

    const hkpRigidBody* detailed = object.GetHavokRigidBody();
    const hkpRigidBody* simplified = object.GetSimplifiedRigidBody();
    ASSERT_NE(detailed, nullptr);
    ASSERT_NE(simplified, nullptr);
    EXPECT_EQ(detailed->getMotionType(), hkpMotion::MOTION_FIXED);
    // The detailed body's shape is a tree over a list of children, and the filter word is kept per
    // child. The layer is therefore read from child 0 and not from the body.
    const auto* tree = static_cast<const hkpMoppBvTreeShape*>(detailed->getShape());
    const auto* list = static_cast<const hkpListShape*>(tree->getShapeCollection());
    ASSERT_EQ(list->getNumChildShapes(), 1);
    CPhysicsCollisionFilter::SUpdateParams detailedWord;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(list->getCollisionFilterInfo(0), detailedWord);
    EXPECT_EQ(detailedWord.m_layer, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_LevelDynamic));

    EXPECT_EQ(simplified->getMotionType(), hkpMotion::MOTION_FIXED);
    EXPECT_EQ(simplified->getQualityType(), HK_COLLIDABLE_QUALITY_FIXED);
    EXPECT_GE(simplified->getAllowedPenetrationDepth(), 0.05f);
    EXPECT_EQ(CPhysicsCollisionFilter::GetLayerFromFilterInfo(simplified->getCollisionFilterInfo()),
              EPL_LevelDynamicLowRes);
    // The two bodies belong to one object but have different system groups, so the filter does not
    // treat them as parts of one system.
    EXPECT_NE(simplified->getCollisionFilterInfo() >> 16, detailedWord.m_systemGroup);
    EXPECT_EQ(CPhysicsUserData::FromWorldObject(simplified), &object.m_userData);
    EXPECT_EQ(CPhysicsUserData::FromWorldObject(detailed), &object.m_userData);
    EXPECT_TRUE(simplified->getPosition().equals3(hkVector4f(5.0f, 0.0f, 0.0f), 1e-6f));

    object.AttachToPhysicsWorld(m_world);
    Frames(1);
    EXPECT_TRUE(m_world.IsAddedToWorld(const_cast<hkpRigidBody*>(detailed)));
    EXPECT_TRUE(m_world.IsAddedToWorld(const_cast<hkpRigidBody*>(simplified)));
    // Teleports move both bodies.
    object.SetWorldPosition(Vec3(7, 1, 0));
    EXPECT_TRUE(detailed->getPosition().equals3(hkVector4f(7.0f, 1.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(simplified->getPosition().equals3(hkVector4f(7.0f, 1.0f, 0.0f), 1e-6f));
    object.DetachFromPhysicsWorld(m_world);
    EXPECT_FALSE(m_world.IsAddedToWorld(const_cast<hkpRigidBody*>(detailed)));
    EXPECT_FALSE(m_world.IsAddedToWorld(const_cast<hkpRigidBody*>(simplified)));

    // Cleanup drops the simplified body only; the detailed one stays with the object. Both have
    // already left the world at this point.
    object.Cleanup();
    EXPECT_EQ(object.GetSimplifiedRigidBody(), nullptr);
    EXPECT_EQ(object.GetHavokRigidBody(), detailed);
}

TEST_F(PhysicsObjectStaticTest, PropsThatCannotBeMadeAreRefusedWithTheirMessage)
{
    struct SCase
    {
        const char* m_name;
        bool m_mesh;
        int m_kitBodies; // -1: no kit file
        const char* m_message;
        // True only when the failure comes after the detailed body was made. With two kit bodies
        // the detailed body exists and just the simplified one is refused.
        bool m_detailedStays;
    };
    const SCase cases[] = {
        {"no kit file", true, -1, "Unable to load physics system '%s'\n", false},
        {"no system in the kit file", true, 0, "Unable to get physics system instance from '%s'\n", false},
        {"no mesh", false, 1, "Unable to get physics shape resource '%s'\n", false},
        {"two bodies", true, 2, "Trying to load complex havok system as simplified '%s'\n", true},
    };
    AddMaterial("stone", -1);
    int serial = 0;
    for (const SCase& c : cases)
    {
        // A new path for each case, so that no file or loaded resource of an earlier case can be
        // picked up.
        const std::string path = "data\\meshes\\prop" + std::to_string(++serial);
        if (c.m_mesh)
            WriteMesh(MeshWriter::MakeSlab("s_prop", 1.0f, 1.0f, 1.0f, "stone"), path.c_str());
        if (c.m_kitBodies == 0)
        {
            // The file exists and can be read but holds no physics data, which separates this case
            // from the one without a file.
            hkRootLevelContainer empty;
            std::string file = path + CHavokRes::HAVOK_EXT;
            for (char& ch : file)
                ch = ch == '\\' ? '/' : ch;
            ASSERT_TRUE(KitWriter::WriteKitFile(empty, file));
        }
        else if (c.m_kitBodies > 0)
            WriteKitProp(path.c_str(), c.m_kitBodies);
        // Drops what earlier cases and the writing of the files logged, so a match below can only
        // come from InitFromHKX.
        m_recorder.m_messages.clear();

        CPhysicsObjectStaticPremade object;
        EXPECT_FALSE(object.InitFromHKX(path.c_str(), Vec3(0, 0, 0), kNoRotation)) << c.m_name;
        char expected[128];
        std::snprintf(expected, sizeof(expected), c.m_message, path.c_str());
        const std::vector<std::string> warnings = Logged(LOG_WARNING);
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end()) << c.m_name;
        EXPECT_EQ(object.GetSimplifiedRigidBody(), nullptr) << c.m_name;
        EXPECT_EQ(object.GetHavokRigidBody() != nullptr, c.m_detailedStays) << c.m_name;
    }
}

// A mesh of two chunks side by side (x from -2 to 0 and from 0 to 2, top at
// z = 0) and a floor mesh below; a decal box over the seam gathers the
// triangles of the contact's mesh and subpart only.
TEST_F(PhysicsObjectStaticTest, DecalsGatherTheHitSubpartsTrianglesNearTheHit)
{
    AddMaterial("stone", -1);
    SMeshData left = MeshWriter::MakeSlab("L", 1.0f, 1.0f, 1.0f, "stone");
    // Copied before either slab is moved, so both start centred on x = 0 and end up on opposite
    // sides of the seam.
    SMeshData right = left;
    MeshWriter::Translate(left, -1.0f, 0.0f, 0.0f);
    MeshWriter::Translate(right, 1.0f, 0.0f, 0.0f);
    SMeshData floor = MeshWriter::MakeSlab("Floor", 5.0f, 5.0f, 1.0f, "stone");
    MeshWriter::Translate(floor, 0.0f, 0.0f, -3.0f);
    WriteMesh(MeshWriter::Combine({floor, MeshWriter::CombineAsOneMesh("Pair", {left, right})}));
    CPhysicsObjectStatic level;
    ASSERT_TRUE(level.Init(MeshPath, Vec3(0, 0, 0), kNoRotation));
    level.AttachToPhysicsWorld(m_world);
    Frames(1);
    const CPhysicsShapeRes* res = level.GetPhysicsShapeResource();
    const int pair = res->FindMesh("Pair");
    ASSERT_GE(pair, 0);
    // The two slabs become the two chunks of one mesh and are told apart by subpart, 0 for the
    // left and 1 for the right.
    const CPhysicsMesh& mesh = res->GetMeshes()[uint32_t(pair)];
    ASSERT_EQ(mesh.m_chunkCount, 2u);

    struct SCase
    {
        const char* m_name;
        Vec3 m_at;
        int m_subPart;
        bool m_found;
        // Multiplied with each vertex's x, which must not come out negative. It is 0 where no
        // triangles are expected.
        float m_side; // the x side every vertex lies on
    };
    const SCase cases[] = {
        {"left subpart at the seam", Vec3(0, 0, 0), 0, true, -1.0f},
        {"right subpart at the seam", Vec3(0, 0, 0), 1, true, 1.0f},
        {"left subpart far right", Vec3(1.5f, 0, 0), 0, false, 0.0f},
        {"over nothing", Vec3(0, 0, 1.5f), 1, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        CPhysicsContactInfo contact;
        // The record names the mesh collection inside the tree, not the tree itself. The cast is
        // needed because the field is not const.
        contact.m_meshShape = const_cast<hkpExtendedMeshShape*>(
            static_cast<const hkpExtendedMeshShape*>(mesh.m_shape->getShapeCollection()));
        contact.m_subPart = c.m_subPart;
        // Chunks are numbered through the whole resource and subparts within one mesh, so the
        // mesh's first chunk is added.
        contact.m_chunk = int32_t(mesh.m_firstChunk) + c.m_subPart;
        TDynArray<Vec3> triangles;
        triangles.PushBack(Vec3(9, 9, 9)); // appended to, not replaced
        // The call succeeds even when the box touches nothing. At x = 1.5 it spans 1 to 2 while
        // the left slab ends at 0, so only the count tells that nothing was found.
        EXPECT_TRUE(level.GetGeometryStatic(Matrix::Translation(c.m_at), Vec3(0.5f, 0.5f, 0.5f), contact, triangles))
            << c.m_name;
        ASSERT_EQ(triangles[0], Vec3(9, 9, 9));
        // Three vertices per triangle, not counting the one put in beforehand.
        EXPECT_EQ((triangles.Count() - 1) % 3, 0u) << c.m_name;
        EXPECT_EQ(triangles.Count() > 1, c.m_found) << c.m_name;
        for (uint32_t i = 1; i < triangles.Count(); ++i)
            EXPECT_GE(triangles[i].x * c.m_side, 0.0f) << c.m_name;
    }

    // Another mesh's shape in the record: none of this mesh's triangles.
    CPhysicsContactInfo other;
    other.m_meshShape = const_cast<hkpExtendedMeshShape*>(static_cast<const hkpExtendedMeshShape*>(
        res->GetHavokShape(uint32_t(res->FindMesh("Floor")))->getShapeCollection()));
    other.m_subPart = 0;
    // The chunk belongs to \"Pair\" while the shape is the floor's. The call still succeeds but
    // must add nothing.
    other.m_chunk = int32_t(mesh.m_firstChunk);
    TDynArray<Vec3> none;
    EXPECT_TRUE(level.GetGeometryStatic(Matrix::Translation(Vec3(0, 0, 0)), Vec3(0.5f, 0.5f, 0.5f), other, none));
    EXPECT_EQ(none.Count(), 0u);
    level.DetachFromPhysicsWorld(m_world);
}
} // namespace
