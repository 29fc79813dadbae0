// The static mesh's dissolve.
#include "engine/world/EntityStaticMesh.h"

void CEntityStaticMesh::ScheduleForDeletion(bool) {}

void CEntityStaticMesh::StartDissolving(float, float) {}

void CEntityStaticMesh::Dissolve() {}

void CEntityStaticMesh::ManualDissolve(float) {}

void CEntityStaticMesh::BindDissolveShader() { m_dissolveFlags |= DissolveShadersBound; }

void CEntityStaticMesh::UnBindDissolveShader() { m_dissolveFlags &= ~DissolveShadersBound; }
