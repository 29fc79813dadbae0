// Textures made from image files in memory: every level uploaded (after the
// skipped ones) reads back from OpenGL with its size and bytes, for DDS mip
// chains (compressed, uncompressed, cube maps), PNG and TGA.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tests/engine/resource/ImageTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ImageFixtures;

namespace
{
struct SLevelInGL
{
    GLint width;
    GLint height;
    std::string bytes;
};

// Reads one level of one face (a cube face target, or GL_TEXTURE_2D) under
// the caller's grab: its size and its bytes as stored (S3TC blocks for the
// compressed formats, rows packed tightly otherwise).
SLevelInGL ReadLevel(const GLTexture& texture, unsigned faceTarget, GLint level)
{
    SLevelInGL read{};
    glBindTexture(texture.m_target, texture.m_name);
    glGetTexLevelParameteriv(faceTarget, level, GL_TEXTURE_WIDTH, &read.width);
    glGetTexLevelParameteriv(faceTarget, level, GL_TEXTURE_HEIGHT, &read.height);
    GLint compressed = 0;
    glGetTexLevelParameteriv(faceTarget, level, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed)
    {
        GLint size = 0;
        glGetTexLevelParameteriv(faceTarget, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
        read.bytes.resize(static_cast<size_t>(size));
        glGetCompressedTexImage(faceTarget, level, read.bytes.data());
    }
    else
    {
        const size_t pixelBytes = texture.m_pixelFormat == GL_BGR || texture.m_pixelFormat == GL_RGB ? 3 : 4;
        read.bytes.resize(size_t(read.width) * size_t(read.height) * pixelBytes);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(faceTarget, level, texture.m_pixelFormat, texture.m_type, read.bytes.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    glBindTexture(texture.m_target, 0);
    return read;
}

GLint TextureParameter(const GLTexture& texture, GLenum parameter)
{
    GLint value = 0;
    glBindTexture(texture.m_target, texture.m_name);
    glGetTexParameteriv(texture.m_target, parameter, &value);
    glBindTexture(texture.m_target, 0);
    return value;
}

bool IsTextureName(uint32_t name)
{
    CGLContextGrab grab;
    return glIsTexture(name) == GL_TRUE;
}

// Every stored level of a DDS chain of the header's size, level 0 first.
size_t ChainBytes(const SDDSHeader& header, unsigned blockBytes, unsigned pixelBytes)
{
    size_t total = 0;
    for (uint32_t k = 0; k < header.mipMapCount; ++k)
    {
        const uint32_t width = std::max(header.width >> k, 1u);
        const uint32_t height = std::max(header.height >> k, 1u);
        total += blockBytes ? size_t(blockBytes) * ((width + 3) / 4) * ((height + 3) / 4)
                            : size_t(pixelBytes) * width * height;
    }
    return total;
}

std::string PNGFile(const std::string& rgba, unsigned width, unsigned height)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    lodepng_encode32(&out, &size, reinterpret_cast<const unsigned char*>(rgba.data()), width, height);
    std::string file(reinterpret_cast<const char*>(out), size);
    free(out);
    return file;
}

// Uploads the file and checks each uploaded level of each face against the
// decoded image's level first + j: size, bytes, and the wrapper's byte count.
void ExpectUploaded(const std::string& file, unsigned char skip, unsigned first, unsigned count)
{
    const ImagePtr source = Decode(file);
    ASSERT_TRUE(source);
    CTextureWrapperOpenGL wrapper;
    ASSERT_TRUE(wrapper.CreateFromFileInMem(file.data(), static_cast<unsigned>(file.size()), skip));
    const GLTexture& texture = *wrapper.GetTexture();
    EXPECT_EQ(texture.m_maxLevel, count - 1);
    EXPECT_EQ(texture.m_width, source->levels[first].width);
    EXPECT_EQ(texture.m_height, source->levels[first].height);

    const bool cube = source->type == IMAGE_TYPE_CUBE;
    uint32_t uploadedBytes = 0;
    CGLContextGrab grab;
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), count > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_S), cube ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    for (unsigned face = 0; face < (cube ? 6u : 1u); ++face)
    {
        const unsigned faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        const unsigned faceFirst = cube ? source->faceFirstLevel[face] : 0;
        for (unsigned j = 0; j < count; ++j)
        {
            const ImageLevel& level = source->levels[faceFirst + first + j];
            const SLevelInGL read = ReadLevel(texture, faceTarget, static_cast<GLint>(j));
            EXPECT_EQ(read.width, static_cast<GLint>(level.width)) << "face " << face << " level " << j;
            EXPECT_EQ(read.height, static_cast<GLint>(level.height)) << "face " << face << " level " << j;
            EXPECT_TRUE(read.bytes == LevelBytes(level)) << "face " << face << " level " << j;
            uploadedBytes += level.size;
        }
        // Nothing beyond the highest level.
        EXPECT_EQ(ReadLevel(texture, faceTarget, static_cast<GLint>(count)).width, 0);
    }
    EXPECT_EQ(wrapper.GetSize(), uploadedBytes);
    glBindTexture(texture.m_target, 0);
    wrapper.Destroy();
}
} // namespace

TEST(TextureFromFile, DDSChainsUploadFromTheFirstLevelNotSkipped)
{
    REQUIRE_GL_DEVICE();
    // 24-bit 512x512 with its full chain keeps all 10 levels; rows of the
    // small levels (3 and 6 bytes) are not 4-byte aligned.
    SDDSHeader bgr = DDSUncompressed(false, 512, 512, 10);
    const std::string bgrFile = DDSFile(bgr, ChainBytes(bgr, 0, 3));
    // DXT1 64x64 with 7 stored levels keeps 5 (64 down to 4).
    SDDSHeader dxt1 = DDSCompressed("DXT1", 64, 64, 7);
    const std::string dxt1File = DDSFile(dxt1, ChainBytes(dxt1, 8, 0));
    // DXT5 cube map of 32x32 with 6 stored levels keeps 4 per face.
    SDDSHeader cube = DDSCompressed("DXT5", 32, 32, 6);
    cube.caps2 = DDSCaps2Cube;
    const std::string cubeFile = DDSFile(cube, 6 * ChainBytes(cube, 16, 0));
    // 32-bit 8x4 without mip levels.
    SDDSHeader bgra = DDSUncompressed(true, 8, 4);
    const std::string bgraFile = DDSFile(bgra, ChainBytes(bgra, 0, 4));

    struct SCase
    {
        const char* name;
        const std::string& file;
        unsigned char skip;
        unsigned first;
        unsigned count;
    };
    const SCase cases[] = {
        {"BGR, none skipped", bgrFile, 0, 0, 10},
        {"BGR, two skipped", bgrFile, 2, 2, 8},
        {"BGR, all but the last skipped", bgrFile, 9, 9, 1},
        {"BGR, more skipped than stored", bgrFile, 20, 9, 1},
        {"DXT1, none skipped", dxt1File, 0, 0, 5},
        {"DXT1, one skipped", dxt1File, 1, 1, 4},
        {"DXT1, more skipped than kept", dxt1File, 6, 4, 1},
        {"DXT5 cube, none skipped", cubeFile, 0, 0, 4},
        {"DXT5 cube, two skipped", cubeFile, 2, 2, 2},
        {"DXT5 cube, more skipped than kept", cubeFile, 5, 3, 1},
        {"BGRA, one level, skip ignored", bgraFile, 3, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectUploaded(c.file, c.skip, c.first, c.count);
    }
}

TEST(TextureFromFile, DecodedFilesUploadTheirPixels)
{
    REQUIRE_GL_DEVICE();
    STGAHeader tga;
    tga.width = 3; // rows of 9 bytes
    tga.height = 2;
    const std::string tgaFile = TGAFile(tga, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    const std::string pngFile =
        PNGFile(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}), 3, 2);
    for (const std::string* file : {&tgaFile, &pngFile})
        ExpectUploaded(*file, 2, 0, 1);
}

TEST(TextureFromFile, UploadIgnoresAPixelBufferLeftBound)
{
    REQUIRE_GL_DEVICE();
    // A video frame's upload leaves its pixel-unpack buffer bound.
    CDynamicTextureOpenGL video;
    video.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM);
    {
        CGLContextGrab grab;
        const std::string frame(64, '\x55');
        video.WriteData(frame.data(), 64);
    }
    SDDSHeader bgra = DDSUncompressed(true, 4, 4, 3);
    ExpectUploaded(DDSFile(bgra, ChainBytes(bgra, 0, 4)), 1, 1, 2);
    video.Destroy();
}

TEST(TextureFromFile, FilesThatMakeNoTextureLeaveTheWrapperEmpty)
{
    REQUIRE_GL_DEVICE();
    SDDSHeader volume = DDSUncompressed(true, 4, 4);
    volume.caps2 = 0x200000;
    struct SCase
    {
        const char* name;
        std::string file;
    };
    const SCase cases[] = {
        {"not an image", "plain text, not an image"},
        {"volume texture", DDSFile(volume, 64)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextureWrapperOpenGL wrapper;
        EXPECT_FALSE(wrapper.CreateFromFileInMem(c.file.data(), static_cast<unsigned>(c.file.size()), 0));
        EXPECT_EQ(wrapper.GetTexture(), nullptr);
        EXPECT_EQ(wrapper.GetSize(), 0u);
    }
}

TEST(TextureFromFile, ReplacingATextureReleasesWhatTheWrapperHeld)
{
    REQUIRE_GL_DEVICE();
    SDDSHeader header = DDSUncompressed(true, 4, 4);
    const std::string file = DDSFile(header, 64);
    const std::string notAnImage = "plain text, not an image";

    CTextureWrapperOpenGL original;
    ASSERT_TRUE(original.CreateFromFileInMem(file.data(), static_cast<unsigned>(file.size()), 0));
    const uint32_t originalName = original.GetTexture()->m_name;

    // A copy that fails to load drops the shared texture without deleting it,
    // and does not become its owner.
    CTextureWrapperOpenGL copy;
    copy.CreateCopy(original);
    EXPECT_FALSE(copy.CreateFromFileInMem(notAnImage.data(), static_cast<unsigned>(notAnImage.size()), 0));
    EXPECT_EQ(copy.GetTexture(), nullptr);
    EXPECT_TRUE(IsTextureName(originalName));

    // An owner loading another file deletes its old texture.
    ASSERT_TRUE(original.CreateFromFileInMem(file.data(), static_cast<unsigned>(file.size()), 0));
    EXPECT_TRUE(original.IsOwner());
    EXPECT_EQ(original.GetSize(), 64u);
    // OpenGL hands out a name again only once it is deleted.
    const uint32_t newName = original.GetTexture()->m_name;
    EXPECT_TRUE(newName == originalName || !IsTextureName(originalName)) << "the replaced texture leaked";
    original.Destroy();
    EXPECT_FALSE(IsTextureName(newName));
}
