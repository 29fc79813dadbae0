// Reading script values in the binary value format (formats 1 and 2). Every
// count and length is checked against the bytes left before anything is
// built, and nesting is bounded, so damaged data fails instead of exhausting
// memory or the native stack.
#include "core/log/Log.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelSerialization.h"

#include <cstdlib>

namespace
{
// Texts up to this size are assembled without a heap block.
const uint32_t SMALL_TEXT = 128;
} // namespace

// The word is consumed in both formats and handed back through firstWord. For format 1 the caller
// must give it to SetPendingTag before the first Get, otherwise the first tag is lost and the rest
// is read out of step.
int CSquirrelRead::DecideFormat(IByteSource& source, uint32_t& firstWord, bool& firstWordRead)
{
    firstWord = 0;
    // The length test comes first, so a source with fewer than four bytes is left unread and comes
    // out as format 1 with firstWordRead false.
    firstWordRead =
        source.GetBytesLeft() >= sizeof(firstWord) && source.Read(&firstWord, sizeof(firstWord)) == sizeof(firstWord);
    return firstWordRead && firstWord == SquirrelSerialization::FORMAT2_HEADER ? 2 : 1;
}

// True means that one whole value was read; bytes left over behind it are not looked at.
bool SquirrelSerialization::LoadFromMemory(char* data, unsigned length, CScriptObject& out)
{
    CBufferByteSource source(data, length);
    uint32_t firstWord = 0;
    bool firstWordRead = false;
    const int format = CSquirrelRead::DecideFormat(source, firstWord, firstWordRead);
    CSquirrelRead reader(source, format);
    if (format == 1)
    {
        // The word was the first tag; fewer than four bytes hold no tag at all.
        if (!firstWordRead)
            return false;
        reader.SetPendingTag(firstWord);
    }
    return reader.Get(out);
}

// A short source is refused before it is read, so its position does not move. A count of zero
// succeeds without touching either side, which lets an empty string through.
bool CSquirrelRead::ReadBytes(void* bytes, uint32_t count)
{
    if (m_source.GetBytesLeft() < count)
        return false;
    return count == 0 || m_source.Read(bytes, count) == count;
}

bool CSquirrelRead::ReadTag(uint32_t& index)
{
    if (m_format == 2)
    {
        uint16_t tag = 0;
        if (!ReadBytes(&tag, sizeof(tag)))
            return false;
        index = tag;
        return true;
    }
    // Format 1: the tag is a bit mask and the lowest set bit gives the type, so 0x10 gives 4, the
    // string type. The word taken by DecideFormat is used once, then tags come from the source.
    uint32_t mask = m_pendingTag;
    if (m_hasPendingTag)
        m_hasPendingTag = false;
    else if (!ReadBytes(&mask, sizeof(mask)))
        return false;
    // __builtin_ctz is undefined for zero. 32 lies above _RT_WEAKREF, so Get refuses an empty mask
    // as an unknown type.
    index = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 32;
    return true;
}

// Refuses a count that the bytes left cannot hold, before the caller builds anything. A format-2
// table needs at least 4 bytes a pair, so a count of 1000 with 100 bytes left fails. The product
// is taken in 64 bits because a large count would wrap in 32.
bool CSquirrelRead::ReadCount(int32_t& count, uint32_t smallestItem)
{
    if (!ReadBytes(&count, sizeof(count)))
        return false;
    // A negative count is read as an empty container, not as damage.
    if (count <= 0)
    {
        count = 0;
        return true;
    }
    // Every item takes at least smallestItem bytes.
    return static_cast<uint64_t>(count) * smallestItem <= m_source.GetBytesLeft();
}

bool CSquirrelRead::Get(CScriptObject& out) { return Get(out, 0); }

bool CSquirrelRead::Get(CScriptObject& out, int depth)
{
    // The outermost value has depth 0 and each container adds one, so depth 256 is still read and
    // 257 is refused.
    if (depth > SquirrelSerialization::MAX_DEPTH)
        return false;
    uint32_t index = 0;
    if (!ReadTag(index))
        return false;
    // This test also keeps the GSquirrelTypes lookup in the default case inside its 17 entries.
    if (index > _RT_WEAKREF)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Squirrel deserialization error! Object of type %u is not supported, unknown type!\n", index);
        return false;
    }
    switch (index)
    {
        case _RT_NULL: out.SetNull(); return true;
        case _RT_INTEGER:
        {
            int32_t value = 0;
            if (!ReadBytes(&value, sizeof(value)))
                return false;
            out = CScriptObject(static_cast<int>(value));
            return true;
        }
        case _RT_FLOAT:
        {
            float value = 0;
            if (!ReadBytes(&value, sizeof(value)))
                return false;
            out = CScriptObject(value);
            return true;
        }
        case _RT_BOOL:
        {
            uint8_t value = 0;
            if (!ReadBytes(&value, sizeof(value)))
                return false;
            out = CScriptObject(value != 0);
            return true;
        }
        case _RT_STRING: return ReadString(out);
        case _RT_TABLE: return ReadTable(out, depth);
        case _RT_ARRAY: return ReadArray(out, depth);
        case _RT_INSTANCE: return ReadInstance(out, depth);
        // CSquirrelWrite puts a length and a text behind the tag of an unsupported type. The text
        // is read first, so that cut-off data fails silently and only a complete entry is logged
        // by its type name.
        default:
        {
            CScriptObject text;
            if (!ReadString(text))
                return false;
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "Squirrel deserialization error! Object of type %s is not supported!\n",
                              GSquirrelTypes[index]);
            return false;
        }
    }
}

// The length is compared with the bytes left before memory is taken for it. A text of 127 bytes
// still uses the stack buffer, one of 128 goes to the heap. On failure out is not changed.
bool CSquirrelRead::ReadString(CScriptObject& out)
{
    uint32_t length = 0;
    if (!ReadBytes(&length, sizeof(length)) || length > m_source.GetBytesLeft())
        return false;
    char small[SMALL_TEXT];
    char* text = length < SMALL_TEXT ? small : static_cast<char*>(std::malloc(length + 1));
    if (!text)
        return false;
    const bool ok = ReadBytes(text, length);
    if (ok)
    {
        // The whole text, embedded zeros included.
        HSQUIRRELVM vm = SquirrelVM::_VM;
        // The buffer has no closing zero, so the length must be passed. The string is popped again
        // once out holds it, which leaves the VM stack as it was.
        sq_pushstring(vm, text, length);
        out.GetFromStack(-1);
        sq_poptop(vm);
    }
    if (text != small)
        std::free(text);
    return ok;
}

bool CSquirrelRead::ReadTable(CScriptObject& out, int depth)
{
    int32_t count = 0;
    if (!ReadCount(count, 2 * TagSize()))
        return false;
    out = CScriptObject::CreateTable();
    for (int32_t i = 0; i < count; ++i)
    {
        CScriptObject key;
        CScriptObject value;
        if (!Get(key, depth + 1) || !Get(value, depth + 1))
            return false;
        // A pair with a null key is dropped only after its value was read, so that the next pair
        // starts at the right byte.
        if (!key.IsNull())
            out.SetValue(key, value);
    }
    return true;
}

bool CSquirrelRead::ReadArray(CScriptObject& out, int depth)
{
    int32_t count = 0;
    if (!ReadCount(count, TagSize()))
        return false;
    out = CScriptObject::CreateArray(0);
    // The resize is bounded by ReadCount: in format 2 an array of 10 elements gets here only with
    // at least 20 bytes left.
    out.ArrayResize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        CScriptObject element;
        if (!Get(element, depth + 1))
            return false;
        out.SetValue(i, element);
    }
    return true;
}

// Reads the class name, creates the instance and runs its constructor without arguments before any
// data is applied, so that stored members replace what the constructor set.
bool CSquirrelRead::ReadInstance(CScriptObject& out, int depth)
{
    CScriptObject name;
    CScriptObject scriptClass;
    if (!Get(name, depth + 1) || !FindClass(name, scriptClass))
        return false;
    out = CScriptObject::CreateInstance(scriptClass);
    // A root slot of that name that holds no class gives no instance.
    if (out.IsNull())
        return false;
    {
        CScriptCallObject instance(out);
        instance.CallMethod(GSQStr_constructor);
    }
    // The writer chooses this form when the instance has Serialize, the reader when it has
    // Deserialize. A script class must therefore define both or neither, or the bytes are taken
    // for the wrong form.
    if (out.Exist(GSQStr_Deserialize))
    {
        CScriptObject data;
        if (!Get(data, depth + 1))
            return false;
        CScriptCallObject instance(out);
        instance.CallMethod(GSQStr_Deserialize).Argument(data);
        return true;
    }
    if (out.Exist(GSQStr___ci))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Problem while deserializing data. Deserializer not defined for native class %s!\n",
                          name.GetStringEx().c_str());
        return false;
    }
    // The member list carries no count; a null in key position ends it. Each pass uses up at least
    // one tag, so damaged data runs out of bytes instead of looping on.
    for (;;)
    {
        CScriptObject key;
        if (!Get(key, depth + 1))
            return false;
        if (key.IsNull())
            return true;
        CScriptObject value;
        if (!Get(value, depth + 1))
            return false;
        out.SetValue(key, value);
    }
}

// Walks the root table for the name and keeps a hit for the life of the reader, so that many
// instances of one class cost one walk. A missing name is not kept: it is searched for and logged
// again each time.
bool CSquirrelRead::FindClass(CScriptObject& name, CScriptObject& classOut)
{
    const String key(name.GetStringEx());
    if (const auto* cached = m_classes.Find(key); cached != m_classes.end())
    {
        classOut = cached->second;
        return true;
    }
    classOut.SetNull();
    {
        CScriptObjectIteration it(GetScriptHostRootTable());
        while (it.Next())
        {
            if (it.m_key == name)
            {
                classOut = it.m_value;
                m_classes.Insert(key, classOut);
                break;
            }
        }
    }
    if (classOut.IsNull())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Squirrel deserialization error! Couldn't find serialized class.\n");
        return false;
    }
    return true;
}
