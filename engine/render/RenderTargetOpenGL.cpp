// Render targets and the driver's side of them: binding targets through the
// framebuffer cache, its sweep, clears and read-backs.
//
// The cache: one framebuffer object per combination of colour 0, colour 1
// and depth target, found by the map and listed in creation order in the
// entry array; an entry is deleted once it has not been bound for more than
// 60 frames. A target destroyed while an entry refers to it leaves the entry
// until it is swept or the cache is cleared (mode changes clear it).
#include "engine/render/RenderTargetOpenGL.h"

#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUFormatOpenGL.h"
#include "core/files/FileSystem.h"
#include "engine/resource/DDSWriter.h"

#include <GL/glew.h>
#include <lodepng.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

// --- CRenderTargetOpenGL ---

void CRenderTargetOpenGL::Create(unsigned width, unsigned height, EGPUFormat format, unsigned, unsigned)
{
    m_width = width;
    m_height = height;
    // The format is kept in one byte, so its enumeration value must fit in 0 to 255.
    m_format = static_cast<uint8_t>(format);
    const GPUFormat::SDesc& desc = GPUFormat::GetDesc(format);
    CGLContextGrab grab;
    // No pixels are passed in. The pixel format and type given here must describe the same texels
    // as the internal format, because CopyToCPU later reads them back from the texture to tell
    // OpenGL how to lay out its buffer.
    m_texture = GLCreateTexture(nullptr, static_cast<int>(width), static_cast<int>(height), desc.m_pixelFormat,
                                desc.m_internalFormat, desc.m_type, GL_TEXTURE_2D);
}

void CRenderTargetOpenGL::CreateBackBuffer(unsigned width, unsigned height)
{
    m_width = width;
    m_height = height;
    m_format = GPU_FORMAT_R8G8B8A8_UNORM;
    // The texture belongs to the driver. The pointer is fetched once, so if the driver replaces
    // its back buffer texture, this has to be called again.
    m_texture = GGFXDriver.GetBackBufferTexture();
    m_notOwner = true;
}

void CRenderTargetOpenGL::CreateCopy(const CRenderTargetOpenGL&) { m_notOwner = true; }

void CRenderTargetOpenGL::Destroy()
{
    // A borrowed texture is only forgotten, not deleted. Because the pointer is nulled in both
    // cases, a second Destroy finds nothing to delete.
    if (m_texture && !m_notOwner)
    {
        CGLContextGrab grab;
        GLDeleteTexture(m_texture);
    }
    m_texture = nullptr;
    m_format = GPU_FORMAT_NONE;
}

// Rows are packed tightly: the buffer holds exactly width x height texels,
// whatever the row length of a 1- or 2-byte format.
void CRenderTargetOpenGL::CopyToCPU(unsigned char*& pixels, int)
{
    SRenderTargetState saved;
    // SetTargets overwrites the driver's current state, so it has to be copied before the target
    // is bound for reading.
    GGFXDriver.GetRenderTargetState(&saved);
    // Binding to GL_FRAMEBUFFER sets the read framebuffer too, and a framebuffer object reads from
    // colour attachment 0 by default, which is why the target is passed as colour 0.
    GGFXDriver.SetTargets(this, nullptr, nullptr, false);
    // With the OpenGL default of 4, a row of 3 one-byte texels would take 4 bytes and overrun a
    // tightly sized buffer. The default is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(m_texture->m_width), static_cast<GLsizei>(m_texture->m_height),
                 m_texture->m_pixelFormat, m_texture->m_type, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GGFXDriver.SetRenderTargetState(saved);
}

// --- SRenderTargetState ---

namespace
{
// The pointers become integers because < on unrelated pointers has no specified order. Colour 0
// decides first, then colour 1, then depth. The flag and the viewport are left out, so states
// differing only in those share one framebuffer.
auto TargetKey(const SRenderTargetState& state)
{
    return std::make_tuple(reinterpret_cast<uintptr_t>(state.m_colour0), reinterpret_cast<uintptr_t>(state.m_colour1),
                           reinterpret_cast<uintptr_t>(state.m_depth));
}
} // namespace

bool SRenderTargetState::operator<(const SRenderTargetState& other) const
{
    return TargetKey(*this) < TargetKey(other);
}

bool SRenderTargetState::operator==(const SRenderTargetState& other) const
{
    return TargetKey(*this) == TargetKey(other);
}

// --- Binding targets ---

void CGFXDriverOpenGL::SetTargets(CRenderTargetOpenGL* colour0, CRenderTargetOpenGL* colour1,
                                  CRenderTargetOpenGL* depth, bool flag)
{
    // The observer is told before the test for unchanged targets, so it also sees calls that bind
    // nothing.
    if (m_callObserver)
    {
        SDriverCall call;
        call.m_kind = SDriverCall::SetTargets;
        call.m_objects[0] = colour0;
        call.m_objects[1] = colour1;
        call.m_objects[2] = depth;
        call.m_values[0] = flag ? 1 : 0;
        NotifyCall(call);
    }
    SRenderTargetState& current = m_renderTargetState;
    // The flag counts here though it is no part of the map's key: a call that changes only the
    // flag goes on, finds the same entry and binds it again.
    if (current.m_colour0 == colour0 && current.m_colour1 == colour1 && current.m_depth == depth &&
        current.m_flag == flag)
        return;
    // The new state must be stored before the lookup, as both the map search and CreateFramebuffer
    // read it from the member.
    current.m_colour0 = colour0;
    current.m_colour1 = colour1;
    current.m_depth = depth;
    current.m_flag = flag;

    FramebufferEntry* entry = nullptr;
    if (auto* found = m_framebufferMap.Find(current))
    {
        entry = found->second;
        // Attachments and draw buffers are stored in the framebuffer object, so binding it is
        // enough to bring them back.
        glBindFramebuffer(GL_FRAMEBUFFER, entry->m_framebuffer->m_name);
    }
    else
    {
        entry = CreateFramebuffer();
    }
    entry->m_lastUsedFrame = m_frameCounter;
    // The first target present gives the size: with only a depth target of 1024 x 1024, that is
    // the size. With no target at all, the previous size stays.
    for (const CRenderTargetOpenGL* target : {colour0, colour1, depth})
    {
        if (target)
        {
            m_targetWidth = target->GetWidth();
            m_targetHeight = target->GetHeight();
            break;
        }
    }
}

// Makes, binds and caches the framebuffer of the current targets. With both
// colour targets given, both are drawn to.
CGFXDriverOpenGL::FramebufferEntry* CGFXDriverOpenGL::CreateFramebuffer()
{
    const SRenderTargetState& current = m_renderTargetState;
    auto* entry = new FramebufferEntry{GLCreateFramebuffer(), m_frameCounter, current};
    m_framebufferEntries.PushBack(entry);
    m_framebufferMap.Insert(entry->m_state, entry);
    GLFramebuffer* framebuffer = entry->m_framebuffer;
    // The draw buffer calls below act on the bound framebuffer, so it must be bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->m_name);

    GLTexture* colour0 = current.m_colour0 ? current.m_colour0->GetTexture() : nullptr;
    GLTexture* colour1 = current.m_colour1 ? current.m_colour1->GetTexture() : nullptr;
    // A lone colour 1 still sits at attachment 1, so that attachment must be chosen as the draw
    // buffer. A depth-only framebuffer draws to no colour buffer.
    if (current.m_colour0 && current.m_colour1)
    {
        const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
    }
    else if (current.m_colour0)
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    else if (current.m_colour1)
        glDrawBuffer(GL_COLOR_ATTACHMENT1);
    else
        glDrawBuffer(GL_NONE);
    GLSetFramebufferAttachment(framebuffer, GL_COLOR_ATTACHMENT0, colour0);
    GLSetFramebufferAttachment(framebuffer, GL_COLOR_ATTACHMENT1, colour1);

    const CRenderTargetOpenGL* depth = current.m_depth;
    if (depth && GPUFormat::HasStencil(depth->GetFormat()))
    {
        GLSetFramebufferAttachment(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, depth->GetTexture());
    }
    else
    {
        // The combined attachment point covers depth and stencil, so it is emptied before the
        // depth texture is attached; the other order would detach the depth again.
        GLSetFramebufferAttachment(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
        if (depth)
            GLSetFramebufferAttachment(framebuffer, GL_DEPTH_ATTACHMENT, depth->GetTexture());
    }
    return entry;
}

void CGFXDriverOpenGL::GetRenderTargetState(SRenderTargetState* out) const { *out = m_renderTargetState; }

void CGFXDriverOpenGL::SetRenderTargetState(const SRenderTargetState& state)
{
    SetTargets(state.m_colour0, state.m_colour1, state.m_depth, state.m_flag);
    SetViewport(state.m_viewport);
}

// --- The cache ---

void CGFXDriverOpenGL::DeleteFramebufferEntry(FramebufferEntry* entry)
{
    // Only the OpenGL object and the entry go; the caller must take the entry out of the map and
    // the array.
    GLDeleteFramebuffer(entry->m_framebuffer);
    delete entry;
}

void CGFXDriverOpenGL::SweepFramebufferCache()
{
    // Going backwards, a removal moves only entries already visited.
    for (uint32_t i = m_framebufferEntries.Count(); i-- > 0;)
    {
        FramebufferEntry* entry = m_framebufferEntries[i];
        // An entry last bound in frame 100 survives frame 160 and goes in frame 161.
        if (m_frameCounter - entry->m_lastUsedFrame <= 60)
            continue;
        // The key lives inside the entry, so the map entry is erased before the entry is deleted.
        m_framebufferMap.Erase(entry->m_state);
        m_framebufferEntries.RemoveAt(i);
        DeleteFramebufferEntry(entry);
    }
}

void CGFXDriverOpenGL::ClearFramebufferCache()
{
    // The map holds the same pointers as the array, so each entry is deleted through the array
    // alone.
    for (uint32_t i = m_framebufferEntries.Count(); i-- > 0;)
        DeleteFramebufferEntry(m_framebufferEntries[i]);
    m_framebufferMap.Clear();
    m_framebufferEntries.Clear();
}

// --- Clears ---

void CGFXDriverOpenGL::ClearTargets(unsigned flags, Vec4 colour, float depth, unsigned char stencil)
{
    if (m_callObserver)
    {
        SDriverCall call;
        call.m_kind = SDriverCall::Clear;
        call.m_values[0] = flags;
        // Depth is reported in millionths: 0.5 becomes 500000.
        call.m_values[1] = static_cast<int64_t>(depth * 1000000.0f);
        call.m_values[2] = stencil;
        call.m_colour = colour;
        NotifyCall(call);
    }
    // These copies are needed at the end, where the members are reset before the states are
    // applied again.
    const uint8_t blendState = m_blendState;
    const uint8_t depthStencilState = m_depthStencilState;
    GLProgram* program = m_program;
    if (program)
    {
        glUseProgram(0);
        g_boundProgram = nullptr;
    }

    GLbitfield mask = 0;
    // The flags are bits: 1 clears colour, 2 depth and 4 stencil, so 3 clears colour and depth.
    if (flags & 1)
    {
        // glClear obeys the write masks. After a state such as BS_NO_COLOR_WRITE the colour would
        // otherwise stay as it was; the depth and stencil masks are opened below for the same
        // reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    else
    {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    if (flags & 2)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    if (flags & 4)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFFFFFFFF);
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
    }
    glClear(mask);

    for (CRenderTargetOpenGL* target :
         {m_renderTargetState.m_colour0, m_renderTargetState.m_colour1, m_renderTargetState.m_depth})
    {
        if (target)
            target->SetLastClearFrame(m_frameCounter);
    }

    // The clear changed what the shadow says: set it all again.
    m_blendState = BS_COUNT;
    // The COUNT values lie outside the tables and stand for no known state; a state that was
    // unknown before the clear is not applied again.
    m_depthStencilState = DSS_COUNT;
    m_program = nullptr;
    if (blendState != BS_COUNT)
        SetBlendState(static_cast<EBlendState>(blendState));
    if (depthStencilState != DSS_COUNT)
    {
        GLSetDepthStencilState(m_depthStencilStates[depthStencilState]);
        m_depthStencilState = depthStencilState;
    }
    GLUseProgram(program);
    m_program = program;
}

// --- Dumps ---

namespace
{
bool HasPNGExtension(const char* path)
{
    const size_t length = std::strlen(path);
    // The length test keeps the pointer from going before the start of a short name. Case is
    // ignored, so "a.PNG" counts.
    return length >= 4 && strcasecmp(path + length - 4, ".png") == 0;
}

// An RGBA8 picture as a PNG file; rows as read back (the picture's top first).
bool SavePNG(const char* path, unsigned width, unsigned height, const unsigned char* pixels)
{
    unsigned char* encoded = nullptr;
    size_t size = 0;
    // lodepng returns 0 on success and allocates the output with malloc, hence std::free; freeing
    // null does nothing.
    if (lodepng_encode32(&encoded, &size, pixels, width, height) != 0)
    {
        std::free(encoded);
        return false;
    }
    auto writer = GFileSystem.OpenFileForWrite(String(path));
    // Nothing is written to a file that did not open, and a short write counts as failure.
    bool written = writer->GetFile()->IsValid() && writer->Write(encoded, static_cast<uint32_t>(size)) == size;
    // Writes are buffered: a full disk may only show when the file closes.
    written = writer->GetFile()->Close() && written;
    std::free(encoded);
    return written;
}
} // namespace

// Sized for the format's texels, at least 4 bytes each. A ".png" name gets a
// PNG file (RGBA8 targets only), any other a DDS file.
bool CGFXDriverOpenGL::SaveRenderTargetToFile(const CRenderTargetOpenGL& target, const char* path, EImageFormat)
{
    if (!target.GetTexture())
        return false;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Saving rt %s\n", path);
    const size_t texelSize = std::max(4u, GPUFormat::GetSizeInBytes(target.GetFormat()));
    // Widening the first factor makes the whole product size_t: 16384 x 16384 texels of 16 bytes
    // would overflow 32 bits.
    std::unique_ptr<unsigned char[]> pixels(
        new unsigned char[size_t(target.GetWidth()) * target.GetHeight() * texelSize]);
    unsigned char* data = pixels.get();
    const_cast<CRenderTargetOpenGL&>(target).CopyToCPU(data, 0);
    bool saved = false;
    // For a PNG name, a target in another format fails before any file is opened.
    if (HasPNGExtension(path))
        saved = target.GetFormat() == GPU_FORMAT_R8G8B8A8_UNORM &&
                SavePNG(path, target.GetWidth(), target.GetHeight(), data);
    else
        saved = DDS::Save(path, target.GetFormat(), target.GetWidth(), target.GetHeight(), data);
    if (!saved)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save %s\n", path);
    return saved;
}
