// The script host's lifetime and the running of scripts.
#include "squirrel/host/ScriptInterface.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/console/Vars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelImpl.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <cstring>

const char* const SQUIRREL_LOG = "squirrel";
bool GEnableLogs = true;
// Null before PreInit and after the host is destroyed, so callers test it first.
void (*GAppendScriptCallStack)(char* buffer, int size) = nullptr;

namespace
{
const size_t LAST_ERROR_SIZE = 1024;

// No constants, no script API, no file written.
class CNoScriptRegistration final : public IScriptRegistration
{
public:
    // Returning false makes a request to write the constants file fail visibly, while PreInit
    // ignores the result and carries on without constants.
    bool ExportConstants(bool, bool) override { return false; }
    void Register() override {}
};
CNoScriptRegistration GNoScriptRegistration;
} // namespace

constinit TInstalledService<IScriptRegistration> GScriptRegistration{GNoScriptRegistration};

const CScriptObject& GetScriptHostRootTable() { return GSquirrel.m_rootTable; }

void SetScriptHostRootTable(const CScriptObject& root) { GSquirrel.m_rootTable = root; }

CScriptInterface::CScriptInterface()
{
    // Created and published in the constructor, so that it is in place before PreInit opens the
    // VM.
    m_allocator = new CSquirrelAllocator;
    m_allocator->Initialize();
    GSquirrelAllocator = m_allocator;
}

CScriptInterface::~CScriptInterface()
{
    // The hook goes first, so nobody asks for a script call stack while the VM is being taken
    // down.
    GAppendScriptCallStack = nullptr;
    // Everything held in the VM goes before the VM itself closes.
    m_cvarListeners.Clear();
    m_templatesManager.SetNull();
    m_world.SetNull();
    m_rootTable.SetNull();
    // The VM's owner is deleted before the allocator, because closing the VM still has script
    // memory to give back.
    delete m_impl;
    m_impl = nullptr;
    // Clears the global only if it still points to this host's allocator; one published by another
    // host stays in place.
    if (GSquirrelAllocator == m_allocator)
        GSquirrelAllocator = nullptr;
    delete m_allocator;
    m_allocator = nullptr;
}

void CScriptInterface::PreInit(unsigned value)
{
    m_impl = new CSquirrelImpl;
    InitializeSquirrelStrings();
    // The first false selects the VM's constant table instead of the constants file.
    GScriptRegistration.Get().ExportConstants(false, false);
    GScriptRegistration.Get().Register();
    m_impl->Init(value);
    GAppendScriptCallStack = &Debug_AppendCallStack;
}

bool CScriptInterface::Init()
{
    sq_pushroottable(SquirrelVM::_VM);
    // The handle takes the root table from the stack top, and the pop after it restores the stack.
    m_rootTable.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    // These slots are set before init.nut runs, so that the script can already read them.
    m_rootTable.Set("SCRIPT_PATH", GetScriptsPathBin());
    m_rootTable.Set("MODS_PATH", GetModsPathText());
    m_rootTable.Set("SCRIPT_BINARY", true);
    m_initialized = true;
    // The result is kept rather than returned at once, so the console variable is observed even
    // when init.nut did not run.
    const bool ran = m_impl->RunSourceFile("init.nut", false, nullptr);
    VEnableBlood.Observe(&ConsoleVarChanged);
    return ran;
}

void CScriptInterface::Shutdown()
{
    m_cvarListeners.Clear();
    CScriptCallObject world(m_world);
    // The unused call object dies at the end of this statement and so performs Release here,
    // before the world and root handles are cleared below.
    world.CallMethod(GSQStr_Release);
    m_templatesManager.SetNull();
    m_world.SetNull();
    m_rootTable.SetNull();
}

bool CScriptInterface::RunScript(const char* path, bool absolute, CScriptObject* out)
{
    return m_impl->RunSourceFile(path, absolute, out);
}

bool CScriptInterface::RunCode(const char* text) { return m_impl->RunCode(text); }

CScriptObject CScriptInterface::CompileBuffer(const char* text, int length, const char* name)
{
    CScriptObject closure;
    // A failed compile leaves nothing on the stack, so this return needs no pop; a successful one
    // leaves the closure, which the handle takes before it is popped.
    if (sq_compilebuffer(SquirrelVM::_VM, text, length, name, SQTrue) < 0)
        return closure;
    closure.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    return closure;
}

const char* CScriptInterface::GetLastError()
{
    static char text[LAST_ERROR_SIZE];
    // Emptied first, so that a missing or non-string error gives an empty text and not the one
    // from an earlier call.
    text[0] = 0;
    HSQUIRRELVM vm = SquirrelVM::_VM;
    // Pushes one value in every case, null when there is no error, which is why the pop at the end
    // is unconditional.
    sq_getlasterror(vm);
    const SQChar* error = nullptr;
    if (sq_gettype(vm, -1) == OT_STRING && sq_getstring(vm, -1, &error) >= 0 && error)
    {
        // strncpy adds no NUL when the text fills the limit, so the last byte is set by hand: an
        // error of 2000 characters is cut to its first 1023.
        std::strncpy(text, error, sizeof(text) - 1);
        text[sizeof(text) - 1] = 0;
    }
    sq_poptop(vm);
    return text;
}

const char* CScriptInterface::GetScriptsPath() { return GetScriptsPathBin(); }
const char* CScriptInterface::GetScriptsPathBin() { return VScriptsCompiledDir.GetValue().c_str(); }
const char* CScriptInterface::GetScriptsPathText() { return VScriptsSourceDir.GetValue().c_str(); }
const char* CScriptInterface::GetScriptsPathBin64() { return VScriptsCompiledDir64.GetValue().c_str(); }
const char* CScriptInterface::GetModsPathText() { return VScriptsModsDir.GetValue().c_str(); }

void CScriptInterface::CompactMemory()
{
    // Needs a living host, since the global allocator is used without a null test. The statistics
    // are printed afterwards and so show the state after compaction.
    GSquirrelAllocator->Compact();
    GSquirrelAllocator->PrintStats();
}

bool CScriptInterface::ExportCPPConstantsToFile(bool flag)
{
    // Here true selects the file, and the caller's flag is passed on untouched. With no
    // registration installed the default one answers false, which ends in the log line below.
    const bool exported = GScriptRegistration.Get().ExportConstants(true, flag);
    if (!exported)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot export constants");
    return exported;
}
