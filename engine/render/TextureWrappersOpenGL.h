#pragma once
// The texture wrappers: CDynamicTextureOpenGL, a texture the CPU rewrites
// each frame (video frames) through a pixel-unpack buffer, and
// CTextureWrapperOpenGL, a texture made from pixels, from an image file in
// memory, or shared with another wrapper.
//
// Wrappers are created empty, filled by Create and emptied by Destroy; the
// destructors release nothing. Create and Destroy take the shared context
// and may run on any thread; CDynamicTextureOpenGL::WriteData runs on the
// render job, which owns the context already. A file that does not decode
// (or is a volume texture) makes CreateFromFileInMem return false with no
// texture; nothing is logged for it.

#include "engine/resource/GPUFormat.h"

#include <cstdint>

class CRenderTargetOpenGL;
struct GLBuffer;
struct GLTexture;
struct Image;

class CDynamicTextureOpenGL
{
public:
    void Create(unsigned width, unsigned height, EGPUFormat format);
    // Replaces the whole image: size bytes, rows of GetRowPitch bytes.
    void WriteData(const void* data, unsigned size);
    void Destroy();

    GLTexture* GetTexture() const { return m_texture; }
    GLBuffer* GetPixelBuffer() const { return m_pixelBuffer; }
    unsigned GetRowPitch() const { return m_rowPitch; }
    int64_t GetLastWriteFrame() const { return m_lastWriteFrame; }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_rowPitch = 0; // width x element size
    GLTexture* m_texture = nullptr;
    GLBuffer* m_pixelBuffer = nullptr; // height x row pitch bytes
    int64_t m_lastWriteFrame = -1;
};

class CTextureWrapperOpenGL
{
public:
    CTextureWrapperOpenGL() = default;
    CTextureWrapperOpenGL(CTextureWrapperOpenGL&& other) noexcept;
    CTextureWrapperOpenGL& operator=(CTextureWrapperOpenGL&& other) noexcept;

    // A single-level 2D texture from tightly packed pixels (or none); the
    // pitch and size are not used.
    void Create(unsigned width, unsigned height, EGPUFormat format, const void* pixels, unsigned rowPitch,
                unsigned size);
    // A 2D or cube texture from a DDS, PNG, TGA or JPEG file read whole into
    // memory, without its skipLevels largest mip levels (the smallest level
    // is always kept). What the wrapper held before is released first.
    // Returns whether a texture was made.
    bool CreateFromFileInMem(const void* file, unsigned fileSize, unsigned char skipLevels);
    // Shares the other wrapper's texture without owning it.
    void CreateCopy(CTextureWrapperOpenGL& other);
    // Shares the render target's texture without owning it.
    void CreateCopy(const CRenderTargetOpenGL& target);
    // Deletes the texture when this wrapper owns it.
    void Destroy();

    GLTexture* GetTexture() const { return m_texture; }
    unsigned GetSize() const { return m_size; }
    bool IsOwner() const { return !m_notOwner; }

private:
    void TakeFrom(CTextureWrapperOpenGL& other);
    // Uploads levels first to first + count - 1 of one face as levels 0 up.
    void UploadLevels(const Image& image, unsigned target, unsigned first, unsigned count);

    GLTexture* m_texture = nullptr;
    uint32_t m_size = 0; // bytes of the uploaded levels, counted for textures made from files
    bool m_notOwner = false;
};
