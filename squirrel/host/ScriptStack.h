#pragma once
// Stack helpers shared by the handle, call and binding code: a guard that puts
// the VM's stack top back on every path, and key pushing for each key kind.

#include "squirrel/host/ScriptString.h"

// Restores the stack top it found when it goes out of scope.
class CScriptStackGuard
{
public:
    explicit CScriptStackGuard(HSQUIRRELVM vm)
        : m_vm(vm)
        , m_top(sq_gettop(vm))
    {
    }
    ~CScriptStackGuard() { sq_settop(m_vm, m_top); }
    CScriptStackGuard(const CScriptStackGuard&) = delete;
    CScriptStackGuard& operator=(const CScriptStackGuard&) = delete;

private:
    HSQUIRRELVM m_vm;
    SQInteger m_top;
};

inline void PushScriptKey(HSQUIRRELVM vm, const char* key) { sq_pushstring(vm, key, -1); }
inline void PushScriptKey(HSQUIRRELVM vm, int key) { sq_pushinteger(vm, key); }
inline void PushScriptKey(HSQUIRRELVM vm, const CScriptString& key) { sq_pushobject(vm, key.GetObject()); }
inline void PushScriptKey(HSQUIRRELVM vm, const CScriptObject& key) { sq_pushobject(vm, key.GetObject()); }
