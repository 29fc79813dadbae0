#pragma once
// CEntityVuriviru: a world entity that shows a Vuriviru tree on a surface of
// the level: an in-world screen, sign or display. From a mesh's first
// texture coordinates (v flipped, so that v' grows upward like the screen's
// y) it works out how the tree's space maps onto the surface, registers the
// tree with GVuriviruManager as an entity tree, draws it every frame through
// GVuriviruRender with its world transform (as a flat quad, or onto the
// mesh's surfaces), fades with the manager's record, and turns the screen
// centre (the crosshair) cast against the mesh into the tree's cursor.
//
// Coordinates: m_uvToLocal takes (u, v') to local space in the row-vector
// convention: row 0 the local direction of +u, row 1 of +v', row 2 the unit
// surface normal, row 3 the local position of (0, 0).
//
// Failure: a mesh that does not load logs "CEntityVuriviru: Cannot load
// geometry %s" and keeps the identity mapping and the unit square; texture
// coordinates on one line log the bad mapping and keep them too; a triangle
// with an index past its chunk's vertices or a non-finite position or
// texture coordinate is skipped (one line per mesh); a render mesh that does
// not load switches drawing onto the mesh off; a missing tree file leaves no
// object (StartBlended answers -1, nothing is drawn).
//
// Threads: the main thread: creation from scripts, the post-transform tick,
// the drawing while the frame is built and the manager's calls.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/RayCaster.h"
#include "engine/render/SortGroups.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityRenderable.h"

#include <cfloat>

class CGeometryRes;

class CEntityVuriviru final : public CEntityRenderable, public IVuriviruEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_VURIVIRU;

    // What the drawing of a frame hands the renderer.
    struct SDraw
    {
        Matrix m_matrix = Matrix::Identity();
        float m_alpha = 0.0f;
        Box m_worldBox = Box::Empty();
    };

    CEntityVuriviru();
    // Gives back the render mesh and destroys the object through the manager.
    ~CEntityVuriviru() override;

    // Builds the mapping from the mesh (none for an empty name), registers
    // the tree on its polygon and applies the flag.
    void Create(const String& vuriviruName, const String& meshName, const String& surfaceName, bool renderOnMesh);
    // The playing id, or -1 without an object.
    int StartBlended(float fadeIn, bool soundEnabled);
    // A fade time keeps the tree drawing until its record has faded out.
    bool StopBlended(float fadeOut);
    int Start() { return StartBlended(0.0f, false); }
    bool Stop() { return StopBlended(0.0f); }
    // Loads the render mesh once per change of the flag.
    void SetRenderOnMesh(bool renderOnMesh);

    void SetScale(float scale) { m_scale = scale; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    void SetAlphaNotFaced(float alpha) { m_alphaNotFaced = alpha; }
    void SetCursorMaxDistance(float distance) { m_cursorMaxDistance = distance; }
    // 0 never mirrors, 1 mirrors while faced, 2 while not faced.
    void SetFaceCamera(int mode) { m_faceCamera = mode; }
    void SetCullTest(bool cull) { m_cullTest = cull; }
    void SetAlwaysTick(bool always) { m_alwaysTick = always; }
    void SetSortGroup(ESortGroup group) { m_sortGroup = group; }
    void SetSortGroupDefault() { m_sortGroup = SG_Translucent1; }
    void SetSortGroupDecal() { m_sortGroup = SG_ComposeDecalsSorted1; }
    void SetSortGroupOnTop() { m_sortGroup = SG_Translucent2; }
    void SetSortGroupWeapon(int kind) { m_sortGroup = kind == 2 ? SG_WeaponTranslucent2 : SG_WeaponTranslucent1; }

    // --- What the manager asks ---
    // Whether the tree advances (and draws) this frame: visibility tests
    // off, always ticking, always visible, outside the render scene, or
    // seen last frame.
    bool AllowTick() const override;
    Vec3 GetBoundingBoxCentre() const override { return GetBoundingBox().Center(); }
    Vec2 GetCursor() const override { return m_cursor; }

    // --- World hooks ---
    // The main-thread post-transform list while attached.
    int UsePostTransformTick() override;
    // The fade, the cursor at the screen centre and the facing.
    void PostTransformTick() override;
    // Casts the camera ray through the screen point against the mesh; the
    // manager hears of every change. Whether the cursor is on the entity.
    bool RefreshCursorIntersection(const Vec2& screenPoint);
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const override;
    // The drawing of this frame in the pass; false when nothing is drawn.
    bool PrepareDraw(unsigned short passFlags, SDraw& draw) const;
    Box GetBoundingBox() const override;

    // The world matrix with its axes scaled.
    Matrix GetObjectToWorld() const;
    // From the tree's (u, v') to world space, mirrored as m_faceCamera says.
    Matrix GetUVToWorld() const;
    // The local box and its matrix for screen projections.
    Box GetBoundingBoxOS() const;
    Matrix GetTransformForBoundingBoxOS() const;

    using TPolygon = TDynArray<Vec2, TaggedAllocator<MEMTAG_DYNARRAY>>;
    using TBoxes = TDynArray<Box, TaggedAllocator<MEMTAG_ENTITY>>;

    RayCaster m_rayCaster; // the mesh's triangles with their u and v' values
    Matrix m_uvToLocal = Matrix::Identity();
    TPolygon m_uvPolygon;            // convex hull of the (u, v') points
    TBoxes m_surfaceUVBounds;        // (u, v') box of each surface, z 0
    Box m_meshBounds = Box::Empty(); // local box of the surfaces drawn on
    Box m_uvBounds = Box::Empty();
    float m_plane[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // local normal and distance
    Vec2 m_cursor{FLT_MAX, FLT_MAX};             // (FLT_MAX, FLT_MAX): none
    String m_meshName;
    String m_surfaceName; // empty: every surface
    CBitSet m_renderSurfaces;
    CVuriviruObjectPtr m_vuriviru;
    CGeometryRes* m_renderMesh = nullptr; // one reference, null for a flat quad
    int m_playingId = -1;
    int m_fadingId = -1; // the record fading out after StopBlended
    float m_cursorMaxDistance = 2.0f;
    float m_scale = 1.0f;
    float m_alpha = 1.0f;
    float m_fade = 1.0f;
    float m_alphaNotFaced = 1.0f;
    int m_faceCamera = 0;
    ESortGroup m_sortGroup = SG_Translucent1;
    bool m_cullTest = true;
    bool m_renderOnMesh = false;
    bool m_faced = true;
    bool m_alwaysTick = false;

private:
    // Steps of Create: the triangles and the mapping from a loaded mesh.
    void BuildMapping(const CGeometryRes& mesh);
    void BuildSurfaceBounds(const CGeometryRes& mesh);
    // Whether the mapped surface lies on the mesh (drawing onto it).
    bool DrawsOnMesh() const;
    const Matrix& WorldMatrix() const;
};
