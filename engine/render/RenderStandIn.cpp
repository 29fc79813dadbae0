/*
 * Constructs the global renderer, which installs itself as the render side of resources.
 */
#include "engine/render/RenderStandIn.h"

CRender GRender;
