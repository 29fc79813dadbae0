// Field type descriptions, inherited attribute groups and hook positions of
// template paths.
#include "core/base/Set.h"
#include "core/base/StaticArray.h"
#include "core/base/StringBuffer.h"
#include "core/log/Log.h"
#include "squirrel/templates/TemplatePath.h"
#include "squirrel/templates/TemplateScript.h"

#include <cstring>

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
        result.m_readOnly = readOnly.GetSqType() == OT_BOOL && readOnly.GetBool();
    }
    if (info.Exist("Min"))
        result.m_min = NumberOr0(info.GetSubElement("Min"));
    if (info.Exist("Max"))
        result.m_max = NumberOr0(info.GetSubElement("Max"));
}
} // namespace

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
    if (info.Exist("Order"))
        result.m_order = info.GetSubElement("Order").GetInt();
    if (info.Exist("Group"))
        result.m_group = WideText(info.GetSubElement("Group"));
    const String declared = info.IsString() ? ScriptText(info) : ScriptText(info.GetSubElement("Type"));
    if (declared.Length() == 0)
        return result;
    const String name(CStringBuffer(declared.c_str()).ToLower());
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
    for (uint32_t code = 1; code < sizeof(GTypeNames) / sizeof(GTypeNames[0]); ++code)
        if (code != CValueTypeInfo::TypeEvent && std::strcmp(name.c_str(), GTypeNames[code]) == 0)
            result.m_type = code;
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
    CScriptObject parent = start.m_table.RawGetSubElement("_parent_template_");
    while (!parent.IsNull() && !chain.Full())
    {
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

void CTemplatePath::GetInheritedAttributesList(CAttributeList& attributes) const
{
    CScriptTemplate& current = Current();
    CAncestors chain;
    BuildAncestorChain(current, chain);
    TSet<String> listed;
    TMap<String, CScriptObject::eType> extendable;
    for (uint32_t a = chain.Count(); a > 0; --a)
    {
        const CScriptTemplate& ancestor = chain[a - 1];
        TDynArray<CTemplatePath> group;
        CScriptObjectIteration field(ancestor.m_table);
        while (field.Next())
        {
            const String name = ScriptText(field.m_key);
            if (!CScriptTemplate::IsFieldVisible(name.c_str()))
                continue;
            if (CScriptTemplate::IsFieldExtendable(name.c_str()))
            {
                group.PushBack(CTemplatePath(ancestor, ReadOnly).Index(name));
                if (field.m_value.IsArray() || field.m_value.IsTable())
                    extendable[name] = field.m_value.GetType();
                else if (!field.m_value.IsNull())
                    GLogSystem.PrintF(nullptr, LOG_WARNING, "Wrong type of field marked as 'Extendable': %s\n",
                                      name.c_str());
                continue;
            }
            if (!listed.Insert(name))
                continue;
            CTemplatePath attribute = New(name);
            attribute.SetUseFlattenValue();
            if (current.IsFieldReadOnly(name.c_str()))
                attribute.SetReadOnly();
            group.PushBack(attribute);
        }
        attributes.PushBack({ScriptText(ancestor.m_table.GetSubElement("TemplateName")), group});
    }
    TDynArray<CTemplatePath> own;
    CScriptObjectIteration field(current.m_table);
    while (field.Next())
    {
        const String name = ScriptText(field.m_key);
        if (!CScriptTemplate::IsFieldVisible(name.c_str()))
            continue;
        if (CScriptTemplate::IsFieldExtendable(name.c_str()))
            extendable[name] = field.m_value.GetType();
        else if (listed.Insert(name))
        {
            CTemplatePath attribute = New(name);
            if (current.IsFieldReadOnly(name.c_str()))
                attribute.SetReadOnly();
            own.PushBack(attribute);
        }
    }
    for (const auto& entry : extendable)
    {
        current.EnsureExtendableField(entry.first.c_str());
        own.PushBack(New(entry.first).SetUseSimplifiedValue());
    }
    attributes.PushBack({String("(:smile:)"), own});
    for (uint32_t i = 0, j = attributes.Count(); i + 1 < j; ++i, --j)
        std::swap(attributes[i], attributes[j - 1]);
}

void CTemplatePath::GetObjectHooks(TDynArray<Vec3>& hooks) const
{
    const CScriptObject name = Current().m_table.GetSubElement("TemplateName");
    if (name.IsNull())
        return;
    const CScriptObject positions = CallTemplateScript("q_Editor", "ReadObjectHooks").Argument(name).ReturnValue();
    const int size = positions.GetSize();
    hooks.Resize(static_cast<uint32_t>(size));
    for (int i = 0; i < size; ++i)
        hooks[static_cast<uint32_t>(i)] = positions.GetSubElement(i).GetVector();
}
