/*
 * Looks script objects up by name in the host's root table, and uses raw access to tell a table's
 * own slot from an inherited one, cloning only in the second case. No state is kept between calls.
 */
#include "squirrel/templates/TemplateScript.h"

#include "squirrel/host/ScriptInterface.h"

CScriptCall CallTemplateScript(const char* object, const char* function)
{
    CScriptCallObject target(GetScriptHostRootTable().GetSubElement(object));
    return target.CallMethod(function);
}

String ScriptText(const CScriptObject& value) { return value.GetText(); }

CScriptObject OwnSlot(CScriptObject& table, const char* name)
{
    if (table.RawExist(name))
        return table.RawGetSubElement(name);
    const CScriptObject inherited = table.GetSubElement(name);
    if (inherited.IsNull())
        return inherited;
    const CScriptObject copy = inherited.DeepClone();
    if (!copy.IsNull())
        table.SetValue(name, copy);
    return copy;
}
