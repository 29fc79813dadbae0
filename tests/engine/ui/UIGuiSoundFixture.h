#pragma once
// UIGuiSoundTest: the fixture of the UI's sound tests: the sound engine
// started over the sample data's projects with the "gui" bank loaded, whose
// ConsoleIn event the tests map skin sounds to; and the same over a default
// skin whose sounds are mapped to it.

#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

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

// The same with the forms manager's default skin (which items in no window
// play through) replaced by one that maps the given skin sounds to
// ConsoleIn; the old skin comes back afterwards. Started() counts the
// instances started since the set-up.
class UIGuiSoundSkinTest : public UIGuiSoundTest
{
protected:
    explicit UIGuiSoundSkinTest(std::initializer_list<String> sounds)
        : m_mapped(sounds)
    {
    }
    void SetUp() override
    {
        UIGuiSoundTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedSkin = GUIFormsManager.m_defaultSkin;
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        for (const String& name : m_mapped)
            skin->m_sounds.Insert(name, String(ConsoleIn));
        GUIFormsManager.m_defaultSkin = skin;
        m_before = GSoundEngine->GetInstanceCount();
    }
    void TearDown() override
    {
        GUIFormsManager.m_defaultSkin = m_savedSkin;
        UIGuiSoundTest::TearDown();
    }

    uint32_t Started() { return GSoundEngine->GetInstanceCount() - m_before; }

    std::vector<String> m_mapped;
    Ptr<CUIWindowSkin> m_savedSkin;
    uint32_t m_before = 0;
};
