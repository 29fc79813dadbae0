/*
 * Runs Vuriviru trees from file to shutdown. Play enters a tree in m_playing and its record in
 * m_records under one id, and Stop takes both out again. Advance moves every root on and stops
 * those that finish, while SendEvent and PlaySound find the record by the root's address. Load
 * hands out shared trees from a cache guarded by m_cacheMutex; StartFile and GetUsedTextures load
 * into a tree of their own.
 */
#include "engine/vuriviru/VuriviruStandIn.h"

#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"

CVuriviruManager GVuriviruManager;

namespace
{
IVuriviruHost GDefaultHost;
} // namespace

constinit TInstalledService<IVuriviruHost> GVuriviruHost{GDefaultHost};

// Gives 1 before the first Advance and 2 during it, as Advance raises m_ticks before it moves any
// tree.
uint32_t IVuriviruHost::GetFrameNumber() const { return GVuriviruManager.m_ticks + 1; }

CVuriviruObjectPtr CVuriviruManager::GetById(int playingId) const
{
    const auto* found = m_playing.Find(playingId);
    return found ? found->second : CVuriviruObjectPtr();
}

bool CVuriviruManager::SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property,
                                   const String& value)
{
    // The overload taking an id relies on this check, since GetById gives null for an unknown id.
    if (!tree)
        return false;
    const CVuriviruObjectPtr node = tree->FindItem(nodeId, false);
    return node && node->SetProperty(property, value);
}

bool CVuriviruManager::SetProperty(int playingId, const String& nodeId, const String& property, const String& value)
{
    return SetProperty(GetById(playingId), nodeId, property, value);
}

CVuriviruManager::CPlaying* CVuriviruManager::FindPlaying(const CVuriviruObject* root) const
{
    const int playingId = FindPlayingId(root);
    // The id comes from m_records itself, so Find needs no check here.
    return playingId < 0 ? nullptr : m_records.Find(playingId)->second;
}

// Compares addresses over all records, so only a root matches and a child node gives -1. Ids count
// from 0, which leaves -1 free for this.
int CVuriviruManager::FindPlayingId(const CVuriviruObject* root) const
{
    for (const auto& record : m_records)
        if (record.second->m_root.Get() == root)
            return record.first;
    return -1;
}

void CVuriviruManager::SetViewportState(CVuriviruObject::CAbsoluteInfo& state) const
{
    const float width = static_cast<float>(GRender.m_renderWidth);
    const float height = static_cast<float>(GRender.m_renderHeight);
    state.m_position = Vec2(0.5f * width, 0.5f * height);
    state.m_size = Vec2(width, height);
    state.m_rotation = 0.0f;
    state.m_sinRotation = 0.0f;
    state.m_cosRotation = 1.0f;
    state.m_alpha = 1.0f;
    state.m_color = 0xFFFFFFFFu;
    state.m_scale = Vec2(1.0f, 1.0f);
    state.m_intensity = 1.0f;
    // The corners run round the rectangle from (0, 0): at 1920 by 1080 they go to (1920, 0),
    // (1920, 1080) and (0, 1080), with the centre at (960, 540).
    state.m_points.Resize(4);
    state.m_points[0] = CVuriviruPoint{0.0f, 0.0f};
    state.m_points[1] = CVuriviruPoint{width, 0.0f};
    state.m_points[2] = CVuriviruPoint{width, height};
    state.m_points[3] = CVuriviruPoint{0.0f, height};
    state.m_clipToRoot = false;
}

void CVuriviruManager::Tick() { Advance(RenderHost().GetClocks().m_realDelta); }

void CVuriviruManager::Advance(float frameTime)
{
    ++m_ticks;
    // A width of 0 keeps the last ratio and avoids the division; 1920 by 1080 gives 0.5625.
    if (GRender.m_renderWidth != 0)
        m_aspectRatio = static_cast<float>(GRender.m_renderHeight) / static_cast<float>(GRender.m_renderWidth);
    // Stop erases from m_records, so finished ids are gathered here and stopped after the loop.
    TDynArray<int> finished;
    for (auto& record : m_records)
    {
        CPlaying& playing = *record.second;
        // Written anew on each tick, so the root follows a changed render size.
        SetViewportState(playing.m_state);
        CVuriviruObject& root = *playing.m_root;
        // SetDelta takes the time reached, not the step: a root at 1.5 with a frame of 0.02 is set
        // to 1.52.
        if (!root.SetDelta(false, root.m_delta + frameTime, playing.m_state, CVuriviruAtlasPtr()))
            finished.PushBack(record.first);
    }
    for (int playingId : finished)
        Stop(playingId, 0.0f);
}

void CVuriviruManager::SendEvent(const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& node, const String& event)
{
    const int playingId = FindPlayingId(root.Get());
    // The queued event holds its own reference to the node, so the object outlasts a Stop of its
    // tree.
    if (playingId >= 0)
        m_events.PushBack(CEventToSend(playingId, node, event, 0));
}

bool CVuriviruManager::PlaySound(const CVuriviruObjectPtr& root, const String& name)
{
    CPlaying* record = FindPlaying(root.Get());
    if (!record || !record->m_soundsEnabled)
        return false;
    // An id of 0 means that no sound has started yet. A sound refused here does not reach
    // m_playedSounds.
    if (record->m_oneSound && record->m_lastSoundId != 0 && GSoundEngine &&
        GSoundEngine->IsPlayingById(record->m_lastSoundId))
        return false;
    const String sound = name + record->m_soundSuffix;
    // Noted before the engine is looked for, so the list fills without one too.
    m_playedSounds.PushBack(sound);
    if (!GSoundEngine)
        return false;
    Vec3 position;
    const bool placed = GVuriviruHost.Get().GetCameraPosition(position);
    CSoundInstance* instance = GSoundEngine->PlayAndForget(sound.c_str(), placed ? &position : nullptr, false, false);
    if (!instance)
        return false;
    if (record->m_soundRange > 0.0f)
        instance->SetRollOffRange(record->m_soundRange);
    record->m_lastSoundId = instance->GetId();
    return true;
}

uint32_t CVuriviruManager::GetPauseWord() const { return GVuriviruHost.Get().GetPauseWord(); }

VuriviruAtlasPtr CVuriviruManager::GetAtlas(String name)
{
    // Held during the read as well, so a second thread asking for the same name waits and gets the
    // same atlas.
    CMutex::CScopedLock lock(&m_cacheMutex);
    if (const auto* found = m_atlases.Find(name))
        return found->second;
    VuriviruAtlasPtr atlas(new CVuriviruAtlas);
    atlas->Recreate(name);
    m_atlases.Insert(name, atlas);
    return atlas;
}

CVuriviruObjectPtr CVuriviruManager::Load(String fileName)
{
    static const String Extension(".aix");
    const int length = fileName.Length();
    // Both spellings come to one cache key: "menu" becomes "menu.aix", and "menu.aix" stays. The
    // length test comes first so that SubString never starts below 0.
    if (length < Extension.Length() || !(fileName.SubString(length - Extension.Length(), -1) == Extension))
        fileName = fileName + Extension;
    {
        // The inner scope frees the mutex before the disk read, so other threads can use the cache
        // meanwhile.
        CMutex::CScopedLock lock(&m_cacheMutex);
        if (const auto* cached = m_cache.Find(fileName))
            return cached->second;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "CVuriviruManager::Load(): load from disk: %s\n", fileName.c_str());
    // Only the path to read is completed; the cache key stays the name as given, with its
    // extension.
    const String path = CFileSystem::IsFullPath(fileName) ? fileName : GFileSystem.GetDataFolder() + "\\" + fileName;
    CFileDataSimpleXMLNodePtr element = GFileSystem.LoadSimpleXML(path);
    CVuriviruObjectPtr tree(new CVuriviruObject());
    const bool read = element && tree->SetXML(element, fileName);
    if (element)
        element->Destroy();
    // A failed read is not cached, so the next request tries the disk again.
    if (!read)
    {
        tree->Destroy();
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error while loading vuriviru: %s\n", fileName.c_str());
        return CVuriviruObjectPtr();
    }
    CMutex::CScopedLock lock(&m_cacheMutex);
    // Another thread may have read the same file meanwhile: the first entry stays.
    if (const auto* cached = m_cache.Find(fileName))
    {
        tree->Destroy();
        return cached->second;
    }
    m_cache.Insert(fileName, tree);
    return tree;
}

void CVuriviruManager::GetUsedTextures(String fileName, CVuriviruObject::TTextureNames& names)
{
    CVuriviruObjectPtr tree(new CVuriviruObject());
    if (tree->Load(fileName))
        tree->GetUsedTextures(names);
    tree->Destroy();
}

void CVuriviruManager::GetExternalUsedTextures(const String& name, CVuriviruObject::TTextureNames& names)
{
    // walk stays alive across the nested call; an empty m_path adds nothing.
    const CVuriviruObject::CExternalWalk walk(name);
    if (!walk.m_path.IsEmpty())
        GetUsedTextures(walk.m_path, names);
}

int CVuriviruManager::CountUsedTextures(String fileName)
{
    CVuriviruObject::TTextureNames names;
    GetUsedTextures(fileName, names);
    // Each call replaces the list, so indexes for GetUsedTexture hold until the next count.
    m_usedTextures.Clear();
    for (const String& name : names)
        m_usedTextures.PushBack(name);
    return static_cast<int>(m_usedTextures.Count());
}

String CVuriviruManager::GetUsedTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_usedTextures.Count()))
        return String();
    return m_usedTextures[index];
}

int CVuriviruManager::StartFile(String fileName, float, float, bool, bool)
{
    CVuriviruObjectPtr tree(new CVuriviruObject());
    if (!tree->Load(fileName))
        return -1;
    return Play(tree);
}

int CVuriviruManager::Play(const CVuriviruObjectPtr& tree)
{
    const int playingId = m_nextPlayingId++;
    m_playing.Insert(playingId, tree);
    CPlaying* record = new CPlaying();
    record->m_root = tree;
    // Filled at once, so the state is usable before the first tick.
    SetViewportState(record->m_state);
    m_records.Insert(playingId, record);
    return playingId;
}

void CVuriviruManager::Stop(int playingId, float)
{
    // This reference keeps the tree alive once the map entry is gone. The tree is destroyed before
    // its record, because the root's state lives in the record.
    const CVuriviruObjectPtr tree = GetById(playingId);
    if (!tree)
        return;
    m_playing.Erase(playingId);
    tree->Destroy();
    DeleteRecord(playingId);
}

void CVuriviruManager::DeleteRecord(int playingId)
{
    const auto* found = m_records.Find(playingId);
    if (!found)
        return;
    // The pointer is copied out first, as found points into the map entry that Erase removes.
    CPlaying* record = found->second;
    m_records.Erase(playingId);
    record->m_state.Destroy();
    delete record;
}

void CVuriviruManager::Shutdown()
{
    // Trees go before records here too, for the same reason as in Stop. m_nextPlayingId is left
    // alone, so old ids do not come back.
    for (auto& playing : m_playing)
        playing.second->Destroy();
    m_playing.Clear();
    for (auto& record : m_records)
    {
        record.second->m_state.Destroy();
        delete record.second;
    }
    m_records.Clear();
    m_events.Clear();
    m_playedSounds.Clear();
    // Only the caches are shared under this mutex, so it is taken after the playing trees are
    // gone.
    CMutex::CScopedLock lock(&m_cacheMutex);
    for (auto& cached : m_cache)
        cached.second->Destroy();
    m_cache.Clear();
    m_atlases.Clear();
    m_usedTextures.Clear();
}
