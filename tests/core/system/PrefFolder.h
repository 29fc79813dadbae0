#pragma once
// A fixture that points the user's preference folder into a fresh temporary
// folder, so the real one is never written, and restores it afterwards.

#include "tests/core/system/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class CPrefFolderTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_hadDataHome = previous != nullptr;
        m_previousDataHome = previous ? previous : "";
        ASSERT_EQ(setenv("XDG_DATA_HOME", m_folder.c_str(), 1), 0);
        // Warning boxes go to standard error instead of waiting for a click.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    void TearDown() override
    {
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_previousDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        CTempFolderTest::TearDown();
    }

    // A file of the preference folder ("" for the folder itself, with a
    // trailing '/'), and its raw text.
    std::string PrefPath(const std::string& name) const { return Path("Quillmark/Vexmoor/" + name); }
    std::string PrefText(const std::string& name) const { return ReadText("Quillmark/Vexmoor/" + name); }

private:
    bool m_hadDataHome = false;
    std::string m_previousDataHome;
};
