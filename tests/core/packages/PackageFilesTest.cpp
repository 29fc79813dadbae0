// Package files: writing, mounting, precedence and damaged input.
#include "PackageTestSupport.h"

#include "core/packages/FilePacked.h"
#include "core/packages/Package.h"
#include "core/packages/ZLib.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{
using PackageFiles = CPackageTest;

struct SRoundTripCase
{
    const char* name;
    size_t size;
    // Chooses the list given to Pack: the first holds stored entries, the second compressed ones.
    bool compressed;
};

class PackageRoundTrip : public CPackageTest, public ::testing::WithParamInterface<SRoundTripCase>
{
};

// Each case packs a single entry and reads it back through the file system. IsPacked proves that
// the bytes come from the package and not from a loose file, which would take precedence.
TEST_P(PackageRoundTrip, ReadsBackByteForByte)
{
    const SRoundTripCase& c = GetParam();
    const std::string content = MakeContent(c.size, 7);
    if (c.compressed)
        Pack("data0.bin", {}, {{"data/f/entry.bin", content}});
    else
        Pack("data0.bin", {{"data/f/entry.bin", content}}, {});

    auto reader = Files().OpenFileForRead(String("data\\f\\entry.bin"), false);
    ASSERT_TRUE(reader->GetFile()->IsValid());
    EXPECT_TRUE(reader->GetFile()->IsPacked());
    // For a compressed entry this is the unpacked size, not the space it takes in the package.
    EXPECT_EQ(reader->GetFile()->GetSize(), static_cast<int32_t>(c.size));
    // Odd-sized reads cross every internal boundary.
    EXPECT_TRUE(ReadAll("data/f/entry.bin", 7919) == content);
    EXPECT_EQ(Files().GetFileSize(String("data\\f\\entry.bin")), static_cast<int32_t>(c.size));
}

// The large size is 3145745 bytes. The extra 17 keep it off round block sizes, and reads of 7919
// bytes take 397 full pieces and a last one of 1902. The empty cases check that a size of 0 still
// opens as a valid file.
INSTANTIATE_TEST_SUITE_P(Entries, PackageRoundTrip,
                         ::testing::Values(SRoundTripCase{"StoredEmpty", 0, false},
                                           SRoundTripCase{"StoredSmall", 100, false},
                                           SRoundTripCase{"StoredLarge", 3 * 1024 * 1024 + 17, false},
                                           SRoundTripCase{"CompressedEmpty", 0, true},
                                           SRoundTripCase{"CompressedSmall", 100, true},
                                           SRoundTripCase{"CompressedLarge", 3 * 1024 * 1024 + 17, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Copies the value out because fields sit at unaligned offsets, such as a 4-byte size at 18. There
// is no bounds check: offset plus sizeof(T) must lie within bytes.
template <class T>
T At(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Walks the head with one running offset: count at 0, first name at 4, its fields at 18, second
// name at 42, its fields at 56, data start at 80. The data therefore begins at 84, stored entries
// first. Entry offsets count from there and not from the start of the file.
TEST_F(PackageFiles, WriterLaysOutHeadThenData)
{
    Pack("data0.bin", {{"data/a.txt", "abc"}}, {{"data/b.txt", "hello hello hello"}});
    const std::string bytes = ReadText("data/data0.bin");
    size_t at = 0;
    EXPECT_EQ(At<uint32_t>(bytes, at), 2u);
    at += 4;
    EXPECT_EQ(At<uint32_t>(bytes, at), 10u);
    EXPECT_EQ(bytes.substr(at + 4, 10), "data\\a.txt");
    at += 14;
    EXPECT_EQ(At<uint32_t>(bytes, at), 3u);      // size
    EXPECT_EQ(At<uint32_t>(bytes, at + 4), 0u);  // stored
    EXPECT_EQ(At<uint64_t>(bytes, at + 8), 0u);  // offset
    EXPECT_NE(At<uint64_t>(bytes, at + 16), 0u); // last write time
    at += 24;
    EXPECT_EQ(bytes.substr(at + 4, 10), "data\\b.txt");
    at += 14;
    EXPECT_EQ(At<uint32_t>(bytes, at), 17u);
    // A packed size of 0 marks a stored entry, so a compressed one must have a nonzero value here.
    const uint32_t packed = At<uint32_t>(bytes, at + 4);
    EXPECT_GT(packed, 0u);
    EXPECT_EQ(At<uint64_t>(bytes, at + 8), 3u); // after the stored entry's 3 bytes
    at += 24;
    const uint32_t dataStart = At<uint32_t>(bytes, at);
    EXPECT_EQ(dataStart, at + 4);
    // Nothing may follow the last entry: the file is exactly the head, 3 stored bytes and the
    // packed stream.
    EXPECT_EQ(bytes.size(), dataStart + 3 + packed);
    EXPECT_EQ(bytes.substr(dataStart, 3), "abc");

    // The compressed entry is one zlib stream of the file.
    std::string inflated(17, '\0');
    // On input this tells zlib how much room the output has; on return it holds the number of
    // bytes written.
    uLongf length = 17;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                         reinterpret_cast<const Bytef*>(bytes.data() + dataStart + 3), packed),
              Z_OK);
    EXPECT_EQ(inflated, "hello hello hello");
}

TEST_F(PackageFiles, EmptyPackageIsCountAndDataStart)
{
    Pack("data0.bin", {}, {});
    const std::string bytes = ReadText("data/data0.bin");
    // The explicit length is needed because the text contains zero bytes. The count is 0, and the
    // data start is 8, just behind itself.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\x08\0\0\0", 8));
    Files();
    // A package without entries is still mounted, unlike a damaged one.
    EXPECT_EQ(m_layer->GetPackages().Count(), 1u);
}

// Calls GeneratePackage directly because one listed source does not exist. The files behind the
// gap must still read correctly, which they do only if count, offsets and data all leave out the
// missing one.
TEST_F(PackageFiles, MissingSourceIsLeftOut)
{
    Source("data/a.txt", "first");
    Source("data/c.txt", "third");
    Source("data/d.txt", "fourth, compressed");
    TDynArray<String> stored = Names({"data\\a.txt", "data\\missing.txt", "data\\c.txt"});
    TDynArray<String> compressed = Names({"data\\d.txt"});
    Packages::GeneratePackage(stored, compressed, "data/data0.bin");
    // Loose files win over packages, so the sources have to go, or the reads below would succeed
    // without touching the package.
    for (const char* name : {"data/a.txt", "data/c.txt", "data/d.txt"})
        std::filesystem::remove(Path(name));

    EXPECT_EQ(At<uint32_t>(ReadText("data/data0.bin"), 0), 3u);
    EXPECT_EQ(ReadAll("data/a.txt"), "first");
    EXPECT_EQ(ReadAll("data/c.txt"), "third");
    EXPECT_EQ(ReadAll("data/d.txt"), "fourth, compressed");
    EXPECT_EQ(ReadAll("data/missing.txt"), "<missing>");
}

TEST_F(PackageFiles, EmptyCompressedFileIsAnEmptyZlibStream)
{
    Pack("data0.bin", {}, {{"data/e.txt", ""}});
    const std::string bytes = ReadText("data/data0.bin");
    EXPECT_EQ(At<uint32_t>(bytes, 4 + 4 + 10), 0u);     // size
    // Even empty input gives a 2-byte zlib header, a 2-byte empty block and a 4-byte checksum. The
    // nonzero value keeps the entry distinct from a stored one.
    EXPECT_EQ(At<uint32_t>(bytes, 4 + 4 + 10 + 4), 8u); // packed size
}

TEST_F(PackageFiles, HighestNamedPackageWins)
{
    Pack("data0.bin", {{"data/same.txt", "zero"}}, {});
    Pack("data1.bin", {}, {{"data/same.txt", "one"}});
    EXPECT_EQ(ReadAll("data/same.txt"), "one");

    // Dropping the file system makes the next read mount the packages again, now including the new
    // one.
    m_fileSystem.reset();
    // By plain byte order "DATA2.bin" would sort before "data0.bin", because capitals come first.
    // That it wins shows the names are ranked without regard to case.
    Pack("DATA2.bin", {{"data/same.txt", "two"}}, {});
    EXPECT_EQ(ReadAll("data/same.txt"), "two");
}

TEST_F(PackageFiles, LooseFilesWinOverPackagesAndInMemoryOverBoth)
{
    Pack("data0.bin", {{"data/x.txt", "packed"}}, {});
    EXPECT_EQ(ReadAll("data/x.txt"), "packed");
    // The file appears after the package was mounted, so precedence is decided at each open and
    // not once at mounting.
    Source("data/x.txt", "loose");
    EXPECT_EQ(ReadAll("data/x.txt"), "loose");
    Files().SetVirtualFile(String("data\\x.txt"), "memory", 6);
    EXPECT_EQ(ReadAll("data/x.txt"), "memory");
    // Both upper layers are removed before the next read; removing only the virtual file would
    // uncover the loose one.
    Files().RemoveVirtualFile(String("data\\x.txt"));
    std::filesystem::remove(Path("data/x.txt"));
    EXPECT_EQ(ReadAll("data/x.txt"), "packed");
}

TEST_F(PackageFiles, LookupsIgnoreLetterCase)
{
    Pack("data0.bin", {{"data/sub/name.txt", "content"}}, {});
    EXPECT_EQ(ReadAll("DATA/Sub/NAME.txt"), "content");
    // A path with the test folder in front must lead to the same entry as the relative one.
    EXPECT_EQ(ReadAll(m_folder + "/data/sub/name.txt"), "content");
    EXPECT_TRUE(Files().IsFileExisting(String("data\\SUB\\name.txt")));
}

// Both entry kinds follow the same rules. Starting at position 2, a 64-byte request gets 4 bytes
// of "stored" and 8 of "compressed".
TEST_F(PackageFiles, ReadsStopAtTheEndOfTheEntry)
{
    Pack("data0.bin", {{"data/s.txt", "stored"}}, {{"data/c.txt", "compressed"}});
    for (const char* name : {"data\\s.txt", "data\\c.txt"})
    {
        auto reader = Files().OpenFileForRead(String(name), false);
        IFile* file = reader->GetFile();
        const int32_t size = file->GetSize();
        char buffer[64];
        file->SetPositionToBegin(2);
        EXPECT_EQ(file->Read(buffer, sizeof(buffer)), uint32_t(size - 2)) << name;
        EXPECT_TRUE(file->Eof());
        EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 0u);
        file->SetPositionToBegin(size + 10);
        EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 0u);
        // Placed 10 bytes beyond the end, a read gives nothing and yet this is not Eof, which was
        // true after reading up to the end.
        EXPECT_FALSE(file->Eof());
    }
}

TEST_F(PackageFiles, DirectReadsOfStoredAndCompressedEntries)
{
    const std::string big = MakeContent(200000, 3);
    Pack("data0.bin", {{"data/s.txt", "stored"}}, {{"data/c.txt", big}});
    // Mounts the packages; only then is there a first package to take from the layer.
    Files();
    Packages::Package& package = *m_layer->GetPackages()[0];
    CPath stored;
    stored.Set("data\\s.txt");
    CPath compressed;
    compressed.Set("data\\c.txt");
    const uint32_t s = Packages::OpenFile(package, stored);
    const uint32_t c = Packages::OpenFile(package, compressed);
    ASSERT_NE(s, Packages::InvalidEntry);
    ASSERT_NE(c, Packages::InvalidEntry);
    unsigned char buffer[300];
    // Position 6 is the end of "stored", so there is nothing to read, which is reported as 0
    // bytes.
    EXPECT_EQ(Packages::ReadFile(package, s, buffer, sizeof(buffer), 6), 0u);
    // The buffer has room for 300 bytes but only 5 are left from 199995, and the result is the
    // number delivered.
    EXPECT_EQ(Packages::ReadFile(package, c, buffer, sizeof(buffer), 200000 - 5), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), big.substr(200000 - 5));
    EXPECT_EQ(Packages::ReadFileMT(package, c, buffer, 100, 70000), 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 100), big.substr(70000, 100));
}

// Builds an entry by hand whose hash belongs to b.txt while its path is a.txt. A lookup must
// compare the path as well as the hash, or one file's content would be served under another's
// name. A package with no entries must give InvalidEntry too.
TEST(Packages, HashMatchWithAnotherPathIsNotServed)
{
    Packages::Package package;
    package.entries.Resize(1);
    package.entries[0].path.Set("data\\a.txt");
    CPath other;
    other.Set("data\\b.txt");
    package.entries[0].hash = Packages::HashPath(other); // a collision
    EXPECT_EQ(Packages::OpenFile(package, other), Packages::InvalidEntry);
    package.entries[0].hash = Packages::HashPath(package.entries[0].path);
    EXPECT_EQ(Packages::OpenFile(package, package.entries[0].path), 0u);
    Packages::Package empty;
    EXPECT_EQ(Packages::OpenFile(empty, other), Packages::InvalidEntry);
}

TEST(Packages, MurmurHash2MatchesKnownValues)
{
    // With seed 0 and length 0 the hash starts at 0 and its mixing steps leave it there. Of the
    // two values below, one byte goes through the tail handling only and four bytes through one
    // whole block only.
    EXPECT_EQ(Packages::MurmurHash2("", 0), 0u);
    // Reference values of MurmurHash2 with seed 0.
    EXPECT_EQ(Packages::MurmurHash2("a", 1), 0x92685F5Eu);
    EXPECT_EQ(Packages::MurmurHash2("abcd", 4), 0x26873021u);
}

// --- Damaged packages ---

struct SDamageCase
{
    const char* name;
    // Works on the whole file's bytes and may shorten them as well as overwrite fields.
    void (*damage)(std::string& bytes);
};

// Does not check the range: offset + 4 must not exceed the length of bytes.
void PutU32(std::string& bytes, size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

// Layout of the package below: count at 0, name length at 4, name
// "data\a.txt" at 8, size at 18, packed size at 22, offset at 26, time at
// 34, data start at 42, data at 46.
const SDamageCase DamageCases[] = {
    {"TruncatedHead", [](std::string& b) { b.resize(30); }},
    {"TruncatedData", [](std::string& b) { b.resize(b.size() - 1); }},
    {"HugeCount", [](std::string& b) { PutU32(b, 0, 0x10000000u); }},
    {"CountTooLarge", [](std::string& b) { PutU32(b, 0, 2); }},
    {"NameLength1024", [](std::string& b) { PutU32(b, 4, 1024); }},
    {"NameLengthPastEnd", [](std::string& b) { PutU32(b, 4, 1000); }},
    {"OffsetPastEnd", [](std::string& b) { PutU32(b, 26, 1000); }},
    {"SizePastEnd", [](std::string& b) { PutU32(b, 18, 0xFFFFFFF0u); }},
    {"DataStartWrong", [](std::string& b) { PutU32(b, 42, 40); }},
};

class DamagedPackage : public CPackageTest, public ::testing::WithParamInterface<SDamageCase>
{
};

// Damage anywhere in the head refuses the whole package. With a count of 2, the second entry would
// start at 42 and take the data start, 46, as its name length, running past the 52 bytes. A name
// length of 1000 is within the limit but not within the file, while 1024 breaks the limit itself.
// A size of 0xFFFFFFF0 added to 46 in 32 bits would wrap to 30 and seem to fit.
TEST_P(DamagedPackage, IsNotMounted)
{
    Pack("data0.bin", {{"data/a.txt", "abcdef"}}, {});
    std::string bytes = ReadText("data/data0.bin");
    // 46 bytes of head and 6 of data. The offsets in the damage cases hold only for this exact
    // layout.
    ASSERT_EQ(bytes.size(), 52u);
    GetParam().damage(bytes);
    WriteText("data/data0.bin", bytes);
    // This read comes before the look at the layer, because using the file system is what mounts
    // packages.
    EXPECT_EQ(ReadAll("data/a.txt"), "<missing>");
    EXPECT_EQ(m_layer->GetPackages().Count(), 0u);
    EXPECT_FALSE(Files().IsFileExisting(String("data\\a.txt")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPackage, ::testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageFiles, NameOf1023BytesIsAccepted)
{
    // Folders keep each component within what the disk allows.
    std::string name = "data";
    for (int i = 0; i < 5; ++i)
        name += "/" + std::string(200, 'n');
    // The loop leaves 4 + 5 * 201 = 1009 characters, so a slash and 13 more make 1023, the longest
    // accepted name. NameLength1024 above covers the first one refused.
    name += "/" + std::string(1023 - name.size() - 1, 'n');
    ASSERT_EQ(name.size(), 1023u);
    Pack("data0.bin", {{name, "long"}}, {});
    Files();
    ASSERT_EQ(m_layer->GetPackages().Count(), 1u);
    EXPECT_EQ(m_layer->GetPackages()[0]->entries.Count(), 1u);
}

// A stored entry's size can be held against the file's length, but a compressed entry may rightly
// unpack to more than the whole file. Here a stream of a few bytes claims 2147483647, and the open
// has to fail.
TEST_F(PackageFiles, CompressedEntryClaimingTooLargeASizeIsRefused)
{
    Pack("data0.bin", {}, {{"data/c.txt", "abc"}});
    std::string bytes = ReadText("data/data0.bin");
    PutU32(bytes, 18, 0x7FFFFFFFu);
    WriteText("data/data0.bin", bytes);
    EXPECT_EQ(ReadAll("data/c.txt"), "<missing>");
}

// Damaged compressed data fails every read path instead of returning bytes.
// Direct reads of compressed entries in pieces, in any order: each returns
// exactly the bytes a whole read would give at that place.
TEST_F(PackageFiles, DirectReadsInPiecesMatchTheWholeEntry)
{
    const std::string first = MakeContent(300000, 7);
    const std::string second = MakeContent(90000, 8);
    Pack("data0.bin", {}, {{"data/a.bin", first}, {"data/b.bin", second}});
    Files();
    Packages::Package& package = *m_layer->GetPackages()[0];
    const std::string* contents[] = {&first, &second};

    // One direct read: which entry, where in its unpacked bytes to start, and how much room the
    // buffer offers.
    struct SStep
    {
        uint32_t entry;
        uint32_t position;
        uint32_t capacity;
    };
    // The steps of a plan run in order on one mounted package, so a place remembered from an
    // earlier read must not mislead a later one. Going back from 251000 to 10 and switching
    // between entries test exactly that. Reading 100 bytes at 299990 gives 10, and the last step
    // of the final plan gives 50000 of the 60000 asked for.
    const std::vector<std::pair<const char*, std::vector<SStep>>> plans = {
        {"forward to the end and past it", {{0, 0, 100000}, {0, 100000, 100000}, {0, 200000, 100000}, {0, 300000, 1}}},
        {"back to an earlier place", {{0, 250000, 1000}, {0, 10, 5000}, {0, 5010, 70000}}},
        {"across the end, then from the start", {{0, 299990, 100}, {0, 0, 64}}},
        {"two entries in turn", {{0, 0, 40000}, {1, 0, 40000}, {0, 40000, 40000}, {1, 40000, 60000}}},
    };
    // The package is not mounted again between plans, so each starts from whatever the previous
    // one left behind.
    for (const auto& [name, steps] : plans)
    {
        for (const SStep& step : steps)
        {
            const std::string& content = *contents[step.entry];
            // The comparison comes first because the unsigned subtraction would wrap for a
            // position past the end.
            const uint32_t expected =
                step.position < content.size() ? std::min<uint32_t>(step.capacity, content.size() - step.position) : 0;
            // The extra byte gives the check below a place to look even when the buffer is filled
            // completely. The byte just behind the returned count must keep its 0xA5, so a read
            // may not write more than it reports.
            std::vector<unsigned char> buffer(step.capacity + 1, 0xA5);
            ASSERT_EQ(Packages::ReadFile(package, step.entry, buffer.data(), step.capacity, step.position), expected)
                << name << " at " << step.position;
            EXPECT_TRUE(std::string(reinterpret_cast<char*>(buffer.data()), expected) ==
                        content.substr(step.position, expected))
                << name << " at " << step.position;
            EXPECT_EQ(buffer[expected], 0xA5) << name << " at " << step.position;
        }
    }
}

TEST_F(PackageFiles, DamagedCompressedDataFailsTheRead)
{
    const std::string content = MakeContent(300000, 5);
    Pack("data0.bin", {}, {{"data/c.bin", content}});
    std::string bytes = ReadText("data/data0.bin");
    // The data start field is at 42, behind the count, the name length, the 10-byte name and 24
    // bytes of entry fields.
    const uint32_t dataStart = At<uint32_t>(bytes, 4 + 4 + 10 + 24);
    for (size_t i = dataStart + 2000; i < dataStart + 2100; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0xFF); // the checksum
    WriteText("data/data0.bin", bytes);

    auto reader = Files().OpenFileForRead(String("data\\c.bin"), false);
    ASSERT_TRUE(reader->GetFile()->IsValid());
    std::string tail(1000, '\0');
    // The last 1000 bytes lie behind the damage, so the stream has to be inflated through it to
    // reach them.
    reader->GetFile()->SetPositionToBegin(299000);
    EXPECT_EQ(reader->GetFile()->Read(tail.data(), 1000), 0u);

    Packages::Package& package = *m_layer->GetPackages()[0];
    unsigned char buffer[16];
    // These 16 bytes are at the very front, ahead of the damage, and still the direct reads return
    // nothing: they accept an entry only as a whole.
    EXPECT_EQ(Packages::ReadFile(package, 0, buffer, sizeof(buffer), 0), 0u);
    EXPECT_EQ(Packages::ReadFileMT(package, 0, buffer, sizeof(buffer), 0), 0u);
    unsigned char* out = new unsigned char[300000];
    // Any nonzero result means failure. This is the only entry, so its stream runs from the data
    // start to the end of the file.
    EXPECT_NE(Packages::ZLib::Uncompress(300000, reinterpret_cast<const unsigned char*>(bytes.data()) + dataStart,
                                         static_cast<unsigned int>(bytes.size() - dataStart), out),
              0);
    delete[] out;
}

// With no job queue installed the work that needs one is refused, and
// said so in the log; stored entries still read.
TEST_F(PackageFiles, WithoutAJobQueueOnlyStoredEntriesRead)
{
    Pack("data0.bin", {{"data/a.txt", "stored"}}, {{"data/b.txt", "compressed"}});
    Files();
    // The reader is stopped while its queue is still installed, and the reference is taken before
    // Reset so that the same queue can be put back. Until then the checks are all EXPECT: an
    // ASSERT would return early, leaving later tests without a queue and the log system with a
    // pointer to a dead local.
    Packages::Async::Shutdown();
    Packages::IPackageJobs& queue = Packages::GPackageJobs.Get();
    Packages::GPackageJobs.Reset();
    CRecordingLog log;
    GLogSystem.TraceLog(&log);

    EXPECT_FALSE(Packages::Async::Init());
    EXPECT_EQ(ReadAll("data/a.txt"), "stored");
    EXPECT_EQ(ReadAll("data/b.txt"), "<missing>");
    unsigned char buffer[4];
    // Entry 1 is b.txt, since stored entries come before compressed ones.
    EXPECT_EQ(Packages::ReadFileMT(*m_layer->GetPackages()[0], 1, buffer, 4, 0), 0u);
    Source("data/c.txt", "c");
    TDynArray<String> none;
    TDynArray<String> compressed = Names({"data\\c.txt"});
    Packages::GeneratePackage(none, compressed, "data/data1.bin");
    // A refused writer leaves no file at all, so no incomplete package can be mounted later.
    EXPECT_FALSE(std::filesystem::exists(Path("data/data1.bin")));

    GLogSystem.UnTraceLog(&log);
    Packages::GPackageJobs.Install(queue);
    int refusals = 0;
    for (const std::string& text : log.Texts())
        refusals += text.find("no job queue") != std::string::npos;
    EXPECT_EQ(refusals, 3); // the reader, the direct read and the writer
    // Starts the reader again for the tests that follow, and the same mounted package now serves
    // its compressed entry.
    EXPECT_TRUE(Packages::Async::Init());
    EXPECT_EQ(ReadAll("data/b.txt"), "compressed");
}

TEST(ZLib, UncompressRefusesWrongSizesAndTruncation)
{
    const std::string content = MakeContent(100000, 9);
    const auto* input = reinterpret_cast<const unsigned char*>(content.data());
    // With no output buffer, Compress only returns the size needed. The second call has to use the
    // same input and settings so that its stream fits that size exactly.
    const unsigned int packed = Packages::ZLib::Compress(input, 100000, 4, nullptr);
    std::vector<unsigned char> stream(packed);
    ASSERT_EQ(Packages::ZLib::Compress(input, 100000, 4, stream.data()), packed);
    // One byte more than the content, so the call that claims 100001 bytes stays within the
    // buffer.
    std::vector<unsigned char> output(100001);
    unsigned char* out = output.data();
    EXPECT_EQ(Packages::ZLib::Uncompress(100000, stream.data(), packed, out), 0);
    EXPECT_EQ(std::memcmp(output.data(), content.data(), 100000), 0);
    EXPECT_NE(Packages::ZLib::Uncompress(99999, stream.data(), packed, out), 0);  // longer than its size
    EXPECT_NE(Packages::ZLib::Uncompress(100001, stream.data(), packed, out), 0); // shorter
    // The missing byte belongs to the checksum at the end, so all the content is there and the
    // stream must still be refused.
    EXPECT_NE(Packages::ZLib::Uncompress(100000, stream.data(), packed - 1, out), 0);
}
} // namespace
