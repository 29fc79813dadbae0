// The sector file: the bytes of an empty graph, a full round trip, version 1
// files, order and references after loading, and damaged or cut-short files
// failing with their messages (the manager then keeps only the global
// sector); a file that stops taking bytes fails the write.
#include "engine/visibility/SectorFile.h"

#include "core/files/FileSystem.h"
#include "engine/visibility/SectorManager.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/visibility/SectorFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Finds the text anywhere inside a single recorded message, so a test may give only the start or
// middle of a long one. Text spread over two messages is not found.
bool Logged(const CRecordingLog& log, const std::string& text)
{
    for (const CRecordingLog::SMessage& message : log.m_messages)
    {
        if (message.m_text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Three overlapping sectors (each pair makes an intersection, the third
// links it where it touches), one apart, one overlapping but excluded, a
// user link and editor positions of every kind.
void BuildLevel(CSectorGraph& graph)
{
    // What one sector of the level needs. The names must differ, because the sectors are looked up
    // by name to receive the other values.
    struct SDef
    {
        const char* m_name;
        Box m_box;
        int32_t m_priority;
        bool m_noIntersections;
    };
    // The overlaps in x are 5..10 for hall and yard, 8..10 for hall and tower, and 8..12 for yard
    // and tower. The attic reaches into the hall between z 9 and 10, so only its flag keeps it
    // from making intersections of its own.
    const SDef level[] = {
        {"hall", SectorBox(0, 0, 0, 10, 10, 10), 2, false},
        {"yard", SectorBox(5, 5, 0, 20, 20, 10), 7, false},
        {"tower", SectorBox(8, 8, 0, 12, 12, 30), 2, false},
        {"cellar", SectorBox(-10, -10, -10, -1, -1, -1), -3, false},
        {"attic", SectorBox(1, 1, 9, 9, 9, 12), 0, true},
    };
    TDynArray<CSectorGraph::SSectorDef> defs;
    for (const SDef& def : level)
        defs.PushBack(CSectorGraph::SSectorDef{String(def.m_name), Matrix::Identity(), def.m_box});
    // The definitions carry just a name, a transform and a box. This first pass makes the sectors,
    // and priorities and flags can be set on them only afterwards.
    graph.Regeneration(defs);
    for (const SDef& def : level)
    {
        CSectorRegular* sector = graph.FindSectorByName(String(def.m_name))->AsRegular();
        sector->m_priority = def.m_priority;
        sector->m_noIntersections = def.m_noIntersections;
        // Gives the sectors differing positions, with negative, zero and fractional values among
        // them. The hall gets (27, -9) and the cellar (-40.5, -13.5), while the attic's x is 0.
        sector->m_position = Vec2(float(def.m_priority) * 13.5f, -2.25f * float(sector->m_name.Length()));
    }
    // The second pass takes the graph's own definitions, so that the order follows the priorities
    // just set and the attic's flag takes effect on the intersections.
    TDynArray<CSectorGraph::SSectorDef> own;
    graph.GetSectorDefs(own);
    graph.Regeneration(own);

    // Added after the last regeneration, with both ends looked up by name because sorting moves
    // sectors to other indices.
    CSectorConnection* link =
        new CSectorConnection(graph.FindSectorByName(String("cellar")), graph.FindSectorByName(String("hall")));
    link->m_position = Vec2(-40.5f, 3.0f);
    graph.m_connections.PushBack(link);
    // Regular sectors come first, so m_numSectors is also the index of the first intersection,
    // here 6. Moving that block by hand lets the round trip show that its position comes from the
    // file.
    graph.Sector(graph.m_numSectors)->m_position = Vec2(99.0f, 101.5f);
}

// Writes and reads an in-memory file through the manager's Load.
class CVirtualSectorFile
{
public:
    // The path is built from the bare map name. Load must be given that same name, as with
    // "damaged_level", which becomes "damaged_level.sec".
    CVirtualSectorFile(const char* map, const std::vector<char>& bytes)
        : m_path(String(map) + SECTOR_FILE_EXTENSION)
    {
        GFileSystem.SetVirtualFile(m_path, bytes.data(), uint32_t(bytes.size()));
    }
    // Takes the file away at the end of its scope, so the next case can put other bytes under the
    // same path.
    ~CVirtualSectorFile() { GFileSystem.RemoveVirtualFile(m_path); }

    String m_path;
};

// GSectorManager is global, so it is started and shut down around each test and no loaded graph
// carries over to the next one.
class SectorFileManager : public ::testing::Test
{
protected:
    void SetUp() override { GSectorManager.Initialize(); }
    void TearDown() override { GSectorManager.Shutdown(); }
};
} // namespace

// Four tags or numbers of four bytes make the head and two more the connections section: 16 + 8 =
// 24. The sector count is 0 although the graph holds one block, because the global sector is not
// written.
TEST(SectorFile, EmptyGraphIsTheTwentyFourByteFile)
{
    CSectorGraph graph;
    bool written = false;
    const std::vector<char> bytes = WriteSectorGraph(graph, &written);
    EXPECT_TRUE(written);
    EXPECT_EQ(bytes, CSectorFileBytes().Head(2, 0).Connections(0).m_bytes);
    EXPECT_EQ(bytes.size(), 24u);

    CSectorGraph read;
    EXPECT_TRUE(ReadSectorGraph(read, bytes));
    EXPECT_EQ(DescribeSectorGraph(read), DescribeSectorGraph(graph));
}

TEST(SectorFile, VersionTwoRoundTripKeepsEverythingTheFileHolds)
{
    CSectorGraph graph;
    BuildLevel(graph);
    // The five sectors of the level and the global one.
    ASSERT_EQ(graph.m_numSectors, 6u);
    ASSERT_EQ(graph.m_blocks.Count(), 9u); // three intersections
    // Taken before writing, as the reference for both ways of reading below.
    const std::string described = DescribeSectorGraph(graph);

    const std::vector<char> bytes = WriteSectorGraph(graph);
    for (bool preload : {true, false})
    {
        SCOPED_TRACE(preload ? "preloaded" : "from the file");
        CSectorGraph read;
        ASSERT_TRUE(ReadSectorGraph(read, bytes, preload));
        EXPECT_EQ(DescribeSectorGraph(read), described);
        for (uint32_t i = 0; i < read.m_blocks.Count(); ++i)
            EXPECT_EQ(read.Sector(i)->m_index, i);
        // Objects find the same sectors, and the file writes back the same.
        EXPECT_EQ(read.InsertObject(SectorBox(9, 9, 1, 10, 10, 2)), graph.InsertObject(SectorBox(9, 9, 1, 10, 10, 2)));
        // Stricter than the description, which prints floats with %g and so rounds them to six
        // digits. Equal bytes also mean the same record order.
        EXPECT_EQ(WriteSectorGraph(read), bytes);
    }
}

TEST(SectorFile, VersionOneFileLoadsWithDefaultPriorityAndIntersectionsAllowed)
{
    // "b" before "a" in the file; their overlap "b x a" is entry 3; a links b.
    CSectorFileBytes file;
    // Three records follow and the global sector is not among them. Positions in the file
    // therefore count from 1: b is 1, a is 2 and the overlap is 3.
    file.Head(1, 3);
    // In version 1 the priority and flag arguments put no bytes into the record. Its tail is just
    // the count of intersections and their positions.
    file.Sector("reg", "b", 1, 2, SectorBox(0, 0, 0, 10, 10, 10), 1).Regular(1, 0, false, {3});
    file.Sector("reg", "a", 3, 4, SectorBox(5, 5, 5, 15, 15, 15), 2).Regular(1, 0, false, {3});
    file.Sector("int", "b x a", 2, 103, SectorBox(5, 5, 5, 10, 10, 10), 3);
    // The ends are file positions: 1 to 3, 2 to 3 and 2 to 1. The last one is the link from a to
    // b.
    file.Connections(3).Connection(1.5f, 52.5f, 1, 3).Connection(2.5f, 53.5f, 2, 3).Connection(2, 3, 2, 1);

    CSectorGraph graph;
    ASSERT_TRUE(ReadSectorGraph(graph, file.m_bytes));
    // With equal priorities the names decide, so a moves to index 1 and b to 2. The connection
    // stored as 2 to 1 must still lead from a to b, which fails if positions are resolved against
    // the sorted array. The links of a keep the order of the connection records, the intersection
    // before b. The global sector prints the inverted limits of an empty box.
    EXPECT_EQ(DescribeSectorGraph(graph), "sectors 3\n"
                                          "0=0 reg 'null' @0,0 [3.40282e+38 3.40282e+38 3.40282e+38 .. -3.40282e+38 "
                                          "-3.40282e+38 -3.40282e+38] p0 int: links:\n"
                                          "1=1 reg 'a' @3,4 [5 5 5 .. 15 15 15] p0 int: 'b x a' links: 'b x a' 'b'\n"
                                          "2=2 reg 'b' @1,2 [0 0 0 .. 10 10 10] p0 int: 'b x a' links: 'b x a'\n"
                                          "3=3 int 'b x a' @2,103 [5 5 5 .. 10 10 10]\n"
                                          "'b' -> 'b x a' @1.5,52.5\n"
                                          "'a' -> 'b x a' @2.5,53.5\n"
                                          "'a' -> 'b' @2,3\n");
    // Written back in version 2.
    CSectorGraph again;
    ASSERT_TRUE(ReadSectorGraph(again, WriteSectorGraph(graph)));
    // The defaults taken for version 1 are now stored as real fields, and reading them back gives
    // the same graph.
    EXPECT_EQ(DescribeSectorGraph(again), DescribeSectorGraph(graph));
}

TEST(SectorFile, UnsortedPrioritiesLoadSortedWithReferencesIntact)
{
    CSectorFileBytes file;
    // The records stand in the order low, high, mid with priorities 1, 5 and 3. Loading has to
    // move file positions 1, 2, 3 to indices 3, 1, 2.
    file.Head(2, 4);
    file.Sector("reg", "low", 0, 0, SectorBox(0, 0, 0, 10, 10, 10), 1).Regular(2, 1, false, {4});
    file.Sector("reg", "high", 0, 0, SectorBox(5, 0, 0, 15, 10, 10), 2).Regular(2, 5, false, {4});
    file.Sector("reg", "mid", 0, 0, SectorBox(40, 0, 0, 50, 10, 10), 3).Regular(2, 3, true, {});
    file.Sector("int", "low x high", 0, 0, SectorBox(5, 0, 0, 10, 10, 10), 4);
    file.Connections(4).Connection(0, 0, 1, 4).Connection(0, 0, 2, 4).Connection(0, 0, 3, 1).Connection(0, 0, 2, 3);

    CSectorGraph graph;
    ASSERT_TRUE(ReadSectorGraph(graph, file.m_bytes));
    // Connection 3 to 1 in the file must come out as mid to low, whatever their new indices. The
    // intersection keeps the name "low x high" from the file even though high now sorts first, so
    // loading sorts sectors without renaming intersections.
    EXPECT_EQ(DescribeSectorGraph(graph), "sectors 4\n"
                                          "0=0 reg 'null' @0,0 [3.40282e+38 3.40282e+38 3.40282e+38 .. -3.40282e+38 "
                                          "-3.40282e+38 -3.40282e+38] p0 int: links:\n"
                                          "1=1 reg 'high' @0,0 [5 0 0 .. 15 10 10] p5 int: 'low x high' links: 'low x "
                                          "high' 'mid'\n"
                                          "2=2 reg 'mid' @0,0 [40 0 0 .. 50 10 10] p3 alone int: links: 'low'\n"
                                          "3=3 reg 'low' @0,0 [0 0 0 .. 10 10 10] p1 int: 'low x high' links: 'low x "
                                          "high'\n"
                                          "4=4 int 'low x high' @0,0 [5 0 0 .. 10 10 10]\n"
                                          "'low' -> 'low x high' @0,0\n"
                                          "'high' -> 'low x high' @0,0\n"
                                          "'mid' -> 'low' @0,0\n"
                                          "'high' -> 'mid' @0,0\n");
    // The overlap's objects reach the intersection through the first sector.
    EXPECT_EQ(graph.InsertObject(SectorBox(6, 1, 1, 7, 2, 2)), 4);
}

// Each damaged file fails with its message; loaded by the manager, it ends
// in the load error and the global sector alone.
TEST_F(SectorFileManager, DamagedFilesFailWithTheirMessageAndLeaveOnlyTheGlobalSector)
{
    const Box box = SectorBox(0, 0, 0, 1, 1, 1);
    // A valid start: two regular sectors, their intersection at 3.
    auto start = [&](uint32_t count, uint32_t version = 2)
    {
        // The count goes into the head as given, but three records always follow, so a case can
        // claim more sectors than there are. The records keep the version 2 layout whatever the
        // head says; versions 0 and 3 are refused before a record is read.
        CSectorFileBytes file;
        file.Head(version, count);
        file.Sector("reg", "a", 0, 0, box, 1).Regular(2, 0, false, {3});
        file.Sector("reg", "b", 0, 0, box, 2).Regular(2, 0, false, {3});
        file.Sector("int", "a x b", 0, 0, box, 3);
        return file;
    };
    // A valid connection goes first, so the damaged one is record 2 and the message must name the
    // right record. Valid ends run from 1 to 3, which makes 4 the first position past the sectors.
    auto withConnection = [&](uint16_t source, uint16_t target)
    { return start(3).Connections(2).Connection(0, 0, 1, 3).Connection(0, 0, source, target).m_bytes; };
    // Here the only intersection stands at position 2. The positions tried, 0, 1 and 9, are the
    // global sector, the listing sector itself and one past the end.
    auto withIntersection = [&](uint16_t position)
    {
        CSectorFileBytes file;
        file.Head(2, 2);
        file.Sector("reg", "a", 0, 0, box, 1).Regular(2, 0, false, {position});
        file.Sector("int", "i", 0, 0, box, 2);
        return file.Connections(0).m_bytes;
    };
    CSectorFileBytes longName;
    // The stated length is matched by 70000 real bytes with 64 more behind them, so the read has
    // to fail on the length of the name and not on missing data.
    longName.Head(2, 1).Text("reg").Put(uint32_t(70000));
    longName.m_bytes.resize(longName.m_bytes.size() + 70000 + 64, 'x');

    struct SCase
    {
        // Shown by SCOPED_TRACE when a case fails. m_message may be a part of the logged text,
        // since Logged searches inside messages.
        const char* m_what;
        std::vector<char> m_bytes;
        std::string m_message;
        // Set for the cases refused in the head. Their graph must still hold just the global
        // sector, while the others may have gained sectors before the failure.
        bool m_nothingRead = false; // failed before any sector record
    };
    // The cases go from the head to the records, then to counts and references. Counts are tried
    // far above what the data can hold: 1000 connections of 12 bytes would need 12000, and one is
    // present. 0x7FFFFFFF shows in the message as 2147483647, so it must be printed in full.
    const std::vector<SCase> cases = {
        {"file tag", CSectorFileBytes().Tag("sec.").Put(2u).Tag("sect").Put(0u).Connections(0).m_bytes,
         "Sector file: invalid header!\n", true},
        {"version 3", start(3, 3).Connections(0).m_bytes, "Cannot create serializer for version 3\n", true},
        {"version 0", start(3, 0).Connections(0).m_bytes, "Cannot create serializer for version 0\n", true},
        {"sectors tag", CSectorFileBytes().Tag("sec_").Put(2u).Tag("secx").Put(0u).Connections(0).m_bytes,
         "Sectors section header malformed\n", true},
        {"connections tag", start(3).Tag("cone").Put(0u).m_bytes, "Connections section header malformed\n"},
        {"unknown type", CSectorFileBytes().Head(2, 1).Sector("box", "a", 0, 0, box, 1).Connections(0).m_bytes,
         "Unknown sector type box\n"},
        {"sectors beyond the data", start(1000).Connections(0).m_bytes, "1000 sectors cannot fit in the"},
        {"sectors beyond numbering", start(0xFFFF).Connections(0).m_bytes, "65535 sectors, more than a graph"},
        {"intersections beyond the data",
         CSectorFileBytes().Head(2, 1).Sector("reg", "a", 0, 0, box, 1).Put(0).Put(uint8_t(0)).Put(0x7FFFFFFFu).m_bytes,
         "sector a lists 2147483647 intersections, more than the"},
        {"connections beyond the data", start(3).Connections(1000).Connection(0, 0, 1, 3).m_bytes,
         "1000 connections cannot fit in the"},
        {"intersection past the sectors", withIntersection(9), "sector a lists sector 9, which is not an intersection"},
        {"intersection naming a regular sector", withIntersection(1), "lists sector 1, which is not an intersection"},
        {"intersection naming the global sector", withIntersection(0), "lists sector 0, which is not an intersection"},
        {"connection from the global sector", withConnection(0, 1), "connection record 2 joins sectors 0 and 1"},
        {"connection to the global sector", withConnection(1, 0), "connection record 2 joins sectors 1 and 0"},
        {"connection past the sectors", withConnection(1, 4), "connection record 2 joins sectors 1 and 4"},
        {"connection from an intersection", withConnection(3, 1),
         "connection record 2 starts at sector a x b, which is not a regular sector"},
        {"name longer than a string may be", longName.m_bytes, "sector record 1 cannot be read"},
        {"nothing", {}, "Sector file: invalid header!\n", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        {
            // The block ends this recording before the manager's run starts its own, so the checks
            // on the last message below see that run alone.
            CScopedRecordingLog log;
            CSectorGraph graph;
            EXPECT_FALSE(ReadSectorGraph(graph, c.m_bytes));
            EXPECT_TRUE(Logged(log, c.m_message)) << ::testing::PrintToString(log.Texts());
            if (c.m_nothingRead)
            {
                EXPECT_EQ(graph.m_blocks.Count(), 1u);
            }
            // No list is left holding a file position in place of a sector.
            for (const CSector* sector : graph.Sectors())
            {
                if (!sector->IsRegular())
                    continue;
                for (const CSectorIntersection* entry : static_cast<const CSectorRegular*>(sector)->m_intersections)
                {
                    // Compares the pointer with the graph's blocks without reading through it,
                    // since a leftover file position would be no valid address.
                    EXPECT_NE(std::find(graph.m_blocks.begin(), graph.m_blocks.end(), entry), graph.m_blocks.end());
                }
            }
        }
        if (c.m_bytes.empty())
            continue; // an empty in-memory file counts as missing
        CScopedRecordingLog log;
        // The file has to exist while Load runs, so it is a named object that lives to the end of
        // the loop body.
        const CVirtualSectorFile file("damaged_level", c.m_bytes);
        EXPECT_FALSE(GSectorManager.Load(String("damaged_level")));
        EXPECT_TRUE(Logged(log, c.m_message));
        // The reader's own message comes first and the manager's load error last, so the log tells
        // both the cause and the map.
        EXPECT_EQ(log.Texts().back(), "Sector graph 'damaged_level.sec' load error!\n");
        EXPECT_EQ(log.m_messages.back().m_priority, LOG_ERROR);
        // Fatal on null, because the checks below read through the graph.
        ASSERT_NE(GSectorManager.m_graph, nullptr);
        EXPECT_EQ(GSectorManager.m_graph->m_blocks.Count(), 1u);
        EXPECT_EQ(GSectorManager.m_graph->m_connections.Count(), 0u);
        EXPECT_TRUE(GSectorManager.m_mapName.IsEmpty());
        // The camera sector must belong to the graph that is now in place, not to the one that
        // failed to load.
        EXPECT_EQ(GSectorManager.m_cameraSector, GSectorManager.m_graph->GetGlobalSector());
    }
}

// Tries each length from 0 to one byte short of the whole. All of them must fail, because the
// counts in the file state how much follows and the connection records run to the very end.
TEST(SectorFile, EveryFileCutShortFails)
{
    CSectorGraph graph;
    BuildLevel(graph);
    const std::vector<char> bytes = WriteSectorGraph(graph);
    for (bool preload : {true, false})
    {
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            CScopedRecordingLog log;
            // A new graph for each length, so nothing left by an earlier failed read can influence
            // the next.
            CSectorGraph read;
            EXPECT_FALSE(ReadSectorGraph(read, std::vector<char>(bytes.begin(), bytes.begin() + size), preload))
                << size << (preload ? " preloaded" : " from the file");
            // A failed read must also say something; which message depends on where the cut falls,
            // so the text is not checked.
            EXPECT_FALSE(log.m_messages.empty()) << size;
        }
    }
}

namespace
{
// An in-memory file that takes only m_budget bytes, then fails every write.
class CShortFile : public IFile
{
public:
    // The budget is the total over all writes, not a limit for each one.
    explicit CShortFile(uint32_t budget)
        : m_budget(budget)
    {
    }
    // Opening succeeds, so that a failure can come from the writes alone. The remaining overrides
    // give fixed answers.
    bool CreateWriter(String, bool) override { return true; }
    bool CreateReader(String) override { return false; }
    bool Close() override { return true; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void*, uint32_t count) override
    {
        // A write across the limit is taken in part. With 10 bytes left, writes of 4 return 4, 4,
        // 2 and then 0, so the writer has to compare the returned count with the one it asked for.
        const uint32_t taken = count < m_budget ? count : m_budget;
        m_budget -= taken;
        return taken;
    }
    bool FlushBuffers() const override { return true; }
    int32_t GetSize() const override { return 0; }
    uint64_t GetCreationTime() const override { return 0; }
    uint64_t GetLastAccessTime() const override { return 0; }
    uint64_t GetLastWriteTime() const override { return 0; }
    bool SetPositionToEnd() override { return true; }
    bool SetPositionToBegin(int32_t) override { return true; }
    bool SetPosition(int32_t) override { return true; }
    int32_t GetPosition() const override { return 0; }
    bool IsValid() const override { return true; }
    bool Eof() const override { return true; }

private:
    // Bytes still accepted. It cannot wrap below zero, since no write takes more than is left.
    uint32_t m_budget;
};
} // namespace

TEST(SectorFile, FileThatStopsTakingBytesFailsTheWrite)
{
    CSectorGraph graph;
    BuildLevel(graph);
    // The size of a full write sets the limit: one byte less must fail and exactly this many must
    // pass.
    const size_t size = WriteSectorGraph(graph).size();
    // Moves the stopping point through the whole file, so a short write is noticed in each field,
    // the last one included.
    for (uint32_t budget = 0; budget < size; ++budget)
    {
        CFileWriterContainer writer(new CShortFile(budget));
        EXPECT_FALSE(graph.Serialize(writer)) << budget;
    }
    // The exact size succeeds, which shows that the failures above came from the budget alone.
    CFileWriterContainer writer(new CShortFile(uint32_t(size)));
    EXPECT_TRUE(graph.Serialize(writer));
}
