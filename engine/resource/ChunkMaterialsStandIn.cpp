// Stand-in for the chunk materials' shader selection and binding and for the
// render records until they are built: a loaded mesh keeps its chunk
// materials as read, with no material, shaders or render records. The chunk
// material code replaces this file.

#include "engine/resource/GeometryBaseRes.h"

void CGeometryBaseRes::CreateChunkMaterials() {}

void CGeometryBaseRes::UpdateRenderData() {}
