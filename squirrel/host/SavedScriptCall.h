#pragma once
// CSavedScriptCall: a call recorded as script values (a target object, a path
// of slot names whose last one is the method, and the arguments) to be made
// later with DoSavedCall. An empty path calls the target itself with the
// host's root table as `this`.
//
// Failure: as any call (ScriptCall.h); a path that runs into a missing slot
// calls null, which fails and is logged once.
// Threads: the thread that runs the VM.

#include "core/base/DynArray.h"
#include "squirrel/host/ScriptObject.h"

class CScriptString;

class CSavedScriptCall
{
public:
    explicit CSavedScriptCall(const CScriptObject& target)
        : m_target(target)
    {
    }

    // Appends a slot name to the path.
    CSavedScriptCall& SubElement(const char* name);
    CSavedScriptCall& SubElement(const CScriptString& name);
    CSavedScriptCall& Argument(float value);
    CSavedScriptCall& Argument(int value);
    // Recorded as an integer of the same bits.
    CSavedScriptCall& Argument(unsigned value);
    CSavedScriptCall& Argument(bool value);
    CSavedScriptCall& Argument(const char* text);
    CSavedScriptCall& Argument(const CScriptString& value);
    CSavedScriptCall& Argument(const CScriptObject& value);
    // Ends a recording expression; changes nothing.
    CSavedScriptCall& Call() { return *this; }

    // Performs the recorded call now and returns its result (null on failure).
    CScriptObject DoSavedCall() const;

    CScriptObject m_target;
    TDynArray<CScriptObject> m_path;
    TDynArray<CScriptObject> m_args;
};
