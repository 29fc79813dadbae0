#pragma once
// CSquirrelProfiler (the global GSquirrelProfiler): the script profiler's
// interface. This engine has no script profiler: nothing is recorded, no
// native function has a name and there is no root node. The profiler window
// of the developer tools calls it all the same.
//
// A caller may hand in a call tree of its own (SetRootNode, used by tests);
// the profiler does not own it, and ClearRootNodes forgets it.
//
// Threads: main thread; LockAll and UnlockAll take no lock.

#include "core/base/String.h"

#include <cstdint>

class CSquirrelProfiler
{
public:
    // A node of the call tree: one function called from one caller.
    struct SProfilerNode
    {
        SProfilerNode* m_parent = nullptr; // the calling node; null for the root
        SProfilerNode* m_firstChild = nullptr;
        SProfilerNode* m_nextSibling = nullptr;
        String m_source;                        // source file of a script function
        String m_name;                          // name of a script function
        const void* m_nativeFunction = nullptr; // null for script functions
        int32_t m_line = 0;
        // Counter ticks.
        int64_t m_peak = 0;
        int64_t m_inclusive = 0; // with the called functions
        int64_t m_children = 0;  // in the called functions
        uint32_t m_calls = 0;
    };
    // Scope of one native call; nothing is measured.
    struct SNativeCall
    {
        explicit SNativeCall(const void* /*function*/) {}
    };

    CSquirrelProfiler() = default;
    ~CSquirrelProfiler() = default;

    void Shutdown() {}
    void ClearRootNodes() { m_root = nullptr; }
    void LockAll() {}
    void UnlockAll() {}
    void EnableProfiler() { m_enabled = true; }
    void DisableProfiler() { m_enabled = false; }
    bool IsEnabled() const { return m_enabled; }
    void FunctionCall(const char* /*source*/, int /*line*/, const char* /*name*/, void* /*function*/) {}
    void FunctionReturn() {}
    void NativeRegisterFunction(const void* /*function*/, const char* /*name*/) {}
    void NativeRegisterMethod(const void* /*function*/, const char* /*className*/, const char* /*name*/) {}
    const char* GetNativeFunctionName(const void* /*function*/) const { return nullptr; }

    // The root of the call tree; null, as nothing is recorded.
    SProfilerNode* GetRootNode() const { return m_root; }
    void SetRootNode(SProfilerNode* root) { m_root = root; }

private:
    SProfilerNode* m_root = nullptr;
    bool m_enabled = false;
};

extern CSquirrelProfiler GSquirrelProfiler;
