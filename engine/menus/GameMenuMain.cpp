// The title menu: its rows, the first profile, the caption, the waits for
// the platform profile and the queued notice.
#include "engine/menus/GameMenuMain.h"

#include "core/localisation/LocStringTable.h"
#include "core/localisation/LocalisationSettings.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"

#include <cwctype>
#include <string>

// Builds the title menu's rows, settles which profile is active, and drives the waits that follow
// through events the window posts to itself. The constructor locks the window and posts the first
// event; ProcessEvent hands each event to its handler, which polls again, passes the wait on or
// unlocks the window. A failed profile creation loops: the error box answers to OnDialogAnswer,
// which runs the profile step again. The handlers share GSaveSystem.m_activeProfile, where an
// empty name means no profile, and the static m_queuedMainMenuMessage, which outlives any one
// window.
CVar& VDebugEnableCheatsMenu = VEnableCheatsMenu;

namespace
{
// PostToSelf is given these names as literals, so the two spellings must match. With a mismatch no
// branch of ProcessEvent would run, and a window waiting for that event would stay read-only.
const String EventExternalProfile("external_profile");
const String EventProfile("profile");
const String EventMessage("message");
const String EventRefreshResumeLoad("refresh_resume_load");
// The least caption width in characters after the prefix.
constexpr int CaptionChars = 20;

bool ProfileActive() { return !GSaveSystem.m_activeProfile.IsEmpty(); }

bool ProfileExists(const String& name)
{
    CSaveSystem::ProfileList profiles;
    GSaveSystem.GetProfiles(profiles, true);
    const String lower(name.GetBuffer().ToLower().Data());
    for (uint32_t i = 0; i < profiles.Count(); ++i)
    {
        // Only the argument was lowered: asking for "Bob" finds a listed "bob". The lookup counts
        // on the listed names being in lower case.
        if (profiles[i].m_name == lower)
            return true;
    }
    return false;
}

UniString Upper(const UniString& text)
{
    // towupper maps one character to one character under the current C locale, so the length never
    // changes and a letter without a single capital stays as it is.
    std::wstring upper(text.c_str());
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    return UniString(upper.c_str());
}
} // namespace

CGameMenuMain::CGameMenuMain()
    : CGameMenu(UniString(L" "), 1)
{
    CGameMenuManager& manager = GGameMenuManager;
    manager.ClearMessages(true);
    TDynArray<CSaveSystem::CSave> saves;
    GSaveSystem.GetSaves(saves, false, CSaveSystem::eCountSavesOnly);

    // The returned item id is kept just for Resume and Load, the two rows that RefreshButtons has
    // to find again.
    auto row = [this](const char* key, const String& id)
    { return AddItemSubMenu(LocalisedText(key), id, -1, false, -1, String()); };
    row("UI_menu_new_game", GMenuGameIdNewGame);
    m_itemResumeGame = row("UI_menu_resume_game", GMenuGameIdResumeGame);
    m_itemLoadGame = row("UI_menu_load_game", GMenuGameIdLoadGame);
    // Must come after both ids are stored, since RefreshButtons looks the rows up by them.
    RefreshButtons();
    row("UI_menu_profile", GMenuGameIdProfile);
    row("UI_menu_options", GMenuGameIdOptions);
    row("UI_menu_extras", GMenuGameIdExtras);
    // Read once while the menu is built, so a later change of the variable shows in the next title
    // menu, not in this one.
    if (VDebugEnableCheatsMenu.GetInt() != 0)
        AddItemSubMenu(UniString(L"CHEATS"), GMenuGameIdCheats, -1, false, -1, String());
    row("UI_menu_exit", GMenuGameIdExit);
    Create();
    SetVisible(true);
    SetFocus(true, true);

    IUsers& users = UsersService();
    if (!ProfileActive())
    {
        const UniString userName = users.GetUserName(-1);
        const String profile = String::FromLocString(MakeAcceptableProfileName(userName, false));
        // A profile of that name from an earlier run is taken as it is.
        if (!profile.IsEmpty() && (ProfileExists(profile) || GSaveSystem.CreateProfile(profile, false)))
            GSaveSystem.SetActiveProfile(profile, false, true);
    }
    // Asked a second time because the block above can fail quietly: an empty acceptable name or a
    // failed creation leaves no active profile, and the player must then be prompted.
    if (!ProfileActive())
    {
        SetCaption(LocalisedText("UI_label_no_profile"), CaptionChars);
        SetWaiting(true);
        PostToSelf(WaitDelay, "profile");
    }
    else
    {
        if (users.IsUsingExternalProfile(-1))
        {
            // Status 1 means the load is still running; OnExternalProfile keeps polling for as
            // long as it reads 1.
            if (users.GetLoadExternalProfileStatus(-1) == 1)
            {
                SetWaiting(true);
                PostToSelf(WaitDelay, "external_profile");
            }
            WriteCaption("UI_prefix_profile_steam");
        }
        else
            WriteCaption();
        if (m_queuedMainMenuMessage != -1)
        {
            SetWaiting(true);
            PostToSelf(WaitDelay, "message");
        }
    }
    GEventManager.RegisterListener(EventRefreshResumeLoad, this);
}

CGameMenuMain::~CGameMenuMain() = default;

void CGameMenuMain::Destroy()
{
    CUIWindow::Destroy();
    // Ends the registration made on the constructor's last line; the two must stay paired and use
    // the same event name.
    GEventManager.UnregisterListener(EventRefreshResumeLoad, this);
}

void CGameMenuMain::OnControlValueChanged(Ptr<CUIControl> control) { CGameMenu::OnControlValueChanged(control); }

void CGameMenuMain::PostToSelf(float seconds, const char* name)
{
    // The window itself is the target. One call stands for one event, which is why
    // OnExternalProfile posts again for each poll.
    GEventManager.DelayEventByTime(seconds, String(name), nullptr, this);
}

// A plain flag, not a count: the first SetWaiting(false) ends the wait whoever began it.
// CGameMenuManager::PushRefused turns pushes down while the current window is read-only, so a wait
// also blocks other menus.
void CGameMenuMain::SetWaiting(bool waiting) { SetReadOnly(waiting); }

void CGameMenuMain::WriteCaption(const char* prefixKey)
{
    const UniString prefix = LocalisedText(prefixKey);
    // The width grows with the translated prefix: one of 9 characters asks for 29, which leaves 20
    // for the name in any language.
    SetCaption(prefix + Upper(UniString::FromString(GSaveSystem.m_activeProfile)),
               static_cast<int>(prefix.Length()) + CaptionChars);
}

void CGameMenuMain::WriteCaption()
{
    const char* prefix = "UI_prefix_profile";
    // Only the value 1 tells linked and local profiles apart; with any other value the neutral
    // prefix stays.
    if (VUseSteam.GetInt() == 1)
        prefix = GSaveSystem.IsProfileSteam(GSaveSystem.m_activeProfile) ? "UI_prefix_profile_steam"
                                                                         : "UI_prefix_profile_local";
    WriteCaption(prefix);
}

void CGameMenuMain::RefreshButtons()
{
    // Keeps the row's own flag and its control in step. A row may have no control, and then the
    // flag alone carries the state.
    auto set = [](CItem& row, bool disabled)
    {
        row.m_disabled = disabled;
        if (row.m_control)
            row.m_control->SetReadOnly(disabled);
    };
    const bool canResume = GSaveSystem.CanResumeGame();
    // An id that matches no row, such as the initial -1, is simply skipped.
    if (auto* resume = m_items.Find(m_itemResumeGame))
        set(resume->second, !canResume);
    const int saves = GSaveSystem.CountSaves(false);
    if (auto* load = m_items.Find(m_itemLoadGame))
        set(load->second, saves == 0);
}

// --- Events ---

bool CGameMenuMain::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    // The base class goes first, and an event it handles never reaches the branches below.
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == EventExternalProfile)
        OnExternalProfile();
    else if (name == EventProfile)
        OnProfile();
    else if (name == EventMessage)
        OnMessage();
    else if (name == EventRefreshResumeLoad)
        OnRefreshResumeLoad();
    return true;
}

void CGameMenuMain::OnExternalProfile()
{
    // 1 is still loading and 3 is failed; every other status counts as finished.
    const int status = UsersService().GetLoadExternalProfileStatus(-1);
    if (status == 1)
    {
        // Opened on the first poll only. At 0.05 s a poll, one more second of loading makes about
        // 20 polls that share this box.
        if (!m_questionRetrieving)
            m_questionRetrieving =
                CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_retriving_data"),
                                     UniString(), this, m_skin, Ptr<CUIItem>());
        PostToSelf(PollDelay, "external_profile");
        return;
    }
    if (m_questionRetrieving)
    {
        // The pointer is dropped along with the box, so the null test above can open a new one for
        // a later load.
        m_questionRetrieving->DestroyLater();
        m_questionRetrieving = Ptr<CUIDialogQuestion>();
    }
    if (status == 3)
    {
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_error"),
                             LocalisedText("UI_label_ok"), nullptr, m_skin, Ptr<CUIItem>());
        SetWaiting(false);
        return;
    }
    // With a notice queued the window stays read-only, and OnMessage unlocks it.
    if (m_queuedMainMenuMessage != -1)
        PostToSelf(WaitDelay, "message");
    else
        SetWaiting(false);
}

void CGameMenuMain::OnProfile()
{
    SetWaiting(false);
    // OnDialogAnswer leads here as well as the delayed event, so a profile may be active by now;
    // then ending the wait is all there is to do.
    if (ProfileActive())
        return;
    IUsers& users = UsersService();
    Ptr<CUIDialogValue> prompt =
        CUIDialogs::ChooseValue(Ptr<CUIWindow>(this), UniString(), LocalisedText("UI_question_profile_name"),
                                CUIControl::VALUE_TYPE_STRING, users.GetUserName(-1), this, m_skin);
    if (!prompt)
        return;
    prompt->SetButtonsCaptions(LocalisedText("UI_label_ok"), LocalisedText("UI_label_cancel"));
    if (users.IsUsingExternalProfile(-1))
    {
        Ptr<CUIControlCheckBox> linked(new CUIControlCheckBox(true));
        // The box only informs. OnDialogValueChanged does not look at it but decides the link from
        // VUseSteam.
        linked->SetReadOnly(true);
        prompt->AddExtraControl(Ptr<CUIItem>(linked), LocalisedText("UI_label_steam_profile"), -1, false);
    }
    // Escape and the Cancel button are separate ways out, and both are shut so that the prompt
    // ends with a name.
    prompt->m_escapeCancels = false;
    if (prompt->m_cancelButton)
        prompt->m_cancelButton->SetReadOnly(true);
    prompt->SetTextAllowedChars(ProfileNameAllowedChars());
    prompt->SetTextMaxLength(ProfileNameLength);
    prompt->AllowEmptyValue(false);
    if (auto* edit = dynamic_cast<CUIControlLineEdit*>(prompt->m_control.Get()))
        edit->m_caseMode = 1 + (GUIFontAlwaysUpper() ? 1 : 0);
}

void CGameMenuMain::OnDialogValueChanged(int, Ptr<CUIControl> control)
{
    if (!control)
        return;
    // Typing "Bob" creates "bob", the form ProfileExists searches for.
    const String name(control->GetAsSimpleString().GetBuffer().ToLower().Data());
    if (GSaveSystem.CreateProfile(name, VUseSteam.GetInt() == 1))
    {
        GSaveSystem.SetActiveProfile(name, false, true);
        WriteCaption();
        return;
    }
    // Passing this as the observer is what makes the prompt return: the answer reaches
    // OnDialogAnswer, which runs OnProfile again. With nullptr the player would be left without a
    // profile.
    CUIDialogs::Question(Ptr<CUIItem>(this), UniString(),
                         FormatLocalised(String("UI_info_profile_create_error"), {UniString::FromString(name)}),
                         LocalisedText("UI_label_ok"), this, m_skin, Ptr<CUIItem>());
}

void CGameMenuMain::OnDialogAnswer(int, int) { ProcessEvent(EventProfile, nullptr, 0, 0.0f); }

void CGameMenuMain::OnMessage()
{
    SetWaiting(false);
    if (m_queuedMainMenuMessage == -1)
        return;
    if (m_queuedMainMenuMessage == 1)
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_info_continue"),
                             LocalisedText("UI_label_ok"), nullptr, m_skin, Ptr<CUIItem>());
    // Cleared whether or not a box was shown: a 2 shows nothing and is dropped. The value is
    // static, so without this the next title menu would show the notice again.
    m_queuedMainMenuMessage = -1;
}

void CGameMenuMain::OnRefreshResumeLoad()
{
    // The recount has to come before RefreshButtons, which sets the Load row from CountSaves.
    GSaveSystem.ForceCountSaves(false);
    const UniString prefix = LocalisedText("UI_prefix_profile");
    SetCaption(prefix + UsersService().GetShortDisplayUserName(-1), static_cast<int>(prefix.Length()) + CaptionChars);
    RefreshButtons();
}
