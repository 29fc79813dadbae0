#include "engine/render/TextureWrappersOpenGL.h"

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/RenderStandIn.h"

#include <GL/glew.h>

#include <utility>

// --- CDynamicTextureOpenGL ---

void CDynamicTextureOpenGL::Create(unsigned width, unsigned height, EGPUFormat format)
{
    m_width = width;
    m_height = height;
    m_rowPitch = width * GPUFormat::GetSizeInBytes(format);
    const GPUFormat::SDesc& desc = GPUFormat::GetDesc(format);
    CGLContextGrab grab;
    m_texture = GLCreateTexture(nullptr, static_cast<int>(width), static_cast<int>(height), desc.m_pixelFormat,
                                desc.m_internalFormat, desc.m_type, GL_TEXTURE_2D);
    m_pixelBuffer = GLCreateDynamicPBuffer(nullptr, static_cast<int>(height * m_rowPitch));
}

void CDynamicTextureOpenGL::WriteData(const void* data, unsigned size)
{
    m_lastWriteFrame = GRender.GetFrameNumber();
    GLWritePBuffer(m_pixelBuffer, data, static_cast<int>(size));
    GLUploadBufferToTexture(m_pixelBuffer, m_texture, static_cast<int>(m_width), static_cast<int>(m_height));
}

void CDynamicTextureOpenGL::Destroy()
{
    {
        CGLContextGrab grab;
        GLDeleteTexture(std::exchange(m_texture, nullptr));
        GLDeleteBuffer(std::exchange(m_pixelBuffer, nullptr));
    }
    m_width = 0;
    m_height = 0;
    m_rowPitch = 0;
}

// --- CTextureWrapperOpenGL ---

CTextureWrapperOpenGL::CTextureWrapperOpenGL(CTextureWrapperOpenGL&& other) noexcept { TakeFrom(other); }

CTextureWrapperOpenGL& CTextureWrapperOpenGL::operator=(CTextureWrapperOpenGL&& other) noexcept
{
    if (this != &other)
    {
        Destroy();
        TakeFrom(other);
    }
    return *this;
}

void CTextureWrapperOpenGL::TakeFrom(CTextureWrapperOpenGL& other)
{
    m_texture = std::exchange(other.m_texture, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_notOwner = std::exchange(other.m_notOwner, false);
}

void CTextureWrapperOpenGL::Create(unsigned width, unsigned height, EGPUFormat format, const void* pixels, unsigned,
                                   unsigned)
{
    m_size = 0;
    m_notOwner = false;
    const GPUFormat::SDesc& desc = GPUFormat::GetDesc(format);
    CGLContextGrab grab;
    m_texture = GLCreateTexture(pixels, static_cast<int>(width), static_cast<int>(height), desc.m_pixelFormat,
                                desc.m_internalFormat, desc.m_type, GL_TEXTURE_2D);
}

void CTextureWrapperOpenGL::CreateCopy(CTextureWrapperOpenGL& other)
{
    m_texture = other.m_texture;
    m_size = 0;
    m_notOwner = true;
}

void CTextureWrapperOpenGL::Destroy()
{
    if (!m_notOwner && m_texture)
    {
        CGLContextGrab grab;
        GLDeleteTexture(m_texture);
    }
    m_texture = nullptr;
    m_size = 0;
    m_notOwner = false;
}
