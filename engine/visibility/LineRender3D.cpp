// STUB: skeleton
#include "engine/visibility/LineRender.h"

void CLineRender::DrawLine3D(uint32_t color, const Vec3& a, const Vec3& b, ESortGroup group)
{}

void CLineRender::DrawLines(uint32_t color, const TDynArray<TPair<Vec3, Vec3>>& segments, ESortGroup group)
{}

void CLineRender::DrawArrow3D(uint32_t color, const Vec3& start, const Vec3& dir, ESortGroup group)
{}

void CLineRender::DrawBox(int color, const Box& box, ESortGroup group)
{}

void CLineRender::DrawBox(int color, const Box& box, const Matrix& m, ESortGroup group)
{}

void CLineRender::DrawFilledBox(int color, const Box& box, const Matrix& m, ESortGroup group)
{}

void CLineRender::DrawFilledBox(int color, const Box& box, ESortGroup group)
{}

void CLineRender::DrawQuad3D(uint32_t color, Vec4* points, const Matrix* m, ESortGroup group)
{}

void CLineRender::DrawPlane3D(uint32_t color, const Vec4& plane, const Vec3& point, float size, ESortGroup group)
{}

void CLineRender::DrawCircle(int color, const Vec3& centre, float radius, ESortGroup group)
{}

void CLineRender::DrawEllipse(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count)
{}

void CLineRender::DrawEllipseArc(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count, float from, float to)
{}

void CLineRender::DrawEllipseArcFilled(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float from, float to)
{}

void CLineRender::DrawElipsoid(int color, Vec3 radii, const Matrix& m, ESortGroup group)
{}

void CLineRender::DrawSphere(int color, const Vec3& centre, float radius, ESortGroup group)
{}

void CLineRender::DrawSphere(int color, const Matrix& m, float radius, ESortGroup group)
{}

void CLineRender::DrawGeosphere(uint32_t color, const Vec3& centre, float radius, int level, bool filled, ESortGroup group)
{}

void CLineRender::DrawCylinder(int color, float radius, float height, const Matrix& m)
{}

void CLineRender::DrawCylinder(int color, const Vec3& pos, float radius, float height)
{}

void CLineRender::DrawCone(uint32_t color, float angle, float length, const Matrix& m)
{}

void CLineRender::DrawFrustum(uint32_t color, const Matrix& m)
{}

void CLineRender::DrawBasis(const Matrix& m)
{}

void CLineRender::DrawBasis(const Quaternion& q, const Vec3& pos)
{}

void CLineRender::DrawTranslateGizmo(uint32_t* colors, const Matrix& m)
{}

void CLineRender::DrawLitArrow(uint32_t color, const Vec3& start, const Vec3& dir, const Vec3& up, ESortGroup group)
{}

void CLineRender::DrawLitTorus(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float halfWidth)
{}

void CLineRender::DrawSpotlight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRange, float outerRange, float innerAngle, float outerAngle)
{}

void CLineRender::DrawTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius, float outerRadius, float halfLength)
{}

void CLineRender::DrawAngleTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius, float outerRadius, float halfLength, float innerAngle, float outerAngle)
{}

void CLineRender::DrawControlZone(int color, const Vec3& centre, float heading, float halfAngle, float innerRadius, float outerRadius, float midRadius)
{}

void RenderQuad(UtilVertex*&, Vec3, Vec3, Vec3, Vec3, uint32_t) {}
void RenderLine(Vec3, Vec3, float, uint32_t, ESortGroup) {}
void RenderBox(const Box&, uint32_t, float) {}
void RenderCone(const Vec3&, const Vec3&, float, float, uint32_t) {}
