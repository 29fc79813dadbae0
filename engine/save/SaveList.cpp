// The list of the active profile's saves with the two cached counts, the
// saves' screenshots published as in-memory pictures, and deleting a save.
//
// Counting: a final save (final_save exactly "true") counts in
// m_saveCountPlus; any other counts in m_saveCount when it is an area-entry
// save or of version 1.7 and above, and is skipped otherwise. Both counts
// come from every archive whatever kind is listed; -1 means unknown (after a
// queued save request, a deletion or a re-initialisation), and CountSaves
// lists again only then.
//
// Screenshots: each is published under the save's name N as an in-memory
// file N and the texture name table's entry N -> N, so that the texture
// manager opens it by N. The archive holds either a PNG or the raw level
// shot (512 x 256 RGBA, rows from the picture's top, as the renderer hands
// them over); the raw form is published as an uncompressed DDS, which the
// texture loader opens like any picture file and uploads without decoding. Withdrawn, a shot leaves the name table at once and its file
// once the renderer has released the textures let go before (the host), so
// that their queued loads are withdrawn quietly instead of failing. A save
// listed again with the same screenshot entry keeps its published picture.
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/base/Path.h"
#include "core/system/Mutex.h"
#include "engine/resource/DDSHeader.h"
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// At most this much of "meta" or "screenshot" is read while listing.
const uint32_t LIST_ENTRY_LIMIT = 525288;

int32_t ReadInt(const CFileDataSimpleXMLNode& root, const char* name)
{
    return static_cast<int32_t>(std::strtol(root.GetProperty(String(name), StringEmpty).c_str(), nullptr, 10));
}

// The raw level shot (rows from the picture's top, red first, as the
// renderer hands them over) as an uncompressed DDS of one level of
// blue-first pixels, the order the DDS reader takes. The texture loader
// uploads such a level as it stands; a PNG would cost a CRC and a checksum
// over every byte here and again when it is decoded, for a picture that
// only lives in memory while the saves are listed.
std::vector<unsigned char> RawShotToDDS(const char* raw)
{
    constexpr uint32_t Width = CSaveSystem::LEVEL_SHOT_WIDTH;
    constexpr uint32_t Height = CSaveSystem::LEVEL_SHOT_HEIGHT;
    DDS::SHeader header = {};
    header.size = sizeof(DDS::SHeader);
    header.flags = DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPitch | DDS::FlagPixelFormat;
    header.height = Height;
    header.width = Width;
    header.pitchOrLinearSize = Width * 4;
    header.mipMapCount = 1;
    header.pfSize = 32;
    header.pfFlags = DDS::PixelRGB | DDS::PixelAlpha;
    header.pfRGBBitCount = 32;
    header.pfRedMask = 0x00FF0000;
    header.pfGreenMask = 0x0000FF00;
    header.pfBlueMask = 0x000000FF;
    header.pfAlphaMask = 0xFF000000;
    header.caps = DDS::CapsTexture;

    std::vector<unsigned char> out(DDS::HeaderBytes + CSaveSystem::LEVEL_SHOT_SIZE);
    const uint32_t magic = DDS::Magic;
    std::memcpy(out.data(), &magic, sizeof(magic));
    std::memcpy(out.data() + DDS::MagicBytes, &header, sizeof(header));
    // Red and blue trade places in each little-endian pixel word.
    const unsigned char* from = reinterpret_cast<const unsigned char*>(raw);
    unsigned char* to = out.data() + DDS::HeaderBytes;
    for (uint32_t i = 0; i < Width * Height; ++i)
    {
        uint32_t pixel;
        std::memcpy(&pixel, from + size_t(i) * 4, 4);
        pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
        std::memcpy(to + size_t(i) * 4, &pixel, 4);
    }
    return out;
}
} // namespace

void CSaveSystem::GetSaves(TDynArray<CSave>& list, bool final, ECountSavesType type)
{
    MountSaveDataDirRO();
    GetSavesAux(list, final, type);
    UMountSaveDataDir();
}

void CSaveSystem::GetSavesAux(TDynArray<CSave>& list, bool final, ECountSavesType type)
{
    ++m_listings;
    m_lastListingType = type;
    m_saveCount = 0;
    m_saveCountPlus = 0;
    const String folder = GetActiveProfileDirectory();
    CFileSystem::CFileList found;
    if (!folder.IsEmpty())
        GFileSystem.FindFiles(folder, m_savePrefix + "*." + m_saveExtension, found, false);

    for (const String& path : found)
    {
        CSaveArchiveReader archive(path);
        uint32_t size = 0;
        char* text = archive.IsOpen() ? archive.ReadEntry("meta", LIST_ENTRY_LIMIT, size) : nullptr;
        const CFileDataSimpleXMLNodePtr root = text && size ? CFileDataXML().Parse(String(text)) : nullptr;
        GFree(text);
        if (!root)
            continue;
        const bool isFinal = root->GetProperty(String("final_save"), StringEmpty) == String("true");
        if (isFinal)
            ++m_saveCountPlus;
        else
        {
            const bool areaInitial = root->GetProperty(String("area_initial"), StringEmpty) == String("true");
            const float version =
                static_cast<float>(std::strtod(root->GetProperty(String("version"), StringEmpty).c_str(), nullptr));
            if (!areaInitial && !(version >= ACCEPTED_SAVE_VERSION))
                continue;
            ++m_saveCount;
        }
        if (type == eCountSavesOnly || isFinal != final)
            continue;

        CSave save;
        save.m_name = CFileSystem::FileName(path);
        save.m_level = String(root->GetProperty(String("level"), StringEmpty).GetBuffer().ToLower());
        save.m_difficulty = ReadInt(*root, "difficulty");
        save.m_final = isFinal;
        save.m_timestamp = ReadInt(*root, "timestamp");
        if (type == eCountSavesWithShots && archive.Locate("screenshot"))
        {
            const SPublishedShot entry{archive.CurrentCrc(), archive.CurrentSize()};
            const auto* published = m_publishedShots.Find(save.m_name);
            if (published && published->second == entry)
                m_saveVirtualFiles.PushBack(save.m_name);
            else
            {
                char* shot = archive.ReadCurrent(LIST_ENTRY_LIMIT, size);
                if (shot && size && PublishScreenshot(save.m_name, shot, size))
                    m_publishedShots[save.m_name] = entry;
                GFree(shot);
            }
        }
        list.PushBack(save);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const CSave& a, const CSave& b) { return a.m_timestamp > b.m_timestamp; });
}

bool CSaveSystem::PublishScreenshot(const String& name, const char* bytes, uint32_t size)
{
    if (size == LEVEL_SHOT_SIZE)
    {
        const std::vector<unsigned char> picture = RawShotToDDS(bytes);
        GFileSystem.SetVirtualFile(name, reinterpret_cast<const char*>(picture.data()), uint32_t(picture.size()));
    }
    else
        GFileSystem.SetVirtualFile(name, bytes, size);
    CPath path;
    path.Set(name);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE)[String(name.GetBuffer().ToLower())] = path;
    m_saveVirtualFiles.PushBack(name);
    return true;
}

void CSaveSystem::ClearSaveVirtualFiles()
{
    CFileSystem::CRepository& names = GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE);
    for (const String& name : m_saveVirtualFiles)
    {
        SaveSystemHost().RemoveShotFile(name);
        names.Erase(String(name.GetBuffer().ToLower()));
    }
    m_saveVirtualFiles.Clear();
    m_publishedShots.Clear();
}

int CSaveSystem::CountSaves(bool final)
{
    if (m_saveCount == -1 || m_saveCountPlus == -1)
    {
        TDynArray<CSave> list;
        GetSaves(list, final, eCountSavesOnly);
    }
    return final ? m_saveCountPlus : m_saveCount;
}

int CSaveSystem::ForceCountSaves(bool final)
{
    TDynArray<CSave> list;
    GetSaves(list, final, eCountSavesWithShots);
    return final ? m_saveCountPlus : m_saveCount;
}

void CSaveSystem::GetSaveFromNameAux(String text, TDynArray<CSave>& list, bool final, ECountSavesType type)
{
    if (text == String("profile"))
        return;
    TDynArray<String> parts;
    text.Split(String("x"), parts);
    if (parts.Count() != 4 && parts.Count() != 5)
        return;
    CSave save;
    save.m_name = m_savePrefix + text;
    save.m_difficulty = static_cast<int32_t>(std::strtol(parts[1].c_str(), nullptr, 10));
    save.m_level = IndexToLevel(parts[2]);
    if (save.m_level == String("unknown"))
        return;
    save.m_final = std::strtol(parts[3].c_str(), nullptr, 10) != 0;
    save.m_extraFlag = parts.Count() == 5 && std::strtol(parts[4].c_str(), nullptr, 10) != 0;
    if (save.m_final)
        ++m_saveCountPlus;
    else
        ++m_saveCount;
    if (type != eCountSavesOnly && save.m_final == final)
        list.PushBack(save);
}

bool CSaveSystem::DeleteSave(String name)
{
    if (!IsSafeName(name))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "DeleteSave: '%s' is not a save name\n", name.c_str());
        return false;
    }
    MountSaveDataDirRO();
    m_saveCount = -1;
    m_saveCountPlus = -1;
    const String folder = GetActiveProfileDirectory();
    const bool removed =
        !folder.IsEmpty() && GFileSystem.RemoveFile(folder + StringBackSlash + name + "." + m_saveExtension);
    UMountSaveDataDir();
    return removed;
}
