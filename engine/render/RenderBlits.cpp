// Screen rectangles, blits, the colour fill, the grey frame copy behind the
// menus and the outlines.

#include "engine/render/Render.h"

void CRender::DrawScreenRect(const Vec4&, const Vec4*, unsigned, const Vec4*, unsigned) const {}
void CRender::DrawFullScreenRect(const Vec4*, unsigned, const Vec4*, unsigned) const {}
void ScreenRectToPosUVRects(Vec4&, Vec4&, const Vec4&, const Vec2&) {}
void CRender::Blit(CRenderTargetOpenGL&, GLTexture*, EBlendState) {}
void CRender::Blit(ERenderTargets, ERenderTargets, const Rect&, bool, EBlendState, const char*) {}
void CRender::StretchBlit(CRenderTargetOpenGL&, const Rect&, CRenderTargetOpenGL&, const Rect&, bool, EBlendState,
                          const char*)
{
}
void CRender::StretchBlit(ERenderTargets, const Rect&, ERenderTargets, const Rect&, bool, EBlendState, const char*) {}
void CRender::StretchBlit(CRenderTargetOpenGL&, CRenderTargetOpenGL&, EBlendState) {}
void CRender::Screenshot(CRenderTargetOpenGL&, CRenderTargetOpenGL&, bool) {}
void CRender::RenderClearColorRect(Vec4) {}
void CRender::RenderBackbufferCopy() {}
void CRender::DrawOutlines(EStereoEye, ERenderTargets) {}
void CRender::PPOutlineDilate(ERenderTargets, ERenderTargets, const Vec4&, const Vec4&) {}
void CRender::PPOutlineCompose(ERenderTargets, ERenderTargets, const Vec4&, const Vec4&, EStereoEye) {}
CShaderObject* CRender::SystemShader(const CShaderRes*) { return nullptr; }
bool CRender::BindSystemShader(const CShaderRes*) { return false; }
