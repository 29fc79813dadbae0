// The controls' skin sounds over the sound engine and the sample "gui"
// project: Tab moves the focus with "sndFocusNext"; a button's press in its
// box band plays "sndButtnoClicked", one outside it nothing; the list box's
// and the combo box's arrows play their click also when nothing can be
// chosen.

#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlListBox.h"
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
        : UIGuiSoundSkinTest({GUISkinSoundFocusNext, GUISkinSoundButtonClicked, GUISkinSoundListBoxClicked,
                              GUISkinSoundComboBoxClicked})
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
TEST_F(UIControlSound, ArrowsOverRowsThatAreAllDisabledChangeNothingButSound)
{
    TDynArray<UniString> values;
    values.PushBack(UniString(L"a"));
    values.PushBack(UniString(L"b"));
    Ptr<CUIControlListBox> list(new CUIControlListBox(values, UniString(L"a")));
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(values, UniString(L"a")));
    for (CUIControl* control : {static_cast<CUIControl*>(list.Get()), static_cast<CUIControl*>(combo.Get())})
    {
        SCOPED_TRACE(control->GetClassName());
        for (const UniString& v : values)
        {
            list->m_disabledValues.Insert(v);
            combo->m_disabledValues.Insert(v);
        }
        m_before = GSoundEngine->GetInstanceCount();
        EXPECT_TRUE(control->OnKeyEvent(133, true));
        EXPECT_TRUE(control->OnKeyEvent(132, true));
        EXPECT_EQ(Started(), 2u);
        EXPECT_EQ(control->GetAsString(), UniString(L"a"));
    }
    list->Destroy();
    combo->Destroy();
}
} // namespace
