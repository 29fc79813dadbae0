/*
 * Makes, copies and destroys closures, and moves a generator's call frame between the machine and
 * the generator object. Create and Release go through sq_construct and sq_destruct in pairs. Yield
 * takes the current frame's slots, extra arguments and traps off to the generator, and Resume puts
 * them back above the machine's current top. Both are guarded by the state, which alternates
 * between running and suspended until the generator is dead.
 */
#include "external/squirrel/squirrel/sqclosure.h"

SQClosure::SQClosure(SQSharedState*, SQFunctionProto* func)
    : _function(func)
{
}

SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* func) { return sq_construct<SQClosure>(ss, func); }

void SQClosure::Release() { sq_destruct(this); }

SQNativeClosure::SQNativeClosure(SQSharedState*, SQNativeFunction func)
    : _nparamscheck(0)
    , _function(func)
{
}

SQNativeClosure* SQNativeClosure::Create(SQSharedState* ss, SQNativeFunction func)
{
    return sq_construct<SQNativeClosure>(ss, func);
}

void SQNativeClosure::Release() { sq_destruct(this); }

// Starts as running, so Resume refuses the generator until a first Yield has stored a frame.
SQGenerator::SQGenerator(SQSharedState*, SQClosure* closure)
    : _state(eRunning)
{
    _closure = closure;
    _ci._generator = nullptr;
}

SQGenerator* SQGenerator::Create(SQSharedState* ss, SQClosure* closure)
{
    return sq_construct<SQGenerator>(ss, closure);
}

void SQGenerator::Release() { sq_destruct(this); }

bool SQGenerator::Yield(SQVM* v)
{
    if (_state == eSuspended)
    {
        v->Raise_Error("internal vm error, yielding dead generator");
        return false;
    }
    if (_state == eDead)
    {
        v->Raise_Error("internal vm error, yielding a dead generator");
        return false;
    }
    const SQInteger size = v->_top - v->_stackbase;
    _ci = *v->ci;
    // The copy counts its closure, whatever the frame did.
    _ci._borrowed = false;
    _stack.resize(size);
    // The slots are moved: nulling each one leaves the machine's stack holding no reference to the
    // frame's values.
    for (SQInteger n = 0; n < size; n++)
    {
        _stack._vals[n] = v->_stack[v->_stackbase + n];
        v->_stack[v->_stackbase + n].Null();
    }
    // Saved last first, because Resume pops from the back: a, b, c are stored as c, b, a and
    // return as a, b, c. The traps below are reversed twice in the same way.
    const SQInteger nvargs = v->ci->_vargs.size;
    const SQInteger vargsbase = v->ci->_vargs.base;
    for (SQInteger j = nvargs - 1; j >= 0; j--)
        _vargsstack.push_back(v->_vargsstack[vargsbase + j]);
    _ci._generator = nullptr;
    for (SQInteger i = 0; i < _ci._etraps; i++)
    {
        _etraps.push_back(v->_etraps.top());
        v->_etraps.pop_back();
    }
    _state = eSuspended;
    return true;
}

bool SQGenerator::Resume(SQVM* v, SQInteger target)
{
    if (_state == eDead)
    {
        v->Raise_Error("resuming dead generator");
        return false;
    }
    if (_state == eRunning)
    {
        v->Raise_Error("resuming active generator");
        return false;
    }
    const SQInteger size = static_cast<SQInteger>(_stack.size());
    // Taken before the base moves, for the caller's frame to be restored from. With base 10, top
    // 18 and 6 saved slots, the new base is 18, the new top 24, and both _prevtop and _prevstkbase
    // become 8.
    const SQInteger prevtop = v->_top - v->_stackbase;
    // The saved slots go above the current top; make room when the stack is short.
    const SQUnsignedInteger needed = static_cast<SQUnsignedInteger>(v->_top + size);
    if (needed > v->_stack.size())
        v->_stack.resize(needed + static_cast<SQUnsignedInteger>(size));

    *v->PushCallInfo() = _ci;
    const SQInteger oldstackbase = v->_stackbase;
    v->_stackbase = v->_top;
    v->ci->_target = target;
    v->ci->_generator = this;
    v->ci->_vargs.size = static_cast<unsigned short>(_vargsstack.size());

    for (SQInteger i = 0; i < _ci._etraps; i++)
    {
        v->_etraps.push_back(_etraps.top());
        _etraps.pop_back();
    }
    for (SQInteger n = 0; n < size; n++)
    {
        v->_stack[v->_stackbase + n] = _stack._vals[n];
        _stack._vals[n].Null();
    }
    while (!_vargsstack.empty())
    {
        v->_vargsstack.push_back(_vargsstack.back());
        _vargsstack.pop_back();
    }
    // Known only after the pushes: the arguments are the last _vargs.size entries of the machine's
    // list.
    v->ci->_vargs.base = static_cast<unsigned short>(v->_vargsstack.size() - v->ci->_vargs.size);
    v->_top = v->_stackbase + size;
    v->ci->_prevtop = prevtop;
    v->ci->_prevstkbase = v->_stackbase - oldstackbase;
    _state = eRunning;
    return true;
}

SQClosure* SQClosure::Clone(SQSharedState* ss)
{
    SQClosure* c = Create(ss, _funcproto(_function));
    c->_env = _env;
    c->_outervalues.copy(_outervalues);
    c->_defaultparams.copy(_defaultparams);
    return c;
}

SQNativeClosure* SQNativeClosure::Clone(SQSharedState* ss)
{
    SQNativeClosure* c = Create(ss, _function);
    c->_env = _env;
    c->_name = _name;
    c->_outervalues.copy(_outervalues);
    c->_typecheck.copy(_typecheck);
    c->_nparamscheck = _nparamscheck;
    return c;
}
