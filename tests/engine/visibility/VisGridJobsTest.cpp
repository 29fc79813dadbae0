// The visibility grid on the job system: the camera's query against a beam
// tree with an occluder, gathered by node jobs of at most 50 nodes; the
// sector and distance tests and a node job's full buffer through the jobs;
// moves from several transform jobs at once, flushed on the main thread.
// ThreadSanitizer runs this program too.
#include "engine/jobs/JobSystem.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisConvex.h"
#include "engine/visibility/VisGrid.h"
#include "tests/engine/visibility/VisGridCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{
using VisGridCheck::AsSet;
using VisGridCheck::Cube;
using VisGridCheck::GridFault;
using VisGridCheck::Packed;
using VisGridCheck::Thing;

// A camera at eye looking at target, z up, 90 degrees vertically and 1.5
// wide; depth 0..1 in clip space, row vectors.
struct SCamera
{
    SCamera(const Vec3& eye, const Vec3& target)
        : m_eye(eye)
    {
        const Vec3 z = (eye - target).Normalized();
        m_right = Cross(Vec3(0, 0, 1), z).Normalized();
        m_up = Cross(z, m_right);
        m_forward = -z;
        const Matrix view{{m_right.x, m_up.x, z.x, 0.0f, m_right.y, m_up.y, z.y, 0.0f, m_right.z, m_up.z, z.z, 0.0f,
                           -Dot(m_right, eye), -Dot(m_up, eye), -Dot(z, eye), 1.0f}};
        const float nearZ = 0.5f, farZ = 2000.0f, q = farZ / (nearZ - farZ);
        const Matrix projection{{1.0f / 1.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, -1, 0, 0, nearZ * q, 0}};
        m_viewProj = view * projection;
        Math::MatInverseFull(&m_invViewProj, m_viewProj);
    }

    Vec3 Point(float right, float up, float depth) const
    {
        return m_eye + m_right * right + m_up * up + m_forward * depth;
    }
    // Camera terms of a point: right, up, depth.
    Vec3 Local(const Vec3& p) const
    {
        const Vec3 d = p - m_eye;
        return Vec3(Dot(d, m_right), Dot(d, m_up), Dot(d, m_forward));
    }
    // Wholly on the outer side of one of the four side planes (the beam tree
    // has no near or far plane).
    bool Outside(const Box& box) const
    {
        bool out[4] = {true, true, true, true};
        for (int k = 0; k < 8; ++k)
        {
            const Vec3 p = box.Corner(k);
            const Vec4 clip = m_viewProj.Transform(Vec4(p.x, p.y, p.z, 1.0f));
            out[0] = out[0] && clip.x < -clip.w;
            out[1] = out[1] && clip.x > clip.w;
            out[2] = out[2] && clip.y < -clip.w;
            out[3] = out[3] && clip.y > clip.w;
        }
        return out[0] || out[1] || out[2] || out[3];
    }

    Vec3 m_eye, m_right, m_up, m_forward;
    Matrix m_viewProj, m_invViewProj;
};

// A rectangle facing the camera at a depth, in camera terms.
struct SOccluder
{
    float m_x0, m_x1, m_y0, m_y1, m_depth;

    CVisConvex Polygon(const SCamera& camera) const
    {
        CVisConvex polygon;
        polygon.Add(camera.Point(m_x0, m_y0, m_depth), 0);
        polygon.Add(camera.Point(m_x1, m_y0, m_depth), 0);
        polygon.Add(camera.Point(m_x1, m_y1, m_depth), 0);
        polygon.Add(camera.Point(m_x0, m_y1, m_depth), 0);
        return polygon;
    }
    // Whether the ray from the eye to p passes through the rectangle first.
    bool Shadows(const SCamera& camera, const Vec3& p) const
    {
        const Vec3 local = camera.Local(p);
        if (local.z <= m_depth)
            return false;
        const float x = local.x * m_depth / local.z, y = local.y * m_depth / local.z;
        return x > m_x0 && x < m_x1 && y > m_y0 && y < m_y1;
    }
    bool Hides(const SCamera& camera, const Box& box) const
    {
        for (int k = 0; k < 8; ++k)
        {
            if (!Shadows(camera, box.Corner(k)))
                return false;
        }
        return true;
    }
};

// Inserts the occluder as the occluder tree hands it over: the plane faces
// away from the eye after the flip.
void InsertOccluder(CVisBeamTree& tree, const CVisConvex& polygon)
{
    Vec4 plane;
    ASSERT_TRUE(polygon.GetPlane(plane));
    plane = -plane;
    tree.InsertConvex<false>(polygon, plane, plane.PlaneValue(tree.m_eye) < 0.0f);
}

// The visibility job's part: the query, run on a worker like the frame does.
class CQueryJob : public IJob
{
public:
    bool Process() override
    {
        m_grid->RunUpdateVisibleObjectsJobs(*m_tree, *m_query, *m_output, m_checkSector, m_checkBoxes, m_boxesAsConvex,
                                            m_straddling, m_culled, m_distanceMultiplier);
        return true;
    }
    const char* GetName() const override { return "CQueryJob"; }
    uint32_t GetColor() const override { return 0xFF0000FF; }

    const CVisGrid* m_grid = nullptr;
    const CVisBeamTree* m_tree = nullptr;
    SVisQueryContext* m_query = nullptr;
    TDynArray<uint16_t>* m_output = nullptr;
    bool m_checkSector = true;
    bool m_checkBoxes = true;
    bool m_boxesAsConvex = false;
    float m_distanceMultiplier = 1.0f;
    uint32_t m_straddling = 0;
    uint32_t m_culled = 0;
};

class VisGridJobs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite() { GJobSystem.Shutdown(); }

    // Runs the query in a job and waits for it and its node jobs.
    std::set<uint16_t> Query(CQueryJob& job, SVisQueryContext& query, const CVisGrid& grid, const CVisBeamTree& tree)
    {
        m_output.Clear();
        job.m_grid = &grid;
        job.m_tree = &tree;
        job.m_query = &query;
        job.m_output = &m_output;
        GJobSystem.PushJob(&job, JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
        GJobSystem.WaitActive(JOB_GROUP_VISIBILITY);
        EXPECT_EQ(m_output.Count(), AsSet(m_output).size()) << "an object twice";
        return AsSet(m_output);
    }

    // The node jobs of one list tile it in ranges of at most 50 nodes, one
    // job for an empty list.
    template <class TJob>
    static void ExpectJobRanges(const TDynArray<TJob*>& jobs, const TDynArray<uint16_t>& nodes)
    {
        ASSERT_FALSE(jobs.Empty());
        uint32_t next = 0;
        for (const TJob* job : jobs)
        {
            EXPECT_EQ(job->m_first, next);
            EXPECT_LE(job->m_end - job->m_first, CVisGrid::NodesPerJob);
            EXPECT_TRUE(job->m_end > job->m_first || nodes.Empty());
            EXPECT_EQ(job->m_nodes, &nodes);
            EXPECT_EQ(job->GetState(), JOB_STATE_DONE);
            next = job->m_end;
        }
        EXPECT_EQ(next, nodes.Count());
    }

    TDynArray<uint16_t> m_output;
};

TEST_F(VisGridJobs, CameraQueryReturnsEveryBoxInViewButThoseWhollyBehindTheOccluder)
{
    const SCamera camera(Vec3(3.3f, -150.7f, 2.1f), Vec3(13.0f, 0.0f, -6.0f));
    const SOccluder occluder{-10.3f, 12.1f, -6.2f, 8.4f, 30.0f};

    CVisGrid grid(1024.0f, 12, 8, 12);
    std::vector<Box> boxes;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            for (int k = 0; k < 6; ++k)
            {
                const Vec3 c(-200.0f + 10.1f * i, -200.0f + 10.3f * j, -30.0f + 11.7f * k);
                const float half = 0.7f + 0.35f * float((i + j + k) % 5);
                boxes.push_back(Packed(Cube(c, half)));
                grid.Insert(Thing(boxes.size()), 0, Cube(c, half), -1.0f, EAVL_None);
            }

    CVisBeamTree tree;
    tree.InsertFrustum(camera.m_invViewProj, camera.m_eye);
    InsertOccluder(tree, occluder.Polygon(camera));

    std::set<uint16_t> inView, hidden, centreSeen;
    for (uint16_t i = 0; i < boxes.size(); ++i)
    {
        if (camera.Outside(boxes[i]))
            continue;
        if (occluder.Hides(camera, boxes[i]))
            hidden.insert(i);
        else
            inView.insert(i);
        const Vec3 centre = camera.Local(boxes[i].Center());
        if (!occluder.Shadows(camera, boxes[i].Center()) && centre.z > 1.0f &&
            std::fabs(centre.x) < 1.5f * centre.z - 3.0f && std::fabs(centre.y) < centre.z - 3.0f)
            centreSeen.insert(i);
    }
    ASSERT_GT(hidden.size(), 20u);

    SVisQueryContext query;
    CQueryJob job;
    EXPECT_EQ(Query(job, query, grid, tree), inView);
    EXPECT_GT(query.m_acceptedBSNodes.Count(), CVisGrid::NodesPerJob);
    EXPECT_GT(query.m_acceptedSSNodes.Count(), 0u);
    EXPECT_EQ(job.m_straddling, query.m_acceptedBSNodes.Count());
    EXPECT_GT(job.m_culled, 0u);
    ExpectJobRanges(query.m_bsJobs, query.m_acceptedBSNodes);
    ExpectJobRanges(query.m_ssJobs, query.m_acceptedSSNodes);

    // The faces as polygons: finer, so never more, and still every box
    // whose centre is well in view and not shadowed.
    job.m_boxesAsConvex = true;
    const std::set<uint16_t> convex = Query(job, query, grid, tree);
    for (uint16_t i : convex)
        EXPECT_TRUE(inView.count(i)) << i;
    for (uint16_t i : centreSeen)
        EXPECT_TRUE(convex.count(i)) << i;

    // Without the per-object test every object of an accepted node comes
    // back, hidden ones of straddling nodes included.
    job.m_boxesAsConvex = false;
    job.m_checkBoxes = false;
    const std::set<uint16_t> unchecked = Query(job, query, grid, tree);
    for (uint16_t i : inView)
        EXPECT_TRUE(unchecked.count(i)) << i;
    EXPECT_GT(unchecked.size(), inView.size());
}

TEST_F(VisGridJobs, SectorAndDistanceTestsRunInTheNodeJobs)
{
    const Vec3 eye(-250.0f, 20.0f, 3.0f);
    CVisGrid grid(1024.0f, 12, 8, 12);
    std::set<uint16_t> expected;
    for (unsigned i = 0; i < 600; ++i)
    {
        const Vec3 c(-300.0f + 1.1f * float(i), 7.0f * float(i % 13), 0.5f);
        // Every third object is never visible, every fifth in a hidden
        // sector, every seventh has no limit; the rest reach 150 units.
        const float distance = i % 7 == 0 ? -1.0f : (i % 3 == 0 ? 0.0f : 150.0f);
        const uint16_t index = grid.Insert(Thing(i), 0, Cube(c, 0.5f), distance, EAVL_None);
        const Vec3 gap(std::fabs(c.x - eye.x) - 0.5f, std::fabs(c.y - eye.y) - 0.5f, std::fabs(c.z - eye.z) - 0.5f);
        const float d2 = std::max(gap.x, 0.0f) * std::max(gap.x, 0.0f) + std::max(gap.y, 0.0f) * std::max(gap.y, 0.0f) +
                         std::max(gap.z, 0.0f) * std::max(gap.z, 0.0f);
        if (i % 5 == 0)
            grid.m_objects[index].m_sector = 4;
        else if (distance < 0.0f || (distance > 0.0f && d2 < 150.0f * 150.0f))
            expected.insert(index);
    }
    ASSERT_GT(expected.size(), 50u);
    ASSERT_LT(expected.size(), 300u);

    // An empty tree: nothing visible, no node job.
    CVisBeamTree tree;
    tree.m_eye = eye;
    SVisQueryContext query;
    CQueryJob job;
    EXPECT_TRUE(Query(job, query, grid, tree).empty());
    EXPECT_TRUE(query.m_bsJobs.Empty() && query.m_ssJobs.Empty());

    // Visible space only: every node wholly visible; only the sector and
    // distance tests decide.
    tree.GetNewNodeIndex(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Query(job, query, grid, tree), expected);
    EXPECT_EQ(job.m_straddling, 0u);
    EXPECT_EQ(query.m_acceptedBSNodes.Count(), 0u);
    EXPECT_EQ(query.m_bsJobs.Count(), 1u); // the empty list's job
    ExpectJobRanges(query.m_ssJobs, query.m_acceptedSSNodes);

    // Still all visible space, but cut by a plane through x = 0.37 whose back
    // leads to visible space too: the nodes it cuts go to the straddling
    // jobs, which apply the same tests.
    tree.Clear();
    const uint32_t cut = tree.GetNewNodeIndex(Vec4(1.0f, 0.0f, 0.0f, -0.37f));
    tree.m_nodes[cut].m_back = tree.GetNewNodeIndex(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Query(job, query, grid, tree), expected);
    EXPECT_GT(query.m_acceptedBSNodes.Count(), 0u);
    ExpectJobRanges(query.m_bsJobs, query.m_acceptedBSNodes);
    ExpectJobRanges(query.m_ssJobs, query.m_acceptedSSNodes);
}

TEST_F(VisGridJobs, NodeJobWithMoreObjectsThanItsBufferLosesNone)
{
    // No splits: one node, one job.
    CVisGrid grid(1024.0f, 0, 8, 12);
    const unsigned count = CVisGrid::JobBufferSize + 1500;
    for (unsigned i = 0; i < count; ++i)
        grid.Insert(Thing(i), 0, Cube(Vec3(float(i % 97), float(i / 97), 0.0f), 0.3f), -1.0f, EAVL_None);
    CVisBeamTree tree;
    tree.GetNewNodeIndex(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    SVisQueryContext query;
    CQueryJob job;
    EXPECT_EQ(Query(job, query, grid, tree).size(), count);
    EXPECT_EQ(m_output.Count(), count);
    EXPECT_EQ(query.m_ssJobs.Count(), 1u);
}

// One transform job per slice of the objects, each moving its own objects
// once a frame: small moves stay in the node and are written at once, jumps
// are queued; the main thread flushes after each frame.
class CMoveJob : public IJob
{
public:
    bool Process() override
    {
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_grid->UpdateMT(m_indices[i], m_boxes[i], m_distances[i], EAVL_None);
        return true;
    }
    const char* GetName() const override { return "CMoveJob"; }
    uint32_t GetColor() const override { return 0xFF8080FF; }

    CVisGrid* m_grid = nullptr;
    std::vector<uint16_t> m_indices;
    std::vector<Box> m_boxes;
    std::vector<float> m_distances;
};

TEST_F(VisGridJobs, MovesFromSeveralJobsKeepIndicesAndLandAfterTheFlush)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    std::mt19937 random(21);
    std::uniform_real_distribution<float> xy(-900.0f, 900.0f);
    std::uniform_real_distribution<float> z(-200.0f, 200.0f);
    const unsigned objects = 4000, jobCount = 8;
    std::vector<Box> current;
    for (unsigned i = 0; i < objects; ++i)
    {
        current.push_back(Cube(Vec3(xy(random), xy(random), z(random)), 0.5f));
        ASSERT_EQ(grid.Insert(Thing(i), uint16_t(i), current.back(), -1.0f, EAVL_None), i);
    }

    for (int frame = 0; frame < 6; ++frame)
    {
        std::vector<std::unique_ptr<CMoveJob>> jobs;
        for (unsigned j = 0; j < jobCount; ++j)
        {
            jobs.push_back(std::make_unique<CMoveJob>());
            jobs.back()->m_grid = &grid;
        }
        for (unsigned i = 0; i < objects; ++i)
        {
            Box& box = current[i];
            if (random() % 4 == 0)
                box = Cube(Vec3(xy(random), xy(random), z(random)), 0.5f);
            else
                box = Box(box.min + Vec3(0.02f, -0.01f, 0.0f), box.max + Vec3(0.02f, -0.01f, 0.0f));
            CMoveJob& job = *jobs[i % jobCount];
            job.m_indices.push_back(uint16_t(i));
            job.m_boxes.push_back(box);
            job.m_distances.push_back(float(frame));
        }
        for (auto& job : jobs)
            GJobSystem.PushJob(job.get(), JOB_PRIORITY_NORMAL, JOB_GROUP_TRANSFORM_UPDATE);
        GJobSystem.Wait(JOB_GROUP_TRANSFORM_UPDATE);
        EXPECT_GT(grid.m_pendingUpdates.Count(), 0u);
        EXPECT_LT(grid.m_pendingUpdates.Count(), objects);
        grid.FlushPendingUpdates();
        grid.MergeRecursive(0);

        ASSERT_EQ(GridFault(grid), "") << "frame " << frame;
        for (unsigned i = 0; i < objects; ++i)
        {
            ASSERT_EQ(grid.m_objects[i].m_object, Thing(i)) << i;
            ASSERT_EQ(grid.m_objects[i].m_id, i);
            ASSERT_EQ(grid.GetObjectBox(uint16_t(i)), Packed(current[i])) << i << " frame " << frame;
            ASSERT_EQ(grid.m_objects[i].m_visibilityDistance, float(frame));
        }
    }
}
} // namespace
