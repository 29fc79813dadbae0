#pragma once
// Closures and generators. A script closure pairs a prototype with the values
// captured when it was made; a native closure wraps a native function with its
// parameter checks; a generator keeps the frame and stack slots of a
// suspended generator call between resumptions.

#include "external/squirrel/squirrel/sqfuncproto.h"
#include "external/squirrel/squirrel/sqvm.h"

struct SQClosure : public SQRefCounted
{
    static SQClosure* Create(SQSharedState* ss, SQFunctionProto* func);
    // A new closure on the same prototype sharing environment, free variables and defaults.
    SQClosure* Clone(SQSharedState* ss);
    // Use Create: objects live in machine memory.
    SQClosure(SQSharedState* ss, SQFunctionProto* func);
    void Release() override;

    // Writes the closure stream of the closure's prototype: head, character size, prototype, tail.
    bool Save(SQVM* v, SQUserPointer up, SQStreamFunction write);
    // Reads a closure stream and makes a closure over its prototype, with no
    // environment, outer values or default parameters.
    static bool Load(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& ret);

    // Null, or a weakref to the table, class or instance the closure is bound to.
    SQObjectPtr _env;
    SQObjectPtr _function;
    SQObjectPtrVec _outervalues;
    SQObjectPtrVec _defaultparams;
};

struct SQNativeClosure : public SQRefCounted
{
    static SQNativeClosure* Create(SQSharedState* ss, SQNativeFunction func);
    // A new native closure with the same function, checks, name, environment and free variables.
    SQNativeClosure* Clone(SQSharedState* ss);
    // Use Create: objects live in machine memory.
    SQNativeClosure(SQSharedState* ss, SQNativeFunction func);
    void Release() override;

    // 0 no check; n exactly n arguments with this; -n at least n.
    SQInteger _nparamscheck;
    // One type mask per argument position (-1 accepts anything).
    SQIntVec _typecheck;
    SQObjectPtrVec _outervalues;
    SQObjectPtr _env;
    SQNativeFunction _function;
    SQObjectPtr _name;
};

struct SQGenerator : public SQRefCounted
{
    enum SQGeneratorState
    {
        eRunning = 0,
        eSuspended = 1,
        eDead = 2
    };

    static SQGenerator* Create(SQSharedState* ss, SQClosure* closure);
    // Use Create: objects live in machine memory.
    SQGenerator(SQSharedState* ss, SQClosure* closure);
    void Release() override;

    // Moves the running frame and its stack slots into the generator.
    bool Yield(SQVM* v);
    // Pushes the saved frame back on the machine; the next result lands in register target.
    bool Resume(SQVM* v, SQInteger target);
    // Ends the generator: dead, saved stack emptied, closure dropped.
    void Kill()
    {
        _state = eDead;
        _stack.resize(0);
        _closure.Null();
    }

    SQObjectPtr _closure;
    SQObjectPtrVec _stack;
    SQObjectPtrVec _vargsstack;
    SQVM::CallInfo _ci;
    TrapRecordVec _etraps;
    SQGeneratorState _state;
};
