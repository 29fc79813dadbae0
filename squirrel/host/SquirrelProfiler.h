#pragma once
// CSquirrelProfiler (the global GSquirrelProfiler): the script profiler's
// interface. This engine has no script profiler: every operation does
// nothing and no native function has a name. The profiler window of the
// developer tools calls it all the same.
//
// Threads: any; there is no state.

class CSquirrelProfiler
{
public:
    // A node of the profiler window's tree; the window defines its contents.
    struct SProfilerNode;
    // Scope of one native call; nothing is measured.
    struct SNativeCall
    {
        explicit SNativeCall(const void* /*function*/) {}
    };

    CSquirrelProfiler() = default;
    ~CSquirrelProfiler() = default;

    void Shutdown() {}
    void ClearRootNodes() {}
    void LockAll() {}
    void UnlockAll() {}
    void EnableProfiler() {}
    void DisableProfiler() {}
    void FunctionCall(const char* /*source*/, int /*line*/, const char* /*name*/, void* /*function*/) {}
    void FunctionReturn() {}
    void NativeRegisterFunction(const void* /*function*/, const char* /*name*/) {}
    void NativeRegisterMethod(const void* /*function*/, const char* /*className*/, const char* /*name*/) {}
    const char* GetNativeFunctionName(const void* /*function*/) const { return nullptr; }
};

extern CSquirrelProfiler GSquirrelProfiler;
