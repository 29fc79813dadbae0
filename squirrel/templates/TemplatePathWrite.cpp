// Writing through template paths: the table a write goes to, copy on write
// of inherited fields, and storing, inserting and deleting.
#include "core/log/Log.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"
#include "squirrel/templates/TemplatesManager.h"

// Answers the table that a write must start from, or null on a read-only path. The first write
// through inherited instances also changes the path: its inherited levels become redefinitions and
// are rebound.
CScriptObject CTemplatePath::GetTemplateForWrite()
{
    if (m_flags & ReadOnly)
        return CScriptObject();
    if (m_flags & InheritedInstances)
    {
        // Goes from the outermost level inwards. CreateInstanceRedefinition rebinds m_templates[i]
        // by reference, so a deeper level is handled after the levels above it have their own
        // records.
        for (uint32_t i = 0; i < m_templates.Count(); ++i)
        {
            if (!(m_templates[i].m_flags & CScriptTemplate::InheritedInstance))
                continue;
            const char* name = m_templates[i].m_table.GetSubElement("ObjectName").GetString();
            if (name)
                SquirrelTemplatesManager::CreateInstanceRedefinition(ParentOf(i), String(name), m_templates[i]);
        }
        // Clearing the flag makes this a one-time step. The version is taken after the loop
        // because each redefinition may raise the shared counter, and the path would otherwise
        // keep an older number than its own changes produced.
        m_flags &= ~InheritedInstances;
        m_structuralVersion = s_currentStructuralVersion;
    }
    const CScriptTemplate& current = Current();
    return (m_flags & UseSimplifiedValue) ? current.ComputeSimplifiedTemplate() : current.m_table;
}

namespace
{
// The template's own copy of an inherited top-level field, made before the
// first write below it.
void CopyOnWrite(CScriptTemplate& current, CScriptObject& target, const String& name)
{
    if (target.RawExist(name.c_str()))
        return;
    // SetValue would otherwise change a table that belongs to an ancestor, and with it every
    // template that inherits it. The deep clone cuts nested tables loose too; extendable fields
    // are prepared by the template itself.
    if (CScriptTemplate::IsFieldExtendable(name.c_str()))
        current.EnsureExtendableField(name.c_str());
    else
        target.SetValue(name.c_str(), target.GetSubElement(name.c_str()).DeepClone());
}
} // namespace

// Walks the nodes through the writable table. With toLeaf false it stops at the container of the
// last node: for the nodes "Parts", 2, "Mesh" it returns element 2 of "Parts", with true the value
// of "Mesh". Null means that nothing can be edited.
CScriptObject CTemplatePath::GetObjectToEdit(bool toLeaf)
{
    if (m_flags & ReadOnly)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ERROR! Trying to set value on read-only template!\n");
        return CScriptObject();
    }
    if (m_nodes.Empty())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "WARNING! Assigning value to root template element. Thats not what you propably meant to "
                          "do...\n");
        return CScriptObject();
    }
    // Has to come before Current() is used below, since it may rebind the current template to a
    // new redefinition.
    CScriptObject value = GetTemplateForWrite();
    if (m_nodes[0].m_type == PathNode::NodeName)
        CopyOnWrite(Current(), value, m_nodes[0].m_name);
    const uint32_t end = toLeaf ? m_nodes.Count() : m_nodes.Count() - 1;
    for (uint32_t i = 0; i < end; ++i)
    {
        const PathNode& node = m_nodes[i];
        if (node.m_type == PathNode::NodeIndex)
        {
            if (node.m_index < 0)
                return CScriptObject();
            // Arrays on the way are not grown. Only SetValue extends one, and only for the last
            // node.
            if (node.m_index >= value.GetSize())
            {
                if (m_flags & UseFlattenValue)
                    GLogSystem.PrintF(nullptr, LOG_ERROR, "Inherited unknown array field... Not supported!\n");
                return CScriptObject();
            }
            value = value.GetSubElement(node.m_index);
            continue;
        }
        const char* name = node.m_name.c_str();
        if (!value.Exist(name))
        {
            if (!(m_flags & UseFlattenValue))
                return CScriptObject();
            // Fill the missing field from what the template reads there.
            CTemplatePath source(CScriptTemplate(GetTemplateForRead(), CScriptTemplate::ReadOnly),
                                 UseFlattenValue | ReadOnly);
            // Follows the same nodes up to and including the missing one. For i = 1 the source is
            // indexed with nodes 0 and 1, so its value is exactly what belongs in the gap.
            for (uint32_t j = 0; j <= i; ++j)
                source.Index(m_nodes[j]);
            // A clone is stored, so the coming edit does not reach the table the value was read
            // from.
            value.SetValue(name, source.GetValue().DeepClone());
        }
        value = value.GetSubElement(name);
    }
    return value;
}

// Reports an edit of the simplified form to the template, with the top-level field it happened
// under, or null when the path starts with an index. Needs at least one node; SetValue and Delete
// get here only after GetObjectToEdit has refused empty paths.
void CTemplatePath::AfterSimplifiedEdit()
{
    if (!(m_flags & UseSimplifiedValue))
        return;
    const PathNode& first = m_nodes[0];
    Current().OnSimplifiedVersionModified(first.m_type == PathNode::NodeName ? first.m_name.c_str() : nullptr);
}

bool CTemplatePath::SetValue(const CScriptObject& value)
{
    CScriptObject container = GetObjectToEdit(false);
    if (container.IsNull())
        return false;
    const PathNode& last = m_nodes.Back();
    if (last.m_type == PathNode::NodeName)
        container.SetValue(last.m_name.c_str(), value);
    else
    {
        if (last.m_index < 0)
            return false;
        // Writing past the end grows the array just enough: index 5 in an array of 3 makes it 6
        // long.
        if (last.m_index >= container.GetSize())
            container.ArrayResize(last.m_index + 1);
        container.SetValue(last.m_index, value);
    }
    AfterSimplifiedEdit();
    return true;
}

bool CTemplatePath::ArrayInsert(int index, const CScriptObject& value)
{
    // The path names the array itself, so the walk goes to the leaf and not to its container.
    CScriptObject target = GetObjectToEdit(true);
    if (target.IsNull())
        return false;
    target.ArrayInsert(index, value);
    return true;
}

// Has two meanings. Without nodes the path stands for an instance, which is taken out of its
// parent's list; with nodes the last field or array element is removed from its container.
bool CTemplatePath::Delete()
{
    if (m_nodes.Empty())
    {
        if (m_flags & ReadOnly)
            return false;
        const CScriptTemplate& instance = Current();
        if (!(instance.m_flags & CScriptTemplate::Instance))
            return false;
        const String name = ScriptText(instance.m_table.GetSubElement("ObjectName"));
        CScriptTemplate& parent = CurrentParent();
        // The list may be an ancestor's: the parent takes its own copy first.
        if (parent.m_table.GetSubElement("Objects").GetSize() == 0)
            return false;
        parent.EnsureInstanceList();
        // Read again after EnsureInstanceList, because the parent's own copy may be another array
        // than the one tested above.
        CScriptObject objects = parent.m_table.GetSubElement("Objects");
        const int size = objects.GetSize();
        for (int i = 0; i < size; ++i)
        {
            const char* elementName = objects.GetSubElement(i).GetSubElement("ObjectName").GetString();
            if (elementName && name == String(elementName))
            {
                // The return right after the removal matters: later elements have moved down by
                // one, so the index and size of this loop no longer fit.
                objects.ArrayRemove(i);
                parent.RecomputeTemplate();
                return true;
            }
        }
        return false;
    }
    CScriptObject container = GetObjectToEdit(false);
    if (container.IsNull())
        return false;
    const PathNode& last = m_nodes.Back();
    if (last.m_type == PathNode::NodeIndex)
        container.ArrayRemove(last.m_index);
    else
        container.DeleteField(last.m_name.c_str());
    AfterSimplifiedEdit();
    return true;
}
