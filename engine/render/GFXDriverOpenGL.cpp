/*
 * Brings up the OpenGL context, keeps the objects that live as long as it does, and ends each
 * frame by stretching a texture over the window. CreateGLContext makes and checks the context,
 * then Init builds the state records, samplers and vertex array. SetMode must follow before the
 * first EndFrame, which reads the texture it makes. The resets work as a pair: OpenGL is put back
 * first, guided by the shadow's record of what is bound, and then the shadow is emptied. Listing
 * the video modes uses SDL alone and needs no context.
 */
#include "engine/render/GFXDriverOpenGL.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInit.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUFormatOpenGL.h"
#include "engine/render/RenderVars.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>

// Constructed before main runs, so its constructor may touch only its own fields. Until
// CreateGLContext is called GetContext returns null and a CGLContextGrab does nothing.
CGFXDriverOpenGL GGFXDriver;

// The pointer is copied once, so the destructor releases the very context that was grabbed. That
// context must outlive the scope, which is why Shutdown, which deletes it, calls GrabContext
// directly instead of using this class.
CGLContextGrab::CGLContextGrab()
    : m_context(GGFXDriver.GetContext())
{
    if (m_context)
        m_context->GrabContext();
}

CGLContextGrab::~CGLContextGrab()
{
    if (m_context)
        m_context->ReleaseContext(false);
}

namespace
{
// Logs, tells the user over the window and ends the process: the engine
// cannot draw without these.
[[noreturn]] void FatalGraphicsError(SDL_Window* window, const char* logLine, const char* message)
{
    // The log line goes out first because the message box blocks until the user closes it.
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", logLine);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Graphics Error", message, window);
    std::exit(1);
}

// Reads flags that glewInit fills in, so it means nothing before that call. One missing extension
// is enough for false.
bool HasRequiredExtensions()
{
    return GLEW_EXT_texture_compression_s3tc && GLEW_EXT_texture_filter_anisotropic && GLEW_ARB_sampler_objects &&
           GLEW_ARB_instanced_arrays && GLEW_ARB_shader_bit_encoding && GLEW_ARB_vertex_type_2_10_10_10_rev;
}

// A mipmapped minification filter magnifies by nearest when it samples within
// a level by nearest.
unsigned MagFilterFor(unsigned minFilter)
{
    // OpenGL accepts only GL_NEAREST and GL_LINEAR for magnification, so the mipmapped values must
    // be reduced: GL_NEAREST_MIPMAP_LINEAR, which blends between levels but picks one texel within
    // each, becomes GL_NEAREST.
    switch (minFilter)
    {
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR: return GL_NEAREST;
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_LINEAR: return GL_LINEAR;
    }
    return minFilter;
}

// Writes text to the log as it stands, a line per message. The log cuts a
// message at its buffer, which would drop a long line's end of line (the
// extension list is several thousand characters), so such a line goes out in
// pieces that each end one.
void LogPlainText(const char* text)
{
    // The two characters held back are for the end of line added below and the terminating null.
    constexpr size_t Piece = CLogSystem::MessageSize - 2;
    while (*text)
    {
        const char* end = std::strchr(text, '\n');
        const size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
        size_t start = 0;
        // The test comes last so that an empty line is still logged once, as a bare end of line. A
        // line of exactly Piece characters gives one message, one of Piece + 1 gives two.
        do
        {
            const size_t count = std::min(Piece, length - start);
            GLogSystem.PrintF(nullptr, LOG_INFO, "%.*s\n", static_cast<int>(count), text + start);
            start += count;
        } while (start < length);
        // Steps over the end of line only if there was one; on the last line without it, one more
        // step would pass the terminating null.
        const size_t next = length + (end ? 1 : 0);
        text += next;
    }
}
} // namespace

CGFXDriverOpenGL::CGFXDriverOpenGL()
    : m_context(nullptr)
    , m_window(nullptr)
    , m_ownVertexArray(nullptr)
    , m_frameCounter(0)
    , m_blendStates{}
    , m_depthStencilStates{}
    , m_rasterStates{}
    , m_samplers{}
    , m_backBufferTexture(nullptr)
{
    // Makes no OpenGL call, so it can run here, where no context exists yet.
    ResetStateShadow();
}

// --- Start-up ---

void CGFXDriverOpenGL::CreateGLContext(SDL_Window* window, const TDynArray<SAdapter>& adapters, unsigned adapterIndex)
{
    if (m_context)
    {
        m_window = window;
        return;
    }
    m_context = new GLContext(window);
    glewExperimental = GL_TRUE; // core profiles need it for GLEW to load every entry point
    if (glewInit() != GLEW_OK || !GLEW_VERSION_3_2)
        FatalGraphicsError(window, "Failed to initialize GLEW. OpenGL 3.2 required.\n",
                           "OpenGL version is too old, must be at least 3.2.  Try installing latest graphics drivers");
    if (!HasRequiredExtensions())
        FatalGraphicsError(window, "Missing Required OpenGL extensions!",
                           "Missing required OpenGL extensions.  Try installing latest graphics drivers");
    // The caches must not claim a binding the new context does not have, or the first bind of that
    // object would be skipped.
    GLResetBindingCaches();
    GLInit();
    // The caller owns this array and frees it with delete[].
    char* info = GLGetInfo();
    LogPlainText(info);
    delete[] info;
    Init(adapters, adapterIndex);
    // The window is shown once the device is ready, and a black frame is presented at once because
    // a new back buffer's contents are undefined.
    SDL_ShowWindow(window);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    // Gives up the context held since its construction, so that the render job can grab it in
    // BeginFrame.
    m_context->ReleaseContext(false);
    m_window = window;
}

void CGFXDriverOpenGL::Init(const TDynArray<SAdapter>&, unsigned)
{
    if (!m_context)
        return;
    CGLContextGrab grab;
    CreateStateRecords();
    CreateSamplers();
    // A core profile has no usable default vertex array, so one must exist and be bound before any
    // attribute or element-array call. ResetState below binds it again and therefore has to come
    // after this.
    m_ownVertexArray = GLCreateVertexArray();
    BindOwnVertexArray();
    m_constantBufferManager.Init();
    // The first frame starts from the same state as every later one (front
    // faces clockwise among it), not from the context's defaults.
    ResetState();
}

bool CGFXDriverOpenGL::SetMode(unsigned width, unsigned height, const SRefreshRate&, bool, bool, SDL_Window*)
{
    CGLContextGrab grab;
    // Cached framebuffers are found by their targets and may refer to the old texture, so they go
    // before it is deleted.
    ClearFramebufferCache();
    GLDeleteTexture(m_backBufferTexture);
    const GPUFormat::SDesc& rgba = GPUFormat::GetDesc(GPU_FORMAT_R8G8B8A8_UNORM);
    m_backBufferTexture = GLCreateTexture(nullptr, static_cast<int>(width), static_cast<int>(height),
                                          rgba.m_pixelFormat, rgba.m_internalFormat, rgba.m_type, GL_TEXTURE_2D);
    return true;
}

// --- Video modes ---

void CGFXDriverOpenGL::ReleaseAdapetrs(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes)
{
    adapters.Clear();
    modes.Clear();
}

void CGFXDriverOpenGL::AddDisplayMode(TDynArray<SDeviceMode>& modes, unsigned adapter, const SDL_DisplayMode& mode)
{
    // The test is on bytes, not bits: a 24-bit format padded to 32 passes, a 16-bit one does not.
    if (mode.w < 1024 || SDL_ISPIXELFORMAT_FOURCC(mode.format) || SDL_BYTESPERPIXEL(mode.format) != 4)
        return;
    const uint32_t width = static_cast<uint32_t>(mode.w);
    const uint32_t height = static_cast<uint32_t>(mode.h);
    // Only the last entry is compared, which relies on SDL listing modes sorted by size. For one
    // adapter, 1920x1080 at 144, 60 and 60 followed by 1280x720 at 60 gives two entries, with
    // rates 144, 60 and 60.
    if (modes.Count() == 0 || modes.Back().m_adapter != adapter || modes.Back().m_width != width ||
        modes.Back().m_height != height)
    {
        SDeviceMode entry;
        entry.m_adapter = adapter;
        entry.m_width = width;
        entry.m_height = height;
        modes.PushBack(std::move(entry));
    }
    // SDL gives 0 for a rate it does not know: the mode is listed, its rate
    // left to the default entry of the options.
    if (mode.refresh_rate <= 0)
        return;
    // SDL gives the rate in whole hertz, hence the denominator 1.
    const SRefreshRate rate{static_cast<uint32_t>(mode.refresh_rate), 1};
    TDynArray<SRefreshRate>& rates = modes.Back().m_refreshRates;
    if (rates.Count() == 0 || rates.Back().m_numerator != rate.m_numerator ||
        rates.Back().m_denominator != rate.m_denominator)
        rates.PushBack(rate);
}

void CGFXDriverOpenGL::GatherVideoModes(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes)
{
    ReleaseAdapetrs(adapters, modes);
    // Negative on failure, in which case the loop does not run and both lists stay empty.
    const int displays = SDL_GetNumVideoDisplays();
    for (int display = 0; display < displays; ++display)
    {
        // Zeroed so that a failed query leaves a desktop size of 0 by 0 rather than stray values.
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(display, &desktop);
        SAdapter adapter;
        const char* name = SDL_GetDisplayName(display);
        char fallback[32];
        std::snprintf(fallback, sizeof(fallback), "Display %d", display);
        adapter.m_name = UniString::FromString(name ? name : fallback);
        adapter.m_desktopWidth = static_cast<uint32_t>(desktop.w);
        adapter.m_desktopHeight = static_cast<uint32_t>(desktop.h);
        // SDL reports only displays that are connected, and each can carry a
        // desktop full-screen window.
        adapter.m_attached = true;
        // One adapter is added per display, in order, so the display number stored in a mode's
        // m_adapter is also the index into this list.
        adapters.PushBack(std::move(adapter));
        const int count = SDL_GetNumDisplayModes(display);
        for (int index = 0; index < count; ++index)
        {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(display, index, &mode) == 0)
                AddDisplayMode(modes, static_cast<unsigned>(display), mode);
        }
    }
}

// --- State records and samplers ---

void CGFXDriverOpenGL::CreateStateRecords()
{
    // The state number indexes both arrays, so each description table must follow the order of its
    // enumeration and have an entry for every value below the count.
    for (unsigned state = 0; state < DSS_COUNT; ++state)
        m_depthStencilStates[state] = MakeGLDepthStencilState(GDepthStencilStateDescArr[state]);
    for (unsigned state = 0; state < BS_COUNT; ++state)
        m_blendStates[state] = MakeGLBlendState(GBlendStateDescArr[state]);
    for (unsigned state = 0; state < RS_COUNT; ++state)
        m_rasterStates[state] = MakeGLRasterState(GRasterizerStateDescArr[state]);
}

int CGFXDriverOpenGL::AnisotropyLevel(float deviceMaximum, int setting)
{
    // Settings outside 0 to 4 are clamped. With a device maximum of 16, setting 1 gives 15 * 0.25
    // + 0.5 = 4.25, cut to 4, plus 1 = 5; setting 2 gives 9.
    const float fraction = setting < 0 ? 0.0f : setting > 4 ? 1.0f : setting * 0.25f;
    return static_cast<int>((deviceMaximum - 1.0f) * fraction + 0.5f) + 1;
}

void CGFXDriverOpenGL::CreateSamplers()
{
    // Stays 1 if the query writes nothing, which makes every level 1, that is, no anisotropy.
    float deviceMaximum = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &deviceMaximum);
    const float anisotropy = static_cast<float>(AnisotropyLevel(deviceMaximum, VAnisotropy.GetInt()));
    for (unsigned state = 0; state < SS_COUNT; ++state)
    {
        const SSamplerStateDesc& desc = GSamplerStateDescArr[state];
        const bool anisotropic = state == SS_ANISOTROPIC_WRAP || state == SS_ANISOTROPIC_CLAMP;
        m_samplers[state] = GLCreateSampler(desc.m_filter, MagFilterFor(desc.m_filter), desc.m_address,
                                            anisotropic ? anisotropy : 1.0f, desc.m_depthCompare);
    }
}

void CGFXDriverOpenGL::DeleteSamplers()
{
    // Taken by reference so that each slot is nulled as its sampler goes, leaving no stale pointer
    // for GetSampler to return.
    for (GLSampler*& sampler : m_samplers)
        GLDeleteSampler(std::exchange(sampler, nullptr));
}

void CGFXDriverOpenGL::OnRenderCVarChanged()
{
    if (!m_context)
        return;
    // Pointers obtained from GetSampler earlier are stale after this. The shadow holds state
    // numbers, not sampler objects; once EndFrame has emptied it, the next draws bind the new
    // samplers.
    CGLContextGrab grab;
    DeleteSamplers();
    CreateSamplers();
}

// --- Frame bracket ---

void CGFXDriverOpenGL::BeginFrame(CRenderTargetOpenGL&)
{
    SweepFramebufferCache();
    ++m_frameCounter;
    // Held until EndFrame releases it, which is why the state and draw calls in between take no
    // grab of their own. Each BeginFrame needs its EndFrame.
    m_context->GrabContext();
}

void CGFXDriverOpenGL::EndFrame()
{
    // Clears what the frame's last pass left bound, so that it cannot affect the quad drawn below.
    ResetOpenGLState();
    ResetStateShadow();
    glBindFramebuffer(GL_FRAMEBUFFER, g_backBufferFBO);
    // Stored by columns: x becomes 2x - 1 and y becomes 1 - 2y. Point (0, 0) lands at the top left
    // (-1, 1) and (1, 1) at the bottom right (1, -1), so a unit square with y pointing down fills
    // the viewport.
    const float projection[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    std::memcpy(g_projMatrix, projection, sizeof(projection));
    int width = 0;
    int height = 0;
    // Asked for every frame because the window may differ from the size given to SetMode: a
    // 1280x720 texture in a 1920x1080 window is enlarged 1.5 times, hence the linear filter.
    SDL_GetWindowSize(m_window, &width, &height);
    GLSetViewport(0, 0, width, height);
    GLSetTexture(m_backBufferTexture->m_name, GL_LINEAR);
    GLDrawQuad(0, 0, 0, 0, true);
    SetSwapInterval();
    SDL_GL_SwapWindow(m_window);
    // Counted after the swap. The release pairs with the acquire in GetPresentedFrameCount, so a
    // thread that sees the new count also sees what was written before it.
    m_presentedFrames.fetch_add(1, std::memory_order_release);
    m_context->ReleaseContext(false);
}

void CGFXDriverOpenGL::SetSwapInterval()
{
    // Called before each swap, so a change of the variable takes effect with the next frame.
    const bool succeeded = SDL_GL_SetSwapInterval(VVsync.GetInt() != 0 ? 1 : 0) == 0;
    // Logs only the first of a run of failures, as this is called every frame: fail, fail,
    // succeed, fail gives two log lines.
    if (!succeeded && m_swapIntervalSet)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "OGL: Vsync cannot be set because SDL_GL_SetSwapInterval failed.\n");
    m_swapIntervalSet = succeeded;
}

// --- State resets ---

void CGFXDriverOpenGL::ResetStateShadow()
{
    m_primitiveType = PT_UNDEFINED;
    m_primitiveMode = 0;
    // Each count is one past the last real state, so no request can equal it and the next set
    // reaches OpenGL.
    m_blendState = BS_COUNT;
    m_depthStencilState = DSS_COUNT;
    m_rasterizerState = RS_COUNT;
    // No caller passes this, so the first SetScissorRect always reaches GL
    // (an empty rectangle must not be taken for the box GL starts with).
    m_scissorRect = {-1, -1, -1, -1};
    m_program = nullptr;
    // memset fills bytes, which works because the entries are uint8_t.
    std::memset(m_boundSamplerStates, NoSamplerState, sizeof(m_boundSamplerStates));
    std::memset(m_wantedSamplerStates, NoSamplerState, sizeof(m_wantedSamplerStates));
    m_targetWidth = 0;
    m_targetHeight = 0;
    for (unsigned slot = 0; slot < TextureSlotCount; ++slot)
    {
        m_boundTextures[slot] = nullptr;
        m_boundTextureTargets[slot] = 0;
    }
    m_boundVertexArray = nullptr;
    m_vertexBuffers[0] = m_vertexBuffers[1] = nullptr;
    m_appliedDecl = nullptr;
    m_boundIndexBuffer = nullptr;
    m_wantedIndexBuffer = nullptr;
    m_enabledAttributes = 0;
    m_constantBuffers[0] = m_constantBuffers[1] = m_constantBuffers[2] = nullptr;
    m_renderTargetState = SRenderTargetState();
}

void CGFXDriverOpenGL::BindOwnVertexArray()
{
    // Must come first: the enabled attributes and the element-array binding belong to the bound
    // vertex array, so the calls below would otherwise change another one. m_boundVertexArray is
    // left for the caller to update.
    GLBindVertexArray(m_ownVertexArray);
    for (int i = 0; i < m_enabledAttributes; ++i)
        glDisableVertexAttribArray(i);
    m_enabledAttributes = 0;
    GLBindBuffer(nullptr, GL_ARRAY_BUFFER);
    GLBindBuffer(nullptr, GL_ELEMENT_ARRAY_BUFFER);
}

void CGFXDriverOpenGL::ResetOpenGLState()
{
    GLResetState();
    BindOwnVertexArray();
    for (unsigned slot = 0; slot < TextureSlotCount; ++slot)
    {
        // Only units the shadow knows to be in use are cleared.
        if (!m_boundTextures[slot])
            continue;
        const unsigned unit = slot == 0 ? TextureSlotCount - 1 : slot - 1;
        GLUnsetTexture(m_boundTextureTargets[slot], unit);
        // A bound sampler object overrides the texture's own filter settings, so one left here
        // would decide how a later texture on this unit is read.
        glBindSampler(unit, 0);
    }
    for (unsigned slot = 0; slot < CB_COUNT; ++slot)
        GLBindBufferBase(slot, nullptr); // the cache skips the points not bound
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
}

void CGFXDriverOpenGL::ResetState()
{
    // This order matters: the first call reads m_boundTextures and m_enabledAttributes, which the
    // second one clears. Swapped, the textures would stay bound and the attributes enabled.
    ResetOpenGLState();
    ResetStateShadow();
}

// --- Shutdown ---

void CGFXDriverOpenGL::Shutdown(bool)
{
    if (!m_context)
        return;
    m_context->GrabContext(); // ends with the context's destruction
    std::memset(m_blendStates, 0, sizeof(m_blendStates));
    std::memset(m_depthStencilStates, 0, sizeof(m_depthStencilStates));
    std::memset(m_rasterStates, 0, sizeof(m_rasterStates));
    // From here to GLShutdown OpenGL objects are deleted, which needs the context current, so all
    // of it precedes the deletion of the context.
    DeleteSamplers();
    GLDeleteVertexArray(std::exchange(m_ownVertexArray, nullptr));
    m_constantBufferManager.Shutdown();
    GLDeleteTexture(std::exchange(m_backBufferTexture, nullptr));
    ClearFramebufferCache();
    GLShutdown();
    GLResetBindingCaches();
    delete std::exchange(m_context, nullptr);
    // The driver owns the window once CreateGLContext has stored it. It goes last because the
    // context was made for it.
    SDL_DestroyWindow(std::exchange(m_window, nullptr));
}
