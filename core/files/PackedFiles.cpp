#include "core/files/PackedFiles.h"

IPackedFiles* GPackedFiles = nullptr;
