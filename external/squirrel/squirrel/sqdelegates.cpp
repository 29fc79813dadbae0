// The default delegates' functions (len, slice, sort, call, wakeup and the
// rest) and the registration tables from which the shared state builds one
// delegate table per built-in type.
#include "external/squirrel/squirrel/sqapiaux.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cctype>
#include <cstring>

namespace
{

// --- Shared by several delegates ---

SQInteger default_delegate_len(HSQUIRRELVM v)
{
    // A native function returns how many results it leaves: 1 hands back the value on top of the
    // stack, 0 makes the call yield null, and SQ_ERROR fails with the last error. Index 1 is the
    // receiver; the script's arguments follow from index 2.
    sq_pushinteger(v, sq_getsize(v, 1));
    return 1;
}

SQInteger default_delegate_tostring(HSQUIRRELVM v)
{
    // Pushes the text as a new value and leaves the receiver in its slot, so the top of the stack
    // is the result.
    sq_tostring(v, 1);
    return 1;
}

SQInteger obj_delegate_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

// Shared by tables and arrays. On success the call yields null, not the emptied container, so it
// cannot be chained.
SQInteger obj_clear(HSQUIRRELVM v) { return sq_clear(v, 1) < 0 ? SQ_ERROR : 0; }

// A missing key is no error: false, with the last error left by the raw read.
SQInteger container_rawexists(HSQUIRRELVM v)
{
    // The registered count of 2 puts the key on top and the receiver at -2. A hit replaces the key
    // with the value, a miss just removes the key, so there is something to pop only when the read
    // succeeds.
    const bool found = sq_rawget(v, -2) >= 0;
    if (found)
        sq_pop(v, 1);
    sq_pushbool(v, found);
    return 1;
}

// The receiver as a number: integers and floats as they are, bools 1 or 0,
// strings parsed; false with the error set for a string that holds no number.
bool ReceiverNumber(HSQUIRRELVM v, SQObjectPtr& num)
{
    const SQObjectPtr& o = stack_get(v, 1);
    switch (sq_type(o))
    {
        case OT_STRING:
            if (!str2num(_stringval(o), num))
            {
                sq_throwerror(v, "cannot convert the string");
                return false;
            }
            return true;
        case OT_BOOL: num = SQObjectPtr(static_cast<SQInteger>(_rawval(o))); return true;
        // Integers and floats arrive here. The delegates that use this helper are registered with
        // masks admitting strings, numbers and bools, so no other type is passed on unconverted.
        default: num = o; return true;
    }
}

SQInteger default_delegate_tointeger(HSQUIRRELVM v)
{
    SQObjectPtr num;
    if (!ReceiverNumber(v, num))
        return SQ_ERROR;
    // The conversion starts from the parsed number, not from the text: "3.7" first becomes the
    // float 3.7 and is then cut to 3.
    sq_pushinteger(v, tointeger(num));
    return 1;
}

SQInteger default_delegate_tofloat(HSQUIRRELVM v)
{
    SQObjectPtr num;
    if (!ReceiverNumber(v, num))
        return SQ_ERROR;
    sq_pushfloat(v, tofloat(num));
    return 1;
}

// --- Table ---

SQInteger table_rawget(HSQUIRRELVM v) { return sq_rawget(v, -2) < 0 ? SQ_ERROR : 1; }
// With exactly three values on the stack, value on top and key below it, -3 is the receiver. The
// call yields null.
SQInteger table_rawset(HSQUIRRELVM v) { return sq_rawset(v, -3) < 0 ? SQ_ERROR : 0; }
// SQTrue asks for the removed value to be pushed; it becomes the result.
SQInteger table_rawdelete(HSQUIRRELVM v) { return sq_rawdeleteslot(v, 1, SQTrue) < 0 ? SQ_ERROR : 1; }

// --- Array ---

SQArray* ReceiverArray(HSQUIRRELVM v) { return _array(stack_get(v, 1)); }

// Registered under both "append" and "push". The count of 2 keeps the new element on top and the
// array at -2.
SQInteger array_append(HSQUIRRELVM v) { return sq_arrayappend(v, -2) < 0 ? SQ_ERROR : 0; }

SQInteger array_extend(HSQUIRRELVM v)
{
    // Both raw casts rely on the "aa" mask, which has checked receiver and argument before this
    // runs.
    ReceiverArray(v)->Extend(_array(stack_get(v, 2)));
    return 0;
}

// SQTrue makes the removed element the result of the call.
SQInteger array_pop(HSQUIRRELVM v) { return sq_arraypop(v, 1, SQTrue) < 0 ? SQ_ERROR : 1; }

SQInteger array_top(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    // back() has no element to refer to in an empty array, so this test must come before the read.
    if (a->Size() == 0)
        return sq_throwerror(v, "top() on a empty array");
    v->Push(a->_values.back());
    return 1;
}

SQInteger array_insert(HSQUIRRELVM v)
{
    SQInteger pos = 0;
    // The "an" mask guarantees a number at index 2, so the result of the read is not tested.
    sq_getinteger(v, 2, &pos);
    // The new element is taken from the top of the stack, which is index 3 because the registered
    // count is exactly 3.
    return sq_arrayinsert(v, 1, pos) < 0 ? SQ_ERROR : 0;
}

SQInteger array_remove(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    SQInteger idx = 0;
    sq_getinteger(v, 2, &idx);
    // Unlike the slice arguments, a negative index is not counted from the end here; it fails.
    if (idx < 0 || idx >= a->Size())
        return sq_throwerror(v, "idx out of range");
    // The element is copied out before Remove gives up its slot; otherwise the value could be
    // released before it is pushed. _realval follows a weak reference, so the caller receives the
    // object it refers to.
    SQObjectPtr val(_realval(a->_values[static_cast<SQUnsignedInteger>(idx)]));
    a->Remove(idx);
    v->Push(val);
    return 1;
}

SQInteger array_resize(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    // The cast to unsigned below would turn a negative size into a huge one.
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // Growing fills the new slots with the optional third argument, or null without one: resizing
    // three elements to 5 with 0 adds two zeros. A table or array given as filler is shared by the
    // new slots, not cloned for each.
    a->_values.resize(static_cast<SQUnsignedInteger>(size),
                      sq_gettop(v) > 2 ? SQObjectPtr(stack_get(v, 3)) : SQObjectPtr());
    a->ShrinkIfNeeded();
    return 0;
}

SQInteger array_reverse(HSQUIRRELVM v) { return sq_arrayreverse(v, 1) < 0 ? SQ_ERROR : 0; }

// Sorting state: the array, its size at the start, and the compare function's
// stack index (0 for the built-in ordering).
struct SSort
{
    HSQUIRRELVM v;
    SQArray* a;
    SQInteger n;
    // Stack indices of the running function start at 1, so 0 is free to mean that no compare
    // function was given.
    SQInteger func;
};

// c > 0 when x sorts after p. Fails on a failed comparison and when the
// compare function changed the array's size, so no index can leave it.
bool SortCompare(SSort& s, SQInteger xi, const SQObjectPtr& p, SQInteger& c)
{
    HSQUIRRELVM v = s.v;
    // A counted copy, not a reference into the array: the compare function may overwrite or remove
    // this element while it is still being compared.
    SQObjectPtr x(s.a->_values[static_cast<SQUnsignedInteger>(xi)]);
    if (!s.func)
        return v->ObjCmp(x, p, c);
    // Remembered so that every way out of the call drops the closure, and the result if there is
    // one. s.func is an index into this same frame, and leftovers would pile up with each
    // comparison.
    const SQInteger top = sq_gettop(v);
    sq_push(v, s.func);
    // The root table serves as the compare function's this, which is why the call below passes
    // three parameters for two values.
    sq_pushroottable(v);
    v->Push(x);
    v->Push(p);
    // SQTrue asks for the return value; SQFalse keeps the error from being raised here, since the
    // sort itself fails and passes it on.
    if (sq_call(v, 3, SQTrue, SQFalse) < 0)
    {
        // A string error thrown by the compare function is kept as it is; anything else is
        // replaced with the generic message.
        if (sq_type(v->_lasterror) != OT_STRING)
            sq_throwerror(v, "compare func failed");
        sq_settop(v, top);
        return false;
    }
    // The result is read before the stack is cut back, because afterwards it is gone.
    const bool numeric = sq_getinteger(v, -1, &c) >= 0;
    sq_settop(v, top);
    if (!numeric)
    {
        sq_throwerror(v, "compare func failed");
        return false;
    }
    // Partitioning computes its indices from the size at the start. An array that shrank would
    // make the next read run past its end, so the sort stops before touching another element.
    if (s.a->Size() != s.n)
    {
        sq_throwerror(v, "array resized by the compare function");
        return false;
    }
    return true;
}

void SortSwap(SQArray* a, SQInteger i, SQInteger j)
{
    // The counted temporary keeps the first element alive while its slot is overwritten.
    SQObjectPtr t(a->_values[static_cast<SQUnsignedInteger>(i)]);
    a->_values[static_cast<SQUnsignedInteger>(i)] = a->_values[static_cast<SQUnsignedInteger>(j)];
    a->_values[static_cast<SQUnsignedInteger>(j)] = t;
}

// Partitions [l, h] on its first element; the pivot's final index goes to j.
bool SortPartition(SSort& s, SQInteger l, SQInteger h, SQInteger& j)
{
    // The pivot is held by value because swaps and the compare function can change slot l during
    // the partition.
    const SQObjectPtr p(s.a->_values[static_cast<SQUnsignedInteger>(l)]);
    SQInteger i = l;
    // Both scans step before they compare, so i starts on the pivot and j one past the end. For
    // 3,1,2,5,4 i stops at index 3 (the 5) and j at index 2 (the 2); they have crossed, and
    // swapping slots 0 and 2 gives 2,1,3,5,4 with the pivot at j = 2.
    j = h + 1;
    SQInteger c;
    for (;;)
    {
        // Can run off the right end when nothing is greater than the pivot; i is then h + 1 and
        // the crossing test below ends the partition.
        while (++i <= h)
        {
            if (!SortCompare(s, i, p, c))
                return false;
            if (c > 0)
                break;
        }
        for (;;)
        {
            // With a consistent ordering this scan stops at l at the latest, since the pivot
            // compares equal to itself. A compare function that denies this would drive j below
            // the array's first index, so the sort fails there instead.
            if (--j < 0)
            {
                sq_throwerror(s.v, "Invalid qsort, probably compare function defect");
                return false;
            }
            if (!SortCompare(s, j, p, c))
                return false;
            if (c <= 0)
                break;
        }
        // Once the scans have crossed, the slots after l up to j hold values not greater than the
        // pivot, and those after j hold greater ones.
        if (i >= j)
            break;
        SortSwap(s.a, i, j);
    }
    // The element at j does not sort after the pivot, so it may move to the front of the range
    // while the pivot takes its final place.
    SortSwap(s.a, l, j);
    return true;
}

// Recurses into the smaller side and loops on the larger, so the depth stays
// logarithmic even for sorted input.
bool QuickSort(SSort& s, SQInteger l, SQInteger h)
{
    while (l < h)
    {
        SQInteger j;
        if (!SortPartition(s, l, h, j))
            return false;
        // The pivot at j is already in place and belongs to neither side. With l = 0, h = 9 and j
        // = 2 the left side 0..1 is handled by recursion and the loop continues with 3..9.
        if (j - l < h - j)
        {
            if (!QuickSort(s, l, j - 1))
                return false;
            l = j + 1;
        }
        else
        {
            if (!QuickSort(s, j + 1, h))
                return false;
            h = j - 1;
        }
    }
    return true;
}

SQInteger array_sort(HSQUIRRELVM v)
{
    // The optional compare function sits at index 2. The size is recorded once here, and
    // SortCompare measures later sizes against it.
    SSort s{v, ReceiverArray(v), ReceiverArray(v)->Size(), sq_gettop(v) > 1 ? 2 : 0};
    // The array is held so a compare function cannot free it mid-sort.
    SQObjectPtr hold(stack_get(v, 1));
    // Nothing to order, so the compare function is not called at all.
    if (s.n < 2)
        return 0;
    return QuickSort(s, 0, s.n - 1) ? 0 : SQ_ERROR;
}

// Start and end of a slice: start the first argument (0 without one), end the
// second (the receiver's length without one).
void SliceParams(HSQUIRRELVM v, SQInteger& sidx, SQInteger& eidx)
{
    // The values go out as given, negative ones included; each caller counts those from the end
    // and does its own range checks. Both slice masks require numbers, so a present argument sets
    // its output.
    const SQInteger top = sq_gettop(v);
    sidx = 0;
    if (top > 1)
        sq_getinteger(v, 2, &sidx);
    if (top > 2)
        sq_getinteger(v, 3, &eidx);
    else
        eidx = sq_getsize(v, 1);
}

SQInteger array_slice(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    const SQInteger n = a->Size();
    SQInteger sidx, eidx;
    SliceParams(v, sidx, eidx);
    // Negative positions count from the end: with five elements, slice(1, -1) turns the end into 4
    // and copies indices 1 to 3. Equal positions give an empty array.
    if (sidx < 0)
        sidx += n;
    if (eidx < 0)
        eidx += n;
    if (eidx < sidx)
        return sq_throwerror(v, "wrong indexes");
    if (eidx > n)
        return sq_throwerror(v, "slice out of range");
    SQObjectPtr res(SQArray::Create(_ss(v), eidx - sidx));
    // A start before the array survives the checks above, so the guard skips indices below zero
    // and their slots stay null. Three elements sliced from -5 give sidx = -2 and a result of five
    // slots, the first two null. Weak references are copied as the objects they refer to.
    for (SQInteger i = sidx; i < eidx; i++)
        if (i >= 0)
            _array(res)->_values[static_cast<SQUnsignedInteger>(i - sidx)] =
                _realval(a->_values[static_cast<SQUnsignedInteger>(i)]);
    v->Push(res);
    return 1;
}

SQInteger array_findfirst(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    // The end bound is exclusive: the scan covers 0 to Size() - 1 in steps of 1.
    sq_pushinteger(v, a->FindInternal(v, stack_get(v, 2), 0, a->Size(), 1));
    return 1;
}

SQInteger array_findlast(HSQUIRRELVM v)
{
    SQArray* a = ReceiverArray(v);
    // The same search run backwards, so its exclusive end is -1 and index 0 is still examined. An
    // empty array starts at -1, which is already the end.
    sq_pushinteger(v, a->FindInternal(v, stack_get(v, 2), a->Size() - 1, -1, -1));
    return 1;
}

// --- String ---

SQInteger string_slice(HSQUIRRELVM v)
{
    const SQObjectPtr& o = stack_get(v, 1);
    const SQInteger n = _string(o)->_len;
    SQInteger sidx, eidx;
    SliceParams(v, sidx, eidx);
    if (sidx < 0)
        sidx += n;
    if (eidx < 0)
        eidx += n;
    if (eidx < sidx)
        return sq_throwerror(v, "wrong indexes");
    // Stricter than the array version: a start still negative after the adjustment fails, because
    // it would point before the characters. On "hello", -3 becomes 2 and gives "llo".
    if (eidx > n || sidx < 0)
        return sq_throwerror(v, "slice out of range");
    sq_pushstring(v, _stringval(o) + sidx, eidx - sidx);
    return 1;
}

SQInteger string_find(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* sub = nullptr;
    sq_getstring(v, 1, &s);
    sq_getstring(v, 2, &sub);
    SQInteger start = 0;
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    // Checked before start is added to the pointer. A start at or past the end yields null, as
    // does any search in an empty string.
    if (start < 0 || start >= sq_getsize(v, 1))
        return 0;
    // strstr works on zero-terminated text, so neither the search nor the substring extends beyond
    // an embedded zero byte.
    const SQChar* found = std::strstr(s + start, sub);
    if (!found)
        return 0;
    // The position counts from the beginning of the receiver, not from start: "banana".find("an",
    // 2) gives 3.
    sq_pushinteger(v, static_cast<SQInteger>(found - s));
    return 1;
}

// A copy of the receiver with every byte mapped through the C library's case function.
SQInteger StringMapCase(HSQUIRRELVM v, int (*map)(int))
{
    const SQObjectPtr& o = stack_get(v, 1);
    const SQInteger len = _string(o)->_len;
    // The scratch pad belongs to the machine and may be reused by a later request, so the text is
    // pushed as a string of its own before returning.
    SQChar* buf = sq_getscratchpad(v, len);
    // The case functions take an unsigned char value; passing a negative char would be undefined
    // behaviour, hence the cast for bytes above 127.
    for (SQInteger i = 0; i < len; i++)
        buf[i] = static_cast<SQChar>(map(static_cast<unsigned char>(_stringval(o)[i])));
    sq_pushstring(v, buf, len);
    return 1;
}

SQInteger string_tolower(HSQUIRRELVM v) { return StringMapCase(v, std::tolower); }
SQInteger string_toupper(HSQUIRRELVM v) { return StringMapCase(v, std::toupper); }

// --- Number ---

SQInteger number_delegate_tochar(HSQUIRRELVM v)
{
    SQObjectPtr num;
    // The result can be ignored because the "n|b" mask keeps strings out, and parsing a string is
    // the one way this fails.
    ReceiverNumber(v, num);
    const SQChar c = static_cast<SQChar>(tointeger(num));
    // The explicit length of 1 is needed because c has no terminator; it also lets 0 produce a
    // string of one zero byte.
    sq_pushstring(v, &c, 1);
    return 1;
}

// --- Closure ---

SQInteger closure_call(HSQUIRRELVM v) { return sq_call(v, sq_gettop(v) - 1, SQTrue, SQTrue) < 0 ? SQ_ERROR : 1; }
// Differs from closure_call in the last argument alone: an error is not handed to the error
// handler, though the call still fails for the caller.
SQInteger closure_pcall(HSQUIRRELVM v) { return sq_call(v, sq_gettop(v) - 1, SQTrue, SQFalse) < 0 ? SQ_ERROR : 1; }

SQInteger ArrayCall(HSQUIRRELVM v, SQBool raiseerror)
{
    // Held by an own reference: the stack may be reallocated by the reservation below, and the
    // array must stay alive while its elements are pushed.
    SQObjectPtr args(stack_get(v, 2));
    const SQInteger n = _array(args)->Size();
    sq_reservestack(v, n + 1);
    // The parameters must lie directly above the function, but index 2 holds the array, so the
    // function is pushed again. The array's first element becomes this: [env, 1, 2] calls with n =
    // 3.
    sq_push(v, 1);
    for (SQInteger i = 0; i < n; i++)
        v->Push(_array(args)->_values[static_cast<SQUnsignedInteger>(i)]);
    return sq_call(v, n, SQTrue, raiseerror) < 0 ? SQ_ERROR : 1;
}

SQInteger closure_acall(HSQUIRRELVM v) { return ArrayCall(v, SQTrue); }
SQInteger closure_pacall(HSQUIRRELVM v) { return ArrayCall(v, SQFalse); }
// Leaves the receiver unchanged; the result is a new closure bound to the environment that was on
// top of the stack.
SQInteger closure_bindenv(HSQUIRRELVM v) { return sq_bindenv(v, 1) < 0 ? SQ_ERROR : 1; }

SQInteger closure_getinfos(HSQUIRRELVM v)
{
    SQSharedState* ss = _ss(v);
    const SQObjectPtr& o = stack_get(v, 1);
    SQObjectPtr res(SQTable::Create(ss, 4));
    SQTable* t = _table(res);
    // t is a plain pointer; res keeps the table alive while the slots are added.
    auto slot = [&](const SQChar* key, const SQObjectPtr& val) { t->NewSlot(SQString::Create(ss, key), val); };
    if (sq_type(o) == OT_CLOSURE)
    {
        SQClosure* c = _closure(o);
        SQFunctionProto* f = _funcproto(c->_function);
        SQObjectPtr params(SQArray::Create(ss, f->_nparameters));
        for (SQInteger i = 0; i < f->_nparameters; i++)
            _array(params)->_values[static_cast<SQUnsignedInteger>(i)] = f->_parameters[i];
        // The marker is appended after the named parameters, so the array of a variadic function
        // is one longer than _nparameters.
        if (f->_varparams)
            _array(params)->Append(SQObjectPtr(SQString::Create(ss, "...")));
        SQObjectPtr defaults(SQTable::Create(ss, 0));
        const SQInteger ndef = static_cast<SQInteger>(c->_defaultparams.size());
        // Default values belong to the last parameters. With four parameters and two defaults, k =
        // 0 maps to parameter 2 and k = 1 to parameter 3. The second condition keeps the computed
        // index from going below zero.
        for (SQInteger k = 0; k < ndef && f->_nparameters - ndef + k >= 0; k++)
            _table(defaults)->NewSlot(f->_parameters[f->_nparameters - ndef + k],
                                      c->_defaultparams[static_cast<SQUnsignedInteger>(k)]);
        slot("native", _false_);
        slot("name", f->_name);
        slot("src", f->_sourcename);
        slot("parameters", params);
        slot("varargs", SQObjectPtr(f->_varparams));
        slot("defaults", defaults);
    }
    else
    {
        SQNativeClosure* nc = _nativeclosure(o);
        // Stays null when the native function was registered without a type mask, so scripts can
        // tell no check from a list of masks.
        SQObjectPtr typecheck;
        if (!nc->_typecheck.empty())
        {
            typecheck = SQArray::Create(ss, static_cast<SQInteger>(nc->_typecheck.size()));
            for (SQUnsignedInteger i = 0; i < nc->_typecheck.size(); i++)
                _array(typecheck)->_values[i] = SQObjectPtr(nc->_typecheck[i]);
        }
        slot("native", _true_);
        slot("name", nc->_name);
        slot("paramscheck", SQObjectPtr(nc->_nparamscheck));
        slot("typecheck", typecheck);
    }
    v->Push(res);
    return 1;
}

// --- Generator ---

SQInteger generator_getstatus(HSQUIRRELVM v)
{
    // Indexed directly by the generator's state, so the order here must match the values of
    // _state.
    static const SQChar* const names[] = {"running", "suspended", "dead"};
    sq_pushstring(v, names[_generator(stack_get(v, 1))->_state], -1);
    return 1;
}

// --- Thread ---

SQInteger thread_call(HSQUIRRELVM v)
{
    // The counted copy keeps the coroutine alive while it runs, whatever happens to the caller's
    // stack slot.
    SQObjectPtr o(stack_get(v, 1));
    HSQUIRRELVM thread = _thread(o);
    // Counts the receiver too, but the root table pushed below takes its place as this, so the
    // number is right for the call: co.call(7, 8) has a top of 3 and passes the root table, 7 and
    // 8.
    const SQInteger nparams = sq_gettop(v);
    sq_reservestack(thread, nparams + 1);
    sq_pushroottable(thread);
    for (SQInteger i = 2; i <= nparams; i++)
        sq_move(thread, v, i);
    if (sq_call(thread, nparams, SQTrue, SQFalse) < 0)
    {
        // The error was recorded in the coroutine's machine; it is copied because the script sees
        // the last error of the calling one.
        v->_lasterror = thread->_lasterror;
        return SQ_ERROR;
    }
    // Moves the result across before removing it, which leaves the coroutine's own function on its
    // stack for another call.
    sq_move(v, thread, -1);
    sq_pop(thread, 1);
    return 1;
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
    SQObjectPtr o(stack_get(v, 1));
    HSQUIRRELVM thread = _thread(o);
    // 0 is idle, 1 running and 2 suspended, the order used by thread_getstatus. Just a suspended
    // coroutine has a point to resume from.
    switch (sq_getvmstate(thread))
    {
        case 0: return sq_throwerror(v, "cannot wakeup a idle thread");
        case 1: return sq_throwerror(v, "cannot wakeup a running thread");
        default: break;
    }
    // An argument becomes the value of the suspend expression inside the coroutine; without one,
    // sq_wakeupvm is told that no value was pushed.
    const bool wakeupret = sq_gettop(v) > 1;
    if (wakeupret)
    {
        sq_reservestack(thread, 1);
        sq_move(thread, v, 2);
    }
    if (sq_wakeupvm(thread, wakeupret, SQTrue, SQFalse) < 0)
    {
        // Drops what the failed run left behind but keeps the function in the bottom slot.
        sq_settop(thread, 1);
        v->_lasterror = thread->_lasterror;
        return SQ_ERROR;
    }
    sq_move(v, thread, -1);
    sq_pop(thread, 1);
    // Idle means the function has finished, so its leftovers are cut back to the bottom slot. A
    // coroutine that suspended again must keep its stack, as the next wakeup continues on it.
    if (sq_getvmstate(thread) == 0)
        sq_settop(thread, 1);
    return 1;
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
    // Indexed by the result of sq_getvmstate, so the order must not change.
    static const SQChar* const names[] = {"idle", "running", "suspended"};
    sq_pushstring(v, names[sq_getvmstate(_thread(stack_get(v, 1)))], -1);
    return 1;
}

// --- Class, instance, weak reference ---

SQInteger class_getattributes(HSQUIRRELVM v) { return sq_getattributes(v, -2) < 0 ? SQ_ERROR : 1; }
// Key and new attributes lie above the class, hence -3; the previous attributes are pushed and
// become the result.
SQInteger class_setattributes(HSQUIRRELVM v) { return sq_setattributes(v, -3) < 0 ? SQ_ERROR : 1; }
// Creates the instance without running the class's constructor.
SQInteger class_instance(HSQUIRRELVM v) { return sq_createinstance(v, -1) < 0 ? SQ_ERROR : 1; }
SQInteger class_getbase(HSQUIRRELVM v) { return sq_getbase(v, -1) < 0 ? SQ_ERROR : 1; }
SQInteger instance_getclass(HSQUIRRELVM v) { return sq_getclass(v, 1) < 0 ? SQ_ERROR : 1; }
// Pushes the object referred to, or null once that object is gone.
SQInteger weakref_ref(HSQUIRRELVM v) { return sq_getweakrefval(v, 1) < 0 ? SQ_ERROR : 1; }

} // namespace

// Each row holds a name, a function, a parameter count and a type mask; a null name ends the
// table. The count includes the receiver: positive is exact, negative a minimum, so -2 means two
// or more. The functions use relative indices and unchecked casts on the strength of these two
// columns, so change them together.
SQRegFunction SQSharedState::_table_default_delegate_funcz[] = {{"len", default_delegate_len, 1, "t"},
                                                                {"rawget", table_rawget, 2, "t"},
                                                                {"rawset", table_rawset, 3, "t"},
                                                                {"rawdelete", table_rawdelete, 2, "t"},
                                                                {"rawin", container_rawexists, 2, "t"},
                                                                {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                {"tostring", default_delegate_tostring, 1, "."},
                                                                {"clear", obj_clear, 1, "."},
                                                                {nullptr, nullptr, 0, nullptr}};

// A mask may be shorter than the argument list, and arguments beyond it go unchecked: the filler
// of resize can be of any type, while sort requires a closure if it gets an argument.
SQRegFunction SQSharedState::_array_default_delegate_funcz[] = {{"len", default_delegate_len, 1, "a"},
                                                                {"append", array_append, 2, "a"},
                                                                {"extend", array_extend, 2, "aa"},
                                                                {"push", array_append, 2, "a"},
                                                                {"pop", array_pop, 1, "a"},
                                                                {"top", array_top, 1, "a"},
                                                                {"insert", array_insert, 3, "an"},
                                                                {"remove", array_remove, 2, "an"},
                                                                {"resize", array_resize, -2, "an"},
                                                                {"reverse", array_reverse, 1, "a"},
                                                                {"sort", array_sort, -1, "ac"},
                                                                {"slice", array_slice, -1, "ann"},
                                                                {"findfirst", array_findfirst, 2, "a"},
                                                                {"findlast", array_findlast, 2, "a"},
                                                                {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                {"tostring", default_delegate_tostring, 1, "."},
                                                                {"clear", obj_clear, 1, "."},
                                                                {nullptr, nullptr, 0, nullptr}};

// Spaces inside a mask are ignored, so " s n  n" reads the same as "snn".
SQRegFunction SQSharedState::_string_default_delegate_funcz[] = {
    {"len", default_delegate_len, 1, "s"},         {"tointeger", default_delegate_tointeger, 1, "s"},
    {"tofloat", default_delegate_tofloat, 1, "s"}, {"tostring", default_delegate_tostring, 1, "."},
    {"slice", string_slice, -1, " s n  n"},        {"find", string_find, -2, "s s n "},
    {"tolower", string_tolower, 1, "s"},           {"toupper", string_toupper, 1, "s"},
    {"weakref", obj_delegate_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};

// "n|b" admits bools beside numbers; ReceiverNumber turns them into 1 or 0.
SQRegFunction SQSharedState::_number_default_delegate_funcz[] = {
    {"tointeger", default_delegate_tointeger, 1, "n|b"}, {"tofloat", default_delegate_tofloat, 1, "n|b"},
    {"tostring", default_delegate_tostring, 1, "."},     {"tochar", number_delegate_tochar, 1, "n|b"},
    {"weakref", obj_delegate_weakref, 1, nullptr},       {nullptr, nullptr, 0, nullptr}};

// The environment of bindenv must be an instance, a class or a table. acall and pacall take
// exactly one array, which ArrayCall casts without testing.
SQRegFunction SQSharedState::_closure_default_delegate_funcz[] = {{"call", closure_call, -1, "c"},
                                                                  {"pcall", closure_pcall, -1, "c"},
                                                                  {"acall", closure_acall, 2, "ca"},
                                                                  {"pacall", closure_pacall, 2, "ca"},
                                                                  {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                  {"tostring", default_delegate_tostring, 1, "."},
                                                                  {"bindenv", closure_bindenv, 2, "c x|y|t"},
                                                                  {"getinfos", closure_getinfos, 1, "c"},
                                                                  {nullptr, nullptr, 0, nullptr}};

SQRegFunction SQSharedState::_generator_default_delegate_funcz[] = {{"getstatus", generator_getstatus, 1, "g"},
                                                                    {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                    {"tostring", default_delegate_tostring, 1, "."},
                                                                    {nullptr, nullptr, 0, nullptr}};

SQRegFunction SQSharedState::_thread_default_delegate_funcz[] = {{"call", thread_call, -1, "v"},
                                                                 {"wakeup", thread_wakeup, -1, "v"},
                                                                 {"getstatus", thread_getstatus, 1, "v"},
                                                                 {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                 {"tostring", default_delegate_tostring, 1, "."},
                                                                 {nullptr, nullptr, 0, nullptr}};

SQRegFunction SQSharedState::_class_default_delegate_funcz[] = {{"getattributes", class_getattributes, 2, "y."},
                                                                {"setattributes", class_setattributes, 3, "y.."},
                                                                {"rawin", container_rawexists, 2, "y"},
                                                                {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                {"tostring", default_delegate_tostring, 1, "."},
                                                                {"instance", class_instance, 1, "y"},
                                                                {"getbase", class_getbase, 1, "y"},
                                                                {nullptr, nullptr, 0, nullptr}};

SQRegFunction SQSharedState::_instance_default_delegate_funcz[] = {{"getclass", instance_getclass, 1, "x"},
                                                                   {"rawin", container_rawexists, 2, "x"},
                                                                   {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                   {"tostring", default_delegate_tostring, 1, "."},
                                                                   {nullptr, nullptr, 0, nullptr}};

SQRegFunction SQSharedState::_weakref_default_delegate_funcz[] = {{"ref", weakref_ref, 1, "r"},
                                                                  {"weakref", obj_delegate_weakref, 1, nullptr},
                                                                  {"tostring", default_delegate_tostring, 1, "."},
                                                                  {nullptr, nullptr, 0, nullptr}};
