// Template paths: building, text forms and the read side.
#include "squirrel/templates/TemplatePath.h"

#include "core/base/StringBuffer.h"
#include "squirrel/templates/TemplateScript.h"
#include "squirrel/templates/TemplatesManager.h"

// Starts above the 0 a new path holds, so the first read of a path with inherited instances always
// looks them up.
uint32_t CTemplatePath::s_currentStructuralVersion = 1;

// The root's read-only state is translated into this class's own flag, since the two flag sets are
// separate enums.
CTemplatePath::CTemplatePath(const CScriptTemplate& root, uint32_t flags)
    : m_root(root)
    , m_flags(flags | ((root.m_flags & CScriptTemplate::ReadOnly) ? uint32_t(ReadOnly) : 0u))
{
}

CTemplatePath& CTemplatePath::Index(const PathNode& node)
{
    m_nodes.PushBack(node);
    return *this;
}

// No range check happens here; an index that does not fit is only noticed when the path is walked.
CTemplatePath& CTemplatePath::Index(int index)
{
    PathNode node;
    node.m_type = PathNode::NodeIndex;
    node.m_index = index;
    return Index(node);
}

CTemplatePath& CTemplatePath::Index(const String& name)
{
    PathNode node;
    node.m_type = PathNode::NodeName;
    node.m_index = 0;
    node.m_name = name;
    return Index(node);
}

// Flags only accumulate: one read-only template anywhere on the stack makes the whole path
// read-only. Nodes apply to the template entered last.
CTemplatePath& CTemplatePath::Index(const CScriptTemplate& instance)
{
    m_templates.PushBack(instance);
    if (instance.m_flags & CScriptTemplate::ReadOnly)
        m_flags |= ReadOnly;
    if (instance.m_flags & CScriptTemplate::InheritedInstance)
        m_flags |= InheritedInstances;
    return *this;
}

CTemplatePath& CTemplatePath::SetReadOnly()
{
    m_flags |= ReadOnly;
    return *this;
}

CTemplatePath& CTemplatePath::SetUseFlattenValue()
{
    m_flags |= UseFlattenValue;
    return *this;
}

CTemplatePath& CTemplatePath::SetUseSimplifiedValue()
{
    m_flags |= UseSimplifiedValue;
    return *this;
}

// Only the template stack shrinks; nodes and flags are kept, so a path that became read-only
// through the removed template stays read-only. An empty stack gives an unchanged copy.
CTemplatePath CTemplatePath::Previous() const
{
    CTemplatePath copy(*this);
    if (!copy.m_templates.Empty())
        copy.m_templates.PopBack();
    return copy;
}

CTemplatePath CTemplatePath::PathParent() const
{
    CTemplatePath copy(*this);
    if (!copy.m_nodes.Empty())
        copy.m_nodes.PopBack();
    return copy;
}

const CScriptTemplate& CTemplatePath::GetCurrentTemplate() const { return Current(); }

// Entry 0 hangs below the root and entry 2 below m_templates[1].
CScriptTemplate& CTemplatePath::ParentOf(uint32_t i) const { return i == 0 ? m_root : m_templates[i - 1]; }

CTemplatePath::PathNode CTemplatePath::Last() const { return m_nodes.Empty() ? PathNode() : m_nodes.Back(); }

namespace
{
String NodeText(const CTemplatePath::PathNode& node)
{
    if (node.m_type == CTemplatePath::PathNode::NodeName)
        return node.m_name;
    return String(CStringBuffer::FromInt(node.m_index));
}
} // namespace

String CTemplatePath::Description() const { return m_nodes.Empty() ? String() : NodeText(m_nodes.Back()); }

// Gives the top-level field the path goes through: "Pos" for the nodes "Pos", 2. A path that is
// empty or starts with an index gives an empty text.
String CTemplatePath::GetObjectRootField() const
{
    if (m_nodes.Empty() || m_nodes[0].m_type != PathNode::NodeName)
        return String();
    return m_nodes[0].m_name;
}

String CTemplatePath::GetObjectName() const
{
    if (m_templates.Empty())
        return String("ROOT");
    String text;
    for (const CScriptTemplate& entry : m_templates)
    {
        if (text.Length() > 0)
            text = text + ".";
        text = text + ScriptText(entry.m_table.GetSubElement("ObjectName"));
    }
    return text;
}

// With instances A and B entered and nodes "Pos", 2, the result is "A.B.Pos.2" with the object
// name and "Pos.2" without it. With no instance entered, the first form is "ROOT.Pos.2".
String CTemplatePath::GetPathEx(bool withObjectName) const
{
    String text = withObjectName ? GetObjectName() : String();
    for (const PathNode& node : m_nodes)
    {
        if (text.Length() > 0)
            text = text + ".";
        text = text + NodeText(node);
    }
    return text;
}

bool CTemplatePath::operator==(const CTemplatePath& other) const
{
    // Equal counts are established first, since the loops below index both paths by the same
    // position.
    if (!(m_root.m_table == other.m_root.m_table) || m_templates.Count() != other.m_templates.Count() ||
        m_nodes.Count() != other.m_nodes.Count())
        return false;
    for (uint32_t i = 0; i < m_templates.Count(); ++i)
        if (!(m_templates[i].m_table == other.m_templates[i].m_table))
            return false;
    for (uint32_t i = 0; i < m_nodes.Count(); ++i)
    {
        const PathNode& a = m_nodes[i];
        const PathNode& b = other.m_nodes[i];
        if (a.m_type != b.m_type)
            return false;
        // Only the member that the node type uses is compared; a leftover index in a name node
        // makes no difference.
        if (a.m_type == PathNode::NodeIndex ? a.m_index != b.m_index : !(a.m_name == b.m_name))
            return false;
    }
    return true;
}

// Before answering, a path holding inherited instances checks whether they have since been
// redefined in their parents. The result is cached in mutable members, so this const read can
// change the flags and the stored version.
CScriptObject CTemplatePath::GetTemplateForRead() const
{
    if ((m_flags & InheritedInstances) && m_structuralVersion != s_currentStructuralVersion)
    {
        bool allRedefined = true;
        for (uint32_t i = 0; i < m_templates.Count(); ++i)
        {
            if (!(m_templates[i].m_flags & CScriptTemplate::InheritedInstance))
                continue;
            const String name = ScriptText(m_templates[i].m_table.GetSubElement("ObjectName"));
            // The loop goes on after a miss, so each named inherited instance is looked up in its
            // parent. A nameless one cannot be looked up and does not keep the flag set.
            if (name.Length() > 0 &&
                !SquirrelTemplatesManager::CheckIfInstanceIsAllreadyRedefined(ParentOf(i), name, m_templates[i]))
                allRedefined = false;
        }
        // With the flag gone, later reads skip the lookup until Index enters another inherited
        // instance.
        if (allRedefined)
            m_flags &= ~InheritedInstances;
        // Stored even when some instance is still inherited: the lookup is repeated only after the
        // structural counter has moved.
        m_structuralVersion = s_currentStructuralVersion;
    }
    const CScriptTemplate& current = GetCurrentTemplate();
    return (m_flags & UseSimplifiedValue) ? current.ComputeSimplifiedTemplate() : current.m_table;
}

namespace
{
// One step of a walk; false when the node does not resolve.
bool StepInto(CScriptObject& value, const CTemplatePath::PathNode& node)
{
    if (node.m_type == CTemplatePath::PathNode::NodeName)
    {
        if (!value.Exist(node.m_name.c_str()))
            return false;
        value = value.GetSubElement(node.m_name.c_str());
        return true;
    }
    // For a size of 3, indexes 0 to 2 resolve. A default node, with index -1, is refused here too.
    if (node.m_index < 0 || node.m_index >= value.GetSize())
        return false;
    value = value.GetSubElement(node.m_index);
    return true;
}
} // namespace

// On failure, value is left at the last part that resolved, so callers must not use it as the
// result. Without nodes it is the template itself.
bool CTemplatePath::Walk(CScriptObject& value) const
{
    value = GetTemplateForRead();
    for (const PathNode& node : m_nodes)
        if (!StepInto(value, node))
            return false;
    return true;
}

CScriptObject CTemplatePath::GetValue() const
{
    // Has to come before Walk, which computes the simplified template. Only the first node can
    // name a field of the template itself.
    if ((m_flags & UseSimplifiedValue) && !m_nodes.Empty() && m_nodes[0].m_type == PathNode::NodeName)
        Current().EnsureExtendableField(m_nodes[0].m_name.c_str());
    CScriptObject value;
    return Walk(value) ? value : CScriptObject();
}

bool CTemplatePath::Exists() const
{
    CScriptObject value;
    const bool walked = Walk(value);
    // A field that is present but holds null counts as existing, which GetValue alone cannot tell
    // from a missing one. Without nodes Walk cannot fail, so the template itself is tested for
    // null.
    return m_nodes.Empty() ? !value.IsNull() : walked;
}

bool CTemplatePath::GetPossibleSuccessors(TDynArray<CTemplatePath>& successors) const
{
    const CScriptObject value = GetValue();
    if (value.IsTable())
    {
        TDynArray<String> names;
        value.GetFieldsName(names);
        for (const String& name : names)
            successors.PushBack(New(name));
        // An empty table also answers true, with nothing appended; false is left for values that
        // are neither table nor array.
        return true;
    }
    if (value.IsArray())
    {
        const int size = value.GetSize();
        for (int i = 0; i < size; ++i)
            successors.PushBack(New(i));
        return true;
    }
    return false;
}

CTemplatePath CTemplatePath::Flatten() const
{
    CTemplatePath copy(*this);
    const CScriptTemplate computed = SquirrelTemplatesManager::GetComputedTemplate(*this);
    // Replaces the last entered template, or the root when none was entered, in the copy only;
    // this path keeps its own.
    copy.Current() = computed;
    copy.m_flags |= ReadOnly;
    return copy;
}
