// The template record: construction, queries, the derived forms, the
// instance list, editor properties and the queries over all templates.
#include "squirrel/templates/ScriptTemplate.h"

#include "core/base/Set.h"
#include "core/base/StringBuffer.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"

#include <cstring>

namespace
{
// Whether the table's own "_is_subtemplate_" counts as true.
bool OwnSubtemplateFlag(const CScriptObject& table)
{
    // Both reads are raw: a flag that the table would only inherit from its parent does not make
    // it an instance.
    return table.RawExist("_is_subtemplate_") && table.RawGetSubElement("_is_subtemplate_").GetBool();
}

// The copy of `table` converted by q_Templates.<conversion>(copy, true).
void ComputeForm(CScriptObject& cache, const CScriptObject& table, const char* conversion)
{
    // A form computed once is kept, so later edits of the table show in it only after the cache
    // was set to null.
    if (!cache.IsNull())
        return;
    // The conversion works on the clone, never on the template's own table, and its return value
    // is not read: the form is whatever it leaves in the cached clone. If the cloning fails the
    // cache stays null, and the next use tries again.
    cache = CallTemplateScript("q_Templates", "CloneTemplate").Argument(table).ReturnValue();
    CallTemplateScript("q_Templates", conversion).Argument(cache).Argument(true);
}

String LowerText(const CScriptObject& value) { return String(CStringBuffer(ScriptText(value).c_str()).ToLower()); }
} // namespace

CScriptTemplate::CScriptTemplate(const CScriptObject& table)
    : m_table(table)
    , m_flags(OwnSubtemplateFlag(table) ? uint32_t(Instance) : 0u)
{
}

// The flags are taken as given; the table's own "_is_subtemplate_" is not consulted.
CScriptTemplate::CScriptTemplate(const CScriptObject& table, uint32_t flags)
    : m_table(table)
    , m_flags(flags)
{
}

// Reads the table afresh, while the Instance bit in m_flags keeps what was true at construction or
// was set since.
bool CScriptTemplate::CheckIsInstanceTemplate() const { return OwnSubtemplateFlag(m_table); }

const char* CScriptTemplate::GetTemplateName() const
{
    const char* name = m_table.GetSubElement("TemplateName").GetString();
    return name ? name : "";
}

bool CScriptTemplate::IsOfType(const char* typeName) const
{
    return CallTemplateScript("q_Common", "TemplateIsOfType")
        .Argument(m_table)
        .Argument(typeName)
        .ReturnValue()
        .GetBool();
}

// The reference is to this record's own cache, so what a caller changes through it stays until the
// cache is dropped.
CScriptObject& CScriptTemplate::ComputeRawTemplate() const
{
    ComputeForm(m_rawTemplate, m_table, "TemplateToRaw");
    return m_rawTemplate;
}

CScriptObject& CScriptTemplate::ComputeSimplifiedTemplate() const
{
    ComputeForm(m_simplifiedTemplate, m_table, "SimplifyTemplate");
    return m_simplifiedTemplate;
}

// Only this record's caches go; another record of the same table keeps its forms until they are
// dropped there too.
void CScriptTemplate::RecomputeTemplate() const
{
    m_rawTemplate.SetNull();
    m_simplifiedTemplate.SetNull();
}

bool CScriptTemplate::GetInstance(const char* name, CScriptObject& instance, int& index) const
{
    // Read through delegates, so a template without its own list finds the inherited entries, and
    // the index then counts in the ancestor's array.
    const CScriptObject objects = m_table.GetSubElement("Objects");
    if (!objects.IsArray())
        return false;
    const int size = objects.GetSize();
    for (int i = 0; i < size; ++i)
    {
        const CScriptObject element = objects.GetSubElement(i);
        // Entries that are no tables or have no string name are passed over but still counted: in
        // [5, {ObjectName = "door"}] the name "door" gives index 1. Both outputs are written on a
        // match only.
        const char* elementName = element.IsTable() ? element.GetSubElement("ObjectName").GetString() : nullptr;
        if (elementName && std::strcmp(elementName, name) == 0)
        {
            instance = element;
            index = i;
            return true;
        }
    }
    return false;
}

CScriptTemplate CScriptTemplate::GetInstance(const char* name) const
{
    CScriptObject instance;
    int index = 0;
    return GetInstance(name, instance, index) ? CScriptTemplate(instance) : CScriptTemplate();
}

CScriptTemplate CScriptTemplate::GetParentTemplate() const
{
    // The raw check matters: a lookup through delegates could answer with an ancestor's parent and
    // so skip a level of the chain.
    if (!m_table.RawExist("_parent_template_"))
        return CScriptTemplate();
    return CScriptTemplate(m_table.RawGetSubElement("_parent_template_"));
}

bool CScriptTemplate::IsEditorPropertiesInitialized() const
{
    if (!m_table.Exist("EditorProperties"))
        return false;
    const CScriptObject properties = m_table.GetSubElement("EditorProperties");
    return properties.Exist("Layers") && properties.Exist("ObjectToLayer");
}

void CScriptTemplate::EnsureInstanceList()
{
    // Fetched before the own array is stored, because afterwards the same lookup would find the
    // new array and not the inherited one.
    const CScriptObject list = m_table.GetSubElement("Objects");
    bool created = false;
    if (!m_table.RawExist("Objects"))
    {
        CScriptObject own = CScriptObject::CreateArray(0);
        if (!list.IsNull())
        {
            // The script fills the new array from the inherited one before it is stored. The raw
            // form was computed without the own list, so it is dropped.
            CallTemplateScript("q_Common", "InheritObjectList").Argument(own).Argument(list);
            m_rawTemplate.SetNull();
        }
        m_table.SetValue("Objects", own);
        created = true;
    }
    if (m_simplifiedTemplate.IsNull())
        return;
    // An own "Objects" in the simplified form is kept unless the list was created just now; then
    // it dates from the inherited state and is replaced by an empty array.
    if (!created && m_simplifiedTemplate.RawExist("Objects"))
        return;
    m_simplifiedTemplate.SetValue("Objects", CScriptObject::CreateArray(0));
}

bool CScriptTemplate::DeleteInstance(const char* name)
{
    CScriptObject instance;
    int index = 0;
    // The index is good only for the list this lookup found, so nothing may change that list
    // before the removal below repeats the lookup.
    if (!GetInstance(name, instance, index))
        return false;
    // The list where the instance was found, an ancestor's one included.
    m_table.GetSubElement("Objects").ArrayRemove(index);
    if (IsEditorPropertiesInitialized())
    {
        CScriptObject objectToLayer = m_table.GetSubElement("EditorProperties").GetSubElement("ObjectToLayer");
        // Without this a later instance of the same name would take over the deleted one's layer.
        if (objectToLayer.Exist(name))
            objectToLayer.DeleteField(name);
    }
    return true;
}

void CScriptTemplate::InitializeEditorProperties()
{
    CScriptObject properties = OwnSlot(m_table, "EditorProperties");
    // An inherited table does not count: the template gets a new empty one that hides the
    // ancestor's. A value of another type is replaced as well.
    if (!properties.IsTable())
    {
        properties = CScriptObject::CreateTable();
        m_table.SetValue("EditorProperties", properties);
    }
    // Each slot is checked by itself, so a table that has "Layers" but no "ObjectToLayer" keeps
    // its layers.
    for (const char* slot : {"Layers", "ObjectToLayer"})
        if (OwnSlot(properties, slot).IsNull())
            properties.SetValue(slot, CScriptObject::CreateTable());
}

CScriptObject CScriptTemplate::EditorProperties()
{
    InitializeEditorProperties();
    return m_table.RawGetSubElement("EditorProperties");
}

void CScriptTemplate::HandleDuplicateNames()
{
    CallTemplateScript("q_Editor", "HandleNonUniqueNames").Argument(m_table);
}

CScriptTemplate CScriptTemplate::GetTemplateByName(const char* name)
{
    // A null answer becomes an invalid record, which callers can tell by IsInvalid.
    return CScriptTemplate(CallTemplateScript("q_Templates", "GetTemplate").Argument(name).ReturnValue());
}

bool CScriptTemplate::IsTemplateExisting(const char* name)
{
    return CallTemplateScript("q_Templates", "TemplateExist").Argument(name).ReturnValue().GetBool();
}

bool CScriptTemplate::IsTemplateGlobal(const char* name)
{
    return CallTemplateScript("q_Templates", "IsTemplateGlobal").Argument(name).ReturnValue().GetBool();
}

String CScriptTemplate::GetUniqueName(const CTemplatePath& path, const char* name)
{
    const CScriptObject table = path.GetCurrentTemplate().m_table;
    return ScriptText(CallTemplateScript("q_Editor", "GetUniqueName").Argument(name).Argument(table).ReturnValue());
}

bool CScriptTemplate::IsNameUnique(const CTemplatePath& path, const char* name)
{
    const CScriptObject table = path.GetCurrentTemplate().m_table;
    return CallTemplateScript("q_Editor", "IsNameUnique").Argument(name).Argument(table).ReturnValue().GetBool();
}

int CScriptTemplate::GetEntityId(const char* name, bool flag)
{
    return CallTemplateScript("q_Editor", "GetObjectEntity").Argument(name).Argument(flag).ReturnValue().GetInt();
}

void CScriptTemplate::GetAllTemplatesNames(TMap<String, String>& names, bool flag)
{
    const CScriptObject all = CallTemplateScript("q_Templates", "GetAllTemplatesNames").Argument(flag).ReturnValue();
    const int size = all.GetSize();
    for (int i = 0; i < size; ++i)
    {
        const CScriptObject pair = all.GetSubElement(i);
        // Names that differ only in case share one entry, and the later pair wins. The map is not
        // cleared first, so entries the caller had stay unless overwritten.
        names[LowerText(pair.GetSubElement(0))] = LowerText(pair.GetSubElement(1));
    }
}

void CScriptTemplate::GetAllTemplatesNames(TDynArray<String>& names, String root)
{
    const CScriptObject all = CallTemplateScript("q_Templates", "GetAllTemplatesNames").Argument(false).ReturnValue();
    // Keyed by parent, with children in listing order. Unlike the overload above, names keep their
    // case here.
    TMap<String, TDynArray<String>> children;
    const int size = all.GetSize();
    for (int i = 0; i < size; ++i)
    {
        const CScriptObject pair = all.GetSubElement(i);
        children[ScriptText(pair.GetSubElement(1))].PushBack(ScriptText(pair.GetSubElement(0)));
    }
    // Depth first with an explicit stack; a name already visited is skipped,
    // so a template listed as its own ancestor cannot make the walk endless.
    TSet<String> visited;
    TDynArray<String> pending;
    pending.PushBack(root);
    while (!pending.Empty())
    {
        // A copy, since PopBack removes the element it is read from.
        const String name = pending.Back();
        pending.PopBack();
        if (!visited.Insert(name))
            continue;
        names.PushBack(name);
        // Children are pushed last to first so that the first is popped first. With A the parent
        // of B and C, and B the parent of D, the stack takes C then B, and the names come out as
        // A, B, D, C. Counting i down to 1 keeps the unsigned index from wrapping.
        if (const auto* list = children.Find(name))
            for (uint32_t i = list->second.Count(); i > 0; --i)
                pending.PushBack(list->second[i - 1]);
    }
}
