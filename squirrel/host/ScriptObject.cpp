// Script value handles: construction, the whole value and its conversions.
// Each operation that pushes anything restores the stack top on every path.
#include "squirrel/host/ScriptObject.h"

#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStack.h"
#include "squirrel/host/ScriptStrings.h"

CScriptObject::CScriptObject(const SQObject& obj)
    : m_obj(obj)
{
    // The handle takes a reference of its own; the one the caller may hold stays the caller's to
    // release.
    AddRef();
}

CScriptObject::CScriptObject(const CScriptObject& other)
    : m_obj(other.m_obj)
{
    AddRef();
}

CScriptObject::CScriptObject(bool value)
{
    // Set releases the old value first, so m_obj must already hold a valid null; otherwise it
    // would act on an uninitialised type and pointer. The other value constructors do the same.
    sq_resetobject(&m_obj);
    Set(value);
}

CScriptObject::CScriptObject(int value)
{
    sq_resetobject(&m_obj);
    Set(value);
}

CScriptObject::CScriptObject(float value)
{
    sq_resetobject(&m_obj);
    Set(value);
}

CScriptObject::CScriptObject(const char* text)
{
    sq_resetobject(&m_obj);
    Set(text);
}

// Delegates to the copy constructor with a fresh instance, then fills its slots. When the class is
// missing the handle is null and the raw sets change nothing.
CScriptObject::CScriptObject(const Vec3& vector)
    : CScriptObject(CreateInstance(GetScriptHostRootTable().GetSubElement("Vector")))
{
    Set(vector);
}

CScriptObject::CScriptObject(const Quaternion& rotation)
    : CScriptObject(CreateInstance(GetScriptHostRootTable().GetSubElement("Quaternion")))
{
    // Stored in the order X, Y, Z, W.
    Set(GSQStr_X, rotation.x);
    Set(GSQStr_Y, rotation.y);
    Set(GSQStr_Z, rotation.z);
    Set(GSQStr_W, rotation.w);
}

CScriptObject& CScriptObject::operator=(const CScriptObject& other)
{
    // Referencing the new value first keeps self-assignment alive.
    SQObject taken = other.m_obj;
    if (ISREFCOUNTED(taken._type))
        sq_addref(SquirrelVM::_VM, &taken);
    // With one reference left, self-assignment counts 1, 2, 1. Releasing first would reach 0 and
    // destroy the value about to be stored. From here on only the local copy is read, not other.
    ReleaseValue();
    m_obj = taken;
    return *this;
}

void CScriptObject::SetNull()
{
    ReleaseValue();
    // Forgetting the released value is essential: the destructor would otherwise release the same
    // reference again.
    sq_resetobject(&m_obj);
}

void CScriptObject::Set(bool value)
{
    ReleaseValue();
    m_obj._type = OT_BOOL;
    m_obj._unVal.raw = value ? 1 : 0;
}

void CScriptObject::Set(int value)
{
    ReleaseValue();
    m_obj._type = OT_INTEGER;
    // Clears the whole payload first, since the integer may be narrower than the pointer that was
    // stored there; no stale bits remain beside it. The float and user pointer setters follow the
    // same rule.
    m_obj._unVal.raw = 0;
    m_obj._unVal.nInteger = value;
}

// Values above the int range come out negative: 4294967295 is held as -1.
void CScriptObject::Set(unsigned value) { Set(static_cast<int>(value)); }

void CScriptObject::Set(float value)
{
    ReleaseValue();
    m_obj._type = OT_FLOAT;
    m_obj._unVal.raw = 0;
    m_obj._unVal.fFloat = value;
}

void CScriptObject::Set(const char* text)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushstring(vm, text, -1);
    // Takes its reference before the pop, while the stack still keeps the string alive. The old
    // value is released only after the new string exists, so text may even point into the string
    // this handle holds.
    GetFromStack(-1);
    sq_poptop(vm);
}

void CScriptObject::SetUserPointer(void* pointer)
{
    ReleaseValue();
    // User pointers are not reference-counted, so the handle never frees or keeps alive what the
    // pointer refers to.
    m_obj._type = OT_USERPOINTER;
    m_obj._unVal.raw = 0;
    m_obj._unVal.pUserPointer = pointer;
}

void CScriptObject::GetFromStack(int idx)
{
    SQObject taken;
    sq_getstackobj(SquirrelVM::_VM, idx, &taken);
    // sq_getstackobj hands out the value without a reference. It is added before the old value
    // goes, because both may be the same object.
    if (ISREFCOUNTED(taken._type))
        sq_addref(SquirrelVM::_VM, &taken);
    ReleaseValue();
    m_obj = taken;
}

CScriptObject CScriptObject::CopyFromStack(int idx)
{
    CScriptObject result;
    result.GetFromStack(idx);
    return result;
}

SQObject CScriptObject::GetValue() const
{
    SQObject value = m_obj;
    if (ISREFCOUNTED(value._type))
        sq_addref(SquirrelVM::_VM, &value);
    return value;
}

CScriptObject CScriptObject::CreateArray(int size)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_newarray(vm, size);
    // The stack holds the only reference to the new array, so the handle must take its own before
    // the pop.
    CScriptObject result = CopyFromStack(-1);
    sq_poptop(vm);
    return result;
}

CScriptObject CScriptObject::CreateTable()
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_newtable(vm);
    CScriptObject result = CopyFromStack(-1);
    sq_poptop(vm);
    return result;
}

CScriptObject CScriptObject::CreateInstance(const CScriptObject& scriptClass)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, scriptClass.m_obj);
    CScriptObject result;
    // A value that is no class, such as the null from a missing root slot, ends up here.
    if (sq_createinstance(vm, -1) < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Error while creating instance.");
        return result;
    }
    result.GetFromStack(-1);
    return result;
}

CScriptObject CScriptObject::CreateInstance(const char* name)
{
    CScriptObject scriptClass = GetScriptHostRootTable().GetSubElement(name);
    // Checking the type first keeps an unknown name silent; the overload below would log a warning
    // for it.
    if (scriptClass.GetSqType() != OT_CLASS)
        return CScriptObject();
    return CreateInstance(scriptClass);
}

CScriptObject::eType CScriptObject::GetType() const
{
    switch (m_obj._type)
    {
        case OT_NULL: return TYPE_NULL;
        case OT_INTEGER: return TYPE_INTEGER;
        case OT_FLOAT: return TYPE_FLOAT;
        case OT_BOOL: return TYPE_BOOL;
        case OT_STRING: return TYPE_STRING;
        case OT_ARRAY: return TYPE_ARRAY;
        case OT_TABLE: return TYPE_TABLE;
        case OT_INSTANCE: return TYPE_INSTANCE;
        default: return TYPE_OTHER;
    }
}

String CScriptObject::GetStringEx() const
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    sq_tostring(vm, -1);
    const SQChar* text = nullptr;
    // The top is the converted text only if the conversion worked; anything but a string there
    // gives an empty result. The String is built before the guard drops the stack's reference to
    // the text.
    if (sq_gettype(vm, -1) != OT_STRING || sq_getstring(vm, -1, &text) < 0 || !text)
        return String();
    return String(text);
}

int CScriptObject::GetSize() const
{
    // sq_getsize also answers for other types, such as the byte size of user data, so those are
    // turned away here.
    if (m_obj._type != OT_STRING && m_obj._type != OT_ARRAY && m_obj._type != OT_TABLE)
        return 0;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, m_obj);
    const SQInteger size = sq_getsize(vm, -1);
    sq_poptop(vm);
    return size;
}

Vec3 CScriptObject::GetVector() const { return Vec3(GetFloat(GSQStr_X), GetFloat(GSQStr_Y), GetFloat(GSQStr_Z)); }

Quaternion CScriptObject::GetQuaternion() const
{
    // The constructor takes W first, unlike the X, Y, Z, W order of the slots' names elsewhere; a
    // swap would compile unnoticed.
    return Quaternion(GetFloat(GSQStr_W), GetFloat(GSQStr_X), GetFloat(GSQStr_Y), GetFloat(GSQStr_Z));
}

// Writes into the held instance or table instead of replacing the handle's value, so every other
// handle on the same object sees the change. The quaternion overload works alike.
CScriptObject& CScriptObject::Set(const Vec3& vector)
{
    Set(GSQStr_X, vector.x);
    Set(GSQStr_Y, vector.y);
    Set(GSQStr_Z, vector.z);
    return *this;
}

CScriptObject& CScriptObject::Set(const Quaternion& rotation)
{
    Set(GSQStr_W, rotation.w);
    Set(GSQStr_X, rotation.x);
    Set(GSQStr_Y, rotation.y);
    Set(GSQStr_Z, rotation.z);
    return *this;
}

CScriptObject CScriptObject::GetDelegate() const
{
    CScriptObject result;
    if (m_obj._type != OT_TABLE && m_obj._type != OT_USERDATA)
        return result;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    if (sq_getdelegate(vm, -1) >= 0)
        result.GetFromStack(-1);
    return result;
}

bool CScriptObject::SetDelegate(const CScriptObject& delegate)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    sq_pushobject(vm, delegate.m_obj);
    // The delegate lies on top, so -2 is the object that receives it. The guard clears whatever
    // remains, also after a refusal.
    return sq_setdelegate(vm, -2) >= 0;
}

CScriptObject CScriptObject::GetAttributes(const char* member) const
{
    CScriptObject result;
    if (m_obj._type != OT_CLASS)
        return result;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    if (member)
        sq_pushstring(vm, member, -1);
    else
        sq_pushnull(vm);
    // A null key asks for the attributes of the class itself. The key sits above the class, hence
    // index -2.
    if (sq_getattributes(vm, -2) >= 0)
        result.GetFromStack(-1);
    return result;
}

bool CScriptObject::GetTypeTag(void** out) const { return sq_getobjtypetag(&m_obj, out) >= 0; }

bool CScriptObject::GetInstanceTypeTag(void** out) const { return sq_getobjtypetag(&m_obj, out) >= 0; }

void* CScriptObject::GetInstanceUp(void* tag) const
{
    if (m_obj._type != OT_INSTANCE)
        return nullptr;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    SQUserPointer pointer = nullptr;
    if (sq_getinstanceup(vm, -1, &pointer, tag) < 0)
    {
        // A tag mismatch is an ordinary answer here, so its error must not linger as the VM's last
        // error.
        sq_reseterror(vm);
        return nullptr;
    }
    return pointer;
}

// Only the address is stored; this call neither takes ownership of the pointee nor frees a pointer
// set earlier.
bool CScriptObject::SetInstanceUP(void* pointer)
{
    if (m_obj._type != OT_INSTANCE)
        return false;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    return sq_setinstanceup(vm, -1, pointer) >= 0;
}

// Nested values stay shared: changing a table inside the copy also changes it in the original. A
// value of another type returns as a second handle on itself.
CScriptObject CScriptObject::FlatClone() const
{
    if (m_obj._type != OT_TABLE && m_obj._type != OT_ARRAY && m_obj._type != OT_INSTANCE)
        return *this;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, m_obj);
    CScriptObject result;
    // When cloning fails the result stays null, not a handle on the original.
    if (sq_clone(vm, -1) >= 0)
        result.GetFromStack(-1);
    return result;
}

bool CScriptObject::operator==(const CScriptObject& other) const
{
    return sq_isequal(SquirrelVM::_VM, &m_obj, &other.m_obj) != 0;
}

bool CScriptObject::operator<(const CScriptObject& other) const
{
    // sq_cmp compares the top (this value) with the value below it.
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, other.m_obj);
    // The push order decides the direction: with 1 here and 2 in other, 1 is compared with 2, the
    // result is negative and the operator gives true.
    sq_pushobject(vm, m_obj);
    return sq_cmp(vm) < 0;
}
