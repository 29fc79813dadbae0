// SKELETON: the video mode option lists are being written.
#include "engine/render/Render.h"

void CRender::VarRefreshAdapters() {}
int CRender::VarRefreshAspects(int) { return 0; }
String CRender::VarRefreshModes(int, int) { return String(); }
void CRender::VarRefreshRates(int, int, String) {}
