#include "core/messaging/LockFreePipe.h"
#include "core/system/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A 64-byte ring driven from the test: the writer may run on its own
// thread when a step is expected to wait.
struct SRingFixture : ::testing::Test
{
    CLockFreePipe pipe{64};

    // A message whose payload is size bytes of letter.
    void Put(unsigned type, unsigned size, char letter)
    {
        const std::string payload(size, letter);
        pipe.BeginWritingMessage(type, size);
        pipe.Write(payload.data(), size);
        pipe.EndWritingMessage();
    }

    // Reads one message and checks it.
    void Take(unsigned type, unsigned size, char letter)
    {
        unsigned got = 0;
        ASSERT_TRUE(pipe.BeginReadingMessage(&got));
        EXPECT_EQ(got, type);
        std::string payload(size, '\0');
        pipe.Read(payload.data(), size);
        pipe.EndReadingMessage();
        EXPECT_EQ(payload, std::string(size, letter)) << "message " << type;
    }

    bool Empty()
    {
        unsigned type = 0;
        return !pipe.BeginReadingMessage(&type);
    }

    // Starts Put on a writer thread and checks that it is still waiting
    // after a while.
    std::thread PutWaiting(unsigned type, unsigned size, char letter, std::atomic<bool>& done)
    {
        std::thread writer(
            [=, this, &done]
            {
                Put(type, size, letter);
                done = true;
            });
        QZSys::Sleep(30);
        EXPECT_FALSE(done.load()) << "message " << type << " should wait for the reader";
        return writer;
    }

    // The writer thread's progress, polled: a loaded machine may not have
    // run it yet when a fixed sleep ends.
    bool WritePosBecomes(unsigned position)
    {
        for (int i = 0; i < 500 && pipe.GetWritePos() != position; ++i)
            QZSys::Sleep(10);
        return pipe.GetWritePos() == position;
    }
};
} // namespace

TEST_F(SRingFixture, WrapWaitsForTheReaderAndPlacesTheMessageAtZero)
{
    Put(1, 8, 'a');  // [0, 16)
    Put(2, 24, 'b'); // [16, 48)
    Take(1, 8, 'a'); // reader at 16
    EXPECT_EQ(pipe.GetWritePos(), 48u);

    // 18 bytes do not fit before the end: a marker of 16 bytes at 48, then the
    // message at 0, which must wait until the reader is past 18.
    std::atomic<bool> done{false};
    std::thread writer = PutWaiting(3, 10, 'c', done);
    EXPECT_TRUE(WritePosBecomes(0u));
    Take(2, 24, 'b');
    writer.join();
    EXPECT_EQ(pipe.GetWritePos(), 18u);
    Take(3, 10, 'c');
    EXPECT_TRUE(Empty());
}

TEST_F(SRingFixture, WrapNeverOverwritesUnreadMessages)
{
    Put(1, 24, 'a'); // [0, 32)
    Put(2, 8, 'b');  // [32, 48); the reader is still at 0
    std::atomic<bool> done{false};
    std::thread writer = PutWaiting(3, 10, 'c', done);
    EXPECT_FALSE(Empty()) << "the ring must not look empty while messages are unread";
    Take(1, 24, 'a');
    writer.join();
    Take(2, 8, 'b');
    Take(3, 10, 'c');
    EXPECT_TRUE(Empty());
}

TEST_F(SRingFixture, TailShorterThanAHeaderWrapsWithoutMarker)
{
    Put(1, 12, 'a'); // [0, 20)
    std::atomic<bool> done{false};
    // [20, 60): ends 4 bytes before the end, so the writer continues at 0,
    // which it may only do once the reader has left 0.
    std::thread writer = PutWaiting(2, 32, 'b', done);
    EXPECT_FALSE(Empty());
    Take(1, 12, 'a');
    writer.join();
    EXPECT_EQ(pipe.GetWritePos(), 0u);
    Take(2, 32, 'b');
    EXPECT_EQ(pipe.GetReadPos(), 0u);
    EXPECT_TRUE(Empty());
    Put(3, 40, 'c'); // starts at 0 with no wait
    Take(3, 40, 'c');
}

TEST_F(SRingFixture, ReaderAtTheMarkerWaitsForTheMessageAtZero)
{
    Put(1, 32, 'a'); // [0, 40)
    Take(1, 32, 'a');
    pipe.BeginWritingMessage(2, 20); // marker at 40, header at 0, payload not yet written
    unsigned type = 0;
    EXPECT_FALSE(pipe.BeginReadingMessage(&type));
    EXPECT_EQ(pipe.GetReadPos(), 0u);
    const std::string payload(20, 'b');
    pipe.Write(payload.data(), 20);
    pipe.EndWritingMessage();
    Take(2, 20, 'b');
}

TEST(LockFreePipe, StreamBetweenTwoThreadsKeepsEveryMessage)
{
    // Sizes vary so that every wrap case comes up many times in a small ring.
    for (unsigned ringSize : {64u, 100u, 256u})
    {
        CLockFreePipe pipe(ringSize);
        constexpr unsigned Messages = 5000;
        const unsigned largest = ringSize - 16;
        std::thread writer(
            [&]
            {
                std::vector<uint8_t> payload(largest);
                for (unsigned i = 0; i < Messages; ++i)
                {
                    const unsigned size = (i * 7) % largest;
                    for (unsigned b = 0; b < size; ++b)
                        payload[b] = static_cast<uint8_t>(i + b);
                    pipe.BeginWritingMessage(i, size);
                    pipe.Write(payload.data(), size);
                    pipe.EndWritingMessage();
                }
            });
        std::vector<uint8_t> payload(largest);
        unsigned failures = 0;
        for (unsigned i = 0; i < Messages && failures < 5;)
        {
            unsigned type = 0;
            if (!pipe.BeginReadingMessage(&type))
            {
                // Gives the core to the writer: on a loaded machine both
                // threads may share one.
                std::this_thread::yield();
                continue;
            }
            const unsigned size = (i * 7) % largest;
            pipe.Read(payload.data(), size);
            pipe.EndReadingMessage();
            bool intact = type == i;
            for (unsigned b = 0; b < size && intact; ++b)
                intact = payload[b] == static_cast<uint8_t>(i + b);
            if (!intact)
            {
                ++failures;
                ADD_FAILURE() << "message " << i << " in a ring of " << ringSize << " arrived as " << type;
            }
            ++i;
        }
        writer.join();
        unsigned type = 0;
        EXPECT_FALSE(pipe.BeginReadingMessage(&type));
    }
}
