// Assertions and warnings go to the log and never stop the program; a warning
// then shows its box (standard error here, with no display).
#include "core/log/Assert.h"
#include "core/log/Log.h"

#include "tests/core/log/LogTestSupport.h"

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

} // namespace
