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
#include "core/system/Atomic.h"
#include "core/system/Mutex.h"
#include "engine/console/Commands.h"
#include "engine/jobs/Job.h"
#include "engine/render/ConstantBufferObject.h"
#include "engine/render/FrameState.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/LevelShot.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/ShaderObject.h"
#include "engine/render/TextureObject.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "engine/render/VideoModes.h"
#include "engine/resource/AsyncIO.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/VertexFormats.h"

#include <atomic>
#include <cstdint>

struct SDL_Window;
class CAnimSkinnedMeshRes;
struct SCubeShotState;

// The job that draws the read list on job thread 0.
class CRenderJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "RenderJob"; }
    uint32_t GetColor() const override { return 0xFFFF00FF; }
};

// An animated texture object showing the frame of another texture object.
struct SAnimatedTextureRemap
{
    uint16_t m_target;
    uint16_t m_source;
};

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
    int GetTexturesToStream() const { return static_cast<int>(m_streamingOps.Count()); }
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
    CGeometryObject* GetNewGeometryObject(CGeometryBaseRes& res);
    CTextureObject* GetNewTextureObject(CTextureRes& res);
    CShaderObject* GetNewShaderObject(CShaderRes& res);
    unsigned short GetNewConstantBufferObject();
    void CreateSkinnedGeometry(CAnimSkinnedMeshRes& res, String name);
    // A geometry object filled at run time; always a new slot.
    unsigned short CreateStream(EVertexFormat format, unsigned vertexCount, unsigned indexCount,
                                const unsigned short* indices, bool dynamic, bool renderSideOnly, const char* name);
    void UploadStream(CGeometryObject& object, const void* vertices, const unsigned short* indices);
    bool IsTextureLoaded(CTextureRes* res) const;
    bool LoadTextureData(const char* path, unsigned& size, unsigned char*& data, CTextureObject* object);
    void SaveThumbnail(const char*, const String&, bool) {}
    CShaderObject* UploadShader(CShaderRes& res, CShaderBytecode& bytecode);
    void InitFlareBuffer();
    void DestroyFlareBuffer();
    // The object in the slot; null for slot 0 and slots never handed out.
    CTextureObject* FindTextureObject(uint16_t slot);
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
    void ShowTextureFrame(uint16_t slot, uint16_t frameSlot) override;
    bool FindShaderCode(const CPath& path, bool& usable) override;
    bool CreateShaderObject(CShaderRes& shader) override;
    void DiscardShader(uint16_t slot) override;
    void DiscardShaderInstant(uint16_t slot) override;
    const CShaderReflection* FindShaderReflection(uint16_t slot) override;
    void CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile) override;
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

    // ===== Level shots (RenderCommandsVideo.cpp) =====
    // The main thread sets m_levelShotIssued when it sends a request; the
    // render job fills m_levelShotPixels and sets m_levelShotReady, which the
    // saving thread polls before it reads the pixels; the release message
    // frees the pixels and clears both flags.
    std::atomic<bool> m_levelShotIssued{false};
    std::atomic<bool> m_levelShotReady{false};
    // 512 x 256 RGBA8 from GMallocTagged (MEMTAG_RENDER); render job only.
    uint8_t* m_levelShotPixels = nullptr;
    SScreenshotRequest m_screenshotRequest; // the last request without the release bit
    LevelShotState m_storedLevelShotState;  // the last EPDC_LevelShotRenderState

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
    // The window's size in pixels, as last set.
    uint32_t m_windowWidth = 0;
    uint32_t m_windowHeight = 0;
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
    void ReadWindowSize();

public:
    // ===== GPU object tables (RenderObjects.cpp) =====
    TStaticArray<CGeometryObject, MaxGeometryObjects> m_geometries;
    TStaticArray<CShaderObject, MaxShaderObjects> m_shaders;
    TStaticArray<CTextureObject, MaxTextureObjects> m_textures;
    TStaticArray<CConstantBufferObject, MaxConstantBufferObjects> m_constantBuffers;
    TDynArray<uint16_t> m_frameGeometries; // dynamic streams swapped and uploaded every frame
    TDynArray<uint16_t> m_unloadCandidates;
    TDynArray<STextureStreamingStub> m_streamingOps;
    TDynArray<SAnimatedTextureRemap> m_animatedTextureRemap;
    uint16_t m_flareQuadStream = 0;
    uint16_t m_flareStream = 0;
    // Drop every streamed texture at the next streaming pass ("unstream_textures").
    bool m_unstreamAllTextures = false;
    // Paths of released objects whose load still occupies a loader slot: the
    // loader reads them until the render job collects the slot. Render job only.
    TDynArray<String> m_retiredLoadPaths;

private:
    // Keeps a released object's path alive while a loader slot serves its
    // index (texture or geometry slots).
    void RetireLoadPath(bool texture, unsigned short id, const String& path);
    // The collected operation no longer reads the path.
    void DropRetiredLoadPath(const char* path);

public:
    // ===== Render targets and common resources (RenderTargets.cpp) =====
    CRenderTargetOpenGL m_renderTargets[RT_Count];
    CTextureWrapperOpenGL m_defaultTexture;
    CTextureWrapperOpenGL m_defaultCubeTexture;
    CVertexBufferOpenGL m_fullScreenQuad;
    CVertexBufferOpenGL m_fullScreenTriangle;

    // ===== Frame cycle (Render.cpp) =====
    CMutex m_preDrawMutex;
    CMutex m_postDrawMutex;
    CRenderList m_renderLists[2];
    TDynArray<SFragmentId> m_sortLists[SortGroupCount];
    uint32_t m_writeListIndex = 0;
    uint32_t m_readListIndex = 1;
    CRenderJob m_renderJob;
    CFrameState m_frameState;
    uint64_t m_frameCounter = 0; // written by the render job only; read by others atomically
    uint8_t m_inFrame = 0;
    uint32_t m_halfComposeCount = 0;
    float m_videoOutGammaInverse = 1.0f;
    int32_t m_pendingCreateCount = 0;  // queued texture and geometry creations; atomic only
    int32_t m_pendingReleaseCount = 0; // queued texture and geometry releases; atomic only
    uint8_t m_screenshotRequested = 0;

private:
    // Steps of the drawn frame that later passes fill in.
    void PrepareFragments();
    void RenderScreenshot();
    void RenderMirrorView();
    void RenderCameraView(uint32_t flags);
};

extern CRender GRender;
