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
// them over); the raw form is published as a PNG, so that every picture
// opens alike. Withdrawn, a shot leaves the name table at once and its file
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
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// At most this much of "meta" or "screenshot" is read while listing.
const uint32_t LIST_ENTRY_LIMIT = 525288;

int32_t ReadInt(const CFileDataSimpleXMLNode& root, const char* name)
{
    return static_cast<int32_t>(std::strtol(root.GetProperty(String(name), StringEmpty).c_str(), nullptr, 10));
}

// Big-endian, as PNG and zlib store their words.
void PutWord(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Closes the chunk whose length word starts at start: its length and its CRC
// over type and data.
void EndChunk(std::vector<unsigned char>& out, size_t start)
{
    const uint32_t length = static_cast<uint32_t>(out.size() - start - 8);
    for (int i = 0; i < 4; ++i)
        out[start + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    PutWord(out, static_cast<uint32_t>(crc32(0L, out.data() + start + 4, length + 4)));
}

size_t BeginChunk(std::vector<unsigned char>& out, const char* type)
{
    const size_t start = out.size();
    PutWord(out, 0);
    out.insert(out.end(), type, type + 4);
    return start;
}

// The raw level shot (rows from the picture's top, as the renderer hands
// them over) as an RGBA PNG. The picture only lives in memory while the
// saves are listed, so its rows are stored unfiltered in stored deflate
// blocks, not compressed: compressing, and a byte-wise CRC, were most of a
// listing.
std::vector<unsigned char> RawShotToPNG(const char* raw)
{
    constexpr uint32_t Width = CSaveSystem::LEVEL_SHOT_WIDTH;
    constexpr uint32_t Height = CSaveSystem::LEVEL_SHOT_HEIGHT;
    constexpr uint32_t Row = Width * 4;
    constexpr uint32_t Stream = Height * (Row + 1); // each row after its filter byte
    constexpr uint32_t Block = 65535;               // the most a stored block holds
    static const unsigned char Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<unsigned char> out;
    out.reserve(sizeof(Signature) + 25 + 12 + 2 + Stream + (Stream / Block + 1) * 5 + 4 + 12);
    out.insert(out.end(), Signature, Signature + sizeof(Signature));
    size_t chunk = BeginChunk(out, "IHDR");
    PutWord(out, Width);
    PutWord(out, Height);
    // 8 bits, RGBA, deflate, no filter method but the standard, no interlace.
    for (unsigned char byte : {8, 6, 0, 0, 0})
        out.push_back(byte);
    EndChunk(out, chunk);

    chunk = BeginChunk(out, "IDAT");
    out.push_back(0x78); // deflate, 32 KiB window, no dictionary
    out.push_back(0x01);
    uLong adler = adler32(0L, nullptr, 0);
    uint32_t left = 0; // room left in the open block
    uint32_t written = 0;
    const auto put = [&](const unsigned char* bytes, uint32_t count)
    {
        adler = adler32(adler, bytes, count);
        while (count)
        {
            if (left == 0)
            {
                const uint32_t size = std::min(Block, Stream - written);
                out.push_back(written + size == Stream ? 1 : 0);
                out.push_back(static_cast<unsigned char>(size));
                out.push_back(static_cast<unsigned char>(size >> 8));
                out.push_back(static_cast<unsigned char>(~size));
                out.push_back(static_cast<unsigned char>(~size >> 8));
                left = size;
            }
            const uint32_t part = std::min(left, count);
            out.insert(out.end(), bytes, bytes + part);
            bytes += part;
            count -= part;
            left -= part;
            written += part;
        }
    };
    const unsigned char none = 0;
    for (uint32_t y = 0; y < Height; ++y)
    {
        put(&none, 1);
        put(reinterpret_cast<const unsigned char*>(raw) + size_t(y) * Row, Row);
    }
    PutWord(out, static_cast<uint32_t>(adler));
    EndChunk(out, chunk);
    EndChunk(out, BeginChunk(out, "IEND"));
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
        const std::vector<unsigned char> png = RawShotToPNG(bytes);
        if (png.empty())
            return false;
        GFileSystem.SetVirtualFile(name, reinterpret_cast<const char*>(png.data()), uint32_t(png.size()));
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
