// Error printing of the script library. It sees the machine through the public
// interface only: the frames through sq_stackinfos, their locals through sq_getlocal.
#include "external/squirrel/sqstdlib/sqstdaux.h"

namespace
{

// One local's line by its value's type; function prototypes print nothing.
void PrintLocal(HSQUIRRELVM v, SQPrintFunction pf, const SQChar* name)
{
    switch (sq_gettype(v, -1))
    {
        case OT_NULL: pf(v, "[%s] NULL\n", name); break;
        case OT_INTEGER:
        {
            SQInteger i = 0;
            sq_getinteger(v, -1, &i);
            pf(v, "[%s] %d\n", name, i);
            break;
        }
        case OT_FLOAT:
        {
            SQFloat f = 0;
            sq_getfloat(v, -1, &f);
            pf(v, "[%s] %.14g\n", name, static_cast<double>(f));
            break;
        }
        case OT_BOOL:
        {
            SQBool b = SQFalse;
            sq_getbool(v, -1, &b);
            pf(v, "[%s] %s\n", name, b ? "true" : "false");
            break;
        }
        case OT_STRING:
        {
            const SQChar* s = "";
            sq_getstring(v, -1, &s);
            pf(v, "[%s] \"%s\"\n", name, s);
            break;
        }
        case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
        case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
        case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
        case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
        case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
        case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
        case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
        case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
        case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
        case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
        case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
        default: break;
    }
}

// The runtime error handler: the error value is argument 2.
SQInteger _sqstd_aux_printerror(HSQUIRRELVM v)
{
    SQPrintFunction pf = sq_getprintfunc(v);
    if (pf && sq_gettop(v) >= 2)
    {
        const SQChar* error = nullptr;
        if (sq_gettype(v, 2) == OT_STRING && sq_getstring(v, 2, &error) == SQ_OK)
            pf(v, "\nAN ERROR HAS OCCURED [%s]\n", error);
        else
            pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
        sqstd_printcallstack(v);
    }
    return 0;
}

void _sqstd_compiler_error(HSQUIRRELVM v, const SQChar* description, const SQChar* source, SQInteger line,
                           SQInteger column)
{
    SQPrintFunction pf = sq_getprintfunc(v);
    if (pf)
        pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, description);
}

} // namespace

void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPrintFunction pf = sq_getprintfunc(v);
    if (!pf)
        return;
    pf(v, "\nCALLSTACK\n");
    SQStackInfos si;
    for (SQInteger level = 1; sq_stackinfos(v, level, &si) >= 0; ++level)
        pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
           si.source ? si.source : "unknown", si.line);
    pf(v, "\nLOCALS\n");
    for (SQUnsignedInteger level = 0; level < 10; ++level)
    {
        for (SQUnsignedInteger index = 0;; ++index)
        {
            const SQChar* name = sq_getlocal(v, level, index);
            if (!name)
                break;
            PrintLocal(v, pf, name);
            sq_poptop(v);
        }
    }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, _sqstd_compiler_error);
    sq_newclosure(v, _sqstd_aux_printerror, 0);
    sq_seterrorhandler(v);
}
