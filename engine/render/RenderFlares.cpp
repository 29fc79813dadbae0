// Flares and lens flares: the flares' occlusion and textured quads as
// fragments of the read list, and the lens flares' screen-space parts drawn
// after post-processing.

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"

void CRender::ClearFlareFragments() {}
void CRender::CreateFlareFragments() {}
float CRender::DrawFlareOcclusionQuad(FlareVertex**, unsigned&, const Vec3&, const CFlareObject&) { return 1.0f; }
void CRender::DrawFlareQuad(FlareVertex**, unsigned&, const Vec3&, float, const CFlareObject&) {}
void CRender::PrepareLensFlares() {}
void CRender::SortLensFlareParts(CRenderList::TRecordArray<CLensFlarePart>&) {}
void CRender::PrepareLensFlareParts(LensFlareVertex*, CRenderList::TRecordArray<CLensFlarePart>&,
                                    TDynArray<CLensFlareFragment>&, unsigned&)
{
}
void CRender::DrawLensFlareFragments(TDynArray<CLensFlareFragment>&, bool, bool) {}
void CRender::DrawLensFlares() {}
