// A minimal program that embeds the script machine, as the start-up row of the
// VM benchmark runs it: opens a machine on the script allocator, runs the
// script text given as its one argument (if any) and closes the machine.
// Exit status 0 when the script ran, 1 when it did not compile or failed.
#include "external/squirrel/include/squirrel.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <cstring>

int main(int argc, char** argv)
{
    CSquirrelAllocator allocator;
    allocator.Initialize();
    GSquirrelAllocator = &allocator;
    HSQUIRRELVM vm = sq_open(1024);
    int status = 0;
    if (argc > 1)
    {
        const SQInteger length = static_cast<SQInteger>(std::strlen(argv[1]));
        status = sq_compilebuffer(vm, argv[1], length, "embed", SQFalse) == 0 ? 0 : 1;
        if (status == 0)
        {
            sq_pushroottable(vm);
            status = sq_call(vm, 1, SQFalse, SQFalse) == 0 ? 0 : 1;
        }
    }
    sq_close(vm);
    GSquirrelAllocator = nullptr;
    return status;
}
