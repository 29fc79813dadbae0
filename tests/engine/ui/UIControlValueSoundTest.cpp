// The value controls' skin sounds over the sound engine and the sample
// "gui" project: Space on a check box plays "sndCheckBoxClicked" once per
// toggle; an arrow on a slider at its end plays "sndSliderClicked" though
// the value stays; typing in a line edit plays "sndLineEditKeys".

#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIGuiSoundFixture.h"

#include <gtest/gtest.h>

namespace
{
class UIControlValueSound : public UIGuiSoundSkinTest
{
protected:
    UIControlValueSound()
        : UIGuiSoundSkinTest({GUISkinSoundCheckBoxClicked, GUISkinSoundSliderClicked, GUISkinSoundLineEditKeys})
    {
    }
};

TEST_F(UIControlValueSound, SpaceTogglesTheCheckBoxWithOneClickSoundEachTime)
{
    Ptr<CUIControlCheckBox> box(new CUIControlCheckBox(false));
    EXPECT_TRUE(box->OnCharEvent(32));
    EXPECT_TRUE(box->m_ownBool);
    EXPECT_EQ(Started(), 1u);
    EXPECT_TRUE(box->OnCharEvent(32));
    EXPECT_FALSE(box->m_ownBool);
    EXPECT_EQ(Started(), 2u);
    box->Destroy();
}

TEST_F(UIControlValueSound, AnArrowAtTheSlidersEndStillSounds)
{
    Ptr<CUIControlSlider> slider(new CUIControlSlider(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(slider->OnKeyEvent(135, true));
    EXPECT_EQ(slider->m_ownFloat, 1.0f);
    EXPECT_EQ(Started(), 1u);
    slider->OnMouseClicked(Vec2(5, -50), true); // outside the click band: silent
    EXPECT_EQ(Started(), 1u);
    slider->Destroy();
}

TEST_F(UIControlValueSound, TypingInALineEditSoundsAndARefusedCharacterDoesNot)
{
    Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(CUIControl::VALUE_TYPE_INT, 8, -1));
    EXPECT_TRUE(edit->OnCharEvent('4'));
    EXPECT_EQ(Started(), 1u);
    EXPECT_FALSE(edit->OnCharEvent('x'));
    EXPECT_EQ(Started(), 1u);
    edit->Destroy();
}
} // namespace
