// Error printing of the script library. It sees the machine through the public
// interface only: the frames through sq_stackinfos, their locals through sq_getlocal.
#include "external/squirrel/sqstdlib/sqstdaux.h"

namespace
{

// Frames listed at each end of a long call stack. Those between them are
// counted on one line, so a runaway recursion gives a report of bounded size.
constexpr SQInteger PRINTED_END_FRAMES = 32;

// The outermost level that sq_stackinfos finds (0 when only level 0 or none
// exists), by doubling and then halving.
SQInteger OutermostLevel(HSQUIRRELVM v)
{
    SQStackInfos si;
    if (sq_stackinfos(v, 1, &si) < 0)
        return 0;
    SQInteger found = 1, missing = 2;
    while (sq_stackinfos(v, missing, &si) >= 0)
    {
        found = missing;
        missing *= 2;
    }
    while (missing - found > 1)
    {
        const SQInteger middle = found + (missing - found) / 2;
        if (sq_stackinfos(v, middle, &si) >= 0)
            found = middle;
        else
            missing = middle;
    }
    return found;
}

// The frame lines of levels first to last.
void PrintFrames(HSQUIRRELVM v, SQPrintFunction pf, SQInteger first, SQInteger last)
{
    SQStackInfos si;
    for (SQInteger level = first; level <= last && sq_stackinfos(v, level, &si) >= 0; ++level)
        pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
           si.source ? si.source : "unknown", si.line);
}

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
    const SQInteger outermost = OutermostLevel(v);
    const bool cut = outermost > 2 * PRINTED_END_FRAMES;
    PrintFrames(v, pf, 1, cut ? PRINTED_END_FRAMES : outermost);
    if (cut)
    {
        pf(v, "... %d frames left out ...\n", outermost - 2 * PRINTED_END_FRAMES);
        PrintFrames(v, pf, outermost - PRINTED_END_FRAMES + 1, outermost);
    }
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
