// The system layer where SDL cannot be had: this program finds a library of
// SDL's name that has none of its calls, so every operation that needs SDL
// takes its failure path.
#include "core/log/messagebox/MessageBox.h"
#include "core/system/Machine.h"
#include "core/system/SdlLibrary.h"
#include "core/system/Semaphore.h"
#include "core/system/SystemPaths.h"
#include "core/system/SystemSemaphore.h"
#include "core/system/SystemThread.h"
#include "core/system/Thread.h"
#include "core/system/Timer.h"
#include "tests/core/system/MutexContention.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
class COneShotThread : public CThread
{
public:
    std::atomic<bool> ran{false};

protected:
    void ThreadFunction() override { ran = true; }
};
} // namespace

// The display variable is put back after each test.
using WithoutSdl = CProcessStateTest;

TEST_F(WithoutSdl, NothingIsFound) { EXPECT_EQ(QZSys::GetSdl(), nullptr); }

TEST_F(WithoutSdl, ThreadsDoNotStart)
{
    QZSys::ThreadHandle handle = QZSys::NullThreadHandle;
    QZSys::ThreadID id = QZSys::NullThreadID;
    EXPECT_FALSE(QZSys::CreateThread(
        handle, &id, [](void*) { return 0; }, nullptr, "None", EngineThreadAttr::Save));
    EXPECT_EQ(handle, QZSys::NullThreadHandle);
    EXPECT_EQ(id, QZSys::NullThreadID);

    COneShotThread thread;
    thread.Run("None", EngineThreadAttr::Job);
    EXPECT_TRUE(thread.Join()); // nothing to wait for
    EXPECT_FALSE(thread.ran.load());
    EXPECT_NE(QZSys::GetCurrentThreadId(), QZSys::NullThreadID);
}

TEST_F(WithoutSdl, SemaphoresAreNullAndNeverTaken)
{
    QZSys::SemaphoreHandle semaphore = QZSys::NullSemaphoreHandle;
    QZSys::CreateSemaphore(semaphore, 1, 1, "none");
    EXPECT_EQ(semaphore, QZSys::NullSemaphoreHandle);
    QZSys::ReleaseSemaphore(semaphore, 1);
    EXPECT_FALSE(QZSys::AcquireSemaphore(semaphore, 0));
    EXPECT_FALSE(QZSys::AcquireSemaphore(semaphore, QZSys::InfiniteTimeout));
    QZSys::DestroySemaphore(semaphore);

    CSemaphore counted(1, "none"); // the count itself needs no system semaphore
    EXPECT_TRUE(counted.TryAcquire());
    EXPECT_FALSE(counted.TryAcquire());
}

// With no semaphore to sleep on, a waiting thread must still wait: the mutex
// keeps excluding, only less politely.
TEST_F(WithoutSdl, MutexStillExcludesUnderContention)
{
    CMutex mutex;
    EXPECT_EQ(CountUnderContention(mutex, 4, 20000), 4 * 20000);
}

TEST_F(WithoutSdl, FoldersAreEmptyAndTheMachineIsMinimal)
{
    char folder[16] = "unchanged";
    QZSys::GetAppPath(folder, sizeof(folder));
    EXPECT_STREQ(folder, "");
    std::strcpy(folder, "unchanged");
    QZSys::GetPrefPath(folder, sizeof(folder));
    EXPECT_STREQ(folder, "");

    EXPECT_EQ(QZSys::GetCPUCoreNum(), 1);
    EXPECT_EQ(QZSys::GetTotalVirtualMemorySize(), 0);
    EXPECT_EQ(QZSys::GetTSCFrequency(), 1u); // never a division by zero
    EXPECT_EQ(QZSys::GetTSCValue(), QZSys::GetTSCValue());
    QZSys::Sleep(1); // returns
}

TEST_F(WithoutSdl, BoxesGoToStandardErrorEvenWithADisplay)
{
    setenv("DISPLAY", ":0", 1);
    QZSys::GetSdl(); // the loader's own complaint comes first, if at all
    testing::internal::CaptureStderr();
    EXPECT_LT(GErrorSystem_ShowError("Out of memory"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Out of memory\n");
}
