#pragma once
// CGameMenuOptionsControlsKeys: the key bindings page, the window of
// "options/controls/keys": one row per row of the input client's action
// table (GClient.m_actions, rebuilt when the page is made), a section
// caption or an action's label with two key buttons. A key button starts a
// catch: the page becomes the client's key catcher behind a button-less
// "press a key" question, and the next named key press becomes that key of
// the action. A key another action holds moves only after an overwrite
// question; one the same action holds moves without one; Escape ends the
// catch without a change; an unnamed key code is refused and the catch
// goes on. Edits live in the table's m_keys until OK, which makes them the
// bindings of the actions' commands (SaveChanges) and writes the
// configuration; Default brings the default keys back.
//
// Keys are binding keys without the kind character, modifier prefixes
// included ("space", "shift+a"), as the client reports them.
//
// A page that goes while it catches withdraws itself as catcher, so the
// client never offers a key to a page that is gone.
//
// Thread-safety: main thread only, like the client's table.

#include "engine/input/Client.h"
#include "engine/menus/GameMenuOptionsBase.h"

#include <optional>

class CGameMenuOptionsControlsKeys : public CGameMenuOptionsBase, public ICatchKey
{
public:
    // The ids of the page's two questions.
    static constexpr int DialogOverwrite = 1001;
    static constexpr int DialogPressKey = 1002;

    class CBindButtons
    {
    public:
        Ptr<CUIControlButton> m_buttons[2];
    };

    // Built from the rebuilt action table, shown and focused.
    CGameMenuOptionsControlsKeys();
    ~CGameMenuOptionsControlsKeys() override;

    // The caption of a key button: the "UI_keyname_" text of the key, else
    // the key itself, upper-cased.
    static UniString ButtonName(String keyName);

    void Destroy() override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnDialogAnswer(int id, int answer) override;
    bool IsChanged() override;
    void SaveChanges() override;
    void SetDefault() override;
    bool IsDefault() override;
    bool OnCatchKeyPressed(int key, int source) override;

    // The key to the slot of the current catch; the other slots holding it
    // are emptied.
    void KeyBind(int key);

    TMap<Ptr<CUIControl>, int, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess> m_buttonSlots; // action * 2 + slot
    // Per action, what the last save found: its commands' entries of the
    // client's slot index and, per slot, the key it bound with that key's
    // press and release slots, found again only when the key changed.
    class CSavedRow
    {
    public:
        CClient::CCommandEntry m_commands[2];
        String m_keys[2];
        CClient::SBindingSlot m_press[2];
        CClient::SBindingSlot m_release[2];
        int m_codes[2] = {}; // the key codes of the known keys among them
        int m_codeCount = 0;
        bool m_inPlace = false; // its bindings were those of its keys then
    };
    TDynArray<CSavedRow> m_savedRows;
    // Per action, four words: the containers of its commands and keys as
    // they were when a save found it in place, zeros while it is not; the
    // look over the table tests them in one pass.
    TDynArray<uintptr_t> m_inPlaceTexts;
    // The client's bindings revision the last save left.
    std::optional<uint32_t> m_savedRevision;
    // Bit per action: written by the save running.
    TDynArray<uint64_t> m_rowsToWrite;
    // Per key code, the bits of the actions whose saved keys are on it.
    TDynArray<uint64_t> m_rowsOnCode;
    int m_catchAction = 0;
    int m_catchSlot = 0;
    int m_pendingKey = 0;
    Ptr<CUIDialogQuestion> m_pressKeyQuestion;
    TMap<int, CBindButtons> m_bindButtons;

private:
    // Brings the row's saved slots in step with its keys and commands; true
    // when it is to be written.
    bool CheckRow(uint32_t row, bool unchangedSince);
    // The row's m_inPlace with its texts of now for the look over the table.
    void SetInPlace(uint32_t row, bool inPlace);
    // The row's saved key codes entered into m_rowsOnCode, or taken out.
    void MarkRowCodes(uint32_t row, bool on);
    // Clears and binds the rows of m_rowsToWrite and those they take along.
    void WriteRows(uint32_t words);
    // The catch over: the press-a-key question closed, the catcher withdrawn.
    void EndCatch();
};
