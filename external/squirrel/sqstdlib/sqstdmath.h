// The math library: single-precision wrappers of the C library's functions,
// the C library's generator, and the constants RAND_MAX and PI.
#pragma once

#include "external/squirrel/include/squirrel.h"

// Registers the functions and constants into the table on the stack top.
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
