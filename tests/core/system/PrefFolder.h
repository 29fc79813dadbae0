#pragma once
// A fixture that points the user's preference folder into a fresh temporary
// folder, so the real one is never written; the environment and the current
// folder are put back afterwards.

#include "tests/core/system/TempFolder.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class CPrefFolderTest : public TProcessStateTest<CTempFolderTest>
{
protected:
    void SetUp() override
    {
        TProcessStateTest<CTempFolderTest>::SetUp();
        ASSERT_EQ(setenv("XDG_DATA_HOME", m_folder.c_str(), 1), 0);
        // Warning boxes go to standard error instead of waiting for a click.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    // A file of the preference folder ("" for the folder itself, with a
    // trailing '/'), and its raw text.
    std::string PrefPath(const std::string& name) const { return Path("Quillmark/Vexmoor/" + name); }
    std::string PrefText(const std::string& name) const { return ReadText("Quillmark/Vexmoor/" + name); }
};
