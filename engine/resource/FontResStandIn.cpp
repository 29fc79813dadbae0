#include "engine/resource/FontResStandIn.h"

void CFontRemapTable::FindDummyFiles(TDynArray<String>&) {}
