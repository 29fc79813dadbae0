// The foliage instancing grid: packing positions, building blocks and cells,
// traversal with its range fades, the under-the-player test and the
// remaining count, the grid's stored form and damaged forms read back.
#include "engine/effects/foliage/QuadTree.h"
#include "tests/engine/effects/FoliageSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace FoliageTest;

// Builds small grids from hand-placed instances and checks cells, drawn vertices and stored bytes
// against worked numbers. Built fills a tree and lays out its grid, and Traverse walks it into a
// buffer of limited room and returns the count written. The expected values rest on one layout:
// blocks of 64 m, stored row by row, each with 16 × 16 cells of 4 m. The last tests write a tree
// out and read it back, whole and then damaged.
const Box MeshBox(Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 1.0f));
const Box LevelBox(Vec3(0, 0, 0), Vec3(100, 100, 10));

CQuadTree Built(const std::vector<CQuadTree::SObject>& objects, const Box& level = LevelBox)
{
    CQuadTree tree;
    for (const CQuadTree::SObject& object : objects)
        tree.m_objects.PushBack(object);
    // The objects must all be in place first, since building sorts them and stores index ranges
    // into them.
    tree.BuildGrid(level, MeshBox);
    return tree;
}

int Traverse(const CQuadTree& tree, CQuadTree::STraverseParams& params, std::vector<ParticleInstancingVertex>& out,
             unsigned room = 64)
{
    out.assign(room, ParticleInstancingVertex{});
    int written = 0;
    unsigned remaining = room;
    SIMDBox bounds = EmptyBounds();
    tree.Traverse(params, out.data(), written, remaining, bounds);
    // The budget has to shrink by exactly the number written, because a caller may carry it on to
    // the next tree.
    EXPECT_EQ(remaining, room - unsigned(written));
    return written;
}

TEST(FoliageGrid, PositionsPackAsThreeCountsOfFiveMillimetres)
{
    uint64_t packed = 0;
    ASSERT_TRUE(CQuadTree::PackPosition(Vec3(1.0f, -2.0f, 0.5f), packed));
    // One metre is 200 counts. The -400 is stored as a 21-bit two's complement field, 0x1FFE70,
    // and must not spill into x above it.
    EXPECT_EQ(packed, 0x323FFCE000064ull); // x 200 at bit 42, y −400 at bit 21, z 100
    CQuadTree::SObject object{};
    object.m_position = packed;
    const Vec3 back = object.GetPosition();
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(back.z, 0.5f);

    // A signed 21-bit count runs from -1048576 to 1048575, which is -5242.88 m up to just under
    // 5242.88 m. The lower limit therefore fits and the same distance upwards does not; NaN has no
    // count at all.
    struct SCase
    {
        Vec3 m_position;
        bool m_fits;
    } const cases[] = {
        {{5242.87f, -5242.88f, 0.0f}, true},
        {{5242.88f, 0.0f, 0.0f}, false},
        {{0.0f, -5242.9f, 0.0f}, false},
        {{0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}, false},
    };
    for (const SCase& c : cases)
    {
        // A marker: a refused position must leave the output untouched.
        uint64_t value = 7;
        EXPECT_EQ(CQuadTree::PackPosition(c.m_position, value), c.m_fits) << c.m_position.x << " " << c.m_position.y;
        if (!c.m_fits)
        {
            EXPECT_EQ(value, 7u);
        }
    }
}

TEST(FoliageGrid, BuildingAllocatesCellsOnlyForOccupiedBlocks)
{
    const CQuadTree none = Built({});
    // A level of 100 m needs two 64 m blocks each way. A block without instances holds -1 and
    // costs no cells.
    EXPECT_EQ(none.m_width, 2);
    EXPECT_EQ(none.m_height, 2);
    EXPECT_EQ(std::vector<int32_t>(none.m_blocks.begin(), none.m_blocks.end()), std::vector<int32_t>(4, -1));
    EXPECT_TRUE(none.m_cells.Empty());

    const CQuadTree flat = Built({}, Box::Empty());
    EXPECT_EQ(flat.m_width, 0);
    EXPECT_EQ(flat.m_height, 0);
    EXPECT_TRUE(flat.m_blocks.Empty());

    // Three instances in the cell 4 … 8 × 68 … 72 of block (0, 1), out of height order.
    const CQuadTree one = Built({Instance({5, 69, 3}), Instance({6, 70, 1}, true), Instance({7, 71, 2}, true)});
    // Block (0, 1) is entry 1 × 2 + 0 = 2, and its value 0 says that its cells come first in
    // m_cells.
    EXPECT_EQ(std::vector<int32_t>(one.m_blocks.begin(), one.m_blocks.end()), (std::vector<int32_t>{-1, -1, 0, -1}));
    ASSERT_EQ(one.m_cells.Count(), 256u);
    int ranged = 0;
    for (uint32_t i = 0; i < one.m_cells.Count(); ++i)
        ranged += one.m_cells[i].m_ranges[0].m_first >= 0;
    EXPECT_EQ(ranged, 1);
    // Within the block, x = 5 / 4 and y = (69 - 64) / 4 both round down to 1.
    const CQuadTree::SCell& cell = one.m_cells[1 * 16 + 1];
    EXPECT_EQ(cell.m_ranges[0].m_first, 0);
    // Ranges include their last index, so 0 to 2 means three instances. Range 1 indexes
    // m_lod1Objects, which holds the two instances flagged true.
    EXPECT_EQ(cell.m_ranges[0].m_last, 2);
    EXPECT_EQ(cell.m_ranges[1].m_first, 0);
    EXPECT_EQ(cell.m_ranges[1].m_last, 1);
    EXPECT_EQ(cell.m_minZ, 1.0f) << "mesh bottom at 0";
    EXPECT_EQ(cell.m_maxZ, 4.0f) << "mesh top 1 m above the highest";
    std::vector<float> heights;
    for (const CQuadTree::SObject& object : one.m_objects)
        heights.push_back(object.GetPosition().z);
    // Building reorders the instances of a cell by height.
    EXPECT_EQ(heights, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(one.m_lod1Objects.Count(), 2u);
}

TEST(FoliageGrid, TraversalFadesByDistanceAndSkipsCellsPastTheRange)
{
    // The camera 10 m short of the cell 0 … 4 × 0 … 4, straight ahead.
    const CQuadTree tree = Built({Instance({2, 2, 1})});
    // The fade follows the distance to the cell's near edge, 10 m, not to the instance at 12 m,
    // and runs over a 5 m band: range 12.5 gives (12.5 - 10) / 5 = 0.5. Dissolve stores one minus
    // the fade in the colour, so 0 is fully shown, while ScaleZ shortens the up axis and leaves
    // the colour at 1. At range 10 the fade is 0 and nothing is written.
    struct SCase
    {
        float m_range;
        EFoliageScaling m_mode;
        int m_written;
        float m_color0;
        float m_column2; // of row 2: the up axis's height
    } const cases[] = {
        {12.5f, EFoliageScaling::Dissolve, 1, 0.5f, 1.0f}, {15.0f, EFoliageScaling::Dissolve, 1, 0.0f, 1.0f},
        {40.0f, EFoliageScaling::Dissolve, 1, 0.0f, 1.0f}, {12.5f, EFoliageScaling::ScaleZ, 1, 1.0f, 0.5f},
        {12.5f, EFoliageScaling::None, 1, 1.0f, 1.0f},     {9.0f, EFoliageScaling::Dissolve, 0, 0.0f, 0.0f},
        {9.0f, EFoliageScaling::ScaleZ, 0, 0.0f, 0.0f},    {10.0f, EFoliageScaling::Dissolve, 0, 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.m_range << " mode " << int(c.m_mode));
        CQuadTree::STraverseParams params = LookAlongY({2, -10, 1}, c.m_range, c.m_mode);
        std::vector<ParticleInstancingVertex> out;
        ASSERT_EQ(Traverse(tree, params, out), c.m_written);
        if (!c.m_written)
            continue;
        EXPECT_FLOAT_EQ(out[0].m_color[0], c.m_color0);
        EXPECT_FLOAT_EQ(out[0].m_rows[2][2], c.m_column2);
        // Column 3 of the rows carries the instance's position.
        EXPECT_EQ(out[0].m_rows[0][3], 2.0f);
        EXPECT_EQ(out[0].m_rows[1][3], 2.0f);
        EXPECT_EQ(out[0].m_rows[2][3], 1.0f);
    }
}

TEST(FoliageGrid, TraversalSkipsInstancesFarAboveOrBelowTheEye)
{
    // Range z 15 and band 5: 20 m away in height is never drawn, 17.5 m is half faded.
    const CQuadTree tree = Built({Instance({2, 2, 21}), Instance({2, 3, 18.5f})}, Box(Vec3(0, 0, 0), Vec3(64, 64, 30)));
    // The cell is 40 m away and the range 60, so distance along the ground causes no fade. Both
    // instances share a cell, which shows that the height test works per instance: (15 + 5 - 17.5)
    // / 5 = 0.5.
    CQuadTree::STraverseParams params = LookAlongY({2, -40, 1}, 60.0f, EFoliageScaling::Dissolve);
    std::vector<ParticleInstancingVertex> out;
    ASSERT_EQ(Traverse(tree, params, out), 1);
    EXPECT_EQ(out[0].m_rows[2][3], 18.5f);
    EXPECT_FLOAT_EQ(out[0].m_color[0], 0.5f);
}

TEST(FoliageGrid, TraversalStopsWhenTheRoomIsUsed)
{
    // The first two share a cell and the third lies in the next one, so room for one vertex stops
    // the walk inside a cell.
    const CQuadTree tree = Built({Instance({2, 2, 1}), Instance({3, 2, 1}), Instance({2, 6, 1})});
    CQuadTree::STraverseParams params = LookAlongY({2, -10, 1}, 40.0f, EFoliageScaling::None);
    std::vector<ParticleInstancingVertex> out;
    EXPECT_EQ(Traverse(tree, params, out, 1), 1);
    EXPECT_EQ(Traverse(tree, params, out, 64), 3);
}

TEST(FoliageGrid, ThePlayerAmongInstancesMarksTheBatch)
{
    // An offset of 0.2 on both axes marks the batch; 0.6 to the side or upwards does not. In the
    // last row -2.1 / 4 must round down to cell -1, where rounding towards zero would give cell 0.
    struct SCase
    {
        Vec3 m_instance;
        Vec3 m_player;
        bool m_near;
    } const cases[] = {
        {{2, 2, 1}, {2.2f, 2.2f, 1}, true},
        {{2, 2, 1}, {2.6f, 2, 1}, false},
        {{2, 2, 1}, {2, 2, 1.6f}, false},
        // Below zero the player's cell is floored like the instances' cells.
        {{-2.1f, -2.1f, 1}, {-2, -2, 1}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_player.x << " " << c.m_player.y << " " << c.m_player.z);
        const CQuadTree tree = Built({Instance(c.m_instance)}, Box(Vec3(-64, -64, 0), Vec3(64, 64, 10)));
        CQuadTree::STraverseParams params = LookAlongY({0, -20, 1}, 40.0f, EFoliageScaling::None);
        params.m_playerPosition = c.m_player;
        std::vector<ParticleInstancingVertex> out;
        ASSERT_EQ(Traverse(tree, params, out), 1);
        EXPECT_EQ(params.m_nearBatches.GetIndex(0), c.m_near);
    }
}

TEST(FoliageGrid, TheStoredFormHoldsCountsRecordsAndTheMagic)
{
    CQuadTree tree = Built({Instance({5, 69, 3}, true), Instance({6, 70, 1})});
    CByteSerializer bytes;
    tree.Serialize(bytes);
    // Four integers, the block count, four block entries, the cell count, then 256 cells of 24
    // bytes: two index pairs and two heights.
    const size_t objects = 4 * 4 + 4 + 4 * 4 + 4 + 256 * 24;
    // After the cells come a float, the object count, two 32-byte objects, the LOD 1 count, its
    // one object and the magic.
    ASSERT_EQ(bytes.m_bytes.size(), objects + 4 + 4 + 2 * 32 + 4 + 32 + 4);
    // The float 200 in little-endian bytes.
    const uint8_t twoHundred[4] = {0x00, 0x00, 0x48, 0x43};
    EXPECT_EQ(std::memcmp(bytes.m_bytes.data() + objects, twoHundred, 4), 0);
    uint32_t magic = 0;
    std::memcpy(&magic, bytes.m_bytes.data() + bytes.m_bytes.size() - 4, 4);
    EXPECT_EQ(magic, 0x12345678u);

    CQuadTree back;
    back.Deserialize(bytes);
    EXPECT_EQ(back.m_width, 2);
    EXPECT_EQ(back.m_cells.Count(), 256u);
    EXPECT_EQ(back.m_objects.Count(), 2u);
    EXPECT_EQ(back.m_lod1Objects.Count(), 1u);
    EXPECT_EQ(std::memcmp(back.m_objects.Data(), tree.m_objects.Data(), 64), 0);
}

TEST(FoliageGrid, ADamagedFormLeavesAnEmptyTreeThatDrawsNothing)
{
    CQuadTree tree = Built({Instance({2, 2, 1}), Instance({3, 2, 1}, true)});
    CByteSerializer good;
    tree.Serialize(good);
    // Both instances lie in cell 0 of block 0, so the bytes at cellsAt are the first cell's
    // ranges. With two objects the highest valid last index is 1, and with one LOD 1 object it is
    // 0, so the values 2 and 1 written below are each one too far. Cutting 40 bytes removes
    // exactly the LOD 1 count, its object and the magic.
    const size_t cellsAt = 4 * 4 + 4 + 4 * 4 + 4; // after the block count and blocks, the cells
    const size_t objectsCountAt = cellsAt + 256 * 24 + 4;
    auto put = [](std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); };
    struct SCase
    {
        const char* m_name;
        std::function<void(std::vector<uint8_t>&)> m_damage;
    } const cases[] = {
        {"wrong magic", [&](std::vector<uint8_t>& b) { put(b, b.size() - 4, 0x12345677); }},
        {"truncated", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 40); }},
        {"block count not width × height", [&](std::vector<uint8_t>& b) { put(b, 0, 3); }},
        {"block count past the end", [&](std::vector<uint8_t>& b) { put(b, 16, 0x40000000); }},
        {"object count past the end", [&](std::vector<uint8_t>& b) { put(b, objectsCountAt, 0x7FFFFFF); }},
        {"occupied block past the cells", [&](std::vector<uint8_t>& b) { put(b, 20, 8); }},
        {"cell range past the objects", [&](std::vector<uint8_t>& b) { put(b, cellsAt + 4, 2); }},
        {"LOD 1 range past its objects", [&](std::vector<uint8_t>& b) { put(b, cellsAt + 12, 1); }},
        {"negative range start", [&](std::vector<uint8_t>& b) { put(b, cellsAt, -5); }},
        {"origin past the grid's reach", [&](std::vector<uint8_t>& b) { put(b, 8, 0x7FFFFFF); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        CByteSerializer bytes;
        // Each case damages a fresh copy, so the faults never add up.
        bytes.m_bytes = good.m_bytes;
        c.m_damage(bytes.m_bytes);
        CWarningLog log(LOG_ERROR);
        CQuadTree back;
        back.Deserialize(bytes);
        // Every kind of damage reports this same line, whichever check refused it.
        EXPECT_TRUE(log.HasLine("CQuadTree::Deserialize magic number mismatch\n"));
        EXPECT_TRUE(back.m_cells.Empty());
        EXPECT_TRUE(back.m_objects.Empty());
        CQuadTree::STraverseParams params = LookAlongY({2, -10, 1}, 40.0f, EFoliageScaling::None);
        std::vector<ParticleInstancingVertex> out;
        // An emptied tree must still accept a traversal and write nothing.
        EXPECT_EQ(Traverse(back, params, out), 0);
    }
}
} // namespace
