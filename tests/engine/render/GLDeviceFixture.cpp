/*
 * Starts one graphics device before the first test and stops it after the last, keeping the
 * outcome, the start-up log and the adapter and mode lists in file-level variables that the static
 * accessors hand out. A failed start isn't reported here; tests learn of it through Started. Call
 * counting begins once the device is up, as GLEW's pointers are loaded by then.
 */
#include "tests/engine/render/GLDeviceFixture.h"

#include "core/log/Log.h"
#include "engine/render/GFXDeviceStart.h"
#include "tests/engine/render/GLCallCounter.h"

#include <SDL.h>

namespace
{
bool GStarted = false;
std::string GStartLog;
bool GStartLogLinesEnded = false;
TDynArray<SAdapter> GAdapters;
TDynArray<SDeviceMode> GModes;

// Runs during static initialization to register the environment, which googletest then owns and
// deletes.
const bool GRegistered = (::testing::AddGlobalTestEnvironment(new GLDeviceEnvironment), true);
} // namespace

void GLDeviceEnvironment::SetUp()
{
    CCapturedLog capture;
    // The capture lives on the stack, so it must be taken off the log again before SetUp returns.
    GLogSystem.TraceLog(&capture);
    GStarted = StartGFXDevice("Ironvale GL test", 320, 240, GAdapters, GModes);
    GLogSystem.UnTraceLog(&capture);
    GStartLog = capture.m_text;
    GStartLogLinesEnded = capture.m_everyMessageEndsItsLine;
    if (GStarted)
        GLCallCounter::Install();
}

void GLDeviceEnvironment::TearDown()
{
    GLCallCounter::Uninstall();
    if (GStarted)
        StopGFXDevice(GAdapters, GModes);
    GStarted = false;
    // SDL's video stays up: quitting it unloads the GL driver, whose
    // remaining allocations could then not be told apart by library.
}

bool GLDeviceEnvironment::Started() { return GStarted; }
const std::string& GLDeviceEnvironment::StartLog() { return GStartLog; }
bool GLDeviceEnvironment::StartLogLinesEnded() { return GStartLogLinesEnded; }
TDynArray<SAdapter>& GLDeviceEnvironment::Adapters() { return GAdapters; }
TDynArray<SDeviceMode>& GLDeviceEnvironment::Modes() { return GModes; }
