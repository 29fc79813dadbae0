#include "src/pathlib/NavigationRenderers.h"
