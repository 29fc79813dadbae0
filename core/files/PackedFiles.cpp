#include "core/files/PackedFiles.h"

IPackedFiles* GPackedFiles = nullptr;

CNoPackedFiles& CNoPackedFiles::Get()
{
    static CNoPackedFiles none;
    return none;
}
