#pragma once
// Fixture of the script manager tests: the real script host with its root
// table (the managers registered), run in a fresh temporary folder that is
// the current folder for the test and removed after it; GSystem's clocks,
// console variables, environment and folder are put back.

#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/SystemClocksTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class ScriptManagersTest : public TSystemClocksTest<CGlobalStateTest>
{
protected:
    void SetUp() override
    {
        TSystemClocksTest<CGlobalStateTest>::SetUp();
        char pattern[] = "/tmp/script-managers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        CloseScriptHostWithRootTable(m_previousAllocator);
        std::filesystem::remove_all(m_folder);
        TSystemClocksTest<CGlobalStateTest>::TearDown();
    }

    // Runs the statements; false when they fail to compile or run.
    static bool Run(const std::string& code) { return GSquirrel.RunCode(code.c_str()); }
    // The text of the error that the statements raise ("" for none).
    static std::string Error(const std::string& code)
    {
        return ScriptValue("(function() { try { " + code + " } catch (e) { return e; } return \"\"; })()")
            .GetText()
            .c_str();
    }

    // A file's whole content ("" when it cannot be read).
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string m_folder;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};
