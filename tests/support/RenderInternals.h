#pragma once
// For tests and benchmarks that set up or inspect the render side's own
// state through GRender's members (its object tables, frame state, light
// fragments and meshes, GL textures and buffers): the renderer's local
// header, which code outside the renderer does not include. Tests that only
// call the renderer's public face include engine/render/Render.h.

#include "engine/render/RenderLocal.h"
