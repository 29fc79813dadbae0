// The machine's operations on values of any kind: member access with
// delegation and metamethods, the in test, ordering, conversion to text,
// typeof, cloning, deep equality, instancing and one foreach step.
//
// Each operation tries the direct access first. A metamethod call may move
// the stack, so the slow paths work on copies of their arguments.
#include "external/squirrel/squirrel/sqvm.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cstdio>
#include <cstring>

namespace
{
bool IsNumeric(const SQObject& o) { return (sq_type(o) & SQOBJECT_NUMERIC) != 0; }

// Raw look-up in a default delegate table.
bool GetFromDefaultDelegate(const SQObjectPtr& ddel, const SQObjectPtr& key, SQObjectPtr& dest)
{
    return sq_type(ddel) == OT_TABLE && _table(ddel)->Get(key, dest);
}

// The two strings joined into dest, which may hold either of them.
void JoinStrings(SQSharedState* ss, const SQString* a, const SQString* b, SQObjectPtr& dest)
{
    const SQInteger l = a->_len, ol = b->_len;
    SQChar* s = ss->GetScratchPad(l + ol + 1);
    std::memcpy(s, a->_val, static_cast<size_t>(l));
    std::memcpy(s + l, b->_val, static_cast<size_t>(ol));
    // dest is written last, from the scratch copy, because it may hold the only reference to a or
    // b.
    dest = SQString::Create(ss, s, l + ol);
}
} // namespace

// Instances look in their class's vector, which may be too short to have an entry for mm. Tables
// and userdata look the metamethod's name up in their delegate, so a _get stored in the table
// itself has no effect on that table.
bool SQVM::FindMetaMethod(const SQObjectPtr& o, SQInteger mm, SQObjectPtr& closure)
{
    switch (sq_type(o))
    {
        case OT_INSTANCE:
        {
            const SQClass* c = _instance(o)->_class;
            if (!c || c->_metamethods.size() <= static_cast<SQUnsignedInteger>(mm) ||
                sq_type(c->_metamethods[mm]) == OT_NULL)
                return false;
            closure = c->_metamethods[mm];
            return true;
        }
        case OT_TABLE:
        case OT_USERDATA:
        {
            SQTable* d = _delegable(o)->_delegate;
            return d && d->Get((*_sharedstate->_metamethods)[mm], closure);
        }
        default: return false;
    }
}

// True when o is the current frame's this (same type word and payload as register 0).
static bool IsCurrentThis(SQVM* v, const SQObject& o)
{
    if (static_cast<SQUnsignedInteger>(v->_stackbase) >= v->_stack.size())
        return false;
    const SQObject& self = v->_stack._vals[v->_stackbase];
    return sq_type(self) == sq_type(o) && _rawval(self) == _rawval(o);
}

// For a table the search runs through its own slots, its delegate, its _get, the default table
// delegate and last the root table. raw leaves out the metamethods and default delegates but still
// follows the delegate chain. fetchroot admits the root table only when self is the current
// frame's this, so a bare name can fall back to a global while a missing member of another object
// stays missing.
bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot)
{
    switch (sq_type(self))
    {
        case OT_TABLE:
            if (_table(self)->Get(key, dest))
                return true;
            [[fallthrough]];
        case OT_USERDATA:
        {
            const SQObjectPtr obj(self), k(key);
            SQTable* del = _delegable(obj)->_delegate;
            if (del)
            {
                // With raw false this nested search ends in the default table delegate, because
                // the delegate is a table too. A built-in name is therefore found before obj's own
                // _get is asked. The root table stays out here; only the outer call may use it.
                if (Get(SQObjectPtr(del), k, dest, raw, false))
                    return true;
                SQObjectPtr mm;
                if (!raw && FindMetaMethod(obj, MT_GET, mm) && CallMetaMethod(mm, dest, obj, k))
                    return true;
            }
            if (!raw && sq_type(obj) == OT_TABLE &&
                GetFromDefaultDelegate(_sharedstate->_table_default_delegate, k, dest))
                return true;
            return fetchroot && IsCurrentThis(this, obj) && _table(_roottable)->Get(k, dest);
        }
        case OT_ARRAY:
            if (IsNumeric(key))
            {
                // A float index truncates toward zero, so 1.9 reads element 1 and -0.5 reads
                // element 0. A number out of range fails at once, without trying the default
                // delegate or the root table.
                const SQInteger idx = tointeger(key);
                SQArray* a = _array(self);
                if (idx < 0 || idx >= a->Size())
                    return false;
                // An element stored as a weak reference reads as the object it refers to, or as
                // null once that has died.
                dest = _realval(a->_values[idx]);
                return true;
            }
            if (!raw && GetFromDefaultDelegate(_sharedstate->_array_default_delegate, key, dest))
                return true;
            break;
        case OT_STRING:
            if (IsNumeric(key))
            {
                const SQInteger n = tointeger(key);
                const SQInteger len = _string(self)->_len;
                // Negative positions count from the end: in "abc", length 3, -1 gives pos 2 and -2
                // gives pos 1. The accepted range there is -2 to 2.
                if (n < len && n > -len)
                {
                    const SQInteger pos = n >= 0 ? n : len + n;
                    // Bytes above 127 read as negative numbers; 0xE9 gives -23.
                    dest = SQInteger(static_cast<signed char>(_stringval(self)[pos]));
                    return true;
                }
            }
            else if (!raw && GetFromDefaultDelegate(_sharedstate->_string_default_delegate, key, dest))
                return true;
            break;
        case OT_INSTANCE:
        {
            if (_instance(self)->Get(key, dest))
                return true;
            const SQObjectPtr obj(self), k(key);
            if (!raw)
            {
                // Unlike a table with a delegate, an instance asks its _get before the default
                // delegate, so _get can answer for a built-in name.
                SQObjectPtr mm;
                if (FindMetaMethod(obj, MT_GET, mm) && CallMetaMethod(mm, dest, obj, k))
                    return true;
                if (GetFromDefaultDelegate(_sharedstate->_instance_default_delegate, k, dest))
                    return true;
            }
            return fetchroot && IsCurrentThis(this, obj) && _table(_roottable)->Get(k, dest);
        }
        case OT_CLASS:
            if (_class(self)->Get(key, dest))
                return true;
            break;
        case OT_INTEGER:
        case OT_FLOAT:
        case OT_BOOL:
        case OT_FUNCPROTO:
            if (!raw && GetFromDefaultDelegate(_sharedstate->_number_default_delegate, key, dest))
                return true;
            break;
        case OT_CLOSURE:
        case OT_NATIVECLOSURE:
            if (!raw && GetFromDefaultDelegate(_sharedstate->_closure_default_delegate, key, dest))
                return true;
            break;
        case OT_GENERATOR:
            if (!raw && GetFromDefaultDelegate(_sharedstate->_generator_default_delegate, key, dest))
                return true;
            break;
        case OT_THREAD:
            if (!raw && GetFromDefaultDelegate(_sharedstate->_thread_default_delegate, key, dest))
                return true;
            break;
        case OT_WEAKREF:
            if (!raw && GetFromDefaultDelegate(_sharedstate->_weakref_default_delegate, key, dest))
                return true;
            break;
        default: break;
    }
    // Also serves values that matched no case above, null among them: a function whose this is
    // null still finds globals here.
    return fetchroot && IsCurrentThis(this, self) && _table(_roottable)->Get(key, dest);
}

// Plain slots are written only if they already exist; NewSlot is the call that creates one. Some
// failures raise an error here and others only return false, so the caller cannot take false to
// mean that an error is set.
bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot)
{
    switch (sq_type(self))
    {
        case OT_TABLE:
            if (_table(self)->Set(key, val))
                return true;
            // A key missing from the table but present in its delegate is changed in the delegate,
            // which other tables may share. The nested call also gives the delegate's own _set a
            // chance before this table's.
            if (_table(self)->_delegate && Set(SQObjectPtr(_table(self)->_delegate), key, val, false))
                return true;
            [[fallthrough]];
        case OT_USERDATA:
        {
            const SQObjectPtr obj(self), k(key), v(val);
            SQObjectPtr mm, res;
            if (FindMetaMethod(obj, MT_SET, mm) && CallMetaMethod(mm, res, obj, k, v))
                return true;
            return fetchroot && IsCurrentThis(this, obj) && _table(_roottable)->Set(k, v);
        }
        case OT_ARRAY:
        {
            if (!IsNumeric(key))
            {
                Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
                return false;
            }
            const SQInteger idx = tointeger(key);
            SQArray* a = _array(self);
            // The array does not grow on assignment: with 3 elements, writing to index 3 fails.
            if (idx < 0 || idx >= a->Size())
                return false;
            a->_values[idx] = val;
            return true;
        }
        case OT_CLASS: return _class(self)->Set(key, val);
        case OT_INSTANCE:
        {
            if (_instance(self)->Set(key, val))
                return true;
            const SQObjectPtr obj(self), k(key), v(val);
            SQObjectPtr mm, res;
            if (FindMetaMethod(obj, MT_SET, mm) && CallMetaMethod(mm, res, obj, k, v))
                return true;
            return fetchroot && IsCurrentThis(this, obj) && _table(_roottable)->Set(k, v);
        }
        default: Raise_Error("trying to set '%s'", GetTypeName(self)); return false;
    }
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    if (sq_type(key) == OT_NULL)
    {
        Raise_Error("null cannot be used as index");
        return false;
    }
    switch (sq_type(self))
    {
        case OT_TABLE:
        {
            // Without a delegate there is no _newslot to ask.
            if (!_table(self)->_delegate)
            {
                _table(self)->NewSlot(key, val);
                return true;
            }
            const SQObjectPtr obj(self), k(key), v(val);
            SQObjectPtr present, mm, res;
            // _newslot is asked only about a key the table itself lacks; an existing key is
            // overwritten without it. present is needed only as a place for Get to write.
            if (!_table(obj)->Get(k, present) && FindMetaMethod(obj, MT_NEWSLOT, mm) &&
                CallMetaMethod(mm, res, obj, k, v))
                return true;
            _table(obj)->NewSlot(k, v);
            return true;
        }
        case OT_CLASS:
            if (!_class(self)->NewSlot(_sharedstate, key, val, bstatic))
            {
                Raise_Error("trying to modify a class that has already been instantiated");
                return false;
            }
            return true;
        case OT_INSTANCE:
        {
            // An instance gets no new slots of its own, so the operator succeeds only if _newslot
            // takes the call.
            SQObjectPtr mm, res;
            if (FindMetaMethod(self, MT_NEWSLOT, mm) && CallMetaMethod(mm, res, self, key, val))
                return true;
            Raise_Error("class instances do not support the new slot operator");
            return false;
        }
        default: Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key)); return false;
    }
}

// For a table _delslot comes first, even when the key exists, and its return value becomes the
// result. Without it, res receives the value that was removed.
bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res)
{
    switch (sq_type(self))
    {
        case OT_TABLE:
        {
            const SQObjectPtr obj(self), k(key);
            SQObjectPtr mm, removed;
            if (FindMetaMethod(obj, MT_DELSLOT, mm) && CallMetaMethod(mm, res, obj, k))
                return true;
            // Looks in the table alone, so a key that lives only in the delegate is an index
            // error.
            if (!_table(obj)->Get(k, removed))
            {
                Raise_IdxError(k);
                return false;
            }
            // removed keeps the value alive after the table lets go of it.
            _table(obj)->Remove(k);
            res = removed;
            return true;
        }
        case OT_INSTANCE:
        case OT_USERDATA:
        {
            const SQObjectPtr obj(self);
            SQObjectPtr mm;
            if (FindMetaMethod(obj, MT_DELSLOT, mm) && CallMetaMethod(mm, res, obj, key))
                return true;
            Raise_Error("cannot delete a slot from %s", GetTypeName(obj));
            return false;
        }
        default: Raise_Error("attempt to delete a slot from a %s", GetTypeName(self)); return false;
    }
}

bool SQVM::Exist(const SQObjectPtr& self, const SQObjectPtr& key)
{
    switch (sq_type(self))
    {
        case OT_TABLE:
            // Only the answer matters; temp_reg merely takes the value that Get writes.
            if (_table(self)->Get(key, temp_reg))
                return true;
            [[fallthrough]];
        case OT_USERDATA:
        {
            const SQObjectPtr obj(self), k(key);
            SQTable* del = _delegable(obj)->_delegate;
            // An _in metamethod lives in the delegate, so without one there is nothing left to
            // ask.
            if (!del)
                return false;
            if (Exist(SQObjectPtr(del), k))
                return true;
            SQObjectPtr mm, res;
            // Any nonzero payload counts as yes, so null, false and integer 0 mean absent.
            return FindMetaMethod(obj, MT_IN, mm) && CallMetaMethod(mm, res, obj, k) && _rawval(res) != 0;
        }
        case OT_ARRAY:
            if (IsNumeric(key))
            {
                // Tests positions, not contents: 5 in [5] is false, because the one valid index is
                // 0.
                const SQInteger idx = tointeger(key);
                return idx >= 0 && idx < _array(self)->Size();
            }
            return false;
        case OT_STRING:
            if (IsNumeric(key))
            {
                const SQInteger n = tointeger(key);
                const SQInteger len = _string(self)->_len;
                return n < len && n > -len;
            }
            return false;
        case OT_CLASS: return _class(self)->Get(key, temp_reg);
        case OT_INSTANCE:
        {
            if (_instance(self)->Get(key, temp_reg))
                return true;
            SQObjectPtr mm, res;
            return FindMetaMethod(self, MT_IN, mm) && CallMetaMethod(mm, res, self, key) && _rawval(res) != 0;
        }
        default: return false;
    }
}

bool SQVM::ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest)
{
    // The left operand alone is asked; a metamethod on o2 is not considered.
    if (!(sq_type(o1) & SQOBJECT_DELEGABLE))
        return false;
    SQInteger mmidx;
    switch (op)
    {
        case '-': mmidx = MT_SUB; break;
        case '*': mmidx = MT_MUL; break;
        case '/': mmidx = MT_DIV; break;
        case '%': mmidx = MT_MODULO; break;
        default: mmidx = MT_ADD; break;
    }
    SQObjectPtr mm;
    return FindMetaMethod(o1, mmidx, mm) && CallMetaMethod(mm, dest, o1, o2);
}

// Only the sign of res counts: integers give their difference and strings whatever strcmp returns.
// false means the two could not be ordered and an error was raised.
bool SQVM::ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res)
{
    const SQObjectType t1 = sq_type(o1), t2 = sq_type(o2);
    if (t1 == t2)
    {
        // An object compared with itself is equal without a call to _cmp.
        if (_rawval(o1) == _rawval(o2))
        {
            res = 0;
            return true;
        }
        switch (t1)
        {
            case OT_INTEGER:
            {
                // In 32 bits, 2000000000 minus -2000000000 would not fit. The 64-bit difference,
                // 4000000000, is above INT32_MAX and gives 1.
                const int64_t diff = static_cast<int64_t>(_integer(o1)) - _integer(o2);
                res = diff > INT32_MAX ? 1 : (diff < INT32_MIN ? -1 : static_cast<SQInteger>(diff));
                return true;
            }
            case OT_FLOAT: res = _float(o1) < _float(o2) ? -1 : 1; return true;
            case OT_STRING: res = std::strcmp(_stringval(o1), _stringval(o2)); return true;
            case OT_TABLE:
            case OT_USERDATA:
            case OT_INSTANCE:
            {
                const SQObjectPtr left(o1), right(o2);
                SQObjectPtr mm, r;
                if (FindMetaMethod(left, MT_CMP, mm) && CallMetaMethod(mm, r, left, right))
                {
                    if (sq_type(r) != OT_INTEGER)
                    {
                        Raise_CompareError(left, right);
                        return false;
                    }
                    res = _integer(r);
                    return true;
                }
                // Without a usable _cmp the address decides. That order has no meaning for the
                // script but stays the same while both objects live.
                res = _refcounted(left) < _refcounted(right) ? -1 : 1;
                return true;
            }
            default: res = _rawval(o1) < _rawval(o2) ? -1 : 1; return true;
        }
    }
    if (IsNumeric(o1) && IsNumeric(o2))
    {
        // The integer becomes a float for the comparison, so 3 against 3.5 gives -1.
        const SQFloat f1 = tofloat(o1), f2 = tofloat(o2);
        res = f1 == f2 ? 0 : (f1 < f2 ? -1 : 1);
        return true;
    }
    // Two nulls were settled above as equal payloads, so here null sorts below whatever other
    // value it meets.
    if (t1 == OT_NULL)
    {
        res = -1;
        return true;
    }
    if (t2 == OT_NULL)
    {
        res = 1;
        return true;
    }
    Raise_CompareError(o1, o2);
    return false;
}

void SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res)
{
    char buffer[64];
    switch (sq_type(o))
    {
        case OT_STRING: res = o; return;
        // %g keeps six significant digits: 1.0 becomes 1 and 1234567.0 becomes 1.23457e+06.
        case OT_FLOAT: std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(_float(o))); break;
        case OT_INTEGER: std::snprintf(buffer, sizeof(buffer), "%d", _integer(o)); break;
        case OT_BOOL: std::snprintf(buffer, sizeof(buffer), "%s", _integer(o) ? "true" : "false"); break;
        case OT_TABLE:
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            const SQObjectPtr obj(o);
            SQObjectPtr mm, r;
            // A _tostring that fails or returns something other than a string is passed over, and
            // the type name and address stand in.
            if (FindMetaMethod(obj, MT_TOSTRING, mm) && CallMetaMethod(mm, r, obj) && sq_type(r) == OT_STRING)
            {
                res = r;
                return;
            }
            std::snprintf(buffer, sizeof(buffer), "(%s : 0x%p)", GetTypeName(obj), _userpointer(obj));
            break;
        }
        default:
            std::snprintf(buffer, sizeof(buffer), "(%s : 0x%p)", GetTypeName(o),
                          reinterpret_cast<void*>(static_cast<uintptr_t>(_rawval(o))));
            break;
    }
    res = SQString::Create(_sharedstate, buffer);
}

void SQVM::StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest)
{
    // Two strings join as they are; anything else is converted first, the
    // right operand copied since a _tostring may move the stack.
    if (sq_type(str) == OT_STRING && sq_type(obj) == OT_STRING)
        return JoinStrings(_sharedstate, _string(str), _string(obj), dest);
    const SQObjectPtr right(obj);
    SQObjectPtr a, b;
    // str needs no copy, since only this first conversion reads it. The left _tostring runs before
    // the right one.
    ToString(str, a);
    ToString(right, b);
    JoinStrings(_sharedstate, _string(a), _string(b), dest);
}

void SQVM::TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest)
{
    if (sq_type(obj1) & SQOBJECT_DELEGABLE)
    {
        const SQObjectPtr obj(obj1);
        SQObjectPtr mm;
        // _typeof may return a value of any type; it is stored as it is.
        if (FindMetaMethod(obj, MT_TYPEOF, mm) && CallMetaMethod(mm, dest, obj))
            return;
        dest = SQString::Create(_sharedstate, GetTypeName(obj));
        return;
    }
    dest = SQString::Create(_sharedstate, GetTypeName(obj1));
}

bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& target)
{
    switch (sq_type(self))
    {
        case OT_TABLE: target = _table(self)->Clone(); return true;
        case OT_ARRAY: target = _array(self)->Clone(); return true;
        case OT_INSTANCE: target = _instance(self)->Clone(_sharedstate); return true;
        default: return false;
    }
}

bool SQVM::DeepClone(const SQObjectPtr& self, SQObjectPtr& target)
{
    SQObjectPtr copy;
    if (!SQDeepClone(this, self, copy))
        return false;
    target = copy;
    return true;
}

bool SQVM::IsDeeplyEqual(const SQObject& o1, const SQObject& o2)
{
    bool equal;
    // false can mean different or not comparable; in the second case SQDeepEqual has raised an
    // error.
    return SQDeepEqual(this, o1, o2, equal) && equal;
}

// Makes the instance but does not run the constructor; the caller gets that in constructor, or
// null when the class has none.
bool SQVM::CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor)
{
    inst = theclass->CreateInstance();
    if (!theclass->Get(_sharedstate->_constructoridx, constructor))
        constructor.Null();
    return true;
}

// Runs one step. o1 is the container, o2 receives the key, o3 the value, and o4 keeps the
// position; these last three sit at arg_2, arg_2 + 1 and arg_2 + 2 from the stack base. jump tells
// the interpreter how to go on: exitpos when the iteration is over, 1 or 0 when there is a step to
// run.
bool SQVM::FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger arg_2,
                      SQInteger exitpos, SQInteger& jump)
{
    SQInteger nrefidx;
    switch (sq_type(o1))
    {
        case OT_TABLE: nrefidx = _table(o1)->Next(false, o4, o2, o3); break;
        case OT_ARRAY: nrefidx = _array(o1)->Next(o4, o2, o3); break;
        case OT_STRING: nrefidx = _string(o1)->Next(o4, o2, o3); break;
        case OT_CLASS: nrefidx = _class(o1)->Next(o4, o2, o3); break;
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            // The registers are addressed afresh after each call: the stack may have moved.
            const SQObjectPtr container(o1), pos(o4);
            SQObjectPtr mm, itr, value;
            if (!FindMetaMethod(container, MT_NEXTI, mm) || !CallMetaMethod(mm, itr, container, pos))
            {
                Raise_Error("_nexti failed");
                return false;
            }
            // The value returned by _nexti is both the key shown to the loop and the position
            // passed to the next call.
            _stack._vals[_stackbase + arg_2] = itr;
            _stack._vals[_stackbase + arg_2 + 2] = itr;
            if (sq_type(itr) == OT_NULL)
            {
                jump = exitpos;
                return true;
            }
            // Fetched into a local, because a _get run by this call may move the stack; the
            // value's register is addressed only afterwards.
            if (!Get(container, itr, value, false, false))
            {
                Raise_Error("_nexti returned an invalid idx");
                return false;
            }
            _stack._vals[_stackbase + arg_2 + 1] = value;
            jump = 1;
            return true;
        }
        case OT_GENERATOR:
        {
            SQGenerator* gen = _generator(o1);
            if (gen->_state == SQGenerator::eDead)
            {
                jump = exitpos;
                return true;
            }
            if (gen->_state == SQGenerator::eSuspended)
            {
                // A running index stands in for the key: 0 on the first step, when o4 holds no
                // integer yet, then 1, 2 and so on. The unsigned addition makes 2147483647 wrap
                // instead of overflowing.
                SQInteger idx = 0;
                if (sq_type(o4) == OT_INTEGER)
                    idx = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(_integer(o4)) + 1u);
                o2 = idx;
                o4 = idx;
                jump = 0;
                // The yielded value goes to register arg_2 + 1, the value slot. This call comes
                // last because it may move the stack that o2 and o4 refer into.
                gen->Resume(this, arg_2 + 1);
                return true;
            }
            // A generator that is neither dead nor suspended is in the middle of running and
            // cannot be resumed.
            Raise_Error("cannot iterate %s", GetTypeName(o1));
            return false;
        }
        default: Raise_Error("cannot iterate %s", GetTypeName(o1)); return false;
    }
    if (nrefidx == -1)
    {
        jump = exitpos;
        return true;
    }
    o4 = nrefidx;
    jump = 1;
    return true;
}
