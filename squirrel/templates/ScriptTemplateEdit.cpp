// The template record's edits that paths rely on: adding and cloning
// instances, owning fields, syncing with the simplified form, and the
// per-field answers of the editor script.
#include "squirrel/templates/ScriptTemplate.h"

#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"
#include "squirrel/templates/TemplatesManager.h"

#include <cstring>

void CScriptTemplate::NewInstance(CScriptTemplate& instance)
{
    // A successful CloneInstance raises this twice, and a failed one once, so only a difference
    // between two values has meaning, not its size.
    ++CTemplatePath::s_currentStructuralVersion;
    // Dropped first, so EnsureInstanceList has no simplified form to bring in line and returns
    // early.
    m_simplifiedTemplate.SetNull();
    EnsureInstanceList();
    // Looked up only after the list is owned; earlier, the push could land in an ancestor's array.
    CScriptObject objects = m_table.GetSubElement("Objects");
    if (objects.IsArray())
        objects.ArrayPush(instance.m_table);
    // Marks the caller's record only; the table's "_is_subtemplate_" is not written here.
    instance.m_flags |= Instance;
}

CScriptTemplate CScriptTemplate::CloneInstance(const char* name)
{
    ++CTemplatePath::s_currentStructuralVersion;
    CScriptObject instance;
    int index = 0;
    // An inherited instance can be cloned too; the clone still goes to this template's own list.
    if (!GetInstance(name, instance, index))
        return CScriptTemplate();
    CScriptTemplate clone = SquirrelTemplatesManager::CloneTemplate(CScriptTemplate(instance));
    if (!clone.m_table.IsTable())
        return CScriptTemplate();
    const char* text = instance.GetSubElement("ObjectName").GetString();
    const String source(text ? text : "");
    // Finds where the trailing digits begin: "door07" has length 6 and stops at 4, so the script
    // gets "door" and the digit count 2. A name without trailing digits is passed whole.
    int digitsStart = source.Length();
    while (digitsStart > 0 && source.c_str()[digitsStart - 1] >= '0' && source.c_str()[digitsStart - 1] <= '9')
        --digitsStart;
    CScriptObject unique;
    if (digitsStart < source.Length())
        unique = CallTemplateScript("q_Editor", "GetUniqueName")
                     .Argument(source.SubString(0, digitsStart).c_str())
                     .Argument(m_table)
                     .Argument(static_cast<unsigned>(source.Length() - digitsStart))
                     .Argument(false)
                     .ReturnValue();
    else
        unique =
            CallTemplateScript("q_Editor", "GetUniqueName").Argument(source.c_str()).Argument(m_table).ReturnValue();
    // The new name is set before the clone joins the list, so the list never holds it under the
    // source's name.
    clone.m_table.SetValue("ObjectName", CScriptObject(ScriptText(unique).c_str()));
    NewInstance(clone);
    return clone;
}

void CScriptTemplate::EnsureExtendableField(const char* name)
{
    const CScriptObject inherited = m_table.GetSubElement(name);
    bool copied = false;
    if (!inherited.IsNull() && !m_table.RawExist(name))
    {
        // A deep copy, so edits of nested tables do not reach the ancestor.
        m_table.SetValue(name, inherited.DeepClone());
        m_rawTemplate.SetNull();
        copied = true;
    }
    if (m_simplifiedTemplate.IsNull())
        return;
    if (!copied && m_simplifiedTemplate.RawExist(name))
        return;
    // With an inherited [1, 2], an extendable field starts as an empty array in the simplified
    // form, while any other field gets its own copy of [1, 2].
    if (!IsFieldExtendable(name))
        m_simplifiedTemplate.SetValue(name, inherited.DeepClone());
    else if (inherited.IsArray())
        m_simplifiedTemplate.SetValue(name, CScriptObject::CreateArray(0));
    else if (inherited.IsTable())
        m_simplifiedTemplate.SetValue(name, CScriptObject::CreateTable());
    else
        m_simplifiedTemplate.SetNull(name);
}

void CScriptTemplate::OnSimplifiedVersionModified(const char* name)
{
    // The repair runs on a clone, which leaves the simplified form being edited as it is. That
    // form must already be computed, since it is not made here.
    const CScriptObject clone =
        CallTemplateScript("q_Templates", "CloneTemplate").Argument(m_simplifiedTemplate).ReturnValue();
    CallTemplateScript("q_Templates", "RepairSimplifiedTemplate").Argument(clone).Argument(true);
    if (name)
    {
        // A named field is stored without asking whether it is extendable.
        m_table.SetValue(name, clone.GetSubElement(name));
        return;
    }
    CScriptObjectIteration field(clone);
    while (field.Next())
    {
        const char* fieldName = field.m_key.GetString();
        // Keys that are not strings give a null name and must be ruled out before strcmp.
        // Instances are left alone.
        if (fieldName && std::strcmp(fieldName, "Objects") != 0 && IsFieldExtendable(fieldName))
            m_table.SetValue(fieldName, field.m_value);
    }
}

bool CScriptTemplate::IsFieldExtendable(const char* name)
{
    return CallTemplateScript("q_Templates", "IsExtendable").Argument(name).ReturnValue().GetBool();
}

bool CScriptTemplate::IsFieldVisible(const char* name)
{
    return CallTemplateScript("q_Editor", "IsFieldVisible").Argument(name).ReturnValue().GetBool();
}

bool CScriptTemplate::IsFieldReadOnly(const char* name) const
{
    if (CallTemplateScript("q_Editor", "IsFieldReadOnly").Argument(name).ReturnValue().GetBool())
        return true;
    const CScriptObject entry = m_table.GetSubElement("EditorProperties").GetSubElement("TypeInfo").GetSubElement(name);
    if (entry.IsNull())
        return false;
    const CScriptObject readOnly = entry.GetSubElement("ReadOnly");
    // Only a real boolean counts: a "ReadOnly" of 1 does not lock the field.
    return readOnly.GetSqType() == OT_BOOL && readOnly.GetBool();
}
