#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/system/Mutex.h"
#include "tests/core/base/StringTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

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

// Runs round(thread, round number) kRounds times on each of kThreads threads
// at once and expects every round to answer true.
template <class FRound>
void ExpectEveryRoundRightOnThreads(const FRound& round)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &wrong, &round]
            {
                for (int r = 0; r < kRounds; ++r)
                    wrong[t] += round(t, r) ? 0 : 1;
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}
} // namespace

// Threads create, copy and release the same texts at once: every value must
// hold the right text, and once all are gone the table must hold none of them.
TEST(StringThreads, ConcurrentInterningKeepsOneContainerPerText)
{
    ExpectEveryRoundRightOnThreads(
        [](int t, int round)
        {
            const std::string text = SharedText(round % kSharedTexts);
            const String shared(text.c_str());
            const String again(text.c_str());
            const String joined = shared + "-" + String::PrintfToString("%d", t);
            const UniString wide = UniString::FromString(shared);
            return shared == again && text == shared.c_str() && wide.ToString() == shared &&
                   joined.Length() == shared.Length() + 2;
        });
    for (int i = 0; i < kSharedTexts; ++i)
        EXPECT_FALSE(InTable(SharedText(i))) << SharedText(i);
}

// Copies of held values and releases that are not the last take no lock:
// threads copy and drop the same texts while others make them anew and drop
// the last value. Every value must keep its text, and no text may stay.
TEST(StringThreads, CopiesAndLastReleasesRaceWithLookups)
{
    ExpectEveryRoundRightOnThreads(
        [](int t, int round)
        {
            const std::string text = SharedText((round + t) % kSharedTexts);
            std::vector<UniString> copies;
            {
                const UniString made = UniString::FromString(text.c_str());
                for (int i = 0; i < 4; ++i)
                    copies.push_back(made);
            }
            bool right = true;
            UniString assigned;
            for (const UniString& copy : copies)
            {
                assigned = copy;
                right = right && assigned.ToString().c_str() == text;
            }
            return right;
        });
    for (int i = 0; i < kSharedTexts; ++i)
    {
        const std::string text = SharedText(i);
        EXPECT_EQ(TableEntry<UniString>(std::wstring(text.begin(), text.end()).c_str()), nullptr) << text;
    }
}

// A text interned while its last value is being released (the count already
// 0, the deletion waiting for the mutex) gets a new container, and the old
// container's deletion leaves the new one's entry in the table.
TEST(StringThreads, ATextInternedWhileItsLastValueGoesGetsANewContainer)
{
    const char* text = "threads-text-interned-while-it-goes";
    std::optional<String> again;
    String::CStringContainer* going = nullptr;
    std::thread releaser;
    {
        CMutex::CScopedLock lock(&GRefCountedObjectMutex);
        auto* last = new String(text);
        going = last->GetContainer();
        releaser = std::thread([last] { delete last; });
        while (going->GetRefCount() != 0)
            std::this_thread::yield();
        again.emplace(text);
        EXPECT_NE(again->GetContainer(), going);
        String found;
        EXPECT_TRUE(String::FindInterned(CStringBuffer(text), found));
        EXPECT_EQ(found, *again);
    }
    releaser.join();
    EXPECT_EQ(TableEntry<String>(text), again->GetContainer());
    EXPECT_STREQ(again->c_str(), text);
    EXPECT_EQ(String(text), *again);
    again.reset();
    EXPECT_EQ(TableEntry<String>(text), nullptr);
}
