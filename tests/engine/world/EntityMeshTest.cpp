// The mesh entity over a mesh-writer mesh: private copies of the chunks'
// constants changed by chunk, chunk name, parameter and material, the
// material sets by index and name, shader binding, the fading outline groups,
// the material animators aimed at it, and the environment map by source.
#include "engine/resource/ResourceSystem.h"
#include "engine/world/EntityMesh.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/world/EntityMeshTestSupport.h"
#include "tests/engine/world/EnvMapTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// The chunk's current value of the parameter; zero when it has none.
Vec4 Current(CEntityMesh& mesh, unsigned chunk, EShaderParam param)
{
    Vec4 value(0, 0, 0, 0);
    mesh.GetMaterialParamChunk(param, value, chunk);
    return value;
}

// True when all of the chunk's constants are private copies, so false means at least one is still
// shared. The tests write one parameter and expect true, so the first private write must copy the
// chunk's whole list, not just the constant it changes.
bool OwnConstants(const CEntityMesh& mesh, unsigned chunk)
{
    const CEntityMesh::SChunkShaderData* record = mesh.GetChunkShaderData(chunk);
    for (uint8_t flag : record->m_ownConstants)
        if (!flag)
            return false;
    return true;
}

// Holds a world, the three-chunk geometry and a mesh loaded from it. Members are destroyed in
// reverse order, so the mesh goes before the geometry its shared constants come from, and both go
// before the world.
class EntityMesh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test indexes chunks
        // that were not read from the metadata.
        ASSERT_TRUE(m_geometry.m_valid);
        m_mesh.LoadGeometry(&m_geometry, String("*"));
        ASSERT_EQ(m_mesh.GetChunkShaderDataCount(), CMeshTestGeometry::ChunkCount);
    }

    CTestWorld m_world;
    CMeshTestGeometry m_geometry;
    CEntityStaticMesh m_mesh;
};

TEST_F(EntityMesh, ChunkConstantsArePrivateCopiesChangedByChunkNameOrParameter)
{
    // Four different components, so that a swapped or dropped one shows in the comparison.
    const Vec4 v(2, 3, 4, 5);
    const Vec4 one(1, 1, 1, 1);
    // With the last argument true the value is multiplied by a default. Chunk 0 is drawn with
    // crate, whose fColoring is (0.5, 0.25, 2, 1), so (2, 3, 4, 5) becomes (1, 0.75, 8, 5). Chunk
    // 2 is drawn with rust, which has no parameters, so the table's default applies and the fourth
    // component becomes 5 * 0 = 0. The path call finds crate despite its capitals and stores the
    // value unmultiplied.
    const struct
    {
        const char* name;
        std::function<void(CEntityMesh&)> change;
        EShaderParam shown;
        // Zeros stand for a chunk without the parameter: only chunk 0 binds fEmissiveMultiplier,
        // and a write never adds it to the others.
        Vec4 expected[3];
        // A write that finds no matching chunk or parameter must not make copies either, so these
        // flags stay false for it.
        bool changed[3]; // own constants afterwards
    } cases[] = {
        {"one chunk",
         [&](CEntityMesh& m) { m.SetMaterialParamChunk(SP_fColoring, v, 1, false); },
         SP_fColoring,
         {one, v, one},
         {false, true, false}},
        {"the first chunk of a shared name",
         [&](CEntityMesh& m) { m.SetMaterialParamChunkName(SP_fColoring, v, String("side"), false); },
         SP_fColoring,
         {one, v, one},
         {false, true, false}},
        {"a name no chunk has",
         [&](CEntityMesh& m) { m.SetMaterialParamChunkName(SP_fColoring, v, String("x"), false); },
         SP_fColoring,
         {one, one, one},
         {false, false, false}},
        {"every chunk",
         [&](CEntityMesh& m) { m.SetMaterialParamAll(SP_fColoring, v, false); },
         SP_fColoring,
         {v, v, v},
         {true, true, true}},
        {"times the material's default",
         [&](CEntityMesh& m) { m.SetMaterialParamChunk(SP_fColoring, v, 0, true); },
         SP_fColoring,
         {Vec4(1, 0.75f, 8, 5), one, one},
         {true, false, false}},
        // The table's fColoring is (1, 1, 1, 0).
        {"times the table's default",
         [&](CEntityMesh& m) { m.SetMaterialParamChunk(SP_fColoring, v, 2, true); },
         SP_fColoring,
         {one, one, Vec4(2, 3, 4, 0)},
         {false, false, true}},
        {"only chunks that hold it",
         [&](CEntityMesh& m) { m.SetMaterialParamAll(SP_fEmissiveMultiplier, v, false); },
         SP_fEmissiveMultiplier,
         {v, Vec4(0, 0, 0, 0), Vec4(0, 0, 0, 0)},
         {true, false, false}},
        {"one float on a named chunk",
         [&](CEntityMesh& m) { m.SetMaterialParamChunkNamef(SP_fAlphaTest, 0.25f, String("lid"), false); },
         SP_fAlphaTest,
         {Vec4(0.25f, 0.25f, 0.25f, 0.25f), Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 0.5f)},
         {true, false, false}},
        {"one float everywhere",
         [&](CEntityMesh& m) { m.SetMaterialParamAllf(SP_fAlphaMultiplier, 0.5f, false); },
         SP_fAlphaMultiplier,
         {Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 0.5f)},
         {true, true, true}},
        {"by material path",
         [&](CEntityMesh& m) { m.UpdateMaterialParam(String("Meshes\\Materials\\Crate"), String("fColoring"), v); },
         SP_fColoring,
         {v, one, one},
         {true, false, false}},
        {"by material path, a parameter its chunks lack",
         [&](CEntityMesh& m)
         { m.UpdateMaterialParam(String("meshes\\materials\\rust"), String("fEmissiveMultiplier"), v); },
         SP_fEmissiveMultiplier,
         {Vec4(2, 2, 2, 0), Vec4(0, 0, 0, 0), Vec4(0, 0, 0, 0)},
         {false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new mesh for each case over the one shared geometry, so every case starts from the
        // bound constants.
        CEntityStaticMesh mesh;
        mesh.LoadGeometry(&m_geometry, String("*"));
        c.change(mesh);
        for (unsigned chunk = 0; chunk < 3; ++chunk)
        {
            EXPECT_EQ(Current(mesh, chunk, c.shown), c.expected[chunk]) << "chunk " << chunk;
            EXPECT_EQ(OwnConstants(mesh, chunk), c.changed[chunk]) << "chunk " << chunk;
        }
        // The resource's own constants never change.
        EXPECT_EQ(m_geometry.Bound(0, 0, SP_fColoring), one);
        EXPECT_EQ(m_geometry.Bound(1, 0, SP_fAlphaTest), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

TEST_F(EntityMesh, BlinkingSwitchesBlinkingEnabledOnAllOrOneChunk)
{
    // The parameter has to be bound before the mesh is loaded, because writes reach only constants
    // a chunk already holds. The fixture's own mesh was loaded earlier, hence a second one here.
    m_geometry.BindEverywhere(SP_BlinkingEnabled);
    CEntityStaticMesh mesh;
    mesh.LoadGeometry(&m_geometry, String("*"));
    const Vec4 on(1, 1, 1, 1), off(0, 0, 0, 0);
    // Any count but zero is expected to switch blinking on as ones; the 3 itself is not stored in
    // this parameter.
    mesh.SetBlinking(3);
    for (unsigned chunk = 0; chunk < 3; ++chunk)
        EXPECT_EQ(Current(mesh, chunk, SP_BlinkingEnabled), on);
    // The value comes first and the chunk second: this turns chunk 1 off and leaves chunk 2 on.
    mesh.SetChunkBlinking(0, 1);
    EXPECT_EQ(Current(mesh, 1, SP_BlinkingEnabled), off);
    EXPECT_EQ(Current(mesh, 2, SP_BlinkingEnabled), on);
    mesh.SetBlinking(0);
    EXPECT_EQ(Current(mesh, 0, SP_BlinkingEnabled), off);
}

TEST_F(EntityMesh, ReadsAndInvalidChunks)
{
    Vec4 value;
    EXPECT_TRUE(m_mesh.GetMaterialParamChunk(SP_fEmissiveMultiplier, value, 0));
    EXPECT_EQ(value, Vec4(2, 2, 2, 0));
    // Chunk 1 is valid but does not bind the parameter; the read reports that by returning false.
    EXPECT_FALSE(m_mesh.GetMaterialParamChunk(SP_fEmissiveMultiplier, value, 1));

    // Recording starts here, so the log holds just the two calls with a bad index, in call order.
    CScopedRecordingLog log;
    // Three is the chunk count, the first index past the end.
    EXPECT_FALSE(m_mesh.GetMaterialParamChunk(SP_fColoring, value, 3));
    m_mesh.SetMaterialParamChunk(SP_fColoring, Vec4(9, 9, 9, 9), 3, false);
    EXPECT_EQ(log.Texts(), (Texts{"GetMaterialParamChunk error: meshes\\crate\n",
                                  "SetMaterialParamChunk error: invalid chunk index 3, 'meshes\\crate'\n"}));
    // The refused write must leave no trace, not even private copies with unchanged values.
    for (unsigned chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE(OwnConstants(m_mesh, chunk));
}

TEST_F(EntityMesh, ChunksAreFoundByName)
{
    EXPECT_EQ(m_mesh.GetChunkByName("lid"), 0);
    // Chunks 1 and 2 are both called "side"; the lookup gives the lower index.
    EXPECT_EQ(m_mesh.GetChunkByName("side"), 1);
    EXPECT_EQ(m_mesh.GetChunkByName("hinge"), -1);
    // The geometry gives chunk i a lower Y bound of i, so the boxes of the two "side" chunks
    // differ and the match shows that the first one was taken.
    EXPECT_EQ(m_mesh.GetChunkBoundingBox("side"), m_geometry.GetChunks()[1].m_bounds);
    EXPECT_EQ(m_mesh.GetChunkBoundingBox("hinge"), Box::Empty());
    EXPECT_EQ(m_mesh.GetChunkName(2), String("side"));
}

// Each call starts from the base set with chunk 0's fColoring changed to 9s:
// a switch binds the new set's constants, a refused call keeps the 9s.
TEST_F(EntityMesh, MaterialSetsSwitchByIndexAndName)
{
    // Set s binds (s + 1, s + 1, s + 1, 1), so the colour read back tells which set's constants
    // are bound, and the 9s tell that nothing was rebound.
    const Vec4 changed(9, 9, 9, 9), base(1, 1, 1, 1), snow(2, 2, 2, 1);
    // Selecting set 0 while it is already current still drops the 9s, so a switch to the same set
    // must not be skipped. The calls without a rebind change only the index: set 1 is current
    // while the 9s stay until something binds again.
    const struct
    {
        const char* name;
        std::function<void(CEntityMesh&)> call;
        unsigned set;
        Vec4 colour;
        Texts logged;
    } cases[] = {
        {"by index", [](CEntityMesh& m) { m.SetMaterialSet(1); }, 1, snow, {}},
        {"back by index", [](CEntityMesh& m) { m.SetMaterialSet(0); }, 0, base, {}},
        {"by name", [](CEntityMesh& m) { m.SetMaterialSetByName("snow"); }, 1, snow, {}},
        {"the empty name is the first", [](CEntityMesh& m) { m.SetMaterialSetByName(""); }, 0, base, {}},
        // One past the last set would bind chunk materials past the end.
        {"the set count",
         [](CEntityMesh& m) { m.SetMaterialSet(2); },
         0,
         changed,
         {"CEntityMesh::SetMaterialSet setIndex out of range, meshes\\crate\n"}},
        {"past the sets",
         [](CEntityMesh& m) { m.SetMaterialSet(7); },
         0,
         changed,
         {"CEntityMesh::SetMaterialSet setIndex out of range, meshes\\crate\n"}},
        {"an unknown name",
         [](CEntityMesh& m) { m.SetMaterialSetByName("ice"); },
         0,
         changed,
         {"CEntityMesh::SetMaterialSetByName set 'ice' not defined, meshes\\crate\n"}},
        {"no rebind", [](CEntityMesh& m) { m.SetMaterialSetNoRebind(1); }, 1, changed, {}},
        {"no rebind by name", [](CEntityMesh& m) { m.SetMaterialSetByNameNoRebind("snow"); }, 1, changed, {}},
        {"no rebind, an unknown name",
         [](CEntityMesh& m) { m.SetMaterialSetByNameNoRebind("ice"); },
         0,
         changed,
         {"CEntityMesh::SetMaterialSetByNameNoRebind set 'ice' not defined, meshes\\crate\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEntityStaticMesh mesh;
        mesh.LoadGeometry(&m_geometry, String("*"));
        mesh.SetMaterialParamChunk(SP_fColoring, changed, 0, false);
        // Opened after the set-up calls, so that it records the messages of the call under test
        // alone.
        CScopedRecordingLog log;
        c.call(mesh);
        EXPECT_EQ(mesh.m_materialSet, c.set);
        EXPECT_EQ(Current(mesh, 0, SP_fColoring), c.colour);
        EXPECT_EQ(log.Texts(), c.logged);
    }

    // The current set decides which chunks a material path reaches: in the
    // snow set the lid is drawn with rust.
    m_mesh.SetMaterialSetByName("snow");
    // Chunk 0 is crate only in the base set, so this finds no chunk and the snow colour stays. The
    // rust call after it reaches all three.
    m_mesh.UpdateMaterialParam(String("meshes\\materials\\crate"), String("fColoring"), changed);
    EXPECT_EQ(Current(m_mesh, 0, SP_fColoring), snow);
    m_mesh.UpdateMaterialParam(String("meshes\\materials\\rust"), String("fColoring"), changed);
    for (unsigned chunk = 0; chunk < 3; ++chunk)
        EXPECT_EQ(Current(m_mesh, chunk, SP_fColoring), changed);
}

TEST(EntityMeshSets, AMeshWithoutSetsRefusesSetsButTheSilentCall)
{
    CTestWorld world;
    // Without set names the geometry still has one row of chunk materials, so the mesh loads and
    // draws from index 0, but no set can be selected.
    CMeshTestGeometry geometry(false);
    CEntityStaticMesh mesh;
    mesh.LoadGeometry(&geometry, String("*"));
    CScopedRecordingLog log;
    // Even index 0, which is the current one, is refused and logged. The last of the three calls
    // is refused too, but without a message.
    mesh.SetMaterialSet(0);
    mesh.SetMaterialSetByName("base");
    mesh.SetMaterialSetByNameNoRebind("base");
    EXPECT_EQ(log.Texts(), (Texts{"CEntityMesh::SetMaterialSet no material sets, meshes\\crate\n",
                                  "CEntityMesh::SetMaterialSetByName no material sets, meshes\\crate\n"}));
    EXPECT_EQ(mesh.m_materialSet, 0u);
}

TEST_F(EntityMesh, BindingSizesTheRecordsAndRebindsTheBoundOnes)
{
    const Vec4 changed(9, 9, 9, 9);
    m_mesh.SetMaterialParamChunk(SP_fColoring, changed, 1, false);
    // The chunk count is unchanged, so the existing records are kept along with their private
    // constants.
    m_mesh.BindShaders(SB_Dissolve);
    EXPECT_EQ(m_mesh.m_shaderBind, SB_Dissolve);
    EXPECT_EQ(Current(m_mesh, 1, SP_fColoring), changed) << "records that remain stay";
    // Changing the index alone leaves the 9s in place; RebindShaders then replaces them with what
    // set 1 binds, which discards the private change.
    m_mesh.SetMaterialSetNoRebind(1);
    m_mesh.RebindShaders();
    EXPECT_EQ(Current(m_mesh, 1, SP_fColoring), Vec4(2, 2, 2, 1));

    // Without a resource nothing is bound.
    CEntitySkinnedMesh empty;
    empty.BindShaders(SB_Dissolve);
    EXPECT_EQ(empty.m_shaderBind, SB_Normal);
    EXPECT_EQ(empty.GetChunkShaderDataCount(), 0u);
}

// --- Outlines ---

float AlphaOf(CEntityMesh& mesh)
{
    // The registry is static and shared by all meshes. An alpha lies between 0 and 1, so -1 can
    // stand for a mesh that has no entry.
    auto* found = CEntityMesh::s_outlined.Find(&mesh);
    return found == CEntityMesh::s_outlined.end() ? -1.0f : found->second.m_alpha;
}

TEST_F(EntityMesh, AnOutlineFadesInAndOutAtItsSpeedAndLeavesTheRegistryAtZero)
{
    // The second argument is the time of a full fade: 0.5 gives a speed of 1 / 0.5 = 2 per second,
    // so a tick of 0.25 adds 0.5. The third tick would reach 1.5 and is held at 1.
    m_mesh.SetOutlineGroup(2, 0.5f);
    EXPECT_EQ(m_mesh.m_outlineGroup, 2u);
    EXPECT_EQ(m_mesh.m_outlineBlendState, 12);
    for (unsigned chunk = 0; chunk < 3; ++chunk)
        EXPECT_TRUE(m_mesh.IsChunkOutlined(chunk));
    const struct
    {
        float dt;
        float alpha; // the mesh's, and group 2's
    } fadeIn[] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.25f, 1.0f}};
    for (const auto& step : fadeIn)
    {
        CEntityMesh::UpdateOutlineAlpha(step.dt);
        EXPECT_FLOAT_EQ(AlphaOf(m_mesh), step.alpha);
        // Groups count from 1 and the array from 0, so group 2 is at index 1. Group 1 has no mesh
        // and stays at zero.
        EXPECT_FLOAT_EQ(CEntityMesh::s_outlineAlpha[1], step.alpha);
        EXPECT_EQ(CEntityMesh::s_outlineAlpha[0], 0.0f);
    }

    // Group 0 starts a fade out rather than ending the outline at once. The group is still needed
    // while the alpha falls from 1 to 0.5, and it is cleared together with the chunk flags and the
    // registry entry in the tick that reaches zero.
    m_mesh.SetOutlineGroup(0, 0.5f);
    EXPECT_EQ(m_mesh.m_outlineGroup, 2u) << "the group stays while fading out";
    CEntityMesh::UpdateOutlineAlpha(0.25f);
    EXPECT_FLOAT_EQ(AlphaOf(m_mesh), 0.5f);
    CEntityMesh::UpdateOutlineAlpha(0.25f);
    EXPECT_EQ(AlphaOf(m_mesh), -1.0f) << "out of the registry";
    EXPECT_EQ(m_mesh.m_outlineGroup, 0u);
    EXPECT_EQ(m_mesh.m_outlineBlendState, 2);
    EXPECT_FALSE(m_mesh.IsChunkOutlined(0));
    EXPECT_EQ(CEntityMesh::s_outlineAlpha[1], 0.0f);
}

TEST_F(EntityMesh, OutlineGroupChanges)
{
    // No time is the largest speed: full after one short tick.
    m_mesh.SetOutlineGroup(1, 0.0f);
    // A time of zero cannot be divided by, so the speed is 999.99994: this tick gives about 0.5,
    // and the next, of 0.016, would add about 16 and is held at 1.
    CEntityMesh::UpdateOutlineAlpha(0.0005f);
    EXPECT_FLOAT_EQ(AlphaOf(m_mesh), 999.99994f * 0.0005f);
    CEntityMesh::UpdateOutlineAlpha(0.016f);
    EXPECT_EQ(AlphaOf(m_mesh), 1.0f);

    // The same group again changes nothing, not the chunk flags either.
    m_mesh.SetChunkOutlined(1, false);
    m_mesh.SetOutlineGroup(1, 4.0f);
    EXPECT_FALSE(m_mesh.IsChunkOutlined(1));

    // Another group while fading out keeps the alpha, outlines every chunk
    // again and fades in.
    m_mesh.SetOutlineGroup(0, 0.5f);
    // One tick at speed 2 takes the alpha from 1 to 0.5, the value that the new group must take
    // over.
    CEntityMesh::UpdateOutlineAlpha(0.25f);
    m_mesh.SetOutlineGroup(3, 1.0f);
    EXPECT_FLOAT_EQ(AlphaOf(m_mesh), 0.5f);
    EXPECT_TRUE(m_mesh.IsChunkOutlined(1));
    EXPECT_EQ(m_mesh.m_outlineBlendState, 13);

    // A group's alpha is the largest of its meshes'.
    auto* second = new CEntityStaticMesh();
    second->LoadGeometry(&m_geometry, String("*"));
    second->SetOutlineGroup(3, 4.0f);
    // The first mesh goes from 0.5 to 0.75 at speed 1 and the second from 0 to 0.0625 at speed
    // 0.25, both in group 3. Its alpha is the larger one, and neither the sum nor the last mesh
    // visited.
    CEntityMesh::UpdateOutlineAlpha(0.25f);
    EXPECT_FLOAT_EQ(CEntityMesh::s_outlineAlpha[2], 0.75f);
    EXPECT_FLOAT_EQ(AlphaOf(*second), 0.0625f);
    EXPECT_EQ(CEntityMesh::s_outlineAlpha[0], 0.0f);

    // A mesh that goes leaves the registry with it.
    delete second;
    // The one entry left is the fixture's mesh. Unregistering drops it at once, without a fade.
    EXPECT_EQ(CEntityMesh::s_outlined.Count(), 1u);
    CEntityMesh::UnregisterOutline(&m_mesh);
    EXPECT_EQ(CEntityMesh::s_outlined.Count(), 0u);
}

TEST_F(EntityMesh, ChunkOutlineCallsNeedAnOutlineAndAValidChunk)
{
    const char* const notOutlined = "SetChunkOutlined mesh not outlined, call not effective\n";
    const char* const invalid = "SetChunkOutlined invalid chunk index\n";
    CScopedRecordingLog log;
    // Without an outline both calls are logged and change no flag.
    m_mesh.SetChunkOutlined(0, true);
    m_mesh.SetAllChunksOutlined(true);
    EXPECT_FALSE(m_mesh.IsChunkOutlined(0));
    m_mesh.SetOutlineGroup(1, 1.0f);
    // The lookup fails and gives -1, so a name that is not found ends up as an invalid index, like
    // 3, the first one past the end.
    m_mesh.SetChunkOutlined(m_mesh.GetChunkByName("hinge"), false);
    m_mesh.SetChunkOutlined(3, false);
    EXPECT_EQ(log.Texts(), (Texts{notOutlined, notOutlined, invalid, invalid}));
    // The flags are kept per chunk while the mesh is outlined, so one chunk can be turned back on
    // after all were turned off.
    m_mesh.SetAllChunksOutlined(false);
    m_mesh.SetChunkOutlined(2, true);
    EXPECT_FALSE(m_mesh.IsChunkOutlined(0));
    EXPECT_TRUE(m_mesh.IsChunkOutlined(2));
    CEntityMesh::UnregisterOutline(&m_mesh);
}

// --- Animators ---

// Each animator kind reaches the mesh's chunks through the world's tick; the
// mesh going takes its animators with it.
TEST_F(EntityMesh, AnimatorsDriveTheChunksAndGoWithTheMesh)
{
    using U = CMaterialParamUpdater;
    // The simple animator sets its value even in a tick of zero length, and it reaches chunk 0
    // without AddChunk. The linear one is given its chunk by AddChunk; it starts at 0 and is at
    // 0.25 on its way to 1 after a quarter of a second. Both replace the bound (2, 2, 2, 0) in all
    // four components.
    const struct
    {
        const char* name;
        // Returns the animator's index in s_updaters, which the check after the mesh's deletion
        // needs.
        std::function<unsigned(CEntityMesh*)> create;
        float dt;
        Vec4 emissive; // chunk 0's fEmissiveMultiplier afterwards
    } cases[] = {
        {"simple",
         [](CEntityMesh* m)
         {
             const unsigned index = U::CreateUpdaterSimple(m, EMISSIVE_MULTIPLIER, false, true);
             U::SetParamFloatStatic(index, "Value", 3.0f);
             return index;
         },
         0.0f, Vec4(3, 3, 3, 3)},
        {"linear",
         [](CEntityMesh* m)
         {
             const unsigned index = U::CreateUpdaterLinear(m, EMISSIVE_MULTIPLIER, false, false, 0.0f);
             U::AddChunk(index, 0);
             U::SetParamFloatStatic(index, "Target", 1.0f);
             return index;
         },
         0.25f, Vec4(0.25f, 0.25f, 0.25f, 0.25f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // On the heap, so that the mesh can go while the world keeps ticking.
        auto* mesh = new CEntityStaticMesh();
        mesh->LoadGeometry(&m_geometry, String("*"));
        const unsigned index = c.create(mesh);
        m_world->Tick(c.dt);
        EXPECT_EQ(Current(*mesh, 0, SP_fEmissiveMultiplier), c.emissive);
        delete mesh;
        const auto& updaters = U::s_updaters;
        // The array may have shrunk or kept an empty slot. The count is compared first, so the
        // index is never read past the end.
        EXPECT_TRUE(index >= updaters.Count() || updaters[index] == nullptr);
        m_world->Tick(0.5f); // touches nothing freed
    }
}
} // namespace

namespace
{
// The sources that take the world's map get the map that reaches the box;
// the others the blank cube.
TEST(EntityMeshEnvMap, SourcesTakeTheWorldsMapOrTheBlankCube)
{
    // Two distinct addresses that stand in for textures. They are only compared and never used as
    // textures, so raw aligned storage is enough.
    alignas(16) static char storage[2][16];
    CTextureRes* const blank = reinterpret_cast<CTextureRes*>(storage[0]);
    CTextureRes* const worldMap = reinterpret_cast<CTextureRes*>(storage[1]);
    CTestWorld world;
    // Slot 12 holds the texture the function falls back on. The resource system is global, so the
    // slot's old content is put back at the end for the tests that follow.
    CTextureRes* const saved = GResourceSystem.m_systemTextures[12];
    GResourceSystem.m_systemTextures[12] = blank;
    // The box tested first lies inside this reach, from -50 to 50 on each axis; the one near 500
    // lies outside it.
    const Box reach(Vec3(-50, -50, -50), Vec3(50, 50, 50));
    const std::unique_ptr<CTestEnvMap> map = PlaceTestEnvMap(*world, Vec3(0, 0, 0), worldMap, &reach);

    const Box box(Vec3(1, 1, 1), Vec3(2, 2, 2));
    const struct
    {
        EEnvMapSource source;
        const CTextureRes* texture;
    } cases[] = {{EMS_Own, blank}, {EMS_World, worldMap}, {EMS_MirrorOrOwn, blank}, {EMS_MirrorOrWorld, worldMap}};
    // The checks here do not leave the test when they fail, so the line that restores the slot is
    // still reached.
    for (const auto& c : cases)
        EXPECT_EQ(CEntityMesh::OverrideEnvMapTexture(3, c.source, box, EAVL_None), c.texture) << int(c.source);
    const Box away(Vec3(500, 500, 500), Vec3(501, 501, 501));
    EXPECT_EQ(CEntityMesh::OverrideEnvMapTexture(3, EMS_World, away, EAVL_None), blank) << "no map reaches";

    GResourceSystem.m_systemTextures[12] = saved;
}
} // namespace
