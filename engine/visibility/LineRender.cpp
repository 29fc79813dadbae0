// STUB: skeleton
#include "engine/visibility/LineRender.h"

CLineRender GLineRender;

void CLineRender::Init(unsigned vertexCapacity)
{}

void CLineRender::Shutdown()
{}

uint16_t CLineRender::GetOpaqueShaderRes(bool worldSpace, bool textured, bool full) const
{ return 0; }

uint16_t CLineRender::GetTranslucentShaderRes(bool worldSpace, bool textured, bool hdr, EBlendState blend, float softness) const
{ return 0; }

CGeometryObject* CLineRender::GetGeometry() const
{ return nullptr; }

UtilVertex* CLineRender::Lock(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture, const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox)
{ return nullptr; }

void CLineRender::Unlock()
{}

UtilVertex* CLineRender::LockFragment(SFragmentObject& fragment)
{ return nullptr; }

void CLineRender::SetScissorTest(const Rect* rect)
{}

uint32_t CLineRender::ScaleAlpha(uint32_t color) const
{ return 0; }
