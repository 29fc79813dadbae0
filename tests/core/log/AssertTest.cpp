// Assertions and warnings go to the log and never stop the program; a warning
// then shows its box (standard error here, with no display). A checked
// invariant stops the program in the checked trees and costs nothing
// elsewhere; a verified call logs its place and returns in every tree; a
// thread check names the thread an object belongs to.
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/log/ThreadCheck.h"

#include "tests/core/log/LogTestSupport.h"

#include <string>
#include <thread>

namespace
{

class Reporting : public CLogFolderTest
{
protected:
    void SetUp() override
    {
        CLogFolderTest::SetUp();
        GLogSystem.Create();
    }
    void TearDown() override
    {
        GLogSystem.Destroy();
        CLogFolderTest::TearDown();
    }

    // The line logged after the header, from one file.
    SLogLine LastLogged(const std::string& name) const
    {
        const std::vector<SLogLine> lines = ReadLog(name);
        return lines.size() == 4 ? lines[3] : SLogLine{};
    }
};

TEST_F(Reporting, AssertionIsLoggedAsAnErrorAndTheProgramGoesOn)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GDoAssert("game/player.cpp", 42, "health >= 0"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // no box
    for (const char* name : {"log.txt", "log.error.txt"})
    {
        const SLogLine line = LastLogged(name);
        EXPECT_EQ(line.m_flag, "ERR") << name;
        EXPECT_EQ(line.m_text, "ASSERT! game/player.cpp(42): health >= 0") << name;
    }
}

TEST_F(Reporting, WarningIsLoggedThenShownInItsBox)
{
    const struct
    {
        bool withPlace;
        const char* logged;
    } cases[] = {
        {true, "WARNING! menu.cpp(7): low memory"},
        {false, "WARNING! low memory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        GLogSystem.Create(); // both files afresh
        testing::internal::CaptureStderr();
        if (c.withPlace)
            GDoWarning("menu.cpp", 7, "low memory");
        else
            GDoWarning("low memory");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning! low memory\n");
        for (const char* name : {"log.txt", "log.error.txt"})
        {
            const SLogLine line = LastLogged(name);
            EXPECT_EQ(line.m_flag, "WAR") << name;
            EXPECT_EQ(line.m_text, c.logged) << name;
        }
        EXPECT_EQ(GLogSystem.GetWarningCount(), 1u);
    }
}

// The place of each verification below, as the log shows it.
constexpr unsigned FailedAtLine = __LINE__ + 3;
int HalfOfEven(int value)
{
    IRONVALE_VERIFY_OR_RETURN(value % 2 == 0, -1);
    return value / 2;
}

void CountPositive(int value, int& count)
{
    IRONVALE_VERIFY_OR_RETURN(value > 0);
    ++count;
}

TEST_F(Reporting, VerifiedCallLogsItsPlaceAndReturnsWhenTheConditionFails)
{
    EXPECT_EQ(HalfOfEven(8), 4);
    EXPECT_EQ(LastLogged("log.txt").m_text, "") << "nothing logged while the condition holds";
    EXPECT_EQ(HalfOfEven(7), -1);
    const std::string place = std::string("ASSERT! ") + __FILE__ + "(" + std::to_string(FailedAtLine) + "): ";
    for (const char* name : {"log.txt", "log.error.txt"})
    {
        const SLogLine line = LastLogged(name);
        EXPECT_EQ(line.m_flag, "ERR") << name;
        EXPECT_EQ(line.m_text, place + "value % 2 == 0") << name;
    }

    int count = 0;
    CountPositive(3, count);
    CountPositive(-3, count);
    EXPECT_EQ(count, 1) << "a void function returns before the rest of its body";
}

#if IRONVALE_CHECKED
TEST(CheckedInvariantDeathTest, FailedCheckStopsTheProgramWithItsPlace)
{
    const int slots = 3;
    IRONVALE_ASSERT(slots == 3);
    EXPECT_DEATH(IRONVALE_ASSERT(slots == 4), "ASSERT! .*AssertTest\\.cpp\\([0-9]+\\): slots == 4");
}
#else
TEST(CheckedInvariant, ConditionIsNotEvaluatedOutsideTheCheckedTrees)
{
    int evaluated = 0;
    IRONVALE_ASSERT(++evaluated == 0);
    EXPECT_EQ(evaluated, 0);
}
#endif

TEST(ThreadCheck, FirstThreadToAskOwnsTheObjectUntilItIsReleased)
{
    CThreadCheck check;
    bool otherOwns = true;
    const auto askFromAnotherThread = [&] { std::thread([&] { otherOwns = check.IsOwner(); }).join(); };

    EXPECT_TRUE(check.IsOwner());
    EXPECT_TRUE(check.IsOwner()) << "asking again changes nothing";
    askFromAnotherThread();
    EXPECT_FALSE(otherOwns);

    check.Release();
    askFromAnotherThread();
    EXPECT_TRUE(otherOwns) << "the next thread to ask takes a released object";
    EXPECT_FALSE(check.IsOwner());
}

} // namespace
