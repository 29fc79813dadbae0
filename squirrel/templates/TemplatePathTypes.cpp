// Field type descriptions, inherited attribute groups and hook positions of
// template paths.
#include "core/base/Set.h"
#include "core/base/StaticArray.h"
#include "core/base/StringBuffer.h"
#include "core/log/Log.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"

#include <cstring>
#include <utility>

namespace
{
// Declared type names by code; "event" only applies to arrays.
const char* const GTypeNames[] = {"",         "color",  "mesh",         "hkt",         "texture",    "particle",
                                  "occluder", "path",   "template",     "template_ai", "object",     "int",
                                  "float",    "string", "string_multi", "bool",        "curve",      "curve_color",
                                  "rgb",      "rgba",   "vec3",         "vec2",        "quaternion", "event",
                                  "vuriviru", "sound",  "reverb",       "file"};

float NumberOr0(const CScriptObject& value)
{
    // The type is tested first, so a text or a null in "Min" or "Max" becomes 0 and is not
    // converted.
    const SQObjectType type = value.GetSqType();
    return type == OT_INTEGER || type == OT_FLOAT ? value.GetFloat() : 0.0f;
}

UniString WideText(const CScriptObject& value) { return UniString::FromString(ScriptText(value).c_str()); }

// The optional slots of a table description.
void ReadDescription(const CScriptObject& info, CTemplatePath::CValueTypeInfo& result)
{
    if (info.Exist("Extra"))
        result.m_extra = ScriptText(info.GetSubElement("Extra"));
    if (info.Exist("Values"))
        result.m_values = ScriptText(info.GetSubElement("Values"));
    if (info.Exist("Hint"))
        result.m_hint = WideText(info.GetSubElement("Hint"));
    if (info.Exist("ReadOnly"))
    {
        const CScriptObject readOnly = info.GetSubElement("ReadOnly");
        // Only a real bool counts: an integer 1 in this slot leaves the field writable.
        result.m_readOnly = readOnly.GetSqType() == OT_BOOL && readOnly.GetBool();
    }
    if (info.Exist("Min"))
        result.m_min = NumberOr0(info.GetSubElement("Min"));
    if (info.Exist("Max"))
        result.m_max = NumberOr0(info.GetSubElement("Max"));
}
} // namespace

// Asks the template script to describe the field at this path. The answer is null, a plain string
// that is the type name, or a table with optional slots. Whatever is not described keeps the
// defaults of CValueTypeInfo, and a path without nodes gets only defaults.
CTemplatePath::CValueTypeInfo CTemplatePath::GetTypeInfo() const
{
    CValueTypeInfo result;
    if (m_nodes.Empty())
        return result;
    const CScriptObject value = GetValue();
    const CScriptObject info = CallTemplateScript("q_Templates", "GetTypeInfo")
                                   .Argument(Current().m_table)
                                   .Argument(GetPathEx(false).c_str())
                                   .ReturnValue();
    if (info.IsNull())
        return result;
    // Order and group are read before the returns for arrays and tables below, so those values
    // carry them too.
    if (info.Exist("Order"))
        result.m_order = info.GetSubElement("Order").GetInt();
    if (info.Exist("Group"))
        result.m_group = WideText(info.GetSubElement("Group"));
    const String declared = info.IsString() ? ScriptText(info) : ScriptText(info.GetSubElement("Type"));
    if (declared.Length() == 0)
        return result;
    const String name(CStringBuffer(declared.c_str()).ToLower());
    // The current value limits which types apply. An array can only become TypeEvent, any other
    // declared name leaves the default type, and a table never gets a type at all.
    if (value.IsArray())
    {
        if (std::strcmp(name.c_str(), "event") == 0)
            result.m_type = CValueTypeInfo::TypeEvent;
        return result;
    }
    if (value.IsTable())
        return result;
    if (info.IsTable())
        ReadDescription(info, result);
    // The code is the index in GTypeNames, so the order of that table must match the Type
    // constants. Counting starts at 1 because entry 0 is the empty name. A declared "Mesh" was
    // lowered to "mesh" and gives 2; an unknown name leaves the default type.
    for (uint32_t code = 1; code < sizeof(GTypeNames) / sizeof(GTypeNames[0]); ++code)
        if (code != CValueTypeInfo::TypeEvent && std::strcmp(name.c_str(), GTypeNames[code]) == 0)
            result.m_type = code;
    // Runs after ReadDescription, so for these two types "Filter" replaces a text already taken
    // from "Extra".
    if ((result.m_type == CValueTypeInfo::TypeTemplate || result.m_type == CValueTypeInfo::TypeFile) &&
        info.Exist("Filter"))
        result.m_extra = ScriptText(info.GetSubElement("Filter"));
    return result;
}

namespace
{
// Longest ancestor chain the attribute list follows.
constexpr uint32_t kMaxAncestors = 128;
using CAncestors = TStaticArray<CScriptTemplate, kMaxAncestors>;

// The parent first, the most distant ancestor last. The walk stops at the
// bound or at the first template already in the chain, so a parent link that
// loops back cannot run past the array.
void BuildAncestorChain(const CScriptTemplate& start, CAncestors& chain)
{
    // Raw access reads the link stored in this very table. A lookup through delegates could answer
    // with the link of an ancestor instead.
    CScriptObject parent = start.m_table.RawGetSubElement("_parent_template_");
    while (!parent.IsNull() && !chain.Full())
    {
        // The start is not part of the chain, so it needs its own test. With A under B and B under
        // A, the chain gets B, then meets A again and ends.
        if (parent == start.m_table)
            return;
        for (const CScriptTemplate& seen : chain)
            if (parent == seen.m_table)
                return;
        chain.PushBack(CScriptTemplate(parent));
        parent = parent.RawGetSubElement("_parent_template_");
    }
}
} // namespace

namespace
{
// What the attribute list gathers while it visits the templates.
struct SAttributeWalk
{
    // The path the list was asked for; ordinary attributes are built by extending it.
    const CTemplatePath& path;
    // Not const, because GetInheritedAttributesList calls EnsureExtendableField on it after the
    // visits.
    CScriptTemplate& current;
    TSet<String> listed;                           // ordinary attributes listed so far
    TMap<String, CScriptObject::eType> extendable; // extendable names; only the keys count
};

// An extendable field met in a template: an ancestor (non-null) contributes
// a read-only path to its own part; every visit records the name.
void NoteExtendable(SAttributeWalk& walk, const CScriptTemplate* ancestor, const String& name,
                    const CScriptObject& value, TDynArray<CTemplatePath>& group)
{
    // The current template adds no path here. GetInheritedAttributesList adds one for each
    // recorded name once all templates are visited, which also covers names that only ancestors
    // have.
    if (!ancestor)
    {
        walk.extendable[name] = value.GetType();
        return;
    }
    group.PushBack(CTemplatePath(*ancestor, CTemplatePath::ReadOnly).Index(name));
    // From an ancestor only arrays and tables are recorded. A null is passed over silently, any
    // other value is logged; the read-only path above was added in each case.
    if (value.IsArray() || value.IsTable())
        walk.extendable[name] = value.GetType();
    else if (!value.IsNull())
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Wrong type of field marked as 'Extendable': %s\n", name.c_str());
}

// The visible fields of an ancestor (non-null) or of the current template
// that no more distant ancestor listed already.
TDynArray<CTemplatePath> VisitFields(SAttributeWalk& walk, const CScriptTemplate* ancestor)
{
    TDynArray<CTemplatePath> group;
    CScriptObjectIteration field(ancestor ? ancestor->m_table : walk.current.m_table);
    while (field.Next())
    {
        const String name = ScriptText(field.m_key);
        if (!CScriptTemplate::IsFieldVisible(name.c_str()))
            continue;
        if (CScriptTemplate::IsFieldExtendable(name.c_str()))
        {
            NoteExtendable(walk, ancestor, name, field.m_value, group);
            continue;
        }
        // Insert fails for a name that is already listed. Since the visits start at the most
        // distant ancestor, a field shows up in the group of the template that introduced it: if
        // grandparent and parent both have "Speed", only the grandparent's group lists it.
        if (!walk.listed.Insert(name))
            continue;
        // The path extends the walked one and not the ancestor's, so an edit lands in the current
        // template. The flatten flag lets GetObjectToEdit fill in fields that are missing there.
        CTemplatePath attribute = walk.path.New(name);
        if (ancestor)
            attribute.SetUseFlattenValue();
        if (walk.current.IsFieldReadOnly(name.c_str()))
            attribute.SetReadOnly();
        group.PushBack(attribute);
    }
    return group;
}
} // namespace

// Gathers one group of attributes per template, from the most distant ancestor down to the current
// template, then turns the list round. The walk state is shared by all visits, which is how a
// field named in several templates is listed once.
void CTemplatePath::GetInheritedAttributesList(CAttributeList& attributes) const
{
    SAttributeWalk walk{*this, Current(), {}, {}};
    CAncestors chain;
    BuildAncestorChain(walk.current, chain);
    // Counts from Count() down to 1 and uses a - 1, so the unsigned counter reaches index 0
    // without wrapping below it.
    for (uint32_t a = chain.Count(); a > 0; --a)
    {
        TDynArray<CTemplatePath> group = VisitFields(walk, &chain[a - 1]);
        attributes.PushBack({ScriptText(chain[a - 1].m_table.GetSubElement("TemplateName")), group});
    }
    TDynArray<CTemplatePath> own = VisitFields(walk, nullptr);
    // Must follow all visits, since each of them may add names. The map holds a name once, so the
    // current template gets one editable entry per extendable field, made sure to exist before its
    // path is built.
    for (const auto& entry : walk.extendable)
    {
        walk.current.EnsureExtendableField(entry.first.c_str());
        own.PushBack(New(entry.first).SetUseSimplifiedValue());
    }
    attributes.PushBack({String("(:smile:)"), own});
    // Swaps from both ends towards the middle, so the current template comes first, then its
    // parent, and the most distant ancestor last. With four groups it swaps 0 with 3 and 1 with 2.
    // Groups that were in the list before the call are turned round as well.
    for (uint32_t i = 0, j = attributes.Count(); i + 1 < j; ++i, --j)
        std::swap(attributes[i], attributes[j - 1]);
}

void CTemplatePath::GetObjectHooks(TDynArray<Vec3>& hooks) const
{
    // Without a template name the hooks are left as they were; otherwise the array is resized to
    // the script's answer and overwritten.
    const CScriptObject name = Current().m_table.GetSubElement("TemplateName");
    if (name.IsNull())
        return;
    const CScriptObject positions = CallTemplateScript("q_Editor", "ReadObjectHooks").Argument(name).ReturnValue();
    const int size = positions.GetSize();
    hooks.Resize(static_cast<uint32_t>(size));
    for (int i = 0; i < size; ++i)
        hooks[static_cast<uint32_t>(i)] = positions.GetSubElement(i).GetVector();
}
