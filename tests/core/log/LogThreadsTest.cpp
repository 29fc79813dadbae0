// Many threads logging at once: every line keeps its head, the lines of one
// message stay together, and each thread's messages keep their order, also
// when they were kept until the log opened.
#include "core/log/Log.h"

#include "tests/core/log/LogTestSupport.h"

#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace
{

// Starts one thread per channel ("a", "b", ...); each calls print(channel, i)
// for i from 0 up to messageCount.
std::vector<std::thread> StartLoggingThreads(int threadCount, int messageCount,
                                             const std::function<void(const char*, int)>& print)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [t, messageCount, print]
            {
                const char channel[] = {static_cast<char>('a' + t), 0};
                for (int i = 0; i < messageCount; ++i)
                    print(channel, i);
            });
    }
    return threads;
}

class LogThreads : public CLogFolderTest
{
};

TEST_F(LogThreads, ConcurrentMessagesAreNeverInterleaved)
{
    constexpr int ThreadCount = 4;
    constexpr int MessageCount = 300;
    CLogSystem log;
    log.Create();

    std::vector<std::thread> threads = StartLoggingThreads(
        ThreadCount, MessageCount,
        [&log](const char* channel, int i) { log.PrintF(channel, LOG_WARNING, "%d first\n%d second\n", i, i); });
    for (int frame = 1; frame <= 50; ++frame)
        log.SetFrameNumber(static_cast<unsigned>(frame));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(log.GetWarningCount(), static_cast<unsigned>(ThreadCount * MessageCount));

    const std::vector<SLogLine> lines = ReadLog("log.txt");
    ASSERT_EQ(lines.size(), 3u + 2u * ThreadCount * MessageCount);
    std::map<std::string, int> next; // per channel: the message expected next
    for (size_t i = 3; i < lines.size(); i += 2)
    {
        const SLogLine& first = lines[i];
        const SLogLine& second = lines[i + 1];
        ASSERT_TRUE(first.m_headed && second.m_headed) << i;
        EXPECT_EQ(first.m_flag, "WAR");
        ASSERT_EQ(first.m_channel, second.m_channel) << i;
        const int expected = next[first.m_channel]++;
        EXPECT_EQ(first.m_text, std::to_string(expected) + " first");
        EXPECT_EQ(second.m_text, std::to_string(expected) + " second");
    }
    EXPECT_EQ(ReadLog("log.error.txt").size(), lines.size());
}

// Threads logging before the log opens: the kept messages reach the file
// whole, once each, every thread's in its order.
TEST_F(LogThreads, MessagesKeptBeforeCreateAreWrittenWhole)
{
    constexpr int ThreadCount = 4;
    constexpr int MessageCount = 20;
    CLogSystem log;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads =
        StartLoggingThreads(ThreadCount, MessageCount,
                            [&log](const char* channel, int i) { log.PrintF(channel, LOG_INFO, "early %d\n", i); });
    for (std::thread& thread : threads)
        thread.join();
    testing::internal::GetCapturedStdout();
    log.Create();

    const std::vector<SLogLine> lines = ReadLog("log.txt");
    ASSERT_EQ(lines.size(), 3u + ThreadCount * MessageCount);
    std::map<std::string, int> next; // per channel: the message expected next
    for (size_t i = 3; i < lines.size(); ++i)
    {
        ASSERT_TRUE(lines[i].m_headed) << i;
        EXPECT_EQ(lines[i].m_text, "early " + std::to_string(next[lines[i].m_channel]++));
    }
    EXPECT_EQ(next.size(), static_cast<size_t>(ThreadCount));
}

} // namespace
