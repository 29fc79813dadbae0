#pragma once
// Calls from native code into script. CScriptCallObject is a handle that names
// what to call: a method of the held object by name, or the held value itself
// as a function. Starting a call pushes the function and `this` and yields a
// CScriptCall, which pushes the arguments one by one and performs the call
// when it is destroyed, or at once when the caller asks for the result:
//
//     world.CallMethod(GSQStr_AgentEvent).Argument(agent).Argument(3);
//     CScriptObject r = object.CallMethod("Get").Argument("key").ReturnValue();
//
// Failure: a call that fails (nothing callable, wrong argument count, an
// uncaught script error, which the VM's error handler reports first) logs
// "Problem running squirrel call!\n" once at warning priority and yields null.
// The stack is back where it was before the call started, on every path.
//
// Threads: no lock. A pending call must complete on the thread that started
// it, and code running between its start and its end leaves the stack
// balanced (every handle operation and complete call does).

#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CScriptString;

class CScriptCall
{
public:
    // The function and `this` are already on the stack.
    CScriptCall() = default;
    // Hands the pending call over; the source no longer performs it.
    CScriptCall(CScriptCall&& other) noexcept;
    CScriptCall(const CScriptCall&) = delete;
    CScriptCall& operator=(const CScriptCall&) = delete;
    CScriptCall& operator=(CScriptCall&&) = delete;
    // Performs the call without a result unless ReturnValue was used.
    ~CScriptCall();

    // Pushes one argument: a float, an int, an unsigned (as an integer of the
    // same bits), a bool, a C string (a new VM string), a CScriptString, a
    // handle's value or a user pointer. On a temporary the call object itself
    // is handed on, so `CScriptCall c = o.CallMethod(m).Argument(1);` keeps
    // one pending call.
    template <class T>
    CScriptCall& Argument(const T& value) &
    {
        Push(value);
        return *this;
    }
    template <class T>
    CScriptCall&& Argument(const T& value) &&
    {
        Push(value);
        return static_cast<CScriptCall&&>(*this);
    }

    // Performs the call now; its result, or null on failure.
    CScriptObject ReturnValue();

    // Pushes the function, then `this`; make a CScriptCall for them next.
    static void PushCallHeader(const CScriptObject& function, const CScriptObject& self);

private:
    void Push(float value);
    void Push(int value);
    void Push(unsigned value);
    void Push(bool value);
    void Push(const char* text);
    void Push(const CScriptString& value);
    void Push(const CScriptObject& value);
    void Push(void* pointer);

    uint16_t m_numArgs = 1;
    bool m_returnTaken = false;
};

class CScriptCallObject : public CScriptObject
{
public:
    CScriptCallObject() = default;
    CScriptCallObject(const CScriptObject& object)
        : CScriptObject(object)
    {
    }

    // Gets the method from the held object (slots, class members, delegates)
    // and starts a call of it with the held object as `this`.
    CScriptCall CallMethod(const char* name);
    CScriptCall CallMethod(const CScriptString& name);
    // Starts a call of the held value with the host's root table as `this`.
    CScriptCall Call();
    // Replaces the held value by its slot (null when missing).
    CScriptCallObject& SubElement(const char* name);
    CScriptCallObject& SubElement(const CScriptString& name);
    const CScriptObject& Get() const { return *this; }
};
