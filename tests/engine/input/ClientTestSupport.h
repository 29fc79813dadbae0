#pragma once
// The input client for tests: GClient initialised once, with no binding
// before and after each test; the console variables, environment and current
// folder are put back after each test.

#include "engine/input/Client.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

class CClientTest : public CGlobalStateTest
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GClient.UnbindAll();
    }
    void TearDown() override
    {
        GClient.UnbindAll();
        CGlobalStateTest::TearDown();
    }

    static int Code(const char* name) { return GClient.FindKeyCode(String(name)); }
    static std::string Press(const char* key, int set = 0) { return GClient.m_binds[Code(key)].m_press[set].c_str(); }
    static std::string Release(const char* key, int set = 0)
    {
        return GClient.m_binds[Code(key)].m_release[set].c_str();
    }
    static std::string Plain(const char* key, int set = 0) { return GClient.m_binds[Code(key)].m_plain[set].c_str(); }
};
