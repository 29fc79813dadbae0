// The physics world's queries over a small scene: a level mesh of two chunks
// (a tree over a list of one mesh tree, as level shapes are built, and lists
// nested four deep), boxes, water and trigger phantoms, and a host of the
// test's own that answers the static mesh's chunk materials.

#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/engine/physics/PhysicsTestPhantom.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr hkUint32 LevelStaticWord = 3; // layer of EPL_LevelStatic
constexpr hkUint32 RagdollWord = 1;     // layer of EPL_Ragdolls, which meets the level
// Each of these words is a bare layer number, which leaves the system group in the high 16 bits at
// zero; the water test sets bit 16 to put a phantom in another group.
constexpr hkUint32 PhantomWord = 19;
constexpr unsigned FirstChunk = 5;             // the mesh's first physics chunk
// Indexed by subpart. The numbers differ from the physics chunks 5 and 6, so a mix-up of the two
// kinds of chunk shows in the expectations.
constexpr unsigned GeometryChunks[2] = {7, 9}; // the subparts' geometry chunks

// Owners are only handed back to the host, never reached.
CEntity* FakeOwner(int& slot) { return reinterpret_cast<CEntity*>(&slot); }

// The arguments of one material lookup. CQueryHost fills it by brace initialisation, so the field
// order must match the order used there.
struct SMaterialQuery
{
    CEntity* m_owner;
    unsigned m_physicsChunk;
    unsigned m_chunk;
    unsigned m_triangle;
};

// The events scene's recording host, answering chunk materials as well.
class CQueryHost final : public CRecordingPhysicsHost
{
public:
    // Stands in for the static mesh's material table. It answers false when the mesh counts as not
    // loaded or the chunk has no entry, and then leaves both strings as the caller had them.
    bool GetStaticMeshChunkMaterials(CEntity* owner, unsigned physicsChunk, unsigned chunk, unsigned triangle,
                                     String& material, String& secondMaterial) const override
    {
        // Recorded before the answer is decided, so a failed lookup still counts as asked.
        m_queries.push_back({owner, physicsChunk, chunk, triangle});
        // The geometry chunk is the key, not the physics chunk: a hit on subpart 1 arrives as
        // physics chunk 6 and chunk 9, and 9 finds the metal pair.
        const auto found = m_materials.find(chunk);
        if (!m_loaded || found == m_materials.end())
            return false;
        material = String(found->second.first.c_str());
        secondMaterial = String(found->second.second.c_str());
        return true;
    }

    bool m_loaded = true;
    std::map<unsigned, std::pair<std::string, std::string>> m_materials = {{7, {"stone", "stone_d"}},
                                                                           {9, {"metal", "metal_d"}}};
    // Mutable because the host's interface makes the lookup const. Tests clear it before a trace
    // to count that trace's lookups.
    mutable std::vector<SMaterialQuery> m_queries;
};

// Two 2 x 2 squares at z = 0 side by side along x, one subpart each: triangle
// 0 below the square's diagonal (local y < x), triangle 1 above it.
struct SLevelMesh
{
    float m_vertices[2][12];
    // Both subparts share these indices because each has its own four vertices. The corners run
    // counter-clockwise seen from above, so the triangles face +z, towards the downward rays.
    uint16_t m_indices[6] = {0, 1, 2, 0, 2, 3};

    SLevelMesh()
    {
        for (int part = 0; part < 2; ++part)
        {
            // Subpart 0 covers x from 0 to 2 and subpart 1 covers x from 2 to 4; both cover y from
            // 0 to 2.
            const float x = 2.0f * float(part);
            const float square[12] = {x, 0, 0, x + 2, 0, 0, x + 2, 2, 0, x, 2, 0};
            std::copy(square, square + 12, m_vertices[part]);
        }
    }
};

// Holds a started kit, an initialised physics world and the recording host. Tests put bodies and
// phantoms straight into the kit's world and query them without running a frame, so everything
// stays where it was placed.
class PhysicsWorldQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kit must run before the world is initialised and before a test makes a shape. The
        // assertion returns from SetUp on failure, so nothing is then built on a kit that did not
        // start.
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        m_world.Init();
    }
    void TearDown() override
    {
        // Phantoms and bodies leave while the kit's world still exists, since Shutdown comes after
        // them. A body that a test has already removed must therefore be gone from m_bodies too.
        for (hkpPhantom* phantom : m_phantoms)
            m_world.m_world->removePhantom(phantom);
        for (hkpRigidBody* body : m_bodies)
            m_world.RemoveEntity(body);
        // Gives up the fixture's own reference. The mesh is made on first use, so tests that never
        // ask for it have none to release.
        if (m_levelMesh)
            m_levelMesh->removeReference();
        m_world.Shutdown();
        GPhysicsWorldHost.Reset();
        ASSERT_TRUE(m_kit.Stop());
        // Turns a forgotten removeReference in a test or helper into a failure, as the shape or
        // body it kept alive still counts as a block.
        EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 0);
    }

    // The mesh shape over the fixture's buffers; the fixture keeps one
    // reference.
    hkpExtendedMeshShape* LevelMesh()
    {
        // Later calls return the same mesh, so every level body of a test shares it and results
        // can be compared with m_levelMesh by pointer. Callers must not release the pointer they
        // get.
        if (m_levelMesh)
            return m_levelMesh;
        m_levelMesh = new hkpExtendedMeshShape(0.0f, 16);
        // The base for physics chunk numbers: a hit's chunk is this value plus its subpart, so
        // subpart 1 gives 5 + 1 = 6.
        m_levelMesh->setUserData(FirstChunk);
        for (int part = 0; part < 2; ++part)
        {
            hkpExtendedMeshShape::TrianglesSubpart subpart;
            subpart.m_vertexBase = m_mesh.m_vertices[part];
            subpart.m_numVertices = 4;
            subpart.m_indexBase = m_mesh.m_indices;
            subpart.m_numTriangles = 2;
            // This value comes back as the hit's m_subPartValue and is the chunk the host is asked
            // about.
            subpart.m_userData = GeometryChunks[part];
            m_levelMesh->addTrianglesSubpart(subpart);
        }
        return m_levelMesh;
    }

    // A new tree (one reference) over a list or a mesh.
    static hkpMoppBvTreeShape* Tree(const hkpShapeCollection* collection)
    {
        hkpMoppCode* code = hkpMoppUtility::buildCode(collection->getContainer(), hkpMoppCompilerInput());
        hkpMoppBvTreeShape* tree = new hkpMoppBvTreeShape(collection, code);
        // The tree holds its own reference to the code, so the local one is dropped. The reference
        // to the collection stays with the caller, unlike in ListOf.
        code->removeReference();
        return tree;
    }
    // A new list (one reference) of one child, which gives its reference up.
    static hkpListShape* ListOf(const hkpShape* child)
    {
        // The constructor reads an array of child pointers, so the address of the single parameter
        // serves as an array of one. The list references the child, which then lives as long as
        // the list does.
        hkpListShape* list = new hkpListShape(&child, 1);
        child->removeReference();
        return list;
    }

    // The level's root shapes: a tree over a list of the mesh tree, or lists
    // four deep down to the mesh tree (the hit's keys: three list keys and the
    // mesh key).
    hkpShape* TreeLevelShape()
    {
        // The mesh tree's reference passes to the list, and the list's own is dropped once the
        // root tree holds it. A hit here has two keys: the list child, then the mesh key.
        hkpListShape* list = ListOf(Tree(LevelMesh()));
        hkpMoppBvTreeShape* root = Tree(list);
        list->removeReference();
        return root;
    }
    // The innermost list holds the mesh tree, whose only strong owner it becomes; releasing the
    // outermost list frees the chain down to the fixture's mesh.
    hkpShape* NestedListLevelShape() { return ListOf(ListOf(ListOf(Tree(LevelMesh())))); }

    // Takes over the caller's reference to the shape: callers pass new shapes and never release
    // them, and TearDown still expects no live blocks. The body is noted for removal there. The
    // defaults give a fixed body on the static level layer.
    hkpRigidBody* AddBody(hkpShape* shape, const hkVector4f& position, CPhysicsUserData* data,
                          hkUint32 word = LevelStaticWord, hkpMotion::MotionType motion = hkpMotion::MOTION_FIXED)
    {
        hkpRigidBody* body = SKitScene::AddOwned(m_world.m_world, shape, position, motion, word, data);
        m_bodies.push_back(body);
        return body;
    }
    hkpRigidBody* AddLevel(hkpShape* shape) { return AddBody(shape, hkVector4f(0, 0, 0), Info(OWNER_STATIC)); }
    hkpRigidBody* AddBox(const hkVector4f& position, CPhysicsUserData* data)
    {
        return AddBody(new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f), position, data);
    }
    // A dynamic box (never stepped here) over the level's ground slab, whose
    // top is at z = 0.
    hkpRigidBody* AddMovingBox(const hkVector4f& position)
    {
        return AddBody(new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f), position, nullptr, RagdollWord,
                       hkpMotion::MOTION_DYNAMIC);
    }
    void AddGround() { AddBody(new hkpBoxShape(hkVector4f(20, 20, 0.5f), 0.0f), hkVector4f(0, 0, -0.5f), nullptr); }

    static constexpr uint8_t OWNER_STATIC = CPhysicsEntityInfo::OWNER_STATIC_MESH;
    // Makes a record with an owner address of its own, so comparing owners tells bodies apart. The
    // record belongs to the fixture and outlives the body that points to it.
    CPhysicsEntityInfo* Info(uint8_t ownerKind, int16_t part = -1)
    {
        CPhysicsEntityInfo& info = m_infos.emplace_back();
        info.m_owner = FakeOwner(m_owners.emplace_back());
        info.m_ownerKind = ownerKind;
        info.m_partId = part;
        return &info;
    }

    // A straight-down ray at (x, y) from z = 5 to z = -5.
    bool TraceDown(float x, float y, CPhysicsContactInfo& result, bool wantMaterial = true)
    {
        // The ray is 10 long and starts at z = 5, so a surface at height z is met at fraction (5 -
        // z) / 10: 0.5 for the level mesh.
        return m_world.Trace(Vec4(x, y, 5, 0), Vec4(x, y, -5, 0), All_HardGeometry, result, wantMaterial);
    }

    CKitTestStart m_kit;
    CQueryHost m_host;
    SLevelMesh m_mesh;
    // Deques, because growing one at the end leaves existing elements in place. Bodies keep
    // pointers to the records and the records keep pointers to these slots, which a growing vector
    // would leave dangling.
    std::deque<int> m_owners;
    std::deque<CPhysicsEntityInfo> m_infos;
    CPhysicsWorld m_world;
    hkpExtendedMeshShape* m_levelMesh = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
    // Plain pointers without a reference; the kit's world keeps the phantoms alive until TearDown
    // removes them.
    std::vector<hkpPhantom*> m_phantoms;
};

// Covers the five index fields only. The mesh shape pointer and the material names are checked by
// the tests that care about them.
void ExpectNoMeshIndices(const CPhysicsContactInfo& result)
{
    EXPECT_EQ(result.m_index0, -1);
    EXPECT_EQ(result.m_triangle, -1);
    EXPECT_EQ(result.m_subPart, -1);
    EXPECT_EQ(result.m_chunk, -1);
    EXPECT_EQ(result.m_subPartValue, -1);
}

TEST_F(PhysicsWorldQueriesTest, ClosestHitOnALevelMeshGivesOwnerTriangleChunkAndMaterials)
{
    struct SCase
    {
        const char* m_name;
        bool m_nestedLists;
        float m_x, m_y;
        // m_index0 is -1 under a tree root and 0 under nested lists. The triangle follows from the
        // point: (2.5, 1.5) is at local x 0.5 in the second square, above the diagonal, so subpart
        // 1, triangle 1.
        int m_index0, m_triangle, m_subPart;
        const char* m_material;
        const char* m_second;
    };
    const SCase cases[] = {
        {"tree, first chunk, lower triangle", false, 1.5f, 0.5f, -1, 0, 0, "stone", "stone_d"},
        {"tree, second chunk, upper triangle", false, 2.5f, 1.5f, -1, 1, 1, "metal", "metal_d"},
        {"nested lists, second chunk", true, 3.5f, 0.5f, 0, 0, 1, "metal", "metal_d"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        hkpRigidBody* level = AddLevel(c.m_nestedLists ? NestedListLevelShape() : TreeLevelShape());
        const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(level);
        // The host outlives the loop's cases, so earlier lookups are dropped to let the count
        // below stand for this trace alone.
        m_host.m_queries.clear();

        CPhysicsContactInfo result;
        ASSERT_TRUE(TraceDown(c.m_x, c.m_y, result));
        EXPECT_TRUE(result.m_hit);
        EXPECT_NEAR(result.m_fraction, 0.5f, 1e-4f);
        EXPECT_NEAR(result.m_position.x, c.m_x, 1e-4f);
        EXPECT_NEAR(result.m_position.z, 0.0f, 1e-3f);
        EXPECT_NEAR(result.m_normal.z, 1.0f, 1e-4f);
        EXPECT_EQ(result.m_entity.m_owner, info->m_owner);
        EXPECT_EQ(result.m_entity.m_ownerKind, OWNER_STATIC);
        EXPECT_EQ(result.m_index0, c.m_index0);
        EXPECT_EQ(result.m_triangle, c.m_triangle);
        EXPECT_EQ(result.m_subPart, c.m_subPart);
        // The physics chunk counts on from the mesh's user data, while m_subPartValue is the
        // subpart's own user data: 6 and 9 for the second square.
        EXPECT_EQ(result.m_chunk, int(FirstChunk) + c.m_subPart);
        EXPECT_EQ(result.m_subPartValue, int(GeometryChunks[c.m_subPart]));
        EXPECT_EQ(result.m_meshShape, m_levelMesh);
        EXPECT_EQ(std::string(result.m_materialName.c_str()), c.m_material);
        EXPECT_EQ(std::string(result.m_secondMaterialName.c_str()), c.m_second);
        ASSERT_EQ(m_host.m_queries.size(), 1u);
        EXPECT_EQ(m_host.m_queries[0].m_owner, info->m_owner);
        EXPECT_EQ(m_host.m_queries[0].m_physicsChunk, FirstChunk + unsigned(c.m_subPart));
        EXPECT_EQ(m_host.m_queries[0].m_chunk, GeometryChunks[c.m_subPart]);
        EXPECT_EQ(m_host.m_queries[0].m_triangle, unsigned(c.m_triangle));

        // Each case puts its level at the origin, so this one must go before the next is added.
        // Popping it from m_bodies keeps TearDown from removing it a second time.
        m_world.RemoveEntity(level);
        m_bodies.pop_back();
    }
}

TEST_F(PhysicsWorldQueriesTest, StaticMeshIndicesAreMinusOneWithoutMaterialsOrWhenTheLookupFails)
{
    struct SCase
    {
        const char* m_name;
        bool m_wantMaterial;
        bool m_loaded;
        bool m_chunkKnown;
        // Whether the host should be asked at all. Without wanted materials the lookup is skipped,
        // and the indices stay unset even though the ray hits the mesh.
        bool m_asked;
    };
    const SCase cases[] = {
        {"materials not wanted", false, true, true, false},
        {"mesh not loaded", true, false, true, true},
        {"the mesh has no such chunk", true, true, false, true},
    };
    AddLevel(TreeLevelShape());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_host.m_loaded = c.m_loaded;
        // Erased and put back as needed, so that each case starts from the same table whatever the
        // one before it did. The ray at (3.5, 0.5) hits the second square, whose chunk is 9.
        m_host.m_materials.erase(9);
        if (c.m_chunkKnown)
            m_host.m_materials[9] = {"metal", "metal_d"};
        m_host.m_queries.clear();

        CPhysicsContactInfo result;
        // A name set beforehand shows that a failed or skipped lookup leaves the old text in
        // place, whereas the indices read -1.
        result.m_materialName = String("old");
        ASSERT_TRUE(TraceDown(3.5f, 0.5f, result, c.m_wantMaterial));
        ExpectNoMeshIndices(result);
        EXPECT_EQ(result.m_meshShape, nullptr);
        EXPECT_EQ(std::string(result.m_materialName.c_str()), "old");
        EXPECT_EQ(m_host.m_queries.size(), c.m_asked ? 1u : 0u);
    }
}

TEST_F(PhysicsWorldQueriesTest, AStaticMeshBodyOfNoLevelMeshShapeGetsNoIndicesAndNoLookup)
{
    // A box, and a tree over the mesh alone: neither leads to a chunk.
    AddBox(hkVector4f(0, 0, 0), Info(OWNER_STATIC));
    // With no list between the tree and the mesh, the shape does not have the layout of a level
    // root. Its mesh spans x from 10 to 14, so the ray at x = 11 lands on it.
    AddBody(Tree(LevelMesh()), hkVector4f(10, 0, 0), Info(OWNER_STATIC));
    for (const float x : {0.0f, 11.0f})
    {
        SCOPED_TRACE(x);
        CPhysicsContactInfo result;
        // Values other than -1, so the check below proves that the trace wrote these two fields
        // and did not merely leave defaults.
        result.m_subPart = 3;
        result.m_subPartValue = 4;
        ASSERT_TRUE(TraceDown(x, 0.25f, result));
        ExpectNoMeshIndices(result);
    }
    EXPECT_TRUE(m_host.m_queries.empty());
}

TEST_F(PhysicsWorldQueriesTest, TriangleIndicesRefuseKeysThatLeadToNoMeshTriangle)
{
    const hkpRigidBody* tree = AddLevel(TreeLevelShape());
    const hkpRigidBody* lists = AddBody(NestedListLevelShape(), hkVector4f(20, 0, 0), Info(OWNER_STATIC));
    constexpr hkpShapeKey No = HK_INVALID_SHAPE_KEY;
    // A mesh key holds the subpart in its high 16 bits and the triangle in its low 16 bits; this
    // one is 65537, subpart 1 and triangle 1.
    const hkpShapeKey second = (1u << 16) | 1u;
    struct SCase
    {
        const char* m_name;
        const hkpRigidBody* m_body;
        hkpShapeKey m_keys[5];
        bool m_found;
    };
    // Under the tree the mesh key is second, under the lists fourth, after one key per list. The
    // list has the single child 0 and the mesh has subparts 0 and 1, so child 1 and subpart 2 lead
    // nowhere. A mesh key in the wrong place is refused as well.
    const SCase cases[] = {
        {"tree: child and mesh key", tree, {0, second, No, No, No}, true},
        {"tree: no mesh key", tree, {0, No, No, No, No}, false},
        {"tree: no such list child", tree, {1, second, No, No, No}, false},
        {"tree: subpart beyond the mesh", tree, {0, (2u << 16) | 0u, No, No, No}, false},
        {"lists: three keys and the mesh key", lists, {0, 0, 0, second, No}, true},
        {"lists: no second key", lists, {0, No, 0, second, No}, false},
        {"lists: a gap before the fifth key", lists, {0, 0, No, second, 0}, false},
        {"lists: neither fourth nor fifth key", lists, {0, 0, second, No, No}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // No ray is cast. The hit is filled by hand with just the body's collidable and the five
        // keys, which allows key paths that a real cast would not produce.
        hkpWorldRayCastOutput hit;
        hit.m_rootCollidable = c.m_body->getCollidable();
        std::copy(c.m_keys, c.m_keys + 5, hit.m_shapeKeys);
        CPhysicsContactInfo result;
        ASSERT_EQ(m_world.GetTriangleIndexFromTraceOutput(result, hit), c.m_found);
        if (c.m_found)
        {
            EXPECT_EQ(result.m_subPart, 1);
            EXPECT_EQ(result.m_triangle, 1);
            EXPECT_EQ(result.m_meshShape, m_levelMesh);
        }
        else
        {
            ExpectNoMeshIndices(result);
            EXPECT_EQ(result.m_meshShape, nullptr);
        }
    }
}

TEST_F(PhysicsWorldQueriesTest, ExtractHitInfoSplitsAMeshKey)
{
    unsigned subPart = 0, shapeValue = 0, subPartValue = 0, triangle = 0;
    CPhysicsWorld::ExtractHitInfo(&subPart, &shapeValue, &subPartValue, &triangle, (1u << 16) | 1u, LevelMesh());
    EXPECT_EQ(subPart, 1u);
    EXPECT_EQ(shapeValue, FirstChunk);
    EXPECT_EQ(subPartValue, GeometryChunks[1]);
    EXPECT_EQ(triangle, 1u);
    // The mesh has subparts 0 and 1. The number 7 is still reported as the key states it, so a
    // caller must look at the value to learn that the subpart does not exist.
    CPhysicsWorld::ExtractHitInfo(&subPart, &shapeValue, &subPartValue, &triangle, (7u << 16) | 3u, LevelMesh());
    EXPECT_EQ(subPart, 7u);
    EXPECT_EQ(subPartValue, ~0u) << "a subpart the mesh lacks has no value";
}

TEST_F(PhysicsWorldQueriesTest, AMissClearsOnlyTheHitFlag)
{
    AddBox(hkVector4f(0, 0, 0), Info(OWNER_STATIC));
    CPhysicsContactInfo result;
    // Every field checked below gets a recognisable old value first. A caller that reuses a record
    // must test m_hit before reading the rest, as the values of an earlier hit survive a miss.
    result.m_hit = true;
    result.m_fraction = 0.25f;
    result.m_position = Vec4(1, 2, 3, 4);
    result.m_index0 = 6;
    result.m_materialName = String("kept");
    EXPECT_FALSE(TraceDown(10.0f, 10.0f, result));
    EXPECT_FALSE(result.m_hit);
    EXPECT_EQ(result.m_fraction, 0.25f);
    EXPECT_EQ(result.m_position.y, 2.0f);
    EXPECT_EQ(result.m_index0, 6);
    EXPECT_EQ(std::string(result.m_materialName.c_str()), "kept");
}

TEST_F(PhysicsWorldQueriesTest, AllHitsComeInTheKitsOrderAndTheArrayShrinksOnAMiss)
{
    CPhysicsEntityInfo* near = Info(CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER, 1);
    CPhysicsEntityInfo* far = Info(CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER, 2);
    // The near faces stand at x = 1.5 and x = 5.5 on a ray 10 long, which gives the fractions 0.15
    // and 0.55.
    AddBox(hkVector4f(2, 0, 0), near);
    AddBox(hkVector4f(6, 0, 0), far);
    const Vec4 from(0, 0, 0, 0);
    const Vec4 to(10, 0, 0, 0);

    // The same ray cast directly through the kit, with the same filter word, as the reference for
    // the order of the hits. The world's Trace must return them in that order.
    hkpWorldRayCastInput input;
    input.m_from.set(0, 0, 0);
    input.m_to.set(10, 0, 0);
    input.m_enableShapeCollectionFilter = true;
    input.m_filterInfo = All_HardGeometry;
    hkpAllRayHitCollector kit;
    m_world.m_world->castRay(input, kit);
    ASSERT_EQ(kit.getNumHits(), 2);

    TDynArray<CPhysicsContactInfo> results;
    // Starts longer than the number of hits, so the count of 2 below shows that the array is cut
    // to size and keeps no stale entries.
    results.Resize(5);
    ASSERT_EQ(m_world.Trace(from, to, All_HardGeometry, results, false), 2);
    ASSERT_EQ(results.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const hkpWorldRayCastOutput& expected = kit.getHits()[int(i)];
        EXPECT_TRUE(results[i].m_hit);
        EXPECT_FLOAT_EQ(results[i].m_fraction, expected.m_hitFraction);
        EXPECT_NEAR(results[i].m_position.x, 10.0f * expected.m_hitFraction, 1e-4f);
        EXPECT_EQ(results[i].m_entity.m_owner, CPhysicsEntityInfo::FromCollidable(expected.m_rootCollidable)->m_owner);
    }
    // The distances are checked on a sorted copy, because the hits follow the kit's order and
    // callers may not count on the nearest coming first.
    std::vector<float> fractions = {results[0].m_fraction, results[1].m_fraction};
    std::sort(fractions.begin(), fractions.end());
    EXPECT_NEAR(fractions[0], 0.15f, 1e-4f);
    EXPECT_NEAR(fractions[1], 0.55f, 1e-4f);

    // At y = 5 the ray passes both boxes, which reach only to y = 0.5, and the two earlier results
    // must go.
    EXPECT_EQ(m_world.Trace(Vec4(0, 5, 0, 0), Vec4(10, 5, 0, 0), All_HardGeometry, results, false), 0);
    EXPECT_EQ(results.Count(), 0u);
}

// A physics character's user data, of the kind the queries skip.
class CCharacterUserData final : public CPhysicsUserData
{
public:
    // Derives from the user data base and not from CPhysicsEntityInfo, so it has no owner or part
    // to copy. The kind passed to the base is what tells a query so.
    CCharacterUserData()
        : CPhysicsUserData(KIND_PHYSICS_CHARACTER)
    {
    }
};

TEST_F(PhysicsWorldQueriesTest, TheOwnerKindDecidesWhatOfTheRecordAHitWrites)
{
    CCharacterUserData character;
    struct SCase
    {
        const char* m_name;
        CPhysicsUserData* m_data;
        bool m_ownerWritten;
        // Set for the skinned mesh, whose hit resets the indices and empties the material name.
        // The emitter's hit writes the owner and part but leaves those fields alone.
        bool m_meshPartCleared;
    };
    const SCase cases[] = {
        {"no user data", nullptr, false, false},
        {"a physics character", &character, false, false},
        {"a skinned mesh", Info(CPhysicsEntityInfo::OWNER_SKINNED_MESH, 4), true, true},
        {"a particle emitter", Info(CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER, 4), true, false},
    };
    // Its address serves as an owner that no body has, so an untouched owner field can be told
    // from a written one.
    int sentinel = 0;
    float x = 0.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AddBox(hkVector4f(x, 0, 0), c.m_data);
        CPhysicsContactInfo result;
        result.m_entity.m_owner = FakeOwner(sentinel);
        result.m_entity.m_partId = 9;
        result.m_index0 = 3;
        result.m_chunk = 3;
        result.m_materialName = String("old");
        ASSERT_TRUE(TraceDown(x, 0.0f, result));
        EXPECT_TRUE(result.m_hit);
        if (c.m_ownerWritten)
        {
            // The cast is valid only for rows whose data came from Info; the rows with no data or
            // a character take the other branch.
            EXPECT_EQ(result.m_entity.m_owner, static_cast<CPhysicsEntityInfo*>(c.m_data)->m_owner);
            EXPECT_EQ(result.m_entity.m_partId, 4);
        }
        else
        {
            EXPECT_EQ(result.m_entity.m_owner, FakeOwner(sentinel));
            EXPECT_EQ(result.m_entity.m_partId, 9);
        }
        EXPECT_EQ(result.m_index0, c.m_meshPartCleared ? -1 : 3);
        EXPECT_EQ(result.m_chunk, c.m_meshPartCleared ? -1 : 3);
        EXPECT_EQ(std::string(result.m_materialName.c_str()), c.m_meshPartCleared ? "" : "old");
        x += 5.0f;
    }
}

TEST_F(PhysicsWorldQueriesTest, TraceWaterFindsOnlyAWaterPhantomOnThePhantomLayer)
{
    CTestPhantom water(IPhantom::PHANTOM_WATER, 12);
    CTestPhantom trigger(IPhantom::PHANTOM_TRIGGER, 13);
    struct SCase
    {
        const char* m_name;
        IPhantom* m_phantom;
        hkUint32 m_word;
        bool m_levelBoxAbove;
        bool m_found;
    };
    const SCase cases[] = {
        {"water", &water, PhantomWord, false, true},
        {"water under a level box the ray passes", &water, PhantomWord, true, true},
        {"a trigger", &trigger, PhantomWord, false, false},
        {"water on the phantom layer of another system group", &water, PhantomWord | (1u << 16), false, false},
    };
    float x = 0.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(1, 1, 1), 0.0f);
        hkTransformf place;
        place.setIdentity();
        place.setTranslation(hkVector4f(x, 0, 0));
        hkpSimpleShapePhantom* phantom = new hkpSimpleShapePhantom(shape, place, c.m_word);
        shape->removeReference();
        // The pointer is stored as an IPhantom pointer, the type of the case's field. Keep it so:
        // the integer carries no type, and reading it back as another class would be wrong.
        phantom->setUserData(reinterpret_cast<hkUlong>(c.m_phantom));
        m_world.m_world->addPhantom(phantom);
        // The world now holds the phantom's reference, so the pointer kept for TearDown stays
        // valid until the phantom is removed.
        phantom->removeReference();
        m_phantoms.push_back(phantom);
        if (c.m_levelBoxAbove)
            AddBox(hkVector4f(x, 0, 3), Info(OWNER_STATIC));

        CPhysicsContactInfo result;
        result.m_index0 = 5;
        EXPECT_EQ(m_world.TraceWater(Vec3(x, 0, 5), Vec3(x, 0, -5), result, false), c.m_found);
        EXPECT_EQ(result.m_hit, c.m_found);
        // A hit gives the number the water phantom was made with, 12; otherwise the 5 set above
        // stays.
        EXPECT_EQ(result.m_index0, c.m_found ? 12 : 5);
        if (c.m_found)
        {
            // The phantom's top is at z = 1, so the ray from z = 5 meets it after 4 of its 10
            // units.
            EXPECT_NEAR(result.m_fraction, 0.4f, 1e-4f);
            EXPECT_NEAR(result.m_position.z, 1.0f, 1e-4f);
            EXPECT_NEAR(result.m_normal.z, 1.0f, 1e-4f);
        }
        x += 10.0f;
    }
}

TEST_F(PhysicsWorldQueriesTest, IsPenetratingOnlyBeyondTheTolerance)
{
    // Boxes of half size 0.5 sunk into the ground by the depth.
    AddGround();
    struct SCase
    {
        float m_depth;
        bool m_penetrating;
    };
    // Against a tolerance of 0.01: 0.005 deep is accepted, 0.02 is not, and the negative depth
    // leaves a gap of 0.05 above the ground.
    const SCase cases[] = {{0.005f, false}, {0.02f, true}, {-0.05f, false}};
    float x = 0.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_depth);
        const hkpRigidBody* box = AddMovingBox(hkVector4f(x, 0, 0.5f - c.m_depth));
        EXPECT_EQ(m_world.IsPenetrating(box, 0.01f, nullptr), c.m_penetrating);
        // Leaves 2 units between neighbouring boxes, so the ground is the one thing a box can
        // touch.
        x += 3.0f;
    }

    // With an input of its own the tolerance of the query is the caller's.
    const hkpRigidBody* deep = m_bodies[2]; // 0.02 deep
    // A copy, so that the wider tolerance does not reach the world's own input.
    hkpCollisionInput input = *m_world.m_world->getCollisionInput();
    input.m_tolerance = 0.5f;
    // The input's 0.5 does not replace the threshold argument: the same depth of 0.02 exceeds 0.01
    // here and stays under 0.03 in the next call.
    EXPECT_TRUE(m_world.IsPenetrating(deep, 0.01f, &input));
    EXPECT_FALSE(m_world.IsPenetrating(deep, 0.03f, &input));
}

TEST_F(PhysicsWorldQueriesTest, ARagdollIsPenetratingWhenAnyOfItsBodiesIs)
{
    AddGround();
    hkpRigidBody* resting = AddMovingBox(hkVector4f(0, 0, 0.5f));
    // Its bottom is at z = -0.1, ten times the tolerance of 0.01, while the resting box just
    // touches the ground at depth 0.
    hkpRigidBody* sunk = AddMovingBox(hkVector4f(3, 0, 0.4f));
    // The ragdolls here serve as plain holders of bodies, with an empty skeleton, no constraints
    // and no bone map. One skeleton serves every case and is released after the last ragdoll.
    hkaSkeleton* skeleton = new hkaSkeleton();
    const hkArray<hkpConstraintInstance*> constraints;
    const hkArray<int> bones;
    struct SCase
    {
        const char* m_name;
        std::vector<hkpRigidBody*> m_bodies;
        bool m_penetrating;
    };
    const SCase cases[] = {
        {"no bodies", {}, false},
        {"resting bodies", {resting}, false},
        {"the second body sunk", {resting, sunk}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        hkArray<hkpRigidBody*> bodies;
        for (hkpRigidBody* body : c.m_bodies)
            bodies.pushBack(body);
        hkaRagdollInstance* ragdoll = new hkaRagdollInstance(bodies, constraints, skeleton, bones);
        EXPECT_EQ(m_world.IsPenetrating(ragdoll, 0.01f, nullptr), c.m_penetrating);
        ragdoll->removeReference();
    }
    skeleton->removeReference();
}
} // namespace
