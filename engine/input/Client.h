#pragma once
// CClient: the input client. Every keyboard key, mouse button, wheel
// direction and the double click is an engine key code (0 to 255; letters and
// digits are their lower-case ASCII values, the other named keys mostly 128
// and up); 107 codes have names, which configuration files, the console and
// the options menu use. The client keeps one state record and one binding
// record per code, the name map, the controls-menu action table, the lookup
// from press commands to keys and the index from every bound command to its
// slots. One instance exists, GClient.
//
// Bindings: each key has, for each of the eight modifier sets (1 shift,
// 2 alt, 4 ctrl), a press slot (run on the key going down; its release runs
// the release slot), a release slot and a plain slot, each a command line
// (empty: nothing bound). A binding is addressed by a binding key: "+" for
// the press slot or "-" for the release slot (neither: the plain slot), then
// any of "shift+", "ctrl+", "alt+", then a key name; for example
// "-shift+w" or "ctrl+alt+f5". The capitalised "Shift+", "Ctrl+", "Alt+"
// form is for display only.
//
// Failure: a binding key whose name is no key name is refused (false,
// nothing changed); a binding file that is not valid is not written.
//
// Thread safety: none. The name map and key names are written once by Init
// on the main thread and read-only afterwards; bindings and the action table
// are changed on the main thread, or on the "Init" thread during start-up.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/console/Commands.h"
#include "engine/console/CommandBind.h"

class CFileWriterContainer;
class CMoveAgent;
class CScriptObject;
class CVar;

// The client's abstract buttons: set by the gameplay commands and by
// scripts, read by the player's movement behaviour.
enum EButtons
{
    eButtonMoveUp = 0,
    eButtonMoveDown = 1,
    eButtonMoveLeft = 2,
    eButtonMoveRight = 3,
    eButtonMoveForward = 4,
    eButtonMoveBack = 5,
    eButtonRotateLeft = 6,
    eButtonRotateRight = 7,
    eButtonLookUp = 8,
    eButtonLookDown = 9,
    eButtonJump = 10,
    eButtonCrouch = 11,
    eButtonAttack = 12,
    eButtonAttack2 = 13,
    eButtonAttack3 = 14,
    eButtonUnused15 = 15,
    eButtonSprint = 16,
    eButtonUnused17 = 17,
    eButtonCount = 18
};

// Installed by the key-layout page while it waits for a key to bind.
class ICatchKey
{
public:
    virtual ~ICatchKey() = default;
    // True when the key was taken.
    virtual bool OnCatchKeyPressed(int key, int source) = 0;
};

// One binding of a command found by CClient::FindBind.
struct CKeyBind
{
    int m_key = 0;
    String m_name; // display name: CClient::KeyModifiersPrefix of the set, then the key's name
    bool m_primary = true;
    int m_modifiers = 0; // the modifier set of the slot
};

class CClient
{
public:
    static constexpr int KeyCount = 256;
    static constexpr int ModifierSetCount = 8;

    enum EModifier
    {
        eModifierShift = 1,
        eModifierAlt = 2,
        eModifierCtrl = 4,
    };

    struct CKeyState
    {
        bool m_down = false;
        int m_pressCount = 0;
        float m_repeatTime = 0.0f;
        // Pressed since the last frame's work: that frame's delta ran before
        // the press and does not count towards its repeat.
        bool m_pressedThisFrame = false;
        String m_name;      // empty for unnamed codes
        int m_scanCode = 0; // SDL scancode of the last event; 0 mouse, -1 gamepad
        bool m_pressFired = false;
    };

    struct CBindInfo
    {
        String m_press[ModifierSetCount];
        String m_release[ModifierSetCount];
        String m_plain[ModifierSetCount];
        // Primary or secondary key of the actions bound to it; one flag for
        // all 24 slots.
        bool m_primary = true;

        // Empties every slot; the key becomes primary.
        void Unbind();
        bool IsEmpty() const;
    };

    // One row of the controls-menu action table. Keys are binding keys
    // without the kind character ("space", "shift+space"), so that saving
    // the page binds exactly what was found; BindingKeyDisplayName shows them.
    struct CKeyInfo
    {
        CKeyInfo(UniString label, String defaultKey, String defaultSecondKey, String pressCommand,
                 String releaseCommand);

        String m_commands[2]; // press and release command; both empty for a heading
        UniString m_label;
        String m_boundKeys[2]; // primary and secondary key found by the last refresh
        String m_keys[2];      // the same as the options page edits them
        String m_defaultKeys[2];
    };

    CClient() = default;
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    // Once, on the main thread, after the command registry exists: fills the
    // name map and the key names and registers the client's commands. A
    // second call changes nothing.
    void Init();

    // "Alt+", "Ctrl+", "Shift+" in that order for the bits set; other bits
    // are ignored.
    static String KeyModifiersPrefix(int modifiers);
    // "shift+", "ctrl+", "alt+" in that order: the binding-key form.
    static String BindModifiersPrefix(int modifiers);
    // A binding key (without kind character) as the player reads it:
    // "shift+ctrl+space" gives "Ctrl+Shift+space".
    static String BindingKeyDisplayName(String key);

    bool IsKeyDown(int code) const { return m_keyStates[code].m_down; }
    // The code of a key name, or -1.
    int FindKeyCode(String name) const;

    // --- Bindings ---
    // Stores command into the slot that key addresses and sets the key's
    // primary flag; false when the key name is unknown. The backslash key
    // may also be named "backslash", as binding lines write it.
    bool Bind(String key, String command, bool primary);
    void UnbindAll();
    // Empties every slot holding command (not the empty text): the slots
    // m_commandSlots holds for it.
    void UnbindCommand(String command);

    // The slot a binding key addresses, read once: the key names never
    // change after Init, so a caller binding the same keys again (the key
    // bindings page's save) keeps it instead of the text.
    struct SBindingSlot
    {
        int m_code = -1; // -1: the key name is unknown
        int m_modifiers = 0;
        int m_slot = 0; // press, release, plain
    };
    SBindingSlot FindBindingSlot(const String& key);
    // The press and the release slot of a binding key without its kind
    // character ("space", "shift+a"), found without making "+key" and
    // "-key".
    void FindPressAndRelease(const String& key, SBindingSlot& press, SBindingSlot& release);
    // A command with its entry of this client's slot index, found at its
    // first use and found again only after the index has dropped entries
    // since, so that unbinding and binding the same commands again looks
    // none of them up. Bind through a found slot and an entry is false,
    // nothing changed, for an unknown key.
    class CCommandEntry
    {
    public:
        CCommandEntry() = default;
        explicit CCommandEntry(const String& command)
            : m_command(command)
        {
        }
        const String& Command() const { return m_command; }

    private:
        friend class CClient;
        String m_command;
        TDynArray<int>* m_slots = nullptr;
        uint32_t m_erasures = 0;
    };
    void UnbindCommand(CCommandEntry& command);
    bool Bind(const SBindingSlot& place, CCommandEntry& command, bool primary);
    // True when command is bound in exactly these slots and no others (the
    // unknown ones left out): unbinding it and binding it there again would
    // change no slot.
    bool HoldsExactly(CCommandEntry& command, const SBindingSlot* places, int count);
    // The key and modifier sets holding command in any slot, as
    // code * ModifierSetCount + set, ascending; null for the empty command.
    const TDynArray<int>* CommandSlots(CCommandEntry& command) { return CommandSlotsOf(command); }
    // Grows with every change of a slot or a primary flag, so that a text
    // made from the bindings can tell that they have changed since.
    uint32_t BindingsRevision() const { return m_bindingsRevision; }
    // The key and modifier sets holding command in any slot, as
    // code * ModifierSetCount + set, ascending: FindBind's entries without
    // their names. Null, or an empty list, when none does; null for the
    // empty command.
    const TDynArray<int>* BoundSlots(const String& command) const;
    // The display name FindBind gives the key and modifier set: the key's
    // name behind KeyModifiersPrefix of the set.
    String BindDisplayName(int code, int set) const;
    // Appends one entry per key and modifier set holding command in any slot,
    // by key code, then set. A command other than the empty one is looked up
    // in m_commandSlots, not searched for.
    void FindBind(String command, TDynArray<CKeyBind>& out) const;
    // Sets out[binding key] for every bound slot of every named key and, with
    // unbound, unbound[binding key] for every empty one; clears neither.
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const;
    // Writes one binding line per bound slot; false when the file is not
    // valid. Keys and commands are quoted so that they read back exactly,
    // but for line feeds, which are left out, and the backslash key, which
    // is written "backslash" (a word ending in a backslash has to end its
    // line); a secondary binding whose command ends in a backslash cannot be
    // written and is left out. Both are logged.
    bool SaveBindingsToFile(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer) const;
    // One binding line as SaveBindingsToFile writes it, CR LF included; the
    // empty text (logged) when the binding cannot be written as a line.
    static String BindingLine(const String& key, const CCommandBind& bind);
    // Brings m_commandKeys in step with the press slots: as a rebuild from
    // every slot would, but moving only the keys of the slots whose text
    // changed since the last refresh.
    void RefreshCommandToKey();

    // --- Controls menu ---
    // Rebuilds the action table, gives each action without a key its default
    // key when that key is free, and rebuilds m_commandKeys.
    void RefreshBindings();

    // The client's console commands ("bind").
    static bool ClientCommandsFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                       CCommands::CCommandCallReturn& result);

    // The gameplay commands ("+attack", "-attack", ...): abstract buttons
    // and calls on the player's script object. Releases always apply, even
    // while paused or blocked, so that no action stays held.
    static bool GameplayCommandsFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                         CCommands::CCommandCallReturn& result);

    // --- Per-frame input ---
    // Routing of one key (source: SDL scancode, 0 mouse, -1 gamepad),
    // character or mouse event (motion while the cursor is locked, else the
    // cursor position in render pixels). KeyEvent and MouseEvent answer
    // whether a consumer took the event.
    bool KeyEvent(int key, bool pressed, int source);
    bool CharEvent(int character);
    bool MouseEvent(const Vec2& motion);
    // Gamepad, lost releases, held-key repeats, look and move, the agent.
    void Frame();
    void MouseMove();
    void KeyMove();
    // Unregisters the client commands; the gameplay commands stay.
    void Shutdown();

    bool ButtonState(EButtons button) const;
    void ChangeButtonState(EButtons button, bool down) { m_buttons[button] = down; }
    // Asks the script's ButtonDown/ButtonUp; true when the script took it.
    bool ComboButton(EButtons button, bool down);
    void ResetMouse();
    void ResetState();
    void BlockPlayer(bool block);
    void ControlCharacter(CMoveAgent* agent);
    CMoveAgent* GetCharacter() const;
    // The held modifier set, a modifier key not counting itself.
    int ModifierSet(int key) const;

    // The cursor position in render pixels (y downward); (-1, -1) while locked.
    Vec2 GetCursorPosition() const { return m_mousePos; }

    // Keys held on the keyboard or mouse (no gamepad keys, no wheel or double click).
    TSet<int> m_heldKeys;
    bool m_buttons[eButtonCount] = {};
    Vec2 m_mouseDelta{0.0f, 0.0f};
    Vec2 m_mousePos{0.0f, 0.0f};
    bool m_rightButtonLook = false;
    bool m_playerBlocked = false;
    int m_agentId = 0;
    ICatchKey* m_catchKey = nullptr;
    float m_mouseMultiplier = 1.0f;
    Vec3 m_lookDelta{0.0f, 0.0f, 0.0f}; // pitch, yaw, roll (radians)
    Vec3 m_move{0.0f, 0.0f, 0.0f};      // x right, y up, z backward; length at most 1
    // Mouse look and gameplay commands are dropped while this is above 0.
    int m_lookSuppressFrames = 0;

    CKeyState m_keyStates[KeyCount];
    // Changed only by Bind, UnbindAll and UnbindCommand, which keep
    // m_commandSlots.
    CBindInfo m_binds[KeyCount];
    TMap<String, int> m_keyCodes;
    TDynArray<CKeyInfo> m_actions;
    // Press-slot text to every key holding it, once per modifier set.
    TMap<String, TDynArray<int>> m_commandKeys;

private:
    // Every command other than the empty one to the slots of m_binds holding
    // it in any kind, as code * ModifierSetCount + set, ascending: FindBind's
    // order. A command UnbindCommand cleared keeps an empty entry.
    TMap<String, TDynArray<int>> m_commandSlots;
    uint32_t m_bindingsRevision = 0;
    // Counts the entries m_commandSlots has dropped: a CCommandEntry made
    // at another count may point at a dropped one.
    uint32_t m_commandSlotsErasures = 0;
    // The entry of the command, found again when the index dropped entries
    // since it was last found; null for the empty command.
    TDynArray<int>* CommandSlotsOf(CCommandEntry& command);
    // Stores command into the slot; entry is command's entry of the index.
    void BindSlot(const SBindingSlot& place, const String& command, TDynArray<int>* entry, bool primary);

    // The binding keys Bind has read, each with its key, set and slot kind
    // (press, release, plain); only keys that name a key.
    TMap<String, SBindingSlot> m_bindingSlots;

    // The press slots written since m_commandKeys was last brought in step,
    // each once, with its text then; m_commandKeysKept false: rebuild whole.
    struct SPressChange
    {
        int m_slot; // code * ModifierSetCount + set
        String m_before;
    };
    TDynArray<SPressChange> m_pressChanges;
    bool m_pressChanged[KeyCount * ModifierSetCount] = {};
    bool m_commandKeysKept = false;
    // Before press slot (code, set), holding before, is written.
    void NotePressChange(int code, int set, const String& before);
    // Marks the press slot (code * ModifierSetCount + set) changed; true
    // when the caller is to record its text before the change.
    bool NotesPressChange(int slot);
    void RebuildCommandToKey();

    // m_commandSlots after command left one slot of the key and set.
    void ForgetCommandSlot(const String& command, int code, int set);
    // Empties the slots of command that its entry lists, then the entry.
    void ClearCommandSlots(const String& command, TDynArray<int>& slots);
    // FindBind's entry for the key and set.
    void AppendBind(TDynArray<CKeyBind>& out, int code, int set) const;
    // The key name of a binding key without kind character, and its set.
    static String ParseBindingKey(const String& key, int& modifiers);
    String BindingKeyOf(const CKeyBind& bind) const;
    static String BindHelpText();
    static void ListBindings();
    static void RegisterGameplayCommands();
    // Runs a press, release or plain slot: the modifier set's command, else set 0's.
    static bool ExecuteSlot(const String (&slots)[ModifierSetCount], int modifiers);
    void ReleaseKeyBinding(CKeyState& state, int key, int modifiers);
    void RepeatHeldKeys(bool consoleOpen);
    void ReleaseLostKeys();
};

// Passes s_fly_mode to the player's script object.
void OnVFlyModeChange(String name, CVar* variable);

extern CClient GClient;
