#pragma once
// The scene settings that level scripts call on QAreaLoader: they write the
// scene parameters (GSceneParams), the rain map (GRainMap), the water
// renderer (GWaterRenderer) and the world's camera, which apply them at
// their next tick or frame. Colours come as r, g, b and are stored as
// (r, g, b, 1) unless a function scales them by an intensity; rain angles
// come in degrees and are stored in radians. The skybox's parenting to the
// camera is registered on CEntity.
//
// Failure: nothing is checked or answered beyond the targets' own results;
// the camera calls do nothing without a world or camera.
// Threads: the thread that runs the VM.

#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
// The native side of QAreaLoader, which holds static functions only.
struct SAreaLoaderClass
{
};

namespace CSceneSettings
{
// Adds the scene settings to QAreaLoader and the skybox calls to CEntity
// (which must be registered already).
void Register(SqPlus::SQClassDefNoConstructor<SAreaLoaderClass>& loader);
} // namespace CSceneSettings
} // namespace SquirrelBind
