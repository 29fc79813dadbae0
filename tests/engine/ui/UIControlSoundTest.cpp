// The controls' skin sounds over the sound engine and the sample "gui"
// project: Tab moves the focus with "sndFocusNext"; a button's press in its
// box band plays "sndButtnoClicked", one outside it nothing.

#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIGuiSoundFixture.h"

#include <gtest/gtest.h>

namespace
{
class CMoveCounter : public CUIContainer
{
public:
    bool FocusNextChild(Ptr<CUIItem>, bool, ENextFocusType) override
    {
        ++m_moves;
        return true;
    }
    int m_moves = 0;
};

class UIControlSound : public UIGuiSoundSkinTest
{
protected:
    UIControlSound()
        : UIGuiSoundSkinTest({GUISkinSoundFocusNext, GUISkinSoundButtonClicked})
    {
    }
};

TEST_F(UIControlSound, TabMovesTheFocusWithTheFocusSound)
{
    Ptr<CMoveCounter> parent(new CMoveCounter);
    Ptr<CUIControlButton> control(new CUIControlButton(UniString(L"Ok"), false));
    control->SetParent(Ptr<CUIItem>(parent));
    m_before = GSoundEngine->GetInstanceCount();
    EXPECT_TRUE(control->OnCharEvent(9));
    EXPECT_EQ(parent->m_moves, 1);
    EXPECT_EQ(Started(), 1u);
    control->Destroy();
    parent->Destroy();
}

TEST_F(UIControlSound, APressOutsideTheBoxBandPlaysNothing)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(L"Ok"), true));
    // A box 16 below the item's top, two margins of 4 high (no font here).
    button->m_boxTop = 16.0f;
    m_before = GSoundEngine->GetInstanceCount();
    button->OnMouseClicked(Vec2(10, 5), true);
    EXPECT_EQ(Started(), 0u);
    EXPECT_FALSE(button->m_pressed);
    button->OnMouseClicked(Vec2(10, 20), true);
    EXPECT_EQ(Started(), 1u);
    EXPECT_TRUE(button->m_pressed);
    button->Destroy();
}
} // namespace
