// The decal renderer without a device: the shader names, sort keys and
// matrix columns; a world decal's two fragments (one without a normal
// texture), its constants and its vertices in the stream, a full stream's
// warning; the environment texture with a mirror; a skinned decal's batches
// of chunks by dissolve alpha, its X-ray state, and the manager handing only
// built decals that no job is updating to the renderer.
#include "engine/effects/decals/DecalRender.h"

#include "engine/effects/DecalManager.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityMirror.h"
#include "tests/engine/effects/DecalTestSupport.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using DecalTest::ExpectVec4;
using DecalTest::Wall;
using SkinnedMeshTest::CSkinnedProbe;
using SkinnedMeshTest::CSkinnedResource;

// Every decal shader's constants in one layout, at these offsets.
enum EOffset : uint16_t
{
    // Each matrix takes three Vec4 columns of 16 bytes, 48 in all, which is why the first four
    // offsets are 0, 48, 96 and 144; every later constant takes one Vec4.
    ObjectToWorldAt = 0,
    ProjectionAt = 48,
    TangentSpaceAt = 96,
    UVScaleScrollAt = 144,
    EmissiveAlphaEnvAt = 160,
    AllowMirrorAt = 176,
    DissolveAlphaAt = 192,
    // The last constant starts at 192 and takes 16 bytes, so the block ends at 208.
    LayoutSize = 208,
};

// Ignores the shader index and gives every shader the same reflection, so a test can read a
// constant at a fixed offset whichever shader the fragment got.
const CShaderReflection* DecalLayout(unsigned short)
{
    // Static, because the lookup hands out a bare pointer that must stay valid after the call.
    static const CShaderReflection layout = []
    {
        CShaderReflection r;
        r.m_constantBufferSize = LayoutSize;
        r.m_constants.PushBack({SP_ObjectToWorld, ObjectToWorldAt});
        r.m_constants.PushBack({SP_DecalProjection, ProjectionAt});
        r.m_constants.PushBack({SP_DecalTBN, TangentSpaceAt});
        r.m_constants.PushBack({SP_DecalUVScaleScroll, UVScaleScrollAt});
        r.m_constants.PushBack({SP_DecalEmissiveAlphaEnv, EmissiveAlphaEnvAt});
        r.m_constants.PushBack({SP_DecalAllowMirror, AllowMirrorAt});
        r.m_constants.PushBack({SP_DecalDissolveAlpha, DissolveAlphaAt});
        return r;
    }();
    return &layout;
}

// A texture known only by its render object.
class CTestTexture : public CTextureRes
{
public:
    CTestTexture(const char* name, uint16_t index)
        : CTextureRes(Path(name))
    {
        // This index is what a fragment stores in m_textures, so the tests tell textures apart by
        // number: 21 for the diffuse one, 25 for the environment map.
        SetRenderObjectIndex(index);
    }
    // Static because it builds the argument of the base constructor, at a time when the object
    // itself does not exist yet.
    static CPath Path(const char* name)
    {
        CPath path;
        path.Set(name);
        return path;
    }
};

// Reads the 16 bytes at an offset within the fragment's own constant block; m_constBlock is the
// byte position of that block in the list's constant memory. The copy avoids reading raw bytes
// through a Vec4 pointer. The offset must leave 16 bytes inside the block, as nothing is checked
// here.
Vec4 Read4(const CFragmentListMT& list, const SFragmentObject& f, uint16_t offset)
{
    Vec4 value;
    std::memcpy(&value, list.m_constMemory + f.m_constBlock + offset, sizeof(value));
    return value;
}

// Sets up the global decal renderer, render list and shader lookup for each test and undoes it
// afterwards. These globals outlive a test, so whatever a test changes in them beyond this it must
// put back itself.
class DecalRenderTest : public testing::Test
{
protected:
    // In vertices, not bytes: room for a few wall decals, yet small enough for a test to fill the
    // stream with one lock.
    static constexpr unsigned Capacity = 64;

    DecalRenderTest()
    {
        // Fragments left by an earlier test would spoil the exact counts that the tests expect.
        GRender.GetCurrentRenderList().Reset();
        GDecalRender.Init(Capacity);
        CFragmentListMT::SetShaderLookup(&DecalLayout);
    }
    ~DecalRenderTest() override
    {
        // The lookup is global too; without this, later tests would go on getting the decal
        // layout.
        CFragmentListMT::SetShaderLookup(nullptr);
        for (CEntityDecal* decal : m_decals)
        {
            // Must come before DestroyEntity: the textures are members of this fixture and were
            // never the decal's to release.
            Forget(decal->GetCommon());
            m_world->DestroyEntity(decal);
        }
        // The manager was given the mesh along with the skinned decal, so it shuts down while the
        // mesh still exists.
        GDecalManager.Shutdown();
        // Null unless the test called SkinnedDecal, which creates the mesh.
        if (m_mesh)
        {
            m_mesh->Forget();
            m_mesh.reset();
        }
        GDecalRender.Shutdown();
        GRender.GetCurrentRenderList().Reset();
    }

    // The common state's textures are the test's: the decal must not
    // release them.
    static void Forget(SDecalCommon& common)
    {
        common.m_diffuse = common.m_specular = common.m_emissive = common.m_normal = common.m_envMap = nullptr;
    }
    // Gives the decal known textures and constants. Without a normal texture the decal loses its
    // normal fragment. The four scalars reach the shader in one Vec4, in the order emissive
    // multiplier, alpha, alpha test reference, environment multiplier: (2, 0.5, 0.25, 0.75) before
    // any fade of the draw.
    void Dress(SDecalCommon& common, bool normal, int type)
    {
        common.m_diffuse = &m_diffuse;
        common.m_specular = &m_specular;
        common.m_emissive = &m_emissive;
        common.m_normal = normal ? &m_normal : nullptr;
        common.m_envMap = &m_envMap;
        common.m_type = type;
        common.m_alpha = 0.5f;
        common.m_emissiveMultiplier = 2.0f;
        common.m_alphaTestRef = 0.25f;
        common.m_envMapMultiplier = 0.75f;
        common.m_uvScaleScroll = Vec4(1.0f, 2.0f, 0.25f, 0.5f);
    }

    // A decal of two triangles on the wall.
    CEntityDecal& WallDecal(bool normal, int type)
    {
        // The hit is (1, 5, 2) on the wall y = 5, with the normal -Y and +Z as the up direction.
        // The decal's local space is the world, since the object matrix is the identity. The
        // reference stays valid when more decals are added, because m_decals holds pointers.
        CDecalInfo info;
        info.SetDirection(0.0f, 0.0f, 1.0f);
        m_decals.push_back(new CEntityDecal());
        CEntityDecal& decal = *m_decals.back();
        const Matrix frame = CEntityDecal::PlaceFrame(info, Vec3(1.0f, 5.0f, 2.0f), Vec3(0.0f, -1.0f, 0.0f));
        EXPECT_TRUE(decal.CutTriangles(info, frame, Matrix::Identity(), Wall()));
        Dress(decal.GetCommon(), normal, type);
        return decal;
    }

    // The humanoid stand-in of three chunks with a built decal: six
    // vertices on chunk 0 and three on each of chunks 1 and 2.
    CSkinnedDecal* SkinnedDecal(bool normal)
    {
        // Made on the first call and shared by later ones, so several decals of one test sit on
        // the same mesh.
        if (!m_mesh)
        {
            m_resource = std::make_unique<CSkinnedResource>();
            m_mesh = std::make_unique<CSkinnedProbe>();
            m_mesh->Show(m_resource.get());
        }
        auto* decal = new CSkinnedDecal();
        // Registers the decal with the manager under this mesh, which is how DrawDecalsMT finds it
        // later from the mesh alone.
        GDecalManager.ScheduleDecalSpawn(m_mesh.get(), decal);
        SkinnedVertex vertices[12] = {};
        // The colour carries the vertex's index, so a vertex found in the stream tells which
        // source vertex it was copied from.
        for (uint32_t i = 0; i < 12; ++i)
            vertices[i].m_color = i;
        decal->CopyVertices(vertices, 12);
        // A chunk's vertices run from its start to the next chunk's start, and the last chunk's to
        // the end: 0 to 6, 6 to 9 and 9 to 12.
        decal->m_chunkStarts.Resize(3);
        decal->m_chunkStarts[0] = 0;
        decal->m_chunkStarts[1] = 6;
        decal->m_chunkStarts[2] = 9;
        decal->m_size = 0.4f;
        Dress(decal->m_common, normal, EDT_Standard);
        m_skinned.push_back(decal);
        return decal;
    }

    // The first fragment list of the current render list; the test of two gather jobs uses the
    // second and third instead.
    static CFragmentListMT& List() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }
    static CGeometryObject& Stream(uint16_t id) { return GRender.m_geometries[id]; }

    // Declared first, so it is built before the other members and destroyed after them.
    CTestWorld m_world;
    CTestTexture m_diffuse{"decal_d", 21};
    CTestTexture m_specular{"decal_s", 22};
    CTestTexture m_emissive{"decal_e", 23};
    CTestTexture m_normal{"decal_n", 24};
    CTestTexture m_envMap{"decal_cube", 25};
    // Plain pointers: the fixture's destructor hands each one to the world to destroy.
    std::vector<CEntityDecal*> m_decals;
    std::unique_ptr<CSkinnedResource> m_resource;
    std::unique_ptr<CSkinnedProbe> m_mesh;
    std::vector<CSkinnedDecal*> m_skinned;
};

// The alpha test is in the name of every normal pass but, in the compose pass, just for the
// animated alpha test type. Its place differs as well: before the displacement part in the normal
// pass, after it in the compose pass. UV_SCROLL comes last in both.
TEST(DecalRenderNames, ShaderNamesFollowThePassDisplacementAndType)
{
    const struct
    {
        bool skinned, normals, displacement;
        int type;
        const char* name;
    } cases[] = {
        {false, true, false, EDT_Standard, "decal//ONLY_NORMALS//USE_ALPHA_TEST"},
        {false, true, false, EDT_AnimatedAlphaTest, "decal//ONLY_NORMALS//USE_ALPHA_TEST"},
        {false, true, false, EDT_UVScroll, "decal//ONLY_NORMALS//USE_ALPHA_TEST//UV_SCROLL"},
        {false, true, true, EDT_UVScroll, "decal//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP//UV_SCROLL"},
        {false, false, false, EDT_Standard, "decal"},
        {false, false, false, EDT_AnimatedAlphaTest, "decal//USE_ALPHA_TEST"},
        {false, false, true, EDT_AnimatedAlphaTest, "decal//USE_DISPLACEMENT_MAP//USE_ALPHA_TEST"},
        {false, false, true, EDT_UVScroll, "decal//USE_DISPLACEMENT_MAP//UV_SCROLL"},
        {true, true, true, EDT_Standard, "decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP"},
        {true, false, false, EDT_UVScroll, "decal//SKINNED//UV_SCROLL"},
        {true, false, true, EDT_Standard, "decal//SKINNED//USE_DISPLACEMENT_MAP"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CDecalRender::ShaderName(c.skinned, c.normals, c.displacement, c.type).c_str(), c.name);
}

// The high 16 bits of a key hold an id and UV scrolling adds 10000. For a world decal the addition
// goes to the high half: 5 * 65536 = 327680, and (5 + 10000) * 65536 = 655687680. For a skinned
// one it goes to the low half, beside the decal's id: 3 * 65536 + 7 = 196615, and 10000 more is
// 206615.
TEST(DecalRenderNames, SortKeysOfWorldAndSkinnedDecals)
{
    EXPECT_EQ(CDecalRender::WorldSortKey(5, EDT_Standard), 327680u);
    EXPECT_EQ(CDecalRender::WorldSortKey(5, EDT_AnimatedAlphaTest), 327680u);
    EXPECT_EQ(CDecalRender::WorldSortKey(5, EDT_UVScroll), 655687680u);
    EXPECT_EQ(CDecalRender::SkinnedSortKey(3, 7, EDT_Standard), 196615u);
    EXPECT_EQ(CDecalRender::SkinnedSortKey(3, 7, EDT_UVScroll), 206615u);
    // 60000 + 10000 = 70000 leaves 4464 after the wrap; a carry would have changed the mesh's id
    // from 3 to 4.
    EXPECT_EQ(CDecalRender::SkinnedSortKey(3, 60000, EDT_UVScroll), 3u * 65536u + 4464u) << "16 bits, wrapped";
}

// An element is 10 * row + column, so its value names its place. The fourth row, 30 to 32, lands
// in the w components, and the fourth column, 3 to 33, is dropped.
TEST(DecalRenderNames, MatricesGoInAsTheirFirstThreeColumns)
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = float(10 * r + c);
    Vec4 columns[3];
    CDecalRender::MatrixColumns(m, columns);
    const Vec4 expected[3] = {{0, 10, 20, 30}, {1, 11, 21, 31}, {2, 12, 22, 32}};
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        ExpectVec4(columns[c], expected[c]);
    }
}

TEST_F(DecalRenderTest, AWorldDecalGivesANormalAndAComposeFragment)
{
    const struct
    {
        bool normal;
        int type;
        std::vector<uint32_t> groups;
    } cases[] = {
        {true, EDT_Standard, {SG_GBufferDecals, SG_ComposeDecalsSorted1}},
        {false, EDT_Standard, {SG_ComposeDecalsSorted1}},
        {true, EDT_UVScroll, {SG_GBufferDecals, SG_ComposeDecalsSorted1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "normal " << c.normal << ", type " << c.type);
        // Both the list and the stream start afresh for each case, since the checks below expect
        // base vertex 0 and a stream holding this decal's vertices alone.
        GRender.GetCurrentRenderList().Reset();
        Stream(GDecalRender.GetWorldStream()).Restart();
        CEntityDecal& decal = WallDecal(c.normal, c.type);
        unsigned triangles = 0;
        const UtilVertex* vertices = nullptr;
        decal.GetTris(triangles, vertices);
        // The last argument is a fade multiplied with the decal's own alpha: 0.5 * 0.5 gives the
        // 0.25 expected in the constants below.
        GDecalRender.DrawMT(List(), &decal, 0.5f);

        const CFragmentListMT& list = List();
        ASSERT_EQ(list.m_fragments.Count(), c.groups.size());
        for (uint32_t i = 0; i < list.m_fragments.Count(); ++i)
        {
            const SFragmentObject& f = list.m_fragments[i];
            // The sort group tells the two passes apart, and the expected states, shader and
            // textures follow from it.
            const bool normals = f.m_sortGroup == SG_GBufferDecals;
            EXPECT_EQ(f.m_sortGroup, c.groups[i]);
            EXPECT_EQ(f.m_sortKey, CDecalRender::WorldSortKey(decal.GetId(), c.type));
            EXPECT_EQ(f.m_flags, 0x81u);
            EXPECT_EQ(f.m_geometry, GDecalRender.GetWorldStream());
            EXPECT_EQ(f.m_baseVertex, 0u);
            // Both fragments draw the same range: the vertices are put into the stream once per
            // decal, not once per pass.
            EXPECT_EQ(f.m_count, 3 * triangles);
            EXPECT_EQ(f.m_blendState, normals ? 1 : 8);
            EXPECT_EQ(f.m_depthStencilState, normals ? 17 : 26);
            // GetShader may give null here, as there is no device; the fragment then carries index
            // 0.
            EXPECT_EQ(f.m_shader, GDecalRender.GetShader(false, normals, false, c.type)
                                      ? GDecalRender.GetShader(false, normals, false, c.type)->GetRenderObjectIndex()
                                      : 0);
            // The normal pass binds the diffuse and normal textures and leaves slots 1 and 2
            // empty; the compose pass binds the specular and emissive ones too. Slot 3 is 0 in
            // both when the decal has no normal texture.
            const uint16_t textures[4] = {21, uint16_t(normals ? 0 : 22), uint16_t(normals ? 0 : 23),
                                          uint16_t(c.normal ? 24 : 0)};
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_EQ(f.m_textures[slot], textures[slot]) << slot;
            EXPECT_EQ(f.m_textures[CDecalRender::EnvMapSlot], normals ? 0 : 25);
            EXPECT_EQ(f.m_bounds.min, decal.GetBoundingBox().min);

            ExpectVec4(Read4(list, f, EmissiveAlphaEnvAt), Vec4(2.0f, 0.25f, 0.25f, 0.75f));
            Matrix projection;
            decal.GetProjection(projection);
            Vec4 columns[3];
            CDecalRender::MatrixColumns(projection, columns);
            // The columns lie 16 bytes apart, at 48, 64 and 80.
            for (int k = 0; k < 3; ++k)
                ExpectVec4(Read4(list, f, uint16_t(ProjectionAt + 16 * k)), columns[k]);
            Matrix tangent;
            decal.GetTangentSpace(tangent);
            CDecalRender::MatrixColumns(tangent, columns);
            ExpectVec4(Read4(list, f, TangentSpaceAt), columns[0]);
            // The decal was cut with an identity object matrix, so the first column is the X axis
            // with no translation.
            ExpectVec4(Read4(list, f, ObjectToWorldAt), Vec4(1.0f, 0.0f, 0.0f, 0.0f));
            if (c.type == EDT_UVScroll)
                ExpectVec4(Read4(list, f, UVScaleScrollAt), Vec4(1.0f, 2.0f, 0.25f, 0.5f));
            if (!normals)
                ExpectVec4(Read4(list, f, AllowMirrorAt), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
        }
        // The vertices are copied into the stream as they are.
        const CGeometryObject& stream = Stream(GDecalRender.GetWorldStream());
        // The back data is counted in bytes, hence the vertex size.
        ASSERT_EQ(stream.m_backData->Count(), 3 * triangles * sizeof(UtilVertex));
        EXPECT_EQ(std::memcmp(stream.m_backData->Data(), vertices, stream.m_backData->Count()), 0);
    }
}

// The constants follow the layout of the shader a fragment has at the time:
// a shader that moves them, lacks one or ends its block early, after the
// decal was drawn with the common layout.
TEST_F(DecalRenderTest, ConstantsFollowTheShadersLayoutWhenItChanges)
{
    // Static so that the lookup below, a lambda without captures, can return it; it is cleared
    // first because it keeps its contents if the test runs again in the same process.
    static CShaderReflection moved;
    moved.m_constants.Clear();
    moved.m_constantBufferSize = 96;
    moved.m_constants.PushBack({SP_DecalEmissiveAlphaEnv, 0});
    moved.m_constants.PushBack({SP_DecalProjection, 16});
    moved.m_constants.PushBack({SP_DecalAllowMirror, 88}); // only 8 of its 16 bytes fit
    CEntityDecal& decal = WallDecal(false, EDT_Standard);
    Matrix projection;
    decal.GetProjection(projection);
    Vec4 columns[3];
    CDecalRender::MatrixColumns(projection, columns);

    GDecalRender.DrawMT(List(), &decal, 0.5f);
    // Swapped between two draws of one decal: a renderer that remembered the offsets of the first
    // draw would write the second block wrongly. The fixture's destructor removes this lookup.
    CFragmentListMT::SetShaderLookup([](unsigned short) -> const CShaderReflection* { return &moved; });
    // The next block goes first; filled with a mark, what is not written
    // keeps it.
    const uint32_t next = List().m_constUsed;
    // The 96 bytes of the changed block and 16 more behind it, to catch a write past its end.
    CShaderReflection room;
    room.m_constantBufferSize = 112;
    List().BeginConstBlock(room);
    std::memset(List().m_constMemory + next, 0xAB, room.m_constantBufferSize);
    List().EndConstBlock();
    // Winds the constant memory back, so that the next draw puts its block exactly on the marked
    // bytes.
    List().m_constUsed = next;
    GDecalRender.DrawMT(List(), &decal, 0.5f);

    ASSERT_EQ(List().m_fragments.Count(), 2u);
    const CFragmentListMT& list = List();
    const SFragmentObject& before = list.m_fragments[0];
    const SFragmentObject& after = list.m_fragments[1];
    ExpectVec4(Read4(list, before, EmissiveAlphaEnvAt), Vec4(2.0f, 0.25f, 0.25f, 0.75f));
    // Proves that the second block lies on the marked bytes; the checks of untouched bytes below
    // depend on it.
    EXPECT_EQ(after.m_constBlock, next);
    ExpectVec4(Read4(list, after, 0), Vec4(2.0f, 0.25f, 0.25f, 0.75f));
    for (int k = 0; k < 3; ++k)
        ExpectVec4(Read4(list, after, uint16_t(16 + 16 * k)), columns[k]);
    // Two floats, at bytes 88 to 95, are the part of the Vec4 that lies inside the block.
    float mirror[2];
    std::memcpy(mirror, list.m_constMemory + after.m_constBlock + 88, sizeof(mirror));
    EXPECT_EQ(mirror[0], 0.0f);
    EXPECT_EQ(mirror[1], 0.0f);
    // Between the projection and the mirror no parameter; past the block
    // nothing.
    for (uint32_t at : {64u, 87u, 96u, 111u})
        EXPECT_EQ(list.m_constMemory[after.m_constBlock + at], 0xAB) << at;
}

TEST_F(DecalRenderTest, AFullStreamWarnsAndDrawsNothingOfTheDecal)
{
    CEntityDecal& decal = WallDecal(true, EDT_Standard);
    unsigned triangles = 0;
    const UtilVertex* vertices = nullptr;
    decal.GetTris(triangles, vertices);
    // Guards the setup: with four vertices or fewer the decal would still fit and no warning would
    // come.
    ASSERT_GT(3 * triangles, 4u);
    unsigned first = 0;
    CGeometryObject& stream = Stream(GDecalRender.GetWorldStream());
    // Takes 60 of the 64 vertices and leaves 4; they must stay taken after the unlock for the draw
    // to fail.
    ASSERT_NE(stream.TryLockBuf(Capacity - 4, &first), nullptr);
    stream.UnlockBuf(0);
    CWarningLog log;
    GDecalRender.DrawMT(List(), &decal, 1.0f);
    // The warning gives the stream's whole capacity, not the 4 vertices still free.
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Decal vertex buffer too small! (wanted to lock " +
                                                    std::to_string(3 * triangles) + " verts, max is 64)\n"});
    // The decal has a normal texture and would give two fragments; neither may be added, since
    // there are no vertices for them to point at.
    EXPECT_EQ(List().m_fragments.Count(), 0u);
}

// Two gather jobs' decals take the world stream in runs: each fragment's
// range holds its decal's vertices and no two ranges meet; once the stream
// lacks a whole run the decals that fit still get their room, and the first
// that does not warns and draws nothing. A new frame starts at vertex 0.
TEST_F(DecalRenderTest, GatherJobsTakeTheWorldStreamInRunsUntilItIsFull)
{
    // The fixture's 64 vertices are too few for this test, so the renderer starts again with room
    // for two whole runs and a rest of 100.
    GDecalRender.Shutdown();
    const unsigned capacity = 2 * CDecalRender::WorldRunVertices + 100;
    GDecalRender.Init(capacity);
    CEntityDecal& decal = WallDecal(false, EDT_Standard);
    unsigned triangles = 0;
    const UtilVertex* vertices = nullptr;
    decal.GetTris(triangles, vertices);
    const unsigned count = 3 * triangles;
    // Each list stands for one gather job.
    CFragmentListMT* lists[2] = {&GRender.GetCurrentRenderList().m_fragmentLists[1],
                                 &GRender.GetCurrentRenderList().m_fragmentLists[2]};
    CWarningLog log;
    // Draws for the two lists in turn until the first warning. The bound on i ends the loop even
    // if no warning ever comes, as each decal needs at least one vertex.
    for (unsigned i = 0; log.m_lines.empty() && i < capacity; ++i)
        GDecalRender.DrawMT(*lists[i % 2], &decal, 1.0f);
    // A single line means that every draw before the last one found room.
    EXPECT_EQ(log.m_lines,
              std::vector<std::string>{"Decal vertex buffer too small! (wanted to lock " + std::to_string(count) +
                                       " verts, max is " + std::to_string(capacity) + ")\n"});

    const CGeometryObject& stream = Stream(GDecalRender.GetWorldStream());
    const auto* streamed = reinterpret_cast<const UtilVertex*>(stream.m_backData->Data());
    std::vector<unsigned> firsts;
    for (const CFragmentListMT* list : lists)
        for (const SFragmentObject& f : list->m_fragments)
        {
            ASSERT_EQ(f.m_count, count);
            // The range must lie within the part of the stream that is in use, not merely within
            // its capacity; the comparison below reads from it.
            ASSERT_LE(f.m_baseVertex + count, stream.m_backData->Count() / sizeof(UtilVertex));
            EXPECT_EQ(std::memcmp(streamed + f.m_baseVertex, vertices, count * sizeof(UtilVertex)), 0);
            firsts.push_back(f.m_baseVertex);
        }
    // The lists took their ranges in turn, so the starts are put in order first; then comparing
    // neighbours is enough to show that no two ranges meet.
    std::sort(firsts.begin(), firsts.end());
    for (size_t i = 1; i < firsts.size(); ++i)
        EXPECT_GE(firsts[i], firsts[i - 1] + count);
    // What stays unused: the end of each run too short for a decal, and less
    // than a decal at the stream's end.
    EXPECT_GT(firsts.size() * count + 4 * count, capacity);
    EXPECT_LE(stream.m_backData->Count(), capacity * sizeof(UtilVertex));

    // Restarting the stream is all a new frame does here; the renderer is not initialised again.
    Stream(GDecalRender.GetWorldStream()).Restart();
    lists[0]->Reset();
    GDecalRender.DrawMT(*lists[0], &decal, 1.0f);
    ASSERT_EQ(lists[0]->m_fragments.Count(), 1u);
    EXPECT_EQ(lists[0]->m_fragments[0].m_baseVertex, 0u);
}

TEST_F(DecalRenderTest, ADecalOnTheMirrorGetsTheMirrorFlagAndTheBlackCube)
{
    CTestTexture blackCube("black_cube", 30);
    // A reference to the global slot. Its old value is kept and put back at the end, and the
    // mirror is switched off there, because both blackCube and mirror are locals of this test.
    CTextureRes*& slot = GResourceSystem.m_systemTextures[CResourceSystem::SystemTextureBlackCube];
    CTextureRes* saved = slot;
    slot = &blackCube;
    CEntityMirror mirror;
    // A point lies on the plane when -y + 5 is 0.
    mirror.m_plane = Vec4(0.0f, -1.0f, 0.0f, 5.0f); // the wall y = 5, facing -Y
    mirror.SetLocal(true, true);

    const Vec3 wallNormal(0.0f, -1.0f, 0.0f);
    const struct
    {
        const char* what;
        int source;
        bool allowMirror;
        // The box is flat in y, so its centre lies at this height: 5.25 is 0.25 from the plane and
        // is accepted, 5.35 is 0.35 away and is not.
        float y; // of the box centre
        Vec3 normal;
        bool usedMirror;
    } cases[] = {
        {"source 2 on the mirror", 2, true, 5.0f, wallNormal, true},
        {"source 2 within 0.3", 2, true, 5.25f, wallNormal, true},
        {"source 2 too far", 2, true, 5.35f, wallNormal, false},
        {"source 2 turned away", 2, true, 5.0f, Vec3(0.0f, -0.9f, 0.1f), false},
        {"source 0", 0, true, 5.0f, wallNormal, false},
        {"mirror not allowed", 2, false, 5.0f, wallNormal, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SDecalCommon common;
        common.m_envMap = &m_envMap;
        common.m_envMapSource = c.source;
        const Box box(Vec3(0.0f, c.y, 0.0f), Vec3(1.0f, c.y, 1.0f));
        // Starts as the opposite of the expected answer, so a call that does not write it fails
        // the check.
        bool used = !c.usedMirror;
        const CTextureRes* texture =
            GDecalRender.GetEnvMapTexture(0, common, box, EAVL_None, c.allowMirror, c.normal, used);
        EXPECT_EQ(used, c.usedMirror);
        // When the mirror is used the black cube takes the place of the decal's own environment
        // map; otherwise that map is kept.
        EXPECT_EQ(texture, c.usedMirror ? static_cast<CTextureRes*>(&blackCube) : &m_envMap);
    }

    // Drawn, the compose fragment carries the flag.
    CEntityDecal& decal = WallDecal(false, EDT_Standard);
    // The decal already lies on the plane and faces the mirror's way, so the source is all that
    // has to change.
    decal.GetCommon().m_envMapSource = 2;
    GDecalRender.DrawMT(List(), &decal, 1.0f);
    ASSERT_EQ(List().m_fragments.Count(), 1u);
    const SFragmentObject& f = List().m_fragments[0];
    EXPECT_EQ(f.m_textures[CDecalRender::EnvMapSlot], 30);
    ExpectVec4(Read4(List(), f, AllowMirrorAt), Vec4(1.0f, 0.0f, 0.0f, 0.0f));

    mirror.SetLocal(false, false);
    slot = static_cast<CTestTexture*>(saved);
}

TEST_F(DecalRenderTest, ADissolvingChunkDrawsItsDecalTrianglesInABatchOfItsOwn)
{
    CSkinnedDecal* decal = SkinnedDecal(true);
    // The dissolve alpha is a constant of the whole fragment, so a chunk with a value of its own
    // cannot share a batch with the others.
    m_mesh->ManualDissolveChunk(2, 0.25f); // the "arm"
    const CDecalRender::TChunks& chunks = m_mesh->GetVisibleChunks();
    ASSERT_EQ(chunks.Count(), 3u);
    GDecalRender.DrawSkinnedMT(List(), m_mesh.get(), chunks, 4, decal);

    const CFragmentListMT& list = List();
    ASSERT_EQ(list.m_fragments.Count(), 4u) << "chunks 0 and 1, then chunk 2; each normal and compose";
    // Chunks 0 and 1 join into 6 + 3 = 9 vertices from 0; chunk 2 follows with 3 from vertex 9.
    // The chunk's 0.25 reaches the shader negated, as -0.25.
    const struct
    {
        uint32_t group, first, count;
        float dissolve;
    } expected[] = {
        {SG_GBufferDecals, 0, 9, 0.0f},
        {SG_ComposeDecalsSorted1, 0, 9, 0.0f},
        {SG_GBufferDecals, 9, 3, -0.25f},
        {SG_ComposeDecalsSorted1, 9, 3, -0.25f},
    };
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SFragmentObject& f = list.m_fragments[i];
        EXPECT_EQ(f.m_sortGroup, expected[i].group);
        EXPECT_EQ(f.m_geometry, GDecalRender.GetSkinnedStream());
        EXPECT_EQ(f.m_baseVertex, expected[i].first);
        EXPECT_EQ(f.m_count, expected[i].count);
        EXPECT_EQ(f.m_constantBuffer, 4) << "the mesh's bones";
        EXPECT_EQ(f.m_sortKey, CDecalRender::SkinnedSortKey(m_mesh->GetId(), decal->m_id, EDT_Standard));
        EXPECT_EQ(f.m_depthStencilState, f.m_sortGroup == SG_GBufferDecals ? 17 : 26);
        float dissolve = 1.0f;
        std::memcpy(&dissolve, list.m_constMemory + f.m_constBlock + DissolveAlphaAt, sizeof(dissolve));
        EXPECT_FLOAT_EQ(dissolve, expected[i].dissolve);
        // The skinned draw is given no fade, so the decal's own alpha of 0.5 arrives unchanged.
        ExpectVec4(Read4(list, f, EmissiveAlphaEnvAt), Vec4(2.0f, 0.5f, 0.25f, 0.75f));
    }
    ExpectVec4(Read4(list, list.m_fragments[1], AllowMirrorAt), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    // The chunks' vertices follow one another in the stream.
    const auto* copied =
        reinterpret_cast<const SkinnedVertex*>(Stream(GDecalRender.GetSkinnedStream()).m_backData->Data());
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(copied[i].m_color, i);
}

TEST_F(DecalRenderTest, SkinnedDecalsSkipHiddenChunksAndFollowTheXRay)
{
    CSkinnedDecal* decal = SkinnedDecal(false);
    // Chunk 0 is left out, as if hidden; its six vertices must not reach the stream.
    CDecalRender::TChunks chunks;
    chunks.Insert(1);
    chunks.Insert(2);
    m_mesh->SetXRayWeight(1.0f);
    GDecalRender.DrawSkinnedMT(List(), m_mesh.get(), chunks, 0, decal);
    ASSERT_EQ(List().m_fragments.Count(), 1u) << "no normal texture: the compose fragment alone";
    EXPECT_EQ(List().m_fragments[0].m_baseVertex, 0u);
    // Chunks 1 and 2 have the same dissolve state and join into one batch of 3 + 3 vertices.
    EXPECT_EQ(List().m_fragments[0].m_count, 6u);
    const auto* copied =
        reinterpret_cast<const SkinnedVertex*>(Stream(GDecalRender.GetSkinnedStream()).m_backData->Data());
    EXPECT_EQ(copied[0].m_color, 6u) << "chunk 1's first vertex";

    // The X-ray state is checked on the normal fragment, which the first draw did not have; it
    // comes first in the list. Its depth state is 19 here and 17 on a mesh without X-ray.
    decal->m_common.m_normal = &m_normal;
    GRender.GetCurrentRenderList().Reset();
    GDecalRender.DrawSkinnedMT(List(), m_mesh.get(), chunks, 0, decal);
    ASSERT_EQ(List().m_fragments.Count(), 2u);
    EXPECT_EQ(List().m_fragments[0].m_depthStencilState, 19) << "X-ray";

    GRender.GetCurrentRenderList().Reset();
    GDecalRender.DrawSkinnedMT(List(), m_mesh.get(), CDecalRender::TChunks(), 0, decal);
    EXPECT_EQ(List().m_fragments.Count(), 0u) << "no chunk shown";
}

// A decal counts as still building while m_job is set and as being changed while m_updating is not
// 0; either one keeps it from the renderer. A drawn decal gives one fragment here: it has no
// normal texture and its chunks share one batch.
TEST_F(DecalRenderTest, TheManagerDrawsOnlyBuiltDecalsThatNoJobUpdates)
{
    CSkinnedDecal* decal = SkinnedDecal(false);
    const struct
    {
        const char* what;
        bool job;
        int updating;
        uint32_t fragments;
    } cases[] = {
        {"built", false, 0, 1},
        {"its vertices being replaced", false, 1, 0},
        {"still building", true, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GRender.GetCurrentRenderList().Reset();
        // Never run: the decal just needs a job to point at.
        auto job = std::make_unique<CJobSpawnSkinnedDecal>();
        decal->m_job = c.job ? job.get() : nullptr;
        decal->m_updating = c.updating;
        GDecalManager.DrawDecalsMT(List(), m_mesh.get(), 2);
        EXPECT_EQ(List().m_fragments.Count(), c.fragments);
        // The manager must leave this count at 0 whether it drew the decal or skipped it.
        EXPECT_EQ(decal->m_drawing.load(), 0);
        // Cleared before the job is destroyed at the end of the pass, so the decal does not keep a
        // pointer to it into the next case or the manager's shutdown.
        decal->m_job = nullptr;
        decal->m_updating = 0;
    }
}
} // namespace
