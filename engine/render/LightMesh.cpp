// STUB: skeleton
#include "engine/render/LightMesh.h"

CLightMesh::SData CLightMesh::GeneratePointLight() { return {}; }
CLightMesh::SData CLightMesh::GenerateSpotlight() { return {}; }
CLightMesh::SData CLightMesh::GenerateTubeLight() { return {}; }
CLightMesh::SData CLightMesh::GenerateBox() { return {}; }
CLightMesh::~CLightMesh() = default;
void CLightMesh::InitPointLight() {}
void CLightMesh::InitSpotlight() {}
void CLightMesh::InitTubeLight() {}
void CLightMesh::InitBox() {}
bool CLightMesh::Load(const String&) { return false; }
bool CLightMesh::Save(String&, SimplePos4Vertex*, unsigned short*) { return false; }
void CLightMesh::Release() {}
