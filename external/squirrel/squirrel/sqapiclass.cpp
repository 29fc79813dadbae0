// The embedding interface: classes, instances, type tags, release hooks, user
// data, native closures with parameter checks, environments, free variables,
// frame locals and weak references.
#include "external/squirrel/squirrel/sqapiaux.h"

#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/squserdata.h"

// --- Classes and instances ---

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    SQClass* base = nullptr;
    if (hasbase)
    {
        if (sq_type(v->GetUp(-1)) != OT_CLASS)
            return sq_throwerror(v, "invalid base type");
        base = _class(v->GetUp(-1));
    }
    SQObjectPtr newclass(SQClass::Create(_ss(v), base));
    if (hasbase)
        v->Pop();
    v->Push(newclass);
    return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v)
{
    const SQObjectPtr& inst = v->GetUp(-1);
    const SQObjectPtr& cl = v->GetUp(-2);
    if (sq_type(inst) != OT_INSTANCE || sq_type(cl) != OT_CLASS)
        return static_cast<SQBool>(sq_throwerror(v, "invalid param type"));
    return _instance(inst)->InstanceOf(_class(cl)) ? 1 : 0;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    v->Push(SQObjectPtr(_class(*o)->CreateInstance()));
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_INSTANCE, o);
    v->Push(SQObjectPtr(_instance(*o)->_class));
    return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQClass* base = _class(*o)->_base;
    v->Push(base ? SQObjectPtr(base) : SQObjectPtr());
    return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr cls(*o), key(v->GetUp(-1)), attrs;
    if (sq_type(key) == OT_NULL)
        attrs = _class(cls)->_attributes;
    else if (!_class(cls)->GetAttributes(key, attrs))
        return sq_throwerror(v, "wrong index");
    v->GetUp(-1) = attrs;
    return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr cls(*o), key(v->GetUp(-2)), val(v->GetUp(-1)), attrs;
    if (sq_type(key) == OT_NULL)
    {
        attrs = _class(cls)->_attributes;
        _class(cls)->_attributes = val;
    }
    else if (_class(cls)->GetAttributes(key, attrs))
    {
        _class(cls)->SetAttributes(key, val);
    }
    else
    {
        return sq_throwerror(v, "wrong index");
    }
    v->Pop(2);
    v->Push(attrs);
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o))
    {
        case OT_USERDATA: _userdata(o)->_typetag = typetag; return SQ_OK;
        case OT_CLASS: _class(o)->_typetag = typetag; return SQ_OK;
        default: return sq_throwerror(v, "invalid object type");
    }
}

SQRESULT sq_getobjtypetag(const SQObject* o, SQUserPointer* typetag)
{
    switch (sq_type(*o))
    {
        case OT_INSTANCE: *typetag = _instance(*o)->_class->_typetag; return SQ_OK;
        case OT_USERDATA: *typetag = _userdata(*o)->_typetag; return SQ_OK;
        case OT_CLASS: *typetag = _class(*o)->_typetag; return SQ_OK;
        default: return SQ_ERROR;
    }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    if (sq_getobjtypetag(&stack_get(v, idx), typetag) < 0)
        return sq_throwerror(v, "invalid object type");
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    _instance(o)->_userpointer = p;
    return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    *p = _instance(o)->_userpointer;
    if (typetag)
    {
        for (SQClass* cl = _instance(o)->_class; cl; cl = cl->_base)
            if (cl->_typetag == typetag)
                return SQ_OK;
        return sq_throwerror(v, "invalid type tag");
    }
    return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQReleaseHook hook)
{
    if (sq_gettop(v) < 1)
        return;
    SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o))
    {
        case OT_USERDATA: _userdata(o)->_hook = hook; break;
        case OT_INSTANCE: _instance(o)->_hook = hook; break;
        case OT_CLASS: _class(o)->_hook = hook; break;
        default: break;
    }
}

// --- User data ---

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    SQUserData* ud = SQUserData::Create(_ss(v), size);
    v->Push(SQObjectPtr(ud));
    return ud->_val;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERDATA, o);
    *p = _userdataval(*o);
    if (typetag)
        *typetag = _userdata(*o)->_typetag;
    return SQ_OK;
}

// --- Native closures, closures and frames ---

void sq_newclosure(HSQUIRRELVM v, SQNativeFunction func, SQUnsignedInteger nfreevars)
{
    SQObjectPtr closure(SQNativeClosure::Create(_ss(v), func));
    SQNativeClosure* nc = _nativeclosure(closure);
    for (SQUnsignedInteger i = 0; i < nfreevars; i++)
    {
        nc->_outervalues.push_back(v->Top());
        v->Pop();
    }
    v->Push(closure);
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    SQObjectPtr& o = stack_get(v, -1);
    if (sq_type(o) != OT_NATIVECLOSURE)
        return sq_throwerror(v, "native closure expected");
    SQNativeClosure* nc = _nativeclosure(o);
    nc->_nparamscheck = nparamscheck;
    if (typemask)
    {
        SQIntVec res;
        if (!CompileTypemask(res, typemask))
            return sq_throwerror(v, "invalid typemask");
        nc->_typecheck.copy(res);
    }
    else
    {
        nc->_typecheck.resize(0);
    }
    if (nparamscheck == -99999)
        nc->_nparamscheck = static_cast<SQInteger>(nc->_typecheck.size());
    return SQ_OK;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_NATIVECLOSURE)
        return sq_throwerror(v, "the object is not a nativeclosure");
    _nativeclosure(o)->_name = SQString::Create(_ss(v), name);
    return SQ_OK;
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_CLOSURE)
        return sq_throwerror(v, "the object is not a closure");
    SQClosure* c = _closure(o);
    *nparams = static_cast<SQUnsignedInteger>(_funcproto(c->_function)->_nparameters);
    *nfreevars = c->_outervalues.size();
    return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o(stack_get(v, idx));
    if (sq_type(o) != OT_CLOSURE && sq_type(o) != OT_NATIVECLOSURE)
        return sq_throwerror(v, "the target is not a closure");
    SQObjectPtr env(v->GetUp(-1));
    if (sq_type(env) != OT_TABLE && sq_type(env) != OT_CLASS && sq_type(env) != OT_INSTANCE)
        return sq_throwerror(v, "invalid environment");
    SQObjectPtr weak(_refcounted(env)->GetWeakRef(sq_type(env)));
    SQObjectPtr bound;
    if (sq_type(o) == OT_CLOSURE)
    {
        SQClosure* c = _closure(o)->Clone(_ss(v));
        bound = c;
        c->_env = weak;
    }
    else
    {
        SQNativeClosure* c = _nativeclosure(o)->Clone(_ss(v));
        bound = c;
        c->_env = weak;
    }
    v->Pop();
    v->Push(bound);
    return SQ_OK;
}

const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_CLOSURE)
        return nullptr;
    SQClosure* c = _closure(o);
    SQFunctionProto* fp = _funcproto(c->_function);
    if (nval >= c->_outervalues.size() || nval >= static_cast<SQUnsignedInteger>(fp->_noutervalues))
        return nullptr;
    v->Push(SQObjectPtr(c->_outervalues[nval]));
    return _stringval(fp->_outervalues[nval]._name);
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr& o = stack_get(v, idx);
    SQObjectPtrVec* outers;
    switch (sq_type(o))
    {
        case OT_CLOSURE: outers = &_closure(o)->_outervalues; break;
        case OT_NATIVECLOSURE: outers = &_nativeclosure(o)->_outervalues; break;
        default: return sq_aux_invalidtype(v, sq_type(o));
    }
    if (nval >= outers->size())
        return sq_throwerror(v, "invalid free var index");
    (*outers)[nval] = v->GetUp(-1);
    v->Pop();
    return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    const SQUnsignedInteger nframes = static_cast<SQUnsignedInteger>(v->_callsstacksize);
    if (level >= nframes)
        return nullptr;
    // Walk back to the frame's stack base through each inner frame's record.
    SQInteger stackbase = v->_stackbase;
    for (SQUnsignedInteger i = 0; i < level; i++)
        stackbase -= v->_callsstack[nframes - i - 1]._prevstkbase;
    SQVM::CallInfo& ci = v->_callsstack[nframes - level - 1];
    if (sq_type(ci._closure) != OT_CLOSURE)
        return nullptr;
    SQClosure* c = _closure(ci._closure);
    SQFunctionProto* func = _funcproto(c->_function);
    const SQUnsignedInteger nouters = static_cast<SQUnsignedInteger>(func->_noutervalues);
    if (idx < nouters)
    {
        v->Push(SQObjectPtr(c->_outervalues[idx]));
        return _stringval(func->_outervalues[idx]._name);
    }
    idx -= nouters;
    const SQInteger op = static_cast<SQInteger>(ci._ip - func->_instructions) - 1;
    return func->GetLocal(v, static_cast<SQUnsignedInteger>(stackbase), idx, static_cast<SQUnsignedInteger>(op));
}

// --- Weak references ---

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o(stack_get(v, idx));
    if (ISREFCOUNTED(sq_type(o)))
        v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(sq_type(o))));
    else
        v->Push(o);
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_WEAKREF)
        return sq_throwerror(v, "the object must be a weakref");
    v->Push(SQObjectPtr(_weakref(o)->_obj));
    return SQ_OK;
}
