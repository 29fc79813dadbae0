#pragma once
// Fixture of the script class tests: the manager tests' fixture (the real
// host with every class registered, a fresh current folder), the members of
// a registered class in the order they were registered, and native objects
// handed to scripts under a root-table name.
//
// Scripts cannot see the order of a class's members (iterating a class
// walks its hash table), so ScriptClassMembers reads the VM's own record: a
// class numbers its methods and its fields in the order they were added.
// Methods are the names scripts call (the binding's own _get and _set left
// out); variables are the "_v" fields the binding adds, named without the
// prefix.

#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "squirrel/bind/ScriptClassAdd.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/squirrel/bind/ManagersFixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

enum class EScriptMember
{
    Method,
    Variable,
};

// The class's members of that kind in registration order; empty when the
// root table holds no class of that name.
inline std::vector<std::string> ScriptClassMembers(const char* className, EScriptMember kind)
{
    const CScriptObject found = SquirrelBind::RootClass(className);
    if (found.GetSqType() != OT_CLASS)
        return {};
    SQClass* scriptClass = _class(found.GetObject());
    std::vector<std::pair<SQInteger, std::string>> members;
    SQObjectPtr position, key, word;
    for (SQInteger next; (next = scriptClass->_members->Next(false, position, key, word)) != -1; position = next)
    {
        const std::string name = _stringval(key);
        if (kind == EScriptMember::Method && _ismethod(word) && !name.starts_with("_"))
            members.emplace_back(_member_idx(word), name);
        else if (kind == EScriptMember::Variable && _isfield(word) && name.starts_with("_v"))
            members.emplace_back(_member_idx(word), name.substr(2));
    }
    std::sort(members.begin(), members.end());
    std::vector<std::string> names;
    for (const auto& member : members)
        names.push_back(member.second);
    return names;
}

// A class and its methods as scripts should see them, in registration order.
struct SScriptClassMethods
{
    const char* m_class;
    std::vector<std::string> m_methods;
};

// A derived class's methods in registration order: its base's, each of the
// class's own rows in the place of the inherited one of its name, then its
// new rows in order.
inline std::vector<std::string> DerivedClassMethods(const std::vector<std::string>& base,
                                                    const std::vector<std::string>& own)
{
    std::vector<std::string> methods = base;
    for (const std::string& name : own)
        if (std::find(base.begin(), base.end(), name) == base.end())
            methods.push_back(name);
    return methods;
}

// The base's methods that the derived class's own list names, in the base's
// order.
inline std::vector<std::string> RegisteredAgain(const std::vector<std::string>& base,
                                                const std::vector<std::string>& own)
{
    std::vector<std::string> names;
    for (const std::string& name : base)
        if (std::find(own.begin(), own.end(), name) != own.end())
            names.push_back(name);
    return names;
}

// The names of the base's methods that the derived class registers again
// (a different closure) and of those it inherits (the base's closure).
inline std::vector<std::string> ReplacedMethods(const char* derived, const char* base,
                                                const std::vector<std::string>& baseMethods, bool replaced)
{
    std::vector<std::string> names;
    for (const std::string& name : baseMethods)
        if (ScriptValue(std::string(derived) + "." + name + " != " + base + "." + name).GetBool() == replaced)
            names.push_back(name);
    return names;
}

// Sets the root-table slot name to an instance of T's class wrapping object
// (which the instance does not own).
template <class T>
void PutNative(const char* name, T* object)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, GetScriptHostRootTable().GetObject());
    sq_pushstring(vm, name, -1);
    ASSERT_TRUE(CreateNativeClassInstance(vm, SqPlus::ClassType<T>::Get()->GetTypeName(), object, nullptr));
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
}

// The native object of the instance that the expression gives; null for
// anything else.
template <class T>
T* NativeOf(const std::string& expression)
{
    return static_cast<T*>(ScriptValue(expression).GetInstanceUP(SqPlus::ClassType<T>::Get()));
}

using ScriptClassesTest = ScriptManagersTest;
