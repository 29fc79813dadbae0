// The console command of every variable: "name" reports the variable,
// "name value" sets it, "default:name value" sets its default.
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"

#include <cstring>

namespace
{
String Report(const CVar& variable)
{
    return String::FromLocString(variable.GetInformation().m_description) + "\n" + variable.GetName() + " = \"" +
           variable.GetValue() + "\"\n" + String::FromLocString(variable.GetInformation().GetTypeDescription()) +
           "\ndefault = \"" + variable.GetDefault() + "\"";
}

bool SetValue(CVar& variable, const String& value, bool defaultMeant, String& text)
{
    // Tested before the two cases part, so a read-only variable keeps its default as well as its
    // value.
    if (variable.IsReadOnly())
    {
        text = variable.GetName() + " is readonly";
        return false;
    }
    if (defaultMeant)
    {
        variable.SetDefaultValue(value);
        text = String("default ") + variable.GetName() + "=\"" + variable.GetDefault() + "\"";
    }
    else
    {
        variable.Set(value);
        // Read back from the variable, so the message shows what it now holds rather than what was
        // typed.
        text = variable.GetName() + "=\"" + variable.GetValue() + "\"";
    }
    return true;
}
} // namespace

bool GVarsConsoleFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                          CCommands::CCommandCallReturn& result)
{
    if (args.Empty())
        return false;
    // Answered before the arguments are counted, so help gives the usage line however many words
    // were typed.
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = String::PrintfToString("Usage: %s <value>", args[0].c_str());
        return true;
    }
    if (args.Count() >= 3)
    {
        result.m_text = String("Too many parameters");
        return false;
    }
    if (mode != CCommands::eCommandCallExecute)
        return false;

    const int prefixLength = GVarDefaultPrefix.Length();
    // For "default:g_difficulty" the first 8 characters match, and the rest, "g_difficulty", is
    // the name looked up. Any other name is used whole.
    const bool defaultMeant = std::strncmp(args[0].c_str(), GVarDefaultPrefix.c_str(), prefixLength) == 0;
    const String name = defaultMeant ? args[0].SubString(prefixLength, -1) : args[0];
    // A variable that is gone leaves its commands behind.
    CVar* variable = GVars.FindVar(name);
    // This failure leaves no message in the result, unlike that for too many parameters.
    if (!variable)
        return false;
    if (args.Count() == 1)
    {
        result.m_text = Report(*variable);
        return true;
    }
    return SetValue(*variable, args[1], defaultMeant, result.m_text);
}
