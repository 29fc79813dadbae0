// The change profile window: the sorted profile list, its buttons and pad
// keys, the activation, creation and deletion of profiles with their
// dialogs, and the wait for a linked profile's data.
#include "engine/menus/GameMenuChangeProfile.h"

#include "core/base/CharArray.h"
#include "core/base/Sort.h"
#include "core/localisation/LocalisationSettings.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalNames.h"
#include "platform/steam/UsersSteam.h"

#include <cwctype>
#include <string>

namespace
{
// Lets the player switch, create and delete save profiles from one list. The list's value names
// the profile to act on, and the save system's active profile decides which actions are open.
// Buttons and pad keys both lead into Action; creation and deletion go through a dialog first and
// finish in the observer callbacks, which tell most dialogs apart by id. Activating a linked
// profile starts a delayed event that polls the user service and re-arms itself until the data are
// in or an error comes. m_previousProfile is stored before each activation, because both failure
// paths return to it.
const String ChangeProfileEvent("external_profile");

// Just the value 1 turns linking on; another non-zero value counts as off.
bool LinkingOn() { return VUseSteam.GetInt() == 1; }

// For display only: "anna" is shown as "ANNA", while lookups and the save system work with the
// value.
UniString CaptionOf(const UniString& text) { return UniString(text.GetBuffer().ToUpper()); }

// Letter case folded in every script the C library knows, so that names
// differing only in case are one name whatever the save system folds.
std::wstring CaseFolded(const UniString& text)
{
    std::wstring folded(text.c_str());
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(c));
    return folded;
}

// The observer is how a press comes back: OnControlValueChanged compares the control it receives
// with the stored button pointers.
Ptr<CUIControlButton> ProfileButton(const char* key, bool readOnly, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> button(new CUIControlButton(LocalisedText(key), false));
    button->SetObserver(observer);
    if (readOnly)
        button->SetReadOnly(true);
    return button;
}
} // namespace

bool GCompareLocStringPairLess::operator()(const TPair<UniString, UniString>& a,
                                           const TPair<UniString, UniString>& b) const
{
    // The caption decides only when the values tie. Entries equal on both give false in either
    // direction, as a sort's less-than must.
    const int byValue = CompareStrings(a.first.c_str(), b.first.c_str(), false);
    if (byValue != 0)
        return byValue < 0;
    return CompareStrings(a.second.c_str(), b.second.c_str(), false) < 0;
}

// --- Construction and the list ---

CGameMenuChangeProfile::CGameMenuChangeProfile()
    : CGameMenu(LocalisedText("UI_menu_profiles"), 0)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    m_profilesList = Ptr<CUIControlListBox>(new CUIControlListBox(UniString()));
    // The list control has to exist by now, since DescribeEntry writes each description into it
    // while the profiles are read.
    ReadProfiles();
    m_profilesList->SetValuesList(m_profileEntries);
    m_profilesList->SetValue(UniString::FromString(GSaveSystem.m_activeProfile));
    // Observed only now: the first highlight tells nobody.
    m_profilesList->SetObserver(this);
    AddItemCustom(Ptr<CUIItem>(m_profilesList), -1, true, UniString());

    m_buttonCreate = ProfileButton("UI_label_profile_create", false, this);
    // Delete and Set active start read-only to match the highlight on the active profile; that
    // highlight raised no notification that could have set them.
    m_buttonDelete = ProfileButton("UI_label_profile_delete", true, this);
    m_buttonSetActive = ProfileButton("UI_label_profile_set_active", true, this);
    // The rows are added in screen order, which differs from the order in which the buttons were
    // made.
    AddItemCustom(Ptr<CUIItem>(m_buttonSetActive), -1, false, UniString());
    AddItemCustom(Ptr<CUIItem>(m_buttonCreate), -1, false, UniString());
    AddItemCustom(Ptr<CUIItem>(m_buttonDelete), -1, false, UniString());
    m_backItem = AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());

    CGameMenu::Create();
    SetVisible(true);
    SetFocus(true, true);
}

CGameMenuChangeProfile::~CGameMenuChangeProfile() = default;

// Appends to m_profileEntries without emptying it, so the caller must start from an empty array.
// The linked flag, in contrast, is worked out afresh.
void CGameMenuChangeProfile::ReadProfiles()
{
    CSaveSystem::ProfileList profiles;
    GSaveSystem.GetProfiles(profiles, false);
    HeapSort(profiles.begin(), profiles.end(), GCompareProfiles);
    m_hasExternalProfile = false;
    for (const CSaveSystem::CProfileInfo& profile : profiles)
    {
        // One linked profile is enough: once true, the flag stays true for the rest of the loop.
        m_hasExternalProfile = m_hasExternalProfile || profile.m_isSteam;
        const UniString value = UniString::FromString(profile.m_name);
        m_profileEntries.PushBack(TPair<UniString, UniString>{value, CaptionOf(value)});
        DescribeEntry(value, profile.m_isSteam);
    }
}

void CGameMenuChangeProfile::DescribeEntry(const UniString& value, bool external)
{
    UniString description;
    // With linking off the description is still set, but to an empty text, as the difference
    // between linked and local then means nothing to the player.
    if (LinkingOn())
        description = LocalisedText(external ? "UI_profile_info_steam" : "UI_profile_info_local");
    m_profilesList->SetValueDesc(value, description);
}

// The values go in before the highlight, because the name to highlight may have just been added to
// the entries.
void CGameMenuChangeProfile::ShowEntries(const UniString& highlighted)
{
    m_profilesList->SetValuesList(m_profileEntries);
    m_profilesList->SetValue(highlighted);
}

String CGameMenuChangeProfile::Highlighted() { return m_profilesList->GetAsSimpleString(); }

bool CGameMenuChangeProfile::IsListed(const UniString& name) const
{
    // Both sides are folded before the comparison, so a listed "Anna" matches a typed "ANNA" as
    // "anna".
    const std::wstring folded = CaseFolded(name);
    for (const TPair<UniString, UniString>& entry : m_profileEntries)
    {
        if (CaseFolded(entry.first) == folded)
            return true;
    }
    return false;
}

// --- Keys, controls, events ---

bool CGameMenuChangeProfile::OnKeyEvent(int key, bool down)
{
    if (!down)
        return CGameMenu::OnKeyEvent(key, down);
    switch (key)
    {
        case KeyPadAccept:
            // Pad keys bypass the buttons and their read-only state, so the same condition is
            // tested again here and for deletion.
            if (Highlighted() != GSaveSystem.m_activeProfile)
                Action(eActionSetActive);
            return true;
        case KeyPadCancel: GGameMenuManager.Pop(false); return true;
        case KeyPadDelete:
            if (Highlighted() != GSaveSystem.m_activeProfile)
                Action(eActionDelete);
            return true;
        case KeyPadCreate: Action(eActionCreate); return true;
        default: return CGameMenu::OnKeyEvent(key, down);
    }
}

void CGameMenuChangeProfile::OnControlValueChanged(Ptr<CUIControl> control)
{
    // The base class sees the change first, even for a null control. SetActive also calls this
    // method directly to refresh the buttons.
    CGameMenu::OnControlValueChanged(control);
    const CUIItem* changed = control.Get();
    if (!changed)
        return;
    if (changed == m_profilesList.Get())
    {
        // The active profile can be neither activated again nor deleted.
        const bool active = Highlighted() == GSaveSystem.m_activeProfile;
        // With "anna" active, moving to "bert" enables both buttons and moving back to "anna"
        // locks them.
        m_buttonSetActive->SetReadOnly(active);
        m_buttonDelete->SetReadOnly(active);
    }
    else if (changed == m_buttonSetActive.Get())
        Action(eActionSetActive);
    else if (changed == m_buttonCreate.Get())
        Action(eActionCreate);
    else if (changed == m_buttonDelete.Get())
        Action(eActionDelete);
}

bool CGameMenuChangeProfile::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name != ChangeProfileEvent)
        return false;
    PollExternalProfile();
    return true;
}

void CGameMenuChangeProfile::PollExternalProfile()
{
    // Status 1 means keep waiting and 2 means finished; any other value is treated as an error.
    const int status = UsersService().GetLoadExternalProfileStatus(-1);
    if (status == 1)
    {
        // Opened at the first waiting poll and kept for the later ones, so a long wait shows one
        // box, not one per poll.
        if (!m_retrievingDialog)
            m_retrievingDialog =
                CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_retriving_data"),
                                     UniString(), nullptr, m_skin, Ptr<CUIItem>());
        // Each poll books the next only while the status is 1, so the chain ends by itself.
        GEventManager.DelayEventByTime(PollDelay, ChangeProfileEvent, nullptr, this);
        return;
    }
    if (status != 2)
    {
        if (Ptr<CUIDialogQuestion> error = Message(LocalisedText("UI_label_steam_error"), this))
            error->m_dialogId = DialogServiceError;
    }
    CloseRetrievingDialog();
}

void CGameMenuChangeProfile::CloseRetrievingDialog()
{
    // No box is open when the very first poll already finds the data ready or failed.
    if (!m_retrievingDialog)
        return;
    m_retrievingDialog->DestroyLater();
    m_retrievingDialog = Ptr<CUIDialogQuestion>();
}

// Returns the dialog so that the caller can give it an id for OnDialogAnswer; callers test the
// result for null before doing so.
Ptr<CUIDialogQuestion> CGameMenuChangeProfile::Message(const UniString& text, CUIDialogObserver* observer)
{
    return CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), text, LocalisedText("UI_label_ok"), observer, m_skin,
                                Ptr<CUIItem>());
}

// --- The actions ---

void CGameMenuChangeProfile::Action(int action)
{
    switch (action)
    {
        case eActionSetActive: SetActive(); break;
        case eActionCreate: OpenNameDialog(); break;
        case eActionDelete: AskDelete(); break;
        default: break;
    }
}

void CGameMenuChangeProfile::SetActive()
{
    // Stored before the call, since a successful activation changes m_activeProfile. The service
    // error handler needs this name later too.
    m_previousProfile = GSaveSystem.m_activeProfile;
    if (GSaveSystem.SetActiveProfile(Highlighted(), true, true))
    {
        // The highlight has not moved but the active profile has, so the buttons are brought up to
        // date by hand.
        OnControlValueChanged(Ptr<CUIControl>(m_profilesList));
        if (GSaveSystem.m_activeProfileIsExternal)
            GEventManager.DelayEventByTime(PollDelay, ChangeProfileEvent, nullptr, this);
        return;
    }
    // An empty name means no profile was active before, so there is none to go back to.
    if (m_previousProfile.IsEmpty())
        return;
    GSaveSystem.SetActiveProfile(m_previousProfile, true, true);
    // Read before the highlight moves back. If "bert" fails while "anna" was active, the message
    // names "bert" and the list then returns to "anna".
    const UniString failed = m_profilesList->GetAsString();
    if (Ptr<CUIDialogQuestion> message =
            Message(FormatLocalised(String("UI_info_profile_change_error"), {failed}), this))
        message->m_dialogId = DialogChangeError;
    m_profilesList->SetValue(UniString::FromString(m_previousProfile));
}

void CGameMenuChangeProfile::OpenNameDialog()
{
    const UniString userName = UsersService().GetUserName(-1);
    bool taken = false;
    // The user name is offered as starting text unless an entry already holds exactly that name;
    // then the field starts empty.
    for (const TPair<UniString, UniString>& entry : m_profileEntries)
        taken = taken || entry.first == userName;
    // Dropped first so that the confirmation cannot read the box of an earlier dialog. With
    // linking off it stays null and the new profile is local.
    m_externalProfileCheckBox = Ptr<CUIControlCheckBox>();
    m_nameDialog = CUIDialogs::ChooseValue(Ptr<CUIWindow>(this), UniString(), LocalisedText("UI_question_profile_name"),
                                           CUIControl::VALUE_TYPE_STRING, taken ? UniString() : userName, this, m_skin);
    if (!m_nameDialog)
        return;
    m_nameDialog->SetButtonsCaptions(LocalisedText("UI_label_ok"), LocalisedText("UI_label_cancel"));
    if (LinkingOn())
    {
        // One profile at most is linked to the user.
        m_externalProfileCheckBox = Ptr<CUIControlCheckBox>(new CUIControlCheckBox(false));
        if (m_hasExternalProfile)
            m_externalProfileCheckBox->SetReadOnly(true);
        else
        {
            m_externalProfileCheckBox->SetValue(true);
            m_externalProfileCheckBox->SetReadOnly(false);
        }
        m_nameDialog->AddExtraControl(Ptr<CUIItem>(m_externalProfileCheckBox), LocalisedText("UI_label_steam_profile"),
                                      -1, false);
    }
    if (GSaveSystem.m_activeProfile.IsEmpty())
    {
        // Without an active profile the dialog ends only with a name.
        m_nameDialog->m_escapeCancels = false;
        if (m_nameDialog->m_cancelButton)
            m_nameDialog->m_cancelButton->SetReadOnly(true);
    }
    m_nameDialog->m_dialogId = DialogName;
    // The name becomes a folder: only the safe characters, whatever a
    // translation lists.
    m_nameDialog->SetTextAllowedChars(ProfileNameAllowedChars());
    m_nameDialog->SetTextMaxLength(NameLength);
    m_nameDialog->AllowEmptyValue(false);
    // The dialog's control is held by a general type, so the case mode is set only if it really is
    // a line edit. The typed case does not reach the save system, because the name is lowered on
    // confirmation.
    if (auto* edit = dynamic_cast<CUIControlLineEdit*>(m_nameDialog->m_control.Get()))
        edit->m_caseMode = GUIFontAlwaysUpper() ? 2 : 1;
}

void CGameMenuChangeProfile::OnDialogValueChanged(int, Ptr<CUIControl> control)
{
    if (!control)
        return;
    // Names are stored in lower case: "Anna" becomes the value "anna" with the caption "ANNA".
    const UniString name(control->GetAsString().GetBuffer().ToLower());
    if (IsListed(name))
    {
        // The early return also keeps m_nameDialog and the check box, which the next confirmation
        // of the same dialog needs.
        if (m_nameDialog)
            m_nameDialog->m_keepOpen = true;
        Message(FormatLocalised(String("UI_info_profile_exists"), {CaptionOf(name)}), this);
        return;
    }
    bool external = false;
    if (LinkingOn() && m_externalProfileCheckBox)
        m_externalProfileCheckBox->GetValueToBool(external, false);
    // A name that does not convert whole would make a folder of another name.
    const String folder = String::FromLocString(name);
    // The name is converted back and compared first; on a mismatch CreateProfile is not called at
    // all.
    const bool created = UniString::FromString(folder) == name && GSaveSystem.CreateProfile(folder, external);
    if (created)
    {
        // Keeps the flag current without rereading the profiles, so the next name dialog locks its
        // check box once a linked profile exists.
        m_hasExternalProfile = m_hasExternalProfile || external;
        m_profileEntries.PushBack(TPair<UniString, UniString>{name, CaptionOf(name)});
        DescribeEntry(name, external);
        // The new entry was appended at the end; sorting moves "bert" between "anna" and "carl".
        HeapSort(m_profileEntries.begin(), m_profileEntries.end(), GCompareLocStringPairLess());
        ShowEntries(name);
    }
    else
        Message(FormatLocalised(String("UI_info_profile_create_error"), {CaptionOf(name)}), this);
    m_externalProfileCheckBox = Ptr<CUIControlCheckBox>();
    m_nameDialog = Ptr<CUIDialogValue>();
}

// The check box pointer may stay set here, as OpenNameDialog clears it before making another.
void CGameMenuChangeProfile::OnDialogCancel(int) { m_nameDialog = Ptr<CUIDialogValue>(); }

void CGameMenuChangeProfile::AskDelete()
{
    Ptr<CUIDialogQuestion> question = CUIDialogs::Question(
        Ptr<CUIItem>(this), UniString(), LocalisedText("UI_question_delete_profile"), LocalisedText("UI_label_ok"),
        LocalisedText("UI_label_cancel"), this, m_skin, Ptr<CUIItem>());
    // Nothing is deleted yet: the id lets OnDialogAnswer recognise the reply, and answer 0 leads
    // to Delete.
    if (question)
        question->m_dialogId = DialogDelete;
}

void CGameMenuChangeProfile::Delete()
{
    // A refusal leaves the entries and the highlight as they were, so the message can still name
    // the profile.
    if (!GSaveSystem.DeleteProfile(Highlighted()))
    {
        Message(FormatLocalised(String("UI_info_profile_delete_error"), {m_profilesList->GetAsString()}), this);
        return;
    }
    // ReadProfiles only appends, so without this the remaining profiles would be listed twice.
    // Rereading also renews the linked flag, so deleting the linked profile allows a new one to be
    // linked.
    m_profileEntries.Clear();
    ReadProfiles();
    ShowEntries(UniString::FromString(GSaveSystem.m_activeProfile));
}

void CGameMenuChangeProfile::OnDialogAnswer(int dialogId, int answer)
{
    // The answer's value is not looked at here, as this message has a single button. Ids without a
    // branch, such as DialogChangeError, need no action.
    if (dialogId == DialogServiceError)
    {
        // A signed-in player goes back to the profile active before.
        if (!UsersService().IsSignedIn(-1))
            return;
        GSaveSystem.SetActiveProfile(m_previousProfile, true, true);
        m_profilesList->SetValue(UniString::FromString(m_previousProfile));
    }
    else if (dialogId == DialogDelete && answer == 0)
        Delete();
}
