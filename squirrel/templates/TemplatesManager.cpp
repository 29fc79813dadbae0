// Operations over the whole template system.
#include "squirrel/templates/TemplatesManager.h"

#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"

CScriptTemplate SquirrelTemplatesManager::CloneTemplate(const CScriptTemplate& source)
{
    return CScriptTemplate(CallTemplateScript("q_Templates", "CloneTemplate").Argument(source.m_table).ReturnValue());
}

CScriptTemplate SquirrelTemplatesManager::GetTemplate(const char* name)
{
    return CScriptTemplate(CallTemplateScript("q_Templates", "GetTemplate").Argument(name).ReturnValue());
}

namespace
{
// The last component of a path without its extension.
String FileNameOf(const char* path)
{
    // Both kinds of slash count as separators, and the start moves behind the last one found:
    // "units/heavy\tank.nut" leaves "tank.nut".
    const char* start = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            start = c + 1;
    const String name(start);
    // Searched in the last component only, so a dot in a folder name does no harm. The last dot
    // decides: "tank.v2.nut" gives "tank.v2", and a name without a dot is kept whole.
    const char* dot = std::strrchr(name.c_str(), '.');
    return dot ? name.SubString(0, static_cast<int>(dot - name.c_str())) : name;
}
} // namespace

CScriptTemplate SquirrelTemplatesManager::CreateNewTemplate(const char* parentName, const char* filePath)
{
    CScriptObject table = CScriptObject::CreateTable();
    const CScriptObject parent = GetTemplate(parentName).m_table;
    // The link to the parent is requested before the table is wrapped, registered or saved, so
    // those steps work on a template that has its parent.
    CallTemplateScript("q_Templates", "LinkRawTemplate").Argument(table).Argument(parent).Argument(true);
    CScriptTemplate result(table);
    if (filePath)
    {
        CallTemplateScript("q_Templates", "RegisterExternalTemplate")
            .Argument(table)
            .Argument(FileNameOf(filePath).c_str())
            .Argument(filePath);
        // Comes after the registration, which is what gives the script side the name and file path
        // of this table. Without a file path the template is neither registered nor saved.
        result.SaveTemplate();
    }
    return result;
}

CScriptObject SquirrelTemplatesManager::GetComputedValue(const CTemplatePath& path)
{
    return CallTemplateScript("q_Editor", "InstanceComputedTemplate")
        .Argument(path.GetObjectName().c_str())
        .ReturnValue();
}

CScriptTemplate SquirrelTemplatesManager::GetComputedTemplate(const CTemplatePath& path)
{
    // The table is a computed result and not the stored record, hence the read-only mark.
    return CScriptTemplate(GetComputedValue(path), CScriptTemplate::ReadOnly | CScriptTemplate::Instance);
}

CScriptTemplate SquirrelTemplatesManager::GetCurrentAreaTemplate()
{
    // Goes from the world to its area and on to the area's template name, then finds the template
    // by that name.
    CScriptCallObject world(GSquirrel.m_world);
    CScriptCallObject area(world.CallMethod(GSQStr_GetArea).ReturnValue());
    const String name = ScriptText(area.CallMethod(GSQStr_GetTemplateName).ReturnValue());
    return GetTemplate(name.c_str());
}

String SquirrelTemplatesManager::GetCurrentLevelName()
{
    return ScriptText(CallTemplateScript("q_Templates", "GetCurrentLevelName").ReturnValue());
}

String SquirrelTemplatesManager::GetLevelTemplatesDirectory()
{
    return ScriptText(CallTemplateScript("q_Templates", "GetLevelTemplatesDirectory").ReturnValue());
}

String SquirrelTemplatesManager::GetGlobalTemplatesDirectory()
{
    return ScriptText(CallTemplateScript("q_Templates", "GetGlobalTemplatesDirectory").ReturnValue());
}

namespace
{
// Whether the element's "ObjectName" is exactly the name.
bool IsNamed(const CScriptObject& element, const String& name)
{
    // An element without a name gives null here and matches no name at all.
    const char* text = element.GetSubElement("ObjectName").GetString();
    return text && name == String(text);
}
} // namespace

// Two lists take part. The parent's raw form decides whether the redefinition exists, and the
// computed table supplies the record that the instance is bound to. The recompute comes first so
// that both reflect the latest changes.
bool SquirrelTemplatesManager::CheckIfInstanceIsAllreadyRedefined(const CScriptTemplate& parent, const String& name,
                                                                  CScriptTemplate& instance)
{
    parent.RecomputeTemplate();
    // Raw access again: a list that is merely inherited must not count as the parent's own.
    const CScriptObject own = parent.ComputeRawTemplate().RawGetSubElement("Objects");
    if (own.IsNull())
        return false;
    bool listed = false;
    CScriptObjectIteration entry(own);
    while (!listed && entry.Next())
        listed = IsNamed(entry.m_value, name);
    if (!listed)
        return false;
    CScriptObjectIteration seen(parent.m_table.GetSubElement("Objects"));
    while (seen.Next())
        if (IsNamed(seen.m_value, name))
            instance = CScriptTemplate(seen.m_value, CScriptTemplate::Instance);
    // The rebinding above uses the Instance flag alone, so an instance that came in marked as
    // inherited loses that mark.
    return true;
}

// Builds a small table linked to the inherited instance and puts it in that entry's place in the
// parent's own list. The caller's instance is rebound on success, and also when false is returned
// because a redefinition existed already.
bool SquirrelTemplatesManager::CreateInstanceRedefinition(CScriptTemplate& parent, const String& name,
                                                          CScriptTemplate& instance)
{
    if (CheckIfInstanceIsAllreadyRedefined(parent, name, instance))
        return false;
    // Raised before the look-up, so it counts up even when the inherited entry turns out to be
    // gone.
    ++CTemplatePath::s_currentStructuralVersion;
    // Fetched before the list is touched, because the entry is removed further down while the new
    // table still needs it as its parent.
    const CScriptObject inherited = parent.GetInstance(name.c_str()).m_table;
    if (inherited.IsNull())
        return false;
    // The table gets only the name of its own; all other fields are reached through the link until
    // something is written.
    CScriptObject table = CScriptObject::CreateTable();
    table.Set("ObjectName", name.c_str());
    CallTemplateScript("q_Templates", "LinkRawTemplate").Argument(table).Argument(inherited).Argument(true);
    instance = CScriptTemplate(table, CScriptTemplate::Instance);
    parent.RecomputeTemplate();
    // Gives the parent its own list first, so the removal below leaves the ancestor's list intact.
    parent.EnsureInstanceList();
    CScriptObject objects = parent.m_table.RawGetSubElement("Objects");
    const int size = objects.GetSize();
    // Drops the old entry of that name, so the list does not hold both it and the redefinition
    // that NewInstance adds. Leaving the loop at once avoids using indexes that the removal has
    // shifted.
    for (int i = 0; i < size; ++i)
        if (IsNamed(objects.GetSubElement(i), name))
        {
            objects.ArrayRemove(i);
            break;
        }
    parent.NewInstance(instance);
    return true;
}

namespace
{
// The walks' look-up of one template of the hierarchy list.
bool FindForWalk(const String& name, CScriptTemplate& found)
{
    // A false answer makes both walks skip this name and carry on with the next one.
    found = CScriptTemplate::GetTemplateByName(name.c_str());
    if (!found.IsInvalid())
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldn't find template '%s'.\n", name.c_str());
    return false;
}
} // namespace

bool SquirrelTemplatesManager::RemoveTemplateFieldInWholeHierarchy(const char* rootName, const char* fieldName)
{
    TDynArray<String> names;
    CScriptTemplate::GetAllTemplatesNames(names, String(rootName));
    for (const String& name : names)
    {
        CScriptTemplate found;
        // Exist also finds inherited fields, while RawExist below sees only the template's own. A
        // template that still inherits the field has nothing deleted, yet it is logged and saved
        // like the others.
        if (!FindForWalk(name, found) || !found.m_table.Exist(fieldName))
            continue;
        const String templateName(found.GetTemplateName());
        GLogSystem.PrintF(nullptr, LOG_INFO, "Modified template %s.\n", templateName.c_str());
        if (found.m_table.RawExist(fieldName))
            found.m_table.DeleteField(fieldName);
        if (found.SaveTemplate())
            GLogSystem.PrintF(nullptr, LOG_INFO, "Saved template %s.\n", templateName.c_str());
    }
    return true;
}

bool SquirrelTemplatesManager::SimplifyTemplatesInWholeHierarchy(const char* rootName)
{
    TDynArray<String> names;
    CScriptTemplate::GetAllTemplatesNames(names, String(rootName));
    for (const String& name : names)
    {
        CScriptTemplate found;
        if (!FindForWalk(name, found))
            continue;
        const String templateName(found.GetTemplateName());
        // Runs before the check, so a template that is then skipped as internal has been
        // simplified in memory but is not written to its file.
        CallTemplateScript("q_Templates", "SimplifyTemplate").Argument(found.m_table);
        if (!CallTemplateScript("q_Editor", "CheckTemplate").Argument(found.m_table).ReturnValue().GetBool())
            GLogSystem.PrintF(nullptr, LOG_INFO, "Skipped internal template %s.\n", templateName.c_str());
        else if (found.SaveTemplate())
            GLogSystem.PrintF(nullptr, LOG_INFO, "Simplified & saved template %s.\n", templateName.c_str());
        else
            GLogSystem.PrintF(nullptr, LOG_INFO, "Problem while saving template %s.\n", templateName.c_str());
    }
    return true;
}
