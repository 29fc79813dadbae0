// The manager's lifecycle, its template and atlas caches and the
// used-texture queries. Only the two caches are reached from other threads;
// Load holds m_mutex for the lookup and the insertion only (two threads that
// miss on one path both read it, the later insertion wins), GetAtlas for the
// whole call.

#include "engine/vuriviru/VuriviruManager.h"

#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"

#include <string>

// With the UI and Vuriviru names, before the curves manager (the ladder is in
// game/Globals.cpp): destroyed after it, so the curves its templates drop
// leave the manager alone (CCurvesManager::IsTornDown).
__attribute__((init_priority(145))) CVuriviruManager GVuriviruManager;

int CVuriviruManager::m_uniquePlayingId = 0;

namespace
{
IVuriviruHost GDefaultHost;
} // namespace

constinit TInstalledService<IVuriviruHost> GVuriviruHost{GDefaultHost};

uint32_t IVuriviruHost::GetFrameNumber() const { return GVuriviruManager.m_ticks + 1; }

CVuriviruManager::CVuriviruManager() { GEventManager.RegisterListener(GEventViewportResized, this); }

CVuriviruManager::~CVuriviruManager()
{
    Shutdown();
    m_blendOut.Clear();
    m_usedTextures.Clear();
}

void CVuriviruManager::Init()
{
    if (GRender.m_renderWidth != 0)
        m_aspect = static_cast<float>(GRender.m_renderHeight) / static_cast<float>(GRender.m_renderWidth);
}

void CVuriviruManager::Shutdown()
{
    {
        CMutex::CScopedLock lock(&m_mutex);
        for (auto& entry : m_templates)
            entry.second->Destroy();
        m_templates.Clear();
        m_atlases.Clear();
    }
    m_byId.Clear();
    m_zOrder.Clear();
    m_events.Clear();
    GEventManager.UnregisterListener(this);
    for (auto& entry : m_playing)
    {
        entry.second->Destroy();
        delete entry.second;
    }
    m_playing.Clear();
    // Trees still fading out are the manager's to destroy.
    for (auto& entry : m_blendOut)
    {
        if (entry.second.m_object)
            entry.second.m_object->Destroy();
    }
    m_blendOut.Clear();
}

CVuriviruObjectPtr CVuriviruManager::Load(String path)
{
    static const String Extension(".aix");
    if (!StringEndsWith(path, Extension))
        path = path + Extension;
    {
        CMutex::CScopedLock lock(&m_mutex);
        if (const auto* cached = m_templates.Find(path))
            return cached->second;
    }
    if (GVuriviruHost.Get().GetLoadingState() == 0)
        GLogSystem.PrintF(nullptr, LOG_INFO, "CVuriviruManager::Load(): load from disk: %s\n", path.c_str());
    const String file = CFileSystem::IsFullPath(path) ? path : GFileSystem.GetDataFolder() + "\\" + path;
    CFileDataSimpleXMLNodePtr root = GFileSystem.LoadSimpleXML(file);
    CVuriviruObjectPtr object(new CVuriviruObject());
    String reason;
    const bool read = root && object->SetXML(root, path, &reason);
    if (root)
        root->Destroy();
    if (!read)
    {
        object->Destroy();
        if (!root)
            reason = GFileSystem.IsFileExisting(file) ? String("the file is empty or not well-formed XML")
                                                      : String("the file does not exist");
        GLogSystem.PrintF(nullptr, LOG_WARNING, "%s: %s\n", path.c_str(), reason.c_str());
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error while loading vuriviru: %s\n", path.c_str());
        return CVuriviruObjectPtr();
    }
    CMutex::CScopedLock lock(&m_mutex);
    // Another thread read the same file meanwhile: its template may be in
    // use already, so it stays and this read goes.
    if (const auto* earlier = m_templates.Find(path))
    {
        object->Destroy();
        return earlier->second;
    }
    m_templates.Insert(path, object);
    return object;
}

VuriviruAtlasPtr CVuriviruManager::GetAtlas(String name)
{
    CMutex::CScopedLock lock(&m_mutex);
    if (const auto* found = m_atlases.Find(name))
        return found->second;
    VuriviruAtlasPtr atlas(new CVuriviruAtlas);
    atlas->Recreate(name);
    m_atlases.Insert(name, atlas);
    return atlas;
}

void CVuriviruManager::RegisterAtlas(const VuriviruAtlasPtr& atlas)
{
    CMutex::CScopedLock lock(&m_mutex);
    m_atlases.Insert(atlas->m_name, atlas);
}

void CVuriviruManager::GetUsedTextures(String name, CVuriviruObject::TTextureNames& names)
{
    CVuriviruObjectPtr object(new CVuriviruObject());
    if (object->Load(GFileSystem.GetDataFolder() + "\\vuriviru\\" + name))
    {
        object->GetUsedTextures(names);
        object->Precache();
    }
    object->Destroy();
}

void CVuriviruManager::GetExternalUsedTextures(const String& name, CVuriviruObject::TTextureNames& names)
{
    const CVuriviruObject::CExternalWalk walk(name);
    if (walk.m_path.IsEmpty())
        return;
    CVuriviruObjectPtr object(new CVuriviruObject());
    if (object->Load(walk.m_path))
        object->GetUsedTextures(names);
    object->Destroy();
}

int CVuriviruManager::CountUsedTextures(String name)
{
    CVuriviruObject::TTextureNames names;
    GetUsedTextures(name, names);
    m_usedTextures.Clear();
    for (const String& texture : names)
        m_usedTextures.PushBack(texture);
    return static_cast<int>(names.Count());
}

String CVuriviruManager::GetUsedTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_usedTextures.Count()))
        return String();
    return m_usedTextures[index];
}

bool CVuriviruManager::IsAllowedName(const String& name)
{
    const std::string text(name.c_str());
    const bool drive = text.size() >= 2 && text[1] == ':';
    const bool rooted = !text.empty() && (text[0] == '/' || text[0] == '\\');
    return !drive && !rooted && text.find("..") == std::string::npos;
}

bool CVuriviruManager::NamePath(const String& name, String& path)
{
    if (!IsAllowedName(name))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Vuriviru name refused: %s\n", name.c_str());
        return false;
    }
    // Built whole, so that only the path itself is interned.
    std::string text(GFileSystem.GetDataFolder().c_str());
    const size_t folder = text.size();
    text += "\\vuriviru\\";
    text += name.c_str();
    for (size_t at = text.find(".aix", folder); at != std::string::npos; at = text.find(".aix", at))
        text.erase(at, 4);
    text += ".aix";
    path = String(text.c_str());
    return true;
}
