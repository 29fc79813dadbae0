#pragma once
// CSquirrelImpl: holds the script host's VM. Constructing it opens the VM
// (initial stack of 1024 values) with the io, blob, math and string libraries
// and the standard error handlers, routes printed text to the log (sqprintf)
// and silences the compiler's own error printing; destroying it closes the VM.
// It also owns the script file tables and publishes them in
// GSquirrelFileTables while the VM lives.
//
// Failure: RunSourceFile and RunFile log and return false for a missing or
// unloadable file; a script error while running is reported by the VM's error
// handler and the call object, and the file still counts as run.
//
// Threads: only the thread that currently runs the VM.

#include "core/base/InstalledService.h"
#include "external/squirrel/include/squirrel.h"
#include "squirrel/files/SquirrelFileTables.h"

class CScriptObject;
class CSquirrelValueTweaker;

// Makes and deletes the host's value tweaker, which the developer tools
// own; the script API's registration installs theirs where it is linked.
// The default makes none, so GetValueTweaker answers null.
class IValueTweakerMaker
{
public:
    virtual CSquirrelValueTweaker* Make() = 0;
    virtual void Delete(CSquirrelValueTweaker* tweaker) = 0;

protected:
    ~IValueTweakerMaker() = default;
};

extern constinit TInstalledService<IValueTweakerMaker> GValueTweakerMaker;

class CSquirrelImpl
{
public:
    CSquirrelImpl();
    ~CSquirrelImpl();
    CSquirrelImpl(const CSquirrelImpl&) = delete;
    CSquirrelImpl& operator=(const CSquirrelImpl&) = delete;

    // Does nothing.
    void Init(unsigned value);
    // Checks that the file exists (under the compiled folder unless absolute)
    // and runs it.
    bool RunSourceFile(const char* path, bool absolute, CScriptObject* out);
    // Loads the file (compiled closure or source) and runs it with the root
    // table as `this`.
    bool RunFile(const char* path, CScriptObject* out);
    // Compiles the text and runs it.
    bool RunCode(const char* text);
    // Does nothing; called after the per-frame calls.
    void Tick() {}
    bool IsDebuggerConnected() const { return false; }
    // The tweaker window, made on first call by the installed maker (null
    // without one); deleted before the VM closes.
    CSquirrelValueTweaker* GetValueTweaker();

    // The VM-opening and VM-closing steps on their own.
    void SqInit();
    void SqShutdown();

    CSquirrelValueTweaker* m_valueTweaker = nullptr;
    CSquirrelFileTables m_fileTables; // the script libraries' open files
};

// The print function installed into the VM: the text goes to the log, by its
// beginning: "SQWARNING" warning, "SQERROR" error, anything else debug on the
// channel "squirrel". Nothing while GEnableLogs is off.
void sqprintf(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));
// The compile error handler: logs the source, line, column and message of a
// compile error as a warning, before the caller's own line.
void sqcompilererrorhandler(HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line,
                            SQInteger column);
