// The machine: its life, script and native calls, returns, suspension and
// the raising of errors.
// Every call, a native one too, runs in a frame record of its own, so the frames
// always show what runs; what a callee leaves above its caller's top dies when it returns.
#include "external/squirrel/squirrel/sqvm.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

SQVM::SQVM(SQSharedState* ss)
    : _top(0)
    , _stackbase(0)
    , _callsstack(nullptr)
    , _callsstacksize(0)
    , _alloccallsstacksize(0)
    , ci(nullptr)
    , _foreignptr(nullptr)
    , _nativedebughook(nullptr)
    , _nativedebughookuser(nullptr)
    , _sharedstate(ss)
    , _nnativecalls(0)
    , _suspended(SQFalse)
    , _suspended_root(SQFalse)
    , _suspended_target(-1)
    , _suspended_traps(-1)
{
}

SQVM::~SQVM() { Finalize(); }

// The storage and root table are in place before sq_base_register, which fills that table. With a
// friend machine the table is shared, not cloned, so a global set through one machine shows in the
// other.
bool SQVM::Init(SQVM* friendvm, SQInteger stacksize)
{
    _stack.resize(static_cast<SQUnsignedInteger>(stacksize));
    _alloccallsstacksize = 4;
    _callstackdata.resize(static_cast<SQUnsignedInteger>(_alloccallsstacksize));
    _callsstacksize = 0;
    _callsstack = _callstackdata._vals;
    _stackbase = 0;
    _top = 0;
    if (friendvm)
    {
        _roottable = friendvm->_roottable;
        _errorhandler = friendvm->_errorhandler;
    }
    else
    {
        _roottable = SQTable::Create(_sharedstate, 0);
    }
    sq_base_register(this);
    return true;
}

// Also run by the destructor, so a second call must find nothing left to do: values are nulled and
// the vectors emptied.
void SQVM::Finalize()
{
    _roottable.Null();
    _lasterror.Null();
    _errorhandler.Null();
    temp_reg.Null();
    // Frames still in use (a suspended machine) give up borrowed closures without a count change.
    for (SQUnsignedInteger i = 0; i < _callstackdata.size(); i++)
        _callstackdata[i].DropClosure();
    // Destroys the records. DropClosure has already emptied every closure, so a borrowed one is
    // not counted down here; the stack slots that may hold the real counts are nulled only
    // afterwards.
    _callstackdata.resize(0);
    _callsstack = nullptr;
    _callsstacksize = 0;
    _alloccallsstacksize = 0;
    ci = nullptr;
    for (SQUnsignedInteger i = 0; i < _stack.size(); i++)
        _stack[i].Null();
    _vargsstack.resize(0);
}

void SQVM::Release()
{
    this->~SQVM();
    sq_vm_free(this, sizeof(SQVM));
}

// The resize may move every record, so _callsstack and ci are worked out again. With 4 of 4
// records in use the storage becomes 8 and ci points to record 3 as before. A CallInfo pointer
// kept across a push can go stale.
void SQVM::GrowCallInfo()
{
    _alloccallsstacksize = _alloccallsstacksize ? _alloccallsstacksize * 2 : 4;
    _callstackdata.resize(static_cast<SQUnsignedInteger>(_alloccallsstacksize));
    _callsstack = _callstackdata._vals;
    if (ci)
        ci = &_callsstack[_callsstacksize - 1];
}

// Handles three cases: too few arguments with defaults to fill in, too many for a function with
// varargs, and a mismatch that neither can cure, which fails.
bool SQVM::AdjustCallArgs(SQClosure* closure, SQInteger& nargs, SQInteger stackbase)
{
    SQFunctionProto* func = _funcproto(closure->_function);
    const SQInteger paramssize = func->_nparameters;
    if (paramssize != nargs)
    {
        // The closure's own default values: a loaded closure has none.
        const SQInteger ndef = static_cast<SQInteger>(closure->_defaultparams.size());
        if (ndef && nargs < paramssize)
        {
            if (nargs < paramssize - ndef)
            {
                Raise_Error("wrong number of parameters");
                return false;
            }
            // The defaults belong to the last parameters. With 4 parameters, 2 defaults and 3
            // arguments, i = 3 reads default 2 - 4 + 3 = 1, the last one; fewer than 2 arguments
            // were refused above.
            for (SQInteger i = nargs; i < paramssize; i++)
                _stack._vals[stackbase + i] = closure->_defaultparams[ndef - paramssize + i];
            nargs = paramssize;
        }
        else if (func->_varparams && nargs > paramssize)
        {
            // Extras go over in argument order, the first one deepest. nargs keeps its old value
            // here, so nargs - paramssize is still the number moved.
            for (SQInteger n = paramssize; n < nargs; n++)
            {
                _vargsstack.push_back(_stack._vals[stackbase + n]);
                _stack._vals[stackbase + n].Null();
            }
        }
        else
        {
            Raise_Error("wrong number of parameters");
            return false;
        }
    }
    // The closure's own environment wins over whatever the caller passed as this.
    if (sq_type(closure->_env) == OT_WEAKREF)
        _stack._vals[stackbase] = _weakref(closure->_env)->_obj;
    return true;
}

// For newtop 1000 and framesize 20, needed is 1040. A stack of 1024 slots with capacity 1024 then
// gets size max(1064, 1040) = 1064 and capacity 2048. A reallocation moves the values, so stack
// references taken earlier must not be used after it.
bool SQVM::GrowStack(SQInteger newtop, SQInteger framesize)
{
    const SQUnsignedInteger needed = static_cast<SQUnsignedInteger>(newtop + framesize * 2);
    if (needed > MAX_STACK_SLOTS)
    {
        Raise_Error("stack overflow");
        return false;
    }
    if (_stack.size() < needed)
    {
        const SQUnsignedInteger size = std::max(_stack.size() + static_cast<SQUnsignedInteger>(framesize * 2), needed);
        // The storage at least doubles, so that deep recursion does not copy
        // the whole stack at every step.
        if (size > _stack.capacity())
            _stack.reserve(std::min<SQUnsignedInteger>(std::max(size, _stack.capacity() * 2), MAX_STACK_SLOTS));
        _stack.resize(size);
    }
    return true;
}

// A script closure goes to Execute, a native one to CallNative, and a class is instantiated before
// its constructor is called through this same method.
bool SQVM::Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres, SQBool raiseerror)
{
    if (sq_type(closure) == OT_CLOSURE)
        return Execute(closure, _top - nparams, nparams, stackbase, outres, raiseerror);
    switch (sq_type(closure))
    {
        // Suspension counts as success here; only CALL_FAILED gives false.
        case OT_NATIVECLOSURE: return CallNative(_nativeclosure(closure), nparams, stackbase, outres) != CALL_FAILED;
        case OT_CLASS:
        {
            // The copy keeps the class alive even if outres is the variable that held it.
            SQObjectPtr theclass(closure), constr, temp;
            CreateClassInstance(_class(theclass), outres, constr);
            if (sq_type(constr) == OT_NULL)
                return true;
            // The instance takes the this slot. What the constructor returns lands in temp and is
            // dropped, so outres stays the instance.
            _stack._vals[stackbase] = outres;
            const SQInteger nested = sq_type(constr) == OT_CLASS ? 1 : 0;
            if (!NativeDepthLeftFor(nested))
                return false;
            _nnativecalls += nested;
            const bool ok = Call(constr, nparams, stackbase, temp, raiseerror);
            _nnativecalls -= nested;
            return ok;
        }
        default: return false;
    }
}

// Checks the arguments, opens a frame, runs the function and then restores the caller's base and
// top on both the error and the normal path. Failures before the counter goes up need no undoing.
SQVM::CallOutcome SQVM::CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval)
{
    if (!NativeDepthLeftFor(1))
        return CALL_FAILED;
    const SQInteger nparamscheck = nclosure->_nparamscheck;
    // A positive count must match exactly, a negative one is a minimum, and 0 turns the check off:
    // -2 accepts two or more arguments, this included.
    if ((nparamscheck > 0 && nparamscheck != nargs) || (nparamscheck < 0 && nargs < -nparamscheck))
    {
        Raise_Error("wrong number of parameters");
        return CALL_FAILED;
    }
    const SQIntVec& tc = nclosure->_typecheck;
    const SQInteger tcs = static_cast<SQInteger>(tc.size());
    // Each mask has one bit per raw type, and -1 accepts any type. Arguments past the end of the
    // list are not checked.
    for (SQInteger i = 0; i < nargs && i < tcs; i++)
    {
        const SQObjectType t = sq_type(_stack._vals[stackbase + i]);
        if (tc[i] != -1 && !(tc[i] & (SQInteger(1) << _RAW_TYPE(t))))
        {
            Raise_ParamTypeError(i, tc[i], t);
            return CALL_FAILED;
        }
    }

    _nnativecalls++;
    // Ten free slots for the native function, taken from 20 more when short;
    // the closure's free values are pushed into them, so room is made for those too.
    const SQInteger nouters = static_cast<SQInteger>(nclosure->_outervalues.size());
    // With _top at 1015, 3 free values and 1024 slots, 1028 are needed and the stack grows to
    // 1047. The resize may move the stack, which is why arguments are addressed by index.
    if (static_cast<SQUnsignedInteger>(_top + 10 + nouters) > _stack.size())
        _stack.resize(_stack.size() + 20 + static_cast<SQUnsignedInteger>(nouters));

    const SQInteger oldtop = _top;
    const SQInteger oldstackbase = _stackbase;
    // OpenFrame works from the caller's _top and _stackbase, so it has to come before both are
    // changed below.
    OpenFrame(PushCallInfo(), -1, stackbase);
    ci->_ip = nullptr;
    ci->_literals = nullptr;
    // The frame counts the closure, so it outlives a function that overwrites the slot it was
    // called from. PopCallInfo gives the count up.
    ci->_closure = nclosure;
    ci->_vargs = VarArgs();
    _top = stackbase + nargs;
    _stackbase = stackbase;
    for (SQInteger i = 0; i < nouters; i++)
        Push(nclosure->_outervalues[i]);
    if (sq_type(nclosure->_env) == OT_WEAKREF)
        _stack._vals[stackbase] = _weakref(nclosure->_env)->_obj;

    const SQInteger ret = (nclosure->_function)(this);
    _nnativecalls--;

    // Remembers how far the function pushed, so the slots above the caller's top can be cleared
    // once _top is restored.
    SQInteger nativetop = _top;
    if (ret < 0 && ret != SQ_SUSPEND_FLAG)
    {
        _stackbase = oldstackbase;
        _top = oldtop;
        while (nativetop > _top)
            _stack._vals[--nativetop].Null();
        PopCallInfo();
        Raise_Error(SQObjectPtr(_lasterror));
        return CALL_FAILED;
    }
    // Any other return code delivers just the topmost value, so a suspending function hands over
    // its value the same way.
    if (ret == 0 || nativetop <= 0)
        retval.Null();
    else
    {
        retval = _stack._vals[nativetop - 1];
        // Cleared by hand because the slot may lie below the caller's top, where the loop below
        // does not reach.
        _stack._vals[nativetop - 1].Null();
    }
    _stackbase = oldstackbase;
    _top = oldtop;
    // Values the native function left above the caller's top die now, not when the slot is reused.
    while (nativetop > _top)
        _stack._vals[--nativetop].Null();
    PopCallInfo();
    return ret == SQ_SUSPEND_FLAG ? CALL_SUSPENDED : CALL_RESULT;
}

// Calls the handler with the root table as this and the error as its one argument. Handler and
// error are copied first, as the handler may replace either while it runs. Its result and any
// failure are ignored.
void SQVM::CallErrorHandler(SQObjectPtr& error)
{
    if (sq_type(_errorhandler) == OT_NULL)
        return;
    SQObjectPtr handler(_errorhandler), err(error), out;
    EnsureStackSpace(2);
    Push(_roottable);
    Push(err);
    Call(handler, 2, _top - 2, out, SQFalse);
    Pop(2);
}

SQInteger SQVM::Suspend()
{
    if (_suspended)
    {
        Raise_Error("cannot suspend an already suspended vm");
        return SQ_ERROR;
    }
    // Two stands for one interpreter run plus the native function that asks to suspend. A higher
    // count means further C calls lie in between, and those could not be resumed.
    if (_nnativecalls != 2)
    {
        Raise_Error("cannot suspend through native calls/metamethods");
        return SQ_ERROR;
    }
    return SQ_SUSPEND_FLAG;
}

// Pops by count alone, so the frame's varargs must be the topmost ones on the vararg stack.
void SQVM::PopVarArgs(VarArgs& vargs)
{
    for (SQInteger n = 0; n < vargs.size && !_vargsstack.empty(); n++)
        _vargsstack.pop_back();
}

void SQVM::Remove(SQInteger n)
{
    // With base 10 and top 15, n = 1 gives slot 10 and n = -2 gives slot 13. In the second case
    // slot 14 moves down to 13, is nulled, and top becomes 14.
    SQInteger idx = n >= 0 ? n + _stackbase - 1 : _top + n;
    for (; idx < _top - 1; idx++)
        _stack._vals[idx] = _stack._vals[idx + 1];
    _stack._vals[_top - 1].Null();
    _top--;
}

void SQVM::Raise_Error(const SQChar* s, ...)
{
    va_list vl;
    va_start(vl, s);
    va_list measure;
    va_copy(measure, vl);
    // A first pass only measures, on a copy of the argument list, because formatting uses a list
    // up. The message is therefore never cut short; if measuring fails, the bare format text
    // becomes the error.
    const int len = std::vsnprintf(nullptr, 0, s, measure);
    va_end(measure);
    if (len < 0)
    {
        va_end(vl);
        _lasterror = SQString::Create(_sharedstate, s);
        return;
    }
    SQChar* buffer = _sharedstate->GetScratchPad(len + 1);
    std::vsnprintf(buffer, static_cast<size_t>(len) + 1, s, vl);
    va_end(vl);
    _lasterror = SQString::Create(_sharedstate, buffer, len);
}

void SQVM::Raise_Error(const SQObjectPtr& desc) { _lasterror = desc; }

// A string comes back as itself, anything else as text made here. Callers put the result in an
// SQObjectPtr to keep it alive while they use its characters.
SQString* SQVM::PrintObjVal(const SQObject& o)
{
    char buffer[64];
    switch (sq_type(o))
    {
        case OT_STRING: return _string(o);
        case OT_INTEGER:
            std::snprintf(buffer, sizeof(buffer), "%d", _integer(o));
            return SQString::Create(_sharedstate, buffer);
        case OT_FLOAT:
            std::snprintf(buffer, sizeof(buffer), "%.14g", static_cast<double>(_float(o)));
            return SQString::Create(_sharedstate, buffer);
        default: return SQString::Create(_sharedstate, GetTypeName(o));
    }
}

void SQVM::Raise_IdxError(const SQObject& o)
{
    SQObjectPtr oval(PrintObjVal(o));
    Raise_Error("the index '%.50s' does not exist", _stringval(oval));
}

void SQVM::Raise_CompareError(const SQObject& o1, const SQObject& o2)
{
    SQObjectPtr oval1(PrintObjVal(o1)), oval2(PrintObjVal(o2));
    Raise_Error("comparsion between '%.50s' and '%.50s'", _stringval(oval1), _stringval(oval2));
}

// nparam counts from 0, which is this, so parameter 1 is the first argument after it. The accepted
// types are listed in bit order, joined by '|'.
void SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type)
{
    // Sixteen names of at most 9 letters with their separators.
    char expected[16 * 10 + 1];
    size_t len = 0;
    expected[0] = 0;
    for (SQInteger i = 0; i < 16; i++)
    {
        if (!(typemask & (SQInteger(1) << i)))
            continue;
        const SQChar* name = IdType2Name(static_cast<SQObjectType>(i));
        len += static_cast<size_t>(std::snprintf(expected + len, sizeof(expected) - len, "%s%s", len ? "|" : "", name));
    }
    Raise_Error("parameter %d has an invalid type '%s' ; expected: '%s'", nparam,
                IdType2Name(static_cast<SQObjectType>(type)), expected);
}

SQInteger sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    if (level < 0 || level >= v->_callsstacksize)
        return -1;
    // Level 0 is the running frame: with 5 frames, level 1 reads record 3.
    const SQVM::CallInfo& frame = v->_callsstack[v->_callsstacksize - level - 1];
    si->funcname = nullptr;
    si->source = nullptr;
    si->line = 0;
    switch (sq_type(frame._closure))
    {
        case OT_NATIVECLOSURE:
        {
            const SQNativeClosure* nc = _nativeclosure(frame._closure);
            // The names point into strings the function holds, not into copies, so they are good
            // only while those strings live.
            si->funcname = sq_type(nc->_name) == OT_STRING ? _stringval(nc->_name) : "unknown";
            si->source = "NATIVE";
            si->line = -1;
            break;
        }
        case OT_CLOSURE:
        {
            const SQFunctionProto* func = _funcproto(_closure(frame._closure)->_function);
            if (sq_type(func->_name) == OT_STRING)
                si->funcname = _stringval(func->_name);
            if (sq_type(func->_sourcename) == OT_STRING)
                si->source = _stringval(func->_sourcename);
            si->line = func->GetLine(frame._ip);
            break;
        }
        default: break;
    }
    return 0;
}
