#include "engine/vuriviru/VuriviruStandIn.h"

#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"

CVuriviruManager GVuriviruManager;

CVuriviruObjectPtr CVuriviruManager::GetById(int playingId) const
{
    const auto* found = m_playing.Find(playingId);
    return found ? found->second : CVuriviruObjectPtr();
}

bool CVuriviruManager::SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property,
                                   const String& value)
{
    if (!tree)
        return false;
    const CVuriviruObjectPtr node = tree->FindItem(nodeId, false);
    return node && node->SetProperty(property, value);
}

bool CVuriviruManager::SetProperty(int playingId, const String& nodeId, const String& property, const String& value)
{
    return SetProperty(GetById(playingId), nodeId, property, value);
}

VuriviruAtlasPtr CVuriviruManager::GetAtlas(String name)
{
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
    if (length < Extension.Length() || !(fileName.SubString(length - Extension.Length(), -1) == Extension))
        fileName = fileName + Extension;
    {
        CMutex::CScopedLock lock(&m_cacheMutex);
        if (const auto* cached = m_cache.Find(fileName))
            return cached->second;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "CVuriviruManager::Load(): load from disk: %s\n", fileName.c_str());
    const String path = CFileSystem::IsFullPath(fileName) ? fileName : GFileSystem.GetDataFolder() + "\\" + fileName;
    CFileDataSimpleXMLNodePtr element = GFileSystem.LoadSimpleXML(path);
    CVuriviruObjectPtr tree(new CVuriviruObject());
    const bool read = element && tree->SetXML(element, fileName);
    if (element)
        element->Destroy();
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

int CVuriviruManager::CountUsedTextures(String fileName)
{
    CVuriviruObject::TTextureNames names;
    GetUsedTextures(fileName, names);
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
    const int playingId = m_nextPlayingId++;
    m_playing.Insert(playingId, tree);
    return playingId;
}

void CVuriviruManager::Stop(int playingId, float)
{
    const CVuriviruObjectPtr tree = GetById(playingId);
    if (!tree)
        return;
    m_playing.Erase(playingId);
    tree->Destroy();
}

void CVuriviruManager::Shutdown()
{
    for (auto& playing : m_playing)
        playing.second->Destroy();
    m_playing.Clear();
    CMutex::CScopedLock lock(&m_cacheMutex);
    for (auto& cached : m_cache)
        cached.second->Destroy();
    m_cache.Clear();
    m_atlases.Clear();
    m_usedTextures.Clear();
}
