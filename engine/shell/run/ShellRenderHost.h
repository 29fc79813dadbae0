#pragma once
// The application's side of the renderer (engine/render/RenderHost.h): the
// system object's clocks, window handle, safe mode and safe-region ratio,
// and input told when the window changes. CSystem::Init installs it before
// the renderer starts.
//
// Thread-safety: main thread only, as the render host.

class IRenderHost;

IRenderHost& ShellRenderHost();
