/*
 * Creates, fills and releases the GL textures behind two kinds of wrapper. A dynamic texture pairs
 * a texture with a pixel buffer of the same dimensions, and a write goes into the buffer first and
 * from there into the texture. The other wrapper holds one texture pointer plus an ownership flag,
 * which decides whether Destroy deletes the texture or just forgets it. Moves hand over pointer,
 * size and flag together, so an owned texture keeps a single owner.
 */
#include "engine/render/TextureWrappersOpenGL.h"

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUFormatOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/resource/Image.h"

#include <GL/glew.h>

#include <utility>

// --- CDynamicTextureOpenGL ---

void CDynamicTextureOpenGL::Create(unsigned width, unsigned height, EGPUFormat format)
{
    m_width = width;
    m_height = height;
    // Rows are tightly packed: 640 pixels of 4 bytes give a pitch of 2560, and with 480 rows the
    // pixel buffer takes 1228800 bytes.
    m_rowPitch = width * GPUFormat::GetSizeInBytes(format);
    const GPUFormat::SDesc& desc = GPUFormat::GetDesc(format);
    CGLContextGrab grab;
    m_texture = GLCreateTexture(nullptr, static_cast<int>(width), static_cast<int>(height), desc.m_pixelFormat,
                                desc.m_internalFormat, desc.m_type, GL_TEXTURE_2D);
    m_pixelBuffer = GLCreateDynamicPBuffer(nullptr, static_cast<int>(height * m_rowPitch));
}

// Takes no context itself, so the calling thread must already own it. The size is passed on
// unchecked and must not exceed height times row pitch. The upload reads the pixel buffer, so the
// buffer has to be written first.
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
    // Without this test a self-move would delete the texture and then take over the null left
    // behind.
    if (this != &other)
    {
        Destroy();
        TakeFrom(other);
    }
    return *this;
}

// Overwrites the members without releasing them, so the wrapper must hold nothing owned: the
// constructor starts empty and the assignment calls Destroy first. The source is left as an empty
// owner, and destroying it later deletes nothing.
void CTextureWrapperOpenGL::TakeFrom(CTextureWrapperOpenGL& other)
{
    m_texture = std::exchange(other.m_texture, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_notOwner = std::exchange(other.m_notOwner, false);
}

void CTextureWrapperOpenGL::Create(unsigned width, unsigned height, EGPUFormat format, const void* pixels, unsigned,
                                   unsigned)
{
    // The size stays 0 here, since it counts bytes uploaded from files. The flag is reset because
    // an earlier CreateCopy may have set it.
    m_size = 0;
    m_notOwner = false;
    const GPUFormat::SDesc& desc = GPUFormat::GetDesc(format);
    CGLContextGrab grab;
    m_texture = GLCreateTexture(pixels, static_cast<int>(width), static_cast<int>(height), desc.m_pixelFormat,
                                desc.m_internalFormat, desc.m_type, GL_TEXTURE_2D);
}

bool CTextureWrapperOpenGL::CreateFromFileInMem(const void* file, unsigned fileSize, unsigned char skipLevels)
{
    // Replacing a texture without releasing it would leak an owned one and
    // take ownership of a shared one.
    Destroy();
    Image* image = ImageLoadFromMemory(file, fileSize);
    // A volume texture has no target here: nothing could be uploaded.
    const unsigned target = image ? ImageGLGetTarget(image) : 0;
    if (!image || image->levelCount == 0 || target == 0)
    {
        ImageUnload(image);
        return false;
    }
    // The smallest level stays however many are skipped.
    const unsigned first = skipLevels < image->levelCount ? skipLevels : image->levelCount - 1;
    // Index of the last level in the new texture, counted from the first one kept. With 10 levels
    // and 2 skipped, first is 2 and highest 7, so 8 levels are uploaded; with 12 skipped, first is
    // 9 and highest 0.
    const unsigned highest = image->levelCount - first - 1;
    unsigned internalFormat = 0;
    const unsigned pixelFormat = ImageGLGetFormat(image, &internalFormat);
    const bool cube = target == GL_TEXTURE_CUBE_MAP;
    {
        CGLContextGrab grab;
        m_texture = GLCreateBlankTexture();
        *m_texture = GLTexture{m_texture->m_name,
                               image->levels[first].width,
                               image->levels[first].height,
                               internalFormat,
                               pixelFormat,
                               GL_UNSIGNED_BYTE,
                               target,
                               highest};
        glBindTexture(target, m_texture->m_name);
        // A mipmap filter is chosen just when there is more than one level. The maximum level
        // below must match what is uploaded: GL's default of 1000 would leave a chain that stops
        // before 1x1 incomplete.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, highest > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(highest));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = cube ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        if (cube)
            glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
        // The levels are in client memory with tightly packed rows: a pixel
        // buffer left bound (video frames) would be read instead.
        GLBindBuffer(nullptr, GL_PIXEL_UNPACK_BUFFER);
        // GL's default alignment of 4 would expect padded rows: 5 pixels of 3 bytes are 15 bytes,
        // but 16 would be read. The setting belongs to the context, so 4 is put back after the
        // upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (cube)
        {
            // The six face targets are consecutive GL values starting at positive X. If a face's
            // levels begin at index 10 and 2 are skipped, its upload starts at index 12.
            for (unsigned face = 0; face < 6; ++face)
                UploadLevels(*image, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, image->faceFirstLevel[face] + first,
                             highest + 1);
        }
        else
            UploadLevels(*image, GL_TEXTURE_2D, first, highest + 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(target, 0);
    }
    // GL has copied the level data by the time the upload calls return, so the image can go.
    ImageUnload(image);
    return true;
}

void CTextureWrapperOpenGL::UploadLevels(const Image& image, unsigned target, unsigned first, unsigned count)
{
    const bool compressed = ImageIsCompressed(&image);
    for (unsigned j = 0; j < count; ++j)
    {
        const ImageLevel& level = image.levels[first + j];
        const auto width = static_cast<GLsizei>(level.width);
        const auto height = static_cast<GLsizei>(level.height);
        if (compressed)
            glCompressedTexImage2D(target, static_cast<GLint>(j), m_texture->m_internalFormat, width, height, 0,
                                   static_cast<GLsizei>(level.size), level.data);
        else
            glTexImage2D(target, static_cast<GLint>(j), static_cast<GLint>(m_texture->m_internalFormat), width, height,
                         0, m_texture->m_pixelFormat, m_texture->m_type, level.data);
        // Adds up over calls, so a cube map ends with the bytes of all six faces; the count starts
        // from the 0 that Destroy left.
        m_size += level.size;
    }
}

// Borrows the pointer as it is now: the texture must outlive this wrapper's use of it, and a later
// change in the other wrapper is not seen here. Whatever this wrapper owned must be released
// beforehand.
void CTextureWrapperOpenGL::CreateCopy(CTextureWrapperOpenGL& other)
{
    m_texture = other.m_texture;
    m_size = 0;
    m_notOwner = true;
}

void CTextureWrapperOpenGL::CreateCopy(const CRenderTargetOpenGL& target)
{
    m_texture = target.GetTexture();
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
    // Cleared for borrowed textures too, so a second Destroy does nothing and the wrapper counts
    // as an owner again.
    m_texture = nullptr;
    m_size = 0;
    m_notOwner = false;
}
