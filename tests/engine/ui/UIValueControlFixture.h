#pragma once
// What the value controls' tests share: the frame fixture with the default
// skin unfaded (primary colours white, read-only grey, focus, cursor and
// selection of their own), keys held for a test and let go afterwards, and
// an observer that counts the value notices it hears.

#include "engine/input/Client.h"
#include "engine/ui/UIItemObserver.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <vector>

class CValueNoticeCounter : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl>) override { ++m_changes; }
    int m_changes = 0;
};

class UIValueControlFixture : public UIFrameFixture
{
protected:
    static constexpr unsigned Primary = 0xFFFFFFFFu, PrimaryFocus = 0xFFFFFF00u, PrimaryRO = 0xFF888888u;
    static constexpr unsigned Focus = 0xFF700000u, Cursor = 0xFF00FFFFu, Selection = 0xFF0000FFu;
    static constexpr int KeyCtrl = 137, KeyShift = 138, KeyMouseLeft = 164;
    static constexpr int KeyUp = 132, KeyDown = 133, KeyLeft = 134, KeyRight = 135, KeyDel = 141, KeyPageDown = 142,
                         KeyPageUp = 143, KeyHome = 144, KeyEnd = 145, KeyDoubleClick = 165;
    static constexpr int Enter = 13, Backspace = 8;

    void SetUp() override
    {
        UIFrameFixture::SetUp();
        // Items in no window fade by the skin's transparency: none here.
        CUIWindowSkin& skin = DefaultSkin();
        skin.m_transparency = 1.0f;
        skin.m_colors[GUIWindowColorPrimary] = Primary;
        skin.m_colors[GUIWindowColorPrimaryFocus] = PrimaryFocus;
        skin.m_colors[GUIWindowColorPrimaryRO] = PrimaryRO;
        skin.m_colors[GUIWindowColorFocus] = Focus;
        skin.m_colors[GUIWindowColorCursor] = Cursor;
        skin.m_colors[GUIWindowColorSelection] = Selection;
    }
    void TearDown() override
    {
        for (int key : m_held)
            GClient.m_keyStates[key].m_down = false;
        UIFrameFixture::TearDown();
    }

    void Hold(int key, bool down = true)
    {
        GClient.m_keyStates[key].m_down = down;
        if (down)
            m_held.push_back(key);
    }

    CValueNoticeCounter m_counter;

private:
    std::vector<int> m_held;
};
