// The end of a menu window: what each class lets go of, in which order,
// before its base; no event reaches a deleted window; the dialog
// operations a window does not answer do nothing.
#include "engine/menus/GameMenuChangeProfile.h"
#include "engine/menus/GameMenuCredits.h"
#include "engine/menus/GameMenuExtras.h"
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/menus/GameMenuLevelSelect.h"
#include "engine/menus/GameMenuNewCampaign.h"
#include "engine/menus/GameMenuNewSurvival.h"
#include "engine/menus/GameMenuOptions.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialogQuestion.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using GameMenuTeardown = GameMenuNewGameTest;

// The items deleted while the hook is set, and the reference counts of the
// watched texts at each deletion.
std::vector<CUIItem*> GDeleted;
std::vector<UniString> GWatched;
std::vector<std::vector<int>> GWatchedCounts;

void RecordDeleted(CUIItem* item)
{
    GDeleted.push_back(item);
    std::vector<int> counts;
    for (const UniString& text : GWatched)
        counts.push_back(text.GetContainer()->GetRefCount());
    GWatchedCounts.push_back(counts);
}

// Ends the window as the frame loop does (Destroy), lets its base's rows go
// so that only the class's own members still hold controls, then drops the
// last reference with the hook set: the items deleted by the release, of
// those watched (the parts controls keep of their own are passed over).
std::vector<CUIItem*> Release(Ptr<CGameMenu>& window, const std::vector<CUIItem*>& watched = {})
{
    GGameMenuManager.m_currentWindow = Ptr<CUIWindow>();
    window->m_animateClose = false;
    window->Destroy();
    CUIItem::PerformDestroy();
    window->m_focusReturnItems.Clear();
    window->m_controlItems.Clear();
    window->m_items.Clear();
    GDeleted.clear();
    GWatchedCounts.clear();
    CUIItem::m_deletingHook = &RecordDeleted;
    window = Ptr<CGameMenu>();
    CUIItem::m_deletingHook = nullptr;
    std::vector<CUIItem*> seen;
    for (CUIItem* item : GDeleted)
    {
        if (std::find(watched.begin(), watched.end(), item) != watched.end())
            seen.push_back(item);
    }
    return seen;
}

// Records what a window reaches it with.
std::vector<std::string> GReceived;

class CListeningCampaign : public CGameMenuNewCampaign
{
public:
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override
    {
        GReceived.push_back(name.c_str());
        return CGameMenuNewCampaign::ProcessEvent(name, data, ticks, seconds);
    }
};

TEST_F(GameMenuTeardown, EachClassReleasesItsOwnMembersInOrderBeforeItsBase)
{
    struct SCase
    {
        const char* name;
        std::function<CGameMenu*()> make;
        // The class's own items, in the order they must go.
        std::function<std::vector<CUIItem*>(CGameMenu&)> members;
    };
    const auto none = [](CGameMenu&) { return std::vector<CUIItem*>(); };
    const SCase cases[] = {
        {"new campaign", [] { return new CGameMenuNewCampaign; }, none},
        {"options", [] { return new CGameMenuOptions; }, none},
        {"extras", [] { return new CGameMenuExtras; }, none},
        // Its dialog was never set: releasing it does nothing.
        {"main", [] { return new CGameMenuMain; }, none},
        {"new survival", [] { return new CGameMenuNewSurvival; },
         [](CGameMenu& window)
         {
             auto& survival = dynamic_cast<CGameMenuNewSurvival&>(window);
             std::vector<CUIItem*> items;
             for (int difficulty = 3; difficulty >= 0; --difficulty)
                 items.push_back(survival.m_difficultyButtons[difficulty].Get());
             items.push_back(survival.m_arenaCombo.Get());
             return items;
         }},
        {"level select", [] { return new CGameMenuLevelSelect; },
         [](CGameMenu& window)
         {
             auto& select = dynamic_cast<CGameMenuLevelSelect&>(window);
             return std::vector<CUIItem*>{select.m_startButton.Get(), select.m_difficultyCombo.Get(),
                                          select.m_levelList.Get()};
         }},
        // The rows first to last (a two-column row: its container, the left
        // label, the right one), then the list.
        {"credits",
         [this]
         {
             SetTexts({{"credits", L"a\\nb # c"}});
             return new CGameMenuCredits(0);
         },
         [](CGameMenu& window)
         {
             auto& credits = dynamic_cast<CGameMenuCredits&>(window);
             std::vector<CUIItem*> items;
             for (const CGameMenuCredits::CItem& row : credits.m_items)
             {
                 if (row.m_label2)
                     items.insert(items.end(), {row.m_item.Get(), row.m_label2.Get()});
                 items.push_back(row.m_label.Get());
             }
             items.push_back(credits.m_list.Get());
             return items;
         }},
        // Its rows' records first to last (avatar, then name), then the
        // choices and the grid; its wait box was never set.
        {"leaderboard",
         []
         {
             auto* window = new CGameMenuLeaderboard;
             for (const wchar_t* name : {L"a", L"b"})
             {
                 CGameMenuLeaderboard::CEntry entry;
                 entry.m_name = UniString(name);
                 entry.m_nameLabel = Ptr<CUIControlLabel>(
                     new CUIControlLabel(UniString(name), String(), Vec2(1.0f, 1.0f), 0xFFFFFFFFu, String()));
                 entry.m_avatarLabel = Ptr<CUIControlLabel>(
                     new CUIControlLabel(UniString(), String(), Vec2(1.0f, 1.0f), 0xFFFFFFFFu, String()));
                 window->m_entries.PushBack(entry);
             }
             return window;
         },
         [](CGameMenu& window)
         {
             auto& board = dynamic_cast<CGameMenuLeaderboard&>(window);
             std::vector<CUIItem*> items;
             for (const CGameMenuLeaderboard::CEntry& entry : board.m_entries)
                 items.insert(items.end(), {entry.m_avatarLabel.Get(), entry.m_nameLabel.Get()});
             items.insert(items.end(), {board.m_boardCombo.Get(), board.m_viewCombo.Get(), board.m_entriesGrid.Get()});
             return items;
         }},
        // Its dialogs belong to the forms manager until they close.
        {"change profile", [] { return new CGameMenuChangeProfile; },
         [](CGameMenu& window)
         {
             auto& change = dynamic_cast<CGameMenuChangeProfile&>(window);
             return std::vector<CUIItem*>{change.m_buttonDelete.Get(), change.m_buttonCreate.Get(),
                                          change.m_buttonSetActive.Get(), change.m_profilesList.Get()};
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<CGameMenu> window(c.make());
        std::vector<CUIItem*> expected = c.members(*window);
        expected.push_back(static_cast<CUIItem*>(window.Get()));
        EXPECT_EQ(Release(window, expected), expected);
        CloseAllWindows();
    }
}

TEST_F(GameMenuTeardown, TheSurvivalWindowReleasesItsArenaEntriesFirst)
{
    GWatched = {UniString(L"arena_3"), UniString(L"arena_2"), UniString(L"arena_1")};
    Ptr<CGameMenu> window(new CGameMenuNewSurvival);
    std::vector<int> before;
    for (const UniString& text : GWatched)
        before.push_back(text.GetContainer()->GetRefCount());
    Release(window);
    ASSERT_FALSE(GWatchedCounts.empty());
    std::vector<int> expected;
    for (int count : before)
        expected.push_back(count - 1);
    EXPECT_EQ(GWatchedCounts.front(), expected) << "the window's own entries are gone before difficulty 3's button";
    GWatched.clear();
}

TEST_F(GameMenuTeardown, NoEventReachesADeletedWindow)
{
    GReceived.clear();
    Ptr<CGameMenu> window(new CListeningCampaign);
    // The focus return (one tick), a delayed and a queued event are pending.
    GEventManager.DelayEventByTime(0.5f, String("menu_test_later"), nullptr, window.Get());
    GEventManager.AsyncEvent(String("menu_test_now"), nullptr, window.Get());
    Release(window);
    Tick();
    Tick(1.0f);
    Tick();
    EXPECT_TRUE(GEventManager.SyncEvent(GNoPadConnected, nullptr) == false) << "no listener is left";
    EXPECT_TRUE(GReceived.empty());
    EXPECT_TRUE(Open<CUIDialogQuestion>().empty()) << "no notice opened";
    // A live window of the class hears them.
    Ptr<CGameMenu> live(new CListeningCampaign);
    GEventManager.DelayEventByTime(0.5f, String("menu_test_later"), nullptr, live.Get());
    Tick();
    Tick(1.0f);
    std::sort(GReceived.begin(), GReceived.end());
    EXPECT_EQ(GReceived, (std::vector<std::string>{"eventNameFocusPrevious", "menu_test_later"}));
}

TEST_F(GameMenuTeardown, TheDialogOperationsAWindowDoesNotAnswerDoNothing)
{
    struct SCase
    {
        const char* name;
        std::function<CGameMenu*()> make;
    };
    const SCase cases[] = {
        {"level select", [] { return new CGameMenuLevelSelect; }},
        {"main", [] { return new CGameMenuMain; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<CGameMenu> window(c.make());
        CUIDialogObserver* observer = dynamic_cast<CUIDialogObserver*>(window.Get());
        ASSERT_NE(observer, nullptr);
        const size_t windows = GUIFormsManager.m_windows.Count();
        const bool readOnly = window->m_readOnly;
        TakeLog();
        observer->OnDialogFileSelected(1, String("file"));
        observer->OnDialogDirectorySelected(String("folder"));
        observer->OnDialogSoundSelected(1, String("sound"));
        observer->OnDialogColorChanged(1, ColorHDR());
        observer->OnDialogColorChanging(1, ColorHDR());
        observer->OnDialogValueChanging(1, Ptr<CUIControl>());
        EXPECT_EQ(TakeLog(), "");
        EXPECT_EQ(GUIFormsManager.m_windows.Count(), windows);
        EXPECT_EQ(window->m_readOnly, readOnly);
        EXPECT_FALSE(window->IsDestroyLater());
        CloseAllWindows();
    }
}
} // namespace
