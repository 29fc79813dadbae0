// SKELETON: the window, device and video modes are being written.
#include "engine/render/Render.h"

void CRender::UpdateAdapter() {}
void CRender::EnumModes() {}
void CRender::InitD3D() {}
void CRender::InitVideo() {}
void CRender::UpdateViewport(bool) {}
void CRender::InitWindow() {}
void CRender::SetMode(bool) {}
void CRender::SetDefaultTexQuality() const {}
void CRender::UpdateSafeRegion() {}
void CRender::VideoModeRestart(bool) {}
void CRender::ShutdownD3D(bool) {}
void CRender::ReleaseAdapters() {}
uint32_t CRender::GetAspect(const SDeviceMode& mode) { return GetAspect(mode.m_width, mode.m_height); }
uint32_t CRender::GetAspect(uint32_t, uint32_t) { return 3; }
