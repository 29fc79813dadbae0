#pragma once
// CGameMenuChangeProfile: the window of "profile_change", where players who
// share the game choose the active profile. From top to bottom: the list of
// profiles in name order (letter case ignored; captions in capitals, the
// active one highlighted, each described as linked or local while the user
// service is on), Set active, Create, Delete, Back. Set active and Delete
// are read-only exactly while the active profile is highlighted.
//
// Set active: a failed activation goes back to the profile active before
// and names the failed one in a message; a profile linked to the user
// service is then polled every 0.05 s ("external_profile") behind a
// retrieving box until its data have come. Create: the name dialog (at most
// 16 characters of the safe profile-name set, never empty; with the user
// service on, a check box links the new profile to the user, once; without
// an active profile it cannot be cancelled). A name that exists in any
// letter case keeps the dialog open with a message; a name that cannot
// become a folder name as typed, or a refused creation, closes it with the
// creation-failure message. The new profile is highlighted, not activated.
// Delete: after a question; the save system refuses the active profile.
// The pad's A, Y and X keys set active, delete and create; B goes back.
//
// Dialog ids: 99 the name dialog, 100 the delete question, 101 the
// activation failure, 102 the user service's error; -1 the other messages.
//
// Teardown releases m_previousProfile, the dialogs, the check box, the
// entries, the buttons from Delete to Set active, the list, then the base.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

#include <cstdint>

class CUIControlButton;
class CUIControlCheckBox;
class CUIControlListBox;
class CUIDialogQuestion;
class CUIDialogValue;

// Orders list entries by value, then by caption, comparing only the letters
// A to Z without case; entries equal on both are unordered.
struct GCompareLocStringPairLess
{
    bool operator()(const TPair<UniString, UniString>& a, const TPair<UniString, UniString>& b) const;
};

class CGameMenuChangeProfile : public CGameMenu, public CUIDialogObserver
{
public:
    static constexpr int KeyPadAccept = 182;
    static constexpr int KeyPadCancel = 183;
    static constexpr int KeyPadDelete = 184;
    static constexpr int KeyPadCreate = 185;

    static constexpr int DialogName = 99;
    static constexpr int DialogDelete = 100;
    static constexpr int DialogChangeError = 101;
    static constexpr int DialogServiceError = 102;

    enum EAction
    {
        eActionSetActive = 0,
        eActionCreate = 1,
        eActionDelete = 2,
    };

    static constexpr int NameLength = 16;
    // The delay of each poll of a linked profile's data, in seconds.
    static constexpr float PollDelay = 0.05f;

    // Built, shown and focused.
    CGameMenuChangeProfile();
    ~CGameMenuChangeProfile() override;

    bool OnKeyEvent(int key, bool down) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // "external_profile" polls the linked profile's data.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    void OnDialogCancel(int dialogId) override;
    // The name dialog was confirmed.
    void OnDialogValueChanged(int dialogId, Ptr<CUIControl> control) override;
    void OnDialogAnswer(int dialogId, int answer) override;

    // One of EAction; any other code does nothing.
    void Action(int action);

    // --- Members, in declaration order ---
    Ptr<CUIControlListBox> m_profilesList; // its value: the highlighted profile
    Ptr<CUIControlButton> m_buttonSetActive;
    Ptr<CUIControlButton> m_buttonCreate;
    Ptr<CUIControlButton> m_buttonDelete;
    TDynArray<TPair<UniString, UniString>> m_profileEntries; // (name, name in capitals)
    bool m_hasExternalProfile = false;                       // a listed profile is linked to the user
    Ptr<CUIControlCheckBox> m_externalProfileCheckBox;       // of the last name dialog
    Ptr<CUIDialogQuestion> m_retrievingDialog;               // null when none is open
    Ptr<CUIDialogValue> m_nameDialog;                        // null when none is open
    String m_previousProfile;                                // active before the last Set active
    int32_t m_backItem = -1;

private:
    // The profiles as the save system lists them, sorted, into the entries
    // with their descriptions.
    void ReadProfiles();
    void DescribeEntry(const UniString& value, bool external);
    // The list filled from the entries, the named profile highlighted.
    void ShowEntries(const UniString& highlighted);
    void SetActive();
    void OpenNameDialog();
    void AskDelete();
    void Delete();
    void PollExternalProfile();
    void CloseRetrievingDialog();
    // A message with one Ok button over the window.
    Ptr<CUIDialogQuestion> Message(const UniString& text, CUIDialogObserver* observer);
    // Whether a listed profile has this name in any letter case.
    bool IsListed(const UniString& name) const;
    String Highlighted();
};
