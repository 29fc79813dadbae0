// The skin's sounds over the sound engine and the sample "gui" project: one
// play-and-forget instance per PlaySound of a mapped name; none for an empty
// entry, an unmapped name or without an engine.

#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIGuiSoundFixture.h"

#include <gtest/gtest.h>

namespace
{
class UIWindowSkinSound : public UIGuiSoundTest
{
protected:
    void SetUp() override
    {
        UIGuiSoundTest::SetUp();
        if (HasFatalFailure())
            return;
        m_skin.m_sounds.Insert(GUISkinSoundCheckBoxClicked, String(ConsoleIn));
        m_skin.m_sounds.Insert(GUISkinSoundButtonClicked, String());
    }

    int Playing() { return GSoundEngine->GetNumPlayingByName(String(ConsoleIn)); }

    CUIWindowSkin m_skin;
};

// The sample event plays one at a time: the second click's instance takes
// the first one's handle, and the first counts as ended.
TEST_F(UIWindowSkinSound, AMappedNameStartsOneInstanceEachTime)
{
    const uint32_t before = GSoundEngine->GetInstanceCount();
    m_skin.PlaySound(GUISkinSoundCheckBoxClicked);
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), before + 1);
    m_skin.PlaySound(GUISkinSoundCheckBoxClicked);
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), before + 2);
}

TEST_F(UIWindowSkinSound, AnEmptyEntryAnUnmappedNameOrNoEngineStartNothing)
{
    m_skin.PlaySound(GUISkinSoundButtonClicked);
    m_skin.PlaySound(GUISkinSoundButtonHover);
    EXPECT_EQ(Playing(), 0);

    CSoundEngine* engine = GSoundEngine;
    GSoundEngine = &SilentSoundEngine();
    m_skin.PlaySound(GUISkinSoundCheckBoxClicked);
    GSoundEngine = engine;
    EXPECT_EQ(Playing(), 0);
}
} // namespace
