/*
 * Checks the thread class and the system thread calls under it: running, joining, stopping,
 * letting go of a thread and the ids it is known by, and then the bit set that threads share.
 * Small thread classes report through atomics, or through plain members read after the join.
 * Several tests wait until a thread has reached a known point before they act on it, so a fast or
 * slow start gives the same result.
 */
#include "core/system/AtomicBitSet.h"
#include "core/system/SdlLibrary.h"
#include "core/system/SystemThread.h"
#include "core/system/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Works until asked to stop, touching its own members every round.
class CLoopingThread : public CThread
{
public:
    // A round that still ran while the object is being destroyed would find alive false and fail
    // its check.
    ~CLoopingThread() override { alive = false; }
    std::atomic<int> rounds{0};
    std::atomic<bool> alive{true};

protected:
    void ThreadFunction() override
    {
        while (!IsStopRequested())
        {
            ++rounds;
            EXPECT_TRUE(alive.load());
            CThread::Sleep(1);
        }
    }
};

class COneShotThread : public CThread
{
public:
    std::atomic<bool> ran{false};

protected:
    void ThreadFunction() override { ran = true; }
};

// Notes the ids the thread sees itself by.
class CIdThread : public CThread
{
public:
    QZSys::ThreadID ownId = QZSys::NullThreadID;
    SDL_threadID sdlId = 0;

protected:
    void ThreadFunction() override
    {
        ownId = QZSys::GetCurrentThreadId();
        sdlId = QZSys::GetSdl()->threadId();
    }
};

// Counts its calls in the atomic behind data, which must therefore outlive the thread, a detached
// one too.
int SetFlag(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return 7;
}
} // namespace

TEST(Thread, JoinOfThreadNeverRunReturnsAtOnce)
{
    COneShotThread thread;
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.ran.load());
}

TEST(Thread, StaysRunningUntilJoinedAndCanRunAgain)
{
    COneShotThread thread;
    thread.Run("OneShot", EngineThreadAttr::Job);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetThreadId(), QZSys::NullThreadID);
    while (!thread.ran.load())
        CThread::Sleep(1);
    EXPECT_TRUE(thread.IsRunning()); // the function returned, but nobody joined yet
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.IsRunning());

    thread.ran = false;
    thread.Run("OneShot", EngineThreadAttr::Job);
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.ran.load());
}

TEST(Thread, TryJoinWaitsOnlyAfterAStopRequest)
{
    CLoopingThread thread;
    EXPECT_FALSE(thread.TryJoin()); // not running
    thread.Run("Looping", EngineThreadAttr::Job);
    // Without a stop request the loop would never end, so TryJoin must refuse instead of waiting.
    EXPECT_FALSE(thread.TryJoin());
    EXPECT_TRUE(thread.IsRunning());
    thread.RequestStop();
    EXPECT_TRUE(thread.TryJoin());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, ForceTerminateLetsTheCallerDeleteTheObject)
{
    for (int i = 0; i < 20; ++i)
    {
        auto thread = std::make_unique<CLoopingThread>();
        thread->Run("Loading", EngineThreadAttr::Loading);
        // One round begun shows that the body is at work, so ForceTerminate meets a live thread
        // and not one yet to start.
        while (thread->rounds.load() == 0)
            CThread::Sleep(1);
        thread->ForceTerminate();
        EXPECT_FALSE(thread->IsRunning());
        thread.reset(); // the thread must no longer touch it
    }
}

TEST(SystemThread, CreateJoinAndFreeHandles)
{
    std::atomic<int> calls{0};
    QZSys::ThreadHandle handle = QZSys::NullThreadHandle;
    ASSERT_TRUE(QZSys::CreateThread(handle, nullptr, &SetFlag, &calls, "NoId", EngineThreadAttr::Save));
    ASSERT_NE(handle, QZSys::NullThreadHandle);
    // The count is read straight after, so the join must have waited for the function's end
    // although the timeout is 0.
    EXPECT_TRUE(QZSys::JoinThread(handle, 0));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(QZSys::JoinThread(handle, 0)); // already joined: no wait
    QZSys::ForceTerminate(handle);             // after a join: only frees the record

    QZSys::ThreadID id = QZSys::NullThreadID;
    ASSERT_TRUE(QZSys::CreateThread(handle, &id, &SetFlag, &calls, "Detached", EngineThreadAttr::Save));
    EXPECT_NE(id, QZSys::NullThreadID);
    EXPECT_NE(id, QZSys::GetCurrentThreadId());
    QZSys::ForceTerminate(handle); // detached: runs to its end on its own
    // Also keeps calls alive until the detached thread has added its one.
    while (calls.load() != 2)
        QZSys::Sleep(1);

    EXPECT_TRUE(QZSys::JoinThread(QZSys::NullThreadHandle, 0));
    EXPECT_EQ(QZSys::GetCurrentThreadHandle(), QZSys::NullThreadHandle);
}

// The calling thread's id is read without SDL, so it must be the very id SDL
// gives: the lock owners and the ids handed out for started threads are
// compared with each other.
TEST(SystemThread, CurrentThreadIdIsSdlsThreadId)
{
    const QZSys::SSdlCalls* sdl = QZSys::GetSdl();
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(QZSys::GetCurrentThreadId(), sdl->threadId());

    CIdThread thread;
    thread.Run("Ids", EngineThreadAttr::Job);
    // The ids are plain members written on the other thread, so they are read only after the join.
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(thread.ownId, thread.sdlId);
    EXPECT_EQ(thread.ownId, thread.GetThreadId());
    EXPECT_NE(thread.ownId, QZSys::GetCurrentThreadId());
}

TEST(AtomicBitSet, ReserveGrowsZeroedAndNeverShrinks)
{
    CAtomicBitSet bits;
    bits.Reserve(65);
    // 64 bits fill one word, so the 65th needs a second; bit 64 below is the first bit of that
    // word.
    EXPECT_EQ(bits.GetWordCapacity(), 2u);
    for (uint32_t i = 0; i < 65; ++i)
        EXPECT_FALSE(bits.GetIndex(i));
    bits.SetIndex(64);
    EXPECT_TRUE(bits.GetIndex(64));
    EXPECT_FALSE(bits.GetIndex(0));
    // Lowers the bit count to 10 but keeps both words, so bit 64 lies past the count and can still
    // be read.
    bits.Reserve(10);
    EXPECT_EQ(bits.GetWordCapacity(), 2u);
    EXPECT_EQ(bits.GetBitCount(), 10u);
    EXPECT_TRUE(bits.GetIndex(64));
    bits.Reserve(200);
    EXPECT_TRUE(bits.GetIndex(64));
    EXPECT_FALSE(bits.GetIndex(199));
}

TEST(AtomicBitSet, ThreadsChangeNeighbouringBitsWithoutLosingAny)
{
    CAtomicBitSet bits;
    bits.Reserve(256);
    for (uint32_t i = 0; i < 256; i += 2)
        bits.SetIndex(i);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&bits, t]
            {
                // Thread t sets the odd bits and clears the even bits of residue t.
                for (int round = 0; round < 50; ++round)
                {
                    // The step of 4 keeps the parity of t: threads 1 and 3 only set, 0 and 2 only
                    // clear, and all four work in the same words. An update that was not atomic
                    // could write back a neighbour's old bit, and the odd-only pattern at the end
                    // would break.
                    for (uint32_t i = t; i < 256; i += 4)
                    {
                        if (i % 2)
                            bits.SetIndex(i);
                        else
                            bits.ClearIndex(i);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(bits.GetIndex(i), i % 2 == 1) << i;
}
