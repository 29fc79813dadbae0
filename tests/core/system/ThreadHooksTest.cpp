/*
 * Checks that registered pairs of hooks run on a started thread around its work, with the thread's
 * name, and how the list of pairs takes and drops entries. Hooks and thread bodies append lines to
 * one shared list, and a test compares that list with the expected order once the thread is
 * joined. The hook list is shared by the whole program, so the fixture insists on an empty one
 * before a test and takes its own two pairs out afterwards.
 */
#include "core/system/SystemThread.h"
#include "core/system/Thread.h"
#include "core/system/ThreadHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What the hooks and the thread bodies saw, in the order they ran.
std::mutex eventsLock;
std::vector<std::string> events; // guarded by eventsLock

void Note(const std::string& event)
{
    std::lock_guard<std::mutex> lock(eventsLock);
    events.push_back(event);
}

void StartA(const char* name) { Note(std::string("start A ") + name); }
void StopA(const char* name) { Note(std::string("stop A ") + name); }
void StartB(const char* name) { Note(std::string("start B ") + name); }
void StopB(const char* name) { Note(std::string("stop B ") + name); }

constexpr QZSys::SThreadHooks HooksA{&StartA, &StopA};
constexpr QZSys::SThreadHooks HooksB{&StartB, &StopB};

// The result is read through the pointer on the new thread, so the caller's variable must live
// until the join.
int Work(void* result)
{
    Note("work");
    return *static_cast<int*>(result);
}

class CNotingThread : public CThread
{
protected:
    void ThreadFunction() override { Note("work"); }
};

// Starts each test with no hooks and no events, and removes the hooks it
// added, whatever the test left.
class ThreadHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A pair left by something earlier would add events of its own and take a place in the
        // limited list.
        ASSERT_EQ(QZSys::GetThreadHooks().count, 0);
        events.clear();
    }
    void TearDown() override
    {
        // Removing a pair that is not registered is just refused, so both can be removed whatever
        // the test added.
        QZSys::RemoveThreadHooks(HooksA);
        QZSys::RemoveThreadHooks(HooksB);
        events.clear();
    }

    // Runs a system thread named name through Work and joins it.
    static void RunSystemThread(const char* name)
    {
        int result = 0;
        QZSys::ThreadHandle handle = QZSys::NullThreadHandle;
        ASSERT_TRUE(QZSys::CreateThread(handle, nullptr, &Work, &result, name, EngineThreadAttr::Save));
        QZSys::JoinThread(handle, QZSys::InfiniteTimeout);
        // The join has ended the thread, so this only frees the record behind the handle.
        QZSys::ForceTerminate(handle);
    }
};

TEST_F(ThreadHooks, StartHooksRunInOrderBeforeTheWorkAndStopHooksInReverseAfterIt)
{
    ASSERT_TRUE(QZSys::AddThreadHooks(HooksA));
    ASSERT_TRUE(QZSys::AddThreadHooks(HooksB));
    RunSystemThread("Saving");
    const std::vector<std::string> expected{"start A Saving", "start B Saving", "work", "stop B Saving",
                                            "stop A Saving"};
    EXPECT_EQ(events, expected);

    // A CThread starts through the same layer.
    events.clear();
    CNotingThread thread;
    thread.Run("Loading", EngineThreadAttr::Loading);
    thread.Join();
    const std::vector<std::string> expectedLoading{"start A Loading", "start B Loading", "work", "stop B Loading",
                                                   "stop A Loading"};
    EXPECT_EQ(events, expectedLoading);
}

TEST_F(ThreadHooks, ThreadWithoutHooksRunsItsWorkAndReturnsItsResult)
{
    int result = 7;
    QZSys::ThreadHandle handle = QZSys::NullThreadHandle;
    ASSERT_TRUE(QZSys::CreateThread(handle, nullptr, &Work, &result, "Plain", EngineThreadAttr::Save));
    QZSys::JoinThread(handle, QZSys::InfiniteTimeout);
    QZSys::ForceTerminate(handle);
    EXPECT_EQ(events, std::vector<std::string>{"work"});
}

// Distinct pairs, as many as the list holds.
template <int N>
void Ignore(const char*)
{
}
// Each N makes its own Ignore<N>, whose address makes the pair different from the others; with one
// function for them all, registration would refuse the second pair as a repeat.
template <int... N>
std::vector<QZSys::SThreadHooks> DistinctHooks(std::integer_sequence<int, N...>)
{
    return {QZSys::SThreadHooks{&Ignore<N>, nullptr}...};
}

TEST_F(ThreadHooks, RegistrationRefusesRepeatsAndAFullListAndRemovalStopsTheHooks)
{
    ASSERT_TRUE(QZSys::AddThreadHooks(HooksA));
    EXPECT_FALSE(QZSys::AddThreadHooks(HooksA));
    EXPECT_EQ(QZSys::GetThreadHooks().count, 1);

    const std::vector<QZSys::SThreadHooks> more =
        DistinctHooks(std::make_integer_sequence<int, QZSys::MaxThreadHooks>());
    // HooksA already holds one place, so MaxThreadHooks - 1 further pairs fill the list; the last
    // of the MaxThreadHooks pairs made above is left over to be refused.
    for (int i = 0; i < QZSys::MaxThreadHooks - 1; ++i)
        EXPECT_TRUE(QZSys::AddThreadHooks(more[i]));
    EXPECT_FALSE(QZSys::AddThreadHooks(more.back()));
    for (int i = 0; i < QZSys::MaxThreadHooks - 1; ++i)
        EXPECT_TRUE(QZSys::RemoveThreadHooks(more[i]));

    EXPECT_TRUE(QZSys::RemoveThreadHooks(HooksA));
    EXPECT_FALSE(QZSys::RemoveThreadHooks(HooksA));
    RunSystemThread("Saving");
    EXPECT_EQ(events, std::vector<std::string>{"work"});
}

// Waits in its work until released, so hooks can change while it runs.
class CHeldThread : public CThread
{
public:
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};

protected:
    void ThreadFunction() override
    {
        started = true;
        while (!release.load())
            CThread::Sleep(1);
    }
};

TEST_F(ThreadHooks, ThreadRunsTheStopHooksOfItsStartEvenWhenRemovedMeanwhile)
{
    ASSERT_TRUE(QZSys::AddThreadHooks(HooksA));
    CHeldThread thread;
    thread.Run("Held", EngineThreadAttr::Job);
    while (!thread.started.load())
        CThread::Sleep(1);
    // The body sets started, and it runs after the start hooks, so this swap falls between the
    // thread's start and stop hooks. The stop hook must still be A's, and B must not show up at
    // all.
    ASSERT_TRUE(QZSys::RemoveThreadHooks(HooksA));
    ASSERT_TRUE(QZSys::AddThreadHooks(HooksB));
    thread.release = true;
    thread.Join();
    const std::vector<std::string> expected{"start A Held", "stop A Held"};
    EXPECT_EQ(events, expected);
}
} // namespace
