// The command registry and parser: words, quotes, escapes and separators;
// registration; running lines and every error text; command files.
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"
#include "core/files/FileSystem.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/console/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Lines go in as text and come back as words or as an answer. Parser cases pass a line through
// Parse and compare the whole map of command positions to words. Execution cases run lines on the
// process-wide GCommands, whose handlers Record and Fail append to GRan, so a test can check both
// the answer and which commands ran, in order. Those handlers are registered once per suite while
// GRan is emptied before each test, so a test that removes a shared handler has to register it
// again. File cases send text through the same registry, directly or from virtual files that are
// taken out again afterwards.
struct SParseCase
{
    std::string line;
    // Keyed by the command's position between semicolons. A gap in the keys means that position
    // left no entry: ";a" gives key 1 alone.
    ParsedWords words;
};

// Prints the line quoted and escaped, so tabs, quotes and backslashes can be told apart in a
// failure message.
void PrintTo(const SParseCase& c, std::ostream* out) { *out << testing::PrintToString(c.line); }

class CommandParser : public ::testing::TestWithParam<SParseCase>
{
};

TEST_P(CommandParser, SplitsCommandsAndWords) { EXPECT_EQ(Parse(GetParam().line), GetParam().words); }

// One space at the end opens an empty last word, which a tab after it takes away: "toggle " gives
// two words, "toggle \t" one. The same space before a semicolon counts too, as in "a ;b". An empty
// command after the first semicolon keeps an entry without words, but one before it leaves no
// entry.
INSTANTIATE_TEST_SUITE_P(
    Separators, CommandParser,
    ::testing::Values(SParseCase{"a b  c", {{0, {"a", "b", "c"}}}}, SParseCase{"  lead\tTab", {{0, {"lead", "Tab"}}}},
                      SParseCase{"a;b", {{0, {"a"}}, {1, {"b"}}}},
                      SParseCase{"a;;b", {{0, {"a"}}, {1, {}}, {2, {"b"}}}}, SParseCase{"a;", {{0, {"a"}}, {1, {}}}},
                      SParseCase{";a", {{1, {"a"}}}}, SParseCase{"toggle ", {{0, {"toggle", ""}}}},
                      SParseCase{"toggle", {{0, {"toggle"}}}}, SParseCase{"toggle \t", {{0, {"toggle"}}}},
                      SParseCase{"a ;b", {{0, {"a", ""}}, {1, {"b"}}}}, SParseCase{"  ", {{0, {""}}}},
                      SParseCase{" ", {}}, SParseCase{"", {}}));

// Empty double quotes make an empty word, while empty single quotes make none. A quote that starts
// inside a word continues it, so ab"c d" is the single word abc d. A quote left open runs to the
// end of the line and takes semicolons with it.
INSTANTIATE_TEST_SUITE_P(
    Quotes, CommandParser,
    ::testing::Values(SParseCase{"bind k \"+attack; +jump\"", {{0, {"bind", "k", "+attack; +jump"}}}},
                      SParseCase{"name \"\"", {{0, {"name", ""}}}}, SParseCase{"name ''", {{0, {"name"}}}},
                      SParseCase{"ab\"c d\"", {{0, {"abc d"}}}},
                      SParseCase{"x 'a \"b\" c';y", {{0, {"x", "a \"b\" c"}}, {1, {"y"}}}},
                      SParseCase{"say \"open end; x", {{0, {"say", "open end; x"}}}},
                      SParseCase{"say '", {{0, {"say"}}}}));

// Outside quotes, a backslash before a space or semicolon stops it from ending the word, and the
// backslash stays in the text. Double backslashes are not folded into one: in "\\'" the first is
// kept and the second joins the apostrophe, which gives \'.
INSTANTIATE_TEST_SUITE_P(
    Escapes, CommandParser,
    ::testing::Values(
        SParseCase{"\"a \\\"b\\\"\"", {{0, {"a \"b\""}}}}, SParseCase{"a\\ b", {{0, {"a\\ b"}}}},
        SParseCase{"a\\;b", {{0, {"a\\;b"}}}}, SParseCase{"say don\\'t", {{0, {"say", "don't"}}}},
        SParseCase{"say \"don\\'t\"", {{0, {"say", "don't"}}}},
        SParseCase{"exec data\\new\\maps.cfg", {{0, {"exec", "data\\new\\maps.cfg"}}}},
        SParseCase{"exec 'data\\new'", {{0, {"exec", "data\\new"}}}},
        // Inside double quotes only \" and \' change: paths keep \\ and \n.
        SParseCase{"exec \"cfg\\new.cfg\"", {{0, {"exec", "cfg\\new.cfg"}}}},
        SParseCase{"v \"x\\\\y\"", {{0, {"v", "x\\\\y"}}}}, SParseCase{"v \"c:\\data\"", {{0, {"v", "c:\\data"}}}},
        SParseCase{"v \"\\\\\\\"\"", {{0, {"v", "\\\\\""}}}}, SParseCase{"v \"\\\\'\"", {{0, {"v", "\\'"}}}},
        // A quote after a backslash never closes: the quote runs on.
        SParseCase{"v \"end\\\\\";w", {{0, {"v", "end\\\";w"}}}}, SParseCase{"v \"end\\", {{0, {"v", "end\\"}}}}));

// The limit applies to bare and quoted words alike. The ten extra characters are dropped instead
// of starting another word, so the count stays at four and "end" is still read whole.
TEST(CommandParser, CutsWordsLongerThanTheWordBuffer)
{
    const std::string longWord(CCommands::MaxWordLength + 10, 'w');
    const ParsedWords words = Parse("say " + longWord + " \"" + longWord + "\" end");
    ASSERT_EQ(words.at(0).size(), 4u);
    EXPECT_EQ(words.at(0)[1], std::string(CCommands::MaxWordLength, 'w'));
    EXPECT_EQ(words.at(0)[2], std::string(CCommands::MaxWordLength, 'w'));
    EXPECT_EQ(words.at(0)[3], "end");
}

// QuoteWord has to be undone by the parser for awkward texts too: each one is quoted, parsed
// behind a command name and compared with what went in.
TEST(CommandQuoting, AnyTextReadsBackAsOneWord)
{
    const char* const texts[] = {
        "plain",    "",          "two words", "a;b",       "say \"hi\"",  "end\\", "\\\"", "\\'",  "it's",
        "\\\\'",    "line\none", "\\n",       "tab\there", "{x}{y \\{z}", "\r\n",  "\\",   "\\\\", "\\\\server\\share",
        "\"\\\"\"", "a\\\\\"b",  "'\\''"};
    for (const char* text : texts)
    {
        std::string expected = text;
        // Only the line feed is lost in quoting. A carriage return survives, so "\r\n" is expected
        // back as "\r".
        std::erase(expected, '\n');
        const String quoted = CCommands::QuoteWord(String(text));
        // A text ending in a backslash is written without a closing quote, so it takes in the rest
        // of the line and nothing may follow it. For the others, ";after" must come back as a
        // command of its own, which shows that the quote really closed.
        if (CCommands::QuotedWordEndsLine(String(text)))
            EXPECT_EQ(Parse(std::string("v ") + quoted.c_str()), (ParsedWords{{0, {"v", expected}}})) << quoted.c_str();
        else
            EXPECT_EQ(Parse(std::string("v ") + quoted.c_str() + ";after"),
                      (ParsedWords{{0, {"v", expected}}, {1, {"after"}}}))
                << quoted.c_str();
    }
}

// A backslash is added only where the parser would otherwise misread the text. A lone apostrophe
// needs none, but \' is written as \\' because the parser would turn \' into a bare apostrophe.
// Text that needs no quotes, such as +shift+w, is left as it is.
TEST(CommandQuoting, WritesTheFewestEscapes)
{
    const std::pair<const char*, const char*> forms[] = {
        {"+shift+w", "+shift+w"}, {"", "\"\""},         {"a\"b", "\"a\\\"b\""},
        {"it's", "\"it's\""},     {"\\'", "\"\\\\'\""}, {"cfg\\new.cfg", "\"cfg\\new.cfg\""},
        {"x\ny", "\"xy\""},       {"end\\", "\"end\\"}, {"\\", "\"\\"},
    };
    for (const auto& [text, form] : forms)
        EXPECT_STREQ(CCommands::QuoteWord(String(text)).c_str(), form) << text;
    EXPECT_TRUE(CCommands::QuotedWordEndsLine(String("a\\")));
    // The line feed is dropped on writing, which makes the backslash the last character after all.
    EXPECT_TRUE(CCommands::QuotedWordEndsLine(String("a\\\n")));
    EXPECT_FALSE(CCommands::QuotedWordEndsLine(String("a\\b")));
}

namespace
{
// The handler calls made since the last SetUp, oldest first. It outlives each test, so its content
// has to be cleared between them.
std::vector<std::string> GRan;

// args[0] is the command's own name, so "tc_a 1" is recorded as "tc_a|1". The call mode is
// ignored, and help calls are therefore recorded like executions.
bool Record(CCommands::ECommandCall, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    std::string call = args[0].c_str();
    for (uint32_t i = 1; i < args.Count(); ++i)
        call += std::string("|") + args[i].c_str();
    GRan.push_back(call);
    result.m_text = String("done");
    return true;
}

// Records a fixed name whatever name it was called under, and returns false to make the line stop
// there.
bool Fail(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn& result)
{
    GRan.push_back("tc_fail");
    result.m_text = String("failed on purpose");
    return false;
}

// The static pair runs once for each suite built on this fixture. CommandLines inherits it, so the
// commands are registered and removed around that suite as well.
class CCommandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"tc_a", "tc_b", "tc_echo"})
            GCommands.RegisterFunction(String(name), Record, 3);
        GCommands.RegisterFunction(String("tc_fail"), Fail, 3);
        // Accepts help calls alone, so executing it is refused before Record is reached.
        GCommands.RegisterFunction(String("tc_help_only"), Record, CCommands::eCommandCallHelp);
    }
    // The registry is the process's: the suite's commands leave with it.
    static void TearDownTestSuite()
    {
        // Removal by handler takes out the commands that share it in one call, so their names need
        // not be listed again.
        GCommands.UnRegisterFunction(Record);
        GCommands.UnRegisterFunction(Fail);
    }
    void SetUp() override { GRan.clear(); }
};
} // namespace

struct SLineCase
{
    const char* line;
    CCommands::ECommandCall mode;
    SCommandAnswer answer;
    // Calls expected in GRan. A handler that fails is still listed; a command that is unknown or
    // refused for its mode is not.
    std::vector<std::string> ran;
};

void PrintTo(const SLineCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.line) << " (mode " << c.mode << ")";
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommandLines : public CCommandsTest, public ::testing::WithParamInterface<SLineCase>
{
};

TEST_P(CommandLines, RunUntilTheFirstFailure)
{
    const SLineCase& c = GetParam();
    EXPECT_EQ(RunLine(c.line, c.mode), c.answer);
    EXPECT_EQ(GRan, c.ran);
}

// An empty command fails only when execution reaches it, so "tc_a;;tc_b" runs tc_a first. Two
// spaces parse as a command with an empty name, hence the unknown function without a name, whereas
// one space or '' leaves nothing to run and succeeds. Names are matched with case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        SLineCase{"tc_a;tc_b", CCommands::eCommandCallExecute, {true, "done"}, {"tc_a", "tc_b"}},
        SLineCase{"tc_echo \"x; y\" 'z'", CCommands::eCommandCallExecute, {true, "done"}, {"tc_echo|x; y|z"}},
        SLineCase{"tc_a;;tc_b", CCommands::eCommandCallExecute, {false, "Parse error"}, {"tc_a"}},
        SLineCase{"tc_a;", CCommands::eCommandCallExecute, {false, "Parse error"}, {"tc_a"}},
        SLineCase{";tc_a", CCommands::eCommandCallExecute, {true, "done"}, {"tc_a"}},
        SLineCase{"  ", CCommands::eCommandCallExecute, {false, "Unknown function: "}, {}},
        SLineCase{" ", CCommands::eCommandCallExecute, {true, ""}, {}},
        SLineCase{"''", CCommands::eCommandCallExecute, {true, ""}, {}},
        SLineCase{"tc_nothing 1", CCommands::eCommandCallExecute, {false, "Unknown function: tc_nothing"}, {}},
        SLineCase{"TC_A", CCommands::eCommandCallExecute, {false, "Unknown function: TC_A"}, {}},
        SLineCase{"tc_fail;tc_a", CCommands::eCommandCallExecute, {false, "failed on purpose"}, {"tc_fail"}},
        SLineCase{"tc_a", CCommands::eCommandCallRelease, {false, "Unsupported call mode: Help"}, {}},
        SLineCase{"tc_help_only", CCommands::eCommandCallExecute, {false, "Unsupported call mode: Execute"}, {}},
        SLineCase{"tc_help_only", CCommands::eCommandCallHelp, {true, "done"}, {"tc_help_only"}}));

TEST_F(CCommandsTest, LineExecutionReportsOnlyItsResult)
{
    // Without a result record an empty line counts as failure; the overload that takes a record
    // accepts it.
    EXPECT_FALSE(GCommands.Execute(String("")));
    EXPECT_TRUE(GCommands.Execute(String("tc_a;tc_b")));
    EXPECT_FALSE(GCommands.Execute(String("tc_a;tc_fail;tc_b")));
    // The calls of both lines add up here. The second tc_b is absent because tc_fail ended its
    // line.
    EXPECT_EQ(GRan, (std::vector<std::string>{"tc_a", "tc_b", "tc_a", "tc_fail"}));

    CCommands::CCommandCallReturn result;
    EXPECT_TRUE(GCommands.Execute(String(""), result));
    // This overload takes words already split, and an empty list has no command name to look up.
    EXPECT_FALSE(GCommands.Execute(CCommands::eCommandCallExecute, TDynArray<String>(), result));
    EXPECT_STREQ(result.m_text.c_str(), "Parse error");
}

TEST_F(CCommandsTest, FirstRegistrationWinsAndRemovalIsByNameOrHandler)
{
    EXPECT_TRUE(GCommands.RegisterFunction(String("tc_twice"), Record, 2));
    EXPECT_FALSE(GCommands.RegisterFunction(String("tc_twice"), Fail, 3));
    // The refused second registration would have allowed execution and answered "failed on
    // purpose". Getting the mode error instead shows that the first handler and its modes are
    // still in place.
    EXPECT_EQ(RunLine("tc_twice"), (SCommandAnswer{false, "Unsupported call mode: Execute"}));

    EXPECT_TRUE(GCommands.UnRegisterFunction(String("tc_twice")));
    EXPECT_FALSE(GCommands.UnRegisterFunction(String("tc_twice")));

    GCommands.RegisterFunction(String("tc_gone_1"), Fail, 3);
    GCommands.RegisterFunction(String("tc_gone_2"), Fail, 3);
    EXPECT_TRUE(GCommands.UnRegisterFunction(Fail));
    EXPECT_EQ(RunLine("tc_gone_2"), (SCommandAnswer{false, "Unknown function: tc_gone_2"}));
    EXPECT_EQ(RunLine("tc_fail"), (SCommandAnswer{false, "Unknown function: tc_fail"}));
    // Removing Fail also took the fixture's tc_fail, and the suite setup does not run again, so
    // later tests depend on this line.
    GCommands.RegisterFunction(String("tc_fail"), Fail, 3);
}

// A failing line does not stop a file: the lines after tc_fail run, and the result is still true.
// A line that starts with a variable that is not stored is dropped whole, including the tc_b
// behind its semicolon. The # sign starts a comment only as the first character after trimming.
TEST_F(CCommandsTest, FileLinesAreTrimmedAndCommentsAndUnstoredVariablesSkipped)
{
    CVar unsaved(String("tc_unsaved"), String0, CVar::eFlagNotStored, CVar::CVarInformation("", CVar::eTypeInt));
    CVar saved(String("tc_saved"), String0, 0, CVar::CVarInformation("", CVar::eTypeInt));
    const char* text = "tc_a 1\r\n"
                       "   # indented comment\r\n"
                       "#tc_b\r\n"
                       "\r\n"
                       "tc_unsaved 5; tc_b skipped\r\n"
                       "tc_fail\r\n"
                       "\t tc_saved \"7\" \t\r\n"
                       "tc_b x # not a comment\n"
                       "tc_a;;tc_b";
    EXPECT_TRUE(GCommands.ExecuteFileAsString(String(text)));
    EXPECT_EQ(GRan, (std::vector<std::string>{"tc_a|1", "tc_fail", "tc_b|x|#|not|a|comment", "tc_a"}));
    EXPECT_EQ(unsaved.GetInt(), 0);
    EXPECT_EQ(saved.GetInt(), 7);
    EXPECT_FALSE(GCommands.ExecuteFileAsString(StringEmpty));
}

// Clamping rewrites the value as the bound's text, so 100 becomes "8" for a range of 2 to 8, and
// nan falls to the lower bound. Without a range the digits are kept: 99999999 would read 100000000
// after a trip through float.
TEST_F(CCommandsTest, FileValuesOfRangedVariablesAreClampedToTheRange)
{
    CVar volume(String("tc_volume"), String("0.25"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0.0f, 1.0f));
    CVar count(String("tc_count"), String("4"), 0, CVar::CVarInformation("", CVar::eTypeInt, 2.0f, 8.0f));
    CVar free(String("tc_free"), String0, 0, CVar::CVarInformation("", CVar::eTypeInt));
    struct SCase
    {
        const char* line;
        const CVar& variable;
        const char* value;
    };
    const SCase cases[] = {
        {"tc_volume 99999999", volume, "1"}, {"tc_volume -5", volume, "0"},
        {"tc_volume nan", volume, "0"},      {"tc_volume 0.5", volume, "0.5"},
        {"tc_count 100", count, "8"},        {"tc_count -99999999999", count, "2"},
        {"tc_count 5", count, "5"},          {"tc_free 99999999", free, "99999999"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(GCommands.ExecuteFileAsString(String(c.line)));
        EXPECT_EQ(std::string(c.variable.GetValue().c_str()), c.value);
    }
    // Typed at the console the value stands as given.
    GCommands.Execute(String("tc_volume 3"));
    EXPECT_EQ(volume.GetFloat(), 3.0f);
}

TEST_F(CCommandsTest, ZeroByteEndsAFileWithAWarningNamingItsLine)
{
    // An array, not a pointer, so that sizeof counts the bytes beyond the embedded zero.
    const char text[] = "tc_a 1\r\ntc_b 2 \0 tc_a 3\r\ntc_b 4\r\n";
    const String path("memory:tc_zero.cfg");
    // The literal's own terminator is left out; otherwise the file would hold a second zero byte.
    GFileSystem.SetVirtualFile(path, text, sizeof(text) - 1);
    const String plain("memory:tc_plain.cfg");
    // The first eight bytes are exactly "tc_a 1\r\n". This file has no zero byte and must add no
    // warning.
    GFileSystem.SetVirtualFile(plain, text, 8);
    CRecordingLog log(LOG_WARNING);
    GLogSystem.TraceLog(&log);
    EXPECT_TRUE(GCommands.ExecuteFile(path));
    EXPECT_TRUE(GCommands.ExecuteFile(plain));
    // The recorder is a local whose address the log system was given, so it is detached before it
    // goes out of scope.
    GLogSystem.UnTraceLog(&log);
    GFileSystem.RemoveVirtualFile(path);
    GFileSystem.RemoveVirtualFile(plain);

    EXPECT_EQ(GRan, (std::vector<std::string>{"tc_a|1", "tc_b|2", "tc_a|1"}));
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{
                  "memory:tc_zero.cfg(2): a zero byte ends the commands; the rest of the file is not run\n"}));
}

TEST_F(CCommandsTest, MissingFileIsLoggedAndFails)
{
    ::testing::internal::CaptureStdout();
    const bool ran = GCommands.ExecuteFile(String("tc_missing_folder/none.cfg"));
    // Ends the capture before any check, so that failure messages reach the real output.
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ran);
    // The announcement is written even though the file cannot be run.
    EXPECT_NE(log.find("Executing commands from tc_missing_folder/none.cfg...\n"), std::string::npos) << log;
}
