// A scene of many boxes with occluders culled frame after frame on the job
// system: boxes moved by transform jobs inside the transform window, added
// and removed between frames and, through the scene's writers, inside the
// job windows; the occluders rebuilt inside the occluder window.
// ThreadSanitizer runs this program too.
#include "engine/jobs/JobSystem.h"
#include "engine/render/SceneParams.h"
#include "tests/engine/visibility/RenderSceneFrameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace RenderSceneJobsTest
{
using FrameTest::CFrameScene;
using FrameTest::CRecordingEntity;

struct SThing
{
    CRecordingEntity* m_entity;
    uint16_t m_index;
    float m_right, m_up, m_depth; // camera terms of the resting place
    Box m_box;                    // where the last transform put it
};

// Moves its share of the boxes from a worker, as a transform job does.
class CMoveJob : public IJob
{
public:
    bool Process() override
    {
        for (uint32_t i = m_first; i < m_end; ++i)
            m_scene->UpdateEntityMT((*m_things)[i].m_index, (*m_boxes)[i], -1.0f, EAVL_None);
        return true;
    }
    const char* GetName() const override { return "CMoveJob"; }
    uint32_t GetColor() const override { return 0; }

    CRenderScene* m_scene = nullptr;
    const std::vector<SThing>* m_things = nullptr;
    const std::vector<Box>* m_boxes = nullptr;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
};

class RenderSceneJobs : public testing::Test
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite() { GJobSystem.Shutdown(); }

    void SetUp() override
    {
        m_sun = GSceneParams.m_sunDirection;
        GSceneParams.m_sunDirection = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
        m_frame = std::make_unique<CFrameScene>();
        m_frame->m_world->m_cascadeRadii[2] = 200.0f;
        const VisTest::SCamera mirrored(Vec3(0, -100, 10), Vec3(0, -200, 10), Vec3(0, 0, 1), 1.0f, 1.0f);
        m_frame->m_camera.m_mirrorInvViewProj = mirrored.m_invViewProj;
        m_frame->m_camera.m_mirrorView = Matrix::Translation(-mirrored.m_eye); // the eye's
        m_frame->m_world->m_mirrorPlane = Vec4(0, -1, 0, -90);
        m_frame->SetMirrorEnabled(true);

        // The camera (at y -100, looking along +y) stands in "front", which
        // overlaps "far" (their intersection is seen through the link);
        // "back", behind the camera, is not visible from "front".
        GSectorManager.Initialize();
        // What the world's Init does besides making its camera: the sector
        // manager re-sectors this world's objects.
        GSectorManager.m_renderScene = m_frame->m_world->GetRenderScene();
        TDynArray<CSectorGraph::SSectorDef> sectors;
        const struct
        {
            const char* name;
            float y0, y1;
        } defs[] = {{"front", -100.5f, 0.0f}, {"far", -40.0f, 0.0f}, {"back", -200.0f, -101.0f}};
        for (const auto& d : defs)
        {
            CSectorGraph::SSectorDef def;
            def.m_name = String(d.name);
            def.m_box = Box(Vec3(-300.0f, d.y0, -300.0f), Vec3(300.0f, d.y1, 300.0f));
            sectors.PushBack(def);
        }
        GSectorManager.Regeneration(sectors);
        GSectorManager.UpdateCameraPosition(m_frame->m_camera.GetWorldPosition());
        m_back = GSectorManager.m_graph->FindSectorByName(String("back"))->m_index;
        ASSERT_FALSE(GSectorManager.IsSectorVisible(m_back));
    }
    void TearDown() override
    {
        GSectorManager.Shutdown();
        m_frame.reset();
        GSceneParams.m_sunDirection = m_sun;
    }

    CRenderScene& Scene() { return m_frame->Scene(); }

    // A box at camera terms; right >= 0 may lie behind an occluder.
    void AddThing(float right, float up, float depth)
    {
        CRecordingEntity& entity = m_frame->MakeEntity(static_cast<int>(m_frame->m_entities.size()));
        const Box box = m_frame->m_view->BoxAt(right, up, depth, 0.5f);
        const uint16_t index = Scene().AddEntity(&entity, 0, box, -1.0f, EAVL_None);
        ASSERT_NE(index, CVisGrid::None);
        if (m_things.size() % 5 == 0)
            Scene().FilterVisibilityEventsByEntity(&entity, true);
        m_things.push_back({&entity, index, right, up, depth, box});
    }
    void RemoveThing(size_t i)
    {
        Scene().RemoveEntity(m_things[i].m_index, EAVL_None);
        m_things.erase(m_things.begin() + static_cast<long>(i));
    }
    // Walls on the right half of the view; the left half stays clear.
    void BuildOccluders(int frame)
    {
        Scene().ClearBSP();
        for (int k = 0; k < 4; ++k)
        {
            const float depth = 20.0f + 10.0f * float(k) + float(frame % 3);
            CVisConvex wall = m_frame->m_view->Rectangle(2.0f + 4.0f * k, 8.0f + 4.0f * k, -6, 6, depth, k % 2 == 0);
            Scene().AddConvex(wall, k % 2 ? "odd" : "even");
        }
        ASSERT_TRUE(Scene().UpdateBSP());
    }

    std::unique_ptr<CFrameScene> m_frame;
    Vec4 m_sun;
    std::vector<SThing> m_things;
    uint16_t m_back = 0;
};

TEST_F(RenderSceneJobs, ManyBoxesCullFrameAfterFrameWhileTheyMoveComeAndGo)
{
    std::mt19937 random(55);
    std::uniform_real_distribution<float> across(-1.0f, 1.0f);
    const auto addRandom = [&]
    {
        const float depth = 3.0f + 80.0f * (across(random) * 0.5f + 0.5f);
        AddThing(across(random) * depth * 1.3f, across(random) * depth * 1.3f, across(random) < -0.8f ? -depth : depth);
    };
    for (int i = 0; i < 3000; ++i)
        addRandom();
    BuildOccluders(0);

    CRenderScene& scene = Scene();
    std::vector<Box> boxes;
    std::vector<CMoveJob> moves(8);
    for (int frame = 0; frame < 30; ++frame)
    {
        SCOPED_TRACE(frame);
        // Tick: occluders pushed, a script rebuilding the walls in the window.
        scene.RunUpdateOccludersJobs();
        if (frame % 4 == 1)
            BuildOccluders(frame);

        // Transform window: every box sways along its up axis, some far.
        boxes.clear();
        for (size_t i = 0; i < m_things.size(); ++i)
        {
            const SThing& t = m_things[i];
            const float sway = (i % 7 == 0 ? 6.0f : 0.3f) * std::sin(0.7f * float(frame) + float(i));
            boxes.push_back(m_frame->m_view->BoxAt(t.m_right, t.m_up + sway, t.m_depth, 0.5f));
        }
        const uint32_t perJob = static_cast<uint32_t>((m_things.size() + moves.size() - 1) / moves.size());
        for (size_t j = 0; j < moves.size(); ++j)
        {
            moves[j].m_scene = &scene;
            moves[j].m_things = &m_things;
            moves[j].m_boxes = &boxes;
            moves[j].m_first = std::min<uint32_t>(static_cast<uint32_t>(j) * perJob, m_things.size());
            moves[j].m_end = std::min<uint32_t>(moves[j].m_first + perJob, m_things.size());
            GJobSystem.PushJob(&moves[j], JOB_PRIORITY_NORMAL, JOB_GROUP_TRANSFORM_UPDATE);
        }
        GJobSystem.Wait(JOB_GROUP_TRANSFORM_UPDATE);
        for (size_t i = 0; i < m_things.size(); ++i)
            m_things[i].m_box = boxes[i];
        scene.FlushVisGridUpdates();
        scene.Merge();
        scene.RunUpdateVisibilityJobs();

        // Deletions at the end of the tick, while the visibility jobs run.
        std::vector<uint16_t> removedInWindow;
        for (int k = 0; k < 3; ++k)
        {
            const size_t i = random() % m_things.size();
            removedInWindow.push_back(m_things[i].m_index);
            RemoveThing(i);
        }
        scene.WaitForVisibilityJobs();

        CFrameScene::ResetFragments();
        m_frame->m_mainGathers.clear();
        scene.RunGatherRenderListJobs(false, false);
        // What the camera's gathers should write: its live objects, taken
        // before one more deletion in the gather window.
        std::set<uint16_t> seen;
        std::set<std::tuple<int, int, int>> expected;
        for (uint16_t index : scene.m_visibleObjects)
        {
            EXPECT_TRUE(seen.insert(index).second) << index;
            const void* object = scene.m_entityGrid.m_objects[index].m_object;
            if (object && std::find(removedInWindow.begin(), removedInWindow.end(), index) == removedInWindow.end())
                expected.insert({static_cast<const CEntity*>(object)->GetId(), 0, 1});
        }
        RemoveThing(random() % m_things.size());
        scene.WaitForGatherRenderListJobs();
        scene.FireVisiblityEvents();

        std::set<std::tuple<int, int, int>> gathered;
        for (const auto& g : CFrameScene::JobGatherSet())
            if (std::get<2>(g) == 1)
                gathered.insert(g);
        EXPECT_EQ(gathered, expected);
        EXPECT_FALSE(m_frame->m_mainGatherOffThread);

        // In the clear left half and wholly in view: seen; behind: not; in
        // the sector behind the camera: not.
        uint32_t inViewCount = 0, inBackCount = 0;
        for (const SThing& t : m_things)
            if (scene.m_entityGrid.m_objects[t.m_index].m_sector == m_back)
            {
                ++inBackCount;
                EXPECT_FALSE(seen.count(t.m_index)) << "box of the sector behind";
            }
        EXPECT_GT(inBackCount, 100u);
        for (const SThing& t : m_things)
        {
            const Vec3 centre = m_frame->m_view->Point(0, 0, 0);
            const Vec3 c = t.m_box.Center() - centre;
            const float right = Dot(c, m_frame->m_view->m_right);
            const float up = Dot(c, m_frame->m_view->m_up);
            const float depth = Dot(c, m_frame->m_view->m_forward);
            const bool inView = depth > 2.0f && right < -1.0f && -right + 1.0f < depth && std::fabs(up) + 1.0f < depth;
            if (inView)
            {
                ++inViewCount;
                EXPECT_TRUE(seen.count(t.m_index)) << "box at " << right << ", " << up << ", " << depth;
            }
            if (depth < -1.0f)
            {
                EXPECT_FALSE(seen.count(t.m_index)) << "box behind the camera";
            }
        }
        EXPECT_GT(inViewCount, 200u);

        // Between frames: a few more boxes.
        for (int k = 0; k < 5; ++k)
            addRandom();
    }
}

} // namespace RenderSceneJobsTest
