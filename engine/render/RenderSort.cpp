// Fragment preparation and the sorts of the sort lists.

#include "engine/render/Render.h"

void CRender::PrepareFragments() {}
void CRender::SortByDistance(ESortGroup, const Vec4&) {}
void CRender::SortByDistanceAndMaterial(ESortGroup, const Vec4&) {}
void CRender::SortByMaterial(ESortGroup) {}
void CRender::SortBySortId(ESortGroup) {}
void CRender::SortByBaseVertexIndex(ESortGroup, unsigned, unsigned) {}
void CRender::ShadowMapFragmentCulling(const Matrix*) {}
void CRender::PatchForWeaponInBack(ESortGroup) {}
uint32_t CRender::SortableDistanceKey(float) { return 0; }
bool CRender::FragmentComp::operator()(SFragmentId, SFragmentId) const { return false; }
