// Configuration files written and read again: every value comes back as it
// was, and no value can add a command to the file.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "tests/engine/console/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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
};

TEST_P(ConfigRoundTrip, ValueSurvivesAndRunsNothing)
{
    GCommands.RegisterFunction(String("tr_injected"), Injected, 3);
    GInjected = 0;
    CVar variable(String("tr_history"), StringEmpty, 0, CVar::CVarInformation("", CVar::eTypeText));
    const String value(GetParam());
    variable.Set(value);

    const String path("memory:tr_config.cfg");
    GFileSystem.SetVirtualFile(path, nullptr, 4096);
    GVars.SaveToFile(GFileSystem.OpenFileForWrite(path));
    variable.Set(String("overwritten"));
    EXPECT_TRUE(GCommands.ExecuteFile(path));
    GFileSystem.RemoveVirtualFile(path);

    EXPECT_EQ(std::string(variable.GetValue().c_str()), GetParam());
    EXPECT_EQ(GInjected, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigRoundTrip,
                         ::testing::Values("plain", "", "quote \" back\\slash and\nline break",
                                           "{say \"x\"; tr_injected}{old}", "\"; tr_injected; \"", "x\ntr_injected",
                                           "x\r\ntr_injected\r\n", "ends in a backslash\\", "\\\" and \\'",
                                           "it's 'quoted'", "data\\new\\maps", "  padded  ", "#not a comment",
                                           "tab\tand\rreturn"));

TEST(ConfigLines, ValueIsWrittenInDoubleQuotesWithEscapes)
{
    CVar variable(String("tr_line"), String("a\"b\\c\nd"), 0, CVar::CVarInformation("", CVar::eTypeText));
    const String path("memory:tr_line.cfg");
    GFileSystem.SetVirtualFile(path, nullptr, 4096);
    GVars.SaveToFile(GFileSystem.OpenFileForWrite(path));
    const std::string text = GFileSystem.ReadFileToString(path).c_str();
    GFileSystem.RemoveVirtualFile(path);
    EXPECT_NE(text.find("tr_line \"a\\\"b\\\\c\\nd\"\r\n"), std::string::npos) << text;
}
