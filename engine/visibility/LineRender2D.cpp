// STUB: skeleton
#include "engine/visibility/LineRender.h"

void CLineRender::DrawQuad2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawQuad2D(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& pos, ESortGroup group)
{}

void CLineRender::DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2* p, const Vec2* uv, ESortGroup group)
{}

void CLineRender::DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, const Vec2& uvA, const Vec2& uvB, ESortGroup group)
{}

void CLineRender::DrawRect2D(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawRect2D(uint32_t c1, uint32_t c2, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawRect2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawLine(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{}

void CLineRender::DrawLines(uint32_t color, const TDynArray<TPair<Vec2, Vec2>>& segments, bool close)
{}

void CLineRender::Draw2D(uint32_t color, const TDynArray<Vec2>& points, bool closed)
{}

void CLineRender::DrawTris(uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c)
{}

void CLineRender::DrawTris(CTextureRes* texture, uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c)
{}

void CLineRender::DrawFilledCircle2D(int color, const Vec3& centre, float radius)
{}

void CLineRender::DrawCircle2D(int color, const Vec3& centre, float radius)
{}

void CLineRender::DrawBezier2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, unsigned count, float arrowT, const Vec2& arrowSize)
{}

void CLineRender::DrawCatmullRom2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& m0, const Vec2& m1, unsigned count, float arrowT, const Vec2& arrowSize)
{}

void CLineRender::DrawArrow2D(uint32_t color, const Vec2& pos, const Vec2& dir, const Vec2& size)
{}
