#include "engine/visibility/NavigationDebugRenderers.h"
