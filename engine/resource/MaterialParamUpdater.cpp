// STUB: skeleton
#include "engine/resource/MaterialParamUpdater.h"

TDynArray<CMaterialParamUpdater*> CMaterialParamUpdater::s_updaters;
TDynArray<uint32_t> CMaterialParamUpdater::s_freeIndices;

CMaterialParamUpdater::~CMaterialParamUpdater() = default;
unsigned CMaterialParamUpdater::CreateUpdaterSimple(IMaterialParamTarget*, unsigned, bool, bool) { return 0; }
unsigned CMaterialParamUpdater::CreateUpdaterLinear(IMaterialParamTarget*, unsigned, bool, bool, float) { return 0; }
unsigned CMaterialParamUpdater::CreateUpdaterSinus(IMaterialParamTarget*, unsigned, bool, bool, const Vec3&) { return 0; }
unsigned CMaterialParamUpdater::CreateUpdaterColorMap(IMaterialParamTarget*, unsigned, bool, bool, float, const char*)
{
    return 0;
}
unsigned CMaterialParamUpdater::AddUpdater(CMaterialParamUpdater*) { return 0; }
void CMaterialParamUpdater::DropUpdater(unsigned) {}
void CMaterialParamUpdater::AddChunk(unsigned, unsigned) {}
bool CMaterialParamUpdater::SetParamFloatStatic(unsigned, const char*, float) { return false; }
void CMaterialParamUpdater::UpdateAll(float) {}
void CMaterialParamUpdater::DropUpdatersOf(const IMaterialParamTarget*) {}
EShaderParam CMaterialParamUpdater::GetMaterialParamId() const { return EShaderParam(0); }
void CMaterialParamUpdater::SetMaterialParam(float) {}
void CMaterialParamUpdater::SetMaterialParam(const Vec4&) {}
