/*
 * Creates a script string's VM string through the stack, and puts each constant's record at the
 * head of the list that InitializeSquirrelStrings later walks.
 */
#include "squirrel/host/ScriptString.h"

// Constant-initialised, so records built during static construction already find a valid head.
SqStringIntializer* SqStringIntializer::s_last = nullptr;

CScriptString::CScriptString(const char* text)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushstring(vm, text, -1);
    m_string.GetFromStack(-1);
    sq_poptop(vm);
}

SqStringIntializer::SqStringIntializer(CScriptString& constant, const char* text)
    : m_object(&constant.m_string)
    , m_text(text)
    , m_next(s_last)
{
    s_last = this;
}
