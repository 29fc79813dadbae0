// The embedding interface: typed reads of stack values, tables and arrays,
// slot access, iteration, in-place array changes and delegates.
#include "external/squirrel/squirrel/sqapiaux.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/squserdata.h"

// --- Typed reads and conversions ---

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return sq_type(stack_get(v, idx)); }

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    const SQObjectPtr& o = stack_get(v, idx);
    if (!(sq_type(o) & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *i = tointeger(o);
    return SQ_OK;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    const SQObjectPtr& o = stack_get(v, idx);
    if (!(sq_type(o) & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *f = tofloat(o);
    return SQ_OK;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    const SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_BOOL)
        return SQ_ERROR;
    *b = static_cast<SQBool>(_rawval(o));
    return SQ_OK;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_STRING, o);
    *c = _stringval(*o);
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_THREAD, o);
    *thread = _thread(*o);
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERPOINTER, o);
    *p = _userpointer(*o);
    return SQ_OK;
}

// False: null, integer 0, false, a float equal to 0.0.
static bool IsFalse(const SQObject& o)
{
    if (sq_type(o) == OT_FLOAT)
        return _float(o) == 0.0f;
    return _rawval(o) == 0;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = IsFalse(stack_get(v, idx)) ? 0 : 1; }

void sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o(stack_get(v, idx)), res;
    v->ToString(o, res);
    v->Push(res);
}

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
    const SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o))
    {
        case OT_STRING: return _string(o)->_len;
        case OT_TABLE: return _table(o)->CountUsed();
        case OT_ARRAY: return _array(o)->Size();
        case OT_USERDATA: return static_cast<SQInteger>(_userdata(o)->_size);
        default: return sq_aux_invalidtype(v, sq_type(o));
    }
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o(stack_get(v, idx)), res;
    if (sq_type(o) != OT_TABLE && sq_type(o) != OT_ARRAY && sq_type(o) != OT_INSTANCE)
        return sq_aux_invalidtype(v, sq_type(o));
    if (!v->Clone(o, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

SQInteger sq_cmp(HSQUIRRELVM v)
{
    SQInteger res = 0;
    v->ObjCmp(SQObjectPtr(v->GetUp(-1)), SQObjectPtr(v->GetUp(-2)), res);
    return res;
}

SQBool sq_isequal(HSQUIRRELVM, const SQObject* o1, const SQObject* o2)
{
    if (sq_type(*o1) == sq_type(*o2))
        return _rawval(*o1) == _rawval(*o2) ? 1 : 0;
    if ((sq_type(*o1) & SQOBJECT_NUMERIC) && (sq_type(*o2) & SQOBJECT_NUMERIC))
        return tofloat(*o1) == tofloat(*o2) ? 1 : 0;
    return 0;
}

// --- Creation ---

void sq_newtable(HSQUIRRELVM v) { v->Push(SQObjectPtr(SQTable::Create(_ss(v), 0))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->Push(SQObjectPtr(SQArray::Create(_ss(v), size))); }

// --- Slots ---

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    sq_aux_paramscheck(v, 3);
    SQObjectPtr self(stack_get(v, idx));
    if (sq_type(self) != OT_TABLE && sq_type(self) != OT_CLASS)
        return SQ_OK;
    SQObjectPtr key(v->GetUp(-2)), val(v->GetUp(-1));
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    const bool ok = v->NewSlot(self, key, val, bstatic != 0);
    v->Pop(2);
    // A refused slot (a locked class, a failing _newslot) is a failure, not a success.
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self = nullptr;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr table(*self), key(v->GetUp(-1)), res;
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    if (!v->DeleteSlot(table, key, res))
        return SQ_ERROR;
    if (pushval)
        v->GetUp(-1) = res;
    else
        v->Pop();
    return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), key(v->GetUp(-2)), val(v->GetUp(-1));
    if (v->Set(self, key, val, false))
    {
        v->Pop(2);
        return SQ_OK;
    }
    v->Raise_IdxError(key);
    v->Pop(2);
    return SQ_ERROR;
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), key(v->GetUp(-1)), val;
    if (v->Get(self, key, val, false, false))
    {
        v->GetUp(-1) = val;
        return SQ_OK;
    }
    v->Pop();
    return sq_throwerror(v, "the index doesn't exist");
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), key(v->GetUp(-2)), val(v->GetUp(-1));
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null key");
    bool ok;
    switch (sq_type(self))
    {
        case OT_TABLE:
            // Creates the slot or replaces its value: a table never refuses.
            _table(self)->NewSlot(key, val);
            ok = true;
            break;
        case OT_CLASS: ok = _class(self)->NewSlot(_ss(v), key, val, false); break;
        case OT_ARRAY: ok = v->Set(self, key, val, false); break;
        case OT_INSTANCE: ok = _instance(self)->Set(key, val); break;
        default: v->Pop(2); return sq_throwerror(v, "rawset works only on array/table/class and instance");
    }
    if (!ok)
        v->Raise_IdxError(key);
    v->Pop(2);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), key(v->GetUp(-1)), val;
    bool ok;
    switch (sq_type(self))
    {
        case OT_TABLE: ok = _table(self)->Get(key, val); break;
        case OT_CLASS: ok = _class(self)->Get(key, val); break;
        case OT_INSTANCE: ok = _instance(self)->Get(key, val); break;
        case OT_ARRAY: ok = v->Get(self, key, val, false, false); break;
        default: v->Pop(); return sq_throwerror(v, "rawget works only on array/table/instance and class");
    }
    if (!ok)
    {
        v->Pop();
        return sq_throwerror(v, "the index doesn't exist");
    }
    v->GetUp(-1) = val;
    return SQ_OK;
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self = nullptr;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr table(*self), key(v->GetUp(-1)), old;
    if (_table(table)->Get(key, old))
        _table(table)->Remove(key);
    if (pushval)
        v->GetUp(-1) = old;
    return SQ_OK;
}

SQBool sq_exist(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), key(v->GetUp(-1));
    return v->Exist(self, key) ? 1 : 0;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o(stack_get(v, idx)), realkey, val;
    if (sq_type(o) == OT_GENERATOR)
        return sq_throwerror(v, "cannot iterate a generator");
    // The step advances the iterator in its stack slot; 666 marks the end.
    const SQInteger iterslot = v->_top - 1;
    SQObjectPtr iter(v->GetAt(iterslot));
    SQInteger jump = 0;
    if (!v->FOREACH_OP(o, realkey, val, iter, 0, 666, jump))
        return SQ_ERROR;
    v->GetAt(iterslot) = iter;
    if (jump == 666)
        return SQ_ERROR;
    v->Push(realkey);
    v->Push(val);
    return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o))
    {
        case OT_TABLE: _table(o)->Clear(); return SQ_OK;
        case OT_ARRAY:
            _array(o)->_values.resize(0);
            _array(o)->ShrinkIfNeeded();
            return SQ_OK;
        default: return sq_throwerror(v, "clear only works on table and array");
    }
}

// --- Arrays ---

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    _array(*arr)->Append(v->GetUp(-1));
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    SQArray* a = _array(*arr);
    if (a->Size() == 0)
        return sq_throwerror(v, "empty array");
    if (pushval)
        v->Push(a->_values.back());
    a->_values.pop_back();
    a->ShrinkIfNeeded();
    return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    if (newsize < 0)
        return sq_throwerror(v, "negative size");
    _array(*arr)->_values.resize(static_cast<SQUnsignedInteger>(newsize));
    _array(*arr)->ShrinkIfNeeded();
    return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    SQObjectPtrVec& vals = _array(*arr)->_values;
    const SQUnsignedInteger n = vals.size();
    for (SQUnsignedInteger i = 0; n > 1 && i < n / 2; i++)
    {
        SQObjectPtr t(vals[i]);
        vals[i] = vals[n - 1 - i];
        vals[n - 1 - i] = t;
    }
    return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    return _array(*arr)->Remove(itemidx) ? SQ_OK : sq_throwerror(v, "index out of range");
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr = nullptr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    SQObjectPtr array(*arr), val(v->GetUp(-1));
    v->Pop();
    return _array(array)->Insert(destpos, val) ? SQ_OK : sq_throwerror(v, "index out of range");
}

// --- Delegates ---

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx)), mt(v->GetUp(-1));
    const SQObjectType type = sq_type(self);
    if ((type != OT_TABLE && type != OT_USERDATA) || (sq_type(mt) != OT_TABLE && sq_type(mt) != OT_NULL))
        return sq_aux_invalidtype(v, type);
    SQTable* delegate = sq_type(mt) == OT_TABLE ? _table(mt) : nullptr;
    if (!_delegable(self)->SetDelegate(delegate))
        return sq_throwerror(v, "delagate cycle");
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self(stack_get(v, idx));
    if (sq_type(self) != OT_TABLE && sq_type(self) != OT_USERDATA)
        return sq_throwerror(v, "wrong type");
    SQTable* d = _delegable(self)->_delegate;
    v->Push(d ? SQObjectPtr(d) : SQObjectPtr());
    return SQ_OK;
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
{
    SQSharedState* ss = _ss(v);
    switch (t)
    {
        case OT_TABLE: v->Push(ss->_table_default_delegate); break;
        case OT_ARRAY: v->Push(ss->_array_default_delegate); break;
        case OT_STRING: v->Push(ss->_string_default_delegate); break;
        case OT_INTEGER:
        case OT_FLOAT: v->Push(ss->_number_default_delegate); break;
        case OT_GENERATOR: v->Push(ss->_generator_default_delegate); break;
        case OT_CLOSURE:
        case OT_NATIVECLOSURE: v->Push(ss->_closure_default_delegate); break;
        case OT_THREAD: v->Push(ss->_thread_default_delegate); break;
        case OT_CLASS: v->Push(ss->_class_default_delegate); break;
        case OT_INSTANCE: v->Push(ss->_instance_default_delegate); break;
        case OT_WEAKREF: v->Push(ss->_weakref_default_delegate); break;
        default: return sq_throwerror(v, "the type doesn't have a default delegate");
    }
    return SQ_OK;
}
