#include "tests/external/squirrel/SqApiStackText.h"

#include <cstdio>

std::string StackText(HSQUIRRELVM vm)
{
    std::string text;
    for (SQInteger i = 1; i <= sq_gettop(vm); i++)
    {
        if (!text.empty())
            text += ' ';
        SQInteger n;
        SQFloat f;
        SQBool b;
        const SQChar* s;
        char buf[32];
        switch (sq_gettype(vm, i))
        {
            case OT_INTEGER:
                sq_getinteger(vm, i, &n);
                text += std::to_string(n);
                break;
            case OT_FLOAT:
                sq_getfloat(vm, i, &f);
                std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(f));
                text += buf;
                break;
            case OT_BOOL:
                sq_getbool(vm, i, &b);
                text += b ? "true" : "false";
                break;
            case OT_STRING:
                sq_getstring(vm, i, &s);
                text += std::string("'") + s + "'";
                break;
            case OT_NULL: text += "null"; break;
            case OT_TABLE: text += "table"; break;
            case OT_ARRAY: text += "array"; break;
            case OT_CLOSURE: text += "closure"; break;
            case OT_NATIVECLOSURE: text += "native"; break;
            case OT_CLASS: text += "class"; break;
            case OT_INSTANCE: text += "instance"; break;
            case OT_USERDATA: text += "userdata"; break;
            case OT_USERPOINTER: text += "userpointer"; break;
            case OT_WEAKREF: text += "weakref"; break;
            case OT_THREAD: text += "thread"; break;
            case OT_GENERATOR: text += "generator"; break;
            default: text += "?"; break;
        }
    }
    return text;
}
