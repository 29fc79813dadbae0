// The foliage density field and placement: the seeded draw, the field
// rasterised from a spawn geometry in memory, and the instances an element
// places over a field: their count per density, their height between
// neighbouring cells, their reproducibility and the packed range.
#include "engine/effects/foliage/FoliageManager.h"
#include "tests/engine/effects/FoliageSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace FoliageTest;
using SFieldValue = CFoliageGraph::SFieldValue;
using Objects = CQuadTree::Array<CQuadTree::SObject>;

// CreateDensityField turns a spawn geometry built in memory into a grid of field values, and
// AddVegetation walks such a grid and appends packed instances; the tests run these steps alone or
// in sequence. Cells are 0.5 m wide and stored row by row, so a density of 4 per square metre
// means one instance per cell. The seed goes in by reference and each draw adds 1 to it, so its
// advance counts the draws. Ground makes a level cell facing up.
constexpr SFieldValue Ground(float density, float height = 0.0f) { return {density, height, {0.0f, 0.0f, 1.0f}}; }

struct SPlaced
{
    Objects m_objects;
    int m_seed;
    uint32_t m_skipped = 0;
};

// The row count is the field's size divided by width, so width must not be 0 and has to divide the
// size. The advanced seed comes back in the result.
SPlaced Place(const CFoliageElement& element, const std::vector<SFieldValue>& field, unsigned width,
              Vec3 origin = Vec3(0, 0, 0), int seed = 0x12345678)
{
    SPlaced placed{{}, seed};
    CFoliageGraph::AddVegetation(&element, placed.m_seed, field.data(), width,
                                 static_cast<unsigned>(field.size() / width), origin, placed.m_objects,
                                 placed.m_skipped);
    return placed;
}

std::unique_ptr<CFoliageElement> Element(float densityMin, float densityMax)
{
    auto element = std::make_unique<CFoliageElement>();
    element->m_densityMin = densityMin;
    element->m_densityMax = densityMax;
    // An index other than 0 lets a test see that the instances copy it.
    element->m_batchIndex = 3;
    return element;
}

// The seed alone fixes the value, down to the bit; a change to the draw or to its step would move
// what a stored seed grows.
TEST(FoliagePlacement, TheDrawFollowsItsSeed)
{
    int seed = 0x12345678;
    const float first = CFoliageGraph::Random(seed);
    EXPECT_EQ(seed, 0x12345679);
    EXPECT_EQ(std::bit_cast<uint32_t>(first), 0x3E115ECCu);
    EXPECT_FLOAT_EQ(first, 0.14196318f);
    EXPECT_FLOAT_EQ(CFoliageGraph::Random(seed), 0.31552160f);
    EXPECT_FLOAT_EQ(CFoliageGraph::Random(seed), 0.42996734f);

    // The step past the largest int wraps to the smallest.
    int wrapping = 0x7FFFFFFF;
    CFoliageGraph::Random(wrapping);
    EXPECT_EQ(wrapping, int(0x80000000u));
}

TEST(FoliagePlacement, TheDensityGivesTheCandidatesOfACell)
{
    // Per cell one density draw; per candidate an acceptance draw unless the
    // expected count is whole, then seven draws for each kept instance.
    constexpr unsigned Cells = 64;
    struct SCase
    {
        float m_min, m_max, m_density;
        int m_candidates; // per cell; 0: no candidate
        bool m_whole;
    } const cases[] = {
        {1.0f, 1.0f, 1.0f, 1, false}, // 0.25
        {5.0f, 5.0f, 1.0f, 2, false}, // 1.25
        {4.0f, 4.0f, 1.0f, 1, true},  // exactly 1
        {8.0f, 8.0f, 1.0f, 2, true},  // exactly 2
        {1.0f, 1.0f, 0.0f, 0, false}, // nothing grows
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_min << " " << c.m_max << " " << c.m_density);
        const auto element = Element(c.m_min, c.m_max);
        const SPlaced placed = Place(*element, std::vector<SFieldValue>(Cells, Ground(c.m_density)), 8);
        const int kept = static_cast<int>(placed.m_objects.Count());
        const int acceptance = c.m_whole ? 0 : c.m_candidates;
        // At density 4 this gives 64 × (1 + 0) + 64 × 7 = 512 draws; on ground of density 0 just
        // the 64 density draws remain.
        EXPECT_EQ(placed.m_seed - 0x12345678, int(Cells) * (1 + acceptance) + kept * 7);
        if (c.m_whole)
            EXPECT_EQ(kept, int(Cells) * c.m_candidates);
        else if (c.m_candidates)
            EXPECT_GT(kept, 0);
        else
            EXPECT_EQ(kept, 0);
        if (c.m_candidates && !c.m_whole)
        {
            // At density 1 the 64 candidates keep about 16, below the limit of 32; at density 5
            // the 128 candidates keep about 32, below 64.
            EXPECT_LT(kept, int(Cells) * c.m_candidates / 2) << "each kept with probability 0.25";
        }
    }

    // One cell at 0.25: kept exactly when its acceptance draw is at most 0.25.
    for (int seed = 0; seed < 16; ++seed)
    {
        // Repeats the cell's draws by hand: the first goes to the density, fixed here as both
        // bounds are 1, and the second decides acceptance.
        int replay = seed;
        CFoliageGraph::Random(replay);
        const bool expected = CFoliageGraph::Random(replay) <= 0.25f;
        const auto element = Element(1.0f, 1.0f);
        EXPECT_EQ(Place(*element, {Ground(1.0f)}, 1, Vec3(0, 0, 0), seed).m_objects.Count(), expected ? 1u : 0u);
    }
}

TEST(FoliagePlacement, AnInstanceStandsInItsCellAtTheInterpolatedHeight)
{
    // Two cells: the left at height 0, the right at 2 (or uncovered).
    struct SCase
    {
        // With a zero normal the right cell counts as uncovered and the left one must not slope
        // towards it, though its density of 1 still grows an instance there.
        SFieldValue m_right;
        bool m_rightInterpolated;
    } const cases[] = {
        {Ground(1.0f, 2.0f), true},
        {{1.0f, 2.0f, {0.0f, 0.0f, 0.0f}}, false},
    };
    for (const SCase& c : cases)
    {
        const auto element = Element(4.0f, 4.0f); // one instance per cell
        element->m_scaleMin = Vec3(2, 2, 2);
        element->m_scaleMax = Vec3(2, 2, 2);
        const SPlaced placed = Place(*element, {Ground(1.0f, 0.0f), c.m_right}, 2, Vec3(10, -4, 0));
        ASSERT_EQ(placed.m_objects.Count(), 2u);
        const Vec3 left = placed.m_objects[0].GetPosition();
        const Vec3 right = placed.m_objects[1].GetPosition();
        EXPECT_GE(left.x, 10.0f);
        EXPECT_LT(left.x, 10.5f);
        EXPECT_GE(left.y, -4.0f);
        EXPECT_LT(left.y, -3.5f);
        // Twice the offset in x is the fraction of the 0.5 m cell crossed, and the ground rises 2
        // m over it: at x = 10.25 the height is 0.5 × 2 = 1.
        const float expectedLeft = c.m_rightInterpolated ? (left.x - 10.0f) * 2.0f * 2.0f : 0.0f;
        // The slope is 4, so 5 mm of packed x shifts the expected height by 2 cm; the tolerance
        // leaves room for packing z as well.
        EXPECT_NEAR(left.z, expectedLeft, 0.03f) << "x packed to 5 mm after the height";
        EXPECT_NEAR(right.z, 2.0f, 0.006f) << "the last column interpolates with itself";

        float rows[3][3];
        placed.m_objects[0].GetRows(rows);
        EXPECT_FLOAT_EQ(rows[2][2], 2.0f) << "upright and scaled";
        EXPECT_EQ(placed.m_objects[0].m_batchIndex, 3);
        EXPECT_EQ(placed.m_objects[0].m_one, 0x3C00);
    }
}

// The third column of the rows is the instance's up axis. On a 45 degree slope facing +x it must
// equal the normal, about (0.707, 0, 0.707), within packing error.
TEST(FoliagePlacement, AlignedInstancesStandAlongTheGroundNormal)
{
    const auto element = Element(4.0f, 4.0f);
    element->m_alignWithNormal = true;
    const float n = 0.70710678f;
    const SPlaced placed = Place(*element, {{1.0f, 0.0f, {n, 0.0f, n}}}, 1);
    ASSERT_EQ(placed.m_objects.Count(), 1u);
    float rows[3][3];
    placed.m_objects[0].GetRows(rows);
    EXPECT_NEAR(rows[0][2], n, 1e-3f);
    EXPECT_NEAR(rows[1][2], 0.0f, 1e-3f);
    EXPECT_NEAR(rows[2][2], n, 1e-3f);
}

// The cells start at x = 5242, 5242.5, 5243 and 5243.5 against a limit of 5242.88. The first fits,
// the last two never do, and the second depends on where its instance falls, so the sum is fixed
// but not the split.
TEST(FoliagePlacement, InstancesBeyondThePackedRangeAreSkippedAndCounted)
{
    const auto element = Element(4.0f, 4.0f);
    const SPlaced placed = Place(*element, std::vector<SFieldValue>(4, Ground(1.0f)), 4, Vec3(5242.0f, 0, 0));
    EXPECT_EQ(placed.m_objects.Count() + placed.m_skipped, 4u);
    EXPECT_GE(placed.m_skipped, 1u) << "the cells from 5,243 m on";
    for (const CQuadTree::SObject& object : placed.m_objects)
        EXPECT_LT(object.GetPosition().x, 5242.88f);
}

TEST(FoliagePlacement, TheFieldCoversTheSelectedMeshes)
{
    CSpawnGeometry spawn;
    // "lawn": 2 × 2 m at full density; "path": its right half again at none, later.
    spawn.AddMesh("lawn", {{{{{0, 0, 1}, 255}, {{2, 0, 1}, 255}, {{2, 2, 1}, 255}}},
                           {{{{0, 0, 1}, 255}, {{2, 2, 1}, 255}, {{0, 2, 1}, 255}}}});
    spawn.AddMesh("path", {{{{{1, 0, 1}, 0}, {{2, 0, 1}, 0}, {{2, 2, 1}, 0}}},
                           {{{{1, 0, 1}, 0}, {{2, 2, 1}, 0}, {{1, 2, 1}, 0}}}});
    struct SCase
    {
        const char* m_mesh;
        float m_leftDensity, m_rightDensity;
    } const cases[] = {{"lawn", 1.0f, 1.0f}, {"*", 1.0f, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_mesh);
        unsigned width = 0, height = 0;
        Vec3 origin(9, 9, 9);
        Box level = Box::Empty();
        std::unique_ptr<SFieldValue[]> field(
            CFoliageGraph::CreateDensityField(&spawn, String(c.m_mesh), width, height, origin, level));
        ASSERT_EQ(width, 4u);
        ASSERT_EQ(height, 4u);
        EXPECT_EQ(origin, Vec3(0, 0, 0));
        EXPECT_EQ(level.min, Vec3(0, 0, 2)) << "corner z in field cells";
        EXPECT_EQ(level.max, Vec3(2, 2, 2));
        // Row 1, first and last column. The last also lies under the path, whose vertices carry
        // density 0: with * the path is filled after the lawn and overwrites it, with lawn it is
        // left out.
        const SFieldValue& left = field[1 * 4 + 0];
        const SFieldValue& right = field[1 * 4 + 3];
        EXPECT_FLOAT_EQ(left.m_density, c.m_leftDensity);
        EXPECT_FLOAT_EQ(right.m_density, c.m_rightDensity) << "the later triangle wins";
        EXPECT_FLOAT_EQ(left.m_height, 1.0f);
        EXPECT_FLOAT_EQ(left.m_normal[2], 1.0f);
    }
}

// The triangle's long side runs along x + y = 2, through the far corner of the 1 m field, so the 2
// × 2 cells lie inside it. Filling has to be clipped to the grid, or it would write outside the
// array.
TEST(FoliagePlacement, TrianglesReachingPastTheFieldFillOnlyItsCells)
{
    CSpawnGeometry spawn;
    spawn.AddMesh("ground", {{{{{-3, -3, 0}, 255}, {{5, -3, 0}, 255}, {{-3, 5, 0}, 255}}}});
    spawn.Chunk(0).m_bounds = Box(Vec3(0, 0, 0), Vec3(1, 1, 0)); // the field covers less than the triangle
    unsigned width = 0, height = 0;
    Vec3 origin;
    Box level = Box::Empty();
    std::unique_ptr<SFieldValue[]> field(
        CFoliageGraph::CreateDensityField(&spawn, String("ground"), width, height, origin, level));
    ASSERT_EQ(width * height, 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(field[i].m_density, 1.0f) << i;
}

TEST(FoliagePlacement, AMeshNameThatMatchesNothingWarnsAndPlacesNothing)
{
    CSpawnGeometry spawn;
    spawn.AddMesh("lawn", {{{{{0, 0, 1}, 255}, {{2, 0, 1}, 255}, {{2, 2, 1}, 255}}}});
    CWarningLog log;
    // Not 0, so that the checks show the sizes were cleared.
    unsigned width = 7, height = 7;
    Vec3 origin;
    Box level = Box::Empty();
    std::unique_ptr<SFieldValue[]> field(
        CFoliageGraph::CreateDensityField(&spawn, String("moss"), width, height, origin, level));
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(level, Box::Empty());
    EXPECT_TRUE(log.HasLine("CFoliageGraph::CreateDensityField no triangles for mesh 'moss'\n"));
    int seed = 1;
    Objects objects;
    uint32_t skipped = 0;
    const auto element = Element(1.0f, 1.0f);
    // With a width and height of 0 there is no cell to read, so the result for an unmatched name
    // can be passed straight on.
    CFoliageGraph::AddVegetation(element.get(), seed, field.get(), width, height, origin, objects, skipped);
    EXPECT_TRUE(objects.Empty());
}

// Sloped ground and mixed densities bring interpolation and acceptance into play, and the required
// count above 10 keeps two empty runs from passing as equal.
TEST(FoliagePlacement, TheSameGraphSeedAndMeshGiveTheSameInstances)
{
    CSpawnGeometry spawn;
    spawn.AddMesh("lawn", {{{{{0, 0, 1}, 255}, {{6, 0, 2}, 128}, {{6, 6, 1}, 255}}},
                           {{{{0, 0, 1}, 255}, {{6, 6, 1}, 255}, {{0, 6, 0}, 64}}}});
    const auto element = Element(1.0f, 5.0f);
    element->m_scaleMin = Vec3(0.8f, 0.8f, 0.8f);
    element->m_scaleMax = Vec3(1.2f, 1.2f, 1.2f);
    std::vector<uint8_t> runs[2];
    for (std::vector<uint8_t>& run : runs)
    {
        unsigned width = 0, height = 0;
        Vec3 origin;
        Box level = Box::Empty();
        std::unique_ptr<SFieldValue[]> field(
            CFoliageGraph::CreateDensityField(&spawn, String("*"), width, height, origin, level));
        // The seed starts over for each run, as AddVegetation moves it on; one seed carried
        // through both would place the second run differently.
        SPlaced placed{{}, 0x12345678};
        CFoliageGraph::AddVegetation(element.get(), placed.m_seed, field.get(), width, height, origin, placed.m_objects,
                                     placed.m_skipped);
        ASSERT_GT(placed.m_objects.Count(), 10u);
        // Raw bytes are compared, so a difference too small for a tolerance check still fails the
        // test.
        const auto* bytes = reinterpret_cast<const uint8_t*>(placed.m_objects.Data());
        run.assign(bytes, bytes + placed.m_objects.Count() * sizeof(CQuadTree::SObject));
    }
    EXPECT_EQ(runs[0], runs[1]);
}
} // namespace
