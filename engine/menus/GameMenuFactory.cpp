// The menu window factory and the answers to its questions.
#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuAchievements.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuChangeProfile.h"
#include "engine/menus/GameMenuArtbook.h"
#include "engine/menus/GameMenuCheats.h"
#include "engine/menus/GameMenuCredits.h"
#include "engine/menus/GameMenuDeath.h"
#include "engine/menus/GameMenuHints.h"
#include "engine/menus/GameMenuExtras.h"
#include "engine/menus/GameMenuInGame.h"
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/menus/GameMenuLevelSelect.h"
#include "engine/menus/GameMenuLoad.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuMods.h"
#include "engine/menus/GameMenuMovies.h"
#include "engine/menus/GameMenuNewCampaign.h"
#include "engine/menus/GameMenuNewGame.h"
#include "engine/menus/GameMenuNewGamePlus.h"
#include "engine/menus/GameMenuNewSurvival.h"
#include "engine/menus/GameMenuObjectives.h"
#include "engine/menus/GameMenuOptions.h"
#include "engine/menus/GameMenuOptionsAudio.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/menus/GameMenuProfile.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/menus/GameMenuOptionsControlsKeys.h"
#include "engine/menus/GameMenuOptionsControlsPad.h"
#include "engine/menus/GameMenuOptionsGame.h"
#include "engine/menus/GameMenuPDA.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <functional>

namespace
{
// The exit question's frame stays below every other window animation.
constexpr float ExitQuestionZIndex = -100000.0f;

CScriptObject ScriptUser() { return GSquirrel.m_world.GetSubElement("qm_User"); }

void CallUser(const char* method)
{
    // The object is looked up anew for each call. Without one the call is dropped silently.
    const CScriptObject user = ScriptUser();
    if (!user.IsNull())
        CScriptCallObject(user).CallMethod(method).ReturnValue();
}

using WindowMaker = std::function<IMenuWindow*(int param)>;

template <typename T>
WindowMaker Make()
{
    // For windows that take no argument; the menu's parameter is ignored.
    return [](int) -> IMenuWindow* { return new T(); };
}

// The window of a menu id, built with its argument; null for the ids
// without a window.
IMenuWindow* BuildWindow(const String& id, int param)
{
    struct SEntry
    {
        const String* id;
        WindowMaker make;
    };
    // The table is built once, at the first call, and holds makers rather than windows, so a
    // window is created only for the id that matches. A new menu with a window needs a row here,
    // otherwise its request falls through to the actions in ShowAnimReady().
    static const SEntry table[] = {
        {&GMenuGameIdMain, Make<CGameMenuMain>()},
        {&GMenuGameIdProfile, [](int p) -> IMenuWindow* { return new CGameMenuProfile(p); }},
        {&GMenuGameIdLevelSelect, Make<CGameMenuLevelSelect>()},
        {&GMenuGameIdNewCampaign, Make<CGameMenuNewCampaign>()},
        {&GMenuGameIdNewSurvival, Make<CGameMenuNewSurvival>()},
        {&GMenuGameIdNewGamePlus, Make<CGameMenuNewGamePlus>()},
        {&GMenuGameIdInGame, Make<CGameMenuInGame>()},
        {&GMenuGameIdLoadGame, [](int) -> IMenuWindow* { return new CGameMenuLoad(false); }},
        {&GMenuGameIdLoadGamePlus, [](int) -> IMenuWindow* { return new CGameMenuLoad(true); }},
        {&GMenuGameIdLeaderboard, Make<CGameMenuLeaderboard>()},
        {&GMenuGameIdCredits, [](int p) -> IMenuWindow* { return new CGameMenuCredits(p); }},
        {&GMenuGameIdChangeProfile, Make<CGameMenuChangeProfile>()},
        {&GMenuGameIdOptions, Make<CGameMenuOptions>()},
        {&GMenuGameIdOptionsGame, Make<CGameMenuOptionsGame>()},
        {&GMenuGameIdOptionsVideo, Make<CGameMenuOptionsGraphics>()},
        {&GMenuGameIdOptionsAudio, Make<CGameMenuOptionsAudio>()},
        {&GMenuGameIdOptionsControls, Make<CGameMenuOptionsControls>()},
        {&GMenuGameIdOptionsControlsKeys, Make<CGameMenuOptionsControlsKeys>()},
        {&GMenuGameIdOptionsControlsPad, Make<CGameMenuOptionsControlsPad>()},
        {&GMenuGameIdNewGame, Make<CGameMenuNewGame>()},
        {&GMenuGameIdLevelCompleted, [](int p) -> IMenuWindow* { return new CGameMenuLevelCompleted(p); }},
        {&GMenuGameIdAchievements, Make<CGameMenuAchievements>()},
        {&GMenuGameIdHints, Make<CGameMenuHints>()},
        {&GMenuGameIdObjectives, Make<CGameMenuObjectives>()},
        {&GMenuGameIdPDA, Make<CGameMenuPDA>()},
        {&GMenuGameIdDeath, Make<CGameMenuDeath>()},
        {&GMenuGameIdExtras, Make<CGameMenuExtras>()},
        {&GMenuGameIdMods, Make<CGameMenuMods>()},
        {&GMenuGameIdCheats, Make<CGameMenuCheats>()},
        {&GMenuGameIdMovies, Make<CGameMenuMovies>()},
        {&GMenuGameIdArtbook, Make<CGameMenuArtbook>()},
    };
    for (const SEntry& entry : table)
    {
        if (id == *entry.id)
            return entry.make(param);
    }
    return nullptr;
}
} // namespace

// Carries out the request waiting in m_startingMenu: it opens a window, asks a question or runs an
// action. True means a window or question was dealt with; false covers waiting, an unknown id and
// both outcomes of a resume.
bool CGameMenuManager::ShowAnimReady()
{
    const Ptr<CUIWindow> top = GUIFormsManager.TopWindow();
    // While the top window is still playing its closing animation the request stays pending, and
    // OnWindowDestroyed() calls here again. The window being destroyed is left out because it is
    // still registered at that moment, and waiting for it again would leave the request hanging.
    if (top && top.Get() != m_windowBeingDestroyed && top->m_animateClose && (top->m_closing || top->IsDestroyLater()))
    {
        top->m_observer = this;
        return false;
    }
    // With no menu on the stack, only the exit question may go ahead.
    if (Size() == 0 && m_startingMenu != GMenuGameIdExit)
        return false;
    // The request is copied and cleared before it is carried out, so the next window to close does
    // not run it a second time.
    const String id = m_startingMenu;
    const int param = m_startingMenuParam;
    m_startingMenu = String();

    if (IMenuWindow* window = BuildWindow(id, param))
    {
        SetCurrentMenu(id, Ptr<CUIWindow>(window));
        ShowPendingNotice();
        return true;
    }
    // Resuming opens no window, hence false even on success. The menus are cleared only once the
    // game has resumed; on failure they stay and an event is sent out.
    if (id == GMenuGameIdResumeGame)
    {
        if (!GSaveSystem.CanResumeGame())
            return false;
        m_loadingVideo = String();
        if (GSaveSystem.ResumeGame())
            Clear(true);
        else
        {
            GEventManager.AsyncEvent(String("refresh_resume_load"), nullptr);
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot resume game!\n");
        }
        return false;
    }
    if (id == GMenuGameIdExit)
    {
        // A level-completed page that stands alone with the id -2 is cleared first. The stack size
        // is read again afterwards to decide on the pause.
        auto* completed = dynamic_cast<CGameMenuLevelCompleted*>(m_currentWindow.Get());
        if (Size() == 1 && Bottom() == GMenuGameIdLevelCompleted && completed && completed->m_squirrelId == -2)
            Clear(true);
        if (Size() == 0)
            GSystem.Pause(LoadingPauseReason);
        // Noted before asking, because OnDialogAnswer() reads it to put the focus back on this row
        // after a cancel.
        m_focusReturnMenu = GMenuGameIdExit;
        bool unsaved = false;
        if (AreaLoaded())
        {
            const CScriptObject user = ScriptUser();
            // The warning about unsaved progress needs a loaded area and a player who is not dead.
            // With an area but no user object it is shown as well.
            unsaved = user.IsNull() || !CScriptCallObject(user).CallMethod("IsPlayerDead").ReturnValue().GetBool();
        }
        Ask(unsaved ? "UI_question_exit_unsaved" : "UI_question_exit", "UI_label_exit", "UI_label_cancel", 1);
        // Ask() returns nothing, so the question is fetched as the window now on top.
        if (const Ptr<CUIWindow> question = GUIFormsManager.TopWindow())
            question->m_vuriviruDrawOrder = ExitQuestionZIndex;
        ShowPendingNotice();
        return true;
    }
    if (id == GMenuGameIdReturnToMainMenu)
    {
        // Parameter 0 asks with dialog 2 and parameter 2 with dialog 201, which also saves the
        // survival score. Other values go to the main menu without a question.
        if (param == 0 || param == 2)
        {
            m_focusReturnMenu = GMenuGameIdReturnToMainMenu;
            if (param == 0)
                Ask("UI_question_return_to_main_unsaved", "UI_label_yes", "UI_label_cancel", 2);
            else
                Ask("UI_question_return_to_main_survival", "UI_label_yes", "UI_label_cancel", 201);
        }
        else
            Push(GMenuGameIdMain, 1);
        ShowPendingNotice();
        return true;
    }
    if (id == GMenuGameIdRestartLevel)
    {
        // A parameter other than 0 skips the question by giving its answer directly, so both ways
        // share the same saving and restarting steps.
        if (param != 0)
            OnDialogAnswer(3, 0);
        else
        {
            m_focusReturnMenu = GMenuGameIdRestartLevel;
            Ask("UI_question_restart_level", "UI_label_yes", "UI_label_cancel", 3);
        }
        ShowPendingNotice();
        return true;
    }
    return false;
}

void CGameMenuManager::Ask(const char* textKey, const char* firstKey, const char* secondKey, int dialogId)
{
    // The manager passes itself as the receiver of the answer. The dialog id set below is what
    // tells OnDialogAnswer() which question was answered.
    Ptr<CUIDialogQuestion> question =
        CUIDialogs::Question(Ptr<CUIItem>(), UniString(), LocalisedText(textKey), LocalisedText(firstKey),
                             LocalisedText(secondKey), this, m_skin, Ptr<CUIItem>());
    if (question)
        question->m_dialogId = dialogId;
}

void CGameMenuManager::ShowPendingNotice()
{
    if (m_pendingInfoText.IsEmpty())
        return;
    // Nobody is passed to receive the answer, as the notice has a single button. Clearing the text
    // afterwards makes it appear once.
    CUIDialogs::Question(Ptr<CUIItem>(m_currentWindow), UniString(), m_pendingInfoText, LocalisedText("UI_label_ok"),
                         nullptr, m_skin, Ptr<CUIItem>());
    m_pendingInfoText = UniString();
}

void CGameMenuManager::OnWindowDestroyed(Ptr<CUIWindow> window)
{
    // The window is still registered while it tells its observer.
    window->m_observer = nullptr;
    if (m_startingMenu.IsEmpty())
        return;
    // Marks the window for the length of the call, so that ShowAnimReady() does not wait for it
    // again.
    m_windowBeingDestroyed = window.Get();
    ShowAnimReady();
    m_windowBeingDestroyed = nullptr;
}

void CGameMenuManager::SaveProfileOfGame(bool survivalScore)
{
    // The script side updates score and profile first, so that the save requested last can include
    // them.
    if (survivalScore)
        CallUser("SaveSurvivalScore");
    CallUser("UpdateProfile");
    GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0.0f, 0.0f, 0.0f));
}

void CGameMenuManager::Refocus(const String& menu)
{
    // Without a live window that can receive events there is nothing to focus, and
    // m_focusReturnMenu is left alone. Otherwise it is set before the event is queued, since the
    // event itself carries no menu id.
    if (!m_currentWindow || m_currentWindow->m_destroyed)
        return;
    auto* listener = dynamic_cast<IEventListener*>(m_currentWindow.Get());
    if (!listener)
        return;
    m_focusReturnMenu = menu;
    GEventManager.AsyncEvent(GEventNameFocusPrevious, nullptr, listener);
}

void CGameMenuManager::OnDialogAnswer(int dialogId, int answer)
{
    // Copied at once, so the cancel branch still has the asking row's id after Pop().
    const String asked = m_focusReturnMenu;
    // This list has to match the cases of the switch below: an id missing here only gets the focus
    // back, whatever the answer.
    const bool known = dialogId == 1 || dialogId == 2 || dialogId == 201 || dialogId == 3;
    if (!known)
    {
        Refocus(asked);
        return;
    }
    // Only the answer 0 is consent.
    if (answer != 0)
    {
        // A cancelled question leaves the stack; the restart question too.
        Pop(false);
        Refocus(asked);
        return;
    }
    // Read before Push() or Clear() changes the stack. Profile saving below depends on the in-game
    // menu being at the bottom.
    const bool inGame = Bottom() == GMenuGameIdInGame;
    switch (dialogId)
    {
        case 1:
            // Quitting updates the profile through the script unless the main menu is at the
            // bottom; no save is requested here.
            if (Bottom() != GMenuGameIdMain)
                CallUser("UpdateProfile");
            GSystem.Quit(true);
            break;
        case 2:
        case 201:
            if (inGame)
                SaveProfileOfGame(dialogId == 201);
            Push(GMenuGameIdMain, 1);
            break;
        case 3:
            // The profile is saved before the menus are cleared, and the restart is requested
            // last.
            if (inGame)
                SaveProfileOfGame(false);
            Clear(true);
            RequestRestartMap();
            break;
    }
}
