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

#include "external/squirrel/include/squirrel.h"
#include "squirrel/files/SquirrelFileTables.h"

class CScriptObject;
class CSquirrelValueTweaker;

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
    // The tweaker window, created on first call.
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
