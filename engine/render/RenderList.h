#pragma once
// The render list: everything one frame hands from the main thread and its
// gather jobs to the render job. Two exist; while one is written the other
// is drawn, and they change sides once per frame (under both command
// mutexes, after the render job has finished with the old one).
//
// Most of a list is fragments: one SFragmentObject per draw call, each with
// its own block of shader constants, written into one of eight fragment
// lists (CFragmentListMT). List 0 belongs to the main thread for good; gather
// jobs take lists 1..7 with LockFragmentList and give them back with
// UnlockFragmentList. Besides the fragments a list carries the record arrays
// of lights, flares, lens flares, rain boxes, fog volumes and Vuriviru
// groups, the two command pipes, and the frame's camera, scene and world
// values.
//
// Memory: every array grows to 2n + 2 elements when full (constant memory to
// 2 x (capacity + block size)) and never shrinks; Reset keeps it all, so a
// frame allocates nothing once the lists have reached their working size.
//
// Failure: nothing here reports an error. LockFragmentList waits without a
// time limit. A constant the shader does not declare is ignored.
//
// Thread-safety: one writer per fragment list, without locks; the lists'
// hand-out is guarded by the "FragList" semaphore and m_fragListMutex (the
// semaphore is always taken first). The record arrays and the camera, scene
// and world blocks have no lock: the main thread writes them (the lights are
// filled by the one gather job that handles them) and never two threads
// append to the same array in one frame. m_particleLightCount is atomic.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "core/system/Mutex.h"
#include "core/system/Semaphore.h"
#include "engine/render/FlareRecords.h"
#include "engine/render/RenderRecords.h"
#include "engine/render/SceneRenderParams.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderReflection.h"

#include <atomic>
#include <cstdint>

struct CBParam;

// One draw call. CreateFragment writes the defaults given here; the fields
// without one are the writer's to set (they start at 0).
struct SFragmentObject
{
    // Bits of m_flags.
    static constexpr uint32_t FlagMeasured = 1;   // culled and measured for streaming
    static constexpr uint32_t FlagRefraction = 2; // refreshes the refraction texture first
    static constexpr uint32_t FlagHalfSize = 4;   // drawn into the half-size offscreen target

    Box m_bounds;            // world box: culling, distance sorting, streaming distance
    float m_sortBias = 0.0f; // added to the distance when sorted by distance
    uint32_t m_sortGroup;    // ESortGroup: the pass list the fragment goes to
    uint32_t m_primType = 3; // driver primitive type (3: triangle list)
    uint32_t m_baseVertex;   // base vertex, or first vertex of a non-indexed draw
    uint32_t m_startInstance = 0;
    uint32_t m_startIndex;
    uint32_t m_count;             // indices, or vertices without an index buffer
    uint32_t m_instanceCount = 0; // 0: not instanced
    uint32_t m_flags = 0;         // Flag* bits
    uint32_t m_cullMask = 1;      // EFragmentCullMask bits
    uint16_t m_geometry;
    uint16_t m_instanceGeometry = 0; // second vertex stream; 0 none
    uint16_t m_shader;
    uint16_t m_vertexTexture = 0;
    uint16_t m_textures[10] = {};  // pixel-shader slots 0..9
    uint16_t m_constantBuffer = 0; // bound to constant slot 2
    uint8_t m_blendState = 2;
    uint8_t m_depthStencilState = 0;
    uint8_t m_rasterizerState = 0;
    int32_t m_scissor[4] = {};        // left, top, right, bottom
    uint32_t m_constBlock = 0;        // offset of the constant block in its list's constant memory
    uint32_t m_vuriviruTextGroup = 0; // 1-based; 0 none
    uint32_t m_vuriviruGroup = 0;     // 1-based; 0 none
    uint32_t m_vuriviruVideo = 0;     // video drawn first; 0 none
    int16_t m_occlusionQuery = -1;    // -1 none
    uint32_t m_sortKey;               // low half of the 64-bit sort key
    uint32_t m_sortKey2;              // high half
};

static_assert(sizeof(SFragmentObject) == 144, "the fragment keeps its field widths and order");

// A fragment's address across the eight lists of a render list: the list in
// the low 16 bits, the fragment's index in that list in the high 16 bits.
struct SFragmentId
{
    uint32_t m_value;

    static constexpr SFragmentId Make(uint32_t listIndex, uint32_t fragmentIndex)
    {
        return SFragmentId{(listIndex & 0xFFFFu) | (fragmentIndex << 16)};
    }
    constexpr uint32_t ListIndex() const { return m_value & 0xFFFFu; }
    constexpr uint32_t FragmentIndex() const { return m_value >> 16; }
};

static_assert(sizeof(SFragmentId) == 4, "a fragment id is one 32-bit word");

// The fragments one writer appends in a frame, and their constant blocks back
// to back in one byte buffer. A constant block follows the layout of the
// shader it was opened for: SetConst places each value at the offset the
// shader's reflection gives for the parameter (the renderer's CShaderObject is
// a CShaderReflection; a list needs nothing else of it).
//
// Thread-safety: only the thread that holds the list calls it. The shader
// look-up is installed once, before any list is written.
class CFragmentListMT
{
public:
    using FragmentArray = TDynArray<SFragmentObject, TaggedAllocator<MEMTAG_RENDER_LIST>>;
    // Answers the shader object (its reflection) of a shader id; null for none.
    using ShaderLookup = const CShaderReflection* (*)(unsigned short shaderId);

    CFragmentListMT() = default;
    ~CFragmentListMT();
    CFragmentListMT(const CFragmentListMT&) = delete;
    CFragmentListMT& operator=(const CFragmentListMT&) = delete;

    // The renderer installs its shader table here; null takes it away (every
    // id then opens an empty block).
    static void SetShaderLookup(ShaderLookup lookup);
    // The reflection of a shader id through that table; null for none.
    static const CShaderReflection* FindShader(unsigned short shaderId)
    {
        return s_shaderLookup ? s_shaderLookup(shaderId) : nullptr;
    }

    void Init(unsigned index) { m_index = index; }
    // Empties the fragments and the constant memory; the memory is kept.
    void Reset();

    // Appends a fragment with the defaults. The pointer is valid only until
    // the next CreateFragment or ReserveAdditionalFragments on this list, so a
    // writer finishes one fragment before it creates the next.
    SFragmentObject* CreateFragment();
    // Room for n more fragments: the capacity becomes count + n exactly when
    // that is more than it holds.
    void ReserveAdditionalFragments(unsigned n);

    // Opens a constant block of the shader's constant-buffer size at the end
    // of the constant memory and returns its offset, which the caller stores
    // in the fragment's m_constBlock. The block's bytes are not cleared. A
    // shader without constants (or an id the look-up does not know) opens an
    // empty block at the current end and allocates nothing.
    uint32_t BeginConstBlock(unsigned short shaderId);
    uint32_t BeginConstBlock(const CShaderReflection& shader);
    // Copies bytes to the open block at the shader's offset for param.
    // Ignored when no block is open or the shader lacks the parameter; what
    // would pass the end of the block is not written.
    void SetConst(EShaderParam param, const void* data, unsigned short bytes) { SetConstInternal(param, data, bytes); }
    // Copies the parameter's size in bytes from the value, at most its 16.
    void SetConst(const CBParam& value);
    void SetConstInternal(EShaderParam param, const void* data, unsigned short bytes);
    void EndConstBlock();

    uint32_t m_index = 0; // place in the render list, 0..7
    FragmentArray m_fragments;
    uint8_t* m_constMemory = nullptr; // the constant blocks, back to back
    uint32_t m_constUsed = 0;
    uint32_t m_constCapacity = 0;
    int32_t m_currentBlock = -1;                        // offset of the open block; -1 none
    const CShaderReflection* m_currentShader = nullptr; // the open block's layout; null none

private:
    uint32_t OpenBlock(const CShaderReflection* shader, uint32_t size);

    static ShaderLookup s_shaderLookup;
};

// One of the renderer's two render lists.
class CRenderList
{
public:
    static constexpr unsigned FragmentListCount = 8;
    static constexpr unsigned PipeSize = 65536;
    static constexpr unsigned StereoMatrixCount = 3; // centre, left, right

    template <class T>
    using TRecordArray = TDynArray<T, TaggedAllocator<MEMTAG_RENDER_LIST>>;

    // Fragment list 0 is taken for the main thread here, for good, so gather
    // jobs share lists 1..7.
    CRenderList();
    ~CRenderList() = default;
    CRenderList(const CRenderList&) = delete;
    CRenderList& operator=(const CRenderList&) = delete;

    // Empties what is written anew every frame (main thread, under both
    // command mutexes, as the list becomes the write list). The camera block,
    // m_lastFrame, the frame times and the rest of the scene and world blocks
    // are kept: their writers overwrite them every frame.
    void Reset();

    // Blocks until a list is free, then takes the lowest-numbered free one.
    CFragmentListMT* LockFragmentList();
    // Gives a taken list back; a list that is not taken is left alone.
    void UnlockFragmentList(const CFragmentListMT& list);

    // --- Records: each appends one and returns it for the caller to fill ---
    CRainBoxObject* CreateRainBox();
    CFogVolumeObject* CreateFogVolume();
    CFlareObject* CreateFlare();
    // index receives the lens flare's position in m_lensFlares.
    CLensFlareObject* CreateLensFlare(int& index);
    CLensFlarePart* CreateLensFlarePartGlowSource();
    CLensFlarePart* CreateLensFlarePartGlowMask();
    CLensFlarePart* CreateLensFlarePartOverlay();
    // index receives the 1-based number that fragments store in
    // m_vuriviruGroup (0 there means no group). The group's boxes start
    // empty and its counters at 0.
    CVuriviruFragmentGroup* CreateVuriviruFragmentGroup(unsigned& index);
    // The same for m_vuriviruTextGroup; the group's counters start at 0.
    CVuriviruTextFragmentGroup* CreateVuriviruTextFragmentGroup(unsigned& index);

    // --- Records (the visible-light gather appends to m_lights directly) ---
    TRecordArray<CRainBoxObject> m_rainBoxes;
    TRecordArray<CFogVolumeObject> m_fogVolumes;
    TRecordArray<CFlareObject> m_flares;
    TRecordArray<CLensFlareObject> m_lensFlares;
    TRecordArray<CLensFlarePart> m_lensFlarePartsGlowSource;
    TRecordArray<CLensFlarePart> m_lensFlarePartsGlowMask;
    TRecordArray<CLensFlarePart> m_lensFlarePartsOverlay;
    TRecordArray<CVuriviruFragmentGroup> m_vuriviruGroups;
    TRecordArray<CVuriviruTextFragmentGroup> m_vuriviruTextGroups;
    TRecordArray<CLightObject> m_lights;

    // --- Command pipes ---
    CPipe m_preDrawPipe{PipeSize};
    CPipe m_postDrawPipe{PipeSize};

    // --- Fragment lists and their hand-out ---
    CSemaphore m_fragListSemaphore{FragmentListCount, "FragList"};
    CMutex m_fragListMutex;                          // guards m_fragListInUse
    uint8_t m_fragListInUse[FragmentListCount] = {}; // under m_fragListMutex
    CFragmentListMT m_fragmentLists[FragmentListCount];

    // --- Counts ---
    std::atomic<uint32_t> m_particleLightCount{0};
    uint32_t m_shadowCasterCount = 0;

    // --- Camera block (camera gather, main thread); one matrix per stereo
    // matrix index ---
    Matrix m_cameraProj[StereoMatrixCount] = {};
    Matrix m_cameraViewProj[StereoMatrixCount] = {};
    Matrix m_cameraShaderProj[StereoMatrixCount] = {};
    Matrix m_cameraShaderViewProj[StereoMatrixCount] = {};
    float m_cameraFov = 0.0f; // radians; the menu's while a menu is drawn
    Matrix m_weaponProj[StereoMatrixCount] = {};
    Matrix m_weaponViewProj[StereoMatrixCount] = {};
    Matrix m_weaponShaderProj[StereoMatrixCount] = {};
    Matrix m_weaponShaderViewProj[StereoMatrixCount] = {};
    float m_weaponFov = 0.0f;
    Matrix m_view = {}; // world to camera
    Matrix m_mirrorView = {};
    Matrix m_mirrorProj = {};
    Matrix m_mirrorViewProj = {};
    Matrix m_mirrorShaderProj = {};
    Matrix m_mirrorShaderViewProj = {};

    // --- Flags and frame values ---
    uint8_t m_lastFrame = 0;             // the render job runs only the command pipes
    uint32_t m_videoRestart = 0;         // 0 none, 1 restart, 2 full restart
    uint8_t m_clearBorders = 0;          // clear the back buffer outside the viewport
    uint8_t m_menuFrame = 0;             // the world gathered a menu frame
    uint8_t m_weaponInFront = 0;         // the first-person weapon is drawn in front of the scene
    uint8_t m_clearSurroundMonitors = 0; // the camera's one-frame request to clear the surround monitors
    uint32_t m_backBufferCopyMode = 0;
    float m_nearZ = 0.0f;
    float m_farZ = 0.0f;
    float m_frameTime = 0.0f; // seconds
    float m_frameDelta = 0.0f;
    float m_realTime = 0.0f;
    float m_realDelta = 0.0f;
    uint32_t m_flareVertexCount = 0;          // flare-stream vertices the list's flares need
    uint32_t m_vuriviruFragmentCount = 0;     // running total of the Vuriviru groups' fragments
    uint32_t m_vuriviruTextFragmentCount = 0; // the same for the text groups
    int32_t m_loadFrame = 0;                  // set by the frame loop during map-state loads
    uint8_t m_reactivated = 0;                // set when the window is re-activated in full screen

    // --- Scene-parameter block (the scene parameters' gather) ---
    SSceneRenderParams m_sceneParams = {};
    uint8_t m_stereo = 0;
    float m_stereoSeparation = 0.0f;
    float m_stereoConvergence = 0.0f;

    // --- World block (the world's gather) ---
    Matrix m_cascadeMatrices[3] = {};     // world to cascade clip space, depth 0..1
    Matrix m_cascadeDrawMatrices[3] = {}; // as drawn: y flipped, depth -1..1
    float m_cascadeRadii[4] = {};
    float m_outlineAlpha[3] = {}; // outline groups 1..3
    Vec4 m_cameraFogVolume = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_cameraFogVolumeScalar = 0.0f;
    float m_fogVolumeFactor = 0.0f;
    uint32_t m_mirrorVisibleCount = 0; // non-zero when a mirror is visible
    float m_mirrorColorMultiplier = 1.0f;
    uint32_t m_mirrorMode = 0; // 0 none, 1 mirror, 2 forced mirror
    float m_mirrorBlend = 0.0f;
    Vec4 m_mirrorPlane = {0.0f, 0.0f, 1.0f, 0.0f}; // normal, offset
    int32_t m_flareState[2] = {-1, -1};            // flare fragments' range in list 0; -1 none
};
