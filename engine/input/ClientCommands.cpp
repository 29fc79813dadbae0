// The client's console commands: "bind key command [primary]" sets a binding,
// "bind" alone lists them all and its help lists the syntax and every key
// name; "tex_report" runs the textures report; "achievements" does nothing.
#include "engine/console/Globals.h"
#include "engine/devtools/TexturesReport.h"
#include "engine/input/Client.h"
#include "engine/input/InputConsole.h"

// The names come from the GClient map that holds the key codes, so the help lists what that map
// holds at the time of the call.
String CClient::BindHelpText()
{
    CDynString text;
    text.Reserve(16384);
    text += "usage: bind [+|-][shift+][ctrl+][alt+]<key> <command>\nkey codes:\n";
    for (TMap<String, int>::const_iterator it(GClient.m_keyCodes); !it.IsEnd(); ++it)
    {
        // Between one and ten blanks follow a name, so neighbours never run together: a one-letter
        // name gets 10, a ten-letter name 1, an eleven-letter name 10 again.
        text += it->first.c_str();
        // Names start on columns ten apart.
        for (int blanks = 10 - (it->first.Length() - 1) % 10; blanks > 0; --blanks)
            text += ' ';
    }
    return String(text.c_str());
}

// Prints straight to the console instead of filling a call result. Lines come by key code, then
// modifier set, then press, release and plain; empty slots print nothing.
void CClient::ListBindings()
{
    IInputConsole* console = &GetInputConsole();
    // One line: "bind " and "+" or "-" for a press or release slot, the
    // modifiers, the key name and the quoted command.
    const auto print = [console](const char* slot, const char* prefix, const char* name, const String& command)
    {
        CDynString line;
        line += "bind ";
        line += slot;
        line += prefix;
        line += name;
        line += " \"";
        line += command.c_str();
        line += "\"\n";
        console->PrintLine(line.c_str());
    };
    for (int key = 0; key < KeyCount; ++key)
    {
        const CBindInfo& bind = GClient.m_binds[key];
        const char* name = GClient.m_keyStates[key].m_name.c_str();
        for (int set = 0; set < ModifierSetCount; ++set)
        {
            // The String has to stay alive through the three prints, since prefix points into its
            // text.
            const String prefixText = BindModifiersPrefix(set);
            const char* prefix = prefixText.c_str();
            if (!bind.m_press[set].IsEmpty())
                print("+", prefix, name, bind.m_press[set]);
            if (!bind.m_release[set].IsEmpty())
                print("-", prefix, name, bind.m_release[set]);
            if (!bind.m_plain[set].IsEmpty())
                print("", prefix, name, bind.m_plain[set]);
        }
    }
}

namespace
{
// With no word after the key the whole help text is returned. Otherwise args[2] is looked up as
// the start of a command name, and result.m_text is left as it was.
bool BindHelp(const TDynArray<String>& args, CCommands::CCommandCallReturn& result, const String& text)
{
    if (args.Count() <= 2)
    {
        result.m_text = text;
        return true;
    }
    unsigned count = 0;
    String common;
    GCommands.FindCommandsByPrefix(args[2], count, common);
    return true;
}

bool TexReport(CCommands::ECommandCall mode, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = String("usage: unused_tex <resources path> <textures path>\n");
        return true;
    }
    // args[0] is the command's own name, so fewer than two words means the first path is missing.
    // The second path may be left out and is then passed as empty.
    if (args.Count() < 2)
        return false;
    TexturesReport(args[1], args.Count() > 2 ? args[2] : StringEmpty);
    return true;
}
} // namespace

// Dispatches on args[0]. False reports a failure: no words at all, an unknown name in execute
// mode, a missing path or an unknown key.
bool CClient::ClientCommandsFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                     CCommands::CCommandCallReturn& result)
{
    if (args.Empty())
        return false;
    const String& name = args[0];
    if (name == GCommandTexturesReportTool)
        return TexReport(mode, args, result);
    // Setting every achievement is empty in this system.
    if (name == GCommandSetAllAchievements)
        return true;
    if (name != GCommandBind)
        return mode != CCommands::eCommandCallExecute;
    if (mode == CCommands::eCommandCallHelp)
        return BindHelp(args, result, BindHelpText());
    // Any mode other than help and execute is accepted without touching the bindings.
    if (mode != CCommands::eCommandCallExecute)
        return true;
    if (args.Count() < 2)
    {
        ListBindings();
        return true;
    }
    // With a key but no command the empty text is bound, which clears that slot: "bind +w" empties
    // only the press slot of w.
    const String command = args.Count() > 2 ? args[2] : StringEmpty;
    // Only a fourth word equal to String0 makes the key secondary. BindingLine accordingly writes
    // an extra word for secondary bindings alone.
    const bool primary = !(args.Count() > 3 && args[3] == String0);
    if (GClient.Bind(args[1], command, primary))
        return true;
    // Bind fails here only when the key name has no code, so the message can name the cause.
    result.m_text = String("Unknown key code: ") + args[1];
    return false;
}
