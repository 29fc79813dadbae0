#include "engine/resource/ResourceRender.h"

namespace
{
constinit CResourceRenderNone GResourceRenderNone;
} // namespace

// Constant-initialised, so a render side installed during static
// initialisation is never overwritten.
constinit TInstalledService<IResourceRender> GResourceRender{GResourceRenderNone};
