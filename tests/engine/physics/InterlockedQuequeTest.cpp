// The interlocked queue: first in, first out across its growth, and whole
// records in each writer's order when several threads write while one reads
// (ThreadSanitizer runs it too).
#include "engine/physics/InterlockedQueque.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct SRecord
{
    int m_writer;
    int m_sequence;
    int m_check; // m_writer * 1000003 + m_sequence: a torn record shows
};

TEST(InterlockedQueque, ReadsInWriteOrderAcrossGrowthAndAnswersFalseWhenEmpty)
{
    CInterlockedQueque<SRecord> queue;
    SRecord out{-1, -1, -1};
    EXPECT_FALSE(queue.Read(out));
    EXPECT_EQ(out.m_writer, -1);

    // Interleaved writes and reads over several growths of the array.
    int written = 0, read = 0;
    for (int round = 0; round < 6; ++round)
    {
        for (int i = 0; i < 7 * (round + 1); ++i, ++written)
            queue.Write({0, written, written});
        for (int i = 0; i < 3 * (round + 1); ++i, ++read)
        {
            ASSERT_TRUE(queue.Read(out));
            EXPECT_EQ(out.m_sequence, read);
        }
    }
    queue.Clear();
    EXPECT_FALSE(queue.Read(out));
    queue.Write({0, 99, 99});
    ASSERT_TRUE(queue.Read(out));
    EXPECT_EQ(out.m_sequence, 99);
}

TEST(InterlockedQueque, WritersOnManyThreadsKeepTheirOwnOrder)
{
    constexpr int Writers = 4, PerWriter = 5000;
    CInterlockedQueque<SRecord> queue;
    std::atomic<int> running{Writers};
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < PerWriter; ++i)
                    queue.Write({w, i, w * 1000003 + i});
                running.fetch_sub(1);
            });

    std::vector<int> next(Writers, 0);
    int total = 0;
    SRecord record{};
    for (;;)
    {
        const bool done = running.load() == 0;
        while (queue.Read(record))
        {
            ASSERT_GE(record.m_writer, 0);
            ASSERT_LT(record.m_writer, Writers);
            ASSERT_EQ(record.m_check, record.m_writer * 1000003 + record.m_sequence);
            ASSERT_EQ(record.m_sequence, next[record.m_writer]) << "writer " << record.m_writer;
            ++next[record.m_writer];
            ++total;
        }
        if (done)
            break;
        std::this_thread::yield();
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(total, Writers * PerWriter);
}
} // namespace
