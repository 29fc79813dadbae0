// The embedding interface: machine lifetime and settings, the stack, errors,
// calls, suspension, compiling and compiled-closure streams, memory.
#include "external/squirrel/squirrel/sqapiaux.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqcompiler.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cstdio>

// Bytes FA FA that open a compiled-closure stream.
#define SQ_CLOSURESTREAM_TAG 0xFAFA

bool sq_aux_gettypedarg(HSQUIRRELVM v, SQInteger idx, SQObjectType type, SQObjectPtr** o)
{
    *o = &stack_get(v, idx);
    if (sq_type(**o) != type)
    {
        SQObjectPtr oval(v->PrintObjVal(**o));
        v->Raise_Error("wrong argument type, expected '%s' got '%.50s'", IdType2Name(type), _stringval(oval));
        return false;
    }
    return true;
}

SQRESULT sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type)
{
    SQChar* buf = sq_getscratchpad(v, 100);
    std::snprintf(buf, 100, "unexpected type %s", IdType2Name(type));
    return sq_throwerror(v, buf);
}

SQRESULT sq_aux_throwobject(HSQUIRRELVM v, const SQObject& e)
{
    v->_lasterror = e;
    return SQ_ERROR;
}

// --- Machine lifetime and settings ---

HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    SQSharedState* ss;
    sq_new(ss, SQSharedState);
    ss->Init();
    SQVM* v = static_cast<SQVM*>(sq_vm_malloc(sizeof(SQVM)));
    new (v) SQVM(ss);
    ss->_root_vm = v;
    v->Init(nullptr, initialstacksize);
    return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
    SQSharedState* ss = _ss(friendvm);
    SQVM* v = static_cast<SQVM*>(sq_vm_malloc(sizeof(SQVM)));
    new (v) SQVM(ss);
    // The friend's stack value keeps the thread alive.
    friendvm->Push(SQObjectPtr(v));
    v->Init(friendvm, initialstacksize);
    return v;
}

void sq_close(HSQUIRRELVM v)
{
    SQSharedState* ss = _ss(v);
    if (sq_type(ss->_root_vm) == OT_THREAD)
        _thread(ss->_root_vm)->Finalize();
    sq_delete(ss, SQSharedState);
}

SQInteger sq_getvmstate(HSQUIRRELVM v)
{
    if (v->_suspended)
        return 2;
    return v->_callsstacksize != 0 ? 1 : 0;
}

// Closures, native closures and null are what a handler or hook may be.
static bool IsHandlerValue(const SQObject& o)
{
    return sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE || sq_type(o) == OT_NULL;
}

void sq_seterrorhandler(HSQUIRRELVM v)
{
    if (IsHandlerValue(v->GetUp(-1)))
    {
        v->_errorhandler = v->GetUp(-1);
        v->Pop();
    }
}

void sq_setdebughook(HSQUIRRELVM v)
{
    // There is no debug hook: the value is only taken off the stack.
    if (IsHandlerValue(v->GetUp(-1)))
        v->Pop();
}

void sq_setnativedebughook(HSQUIRRELVM v, SQNATIVEDEBUGHOOK hook, SQUserPointer user)
{
    v->_nativedebughook = hook;
    v->_nativedebughookuser = user;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCompilerErrorFunction f) { _ss(v)->_compilererrorhandler = f; }
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { _ss(v)->_debuginfo = enable != 0; }
SQBool sq_isdebuginfoenabled(HSQUIRRELVM v) { return _ss(v)->_debuginfo ? SQTrue : SQFalse; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { _ss(v)->_notifyallexceptions = enable != 0; }
void sq_setprintfunc(HSQUIRRELVM v, SQPrintFunction printfunc) { _ss(v)->_printfunc = printfunc; }
SQPrintFunction sq_getprintfunc(HSQUIRRELVM v) { return _ss(v)->_printfunc; }
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) { return _ss(v)->GetScratchPad(minsize); }
SQInteger sq_collectgarbage(HSQUIRRELVM) { return SQ_ERROR; }

SQRESULT sq_resurrectunreachable(HSQUIRRELVM v)
{
    return sq_throwerror(v, "sq_resurrectunreachable requires a garbage collector build");
}

// --- Stack ---

SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    const SQInteger top = sq_gettop(v);
    if (top > newtop)
        sq_pop(v, top - newtop);
    else
        for (SQInteger i = top; i < newtop; i++)
            v->Push(_null_);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) { v->Pop(nelemstopop); }
void sq_poptop(HSQUIRRELVM v) { v->Pop(); }
void sq_remove(HSQUIRRELVM v, SQInteger idx) { v->Remove(idx); }
void sq_push(HSQUIRRELVM v, SQInteger idx) { v->Push(SQObjectPtr(stack_get(v, idx))); }
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) { dest->Push(SQObjectPtr(stack_get(src, idx))); }
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) { v->EnsureStackSpace(nsize); }
void sq_pushnull(HSQUIRRELVM v) { v->Push(_null_); }

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    if (s)
        v->Push(SQObjectPtr(SQString::Create(_ss(v), s, len)));
    else
        v->Push(_null_);
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr(b != 0)); }
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(SQObjectPtr(f)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr(p)); }
void sq_pushobject(HSQUIRRELVM v, SQObject obj) { v->Push(SQObjectPtr(obj)); }

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, SQObject* po)
{
    *po = stack_get(v, idx);
    return SQ_OK;
}

void sq_resetobject(SQObject* po)
{
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
}

void sq_addref(HSQUIRRELVM, SQObject* po) { __AddRef(po->_type, po->_unVal); }

void sq_release(HSQUIRRELVM, SQObject* po) { __Release(po->_type, po->_unVal); }

const SQChar* sq_objtostring(const SQObject* o) { return sq_type(*o) == OT_STRING ? _stringval(*o) : nullptr; }

SQInteger sq_objtointeger(const SQObject* o) { return (sq_type(*o) & SQOBJECT_NUMERIC) ? tointeger(*o) : 0; }

SQFloat sq_objtofloat(const SQObject* o) { return (sq_type(*o) & SQOBJECT_NUMERIC) ? tofloat(*o) : 0.0f; }

SQBool sq_objtobool(const SQObject* o) { return sq_type(*o) == OT_BOOL ? static_cast<SQBool>(_rawval(*o)) : 0; }

void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(_ss(v)->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(_ss(v)->_consts); }

SQRESULT sq_setroottable(HSQUIRRELVM v)
{
    const SQObjectType t = sq_type(v->GetUp(-1));
    if (t != OT_TABLE && t != OT_NULL)
        return sq_throwerror(v, "ivalid type");
    v->_roottable = v->GetUp(-1);
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v)
{
    if (sq_type(v->GetUp(-1)) != OT_TABLE)
        return sq_throwerror(v, "ivalid type, expected table");
    _ss(v)->_consts = v->GetUp(-1);
    v->Pop();
    return SQ_OK;
}

// --- Errors ---

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    v->_lasterror = SQString::Create(_ss(v), err);
    return SQ_ERROR;
}

void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->_lasterror); }
void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }

// --- Calls ---

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    // The callee is copied: the stack may be reallocated while it runs.
    SQObjectPtr callee(v->GetUp(-(params + 1))), res;
    if (!v->Call(callee, params, v->_top - params, res, raiseerror))
    {
        v->Pop(params);
        return SQ_ERROR;
    }
    if (!v->_suspended)
        v->Pop(params);
    if (retval)
        v->Push(res);
    return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
{
    if (sq_type(v->GetUp(-1)) != OT_GENERATOR)
        return sq_throwerror(v, "only generators can be resumed");
    v->Push(_null_);
    const SQInteger slot = v->_top - 1;
    SQObjectPtr gen(v->GetUp(-2)), res;
    if (!v->Execute(gen, v->_top, 0, v->_top, res, raiseerror, SQVM::ET_RESUME_GENERATOR))
    {
        v->Raise_Error(SQObjectPtr(v->_lasterror));
        return SQ_ERROR;
    }
    v->GetAt(slot) = res;
    if (!retval)
        v->Pop();
    return SQ_OK;
}

SQRESULT sq_suspendvm(HSQUIRRELVM v) { return v->Suspend(); }

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror)
{
    if (!v->_suspended)
        return sq_throwerror(v, "cannot resume a vm that is not running any code");
    // A call with no target register has no slot to receive the wake-up value.
    const bool hastarget = v->_suspended_target != -1;
    if (wakeupret)
    {
        if (hastarget)
            v->GetAt(v->_stackbase + v->_suspended_target) = v->GetUp(-1);
        v->Pop();
    }
    else if (hastarget)
    {
        v->GetAt(v->_stackbase + v->_suspended_target).Null();
    }
    SQObjectPtr none, ret;
    if (!v->Execute(none, v->_top, -1, -1, ret, raiseerror, SQVM::ET_RESUME_VM))
        return SQ_ERROR;
    if (retval)
        v->Push(ret);
    return SQ_OK;
}

// --- Compiling and compiled-closure streams ---

SQRESULT sq_compile(HSQUIRRELVM v, SQLexReadFunction read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror)
{
    SQObjectPtr proto;
    if (!Compile(v, read, p, sourcename, proto, raiseerror != 0, _ss(v)->_debuginfo))
        return SQ_ERROR;
    v->Push(SQObjectPtr(SQClosure::Create(_ss(v), _funcproto(proto))));
    return SQ_OK;
}

SQInteger buf_lexfeed(SQUserPointer file)
{
    SQBufState* buf = static_cast<SQBufState*>(file);
    if (buf->size < (buf->ptr + 1))
        return 0;
    return static_cast<SQInteger>(static_cast<signed char>(buf->buf[buf->ptr++]));
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror)
{
    SQBufState buf{s, 0, size};
    return sq_compile(v, buf_lexfeed, &buf, sourcename, raiseerror);
}

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQStreamFunction writef, SQUserPointer up)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, -1, OT_CLOSURE, o);
    const unsigned char tag[2] = {SQ_CLOSURESTREAM_TAG & 0xFF, SQ_CLOSURESTREAM_TAG >> 8};
    if (writef(up, const_cast<unsigned char*>(tag), 2) != 2)
        return sq_throwerror(v, "io error");
    SQObjectPtr closure(*o);
    if (!_closure(closure)->Save(v, up, writef))
        return SQ_ERROR;
    return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQStreamFunction readf, SQUserPointer up)
{
    unsigned char tag[2] = {0, 0};
    if (readf(up, tag, 2) != 2)
        return sq_throwerror(v, "io error");
    if ((tag[0] | (tag[1] << 8)) != SQ_CLOSURESTREAM_TAG)
        return sq_throwerror(v, "invalid stream");
    SQObjectPtr closure;
    if (!SQClosure::Load(v, up, readf, closure))
        return SQ_ERROR;
    v->Push(closure);
    return SQ_OK;
}

// --- Memory ---

void* sq_malloc(SQUnsignedInteger size) { return sq_vm_malloc(size); }
void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize)
{
    return sq_vm_realloc(p, oldsize, newsize);
}
void sq_free(void* p, SQUnsignedInteger size) { sq_vm_free(p, size); }
