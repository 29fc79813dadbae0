// Every begin pushes one value (and, when writing, one name) and every end
// pops them, so balanced calls leave only the root on the stack. An end
// without its begin finds only the root and does nothing.
#include "engine/reflection/ObjectSerializerScript.h"

#include "core/log/Log.h"
#include "engine/reflection/RTTIObject.h"
#include "engine/reflection/RTTIType.h"
#include "squirrel/host/ScriptStrings.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
// Maps a C++ member type to the property type name that selects it. The last branch catches
// everything left over, so a new type without its own branch before it would silently answer
// "Vec3" and claim Vec3 properties.
template <class T>
constexpr const char* ScriptTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else if constexpr (std::is_same_v<T, int>)
        return "Int";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "UInt";
    else if constexpr (std::is_same_v<T, float>)
        return "Float";
    else if constexpr (std::is_same_v<T, String>)
        return "String";
    else if constexpr (std::is_same_v<T, Vec2>)
        return "Vec2";
    else
        return "Vec3";
}

// The gate before each cast of a member pointer: the property's type name is all that ties T to
// the memory behind it. A property without a type matches no T and is therefore skipped.
template <class T>
bool HasType(const CProperty& property)
{
    return property.m_type && std::strcmp(property.m_type->m_name.c_str(), ScriptTypeName<T>()) == 0;
}

// A new "Vector" instance, or null when the scripts have no such class.
CScriptObject MakeVector(const Vec3& vector)
{
    CScriptObject instance = CScriptObject::CreateInstance("Vector");
    // A null instance is passed on unfilled. The field then holds null, which DeserializeType
    // treats as missing, so the member keeps its value on loading.
    if (!instance.IsNull())
        instance.Set(vector);
    return instance;
}

// The field name of the container, read through delegates. The VM's
// built-in delegates answer names such as "len" or "tostring" of any table
// with a native function; that is no field, and reading it would overwrite
// a member that the table does not hold.
template <class TKey>
CScriptObject Field(const CScriptObject& container, const TKey& name)
{
    CScriptObject value = container.GetSubElement(name);
    if (value.GetSqType() == OT_NATIVECLOSURE)
        value.SetNull();
    return value;
}

// False only for false, the integer 0 and the float 0.0.
bool ToBool(const CScriptObject& value)
{
    // The value is judged by its script kind, not by its text: the integer 2 gives true, and so
    // does the string "false". Null would also give true, but DeserializeType returns before it
    // gets here.
    switch (value.GetType())
    {
        case CScriptObject::TYPE_BOOL: return value.GetBool();
        case CScriptObject::TYPE_INTEGER: return value.GetInt() != 0;
        case CScriptObject::TYPE_FLOAT: return value.GetFloat() != 0.0f;
        default: return true;
    }
}
} // namespace

CObjectSerializerScript::CObjectSerializerScript(CScriptObject& root)
{
    m_values.Reserve(2);
    m_values.PushBack(root);
}

// The result says whether T was the property's type, not whether a useful value was stored;
// Serialize uses it to stop trying further types.
template <class T>
bool CObjectSerializerScript::SerializeType(CObject* object, const CProperty& property, CScriptObject& container)
{
    if (!HasType<T>(property))
        return false;
    const T& member = *static_cast<const T*>(property.GetMember(object));
    CScriptObject value;
    if constexpr (std::is_same_v<T, String>)
        value.Set(member.c_str());
    else if constexpr (std::is_same_v<T, Vec2>)
        value = MakeVector(Vec3(member.x, member.y, 0.0f));
    else if constexpr (std::is_same_v<T, Vec3>)
        value = MakeVector(member);
    else
        value.Set(member); // an unsigned member is held as an integer of the same bits
    container.SetValue(property.m_name.c_str(), value);
    return true;
}

// Mirrors SerializeType. The conversion is chosen by the member's type, not by the kind of value
// the script holds. An unsigned member is read through int and cast back, so a field of -1 becomes
// 4294967295.
template <class T>
bool CObjectSerializerScript::DeserializeType(CObject* object, const CProperty& property,
                                              const CScriptObject& container)
{
    if (!HasType<T>(property))
        return false;
    const CScriptObject value = Field(container, property.m_name.c_str());
    // True although nothing was assigned: the type did match, so Deserialize need not try the
    // others.
    if (value.IsNull())
        return true;
    T& member = *static_cast<T*>(property.GetMember(object));
    if constexpr (std::is_same_v<T, bool>)
        member = ToBool(value);
    else if constexpr (std::is_same_v<T, int>)
        member = value.GetInt();
    else if constexpr (std::is_same_v<T, unsigned int>)
        member = static_cast<unsigned int>(value.GetInt());
    else if constexpr (std::is_same_v<T, float>)
        member = value.GetFloat();
    else if constexpr (std::is_same_v<T, String>)
        ReadScriptObject(&member, value);
    else if constexpr (std::is_same_v<T, Vec2>)
        member = Vec2(value.GetFloat(GSQStr_X), value.GetFloat(GSQStr_Y));
    else
        member = value.GetVector();
    return true;
}

void CObjectSerializerScript::Serialize(CObject* object, const CProperty& property)
{
    // The reference stays valid through the chain below because the typed steps never push onto or
    // pop from the value stack.
    CScriptObject& container = Top();
    // The || chain serves as a type switch: it stops at the first step that answers true. The type
    // names differ, so at most one step acts and their order doesn't matter. If none matches, the
    // property is passed over without a log entry.
    SerializeType<bool>(object, property, container) || SerializeType<int>(object, property, container) ||
        SerializeType<unsigned int>(object, property, container) || SerializeType<float>(object, property, container) ||
        SerializeType<String>(object, property, container) || SerializeType<Vec2>(object, property, container) ||
        SerializeType<Vec3>(object, property, container);
}

void CObjectSerializerScript::Deserialize(CObject* object, const CProperty& property)
{
    const CScriptObject& container = Top();
    DeserializeType<bool>(object, property, container) || DeserializeType<int>(object, property, container) ||
        DeserializeType<unsigned int>(object, property, container) ||
        DeserializeType<float>(object, property, container) || DeserializeType<String>(object, property, container) ||
        DeserializeType<Vec2>(object, property, container) || DeserializeType<Vec3>(object, property, container);
}

void CObjectSerializerScript::ReadScriptObject(String* target, const CScriptObject& value)
{
    *target = value.GetStringEx();
}

void CObjectSerializerScript::WriteClassName(const String& name) { Top().Set(GSQStr_className, name.c_str()); }

String CObjectSerializerScript::ReadClassName()
{
    const CScriptObject value = Field(Top(), GSQStr_className);
    // Unlike property fields, the class name isn't converted: a className of 5 is logged and gives
    // the empty String, not "5".
    if (!value.IsString())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CObjectSerializerScript::ReadClassName className not defined\n");
        return String();
    }
    return String(value.GetString());
}

// --- Writing containers ---

void CObjectSerializerScript::OpenForWriting(const String& name, const CScriptObject& container)
{
    // The root has no name, so while writing m_names holds one entry fewer than m_values. The new
    // container isn't attached to its parent here; WriteEnd does that, so one that is never ended
    // doesn't appear in the result.
    m_names.PushBack(name);
    m_values.PushBack(container);
}

void CObjectSerializerScript::WriteArrayBegin(const String& name, int)
{
    // The count is ignored. WriteEnd appends each element, so elements created in advance would
    // end up in front of the real ones.
    OpenForWriting(name, CScriptObject::CreateArray(0));
}

void CObjectSerializerScript::WriteTableBegin(const String& name)
{
    OpenForWriting(name, CScriptObject::CreateTable());
}

void CObjectSerializerScript::WriteTableBegin(int index)
{
    // The longest int, -2147483648, needs 12 characters with its terminator. Inside an array this
    // name goes unused, as the order of the ends sets the positions.
    char name[16];
    std::snprintf(name, sizeof(name), "%d", index);
    OpenForWriting(String(name), CScriptObject::CreateTable());
}

void CObjectSerializerScript::WriteEnd()
{
    // Reading begins push no name, so a write end that follows one also stops here.
    if (m_values.Count() < 2 || m_names.Empty())
        return;
    // Both references point into the stack, so the value must be stored before it is popped. With
    // root, array "a" and a table open, the first end appends the table to the array and the
    // second sets "a" in the root.
    const CScriptObject& closed = Top();
    CScriptObject& parent = m_values[m_values.Count() - 2];
    if (parent.IsArray())
        parent.ArrayPush(closed);
    else if (parent.IsTable())
        parent.SetValue(m_names.Back().c_str(), closed);
    m_values.PopBack();
    m_names.PopBack();
}

// --- Reading containers ---

int CObjectSerializerScript::ReadArrayBegin(const String& name)
{
    // Pushed whatever its kind, so that the matching end removes this value and not the enclosing
    // container. The 0 returned for a non-array gives the caller no elements to read.
    m_values.PushBack(Field(Top(), name.c_str()));
    if (Top().IsArray())
        return Top().GetSize();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadArrayBegin '%s' not an array\n", name.c_str());
    return 0;
}

void CObjectSerializerScript::ReadTableBegin(const String& name)
{
    m_values.PushBack(Field(Top(), name.c_str()));
    if (!Top().IsTable())
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadTableBegin '%s' not a table\n", name.c_str());
}

void CObjectSerializerScript::ReadTableBegin(int index)
{
    // The index goes straight to GetSubElement without Field's filter, since the built-in
    // delegates answer to names, not integers.
    m_values.PushBack(Top().GetSubElement(index));
    if (!Top().IsTable())
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadTableBegin '%d' not a table\n", index);
}

void CObjectSerializerScript::PopValue()
{
    if (m_values.Count() > 1)
        m_values.PopBack();
}

// The typed steps are defined in this source file, so other units can link only to the instances
// listed here. A further type needs a line here, a branch in ScriptTypeName and a step in both
// chains.
#define IRONVALE_SCRIPT_SERIALIZED_TYPE(T)                                                               \
    template bool CObjectSerializerScript::SerializeType<T>(CObject*, const CProperty&, CScriptObject&); \
    template bool CObjectSerializerScript::DeserializeType<T>(CObject*, const CProperty&, const CScriptObject&);

IRONVALE_SCRIPT_SERIALIZED_TYPE(bool)
IRONVALE_SCRIPT_SERIALIZED_TYPE(int)
IRONVALE_SCRIPT_SERIALIZED_TYPE(unsigned int)
IRONVALE_SCRIPT_SERIALIZED_TYPE(float)
IRONVALE_SCRIPT_SERIALIZED_TYPE(String)
IRONVALE_SCRIPT_SERIALIZED_TYPE(Vec2)
IRONVALE_SCRIPT_SERIALIZED_TYPE(Vec3)
#undef IRONVALE_SCRIPT_SERIALIZED_TYPE
