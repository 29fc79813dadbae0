#pragma once
// The fixture of the user-service connection's tests: the service's folder
// and control (CUserServiceTest), a fresh GSteam for each test (so no test
// sees another's boards or statistics), a fake counter at 1,000,000 ticks a
// second that the tests move by hand, and the log of channel "STEAM".

#include "platform/steam/Steam.h"
#include "tests/platform/userservice/UserServiceFixture.h"
#include "tests/support/WarningLog.h"

#include <memory>
#include <new>
#include <string>

inline uint64_t GFakeTicks = 0;

class CSteamServiceTest : public CUserServiceTest
{
protected:
    static constexpr uint64_t TicksPerSecond = 1000000;

    void SetUp() override
    {
        CUserServiceTest::SetUp();
        GSteam.~CSteam();
        new (&GSteam) CSteam();
        GSteamGameID = 0;
        GFakeTicks = uint64_t(1) << 32;
        SetSteamCounter([] { return GFakeTicks; }, TicksPerSecond);
        m_log = std::make_unique<CWarningLog>(LOG_DEBUG | LOG_INFO | LOG_WARNING | LOG_ERROR);
    }
    void TearDown() override
    {
        GSteam.Shutdown(false);
        m_log.reset();
        SetSteamCounter(nullptr, 0);
        CUserServiceTest::TearDown();
    }

    void Advance(double seconds) { GFakeTicks += uint64_t(seconds * double(TicksPerSecond)); }
    // The lines logged on "STEAM" at the priority that hold text.
    int Logged(eLogSystemPriority priority, const std::string& text) const
    {
        int count = 0;
        for (const CWarningLog::SLine& line : m_log->m_logged)
            count += line.m_priority == priority && line.m_channel == std::string("STEAM") && line.m_text == text;
        return count;
    }
    // Starts GSteam and pumps the connected event.
    void Start()
    {
        ASSERT_TRUE(GSteam.Init());
        GSteam.Update();
        UserServiceControl::ClearCalls();
    }

    std::unique_ptr<CWarningLog> m_log;
};
