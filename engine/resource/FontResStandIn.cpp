/*
 * Hands the font path to the base; the remap query appends nothing.
 */
#include "engine/resource/FontResStandIn.h"

CFontRes::CFontRes(const CPath& path)
    : CEngineRes(path)
{
}

void CFontRemapTable::FindDummyFiles(TDynArray<String>&) {}
