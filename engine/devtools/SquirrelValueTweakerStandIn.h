#pragma once
// Stand-in for the script value tweaker window of the developer tools until
// they are built: what the script host and the scripts' Debug functions need
// of it, under its real name. The host creates one on first request and
// deletes it through the virtual destructor when the VM's owner goes. A
// tweaked variable is kept by name (a second one of a name replaces the
// first) until StopTweaking; there is no window, so values change only when
// a caller sets them. The developer tools replace this file.

#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

#include <map>
#include <memory>
#include <string>

// A value offered for tweaking: its kind, current value, range and the
// script callback that hears of changes.
class CSquirrelVar
{
public:
    enum EKind
    {
        KIND_INT = 1,
        KIND_FLOAT = 2,
        KIND_VECTOR = 3,
    };

    EKind m_kind = KIND_INT;
    std::string m_name;
    int m_int = 0;
    float m_float = 0.0f;
    Vec3 m_vector{0.0f, 0.0f, 0.0f};
    bool m_bounded = false;
    float m_min = 0.0f;
    float m_max = 0.0f;
    CScriptObject m_callback;
};

class CSquirrelValueTweaker
{
public:
    CSquirrelValueTweaker() = default;
    virtual ~CSquirrelValueTweaker() = default;
    CSquirrelValueTweaker(const CSquirrelValueTweaker&) = delete;
    CSquirrelValueTweaker& operator=(const CSquirrelValueTweaker&) = delete;

    // Takes a copy of the variable.
    void TweakVar(const CSquirrelVar& variable) { m_vars[variable.m_name] = std::make_unique<CSquirrelVar>(variable); }
    // The variable of that name; null when none is tweaked.
    CSquirrelVar* GetVar(const char* name)
    {
        const auto found = m_vars.find(name ? name : "");
        return found == m_vars.end() ? nullptr : found->second.get();
    }
    void StopTweaking(const char* name, bool) { m_vars.erase(name ? name : ""); }

private:
    std::map<std::string, std::unique_ptr<CSquirrelVar>> m_vars;
};
