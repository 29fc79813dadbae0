// The ".navmesh" file over in-memory files: its byte layout, what a load
// rebuilds and what it keeps, the error log of downward triangles (in the
// preference folder) and their warnings, and the files the reader refuses.
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "src/pathlib/BinTree.h"
#include "src/pathlib/Navmesh.h"
#include "tests/core/system/PrefFolder.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using PathLib::CNavmesh;

// The bytes of a ".navmesh" file, built field by field.
struct SNavmeshFileBytes : TPathlibFileBytes<SNavmeshFileBytes>
{
    // The float parameters turn whole numbers such as -10 into four-byte floats, so a vertex
    // always takes 12 bytes.
    SNavmeshFileBytes& Vertex(float x, float y, float z) { return Put(x).Put(y).Put(z); }
    // Three 16-bit vertex indices, 6 bytes. Their order matters: a triangle that runs clockwise
    // seen from above is reported as facing down.
    SNavmeshFileBytes& Triangle(uint16_t a, uint16_t b, uint16_t c) { return Put(a).Put(b).Put(c); }
};

class NavmeshFile : public testing::Test
{
protected:
    // A fresh in-memory file (an in-memory file keeps bytes past what a
    // writer writes, so every test writes to a new one).
    static std::string Path(const char* name) { return std::string("navmeshtest\\") + name + ".navmesh"; }
    // Saves into a fresh file and returns its bytes. A failed save is recorded but does not stop
    // the test, so the caller still gets whatever the file holds.
    static std::string Save(CNavmesh& mesh, const char* name)
    {
        const std::string path = Path(name);
        PathlibTestFreshFile(path);
        EXPECT_TRUE(mesh.SaveGeometry(path.c_str()));
        return PathlibTestReadFile(path);
    }

    // Puts the error log in memory before each test, so reports of one test do not show up in the
    // next.
    void SetUp() override { PathlibTestFreshFile(PathlibTestErrorLogPath()); }
    // The in-memory log is taken away again, as NavmeshErrorLog below expects the log in a real
    // folder.
    void TearDown() override { GFileSystem.RemoveVirtualFile(String(PathlibTestErrorLogPath().c_str())); }
};

// Compares bit by bit: 12 bytes for a vertex, 6 for a triangle. The counts are checked first with
// fatal assertions because the lengths come from mesh a alone, and a longer a would read past the
// end of b. A fatal failure leaves this helper, not the calling test.
void ExpectSameGeometry(const CNavmesh& a, const CNavmesh& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    EXPECT_EQ(std::memcmp(a.GetVertices(), b.GetVertices(), 12u * a.GetVertexCount()), 0);
    EXPECT_EQ(std::memcmp(a.GetTriangles(), b.GetTriangles(), 6u * a.GetTriangleCount()), 0);
}
} // namespace

TEST_F(NavmeshFile, EmptyAreaMeshIsSixtyEightBytesAndLoadsBackEqual)
{
    CNavmesh mesh;
    mesh.CreateEmpty();
    const std::string bytes = Save(mesh, "empty");
    SNavmeshFileBytes expected;
    // The layout is a 32-bit version, a 16-bit vertex count, the vertices, a 16-bit triangle count
    // and the triangles.
    expected.Put(uint32_t(1)).Put(uint16_t(4));
    expected.Vertex(-10, -10, 0).Vertex(-10, 10, 0).Vertex(10, 10, 0).Vertex(10, -10, 0);
    // The corners are listed clockwise, but both triangles name them counter-clockwise seen from
    // above, so they face up.
    expected.Put(uint16_t(2)).Triangle(0, 2, 1).Triangle(0, 3, 2);
    // 4 + 2 + 4 × 12 + 2 + 2 × 6 = 68. Fatal, so a wrong size is reported before the contents are
    // compared.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes, expected.m_bytes);

    CNavmesh loaded;
    ASSERT_TRUE(loaded.LoadGeometry(Path("empty").c_str()));
    ExpectSameGeometry(loaded, mesh);
    // Neither the bounding box nor the tree is among the 68 bytes, so the load has to rebuild
    // both.
    EXPECT_EQ(loaded.GetBoundingBox(), mesh.GetBoundingBox());
    EXPECT_NE(loaded.GetBinTree(), nullptr);
    // The point lies 0.5 above the mesh and still finds a triangle.
    EXPECT_NE(loaded.GetTriangle(Vec3(3.0f, -2.0f, 0.5f)), PathLib::INVALID_TRIANGLE);
}

// Takes each named shape two ways, through a file and straight into a mesh, and expects the same
// result from both.
TEST_F(NavmeshFile, ShapesSaveAndLoadBackEqual)
{
    const char* const names[] = {"plane", "hole", "floors", "ramp", "sample"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        NavmeshWriter::SShape shape;
        ASSERT_TRUE(NavmeshWriter::MakeNamedShape(name, shape));
        const std::string path = Path(name);
        PathlibTestFreshFile(path);
        ASSERT_TRUE(NavmeshWriter::WriteShape(shape, path.c_str()));
        // The fixed part is 8 bytes: 4 for the version and 2 for each of the two counts.
        EXPECT_EQ(PathlibTestReadFile(path).size(), 8u + 12u * shape.m_vertices.size() + 6u * shape.m_triangles.size());

        CNavmesh written, loaded;
        NavmeshWriter::ApplyShape(shape, written);
        ASSERT_TRUE(loaded.LoadGeometry(path.c_str()));
        ExpectSameGeometry(loaded, written);
        // The file holds no neighbours, so equality here shows that the load computes them just as
        // a mesh built directly does.
        EXPECT_EQ(std::memcmp(loaded.GetNeighbours(), written.GetNeighbours(), 6u * written.GetTriangleCount()), 0);
    }
}

TEST_F(NavmeshFile, NoVerticesAndNoTrianglesLoadAsAnEmptyMesh)
{
    // The shortest valid file: a version and two zero counts, 8 bytes in all.
    PathlibTestSetFile(Path("nothing"), SNavmeshFileBytes().Put(uint32_t(1)).Put(uint16_t(0)).Put(uint16_t(0)).m_bytes);
    CNavmesh mesh;
    ASSERT_TRUE(mesh.LoadGeometry(Path("nothing").c_str()));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    EXPECT_EQ(mesh.GetBoundingBox(), Box::Empty());
    // A lookup must cope with a mesh without triangles and answer that there is none.
    EXPECT_EQ(mesh.GetTriangle(Vec3(0.0f, 0.0f, 0.0f)), PathLib::INVALID_TRIANGLE);
    EXPECT_EQ(Save(mesh, "nothing_again").size(), 8u);
}

TEST_F(NavmeshFile, OtherVersionsAreRefusedAfterTheVersionWord)
{
    CWarningLog warnings;
    // Version 2 alone, and version 2 before a whole valid mesh.
    const std::string alone = SNavmeshFileBytes().Put(uint32_t(2)).m_bytes;
    // Everything after the version word is valid, so the version alone can be the reason for the
    // refusal.
    const std::string whole = SNavmeshFileBytes()
                                  .Put(uint32_t(2))
                                  .Put(uint16_t(3))
                                  .Vertex(0, 0, 0)
                                  .Vertex(1, 0, 0)
                                  .Vertex(0, 1, 0)
                                  .Put(uint16_t(1))
                                  .Triangle(0, 1, 2)
                                  .m_bytes;
    for (const std::string& bytes : {alone, whole})
    {
        PathlibTestSetFile(Path("version2"), bytes);
        CNavmesh mesh;
        EXPECT_FALSE(mesh.LoadGeometry(Path("version2").c_str()));
        // A refused load must leave the mesh in its unloaded state, with no vertices taken over.
        EXPECT_FALSE(mesh.IsNavmeshLoaded());
        EXPECT_EQ(mesh.GetVertexCount(), 0);
    }
    // Another version is refused silently, unlike the damaged files further down, which each give
    // a warning.
    EXPECT_TRUE(warnings.m_lines.empty());

    // A file that does not exist gives the same answer as a refused one: false and an unloaded
    // mesh.
    CNavmesh missing;
    EXPECT_FALSE(missing.LoadGeometry(Path("not_there").c_str()));
    EXPECT_FALSE(missing.IsNavmeshLoaded());
}

TEST_F(NavmeshFile, WeldedDuplicatesStayInTheFileWhileTrianglesUseTheFirst)
{
    // Vertex 3 lies where vertex 1 does; the second triangle names 3.
    const std::string bytes = SNavmeshFileBytes()
                                  .Put(uint32_t(1))
                                  .Put(uint16_t(5))
                                  .Vertex(0, 0, 0)
                                  .Vertex(1, 0, 0)
                                  .Vertex(0, 1, 0)
                                  .Vertex(1, 0, 0)
                                  .Vertex(1, 1, 0)
                                  .Put(uint16_t(2))
                                  .Triangle(0, 1, 2)
                                  .Triangle(3, 4, 2)
                                  .m_bytes;
    PathlibTestSetFile(Path("duplicates"), bytes);
    CNavmesh mesh;
    ASSERT_TRUE(mesh.LoadGeometry(Path("duplicates").c_str()));
    // Welding redirects the triangles but does not remove the duplicate, so the other indices keep
    // their meaning.
    EXPECT_EQ(mesh.GetVertexCount(), 5);

    const std::string saved = Save(mesh, "duplicates_saved");
    std::string expected = bytes;
    // The offset skips the version and vertex count (6), five vertices (60), the triangle count
    // (2) and the first triangle (6). Byte 74 thus starts the second triangle's first index, which
    // changes from 3 to 1; all other bytes must stay the same.
    expected.replace(6 + 60 + 2 + 6, 2, SNavmeshFileBytes().Put(uint16_t(1)).m_bytes);
    EXPECT_EQ(saved, expected);
}

TEST_F(NavmeshFile, ClockwiseTrianglesLoadWithOneDownLineAndWarningEach)
{
    CWarningLog warnings;
    const std::string bytes = SNavmeshFileBytes()
                                  .Put(uint32_t(1))
                                  .Put(uint16_t(4))
                                  .Vertex(0, 0, 0)
                                  .Vertex(0, 1, 0)
                                  .Vertex(1, 0, 0)
                                  .Vertex(1, 1, 0.5f)
                                  .Put(uint16_t(2))
                                  .Triangle(0, 1, 2)
                                  .Triangle(1, 3, 2)
                                  .m_bytes;
    // Both triangles run clockwise seen from above. The first goes (0, 0), (0, 1), (1, 0), so its
    // normal points down.
    PathlibTestSetFile(Path("clockwise"), bytes);
    CNavmesh mesh;
    ASSERT_TRUE(mesh.LoadGeometry(Path("clockwise").c_str()));
    // Facing down is reported but is no reason to drop a triangle or refuse the file.
    EXPECT_EQ(mesh.GetTriangleCount(), 2);
    // The c_str() ends the comparison at the first zero byte of the log. Each line gives the
    // triangle's index and its three corners with six decimals.
    EXPECT_EQ(PathlibTestReadFile(PathlibTestErrorLogPath()).c_str(),
              std::string("DOWN 0; 0.000000, 0.000000, 0.000000; 0.000000, 1.000000, 0.000000; "
                          "1.000000, 0.000000, 0.000000\n"
                          "DOWN 1; 0.000000, 1.000000, 0.000000; 1.000000, 1.000000, 0.500000; "
                          "1.000000, 0.000000, 0.000000\n"));
    EXPECT_EQ(warnings.Count("NAVMESH ERROR!\nDOWN 0; "), 1);
    EXPECT_EQ(warnings.Count("NAVMESH ERROR!\nDOWN 1; "), 1);
    // The total makes sure that there is no third report besides the two matched above.
    EXPECT_EQ(warnings.Count("NAVMESH ERROR!"), 2);
    // They stay in the mesh and answer by their planes.
    float height = 0.0f;
    // The point is inside triangle 0, since 0.2 + 0.2 is less than 1, and that triangle lies flat
    // at height 0.
    EXPECT_TRUE(mesh.ComputeHeight(Vec3(0.2f, 0.2f, 0.0f), height));
    EXPECT_NEAR(height, 0.0f, 1e-5f);
}

// The error log goes to the user's preference folder, here a temporary one,
// and not to the current folder.
class NavmeshErrorLog : public CPrefFolderTest
{
};

TEST_F(NavmeshErrorLog, IsWrittenInThePreferenceFolder)
{
    // The current folder is moved to a subfolder, so a log written to a relative path would land
    // there and be caught by the Exists() check below.
    const std::string work = Path("work");
    ASSERT_TRUE(std::filesystem::create_directory(work));
    ASSERT_EQ(chdir(work.c_str()), 0);
    CWarningLog warnings;
    CNavmesh mesh;
    // Filling a mesh directly reports downward triangles too; no file has to be loaded.
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeClockwiseTriangle(), mesh);
    EXPECT_EQ(PrefText("navmesh_errors.log"),
              "DOWN 0; 0.000000, 0.000000, 0.000000; 0.000000, 1.000000, 0.000000; 1.000000, 0.000000, 0.000000\n");
    EXPECT_FALSE(Exists("work/navmesh_errors.log"));
    EXPECT_EQ(warnings.Count("NAVMESH ERROR!\nDOWN 0; "), 1);
}

namespace
{
// Global because the warning hook is a plain function pointer and has no argument through which a
// test could pass its own list.
std::vector<std::string> GNavmeshFileTestWarnings;

// Has the signature SetWarning() expects. The unnamed number is ignored, and the file and text are
// joined so that one string comparison covers both.
void NavmeshFileTestWarning(const char* file, unsigned, const char* text)
{
    GNavmeshFileTestWarnings.push_back(std::string(file) + ": " + text);
}
} // namespace

TEST_F(NavmeshFile, InstalledWarningTakesTheReportsUntilReset)
{
    // The list outlives a single run of the test, so entries from an earlier run must go first.
    GNavmeshFileTestWarnings.clear();
    CWarningLog warnings;
    // The hook is static and applies to every mesh, so it has to be reset before the test ends.
    CNavmesh::SetWarning(NavmeshFileTestWarning);
    CNavmesh quiet;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeClockwiseTriangle(), quiet);
    // Null brings back the default reporting. This comes before the assertions, so a fatal failure
    // cannot leave the hook installed.
    CNavmesh::SetWarning(nullptr);
    ASSERT_EQ(GNavmeshFileTestWarnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(GNavmeshFileTestWarnings[0].rfind("src/pathlib/navmesh: NAVMESH ERROR!\nDOWN 0; ", 0), 0u);
    EXPECT_FALSE(warnings.Has("NAVMESH ERROR!"));
    // The hook replaces the warning, not the log file, which still gets its line.
    EXPECT_EQ(PathlibTestReadFile(PathlibTestErrorLogPath()).rfind("DOWN 0; ", 0), 0u) << "the log file still";

    CNavmesh again;
    NavmeshWriter::ApplyShape(NavmeshWriter::MakeClockwiseTriangle(), again);
    // The hook's list stays at one entry while the default log gains its first, so the reset took
    // effect.
    EXPECT_EQ(GNavmeshFileTestWarnings.size(), 1u);
    EXPECT_EQ(warnings.Count("WARNING! src/pathlib/navmesh("), 1);
}

TEST_F(NavmeshFile, TruncatedFilesAndBadIndicesAreRefusedWithAMessage)
{
    // The pieces are valid and are cut or extended below: a 6-byte head announcing three vertices,
    // 36 bytes of vertices, and 8 bytes with one triangle.
    const std::string head = SNavmeshFileBytes().Put(uint32_t(1)).Put(uint16_t(3)).m_bytes;
    const std::string vertices = SNavmeshFileBytes().Vertex(0, 0, 0).Vertex(1, 0, 0).Vertex(0, 1, 0).m_bytes;
    const std::string oneTriangle = SNavmeshFileBytes().Put(uint16_t(1)).Triangle(0, 1, 2).m_bytes;
    struct SCase
    {
        const char* what;
        std::string bytes;
        // The part of the warning that must appear, including the numbers the reader had reached.
        const char* message;
    };
    // Most cuts stop one byte short: 3 of 4 version bytes, 35 of 36 vertex bytes, 5 of 6 triangle
    // bytes after the count. When a count itself is missing, the message gives it as 0. With three
    // vertices the highest valid index is 2, so 3 is the first one refused.
    const SCase cases[] = {
        {"a short version word", head.substr(0, 3), "truncated in its version"},
        {"no vertex count", head.substr(0, 4), "truncated in its 0 vertices"},
        {"65535 vertices announced", SNavmeshFileBytes().Put(uint32_t(1)).Put(uint16_t(0xFFFF)).m_bytes + vertices,
         "truncated in its 65535 vertices"},
        {"a vertex cut short", head + vertices.substr(0, 35), "truncated in its 3 vertices"},
        {"no triangle count", head + vertices, "truncated in its 0 triangles"},
        {"a triangle cut short", head + vertices + oneTriangle.substr(0, 7), "truncated in its 1 triangles"},
        {"more triangles announced than there are",
         head + vertices + SNavmeshFileBytes().Put(uint16_t(2)).Triangle(0, 1, 2).m_bytes,
         "truncated in its 2 triangles"},
        {"an index equal to the vertex count",
         head + vertices + SNavmeshFileBytes().Put(uint16_t(1)).Triangle(0, 3, 2).m_bytes,
         "triangle 0 names vertex 3 of 3"},
        {"an index of 0xFFFF",
         head + vertices + SNavmeshFileBytes().Put(uint16_t(2)).Triangle(0, 1, 2).Triangle(2, 1, 0xFFFF).m_bytes,
         "triangle 1 names vertex 65535 of 3"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new log for each case, so the counts of 1 below cannot include an earlier warning.
        CWarningLog warnings;
        PathlibTestSetFile(Path("bad"), c.bytes);
        CNavmesh mesh;
        EXPECT_FALSE(mesh.LoadGeometry(Path("bad").c_str()));
        EXPECT_FALSE(mesh.IsNavmeshLoaded());
        // Nothing read before the error may remain, even in the cases where all three vertices
        // were read in full.
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
        EXPECT_EQ(mesh.GetBinTree(), nullptr);
        EXPECT_EQ(warnings.Count(c.message), 1) << (warnings.m_lines.empty() ? "" : warnings.m_lines[0]);
        // The warning also has to name the file, so that a user can tell which one is damaged.
        EXPECT_EQ(warnings.Count(Path("bad")), 1);
    }

    // The whole file, for comparison, loads.
    PathlibTestSetFile(Path("good"), head + vertices + oneTriangle);
    CNavmesh mesh;
    EXPECT_TRUE(mesh.LoadGeometry(Path("good").c_str()));
}
