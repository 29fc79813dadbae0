// The dump of the string table into the program's folder.
#include "core/log/StringDump.h"

#include "core/base/String.h"
#include "core/system/SystemPaths.h"

#include "tests/core/log/LogTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{

// Runs the dump against the program's own folder and cleans up after it. The folder is asked for
// once the base fixture is set up, the test dumps into it, and both files are deleted before the
// base fixture is taken down.
class StringDump : public CRecordingLogTest
{
protected:
    void SetUp() override
    {
        CRecordingLogTest::SetUp();
        char folder[1024];
        QZSys::GetAppPath(folder, sizeof(folder));
        m_folder = folder;
        for (char& c : m_folder)
            c = c == '\\' ? '/' : c;
    }

    void TearDown() override
    {
        // With an error code passed in, a failed removal does not throw, so a test that stopped
        // before the dump still tears down in full.
        std::error_code ignored;
        std::filesystem::remove(m_folder + "_dump_strings.txt", ignored);
        std::filesystem::remove(m_folder + "_dump_strings_persitent.txt", ignored);
        CRecordingLogTest::TearDown();
    }

    std::string m_folder; // the program's folder, with a trailing '/'
};

TEST_F(StringDump, WritesEveryInternedTextOnceAndAnEmptySecondFile)
{
    const String made[] = {String("dump-alpha"), String("dump-beta"), String("dump with blanks")};
    StringDumpAll();

    std::map<std::string, int> seen;
    std::ifstream in(m_folder + "_dump_strings.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    for (std::string line; std::getline(in, line);)
        ++seen[line];

    // One line per text; a text holding line ends spans more lines ("\n").
    size_t expectedLines = 0;
    for (uint32_t i = 0; i < String::CStringTable::TreeCount; ++i)
    {
        // A text without line ends adds 1 and "a\nb" adds 2, because getline reads it back as two
        // lines.
        for (String::CStringTable::Tree::const_iterator it(String::m_allStrings.GetTree(i)); !it.IsEnd(); ++it)
            expectedLines += 1 + std::count(it->first.Data(), it->first.Data() + it->first.Length(), '\n');
    }
    size_t lines = 0;
    for (const auto& [text, count] : seen)
        lines += count;
    EXPECT_EQ(lines, expectedLines);
    for (const String& text : made)
        EXPECT_EQ(seen[text.c_str()], 1) << text.c_str();
    // At least 1 and not exactly 1: a text that holds an empty line adds to the same count.
    EXPECT_GE(seen[""], 1); // the empty text is interned too

    EXPECT_TRUE(std::filesystem::exists(m_folder + "_dump_strings_persitent.txt"));
    EXPECT_EQ(std::filesystem::file_size(m_folder + "_dump_strings_persitent.txt"), 0u);
    EXPECT_EQ(m_recorder.Texts(), (std::vector<std::string>{"dumping strings...\n", "dumping strings...DONE\n"}));
    EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_INFO);
}

} // namespace
