#pragma once
// A started graphics device for the OpenGL tests: one hidden window with its
// context, made once per test program and shut down at its end. The log
// lines of start-up are kept for the tests that read them.

#include "core/log/LogOutput.h"
#include "engine/render/VideoModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class CCapturedLog : public CLog
{
public:
    CCapturedLog() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override
    {
        m_text += text;
        const size_t length = std::strlen(text);
        m_everyMessageEndsItsLine = m_everyMessageEndsItsLine && length > 0 && text[length - 1] == '\n';
    }
    std::string m_text;
    bool m_everyMessageEndsItsLine = true;
};

class GLDeviceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    static bool Started();
    static const std::string& StartLog();
    // Whether every start-up message ended its line.
    static bool StartLogLinesEnded();
    static TDynArray<SAdapter>& Adapters();
    static TDynArray<SDeviceMode>& Modes();
};

// Fails the test when the device could not start (no display server).
#define REQUIRE_GL_DEVICE()                     \
    do                                          \
    {                                           \
        if (!GLDeviceEnvironment::Started())    \
            GTEST_FAIL() << "no OpenGL device"; \
    } while (false)
