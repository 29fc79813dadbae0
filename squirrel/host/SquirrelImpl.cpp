// The VM's holder: opening and closing the VM, the print function, and
// running files and code.
#include "squirrel/host/SquirrelImpl.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "external/squirrel/sqstdlib/sqstdaux.h"
#include "external/squirrel/sqstdlib/sqstdblob.h"
#include "external/squirrel/sqstdlib/sqstdio.h"
#include "external/squirrel/sqstdlib/sqstdmath.h"
#include "external/squirrel/sqstdlib/sqstdstring.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
const SQInteger INITIAL_STACK_SIZE = 1024;
const size_t PRINT_BUFFER_SIZE = 2048;
const size_t PATH_BUFFER_SIZE = 1024;

// Takes the closure on the stack top, pops it and calls it with the root
// table as `this`; the result goes to out when one is asked for.
void CallClosureOnTop(CScriptObject* out)
{
    // The closure is read before the pop because index -1 stops naming it once the slot is gone;
    // popping before the call also leaves the stack as it was before the load.
    CScriptCallObject closure(CScriptObject::CopyFromStack(-1));
    sq_poptop(SquirrelVM::_VM);
    if (out)
        *out = closure.Call().ReturnValue();
    else
        closure.Call();
}
} // namespace

// Sorts the formatted text by its prefix: "SQERROR: x" is logged as an error, while " SQERROR: x"
// with a leading space goes to the debug log. Text beyond 2047 characters is cut.
void sqprintf(HSQUIRRELVM, const SQChar* format, ...)
{
    if (!GEnableLogs)
        return;
    char text[PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (std::strncmp(text, "SQWARNING", 9) == 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "%s", text);
    else if (std::strncmp(text, "SQERROR", 7) == 0)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", text);
    else
        GLogSystem.PrintF(SQUIRREL_LOG, LOG_DEBUG, "%s", text);
}

// Does not look at GEnableLogs, so compile errors are reported even when script prints are off.
// The casts make the arguments match %lld whatever the width of SQInteger.
void sqcompilererrorhandler(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line,
                            SQInteger column)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "%s line = (%lld) column = (%lld) : error %s\n", source,
                      static_cast<long long>(line), static_cast<long long>(column), description);
}

namespace
{
// The default maker. With it GetValueTweaker returns null and asks again on each call, so callers
// must accept null.
class CNoValueTweakerMaker final : public IValueTweakerMaker
{
public:
    CSquirrelValueTweaker* Make() override { return nullptr; }
    void Delete(CSquirrelValueTweaker*) override {}
};
CNoValueTweakerMaker GNoValueTweakerMaker;
} // namespace

constinit TInstalledService<IValueTweakerMaker> GValueTweakerMaker{GNoValueTweakerMaker};

CSquirrelImpl::CSquirrelImpl()
{
    GSquirrelFileTables = &m_fileTables;
    SqInit();
}

CSquirrelImpl::~CSquirrelImpl()
{
    // The member is cleared first so that it never holds a deleted tweaker, and the tweaker goes
    // while the VM is still open.
    CSquirrelValueTweaker* tweaker = m_valueTweaker;
    m_valueTweaker = nullptr;
    if (tweaker)
        GValueTweakerMaker.Get().Delete(tweaker);
    SqShutdown();
    // Cleared only after the shutdown, and only if the pointer still names this object's tables; a
    // later holder's tables stay in place.
    if (GSquirrelFileTables == &m_fileTables)
        GSquirrelFileTables = nullptr;
}

void CSquirrelImpl::SqInit()
{
    HSQUIRRELVM vm = sq_open(INITIAL_STACK_SIZE);
    SquirrelVM::_VM = vm;
    // The sqstd_register functions add their entries to the table on the stack top, so the root
    // table must stay there until the last one is done.
    sq_pushroottable(vm);
    sqstd_register_iolib(vm);
    sqstd_register_bloblib(vm);
    sqstd_register_mathlib(vm);
    sqstd_register_stringlib(vm);
    sqstd_seterrorhandlers(vm);
    sq_poptop(vm);
    sq_setprintfunc(vm, &sqprintf);
    // Must follow sqstd_seterrorhandlers, which installs a compiler error handler of its own and
    // would replace this one.
    sq_setcompilererrorhandler(vm, &sqcompilererrorhandler);
}

void CSquirrelImpl::SqShutdown()
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    if (!vm)
        return;
    // Dropping the root table first frees what only it kept alive while SquirrelVM::_VM is still
    // set; release hooks run by sq_close see it null.
    sq_pushnull(vm);
    sq_setroottable(vm);
    SquirrelVM::_VM = nullptr;
    sq_close(vm);
}

void CSquirrelImpl::Init(unsigned) {}

CSquirrelValueTweaker* CSquirrelImpl::GetValueTweaker()
{
    if (!m_valueTweaker)
        m_valueTweaker = GValueTweakerMaker.Get().Make();
    return m_valueTweaker;
}

bool CSquirrelImpl::RunSourceFile(const char* path, bool absolute, CScriptObject* out)
{
    // A path that does not fit the buffer is refused rather than cut.
    char fullPath[PATH_BUFFER_SIZE];
    // snprintf returns the length the whole path needs, without the terminator: 1023 fits, 1024 is
    // refused.
    const int length =
        absolute ? std::snprintf(fullPath, sizeof(fullPath), "%s", path)
                 : std::snprintf(fullPath, sizeof(fullPath), "%s%s", CScriptInterface::GetScriptsPath(), path);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(fullPath) || !GFileSystem.IsFileExisting(String(fullPath)))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ERROR: Run script, no file %s\n", path);
        return false;
    }
    GLogSystem.PrintF(SQUIRREL_LOG, LOG_INFO, "run script %s\n", path);
    return RunFile(fullPath, out);
}

bool CSquirrelImpl::RunFile(const char* path, CScriptObject* out)
{
    if (sqstd_loadfile(SquirrelVM::_VM, path, SQTrue, SQTrue) < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem while reading squirrel file %s!\n", path);
        return false;
    }
    // From here the result is true: it says that the file loaded, not that its code ran without an
    // error.
    CallClosureOnTop(out);
    return true;
}

bool CSquirrelImpl::RunCode(const char* text)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    if (sq_compilebuffer(vm, text, static_cast<SQInteger>(std::strlen(text)), "unknown c++ buffer", SQTrue) < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem while compiling dynamic squirrel code from c++.\n");
        return false;
    }
    CallClosureOnTop(nullptr);
    return true;
}
