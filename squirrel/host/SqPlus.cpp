// Native binding helpers: class-type records, bound classes, native instances,
// binding error reports and the table-driven namespaces and classes.
#include "squirrel/host/SqPlus.h"

#include "squirrel/host/SqPlusDispatch.h"

#include "squirrel/host/ScriptStack.h"

#include <cstring>

namespace SqPlus
{

bool ClassTypeBase::s_anyOffset = false;

// Walks the base chain once and caches the answer. SetBase resets the cache of its own record
// alone, so the whole chain should be linked before the first call.
bool ClassTypeBase::MayHaveOffset()
{
    if (m_mayHaveOffset < 0)
    {
        m_mayHaveOffset = 0;
        for (ClassTypeBase* type = this; type; type = type->m_base)
            if (type->m_offset != 0)
                m_mayHaveOffset = 1;
    }
    return m_mayHaveOffset != 0;
}

// Example: if the base of C lies at 8 in C, and the base of that type, A, lies at 4 in it, then
// C's offset to A is 8 + 4 = 12.
ptrdiff_t ClassTypeBase::GetOffsetTo(const ClassTypeBase* base) const
{
    ptrdiff_t offset = 0;
    for (const ClassTypeBase* type = this; type && type != base; type = type->m_base)
        offset += type->m_offset;
    return offset;
}

namespace
{

// Steps 1-3 of a class: root table and name pushed, the class made (from the
// base when given), tagged and taken into out. The root table, the name and
// the class are left on the stack; false when it could not be made.
bool MakeClass(HSQUIRRELVM vm, CScriptObject& out, void* typeTag, const char* name, const char* baseName)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    if (baseName)
    {
        sq_pushstring(vm, baseName, -1);
        // The root table is at -3 below the two names. The get replaces baseName with the base
        // class, which sq_newclass then consumes, so the stack layout is the same with or without
        // a base.
        if (sq_get(vm, -3) < 0)
            return false;
    }
    if (sq_newclass(vm, baseName ? SQTrue : SQFalse) < 0)
        return false;
    out.GetFromStack(-1);
    sq_settypetag(vm, -1, typeTag);
    return true;
}

// A native closure of each record (ending at a null name), named and checked
// as the record says, as a new slot of the object at the top of the stack.
void AddFunctions(HSQUIRRELVM vm, const SQRegFunction* functions)
{
    for (const SQRegFunction* f = functions; f && f->name; ++f)
    {
        sq_pushstring(vm, f->name, -1);
        sq_newclosure(vm, f->f, 0);
        // The check and the name apply to the closure while it is on top, so both must be set
        // before sq_newslot pops it together with its key.
        sq_setparamscheck(vm, f->nparamscheck, f->typemask);
        sq_setnativeclosurename(vm, -1, f->name);
        sq_newslot(vm, -3, SQFalse);
    }
}

// Prints one line per script call level above the caller's, through the
// base library's getstackinfos (the embedding interface has no frame query).
void PrintCallStack(HSQUIRRELVM vm, SQPrintFunction print)
{
    CScriptStackGuard guard(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, "getstackinfos", -1);
    if (sq_rawget(vm, -2) < 0)
        return;
    // Inside getstackinfos, level 1 is the caller's own frame.
    for (SQInteger level = 2;; ++level)
    {
        // Calls a copy of the function, so the original stays for the next level. The two
        // arguments are the root table as this and the level.
        sq_push(vm, -1);
        sq_pushroottable(vm);
        sq_pushinteger(vm, level);
        // getstackinfos returns a table for an existing level and null past the last one, which
        // ends the loop.
        if (sq_call(vm, 2, SQTrue, SQFalse) < 0 || sq_gettype(vm, -1) != OT_TABLE)
            return;
        // The handle keeps the table, and so its strings, alive after the pop, since function and
        // source point into them while printing.
        const CScriptObject infos = CScriptObject::CopyFromStack(-1);
        sq_pop(vm, 2);
        const char* function = infos.GetString("func");
        const char* source = infos.GetString("src");
        print(vm, "*FUNCTION [%s()] %s line [%d]\n", function ? function : "unknown", source ? source : "unknown",
              infos.GetInt("line"));
    }
}

} // namespace

bool CreateClass(HSQUIRRELVM vm, CScriptObject& out, void* typeTag, const char* name, const char* baseName)
{
    const SQInteger top = sq_gettop(vm);
    const bool made = MakeClass(vm, out, typeTag, name, baseName);
    // sq_newslot takes the name and class left by MakeClass and stores them in the root table.
    // Resetting the top then clears what remains, including the partial pushes of a failure.
    if (made)
        sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
    return made;
}

CScriptObject RegisterClassType(HSQUIRRELVM vm, const char* name, void* typeTag, SQNativeFunction constructor)
{
    CScriptStackGuard guard(vm);
    CScriptObject scriptClass;
    if (!CreateClass(vm, scriptClass, typeTag, name, nullptr))
        return CScriptObject();
    sq_pushobject(vm, scriptClass.GetObject());
    SquirrelVM::CreateFunction(constructor, "constructor", nullptr);
    return scriptClass;
}

// Gives the native object of the instance at idx as a pointer to its wanted part, or null when the
// instance's class is neither wanted's nor derived from it.
void* GetInstancePointer(HSQUIRRELVM vm, SQInteger idx, ClassTypeBase* wanted)
{
    SQUserPointer object = nullptr;
    if (sq_getinstanceup(vm, idx, &object, wanted) < 0)
    {
        // A mismatch is an ordinary answer here, so the VM's pending error is cleared.
        sq_reseterror(vm);
        return nullptr;
    }
    if (!object || !ClassTypeBase::s_anyOffset)
        return object;
    SQUserPointer tag = nullptr;
    sq_gettypetag(vm, idx, &tag);
    // The cast relies on bound classes being tagged with their ClassTypeBase record. With the
    // wanted base at offset 8, an object at 0x1000 gives 0x1008.
    ClassTypeBase* type = static_cast<ClassTypeBase*>(tag);
    if (type && type != wanted && type->MayHaveOffset())
        object = static_cast<unsigned char*>(object) + type->GetOffsetTo(wanted);
    return object;
}

void RegisterFunction(const CScriptObject& scriptClass, const char* name, SQNativeFunction dispatch, const void* callee,
                      size_t size)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    sq_pushobject(vm, scriptClass.GetObject());
    sq_pushstring(vm, name, -1);
    // The callee is copied bytewise into a block that becomes the closure's one free variable, so
    // it must be trivially copyable and need not outlive this call.
    std::memcpy(sq_newuserdata(vm, static_cast<SQUnsignedInteger>(size)), callee, size);
    sq_newclosure(vm, dispatch, 1);
    sq_newslot(vm, -3, SQFalse);
}

// The VM pushes a native closure's free variables above the arguments, so the block is at -1 only
// until the dispatcher pushes something itself. The pointer refers to the closure's block and is
// not a copy.
const void* GetCalleeData(HSQUIRRELVM vm)
{
    SQUserPointer data = nullptr;
    SQUserPointer tag = nullptr;
    // Only RegisterFunction makes these closures, with a block of the callee's size.
    if (sq_gettype(vm, -1) != OT_USERDATA || sq_getuserdata(vm, -1, &data, &tag) < 0 || tag)
        return nullptr;
    return data;
}

void SQPlusDebugMessage(const char* message)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQPrintFunction print = sq_getprintfunc(vm);
    if (!print)
        return;
    print(vm, "SQPlus error!\n%s\n", message);
    PrintCallStack(vm, print);
}

void SQPlusDebugMessage(const char* message, const char* file, int line)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQPrintFunction print = sq_getprintfunc(vm);
    if (!print)
        return;
    print(vm, "SQPlus error!\n%s\nSee file: %s line: %d for details\n", message, file, line);
    PrintCallStack(vm, print);
}

} // namespace SqPlus

bool CreateNativeClassInstance(HSQUIRRELVM vm, const char* className, void* object, SQReleaseHook hook)
{
    if (!className)
        return false;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, className, -1);
    if (sq_rawget(vm, -2) < 0 || sq_createinstance(vm, -1) < 0)
    {
        sq_settop(vm, top);
        return false;
    }
    // The stack holds root table, class, instance. Each removal at -2 takes the entry just below
    // the instance: first the class, then the root table.
    sq_remove(vm, -2);
    sq_remove(vm, -2);
    sq_setinstanceup(vm, -1, object);
    // The hook is attached only after everything that can fail, so on false the object has not
    // been handed over and the caller still owns it.
    sq_setreleasehook(vm, -1, hook);
    return true;
}

bool SqPlus::CreateConstructNativeClassInstance(HSQUIRRELVM vm, const char* className)
{
    if (!className)
        return false;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, className, -1);
    // The type is checked because the call below would also run a plain function stored under that
    // name.
    if (sq_rawget(vm, -2) < 0 || sq_gettype(vm, -1) != OT_CLASS)
    {
        sq_settop(vm, top);
        return false;
    }
    sq_pushroottable(vm);
    if (sq_call(vm, 1, SQTrue, SQTrue) < 0 || sq_gettype(vm, -1) != OT_INSTANCE)
    {
        sq_settop(vm, top);
        return false;
    }
    // Keep only the new instance above the old top.
    sq_remove(vm, -2);
    sq_remove(vm, -2);
    return true;
}

bool CreateStaticNamespace(HSQUIRRELVM vm, const ScriptNamespaceDecl* declaration)
{
    CScriptStackGuard guard(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, declaration->name, -1);
    sq_newtable(vm);
    SqPlus::AddFunctions(vm, declaration->functions);
    for (const ScriptConstantDecl* c = declaration->constants; c && c->name; ++c)
    {
        // Skipped before the name is pushed; a key without a value would shift the table away from
        // -3 for the following slots.
        if (c->type != OT_INTEGER && c->type != OT_FLOAT && c->type != OT_STRING)
            continue;
        sq_pushstring(vm, c->name, -1);
        if (c->type == OT_INTEGER)
            sq_pushinteger(vm, c->intValue);
        else if (c->type == OT_FLOAT)
            sq_pushfloat(vm, c->floatValue);
        else
            sq_pushstring(vm, c->text, -1);
        sq_newslot(vm, -3, SQFalse);
    }
    if (declaration->delegate)
    {
        // The delegate holds functions shared by lookup and not stored in the namespace itself;
        // sq_setdelegate pops it and leaves the namespace table on top.
        sq_newtable(vm);
        SqPlus::AddFunctions(vm, declaration->delegate);
        sq_setdelegate(vm, -2);
    }
    sq_newslot(vm, -3, SQFalse);
    return true;
}

bool CreateClass(HSQUIRRELVM vm, const SquirrelClassDecl* declaration)
{
    CScriptStackGuard guard(vm);
    CScriptObject scriptClass;
    // The declaration's address serves as the type tag, so the declaration must stay in place as
    // long as the class is in use.
    if (!SqPlus::MakeClass(vm, scriptClass, const_cast<SquirrelClassDecl*>(declaration), declaration->name,
                           declaration->base))
        return false;
    // The class is still on top here, so the methods go into it before sq_newslot stores it under
    // its name.
    SqPlus::AddFunctions(vm, declaration->methods);
    sq_newslot(vm, -3, SQFalse);
    return true;
}
