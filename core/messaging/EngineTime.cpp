/*
 * Forwards time reads to an installed function, usable even during static construction.
 */
#include "core/messaging/EngineTime.h"

namespace
{
float NoEngineTime() { return 0.0f; }
} // namespace

constinit TInstalledService<EngineTimeSource> GEngineTimeSource{NoEngineTime};

float GGetEngineTime() { return GEngineTimeSource.Get()(); }
