#pragma once
// CScriptInterface (the global GSquirrel): the engine's one owner of the
// script VM. PreInit opens the VM (through CSquirrelImpl) with the libraries,
// the string constants, the native constants and the script API; Init takes
// the root table, sets the script folders and runs "init.nut"; scripts and
// code run on request; the world object gets its per-frame calls; Shutdown
// drops the listeners and releases the world; the destructor closes the VM
// and frees the script allocator.
//
// Failure: nothing stops the engine. Running a missing or broken file logs and
// returns false; a script error while running still counts as run (the error
// handler and the call object log it). Messages go to the log without a
// channel, except "run script" and plain script output (channel "squirrel").
//
// Threads: no lock and no per-thread state. The main thread, the "Init"
// thread, the loading thread and the saving thread use the host one at a time.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

class CSquirrelImpl;
class CSquirrelAllocator;
class CVar;

// The log channel of script output.
extern const char* const SQUIRREL_LOG;
// Follows the console variable s_logs_enabled; false silences all script output.
extern bool GEnableLogs;

class CScriptInterface
{
public:
    CScriptInterface();
    ~CScriptInterface();
    CScriptInterface(const CScriptInterface&) = delete;
    CScriptInterface& operator=(const CScriptInterface&) = delete;

    // --- Lifetime ---
    // Opens the VM and registers everything into it; the value is passed on
    // to CSquirrelImpl::Init, which ignores it.
    void PreInit(unsigned value);
    // Takes the root table, sets SCRIPT_PATH, MODS_PATH and SCRIPT_BINARY,
    // marks the host initialised and runs "init.nut"; whether it ran.
    bool Init();
    // Drops the listeners, calls the world's Release and clears the handles.
    // The VM stays open.
    void Shutdown();

    // --- Running scripts ---
    // A file of the compiled folder (or the path itself when absolute); out
    // receives the file's result when given.
    bool RunScript(const char* path, bool absolute, CScriptObject* out = nullptr);
    bool RunCode(const char* text);
    // The compiled, not yet run closure; null when the text does not compile.
    CScriptObject CompileBuffer(const char* text, int length, const char* name);
    // The VM's last error text (shared buffer, overwritten by the next call).
    const char* GetLastError();

    // --- Folders (the current values of the console variables) ---
    static const char* GetScriptsPath();
    static const char* GetScriptsPathBin();
    static const char* GetScriptsPathText();
    static const char* GetScriptsPathBin64();
    static const char* GetModsPathText();
    static bool IsUsingBinaryScripts() { return true; }

    // --- Tools ---
    static void CompactMemory();
    // Writes cppConst.nut under the source folder; the flag goes to the exporter.
    bool ExportCPPConstantsToFile(bool flag);
    // Starts the script compiler over the source folder.
    bool CompileScripts(bool wait, bool x64);

    // --- Per-frame calls and registration (ScriptInterfaceTicks.cpp) ---
    void RegisterWorld(CScriptObject& world);
    void RegisterTemplatesManager(CScriptObject& manager);
    // The world's Update and WarmupUpdate get the frame's game delta, which
    // the caller passes.
    void PrePhysicTick(float gameDelta);
    void PrePhysicWarmupTick(float gameDelta);
    void PausedTick();
    void PostPhysicsTick();
    void CameraDependentTick();

    // --- Console-variable listeners ---
    void ListenToCVar(const char* name, const CScriptObject& listener);
    static void ConsoleVarChanged(String name, CVar* variable);

    // --- Diagnostics ---
    // Prints the script call stack to the log.
    static void Debug_PrintStack();
    // Captures the printed call stack, NUL included, into out.
    static void Debug_PrintStack(TDynArray<char, TaggedAllocator<MEMTAG_DYNARRAY>>& out);
    // Appends "DISABLED\n" within size bytes; the call-stack hook of PreInit.
    static void Debug_AppendCallStack(char* buffer, int size);
    bool IsDebuggerConnected() const;

    // Orders the listener pairs by name alone, so equal names keep their
    // registration order behind the first of them.
    struct SListenerLess
    {
        bool operator()(const TPair<String, CScriptObject>& a, const TPair<String, CScriptObject>& b) const
        {
            return a.first < b.first;
        }
    };
    using TListenerMap = TArrayMap<String, CScriptObject, false, SListenerLess>;

    CScriptObject m_rootTable;        // null until Init
    CScriptObject m_world;            // receives the per-frame calls; null until registered
    CScriptObject m_templatesManager; // null until registered
    CSquirrelImpl* m_impl = nullptr;  // the VM's owner; null until PreInit
    bool m_initialized = false;       // set by Init just before init.nut; never cleared
    TListenerMap m_cvarListeners;     // by console-variable name

private:
    // The allocator this host created; freed with the host.
    CSquirrelAllocator* m_allocator = nullptr;
};

extern CScriptInterface GSquirrel;

// The process-wide hook that appends the script call stack to a text buffer;
// set by PreInit, cleared by the host's destructor.
extern void (*GAppendScriptCallStack)(char* buffer, int size);

// The script API registration as the host reaches it: PreInit has it fill the
// VM's constant table and register the script API; ExportCPPConstantsToFile
// has it write the constants file. The registration library installs itself
// (GScriptRegistration) where it is linked; without one the VM opens with
// neither, and exporting the constants fails with a log line.
class IScriptRegistration
{
public:
    // The native constants, into the constants file under the script sources
    // folder (toFile) or into the VM's constant table; false when the file
    // does not open.
    virtual bool ExportConstants(bool toFile, bool flag) = 0;
    // Registers the script API into the root table.
    virtual void Register() = 0;

protected:
    ~IScriptRegistration() = default;
};

// Constant-initialised, so the registration may install itself from any
// static constructor.
extern constinit TInstalledService<IScriptRegistration> GScriptRegistration;

// The host's root-table handle: what handles and calls use as the root table
// (null until Init). Tests set it directly.
const CScriptObject& GetScriptHostRootTable();
void SetScriptHostRootTable(const CScriptObject& root);
