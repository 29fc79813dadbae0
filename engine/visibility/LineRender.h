#pragma once
// CLineRender: the immediate-mode drawing service. The user interface draws
// its rectangles, images, lines and curves through it in back-buffer pixels;
// the debug views draw lines, boxes, spheres, gizmos and light outlines in
// the world. Every call is one batch: its vertices go into one dynamic
// stream, "line render", shared by the whole frame, and one fragment (two for
// the opaque group 17, which adds its G-buffer copy in group 8) goes into
// fragment list 0 of the render list being written. The fragment's sort
// group picks the pass, and with it the shader variant and the states.
//
// In the UI's group 39 a 2D batch (or a font printer's fragment) that
// continues the last fragment of list 0 (the same stream, primitive list,
// texture, states and scissor, its vertices right after that fragment's, no
// constants of its own or the same ones) grows that fragment instead:
// consecutive rectangles, outlines and lines of one texture and clip are one
// draw. Anything else in between, a quad of another texture or a new
// scissor, starts a new fragment, so the order of drawing stays the order of
// the calls.
//
// Failure: a batch that no longer fits the frame's stream (its capacity is
// given to Init) draws nothing: Lock answers null and takes its fragment back,
// and the drawing calls return. A later, smaller batch that still fits draws.
//
// Thread-safety: the drawing calls come from the main thread and, for debug
// views, from worker jobs. A batch creates its fragment and reserves its
// vertices under the stream's mutex, which it holds until Unlock, so batches
// of two threads never interleave in fragment list 0. The scissor state and
// m_alphaScale are plain fields that only the main thread sets.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

class CGeometryObject;
class CShaderRes;
class CTextureRes;
struct SFragmentObject;

class CLineRender
{
public:
    // The stream and the shader variants; called once at start-up, after the
    // renderer is up, with the vertex capacity of one frame.
    void Init(unsigned vertexCapacity);
    // Releases the variants and discards the stream.
    void Shutdown();

    // GPU shader ids of the variants (for callers that build their own
    // fragments and for tests).
    uint16_t GetOpaqueShaderRes(bool worldSpace, bool textured, bool full) const;
    uint16_t GetTranslucentShaderRes(bool worldSpace, bool textured, bool hdr, EBlendState blend, float softness) const;
    CGeometryObject* GetGeometry() const;

    // Opens a batch of exactly vertexCount vertices; null when the stream
    // cannot take them (then nothing is drawn and Unlock is not called).
    // objectToWorld null: the vertices are already in world space (or in
    // screen pixels). softness above 0.0001 picks a soft variant.
    UtilVertex* Lock(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture,
                     const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox);
    // Closes the batch opened by Lock or LockFragment.
    void Unlock();
    // For a caller that builds its own fragments (the font printer): fills
    // the stream, rasterizer and scissor fields and reserves fragment.m_count
    // vertices, not cleared (the caller writes each), their first index into
    // m_baseVertex; null when they do not fit. When the fragment (its other
    // fields already set) would continue the last fragment of list 0 in the
    // UI's group, in every state with its vertices right after, that one is
    // answered in continued: the caller grows it when their constants agree.
    // Otherwise the caller appends its fragment to list 0; either before
    // Unlock.
    UtilVertex* LockFragment(SFragmentObject& fragment, SFragmentObject*& continued);

    // Sets the scissor of later batches (the rectangle includes its right
    // column and bottom row), or clears it with null.
    void SetScissorTest(const Rect* rect);

    // The colour with its alpha byte multiplied by m_alphaScale.
    uint32_t ScaleAlpha(uint32_t color) const
    {
        const uint32_t alpha = color >> 24;
        const int scaled = static_cast<int>(static_cast<float>(alpha) * m_alphaScale + 0.5f);
        return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
    }

    // 2D, in back-buffer pixels (sort group 39 where none is given).
    void DrawQuad2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawQuad2D(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& pos, ESortGroup group);
    void DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2* p, const Vec2* uv, ESortGroup group);
    void DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, const Vec2& uvA,
                          const Vec2& uvB, ESortGroup group);
    void DrawRect2D(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawRect2D(uint32_t c1, uint32_t c2, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawRect2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawLine(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group);
    void DrawLines(uint32_t color, const TDynArray<TPair<Vec2, Vec2>>& segments, bool close);
    void Draw2D(uint32_t color, const TDynArray<Vec2>& points, bool closed);
    void DrawTris(uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c);
    void DrawTris(CTextureRes* texture, uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c);
    void DrawFilledCircle2D(int color, const Vec3& centre, float radius);
    void DrawCircle2D(int color, const Vec3& centre, float radius);
    void DrawBezier2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, unsigned count,
                      float arrowT, const Vec2& arrowSize);
    void DrawCatmullRom2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& m0, const Vec2& m1,
                          unsigned count, float arrowT, const Vec2& arrowSize);
    void DrawArrow2D(uint32_t color, const Vec2& pos, const Vec2& dir, const Vec2& size);

    // 3D lines, boxes and quads, in world space.
    void DrawLine3D(uint32_t color, const Vec3& a, const Vec3& b, ESortGroup group);
    void DrawLines(uint32_t color, const TDynArray<TPair<Vec3, Vec3>>& segments, ESortGroup group);
    void DrawArrow3D(uint32_t color, const Vec3& start, const Vec3& dir, ESortGroup group);
    void DrawBox(int color, const Box& box, ESortGroup group);
    void DrawBox(int color, const Box& box, const Matrix& m, ESortGroup group);
    void DrawFilledBox(int color, const Box& box, const Matrix& m, ESortGroup group);
    void DrawFilledBox(int color, const Box& box, ESortGroup group);
    void DrawQuad3D(uint32_t color, Vec4* points, const Matrix* m, ESortGroup group);
    void DrawPlane3D(uint32_t color, const Vec4& plane, const Vec3& point, float size, ESortGroup group);

    // Curved shapes (z is up: circles lie in the XY plane).
    void DrawCircle(int color, const Vec3& centre, float radius, ESortGroup group);
    void DrawEllipse(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count);
    void DrawEllipseArc(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count, float from,
                        float to);
    void DrawEllipseArcFilled(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float from, float to);
    void DrawElipsoid(int color, Vec3 radii, const Matrix& m, ESortGroup group);
    void DrawSphere(int color, const Vec3& centre, float radius, ESortGroup group);
    void DrawSphere(int color, const Matrix& m, float radius, ESortGroup group);
    void DrawGeosphere(uint32_t color, const Vec3& centre, float radius, int level, bool filled, ESortGroup group);
    void DrawCylinder(int color, float radius, float height, const Matrix& m);
    void DrawCylinder(int color, const Vec3& pos, float radius, float height);
    void DrawCone(uint32_t color, float angle, float length, const Matrix& m);
    void DrawFrustum(uint32_t color, const Matrix& m);

    // Gizmos and light outlines (angles in radians unless stated).
    void DrawBasis(const Matrix& m);
    void DrawBasis(const Quaternion& q, const Vec3& pos);
    void DrawTranslateGizmo(uint32_t* colors, const Matrix& m);
    void DrawLitArrow(uint32_t color, const Vec3& start, const Vec3& dir, const Vec3& up, ESortGroup group);
    void DrawLitTorus(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float halfWidth);
    void DrawSpotlight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRange, float outerRange,
                       float innerAngle, float outerAngle);
    void DrawTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius, float outerRadius,
                       float halfLength);
    void DrawAngleTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius, float outerRadius,
                            float halfLength, float innerAngle, float outerAngle);
    void DrawControlZone(int color, const Vec3& centre, float heading, float halfAngle, float innerRadius,
                         float outerRadius, float midRadius);

    uint16_t m_streamId = 0;
    CShaderRes* m_opaqueShaders[8] = {};       // [worldSpace][textured][full]
    CShaderRes* m_translucentShaders[24] = {}; // [worldSpace][textured][hdr][soft 0..2]
    CShaderRes* m_hudGammaShader = nullptr;
    bool m_scissorEnabled = false;
    Rect m_scissorRect{0, 0, 0, 0}; // half-open: [left, right) x [top, bottom)
    float m_alphaScale = 1.0f;      // main thread: a fading window's factor while it draws
    // Whether batches in group 39 join the fragment they continue; off for
    // readers that take the frame apart call by call (the no-device tests).
    bool m_mergeBatches = true;

    // Lock for the 2D calls (no matrix, blend state 8, no softness or box):
    // a batch that continues the last fragment grows it. The vertices are
    // not cleared: the caller writes each of them.
    UtilVertex* Lock2D(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture);

private:
    UtilVertex* LockBatch(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture,
                          const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox,
                          bool merge);
    void FillStreamState(SFragmentObject& fragment) const;
    // Whether the fragment has the rasterizer state and scissor of this moment.
    bool ContinuesScissor(const SFragmentObject& fragment) const;
};

extern CLineRender GLineRender;

// Thick lines, boxes and truncated cones drawn through GLineRender.
// RenderQuad writes the six vertices a, b, c, a, c, d and advances out.
void RenderQuad(UtilVertex*& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint32_t color);
void RenderLine(Vec3 a, Vec3 b, float thickness, uint32_t color, ESortGroup group);
void RenderBox(const Box& box, uint32_t color, float thickness);
void RenderCone(const Vec3& from, const Vec3& to, float fromRadius, float toRadius, uint32_t color);
