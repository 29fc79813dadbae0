// The culling and streaming pass without a device: fragments filed into
// their groups (frustum-culled only with r_vis 1, never shadow casters), the
// nearest distance of every texture (fragments, scene, remaps, lens flares,
// built-ins, rain, light projectors; menu frames keep the game frame's), the
// streaming requests of textures in range, the pending-release list, and
// "unstream_textures" with nothing loaded. Textures with full data need a
// device: RenderCullingGLTest.cpp.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/render/RenderTestMeshes.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives the renderer's culling and streaming pass on a CRender that the fixture creates afresh
// for each test. A test fills the texture table and the read list by hand, runs the pass, then
// reads back the sort lists, texture distances and streaming requests the pass left in that
// renderer. Textures come first, because fragments, lights and scene parameters refer to them by
// table index. Textures and list contents outlive a pass, so a test that needs an empty second
// frame clears the fragments itself. NotUsed is the distance of a texture that nothing in the
// frame claims.
constexpr float NotUsed = kFloatMax;

// A left-handed perspective looking along +z from the origin, depth 0..1:
// the frustum holds |x| <= z and |y| <= z from z 0.1 to 1000.
Matrix CullPerspective()
{
    // Matrices act on row vectors, so w takes the view-space z and depth is q * (z - nearZ) / z.
    // At z 0.1 that is 0; at z 1000 it is q * 999.9 / 1000 = 1.
    const float nearZ = 0.1f;
    const float farZ = 1000.0f;
    const float q = farZ / (farZ - nearZ);
    return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q * nearZ, 0}};
}

// A unit-half-extent box around the centre.
Box CullBoxAt(const Vec3& centre) { return {centre - Vec3(1, 1, 1), centre + Vec3(1, 1, 1)}; }

class RenderCulling : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the renderer exists, and the tear-down goes the other way
        // round: the renderer is destroyed before the base restores its state.
        TGlobalStateTest::SetUp();
        m_render = std::make_unique<CRender>();
        SetCamera({0, 0, 0});
    }

    void TearDown() override
    {
        // Requests the pass handed to the loader name this renderer's objects.
        for (uint32_t id = 1; id < R().m_textures.Count(); ++id)
            GAsyncIO.CancelTextureOp(static_cast<uint16_t>(id));
        // Must follow the cancel loop, which still reads the texture count from this renderer.
        // Installing GRender afterwards leaves GResourceRender on the global renderer rather than
        // on the one just destroyed.
        m_render.reset();
        GResourceRender.Install(GRender);
        TGlobalStateTest::TearDown();
    }

    CRender& R() { return *m_render; }
    CRenderList& List() { return R().GetReadList(); }

    // The camera at position, looking along +z.
    void SetCamera(const Vec3& position)
    {
        SRenderView& view = R().m_frameState.m_views[ERV_Camera];
        Matrix toCamera = Matrix::Identity();
        // The camera never turns, so the view is a pure translation by the negated position: with
        // the camera at (10, 0, 0), the world point (10, 0, 5) becomes (0, 0, 5). It stands left
        // of the projection because vectors are rows.
        toCamera.SetRow(3, Vec4(-position.x, -position.y, -position.z, 1));
        view.m_viewProj[2] = toCamera * CullPerspective();
        view.m_invView = Matrix::Identity();
        // The inverse view holds the position itself in row 3. It has to agree with the
        // view-projection above, or culling and distances would refer to two different cameras.
        view.m_invView.SetRow(3, Vec4(position.x, position.y, position.z, 1));
    }

    // A created streaming texture object; its id.
    uint16_t AddTexture(const char* path = "data\\textures\\rock.dds", bool streaming = true, bool created = true,
                        bool background = false)
    {
        // The new object goes at the end of the table, so its id is the count less one. The
        // reference is used only until the return, before another add can move the objects.
        CTextureObject& object = R().m_textures.EmplaceBack();
        object.m_path = String(path);
        object.m_streaming = streaming ? 1 : 0;
        object.m_background = background ? 1 : 0;
        object.m_textureInfo.mipCount = 4;
        if (created)
            object.m_flags.MarkLive();
        return static_cast<uint16_t>(R().m_textures.Count() - 1);
    }

    // Textures go into slots from 0 upwards in the order given, and an id of 0 stands for an empty
    // slot. The list may not be longer than m_textures. The returned reference lets a test set
    // further fields, such as the vertex texture.
    SFragmentObject& AddFragment(unsigned list, uint32_t group, const Box& bounds, uint32_t flags,
                                 std::initializer_list<uint16_t> textures = {})
    {
        SFragmentObject& fragment = *List().m_fragmentLists[list].CreateFragment();
        fragment.m_sortGroup = group;
        fragment.m_bounds = bounds;
        fragment.m_flags = flags;
        unsigned slot = 0;
        for (uint16_t texture : textures)
            fragment.m_textures[slot++] = texture;
        return fragment;
    }

    // Only the fragments go. Textures, lights and scene parameters stay, so a second pass in the
    // same test still sees them.
    void ClearFragments()
    {
        for (CFragmentListMT& list : List().m_fragmentLists)
            list.Reset();
    }

    // The ids of one group in filing order, as packed values: the fragment list in the low 16
    // bits, the fragment's index within that list in the high 16.
    std::vector<uint32_t> SortList(uint32_t group) const
    {
        std::vector<uint32_t> ids;
        for (SFragmentId id : m_render->m_sortLists[group])
            ids.push_back(id.m_value);
        return ids;
    }

    std::vector<uint16_t> RequestedIds() const
    {
        std::vector<uint16_t> ids;
        for (const STextureStreamingStub& stub : m_render->m_streamingOps)
            ids.push_back(stub.m_index);
        return ids;
    }

    // Valid only for textures that existed at the last pass, since it is the pass that grows the
    // distance array to the size of the texture table.
    float Distance(uint16_t id) const { return m_render->m_textureDistances[id]; }

    std::unique_ptr<CRender> m_render;
};
} // namespace

TEST_F(RenderCulling, FragmentsLandInTheirGroupsInFillOrderAndEachPassStartsEmpty)
{
    const Box box = CullBoxAt({0, 0, 10});
    AddFragment(0, SG_GBuffer1, box, 0);
    AddFragment(0, SG_HUD1, box, 1);
    AddFragment(0, SG_GBuffer1, box, 1);
    AddFragment(3, SG_GBuffer1, box, 0);
    AddFragment(7, SG_Console, box, 0);
    // Names a fragment that does not exist. Nothing else is filed into this group, so the list can
    // only come out empty if the pass clears it first.
    R().m_sortLists[SG_Mirror1].PushBack(SFragmentId::Make(5, 5)); // left from an earlier frame
    R().TickCullingAndSteaming();
    // List 0 is walked before list 3, and fragments within a list keep their order. Fragment 2 of
    // list 0 is 0x00020000 and fragment 0 of list 3 is 0x00000003; index 1 is absent because it
    // went to the HUD group.
    EXPECT_EQ(SortList(SG_GBuffer1), (std::vector<uint32_t>{0x00000000u, 0x00020000u, 0x00000003u}));
    EXPECT_EQ(SortList(SG_HUD1), std::vector<uint32_t>{0x00010000u});
    EXPECT_EQ(SortList(SG_Console), std::vector<uint32_t>{0x00000007u});
    EXPECT_TRUE(SortList(SG_Mirror1).empty());
    EXPECT_EQ(R().m_textureDistances.Count(), R().m_textures.Count());

    ClearFragments();
    R().TickCullingAndSteaming();
    for (uint32_t group = 0; group < SG_Count; ++group)
        EXPECT_TRUE(SortList(group).empty()) << group;
}

// Culling drops only fragments with flag 1 outside the frustum, only with
// r_vis 1, never shadow casters; a culled-or-kept fragment under r_vis 1
// counts as distance 0 for its textures.
TEST_F(RenderCulling, FrustumCullsOnlyWithVisOneAndNeverShadowCasters)
{
    const Box inside = CullBoxAt({0, 0, 10});  // 9 from the camera
    const Box behind = CullBoxAt({0, 0, -10}); // 9 from the camera
    // Its x runs from 29 to 31 while z reaches only 2, so |x| <= z fails throughout. The camera's
    // z of 0 lies within the box, which leaves 29 along x as the whole distance.
    const Box aside = CullBoxAt({30, 0, 1});   // beyond the right plane, 29 away
    struct SCase
    {
        const char* what;
        const char* vis;
        uint32_t flags;
        uint32_t group;
        Box bounds;
        bool filed;
        float distance;
    };
    // A dropped fragment still brings its texture to distance 0, so culling does not make the
    // texture look unused. Shadow casters are the exception under r_vis 1: they are measured as
    // usual and give 9.
    const SCase cases[] = {
        {"r_vis 2 culls nothing", "2", 1, SG_GBuffer1, behind, true, 9.0f},
        {"r_vis 0 culls nothing", "0", 1, SG_GBuffer1, aside, true, 29.0f},
        {"r_vis 1 drops behind", "1", 1, SG_GBuffer1, behind, false, 0.0f},
        {"r_vis 1 drops aside", "1", 1, SG_Translucent1, aside, false, 0.0f},
        {"r_vis 1 keeps inside", "1", 1, SG_GBuffer1, inside, true, 0.0f},
        {"r_vis 1 keeps without flag 1", "1", 2, SG_GBuffer1, behind, true, 0.0f},
        {"r_vis 1 keeps shadow casters", "1", 1, SG_ShadowCasters, behind, true, 9.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VVis.Set(String(c.vis));
        ClearFragments();
        // A new texture for each case, so its distance can come only from this case's fragment.
        // Those of earlier cases stay in the table without a user.
        const uint16_t texture = AddTexture();
        AddFragment(0, c.group, c.bounds, c.flags, {texture});
        R().TickCullingAndSteaming();
        EXPECT_EQ(SortList(c.group).size(), c.filed ? 1u : 0u);
        EXPECT_FLOAT_EQ(Distance(texture), c.distance);
    }
}

TEST_F(RenderCulling, TexturesTakeTheNearestDistanceOfTheirFragments)
{
    // Off the origin, so that a distance measured from the world origin instead of the camera
    // would give other numbers.
    SetCamera({10, 0, 0});
    const uint16_t near = AddTexture();
    const uint16_t far = AddTexture();
    const uint16_t inside = AddTexture();
    const uint16_t unflagged = AddTexture();
    const uint16_t vertex = AddTexture();
    const uint16_t unused = AddTexture();
    // Per axis the gap beyond the box: (3, 4, 0) gives 5.
    AddFragment(0, SG_GBuffer1, {{13, 4, -1}, {15, 6, 1}}, 1, {far, near});
    // The camera's x and y lie within the box, which leaves the z gap of 20. The texture already
    // has 5 from the fragment before, and the smaller value must win.
    AddFragment(2, SG_GBuffer2, {{10, 0, 20}, {12, 2, 22}}, 1, {far});
    // The only texture sits in slot 9 behind nine empty ones, so a scan that stopped at the first
    // 0 would miss it.
    AddFragment(0, SG_GBuffer1, CullBoxAt({10, 0, 0}), 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, inside});
    AddFragment(1, SG_Overlay1, CullBoxAt({500, 0, 0}), 0, {unflagged});
    // This box is 489 away from the camera. It must not raise the 5 that its first texture already
    // has, while the vertex texture gets 0 in spite of flag 1 and the distance.
    AddFragment(1, SG_GBuffer1, CullBoxAt({500, 0, 0}), 1, {near}).m_vertexTexture = vertex;
    R().TickCullingAndSteaming();
    EXPECT_FLOAT_EQ(Distance(near), 5.0f);
    EXPECT_FLOAT_EQ(Distance(far), 5.0f) << "the nearer of 5 and 20";
    EXPECT_FLOAT_EQ(Distance(inside), 0.0f) << "the camera inside the box";
    EXPECT_FLOAT_EQ(Distance(unflagged), 0.0f) << "unmeasured fragments are near";
    EXPECT_FLOAT_EQ(Distance(vertex), 0.0f) << "a vertex texture is always in range";
    EXPECT_EQ(Distance(unused), NotUsed);
}

// r_tex_in_range 40.9 compares as 40, equality included; background textures
// are always in range; only created streaming textures are asked for.
TEST_F(RenderCulling, StreamingRequestsFollowTheRange)
{
    VTexInRange.Set(String("40.9"));
    struct SCase
    {
        const char* what;
        bool streaming, created, background;
        float at; // fragment distance; NotUsed: no fragment
        bool requested;
    };
    const SCase cases[] = {
        {"at the range", true, true, false, 40.0f, true},
        {"past the integer range", true, true, false, 40.5f, false},
        {"far", true, true, false, 60.0f, false},
        {"near", true, true, false, 0.0f, true},
        {"background, unused", true, true, true, NotUsed, true},
        {"not streaming", false, true, false, 0.0f, false},
        {"not created yet", true, false, false, 0.0f, false},
    };
    std::vector<uint16_t> expected;
    std::vector<float> distances;
    for (const SCase& c : cases)
    {
        const uint16_t id = AddTexture(c.what, c.streaming, c.created, c.background);
        // The box reaches 1 to either side of its centre, so centring it at c.at + 1 puts its near
        // face exactly c.at away: 40 gives z 40 to 42.
        if (c.at != NotUsed)
            AddFragment(0, SG_GBuffer1, CullBoxAt({0, 0, c.at + 1.0f}), 1, {id});
        if (c.requested)
        {
            expected.push_back(id);
            // For the unused background texture this is NotUsed: it is requested all the same, and
            // its priority is the untouched maximum distance.
            distances.push_back(c.at);
        }
    }
    R().TickCullingAndSteaming();
    // Requests are expected in table order, which is the order the cases were added. A mismatch
    // ends the test here because the loop below indexes the requests by position.
    ASSERT_EQ(RequestedIds(), expected);
    for (uint32_t i = 0; i < expected.size(); ++i)
    {
        const STextureStreamingStub& stub = R().m_streamingOps[i];
        const CTextureObject& object = R().m_textures[stub.m_index];
        EXPECT_EQ(stub.m_path, object.m_path.c_str()) << "the object's own path text";
        EXPECT_FLOAT_EQ(stub.m_priority, distances[i]) << object.m_path.c_str();
        EXPECT_EQ(stub.m_mipSkip, object.MipCap()) << object.m_path.c_str();
    }
    EXPECT_EQ(R().GetTexturesToStream(), static_cast<int>(expected.size()));
    EXPECT_TRUE(R().m_unloadCandidates.Empty()) << "nothing has full data";

    // The next frame asks again from scratch.
    ClearFragments();
    R().TickCullingAndSteaming();
    // The requested cases are "at the range", "near" and "background, unused" in that order, so
    // index 2 is the background texture.
    EXPECT_EQ(RequestedIds(), std::vector<uint16_t>{expected[2]}) << "only the background texture";
    EXPECT_EQ(R().GetTexturesToStream(), 1);
}

TEST_F(RenderCulling, MenuFramesKeepTheLastGameFramesDistances)
{
    const uint16_t used = AddTexture();
    AddFragment(0, SG_GBuffer1, CullBoxAt({0, 0, 11}), 1, {used});
    R().TickCullingAndSteaming();
    ASSERT_FLOAT_EQ(Distance(used), 10.0f);

    ClearFragments();
    // Added after the first pass, so the distance array must grow during the menu frame without
    // losing the value already held for the other texture.
    const uint16_t added = AddTexture();
    List().m_menuFrame = 1;
    R().TickCullingAndSteaming();
    EXPECT_FLOAT_EQ(Distance(used), 10.0f);
    EXPECT_EQ(Distance(added), NotUsed) << "new objects start unused";
    EXPECT_EQ(RequestedIds(), std::vector<uint16_t>{used});

    // A game frame starts the distances over. With the fragments gone nothing claims the texture,
    // so the 10 kept through the menu frame is dropped and the request with it.
    List().m_menuFrame = 0;
    R().TickCullingAndSteaming();
    EXPECT_EQ(Distance(used), NotUsed);
    EXPECT_TRUE(RequestedIds().empty());
}

TEST_F(RenderCulling, RecordsKeepTheirTexturesInRange)
{
    CTextureRes builtIn1{PathOf("culltest_builtin1")};
    CTextureRes builtIn7{PathOf("culltest_builtin7")};
    CTextureRes*& slot1 = GResourceSystem.m_systemTextures[1];
    CTextureRes*& slot7 = GResourceSystem.m_systemTextures[7];
    // The slots belong to the global resource system and will point at locals of this test, so the
    // old pointers must be back before it returns. The checks in between do not end the test
    // early, so the restore is reached.
    CTextureRes* const saved1 = slot1;
    CTextureRes* const saved7 = slot7;
    slot1 = &builtIn1;
    slot7 = &builtIn7;

    struct SCase
    {
        const char* what;
        float fragmentAt; // NotUsed: no fragment
        float expected;
        uint16_t id = 0;
    };
    // The code below picks these rows by number, so a row added or moved means renumbering the
    // uses. Fragment distances are chosen to differ from the expected ones where a record has to
    // override or undercut them.
    SCase cases[] = {
        {"built-in 1", 100.0f, 0.0f},
        {"built-in 7", NotUsed, 0.0f},
        {"sun projector", 100.0f, 0.0f},
        {"ambient cube", NotUsed, 0.0f},
        {"sun-shaft sun", NotUsed, 0.0f},
        {"sun-shaft billboard", NotUsed, 0.0f},
        {"lens-flare glow source", 100.0f, 0.0f},
        {"lens-flare glow mask", NotUsed, 0.0f},
        {"lens-flare overlay", NotUsed, 0.0f},
        {"remap target", 25.0f, 25.0f},
        {"remap source: the target's distance", 5.0f, 25.0f},
        {"remap source of an unused target", 5.0f, NotUsed},
        {"unused remap target", NotUsed, NotUsed},
        {"rain: its box's distance", 9.0f, 70.0f},
        {"rain second texture", NotUsed, 70.0f},
        {"light projector", NotUsed, 30.0f},
        {"light projector used nearer", 9.0f, 9.0f},
    };
    for (SCase& c : cases)
    {
        c.id = AddTexture(c.what);
        if (c.fragmentAt != NotUsed)
            AddFragment(0, SG_GBuffer1, CullBoxAt({0, 0, c.fragmentAt + 1.0f}), 1, {c.id});
    }
    // A built-in is found through its resource, which leads to the texture object by this index.
    // It can be set only once the loop above has given out the ids.
    builtIn1.SetRenderObjectIndex(cases[0].id);
    builtIn7.SetRenderObjectIndex(cases[1].id);
    SSceneRenderParams& scene = List().m_sceneParams;
    scene.m_sunProjectorTextureId = cases[2].id;
    scene.m_ambientCubeTextureId = cases[3].id;
    scene.m_sunShaftSunTextureId = cases[4].id;
    scene.m_sunShaftBillboardTextureId = cases[5].id;
    List().CreateLensFlarePartGlowSource()->m_texture = cases[6].id;
    List().CreateLensFlarePartGlowMask()->m_texture = cases[7].id;
    List().CreateLensFlarePartOverlay()->m_texture = cases[8].id;
    // Target first, source second. The source takes over the target's distance even when its own
    // is smaller: 5 becomes 25 here, and in the next pair it becomes NotUsed because nothing uses
    // the target.
    R().m_animatedTextureRemap.PushBack({cases[9].id, cases[10].id});
    R().m_animatedTextureRemap.PushBack({cases[12].id, cases[11].id});
    CRainBoxObject& rain = *List().CreateRainBox();
    rain.m_textures[0] = cases[13].id;
    rain.m_textures[1] = cases[14].id;
    // The rain box's distance replaces what fragments gave: the first texture has a fragment at 9
    // and still ends at 70.
    rain.m_distance = 70.0f;
    auto light = [](float z, uint16_t projector)
    {
        CLightObject l;
        l.m_position = Vec4(0.0f, 0.0f, z, 0.0f);
        l.m_projectorTexture = projector;
        return l;
    };
    List().m_lights.PushBack(light(30.0f, cases[15].id));
    // Projectors take the minimum, unlike rain: the light is 30 away, but a fragment at 9 uses the
    // same texture, so 9 stays.
    List().m_lights.PushBack(light(30.0f, cases[16].id));
    // A light without a projector, closer than the others. It must leave the distances checked
    // below as they are.
    List().m_lights.PushBack(light(1.0f, 0));

    R().TickCullingAndSteaming();
    for (const SCase& c : cases)
        EXPECT_EQ(Distance(c.id), c.expected) << c.what;

    slot1 = saved1;
    slot7 = saved7;
}

TEST_F(RenderCulling, PendingReleasesExpireFourFramesAfterQueuingInOrder)
{
    struct SCase
    {
        const char* what;
        std::vector<uint64_t> queued;
        std::vector<uint64_t> left;
    };
    // At frame 10 a record from frame 6 is four frames old and goes, while one from frame 7 stays.
    // The walk ends at the first record that stays, so in {5, 6, 7, 3, 8} the old 3 behind the 7
    // is kept too.
    const SCase cases[] = {
        {"none", {}, {}},
        {"stops at the first young record", {5, 6, 7, 3, 8}, {7, 3, 8}},
        {"all old", {1, 2, 6}, {}},
        {"all young", {7, 9}, {7, 9}},
    };
    for (const SCase& c : cases)
    {
        R().m_frameCounter = 10;
        R().m_pendingReleases.Clear();
        // The records carry a null resource, so only the bookkeeping of the list is tested and
        // nothing is really released.
        for (uint64_t frame : c.queued)
            R().m_pendingReleases.PushBack({frame, nullptr});
        R().TickPendingRes();
        std::vector<uint64_t> left;
        for (const CRender::SPendingRelease& record : R().m_pendingReleases)
            left.push_back(record.m_frame);
        EXPECT_EQ(left, c.left) << c.what;
    }
    EXPECT_GE(R().m_pendingReleases.Capacity(), 1024u) << "reserved at construction";
}

TEST_F(RenderCulling, UnstreamingWithNothingLoadedLogsZeroAndEmptiesTheCandidates)
{
    AddTexture();
    R().m_unloadCandidates.PushBack(1);
    R().m_unloadCandidates.PushBack(40); // an id past the table is never touched
    // Raises the request directly on the renderer; the pass carries it out and lowers the flag
    // again, so a later pass would not repeat it.
    R().m_unstreamAllTextures = true;
    R().TickCullingAndSteaming();
    EXPECT_FALSE(R().m_unstreamAllTextures) << "the request is handled once";
    EXPECT_TRUE(R().m_unloadCandidates.Empty());
    // Comparing the whole list also shows that nothing else was logged during the pass.
    EXPECT_EQ(m_recorder.Texts(), std::vector<std::string>{"Unstreamed: 0.000000mb of textures\n"});
    EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_INFO);
}
