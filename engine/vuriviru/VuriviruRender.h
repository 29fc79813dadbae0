#pragma once
// CVuriviruRender (GVuriviruRender): turns one Vuriviru tree into draw
// requests. The traversal (CVuriviruObject::RenderInternal) fills buckets of
// triangle records; a bucket ends after each node that shows a UI window, so
// the window is drawn between the triangles before and after it. Draw writes
// each bucket's 48-byte vertices into the "vuriviru" stream and makes one
// fragment per triangle, or one per batch of like triangles for a tree drawn
// from an atlas. A tree on a mesh, or one whose root asks for post-process
// effects, is drawn into "#rtvurivirutarget" (sort group 45, one fragment
// group per chunk and bucket) and composed onto the screen or the mesh with
// chromatic aberration, distortion and desaturation.
//
// All 528 shader permutations (512 "vuriviru", 16 "ppVuriviru") are fetched
// by Init, so drawing never loads a shader.
//
// Failure: a bucket whose vertices do not fit the stream logs "Vuriviru
// vertex buffer too small! ..." at priority 4 and draws nothing of that
// bucket, its window still rendered.
//
// Threads: main thread, while the frame is built; one tree at a time (the
// triangle buckets are shared).

#include "core/base/DynArray.h"
#include "core/base/Path.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

class CBitSet;
class CFragmentListMT;
class CGeometryObject;
class CGeometryRes;
class CShaderRes;
class CTextureRes;
struct CVuriviruFragmentGroup;
struct SFragmentObject;
enum ESortGroup : uint32_t;

// One triangle ready for drawing.
struct CRenderTris
{
    CTextureRes* m_mainTexture = nullptr;
    CTextureRes* m_maskTexture = nullptr; // the node's mask, else the tree's base mask
    CTextureRes* m_refractionTexture = nullptr;
    CTextureRes* m_normalTexture = nullptr;
    CVuriviruPoint m_corners[3];
    float m_z[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_color = 0; // ARGB
    float m_intensity = 1.0f;
    float m_specularIntensity = 0.0f;
    float m_specularPower = 0.0f;
    float m_rotation = 0.0f; // radians
    uint32_t m_textGroup = 0;
    int32_t m_videoId = 0;
    float m_alphaRef = -1.0f; // -1: no alpha test
};

// What the triangles of one node share, as the walk hands them to its sink
// (VuriviruWalk.h); the corners index its polygon.
struct SVuriviruNodeDraw
{
    CTextureRes* m_main = nullptr;
    CTextureRes* m_mask = nullptr; // the node's mask, else the tree's base mask
    CTextureRes* m_refraction = nullptr;
    CTextureRes* m_normal = nullptr;
    const CVuriviruPoint* m_points = nullptr;
    uint32_t m_color = 0; // ARGB
    float m_intensity = 1.0f;
    float m_specularIntensity = 0.0f;
    float m_specularPower = 0.0f;
    float m_rotation = 0.0f;
    uint32_t m_textGroup = 0;
    int32_t m_videoId = 0;
    float m_alphaRef = -1.0f;
};

// The traversal's buckets of triangles, shared by every tree. A bucket's
// count is kept by the caller; the arrays keep their capacity, so a steady
// tree allocates nothing after its first frame, however many buckets and
// triangles it needs.
class CVuriviruTrisBuffer
{
public:
    // The record at index of the bucket, made room for.
    CRenderTris& At(unsigned bucket, unsigned index)
    {
        if (bucket < m_buckets.Count() && index < m_buckets[bucket].Count()) [[likely]]
            return m_buckets[bucket][index];
        return Grow(bucket, index);
    }
    const CRenderTris* Bucket(unsigned bucket) const
    {
        return bucket < m_buckets.Count() ? m_buckets[bucket].Data() : nullptr;
    }

    TDynArray<TDynArray<CRenderTris, TaggedAllocator<MEMTAG_VURIVIRU>>, TaggedAllocator<MEMTAG_VURIVIRU>> m_buckets;

private:
    // At's miss: the buckets and records up to the one asked for.
    CRenderTris& Grow(unsigned bucket, unsigned index);
};

// The post-process values of one drawing (copied by value).
struct CPPVuriviruParams
{
    bool m_multiChunk = false;
    bool m_enabled = false; // drawn into the render target
    bool m_useDistortion = false;
    bool m_useChromaticAberration = false;
    bool m_useDesaturation = false;
    Vec2 m_chromaticAberration{0.0f, 0.0f};
    float m_distortionAmplitude = 0.0f;
    float m_distortionFrequency = 0.0f;
    float m_distortionPhase = 0.0f;
    float m_distortionPosition = 0.0f;
    float m_distortionHeight = 0.0f;
    Vec3 m_desaturationColor{1.0f, 1.0f, 1.0f};
    float m_desaturationStrength = 1.0f;
};

// The 48-byte vertex of the stream.
struct SVuriviruVertex
{
    float m_position[4]; // x, y, z, stereo shift
    float m_color[4];    // 0 to 1
    float m_uv[2];
    float m_maskUV[2];
};
static_assert(sizeof(SVuriviruVertex) == 48, "the stream's vertex format is 48 bytes");

class CVuriviruRender
{
public:
    static constexpr unsigned SpriteShaderCount = 512;
    static constexpr unsigned ComposeShaderCount = 16;
    static constexpr unsigned ShaderCount = SpriteShaderCount + ComposeShaderCount;

    // Sprite permutation bits, the defines in this order.
    enum ESpriteBits : unsigned
    {
        BIT_HDR = 0x001,
        BIT_TEXTURE_BLEND = 0x002,
        BIT_RENDER_TO_TEXTURE = 0x004,
        BIT_TEXTURE_NO_RGB = 0x008,
        BIT_REFRACTION = 0x010,
        BIT_FOG = 0x020,
        BIT_SPECULAR = 0x040,
        BIT_ALPHA_TEST = 0x080,
        BIT_OUTLINE = 0x100
    };
    static const char* const SpriteDefines[9];
    static const char* const ComposeDefines[4];

    CVuriviruRender() = default;
    CVuriviruRender(const CVuriviruRender&) = delete;
    CVuriviruRender& operator=(const CVuriviruRender&) = delete;

    // The stream of maxVertices vertices, the 528 shaders, the light cube
    // and the render target's texture.
    void Init(unsigned maxVertices);
    // Gives back every reference and the stream.
    void Shutdown();

    // Draws the tree: a screen tree with (root, 39, identity, alpha, null,
    // null, false, null, null, null, 0); the entity with its group, matrix,
    // boxes and geometry (chunks whose mask bit is clear are skipped).
    void Draw(CVuriviruObject* root, ESortGroup group, const Matrix& objectToWorld, float alpha, const Box* clipBox,
              const Box* worldBox, bool rasterFlag, CGeometryRes* geometry, const CBitSet* chunkMask,
              const Box* chunkBoxes, unsigned chunkBoxCount);

    // The pixel area of the target the triangles cover: (0, 0) to their
    // largest corner, rounded and limited to the render size.
    static void ComputeUVBox(Box& out, const CRenderTris* triangles, unsigned count);
    // The compose of a group drawn into the target: a quad of its view
    // rectangle on the screen, or the chunk's parts of the mesh; the group's
    // pixel size from its projected corners.
    void RenderToTextureComposeQuad(CGeometryObject& stream, CVuriviruFragmentGroup* group, unsigned groupIndex,
                                    ESortGroup g, const CPPVuriviruParams& params, const Matrix& m,
                                    const float (&objectToWorld)[12], CGeometryRes* geometry, unsigned chunk,
                                    bool rasterFlag, const Box* box);
    // The group size of projected corners (pixels from the centre): 4
    // corners of a quad, or 8 of a box; limited to w and h.
    static void ComposeSize(const Vec2* corners, unsigned count, float w, float h, float& width, float& height);
    // The render-target decision of a drawing: whether it goes into the
    // target and with which effects.
    static CPPVuriviruParams DecidePostProcess(CVuriviruObject* root, const Box* worldBox, CGeometryRes* geometry,
                                               unsigned chunkBoxCount);

    // The shader path of a sprite (0 to 511) or compose (0 to 15) index.
    static CPath SpritePath(unsigned bits);
    static CPath ComposePath(unsigned bits);

    unsigned m_maxVertices = 0;
    uint16_t m_stream = 0;
    CShaderRes* m_shaders[ShaderCount] = {};
    CTextureRes* m_lightCube = nullptr;
    CTextureRes* m_target = nullptr;
    // The traversal's triangle count per bucket, kept for the next tree.
    TDynArray<unsigned> m_counts;

private:
    struct SDrawContext;
    // A batch of like triangles: what its fragment takes from its first
    // triangle, and where its vertices lie in the stream.
    struct SBatch
    {
        float m_alphaRef = -1.0f;
        uint32_t m_textGroup = 0;
        CTextureRes* m_mask = nullptr;
        CTextureRes* m_main = nullptr;
        unsigned m_first = 0;
        unsigned m_vertices = 0;
    };
    // The walk's end that writes an atlas tree's vertices straight into the
    // stream, bucket by bucket, and makes its batches' fragments.
    class CBatchWriter;
    // One bucket of one chunk; false when its vertices did not fit.
    bool DrawTriangles(const SDrawContext& draw, const CRenderTris* tris, unsigned count);
    bool DrawBatches(const SDrawContext& draw, const CRenderTris* tris, unsigned count);
    // The fragment of one atlas batch.
    void BatchFragment(CFragmentListMT& list, const SDrawContext& draw, const SBatch& batch);
    // The batches of the bucket the writer is in; kept for the next tree.
    TDynArray<SBatch> m_batches;
    // A fragment of the context's stream from vertex first on, with what
    // every fragment of the context shares; counted when drawn into the
    // target.
    SFragmentObject* CreateFragment(CFragmentListMT& list, const SDrawContext& draw, unsigned bits, unsigned first,
                                    unsigned vertices);
    // Opens the fragment's constant block with the object's transform (off
    // the target) and the refraction constant, when alpha tested or
    // refracting.
    static void BeginConsts(CFragmentListMT& list, SFragmentObject& fragment, const SDrawContext& draw, float alphaRef);
    // The outline's texel offsets for a texture of that size.
    static void SetOutlineOffset(CFragmentListMT& list, const CTextureRes& texture);
};

extern CVuriviruRender GVuriviruRender;
