#pragma once
// A script class's methods added from the list of its names in the order the
// class presents them, each name taken from the first row of that name among
// the class's groups of rows (its own targets, its accessors), else from a
// fallback that adds rows shared by several classes by name. A row adds one
// method: an instance method checked as ScriptMethods.h says, or a static
// function.
//
// Failure: a name that nothing adds is logged as an error and left out, so
// the class's member list shows the gap.
// Threads: the thread that runs the VM.

#include "core/log/Log.h"
#include "squirrel/bind/ScriptMethods.h"

#include <cstring>
#include <initializer_list>
#include <span>

namespace SquirrelBind
{
struct SScriptMethodRow
{
    const char* m_name;
    void (*m_add)(CExistingClass& scriptClass, const char* name);
};
using TScriptMethodRows = std::span<const SScriptMethodRow>;
// Adds the shared row of that name; false when there is none.
using TScriptMethodFallback = bool (*)(CExistingClass& scriptClass, const char* name);

template <class C, auto Method, C* (*Live)(C*) = &AnyReceiver<C>>
void AddMethodRow(CExistingClass& scriptClass, const char* name)
{
    AddCheckedMethod<C, Method, Live>(scriptClass, name);
}

template <auto Function>
void AddStaticRow(CExistingClass& scriptClass, const char* name)
{
    scriptClass.StaticFunc(Function, name);
}

inline void AddMethodsInOrder(const char* className, std::initializer_list<const char*> names,
                              std::initializer_list<TScriptMethodRows> groups, TScriptMethodFallback fallback)
{
    CExistingClass scriptClass(className);
    for (const char* name : names)
    {
        const SScriptMethodRow* found = nullptr;
        for (TScriptMethodRows rows : groups)
            for (const SScriptMethodRow& row : rows)
                if (!found && std::strcmp(row.m_name, name) == 0)
                    found = &row;
        if (found)
            found->m_add(scriptClass, name);
        else if (!fallback(scriptClass, name))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "%s.%s has no target\n", className, name);
    }
}
} // namespace SquirrelBind
