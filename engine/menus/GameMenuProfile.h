#pragma once
// CGameMenuProfile: the profile screen, built for the menu id "profile". Its
// caption names the active profile with the local, linked or plain prefix;
// its page area shows the profile's statistics (the total points, ten
// statistics with icons in two columns, the mission points of every level
// the scripts give a maximum, the survival points of the three arenas);
// its button row leads to the profile change (only for push parameter 0
// and while the user service lets the game change profiles), the
// leaderboards (only while the user is signed in with a linked profile),
// the achievements and back.
//
// The pages are built once, on the first event that reaches the screen
// after its construction (it posts one to itself). A profile linked to the
// user service is loaded from the service first: the window is read-only
// and polls the load every 0.05 s behind a retrieving box; a failed load
// shows the error box, and its answer puts the error text into the page
// area and locks the achievements and leaderboard buttons. With no level
// loaded the profile is stored to the service once its values have come
// back from the service, never before (a fresh local profile would
// overwrite them).
//
// CreateCaption: the decorated caption row of menu pages.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

class CUIContainerGrid;
class CUIContainerOrder;
class CUIControlButton;
class CUIDialogQuestion;

class CGameMenuProfile : public CGameMenu, public CUIDialogObserver
{
public:
    // The delays of the load polls, in seconds: the first when the window
    // plays a suffixed animation, the first otherwise, then each next.
    static constexpr float FirstPollDelayAnimated = 0.5f;
    static constexpr float PollDelay = 0.05f;
    // The least caption width in characters.
    static constexpr int CaptionChars = 20;

    // pushParameter: the integer pushed with "profile"; non-zero leaves the
    // profiles button out.
    explicit CGameMenuProfile(int pushParameter);
    ~CGameMenuProfile() override;

    // The page area's scrolling, while it shows its scroll bar.
    bool OnKeyScroll(int key, bool down) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // "external_profile" polls the load; any other event the base leaves
    // builds the pages once.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    // The error box was answered.
    void OnDialogAnswer(int dialogId, int answer) override;

    Ptr<CUIControlButton> m_buttonBack;
    Ptr<CUIControlButton> m_buttonProfiles; // null when left out
    Ptr<CUIControlButton> m_buttonAchievements;
    Ptr<CUIControlButton> m_buttonLeaderboard; // null unless signed in and linked
    Ptr<CUIContainerGrid> m_statsGrid;
    Ptr<CUIDialogQuestion> m_questionRetrieving; // null when none is open
    bool m_pagesBuilt = false;
    // Opened without a level while the profile is linked: stored to the
    // service when the pages are built after a good load.
    bool m_storeAfterLoad = false;

private:
    Ptr<CUIControlButton> MakeButton(const char* key);
    void WriteCaption();
    void PollExternalProfile();
    void EndLoad();
    void BuildPages();
};

// A caption row: the "ui_caption_left" image, a label of the caption, the
// "ui_caption_right" image, none growing. The images are at most as high as
// font (the font the caption appears in) and come from the atlas
// ui_textures_atlas names, when it names one.
Ptr<CUIContainerOrder> CreateCaption(const UniString& caption, const String& font);
