#pragma once
// UIGuiSoundTest: the fixture of the UI's sound tests: the sound engine
// started over the sample data's projects with the "gui" bank loaded, whose
// ConsoleIn event the tests map skin sounds to.

#include "tests/engine/sound/SoundEngineFixture.h"

#include <gtest/gtest.h>

class UIGuiSoundTest : public SoundEngineTest
{
protected:
    void SetUp() override
    {
        SoundEngineTest::SetUp();
        InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/gui.fev"), true));
    }

    static constexpr const char* ConsoleIn = "gui/gui/console-in";
};
