#pragma once
// CGFXDriverOpenGL: the engine's one graphics device (global GGFXDriver). It
// creates the shared OpenGL context for the window, checks the OpenGL version
// and extensions the engine needs, builds the sampler objects and the
// driver's own vertex array, keeps the back-buffer texture the frame is drawn
// into, lists the displays' video modes, and brackets each frame, presenting
// it scaled to the window.
//
// Failure: a context without OpenGL 3.2 or without a required extension is
// fatal (log line, error box, exit status 1). Init and OnRenderCVarChanged do
// nothing without a context.
//
// Thread-safety: the methods are called by the renderer: start-up, mode
// changes and shutdown on the main thread, the frame bracket on the render
// job. Each takes the context itself where it calls OpenGL; the state shadow
// is touched only by the thread that owns the context.

#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderStates.h"
#include "engine/render/VideoModes.h"

#include <SDL.h>

#include <cstdint>

class GLContext;
class CRenderTargetOpenGL;
class CVertexBufferOpenGL;
struct GLBuffer;
struct GLProgram;
struct GLSampler;
struct GLTexture;
struct GLVertexArray;
struct GLVertexDecl;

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

    GLContext* GetContext() const { return m_context; }
    SDL_Window* GetWindow() const { return m_window; }
    GLTexture* GetBackBufferTexture() const { return m_backBufferTexture; }
    GLSampler* GetSampler(ESamplerState state) const { return m_samplers[state]; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    GLProgram* GetProgram() const { return m_program; } // the program the driver last made current
    CConstantBufferManagerOpenGL& GetConstantBufferManager() { return m_constantBufferManager; }

    // The anisotropy level of samplers 0 and 1 for a device maximum and a
    // value of r_anisotropy: 1 at 0, the maximum at 4.
    static int AnisotropyLevel(float deviceMaximum, int setting);
    // Files one SDL display mode into the list: modes narrower than 1024 or
    // not of 4 bytes per pixel are skipped; a mode of the same adapter and
    // size as the last entry adds its rate to it, unless that rate is the
    // entry's last one.
    static void AddDisplayMode(TDynArray<SDeviceMode>& modes, unsigned adapter, const SDL_DisplayMode& mode);

private:
    void CreateSamplers();
    void DeleteSamplers();
    void SetSwapInterval();
    // Binds the driver's vertex array with no attribute arrays enabled and
    // no array or element-array buffer bound.
    void BindOwnVertexArray();

    GLContext* m_context;
    SDL_Window* m_window;

    // State shadow: what the driver last set, so repeated sets are skipped.
    uint32_t m_primitiveType;
    uint32_t m_primitiveMode;
    uint8_t m_blendState;
    uint8_t m_depthStencilState;
    uint8_t m_rasterizerState;
    int32_t m_scissorRect[4]; // left, top, right, bottom
    GLProgram* m_program;
    uint8_t m_boundSamplerStates[TextureSlotCount];
    uint8_t m_wantedSamplerStates[TextureSlotCount];
    GLTexture* m_boundTextures[TextureSlotCount]; // entry 0 is unit 17, entries 1 to 17 units 0 to 16
    uint32_t m_boundTextureTargets[TextureSlotCount];
    GLVertexArray* m_boundVertexArray;
    CVertexBufferOpenGL* m_vertexBuffers[2]; // per vertex, per instance
    GLVertexDecl* m_appliedDecl;
    GLBuffer* m_boundIndexBuffer;
    GLBuffer* m_wantedIndexBuffer;
    GLVertexArray* m_ownVertexArray; // for instanced draws
    int32_t m_enabledAttributes;     // enabled on the own vertex array
    GLBuffer* m_constantBuffers[3];
    uint32_t m_targetWidth;
    uint32_t m_targetHeight;

    uint32_t m_frameCounter;
    GLSampler* m_samplers[SS_COUNT];
    GLTexture* m_backBufferTexture;
    CConstantBufferManagerOpenGL m_constantBufferManager;
    bool m_swapIntervalSet = true; // whether the last swap-interval call succeeded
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
