// The visibility grid on one thread: packed boxes, the geometry and the fit
// rule, splits and merges at their thresholds with stable indices, moves in
// place and queued, box queries against a linear scan, the node jobs' object
// tests called directly, the index limits and the debug operations (the grid
// drawn on the line renderer without a device).
#include "engine/visibility/SectorManager.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisGrid.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/engine/visibility/VisGridCheck.h"

#include "core/log/Log.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using VisGridCheck::AsSet;
using VisGridCheck::Cube;
using VisGridCheck::GridFault;
using VisGridCheck::Packed;
using VisGridCheck::Thing;

std::vector<uint16_t> ObjectsOf(const CVisGrid& grid, uint16_t node)
{
    std::vector<uint16_t> out;
    for (uint16_t o = grid.m_nodes[node].m_firstObject; o != CVisGrid::None; o = grid.m_nextObject[o])
        out.push_back(o);
    return out;
}

bool IsLeaf(const CVisGrid& grid, uint16_t node) { return grid.m_nodes[node].m_firstChild == CVisGrid::None; }

// --- Packing ---

TEST(VisGridPacking, CoordinatesKeepTheStepAndClampPastTheRange)
{
    struct SCase
    {
        float m_in;
        float m_out;
    } const cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {-1.0f, -1.0f},
        {0.0049f, 0.0f}, // truncated toward zero
        {-0.0049f, 0.0f},
        {0.0051f, 0.005f},
        {-0.0051f, -0.005f},
        {123.4567f, 123.455f},
        {-123.4567f, -123.455f},
        {5242.875f, 5242.875f},
        {-5242.88f, -5242.88f},
        {5243.5f, 5242.875f}, // past the range: the edge
        {-6000.0f, -5242.88f},
        {1.0e30f, 5242.875f},
        {-1.0e30f, -5242.88f},
    };
    for (const SCase& c : cases)
    {
        const Vec3 out = CVisGrid::UnpackPoint(CVisGrid::PackPoint(Vec3(c.m_in, -c.m_in, c.m_in)));
        EXPECT_NEAR(out.x, c.m_out, 1e-4f) << c.m_in;
        EXPECT_NEAR(out.z, c.m_out, 1e-4f) << c.m_in;
        // y holds the negated value; the range is not symmetric at its edges.
        if (std::fabs(c.m_in) < 5242.0f)
        {
            EXPECT_NEAR(out.y, -c.m_out, 1e-4f) << c.m_in;
        }
    }

    // The fields: x in bits 42..62, y in 21..41, z in 0..20, bit 63 clear.
    EXPECT_EQ(CVisGrid::PackPoint(Vec3(0.005f, 0.0f, 0.0f)), uint64_t(1) << 42);
    EXPECT_EQ(CVisGrid::PackPoint(Vec3(0.0f, 0.005f, 0.0f)), uint64_t(1) << 21);
    EXPECT_EQ(CVisGrid::PackPoint(Vec3(0.0f, 0.0f, 0.005f)), uint64_t(1));
    EXPECT_EQ(CVisGrid::PackPoint(Vec3(-0.005f, -0.005f, -0.005f)), uint64_t(0x7FFFFFFFFFFFFFFF));
    EXPECT_EQ(CVisGrid::PackPoint(Vec3(-1.0e30f, 1.0e30f, -1.0e30f)) >> 63, 0u);

    // Every value decodes within one step toward zero of what was stored.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-5242.0f, 5242.0f);
    for (int i = 0; i < 10000; ++i)
    {
        const float v = coordinate(random);
        const float out = CVisGrid::UnpackPoint(CVisGrid::PackPoint(Vec3(v, 0, 0))).x;
        EXPECT_LE(std::fabs(out), std::fabs(v) + 1e-3f) << v;
        EXPECT_LT(std::fabs(v) - std::fabs(out), 0.005f + 1e-3f) << v;
        EXPECT_TRUE(out == 0.0f || (out > 0.0f) == (v > 0.0f)) << v;
    }
}

// --- Geometry and placement ---

TEST(VisGridPlacement, GeometryFollowsTheHalfExtentAndDepth)
{
    const CVisGrid entities(1024.0f, 12, 8, 12);
    EXPECT_EQ(entities.m_bounds, Box(Vec3(-1024, -1024, -256), Vec3(1024, 1024, 256)));
    EXPECT_EQ(entities.m_cellSize[0], Vec3(1024, 1024, 256));
    EXPECT_EQ(entities.m_cellSize[11], Vec3(0.5f, 0.5f, 0.125f));
    EXPECT_EQ(entities.m_invCellSize[11], Vec3(2.0f, 2.0f, 8.0f));
    const CVisGrid lights(1024.0f, 8, 8, 12);
    EXPECT_EQ(lights.m_cellSize[7], Vec3(8, 8, 2));
    EXPECT_EQ(lights.m_nodes.Count(), 1u);
    EXPECT_EQ(lights.m_nodes[0].m_parent, CVisGrid::None);
    EXPECT_EQ(lights.m_nodes[0].m_firstChild, CVisGrid::None);
}

// After a split of the root (13 objects in the octant corners), where one
// more object lands.
TEST(VisGridPlacement, ObjectsGoToTheChildTheyFitOrStayWhereTheySpan)
{
    struct SCase
    {
        const char* m_name;
        Box m_box;
        int m_child; // -1: stays in the root
    } const cases[] = {
        {"lower octant", Cube(Vec3(-300, -300, -100), 1), 0},
        {"upper x", Cube(Vec3(300, -300, -100), 1), 1},
        {"upper x y z", Cube(Vec3(300, 300, 100), 1), 7},
        {"spans x", Box(Vec3(-1, -300, -100), Vec3(1, -299, -99)), -1},
        {"spans z", Box(Vec3(300, 300, -1), Vec3(301, 301, 1)), -1},
        {"zero size on the x boundary", Box(Vec3(0, -300, -100), Vec3(0, -300, -100)), 1},
        {"zero size on all boundaries", Box(Vec3(0, 0, 0), Vec3(0, 0, 0)), 7},
        {"touches the boundary from below", Box(Vec3(-5, -300, -100), Vec3(0, -299, -99)), -1},
        {"beyond the grid in -x", Cube(Vec3(-3000, -300, -100), 1), 0},
        {"beyond the grid in +y and +z", Cube(Vec3(-300, 3000, 900), 1), 6},
    };
    for (const SCase& c : cases)
    {
        CVisGrid grid(1024.0f, 12, 8, 12);
        for (unsigned i = 0; i < 13; ++i)
            grid.Insert(Thing(i), 0, Cube(Vec3(i & 1 ? 500 : -500, i & 2 ? 500 : -500, i & 4 ? 200 : -200), 1), -1.0f,
                        EAVL_None);
        ASSERT_FALSE(IsLeaf(grid, 0));
        const uint16_t index = grid.Insert(Thing(99), 0, c.m_box, -1.0f, EAVL_None);
        const uint16_t node = grid.m_objectNode[index];
        if (c.m_child < 0)
            EXPECT_EQ(node, 0) << c.m_name;
        else
            EXPECT_EQ(node, grid.m_nodes[0].m_firstChild + c.m_child) << c.m_name;
        EXPECT_EQ(GridFault(grid), "") << c.m_name;
    }
}

TEST(VisGridPlacement, LeafSplitsPastTheThresholdButNotAtTheDeepestLevel)
{
    CVisGrid grid(1024.0f, 3, 8, 12);
    std::vector<uint16_t> indices;
    for (unsigned i = 0; i < 12; ++i)
        indices.push_back(
            grid.Insert(Thing(i), uint16_t(i), Cube(Vec3(-500.0f + 80 * i, -500, -100), 1), -1.0f, EAVL_None));
    EXPECT_TRUE(IsLeaf(grid, 0));
    EXPECT_EQ(grid.m_nodes[0].m_objectCount, 12);

    indices.push_back(grid.Insert(Thing(12), 12, Cube(Vec3(500, 500, 100), 1), -1.0f, EAVL_None));
    ASSERT_FALSE(IsLeaf(grid, 0));
    EXPECT_EQ(grid.m_nodes.Count(), 9u);
    EXPECT_EQ(GridFault(grid), "");
    for (unsigned i = 0; i < indices.size(); ++i)
    {
        EXPECT_EQ(indices[i], i);
        EXPECT_EQ(grid.m_objects[i].m_object, Thing(i));
        EXPECT_EQ(grid.m_objects[i].m_id, i);
    }

    // Many objects on one spot: the chain of splits stops at depth 3, whose
    // leaf takes them all.
    CVisGrid deep(1024.0f, 3, 8, 12);
    for (unsigned i = 0; i < 100; ++i)
        deep.Insert(Thing(i), 0, Cube(Vec3(10, 10, 10), 0.5f), -1.0f, EAVL_None);
    EXPECT_EQ(GridFault(deep), "");
    const uint16_t leaf = deep.m_objectNode[0];
    unsigned depth = 0;
    for (uint16_t n = leaf; deep.m_nodes[n].m_parent != CVisGrid::None; n = deep.m_nodes[n].m_parent)
        ++depth;
    EXPECT_EQ(depth, 3u);
    EXPECT_EQ(deep.m_nodes[leaf].m_objectCount, 100);
}

// Thirteen objects split the root; removing down to the given count and
// merging collapses the children below the merge threshold only.
TEST(VisGridMerge, SubtreeCollapsesBelowTheMergeThreshold)
{
    struct SCase
    {
        unsigned m_kept;
        bool m_collapses;
    } const cases[] = {{7, true}, {8, false}, {0, true}};
    for (const SCase& c : cases)
    {
        CVisGrid grid(1024.0f, 12, 8, 12);
        for (unsigned i = 0; i < 13; ++i)
            grid.Insert(Thing(i), 0, Cube(Vec3(i & 1 ? 500 : -500, i & 2 ? 500 : -500, i & 4 ? 200 : -200), 1), -1.0f,
                        EAVL_None);
        // One object spanning the middle stays in the root and counts too.
        grid.Remove(12, EAVL_None);
        grid.Insert(Thing(12), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_None);
        ASSERT_EQ(grid.m_objectNode[12], 0);
        for (unsigned i = c.m_kept; i < 13; ++i)
            grid.Remove(uint16_t(12 - i), EAVL_None); // the root's object goes last
        const uint16_t firstChild = grid.m_nodes[0].m_firstChild;
        grid.MergeRecursive(0);
        EXPECT_EQ(IsLeaf(grid, 0), c.m_collapses) << c.m_kept;
        EXPECT_EQ(grid.m_nodes[0].m_objectCount, c.m_collapses ? c.m_kept : (c.m_kept > 0 ? 1u : 0u)) << c.m_kept;
        EXPECT_EQ(GridFault(grid), "") << c.m_kept;
        for (unsigned i = 13 - c.m_kept; i < 13; ++i)
            EXPECT_EQ(grid.m_objects[i].m_object, Thing(i)) << c.m_kept;
        if (!c.m_collapses)
            continue;
        // The released group comes back, ascending, for the next split.
        EXPECT_EQ(grid.m_freeNodes.Count(), 8u);
        for (unsigned i = 0; i < 13; ++i)
            grid.Insert(Thing(100 + i), 0, Cube(Vec3(i & 1 ? 400 : -400, i & 2 ? 400 : -400, i & 4 ? 100 : -100), 1),
                        -1.0f, EAVL_None);
        EXPECT_EQ(grid.m_nodes[0].m_firstChild, firstChild);
        EXPECT_EQ(grid.m_freeNodes.Count(), 0u);
        EXPECT_EQ(GridFault(grid), "");
    }
}

TEST(VisGridMerge, DeepSubtreeMergesFromTheLeavesUp)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    // Thirteen objects in one small region split the grid several levels deep.
    for (unsigned i = 0; i < 13; ++i)
        grid.Insert(Thing(i), 0, Cube(Vec3(100.0f + (i & 1) * 3, 100.0f + (i & 2) * 3, 10.0f + (i & 4)), 0.1f), -1.0f,
                    EAVL_None);
    EXPECT_GT(grid.m_nodes.Count(), 17u);
    // Still 13 objects: nothing can merge at the lowest split.
    grid.MergeRecursive(0);
    EXPECT_FALSE(IsLeaf(grid, 0));
    for (unsigned i = 0; i < 6; ++i)
        grid.Remove(uint16_t(i), EAVL_None);
    // One merge per tick folds the whole chain.
    grid.MergeRecursive(0);
    EXPECT_TRUE(IsLeaf(grid, 0));
    EXPECT_EQ(grid.m_nodes[0].m_objectCount, 7);
    EXPECT_EQ(grid.m_freeNodes.Count(), grid.m_nodes.Count() - 1);
    EXPECT_EQ(GridFault(grid), "");
}

// --- Removing and moving ---

TEST(VisGridObjects, RemovedIndicesAreReusedAndListsKeepTheirOrder)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(grid.Insert(Thing(i), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_Normal), i);
    const uint16_t menu = grid.Insert(Thing(5), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_Menu);
    const uint16_t placed = grid.Insert(Thing(6), 3, Cube(Vec3(5, 5, 5), 1), 20.0f, EAVL_None);
    EXPECT_EQ(grid.m_objectNode[0], CVisGrid::None);
    EXPECT_EQ(grid.m_objectNode[menu], CVisGrid::None);
    EXPECT_EQ(grid.m_objectNode[placed], 0);

    grid.Remove(1, EAVL_Normal);
    grid.Remove(4, EAVL_Normal);
    EXPECT_EQ(std::vector<uint16_t>(grid.m_alwaysVisible.begin(), grid.m_alwaysVisible.end()),
              (std::vector<uint16_t>{0, 2, 3}));
    grid.Remove(placed, EAVL_None);
    EXPECT_EQ(grid.m_objects[placed].m_object, nullptr);
    EXPECT_EQ(grid.m_objects[placed].m_sector, CVisGrid::None);
    EXPECT_EQ(grid.m_nodes[0].m_objectCount, 0);
    EXPECT_EQ(GridFault(grid), "");

    // Last freed, first reused.
    EXPECT_EQ(grid.Insert(Thing(7), 0, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_None), placed);
    EXPECT_EQ(grid.Insert(Thing(8), 0, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_Menu), 4);
    EXPECT_EQ(grid.Insert(Thing(9), 0, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_None), 1);
    EXPECT_EQ(grid.Insert(Thing(10), 0, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_None), 7);
    EXPECT_EQ(GridFault(grid), "");
}

class VisGridMoves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sectors 1 and 2 lie away from every object; sector 3 holds the
        // corners at (-500, -500).
        m_graph.AddSector(String("a"), Matrix::Identity(), Cube(Vec3(5000, 0, 0), 10));
        m_graph.AddSector(String("b"), Matrix::Identity(), Cube(Vec3(-5000, 0, 0), 10));
        m_graph.AddSector(String("c"), Matrix::Identity(), Box(Vec3(-600, -600, -100), Vec3(-400, -400, 100)));
        GSectorManager.m_graph = &m_graph;
        for (unsigned i = 0; i < 13; ++i)
            m_grid.Insert(Thing(i), uint16_t(i), Corner(i), -1.0f, EAVL_None);
    }
    void TearDown() override { GSectorManager.m_graph = nullptr; }

    static Box Corner(unsigned i) { return Cube(Vec3(i & 1 ? 500 : -500, i & 2 ? 500 : -500, i & 4 ? 50 : -50), 1); }

    CSectorGraph m_graph;
    CVisGrid m_grid{1024.0f, 12, 8, 12};
};

TEST_F(VisGridMoves, MoveInsideTheNodeIsWrittenAtOnceAndKeepsTheSectorWhileInsideIt)
{
    m_grid.m_objects[0].m_sector = 3;
    const uint16_t node = m_grid.m_objectNode[0];

    // Inside the node and inside sector 3's box.
    const Box inside = Cube(Vec3(-450, -450, -50), 2);
    m_grid.UpdateMT(0, inside, 33.0f, EAVL_None);
    EXPECT_EQ(m_grid.m_pendingUpdates.Count(), 0u);
    EXPECT_EQ(m_grid.GetObjectBox(0), Packed(inside));
    EXPECT_EQ(m_grid.m_objects[0].m_visibilityDistance, 33.0f);
    EXPECT_EQ(m_grid.m_objects[0].m_sector, 3);
    EXPECT_EQ(m_grid.m_objectNode[0], node);

    // Still in the node, but out of the sector's box: placed anew.
    m_grid.UpdateMT(0, Cube(Vec3(-300, -300, -50), 2), 33.0f, EAVL_None);
    EXPECT_EQ(m_grid.m_pendingUpdates.Count(), 0u);
    EXPECT_EQ(m_grid.m_objects[0].m_sector, 0);
    EXPECT_EQ(GridFault(m_grid), "");
}

TEST_F(VisGridMoves, MoveToAnotherNodeIsQueuedAndKeepsItsIndexThroughTheFlush)
{
    const Box before = m_grid.GetObjectBox(0);
    const Box after = Corner(7);
    m_grid.UpdateMT(0, after, 5.0f, EAVL_None);
    ASSERT_EQ(m_grid.m_pendingUpdates.Count(), 1u);
    EXPECT_EQ(m_grid.GetObjectBox(0), before);

    // An always-visible object has no node: every move of it queues.
    const uint16_t always = m_grid.Insert(Thing(50), 50, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_Normal);
    m_grid.UpdateMT(always, Cube(Vec3(2, 2, 2), 1), -1.0f, EAVL_Normal);
    EXPECT_EQ(m_grid.m_pendingUpdates.Count(), 2u);

    m_grid.FlushPendingUpdates();
    EXPECT_EQ(m_grid.m_pendingUpdates.Count(), 0u);
    EXPECT_EQ(m_grid.m_objects[0].m_object, Thing(0));
    EXPECT_EQ(m_grid.m_objects[0].m_id, 0);
    EXPECT_EQ(m_grid.m_objects[0].m_visibilityDistance, 5.0f);
    EXPECT_EQ(m_grid.GetObjectBox(0), Packed(after));
    EXPECT_EQ(m_grid.m_objectNode[0], m_grid.m_objectNode[7]);
    EXPECT_EQ(m_grid.m_objects[always].m_object, Thing(50));
    EXPECT_EQ(m_grid.GetObjectBox(always), Packed(Cube(Vec3(2, 2, 2), 1)));
    EXPECT_EQ(std::vector<uint16_t>(m_grid.m_alwaysVisible.begin(), m_grid.m_alwaysVisible.end()),
              std::vector<uint16_t>{always});
    EXPECT_EQ(GridFault(m_grid), "");
}

// Two moves of one object before a flush: whichever way each is applied (in
// place or queued), the object ends with the second box.
TEST_F(VisGridMoves, TheNewestOfTwoMovesBeforeAFlushWins)
{
    const Box inNode = Cube(Vec3(-450, -450, -50), 2); // stays in object 0's node
    const Box elsewhere = Corner(7);
    const Box elsewhere2 = Corner(6);
    const struct
    {
        const char* name;
        Box first, second;
    } cases[] = {
        {"queued, then back into its node", elsewhere, inNode},
        {"queued, then queued elsewhere", elsewhere, elsewhere2},
        {"in place, then queued", inNode, elsewhere},
        {"in place, then in place", inNode, Cube(Vec3(-460, -460, -50), 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_grid.UpdateMT(0, Corner(0), -1.0f, EAVL_None);
        m_grid.FlushPendingUpdates();
        m_grid.UpdateMT(0, c.first, 4.0f, EAVL_None);
        m_grid.UpdateMT(0, c.second, 9.0f, EAVL_None);
        m_grid.FlushPendingUpdates();
        EXPECT_EQ(m_grid.GetObjectBox(0), Packed(c.second));
        EXPECT_EQ(m_grid.m_objects[0].m_visibilityDistance, 9.0f);
        EXPECT_EQ(m_grid.m_objects[0].m_object, Thing(0));
        EXPECT_EQ(GridFault(m_grid), "");
    }
}

TEST_F(VisGridMoves, UpdateSectorsPlacesEveryRecordAgain)
{
    m_grid.m_objects[2].m_sector = 3;
    m_grid.Remove(5, EAVL_None);
    m_grid.UpdateSectors();
    for (uint32_t i = 0; i < m_grid.m_objects.Count(); ++i)
        EXPECT_EQ(m_grid.m_objects[i].m_sector, i != 5 && (i & 3) == 0 ? 3 : 0) << i;
}

// Random inserts, moves (in place or queued and flushed), removes and merges
// against a model of what each index holds; the box query agrees with a
// linear scan of the stored boxes.
TEST(VisGridObjects, IndicesAndBoxesSurviveRandomChurn)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    std::map<uint16_t, std::pair<const void*, Box>> model;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> xy(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> z(-250.0f, 250.0f);
    std::uniform_real_distribution<float> size(0.01f, 6.0f);
    std::uniform_int_distribution<int> action(0, 9);
    // Clustered positions make deep subtrees that fill and empty again.
    const auto randomBox = [&]()
    {
        const Vec3 c = random() % 2
                           ? Vec3(xy(random), xy(random), z(random))
                           : Vec3(300.0f + xy(random) * 0.01f, -200.0f + xy(random) * 0.01f, z(random) * 0.01f);
        const float s = size(random);
        return Box(c - Vec3(s, s * 0.5f, s * 0.25f), c + Vec3(s, s * 0.5f, s * 0.25f));
    };

    uintptr_t serial = 0;
    for (int step = 0; step < 4000; ++step)
    {
        const int a = action(random);
        if (a < 4 || model.size() < 20)
        {
            const Box box = randomBox();
            const void* thing = Thing(++serial);
            const uint16_t index = grid.Insert(thing, 0, box, -1.0f, EAVL_None);
            ASSERT_EQ(model.count(index), 0u);
            model[index] = {thing, Packed(box)};
        }
        else if (a < 8)
        {
            // Several moves, then the flush of the frame.
            for (int m = 0; m < 5; ++m)
            {
                auto it = std::next(model.begin(), long(random() % model.size()));
                const Box box = random() % 2 ? randomBox()
                                             : Box(it->second.second.min + Vec3(0.01f, 0, 0),
                                                   it->second.second.max + Vec3(0.01f, 0, 0));
                grid.UpdateMT(it->first, box, -1.0f, EAVL_None);
                it->second.second = Packed(box);
            }
            grid.FlushPendingUpdates();
        }
        else
        {
            auto it = std::next(model.begin(), long(random() % model.size()));
            grid.Remove(it->first, EAVL_None);
            model.erase(it);
        }
        if (step % 10 == 0)
            grid.MergeRecursive(0);
        if (step % 500 == 0)
        {
            ASSERT_EQ(GridFault(grid), "") << "step " << step;
        }
    }
    ASSERT_EQ(GridFault(grid), "");
    for (const auto& [index, held] : model)
    {
        EXPECT_EQ(grid.m_objects[index].m_object, held.first) << index;
        EXPECT_EQ(grid.GetObjectBox(index), held.second) << index;
    }

    // Query boxes off the packing lattice, so no node face coincides with
    // theirs; every object lies inside the grid, so no border cell differs.
    for (int q = 0; q < 200; ++q)
    {
        const Vec3 c(xy(random) + 0.0013f, xy(random) + 0.0017f, z(random) + 0.0011f);
        const Vec3 h = q % 4 == 0 ? Vec3(900, 900, 300) : Vec3(size(random) * 20, size(random) * 20, size(random) * 5);
        const Box query(c - h, c + h);
        std::set<uint16_t> expected;
        for (const auto& [index, held] : model)
        {
            const Box& b = held.second;
            if (b.min.x <= query.max.x && b.max.x >= query.min.x && b.min.y <= query.max.y && b.max.y >= query.min.y &&
                b.min.z <= query.max.z && b.max.z >= query.min.z)
                expected.insert(index);
        }
        TDynArray<uint16_t> found;
        grid.GetObjectIntersectingBox(query, found);
        EXPECT_EQ(found.Count(), AsSet(found).size()) << "an object twice, query " << q;
        EXPECT_EQ(AsSet(found), expected) << "query " << q;
    }
}

// Objects outside the grid sit in its border cells; a query box that holds
// such a cell wholly returns them untested.
TEST(VisGridQuery, BorderCellsAnswerForObjectsOutsideTheGrid)
{
    CVisGrid grid(64.0f, 4, 8, 1);
    const uint16_t outside = grid.Insert(Thing(1), 0, Cube(Vec3(200, 60, 10), 1), -1.0f, EAVL_None);
    const uint16_t inside = grid.Insert(Thing(2), 0, Cube(Vec3(-30, -30, 10), 1), -1.0f, EAVL_None);
    ASSERT_EQ(GridFault(grid), "");
    ASSERT_NE(grid.m_objectNode[outside], 0);

    // Covers the whole +x border column but not the object.
    TDynArray<uint16_t> found;
    grid.GetObjectIntersectingBox(Box(Vec3(0, 0, -300), Vec3(64, 64, 300)), found);
    EXPECT_EQ(AsSet(found), std::set<uint16_t>{outside});

    // A box that only cuts the border cell tests the object itself.
    found.Clear();
    grid.GetObjectIntersectingBox(Box(Vec3(50, 50, -1), Vec3(63, 63, 1)), found);
    EXPECT_TRUE(found.Empty());
    found.Clear();
    grid.GetObjectIntersectingBox(Box(Vec3(-40, -40, 5), Vec3(-29.5f, -29.5f, 15)), found);
    EXPECT_EQ(AsSet(found), std::set<uint16_t>{inside});

    // Past the packed range the box is clamped, not wrapped: it stays on the
    // +x side.
    const uint16_t far = grid.Insert(Thing(3), 0, Box(Vec3(9000, 10, 0), Vec3(9001, 11, 1)), -1.0f, EAVL_None);
    EXPECT_EQ(grid.GetObjectBox(far).min.x, 5242.875f);
    found.Clear();
    grid.GetObjectIntersectingBox(Box(Vec3(0, 0, -300), Vec3(64, 64, 300)), found);
    EXPECT_EQ(AsSet(found), (std::set<uint16_t>{outside, far}));
    EXPECT_EQ(GridFault(grid), "");
}

// --- The node jobs' object tests, called directly ---

class VisGridGather : public ::testing::Test
{
protected:
    // One root holding every object (no split), the eye at the origin.
    uint16_t Add(const Box& box, float distance)
    {
        return m_grid.Insert(Thing(m_grid.m_objects.Count()), 0, box, distance, EAVL_None);
    }

    std::set<uint16_t> Gather(bool checkSector, float multiplier)
    {
        TDynArray<uint16_t> out;
        m_grid.GatherAcceptedSSNodes(Vec3(0, 0, 0), &m_rootOnly, 0, 1, &out, &m_mutex, checkSector, multiplier);
        EXPECT_EQ(out.Count(), AsSet(out).size());
        return AsSet(out);
    }

    CVisGrid m_grid{1024.0f, 0, 8, 12};
    TDynArray<uint16_t> m_rootOnly = []
    {
        TDynArray<uint16_t> nodes;
        nodes.PushBack(0);
        return nodes;
    }();
    CMutex m_mutex;
};

TEST_F(VisGridGather, DistanceAndSectorTestsAcceptWhatTheyShould)
{
    // A box 10 units from the eye along x (its near face at x = 10).
    const Box near = Box(Vec3(10, -1, -1), Vec3(12, 1, 1));
    const uint16_t unlimited = Add(near, -1.0f);
    const uint16_t zero = Add(Cube(Vec3(0, 0, 0), 5), 0.0f); // around the eye, still never visible
    const uint16_t reaches = Add(near, 10.5f);
    const uint16_t short_ = Add(near, 9.5f);
    const uint16_t diagonal = Add(Box(Vec3(3, 4, -1), Vec3(5, 6, 1)), 5.01f); // 5 units away: (3, 4, 0)
    const uint16_t otherSector = Add(near, -1.0f);
    m_grid.m_objects[otherSector].m_sector = 5;

    EXPECT_EQ(Gather(false, 1.0f), (std::set<uint16_t>{unlimited, reaches, diagonal, otherSector}));
    EXPECT_EQ(Gather(true, 1.0f), (std::set<uint16_t>{unlimited, reaches, diagonal}));
    // The multiplier scales every distance limit; 0 stays 0.
    EXPECT_EQ(Gather(true, 1.1f), (std::set<uint16_t>{unlimited, reaches, short_, diagonal}));
    EXPECT_EQ(Gather(true, 0.5f), (std::set<uint16_t>{unlimited}));
    (void)zero;
}

// More accepted objects than one job's buffer holds: every one reaches the
// output, once.
TEST_F(VisGridGather, FullBufferIsHandedOnInsteadOfDroppingObjects)
{
    const unsigned count = CVisGrid::JobBufferSize * 2 + 100;
    for (unsigned i = 0; i < count; ++i)
        Add(Cube(Vec3(float(i % 100), float(i / 100), 0), 0.2f), -1.0f);
    EXPECT_EQ(Gather(false, 1.0f).size(), count);

    CVisBeamTree tree;
    tree.m_eye = Vec3(0, 0, 0);
    TDynArray<uint16_t> out;
    m_grid.GatherAcceptedBSNodes(tree, &m_rootOnly, 0, 1, &out, &m_mutex, false, false, false, 1.0f);
    EXPECT_EQ(out.Count(), count);
    EXPECT_EQ(AsSet(out).size(), count);
}

// --- Limits ---

TEST(VisGridLimits, OutOfObjectIndicesRefusesTheInsertWithAWarning)
{
    CVisGrid grid(1024.0f, 8, 8, 12);
    for (unsigned i = 0; i < CVisGrid::None; ++i)
        ASSERT_EQ(grid.Insert(Thing(i), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_Normal), i);
    CWarningLog log;
    EXPECT_EQ(grid.Insert(Thing(1), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_None), CVisGrid::None);
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_NE(log.m_lines[0].find("CVisGrid::Insert"), std::string::npos) << log.m_lines[0];
    EXPECT_EQ(grid.m_objects.Count(), unsigned(CVisGrid::None));
    EXPECT_EQ(grid.m_nodes[0].m_objectCount, 0);

    // The refused index is harmless to hand back.
    grid.UpdateMT(CVisGrid::None, Cube(Vec3(1, 1, 1), 1), -1.0f, EAVL_None);
    grid.Remove(CVisGrid::None, EAVL_None);
    EXPECT_EQ(grid.m_pendingUpdates.Count(), 0u);

    grid.Remove(777, EAVL_Normal);
    EXPECT_EQ(grid.Insert(Thing(2), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_None), 777);
    EXPECT_EQ(GridFault(grid), "");
}

TEST(VisGridLimits, OutOfNodeIndicesStopsSplittingAndKeepsEveryObject)
{
    // Threshold 0: every object a leaf receives splits it, down to depth 16.
    CVisGrid grid(1024.0f, 16, 0, 0);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> xy(-1000.0f, 1000.0f);
    std::vector<Box> boxes;
    for (unsigned i = 0; i < 3000; ++i)
    {
        const Box box = Cube(Vec3(xy(random), xy(random), xy(random) * 0.2f), 0.001f);
        ASSERT_EQ(grid.Insert(Thing(i), 0, box, -1.0f, EAVL_None), i);
        boxes.push_back(Packed(box));
    }
    EXPECT_GT(grid.m_nodes.Count(), 0xFFFFu - 8);
    EXPECT_LE(grid.m_nodes.Count(), 0xFFFFu);
    EXPECT_EQ(GridFault(grid), "");
    for (unsigned i = 0; i < boxes.size(); ++i)
    {
        // Grown a little: a node whose lower face holds a flat box's face
        // does not overlap that box (open intervals for nodes).
        TDynArray<uint16_t> found;
        grid.GetObjectIntersectingBox(
            Box(boxes[i].min - Vec3(0.001f, 0.001f, 0.001f), boxes[i].max + Vec3(0.001f, 0.001f, 0.001f)), found);
        EXPECT_TRUE(AsSet(found).count(uint16_t(i))) << i;
    }
}

// --- Debug operations ---

TEST(VisGridDebug, FindChildNodeFromBoxGivesTheDeepestCellHoldingTheBox)
{
    const CVisGrid grid(1024.0f, 12, 8, 12); // finest cells 0.5 x 0.5 x 0.125
    struct SCase
    {
        Box m_box;
        int m_depth;
        int m_minX, m_maxX;
    } const cases[] = {
        {Box(Vec3(0.1f, 0.1f, 0.01f), Vec3(0.2f, 0.2f, 0.02f)), 12, 2048, 2048},
        {Box(Vec3(0.1f, 0.1f, 0.01f), Vec3(0.7f, 0.2f, 0.02f)), 11, 2048, 2049},
        {Box(Vec3(-0.1f, 0.1f, 0.01f), Vec3(0.1f, 0.2f, 0.02f)), 0, 2047, 2048},
        {Box(Vec3(-5000, -5000, -5000), Vec3(-4000, -4000, -4000)), 12, 0, 0},
        {Box(Vec3(1023.9f, 0.1f, 0.01f), Vec3(5000, 0.2f, 0.02f)), 12, 4095, 4095},
    };
    for (const SCase& c : cases)
    {
        int minCell[3] = {}, maxCell[3] = {};
        EXPECT_EQ(grid.FindChildNodeFromBox(c.m_box, minCell, maxCell), c.m_depth);
        EXPECT_EQ(minCell[0], c.m_minX);
        EXPECT_EQ(maxCell[0], c.m_maxX);
    }
}

TEST(VisGridDebug, SanityCheckNamesObjectsAtTheOrigin)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    grid.Insert(Thing(1), 0, Cube(Vec3(0, 0, 0), 2), -1.0f, EAVL_None);
    grid.Insert(Thing(2), 0, Cube(Vec3(5, 0, 0), 2), -1.0f, EAVL_None);
    const uint16_t gone = grid.Insert(Thing(3), 0, Cube(Vec3(0, 0, 0), 1), -1.0f, EAVL_None);
    grid.Remove(gone, EAVL_None);
    CWarningLog log;
    grid.SanityCheck();
    ASSERT_EQ(log.m_lines.size(), 2u);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "Object %p at (0,0,0) - box: (-2.00 -2.00 -2.00)-(2.00 2.00 2.00)\n",
                  Thing(1));
    EXPECT_EQ(log.m_lines[0], expected);
    EXPECT_EQ(log.m_lines[1], "1 objects at (0,0,0)\n");
}

TEST(VisGridDebug, SplitNodeSplitsALeafIntoItsOctantsOnly)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    for (unsigned i = 0; i < 4; ++i)
        grid.Insert(Thing(i), 0, Cube(Vec3(i & 1 ? 500 : -500, i & 2 ? 500 : -500, 200), 1), -1.0f, EAVL_None);
    const uint16_t spanning = grid.Insert(Thing(9), 0, Cube(Vec3(0, 0, 200), 1), -1.0f, EAVL_None);
    {
        CWarningLog log;
        grid.SplitNode(0, 3, 2, 2);
        EXPECT_EQ(log.m_lines.size(), 1u);
        EXPECT_TRUE(IsLeaf(grid, 0));
    }
    grid.SplitNode(0, 2, 2, 2);
    ASSERT_FALSE(IsLeaf(grid, 0));
    EXPECT_EQ(ObjectsOf(grid, 0), std::vector<uint16_t>{spanning});
    const uint16_t child = grid.m_objectNode[3];
    EXPECT_EQ(child, grid.m_nodes[0].m_firstChild + 7);

    // A child's box comes from its parent chain.
    grid.SplitNode(child, 2, 2, 2);
    EXPECT_EQ(grid.m_objectNode[3], grid.m_nodes[child].m_firstChild + 4); // (500, 500, 200) in (0..1024)^2 x (0..256)
    EXPECT_EQ(GridFault(grid), "");
}
} // namespace

namespace
{
// DrawGrid on the line renderer without a device: one wire box per node in
// use, each on its node's box.
class VisGridDraw : public LineRenderFixture
{
};

TEST_F(VisGridDraw, DrawsTheBoxOfEveryNodeInUse)
{
    CVisGrid grid(1024.0f, 12, 8, 12);
    for (unsigned i = 0; i < 13; ++i)
        grid.Insert(Thing(i), 0, Cube(Vec3(i & 1 ? 500 : -500, i & 2 ? 500 : -500, i & 4 ? 200 : -200), 1), -1.0f,
                    EAVL_None);
    std::vector<Box> expected = {grid.m_bounds};
    for (unsigned k = 0; k < 8; ++k)
    {
        const Vec3 min(k & 1 ? 0.0f : -1024.0f, k & 2 ? 0.0f : -1024.0f, k & 4 ? 0.0f : -256.0f);
        expected.push_back(Box(min, min + Vec3(1024, 1024, 256)));
    }

    struct SCase
    {
        const char* m_name;
        bool m_merged;
        unsigned m_boxes;
    } const cases[] = {{"split", false, 9}, {"merged", true, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        if (c.m_merged)
        {
            for (uint16_t i = 0; i < 13; ++i)
                grid.Remove(i, EAVL_None);
            grid.MergeRecursive(0);
        }
        NewFrame();
        grid.DrawGrid(0.0f, 0.0f, 0xFF20C040u);
        ASSERT_EQ(FragmentCount(), c.m_boxes);
        std::vector<Box> drawn;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            EXPECT_EQ(f.m_sortGroup, SG_Translucent1);
            const UtilVertex* v = Vertices(f);
            Box box = Box::Empty();
            for (unsigned k = 0; k < f.m_count; ++k)
            {
                EXPECT_EQ(v[k].m_color, 0xFF20C040u);
                box.min = Min(box.min, v[k].m_pos);
                box.max = Max(box.max, v[k].m_pos);
            }
            drawn.push_back(box);
        }
        // Depth first: the root, then its children in order.
        EXPECT_EQ(drawn, std::vector<Box>(expected.begin(), expected.begin() + c.m_boxes));
    }
}
} // namespace
