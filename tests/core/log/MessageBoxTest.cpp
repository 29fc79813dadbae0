// The message boxes where no box can be shown (tests, CI): the text goes to
// standard error and nothing blocks.
#include "core/log/messagebox/MessageBox.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// The display variables are put back after each test.
class MessageBox : public CProcessStateTest
{
protected:
    void SetUp() override
    {
        CProcessStateTest::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_F(MessageBox, ErrorBoxWithoutADisplayGoesToStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_LT(GErrorSystem_ShowError("Out of memory"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Out of memory\n");
}

TEST_F(MessageBox, WarningTextIsCutTo4095Characters)
{
    const std::string text(5000, 'w');
    testing::internal::CaptureStderr();
    EXPECT_LT(DoWarning("file.cpp", 12, text.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning! " + text.substr(0, 4095) + "\n");
}

// A display is named but cannot be reached: SDL is loaded for the box, fails to
// show it, and the text goes to standard error as without a display.
TEST_F(MessageBox, BoxesThatCannotBeShownOnADisplayGoToStandardError)
{
    setenv("DISPLAY", ":9999", 1);
    testing::internal::CaptureStderr();
    EXPECT_LT(GErrorSystem_ShowError("Out of memory"), 0);
    EXPECT_LT(DoWarning("file.cpp", 12, "careful"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Out of memory\nWarning! careful\n");
}

TEST_F(MessageBox, ErrorSystemNoticesHaveNoVisibleEffect)
{
    testing::internal::CaptureStderr();
    GDoError("file.cpp", 1, "text");
    GDoError("text");
    GErrorSystem_SetLevelName("level", "extra");
    GErrorSystem_SetWindowHandle(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
