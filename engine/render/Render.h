#pragma once
// CRender (global GRender): the renderer. One object of static storage that
// owns the render-side tables of GPU objects (geometry, texture, shader and
// constant-buffer objects, by 16-bit id; id 0 is a permanent default that
// means none), the render targets, the two render lists and the render-side
// frame state, and the application window with its video mode.
//
// The frame is built on the main thread into the write list while a render
// job on job thread 0 draws the read list; DrawScene is the hand-off between
// the two. Code on the main thread reaches the render side only through the
// write list: fragments, records, and the messages of its two command pipes
// (creation and uploads before the frame is drawn, releases after).
//
// This is the renderer's public face: what the world, the effects, the user
// interface and the shell include. The render side's own types (shader,
// texture and constant-buffer objects, GL textures and buffers, light
// fragments and meshes, the frame state, the render job) are only declared
// here; their storage is an SRenderLocal (RenderLocal.h, which only the
// renderer and its tests include), and the members below that name it are
// references into it, bound once at construction.
//
// Failure: operations report failure by their result and a log line; a full
// object table refuses the creation (id 0). A failed mode set falls back to
// windowed mode.
//
// Thread-safety: the main thread builds, posts commands and runs start-up,
// mode changes and shutdown; the render job reads the read list and owns the
// GL context while it draws; the "AsyncIO" loader thread uploads under the
// context lock. The command pipes of the write list are guarded by
// m_preDrawMutex and m_postDrawMutex (taken in that order); the pending
// counters are atomic. Everything else belongs to the thread its group names.

#include "core/base/DynArray.h"
#include "core/base/StaticArray.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "core/system/Mutex.h"
#include "engine/console/Commands.h"
#include "engine/render/FrameState.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/SortGroups.h"
#include "engine/render/VideoModes.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/VertexFormats.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

struct SDL_Window;
class CShaderRes;
struct CShaderBytecode;
class CAnimSkinnedMeshRes;
struct SCubeShotState;
// The render side's own types (RenderLocal.h and the headers it includes).
struct SRenderLocal;
class CRenderJob;
class GLContext;
class CShaderObject;
class CTextureObject;
class CConstantBufferObject;
class CTextureWrapperOpenGL;
struct CLightFragment;
class CLightMesh;
struct CLightRenderState;
struct CLensFlareFragment;
struct SPPVuriviruParams;
struct SAnimatedTextureRemap;
struct SScreenshotRequest;
struct LevelShotState;
struct STextureStreamingStub;
struct SAsyncGeometryOp;
struct SAsyncTextureOp;

class CRender : public IResourceRender
{
public:
    static constexpr uint32_t MaxGeometryObjects = 2048;
    static constexpr uint32_t MaxTextureObjects = 25000;
    static constexpr uint32_t MaxShaderObjects = 30000;
    static constexpr uint32_t MaxConstantBufferObjects = 1024;
    static constexpr uint32_t SortGroupCount = 47;

    CRender();
    ~CRender() override;
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

private:
    // The render side's own state, defined in RenderLocal.h. It is declared
    // before every other member so that it exists when the references to its
    // parts below are bound.
    std::unique_ptr<SRenderLocal> m_local;

public:
    // ===== Frame cycle (Render.cpp, FrameState.cpp) =====
    // Start-up on the main thread: loader thread, adapters and modes, option
    // lists, window and context, mode, render targets, common resources.
    void Init();
    // Hands the frame built so far to the render side: waits for the
    // previous render job, acts on a video restart, swaps the lists and
    // pushes the render job. Returns once the job is queued.
    void DrawScene(bool realTime);
    // Draws one more frame synchronously; with last, the frame only runs the
    // command pipes and the loader thread is stopped afterwards.
    void RenderThreadSync(bool last);
    // After RenderThreadSync(true): CPU data of the geometry objects
    // discarded, window handed back, device shut down.
    void Shutdown();
    bool IsShuttingDown() const;
    // The swap step of DrawScene alone: no wait, no job.
    void ToggleRenderFrame();
    // Render job: draws the read list; the new low word of the frame counter.
    uint32_t DrawFrame();
    // Render job: the frame state from the read list; the end eye.
    uint32_t SetupFrameState();
    // "r_dump_buffers": does nothing in this build; not registered.
    static bool GCommandDumpBuffers(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                    CCommands::CCommandCallReturn& result);

    // The list the main thread fills, and the one the render job draws.
    CRenderList& GetCurrentRenderList() { return m_renderLists[m_writeListIndex]; }
    CRenderList& GetReadList() { return m_renderLists[m_readListIndex]; }
    const CRenderList& GetReadList() const { return m_renderLists[m_readListIndex]; }
    // Texture and geometry creations and releases not yet finished, and
    // textures queued for streaming (the start-up stages and the loading
    // screens wait on them).
    int GetTexturesToLoad() const { return QZSys::AtomicLoadAcquire(&m_pendingCreateCount); }
    int GetTexturesToRelease() const { return QZSys::AtomicLoadAcquire(&m_pendingReleaseCount); }
    int GetTexturesToStream() const { return QZSys::AtomicLoadAcquire(&m_streamingOpCount); }
    // The number of frames drawn (GPU wrappers stamp their writes with it).
    int64_t GetFrameNumber() const { return static_cast<int64_t>(QZSys::AtomicLoadAcquire(&m_frameCounter)); }

    // ===== Command pipes (RenderCommands.cpp) =====
    // Locks the pre-draw mutex and starts a message on the write list; the
    // caller writes exactly size bytes, then EndPreDrawCmd unlocks.
    CPipe& BeginPreDrawCmd(EPreDrawCmd id, unsigned size);
    void EndPreDrawCmd();
    CPipe& BeginPostDrawCmd(EPostDrawCmd id, unsigned size);
    void EndPostDrawCmd();
    void CmdCreateTexture(unsigned short id);
    void CmdCreateGeometry(unsigned short id);
    void CmdCreateConstantBuffer(unsigned short id, unsigned size);
    void CmdReleaseTexture(unsigned short id);
    void CmdReleaseGeometry(unsigned short id);
    void CmdReleaseShader(unsigned short id);
    void CmdReleaseConstantBuffer(unsigned short id);
    // Removes the in-memory file of the path once the releases posted before
    // have run: a release withdraws its texture's queued load, so no load of
    // the file is left to fail, and a running one holds the bytes it reads.
    void CmdRemoveFileAfterReleases(const String& path);
    void CmdRenderCVarChanged();
    void CmdSetVideoOutGamma(float gamma);
    // Render job: runs the read list's pipes in the order written.
    void ProcessPreDrawCmdBuf();
    void ProcessPostDrawCmdBuf();
    // Render job: pre-draw messages 4 to 16, 19 and 20 (cube and level
    // shots, video player, render settings), each reading exactly its
    // payload (RenderCommandsVideo.cpp).
    void ProcessPreDrawMessage(EPreDrawCmd id, CPipe& pipe);
    void DrawCubeshot(const SCubeShotState&) {}
    void QuequeGPUFree(void*) {}

private:
    // The handlers of the messages of this file, each reading exactly its
    // payload.
    void ProcessCreateTexture(unsigned short id);
    void ProcessCreateGeometry(unsigned short id);
    void ProcessCreateConstantBuffer(unsigned short id, unsigned size);
    void ProcessAnimatedTextureRemap(unsigned short target, unsigned short source);
    void ProcessWriteConstantBuffer(CPipe& pipe);
    void ProcessReleaseTexture(unsigned short id);
    void ProcessReleaseConstantBuffer(unsigned short id);
    void ProcessReleaseGeometry(unsigned short id);
    void ProcessReleaseShader(unsigned short id);

public:
    // ===== GPU object tables (RenderObjects.cpp) =====
    // Construction: one default object (id 0, none) in every table.
    void InitObjectTables();
    // A slot for the resource, its id written into the resource, reset to a
    // default object: the resource's own slot when free; else, for a
    // resource that had one, the first free slot (meshes) or the last one
    // (textures, shaders); else a new slot. Null and id 0, with a log line,
    // when the table has no room.
    CGeometryObject* GetNewGeometryObject(CGeometryBaseRes& res);
    CTextureObject* GetNewTextureObject(CTextureRes& res);
    CShaderObject* GetNewShaderObject(CShaderRes& res);
    // The first free slot, else a new one; 0 when the table is full.
    unsigned short GetNewConstantBufferObject();
    // A geometry object filled at run time; always a new slot. Its GL
    // buffers are made at once when the device exists (the caller holds the
    // context); a dynamic one shared with the main thread joins the frame
    // list. The indices stay the caller's.
    unsigned short CreateStream(EVertexFormat format, unsigned vertexCount, unsigned indexCount,
                                const unsigned short* indices, bool dynamic, bool renderSideOnly, const char* name);
    // Remakes the stream's buffers from the data (the caller holds the context).
    void UploadStream(CGeometryObject& object, const void* vertices, const unsigned short* indices);
    // The resource has an object with a loaded or streamed texture.
    bool IsTextureLoaded(CTextureRes* res) const;
    // The whole file into data (new[]; the caller deletes it). True without
    // reading for an object that shows a render target; false, with a log
    // line and nothing handed out, for a file that cannot be opened or read
    // whole.
    bool LoadTextureData(const char* path, unsigned& size, unsigned char*& data, CTextureObject* object);
    void SaveThumbnail(const char*, const String&, bool) {}
    CShaderObject* UploadShader(CShaderRes& res, CShaderBytecode& bytecode);
    void InitFlareBuffer();
    void DestroyFlareBuffer();
    // The object in the slot; null for slot 0 and slots never handed out.
    CTextureObject* FindTextureObject(uint16_t slot);
    // The object of a system texture (index in the resource system's table)
    // that is loaded and has a view; null otherwise.
    const CTextureObject* FindSystemTextureObject(unsigned index);
    CShaderObject* FindShaderObject(uint16_t slot);
    // The target object shows the source object's textures (one remap entry
    // applied; the frame applies every entry again).
    void ApplyAnimatedTextureRemap(const SAnimatedTextureRemap& remap);

    // IResourceRender: the render side as resources see it (texture objects
    // made from a path, a user image or a render target; meshes loaded from
    // their raw file).
    void CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                             const String& name) override;
    void ReleaseTextureObject(uint16_t slot) override;
    const STextureInfo* FindTextureInfo(uint16_t slot) override;
    bool IsTextureLoaded(uint16_t slot) override;
    void ShowTextureFrame(uint16_t slot, uint16_t frameSlot) override;
    bool FindShaderCode(const CPath& path, bool& usable) override;
    bool CreateShaderObject(CShaderRes& shader) override;
    void DiscardShader(uint16_t slot) override;
    void DiscardShaderInstant(uint16_t slot) override;
    const CShaderReflection* FindShaderReflection(uint16_t slot) override;
    void CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile) override;
    // A skinned mesh: stride 32, vertex format 2; its load is queued.
    void CreateSkinnedGeometry(CAnimSkinnedMeshRes& res, const String& name) override;
    void DiscardGeometry(uint16_t slot) override;
    bool IsGeometryGPULoaded(uint16_t slot) const override;
    uint16_t CreateConstantBufferObject(unsigned size) override;
    void DestroyConstantBufferObject(uint16_t object) override;
    void WriteConstantBuffer(uint16_t object, const void* data, uint32_t size) override;
    void UploadVertices(SAsyncGeometryOp& op, const void* vertices) override;
    void UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices) override;
    void UploadTexturePixels(SAsyncTextureOp& op, unsigned width, unsigned height, const void* pixels,
                             unsigned size) override;
    void UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size) override;
    void EndUploadRound() override;
    void DestroyUploads(SAsyncGeometryOp& op) override;
    void DestroyUploads(SAsyncTextureOp& op) override;
    void OnGeometryOpCompleted(SAsyncGeometryOp& op) override;
    void OnTextureOpCompleted(SAsyncTextureOp& op) override;

    // ===== Window, device and video modes (RenderVideo.cpp) =====
    void UpdateAdapter();
    void EnumModes();
    void InitD3D();
    void InitVideo();
    // Output and render size, refresh rate and safe region from the
    // settings; raises "eventViewportResized".
    void UpdateViewport(bool keepWindowSize);
    void InitWindow();
    void SetMode(bool firstTime);
    void SetDefaultTexQuality() const;
    void UpdateSafeRegion();
    void VideoModeRestart(bool);
    void ShutdownD3D(bool releaseAdapters);
    // A full device reset: shaders and video textures go with the old
    // context and come back on a new window and context, the restarting-video
    // screen shown meanwhile. Textures and meshes already on the GPU are not
    // uploaded again.
    void RecreateDevice();
    // "hud_restarting_video" over a black screen, presented once; nothing
    // without the texture or a device.
    void DrawVideoRestartScreen();
    // Hides the window and hands it back; the driver's shutdown destroys it.
    void DestroyWindow();
    void ReleaseAdapters();
    static uint32_t GetAspect(const SDeviceMode& mode);
    static uint32_t GetAspect(uint32_t width, uint32_t height);
    // The steps of SetDefaultTexQuality apart from the GL queries: the video
    // memory in MB from what the two memory extensions report (512 without
    // either), the quality for an amount, and the variable update (the
    // value only while it is -1, the default always).
    static uint32_t VideoMemoryMB(bool hasDedicatedNVX, int dedicatedKB, bool hasFreeATI, int freeKB);
    static uint32_t TexQualityForVideoMemory(uint32_t megabytes);
    static void ApplyDefaultTexQuality(uint32_t quality);
    // Where a new window opens for a position setting: 4 or less (after
    // -1001 or less became 0) centres it.
    static int WindowCreatePosition(int setting);
    void RestoreObjects_Store() {}
    void RestoreObjects_Restore() {}
    void UpdateStereoNotificationHandle() {}
    void ValidateFullscreenMode() {}
    void InitStereo() {}
    void DestroyStereo() {}
    uint32_t SelectBestAdapter() { return 0; }

    // ===== Video mode option lists (RenderVideoOptions.cpp) =====
    void VarRefreshAdapters();
    int VarRefreshAspects(int monitor);
    String VarRefreshModes(int monitor, int aspect);
    void VarRefreshRates(int monitor, int aspect, String mode);

    // ===== Level shots and screenshots (RenderScreenshot.cpp, RenderCommandsVideo.cpp) =====
    // Main thread: sends the read list's post-processing (screen blur and
    // radial blur off) for the next level shot.
    void LevelShotStoreRenderState();
    // Main thread: asks for a level shot; the size only sets the aspect of
    // the view (the pixels are always 512 x 256). A second request before
    // the release is refused with a log line.
    void LevelShotTake(uint32_t width, uint32_t height, const Vec3& cameraOffset);
    // Main thread: frees the pixels; cancels a shot not yet drawn.
    void LevelShotReleaseData();
    // Any thread: the pixels of the level shot are ready.
    bool LevelShotIsReady() const { return m_levelShotReady.load(std::memory_order_acquire); }
    // Any thread: the 512 x 256 RGBA pixels (rows from the picture's top)
    // once ready, else null; valid until the release is processed.
    const uint8_t* LevelShotPixels() const { return LevelShotIsReady() ? m_levelShotPixels : nullptr; }
    // The read list's post-processing as a level shot stores it, read or
    // overwritten (nothing of the engine calls them).
    void GetLevelShotState(LevelShotState& state) const;
    void SetLevelShotState(const LevelShotState& state);
    // A copy of encoded picture bytes kept beside the level shot (replacing
    // an earlier copy; freed by the renderer's destruction).
    void LevelShotSetData2PNG(const uint8_t* data, int size);
    const uint8_t* LevelShotPng() const { return m_levelShotPng; }
    int LevelShotPngSize() const { return m_levelShotPngSize; }
    // Main thread: asks for an antialiased screenshot of the output's size,
    // written as a PNG file into the screenshot folder; its path is logged.
    // With the overlay the picture holds the overlay and HUD passes (the UI).
    void RequestFileScreenshot(bool overlay);

    static constexpr uint32_t LevelShotWidth = 512;
    static constexpr uint32_t LevelShotHeight = 256;
    // The longest a level shot waits for pending creations, in seconds (the
    // saving thread waits that much longer for such a shot).
    static constexpr float LevelShotCreationWait = 5.0f;

    // The main thread sets m_levelShotIssued when it sends a request; the
    // render job fills m_levelShotPixels and sets m_levelShotReady (release),
    // which the saving thread polls (acquire) before it reads the pixels; the
    // release message frees the pixels and clears both flags.
    std::atomic<bool> m_levelShotIssued{false};
    std::atomic<bool> m_levelShotReady{false};
    // 512 x 256 RGBA8 from GMallocTagged (MEMTAG_RENDER); render job only.
    uint8_t* m_levelShotPixels = nullptr;
    // LevelShotSetData2PNG's copy (GMallocTagged, MEMTAG_RENDER).
    uint8_t* m_levelShotPng = nullptr;
    int m_levelShotPngSize = 0;
    // The last level-shot request and the last file-screenshot request: each
    // kind keeps a slot of its own, so a file screenshot asked in the frame of
    // a save does not cost the save its picture.
    SScreenshotRequest& m_screenshotRequest;
    SScreenshotRequest& m_fileScreenshotRequest;
    LevelShotState& m_storedLevelShotState; // the last EPDC_LevelShotRenderState
    // The real time of the list that brought m_screenshotRequest; render job only.
    float m_screenshotRequestTime = 0.0f;

    // ===== Render targets and common resources (RenderTargets.cpp) =====
    void InitRenderTargets();
    void DestroyRenderTargets();
    void InitCommonResources();
    void DestroyCommonResources();
    // The shadow map's side for an r_shadows_res value: clamped to 128 ..
    // 8192 and rounded up to a power of two.
    static uint32_t ShadowMapSize(int setting);
    // A texture object showing a render target shares the target's texture
    // and takes its size and format.
    void RefreshRenderTargetTexture(CTextureObject& object);

    // ===== Video state (RenderVideo.cpp) =====
    uint32_t m_outputWidth = 0; // the mode's size: back buffer and full-size targets
    uint32_t m_outputHeight = 0;
    SRefreshRate m_refreshRate = {60, 1};
    uint32_t m_renderWidth = 0; // the 3D viewport; equal to the output size
    uint32_t m_renderHeight = 0;
    uint32_t m_safeX = 0;
    uint32_t m_safeY = 0;
    uint32_t m_safeWidth = 0;
    uint32_t m_safeHeight = 0;
    bool m_fullscreen = false;
    bool m_windowWasFullscreen = false;
    SDL_Window* m_window = nullptr;
    uint32_t m_startAdapter = 0;
    TDynArray<SDeviceMode> m_videoModes;
    TDynArray<SAdapter> m_adapters;
    // One GPU, no multi-GPU vendor (read by the statistics texts).
    uint32_t m_gpuCount = 1;
    bool m_multiGpuVendorFlag = false;

private:
    // The safe region from the render size and the application's ratio,
    // logged.
    void ComputeSafeRegion();
    // The driver's mode set for the current values, with the windowed
    // fall-back; the caller's name goes into the log lines.
    void SetDriverMode(bool fallBack, const char* caller);

public:
    // ===== GPU object tables (RenderObjects.cpp) =====
    TStaticArray<CGeometryObject, MaxGeometryObjects> m_geometries;
    TStaticArray<CShaderObject, MaxShaderObjects>& m_shaders;
    TStaticArray<CTextureObject, MaxTextureObjects>& m_textures;
    TStaticArray<CConstantBufferObject, MaxConstantBufferObjects>& m_constantBuffers;
    TDynArray<uint16_t> m_frameGeometries;  // dynamic streams swapped and uploaded every frame
    TDynArray<uint32_t> m_unloadCandidates; // oldest first
    TDynArray<STextureStreamingStub>& m_streamingOps;
    TDynArray<SAnimatedTextureRemap>& m_animatedTextureRemap;
    uint16_t m_flareQuadStream = 0;
    uint16_t m_flareStream = 0;
    // Drop every streamed texture at the next streaming pass ("unstream_textures").
    bool m_unstreamAllTextures = false;
    // Paths of released objects whose load still occupies a loader slot: the
    // loader reads them until the render job collects the slot. Render job only.
    TDynArray<String> m_retiredLoadPaths;
    // The loader's hold of the context over a round of uploads (null when it
    // holds none) and when the hold began. Loader thread only.
    GLContext* m_uploadContext = nullptr;
    uint64_t m_uploadHoldStart = 0;

private:
    // Before an upload of the loader: keeps its hold of the context, or takes
    // one (handing the context on first when a hold has lasted long enough
    // and another thread waits).
    void HoldContextForUpload();
    // Keeps a released object's path alive while a loader slot serves its
    // index (texture or geometry slots).
    void RetireLoadPath(bool texture, unsigned short id, const String& path);
    // The collected operation no longer reads the path.
    void DropRetiredLoadPath(const char* path);

public:
    // ===== Render targets and common resources (RenderTargets.cpp) =====
    CRenderTargetOpenGL m_renderTargets[RT_Count];
    CTextureWrapperOpenGL& m_defaultTexture;
    CTextureWrapperOpenGL& m_defaultCubeTexture;
    CVertexBufferOpenGL& m_fullScreenQuad;
    CVertexBufferOpenGL& m_fullScreenTriangle;

    // ===== Frame cycle (Render.cpp) =====
    CMutex m_preDrawMutex;
    CMutex m_postDrawMutex;
    CRenderList m_renderLists[2];
    TDynArray<SFragmentId> m_sortLists[SortGroupCount];
    uint32_t m_writeListIndex = 0;
    uint32_t m_readListIndex = 1;
    CRenderJob& m_renderJob;
    CFrameState& m_frameState;
    uint64_t m_frameCounter = 0; // written by the render job only; read by others atomically
    uint8_t m_inFrame = 0;
    uint32_t m_halfComposeCount = 0;
    float m_videoOutGammaInverse = 1.0f;
    int32_t m_pendingCreateCount = 0;      // queued texture and geometry creations; atomic only
    int32_t m_pendingReleaseCount = 0;     // queued texture and geometry releases; atomic only
    uint8_t m_screenshotRequested = 0;     // a level shot waits in m_screenshotRequest
    uint8_t m_fileScreenshotRequested = 0; // a file screenshot waits in m_fileScreenshotRequest

    // ===== Culling, texture streaming and pending resources (RenderCulling.cpp) =====
    // Render job, once per drawn frame: files every fragment of the read list
    // into the sort list of its group (frustum-culled only with r_vis 1),
    // measures each texture's nearest use, queues streaming loads for
    // textures in range and unloads the oldest out-of-range ones past the
    // r_tex_lru_size budget.
    void TickCullingAndSteaming();
    // Every remap pair again: the target object shows the source's textures.
    void UpdateAnimatedTextureRemap();
    // Drops the pending releases queued four or more frames ago.
    void TickPendingRes();
    // Unloads the full data of every streaming texture at once, logged.
    void UnstreamAllTextures();

    struct SPendingRelease
    {
        uint64_t m_frame;
        void* m_pointer;
    };
    TDynArray<float> m_textureDistances; // per texture object; the largest float: not used this frame
    TDynArray<SPendingRelease> m_pendingReleases;
    int32_t m_streamingOpCount = 0; // requests queued in the latest frame; atomic only

private:
    // Requests for the streaming textures in range, unload candidates for
    // those out of range with their full data.
    void DecideStreaming();
    // The oldest candidates lose their full data once the newer ones fill
    // the r_tex_lru_size budget.
    void UnloadOverBudget();
    // The object keeps only its reduced data.
    void UnloadFullData(CTextureObject& object);

    // 1 for the texture objects in m_unloadCandidates; rebuilt by every
    // streaming decision.
    TDynArray<uint8_t> m_candidateMarks;

public:
    // ===== Fragment preparation, sorting and sort-list drawing (RenderSort.cpp, RenderSortList.cpp) =====
    // The per-frame preparation before the views: pending releases, culling
    // and streaming, texture remaps, lights and lens flares, then the sorts.
    void PrepareFragments();
    // Fill each fragment's 64-bit key of group g and heap-sort the group by
    // it (SortBySortId keeps the writer's keys). An empty group is left alone.
    void SortByDistance(ESortGroup g, const Vec4& axis);
    void SortByDistanceAndMaterial(ESortGroup g, const Vec4& axis);
    void SortByMaterial(ESortGroup g);
    void SortBySortId(ESortGroup g);
    // Heap-sorts entries first .. first + n - 1 of group g by base vertex.
    void SortByBaseVertexIndex(ESortGroup g, unsigned first, unsigned n);
    // Draws entries first .. first + n - 1 of group g for the eye: fragments
    // whose geometry is on the GPU, whose shader has a program and whose cull
    // mask meets mask (all bits: every fragment).
    void DrawSortList(ESortGroup g, unsigned first, unsigned n, EStereoEye eye, uint32_t mask);
    // Patches the fragment's constant block and uploads it to slot 1.
    void SetFragmentConstants(CFragmentListMT& list, const CShaderObject& shader, const SFragmentObject& fragment,
                              const SPPVuriviruParams* params);
    // The cascade cull bits of the shadow casters (group 43).
    void ShadowMapFragmentCulling(const Matrix* cascades);
    // Depth-stencil states of group g for a weapon drawn behind the scene.
    void PatchForWeaponInBack(ESortGroup g);
    // The sortable 32-bit key of a distance: unsigned order is float order.
    static uint32_t SortableDistanceKey(float distance);

    // Orders fragment ids by the 64-bit keys of the fragments they name.
    struct FragmentComp
    {
        const CRenderList* m_list;
        bool operator()(SFragmentId a, SFragmentId b) const;
    };

    // ===== Camera and mirror views, the global constant buffer (RenderViews.cpp, RenderGlobalCB.cpp) =====
    // The camera view for every eye of the frame; flags: 1 weapon, 2 overlay
    // and HUD, 4 console, 8 post-process overlay and outlines.
    void RenderCameraView(uint32_t flags);
    // The mirror view into the mirror targets when a mirror is visible.
    void RenderMirrorView();
    // Fills the whole 608-byte buffer for the eye and view; uploads it to slot 0.
    void SetGlobalCB(EStereoEye eye, ERenderView view);
    void UpdateGlobalCBCamera(ERenderView view, EStereoMatrix m);
    void UpdateGlobalCBFogMood(EStereoEye eye);
    void UpdateGlobalCBForwardLighting();
    void UpdateGlobalCBPosDecoding(ERenderView view, EStereoEye eye, unsigned divisor);
    void UpdateGlobalCBBlink(EStereoEye eye);
    void UploadGlobalCB();

    struct SBlinkState
    {
        int32_t m_active = 0; // 1 in the pause, 0 while blinking
        float m_start = 0.0f;
        float m_next = 0.0f;
        float m_phase = 0.0f;
        float m_rate = 0.0f;
        float m_weight = 0.0f;
        float m_peakTerm = 0.0f;
    };
    void UpdateBlinkState(SBlinkState& s, float delay, float duration, float frequency, int peaks);
    float GetVideoOutShaderGamma() const { return m_videoOutGammaInverse; }
    // Binds the targets by number (RT_Count: none there).
    void SetRenderTargets(ERenderTargets colour, ERenderTargets second, ERenderTargets depth, bool flag);
    void SetRenderTargets(CRenderTargetOpenGL* colour, CRenderTargetOpenGL* second, CRenderTargetOpenGL* depth,
                          bool flag);
    static ERenderTargets GetDepthStencil(EStereoEye eye)
    {
        return static_cast<ERenderTargets>(static_cast<uint32_t>(RT_DepthStencil) + static_cast<uint32_t>(eye));
    }
    void SetDepthReadTexture(unsigned slot, EStereoEye eye);
    void SetOffscreenDepthReadTexture(unsigned slot, EStereoEye eye);
    void IssueOcclusionQueries(EStereoEye eye);
    // Hooks with no work in this build.
    void UpdateStereo(bool) {}
    void DebugBeginDumpBuffers() {}
    void DebugEndDumpBuffers() {}
    void DebugDumpBuffer(ERenderTargets, const char*) {}
    void DebugDumpBuffer(CRenderTargetOpenGL&, const char*) {}
    void DebugPatchFragments() {}
    void DebugDumpRenderLists() {}
    void DumpDynamicGeometries() {}

    static constexpr unsigned GlobalCBSize = 608;
    alignas(16) uint8_t m_globalCB[GlobalCBSize] = {};
    SBlinkState m_blinkStates[2];

    // ===== G-buffer, translucent, overlay and HUD passes (RenderPasses.cpp) =====
    void GBufferNormalPass(uint32_t flags, EStereoEye eye);
    void GBufferCompose(uint32_t flags, EStereoEye eye);
    // The "dissolvemask" system texture on pixel slot 12 when it exists (the
    // G-buffer and shadow passes).
    void SetDissolveMaskTexture();
    void DrawTranslucents(uint32_t flags, EStereoEye eye);
    void DrawOverlay(EStereoEye eye);
    void DrawHUD(EStereoEye eye);
    void DrawHUDConsole(EStereoEye eye);
    void ClearSurroundMonitors();
    void UpdateRefractionTexture(ESortGroup g, EStereoEye eye, const Box* box);
    void TranslucentCompose(const Box& box, EStereoEye eye);

    // ===== Light fragments and deferred lighting (RenderLights.cpp) =====
    // The cascades' lookup state of one DLighting call.
    struct SCSMState
    {
        float m_biasScale[3] = {1.0f, 1.0f, 1.0f};
        float m_offset[3][2] = {};
    };
    // Builds and sorts the additive and modulator light lists from the read
    // list's light records.
    void PrepareLightFragments();
    // The type-dependent fields of a fragment whose light and key are set.
    void PreparePointLight(CLightFragment& fragment);
    void PrepareSpotLight(CLightFragment& fragment);
    void PrepareTubeLight(CLightFragment& fragment);
    void PrepareAngleTubeLight(CLightFragment& fragment);
    // The whole lighting step of a camera view into RT_Lighting.
    void DLighting();
    void SetLightSharedState(EStereoEye eye);
    // Draws entries first .. first + count - 1 of list for the eye.
    void BatchDrawLights(unsigned& count, TDynArray<CLightFragment, TaggedAllocator<MEMTAG_RENDER>>& list,
                         unsigned first, EStereoEye eye);
    // Each appends its light's constant rows at the cursor and advances it.
    void DLSetPointLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor);
    void DLSetSpotlight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor);
    void DLSetTubeLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor);
    void DLSetAngleTubeLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor);
    void DLSetClipBox(const CLightFragment& fragment, Vec4** cursor) const;
    // Sets the states that differ from the previous light's and draws the volume.
    void DrawLightGeometry(const CLightFragment& fragment, EStereoEye eye, const CLightRenderState& previous);
    // Binds a light's texture object to a pixel slot when it has a view.
    void BindLightTexture(unsigned slot, uint16_t textureId);
    // The sun's three cascades into their tiles of the shadow map; nothing
    // when the map has no size (RenderDirectional.cpp).
    void DLDirectionalShadowMap(SCSMState& state);
    // The full-screen sun and ambient-cube pass, when either is on.
    void DLDirectional(bool shadows, bool ambientCube, const SCSMState& state, EStereoEye eye);
    // A shadow-casting local light's map, drawn right before the light: a
    // spot-style map in the tile at (0, 0), or the six faces of a 2 x 3
    // cube atlas (RenderShadowMaps.cpp).
    void DrawSpotlightShadowMapFragments(const CLightObject& light);
    void DrawPointLightCubeShadowMapFragments(const CLightObject& light);
    // Every particle-light quad of the frame in one additive draw
    // (ParticleLightManager.cpp).
    void DrawParticleLights(EStereoEye eye);

    using LightFragmentArray = TDynArray<CLightFragment, TaggedAllocator<MEMTAG_RENDER>>;
    LightFragmentArray& m_lightFragments;          // additive lights, descending key
    LightFragmentArray& m_modulatorLightFragments; // modulator lights, descending key
    // The light volumes by mesh number (0 point, 1 spot, 2 tube; 3-6 empty)
    // and the box, made with the common resources.
    static constexpr unsigned LightMeshCount = 7;
    std::array<CLightMesh, LightMeshCount>& m_lightMeshes;
    CLightMesh& m_boxMesh;

    // ===== SSAO (RenderSSAO.cpp) =====
    // The occlusion chain of one eye into RT_SSAOResult: half-size depth,
    // occlusion, optional temporal accumulation, separable blur, and the
    // stencil-masked upsample.
    void PPSSAO(EStereoEye eye);
    void PPSSAODepthDownsample(ERenderTargets dst, ERenderTargets src, EStereoEye eye);
    void PPSSAOCalculation(ERenderTargets dst, ERenderTargets depth, EStereoEye eye);
    void PPSSAOTemporal(EStereoEye eye, ERenderTargets dst, ERenderTargets prevOcclusion, ERenderTargets rawOcclusion,
                        ERenderTargets prevDepth, ERenderTargets curDepth, const Matrix& reprojection);
    void PPSSAOBlur(ERenderTargets scratch, ERenderTargets dst, ERenderTargets src, EStereoEye eye);
    void PPSSAOUpsample(ERenderTargets dst, ERenderTargets fullDepth, ERenderTargets halfDepth, ERenderTargets src,
                        EStereoEye eye);
    // The half-size depth copy the translucents draw against; the caller
    // has bound the full depth texture to pixel slot 15.
    void DownsampleDepth();

    uint32_t m_ssaoFrameParity = 0;                 // the parity of the last PPSSAO call
    Matrix m_ssaoPrevViewProj = Matrix::Identity(); // the camera's viewProj[0] at the last call

    // ===== Sun shafts (RenderSunShafts.cpp) and the post-processing blur (RenderBlur.cpp) =====
    // The whole pass for the eye at half the render size into RT_Lighting;
    // sets the frame state's sun-shafts-drawn flag, cleared when nothing is
    // drawn (sun behind the camera, faded out, or disabled).
    void DrawSunShafts(EStereoEye eye);
    // The scene under the sun's disc into the top-left w x h of target;
    // sunPos in the half-size mask's texture coordinates of an output-sized
    // target.
    void SunShaftCreateMask(ERenderTargets target, unsigned w, unsigned h, const Vec2& sunPos);
    // The radial accumulation of source towards sunPos (source's texture
    // coordinates) into the top-left w x h of target, scaled by fade.
    void SunShaftPrepare(ERenderTargets source, ERenderTargets target, unsigned w, unsigned h, const Vec2& sunPos,
                         float fade);
    // No pass draws a sun billboard.
    void DrawSunBillboard(EStereoEye eye);
    // Separable blur of the top-left w x h of target through scratch, the
    // result back in target; size in pixels of a 1080-line picture. rect is
    // not used.
    void PPBlur(ERenderTargets target, ERenderTargets scratch, unsigned w, unsigned h, float size, const char* name,
                const Rect* rect = nullptr);

    // ===== Post-processing chain (RenderPostProcess.cpp) =====
    enum EDebugViewShader : uint32_t
    {
        DVS_Color = 0, // "debugView"
        DVS_Alpha = 1, // "debugView//ALPHA"
    };
    // The composed scene (RT_Compose) to the picture on the back buffer:
    // glow, soft blur, tone mapping, then depth of field, FXAA, chromatic
    // aberration and radial blur, each into the next one's input and the
    // last into the back buffer; then the post-process overlay, outlines,
    // lens flares and the screen blur.
    void PostProcess(uint32_t flags, EStereoEye eye);
    void PPGlowSource(ERenderTargets dst, unsigned w, unsigned h, bool flag);
    // Half-size copy of src into the top-left of dst.
    void DownsampleColor(ERenderTargets dst, ERenderTargets src, const char* name);
    void PPToneMapping(bool postProcess, ERenderTargets dst, ERenderTargets scene, ERenderTargets glow,
                       ERenderTargets blur, ERenderTargets shafts, unsigned qw, unsigned qh, EStereoEye eye, bool flag);
    void PPDOF(ERenderTargets src, ERenderTargets dst);
    // The later passes (RenderPostPasses.cpp).
    void PPChromaticAberration(ERenderTargets src, ERenderTargets dst, float strength);
    void PPRadialBlur(ERenderTargets dst, ERenderTargets src, unsigned w, unsigned h, const CRadialBlurParams& params,
                      float scale);
    // Blurs the whole back buffer through half-size copies.
    void PPScreenBlur(float amount);
    void FXAA(ERenderTargets src, ERenderTargets dst);
    void DebugView(ERenderTargets src, EDebugViewShader shader);

    // ===== Flares and lens flares (RenderFlares.cpp) =====
    // Removes the flare fragments that the last CreateFlareFragments of the
    // read list added to its fragment list 0.
    void ClearFlareFragments();
    // The occlusion-quad and flare-quad fragments of every flare.
    void CreateFlareFragments();
    // Updates the flare's occlusion query and writes its occlusion quad; the
    // flare's visibility.
    float DrawFlareOcclusionQuad(FlareVertex** vertices, unsigned& vertexCount, const Vec3& position,
                                 const CFlareObject& flare);
    void DrawFlareQuad(FlareVertex** vertices, unsigned& vertexCount, const Vec3& position, float visibility,
                       const CFlareObject& flare);
    // Projects the lens flares and writes every lens-flare vertex and
    // fragment of the frame.
    void PrepareLensFlares();
    // By texture, ascending, in place.
    void SortLensFlareParts(CRenderList::TRecordArray<CLensFlarePart>& parts);
    void PrepareLensFlareParts(LensFlareVertex* out, CRenderList::TRecordArray<CLensFlarePart>& parts,
                               TDynArray<CLensFlareFragment>& fragments, unsigned& vertexCount);
    void DrawLensFlareFragments(TDynArray<CLensFlareFragment>& fragments, bool glow, bool saturation);
    // The lens-flare pass onto the back buffer, after tone mapping.
    void DrawLensFlares();

    TDynArray<CLensFlareFragment>& m_lensFlareFragmentsGlowSource;
    TDynArray<CLensFlareFragment>& m_lensFlareFragmentsGlowMask;
    TDynArray<CLensFlareFragment>& m_lensFlareFragmentsOverlay;
    int32_t m_lensFlareBaseVertex = -1; // -1: no lens-flare vertex this frame

    // ===== Rain boxes (RenderRainBoxes.cpp) =====
    void InitRainBoxBuffer();
    void DestroyRainBoxBuffer();
    // Writes every rain box's faces of the read list, farthest first.
    void PrepareRainBoxes();
    // The rain boxes' faces, at the start of the translucents.
    void DrawRainBoxes();

    uint16_t m_rainBoxStream = 0;
    TDynArray<uint32_t> m_rainBoxOrder; // record indices, farthest first
    int32_t m_rainBoxBaseVertex = -1;   // -1: no rain-box vertex this frame

    // ===== Vuriviru hooks of sort-list drawing (RenderVuriviru.cpp) =====
    // Each restores the bound targets and the global buffer before it
    // returns. The video's frame, or pink when it does not play, into
    // RT_Vuriviru.
    void VuriviruVideo(int videoId, ESortGroup g, EStereoEye eye);
    // The text group's fragments (group 46) into RT_Vuriviru over its cleared
    // dirty rectangle.
    void VuriviruText(const CVuriviruTextFragmentGroup& group, ESortGroup g, EStereoEye eye);
    // The group's fragments (group 45) into RT_Temp23, and params for the
    // fragment of group g that composes it; an empty group draws nothing.
    void VuriviruPrepare(const CVuriviruFragmentGroup& group, ESortGroup g, EStereoEye eye, SPPVuriviruParams* params);

    Vec4 m_refractionRect = {0.0f, 0.0f, 1.0f, 1.0f}; // in RT_Temp13's texture coordinates

    // ===== Blits, outlines and screen rectangles (RenderBlits.cpp) =====
    // The screen quad over rect (x0, y0, x1, y1 in -1..1, y down) with its
    // texture rectangles and extra constants in slot 1; the caller has set
    // shader, targets and states.
    void DrawScreenRect(const Vec4& rect, const Vec4* uvRects, unsigned uvCount, const Vec4* consts,
                        unsigned constCount) const;
    void DrawFullScreenRect(const Vec4* uvRects, unsigned uvCount, const Vec4* consts, unsigned constCount) const;
    void Blit(CRenderTargetOpenGL& dst, GLTexture* src, EBlendState blend);
    void Blit(ERenderTargets dst, ERenderTargets src, const Rect& rect, bool mirror, EBlendState blend,
              const char* name);
    void StretchBlit(CRenderTargetOpenGL& dst, const Rect& dstRect, CRenderTargetOpenGL& src, const Rect& srcRect,
                     bool clampUV, EBlendState blend, const char* name);
    void StretchBlit(ERenderTargets dst, const Rect& dstRect, ERenderTargets src, const Rect& srcRect, bool clampUV,
                     EBlendState blend, const char* name);
    void StretchBlit(CRenderTargetOpenGL& dst, CRenderTargetOpenGL& src, EBlendState blend);
    void Screenshot(CRenderTargetOpenGL& dst, CRenderTargetOpenGL& src, bool antialiased);
    // Fills the bound viewport with one colour.
    void RenderClearColorRect(Vec4 color);
    // Takes or shows the grey copy of the frame behind the menus.
    void RenderBackbufferCopy();
    void DrawOutlines(EStereoEye eye, ERenderTargets target);
    void PPOutlineDilate(ERenderTargets dst, ERenderTargets src, const Vec4& pos, const Vec4& uv);
    void PPOutlineCompose(ERenderTargets dst, ERenderTargets src, const Vec4& pos, const Vec4& uv, EStereoEye eye);
    // The shader object of a system shader when it has a program, else null
    // (a pass whose shader has none draws nothing).
    CShaderObject* SystemShader(const CShaderRes* shader);
    // Binds the system shader's program; false when it has none.
    bool BindSystemShader(const CShaderRes* shader);

private:
    // The screenshot step of the drawn frame: a level shot or file
    // screenshot drawn from the prepared fragments; the frame state and the
    // read list are as before afterwards.
    void RenderScreenshot(const SScreenshotRequest& request);
    // A level shot waits for the textures and meshes still being created (a
    // level placed a few frames ago is not drawn yet), at most
    // LevelShotCreationWait seconds of real time after its request.
    bool LevelShotWaitsForCreations() const;
    // The camera views 0 and 1 of a screenshot sample.
    void SetScreenshotProjection(const SScreenshotRequest& request, float width, float height, uint32_t grid,
                                 uint32_t row, uint32_t column, uint32_t sample);
    // Writes the back buffer to the next free screen_NN file; its path, or
    // empty when it could not be written.
    String SaveScreenshotFile();
    // The level shot's pixels from the back buffer.
    void ReadLevelShotPixels();
    // One blit: src over the viewport of dst with the texture rectangle and,
    // when given, the clamp rectangle as the extra constant. Nothing when the
    // shader has no program or there is no source texture.
    void BlitTexture(CRenderTargetOpenGL& dst, GLTexture* src, const Rect& viewport, const Vec4& uv, const Vec4* clamp,
                     const CShaderRes* shader, EBlendState blend);
    // The spinning icon over the grey frame copy, when "vx_icon" is loaded.
    void DrawBackbufferCopyIcon();
    // The simple shader's textured square, with constants of a screen
    // rectangle and the rows of its transform.
    void DrawScreenIcon(GLTexture* texture, const Vec4 (&constants)[5], EBlendState blend, ERasterizerState raster);
    // The texture repository's file of that short name as a texture; an
    // unreadable file leaves it empty.
    static void LoadRepoTexture(CTextureWrapperOpenGL& texture, const char* name);
};

extern CRender GRender;
