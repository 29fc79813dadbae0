#include "src/pathlib/NavmeshShrinker.h"
