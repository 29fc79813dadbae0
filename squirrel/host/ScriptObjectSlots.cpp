// Script value handles: slot access by every key kind, and arrays. Reads by C
// string or int use the VM's typed reads (a bool only from a bool); reads by a
// constant or a handle take the slot and convert the whole value. Every path
// restores the stack top.
#include "squirrel/host/ScriptObject.h"

#include "squirrel/host/ScriptStack.h"

namespace
{

// Pushes the object and the key, runs op and restores the stack top.
template <class TKey, class TOp>
auto WithKey(const SQObject& object, const TKey& key, TOp op)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    // Declared before the pushes, so it records the caller's top. Its destructor runs after op's
    // return value has been built, so op may still read the stack while it computes its result.
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, object);
    PushScriptKey(vm, key);
    // op finds the object at -2 and the key at -1. It may pop or push freely, but must not return
    // anything that depends on its stack entries staying in place.
    return op(vm);
}

// With raw set, the read sees the object's own slots and runs no metamethod. Otherwise sq_get also
// consults delegates and _get, so script code may run during the read.
template <class TKey>
CScriptObject GetSlot(const SQObject& object, const TKey& key, bool raw)
{
    return WithKey(object, key,
                   [raw](HSQUIRRELVM vm)
                   {
                       CScriptObject result;
                       // A successful get replaces the key with the value, which is then at -1. On
                       // failure result keeps its default state, so a missing slot is not reported
                       // as an error.
                       if ((raw ? sq_rawget(vm, -2) : sq_get(vm, -2)) >= 0)
                           result.GetFromStack(-1);
                       return result;
                   });
}

template <class TKey>
bool KeyExists(const SQObject& object, const TKey& key)
{
    return WithKey(object, key, [](HSQUIRRELVM vm) { return sq_exist(vm, -2) != 0; });
}

// Tests by fetching the slot without metamethods or delegates. A slot that holds null still counts
// as existing, because the result of the fetch decides and not the value.
template <class TKey>
bool RawKeyExists(const SQObject& object, const TKey& key)
{
    return WithKey(object, key, [](HSQUIRRELVM vm) { return sq_rawget(vm, -2) >= 0; });
}

// Raw set of the value that pushValue pushes; a refused set changes nothing.
template <class TKey, class TPush>
void RawSet(const SQObject& object, const TKey& key, TPush pushValue)
{
    WithKey(object, key,
            [&pushValue](HSQUIRRELVM vm)
            {
                // The pushed value moves the key to -2 and the object to -3, hence the index in
                // the set below. pushValue must leave exactly one value on the stack.
                pushValue(vm);
                // On a table a raw set creates a missing slot as well as overwriting an existing
                // one, and calls neither _set nor _newslot. An array accepts only an index it
                // already has.
                sq_rawset(vm, -3);
            });
}

template <class TKey>
void DeleteSlot(const SQObject& object, const TKey& key)
{
    // Values other than tables are left alone without an error. The delete is not raw, so a
    // _delslot metamethod of the table's delegate can take it over.
    if (object._type == OT_TABLE)
        WithKey(object, key, [](HSQUIRRELVM vm) { sq_deleteslot(vm, -2, SQFalse); });
}

// Typed read of the value a found slot left at the top; the default stays
// when the type does not fit.
int ReadInt(HSQUIRRELVM vm)
{
    SQInteger value = 0;
    // Any numeric value fits: a slot holding 3.7 reads as 3. A string such as "12" is not parsed,
    // the call fails and value stays 0.
    sq_getinteger(vm, -1, &value);
    return value;
}

float ReadFloat(HSQUIRRELVM vm)
{
    SQFloat value = 0.0f;
    // An integer slot is converted too, so 2 reads as 2.0, while a string leaves 0.0.
    sq_getfloat(vm, -1, &value);
    return value;
}

bool ReadBool(HSQUIRRELVM vm)
{
    SQBool value = SQFalse;
    sq_getbool(vm, -1, &value);
    return value != 0;
}

// Returns a pointer into the VM's own string, not a copy. It outlives the stack restore only while
// something else, normally the slot, still refers to that string.
const char* ReadString(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, -1) == OT_STRING)
        sq_getstring(vm, -1, &text);
    return text;
}

// The type is checked first, so a full user data block gives null here; GetUserData and
// RawGetUserData read those.
void* ReadUserPointer(HSQUIRRELVM vm)
{
    SQUserPointer pointer = nullptr;
    if (sq_gettype(vm, -1) == OT_USERPOINTER)
        sq_getuserpointer(vm, -1, &pointer);
    return pointer;
}

} // namespace

// --- Getting slots ---

bool CScriptObject::InternalGetSlot(const char* key) const
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, m_obj);
    PushScriptKey(vm, key);
    return sq_get(vm, -2) >= 0;
}

bool CScriptObject::InternalGetSlot(int key) const
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, m_obj);
    PushScriptKey(vm, key);
    return sq_get(vm, -2) >= 0;
}

// These reads take the value into a handle before the stack is restored, so the result holds its
// own reference and stays usable after the slot changes.
CScriptObject CScriptObject::GetSubElement(const char* key) const { return GetSlot(m_obj, key, false); }
CScriptObject CScriptObject::GetSubElement(const CScriptString& key) const { return GetSlot(m_obj, key, false); }
CScriptObject CScriptObject::GetSubElement(int key) const { return GetSlot(m_obj, key, false); }
CScriptObject CScriptObject::GetSubElement(const CScriptObject& key) const { return GetSlot(m_obj, key, false); }
CScriptObject CScriptObject::RawGetSubElement(const char* key) const { return GetSlot(m_obj, key, true); }
CScriptObject CScriptObject::RawGetSubElement(const CScriptString& key) const { return GetSlot(m_obj, key, true); }

bool CScriptObject::Exist(const char* key) const { return KeyExists(m_obj, key); }
bool CScriptObject::Exist(const CScriptString& key) const { return KeyExists(m_obj, key); }
bool CScriptObject::Exist(const CScriptObject& key) const { return KeyExists(m_obj, key); }
bool CScriptObject::RawExist(const char* key) const { return RawKeyExists(m_obj, key); }
bool CScriptObject::RawExist(const CScriptString& key) const { return RawKeyExists(m_obj, key); }

// True both for a missing slot and for one that holds null, since GetSubElement gives a null
// handle in either case. RawExist tells the two apart for the object's own slots.
bool CScriptObject::IsNull(const char* key) const { return GetSubElement(key).IsNull(); }
bool CScriptObject::IsNull(const CScriptString& key) const { return GetSubElement(key).IsNull(); }
bool CScriptObject::IsNull(int key) const { return GetSubElement(key).IsNull(); }
bool CScriptObject::IsNull(const CScriptObject& key) const { return GetSubElement(key).IsNull(); }

// Typed reads by C string or int: InternalGetSlot, read, restore the top.
#define IRONVALE_TYPED_SLOT_READ(Name, Type, Default, Reader)            \
    Type CScriptObject::Name(const char* key) const                      \
    {                                                                    \
        CScriptStackGuard guard(SquirrelVM::_VM);                        \
        return InternalGetSlot(key) ? Reader(SquirrelVM::_VM) : Default; \
    }                                                                    \
    Type CScriptObject::Name(int key) const                              \
    {                                                                    \
        CScriptStackGuard guard(SquirrelVM::_VM);                        \
        return InternalGetSlot(key) ? Reader(SquirrelVM::_VM) : Default; \
    }
// The default covers a missing slot as well as a value of the wrong type, so a caller cannot tell
// a stored 0 from no slot. With GetBool, a slot holding the integer 1 gives false, because
// ReadBool accepts a bool alone.
IRONVALE_TYPED_SLOT_READ(GetInt, int, 0, ReadInt)
IRONVALE_TYPED_SLOT_READ(GetFloat, float, 0.0f, ReadFloat)
IRONVALE_TYPED_SLOT_READ(GetBool, bool, false, ReadBool)
IRONVALE_TYPED_SLOT_READ(GetString, const char*, nullptr, ReadString)
IRONVALE_TYPED_SLOT_READ(GetUserPointer, void*, nullptr, ReadUserPointer)
#undef IRONVALE_TYPED_SLOT_READ

// Converting reads by constant or handle: the slot's whole value converted.
int CScriptObject::GetInt(const CScriptString& key) const { return GetSubElement(key).GetInt(); }
// The overload chosen by the key's type also chooses the conversion rules: these go through the
// handle's own GetInt, GetFloat and GetBool and not through the Read helpers. Changing a key from
// a C string to a constant can therefore change the result for a slot of another type.
int CScriptObject::GetInt(const CScriptObject& key) const { return GetSubElement(key).GetInt(); }
float CScriptObject::GetFloat(const CScriptString& key) const { return GetSubElement(key).GetFloat(); }
float CScriptObject::GetFloat(const CScriptObject& key) const { return GetSubElement(key).GetFloat(); }
bool CScriptObject::GetBool(const CScriptString& key) const { return GetSubElement(key).GetBool(); }
bool CScriptObject::GetBool(const CScriptObject& key) const { return GetSubElement(key).GetBool(); }

// The text stays valid while the slot keeps the string.
const char* CScriptObject::GetString(const CScriptString& key) const { return GetSubElement(key).GetString(); }
const char* CScriptObject::GetString(const CScriptObject& key) const { return GetSubElement(key).GetString(); }

// True means that the slot was found, not that it holds user data. For another type data and tag
// are left unwritten, so callers should preset them and test the pointer.
bool CScriptObject::GetUserData(const char* name, void** data, void** tag) const
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    if (!InternalGetSlot(name))
        return false;
    if (sq_gettype(vm, -1) == OT_USERDATA)
        sq_getuserdata(vm, -1, data, tag);
    return true;
}

// Stricter than GetUserData: true means that the object's own slot holds user data and both
// outputs were requested from it. On false neither output is written.
bool CScriptObject::RawGetUserData(const char* name, void** data, void** tag) const
{
    return WithKey(m_obj, name,
                   [data, tag](HSQUIRRELVM vm)
                   {
                       if (sq_rawget(vm, -2) < 0 || sq_gettype(vm, -1) != OT_USERDATA)
                           return false;
                       sq_getuserdata(vm, -1, data, tag);
                       return true;
                   });
}

// --- Raw sets ---

namespace
{
// Each Push helper returns a small callable that RawSet runs once the object and key are on the
// stack, which is what puts the value above the key.
auto PushBool(bool value)
{
    return [value](HSQUIRRELVM vm) { sq_pushbool(vm, value); };
}
auto PushInt(int value)
{
    return [value](HSQUIRRELVM vm) { sq_pushinteger(vm, value); };
}
auto PushFloat(float value)
{
    return [value](HSQUIRRELVM vm) { sq_pushfloat(vm, value); };
}
// Captures the pointer alone; the VM makes its own string when the callable runs. The text must
// stay valid until RawSet returns, but not longer.
auto PushText(const char* text)
{
    return [text](HSQUIRRELVM vm) { sq_pushstring(vm, text, -1); };
}
auto PushNull()
{
    return [](HSQUIRRELVM vm) { sq_pushnull(vm); };
}
auto PushPointer(void* p)
{
    return [p](HSQUIRRELVM vm) { sq_pushuserpointer(vm, p); };
}
// Captures the handle by reference, so the callable must be used while that handle exists, as it
// is when passed straight to RawSet.
auto PushObject(const CScriptObject& o)
{
    return [&o](HSQUIRRELVM vm) { sq_pushobject(vm, o.GetObject()); };
}
} // namespace

void CScriptObject::Set(const char* key, bool value) { RawSet(m_obj, key, PushBool(value)); }
void CScriptObject::Set(const CScriptString& key, bool value) { RawSet(m_obj, key, PushBool(value)); }
void CScriptObject::Set(int key, bool value) { RawSet(m_obj, key, PushBool(value)); }
void CScriptObject::Set(const char* key, int value) { RawSet(m_obj, key, PushInt(value)); }
void CScriptObject::Set(const CScriptString& key, int value) { RawSet(m_obj, key, PushInt(value)); }
void CScriptObject::Set(int key, int value) { RawSet(m_obj, key, PushInt(value)); }
// The bits are kept but the script sees a signed number: 4294967295 is stored as -1.
void CScriptObject::Set(const char* key, unsigned value) { RawSet(m_obj, key, PushInt(static_cast<int>(value))); }
void CScriptObject::Set(const char* key, float value) { RawSet(m_obj, key, PushFloat(value)); }
void CScriptObject::Set(const CScriptString& key, float value) { RawSet(m_obj, key, PushFloat(value)); }
void CScriptObject::Set(int key, float value) { RawSet(m_obj, key, PushFloat(value)); }
void CScriptObject::Set(const char* key, const char* value) { RawSet(m_obj, key, PushText(value)); }
void CScriptObject::Set(const CScriptString& key, const char* value) { RawSet(m_obj, key, PushText(value)); }
void CScriptObject::Set(int key, const char* value) { RawSet(m_obj, key, PushText(value)); }
// Stores null and keeps the slot, so RawExist still finds the key afterwards. DeleteField removes
// the slot itself.
void CScriptObject::SetNull(const char* key) { RawSet(m_obj, key, PushNull()); }
void CScriptObject::SetNull(const CScriptString& key) { RawSet(m_obj, key, PushNull()); }
void CScriptObject::SetNull(int key) { RawSet(m_obj, key, PushNull()); }
void CScriptObject::SetValue(const char* key, const CScriptObject& value) { RawSet(m_obj, key, PushObject(value)); }
void CScriptObject::SetValue(int key, const CScriptObject& value) { RawSet(m_obj, key, PushObject(value)); }
void CScriptObject::SetUserPointer(const CScriptString& key, void* p) { RawSet(m_obj, key, PushPointer(p)); }
void CScriptObject::SetUserPointer(int key, void* p) { RawSet(m_obj, key, PushPointer(p)); }

void CScriptObject::SetValue(const CScriptObject& key, const CScriptObject& value)
{
    // The copies keep key and value alive even when the set drops the last
    // other reference to either (the value may be this very slot's).
    const CScriptObject keptKey = key;
    const CScriptObject keptValue = value;
    RawSet(m_obj, keptKey, PushObject(keptValue));
}

void CScriptObject::SetValue(const CScriptString& key, const CScriptObject& value)
{
    // The constant's handle is copied for the same reason as in the overload above, and RawSet
    // then takes the key through the handle overload of PushScriptKey.
    const CScriptObject keptKey = key.AsScriptObject();
    const CScriptObject keptValue = value;
    RawSet(m_obj, keptKey, PushObject(keptValue));
}

// The VM allocates and owns the block, which lives as long as the slot or another reference keeps
// it. Its bytes are not initialised here; a caller fetches the block with GetUserData to fill it.
void CScriptObject::SetNewUserData(const char* name, int size, void* tag)
{
    RawSet(m_obj, name,
           [size, tag](HSQUIRRELVM vm)
           {
               sq_newuserdata(vm, static_cast<SQUnsignedInteger>(size));
               // Tagging must come before the raw set, which pops the block. Without a tag the
               // block stays untagged.
               if (tag)
                   sq_settypetag(vm, -1, tag);
           });
}

void CScriptObject::DeleteField(const char* key) { DeleteSlot(m_obj, key); }
void CScriptObject::DeleteField(const CScriptString& key) { DeleteSlot(m_obj, key); }

// Unlike the raw sets, sq_newslot works on tables and classes and lets a _newslot metamethod step
// in. The final SQFalse makes a class member non-static.
void CScriptObject::CreateField(const CScriptObject& key, const CScriptObject& value)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    sq_pushobject(vm, key.m_obj);
    sq_pushobject(vm, value.m_obj);
    sq_newslot(vm, -3, SQFalse);
}

// --- Arrays ---

namespace
{
// Pushes the array and runs op, restoring the stack top; nothing for other values.
template <class TOp>
void WithArray(const SQObject& array, TOp op)
{
    // The check comes before anything is pushed, so the array calls below are silent no-ops on a
    // null handle or a table.
    if (array._type != OT_ARRAY)
        return;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, array);
    op(vm);
}
} // namespace

void CScriptObject::ArrayPush(const CScriptObject& value)
{
    WithArray(m_obj,
              [&value](HSQUIRRELVM vm)
              {
                  sq_pushobject(vm, value.m_obj);
                  sq_arrayappend(vm, -2);
              });
}

// Later elements move up by one: inserting x at 1 into [a, b] gives [a, x, b]. The VM refuses a
// position outside the array, and the result is not reported.
void CScriptObject::ArrayInsert(int position, const CScriptObject& value)
{
    WithArray(m_obj,
              [&value, position](HSQUIRRELVM vm)
              {
                  sq_pushobject(vm, value.m_obj);
                  sq_arrayinsert(vm, -2, position);
              });
}

void CScriptObject::ArrayRemove(int index)
{
    // Nothing is pushed above the array here, so it is at -1, whereas push and insert find it at
    // -2 below their value.
    WithArray(m_obj, [index](HSQUIRRELVM vm) { sq_arrayremove(vm, -1, index); });
}

void CScriptObject::ArrayResize(int size)
{
    // Growing fills the new places with null and shrinking drops the tail: [1, 2, 3] resized to 2
    // leaves [1, 2]. Negative sizes are ignored.
    if (size >= 0)
        WithArray(m_obj, [size](HSQUIRRELVM vm) { sq_arrayresize(vm, -1, size); });
}
