/*
 * The constructor takes one counter reading and the destructor a second, whose difference becomes
 * milliseconds in the log.
 */
#include "engine/shell/ScopedTimer.h"

#include "core/log/Log.h"
#include "core/system/Timer.h"
#include "engine/shell/System.h"

CScopedTimer::CScopedTimer(const char* name, uint32_t period)
    : m_name(name)
    , m_period(period)
    , m_start(QZSys::GetTSCValue())
{
}

CScopedTimer::~CScopedTimer()
{
    // Read before the frame check, so that the check's own time is not counted.
    const uint64_t end = QZSys::GetTSCValue();
    // A period of 0 would divide by zero; it prints like 1.
    if (m_period > 1 && GSystem.GetFrameNumber() % m_period != 0)
        return;
    const double ms = static_cast<double>(end - m_start) / static_cast<double>(QZSys::GetTSCFrequency()) * 1000.0;
    GLogSystem.PrintF(nullptr, LOG_INFO, "%s: %.3f ms\n", m_name, ms);
}
