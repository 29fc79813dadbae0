#include "engine/save/SaveSystemHost.h"

namespace
{
CSaveSystemHostNone GSaveSystemHostNone;
} // namespace

constinit TInstalledService<ISaveSystemHost> GSaveSystemHost{GSaveSystemHostNone};
