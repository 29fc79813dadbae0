#pragma once
// CRenderTargetOpenGL: a 2D texture the renderer draws into, with its size
// and format; the renderer owns its targets by value and binds them through
// the driver (CGFXDriverOpenGL::SetTargets), which keeps one framebuffer
// object per combination of bound targets. SRenderTargetState is such a
// combination with its viewport.
//
// Failure: nothing is reported; a target whose texture was never made binds
// as no attachment, and an incomplete framebuffer draws nothing.
//
// Thread-safety: Create and Destroy grab the shared context and may run on
// any thread (the main thread at mode changes); CopyToCPU runs on the thread
// that owns the context. The destructor releases nothing: Destroy does.

#include "core/math/Rect.h"
#include "engine/resource/GPUFormat.h"

#include <cstdint>

struct GLTexture;

class CRenderTargetOpenGL
{
public:
    CRenderTargetOpenGL() = default;

    // A single-level texture of the format; the mip and sample counts are
    // not used.
    void Create(unsigned width, unsigned height, EGPUFormat format, unsigned mipCount, unsigned sampleCount);
    // Wraps the driver's back-buffer texture (RGBA8) without owning it.
    void CreateBackBuffer(unsigned width, unsigned height);
    // Marks the target as not owning its texture; nothing is read from the
    // argument.
    void CreateCopy(const CRenderTargetOpenGL& other);
    // Deletes an owned texture; the texture becomes null and the format none.
    void Destroy();
    // Reads level 0 into the caller's buffer, which holds width x height
    // texels of the texture's format; the size is not used.
    void CopyToCPU(unsigned char*& pixels, int size);
    void AssertIsEmpty() const {}

    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    EGPUFormat GetFormat() const { return static_cast<EGPUFormat>(m_format); }
    GLTexture* GetTexture() const { return m_texture; }
    bool IsOwner() const { return !m_notOwner; }
    uint32_t GetLastClearFrame() const { return m_lastClearFrame; }
    // The driver stamps a target bound while it clears.
    void SetLastClearFrame(uint32_t frame) { m_lastClearFrame = frame; }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint8_t m_format = GPU_FORMAT_NONE;
    GLTexture* m_texture = nullptr;
    bool m_notOwner = false; // the back buffer or a copy: Destroy leaves the texture alone
    uint32_t m_lastClearFrame = 0;
};

// The bound targets (null for none), the viewport and the renderer's flag.
// Order and equality compare the three targets only, as pointer values: the
// framebuffer cache is keyed by them.
struct SRenderTargetState
{
    CRenderTargetOpenGL* m_colour0 = nullptr;
    CRenderTargetOpenGL* m_colour1 = nullptr;
    CRenderTargetOpenGL* m_depth = nullptr;
    Rect m_viewport = {0, 0, 0, 0};
    bool m_flag = false;

    bool operator<(const SRenderTargetState& other) const;
    bool operator==(const SRenderTargetState& other) const;
};

// The image format asked of a render-target dump; dumps are always DDS.
enum EImageFormat : uint32_t;
