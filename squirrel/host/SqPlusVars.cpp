// Bound variables: the _get and _set metamethods that reach native members
// and static variables through the VarRef records kept in the class (or
// table) under "_v" + the member's name.
//
// An instance variable is read or written only inside an instance whose class
// chain carries the declaring type's tag and whose native object exists;
// anything else fails like a missing value (-1).
#include "squirrel/host/SqPlus.h"

#include "squirrel/host/ScriptStack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace SqPlus
{

namespace
{

// "_v" and at most the first 254 characters of the name.
const size_t VAR_KEY_SIZE = 2 + 254 + 1;
// Room for a formatted error message.
const size_t MESSAGE_SIZE = 257;

void MakeVarKey(char (&key)[VAR_KEY_SIZE], const char* name) { std::snprintf(key, sizeof(key), "_v%.254s", name); }

// Raises the message filled with one text, cut to the message buffer.
SQInteger ThrowFormatted(HSQUIRRELVM vm, const char* format, const char* text)
{
    char message[MESSAGE_SIZE];
    std::snprintf(message, sizeof(message), format, text ? text : "");
    return sq_throwerror(vm, message);
}

const char* SlotName(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (sq_gettype(vm, 2) == OT_STRING)
        sq_getstring(vm, 2, &name);
    return name;
}

// The VarRef stored under "_v" + the name in slot 2, looked up in slot 1.
VarRef* FindVarRef(HSQUIRRELVM vm)
{
    const char* name = SlotName(vm);
    if (!name)
        return nullptr;
    char key[VAR_KEY_SIZE];
    MakeVarKey(key, name);
    void* data = nullptr;
    void* tag = nullptr;
    const CScriptObject object = CScriptObject::CopyFromStack(1);
    if (!object.RawGetUserData(key, &data, &tag))
        return nullptr;
    return static_cast<VarRef*>(data);
}

// The address of an instance variable inside the instance at slot 1.
void* InstanceVarAddress(HSQUIRRELVM vm, const VarRef& variable)
{
    if (variable.m_access & (VAR_ACCESS_CONSTANT | VAR_ACCESS_STATIC))
        return variable.m_address;
    SQUserPointer object = nullptr;
    if (sq_getinstanceup(vm, 1, &object, variable.m_declaringType) < 0 || !object)
    {
        sq_reseterror(vm);
        return nullptr;
    }
    SQUserPointer instanceTag = nullptr;
    sq_gettypetag(vm, 1, &instanceTag);
    ptrdiff_t offset = 0;
    if (instanceTag)
        offset = static_cast<ClassTypeBase*>(instanceTag)->GetOffsetTo(variable.m_declaringType);
    return static_cast<unsigned char*>(object) + offset + variable.m_offset;
}

SQInteger SetText(HSQUIRRELVM vm, ScriptStringVarBase* buffer)
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, 3) != OT_STRING || sq_getstring(vm, 3, &text) < 0)
        return -1;
    const size_t length = std::min<size_t>(std::strlen(text), buffer->m_capacity);
    std::memcpy(buffer->m_text, text, length);
    buffer->m_text[length] = 0;
    sq_pushstring(vm, buffer->m_text, -1);
    return 1;
}

// Copies the native object of the instance in slot 3 into the variable when
// the instance's class is of the variable's native type.
SQInteger SetInstance(HSQUIRRELVM vm, const VarRef& variable, void* address)
{
    SQUserPointer tag = nullptr;
    SQUserPointer source = nullptr;
    if (sq_gettype(vm, 3) != OT_INSTANCE || sq_gettypetag(vm, 3, &tag) < 0 ||
        sq_getinstanceup(vm, 3, &source, nullptr) < 0)
        return sq_throwerror(vm, "INSTANCE type assignment mismatch");
    const ClassTypeBase* type = static_cast<ClassTypeBase*>(tag);
    ptrdiff_t offset = 0;
    while (type && type->vgetCopyFunc() != variable.m_copyFunc)
    {
        offset += type->m_offset;
        type = type->m_base;
    }
    if (!type || !source || !address)
        return sq_throwerror(vm, "INSTANCE type assignment mismatch");
    variable.m_copyFunc(address, static_cast<unsigned char*>(source) + offset);
    sq_push(vm, 3);
    return 1;
}

} // namespace

SQInteger getInstanceVarInfo(HSQUIRRELVM vm, VarRef** variable, void** address)
{
    *variable = FindVarRef(vm);
    if (!*variable)
        return sq_throwerror(vm, "getInstanceVarInfo: Could not retrieve UserData");
    *address = InstanceVarAddress(vm, **variable);
    return 0;
}

SQInteger getVarInfo(HSQUIRRELVM vm, VarRef** variable)
{
    *variable = FindVarRef(vm);
    if (!*variable)
        return sq_throwerror(vm, "getVarInfo: Could not retrieve UserData");
    return 0;
}

namespace
{
// The metamethods' shared steps: the call must carry the object (an instance
// or a table), the name and, for a write, the value.
SQInteger AccessVariable(HSQUIRRELVM vm, SQObjectType objectType, bool write)
{
    VarRef* variable = nullptr;
    void* address = nullptr;
    if (sq_gettop(vm) < (write ? 3 : 2) || sq_gettype(vm, 1) != objectType)
        return -1;
    if (objectType == OT_INSTANCE ? getInstanceVarInfo(vm, &variable, &address) < 0 : getVarInfo(vm, &variable) < 0)
        return -1;
    if (objectType != OT_INSTANCE)
        address = variable->m_address;
    return write ? setVar(vm, variable, address) : getVar(vm, variable, address);
}
} // namespace

SQInteger getInstanceVarFunc(HSQUIRRELVM vm) { return AccessVariable(vm, OT_INSTANCE, false); }
SQInteger setInstanceVarFunc(HSQUIRRELVM vm) { return AccessVariable(vm, OT_INSTANCE, true); }
SQInteger getVarFunc(HSQUIRRELVM vm) { return AccessVariable(vm, OT_TABLE, false); }
SQInteger setVarFunc(HSQUIRRELVM vm) { return AccessVariable(vm, OT_TABLE, true); }

SQInteger setVar(HSQUIRRELVM vm, VarRef* variable, void* address)
{
    if (variable->m_access & (VAR_ACCESS_READ_ONLY | VAR_ACCESS_CONSTANT))
        return ThrowFormatted(vm, "setVar(): Cannot write to constant: %s", SlotName(vm));
    switch (variable->m_type)
    {
        case VAR_TYPE_INT:
        {
            SQInteger value = 0;
            sq_getinteger(vm, 3, &value);
            if (!address)
                return -1;
            *static_cast<int*>(address) = value;
            sq_pushinteger(vm, value);
            return 1;
        }
        case VAR_TYPE_FLOAT:
        {
            SQFloat value = 0.0f;
            sq_getfloat(vm, 3, &value);
            if (!address)
                return -1;
            *static_cast<float*>(address) = value;
            sq_pushfloat(vm, value);
            return 1;
        }
        case VAR_TYPE_BOOL:
        {
            SQBool value = SQFalse;
            sq_getbool(vm, 3, &value);
            if (!address)
                return -1;
            *static_cast<bool*>(address) = value != 0;
            sq_pushbool(vm, value);
            return 1;
        }
        case VAR_TYPE_STRING: return address ? SetText(vm, static_cast<ScriptStringVarBase*>(address)) : -1;
        case VAR_TYPE_USER_POINTER:
            return ThrowFormatted(vm, "setVar(): Cannot write to an SQUserPointer: %s", SlotName(vm));
        case VAR_TYPE_INSTANCE: return SetInstance(vm, *variable, address);
        default: return -1;
    }
}

SQInteger getVar(HSQUIRRELVM vm, VarRef* variable, void* address)
{
    const bool constant = (variable->m_access & VAR_ACCESS_CONSTANT) != 0;
    if (!constant && !address)
        return -1;
    switch (variable->m_type)
    {
        case VAR_TYPE_INT: sq_pushinteger(vm, constant ? variable->m_intValue : *static_cast<int*>(address)); return 1;
        case VAR_TYPE_FLOAT:
            sq_pushfloat(vm, constant ? variable->m_floatValue : *static_cast<float*>(address));
            return 1;
        case VAR_TYPE_BOOL:
            sq_pushbool(vm, constant ? (variable->m_intValue & 1) : *static_cast<unsigned char*>(address) != 0);
            return 1;
        case VAR_TYPE_CONST_STRING:
            if (!constant)
                return sq_throwerror(vm, "getVar(): Invalid type+access: 'const SQChar *' without VAR_ACCESS_CONSTANT");
            sq_pushstring(vm, variable->m_text, -1);
            return 1;
        case VAR_TYPE_STRING:
            if (constant)
                return sq_throwerror(vm,
                                     "getVar(): Invalid type+access: 'ScriptStringVarBase' with VAR_ACCESS_CONSTANT "
                                     "(use VAR_ACCESS_READ_ONLY instead)");
            sq_pushstring(vm, static_cast<ScriptStringVarBase*>(address)->m_text, -1);
            return 1;
        case VAR_TYPE_USER_POINTER:
            if (!address)
                return -1;
            sq_pushuserpointer(vm, address);
            return 1;
        case VAR_TYPE_INSTANCE:
            if (!address)
                return -1;
            if (!CreateNativeClassInstance(vm, variable->m_typeName, address, nullptr))
                return ThrowFormatted(vm, "getVar(): Could not create instance: %s", variable->m_typeName);
            return 1;
        default: return -1;
    }
}

void RegisterInstanceVariable(CScriptObject& scriptClass, ClassTypeBase* declaringType, const VarRef& variable,
                              const char* name)
{
    char key[VAR_KEY_SIZE];
    MakeVarKey(key, name);
    void* data = nullptr;
    void* tag = nullptr;
    // A derived class shares its base's records until it registers its own:
    // a record of another declaring type is left alone and a new one made.
    if (!scriptClass.GetUserData(key, &data, &tag) || !data ||
        static_cast<VarRef*>(data)->m_declaringType != declaringType)
    {
        data = nullptr;
        scriptClass.SetNewUserData(key, sizeof(VarRef), nullptr);
        scriptClass.GetUserData(key, &data, &tag);
    }
    if (!data)
        return;
    VarRef* stored = static_cast<VarRef*>(data);
    *stored = variable;
    stored->m_declaringType = declaringType;
    if (!scriptClass.RawExist("_set"))
    {
        HSQUIRRELVM vm = SquirrelVM::_VM;
        sq_pushobject(vm, scriptClass.GetObject());
        SquirrelVM::CreateFunction(&setInstanceVarFunc, "_set", "sn|b|s|x");
        SquirrelVM::CreateFunction(&getInstanceVarFunc, "_get", "s");
        sq_poptop(vm);
    }
}

} // namespace SqPlus
