#include "src/pathlib/Occluder.h"
