/* The translator's allocation hooks, defaulting to the C library. */
#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <stdlib.h>

void* (*hlslcc_malloc)(size_t size) = malloc;
void* (*hlslcc_calloc)(size_t count, size_t size) = calloc;
void (*hlslcc_free)(void* block) = free;
void* (*hlslcc_realloc)(void* block, size_t size) = realloc;

/* Swaps all four hooks at once. A block is freed through whichever hook is current, so call this
   before the first allocation. The free hook must accept null and the calloc hook must zero. */
void HLSLcc_SetMemoryFunctions(void* (*mallocFunction)(size_t), void* (*callocFunction)(size_t, size_t),
                               void (*freeFunction)(void*), void* (*reallocFunction)(void*, size_t))
{
    hlslcc_malloc = mallocFunction;
    hlslcc_calloc = callocFunction;
    hlslcc_free = freeFunction;
    hlslcc_realloc = reallocFunction;
}
