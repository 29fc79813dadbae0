// The input client's key names, its one-time initialisation and the
// modifier prefixes.
#include "engine/input/Client.h"

#include "engine/console/Globals.h"
#include "engine/input/InputConsole.h"
#include "engine/input/InputForms.h"
#include "engine/input/InputVuriviru.h"
#include "engine/shell/System.h"

CClient GClient;

namespace
{
// The console while none is built: closed, it takes nothing.
class CNoInputConsole final : public IInputConsole
{
public:
    bool IsOpen() const override { return false; }
    bool KeyUsable(int) const override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool CharEvent(int) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }
    void PrintLine(const char*) override {}
};
CNoInputConsole GNoInputConsole;

// Vuriviru while it has not started: it takes nothing.
class CNoInputVuriviru final : public IInputVuriviru
{
public:
    bool KeyUsable(int) const override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }
};
CNoInputVuriviru GNoInputVuriviru;

// The UI while the shell has not installed its forms manager: it takes
// nothing.
class CNoInputForms final : public IInputForms
{
public:
    bool KeyUsable(int) override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool CharEvent(int) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }
};
CNoInputForms GNoInputForms;

Vec2 ClientCursorPosition() { return GClient.GetCursorPosition(); }

// Plugs the client's cursor into the shell's double-click test.
struct SCursorPositionInstaller
{
    // Runs during static initialisation; GClient is defined earlier in this file and is therefore
    // already constructed.
    SCursorPositionInstaller() { GCursorPositionSource.Install(ClientCursorPosition); }
};
SCursorPositionInstaller GCursorPositionInstaller;
} // namespace

// Constant-initialised, so the console may install itself from any static
// constructor.
constinit TInstalledService<IInputConsole> GInputConsole{GNoInputConsole};
constinit TInstalledService<IInputVuriviru> GInputVuriviru{GNoInputVuriviru};
constinit TInstalledService<IInputForms> GInputForms{GNoInputForms};

namespace
{
// The code indexes m_keyStates, so it must lie between 0 and KeyCount - 1. No two names may share
// a code, letters and digits included, because a key state has room for one name.
struct SKeyName
{
    const char* name;
    int code;
};

// Every named key apart from the letters and digits.
const SKeyName KeyNames[] = {
    {"num_5", 148},
    {"*", 42},
    {".", 46},
    {",", 44},
    {"`", 96},
    {"-", 45},
    {"=", 61},
    {"[", 91},
    {"]", 93},
    {"semicolon", 59},
    {"'", 39},
    {"\\", 92},
    {"/", 47},
    {"arrow_up", 132},
    {"arrow_down", 133},
    {"arrow_left", 134},
    {"arrow_right", 135},
    {"tab", 9},
    {"enter", 13},
    {"escape", 27},
    {"space", 32},
    {"backspace", 8},
    {"command", 128},
    {"capslock", 129},
    {"power", 130},
    {"pause", 131},
    {"alt", 136},
    {"ctrl", 137},
    {"shift_left", 138},
    {"shift_right", 139},
    {"ins", 140},
    {"del", 141},
    {"page_down", 142},
    {"page_up", 143},
    {"home", 144},
    {"end", 145},
    {"minus", 146},
    {"plus", 147},
    {"f1", 149},
    {"f2", 150},
    {"f3", 151},
    {"f4", 152},
    {"f5", 153},
    {"f6", 154},
    {"f7", 155},
    {"f8", 156},
    {"f9", 157},
    {"f10", 158},
    {"f11", 159},
    {"f12", 160},
    {"f13", 161},
    {"f14", 162},
    {"f15", 163},
    {"mouse_left", 164},
    {"mouse_right", 166},
    {"mouse_middle", 167},
    {"mouse_4", 168},
    {"mouse_5", 169},
    {"mouse_double_click", 165},
    {"mouse_wheel_down", 170},
    {"mouse_wheel_up", 171},
    {"numpad1", 173},
    {"numpad2", 174},
    {"numpad3", 175},
    {"numpad4", 176},
    {"numpad5", 177},
    {"numpad6", 178},
    {"numpad7", 179},
    {"numpad8", 180},
    {"numpad9", 181},
    {"numpad0", 172},
};
} // namespace

// m_boundKeys and m_keys start empty; only the defaults are set here.
CClient::CKeyInfo::CKeyInfo(UniString label, String defaultKey, String defaultSecondKey, String pressCommand,
                            String releaseCommand)
    : m_commands{pressCommand, releaseCommand}
    , m_label(label)
    , m_defaultKeys{defaultKey, defaultSecondKey}
{
}

void CClient::Init()
{
    // The character value is itself the code: "a" maps to 97 and "0" to 48.
    for (char c = 'a'; c <= 'z'; ++c)
        m_keyCodes.Insert(String(c), c);
    for (char c = '0'; c <= '9'; ++c)
        m_keyCodes.Insert(String(c), c);
    for (const SKeyName& key : KeyNames)
        m_keyCodes.Insert(String(key.name), key.code);
    // Builds the reverse direction, code to name. Codes without an entry keep an empty name.
    for (TMap<String, int>::const_iterator it(m_keyCodes); !it.IsEnd(); ++it)
    {
        // Skipping equal names leaves the strings unwritten when Init runs again.
        if (m_keyStates[it->second].m_name != it->first)
            m_keyStates[it->second].m_name = it->first;
    }

    // One handler serves all three commands, which lets Shutdown remove them by function instead
    // of by name.
    for (const String* name : {&GCommandBind, &GCommandTexturesReportTool, &GCommandSetAllAchievements})
        GCommands.RegisterFunction(*name, ClientCommandsFunction,
                                   CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
    RegisterGameplayCommands();
}

void CClient::Shutdown() { GCommands.UnRegisterFunction(ClientCommandsFunction); }

int CClient::FindKeyCode(String name) const
{
    // Callers must test for -1 before using the result as an index. The backslash key is found
    // here only as "\", since "backslash" is not in the table.
    const auto* entry = m_keyCodes.Find(name);
    return entry ? entry->second : -1;
}

String CClient::KeyModifiersPrefix(int modifiers)
{
    // Each later test puts its text in front, so the order comes out reversed: set 5 (shift and
    // ctrl) becomes "Shift+", then "Ctrl+Shift+".
    String prefix;
    if (modifiers & eModifierShift)
        prefix = String("Shift+") + prefix;
    if (modifiers & eModifierCtrl)
        prefix = String("Ctrl+") + prefix;
    if (modifiers & eModifierAlt)
        prefix = String("Alt+") + prefix;
    return prefix;
}

String CClient::BindModifiersPrefix(int modifiers)
{
    // Here text is appended, so set 5 gives "shift+ctrl+" and set 6 gives "ctrl+alt+". The order
    // follows these tests, not the bit values, and gives each set exactly one spelling.
    String prefix;
    if (modifiers & eModifierShift)
        prefix = prefix + "shift+";
    if (modifiers & eModifierCtrl)
        prefix = prefix + "ctrl+";
    if (modifiers & eModifierAlt)
        prefix = prefix + "alt+";
    return prefix;
}
