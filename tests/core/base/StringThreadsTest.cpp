#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/system/Mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kThreads = 4;
constexpr int kRounds = 2000;
constexpr int kSharedTexts = 8;

std::string SharedText(int i) { return "threads-shared-" + std::to_string(i); }

bool InTable(const std::string& text)
{
    CMutex::CScopedLock lock(&GRefCountedObjectMutex);
    return String::m_allStrings.Find(CStringBuffer(text.c_str())) != nullptr;
}
} // namespace

// Threads create, copy and release the same texts at once: every value must
// hold the right text, and once all are gone the table must hold none of them.
TEST(StringThreads, ConcurrentInterningKeepsOneContainerPerText)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const std::string text = SharedText(round % kSharedTexts);
                    const String shared(text.c_str());
                    const String again(text.c_str());
                    const String joined = shared + "-" + String::PrintfToString("%d", t);
                    const UniString wide = UniString::FromString(shared);
                    if (shared != again || text != shared.c_str() || wide.ToString() != shared ||
                        joined.Length() != shared.Length() + 2)
                        ++wrong[t];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    for (int i = 0; i < kSharedTexts; ++i)
        EXPECT_FALSE(InTable(SharedText(i))) << SharedText(i);
}
