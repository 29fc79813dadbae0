#pragma once
// CGFXDriverOpenGL: the engine's one graphics device (global GGFXDriver). It
// creates the shared OpenGL context for the window, checks the OpenGL version
// and extensions the engine needs, builds the sampler objects and the
// driver's own vertex array, keeps the back-buffer texture the frame is drawn
// into, lists the displays' video modes, and brackets each frame, presenting
// it scaled to the window.
//
// During a frame it sets the pipeline state the renderer names by its small
// enumerations, binds textures, shaders, buffers and render targets, clears
// and draws. It keeps a shadow of what it last set and skips every set that
// would change nothing; samplers are bound just before each draw, and
// framebuffer objects are made per combination of targets and swept after
// 60 frames unused.
//
// Failure: a context without OpenGL 3.2 or without a required extension is
// fatal (log line, error box, exit status 1). Init and OnRenderCVarChanged do
// nothing without a context.
//
// Thread-safety: the methods are called by the renderer: start-up, mode
// changes and shutdown on the main thread, the frame bracket on the render
// job. Each takes the context itself where it calls OpenGL; the state shadow
// is touched only by the thread that owns the context. The state, draw and
// target operations take no grab: only the thread owning the context calls
// them. Values outside the state tables, null textures and out-of-range
// slots are outside their contract.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderStates.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/VideoModes.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>

class GLContext;
class CShaderOpenGL;
class CVertexBufferOpenGL;
struct GLBuffer;
struct GLFramebuffer;
struct GLProgram;
struct GLSampler;
struct GLTexture;
struct GLVertexArray;
struct GLVertexDecl;

// One call of the renderer into the driver, as a recording observer sees it
// (tests pin the order of passes with it). m_objects hold what the call names
// (targets, the program, the texture, the data), m_values its numbers.
struct SDriverCall
{
    enum EKind : uint8_t
    {
        MarkerBegin, // m_text
        MarkerEnd,
        SetTargets,     // m_objects: colour 0, colour 1, depth; m_values[0]: the flag
        Clear,          // m_values[0]: mask; m_colour, m_values[1..2]: depth bits, stencil
        Viewport,       // m_values: left, top, right, bottom
        Program,        // m_objects[0]: the GLProgram made current
        PSTexture,      // m_values[0]: slot; m_objects[0]: the GLTexture
        ConstantBuffer, // m_values[0]: slot, m_values[1]: size; m_objects[0]: the data (valid during the call)
        Draw,           // m_values: count, start, base vertex, instances
        ClipPlane,      // m_values[0]: on
        ResolveDepth,
        ResolveESRAM,
        OcclusionBegin,
        OcclusionEnd,
    };
    EKind m_kind;
    const char* m_text = nullptr;
    const void* m_objects[3] = {};
    int64_t m_values[4] = {};
    Vec4 m_colour = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Told of every driver call that SDriverCall lists, on the drawing thread.
class IDriverCallObserver
{
public:
    virtual ~IDriverCallObserver() = default;
    virtual void OnDriverCall(const SDriverCall& call) = 0;
};

class CGFXDriverOpenGL
{
public:
    static constexpr unsigned TextureSlotCount = 18; // unit 17 for the vertex shader, 0 to 16 for the pixel shader
    static constexpr uint8_t NoSamplerState = SS_COUNT;

    CGFXDriverOpenGL();
    CGFXDriverOpenGL(const CGFXDriverOpenGL&) = delete;
    CGFXDriverOpenGL& operator=(const CGFXDriverOpenGL&) = delete;

    // --- Start-up and shutdown (main thread) ---
    // Makes the context once; a second call only stores the window. The
    // adapter arguments are not used.
    void CreateGLContext(SDL_Window* window, const TDynArray<SAdapter>& adapters, unsigned adapterIndex);
    void Init(const TDynArray<SAdapter>& adapters, unsigned adapterIndex);
    // Recreates the back-buffer texture for the size; only width and height
    // are used (the renderer resizes the window).
    bool SetMode(unsigned width, unsigned height, const SRefreshRate& rate, bool fullscreen, bool tripleBuffering,
                 SDL_Window* window);
    void GatherVideoModes(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes);
    void ReleaseAdapetrs(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes);
    // Recreates the samplers for the current r_anisotropy.
    void OnRenderCVarChanged();
    // Releases every OpenGL object, the context and the window.
    void Shutdown(bool);

    // --- Frame bracket (render job) ---
    void BeginFrame(CRenderTargetOpenGL& backBuffer);
    void EndFrame();

    // --- State resets ---
    void ResetStateShadow();
    void ResetOpenGLState();
    void ResetState();

    // --- Pipeline state (render job) ---
    void SetBlendState(EBlendState state);
    void SetDepthStencilState(EDepthStencilState state);
    void SetRasterizerState(ERasterizerState state);
    // The OpenGL calls of a record, made unconditionally.
    void GLSetBlendState(const GLBlendState& state);
    void GLSetDepthStencilState(const GLDepthStencilState& state);
    void GLSetRasterState(const GLRasterState& state);
    void SetScissorRect(const Rect& rect);
    // Also sets the depth range to 0..1; the viewport is kept in the render
    // target state.
    void SetViewport(const Rect& rect);
    void SetViewport(unsigned left, unsigned top, unsigned right, unsigned bottom);
    void SetPrimitiveType(EPrimType type);

    // --- Textures and samplers ---
    // Pixel-shader slots 0 to 16 are units 0 to 16; the vertex-shader slot 0
    // is unit 17. The texture must not be null.
    void SetPSTexture(unsigned slot, GLTexture* texture);
    void SetVSTexture(unsigned slot, GLTexture* texture);
    void UnbindPSTexture(unsigned slot);
    void UnbindVSTexture(unsigned slot);
    // Binds the sampler each unit's shader wants where it changed; a unit
    // whose wish is NoSamplerState keeps what it has. Every draw does this.
    void UpdateSamplers();

    // --- Shaders ---
    // Uses the shader's program unless it is current; then its 18 sampler
    // states (units 0 to 16, then 17) become the wanted ones.
    void SetShader(const CShaderOpenGL& shader);
    // The same for a bare program; the states are copied when given. The
    // count is not read.
    void SetShaderInternal(GLProgram* program, const ESamplerState* states, unsigned count);

    // --- Vertex input ---
    // Binds the vertex buffer's current array, or the driver's own one when
    // an instance buffer comes with it.
    void SetVertexBuffers(const CVertexBufferOpenGL& vertices, const CVertexBufferOpenGL* instances);
    // Bound by the next indexed draw.
    void SetIndexBuffer(const CIndexBufferOpenGL& indices);
    void UpdateIndexBuffer();
    // Leaves the driver's own vertex array bound with no attributes and no
    // array or element-array buffer.
    void InvalidateVertexArrayObject();

    // --- Constant buffers ---
    // Writes the data into the manager's buffer for the slot and size (slots
    // 0 and 1, at most 608 and 4096 bytes) and binds it; nothing for size 0.
    void SetConstantBuffer(EConstantBuffer slot, const void* data, unsigned size);
    void SetConstantBuffer(EConstantBuffer slot, const CConstantBufferOpenGL& buffer);

    // --- Draws (16-bit indices) ---
    void Draw(unsigned vertexCount, unsigned startVertex);
    void DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex);
    // Needs SetVertexBuffers with an instance buffer.
    void DrawIndexedInstanced(unsigned indexCount, unsigned startIndex, int baseVertex, unsigned startInstance,
                              unsigned instanceCount);

    // --- Render targets (render job) ---
    void SetTargets(CRenderTargetOpenGL* colour0, CRenderTargetOpenGL* colour1, CRenderTargetOpenGL* depth, bool flag);
    void GetRenderTargetState(SRenderTargetState* out) const;
    void SetRenderTargetState(const SRenderTargetState& state);
    void ClearFramebufferCache();
    // Flags: bit 0 colour, bit 1 depth, bit 2 stencil. The blend,
    // depth-stencil and program state are set again afterwards.
    void ClearTargets(unsigned flags, Vec4 colour, float depth, unsigned char stencil);
    // Writes a file of the target's pixels: PNG for a ".png" name (RGBA8
    // targets), else DDS; a target without a texture writes nothing. The
    // image format is not used. False when nothing was written.
    bool SaveRenderTargetToFile(const CRenderTargetOpenGL& target, const char* path, EImageFormat format);

    // --- Hooks with no work in this device ---
    void SetHiStencilState(EHiStencilState, EHiStencilState) {}
    void SetVSSamplerState(unsigned, ESamplerState) {} // samplers come from the shader
    void SetPSSamplerState(unsigned, ESamplerState) {}
    void SetDepthBoundsRange(float, float) {}
    void SetUserClipPlane0(bool on) { Notify(SDriverCall::ClipPlane, nullptr, nullptr, on ? 1 : 0); }
    // Counts the draw; the passes call it before each one.
    void OnBeginDrawCall() { m_drawCount.fetch_add(1, std::memory_order_relaxed); }
    void OnEndDrawCall() {}
    void DebugMarkerBegin(const char* text) { Notify(SDriverCall::MarkerBegin, text); }
    void DebugMarkerSet(const char*) {}
    void DebugMarkerEnd() { Notify(SDriverCall::MarkerEnd); }
    void DebugSetResourceName(const void*, const char*) {}
    void OcclusionQueryBegin() { Notify(SDriverCall::OcclusionBegin); }
    void OcclusionQueryEnd() { Notify(SDriverCall::OcclusionEnd); }
    void WaitForGraphicsWrites(const CRenderTargetOpenGL&) {}
    void DecompressDepthStencil(CRenderTargetOpenGL&, unsigned, unsigned) {}
    void ResolveESRAM(CRenderTargetOpenGL& from, CRenderTargetOpenGL& to)
    {
        Notify(SDriverCall::ResolveESRAM, nullptr, &from, 0, &to);
    }
    void BeginDepthCopy() {}
    void EndDepthCopy() {}
    void ResolveDepthToTexture(CRenderTargetOpenGL& target) { Notify(SDriverCall::ResolveDepth, nullptr, &target); }
    void SetVideoOutGamma(float) {}
    void KickCommandBufferAndWait() {}
    void SetDebugging(bool) {}

    // The observer told of every recorded call; null (the default) for none.
    void SetCallObserver(IDriverCallObserver* observer) { m_callObserver = observer; }

    GLContext* GetContext() const { return m_context; }
    SDL_Window* GetWindow() const { return m_window; }
    GLTexture* GetBackBufferTexture() const { return m_backBufferTexture; }
    GLSampler* GetSampler(ESamplerState state) const { return m_samplers[state]; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // Draws counted by OnBeginDrawCall and frames presented by EndFrame since
    // the program started (read from any thread).
    uint64_t GetDrawCount() const { return m_drawCount.load(std::memory_order_relaxed); }
    uint64_t GetPresentedFrameCount() const { return m_presentedFrames.load(std::memory_order_acquire); }
    GLProgram* GetProgram() const { return m_program; } // the program the driver last made current
    // A program about to be deleted is no longer the current one: a new
    // program made at the same address must be made current again.
    void ForgetProgram(const GLProgram* program)
    {
        if (m_program == program)
            m_program = nullptr;
    }
    uint32_t GetTargetWidth() const { return m_targetWidth; }
    uint32_t GetTargetHeight() const { return m_targetHeight; }
    unsigned GetFramebufferCount() const { return m_framebufferEntries.Count(); }
    CConstantBufferManagerOpenGL& GetConstantBufferManager() { return m_constantBufferManager; }

    // The anisotropy level of samplers 0 and 1 for a device maximum and a
    // value of r_anisotropy: 1 at 0, the maximum at 4.
    static int AnisotropyLevel(float deviceMaximum, int setting);
    // Files one SDL display mode into the list: modes narrower than 1024 or
    // not of 4 bytes per pixel are skipped; a mode of the same adapter and
    // size as the last entry adds its rate to it, unless that rate is the
    // entry's last one. A rate SDL does not know (0) is not listed.
    static void AddDisplayMode(TDynArray<SDeviceMode>& modes, unsigned adapter, const SDL_DisplayMode& mode);

    // One cached framebuffer and the targets it was made for.
    struct FramebufferEntry
    {
        GLFramebuffer* m_framebuffer;
        uint32_t m_lastUsedFrame;
        SRenderTargetState m_state;
    };

private:
    void Notify(SDriverCall::EKind kind, const char* text = nullptr, const void* object = nullptr, int64_t value = 0,
                const void* object2 = nullptr) const
    {
        if (!m_callObserver)
            return;
        SDriverCall call;
        call.m_kind = kind;
        call.m_text = text;
        call.m_objects[0] = object;
        call.m_objects[1] = object2;
        call.m_values[0] = value;
        m_callObserver->OnDriverCall(call);
    }
    void NotifyDraw(unsigned count, unsigned start, int baseVertex, unsigned instances) const
    {
        if (!m_callObserver)
            return;
        SDriverCall call;
        call.m_kind = SDriverCall::Draw;
        call.m_values[0] = count;
        call.m_values[1] = start;
        call.m_values[2] = baseVertex;
        call.m_values[3] = instances;
        m_callObserver->OnDriverCall(call);
    }
    void NotifyCall(const SDriverCall& call) const
    {
        if (m_callObserver)
            m_callObserver->OnDriverCall(call);
    }
    void CreateStateRecords();
    void CreateSamplers();
    void DeleteSamplers();
    void SetSwapInterval();
    // Binds the driver's vertex array with no attribute arrays enabled and
    // no array or element-array buffer bound.
    void BindOwnVertexArray();
    void SetProgram(GLProgram* program, const uint8_t* samplerStates);
    void BindConstantBuffer(EConstantBuffer slot, GLBuffer* buffer);
    FramebufferEntry* CreateFramebuffer();
    // Deletes the framebuffers not used for more than 60 frames.
    void SweepFramebufferCache();
    void DeleteFramebufferEntry(FramebufferEntry* entry);

    GLContext* m_context;
    SDL_Window* m_window;

    // State shadow: what the driver last set, so repeated sets are skipped.
    EPrimType m_primitiveType;
    uint32_t m_primitiveMode;
    uint8_t m_blendState;
    uint8_t m_depthStencilState;
    uint8_t m_rasterizerState;
    Rect m_scissorRect;
    GLProgram* m_program;
    uint8_t m_boundSamplerStates[TextureSlotCount];
    uint8_t m_wantedSamplerStates[TextureSlotCount];
    GLTexture* m_boundTextures[TextureSlotCount]; // entry 0 is unit 17, entries 1 to 17 units 0 to 16
    uint32_t m_boundTextureTargets[TextureSlotCount];
    GLVertexArray* m_boundVertexArray;
    const CVertexBufferOpenGL* m_vertexBuffers[2]; // per vertex, per instance
    GLVertexDecl* m_appliedDecl;
    GLBuffer* m_boundIndexBuffer;
    GLBuffer* m_wantedIndexBuffer;
    GLVertexArray* m_ownVertexArray; // for instanced draws
    int32_t m_enabledAttributes;     // enabled on the own vertex array
    GLBuffer* m_constantBuffers[3];
    SRenderTargetState m_renderTargetState;
    uint32_t m_targetWidth;
    uint32_t m_targetHeight;

    // Framebuffer cache: the map finds an entry by its targets, the array
    // holds the same entries in creation order for the sweep.
    TMap<SRenderTargetState, FramebufferEntry*> m_framebufferMap;
    TDynArray<FramebufferEntry*> m_framebufferEntries;
    uint32_t m_frameCounter;
    GLBlendState m_blendStates[BS_COUNT];
    GLDepthStencilState m_depthStencilStates[DSS_COUNT];
    GLRasterState m_rasterStates[RS_COUNT];
    GLSampler* m_samplers[SS_COUNT];
    GLTexture* m_backBufferTexture;
    CConstantBufferManagerOpenGL m_constantBufferManager;
    bool m_swapIntervalSet = true;              // whether the last swap-interval call succeeded
    std::atomic<uint64_t> m_drawCount{0};       // written by the drawing thread, read by any
    std::atomic<uint64_t> m_presentedFrames{0}; // written by the drawing thread, read by any
    IDriverCallObserver* m_callObserver = nullptr;
};

extern CGFXDriverOpenGL GGFXDriver;

// Holds a grab of the driver's context for a scope; nothing while the driver
// has no context.
class CGLContextGrab
{
public:
    CGLContextGrab();
    ~CGLContextGrab();
    CGLContextGrab(const CGLContextGrab&) = delete;
    CGLContextGrab& operator=(const CGLContextGrab&) = delete;

private:
    GLContext* m_context;
};
