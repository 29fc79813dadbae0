#pragma once
// Stand-in for the renderer's texture side until the renderer is built: its
// table of texture objects, the requests texture resources post (take an
// object, describe it, release it), the pre-draw command pipe through which
// animated textures choose their frame, and the default textures an object
// shows while it has none. CRender (RenderStandIn.h) carries it under the
// real names; the renderer replaces both files.
//
// Differences from the renderer, as nothing draws yet: no load is queued or
// counted (every texture counts as loaded), a release happens at once instead
// of on the render job, and the pre-draw commands run when the main thread
// hands over the frame (DrawScene).
//
// Failure: a full table logs "Texture objects: table full" and leaves the
// resource without an object (index 0).
//
// Thread-safety: objects are taken, described and released by the thread
// that holds a texture's first or last reference, one at a time as the
// resource managers allow; the pre-draw pipe is written and run on the main
// thread.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "engine/render/TextureObject.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/ThumbPath.h"
#include "platform/steam/UsersSteamStandIn.h"

#include <cstdint>
#include <cstring>

struct GLTexture;

// Commands the main thread posts to the render side before a frame is drawn.
enum EPreDrawCmd : uint32_t
{
    // Two 16-bit texture slots: the first object shows the second's image.
    PRE_DRAW_CMD_SHOW_TEXTURE_FRAME = 17,
    // A 16-bit constant buffer object, a 32-bit size and that many bytes to
    // write into it (no buffer exists in the stand-in: they are skipped).
    PRE_DRAW_CMD_WRITE_CONSTANT_BUFFER = 18,
};

class CRenderTextures
{
public:
    static constexpr uint32_t MaxTextureObjects = 25000;

    CRenderTextures() = default;
    CRenderTextures(const CRenderTextures&) = delete;
    CRenderTextures& operator=(const CRenderTextures&) = delete;

    // A fresh texture object for the resource, its slot written into the
    // resource's render object index; a slot whose object is no longer in
    // use is taken again. Null (index 0) when the table is full.
    CTextureObject* GetNewTextureObject(CTextureRes& texture)
    {
        if (m_textureObjects.Empty())
        {
            // Reserved once, so objects never move; slot 0 means "none".
            m_textureObjects.Reserve(MaxTextureObjects);
            m_textureObjects.PushBack(CTextureObject());
            m_textureObjects[0].m_flags.Discard();
        }
        uint32_t slot = 1;
        while (slot < m_textureObjects.Count() && m_textureObjects[slot].m_flags.IsInUse())
            ++slot;
        if (slot == m_textureObjects.Count())
        {
            if (slot == MaxTextureObjects)
            {
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Texture objects: table full\n");
                texture.SetRenderObjectIndex(0);
                return nullptr;
            }
            m_textureObjects.PushBack(CTextureObject());
        }
        else
        {
            m_textureObjects[slot] = CTextureObject();
        }
        texture.SetRenderObjectIndex(static_cast<uint16_t>(slot));
        return &m_textureObjects[slot];
    }

    // Takes an object for the texture and describes it. An animated texture's
    // object gets no image of its own: its frames' images are shown in it.
    void CreateTextureObject(CTextureRes& texture, String path, long long userImageHandle, bool animated,
                             const String& name)
    {
        CTextureObject* object = GetNewTextureObject(texture);
        if (!object)
            return;
        object->m_path = path;
        object->m_userImageHandle = userImageHandle;
        object->m_animated = animated;
        if (animated)
            return;
        object->m_renderTarget = texture.GetRenderTarget();
        DescribeTexture(*object, name);
        const bool saved = std::strncmp(path.c_str(), "save_", 5) == 0;
        object->m_noStream = saved || object->QualifyPath(GResourceSystem.GetNoStream());
        object->m_background = object->QualifyPath(GResourceSystem.GetBackground());
        object->m_thumbnailFirst = !object->m_noStream && !object->m_background;
        object->m_textureClass = GResourceSystem.GetTextureClass(path);
    }

    // The renderer releases the object's textures and frees its slot.
    void CmdReleaseTexture(unsigned short slot)
    {
        if (slot == 0 || slot >= m_textureObjects.Count())
            return;
        CTextureObject& object = m_textureObjects[slot];
        object.m_streamed.Destroy();
        object.m_loaded.Destroy();
        object.Discard();
    }

    // The object in the slot; null for slot 0 and slots never handed out.
    CTextureObject* FindTextureObject(uint16_t slot)
    {
        return slot != 0 && slot < m_textureObjects.Count() ? &m_textureObjects[slot] : nullptr;
    }

    // Starts a pre-draw command with a payload of size bytes, which the
    // caller writes into the returned pipe before EndPreDrawCmd.
    CPipe& BeginPreDrawCmd(EPreDrawCmd command, unsigned size)
    {
        m_preDrawCmds.BeginWritingMessage(command, size);
        return m_preDrawCmds;
    }
    void EndPreDrawCmd() { m_preDrawCmds.EndWritingMessage(); }
    CPipe& GetPreDrawCmds() { return m_preDrawCmds; }

    // Posts PRE_DRAW_CMD_SHOW_TEXTURE_FRAME: the first object shows the
    // second's image.
    void ShowTextureFrame(uint16_t slot, uint16_t frameSlot)
    {
        const uint16_t slots[2] = {slot, frameSlot};
        BeginPreDrawCmd(PRE_DRAW_CMD_SHOW_TEXTURE_FRAME, sizeof(slots)).Write(slots, sizeof(slots));
        EndPreDrawCmd();
    }

    // Posts PRE_DRAW_CMD_WRITE_CONSTANT_BUFFER with size bytes for the object.
    void WriteConstantBuffer(uint16_t object, const void* data, uint32_t size)
    {
        CPipe& pipe = BeginPreDrawCmd(PRE_DRAW_CMD_WRITE_CONSTANT_BUFFER, sizeof(object) + sizeof(size) + size);
        pipe.Write(&object, sizeof(object));
        pipe.Write(&size, sizeof(size));
        pipe.Write(data, size);
        EndPreDrawCmd();
    }

    // Runs and empties the pre-draw commands.
    void ProcessPreDrawCmds()
    {
        unsigned command = 0;
        while (m_preDrawCmds.BeginReadingMessage(&command))
        {
            if (command == PRE_DRAW_CMD_WRITE_CONSTANT_BUFFER)
            {
                uint16_t object = 0;
                uint32_t size = 0;
                m_preDrawCmds.Read(&object, sizeof(object));
                m_preDrawCmds.Read(&size, sizeof(size));
                m_preDrawCmds.ReadByPtr(size);
                m_preDrawCmds.EndReadingMessage();
                continue;
            }
            uint16_t slots[2] = {};
            m_preDrawCmds.Read(slots, sizeof(slots));
            m_preDrawCmds.EndReadingMessage();
            CTextureObject* target = FindTextureObject(slots[0]);
            const CTextureObject* frame = FindTextureObject(slots[1]);
            if (command == PRE_DRAW_CMD_SHOW_TEXTURE_FRAME && target)
                target->m_view = frame ? frame->m_view : nullptr;
        }
        m_preDrawCmds.Reset();
    }

    // Shown by an object without a texture: the general one, and the one for
    // cube maps.
    GLTexture* m_defaultTexture = nullptr;
    GLTexture* m_defaultTextureCube = nullptr;

private:
    // Size, levels, kind and format: the texture information cache's for a
    // file with a thumbnail, the user image's size, else a placeholder (also
    // for render targets, which do not exist yet).
    void DescribeTexture(CTextureObject& object, const String& name)
    {
        STextureInfo& info = object.m_textureInfo;
        info = STextureInfo{512, 256, 1, 1, 2, GPU_FORMAT_R8G8B8A8_UNORM, {0, 0}};
        char thumb[512];
        unsigned width = 0;
        unsigned height = 0;
        if (object.IsRenderTarget())
            return; // no render targets yet: the placeholder stands
        if (object.m_userImageHandle != -1)
        {
            if (GUsers.GetImageSize(object.m_userImageHandle, width, height))
            {
                info.width = width;
                info.height = height;
            }
        }
        else if (RUtils::GetThumbPath(thumb, sizeof(thumb), object.m_path.c_str()) && GTexInfoCache.Get(&info, name))
        {
            const auto powerOfTwo = [](uint32_t n) { return n != 0 && (n & (n - 1)) == 0; };
            if (!powerOfTwo(info.width) || !powerOfTwo(info.height))
            {
                GLogSystem.PrintF(nullptr, LOG_INFO, "Texture '%s' is not power of 2 %dx%d? Buzz off!\n", name.c_str(),
                                  int(info.width), int(info.height));
            }
        }
        else if (std::strstr(object.m_path.c_str(), "artbook"))
        {
            info.width = 1920;
            info.height = 1080;
        }
    }

private:
    TDynArray<CTextureObject, TaggedAllocator<MEMTAG_RENDER>> m_textureObjects;
    CPipe m_preDrawCmds{256};
};
