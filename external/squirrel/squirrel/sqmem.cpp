// The machine's memory functions forward to the script allocator's hooks.
#include "external/squirrel/squirrel/squtils.h"

#include "squirrel/memory/SquirrelAllocator.h"

void* sq_vm_malloc(SQUnsignedInteger size) { return GSquirrelAlloc(size); }

void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size)
{
    return GSquirrelRealloc(p, oldsize, size);
}

void sq_vm_free(void* p, SQUnsignedInteger size) { GSquirrelFree(p, size); }
