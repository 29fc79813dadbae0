#include "src/pathlib/ConvexShape.h"
