// The base library: the root functions and constants that every machine's
// root table holds from its creation.
#include "external/squirrel/squirrel/sqapiaux.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"

#include <algorithm>

namespace
{

SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    sq_seterrorhandler(v);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
    sq_setdebughook(v);
    return 0;
}

// Any value but null turns debug information on, false and 0 included.
SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    sq_enabledebuginfo(v, sq_gettype(v, 2) == OT_NULL ? SQFalse : SQTrue);
    return 0;
}

// Adds the slot key = the value on top to the table at -2 and pops the value.
void SetField(HSQUIRRELVM v, const SQChar* key)
{
    sq_pushstring(v, key, -1);
    sq_push(v, -2);
    sq_newslot(v, -4, SQFalse);
    sq_pop(v, 1);
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level = 0;
    sq_getinteger(v, 2, &level);
    SQStackInfos si;
    if (level < 0 || sq_stackinfos(v, level, &si) < 0)
        return 0;
    sq_newtable(v);
    sq_pushstring(v, si.funcname ? si.funcname : "unknown", -1);
    SetField(v, "func");
    sq_pushstring(v, si.source ? si.source : "unknown", -1);
    SetField(v, "src");
    sq_pushinteger(v, si.line);
    SetField(v, "line");
    sq_newtable(v);
    const SQChar* name;
    for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, static_cast<SQUnsignedInteger>(level), seq)) != nullptr;
         seq++)
        SetField(v, name);
    SetField(v, "locals");
    return 1;
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    return 1;
}

// Hands the argument to a setter that takes the top, then returns the argument.
SQInteger SetFromArgument(HSQUIRRELVM v, SQRESULT (*setter)(HSQUIRRELVM))
{
    sq_push(v, 2);
    if (setter(v) < 0)
        return SQ_ERROR;
    sq_push(v, 2);
    return 1;
}

SQInteger base_setroottable(HSQUIRRELVM v) { return SetFromArgument(v, sq_setroottable); }

SQInteger base_getconsttable(HSQUIRRELVM v)
{
    sq_pushconsttable(v);
    return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v) { return SetFromArgument(v, sq_setconsttable); }

SQInteger base_assert(HSQUIRRELVM v)
{
    SQBool b;
    sq_tobool(v, 2, &b);
    return b ? 0 : sq_throwerror(v, "assertion failed");
}

SQInteger base_print(HSQUIRRELVM v)
{
    sq_tostring(v, 2);
    const SQChar* text = nullptr;
    sq_getstring(v, -1, &text);
    if (SQPrintFunction print = sq_getprintfunc(v); print && text)
        print(v, "%s", text);
    return 0;
}

SQInteger base_compilestring(HSQUIRRELVM v)
{
    const SQChar* src = nullptr;
    const SQChar* name = "unnamedbuffer";
    sq_getstring(v, 2, &src);
    const SQInteger size = sq_getsize(v, 2);
    if (sq_gettop(v) > 2)
        sq_getstring(v, 3, &name);
    return sq_compilebuffer(v, src, size, name, SQFalse) < 0 ? SQ_ERROR : 1;
}

// Threads for script functions get twice the prototype's stack plus two
// slots, at least 12; a native function has no prototype and gets the 12.
SQInteger base_newthread(HSQUIRRELVM v)
{
    const SQObjectPtr& func = stack_get(v, 2);
    SQInteger stacksize = 12;
    if (sq_type(func) == OT_CLOSURE)
        stacksize = std::max<SQInteger>(12, 2 * _funcproto(_closure(func)->_function)->_stacksize + 2);
    HSQUIRRELVM thread = sq_newthread(v, stacksize);
    sq_move(thread, v, -2);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    SQObjectPtr arr(SQArray::Create(_ss(v), 0));
    _array(arr)->_values.resize(static_cast<SQUnsignedInteger>(size),
                                sq_gettop(v) > 2 ? SQObjectPtr(stack_get(v, 3)) : SQObjectPtr());
    v->Push(arr);
    return 1;
}

SQInteger base_type(HSQUIRRELVM v)
{
    sq_pushstring(v, GetTypeName(stack_get(v, 2)), -1);
    return 1;
}

SQInteger base_deep_clone(HSQUIRRELVM v)
{
    SQObjectPtr res;
    if (!v->DeepClone(SQObjectPtr(stack_get(v, 2)), res))
        return SQ_ERROR;
    v->Push(res);
    return 1;
}

SQInteger base_deep_equal(HSQUIRRELVM v)
{
    bool equal = false;
    if (!SQDeepEqual(v, SQObjectPtr(stack_get(v, 2)), SQObjectPtr(stack_get(v, 3)), equal))
        return SQ_ERROR;
    sq_pushbool(v, equal);
    return 1;
}

// Null, not an error, for values without delegates.
SQInteger base_getdelegate(HSQUIRRELVM v) { return sq_getdelegate(v, 2) < 0 ? 0 : 1; }

const SQRegFunction base_funcs[] = {{"seterrorhandler", base_seterrorhandler, 2, nullptr},
                                    {"setdebughook", base_setdebughook, 2, nullptr},
                                    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
                                    {"getstackinfos", base_getstackinfos, 2, ".n"},
                                    {"getroottable", base_getroottable, 1, nullptr},
                                    {"setroottable", base_setroottable, 2, nullptr},
                                    {"getconsttable", base_getconsttable, 1, nullptr},
                                    {"setconsttable", base_setconsttable, 2, nullptr},
                                    {"assert", base_assert, 2, nullptr},
                                    {"print", base_print, 2, nullptr},
                                    {"compilestring", base_compilestring, -2, ".ss"},
                                    {"newthread", base_newthread, 2, ".c"},
                                    {"suspend", base_suspend, -1, nullptr},
                                    {"array", base_array, -2, ".n"},
                                    {"type", base_type, 2, nullptr},
                                    {"deep_clone", base_deep_clone, 2, nullptr},
                                    {"deep_equal", base_deep_equal, 3, nullptr},
                                    {"getdelegate", base_getdelegate, 2, nullptr},
                                    {nullptr, nullptr, 0, nullptr}};

} // namespace

SQRESULT sq_base_register(HSQUIRRELVM v)
{
    // A thread made from a machine without a root table has nowhere to
    // register; pushing keys and values that no slot takes would overrun its stack.
    if (sq_type(v->_roottable) != OT_TABLE)
        return SQ_OK;
    v->EnsureStackSpace(3);
    sq_pushroottable(v);
    for (const SQRegFunction* f = base_funcs; f->name; f++)
    {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setnativeclosurename(v, -1, f->name);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        sq_newslot(v, -3, SQFalse);
    }
    sq_pushstring(v, "_version_", -1);
    sq_pushstring(v, "Custom version based on Squirrel 2.2.2", -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_charsize_", -1);
    sq_pushinteger(v, static_cast<SQInteger>(sizeof(SQChar)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_intsize_", -1);
    sq_pushinteger(v, static_cast<SQInteger>(sizeof(SQInteger)));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    return SQ_OK;
}
