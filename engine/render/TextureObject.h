#pragma once
// CTextureObject: the renderer's side of one texture, a slot of its texture
// table. It holds the full texture once loaded, a lower-detail one shown
// while the full one streams, and the view: the texture drawing binds. The
// renderer fills the description (path, size and format from the texture
// information cache, flags, class) when a texture resource asks for it; the
// loader and the render job fill the textures.
//
// Thread-safety: the main thread takes and describes the object; the render
// job and the loader fill its textures and view; the in-use and live flags
// are atomic (RenderObjectFlags.h). Readers of the description on other
// threads may see it before or after an update.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/render/RenderObjectFlags.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "engine/resource/TexInfoCache.h"

#include <cstdint>

struct GLTexture;

// What the loader made of one texture load on its thread: owned by the
// loader's operation until the render job installs or destroys it.
struct STextureUpload
{
    CTextureWrapperOpenGL m_texture;
};

class CTextureObject
{
public:
    // The render target index of an object that shows none.
    static constexpr uint32_t NoRenderTarget = 28;

    CTextureObject() = default;
    // Moving takes the GL textures over; the source keeps none.
    CTextureObject(CTextureObject&&) noexcept = default;
    CTextureObject& operator=(CTextureObject&&) noexcept = default;

    // The view becomes the loaded texture, else the streamed one, else the
    // renderer's default (its cube default for a cube map). Without any of
    // them the view stays null: binders unbind the slot for a null view
    // instead of binding it.
    void UpdateSRV();
    bool IsLoaded() const { return m_loaded.GetTexture() != nullptr; }
    bool IsRenderTarget() const { return m_renderTarget != NoRenderTarget; }
    // The create command has run (the live flag).
    bool IsCreated() const { return m_flags.IsLive(); }
    // The number of top mip levels the loader skips: the texture class's
    // quality from the resource configuration, at most the level count
    // minus 1.
    uint8_t MipCap() const;
    // Whether any fragment occurs in the path, read with '\' separators.
    bool QualifyPath(const TDynArray<String>& fragments) const;
    // View null, live (created) and in use cleared; the textures are the
    // renderer's to destroy.
    void Discard();

    GLTexture* m_view = nullptr;
    CTextureWrapperOpenGL m_loaded;   // the full texture
    CTextureWrapperOpenGL m_streamed; // the reduced texture a streaming texture keeps
    String m_path;
    int64_t m_userImageHandle = -1; // the online service's image, for avatars
    // Flags the renderer sets from its creation arguments, the path and the
    // resource configuration; this object only stores them.
    uint8_t m_fixedSize = 0; // sized by the renderer whatever the file holds (art book pages)
    uint8_t m_animated = 0;  // shows the frames of other objects; loads nothing itself
    uint32_t m_renderTarget = NoRenderTarget;
    uint8_t m_streaming = 1; // loads its thumbnail first, its full data on demand
    uint8_t m_background = 0;
    uint32_t m_textureClass = 0;
    // In use and created (the live flag).
    SRenderObjectFlags m_flags;
    // Bytes of the full texture installed last; 0 without one.
    uint32_t m_streamedBytes = 0;
    // Size, levels, kind (2 two-dimensional, 3 cube) and format.
    STextureInfo m_textureInfo = {};
};
