// Filling a node's texture slots and listing the textures a tree needs.
// A slot keeps its texture while its name stays: an atlas texture already
// held is kept, and so is a file texture whose path is the name.

#include "core/base/Path.h"
#include "core/log/Log.h"
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruVideo.h"

#include <cstdio>

namespace
{
// The slot adopts the reference the caller already holds: none is added here, so a pointer
// borrowed from elsewhere needs its own AddRef first, as the atlas branch of CreateTexture does.
// Null simply empties the slot.
void Take(CVuriviruObject::CTexture& slot, CTextureRes* texture)
{
    if (slot.m_res)
        slot.m_res->RemoveRef(0);
    slot.m_res = texture;
}

// The shared texture that text and video are drawn into.
const CPath& DynamicTexturePath()
{
    // Built on the first call and shared by every later one, so filling slots and testing them
    // compare against the same path.
    static const CPath path = []
    {
        CPath dynamic;
        dynamic.Set("#rtvurivirutext");
        return dynamic;
    }();
    return path;
}

void WholeRect(CVuriviruObject::CTexture& slot)
{
    slot.m_uvLeftTop = Vec2(0.0f, 0.0f);
    slot.m_uvRightBottom = Vec2(1.0f, 1.0f);
}
} // namespace

// An empty name makes the main slot show its text, else its video, else nothing; text wins when
// both are set. A name is looked up in the atlas if there is one, otherwise loaded as a file.
// entryOut is written only when an atlas entry is found, so the caller must set it beforehand.
void CVuriviruObject::CreateTexture(CTexture& slot, const CVuriviruAtlasPtr& atlas, bool setRect, bool mainSlot,
                                    const CVuriviruAtlas::CAtlasEntry** entryOut)
{
    if (slot.m_name.IsEmpty())
    {
        if (mainSlot && !m_absolute.m_text.IsEmpty())
        {
            // TextLayoutChanged stores the new inputs while comparing them, so a second call would
            // report no change. A true result must therefore be followed by LayOutTextLines in
            // this same pass.
            if (TextLayoutChanged(slot))
            {
                if (!slot.ShowsDynamicTexture())
                {
                    // The texture has to be in the slot before the layout runs, because the layout
                    // ends by dividing the text's size by the texture's width and height.
                    Take(slot, GTexRes.GetRes(DynamicTexturePath(), 0));
                    slot.m_size = Vec2(0.0f, 0.0f);
                }
                LayOutTextLines(slot);
            }
            else if (m_absolute.m_textExtent[2] == 0.0f && slot.m_size.x > 0.0f)
            {
                // Laid out before the render side had made the text
                // texture (a screen started early in the start-up): the
                // text takes its share once the texture has its size.
                PlaceTextInTexture(slot);
            }
        }
        else if (mainSlot && !video_filename.IsEmpty())
        {
            // A video that goes on running keeps its instance.
            CreateVideoTexture(slot);
            return;
        }
        else
        {
            Take(slot, nullptr);
            slot.m_size = Vec2(0.0f, 0.0f);
        }
    }
    else if (atlas)
    {
        // An atlas that has no texture counts as lacking the entry, and the slot then gets the
        // default texture at size zero.
        const CVuriviruAtlas::CAtlasEntry* entry = atlas->m_texture ? atlas->FindEntry(slot.m_name) : nullptr;
        if (entry)
        {
            if (slot.m_res != atlas->m_texture)
            {
                // The slot needs a reference of its own beside the atlas's, since Take will
                // release it when the slot changes.
                atlas->m_texture->AddRef(false, 0);
                Take(slot, atlas->m_texture);
            }
            if (entryOut)
                *entryOut = entry;
            slot.m_size = entry->m_pixelSize;
            if (setRect)
            {
                // The entry stores a corner and an extent: m_uv (0.25, 0.5) with m_uvSize (0.125,
                // 0.25) gives a right bottom of (0.375, 0.75).
                slot.m_uvLeftTop = entry->m_uv;
                slot.m_uvRightBottom = entry->m_uv + entry->m_uvSize;
            }
        }
        else
        {
            Take(slot, GTexRes.GetDefaultRes());
            slot.m_size = Vec2(0.0f, 0.0f);
            if (setRect)
                WholeRect(slot);
        }
    }
    else
    {
        // A slot left empty by a failed request asks again on each fill, while one holding a
        // texture of another path swaps it.
        if (!slot.m_res || !(slot.m_res->GetPath().AsString() == slot.m_name))
        {
            Take(slot, GTexRes.GetRes(slot.m_name, 0));
            // A count of one or less is taken to mean that only this slot holds the texture, so
            // nothing had loaded it ahead. The climb to the root finds the file name to report.
            if (slot.m_res && slot.m_res->GetRefCount() <= 1)
            {
                const CVuriviruObject* root = this;
                while (root->m_parent)
                    root = root->m_parent.Get();
                GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] '%s' using uncached texture: %s\n",
                                  root->m_fileName.c_str(), slot.m_name.c_str());
            }
        }
        if (slot.m_res)
        {
            slot.m_size = Vec2(static_cast<float>(slot.m_res->GetWidth()), static_cast<float>(slot.m_res->GetHeight()));
            if (setRect)
                WholeRect(slot);
        }
        else
            slot.m_size = Vec2(0.0f, 0.0f);
    }
    // The video branch has returned by now, so an instance still recorded here belongs to content
    // the slot no longer shows. Zero means no instance.
    if (mainSlot && m_absolute.m_videoId != 0)
    {
        GVuriviruVideo.Get().DestroyInstance(m_absolute.m_videoId);
        m_absolute.m_videoId = 0;
    }
}

bool CVuriviruObject::CTexture::ShowsDynamicTexture() const
{
    // The null test keeps an empty slot from matching when the lookup finds nothing either.
    return m_res && m_res == GTexRes.FindRes(DynamicTexturePath());
}

void CVuriviruObject::CreateVideoTexture(CTexture& slot)
{
    if (slot.ShowsDynamicTexture())
    {
        if (video_filename == m_absolute.m_videoName)
            return;
    }
    else
    {
        Take(slot, GTexRes.GetRes(DynamicTexturePath(), 0));
        slot.m_size = Vec2(0.0f, 0.0f);
    }
    if (slot.m_res)
        slot.m_size = Vec2(static_cast<float>(slot.m_res->GetWidth()), static_cast<float>(slot.m_res->GetHeight()));
    WholeRect(slot);

    IVuriviruVideo& video = GVuriviruVideo.Get();
    // Another file on the same slot: its instance goes before the new one
    // is made, so that none is left behind.
    if (m_absolute.m_videoId != 0)
        video.DestroyInstance(m_absolute.m_videoId);
    m_absolute.m_videoId = video.CreateInstance("vuriviru", false, 0);
    SVideoOptionsPlay options;
    options.SetFileName(video_filename.c_str());
    // snprintf cuts the event name to the buffer and still terminates it, so a very long file name
    // yields a shortened event.
    std::snprintf(options.m_externalSoundEvent, sizeof(options.m_externalSoundEvent), "cutscenes/bink/%s",
                  video_filename.GetFilenameNoExtFromPath().c_str());
    // The camera's place as the sound engine last heard it (the listener).
    const Vec3& at = GSoundEngine->GetListenerPosition();
    // The position is copied once, before playback starts; these options do not follow the
    // listener afterwards.
    options.m_externalSoundPosition[0] = at.x;
    options.m_externalSoundPosition[1] = at.y;
    options.m_externalSoundPosition[2] = at.z;
    options.m_loopVideo = false;
    options.m_loopOnLastFrame = true;
    options.m_doFirstFrame = true;
    options.m_alphaPlane = true;
    options.m_resetAlpha = true;
    options.m_markAsPlayed = false;
    options.m_scaling = EVS_Stretch;
    options.m_stereoDepth = 0.0f;
    options.m_singleFile = true;
    // The video waits paused until the timeline starts it.
    video.Play(m_absolute.m_videoId, options);
    video.Pause(m_absolute.m_videoId);
    // A later fill whose video_filename differs from this name replaces the instance.
    m_absolute.m_videoName = video_filename;
}

// Names gather in one set passed down the tree. A node with an atlas adds just the atlas's texture
// and stops, leaving its sprites, children and external trees unvisited; it also keeps the atlas
// in m_atlas.
void CVuriviruObject::GetUsedTextures(TTextureNames& names)
{
    if (!atlas.IsEmpty())
    {
        m_atlas = GVuriviruManager.GetAtlas(atlas);
        names.Insert(m_atlas->m_textureName);
        return;
    }
    const auto add = [&names](const String& name)
    {
        if (!name.IsEmpty())
            names.Insert(name);
    };
    add(sprite);
    // The plain name is the pool's first member: "leaf" with a pool of 3 adds leaf, leaf_1 and
    // leaf_2. A pool of 0 or 1 adds nothing more.
    if (!sprite.IsEmpty())
        for (int32_t i = 1; i < sprite_random_pool; ++i)
            names.Insert(String::PrintfToString("%s_%d", sprite.c_str(), i));
    add(sprite_mask);
    add(sprite_refr);
    add(sprite_normal);
    add(sprite_base_mask);
    for (const auto& child : m_children)
        child.second->GetUsedTextures(names);
    if (external_vuriviru.IsEmpty())
        return;
    GVuriviruManager.GetExternalUsedTextures(external_vuriviru, names);
    // The number goes before the extension, so "menu.aix" with a pool of 3 also visits menu_1.aix
    // and menu_2.aix.
    const String stem = external_vuriviru.ReplaceF(String(".aix"), StringEmpty, 0);
    for (int32_t i = 1; i < external_vuriviru_random_pool; ++i)
        GVuriviruManager.GetExternalUsedTextures(String::PrintfToString("%s_%d.aix", stem.c_str(), i), names);
}

// Guards the descent into external trees for as long as the object lives. An empty m_path
// afterwards tells the caller not to descend.
CVuriviruObject::CExternalWalk::CExternalWalk(const String& name)
{
    String path;
    if (!ExternalPath(name, path))
        return;
    TDynArray<String>& chain = Chain();
    // The chain holds just the trees being walked now, so A leading to B and back to A is refused,
    // while two siblings may both use B. The length limit stops chains that never repeat.
    if (chain.FindIndex(path) >= 0 || chain.Count() >= MaxExternalWalk)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot load external vuriviru: %s\n", name.c_str());
        return;
    }
    chain.PushBack(path);
    m_path = path;
}

CVuriviruObject::CExternalWalk::~CExternalWalk()
{
    // A refused walk pushed nothing and must pop nothing. PopBack removes the right path only if
    // walks end in reverse order, which scoped locals ensure.
    if (!m_path.IsEmpty())
        Chain().PopBack();
}

TDynArray<String>& CVuriviruObject::CExternalWalk::Chain()
{
    // One chain serves nested walks at every depth, which is how an inner walk sees its ancestors.
    // It has no lock, so walks must stay on one thread.
    static TDynArray<String> chain;
    return chain;
}

void CVuriviruObject::Precache()
{
    // Without a sound engine there are no events to load.
    for (const String* sound : {&sound0, &sound1})
        if (!sound->IsEmpty())
        {
            // The instance lasts for this pass of the loop only; Init is called for its effect.
            CSoundInstance instance;
            instance.Init(sound->c_str(), false);
        }
    if (!external_vuriviru.IsEmpty())
    {
        const auto precache = [](const String& name)
        {
            // This must outlive the nested Precache call below, or a tree that refers back to
            // itself would recurse without end.
            const CExternalWalk walk(name);
            if (walk.m_path.IsEmpty())
                return;
            // A tree that fails to load is skipped, and the remaining pool members are still
            // tried.
            if (const CVuriviruObjectPtr tree = GVuriviruManager.Load(walk.m_path))
                tree->Precache();
        };
        precache(external_vuriviru);
        const String stem = external_vuriviru.ReplaceF(String(".aix"), StringEmpty, 0);
        for (int32_t i = 1; i < external_vuriviru_random_pool; ++i)
            precache(String::PrintfToString("%s_%d.aix", stem.c_str(), i));
    }
    for (const auto& child : m_children)
        child.second->Precache();
}
