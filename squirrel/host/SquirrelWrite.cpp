// Writing script values in the binary value format (format 2 tags).
#include "core/log/Log.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStack.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelSerialization.h"

#include <cstring>

// The position is the type index that both reader and writer use for lookup, so the order must
// follow the _RT_ values: entry 4 is the string type.
const char* const GSquirrelTypes[17] = {
    "_RT_NULL",   "_RT_INTEGER",   "_RT_FLOAT",   "_RT_BOOL",          "_RT_STRING",    "_RT_TABLE",
    "_RT_ARRAY",  "_RT_USERDATA",  "_RT_CLOSURE", "_RT_NATIVECLOSURE", "_RT_GENERATOR", "_RT_USERPOINTER",
    "_RT_THREAD", "_RT_FUNCPROTO", "_RT_CLASS",   "_RT_INSTANCE",      "_RT_WEAKREF"};

// A partial write counts as failure. With a count of zero the pointer is not used, so it may be
// null.
bool CSquirrelWrite::WriteBytes(const void* bytes, uint32_t count)
{
    return count == 0 || m_sink.Write(bytes, count) == count;
}

// Clears the depth flag so that one writer can go on to another value after a refused one. The
// format-2 header is not written here; without it in front, LoadFromMemory would take these u16
// tags for format-1 masks.
bool CSquirrelWrite::Put(const CScriptObject& value)
{
    m_tooDeep = false;
    return Put(value, 0);
}

bool CSquirrelWrite::Put(const CScriptObject& value, int depth)
{
    // Deeper data (a table that holds itself, for one) would never read back.
    // Once too deep, the rest is abandoned, so that a value holding itself
    // twice does not branch without end.
    if (m_tooDeep)
        return false;
    // The outermost value has depth 0, the same count as in CSquirrelRead::Get, so whatever passes
    // here is not too deep for the reader.
    if (depth > SquirrelSerialization::MAX_DEPTH)
    {
        m_tooDeep = true;
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Squirrel serialization error! Value nested deeper than %d levels.\n",
                          SquirrelSerialization::MAX_DEPTH);
        return false;
    }
    const SQObject& object = value.GetObject();
    const uint32_t index = _RAW_TYPE(static_cast<uint32_t>(object._type));
    if (!WriteValue<uint16_t>(static_cast<uint16_t>(index)))
        return false;
    switch (index)
    {
        case _RT_NULL: return true;
        case _RT_INTEGER: return WriteValue<int32_t>(static_cast<int32_t>(value.GetInt()));
        case _RT_FLOAT: return WriteValue<float>(value.GetFloat());
        case _RT_BOOL: return WriteValue<uint8_t>(value.GetBool() ? 1 : 0);
        case _RT_STRING:
        {
            // The whole string, embedded zeros included.
            const uint32_t length = static_cast<uint32_t>(value.GetSize());
            return WriteValue<uint32_t>(length) && WriteBytes(value.GetString(), length);
        }
        case _RT_TABLE: return PutTable(value, depth);
        case _RT_ARRAY: return PutArray(value, depth);
        case _RT_INSTANCE: return PutInstance(value, depth);
        default: return PutUnsupported(value, index);
    }
}

// Writes the length and text that the reader's default case expects, then fails in any case, which
// is why the results of the two writes are not used. The guard takes the object and its text off
// the VM stack again.
bool CSquirrelWrite::PutUnsupported(const CScriptObject& value, uint32_t index)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, value.GetObject());
    sq_tostring(vm, -1);
    const SQChar* text = nullptr;
    sq_getstring(vm, -1, &text);
    // The length stops at the first embedded zero, unlike that of a real string value. Without a
    // text it is 0 and nothing follows it.
    const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    WriteValue<uint32_t>(length);
    WriteBytes(text, length);
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "Squirrel serialization error! Object of type %s is not supported! Tree:\n%s\n",
                      GSquirrelTypes[index], "USE DEBUG BUILD!");
    return false;
}

// Put stands to the left of && so that it still runs after an earlier failure: the remaining pairs
// are written and their problems logged too. Once the depth flag is set, those calls return at
// once.
bool CSquirrelWrite::PutTable(const CScriptObject& value, int depth)
{
    bool ok = WriteValue<uint32_t>(static_cast<uint32_t>(value.GetSize()));
    CScriptObjectIteration it(value);
    while (it.Next())
    {
        ok = Put(it.m_key, depth + 1) && ok;
        ok = Put(it.m_value, depth + 1) && ok;
    }
    return ok;
}

// The elements follow the count without their indexes, so order alone places them. An array of two
// integers takes 18 bytes: tag 2, count 4, and twice 2 + 4.
bool CSquirrelWrite::PutArray(const CScriptObject& value, int depth)
{
    const int count = value.GetSize();
    bool ok = WriteValue<uint32_t>(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        ok = Put(value.GetSubElement(i), depth + 1) && ok;
    return ok;
}

// Resolves the class first, because the reader needs its root-table name before it can create
// anything. If the class has no name there, only the instance tag has been written by then.
bool CSquirrelWrite::PutInstance(const CScriptObject& value, int depth)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptObject scriptClass;
    {
        CScriptStackGuard guard(vm);
        sq_pushobject(vm, value.GetObject());
        if (sq_getclass(vm, -1) >= 0)
            scriptClass.GetFromStack(-1);
    }
    const CScriptObject attributes = scriptClass.GetAttributes(nullptr);
    // The class attribute "serialize" decides only whether a warning is logged; the instance is
    // written either way.
    const bool serializable = !attributes.IsNull() && attributes.GetBool("serialize");
    CScriptObject name;
    if (!FindClassName(scriptClass.GetObject(), name))
        return false;
    if (!serializable && std::strcmp(name.GetString(), "CForceInfo") != 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Problem while serializing data. Trying to serialize instance of unserializable class %s!",
                          name.GetString());
    bool ok = Put(name, depth + 1);
    if (value.Exist(GSQStr_Serialize))
    {
        // The value that Serialize returns stands for the whole instance, and no member list
        // follows. The reader hands it to Deserialize.
        CScriptCallObject instance(value);
        return Put(instance.CallMethod(GSQStr_Serialize).ReturnValue(), depth + 1) && ok;
    }
    if (value.Exist(GSQStr___ci))
    {
        // The reader refuses such data, so the write fails too.
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Problem while serializing data. Serializer not defined for native class %s!\n",
                          name.GetString());
        return false;
    }
    return PutMembers(value, scriptClass, depth) && ok;
}

// Takes the member names from the class and the values from the instance. Functions are left out
// because the reader gets them back with the class when it creates the instance.
bool CSquirrelWrite::PutMembers(const CScriptObject& instance, const CScriptObject& scriptClass, int depth)
{
    bool ok = true;
    CScriptObjectIteration it(scriptClass);
    while (it.Next())
    {
        const SQObjectType type = it.m_value.GetSqType();
        if (type == OT_CLOSURE || type == OT_NATIVECLOSURE || type == OT_FUNCPROTO)
            continue;
        ok = Put(it.m_key, depth + 1) && ok;
        ok = Put(instance.GetSubElement(it.m_key), depth + 1) && ok;
    }
    // A bare null tag where the next key would stand ends the list. It is written after a failed
    // member as well. A member whose value is null does not end the list, since the reader tests
    // only keys.
    return WriteValue<uint16_t>(_RT_NULL) && ok;
}

// The reverse of CSquirrelRead::FindClass: finds the root slot that holds this very class,
// compared by pointer. A class stored under two names gets the one the walk meets first. Hits are
// kept per class pointer, failures are not.
bool CSquirrelWrite::FindClassName(const SQObject& classObject, CScriptObject& nameOut)
{
    const void* key = classObject._unVal.pClass;
    if (const auto* cached = m_classNames.Find(key); cached != m_classNames.end())
    {
        nameOut = CScriptObject(cached->second.c_str());
        return true;
    }
    nameOut.SetNull();
    if (classObject._type == OT_CLASS)
    {
        CScriptObjectIteration it(GetScriptHostRootTable());
        while (it.Next())
        {
            if (it.m_value.GetSqType() == OT_CLASS && it.m_value.GetObject()._unVal.pClass == classObject._unVal.pClass)
            {
                nameOut = it.m_key;
                break;
            }
        }
    }
    // A class found under a key that is not a string counts as unregistered, since the stream
    // names classes by string.
    if (!nameOut.IsString())
    {
        GLogSystem.PrintF(
            nullptr, LOG_ERROR,
            "Squirrel serialization error! Trying to serialize instance of class not registered in root table.\n");
        return false;
    }
    m_classNames.Insert(key, String(nameOut.GetString()));
    return true;
}
