#pragma once
// The application's side of the font renderer (engine/visibility/FontRender.h):
// GWorld's camera projects Print3D's labels and gives each print's stereo
// shift; the Vuriviru manager's atlases give the button images. CSystem
// installs it beside the font renderer's Init.
//
// Thread-safety: any thread, as debug labels print from jobs; the camera is
// only read, the atlas cache has its own lock.

class IFontRenderHost;

IFontRenderHost& ShellFontRenderHost();
