#include "src/pathlib/PathfindManager.h"
