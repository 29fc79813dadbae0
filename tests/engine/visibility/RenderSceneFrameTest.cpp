// The render scene's frame on the job system, driven in the world's order:
// occluder, visibility and gather jobs; the gathers through the jobs' own
// fragment lists and the main thread; r_vis 1, menu frames, v_lock and the
// mirror switch; the visibility events through a script world object that
// records its calls.
#include "engine/jobs/JobSystem.h"
#include "engine/render/SceneParams.h"
#include "engine/world/WorldEffects.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/visibility/RenderSceneFrameFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Runs whole frames of a world's render scene and compares the visible lists, the recorded gathers
// and the script events with what the placed boxes should give. A test adds entities at camera
// terms, registers those whose visibility events it wants, calls Frame and then reads the results.
// Gathers come back as fragments or main-thread records, and events as one string that the script
// table builds up. The sun direction, the script world handle and the console variables are
// globals, so set-up and tear-down order matters.
extern CVar VVisLock;

namespace
{
using FrameTest::CFrameScene;
using FrameTest::CRecordingEntity;
using Gathers = std::set<std::tuple<int, int, int>>;

// An entity of the lightning kind that has an agent.
class CAgentLightning : public CEntity
{
public:
    explicit CAgentLightning(int agent)
        : CEntity(TYPE_LIGHTNING)
        , m_agent(agent)
    {
    }
    // A real agent number gives the check its force: if the render scene sent lightning through
    // the script path, "10+" would turn up in the event string.
    int GetAgent() const override { return m_agent; }
    int m_agent;
};

// What the render scene tells lightning entities, through the world's hook.
std::vector<std::pair<int, bool>> s_updateable;
// Appends in call order, so a test can check that "not updateable" came before "updateable". The
// list is file-wide and has to be cleared before the hook is installed.
void RecordUpdateable(CEntity& lightning, bool updateable) { s_updateable.emplace_back(lightning.GetId(), updateable); }

// Moves both corners by the same amount, so the box keeps its size.
Box Shifted(const Box& box, const Vec3& by) { return Box(box.min + by, box.max + by); }

// The world object's EntityVisibleEvent appends "agent+" or "agent-".
const char* const Scripts = R"(
    ::events <- "";
    ::world <- {
        function EntityVisibleEvent(agent, visible) { ::events += agent + (visible ? "+ " : "- "); }
    };
)";

// Gives each test its own script table, scene and camera, while the job system is shared by the
// whole suite.
class RenderSceneFrame : public ScriptHostTest
{
protected:
    // Frames submit jobs, so the job system has to be up before the first SetUp. It goes down
    // after the last TearDown, when the last CFrameScene has already waited for its jobs.
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite() { GJobSystem.Shutdown(); }

    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ASSERT_TRUE(RunScript(Scripts)) << LastError();
        GSquirrel.m_world = Root("world");
        // Kept for TearDown, because the sun direction is a global that would otherwise carry over
        // into later tests.
        m_sun = GSceneParams.m_sunDirection;
        GSceneParams.m_sunDirection = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
        m_frame = std::make_unique<CFrameScene>();
        // The cascades reach 200 units from the camera; the sun stands above.
        m_frame->m_world->m_cascadeRadii[2] = 200.0f;
    }
    void TearDown() override
    {
        // Goes first: the destructor of CFrameScene waits for the visibility and gather jobs, so
        // the globals below change only once those have finished.
        m_frame.reset();
        GSceneParams.m_sunDirection = m_sun;
        // Emptied before the base class tears down the script host, so the global no longer refers
        // to this test's table.
        GSquirrel.m_world = CScriptObject();
        ScriptHostTest::TearDown();
    }

    // Returns the events since the last call and clears them, so each check sees only its own
    // frames. Each entry ends in a space, as in "7+ 8+ ".
    std::string TakeEvents()
    {
        const std::string events = Root("events").GetString();
        EXPECT_TRUE(RunScript("::events <- \"\";"));
        return events;
    }
    CRenderScene& Scene() { return m_frame->Scene(); }
    // Returns the grid index, which the update, remove and was-visible calls take. One entity may
    // be added several times with different chunks; each call makes a record with an index of its
    // own.
    uint16_t Add(CRecordingEntity& entity, const Box& box, uint16_t chunk = 0, EAlwaysVisibleLevel level = EAVL_None)
    {
        return Scene().AddEntity(&entity, chunk, box, -1.0f, level);
    }
    // Occluder square facing the camera at depth 10, 10 units across.
    void AddOccluder()
    {
        // Seen from the eye, a square reaching 5 to each side at depth 10 hides 10 to each side at
        // depth 20 and 15 at depth 30. The tests place their boxes by this.
        CVisConvex square = m_frame->m_view->Rectangle(-5, 5, -5, 5, 10, true);
        m_occluder = Scene().AddConvex(square, "wall");
        ASSERT_TRUE(Scene().UpdateBSP());
    }

    std::unique_ptr<CFrameScene> m_frame;
    Vec4 m_sun;
    // Handle from AddConvex, kept so that a test can take the wall away again with RemoveConvex.
    uint32_t m_occluder = 0;
};

TEST_F(RenderSceneFrame, FrameGathersWhatTheCameraSeesThroughTheJobsAndOnTheMainThread)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& seen = f.MakeEntity();
    CRecordingEntity& behindCamera = f.MakeEntity();
    CRecordingEntity& behindWall = f.MakeEntity();
    CRecordingEntity& always = f.MakeEntity();
    CRecordingEntity& menu = f.MakeEntity();
    CRecordingEntity& light = f.MakeEntity();
    // The wall hides only 10 to each side at this depth, so boxes centred 15 out on either side
    // are clear of it. The two chunks make two records of one entity.
    const uint16_t seen0 = Add(seen, f.CubeAt(-15, 0, 20), 0);
    const uint16_t seen1 = Add(seen, f.CubeAt(15, 0, 20), 1);
    // A negative depth puts the box behind the camera.
    const uint16_t behind = Add(behindCamera, f.CubeAt(0, 0, -20));
    // At depth 30 the wall hides 15 to each side, so this box lies wholly behind it until the
    // occluder is removed.
    Add(behindWall, f.CubeAt(0, 0, 30));
    // Also behind the camera, so a gather of it with mask 3 can only come from the always-visible
    // list and not from the camera's.
    Add(always, f.CubeAt(0, 0, -40), 0, EAVL_Normal);
    // Must appear in none of the results, as the frame below is not a menu frame.
    Add(menu, f.CubeAt(0, 0, 20), 0, EAVL_Menu);
    // At depth 40 the wall hides 20 to each side, so a light 25 out is seen. Chunk 5 sets its
    // gather apart from the others.
    Scene().AddLight(&light, 5, f.CubeAt(25, 0, 40), -1.0f, EAVL_None);
    AddOccluder();

    f.Frame();

    EXPECT_FALSE(Scene().m_cameraBeamTree.IsEmpty());
    // The ids form a set, so the two chunks of one entity show up as a single id; the index checks
    // below tell them apart.
    EXPECT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{seen.GetId()}));
    ASSERT_EQ(Scene().m_visibleLights.Count(), 1u);
    EXPECT_TRUE(Scene().WasEntityVisibleLastFrame(seen0));
    EXPECT_TRUE(Scene().WasEntityVisibleLastFrame(seen1));
    EXPECT_FALSE(Scene().WasEntityVisibleLastFrame(behind));

    // Jobs: lights with mask 0, always-visible 3, camera 1, cascades 2;
    // the main thread: always-visible 3, camera 1, cascades 2.
    Gathers jobs = {{light.GetId(), 5, 0}, {always.GetId(), 0, 3}, {seen.GetId(), 0, 1}, {seen.GetId(), 1, 1}};
    // Same as the jobs' set but without the light, since lights are gathered by the jobs alone.
    Gathers main = {{always.GetId(), 0, 3}, {seen.GetId(), 0, 1}, {seen.GetId(), 1, 1}};
    // The cascade part is read from the scene's own list and not written out by hand. It therefore
    // checks that each listed record is gathered with mask 2, not which records the cascades pick.
    for (uint16_t index : Scene().m_cascadeVisibleObjects)
    {
        // The record's m_id is the chunk passed to AddEntity, not the entity's id, which comes
        // from the object itself.
        const CVisGrid::SObject& record = Scene().m_entityGrid.m_objects[index];
        const int id = static_cast<const CEntity*>(record.m_object)->GetId();
        jobs.insert({id, record.m_id, 2});
        main.insert({id, record.m_id, 2});
    }
    EXPECT_EQ(CFrameScene::JobGatherSet(), jobs);
    EXPECT_EQ(f.MainGatherSet(), main);
    EXPECT_FALSE(f.m_mainGatherOffThread);
    for (const FrameTest::SGather& g : CFrameScene::JobGathers())
        EXPECT_NE(g.m_list, 0u) << "a gather job wrote into the main thread's list";
    // The wait also empties the job array, so the next frame starts its jobs from none.
    EXPECT_EQ(Scene().m_gatherJobs.Count(), 0u);

    // Without the occluder the box behind it shows.
    Scene().RemoveConvex(m_occluder);
    ASSERT_TRUE(Scene().UpdateBSP());
    f.Frame();
    EXPECT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{seen.GetId(), behindWall.GetId()}));
    EXPECT_TRUE(CFrameScene::JobGatherSet().count({behindWall.GetId(), 0, 1}));
}

// The world's ticks start jobs that read its render scene; a world deleted
// before its gather must wait for them (the sanitizers see any that run on).
TEST_F(RenderSceneFrame, WorldDeletedWithItsJobsInFlightWaitsForThem)
{
    // Declared outside the loop so that the entities outlive each round's world and the jobs that
    // may still read them.
    std::vector<std::unique_ptr<CEntity>> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.push_back(std::make_unique<CEntity>(CEntity::TYPE_DUMMY));
    // Whether jobs are still running at the deletion depends on timing, so one round alone could
    // miss the overlap.
    for (int round = 0; round < 10; ++round)
    {
        auto world = std::make_unique<CTestWorld>();
        // 300 boxes in rows of 20: index 0 lands at right -30, depth 10, and index 299 at right
        // 27, depth 52. The integer division i / 20 picks the row.
        CRenderScene& scene = *(*world)->GetRenderScene();
        for (size_t i = 0; i < boxes.size(); ++i)
            scene.AddEntity(boxes[i].get(), 0,
                            m_frame->CubeAt(float(i % 20) * 3.0f - 30.0f, 0.0f, float(i / 20) * 3.0f + 10.0f), -1.0f,
                            EAVL_None);
        (*world)->PausedTick();
        // Nothing waits between the tick and this line, so the world's destruction has to do it.
        world.reset();
    }
}

TEST_F(RenderSceneFrame, ShadowCascadesAndMirrorFillTheirOwnLists)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& seen = f.MakeEntity();
    CRecordingEntity& above = f.MakeEntity(); // over the frustum, under the sun
    CRecordingEntity& back = f.MakeEntity();  // behind the camera, before the mirror
    Add(seen, f.CubeAt(0, 0, 20));
    // About 162 units from the eye (150 up, 60 ahead), so it is within the cascades' reach of 200
    // though the camera can't see it.
    Add(above, f.CubeAt(0, 150, 60));
    // Centred at y = -150, which is 50 behind the camera and 50 straight ahead of the mirrored
    // view.
    Add(back, Box(Vec3(-1, -151, 9), Vec3(1, -149, 11)));
    // A mirror across y = -90 facing away from the scene; the mirrored view
    // looks back along -y from the camera's eye.
    const VisTest::SCamera mirrored(Vec3(0, -100, 10), Vec3(0, -200, 10), Vec3(0, 0, 1), 1.0f, 1.0f);
    f.m_camera.m_mirrorInvViewProj = mirrored.m_invViewProj;
    f.m_camera.m_mirrorView = Matrix::Translation(-mirrored.m_eye); // the eye's
    // Points with -y - 90 = 0 lie on the plane. The camera at y = -100 gives 10 and the box behind
    // it 60, so both are on the positive side.
    f.m_world->m_mirrorPlane = Vec4(0, -1, 0, -90);
    f.SetMirrorEnabled(true);

    f.Frame();

    EXPECT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{seen.GetId()}));
    // Only membership is checked, because the cascades may hold other boxes too.
    EXPECT_TRUE(f.VisibleIds(Scene().m_cascadeVisibleObjects).count(above.GetId()));
    EXPECT_EQ(f.VisibleIds(Scene().m_mirrorVisibleObjects), (std::set<int>{back.GetId()}));
    EXPECT_TRUE(CFrameScene::JobGatherSet().count({back.GetId(), 0, 4}));
    EXPECT_FALSE(f.MainGatherSet().count({back.GetId(), 0, 4})) << "the mirror is gathered by the jobs only";

    // Mirror off: its list empties, its tree keeps the last content and no
    // gather has mask 4.
    const TDynArray<SVisBeamNode> mirrorTree = Scene().m_mirrorBeamTree.m_nodes;
    // The tree was copied first, since the frame after the switch is what might change it.
    f.SetMirrorEnabled(false);
    f.Frame();
    EXPECT_EQ(Scene().m_mirrorVisibleObjects.Count(), 0u);
    // Asserted, so that the loop below can't index past the end of the shorter tree.
    ASSERT_EQ(Scene().m_mirrorBeamTree.m_nodes.Count(), mirrorTree.Count());
    for (uint32_t i = 0; i < mirrorTree.Count(); ++i)
        EXPECT_EQ(Scene().m_mirrorBeamTree.m_nodes[i].m_plane, mirrorTree[i].m_plane);
    for (const auto& [id, chunk, mask] : CFrameScene::JobGatherSet())
        EXPECT_NE(mask, 4) << id;
}

// Jobs of at most perJob indices, one for an empty list.
TEST_F(RenderSceneFrame, GatherJobsCutTheirListIntoRangesOfAtMostFifty)
{
    // Ranges are half-open: 120 indices at 50 per job give 0-50, 50-100 and 100-120. The largest
    // uint32_t as limit must leave one job; a rounding-up division such as (120 + limit - 1) /
    // limit would wrap around and give none.
    struct SCase
    {
        uint32_t count;
        uint32_t perJob;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    } cases[] = {
        {0, 50, {{0, 0}}},
        {1, 50, {{0, 1}}},
        {50, 50, {{0, 50}}},
        {51, 50, {{0, 50}, {50, 51}}},
        {120, 50, {{0, 50}, {50, 100}, {100, 120}}},
        {120, 0xFFFFFFFFu, {{0, 120}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " per " << c.perJob);
        TDynArray<uint16_t> indices;
        // The values don't matter, as these jobs are never submitted; only the number of indices
        // does.
        for (uint32_t i = 0; i < c.count; ++i)
            indices.PushBack(static_cast<uint16_t>(i));
        // No frame has run, so m_visibleObjects is empty and this makes exactly one job. Its mask
        // 9 marks it, to show that it survives when the array grows.
        Scene().AddGatherJobs(Scene().m_entityGrid, Scene().m_visibleObjects, 9, 50); // one before
        Scene().AddGatherJobs(Scene().m_entityGrid, indices, 2, c.perJob);
        ASSERT_EQ(Scene().m_gatherJobs.Count(), 1 + c.ranges.size());
        for (uint32_t k = 0; k < c.ranges.size(); ++k)
        {
            const CGatherRenderListJob& job = Scene().m_gatherJobs[1 + k];
            EXPECT_EQ(job.m_first, c.ranges[k].first);
            EXPECT_EQ(job.m_end, c.ranges[k].second);
            EXPECT_EQ(job.m_viewMask, 2);
            EXPECT_EQ(job.m_indices, &indices);
        }
        EXPECT_EQ(Scene().m_gatherJobs[0].m_viewMask, 9); // moved over intact
        // The jobs point to indices, which goes out of scope here, so they must not stay in the
        // scene. Clearing also lets the next case count from zero.
        Scene().m_gatherJobs.Clear();
    }
}

TEST_F(RenderSceneFrame, FiftyOneVisibleObjectsGoToTwoJobsEachIntoItsOwnList)
{
    CFrameScene& f = *m_frame;
    // One entity with 51 chunks, so the chunk number alone tells which record a gather came from.
    CRecordingEntity& many = f.MakeEntity();
    // Ten to a row: chunk 0 sits at right -15, up -6, and chunk 50 starts a sixth row at right
    // -15, up 9.
    for (uint16_t i = 0; i < 51; ++i)
        Add(many, f.CubeAt(-15.0f + float(i % 10) * 3.0f, -6.0f + float(i / 10) * 3.0f, 30), i);
    GSceneParams.m_sunDirection = Vec4(0.0f, 0.0f, 0.0f, 0.0f); // keep the cascades out of it
    f.m_world->m_cascadeRadii[2] = 0.0f;

    f.Frame();
    // One more than a job's limit of 50; the job sizes checked below hold only if all 51 are seen.
    ASSERT_EQ(Scene().m_visibleObjects.Count(), 51u);
    std::set<int> chunks;
    std::map<uint32_t, int> perList;
    // Mask 1 picks the camera's gathers and leaves out those of the other lists.
    for (const FrameTest::SGather& g : CFrameScene::JobGathers())
        if (g.m_viewMask == 1)
        {
            chunks.insert(g.m_chunk);
            ++perList[g.m_list];
        }
    EXPECT_EQ(chunks.size(), 51u);
    // Two jobs, 50 and 1; each job holds one list, and a list taken again
    // by a later job only appends.
    std::multiset<int> sizes;
    for (const auto& [list, n] : perList)
        sizes.insert(n);
    EXPECT_TRUE(sizes == (std::multiset<int>{50, 1}) || sizes == (std::multiset<int>{51})) << perList.size();

    // The jobs as made: camera list 50 + 1; the empty lists one each.
    CRenderScene& scene = Scene();
    // The steps are called by hand because Frame ends with the gather wait, which empties the job
    // array. The grid has not changed since the last frame, so flush and merge are left out.
    scene.RunUpdateOccludersJobs();
    scene.RunUpdateVisibilityJobs();
    scene.WaitForVisibilityJobs();
    scene.RunGatherRenderListJobs(false, false);
    std::vector<std::tuple<int, uint32_t, uint32_t>> made;
    for (const CGatherRenderListJob& job : scene.m_gatherJobs)
        made.push_back({job.m_viewMask, job.m_first, job.m_end});
    scene.WaitForGatherRenderListJobs();
    // Order of creation: lights, always-visible, camera, cascades. The mirror is off, so there is
    // no job with mask 4.
    const std::vector<std::tuple<int, uint32_t, uint32_t>> expected = {
        {0, 0, 0}, {3, 0, 0}, {1, 0, 50}, {1, 50, 51}, {2, 0, scene.m_cascadeVisibleObjects.Count()}};
    EXPECT_EQ(made, expected);
}

TEST_F(RenderSceneFrame, NullObjectsAreSkippedByJobsAndLoggedOnTheMainThread)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& gone = f.MakeEntity();
    const uint16_t index = Add(gone, f.CubeAt(0, 0, 20));
    TDynArray<uint16_t> indices;
    indices.PushBack(index);
    // The index list still names the slot after its entity is gone, which gives both gather paths
    // a record with a null object.
    Scene().RemoveEntity(index, EAVL_None);
    // Counted before the call, so that only the one line for the one null entry is checked.
    const int before = m_log.Count("CRenderScene::GatherRenderListForIndexArray\n");
    Scene().GatherRenderListForIndexArray(indices, 1);
    EXPECT_EQ(m_log.Count("CRenderScene::GatherRenderListForIndexArray\n"), before + 1);
    EXPECT_TRUE(f.m_mainGathers.empty());

    CFrameScene::ResetFragments();
    Scene().AddGatherJobs(Scene().m_entityGrid, indices, 1, 50);
    // Submitted directly, so that this one list is gathered without the others of a frame.
    Scene().SubmitGatherJobs(Scene().m_gatherJobs);
    Scene().WaitForGatherRenderListJobs();
    EXPECT_TRUE(CFrameScene::JobGathers().empty());
}

TEST_F(RenderSceneFrame, VisOneRunsNoJobsCountsEverythingVisibleAndFiltersTrue)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& seen = f.MakeEntity(7);
    CRecordingEntity& behind = f.MakeEntity(8);
    const uint16_t seenIndex = Add(seen, f.CubeAt(0, 0, 20));
    const uint16_t behindIndex = Add(behind, f.CubeAt(0, 0, -20));
    VVis.ForceSet(1);
    // With r_vis 1 the filter answers true even for an entity behind the camera and before any
    // frame has run.
    EXPECT_TRUE(Scene().FilterVisibilityEventsByEntity(&behind, true));

    f.Frame();
    EXPECT_TRUE(Scene().m_cameraBeamTree.IsEmpty());
    EXPECT_TRUE(Scene().m_cascadeBeamTree.IsEmpty());
    EXPECT_EQ(Scene().m_visibleObjects.Count(), 0u);
    EXPECT_TRUE(Scene().WasEntityVisibleLastFrame(seenIndex));
    EXPECT_TRUE(Scene().WasEntityVisibleLastFrame(behindIndex));
    CRecordingEntity& later = f.MakeEntity();
    // Added after the frame, so it doesn't count as visible yet: the state comes from the frame's
    // pass and isn't worked out when asked.
    EXPECT_FALSE(Scene().WasEntityVisibleLastFrame(Add(later, f.CubeAt(0, 0, 25))));
    EXPECT_EQ(TakeEvents(), "");

    // Culling again: only what the camera sees, and its events.
    VVis.ForceSet(2);
    // First registration of this entity, now with culling on: the answer is false although the
    // last frame counted it as visible.
    EXPECT_FALSE(Scene().FilterVisibilityEventsByEntity(&seen, true));
    f.Frame();
    EXPECT_FALSE(Scene().m_cameraBeamTree.IsEmpty());
    EXPECT_FALSE(Scene().WasEntityVisibleLastFrame(behindIndex));
    // There is no "8-", though the entity behind the camera was registered and counted as visible
    // under r_vis 1: going back to culling raises no leave event for it.
    EXPECT_EQ(TakeEvents(), "7+ ");
}

TEST_F(RenderSceneFrame, MenuFrameGathersOnlyTheMenuListsAndRaisesNoEvents)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& seen = f.MakeEntity(7);
    CRecordingEntity& always = f.MakeEntity();
    CRecordingEntity& menu = f.MakeEntity();
    CRecordingEntity& menuLight = f.MakeEntity();
    Add(seen, f.CubeAt(0, 0, 20));
    Add(always, f.CubeAt(3, 0, 20), 0, EAVL_Normal);
    Add(menu, f.CubeAt(-3, 0, 20), 2, EAVL_Menu);
    Scene().AddLight(&menuLight, 4, f.CubeAt(0, 3, 20), -1.0f, EAVL_Menu);
    // Registered before the menu frame, so the empty event string after it means that the pass was
    // skipped and not that nobody was listening.
    Scene().FilterVisibilityEventsByEntity(&seen, true);

    f.Frame(true);
    // Menu objects use mask 3, like the always-visible ones, and menu lights mask 0. The seen box
    // is missing, since the camera's list isn't gathered in a menu.
    EXPECT_EQ(CFrameScene::JobGatherSet(), (Gathers{{menu.GetId(), 2, 3}, {menuLight.GetId(), 4, 0}}));
    EXPECT_EQ(f.MainGatherSet(), (Gathers{{menu.GetId(), 2, 3}}));
    EXPECT_EQ(TakeEvents(), "");

    f.Frame();
    EXPECT_FALSE(CFrameScene::JobGatherSet().count({menu.GetId(), 2, 3}));
    EXPECT_TRUE(CFrameScene::JobGatherSet().count({always.GetId(), 0, 3}));
    // The entity was in view during the menu frame as well, but its event comes only with the
    // first frame that runs the event pass.
    EXPECT_EQ(TakeEvents(), "7+ ");
}

TEST_F(RenderSceneFrame, LockedVisibilityKeepsTheCopiesWhileTheGridMoves)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& ahead = f.MakeEntity();
    CRecordingEntity& aside = f.MakeEntity();
    const Box aheadBox = f.CubeAt(0, 0, 20);
    const uint16_t aheadIndex = Add(ahead, aheadBox);
    Add(aside, Box(Vec3(99, -101, 9), Vec3(101, -99, 11))); // 100 to the camera's right
    // An unlocked frame has to come first, so that there is a view for the lock to keep.
    f.Frame();
    ASSERT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{ahead.GetId()}));
    const float multiplier = f.m_camera.GetDistanceVisMult(EVM_Camera);

    VVisLock.ForceSet(1);
    // Same eye, but turned to look along +x: the box aside is now straight ahead, and the one that
    // was ahead is out of this view.
    f.SetCamera(VisTest::SCamera(Vec3(0, -100, 10), Vec3(100, -100, 10), Vec3(0, 0, 1), 1.0f, 1.0f));
    // 130 degrees, about 2.27 radians. The wider view would change the distance multiplier, so the
    // equality below shows that the lock holds that too.
    f.m_camera.m_fov[CAMERA_MODE_WORLD] = 130.0f * 3.14159265f / 180.0f;
    f.Frame();
    EXPECT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{ahead.GetId()}));
    EXPECT_EQ(f.m_camera.GetDistanceVisMult(EVM_Camera), multiplier);
    EXPECT_EQ(Scene().m_cameraEye, Vec3(0, -100, 10));
    // The grid still moves: a box out of the frozen view disappears.
    Scene().UpdateEntityMT(aheadIndex, Shifted(aheadBox, Vec3(0, -200, 0)), -1.0f, EAVL_None);
    // The shift takes the box from y = -80 to y = -280, which is 180 behind the frozen eye. The
    // frame's flush and merge bring the move into the grid.
    f.Frame();
    EXPECT_EQ(Scene().m_visibleObjects.Count(), 0u);

    VVisLock.ForceSet(0);
    // The first unlocked frame takes up the turned camera and its new field of view together.
    f.Frame();
    EXPECT_EQ(f.VisibleIds(Scene().m_visibleObjects), (std::set<int>{aside.GetId()}));
    EXPECT_NE(f.m_camera.GetDistanceVisMult(EVM_Camera), multiplier);
}

TEST_F(RenderSceneFrame, EventsOncePerChangeWithTheAgentForCameraVisibilityOnly)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& mover = f.MakeEntity(7);
    CRecordingEntity& stays = f.MakeEntity(8);
    CRecordingEntity& unregistered = f.MakeEntity(9);
    CAgentLightning lightning(10);
    CRecordingEntity& above = f.MakeEntity(11); // seen by the cascades only
    CRecordingEntity& noAgent = f.MakeEntity();
    CRecordingEntity& light = f.MakeEntity(12);
    const Box moverBox = f.CubeAt(0, 0, 20);
    const uint16_t moverIndex = Add(mover, moverBox);
    Add(stays, f.CubeAt(4, 0, 20));
    Add(unregistered, f.CubeAt(-4, 0, 20));
    Scene().AddEntity(&lightning, 0, f.CubeAt(0, 4, 20), -1.0f, EAVL_None);
    Add(above, f.CubeAt(0, 150, 60));
    const Box noAgentBox = f.CubeAt(0, -4, 20);
    const uint16_t noAgentIndex = Add(noAgent, noAgentBox);
    const uint16_t lightIndex = Scene().AddLight(&light, 0, f.CubeAt(0, 0, 40), -1.0f, EAVL_None);
    s_updateable.clear();
    // Installed before the registrations below, so the recorded calls cover both them and the
    // first frame.
    GLightningUpdateable.Install(RecordUpdateable);
    // All but the entity with agent 9 are registered, and each answer is false as no frame has
    // shown them yet. The casts bring the different classes to one pointer type for the list.
    for (CEntity* e : {(CEntity*)&mover, (CEntity*)&stays, (CEntity*)&lightning, (CEntity*)&above, (CEntity*)&noAgent,
                       (CEntity*)&light})
        EXPECT_FALSE(Scene().FilterVisibilityEventsByEntity(e, true));
    const std::string noAgentLine = "EntityVisibleEvent, no agent\n";

    // The lightning hears of its visibility through the hook, not the script.
    f.Frame();
    GLightningUpdateable.Reset();
    EXPECT_TRUE(f.VisibleIds(Scene().m_cascadeVisibleObjects).count(above.GetId()));
    EXPECT_FALSE(f.VisibleIds(Scene().m_visibleObjects).count(above.GetId()));
    EXPECT_TRUE(f.VisibleIds(Scene().m_visibleObjects).count(lightning.GetId()));
    // Left out are 9, which isn't registered, 10, which goes through the hook, and 11, which only
    // the cascades see. The entity without an agent gives a log line instead of a call.
    EXPECT_EQ(TakeEvents(), "7+ 8+ 12+ ");
    EXPECT_EQ(s_updateable, (std::vector<std::pair<int, bool>>{{lightning.GetId(), false}, {lightning.GetId(), true}}));
    EXPECT_EQ(m_log.Count(noAgentLine), 1);
    // For an entity already registered, the filter answers with its current state, which is now
    // visible.
    EXPECT_TRUE(Scene().FilterVisibilityEventsByEntity(&mover, true));

    f.Frame(); // nothing changed
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(m_log.Count(noAgentLine), 1);

    // The mover and the one without agent leave the view, the light goes out.
    Scene().UpdateEntityMT(moverIndex, Shifted(moverBox, Vec3(0, -200, 0)), -1.0f, EAVL_None);
    Scene().UpdateEntityMT(noAgentIndex, Shifted(noAgentBox, Vec3(0, -200, 0)), -1.0f, EAVL_None);
    Scene().RemoveLight(lightIndex, EAVL_None);
    f.Frame();
    // Removing the light still raises its leave event, although its record is gone by the time the
    // pass runs.
    EXPECT_EQ(TakeEvents(), "7- 12- ");
    EXPECT_EQ(m_log.Count(noAgentLine), 2);
    EXPECT_FALSE(Scene().FilterVisibilityEventsByEntity(&mover, true));

    // Unregistered: no more calls for it.
    Scene().FilterVisibilityEventsByEntity(&mover, false);
    // Back in view, which would raise "7+" if the mover were still registered.
    Scene().UpdateEntityMT(moverIndex, moverBox, -1.0f, EAVL_None);
    f.Frame();
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(CallFailures(), 0);
}

TEST_F(RenderSceneFrame, FramesWithoutTheEventPassCompareAgainstTheStateBeforeThem)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& blinks = f.MakeEntity(7);  // in and out again during the pause
    CRecordingEntity& arrives = f.MakeEntity(8); // comes into view during the pause
    const Box inView = f.CubeAt(0, 0, 20);
    const Box outOfView = Shifted(inView, Vec3(0, -200, 0));
    const uint16_t blinksIndex = Add(blinks, outOfView);
    const uint16_t arrivesIndex = Add(arrives, outOfView);
    Scene().FilterVisibilityEventsByEntity(&blinks, true);
    Scene().FilterVisibilityEventsByEntity(&arrives, true);
    // Runs the event pass with both boxes out of view; this is the state that later frames are
    // compared against.
    f.Frame();
    EXPECT_EQ(TakeEvents(), "");

    Scene().UpdateEntityMT(blinksIndex, inView, -1.0f, EAVL_None);
    f.Frame(false, false);
    Scene().UpdateEntityMT(blinksIndex, outOfView, -1.0f, EAVL_None);
    Scene().UpdateEntityMT(arrivesIndex, inView, -1.0f, EAVL_None);
    // After this frame the first box is out again and the second is in, and neither change has
    // been reported.
    f.Frame(false, false);
    EXPECT_EQ(TakeEvents(), "");

    f.Frame();
    // Compared with the last event pass, the first box is unchanged (out, in, out) and the second
    // is new. A comparison with the frame just before would find no change at all and lose "8+".
    EXPECT_EQ(TakeEvents(), "8+ ");
}

// The world script object is not there yet: the pass makes no call.
TEST_F(RenderSceneFrame, EventsWithoutWorldScriptObjectAreDropped)
{
    CFrameScene& f = *m_frame;
    CRecordingEntity& seen = f.MakeEntity(7);
    Add(seen, f.CubeAt(0, 0, 20));
    Scene().FilterVisibilityEventsByEntity(&seen, true);
    // Takes back the handle that SetUp stored; the script's events string still exists and can be
    // read below.
    GSquirrel.m_world = CScriptObject();
    f.Frame();
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(CallFailures(), 0);
    // The state moved on to visible though no call was made, so the event is dropped and not held
    // back for later.
    EXPECT_TRUE(Scene().FilterVisibilityEventsByEntity(&seen, true));
}

} // namespace
