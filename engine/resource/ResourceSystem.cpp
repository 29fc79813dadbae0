/*
 * Loads the resource configuration, takes references on textures and fonts from the managers and
 * gives them back at shutdown. The configuration is read first because the listed preload and the
 * texture class queries work from what it fills in. A texture path is classed by the fragments it
 * contains; the class then picks a row, and r_texture_quality a column, of the mip table. Each
 * non-null pointer in the texture and font lists stands for one reference, to be released before
 * the managers delete their resources.
 */
#include "engine/resource/ResourceSystem.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/resource/FontRemapTable.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceVars.h"

#include <cctype>
#include <cstdio>
#include <cstring>

CResourceSystem GResourceSystem;

namespace
{
// The value without its first and last character (its quotes).
String StripQuotes(const String& value)
{
    // The quoted text "a;b" has length 5 and gives SubString(1, 3), which is a;b. The length test
    // keeps the count from going below zero for shorter values.
    return value.Length() <= 2 ? String() : value.SubString(1, value.Length() - 2);
}

void AppendList(const String& value, TDynArray<String>& list) { StripQuotes(value).Split(String(";"), list); }

// The empty fragment is contained in every non-empty text.
bool Contains(const String& text, const String& fragment)
{
    // strstr would also find an empty fragment in an empty text, so this case is decided here.
    if (fragment.IsEmpty())
        return !text.IsEmpty();
    return std::strstr(text.c_str(), fragment.c_str()) != nullptr;
}

bool ContainsAny(const String& text, const TDynArray<String>& fragments)
{
    for (const String& fragment : fragments)
    {
        if (Contains(text, fragment))
            return true;
    }
    return false;
}
} // namespace

void CResourceSystem::Init()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Resource system initialize...\n");
    LoadConfig();
    // The thumbnail preload requests the whole texture repository, so the configured list is not
    // consulted then.
    if (VPreloadThumbs.GetInt() != 0)
        PreloadThumbs();
    else if (!m_preload.Empty())
        PreloadListed();
    PreloadFonts(true);
    CreateSystemResources();
}

void CResourceSystem::LoadConfig()
{
    CKeyValueSections sections;
    GFileSystem.LoadData(String(ConfigPath), sections);
    for (const auto& section : sections)
    {
        const char* name = section.first.c_str();
        if (std::strcmp(name, "Textures") == 0)
        {
            for (const auto& entry : section.second)
            {
                const char* key = entry.first.c_str();
                if (std::strcmp(key, "NoStream") == 0)
                    AppendList(entry.second, m_noStream);
                else if (std::strcmp(key, "Background") == 0)
                    AppendList(entry.second, m_background);
                else if (std::strcmp(key, "Preload") == 0)
                    AppendList(entry.second, m_preload);
            }
        }
        else if (std::strcmp(name, "TextureClass") == 0)
        {
            ReadTextureClasses(section.second);
        }
        else if (std::strcmp(name, "TextureQuality") == 0)
        {
            // Qualities are matched by name against the classes present at this moment, so this
            // section has to be visited after TextureClass.
            ReadTextureQualities(section.second);
        }
    }
}

void CResourceSystem::ReadTextureClasses(const TMap<String, String>& keys)
{
    // A later class section replaces the classes of an earlier one.
    m_textureClasses.Clear();
    // Two keys give three classes: the extra last one is the catch-all, whose patterns stay empty
    // because GetTextureClass falls back to it without testing them.
    m_textureClasses.Resize(keys.Count() + 1);
    uint32_t index = 0;
    for (const auto& entry : keys)
    {
        CTextureClass& textureClass = m_textureClasses[index++];
        textureClass.m_name = entry.first;
        AppendList(entry.second, textureClass.m_patterns);
    }
    m_textureClasses.Back().m_name = String("Generic");
}

void CResourceSystem::ReadTextureQualities(const TMap<String, String>& keys)
{
    for (const auto& entry : keys)
    {
        for (CTextureClass& textureClass : m_textureClasses)
        {
            if (textureClass.m_name != entry.first)
                continue;
            int32_t* quality = textureClass.m_quality;
            // sscanf stops at the first piece that does not fit: "2;1" sets columns 0 and 1 and
            // leaves the other two as they were.
            std::sscanf(StripQuotes(entry.second).c_str(), "%d;%d;%d;%d", &quality[0], &quality[1], &quality[2],
                        &quality[3]);
            break;
        }
    }
}

uint32_t CResourceSystem::GetTextureClass(const String& path) const
{
    const uint32_t count = m_textureClasses.Count();
    // The 0 may name no class at all when the table is empty; GetTextureClassQuality answers that
    // with 0 levels.
    if (count < 2)
        return 0;
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        // A path that fits several classes goes to the earliest in key order.
        if (ContainsAny(path, m_textureClasses[i].m_patterns))
            return i;
    }
    return count - 1;
}

int CResourceSystem::GetTextureClassQuality(uint32_t textureClass) const
{
    if (textureClass >= m_textureClasses.Count())
        return 0;
    // Before the renderer has chosen a quality the variable holds -1: the
    // column is kept inside the table.
    int column = VTexQuality.GetInt();
    column = column < 0 ? 0 : (column > 3 ? 3 : column);
    // With the row 2;1;0;0 and r_mip_cap 1, quality 1 gives 1 + 1 = 2, and an unset quality of -1
    // uses column 0 and gives 3.
    return m_textureClasses[textureClass].m_quality[column] + VMipCap.GetInt();
}

void CResourceSystem::PreloadThumbs()
{
    CFileSystem::CRepository& repository = GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE);
    const uint32_t count = repository.Count();
    m_preloadedTextures.Reserve(count);
    uint32_t index = 0;
    for (const auto& entry : repository)
    {
        const String path = entry.second.AsString();
        const String name = path.GetFilenameNoExtFromPath();
        CTextureRes* texture = GTexRes.GetRes(name, 0);
        m_preloadedTextures.PushBack(texture);
        // The default comes with a reference of its own, so it stays in the list and is released
        // like the others.
        if (GTexRes.IsDefaultRes(texture))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Preload thumbs: cannot load %s (%s)\n", name.c_str(), path.c_str());
        // For 250 textures this logs at index 0, 100 and 200, as 0, 40 and 80 percent.
        if (index % 100 == 0)
            GLogSystem.PrintF(nullptr, LOG_INFO, "Preload thumbs %d percent done\n",
                              static_cast<int>(index * 100 / count));
        ++index;
    }
}

void CResourceSystem::PreloadListed()
{
    m_preloadedTextures.Reserve(256);
    for (const auto& entry : GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE))
    {
        const String path = entry.second.AsString();
        for (const String& fragment : m_preload)
        {
            // The loop goes on after a match: a path containing two fragments is acquired and
            // listed twice, and Shutdown drops both references.
            if (Contains(path, fragment))
                m_preloadedTextures.PushBack(GTexRes.GetRes(path.GetFilenameNoExtFromPath(), 0));
        }
    }
}

// Appends to m_fonts without emptying it, so a repeated call adds a further reference per font
// unless the caller has moved or cleared the list first.
void CResourceSystem::PreloadFonts(bool all)
{
    TDynArray<String> files;
    GFileSystem.FindFiles(GFileSystem.GetDataFolder() + "/" + "fonts_unicode", String("*.fnt"), files, false);
    GFontRemapTable.FindDummyFiles(files);
    for (const String& file : files)
    {
        const String name = file.GetFilenameNoExtFromPath();
        if (all || MatchFont(name))
            m_fonts.PushBack(GFontRes.GetRes(name, 0));
    }
}

bool CResourceSystem::MatchFont(const String& name) const
{
    if (Contains(name, String("generic")))
        return true;
    const String& font = VUIFont.GetValue();
    // For "vx" the fourth character decides: "abc12" is accepted, "abcd1" is not. The cast is
    // needed because isdigit is undefined for negative char values.
    if (std::strcmp(font.c_str(), "vx") == 0)
        return name.Length() >= 5 && std::isdigit(static_cast<unsigned char>(name.c_str()[3]));
    // An empty ui_font accepts every non-empty name.
    return Contains(name, font);
}

void CResourceSystem::UnloadFonts()
{
    for (CFontRes* font : m_fonts)
    {
        if (font)
            font->RemoveRef(0);
    }
    m_fonts.Clear();
}

void CResourceSystem::RemoveUnusedFonts()
{
    // The accepted fonts are taken again before the old references go, so
    // none of them is unloaded in between.
    TDynArray<CFontRes*> previous = std::move(m_fonts);
    // A kept font held only here goes from one reference to two and back to one; a rejected one
    // drops to zero below.
    PreloadFonts(false);
    for (CFontRes* font : previous)
    {
        if (font)
            font->RemoveRef(0);
    }
}

void CResourceSystem::Shutdown()
{
    // All references held here go before the managers shut down, since those delete their
    // resources whatever the counts; a later RemoveRef would touch a deleted object.
    DestroySystemResources();
    for (CTextureRes* texture : m_preloadedTextures)
    {
        if (texture)
            texture->RemoveRef(0);
    }
    m_preloadedTextures.Clear();
    UnloadFonts();
    GAnimSkinneshMeshRes.Shutdown();
    GHavokRes.Shutdown();
    GGeomRes.Shutdown();
    GFontRes.Shutdown();
    GTexRes.Shutdown();
    GShaderRes.Shutdown();
    GMaterialRes.Shutdown();
}
