// The file system over a temporary folder: the order of sources, in-memory
// files, whole-file operations, paths, folders, package mounting and MD5.
#include "tests/core/files/FileSystemTestSupport.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utime.h>

namespace
{

using FileSystemTest = CFileSystemTest;

TEST_F(FileSystemTest, InMemoryFileWinsOverDiskFileWhichWinsOverPackedFile)
{
    // One path in three sources, each with its own text, so the text that is read names the source
    // that answered.
    m_packages.AddEntry("data.bin", "data\\cfg\\a.txt", "packed");
    WriteText("data/data.bin", "");
    // This creates a single level, so the data folder has to exist by now; the line above has
    // written a file into it.
    std::filesystem::create_directory(Path("data/cfg"));
    WriteText("data/cfg/a.txt", "disk");
    const String path = Game("data/cfg/a.txt");
    Files().SetVirtualFile(path, "memory", 6);

    EXPECT_EQ(ReadAll(path), "memory");
    EXPECT_TRUE(Files().RemoveVirtualFile(path));
    // The return value tells whether there was something to remove, so the second call fails.
    EXPECT_FALSE(Files().RemoveVirtualFile(path));
    EXPECT_EQ(ReadAll(path), "disk");
    // Deletes the disk file alone. The packed entry cannot be removed this way and shows through
    // once nothing lies in front of it.
    ASSERT_TRUE(Files().RemoveFile(path));
    auto reader = Files().OpenFileForRead(path, true);
    EXPECT_TRUE(reader->GetFile()->IsPacked());
    EXPECT_EQ(ReadAll(*reader), "packed");
}

// A loader thread may still be reading an in-memory file when its owner
// withdraws or replaces it: the open file reads on the bytes it opened.
TEST_F(FileSystemTest, AnOpenInMemoryFileOutlivesItsRemovalAndReplacement)
{
    const String path = Game("shot.png");
    // Much longer than the 16 bytes read first, so most of the contents is still unread when the
    // file is removed or replaced.
    const std::string contents(4096, 's');
    struct SCase
    {
        const char* name;
        bool replace;
    };
    for (const SCase& c : {SCase{"removed", false}, SCase{"replaced", true}})
    {
        SCOPED_TRACE(c.name);
        Files().SetVirtualFile(path, contents.data(), uint32_t(contents.size()));
        auto reader = Files().OpenFileForRead(path, false);
        char first[16];
        ASSERT_EQ(reader->Read(first, sizeof(first)), sizeof(first));
        if (c.replace)
            Files().SetVirtualFile(path, "new", 3);
        else
            EXPECT_TRUE(Files().RemoveVirtualFile(path));
        // Still 4096, not the 3 bytes of the replacement.
        EXPECT_EQ(reader->GetFile()->GetSize(), int32_t(contents.size()));
        // The reader goes on from byte 16, so the two parts join to the full contents without a
        // gap or a repeat.
        EXPECT_EQ(std::string(first, sizeof(first)) + ReadAll(*reader), contents);
        // A fresh opening sees the new state: the replacement, or nothing at all, since no file of
        // that name is on disk.
        EXPECT_EQ(ReadAll(path), c.replace ? "new" : "");
        // In the "removed" case the entry is already gone, so the result is not checked. In the
        // other case this clears the replacement away.
        Files().RemoveVirtualFile(path);
    }
}

TEST_F(FileSystemTest, MissingFileGivesAnInvalidPackedReader)
{
    auto reader = Files().OpenFileForRead(Game("data/missing.txt"), true);
    // A missing file still gives a reader object. Callers have to ask IsValid of its file; a null
    // check tells them nothing.
    ASSERT_FALSE(reader.IsNull());
    EXPECT_FALSE(reader->GetFile()->IsValid());
    // The packed file is the last source asked, so a failed search ends with an invalid object of
    // that kind.
    EXPECT_TRUE(reader->GetFile()->IsPacked());
    EXPECT_EQ(ReadAll(*reader), "");
    EXPECT_STREQ(reader->GetClassName(), "CFileReaderContainer");
}

TEST_F(FileSystemTest, InMemoryKeysAreThePathsExactlyAsGiven)
{
    Files().SetVirtualFile(Game("saves/slot.bin"), "x", 1);
    EXPECT_TRUE(Files().IsFileExisting(Game("saves/slot.bin")));
    // Both spellings name the same place, but the key is compared as text. Nothing is on disk
    // under the name either, so no other source can answer in its stead.
    EXPECT_FALSE(Files().IsFileExisting(String(Path("saves/slot.bin").c_str())));
    EXPECT_FALSE(Files().IsFileExisting(Game("SAVES/slot.bin")));
}

TEST_F(FileSystemTest, ReservedInMemoryFileIsWrittenFromItsFirstByte)
{
    const String path = Game("script.out");
    // A null pointer with a size reserves room without contents. The size is not the file's
    // length: one zero byte can be read, not 4096.
    Files().SetVirtualFile(path, nullptr, 4096);
    EXPECT_EQ(ReadAll(path), std::string(1, '\0'));
    {
        auto writer = Files().OpenFileForWrite(path);
        // The write starts at byte 0 and replaces the placeholder byte, so "abc" comes back
        // without a zero in front. The block ends the writer's life before the file is read.
        EXPECT_EQ(writer->GetFile()->Write("abc", 3), 3u);
    }
    EXPECT_EQ(ReadAll(path), "abc");
    {
        // Opened and released without a write: opening for writing does not cut an in-memory file,
        // so "abc" stays.
        auto writer = Files().OpenFileForWrite(path);
    }
    EXPECT_EQ(ReadAll(path), "abc");

    // Reserving again keeps only the first byte.
    Files().SetVirtualFile(path, nullptr, 16);
    EXPECT_EQ(ReadAll(path), "a");

    // Writing over a longer file replaces its start and keeps the rest.
    Files().SetVirtualFile(path, "0123456789", 10);
    {
        auto writer = Files().OpenFileForWrite(path);
        // The number goes out as its four bytes in memory. On a little-endian machine the lowest
        // comes first: 0x61, 0x62, 0x63, 0x64, which is "abcd".
        EXPECT_EQ(writer->Put(uint32_t(0x64636261)), 4u);
    }
    EXPECT_EQ(ReadAll(path), "abcd456789");
}

TEST_F(FileSystemTest, WholeFileReads)
{
    WriteText("data/hundred.bin", std::string(100, 'h'));
    WriteText("data/empty.bin", "");
    // The length is given because a string built from the literal alone would end at the zero byte
    // after "ab".
    WriteText("data/zero.txt", std::string("ab\0cd", 5));

    char buffer[40];
    // The file has 100 bytes and the buffer 40. The read fills the buffer and returns 40, so a
    // result equal to the buffer size may mean that more was left.
    EXPECT_EQ(Files().ReadFileToBuffer(Game("data/hundred.bin"), buffer, sizeof(buffer)), 40);
    // An empty file gives the same -1 as a missing one, so this result cannot tell the two apart.
    EXPECT_EQ(Files().ReadFileToBuffer(Game("data/empty.bin"), buffer, sizeof(buffer)), -1);
    EXPECT_EQ(Files().ReadFileToBuffer(Game("data/missing.bin"), buffer, sizeof(buffer)), -1);

    EXPECT_STREQ(Files().ReadFileToString(Game("data/zero.txt")).c_str(), "ab");
    EXPECT_TRUE(Files().ReadFileToString(Game("data/missing.bin")).IsEmpty());
    Files().SetVirtualFile(Game("memory.txt"), "in memory", 9);
    EXPECT_STREQ(Files().ReadFileToString(Game("memory.txt")).c_str(), "in memory");
    Files().SetVirtualFile(Game("nothing.txt"), "", 0);
    // An in-memory file of size 0 is readable as an empty string, the same answer a missing file
    // gives.
    EXPECT_TRUE(Files().ReadFileToString(Game("nothing.txt")).IsEmpty());

    CStringBuffer text;
    Files().ReadFileToStringBuffer(Game("data/zero.txt"), text);
    // Five bytes of the file and a terminator. The zero in the middle is kept, so the text's
    // length has to come from Size() - 1 and not from a search for the first zero.
    EXPECT_EQ(text.Size(), 6u);
    EXPECT_EQ(std::string(text.Data(), 6), std::string("ab\0cd\0", 6));
    // The buffer still holds the six bytes of the last read. Size 10, nine characters and a
    // terminator, shows that reading replaces the contents and does not append.
    Files().ReadFileToStringBuffer(Game("memory.txt"), text);
    EXPECT_EQ(text.Size(), 10u);
    EXPECT_STREQ(text.c_str(), "in memory");
}

TEST_F(FileSystemTest, WritesGoToTheInMemoryFileElseToDisk)
{
    // Neither out nor out/deep exists yet; the write creates both.
    EXPECT_TRUE(Files().WriteStringToFile(Game("out/deep/text.txt"), String("written")));
    EXPECT_EQ(ReadText("out/deep/text.txt"), "written");

    // The reservation is what turns the next write to memory. Without an entry under this exact
    // path it would create a file on disk.
    Files().SetVirtualFile(Game("out/memory.txt"), nullptr, 64);
    EXPECT_TRUE(Files().WriteBufferToFile(Game("out/memory.txt"), "mem", 3));
    EXPECT_FALSE(Exists("out/memory.txt"));
    EXPECT_EQ(ReadAll(Game("out/memory.txt")), "mem");

    // A file that cannot be created.
    WriteText("blocker", "");
    EXPECT_FALSE(Files().WriteStringToFile(Game("blocker/text.txt"), String("x")));
    // As with reading, a failed opening gives a writer object whose file is invalid, not a null
    // pointer.
    auto writer = Files().OpenFileForWrite(Game("blocker/text.txt"));
    EXPECT_FALSE(writer->GetFile()->IsValid());
    EXPECT_STREQ(writer->GetClassName(), "CFileWriterContainer");
}

TEST_F(FileSystemTest, SizesAndExistenceAskEverySource)
{
    m_packages.AddEntry("data.bin", "data\\packed\\p.bin", "12345");
    WriteText("data/data.bin", "");
    WriteText("data/disk.bin", "123");
    Files().SetVirtualFile(Game("data/memory.bin"), "12", 2);

    EXPECT_EQ(Files().GetFileSize(Game("data/disk.bin")), 3);
    EXPECT_EQ(Files().GetFileSize(Game("data/packed/p.bin")), 5);
    // Packed names are found whatever the letter case, unlike the in-memory keys, which must match
    // exactly.
    EXPECT_EQ(Files().GetFileSize(Game("DATA/Packed/P.bin")), 5);
    // Sizes are asked of disk and packages, not of memory: the file exists for IsFileExisting
    // below and yet has no size here. Whoever needs it has to open the file.
    EXPECT_EQ(Files().GetFileSize(Game("data/memory.bin")), -1);
    EXPECT_EQ(Files().GetFileSize(Game("data/missing.bin")), -1);

    EXPECT_TRUE(Files().IsFileExisting(Game("data/memory.bin")));
    EXPECT_TRUE(Files().IsFileExisting(Game("data/packed/p.bin")));
    // A relative path in the packages' own '\' form is accepted too.
    EXPECT_TRUE(Files().IsFileExisting(String("data\\Packed\\P.BIN")));
    EXPECT_TRUE(Files().IsFileExisting(Game("data/disk.bin")));
    // A folder counts as existing, so a true answer does not promise something that can be opened
    // and read.
    EXPECT_TRUE(Files().IsFileExisting(Game("data")));
    EXPECT_FALSE(Files().IsFileExisting(Game("data/missing.bin")));
}

TEST_F(FileSystemTest, PackedExistenceIgnoresDataInTheProgramFolderPath)
{
    m_packages.AddEntry("data.bin", "data\\packed\\p.bin", "12345");
    // "data" occurs in this path twice before the entry's own folders: inside "metadata" and as
    // the folder below game. Cutting the path at the first one would look for
    // data\game\data\packed\p.bin, which no package has.
    std::filesystem::create_directories(Path("metadata/game/data"));
    WriteText("metadata/game/data/data.bin", "");
    // A second file system rooted in the inner folder, with the fixture's packages. The root is
    // what tells which part of a path belongs to the program folder.
    CFileSystem files(String(Path("metadata/game").c_str()), &m_packages);

    EXPECT_TRUE(files.IsFileExisting(String(GamePath("metadata/game/data/packed/p.bin").c_str())));
    // The counterpart with a name that is not packed, so the check above cannot pass by answering
    // true for everything under data.
    EXPECT_FALSE(files.IsFileExisting(String(GamePath("metadata/game/data/packed/q.bin").c_str())));
}

TEST_F(FileSystemTest, TimesComeFromTheOpenedFile)
{
    WriteText("data/timed.bin", "t");
    const time_t seconds = 1000000000;
    utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(Path("data/timed.bin").c_str(), &times), 0);
    auto reader = Files().OpenFileForRead(Game("data/timed.bin"), true);
    // 1000000000 * 10000000 + 116444736000000000 = 126444736000000000, with the widening to 64
    // bits before the product.
    EXPECT_EQ(reader->GetFile()->GetLastWriteTime(), uint64_t(seconds) * 10000000u + 116444736000000000ull);
    Files().SetVirtualFile(Game("memory.bin"), "m", 1);
    // An in-memory file has no write time and answers 0, the value a closed disk file gives as
    // well.
    EXPECT_EQ(Files().OpenFileForRead(Game("memory.bin"), false)->GetFile()->GetLastWriteTime(), 0u);
}

TEST(FileSystemPaths, TakePathsApart)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* extension;
        const char* directory;
        const char* fullFileName;
    };
    // A '/' is preferred to a later '\' as the place to split, so dir/sub\name.ext has the
    // directory dir and the name sub\name.ext. The extension starts after the last dot of the
    // whole path, wherever that dot is: for dir.old\file it is old\file, while the file name is
    // still file.
    const Case cases[] = {
        {"dir/sub\\name.ext", "sub\\name", "ext", "dir", "sub\\name.ext"},
        {"a\\b.c.d", "b.c", "d", "a", "b.c.d"},
        {"dir.old\\file", "file", "old\\file", "dir.old", "file"},
        {"a\\b\\c", "c", "", "a\\b", "c"},
        {"plain.txt", "plain", "txt", "", "plain.txt"},
        {"folder\\.hidden", "", "hidden", "folder", ".hidden"},
        {"folder\\", "", "", "folder", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const String path(c.path);
        EXPECT_STREQ(CFileSystem::FileName(path).c_str(), c.fileName);
        EXPECT_STREQ(CFileSystem::FileExtension(path).c_str(), c.extension);
        EXPECT_STREQ(CFileSystem::GetPathDirectory(path, false).c_str(), c.directory);
        EXPECT_STREQ(CFileSystem::GetFullFileName(path).c_str(), c.fullFileName);
    }
    // With true the separator stays at the end, in the form the path used.
    EXPECT_STREQ(CFileSystem::GetPathDirectory(String("a\\b\\c"), true).c_str(), "a\\b\\");
    EXPECT_STREQ(CFileSystem::GetPathDirectory(String("a\\b/c"), true).c_str(), "a\\b/");

    EXPECT_FALSE(CFileSystem::IsFullPath(String("")));
    // One leading separator of either kind makes a path full; nothing after it is looked at here.
    EXPECT_TRUE(CFileSystem::IsFullPath(String("\\data")));
    EXPECT_TRUE(CFileSystem::IsFullPath(String("/data")));
    EXPECT_FALSE(CFileSystem::IsFullPath(String("data\\scripts")));

    EXPECT_TRUE(StringEndsWith(String("data\\a.tga"), String(".tga")));
    // The empty ending fits any text, the comparison keeps letter case, and an ending longer than
    // the text is refused.
    EXPECT_TRUE(StringEndsWith(String("x"), String("")));
    EXPECT_FALSE(StringEndsWith(String("a.TGA"), String(".tga")));
    EXPECT_FALSE(StringEndsWith(String("tga"), String(".tga")));
}

TEST_F(FileSystemTest, CreateDirectoryMakesEveryMissingLevel)
{
    EXPECT_TRUE(Files().CreateDirectory(Game("one/two/three")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("one/two/three")));
    // The folder is there already and the path ends in a separator: both are fine, so callers need
    // not check first.
    EXPECT_TRUE(Files().CreateDirectory(Game("one/two/three/")));
    WriteText("file", "");
    // The first level is a regular file, so no folder can be made below it and the call reports
    // that.
    EXPECT_FALSE(Files().CreateDirectory(Game("file/sub")));
}

TEST_F(FileSystemTest, ClearDirectoryRemovesEverythingInsideDeepestFirst)
{
    for (const char* folder : {"clear/a/b/c", "clear/a/d", "clear/e"})
        std::filesystem::create_directories(Path(folder));
    // Files at several depths, one of them with a leading dot, which a listing that skips hidden
    // names would leave behind. Its folder could then not be emptied.
    for (const char* file : {"clear/top.txt", "clear/.hidden", "clear/a/b/c/deep.bin", "clear/a/d/x", "clear/e/y.z"})
        WriteText(file, "x");

    // A folder can be removed only once it is empty, hence the order from the deepest level up.
    // The folder that was named stays.
    EXPECT_TRUE(Files().ClearDirectory(Game("clear")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("clear")));
    EXPECT_TRUE(std::filesystem::is_empty(Path("clear")));

    WriteText("clear/again.txt", "x");
    // Removing works on a folder that still has contents, and unlike clearing it takes the folder
    // itself away.
    EXPECT_TRUE(Files().RemoveDirectory(Game("clear")));
    EXPECT_FALSE(Exists("clear"));
}

// Clearing a folder deletes the links inside it, never what they point to.
TEST_F(FileSystemTest, ClearDirectoryDeletesLinksWithoutFollowingThem)
{
    std::filesystem::create_directories(Path("outside/keep"));
    WriteText("outside/keep/precious.txt", "keep");
    std::filesystem::create_directories(Path("clear/sub"));
    // One link leads out of the folder, the other back to its top. Following the first would
    // delete precious.txt, and following the second would come round to the same folder again.
    std::filesystem::create_directory_symlink(Path("outside"), Path("clear/link"));
    std::filesystem::create_directory_symlink(Path("clear"), Path("clear/sub/loop"));

    EXPECT_TRUE(Files().ClearDirectory(Game("clear")));
    // The links themselves must be gone, or the folders that hold them would not be empty.
    EXPECT_TRUE(std::filesystem::is_empty(Path("clear")));
    EXPECT_EQ(ReadText("outside/keep/precious.txt"), "keep");
}

TEST_F(FileSystemTest, PackagesMountInNameOrderSoTheHighestNameWins)
{
    // Written out of order, so the mount order cannot come from the order of creation. other.bin
    // has the wrong beginning and data3.txt the wrong extension, and data5.bin, made below, is a
    // folder; none of them may be mounted.
    for (const char* name : {"data1.bin", "DATA2.bin", "data0.bin", "other.bin", "data3.txt"})
        WriteText(std::string("data/") + name, "");
    std::filesystem::create_directory(Path("data/data5.bin"));
    m_packages.AddEntry("data0.bin", "data\\shared.txt", "zero");
    m_packages.AddEntry("data1.bin", "data\\shared.txt", "one");
    m_packages.AddEntry("data1.bin", "data\\only1.txt", "only one");
    m_packages.AddEntry("DATA2.bin", "data\\shared.txt", "two!");

    // Called for its effect: the packages are mounted here, after the files and entries above are
    // in place.
    Files();
    // Letter case is ignored in the sort. By byte values "DATA2" would come before "data0", and
    // data1.bin would then win for shared.txt.
    EXPECT_EQ(m_packages.Mounted(), (std::vector<std::string>{"data0.bin", "data1.bin", "DATA2.bin"}));
    EXPECT_EQ(ReadAll(Game("data/shared.txt")), "two!");
    // A higher package hides single entries, not whole packages: what it lacks is still answered
    // by a lower one.
    EXPECT_EQ(ReadAll(Game("data/only1.txt")), "only one");
    EXPECT_EQ(Files().GetFileSize(Game("data/shared.txt")), 4);
}

// Without a package layer the packages found are not mounted, and the log
// says so instead of the file system quietly answering "not found".
TEST_F(FileSystemTest, WithoutAPackageLayerMountingIsLogged)
{
    WriteText("data/data0.bin", "");
    CRecordingLog log;
    // The log has to listen before the file system is constructed, since the messages are written
    // during construction.
    GLogSystem.TraceLog(&log);
    CFileSystem files(String(m_folder.c_str()), nullptr);
    // Taken off again before the local log goes out of scope; the global log system would
    // otherwise keep a pointer to a dead object.
    GLogSystem.UnTraceLog(&log);
    int noLayer = 0;
    int notMounted = 0;
    for (const CRecordingLog::SMessage& message : log.m_messages)
    {
        if (message.m_priority != LOG_ERROR)
            continue;
        // The comparison adds 0 or 1, so a message with both texts counts in both sums. That is
        // how two lines about the layer can go with one about the package.
        noLayer += message.m_text.find("no package layer") != std::string::npos;
        notMounted += message.m_text.find("data0.bin not mounted") != std::string::npos;
    }
    EXPECT_EQ(noLayer, 2); // the file system's own line and the package's
    EXPECT_EQ(notMounted, 1);
    // Opening a file works without a layer too and ends in the usual invalid packed reader, so
    // callers need no special case.
    auto reader = files.OpenFileForRead(String("data\\a.txt"), false);
    EXPECT_FALSE(reader->GetFile()->IsValid());
    EXPECT_TRUE(reader->GetFile()->IsPacked());
}

TEST_F(FileSystemTest, Md5OfFilesOnDiskAndInPackages)
{
    m_packages.AddEntry("data.bin", "data\\packed.txt", "message digest");
    WriteText("data/data.bin", "");
    WriteText("data/abc.txt", "abc");
    WriteText("data/empty.txt", "");
    Files().SetVirtualFile(Game("memory.txt"), "abc", 3);

    EXPECT_STREQ(Files().Md5(Game("data/abc.txt")).c_str(), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file has a digest like any other. The empty string is kept for files that could not
    // be opened, as with the missing one below.
    EXPECT_STREQ(Files().Md5(Game("data/empty.txt")).c_str(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_STREQ(Files().Md5(Game("data/packed.txt")).c_str(), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_TRUE(Files().Md5(Game("data/missing.txt")).IsEmpty());
    // In-memory files are not hashed: the name is found neither on disk nor in a package, so the
    // answer is the one for a missing file.
    EXPECT_TRUE(Files().Md5(Game("memory.txt")).IsEmpty());
}

TEST_F(FileSystemTest, CurrentFolderAndDataFolder)
{
    EXPECT_STREQ(Files().GetDataFolder().c_str(), (GamePath("data")).c_str());
    // Ties the two getters together: the data folder is the current folder, a '\' and "data".
    EXPECT_STREQ((Files().GetCurrentFolder() + "\\data").c_str(), Files().GetDataFolder().c_str());

    char folder[1024];
    // The working folder belongs to the whole process, so it is saved here and set back in the
    // last line. A failure stops the test before anything has been changed.
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    const String current = CFileSystem::GetCurrentDirectory();
    // The system's '/' separators come back as '\', so no '/' may be left in the result.
    EXPECT_EQ(current.GetBuffer().Find('/', 0), -1);
    EXPECT_TRUE(CFileSystem::SetCurrentDirectory(String(m_folder.c_str())));
    // GamePath("") ends with a separator, which the returned folder does not have, so the last
    // character is cut off.
    EXPECT_STREQ(CFileSystem::GetCurrentDirectory().c_str(), GamePath("").substr(0, GamePath("").size() - 1).c_str());
    EXPECT_TRUE(CFileSystem::SetCurrentDirectory(String(folder)));
}

} // namespace

// The test stands after the unnamed namespace, but the alias declared in it is still visible in
// this file. It names the same fixture class, so the test joins the same suite.
TEST_F(FileSystemTest, KeyValueFilesRoundTripThroughTheFileSystem)
{
    CKeyValueData written;
    written.Insert(String("name"), String("vexmoor"));
    written.Insert(String("level"), String("3"));
    ASSERT_TRUE(Files().SaveData(Game("data/settings.txt"), written));

    CKeyValueData read;
    ASSERT_TRUE(Files().LoadData(Game("data/settings.txt"), read));
    // Asserted, so the test stops here on a wrong count and does not go on to dereference the
    // results of Find.
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_STREQ(read.Find(String("name"))->second.c_str(), "vexmoor");
    EXPECT_STREQ(read.Find(String("level"))->second.c_str(), "3");

    CKeyValueData missing;
    // A missing file is reported as a failure and not taken for an empty set of values.
    EXPECT_FALSE(Files().LoadData(Game("data/missing.txt"), missing));
    // The angle bracket becomes an entity and turns back again, so text that contains one can be
    // stored inside markup.
    EXPECT_STREQ(CFileSystem::txt2xml(String("a<b")).c_str(), "a&lt;b");
    EXPECT_STREQ(CFileSystem::xml2txt(String("a&lt;b")).c_str(), "a<b");
}
