// The string library: format, strip, lstrip, rstrip, split and the class
// `regexp`.
#pragma once

#include "external/squirrel/include/squirrel.h"

// Creates `regexp` and registers the functions into the table on the stack top.
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);
