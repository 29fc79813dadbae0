// Drawing a sort list: one draw call per fragment.

#include "engine/render/Render.h"

void CRender::DrawSortList(ESortGroup, unsigned, unsigned, EStereoEye, uint32_t) {}
void CRender::SetFragmentConstants(CFragmentListMT&, const CShaderObject&, const SFragmentObject&,
                                   const SPPVuriviruParams*)
{
}
