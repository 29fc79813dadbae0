// Convex shapes and their ".occluder" files over in-memory files: the bytes
// Save writes, what Load repairs and logs, the files it refuses, the path
// buffer's limit, and the two ways of building a shape from points.
#include "src/pathlib/ConvexShape.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using PathLib::CConvexShape;

// A shape's loader logs both warnings and errors.
const unsigned ConvexShapeLogMask = LOG_WARNING | LOG_ERROR;

// The bytes of a ".occluder" file: corners, boxes and whole pieces.
struct SConvexShapeFileBytes : TPathlibFileBytes<SConvexShapeFileBytes>
{
    // Writes bare coordinates with no count before them, so a case can announce a number of
    // corners that differs from the number that follows, as the one with 0xFFFF does.
    SConvexShapeFileBytes& Corners(std::initializer_list<Vec2> corners)
    {
        for (const Vec2& c : corners)
            Put(c.x).Put(c.y);
        return *this;
    }
    // Takes 24 bytes: the three floats of min, then the three of max.
    SConvexShapeFileBytes& BoxOf(const Box& box)
    {
        return Put(box.min.x).Put(box.min.y).Put(box.min.z).Put(box.max.x).Put(box.max.y).Put(box.max.z);
    }
    // One whole piece as the file holds it: a 16-bit corner count, 8 bytes for each corner, then
    // the box. That is 2 + 8n + 24 bytes, so 58 for a square and 50 for a triangle. An empty list
    // still writes a count of 0 and a box.
    SConvexShapeFileBytes& Piece(std::initializer_list<Vec2> corners, const Box& box)
    {
        Put(uint16_t(corners.size()));
        return Corners(corners).BoxOf(box);
    }
};

// The z range of -1 to 2 has to match the heights the tests pass to ComputeFromVerts for the unit
// square, because expected bytes are built from this constant and compared exactly.
const Box ConvexShapeTestBox(Vec3(0.0f, 0.0f, -1.0f), Vec3(1.0f, 1.0f, 2.0f));
// The array behind a list that is initialised from braces lives as long as the list itself, here
// the whole run. A list returned from a function would be left pointing at a dead array.
const std::initializer_list<Vec2> ConvexShapeTestSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The same four corners walked the other way from the same start. Reversing this list gives (1,
// 0), (1, 1), (0, 1), (0, 0), which begins at another corner than ConvexShapeTestSquare, so the
// two can't stand in for each other as an expected result.
const std::initializer_list<Vec2> ConvexShapeTestClockwiseSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const std::initializer_list<Vec2> ConvexShapeTestTriangle = {{2, 0}, {4, 0}, {3, 2}};

// Copies the corners into a vector so that one comparison covers count, order and exact values.
// The same polygon started from a different corner counts as different.
std::vector<Vec2> Corners(const CConvexShape& shape)
{
    return std::vector<Vec2>(shape.m_vertices.begin(), shape.m_vertices.end());
}

// Lists the chain in order, head first, and gives an empty list for null. The pointers are
// borrowed: they hold only while the head's owner keeps the chain alive.
std::vector<CConvexShape*> Pieces(CConvexShape* shape)
{
    std::vector<CConvexShape*> pieces;
    for (CConvexShape* piece = shape; piece; piece = piece->m_next)
        pieces.push_back(piece);
    return pieces;
}

// The chain from shape holds one piece for each of corners, with those
// corners and the box of the same place in boxes.
void ConvexShapeTestExpectPieces(CConvexShape& shape, const std::vector<std::vector<Vec2>>& corners,
                                 const std::vector<Box>& boxes)
{
    const std::vector<CConvexShape*> pieces = Pieces(&shape);
    // Stops this helper before the loop could index corners or boxes past their end; the calling
    // test goes on. The caller must pass as many boxes as corner lists, since that is not checked
    // here.
    ASSERT_EQ(pieces.size(), corners.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_EQ(Corners(*pieces[i]), corners[i]) << "piece " << i;
        EXPECT_EQ(pieces[i]->m_bbox, boxes[i]) << "piece " << i;
    }
}

// Names in this fixture carry no extension. Save and Load of the shape take such a name and add
// ".occluder" themselves, while the in-memory file helpers need the full path, so Path() stands
// between the two.
class ConvexShapeFile : public testing::Test
{
protected:
    static std::string Name(const char* name) { return std::string("occludertest\\") + name; }
    static std::string Path(const std::string& name) { return name + ".occluder"; }
    static void SetFile(const std::string& name, const std::string& bytes) { PathlibTestSetFile(Path(name), bytes); }
    // Saves into a fresh in-memory file and answers the bytes written.
    static std::string Save(const CConvexShape& shape, const std::string& name)
    {
        // Starting from a fresh file keeps bytes of an earlier save under the same name out of the
        // result.
        PathlibTestFreshFile(Path(name));
        EXPECT_TRUE(shape.Save(name.c_str()));
        return PathlibTestReadFile(Path(name));
    }
    // Takes ownership of the returned head, and through it of the whole chain. A refused file
    // gives a null pointer, which callers have to test before use.
    static std::unique_ptr<CConvexShape> Load(const std::string& name)
    {
        return std::unique_ptr<CConvexShape>(CConvexShape::Load(name.c_str()));
    }
};

TEST(ConvexShape, NewShapeIsEmptyAndUnkept)
{
    CConvexShape shape;
    EXPECT_TRUE(shape.m_vertices.Empty());
    EXPECT_EQ(shape.m_bbox, Box::Empty());
    EXPECT_FALSE(shape.m_keepLoaded);
    EXPECT_EQ(shape.m_next, nullptr);
}

// Nothing is asserted: the test passes by reaching its end. A destructor that deleted m_next by
// calling itself would nest over 262,000 calls here, and even 32 bytes of stack for each would add
// up to 8 MB.
TEST(ConvexShape, LongChainIsDestroyedWithoutDeepRecursion)
{
    auto* shape = new CConvexShape();
    CConvexShape* last = shape;
    // Appending through last keeps the build linear; walking from the head for each new piece
    // would make it quadratic.
    for (int i = 0; i < (1 << 18); ++i)
    {
        last->m_next = new CConvexShape();
        last = last->m_next;
    }
    delete shape;
}

TEST(ConvexShape, FromPointsTakesTheCounterClockwiseHullAndEveryPointInTheBox)
{
    // The points come unsorted, and (1, 1) and (1, 0.5) lie inside the square of the other four,
    // so the hull has to leave them out. The z range of -1 to 3 comes from (0, 2) and (2, 2).
    Vec3 points[] = {{1, 1, 0.5f}, {2, 2, 3.0f}, {0, 2, -1.0f}, {1, 0.5f, 0}, {2, 0, 1.0f}, {0, 0, 0}};
    std::unique_ptr<CConvexShape> shape(CConvexShape::ComputeFromVerts(points, 6));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Corners(*shape), (std::vector<Vec2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_EQ(shape->m_bbox, Box(Vec3(0, 0, -1.0f), Vec3(2, 2, 3.0f)));
    EXPECT_EQ(shape->m_next, nullptr);
    EXPECT_FALSE(shape->m_keepLoaded);
    // The caller's points are left as they were.
    EXPECT_EQ(points[0], Vec3(1, 1, 0.5f));
    // (0, 0) is last in the input but first in the hull, so sorting the caller's array in place
    // would show up here.
    EXPECT_EQ(points[5], Vec3(0, 0, 0));
}

TEST(ConvexShape, FromCornersKeepsTheirOrderAndTheExtentIncludesZero)
{
    struct SCase
    {
        const char* m_what;
        float m_minZ, m_maxZ;
        float m_boxMinZ, m_boxMaxZ;
    };
    // The z range is widened to take in 0: heights 1 to 3 give a box from 0 to 3, and -3 to -1
    // give -3 to 0. A range already across 0 stays as it is.
    const SCase cases[] = {
        {"above the ground", 1.0f, 3.0f, 0.0f, 3.0f},
        {"below the ground", -3.0f, -1.0f, -3.0f, 0.0f},
        {"across the ground", -1.0f, 2.0f, -1.0f, 2.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        Vec2 corners[] = {{0, 0}, {-1, 3}, {2, 1}}; // clockwise, kept so
        CConvexShape shape;
        // This overload fills an existing shape from corners and a height range. It builds no hull
        // and does not turn the corners round, so a caller who needs counter-clockwise corners
        // must pass them so.
        CConvexShape::ComputeFromVerts(corners, 3, c.m_minZ, c.m_maxZ, shape);
        EXPECT_EQ(Corners(shape), (std::vector<Vec2>{{0, 0}, {-1, 3}, {2, 1}}));
        EXPECT_EQ(shape.m_bbox, Box(Vec3(-1, 0, c.m_boxMinZ), Vec3(2, 3, c.m_boxMaxZ)));
    }
}

TEST_F(ConvexShapeFile, OneSquareIsSixtyTwoBytesAndLoadsBackSilently)
{
    Vec2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CConvexShape square;
    CConvexShape::ComputeFromVerts(corners, 4, -1.0f, 2.0f, square);
    // The expected bytes below are built from the constant box, so a mismatch here would make the
    // byte comparison meaningless; hence the test stops.
    ASSERT_EQ(square.m_bbox, ConvexShapeTestBox);

    // Made before the save, so the empty log checked at the end covers writing as well as loading.
    CWarningLog log(ConvexShapeLogMask);
    const std::string name = Name("square");
    const std::string bytes = Save(square, name);
    SConvexShapeFileBytes expected;
    // A lone piece is written as version 1, which has no piece count: the piece follows the
    // version directly. The size is 4 + 2 + 32 + 24 = 62 bytes.
    expected.Put(uint32_t(1)).Piece(ConvexShapeTestSquare, ConvexShapeTestBox);
    ASSERT_EQ(bytes.size(), 62u);
    EXPECT_EQ(bytes, expected.m_bytes);

    std::unique_ptr<CConvexShape> loaded = Load(name);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Corners(*loaded), Corners(square));
    EXPECT_EQ(loaded->m_bbox, ConvexShapeTestBox);
    EXPECT_EQ(loaded->m_next, nullptr);
    EXPECT_FALSE(loaded->m_keepLoaded);
    EXPECT_TRUE(log.m_logged.empty());
}

TEST_F(ConvexShapeFile, TwoPiecesAreWrittenAsVersionTwoAndLoadAsAChain)
{
    // The box of the triangle (2, 0), (4, 0), (3, 2) with heights 0 to 5. Its x starts at 2:
    // unlike z, x is not widened to take in 0.
    const Box second(Vec3(2, 0, 0), Vec3(4, 2, 5));
    auto* shape = new CConvexShape();
    // Owning the head is enough, since the piece hung on m_next below is destroyed with it. A
    // second owner for that piece would delete it twice.
    std::unique_ptr<CConvexShape> owner(shape);
    Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec2 triangle[] = {{2, 0}, {4, 0}, {3, 2}};
    CConvexShape::ComputeFromVerts(square, 4, -1.0f, 2.0f, *shape);
    shape->m_next = new CConvexShape();
    CConvexShape::ComputeFromVerts(triangle, 3, 0.0f, 5.0f, *shape->m_next);

    CWarningLog log(ConvexShapeLogMask);
    const std::string name = Name("two");
    const std::string bytes = Save(*shape, name);
    SConvexShapeFileBytes expected;
    // Version 2 puts a 16-bit piece count after the version, which makes the 6 bytes of header in
    // the size below. The pieces themselves are laid out as in version 1.
    expected.Put(uint32_t(2)).Put(uint16_t(2));
    expected.Piece(ConvexShapeTestSquare, ConvexShapeTestBox).Piece(ConvexShapeTestTriangle, second);
    EXPECT_EQ(bytes.size(), 6u + 58u + 50u);
    EXPECT_EQ(bytes, expected.m_bytes);

    std::unique_ptr<CConvexShape> loaded = Load(name);
    ASSERT_NE(loaded, nullptr);
    const std::vector<CConvexShape*> pieces = Pieces(loaded.get());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(Corners(*pieces[0]), std::vector<Vec2>(ConvexShapeTestSquare));
    EXPECT_EQ(pieces[0]->m_bbox, ConvexShapeTestBox);
    EXPECT_EQ(Corners(*pieces[1]), std::vector<Vec2>(ConvexShapeTestTriangle));
    EXPECT_EQ(pieces[1]->m_bbox, second);
    EXPECT_TRUE(log.m_logged.empty());
}

// Files that load, some after repairs: the pieces' corners and the lines
// logged ("%s" stands for the shape's name).
TEST_F(ConvexShapeFile, AcceptedFilesLoadWithTheirRepairsLogged)
{
    // Logged with error priority in spite of its wording, like the orientation line. The text has
    // to match to the last character, newline included.
    const std::string performance =
        "Performance warning! Occluder %s has some verts in almost the same position. Could you re-export it?\n";
    const std::string oriented = "Occluder %s is badly oriented!\n";
    struct SCase
    {
        const char* m_what;
        std::string m_bytes;
        std::vector<std::vector<Vec2>> m_pieces;
        std::vector<std::string> m_errors;
    };
    const Box box = ConvexShapeTestBox;
    // A clockwise piece is reversed whole, so its last corner becomes the first. Corners near the
    // first are dropped from the end: (-0.0009, -0.0009) and (0.0009, 0.0009) both go, with one
    // line logged for the two. In the clockwise case on the closing edge's line, (2, 0), (1, 0)
    // and (0, 0) are collinear and give a cross product of 0, so a later corner must decide the
    // direction. The last case logs its drop before its reversal, which fixes the order of the two
    // repairs.
    const std::vector<SCase> cases = {
        {"version two with one piece",
         SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint16_t(1)).Piece(ConvexShapeTestSquare, box).m_bytes,
         {ConvexShapeTestSquare},
         {}},
        {"two distinct corners",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{0, 0}, {3, 1}}, box).m_bytes,
         {{{0, 0}, {3, 1}}},
         {}},
        {"a clockwise square comes back counter-clockwise",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece(ConvexShapeTestClockwiseSquare, box).m_bytes,
         {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
         {oriented}},
        {"clockwise, the first corner tested on the closing edge's line",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{1, 0}, {0, 0}, {0, 1}, {2, 1}, {2, 0}}, box).m_bytes,
         {{{2, 0}, {2, 1}, {0, 1}, {0, 0}, {1, 0}}},
         {oriented}},
        {"counter-clockwise, the first corner tested on the closing edge's line",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}, box).m_bytes,
         {{{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}},
         {}},
        {"only the clockwise second piece is reversed",
         SConvexShapeFileBytes()
             .Put(uint32_t(2))
             .Put(uint16_t(2))
             .Piece(ConvexShapeTestSquare, box)
             .Piece({{2, 0}, {3, 2}, {4, 0}}, box)
             .m_bytes,
         {ConvexShapeTestSquare, {{4, 0}, {3, 2}, {2, 0}}},
         {oriented}},
        {"a last corner repeating the first is dropped",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{0, 0}, {1, 0}, {1, 1}, {0.0005f, 0}}, box).m_bytes,
         {{{0, 0}, {1, 0}, {1, 1}}},
         {performance}},
        {"the last two corners both almost on the first are both dropped",
         SConvexShapeFileBytes()
             .Put(uint32_t(1))
             .Piece({{0, 0}, {5, 0}, {5, 5}, {-0.0009f, -0.0009f}, {0.0009f, 0.0009f}}, box)
             .m_bytes,
         {{{0, 0}, {5, 0}, {5, 5}}},
         {performance}},
        {"a repeated corner in a clockwise piece",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}, box).m_bytes,
         {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
         {performance, oriented}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        const std::string name = Name("accepted");
        SetFile(name, c.m_bytes);
        // A new log for each case, so that lines of one case can't be counted in the next.
        CWarningLog log(ConvexShapeLogMask);
        std::unique_ptr<CConvexShape> loaded = Load(name);
        ASSERT_NE(loaded, nullptr);
        // The box is expected just as the file gives it, even where corners such as (5, 5) lie
        // outside it: loading does not compute it again from the corners.
        ConvexShapeTestExpectPieces(*loaded, c.m_pieces, std::vector<Box>(c.m_pieces.size(), box));
        std::vector<CWarningLog::SLine> expected;
        // Takes each text by value because the replacement changes it in place. A text without
        // "%s" would make replace throw, so every entry of m_errors needs one.
        for (std::string text : c.m_errors)
            expected.push_back({LOG_ERROR, text.replace(text.find("%s"), 2, name)});
        EXPECT_EQ(log.m_logged, expected);
    }
}

// Files that do not load: the lines logged, each naming the shape where it
// has a name to give.
TEST_F(ConvexShapeFile, MalformedFilesAreRefusedWithTheirReasonLogged)
{
    const Box box = ConvexShapeTestBox;
    // One valid piece of 58 bytes with no version before it, to be put behind different headers.
    // After a wrong version it shows that the version alone causes the refusal.
    const std::string square = SConvexShapeFileBytes().Piece(ConvexShapeTestSquare, box).m_bytes;
    const std::string early = "Occluder %s ends early!\n";
    struct SCase
    {
        const char* m_what;
        std::string m_bytes;
        std::vector<CWarningLog::SLine> m_lines;
    };
    // Dropping a near corner from three leaves two, which is too few, although two distinct
    // corners that needed no repair do load. The 20 zero bytes would read as a corner count of 0,
    // yet they are fewer than the 26 that a count and a box take, so the early end is what gets
    // reported. The cut version passes its length because the literal contains a zero byte. The
    // cut box is the 62-byte file less its last byte.
    const std::vector<SCase> cases = {
        {"version three",
         SConvexShapeFileBytes().Put(uint32_t(3)).m_bytes + square,
         {{LOG_WARNING, "Occluder of obsolate file format!\n"}}},
        {"version zero",
         SConvexShapeFileBytes().Put(uint32_t(0)).m_bytes + square,
         {{LOG_WARNING, "Occluder of obsolate file format!\n"}}},
        {"three corners whose last repeats the first",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{0, 0}, {1, 0}, {0, 0}}, box).m_bytes,
         {{LOG_ERROR,
           "Performance warning! Occluder %s has some verts in almost the same position. Could you re-export it?\n"},
          {LOG_ERROR, "Too few vertexes skipping occluder %s!\n"}}},
        {"a bad second piece fails the whole shape",
         SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint16_t(2)).m_bytes + square +
             SConvexShapeFileBytes().Piece({{0, 0}, {0, 0}, {0, 0}}, box).m_bytes,
         {{LOG_ERROR,
           "Performance warning! Occluder %s has some verts in almost the same position. Could you re-export it?\n"},
          {LOG_ERROR, "Too few vertexes skipping occluder %s!\n"}}},
        {"a cut version", std::string("\x01\x00", 2), {{LOG_WARNING, early}}},
        {"no piece after the version", SConvexShapeFileBytes().Put(uint32_t(1)).m_bytes, {{LOG_WARNING, early}}},
        {"a cut piece count", SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint8_t(1)).m_bytes, {{LOG_WARNING, early}}},
        {"a piece count of zero",
         SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint16_t(0)).m_bytes,
         {{LOG_WARNING, "Occluder %s has no pieces!\n"}}},
        {"a piece count past the bytes left",
         SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint16_t(0xFFFF)).m_bytes + square,
         {{LOG_WARNING, early}}},
        {"two pieces announced, one there",
         SConvexShapeFileBytes().Put(uint32_t(2)).Put(uint16_t(2)).m_bytes + square + std::string(20, '\0'),
         {{LOG_WARNING, early}}},
        {"a piece without corners",
         SConvexShapeFileBytes().Put(uint32_t(1)).Piece({}, box).m_bytes,
         {{LOG_WARNING, "Occluder %s has a piece without corners!\n"}}},
        {"a corner count past the bytes left",
         SConvexShapeFileBytes()
             .Put(uint32_t(1))
             .Put(uint16_t(0xFFFF))
             .Corners(ConvexShapeTestSquare)
             .BoxOf(box)
             .m_bytes,
         {{LOG_WARNING, early}}},
        {"a cut box",
         (SConvexShapeFileBytes().Put(uint32_t(1)).m_bytes + square).substr(0, 61),
         {{LOG_WARNING, early}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        const std::string name = Name("refused");
        SetFile(name, c.m_bytes);
        CWarningLog log(ConvexShapeLogMask);
        // A failure gives null for the whole file: when the second piece is bad, the good first
        // one is not handed out either.
        EXPECT_EQ(Load(name), nullptr);
        std::vector<CWarningLog::SLine> expected = c.m_lines;
        // The line about the file format names no shape, so texts without "%s" are left alone.
        for (CWarningLog::SLine& line : expected)
            if (line.m_text.find("%s") != std::string::npos)
                line.m_text.replace(line.m_text.find("%s"), 2, name);
        EXPECT_EQ(log.m_logged, expected);
    }
}

TEST_F(ConvexShapeFile, MissingFileLogsTheOpenWarningWithItsPath)
{
    const std::string name = Name("not_there");
    // The in-memory files sit in a global file system that outlives a single test, so the name is
    // cleared first.
    GFileSystem.RemoveVirtualFile(String(Path(name).c_str()));
    CWarningLog log(ConvexShapeLogMask);
    EXPECT_EQ(Load(name), nullptr);
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0].m_priority, LOG_WARNING);
    EXPECT_EQ(log.m_logged[0].m_channel, std::nullopt);
    // Only the text up to the opening bracket and the closing ")!\n" are compared; the reason
    // between them is left open.
    const std::string head = "Couldnt open " + Path(name) + " for read (";
    EXPECT_EQ(log.m_logged[0].m_text.substr(0, head.size()), head);
    EXPECT_EQ(log.m_logged[0].m_text.substr(log.m_logged[0].m_text.size() - 3), ")!\n");
}

TEST_F(ConvexShapeFile, NamesTooLongForThePathBufferAreRefused)
{
    Vec2 corners[] = {{0, 0}, {1, 0}, {1, 1}};
    CConvexShape shape;
    CConvexShape::ComputeFromVerts(corners, 3, 0.0f, 1.0f, shape);

    // The longest name whose path, with ".occluder" and the terminator, fits.
    const std::string longest = Name("") + std::string(CConvexShape::PATH_BUFFER_SIZE - 10 - Name("").size(), 'a');
    // ".occluder" has 9 characters and the terminator takes one more, hence the 10 subtracted
    // above. The path is then PATH_BUFFER_SIZE - 10 + 9 characters long, and the terminator fills
    // the last byte.
    ASSERT_EQ(Path(longest).size(), CConvexShape::PATH_BUFFER_SIZE - 1);
    {
        CWarningLog log(ConvexShapeLogMask);
        // 4 bytes of version, 2 + 3 * 8 = 26 for the count and corners, and 24 for the box.
        EXPECT_EQ(Save(shape, longest).size(), 4u + 26u + 24u);
        std::unique_ptr<CConvexShape> loaded = Load(longest);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Corners(*loaded), Corners(shape));
        EXPECT_TRUE(log.m_logged.empty());
    }

    const std::string tooLong = longest + "a";
    // A valid file is placed under the long name, so a null result from Load can't be put down to
    // a missing or malformed file.
    SetFile(tooLong,
            SConvexShapeFileBytes().Put(uint32_t(1)).Piece({{0, 0}, {1, 0}, {1, 1}}, ConvexShapeTestBox).m_bytes);
    CWarningLog log(ConvexShapeLogMask);
    EXPECT_EQ(Load(tooLong), nullptr);
    EXPECT_FALSE(shape.Save(tooLong.c_str()));
    // One line from Load and one from Save. Their wording may differ, so below only the words "too
    // long" are looked for.
    ASSERT_EQ(log.m_logged.size(), 2u);
    for (const CWarningLog::SLine& line : log.m_logged)
    {
        EXPECT_EQ(line.m_priority, LOG_WARNING);
        EXPECT_EQ(line.m_channel, std::nullopt);
        EXPECT_NE(line.m_text.find("too long"), std::string::npos) << line.m_text;
    }
}

// The navigation tool's named shapes, written through the shape's own writer
// and loaded back: counter-clockwise unit squares from z 0 to 2 (the sample
// level's pillar is one).
TEST_F(ConvexShapeFile, NavigationToolOccluderShapesLoadBackAsWritten)
{
    // Each list starts at its lower left corner. The expected boxes further down rely on that:
    // they take the first corner as the minimum and add 1 in x and y.
    const std::vector<Vec2> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const std::vector<Vec2> shifted = {{1.5f, -0.5f}, {2.5f, -0.5f}, {2.5f, 0.5f}, {1.5f, 0.5f}};
    struct SCase
    {
        const char* m_shape;
        bool m_written;
        size_t m_size;
        std::vector<std::vector<Vec2>> m_pieces;
    };
    // "pair" is the one with two pieces, so it gets the 6-byte header of version 2: 6 + 58 + 58 =
    // 122 bytes. "triangle" is not among the tool's names and stands for an unknown shape, which
    // must be refused.
    const SCase cases[] = {
        {"square", true, 62u, {square}},
        {"pair", true, 6u + 58u + 58u, {square, shifted}},
        {"pillar", true, 62u, {square}},
        {"triangle", false, 0u, {}},
    };
    EXPECT_EQ(NavmeshWriter::OccluderShapeNames(), (std::vector<std::string>{"square", "pair", "pillar"}));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_shape);
        const std::string name = Name("tool");
        PathlibTestFreshFile(Path(name));
        // What a fresh file holds is read back instead of assumed, so the refused case can compare
        // against it.
        const std::string fresh = PathlibTestReadFile(Path(name));
        CWarningLog log(ConvexShapeLogMask);
        EXPECT_EQ(NavmeshWriter::WriteOccluder(c.m_shape, name.c_str()), c.m_written);
        if (!c.m_written)
        {
            // The fresh file is left as it was made.
            EXPECT_EQ(PathlibTestReadFile(Path(name)), fresh);
            continue;
        }
        // Checked before loading, so a wrong header or a missing piece shows as a size even if the
        // file still loads.
        EXPECT_EQ(PathlibTestReadFile(Path(name)).size(), c.m_size);
        std::unique_ptr<CConvexShape> loaded = Load(name);
        ASSERT_NE(loaded, nullptr);
        std::vector<Box> boxes;
        for (const std::vector<Vec2>& piece : c.m_pieces)
            boxes.push_back(Box(Vec3(piece[0].x, piece[0].y, 0.0f), Vec3(piece[0].x + 1.0f, piece[0].y + 1.0f, 2.0f)));
        ConvexShapeTestExpectPieces(*loaded, c.m_pieces, boxes);
        // Loaded without a repair: no orientation or near-corner line.
        EXPECT_TRUE(log.m_logged.empty());
    }
}
} // namespace
