// The water mesh bake: the ring grid's counts, the edge weights and the
// horizon skirt, the half floats of its texture coordinates, the two files
// it writes and its answer when they cannot be written.
#include "engine/effects/water/WaterBake.h"

#include "engine/resource/GeometryRes.h"
#include "engine/world/WorldVars.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
// Runs the water mesh job and checks its results in memory, on disk and through the geometry
// resource that reads them back. Each test has the fixture's MakeJob build a job, then either
// calls Process, which fills the buffers and writes the .qzm and .meta files, or calls the fill
// and edge steps directly on a tiny patch. The files go to a temporary folder named after the
// process, removed in TearDown. The far plane is fixed at 3000 before a job runs, since the
// outermost vertices are placed by it.
class WaterBakeTest : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        m_folder = std::filesystem::temp_directory_path() / ("ironvale_water_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        VFarZ.Set(3000.0f);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        TGlobalStateTest<>::TearDown();
    }

    CJobGenerateWater MakeJob(const std::string& path) const
    {
        // Static because the constructor is handed a pointer: the array still exists after this
        // function returns, whether or not the job keeps the address.
        static const int origin[2] = {0, 0};
        return CJobGenerateWater(String(path.c_str()), String("water_ss"), Vec3(0.005f, 0.005f, 0.0f),
                                 Vec3(3.0f, 3.0f, 0.0f), origin, 0.0f);
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

TEST_F(WaterBakeTest, FillsTheBuffersExactly)
{
    CJobGenerateWater job = MakeJob((m_folder / "water").string());
    EXPECT_TRUE(job.Process());
    EXPECT_EQ(job.GetVertexCount(), 34200u);
    EXPECT_EQ(job.GetIndexCount(), 100008u);
    EXPECT_EQ(job.GetIndexCount() / 3, 33336u);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < job.GetIndexCount(); ++i)
        largest = std::max<uint32_t>(largest, job.GetIndices()[i]);
    // With 34200 vertices the last index is 34199, which fits the 16-bit indices. Equality, rather
    // than less-than, also shows that the final vertex is used.
    EXPECT_EQ(largest, 34199u) << "every index names a written vertex";
}

TEST_F(WaterBakeTest, WeightsFadeAndTheOuterEdgeReachesTheFarPlane)
{
    struct SCase
    {
        float m_x, m_y;       // where the vertex is baked
        float m_endX, m_endY; // where it ends
        float m_weight;       // its edge weight
    };
    // The fade runs over the 45 units from 160 to 205. At 200 the vertex is 40 units in, so the
    // factor is 1 - 40/45 = 1/9, and its square gives the weight 0.0123. Where both axes fade, the
    // two squares are multiplied: at (170, 170) it is 0.605 * 0.605 = 0.366.
    const float fade40 = 1.0f - 40.0f / 45.0f;
    const float fade10 = 1.0f - 10.0f / 45.0f;
    const SCase cases[] = {
        {216.0f, 0.0f, 3010.0f, 0.0f, 0.0f},                                          // pushed out to r_farZ + 10
        {0.0f, -216.0f, 0.0f, -3010.0f, 0.0f},                                        // the same downward
        {216.0f, 216.0f, 3010.0f / std::sqrt(2.0f), 3010.0f / std::sqrt(2.0f), 0.0f}, // radially
        {208.0f, 0.0f, 208.0f, 0.0f, 0.0f},                                           // past 205, within 210: kept
        {200.0f, 0.0f, 200.0f, 0.0f, fade40 * fade40},                                // fading in X
        {170.0f, 170.0f, 170.0f, 170.0f, (fade10 * fade10) * (fade10 * fade10)},      // in X and Y
        {100.0f, -150.0f, 100.0f, -150.0f, 1.0f},                                     // inside the fade
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.m_x << ", " << c.m_y << ")");
        // A patch of no size: its four vertices at the one point.
        CJobGenerateWater job = MakeJob((m_folder / "water").string());
        job.FillVertices(2.0f, 1, 1, Vec3(c.m_x, c.m_y, 0.0f), Vec2(0.0f, 0.0f));
        ASSERT_EQ(job.GetVertexCount(), 4u);
        // The arguments are the first vertex and the count, the fade's start and end, the limit
        // past which a vertex is pushed out, and the radius it is pushed to. The push must come
        // before the texture coordinates are settled, as they are checked against the final
        // position.
        job.ExtendEdges(0, 4, 160.0f, 205.0f, 210.0f, 3010.0f);
        const CJobGenerateWater::SWaterVertex& v = job.GetVertices()[3];
        EXPECT_NEAR(v.m_x, c.m_endX, 1e-3f);
        EXPECT_NEAR(v.m_y, c.m_endY, 1e-3f);
        EXPECT_NEAR(v.m_weight, c.m_weight, 1e-6f);
        EXPECT_EQ(v.m_fill, 2.0f);
        EXPECT_EQ(v.m_tex1u, CJobGenerateWater::ToHalf(v.m_x * 3.0f)) << "coordinates follow the position";
        EXPECT_EQ(v.m_tex0v, CJobGenerateWater::ToHalf(v.m_y * 0.005f));
    }
}

TEST_F(WaterBakeTest, TheWholeGridEndsAtTheFarPlaneOrWithinTheRings)
{
    CJobGenerateWater job = MakeJob((m_folder / "water").string());
    job.Process();
    int pushed = 0;
    for (uint32_t i = 0; i < job.GetVertexCount(); ++i)
    {
        const CJobGenerateWater::SWaterVertex& v = job.GetVertices()[i];
        const float r = std::sqrt(v.m_x * v.m_x + v.m_y * v.m_y);
        // Each vertex is either on the 3010 circle with no weight or still inside the grid, whose
        // last kept line is at 208. Anything between the two would be a vertex pushed only part of
        // the way.
        if (std::fabs(r - 3010.0f) < 0.01f)
        {
            ++pushed;
            EXPECT_EQ(v.m_weight, 0.0f);
        }
        else
        {
            ASSERT_LE(std::max(std::fabs(v.m_x), std::fabs(v.m_y)), 208.0f) << i;
        }
    }
    EXPECT_GT(pushed, 0);
}

TEST(WaterBakeHalfTest, ConvertsAndSaturatesWithTheSign)
{
    struct SCase
    {
        float m_value;
        uint16_t m_half;
    };
    // 65504 is the largest half float. 65519 still rounds down to it, while 65520 is halfway to
    // the next step and saturates to 0x7FFF, with the sign bit added for negative values. Infinity
    // and NaN end there too. 1.00048828125 lies midway between 1 and the next half, and the even
    // one is 1.
    const SCase cases[] = {
        {0.0f, 0x0000},      {1.0f, 0x3C00},     {-2.0f, 0xC000},          {0.5f, 0x3800}, {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},  {65520.0f, 0x7FFF}, {-65520.0f, 0xFFFF},      {1e9f, 0x7FFF}, {INFINITY, 0x7FFF},
        {-INFINITY, 0xFFFF}, {NAN, 0x7FFF},      {1.00048828125f, 0x3C00}, // a tie rounds to even
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CJobGenerateWater::ToHalf(c.m_value), c.m_half) << c.m_value;
}

TEST_F(WaterBakeTest, WritesTheRawDataAndTheMetadata)
{
    CJobGenerateWater job = MakeJob((m_folder / "water").string());
    job.Process();

    const std::string raw = ReadFile(m_folder / "water.qzm");
    // A 16-byte header, 34200 vertices of 28 bytes (957600) and 100008 indices of 2 bytes (200016)
    // add up to 1157632.
    ASSERT_EQ(raw.size(), 1157632u);
    EXPECT_EQ(raw.substr(0, 4), "QZM ");
    // The reserved word starts at 1, so the 0 expected below has to come from the file.
    uint32_t version = 0, reserved = 1;
    std::memcpy(&version, raw.data() + 4, 4);
    std::memcpy(&reserved, raw.data() + 12, 4);
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(reserved, 0u);
    EXPECT_EQ(std::memcmp(raw.data() + 16, job.GetVertices(), 957600), 0);
    EXPECT_EQ(std::memcmp(raw.data() + 16 + 957600, job.GetIndices(), 200016), 0);

    const std::string bounds =
        "Bounds = ( -500.000000, -500.000000, -5.000000 )( 500.000000, 500.000000, 5.000000 )\r\n";
    // The file is read in binary, so the line ends are compared as they were written. The same
    // bounds stand under both the mesh and the chunk, and PrimCount is 100008 / 3.
    EXPECT_EQ(ReadFile(m_folder / "water.meta"),
              "[Geometry]\r\nMeshes = 1\r\nVertices = 34200\r\nIndices = 100008\r\nVertexFormat = 1\r\n"
              "[Mesh]\r\nName = \"Mesh01\"\r\nChunkStart = 0\r\nChunkCount = 1\r\nChildNum = 0\r\n" +
                  bounds + "[Chunk]\r\nBaseIndex = 0\r\nStartIndex = 0\r\nPrimCount = 33336\r\n" + bounds +
                  "Material = \"water_ss\"\r\n");
}

TEST_F(WaterBakeTest, TheGeometryResourceLoadsTheBakedPair)
{
    CJobGenerateWater job = MakeJob((m_folder / "water").string());
    job.Process();
    CPath path;
    // The "(cpu)" suffix is no part of the file names: the resource still finds water.qzm and
    // water.meta. Its raw data begins at the vertices, without the 16-byte header.
    path.Set(((m_folder / "water").string() + "(cpu)").c_str());
    CWarningLog log(LOG_ERROR);
    auto* geometry = new CGeometryRes(path);
    geometry->AddRef(false, 0);
    EXPECT_TRUE(geometry->IsMetaLoaded());
    // The message reads the first log line, which is only evaluated when the check fails and so a
    // line exists.
    EXPECT_TRUE(log.m_lines.empty()) << log.m_lines[0];
    EXPECT_EQ(geometry->GetVertexFormat(), VF_WATER);
    ASSERT_EQ(geometry->GetNumChunks(), 1u);
    EXPECT_EQ(geometry->GetNumTris(0), 33336u);
    EXPECT_EQ(geometry->GetChunkMaterialName(0, 0), String("water_ss"));
    ASSERT_EQ(geometry->GetRawDataSize(), 957600u + 200016u);
    EXPECT_EQ(std::memcmp(geometry->GetRawData(), job.GetVertices(), 957600), 0);
    geometry->RemoveRef(0);
    delete geometry; // not a manager's
}

TEST_F(WaterBakeTest, AFailedWriteIsLoggedAndStillAnswersTrue)
{
    // A plain file where the folder should be.
    std::ofstream(m_folder / "blocked") << "x";
    // A path below a plain file cannot be opened whatever the user's rights, so both writes fail
    // even for root. The log is then the only sign of it, as Process returns true.
    const std::string path = (m_folder / "blocked" / "water").string();
    CJobGenerateWater job = MakeJob(path);
    CWarningLog log(LOG_ERROR);
    EXPECT_TRUE(job.Process());
    EXPECT_TRUE(log.HasLine("Cannot write water raw data, file " + path + ".qzm\n"));
    EXPECT_TRUE(log.HasLine("Cannot write water meta, file " + path + ".meta\n"));
}

TEST(WaterBakeJobTest, NamesItself)
{
    const int origin[2] = {0, 0};
    // No fixture and no folder are needed, because Process is not called and nothing is written.
    CJobGenerateWater job(String("w"), String("m"), Vec3(0, 0, 0), Vec3(0, 0, 0), origin, 0.0f);
    EXPECT_STREQ(job.GetName(), "CJobGenerateWater");
    EXPECT_EQ(job.GetColor(), 0xff00ffffu);
}
} // namespace
