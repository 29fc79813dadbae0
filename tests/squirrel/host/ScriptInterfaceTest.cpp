// The script host's lifetime, running of scripts, print routing, per-frame
// calls, console-variable listeners and diagnostics, over the real host
// (GSquirrel): every test opens its VM with PreInit and closes it again, and
// every pool slot of the script allocator must be free afterwards.
#include "squirrel/host/ScriptInterface.h"

#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "squirrel/bind/SquirrelBind.h"
#include "squirrel/host/ScriptCompilerCommand.h"
#include "squirrel/host/ScriptString.h"
#include "squirrel/host/SquirrelImpl.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tests/external/squirrel/ScriptMachine.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>

// Checks GSquirrel by running small scripts from a folder of the test's own and reading the
// outcome from two places: the recorded log lines and the script root table. The fixture points
// the script folder variables at that folder, starts recording and only then opens the host, and
// teardown undoes this after closing it. Root-table lookups find nothing until Init has run, so
// tests that inspect script globals call Init first. The last two tests need no host: one checks
// the argument list built for the script compiler, the other runs the compiler as a child process.
extern char** environ;

namespace
{
namespace fs = std::filesystem;

// Runs a program with its arguments and waits for it; its exit status, or -1.
int RunProgram(const std::vector<std::string>& words)
{
    // The pointers lead into the strings of words, so the caller's vector must stay alive and
    // unchanged until the spawn has returned.
    std::vector<char*> vector;
    for (const std::string& word : words)
        vector.push_back(const_cast<char*>(word.c_str()));
    // posix_spawn is given no count and finds the end of the arguments by this null pointer.
    vector.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn searches no PATH, so the first word must be a usable path. It returns an error
    // number on failure and zero on success.
    if (posix_spawn(&child, vector[0], nullptr, nullptr, vector.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status is meaningful only after a normal exit. A child ended by a signal gives -1,
    // which no real exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test its own script folders, a log recorder and an open host. The recorder is
// attached before the host opens, so lines logged while opening are in it too, and tests that
// count lines clear it first.
class ScriptInterfaceTest : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        // The process id keeps test processes that share a working directory apart. The trailing
        // slash matters because file names are appended directly.
        m_folder = "host_test_" + std::to_string(getpid()) + "/";
        fs::create_directories(m_folder + "bin");
        fs::create_directories(m_folder + "src");
        VScriptsCompiledDir.ForceSet((m_folder + "bin/").c_str());
        VScriptsSourceDir.ForceSet((m_folder + "src/").c_str());
        GLogSystem.TraceLog(&m_log);
        // The allocator returned here must go back to CloseScriptHost. A test that closes and
        // reopens the host has to store the new return value in the same field.
        m_previousAllocator = OpenScriptHost();
    }

    void TearDown() override
    {
        // The host closes while the recorder is still attached. The recorder is then detached
        // before it is destroyed, because the log system was given its address.
        CloseScriptHost(m_previousAllocator);
        GLogSystem.UnTraceLog(&m_log);
        // Read-only, so not among the variables the fixture puts back.
        VScriptsCompiledDir.ForceSet(VScriptsCompiledDir.GetDefault());
        VScriptsSourceDir.ForceSet(VScriptsSourceDir.GetDefault());
        // Covers a test that ended with logging switched off, which would silence the tests after
        // it.
        GEnableLogs = true;
        std::error_code error;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not break the teardown.
        fs::remove_all(m_folder, error);
        CGlobalStateTest::TearDown();
    }

    // Creates the parent folders first, so tests can name nested paths freely. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when the method
    // returns.
    void WriteFile(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    CScriptObject Root(const char* name) const { return GSquirrel.m_rootTable.GetSubElement(name); }
    // Text, priority and channel must all match exactly, including the closing newline. The
    // position of the line in the log is not checked.
    bool Logged(const std::string& text, eLogSystemPriority priority, const char* channel = "") const
    {
        for (const CLogRecorder::SLine& line : m_log.m_lines)
            if (line.text == text && line.priority == priority && line.channel == channel)
                return true;
        return false;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::string m_folder;
    CLogRecorder m_log;
};

// The script leaves what it saw in an array on the root table, where the test can read it after
// the run.
const char* const INIT_SOURCE = "::seen <- [SCRIPT_PATH, MODS_PATH, typeof SCRIPT_BINARY, SCRIPT_BINARY];\n"
                                "print(\"init ran\\n\");\n";

TEST_F(ScriptInterfaceTest, InitRunsInitFromSourceAndFromTheCompilerToolsOutput)
{
    // Both passes use the same open host, so the second Init runs init.nut again and replaces the
    // array of the first.
    for (const bool compiled : {false, true})
    {
        if (compiled)
        {
            WriteFile(m_folder + "src/init.nut", INIT_SOURCE);
            // With the text version from the first pass gone, whatever the second pass runs must
            // have been written by the tool.
            fs::remove(m_folder + "bin/init.nut");
            ASSERT_EQ(RunProgram({SQCOMPILE_PATH, "-r", "-i", m_folder + "src/", "-o", m_folder + "bin/", "-x"}), 0);
            std::ifstream in(m_folder + "bin/init.nut", std::ios::binary);
            // Serialized Squirrel closures start with a 0xFA byte. get() returns an unsigned byte
            // value, or end-of-file when the tool wrote nothing, which fails the check as well.
            ASSERT_EQ(in.get(), 0xFA) << "the tool writes compiled closures";
        }
        else
            WriteFile(m_folder + "bin/init.nut", INIT_SOURCE);
        // Without this the log lines of the first pass would satisfy the checks of the second.
        m_log.m_lines.clear();
        EXPECT_TRUE(GSquirrel.Init()) << compiled;
        EXPECT_TRUE(GSquirrel.m_initialized);
        const CScriptObject seen = Root("seen");
        EXPECT_STREQ(seen.GetString(0), (m_folder + "bin/").c_str());
        EXPECT_STREQ(seen.GetString(1), "data/mods/");
        EXPECT_STREQ(seen.GetString(2), "bool");
        // True in both passes, so the value does not tell whether init.nut itself was text or
        // compiled.
        EXPECT_TRUE(seen.GetBool(3));
        EXPECT_TRUE(Logged("run script init.nut\n", LOG_INFO, "squirrel"));
        EXPECT_TRUE(Logged("init ran\n", LOG_DEBUG, "squirrel"));
    }
}

TEST_F(ScriptInterfaceTest, RunningFilesReportsEachFailureItsOwnWay)
{
    WriteFile(m_folder + "bin/broken.nut", "local x = ;");
    WriteFile(m_folder + "bin/throws.nut", "throw \"boom\";");
    WriteFile(m_folder + "bin/value.nut", "return 42;");
    WriteFile(m_folder + "abs.nut", "return \"absolute\";");
    // The return value tells whether the script was loaded and started, not whether it succeeded:
    // a missing or uncompilable file gives false, while a script that throws gives true and a null
    // result.
    struct SCase
    {
        std::string path;
        bool absolute;
        bool result;
        const char* value; // the out handle shown as text; null: left as it was
        std::string message;
        eLogSystemPriority priority;
    } cases[] = {
        {"missing.nut", false, false, nullptr, "ERROR: Run script, no file missing.nut\n", LOG_ERROR},
        {"broken.nut", false, false, nullptr, "Problem while reading squirrel file " + m_folder + "bin/broken.nut!\n",
         LOG_WARNING},
        {"throws.nut", false, true, "null", "Problem running squirrel call!\n", LOG_WARNING},
        {"value.nut", false, true, "42", "run script value.nut\n", LOG_INFO},
        {m_folder + "abs.nut", true, true, "absolute", "run script " + m_folder + "abs.nut\n", LOG_INFO},
    };
    for (const SCase& c : cases)
    {
        m_log.m_lines.clear();
        // The starting value 7 separates an untouched handle from one that was overwritten:
        // missing.nut leaves 7, throws.nut leaves null and value.nut leaves 42.
        CScriptObject out(7);
        // A relative name is looked up in the compiled folder, so value.nut means bin/value.nut.
        // An absolute one is used as given, which is how abs.nut is found outside bin.
        EXPECT_EQ(GSquirrel.RunScript(c.path.c_str(), c.absolute, &out), c.result) << c.path;
        if (!c.value)
            EXPECT_EQ(out.GetInt(), 7) << c.path;
        else if (std::string(c.value) == "null")
            EXPECT_TRUE(out.IsNull()) << c.path;
        else
            EXPECT_STREQ(out.GetStringEx().c_str(), c.value) << c.path;
        // In this table the informational lines carry the squirrel channel, while warnings and
        // errors come with an empty one.
        const char* channel = c.priority == LOG_INFO ? "squirrel" : "";
        EXPECT_TRUE(Logged(c.message, c.priority, channel)) << c.path;
    }
    // A compile failure logs where and why, then the caller's line.
    m_log.m_lines.clear();
    GSquirrel.RunScript("broken.nut", false);
    // The three lines are the run notice, the compiler's message and the line about reading the
    // file.
    ASSERT_EQ(m_log.m_lines.size(), 3u);
    EXPECT_EQ(m_log.m_lines[0].text, "run script broken.nut\n");
    // Column 11 is the semicolon in "local x = ;", the place where an expression had to start.
    EXPECT_EQ(m_log.m_lines[1].text,
              m_folder + "bin/broken.nut line = (1) column = (11) : error expression expected\n");
    EXPECT_EQ(m_log.m_lines[1].priority, LOG_WARNING);
}

TEST_F(ScriptInterfaceTest, CodeAndBuffersAndTheLastError)
{
    // PreInit has already opened the VM, so code can run before Init. The global lands in the VM's
    // own root table and becomes visible to Root once Init has taken a handle to it.
    EXPECT_TRUE(GSquirrel.RunCode("::fromCode <- 5;"));
    GSquirrel.Init(); // takes the root table (no init.nut here)
    EXPECT_EQ(Root("fromCode").GetInt(), 5);

    EXPECT_FALSE(GSquirrel.RunCode("local = 1"));
    // Code run from a string has no file name, so a fixed text takes its place. Column 7 is the
    // equals sign in "local = 1", where the variable's name was expected.
    EXPECT_TRUE(Logged("unknown c++ buffer line = (1) column = (7) : error expected 'IDENTIFIER'\n", LOG_WARNING));
    EXPECT_TRUE(Logged("Problem while compiling dynamic squirrel code from c++.\n", LOG_WARNING));

    const std::string text = "::compiled <- 1; return 9;";
    CScriptObject closure = GSquirrel.CompileBuffer(text.c_str(), static_cast<int>(text.size()), "buffer");
    EXPECT_EQ(closure.GetSqType(), OT_CLOSURE);
    // Running the closure would have created this global, so a null here shows that compiling has
    // no side effects on the root table.
    EXPECT_TRUE(Root("compiled").IsNull()) << "compiled, not run";

    m_log.m_lines.clear();
    // The length 4 covers exactly "x = ". Only the compiler's message is logged here, whereas
    // RunCode adds a second line of its own.
    EXPECT_TRUE(GSquirrel.CompileBuffer("x = ", 4, "bad").IsNull());
    ASSERT_EQ(m_log.m_lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // and leaves the column open.
    EXPECT_EQ(m_log.m_lines[0].text.rfind("bad line = (1) column = (", 0), 0u) << m_log.m_lines[0].text;
    EXPECT_STRNE(GSquirrel.GetLastError(), "");
    EXPECT_TRUE(GSquirrel.RunCode("throw 3;")) << "a script error still counts as run";
    // The compile error's text from the failed buffer does not linger after the next run.
    EXPECT_STREQ(GSquirrel.GetLastError(), "");
}

TEST_F(ScriptInterfaceTest, PrintedTextIsRoutedByItsBeginning)
{
    // The whole marker decides the priority: "SQWARN only part" stays a debug line because it
    // stops short of SQWARNING. The text with percent signs must come out unchanged, so it may not
    // be used as a format string on the way to the log.
    struct SCase
    {
        std::string text;
        eLogSystemPriority priority;
        const char* channel;
    } cases[] = {
        {"SQWARNING: careful\n", LOG_WARNING, ""},       {"SQERROR anything\n", LOG_ERROR, ""},
        {"SQWARN only part\n", LOG_DEBUG, "squirrel"},   {"100% done %s %d\n", LOG_DEBUG, "squirrel"},
        {std::string(3000, 'a'), LOG_DEBUG, "squirrel"},
    };
    for (const SCase& c : cases)
    {
        m_log.m_lines.clear();
        sqprintf(SquirrelVM::_VM, "%s", c.text.c_str());
        ASSERT_EQ(m_log.m_lines.size(), 1u);
        // One message holds at most 2047 characters: the 3000 letters are cut to that length, and
        // for the shorter texts substr returns the whole string.
        EXPECT_EQ(m_log.m_lines[0].text, c.text.substr(0, 2047));
        EXPECT_EQ(m_log.m_lines[0].priority, c.priority) << c.text;
        EXPECT_EQ(m_log.m_lines[0].channel, c.channel) << c.text;
    }
    // Script errors arrive through the same function.
    m_log.m_lines.clear();
    GSquirrel.RunCode("print(\"from script\"); throw \"oops\";");
    EXPECT_TRUE(Logged("from script", LOG_DEBUG, "squirrel"));
    // More than two lines means the thrown error was reported as well as the printed text.
    EXPECT_GT(m_log.m_lines.size(), 2u);
    // Nothing while logs are disabled.
    m_log.m_lines.clear();
    // The recorder stays attached and the script still runs, so the missing lines are due to this
    // flag alone.
    GEnableLogs = false;
    GSquirrel.RunCode("print(\"hidden\"); throw \"hidden\";");
    GEnableLogs = true;
    EXPECT_EQ(m_log.Count("hidden"), 0);
}

// Each method appends its name and argument to one array, which therefore records the order of the
// calls. The array is made in the constructor because a member default would be shared between
// instances. PausedUpdate takes any number of arguments and records how many came. Release writes
// to the root table, where the trace can be read after the host has dropped the world.
const char* const WORLD_SOURCE = R"SQ(
class World {
    calls = null;
    constructor() { calls = []; }
    function Update(dt) { calls.append("Update " + dt); }
    function WarmupUpdate(dt) { calls.append("WarmupUpdate " + dt); }
    function PausedUpdate(...) { calls.append("PausedUpdate " + vargc); }
    function PostPhysics() { calls.append("PostPhysics"); }
    function CameraDependentUpdate() { calls.append("CameraDependentUpdate"); }
    function Release() { ::released <- true; }
}
::world <- World();
QSystem.RegisterWorld(::world);
)SQ";

TEST_F(ScriptInterfaceTest, TheWorldGetsItsPerFrameCallsInOrderAndReleaseAtShutdown)
{
    WriteFile(m_folder + "bin/init.nut", WORLD_SOURCE);
    ASSERT_TRUE(GSquirrel.Init());
    // 0.25 and 0.5 are exact in binary, so their script texts are exactly those compared below.
    GSquirrel.PrePhysicTick(0.25f);
    GSquirrel.PrePhysicWarmupTick(0.5f);
    GSquirrel.PausedTick();
    GSquirrel.PostPhysicsTick();
    GSquirrel.CameraDependentTick();
    const CScriptObject calls = Root("world").GetSubElement("calls");
    const char* expected[] = {"Update 0.25", "WarmupUpdate 0.5", "PausedUpdate 0", "PostPhysics",
                              "CameraDependentUpdate"};
    ASSERT_EQ(calls.GetSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(calls.GetString(i), expected[i]);
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 0);

    // This copy holds its own reference to the root table. Shutdown clears the host's handle, and
    // the mark left by Release could not be read through that one any more.
    const CScriptObject root = GSquirrel.m_rootTable;
    GSquirrel.Shutdown();
    EXPECT_TRUE(root.GetBool("released"));
    EXPECT_TRUE(GSquirrel.m_world.IsNull());
    EXPECT_TRUE(GSquirrel.m_rootTable.IsNull());
}

TEST_F(ScriptInterfaceTest, AWorldCallThatRecursesToTheStackLimitLogsTheEndsOfItsCallStack)
{
    // Each call stores its level before going deeper, so depth ends as the number of the innermost
    // level that ran. The inner call is not a return expression, so it is no tail call and every
    // level keeps its frame.
    WriteFile(m_folder + "bin/init.nut", R"SQ(
function Recurse(n) { ::depth <- n; Recurse(n + 1); }
class World { function Update(dt) { Recurse(0); } }
QSystem.RegisterWorld(World());
)SQ");
    ASSERT_TRUE(GSquirrel.Init());
    m_log.m_lines.clear();
    GSquirrel.PrePhysicTick(0.25f);
    EXPECT_TRUE(Logged("\nAN ERROR HAS OCCURED [stack overflow]\n", LOG_DEBUG, "squirrel"));
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 1);
    // The recursion is thousands of levels deep, so a bound of 200 lines only holds if the listing
    // is shortened.
    EXPECT_LT(m_log.m_lines.size(), 200u);

    std::vector<std::string> frames;
    // Collects the lines between the two headings. The flag is updated after the push, so the
    // CALLSTACK heading itself is not taken for a frame.
    bool listing = false;
    for (const CLogRecorder::SLine& line : m_log.m_lines)
    {
        if (line.text == "\nLOCALS\n")
            break;
        if (listing)
            frames.push_back(line.text);
        listing = listing || line.text == "\nCALLSTACK\n";
    }
    // Levels 1 to depth + 1 are the recursion, innermost first; then Update.
    const int depth = Root("depth").GetInt();
    ASSERT_GT(depth, 10000) << "the recursion reached the stack limit";
    // 32 innermost frames, one line for the gap and 32 outermost frames, the last of which is
    // Update.
    ASSERT_EQ(frames.size(), 65u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const char* expected = i == 32 ? "... " : i == 64 ? "*FUNCTION [Update()] " : "*FUNCTION [Recurse()] ";
        EXPECT_EQ(frames[i].rfind(expected, 0), 0u) << i << ": " << frames[i];
    }
    // The recursion has depth + 1 levels, counted from 0, and Update adds one. With a depth of
    // 20000 there are 20002 frames, 64 are listed and 19938 are left out.
    EXPECT_EQ(frames[32], "... " + std::to_string(depth + 2 - 64) + " frames left out ...\n");
}

// Init is not called, so no world is registered. Each tick still attempts its call, and Shutdown
// attempts one more, which takes the count from 2 to 3.
TEST_F(ScriptInterfaceTest, TicksWithoutAWorldLogAFailedCallEach)
{
    GSquirrel.PrePhysicTick(0.0f);
    GSquirrel.PausedTick();
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 2);
    GSquirrel.Shutdown();
    EXPECT_EQ(m_log.Count("Problem running squirrel call!\n"), 3);
}

TEST_F(ScriptInterfaceTest, ConsoleVariableListenersFireForTheFirstRegistrationOnly)
{
    GSquirrel.Init();
    ASSERT_TRUE(GSquirrel.RunCode(R"SQ(
        ::heard <- [];
        CVar.ListenToCVar("ui_font_always_upper", function() { ::heard.append("first"); });
        CVar.ListenToCVar("ui_font_always_upper", function() { ::heard.append("second"); });
        CVar.ListenToCVar("no_such_variable", function() { ::heard.append("never"); });
    )SQ"));
    // Every registration is kept, including the second one for the same variable and the one for a
    // name that does not exist.
    EXPECT_EQ(GSquirrel.m_cvarListeners.Count(), 3u);
    const String before = VUIFontAlwaysUpper.GetValue();
    // Picks a value different from the current one, because the listener is expected to fire on a
    // change.
    VUIFontAlwaysUpper.ForceSet(before == String1 ? "0" : "1");
    // A variable without a listener changes quietly.
    VEnableBlood.ForceSet(VEnableBlood.GetValue() == String1 ? "0" : "1");
    VEnableBlood.ForceSet(VEnableBlood.GetDefault());
    const CScriptObject heard = Root("heard");
    ASSERT_EQ(heard.GetSize(), 1);
    EXPECT_STREQ(heard.GetString(0), "first");

    // After shutdown the observers stay but find no listener.
    GSquirrel.Shutdown();
    EXPECT_EQ(GSquirrel.m_cvarListeners.Count(), 0u);
    // Restores the variable and at the same time provides the change that must reach no listener:
    // the array keeps its single entry.
    VUIFontAlwaysUpper.ForceSet(before);
    EXPECT_EQ(heard.GetSize(), 1);
}

TEST_F(ScriptInterfaceTest, CallStackDiagnostics)
{
    TDynArray<char, TaggedAllocator<MEMTAG_DYNARRAY>> captured;
    CScriptInterface::Debug_PrintStack(captured);
    // Stops the test on an empty array, where the index Count() - 1 below would wrap around. The
    // text is stored with its terminating zero as the last element.
    ASSERT_GT(captured.Count(), 0u);
    EXPECT_EQ(captured[captured.Count() - 1], 0);
    const size_t printed = m_log.m_lines.size();
    CScriptInterface::Debug_PrintStack();
    EXPECT_GT(m_log.m_lines.size(), printed) << "printed to the log";

    // Ten digits and the terminator fill 11 of 12 bytes, leaving room for one more character.
    char buffer[12] = "0123456789";
    // The size passed is that of the whole buffer, not of the free part. One letter of the call
    // stack fits, and the second call finds the buffer full and changes nothing.
    GAppendScriptCallStack(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "0123456789D");
    GAppendScriptCallStack(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "0123456789D");
}

TEST_F(ScriptInterfaceTest, CompactingLogsTheStatisticsLine)
{
    CScriptInterface::CompactMemory();
    EXPECT_TRUE(Logged("CSquirrelAllocator Stats disabled\n", LOG_INFO));
}

TEST_F(ScriptInterfaceTest, ConstantsFileIsWrittenUnderTheSourceFolder)
{
    fs::create_directories(m_folder + "src/main/common");
    GSquirrel.Init();
    ASSERT_TRUE(GSquirrel.ExportCPPConstantsToFile(false));
    std::ifstream in(m_folder + "src/main/common/cppConst.nut", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream referenceFile(IRONVALE_CONST_REFERENCE, std::ios::binary);
    const std::string reference((std::istreambuf_iterator<char>(referenceFile)), std::istreambuf_iterator<char>());
    // Two unreadable files would both give empty text and compare equal, so the reference must
    // have content.
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(text, reference);
    // Each matching line adds one, since a true condition counts as 1 in the sum.
    int voPriorityNotes = 0;
    for (const CLogRecorder::SLine& line : m_log.m_lines)
        voPriorityNotes += line.priority == LOG_INFO && line.text.find("VOPriority") != std::string::npos;
    EXPECT_EQ(voPriorityNotes, 1) << "the one enumeration whose name does not begin with E";
    EXPECT_EQ(Root("CONST_VERSION_RUNTIME").GetInt(), 2);
    // Compiles the exported text without running it, to show that it is valid script.
    EXPECT_FALSE(GSquirrel.CompileBuffer(text.c_str(), static_cast<int>(text.size()), "cppConst.nut").IsNull());

    // A regular file stands where the path needs a folder, so opening the output fails whatever
    // permissions the user has.
    WriteFile(m_folder + "blocker", "a file where a folder should be");
    VScriptsSourceDir.ForceSet((m_folder + "blocker/").c_str());
    // The temporary is a second handle to the same table, so the write reaches the real root
    // table. With the value at 0, finding 2 afterwards proves that the failed export set it again.
    CScriptObject(GSquirrel.m_rootTable).Set("CONST_VERSION_RUNTIME", 0);
    EXPECT_FALSE(GSquirrel.ExportCPPConstantsToFile(false));
    EXPECT_TRUE(Logged("Cannot export constants", LOG_ERROR));
    EXPECT_EQ(Root("CONST_VERSION_RUNTIME").GetInt(), 2) << "set before the file is opened";
}

TEST_F(ScriptInterfaceTest, TheInstalledRegistrationFillsTheVMAndExportsAndItsAbsenceFailsTheExport)
{
    // Counts exports without a file in slot 0 and exports to a file in slot 1, and returns
    // whatever answer the test has chosen.
    struct CCountingRegistration final : IScriptRegistration
    {
        bool ExportConstants(bool toFile, bool) override
        {
            ++m_exports[toFile ? 1 : 0];
            return m_answer;
        }
        void Register() override { ++m_registers; }
        int m_exports[2] = {0, 0};
        int m_registers = 0;
        bool m_answer = true;
    } registration;
    // The registration is used while the host opens, so the host must be closed, the registration
    // swapped and the host opened again.
    CloseScriptHost(m_previousAllocator);
    GScriptRegistration.Install(registration);
    m_previousAllocator = OpenScriptHost();
    EXPECT_EQ(registration.m_exports[0], 1) << "PreInit fills the constant table";
    EXPECT_EQ(registration.m_registers, 1);

    EXPECT_TRUE(GSquirrel.ExportCPPConstantsToFile(false));
    registration.m_answer = false;
    EXPECT_FALSE(GSquirrel.ExportCPPConstantsToFile(false));
    // Both exports reached the registration, the successful one and the one it answered with
    // false.
    EXPECT_EQ(registration.m_exports[1], 2);
    EXPECT_TRUE(Logged("Cannot export constants", LOG_ERROR));

    GScriptRegistration.Reset();
    // The same error line was logged a moment ago and would otherwise satisfy the check below.
    m_log.m_lines.clear();
    EXPECT_FALSE(GSquirrel.ExportCPPConstantsToFile(false));
    EXPECT_TRUE(Logged("Cannot export constants", LOG_ERROR));
    EXPECT_EQ(registration.m_exports[1], 2);
    // The counting object is a local, so the global must point elsewhere before it goes out of
    // scope. The checks in this test do not end it early, so this line is reached.
    GScriptRegistration.Install(GSquirrelBindRegistration);
}

TEST(ScriptInterfaceLifetime, DestroyingTheHostWithoutShutdownReleasesItsHandlesBeforeTheVM)
{
    // The host installs an allocator of its own and leaves the global null when destroyed, so the
    // earlier pointer is saved here and put back at the end.
    CSquirrelAllocator* previous = GSquirrelAllocator;
    {
        CScriptInterface host;
        host.PreInit(0);
        sq_pushroottable(SquirrelVM::_VM);
        // Init is not called in this test, so the root handle is filled by hand from the VM stack.
        // The handle keeps the table after the pop.
        host.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        CScriptObject world = CScriptObject::CreateTable();
        host.RegisterWorld(world);
        host.RegisterTemplatesManager(world);
        // From here the table is held by the host's own fields, so releasing it falls to the
        // host's destructor.
        world.SetNull();
        // An array is enough in place of a function, because a variable with this name never
        // changes and the listener is never called.
        host.ListenToCVar("no_such_variable", CScriptObject::CreateArray(1));
        // These listed string objects live outside the host, so their references are dropped while
        // the VM still exists.
        for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
            record->m_object->SetNull();
    }
    EXPECT_EQ(SquirrelVM::_VM, nullptr);
    EXPECT_EQ(GAppendScriptCallStack, nullptr);
    EXPECT_EQ(GSquirrelAllocator, nullptr);
    GSquirrelAllocator = previous;
}

TEST(ScriptCompilerCommand, NamesTheToolBesideTheProgramAndTheFolders)
{
    // Backslashes become forward slashes in every path. The flag selects the output folder: true
    // gives scriptsbin64, false gives scriptsbin.
    const TScriptCompilerArguments arguments = BuildScriptCompilerArguments("C:\\game\\bin\\", true);
    const char* expected[] = {"C:/game/bin/../tools/sqcompile",
                              "-r",
                              "-i",
                              "C:/game/bin/data/scripts/",
                              "-o",
                              "C:/game/bin/data/scriptsbin64/",
                              "-x",
                              "-d",
                              "C:/game/bin/data/scripts/main/common/const.nut",
                              "-d",
                              "C:/game/bin/data/scripts/main/common/cppConst.nut"};
    ASSERT_EQ(arguments.Count(), 11u);
    for (uint32_t i = 0; i < arguments.Count(); ++i)
        EXPECT_STREQ(arguments[i].c_str(), expected[i]);
    // Element 5 is the output folder after "-o". The space needs no quoting because each argument
    // is an element of its own.
    EXPECT_STREQ(BuildScriptCompilerArguments("/a b/", false)[5].c_str(), "/a b/data/scriptsbin/");
}

TEST(ScriptCompilerTool, CompilesWithDefinitionsAndFailsOnASyntaxErrorWithTheCompilersMessage)
{
    const std::string folder = "sqcompile_test_" + std::to_string(getpid());
    fs::create_directories(folder + "/src/sub");
    std::ofstream(folder + "/defs.nut") << "const FROM_DEFS = 3;";
    std::ofstream(folder + "/src/good.nut") << "return FROM_DEFS;";
    // The broken file sits in a subfolder, so its error also shows that "-r" descends into
    // subfolders.
    std::ofstream(folder + "/src/sub/bad.nut") << "local x = ;";
    const std::string errors = folder + "/errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard error to a file, from which the messages are read after it has
    // ended.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // good.nut compiles only if the first "-d" file is read. The second one does not exist and
    // must cause a warning rather than stop the run.
    std::vector<std::string> words = {SQCOMPILE_PATH,         "-r", "-i", folder + "/src",      "-o",
                                      folder + "/out",        "-x", "-d", folder + "/defs.nut", "-d",
                                      folder + "/missing.nut"};
    std::vector<char*> vector;
    for (std::string& word : words)
        vector.push_back(word.data());
    vector.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, vector[0], &actions, nullptr, vector.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    // The tool has to end by itself with status 1; a crash would not pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("bad.nut:1:"), std::string::npos) << text;
    EXPECT_NE(text.find("expression expected"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: no definitions file"), std::string::npos) << text;
    // good.nut is written even though another file in the same run failed.
    EXPECT_TRUE(fs::exists(folder + "/out/good.nut")) << "the constant of the definitions file was known";
    fs::remove_all(folder);
}
} // namespace
