// Error printing of the script library: the runtime and compile error
// handlers and the call-stack printer, all through the VM's print function.
#pragma once

#include "external/squirrel/include/squirrel.h"

// Prints the call stack (levels 1 up; of a deep one only the innermost and
// outermost 32 frames, with the number left out between them) and the locals
// of levels 0 to 9; nothing when the VM has no print function.
void sqstd_printcallstack(HSQUIRRELVM v);
// Installs the standard compile and runtime error handlers.
void sqstd_seterrorhandlers(HSQUIRRELVM v);
