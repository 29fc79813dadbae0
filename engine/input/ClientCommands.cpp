// The client's console command "bind": "bind key command [primary]" sets a
// binding; help lists the syntax and every key name.
#include "engine/console/Globals.h"
#include "engine/input/Client.h"

String CClient::BindHelpText()
{
    CDynString text;
    text.Reserve(16384);
    text += "usage: bind [+|-][shift+][ctrl+][alt+]<key> <command>\nkey codes:\n";
    for (TMap<String, int>::const_iterator it(GClient.m_keyCodes); !it.IsEnd(); ++it)
    {
        text += it->first.c_str();
        // Names start on columns ten apart.
        for (int blanks = 10 - (it->first.Length() - 1) % 10; blanks > 0; --blanks)
            text += ' ';
    }
    return String(text.c_str());
}

bool CClient::ClientCommandsFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                     CCommands::CCommandCallReturn& result)
{
    if (args.Empty() || args[0] != GCommandBind)
        return mode != CCommands::eCommandCallExecute;
    if (mode == CCommands::eCommandCallHelp)
    {
        if (args.Count() <= 2)
        {
            result.m_text = BindHelpText();
            return true;
        }
        unsigned count = 0;
        String common;
        GCommands.FindCommandsByPrefix(args[2], count, common);
        return true;
    }
    // "bind" alone lists every binding in the console's output, which comes
    // with the console; until then it fails without a text.
    if (mode != CCommands::eCommandCallExecute || args.Count() < 2)
        return false;
    const String command = args.Count() > 2 ? args[2] : StringEmpty;
    const bool primary = !(args.Count() > 3 && args[3] == String0);
    if (GClient.Bind(args[1], command, primary))
        return true;
    result.m_text = String("Unknown key code: ") + args[1];
    return false;
}
