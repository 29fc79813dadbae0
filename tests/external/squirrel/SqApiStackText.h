#pragma once
// The embedding tests' view of a machine's stack: every value of the current
// frame, bottom first, separated by blanks ("5 's' null closure").

#include "external/squirrel/include/squirrel.h"

#include <string>

std::string StackText(HSQUIRRELVM vm);
