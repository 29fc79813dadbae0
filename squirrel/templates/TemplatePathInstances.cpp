// Template paths over instance lists: own and inherited instances, adding,
// cloning and rebinding.
#include "core/base/Set.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"

namespace
{
// The "ObjectName"s listed in the template's raw form: its own instances.
void OwnInstanceNames(const CScriptTemplate& owner, TSet<String>& names)
{
    const CScriptObject list = owner.ComputeRawTemplate().GetSubElement("Objects");
    const int size = list.GetSize();
    for (int i = 0; i < size; ++i)
        if (const char* name = list.GetSubElement(i).GetSubElement("ObjectName").GetString())
            names.Insert(String(name));
}
} // namespace

// Picks the named entries of the merged list that the raw form lists too, keeping the merged
// order, and appends them to what the caller already holds. An empty list still answers true.
bool CTemplatePath::GetInstanceList(TDynArray<CTemplatePath>& instances) const
{
    const CScriptTemplate& current = Current();
    const CScriptObject list = current.m_table.GetSubElement("Objects");
    if (list.GetSize() == 0)
        return true;
    TSet<String> own;
    OwnInstanceNames(current, own);
    if (own.Empty())
        return true;
    // The marks of the current template pass on to its instances. An instance found below an
    // inherited one therefore stays InheritedInstance, the mark GetTemplateForWrite looks for when
    // it decides which levels need a redefinition.
    const uint32_t flags = CScriptTemplate::Instance |
                           (current.m_flags & (CScriptTemplate::ReadOnly | CScriptTemplate::InheritedInstance));
    CScriptObjectIteration entry(list);
    while (entry.Next())
    {
        const char* name = entry.m_value.GetSubElement("ObjectName").GetString();
        if (name && own.Contains(String(name)))
            instances.PushBack(New(CScriptTemplate(entry.m_value, flags)));
    }
    return true;
}

bool CTemplatePath::GetInheritedInstanceList(TDynArray<CTemplatePath>& instances) const
{
    // The holder is built from the path's value, so the list may belong to a table reached through
    // the nodes and not only to the current template.
    const CScriptTemplate holder(GetValue());
    const CScriptObject list = holder.m_table.GetSubElement("Objects");
    if (list.IsNull())
        return false;
    TSet<String> own;
    OwnInstanceNames(holder, own);
    CScriptObjectIteration entry(list);
    while (entry.Next())
    {
        const char* name = entry.m_value.GetSubElement("ObjectName").GetString();
        if (!own.Contains(String(name ? name : "")))
            instances.PushBack(
                New(CScriptTemplate(entry.m_value, CScriptTemplate::Instance | CScriptTemplate::InheritedInstance)));
    }
    return true;
}

// Works on a copy, so this path stays where it is and the result points at the new instance.
CTemplatePath CTemplatePath::CreateNewInstance(CScriptTemplate& instance) const
{
    CTemplatePath copy(*this);
    // Called for its side effect: inherited instances on the way become redefinitions first, and
    // Current() below is then the rebound record.
    copy.GetTemplateForWrite();
    copy.Current().NewInstance(instance);
    copy.Index(instance);
    return copy;
}

CTemplatePath CTemplatePath::CloneInstance()
{
    const String name = ScriptText(Current().m_table.GetSubElement("ObjectName"));
    CScriptTemplate& parent = CurrentParent();
    const CScriptTemplate clone = parent.CloneInstance(name.c_str());
    if (clone.IsInvalid())
        return *this;
    // The clone is a sibling, so the result steps back one level before it enters the clone. A
    // failed clone returned this path unchanged above.
    CTemplatePath result = Previous();
    result.Index(clone);
    return result;
}

void CTemplatePath::ReconnectToInstances()
{
    // Runs upwards from index 0, so the levels before the one being looked up already hold their
    // fresh tables. The first level without a name ends the walk and leaves itself and the deeper
    // ones as they were.
    for (uint32_t i = 0; i < m_templates.Count(); ++i)
    {
        const char* name = m_templates[i].m_table.GetSubElement("ObjectName").GetString();
        if (!name)
            return;
        const String kept(name);
        const CScriptObject found = ParentOf(i).GetInstance(kept.c_str()).m_table;
        m_templates[i] = CScriptTemplate(found, m_templates[i].m_flags);
    }
}

CScriptTemplate CTemplatePath::GetParentTemplate() const
{
    if (m_templates.Empty())
        return CScriptTemplate();
    // With three templates the parent is the one at index 1; with a single one it is the root. An
    // empty path gives a default template.
    return m_templates.Count() == 1 ? m_root : m_templates[m_templates.Count() - 2];
}
