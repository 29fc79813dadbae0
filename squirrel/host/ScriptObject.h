#pragma once
// CScriptObject: the engine's handle to one script value of SquirrelVM::_VM.
// A handle holding a reference-counted value (string, table, array, closure,
// class, instance, user data...) holds one reference on it; copying adds one,
// assigning and destroying release. Numbers, bools, null and user pointers are
// held by value. Every operation goes through the sq_ interface and leaves the
// VM's stack exactly as it found it, on success and on failure.
//
// Keys are C strings, pre-registered CScriptString constants, ints (array
// indexes or integer keys) or handles. "Get" reads through delegates and _get
// metamethods; "RawGet" does not; "Set" is a raw set: a table or class gains or
// replaces the slot, an instance or array only changes an existing member or
// element, anything else stays unchanged.
//
// Failure: nothing is logged and no script error is raised (except "Error
// while creating instance." from CreateInstance); a missing key, a wrong type
// or a refused set gives the default (null, 0, 0.0, false, a null text) or
// changes nothing, and the VM's last error keeps the failure's message.
// Operations that need the root table (CreateInstance by name, the Vec3 and
// Quaternion constructors, GetInstanceClass, DeepClone, IsDeepEqual,
// Debug_Print) find nothing until the host has taken the root table.
//
// Threads: no lock. Only the thread that currently runs the VM may use, copy
// or destroy a handle; a handle must not outlive the VM.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "external/squirrel/include/squirrel.h"
#include "squirrel/host/SquirrelVM.h"

class CScriptString;

class CScriptObject
{
public:
    // What GetType reports.
    enum eType
    {
        TYPE_NULL = 0,
        TYPE_INTEGER = 1,
        TYPE_FLOAT = 2,
        TYPE_BOOL = 3,
        TYPE_STRING = 4,
        TYPE_ARRAY = 5,
        TYPE_TABLE = 6,
        TYPE_INSTANCE = 7,
        TYPE_OTHER = 8 // class, closure, native closure, user data, user pointer, generator, thread, weak ref
    };

    // --- Construction and the whole value ---
    CScriptObject() { sq_resetobject(&m_obj); }
    CScriptObject(const SQObject& obj);
    CScriptObject(const CScriptObject& other);
    explicit CScriptObject(bool value);
    explicit CScriptObject(int value);
    explicit CScriptObject(float value);
    // A new VM string (interned by the VM).
    explicit CScriptObject(const char* text);
    // A new instance of the root class Vector / Quaternion (no constructor
    // call) with X, Y, Z (and W) raw-set; null and "Error while creating
    // instance." when that class is missing.
    explicit CScriptObject(const Vec3& vector);
    explicit CScriptObject(const Quaternion& rotation);
    ~CScriptObject() { ReleaseValue(); }

    CScriptObject& operator=(const CScriptObject& other);
    void SetValue(const CScriptObject& other) { *this = other; }
    void SetNull();
    // Holds null without releasing the old value (its reference was handed on).
    void Reset() { sq_resetobject(&m_obj); }
    void Set(bool value);
    void Set(int value);
    // Held as an integer of the same bits.
    void Set(unsigned value);
    void Set(float value);
    void Set(const char* text);
    void SetUserPointer(void* pointer);
    // Takes the value at stack index idx; the stack is unchanged.
    void GetFromStack(int idx);
    static CScriptObject CopyFromStack(int idx);
    // The value with one reference added for the receiver, who must release it.
    SQObject GetValue() const;
    // The value without a reference, for pushing (sq_pushobject adds its own).
    const SQObject& GetObject() const { return m_obj; }

    static CScriptObject CreateArray(int size);
    static CScriptObject CreateTable();
    // An instance of the class without calling its constructor; on failure
    // logs "Error while creating instance." and returns null.
    static CScriptObject CreateInstance(const CScriptObject& scriptClass);
    // The same for the root-table slot `name`; null without a message when that
    // slot holds no class.
    static CScriptObject CreateInstance(const char* name);

    bool IsNull() const { return m_obj._type == OT_NULL; }
    bool IsTable() const { return m_obj._type == OT_TABLE; }
    bool IsArray() const { return m_obj._type == OT_ARRAY; }
    bool IsString() const { return m_obj._type == OT_STRING; }
    eType GetType() const;
    SQObjectType GetSqType() const { return m_obj._type; }

    // An integer as it is, a float truncated, anything else 0.
    int GetInt() const { return sq_objtointeger(&m_obj); }
    // A float as it is, an integer converted, anything else 0.
    float GetFloat() const { return sq_objtofloat(&m_obj); }
    // Whether the payload is non-zero, whatever the type.
    bool GetBool() const { return static_cast<uint32_t>(m_obj._unVal.raw) != 0; }
    // The text of a string (valid while the value lives); null otherwise.
    const char* GetString() const { return sq_objtostring(&m_obj); }
    // The text of a string as a String; empty otherwise.
    String GetText() const
    {
        const char* text = GetString();
        return String(text ? text : "");
    }
    // The script's tostring form (a _tostring metamethod where one exists).
    String GetStringEx() const;
    // Bytes of a string, elements of an array, slots of a table; else 0.
    int GetSize() const;
    // Floats of the slots X, Y, Z (a missing slot gives 0).
    Vec3 GetVector() const;
    // Floats of the slots W, X, Y, Z.
    Quaternion GetQuaternion() const;
    CScriptObject& Set(const Vec3& vector);
    CScriptObject& Set(const Quaternion& rotation);
    // The root-table name of an instance's class (or of a class itself); "".
    String GetInstanceClass() const;
    // The delegate of a table or user data; null otherwise.
    CScriptObject GetDelegate() const;
    // Sets or (with null) removes the delegate; false when refused.
    bool SetDelegate(const CScriptObject& delegate);
    // A class's attributes of member (or of the class with a null member).
    CScriptObject GetAttributes(const char* member) const;
    bool GetTypeTag(void** out) const;
    bool GetInstanceTypeTag(void** out) const;
    // An instance's user pointer; with a tag only when the instance's class or
    // one of its bases carries it. Null otherwise; the last error is cleared.
    void* GetInstanceUp(void* tag) const;
    void* GetInstanceUP(void* tag) const { return GetInstanceUp(tag); }
    bool SetInstanceUP(void* pointer);
    // A shallow copy of a table, array or instance; any other value itself.
    CScriptObject FlatClone() const;
    // The scripts' root function Clone called with this value.
    CScriptObject DeepClone() const;
    // deep_equal(other, this) of the root table.
    bool IsDeepEqual(const CScriptObject& other) const;
    bool operator==(const CScriptObject& other) const;
    bool operator!=(const CScriptObject& other) const { return !(*this == other); }
    bool operator<(const CScriptObject& other) const;
    // A short text describing the value, for diagnostics.
    String GetDebugValue() const;
    // q_Common.printVal(this) of the root table.
    void Debug_Print() const;
    // Appends the text of every key of a table, array, class or instance
    // ("" for a key that is no string); false for other values.
    bool GetFieldsName(TDynArray<String>& names) const;

    // --- Slot access ---
    CScriptObject GetSubElement(const char* key) const;
    CScriptObject GetSubElement(const CScriptString& key) const;
    CScriptObject GetSubElement(int key) const;
    CScriptObject GetSubElement(const CScriptObject& key) const;
    CScriptObject RawGetSubElement(const char* key) const;
    CScriptObject RawGetSubElement(const CScriptString& key) const;
    bool Exist(const char* key) const;
    bool Exist(const CScriptString& key) const;
    bool Exist(const CScriptObject& key) const;
    bool RawExist(const char* key) const;
    bool RawExist(const CScriptString& key) const;
    // True when the slot is missing or holds null.
    bool IsNull(const char* key) const;
    bool IsNull(const CScriptString& key) const;
    bool IsNull(int key) const;
    bool IsNull(const CScriptObject& key) const;
    int GetInt(const char* key) const;
    int GetInt(const CScriptString& key) const;
    int GetInt(int key) const;
    int GetInt(const CScriptObject& key) const;
    float GetFloat(const char* key) const;
    float GetFloat(const CScriptString& key) const;
    float GetFloat(int key) const;
    float GetFloat(const CScriptObject& key) const;
    // By C string or int: a bool's value only. By constant or handle: whether
    // the value's payload is non-zero, whatever its type.
    bool GetBool(const char* key) const;
    bool GetBool(const CScriptString& key) const;
    bool GetBool(int key) const;
    bool GetBool(const CScriptObject& key) const;
    const char* GetString(const char* key) const;
    const char* GetString(const CScriptString& key) const;
    const char* GetString(int key) const;
    const char* GetString(const CScriptObject& key) const;
    // The member's text as a String; empty when it is missing or no string.
    String GetText(const char* key) const
    {
        const char* text = GetString(key);
        return String(text ? text : "");
    }
    void* GetUserPointer(const char* key) const;
    void* GetUserPointer(int key) const;
    // Get; false when missing. A user data value writes its payload address
    // and type tag (other values leave the outputs as they are).
    bool GetUserData(const char* name, void** data, void** tag) const;
    // Raw get; true only when present and user data.
    bool RawGetUserData(const char* name, void** data, void** tag) const;

    void Set(const char* key, bool value);
    void Set(const CScriptString& key, bool value);
    void Set(int key, bool value);
    void Set(const char* key, int value);
    void Set(const CScriptString& key, int value);
    void Set(int key, int value);
    void Set(const char* key, unsigned value);
    void Set(const char* key, float value);
    void Set(const CScriptString& key, float value);
    void Set(int key, float value);
    void Set(const char* key, const char* value);
    void Set(const CScriptString& key, const char* value);
    void Set(int key, const char* value);
    void SetNull(const char* key);
    void SetNull(const CScriptString& key);
    void SetNull(int key);
    void SetValue(const char* key, const CScriptObject& value);
    void SetValue(const CScriptString& key, const CScriptObject& value);
    void SetValue(int key, const CScriptObject& value);
    void SetValue(const CScriptObject& key, const CScriptObject& value);
    void SetUserPointer(const CScriptString& key, void* pointer);
    void SetUserPointer(int key, void* pointer);
    // Raw-sets a new user data block of size bytes, tagged when tag is set.
    void SetNewUserData(const char* name, int size, void* tag);
    // Deletes a table's slot (delegates and _delslot apply); nothing otherwise.
    void DeleteField(const char* key);
    void DeleteField(const CScriptString& key);
    // New slot: creates or replaces it; on a class adds a member.
    void CreateField(const CScriptObject& key, const CScriptObject& value);

    // --- Arrays (nothing happens unless the value is an array) ---
    void ArrayPush(const CScriptObject& value);
    // Before position; the size appends; outside 0..size nothing changes.
    void ArrayInsert(int position, const CScriptObject& value);
    void ArrayRemove(int index);
    // New elements are null; a negative size changes nothing.
    void ArrayResize(int size);

protected:
    // Pushes the object and the key and gets the slot: true with the object
    // and the value left on the stack, false with the object alone.
    bool InternalGetSlot(const char* key) const;
    bool InternalGetSlot(int key) const;

    void ReleaseValue()
    {
        if (ISREFCOUNTED(m_obj._type))
            sq_release(SquirrelVM::_VM, &m_obj);
    }
    void AddRef()
    {
        if (ISREFCOUNTED(m_obj._type))
            sq_addref(SquirrelVM::_VM, &m_obj);
    }

    SQObject m_obj;
};

// Walks the slots of a table, array, class or instance. While it lives the
// iteration occupies two VM stack slots (the object and the iterator), so
// iterations nest last-in-first-out and code inside the loop must leave the
// stack balanced (every handle operation and call does).
class CScriptObjectIteration
{
public:
    explicit CScriptObjectIteration(const CScriptObject& object);
    ~CScriptObjectIteration();
    CScriptObjectIteration(const CScriptObjectIteration&) = delete;
    CScriptObjectIteration& operator=(const CScriptObjectIteration&) = delete;

    // True with m_key and m_value holding the next slot; false at the end,
    // leaving both as they were.
    bool Next();

    CScriptObject m_key;
    CScriptObject m_value;
    CScriptObject m_object;
};
