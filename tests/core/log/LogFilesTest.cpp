// The log's two files in the preference folder: header lines, line heads,
// priorities, the splitting of multi-line messages, and what happens before
// the log is opened and after it is closed.
#include "core/log/Log.h"

#include "tests/core/log/LogTestSupport.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Each test works on its own CLogSystem rather than GLogSystem, with the files in the temporary
// preference folder of the base fixture. The log starts out closed, so a test can print before it
// calls CreateLog.
class LogFiles : public CLogFolderTest
{
protected:
    // The log under test: a log of its own, opened fresh for each test.
    void CreateLog() { m_log.Create(); }

    // The lines of a file after the three header lines.
    std::vector<std::string> BodyWithoutTimes(const std::string& name) const
    {
        std::vector<std::string> lines = ReadLogWithoutTimes(name);
        // The min keeps the erase inside the vector when a file is missing lines; a test then
        // fails on its comparison instead of running past the end.
        lines.erase(lines.begin(), lines.begin() + std::min<size_t>(3, lines.size()));
        return lines;
    }

    CLogSystem m_log;
};

TEST_F(LogFiles, CreateWritesTheHeaderLinesIntoBothFiles)
{
    // The files are read here while the log is still open, so the lines must have reached them by
    // the time Create returns.
    CreateLog();
    for (const char* name : {"log.txt", "log.error.txt"})
    {
        SCOPED_TRACE(name);
        const std::vector<SLogLine> lines = ReadLog(name);
        ASSERT_EQ(lines.size(), 3u);
        for (const SLogLine& line : lines)
        {
            EXPECT_TRUE(line.m_headed);
            EXPECT_EQ(line.m_frame, 0u);
            // The header lines carry the error priority, which is what brings them into
            // log.error.txt as well.
            EXPECT_EQ(line.m_flag, "ERR");
            EXPECT_EQ(line.m_channel, "");
        }
        EXPECT_EQ(lines[0].m_text, "LogSystem start");
        EXPECT_EQ(lines[1].m_text, "App Version: 1.5.0.3");
        // MatchesRegex has to match the whole text. The day may start with a space, as __DATE__
        // pads days below 10.
        EXPECT_THAT(lines[2].m_text,
                    testing::MatchesRegex(
                        R"(App Compilation timestamp: [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})"));
    }
    EXPECT_EQ(m_log.GetErrorCount(), 3u); // the header lines are errors
    EXPECT_EQ(m_log.GetWarningCount(), 0u);

    // Destroy adds one closing line, again as an error, so both files grow from three lines to
    // four.
    m_log.Destroy();
    for (const char* name : {"log.txt", "log.error.txt"})
    {
        const std::vector<SLogLine> lines = ReadLog(name);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3].m_flag, "ERR");
        EXPECT_EQ(lines[3].m_text, "LogSystem closed");
    }
}

TEST_F(LogFiles, EachPriorityReachesTheFilesWhoseMaskTakesIt)
{
    struct SCase
    {
        unsigned priority;
        const char* flag;
        bool inMain;
        bool inError;
    };
    // 3 and 12 combine two bits, so no single flag fits and the head shows ALL; one matching bit
    // is enough to be taken. 16 is in neither file's mask and leaves no line at all.
    const SCase cases[] = {
        {1, "DBG", true, false}, {2, "INF", true, false}, {4, "WAR", true, true},    {8, "ERR", true, true},
        {3, "ALL", true, false}, {12, "ALL", true, true}, {16, "ALL", false, false},
    };
    CreateLog();
    for (const SCase& c : cases)
        m_log.PrintF("ch", static_cast<eLogSystemPriority>(c.priority), "priority %u\n", c.priority);

    const std::vector<std::string> main = BodyWithoutTimes("log.txt");
    const std::vector<std::string> error = BodyWithoutTimes("log.error.txt");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.priority);
        const std::string line = "<t>[" + std::string(c.flag) + "][ch] priority " + std::to_string(c.priority);
        // Whole lines are compared, so "priority 1" does not also count "priority 12", and a line
        // written twice fails as well as a missing one.
        EXPECT_EQ(std::count(main.begin(), main.end(), line), c.inMain ? 1 : 0);
        EXPECT_EQ(std::count(error.begin(), error.end(), line), c.inError ? 1 : 0);
    }
}

TEST_F(LogFiles, LineHeadShowsFrameFlagAndChannel)
{
    CreateLog();
    m_log.SetFrameNumber(12);
    m_log.PrintF("squirrel", LOG_INFO, "run script %s\n", "a.nut");
    // The frame number applies to the messages printed after it is set; the line already written
    // keeps frame 12.
    m_log.SetFrameNumber(13);
    m_log.PrintF(nullptr, LOG_DEBUG, "no channel\n");

    const std::vector<SLogLine> lines = ReadLog("log.txt");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].m_frame, 12u);
    EXPECT_EQ(lines[3].m_flag, "INF");
    EXPECT_EQ(lines[3].m_channel, "squirrel");
    EXPECT_EQ(lines[3].m_text, "run script a.nut");
    EXPECT_EQ(lines[4].m_frame, 13u);
    EXPECT_EQ(lines[4].m_flag, "DBG");
    EXPECT_EQ(lines[4].m_channel, "");
    EXPECT_EQ(lines[4].m_text, "no channel");
}

TEST_F(LogFiles, LineHeadsShowTheWallClockSinceCreate)
{
    // An idle stretch: no processor time passes, wall-clock time does.
    CreateLog();
    // Taken after Create, so the log's own clock started no later than this one and must show at
    // least the 400 ms slept here.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(400));
    m_log.PrintF(nullptr, LOG_INFO, "later\n");
    const std::string text = PrefText("log.txt");
    const size_t line = text.rfind("[INF] later");
    ASSERT_NE(line, std::string::npos) << text;
    // The head looks like "[0][00:00:00.400][INF] later" and line points at the bracket before
    // INF. The "][" that starts at line - 1 closes the time, so the search begins one character
    // earlier and finds the one before the time.
    const size_t head = text.rfind("][", line - 2); // between the frame and the time
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    // All four numbers must be read, or the sum below would rest on zeros.
    ASSERT_EQ(std::sscanf(text.c_str() + head, "][%d:%d:%d.%d]", &hours, &minutes, &seconds, &milliseconds), 4) << text;
    EXPECT_GE(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds, 400) << text;
}

// Messages in a row, on channel "ch" at priority 2, and the file lines they
// make ("<t>" standing for the frame and time).
TEST_F(LogFiles, MessagesSplitIntoLinesThatEachCarryTheHead)
{
    struct SCase
    {
        const char* name;
        std::vector<const char*> messages;
        std::vector<std::string> lines;
    };
    // The head is written when a line is opened, and a message that continues an open line adds
    // only its text: "." and "done\n" make one line with one head. A line end at the very start of
    // a message opens a headed empty line and closes it, while a second one directly after it
    // leaves a bare blank line.
    const SCase cases[] = {
        {"two lines", {"a\nb\n"}, {"<t>[INF][ch] a", "<t>[INF][ch] b"}},
        {"blank lines", {"\n\nx\n"}, {"<t>[INF][ch] ", "", "<t>[INF][ch] x"}},
        {"open line continued", {".", "done\n"}, {"<t>[INF][ch] .done"}},
        {"empty message opens a line", {"", "x\n"}, {"<t>[INF][ch] x"}},
        {"line end closes an open line", {"abc", "\nnext\n"}, {"<t>[INF][ch] abc", "<t>[INF][ch] next"}},
        {"rest after a line end", {"a\nb", "c\n"}, {"<t>[INF][ch] a", "<t>[INF][ch] bc"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new log per case, so no open line is carried over; its Create empties the files of the
        // case before.
        CLogSystem log;
        log.Create();
        for (const char* message : c.messages)
            log.PrintF("ch", LOG_INFO, "%s", message);
        // An exact comparison of all lines, so surplus lines fail too.
        EXPECT_EQ(BodyWithoutTimes("log.txt"), c.lines);
    }
}

TEST_F(LogFiles, LongMessagesAreCutTo2047Characters)
{
    CreateLog();
    // With its line end the message has 3001 characters. The cut removes the last 954, the line
    // end among them, so the file ends in an unfinished line, which the reader still returns.
    const std::string text(3000, 'x');
    m_log.PrintF(nullptr, LOG_ERROR, "%s\n", text.c_str());
    const std::vector<SLogLine> lines = ReadLog("log.error.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].m_text, text.substr(0, 2047));
}

TEST_F(LogFiles, CountersCountWarningsAndErrorsSinceCreate)
{
    CreateLog();
    m_log.PrintF(nullptr, LOG_WARNING, "w\n");
    m_log.PrintF(nullptr, LOG_WARNING, "w\n");
    m_log.PrintF(nullptr, LOG_ERROR, "e\n");
    // A priority with both bits set adds to neither counter: the warnings stay at 2 and the errors
    // at 3 + 1 = 4.
    m_log.PrintF(nullptr, static_cast<eLogSystemPriority>(LOG_WARNING | LOG_ERROR), "both\n");
    EXPECT_EQ(m_log.GetWarningCount(), 2u);
    EXPECT_EQ(m_log.GetErrorCount(), 4u); // three header lines and one error

    m_log.Destroy();
    // Create sets both counters back to zero before it writes the header, so the errors read 3
    // again and not 7.
    m_log.Create();
    EXPECT_EQ(m_log.GetWarningCount(), 0u);
    EXPECT_EQ(m_log.GetErrorCount(), 3u);
}

TEST_F(LogFiles, WithoutOutputsMessagesGoToStandardOutputAsTheyAre)
{
    // With no output attached, the formatted text goes out bare, without time, flag or channel.
    testing::internal::CaptureStdout();
    m_log.PrintF("ch", LOG_ERROR, "before %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "before 1\n");
    // A message printed while nothing is attached is not counted, even as an error.
    EXPECT_EQ(m_log.GetErrorCount(), 0u);

    CreateLog();
    m_log.Destroy();
    testing::internal::CaptureStdout();
    m_log.PrintF(nullptr, LOG_INFO, "after");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after");
    // The five lines are three of the header, "before 1" and the closing line. "after" came when
    // the log was closed and reached standard output only.
    EXPECT_EQ(ReadLog("log.txt").size(), 5u); // header, the line kept from before, closing line
}

TEST_F(LogFiles, MessagesFromBeforeTheFirstCreateAreWrittenWhenItOpens)
{
    // Messages printed before the log opens go to standard output as well as being kept; the
    // capture holds them back from the test's own output.
    testing::internal::CaptureStdout();
    m_log.PrintF(nullptr, LOG_ERROR, "Package %s is damaged (%s); not mounted\n", "data0.bin", "bad header");
    m_log.PrintF("fs", LOG_INFO, "no package layer\n");
    // No line end here: the line stays open across Create and the next message completes it,
    // without a second head.
    m_log.PrintF(nullptr, LOG_INFO, "open line ");
    testing::internal::GetCapturedStdout();

    CreateLog();
    m_log.PrintF(nullptr, LOG_INFO, "continued\n");
    // The kept messages follow the header lines in the order they were printed, each with its own
    // flag and channel.
    EXPECT_EQ(BodyWithoutTimes("log.txt"),
              (std::vector<std::string>{"<t>[ERR] Package data0.bin is damaged (bad header); not mounted",
                                        "<t>[INF][fs] no package layer", "<t>[INF] open line continued"}));
    // The masks apply to kept messages too, so of the three only the error reaches the error file.
    EXPECT_EQ(BodyWithoutTimes("log.error.txt"),
              std::vector<std::string>{"<t>[ERR] Package data0.bin is damaged (bad header); not mounted"});
    // Index 3 is the first line after the header.
    EXPECT_EQ(ReadLog("log.txt")[3].m_frame, 0u);
    EXPECT_EQ(m_log.GetErrorCount(), 3u); // the header lines alone count

    // Kept once: neither what came before nor what came between is written again.
    m_log.Destroy();
    testing::internal::CaptureStdout();
    // Keeping ends with the first Create, so a message printed between Destroy and the next Create
    // goes to standard output only.
    m_log.PrintF(nullptr, LOG_ERROR, "between\n");
    testing::internal::GetCapturedStdout();
    CreateLog();
    EXPECT_TRUE(BodyWithoutTimes("log.txt").empty());
}

TEST_F(LogFiles, EarlyMessagesBeyondTheRoomAreCountedNotKept)
{
    const std::string text(1000, 'x');
    testing::internal::CaptureStdout();
    // Ten messages of 1001 characters each are more than the room for early messages holds, so
    // some must be dropped.
    for (int i = 0; i < 10; ++i)
        m_log.PrintF(nullptr, LOG_INFO, "%s\n", text.c_str());
    testing::internal::GetCapturedStdout();

    CreateLog();
    const std::vector<std::string> body = BodyWithoutTimes("log.txt");
    ASSERT_FALSE(body.empty());
    // Counts only lines with the full 1000 characters, so a message cut to fit would not pass as
    // kept.
    const size_t kept = std::count(body.begin(), body.end(), "<t>[INF] " + text);
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, 10u);
    // The notice comes last, as a warning, and gives the number left out: with 8 kept it would
    // begin with 2. Kept and dropped messages together must make ten.
    EXPECT_EQ(body.back(), "<t>[WAR] " + std::to_string(10 - kept) +
                               " messages printed before the log opened did not fit its buffer");
}

TEST_F(LogFiles, WithoutItsFileTheMainLogWritesToStandardError)
{
    // A folder of the same name cannot be opened for writing, so both files fail to open.
    for (const char* name : {"log.txt", "log.error.txt"})
        std::filesystem::create_directories(PrefPath(name)); // folders in the way
    testing::internal::CaptureStderr();
    CreateLog();
    m_log.PrintF("ch", LOG_WARNING, "still seen\n");
    // Closed before the capture ends, so that the closing line is part of the captured text.
    m_log.Destroy();
    const std::string written = testing::internal::GetCapturedStderr();

    const char* const lines[] = {
        "[ERR] LogSystem start\n",
        "[WAR] Cannot open log.txt in the preference folder",
        "[WAR][ch] still seen\n",
        "[ERR] LogSystem closed\n",
    };
    // Each search starts where the line before was found, so the four texts must appear in this
    // order and not merely somewhere.
    size_t from = 0;
    for (const char* line : lines)
    {
        const size_t at = written.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << written;
        from = at;
    }
    // Once each: the error file stays silent rather than repeat its lines.
    EXPECT_EQ(written.find("still seen", written.find("still seen") + 1), std::string::npos) << written;

    // A later Create with a usable folder writes the file again; standard
    // error was never closed.
    std::filesystem::remove(PrefPath("log.txt"));
    // Only log.txt is free again; the folder in place of log.error.txt remains. The main log still
    // has just its three header lines, so the missing error file is not mentioned there.
    CreateLog();
    EXPECT_EQ(ReadLog("log.txt").size(), 3u);
    // fcntl returns -1 for a closed descriptor, so any other result shows that standard error
    // survived the Destroy above.
    EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);
}

TEST_F(LogFiles, AFailedWriteIsReportedOnceAndTheMainLogGoesOnOnStandardError)
{
    // Files that open but take nothing: a full disk.
    std::filesystem::create_directories(PrefPath(""));
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // Create succeeds in opening the files and the error shows only when a line is written.
    for (const char* name : {"log.txt", "log.error.txt"})
        std::filesystem::create_symlink("/dev/full", PrefPath(name));
    testing::internal::CaptureStderr();
    CreateLog();
    m_log.PrintF("ch", LOG_WARNING, "still seen\n");
    m_log.PrintF(nullptr, LOG_ERROR, "an error\n");
    // The closing line must be written before the capture ends, as it is one of the lines counted
    // below.
    m_log.Destroy();
    const std::string written = testing::internal::GetCapturedStderr();

    // Counts how often a text occurs in the captured output, stepping on by one character after
    // each match.
    const auto count = [&written](const std::string& part)
    {
        int found = 0;
        for (size_t at = written.find(part); at != std::string::npos; at = written.find(part, at + 1))
            ++found;
        return found;
    };
    // Several lines fail to reach the file, yet the report appears once: from then on the main log
    // writes to standard error.
    EXPECT_EQ(count("Cannot write log.txt in the preference folder (No space left on device); logging to standard "
                    "error\n"),
              1)
        << written;
    // The error file has no such substitute. Its lines would only repeat what the main log already
    // writes to standard error.
    EXPECT_EQ(count("Cannot write log.error.txt in the preference folder (No space left on device); no more lines "
                    "go into it\n"),
              1)
        << written;
    // Every line once, the one that failed included.
    for (const char* line :
         {"[ERR] LogSystem start\n", "[WAR][ch] still seen\n", "[ERR] an error\n", "[ERR] LogSystem closed\n"})
        EXPECT_EQ(count(line), 1) << line << "\n" << written;
}

TEST_F(LogFiles, CreateEmptiesOldFilesAndDeletesNumberedCopiesInTheWorkingFolder)
{
    // The folder has to exist before an old log can be placed in it.
    std::filesystem::create_directories(PrefPath(""));
    WriteText("Quillmark/Vexmoor/log.txt", "old contents\n");
    for (int i = 1; i <= 4; ++i)
    {
        WriteText("log.txt." + std::to_string(i), "old");
        WriteText("log.error.txt." + std::to_string(i), "old");
    }
    WriteText("log.txt.5", "kept");

    // The numbered copies are looked for in the working folder, not in the preference folder, so
    // the test moves into its temporary folder for the length of Create. It goes back at once
    // because the working folder belongs to the whole process and later tests share it.
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    CreateLog();
    ASSERT_EQ(chdir(previous), 0);

    // Exactly the header lines: the old contents are gone, not appended to.
    EXPECT_EQ(ReadLog("log.txt").size(), 3u);
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_FALSE(Exists("log.txt." + std::to_string(i)));
        EXPECT_FALSE(Exists("log.error.txt." + std::to_string(i)));
    }
    // Only the numbers 1 to 4 are deleted; a copy numbered 5 stays.
    EXPECT_TRUE(Exists("log.txt.5"));
}

TEST_F(LogFiles, AFileThatCannotBeOpenedLeavesTheOtherWorking)
{
    std::filesystem::create_directories(PrefPath("log.error.txt")); // a folder in the way
    CreateLog();
    m_log.PrintF(nullptr, LOG_ERROR, "still logged\n");
    const std::vector<SLogLine> lines = ReadLog("log.txt");
    // Three header lines and the message: the main log gets no line about the error file that
    // failed to open.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].m_text, "still logged");
}

// --- Outputs attached by hand ---

TEST(LogOutputs, AttachedOutputsReceiveTheMessagesTheirMaskTakes)
{
    CLogSystem log;
    CRecordingLog all;
    // Takes errors only, while the other output has the default mask with the low 16 bits set.
    CRecordingLog errors(LOG_ERROR);
    log.TraceLog(&all);
    log.TraceLog(&errors);
    EXPECT_TRUE(all.IsAttached());

    log.SetFrameNumber(7);
    log.PrintF("net", LOG_INFO, "info %d", 1);
    log.PrintF(nullptr, LOG_ERROR, "error\n");
    ASSERT_EQ(all.m_messages.size(), 2u);
    EXPECT_EQ(all.m_messages[0].m_channel, "net");
    // Outputs get the text as printed, without an added line end, and the frame and time
    // separately as the prefix.
    EXPECT_EQ(all.m_messages[0].m_text, "info 1");
    EXPECT_THAT(all.m_messages[0].m_prefix, testing::MatchesRegex(R"(\[7\]\[[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\])"));
    EXPECT_EQ(errors.Texts(), std::vector<std::string>{"error\n"});

    log.UnTraceLog(&all);
    EXPECT_FALSE(all.IsAttached());
    log.PrintF(nullptr, LOG_ERROR, "later\n");
    EXPECT_EQ(all.m_messages.size(), 2u);
    // The output that stays attached has received both errors, while the detached one still holds
    // its two earlier messages.
    EXPECT_EQ(errors.m_messages.size(), 2u);
    // The outputs are declared after the log and so are destroyed first; they are detached while
    // they still exist.
    log.UnTraceLog(&errors);
}

TEST(LogOutputs, UnTraceLogKeepsTheOrderOfTheOthers)
{
    CLogSystem log;
    std::vector<std::string> order;
    // All three outputs append their name to the same vector, so its contents show which were
    // called and in what order.
    struct COrderLog : CRecordingLog
    {
        COrderLog(std::vector<std::string>& order, const char* name)
            : m_order(order)
            , m_name(name)
        {
        }
        void Write(const char*, eLogSystemPriority, const char*, const char*) override { m_order.push_back(m_name); }
        std::vector<std::string>& m_order;
        const char* m_name;
    };
    COrderLog a(order, "a"), b(order, "b"), c(order, "c");
    log.TraceLog(&a);
    log.TraceLog(&b);
    log.TraceLog(&c);
    log.UnTraceLog(&b);
    log.UnTraceLog(&b); // not attached: ignored
    log.PrintF(nullptr, LOG_INFO, "x");
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    log.UnTraceLog(&a);
    log.UnTraceLog(&c);
}

TEST(LogOutputs, AFullTableLeavesFurtherOutputsDetached)
{
    CLogSystem log;
    // One output more than the table holds, so the last call of TraceLog finds it full.
    CRecordingLog outputs[CLogSystem::MaxOutputs + 1];
    for (CRecordingLog& output : outputs)
        log.TraceLog(&output);
    EXPECT_EQ(log.GetOutputCount(), CLogSystem::MaxOutputs);
    EXPECT_FALSE(outputs[CLogSystem::MaxOutputs].IsAttached());
    log.PrintF(nullptr, LOG_INFO, "x");
    EXPECT_EQ(outputs[CLogSystem::MaxOutputs - 1].m_messages.size(), 1u);
    EXPECT_TRUE(outputs[CLogSystem::MaxOutputs].m_messages.empty());
    // The last output was never attached; detaching it is ignored, so the loop needs no exception
    // for it.
    for (CRecordingLog& output : outputs)
        log.UnTraceLog(&output);
}

} // namespace
