// Configuration files written and read again: every value comes back as it
// was, and no value can add a command to the file.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/console/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int GInjected = 0;

bool Injected(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    ++GInjected;
    return true;
}
} // namespace

class ConfigRoundTrip : public ::testing::TestWithParam<const char*>
{
protected:
    void TearDown() override { GCommands.UnRegisterFunction(String("tr_injected")); }
};

// A line cannot carry a line feed: the value comes back without it, and the
// writer says so.
TEST_P(ConfigRoundTrip, ValueSurvivesAndRunsNothing)
{
    GCommands.RegisterFunction(String("tr_injected"), Injected, 3);
    GInjected = 0;
    CVar variable(String("tr_history"), StringEmpty, 0, CVar::CVarInformation("", CVar::eTypeText));
    const String value(GetParam());
    variable.Set(value);
    std::string expected = GetParam();
    std::erase(expected, '\n');

    const String path("memory:tr_config.cfg");
    GFileSystem.SetVirtualFile(path, nullptr, 4096);
    CRecordingLog log(LOG_WARNING);
    GLogSystem.TraceLog(&log);
    GVars.SaveToFile(GFileSystem.OpenFileForWrite(path));
    GLogSystem.UnTraceLog(&log);
    variable.Set(String("overwritten"));
    EXPECT_TRUE(GCommands.ExecuteFile(path));
    GFileSystem.RemoveVirtualFile(path);

    EXPECT_EQ(std::string(variable.GetValue().c_str()), expected);
    EXPECT_EQ(GInjected, 0);
    const std::vector<std::string> warning{
        "Variable tr_history: its line feeds are left out of the configuration line\n"};
    EXPECT_EQ(log.Texts(), expected == GetParam() ? std::vector<std::string>{} : warning);
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigRoundTrip,
                         ::testing::Values("plain", "", " ", "  padded  ", "tab\tand\rreturn", "semi;colon;",
                                           "#not a comment",
                                           // quotes, and backslashes before them
                                           "\"", "\"\"", "\"quoted\"", "it's 'quoted'", "'", "\\\" and \\'", "\\\\\"",
                                           "a\\'b", "'\\''",
                                           // backslashes elsewhere, and at the end
                                           "data\\new\\maps", "cfg\\new.cfg", "x\\\\y", "\\n", "ends in a backslash\\",
                                           "\\", "\\\\", "\"\\", "a\"\\",
                                           // what could end the value early or add a command
                                           "{say \"x\"; tr_injected}{old}", "\"; tr_injected; \"",
                                           "\\\"; tr_injected; \\\"", "\\\\\"; tr_injected", "'; tr_injected; '",
                                           // line feeds, which no line carries
                                           "quote \" back\\slash and\nline break", "x\ntr_injected",
                                           "x\r\ntr_injected\r\n", "\n", "end\\\n"));

TEST(ConfigLines, ValueIsWrittenInDoubleQuotesWithTheFewestEscapes)
{
    struct SLine
    {
        const char* value;
        const char* line;
    };
    const SLine lines[] = {
        {"65", "tr_line \"65\"\r\n"},
        {"a\"b\\c\nd", "tr_line \"a\\\"b\\cd\"\r\n"},
        {"\\'", "tr_line \"\\\\'\"\r\n"},
        // No quote can close after a backslash: it is left open to the line's end.
        {"end\\", "tr_line \"end\\\r\n"},
    };
    for (const SLine& line : lines)
    {
        CVar variable(String("tr_line"), String(line.value), 0, CVar::CVarInformation("", CVar::eTypeText));
        const String path("memory:tr_line.cfg");
        GFileSystem.SetVirtualFile(path, nullptr, 4096);
        GVars.SaveToFile(GFileSystem.OpenFileForWrite(path));
        const std::string text = GFileSystem.ReadFileToString(path).c_str();
        GFileSystem.RemoveVirtualFile(path);
        EXPECT_NE(text.find(line.line), std::string::npos) << line.line;
    }
}
