#include "src/pathlib/GridSearch.h"
