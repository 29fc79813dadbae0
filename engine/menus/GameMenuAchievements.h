#pragma once
// CGameMenuAchievements: the achievements list, built for the menu id
// "achievements". Every achievement of the user's "GetAchievements" gets a
// row: its picture (over "ach_a_bg" once unlocked), its localised name, its
// points and tier, and its description with "%1" filled from its
// "GetParameter(1)" ("LOC:" keys resolved), or, while a hidden one
// ("qm_ShowUnlockedDetails" false) is locked, only "UI_label_achiev_hidden";
// a locked one with "GetProgressDetails" gets a bar of current of total.
// Unlocked rows are drawn in "Primary", locked ones in "PrimaryRO"; one
// separator stands between two rows, in "Primary" when either is unlocked.
//
// The list is built once, by the first event that reaches the page while
// it is ready ("start", posted to itself). A profile the user service keeps
// outside is loaded first: the page is read-only and polls the load
// ("external_profile") behind one waiting box; a finished load builds the
// list 0.1 s later, a failed one opens the error box, whose answer leaves
// the page. With one menu on the stack and a level loaded, the profile is
// stored outside before the load.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

class CScriptObject;
class CUIContainerOrder;
class CUIDialogQuestion;

class CGameMenuAchievements : public CGameMenu, public CUIDialogObserver
{
public:
    // The delays in seconds: the first poll without and with a window
    // animation suffix, each further poll, and the list after a good load.
    static constexpr float FirstPollDelay = 0.05f;
    static constexpr float FirstPollDelayAnimated = 0.5f;
    static constexpr float PollDelay = 0.05f;
    static constexpr float BuildDelay = 0.1f;

    CGameMenuAchievements();
    ~CGameMenuAchievements() override;

    // The list's scrolling, while it shows its scroll bar.
    bool OnKeyScroll(int key, bool down) override;
    // "external_profile" polls the load; any other event the base leaves
    // builds the list while the page is ready.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    // The error box was answered: the page is left.
    void OnDialogAnswer(int dialogId, int answer) override;

    Ptr<CUIDialogQuestion> m_questionWaiting; // null when none is open
    Ptr<CUIContainerOrder> m_list;
    bool m_ready = false;

private:
    void PollExternalProfile();
    void BuildList();
};

// The points text of an achievement from the user's points string ("25",
// or "10,50" for a range) and its tier key (empty for none).
UniString AchievementPointsText(const String& points, const String& tier);
// The shown value of a progress [current, total] and the bar's fraction.
int AchievementProgressShown(int current, int total);
float AchievementProgressBar(int current, int total);
