#pragma once
// Brings the graphics device up and down the way the renderer does at
// start-up and shutdown: the window's OpenGL attributes, the video-mode
// lists, the window, the context, and the first mode.
//
// Failure: false with a log line when SDL's video or the window cannot be
// made; a context without the required OpenGL version or extensions ends the
// process (CGFXDriverOpenGL::CreateGLContext).
//
// Thread-safety: main thread only.

#include "engine/render/VideoModes.h"

// Sets the SDL OpenGL attributes the window must be created with: core 3.2,
// 8 bits per RGBA channel in 32, double buffered, no depth, accelerated.
void SetGLWindowAttributes();

bool StartGFXDevice(const char* title, unsigned width, unsigned height, TDynArray<SAdapter>& adapters,
                    TDynArray<SDeviceMode>& modes);
// Shuts the driver down (context and window) and empties the lists.
void StopGFXDevice(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes);
