// The scripts' file access: the big buffer's growth, the found-names and
// file lists, script values saved and loaded in both formats, text loads, the
// instance classes' receivers, and writes refused outside the game's folders.
#include "engine/save/SaveSystem.h"
#include "squirrel/bind/FileAccess.h"
#include "squirrel/host/SqPlus.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using FileAccessTest = ScriptManagersTest;

// Binary mode keeps zero bytes and line ends as given. The parent folder must already exist, and a
// failed write goes unreported here. The temporary stream closes at the end of the statement, so a
// script finds the file complete.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A script function that compares two values deeply.
const char* const DeepEqual = R"(
function DeepEqual(a, b) {
    if (typeof a != typeof b) return false;
    if (typeof a == "table") {
        if (a.len() != b.len()) return false;
        foreach (k, v in a) if (!(k in b) || !DeepEqual(v, b[k])) return false;
        return true;
    }
    if (typeof a == "array") {
        if (a.len() != b.len()) return false;
        foreach (i, v in a) if (!DeepEqual(v, b[i])) return false;
        return true;
    }
    return a == b;
})";
} // namespace

TEST_F(FileAccessTest, BigBufferGrowsByTheTextPlusAMillionBytes)
{
    ASSERT_TRUE(Run("buffer <- QBigBuffer(0); buffer.Write(\"abc\");"));
    const CScriptObject instance = ScriptValue("buffer");
    // The global slot buffer keeps the instance alive, so this pointer stays usable across the
    // later Run calls.
    const auto* buffer = static_cast<SquirrelBind::SQBigBuffer*>(
        instance.GetInstanceUp(SqPlus::ClassType<SquirrelBind::SQBigBuffer>::Get()));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetLength(), 3u);
    EXPECT_EQ(buffer->GetCapacity(), 1000003u);
    // Within the capacity the buffer does not move.
    ASSERT_TRUE(Run("buffer.Write(\"de\");"));
    EXPECT_EQ(buffer->GetLength(), 5u);
    // 3 bytes plus 1000000 gave 1000003. 5 bytes still fit, and a second growth would have changed
    // the number.
    EXPECT_EQ(buffer->GetCapacity(), 1000003u);

    // The writer writes the length, not the capacity.
    ASSERT_TRUE(Run("local w = QFileWriter(\"out.txt\"); w.SaveBuffer(buffer); w.Save(\"!\"); w.SaveBuffer(null);"));
    // Five bytes come from the buffer and one from Save; the null buffer adds nothing and raises
    // no script error.
    EXPECT_EQ(ReadFile("out.txt"), "abcde!");
}

TEST_F(FileAccessTest, FoundNamesOutsideTheListAreEmpty)
{
    std::filesystem::create_directories("levels/one");
    std::filesystem::create_directories("levels/two");
    // The search fills the list that GetFound reads, so it must run first. Two folders make 0 and
    // 1 valid, with -1 and 2 just outside.
    EXPECT_EQ(ScriptValue("QFileSystem.FindDirectories(\"levels\", false)").GetInt(), 2);
    EXPECT_EQ(ScriptValue("QFileSystem.GetFound(-1)").GetText(), String(""));
    EXPECT_EQ(ScriptValue("QFileSystem.GetFound(2)").GetText(), String(""));
    EXPECT_NE(ScriptValue("QFileSystem.GetFound(1)").GetText(), String(""));
    // A folder that cannot be opened finds nothing and empties the list.
    EXPECT_EQ(ScriptValue("QFileSystem.FindDirectories(\"missing\", false)").GetInt(), 0);
    // Index 0 was valid after the first search, so names left over from it would show here.
    EXPECT_EQ(ScriptValue("QFileSystem.GetFound(0)").GetText(), String(""));
}

TEST_F(FileAccessTest, FileListKeepsEverySearchAndChecksItsReceiver)
{
    std::filesystem::create_directories("scripts/sub");
    WriteBytes("scripts/a.nut", {'x'});
    WriteBytes("scripts/sub/b.nut", {'y'});
    WriteBytes("scripts/c.txt", {'z'});
    ASSERT_TRUE(Run("list <- QFileList(); list.FindFiles(\"scripts\", \"*.nut\"); list.FindFiles(\"scripts\", "
                    "\"*.txt\");"));
    // The first search goes down into sub and finds two files, the second adds one. A list cleared
    // by each search would hold 1.
    EXPECT_EQ(ScriptValue("list.GetSize()").GetInt(), 3);
    EXPECT_EQ(ScriptValue("list.GetFileName(2)").GetText(), String("c"));
    EXPECT_EQ(ScriptValue("list.Get(3)").GetText(), String(""));
    EXPECT_EQ(ScriptValue("list.Get(-1)").GetText(), String(""));
    EXPECT_EQ(ScriptValue("list.GetFileName(3)").GetText(), String(""));

    // A method called on the class or on another class's instance.
    EXPECT_EQ(Error("QFileList.GetSize();"), "Invalid Instance Type");
    // Here call passes a QBigBuffer as the receiver, so the method has to check the type before it
    // uses the native object.
    EXPECT_EQ(Error("QFileList.GetSize.call(QBigBuffer(4));"), "Invalid Instance Type");
}

TEST_F(FileAccessTest, SavedValuesLoadBackEqual)
{
    ASSERT_TRUE(Run(DeepEqual));
    // DeepEqual compares typeof first, so a 3 loaded back as 3.0 would fail. The floats are exact
    // in binary, which lets it compare them with ==.
    ASSERT_TRUE(Run("saved <- { name = \"crate\", count = 3, weight = 2.5, open = true, shut = false, none = null, "
                    "list = [1, \"two\", [3.5], { deep = \"yes\" }] };"));
    EXPECT_TRUE(ScriptValue("QFileSystem.SaveTo(\"value.sqbin\", saved)").GetBool());
    const std::string bytes = ReadFile("value.sqbin");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x0D\xF0\xAD\xBA", 4));
    EXPECT_TRUE(ScriptValue("DeepEqual(saved, QFileSystem.LoadFrom(\"value.sqbin\"))").GetBool());
    // Each pass overwrites one.sqbin and neighbouring values differ, so a save that left the old
    // file in place would be caught.
    for (const char* value : {"null", "\"text\"", "7", "-1.25", "true", "[]"})
    {
        SCOPED_TRACE(value);
        EXPECT_TRUE(ScriptValue(std::string("QFileSystem.SaveTo(\"one.sqbin\", ") + value + ")").GetBool());
        EXPECT_TRUE(
            ScriptValue(std::string("DeepEqual(") + value + ", QFileSystem.LoadFrom(\"one.sqbin\"))").GetBool());
    }
}

TEST_F(FileAccessTest, ValueFilesOfEitherFormatAndDamagedOnes)
{
    // Without the format-2 word: format 1 (32-bit tags) from the first byte.
    WriteBytes("old.sqbin", {0x02, 0, 0, 0, 9, 0, 0, 0});
    // Four bytes of tag, 2, then four bytes of value, 9, both low byte first.
    EXPECT_EQ(ScriptValue("QFileSystem.LoadFrom(\"old.sqbin\")").GetInt(), 9);

    struct SCase
    {
        const char* name;
        std::vector<char> bytes;
    };
    // The files break off at three depths: nothing at all, one byte of the leading word, and the
    // whole word with three bytes more. The casts are needed because 0xF0 does not fit a signed
    // char inside braces.
    const SCase damaged[] = {
        {"empty.sqbin", {}},
        {"short.sqbin", {0x0D}},
        {"cut.sqbin", {0x0D, char(0xF0), char(0xAD), char(0xBA), 1, 0, 1}},
    };
    for (const SCase& c : damaged)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(c.name, c.bytes);
        // A saved null also loads as null, so the result alone cannot show the failure; the one
        // exact warning does.
        CWarningLog log;
        EXPECT_TRUE(ScriptValue(std::string("QFileSystem.LoadFrom(\"") + c.name + "\")").IsNull());
        EXPECT_EQ(log.m_lines, std::vector<std::string>{std::string("Error reading binary squirrel data from file: '") +
                                                        c.name + "'\n"});
    }
    // A missing file is null without a message.
    CWarningLog log;
    EXPECT_TRUE(ScriptValue("QFileSystem.LoadFrom(\"missing.sqbin\")").IsNull());
    EXPECT_TRUE(log.m_lines.empty());
}

TEST_F(FileAccessTest, TextLoadsStopAtAZeroByte)
{
    WriteBytes("zero.txt", {'a', 'b', 0, 'c'});
    EXPECT_EQ(ScriptValue("QFileSystem.LoadStringFrom(\"zero.txt\")").GetText(), String("ab"));
    EXPECT_EQ(ScriptValue("QFileSystem.LoadStringFrom(\"missing.txt\")").GetText(), String(""));
    ASSERT_TRUE(Run("QFileSystem.SaveStringTo(\"text.txt\", \"line\\r\\nnext\");"));
    // The \r\n reaches the disk as it stands and comes back the same, so neither direction
    // translates line ends.
    EXPECT_EQ(ReadFile("text.txt"), "line\r\nnext");
    EXPECT_EQ(ScriptValue("QFileSystem.LoadStringFrom(\"text.txt\")").GetText(), String("line\r\nnext"));
    EXPECT_TRUE(ScriptValue("QFileSystem.Exist(\"text.txt\")").GetBool());
    EXPECT_FALSE(ScriptValue("QFileSystem.Exist(\"missing.txt\")").GetBool());
}

TEST_F(FileAccessTest, WritesOutsideTheGameFoldersAreRefused)
{
    std::filesystem::create_directories("inner");
    // From inner, "../x" means m_folder/x, still within the test's own folder. Without the change
    // of folder the climbs would lead out of it, so a failure here ends the test.
    ASSERT_EQ(chdir("inner"), 0);
    const std::string outside = m_folder + "/outside.txt";
    // A plain climb, an absolute path, a climb with a backslash, one hidden behind a folder
    // (a/../../x comes to ../x), and the writer class.
    const std::string calls[] = {
        "QFileSystem.SaveTo(\"../x\", 1);",
        "QFileSystem.SaveTo(\"" + outside + "\", 1);",
        "QFileSystem.SaveStringTo(\"..\\\\x\", \"t\");",
        "QFileSystem.SaveStringTo(\"a/../../x\", \"t\");",
        "QFileWriter(\"../x\").Save(\"t\");",
    };
    for (const std::string& call : calls)
    {
        SCOPED_TRACE(call);
        CWarningLog log;
        ASSERT_TRUE(Run(call));
        // A refusal is a warning and not a script error, so Run succeeds. For the writer,
        // construction and Save together give one line.
        EXPECT_EQ(log.m_lines.size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/x"));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(ScriptValue("QFileSystem.SaveTo(\"../x\", 1)").GetBool());
    EXPECT_TRUE(ScriptValue("QFileWriter(\"" + outside + "\").IsInvalid()").GetBool());
    // Opening the file for writing would already have created it, even with nothing saved.
    EXPECT_FALSE(std::filesystem::exists(outside));
    // A name that only holds dots is no climb.
    EXPECT_TRUE(ScriptValue("QFileSystem.SaveTo(\"a..b\", 1)").GetBool());

    // The active profile's folder takes the save data, wherever it lies.
    GSaveSystem.m_profilesDirectory = String((m_folder + "/profiles").c_str());
    GSaveSystem.m_activeProfile = String("ada");
    const std::string profile = GSaveSystem.GetActiveProfileDirectory().c_str();
    EXPECT_TRUE(SquirrelBind::CFileSystem::MayWrite(String((profile + "\\SQBIN#0.sqbin").c_str())));
    EXPECT_FALSE(SquirrelBind::CFileSystem::MayWrite(String((profile + "\\..\\..\\x").c_str())));
    // Another profile under the same profiles folder is refused; only the active one is open to
    // writes.
    EXPECT_FALSE(SquirrelBind::CFileSystem::MayWrite(String((m_folder + "/profiles/bob/x").c_str())));
    // The save system is global, so later tests would see this profile. The checks above are
    // EXPECTs, which go on after a failure, so the reset is still reached.
    GSaveSystem.m_profilesDirectory = String();
    GSaveSystem.m_activeProfile = String();
}
