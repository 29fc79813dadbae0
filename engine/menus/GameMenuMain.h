#pragma once
// CGameMenuMain: the title menu, built for the menu id "main". Rows: New
// game, Resume game (read-only while there is nothing to resume), Load game
// (read-only without saves), Profile, Options, Extras, "CHEATS" while
// d_enable_cheats_menu is set, a spacer, Exit. It makes sure a profile
// exists: from the platform user's name, or else from the name the player
// types at the prompt it opens half a second later (16 characters at most,
// never empty, no cancel; a failed creation shows the error and asks
// again). Its caption names the active profile with a prefix for a local or
// a platform-linked one. While the platform-linked profile loads it waits
// with a retrieving-data box, polled every 0.05 s; a failed load shows the
// error box. One notice that scripts queued (m_queuedMainMenuMessage 1)
// is shown half a second after it appears; other values are dropped.
//
// The window is read-only while it waits (for a profile, the platform
// profile, or the notice); the waits end through events it posts to itself.
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

#include <cstdint>

class CUIDialogQuestion;
class CVar;

// "d_enable_cheats_menu", the read-only variable of the globals.
extern CVar& VDebugEnableCheatsMenu;

class CGameMenuMain : public CGameMenu, public CUIDialogObserver
{
public:
    // The delays of the waits, in seconds.
    static constexpr float WaitDelay = 0.5f;
    static constexpr float PollDelay = 0.05f;
    static constexpr int ProfileNameLength = 16;

    CGameMenuMain();
    ~CGameMenuMain() override;

    void Destroy() override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    void OnDialogAnswer(int dialogId, int answer) override;
    // The prompt was confirmed.
    void OnDialogValueChanged(int dialogId, Ptr<CUIControl> control) override;
    // Resume and Load read-only while there is nothing for them.
    void RefreshButtons();

    Ptr<CUIDialogQuestion> m_questionRetrieving;
    int32_t m_itemLoadGame = -1;
    int32_t m_itemResumeGame = -1;

    // -1: nothing queued; 1: "UI_info_continue"; any other is dropped.
    static inline int32_t m_queuedMainMenuMessage = -1;

private:
    void PostToSelf(float seconds, const char* name);
    void SetWaiting(bool waiting);
    // The caption: the prefix's text and the active profile in capitals.
    void WriteCaption(const char* prefixKey);
    void WriteCaption();
    void OnExternalProfile();
    void OnProfile();
    void OnMessage();
    void OnRefreshResumeLoad();
};
