// The work of the render scene's occluder, visibility and gather jobs.
#include "engine/visibility/VisibilityJobs.h"

#include "engine/world/WorldStandIn.h"

bool CCameraOccludersJob::Process() { return true; }

bool CCascadeOccludersJob::Process() { return true; }

bool CMirrorOccludersJob::Process() { return true; }

bool CCameraVisibilityJob::Process() { return true; }

bool CCascadeVisibilityJob::Process() { return true; }

bool CMirrorVisibilityJob::Process() { return true; }

bool CGatherRenderListJob::Process() { return true; }
