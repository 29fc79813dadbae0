#pragma once
// Allocation hooks that fail once a set number of allocations has succeeded,
// so tests can walk every allocation of an operation and check that each
// failure is reported and leaves nothing behind.

#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <cstdlib>

namespace shaderasm
{
class FailingAllocator
{
public:
    // Allocations after the first `allowed` ones fail until the end of scope.
    explicit FailingAllocator(int allowed)
    {
        Remaining() = allowed;
        HLSLcc_SetMemoryFunctions(Malloc, Calloc, std::free, Realloc);
    }
    ~FailingAllocator() { HLSLcc_SetMemoryFunctions(std::malloc, std::calloc, std::free, std::realloc); }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    static bool Failed() { return Remaining() < 0; }

private:
    static int& Remaining()
    {
        static int remaining = 0;
        return remaining;
    }
    static bool Take() { return --Remaining() >= 0; }
    static void* Malloc(size_t size) { return Take() ? std::malloc(size) : nullptr; }
    static void* Calloc(size_t count, size_t size) { return Take() ? std::calloc(count, size) : nullptr; }
    static void* Realloc(void* block, size_t size) { return Take() ? std::realloc(block, size) : nullptr; }
};
} // namespace shaderasm
