#pragma once
// CDecalRender (global GDecalRender): turns world decals (CEntityDecal) and
// skinned decals (CSkinnedDecal) into fragments of the deferred renderer.
// Each decal gives at most two: one in the G-buffer normal pass (sort group
// 14) that lays its normal map over the normals, made only when it has a
// normal texture, and one in the compose pass (group 20) that blends its
// colour, specular, emissive and reflection. Vertices are copied every frame
// into one of two dynamic streams, "decal" (UtilVertex, world decals) and
// "skinned decal" (SkinnedVertex); 24 variants of the "decal" shader cover
// world and skinned, normal and compose pass, with and without a
// displacement map, and the three decal types.
//
// Failure: a stream without room for a decal writes "Decal vertex buffer too
// small! ..." and drops the rest of that decal for the frame. World decals
// take their stream in runs of each gather job (WorldRunVertices), so once it
// is nearly full the room left unused at the ends of the other jobs' runs is
// not handed out that frame. A parameter the shader lacks is skipped.
//
// Threads: Init, Shutdown and ClearPointers on the main thread; DrawMT and
// DrawSkinnedMT on the render-list jobs, any number at once, each with its
// own fragment list, reading the decals only (the streams hand out disjoint
// ranges under their own locks). The shaders' parameter offsets and the runs
// of world-stream vertices are kept for each fragment list apart, so a job
// touches only its list's.

#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/effects/DecalInfo.h"

#include <cstdint>

class CEntityDecal;
class CEntitySkinnedMesh;
class CFragmentListMT;
class CShaderReflection;
class CShaderRes;
class CSkinnedDecal;
class CTextureRes;
enum EAlwaysVisibleLevel : uint32_t;

class CDecalRender
{
public:
    // Vertices of the skinned stream: 5,000 for each skinned decal.
    static constexpr unsigned SkinnedCapacity = 100 * 5000;
    // Added to a scrolling decal's id in its sort key.
    static constexpr unsigned ScrollKeyOffset = 10000;
    static constexpr unsigned TypeCount = 3;
    // The world-stream vertices a gather job takes under one lock and hands
    // to its decals: many decals' worth, and small beside the stream, so
    // that what the jobs leave unused at the end of a frame is little.
    static constexpr unsigned WorldRunVertices = 512;
    // The fragments' pixel-shader slots beyond the four decal textures.
    static constexpr unsigned EnvMapSlot = 9;
    // A skinned mesh's shown chunks, as the mesh keeps them.
    using TChunks = TSortedArray<uint16_t, Less<uint16_t>, true>;

    // The shader name of a variant: "decal" and its defines, each after
    // "//". Normal-pass variants always test alpha.
    static String ShaderName(bool skinned, bool normals, bool displacement, int type);
    // The sort keys: a world decal's entity id, a skinned decal's mesh id
    // and decal id, each with the scroll offset for UV-scroll decals.
    static uint32_t WorldSortKey(int entityId, int type);
    static uint32_t SkinnedSortKey(int meshId, uint16_t decalId, int type);
    // A 4 x 4 matrix as a three-Vec4 shader parameter: its first three
    // columns, each as (row 0, row 1, row 2, row 3).
    static void MatrixColumns(const Matrix& m, Vec4 out[3]);

    // Makes the world stream of capacity vertices and the skinned stream,
    // takes the 24 shaders and installs the skinned drawing in the decal
    // manager.
    void Init(unsigned capacity);
    // Releases the shaders, discards the streams and clears the pointers.
    void Shutdown();
    // Clears the shaders and streams without releasing them.
    void ClearPointers();

    // A world decal's fragments at the given visibility (0..1].
    void DrawMT(CFragmentListMT& list, const CEntityDecal* decal, float visibility);
    // A skinned decal's fragments: one batch for each run of visible chunks
    // that share a dissolve alpha.
    void DrawSkinnedMT(CFragmentListMT& list, const CEntitySkinnedMesh* mesh, const TChunks& visibleChunks,
                       uint16_t boneBuffer, CSkinnedDecal* decal);
    // The environment texture of a decal: "black_cube" with usedMirror set
    // when it may use the world's mirror and lies on it, else the world's
    // environment map (sources 1 and 3) or its own (0 and 2).
    const CTextureRes* GetEnvMapTexture(unsigned view, const SDecalCommon& common, const Box& worldBox,
                                        EAlwaysVisibleLevel level, bool allowMirror, const Vec3& worldNormal,
                                        bool& usedMirror) const;

    // --- Queries ---
    unsigned GetCapacity() const { return m_capacity; }
    uint16_t GetWorldStream() const { return m_worldStream; }
    uint16_t GetSkinnedStream() const { return m_skinnedStream; }
    const CShaderRes* GetShader(bool skinned, bool normals, bool displacement, int type) const;

private:
    // Fragment lists a frame's gather jobs write (the render list's count).
    static constexpr unsigned ListCount = 8;
    // The decal parameters a fragment may write, in the order of ParamOf.
    static constexpr unsigned ParamCount = 7;
    // What a decal's two fragments share.
    struct SDraw;
    // Where one shader variant keeps the decal parameters in its constant
    // block, read from its reflection once a frame instead of for every
    // parameter of every decal. One for each fragment list, so that the
    // gather jobs never share one.
    struct SConstLayout
    {
        const CShaderReflection* m_shader = nullptr;
        int64_t m_frame = -1;
        uint32_t m_size = 0; // bytes of the block
        uint16_t m_offsets[ParamCount] = {};
    };
    // A fragment list's room in the world stream: a run of vertices taken
    // under one lock, which that list's decals then take one after another
    // without it. Void once the stream's generation moves on.
    struct SVertexRun
    {
        uint32_t m_generation = 0;
        uint8_t* m_next = nullptr;
        unsigned m_first = 0;
        unsigned m_left = 0;
    };
    // Room for count world vertices from the list's run, a new run when it
    // lacks them (just the count when the stream lacks a whole run); null,
    // with the warning, when the stream lacks even that.
    uint8_t* TakeWorldVertices(unsigned list, unsigned count, unsigned& first);
    void PushFragments(CFragmentListMT& list, const SDraw& draw);
    CShaderRes*& ShaderSlot(bool skinned, bool normals, bool displacement, int type);
    const SConstLayout& ConstLayout(unsigned list, bool skinned, bool normals, bool displacement, int type,
                                    const CShaderReflection* shader);

    unsigned m_capacity = 0;
    uint16_t m_worldStream = 0;
    uint16_t m_skinnedStream = 0;
    CShaderRes* m_worldNormalShaders[2][TypeCount] = {};
    CShaderRes* m_worldMainShaders[2][TypeCount] = {};
    CShaderRes* m_skinnedNormalShaders[2][TypeCount] = {};
    CShaderRes* m_skinnedMainShaders[2][TypeCount] = {};
    // By list, then skinned, normals, displacement and type.
    SConstLayout m_constLayouts[ListCount][2][2][2][TypeCount];
    SVertexRun m_worldRuns[ListCount];
};

extern CDecalRender GDecalRender;
