#include "src/pathlib/NavigationGraph.h"
