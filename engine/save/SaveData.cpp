// Save data sets finalised into archives: the exchange of the two sets, the
// save hash and the level letters, the archive built in the work buffer and
// its safe write over the profile's archive or a game save.
//
// Every failure of a finalisation logs "Cannot write save file: <path>
// (<reason>)" once and leaves the files at the target as they were: an
// archive that does not fit its buffer, an entry minizip refuses, a meta
// longer than its node buffer, a data set the readers would refuse, a
// temporary script file that would be stored cut, and a file that cannot be
// written or moved into place.
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileSystem.h"
#include "core/files/MD5.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/NativePath.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
// Digits of the MD5 digest a save hash keeps.
const uint32_t HASH_DIGITS = 16;
// The letter of an unknown level; levels get letters below it.
const char UNKNOWN_LEVEL_LETTER = 'z';

// The native states stream into the open archive entry.
class CArchiveStateWriter : public BinarySerialization::IWriter
{
public:
    explicit CArchiveStateWriter(CSaveArchiveWriter& archive)
        : m_archive(archive)
    {
    }
    bool Write(const void* bytes, unsigned count) override { return m_archive.Write(bytes, count); }

private:
    CSaveArchiveWriter& m_archive;
};

// The whole file at path, read with a buffer grown until it holds it all;
// false when it cannot be read.
bool ReadShotFile(const String& path, std::vector<char>& bytes)
{
    uint32_t capacity = CSaveSystem::MAX_SHOT_SIZE_WITH_MARGIN;
    for (;;)
    {
        bytes.assign(capacity, 0);
        const int32_t read = GFileSystem.ReadFileToBuffer(path, bytes.data(), capacity);
        if (read < 0)
            return false;
        if (static_cast<uint32_t>(read) < capacity)
        {
            bytes.resize(static_cast<size_t>(read));
            return true;
        }
        capacity += CSaveSystem::SHOT_BUFFER_GROWTH;
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "MAX_SHOT_SIZE_WITH_MARGIN constant is too low. Plz increase it to at least %d!\n",
                          static_cast<int>(capacity));
    }
}
} // namespace

String CSaveSystem::InitialShotPath(const String& level)
{
    // A name that climbs out of the shots folder or starts at a root names
    // no shot.
    const char* text = level.c_str();
    if (text[0] == '/' || text[0] == '\\' || std::strstr(text, ".."))
        return StringEmpty;
    return String::PrintfToString(INITIAL_SHOT, text);
}

void CSaveSystem::AbandonData(SSaveData& data)
{
    GFree(data.m_buffer);
    data.m_buffer = nullptr;
    data.m_capacity = 0;
    data.m_size = 0;
    delete data.m_serializer;
    data.m_serializer = nullptr;
}

void CSaveSystem::SwapSaveBuffers()
{
    std::swap(m_data.m_type, m_dataSpare.m_type);
    std::swap(m_data.m_properties, m_dataSpare.m_properties);
    std::swap(m_data.m_buffer, m_dataSpare.m_buffer);
    std::swap(m_data.m_capacity, m_dataSpare.m_capacity);
    std::swap(m_data.m_size, m_dataSpare.m_size);
    std::swap(m_data.m_serializer, m_dataSpare.m_serializer);
    std::swap(m_data.m_deserializer, m_dataSpare.m_deserializer);
}

String CSaveSystem::CalculateHash()
{
    const String level = m_data.m_properties[String("level")];
    const String checkpoint = m_data.m_properties[String("checkpoint")];
    const String difficulty = m_data.m_properties[String("difficulty")];
    if (level.IsEmpty() || checkpoint.IsEmpty() || difficulty.IsEmpty())
        return StringEmpty;
    const String text = level + StringBackSlash + checkpoint + StringBackSlash + difficulty;
    char digest[33];
    GCalculateMd5(text.c_str(), static_cast<uint32_t>(text.Length()), digest);
    digest[HASH_DIGITS] = '\0';
    GLogSystem.PrintF(nullptr, LOG_INFO, "Saving hash: %s/%s/%s -> %s\n", level.c_str(), checkpoint.c_str(),
                      difficulty.c_str(), digest);
    return String(digest);
}

String CSaveSystem::LevelToIndex(String level) const
{
    const TDynArray<String> levels = SaveSystemHost().GetLevels();
    for (uint32_t i = 0; i < levels.Count() && 'a' + i < uint32_t(UNKNOWN_LEVEL_LETTER); ++i)
        if (levels[i] == level)
            return String::PrintfToString("%c", static_cast<char>('a' + i));
    return String::PrintfToString("%c", UNKNOWN_LEVEL_LETTER);
}

String CSaveSystem::GetChapterNumber(String level) const
{
    const TDynArray<String> levels = SaveSystemHost().GetLevels();
    for (uint32_t i = 0; i < levels.Count(); ++i)
        if (levels[i] == level)
            return String::PrintfToString("%u", i + 1);
    return String("0");
}

String CSaveSystem::IndexToLevel(String letter) const
{
    const char c = letter.c_str()[0];
    const TDynArray<String> levels = SaveSystemHost().GetLevels();
    if (c < 'a' || c >= UNKNOWN_LEVEL_LETTER || uint32_t(c - 'a') >= levels.Count())
        return String("unknown");
    return levels[uint32_t(c - 'a')];
}

bool CSaveSystem::BuildArchive(const String& timestamp, uint32_t& length, const char*& reason)
{
    SSaveData& set = m_data;
    bool ok = true;
    auto fail = [&](const char* why)
    {
        if (ok)
            reason = why;
        ok = false;
    };
    if (!m_archiveBuffer)
    {
        reason = "no work buffer";
        return false;
    }
    if (set.m_size > MAX_BIN_ENTRY_SIZE)
        fail("save data above its 64 MiB limit");
    CSaveArchiveWriter writer(m_archiveBuffer, ARCHIVE_BUFFER_SIZE);
    // The memory file writes what fits, so a full buffer shows as its end.
    auto failEntry = [&](const char* why)
    { fail(writer.Length() >= ARCHIVE_BUFFER_SIZE ? "archive above its work buffer" : why); };

    CFileDataSimpleXMLNode meta(String("meta"));
    for (const auto& property : set.m_properties)
        meta.SetProperty(property.first, property.second);
    meta.SetProperty(String("version"), String("2.0"));
    if (set.m_type == eSaveDataProfile)
        meta.SetProperty(String("steam"), String(m_activeProfileIsExternal ? "1" : "0"));
    meta.SetProperty(String("timestamp"), timestamp);
    // The node's own text buffer, as AsString uses it: a meta that does not
    // fit would be stored cut.
    std::vector<char> metaText(CFileDataSimpleXMLNode::AsStringBufferSize);
    int metaLength = 0;
    if (!meta.ToBuffer(metaText.data(), CFileDataSimpleXMLNode::AsStringBufferSize - 1, metaLength, true, true, true))
        fail("meta above its node buffer");
    if (ok && !writer.AddEntry(String("meta"), metaText.data(), static_cast<uint32_t>(metaLength)))
        failEntry("archive entry meta");

    if (set.m_serializer)
    {
        if (ok)
        {
            CArchiveStateWriter states(writer);
            if (!writer.OpenEntry(String("bindata")) || !set.m_serializer->Save(states) || !writer.CloseEntry())
                failEntry("archive entry bindata");
        }
        delete set.m_serializer;
        set.m_serializer = nullptr;
    }
    if (ok && !writer.AddEntry(String("bin"), set.m_buffer, set.m_size))
        failEntry("archive entry bin");

    if (set.m_type == eSaveDataGame)
    {
        ISaveSystemHost& host = SaveSystemHost();
        if (m_requestLevelShot)
        {
            const uint8_t* pixels = host.LevelShotPixels();
            if (pixels)
            {
                if (ok && !writer.AddEntry(String("screenshot"), pixels, LEVEL_SHOT_SIZE))
                    failEntry("archive entry screenshot");
                host.LevelShotReleaseData();
            }
        }
        else
        {
            const String path = m_requestFinalSave ? String(FINAL_SHOT) : InitialShotPath(m_requestLevel);
            std::vector<char> shot;
            if (path.IsEmpty() || !ReadShotFile(path, shot))
                GLogSystem.PrintF(nullptr, LOG_WARNING, "COULDN'T DO INITIALSHOT!!!!\n");
            else if (ok && !writer.AddEntry(String("screenshot"), shot.data(), static_cast<uint32_t>(shot.size())))
                failEntry("archive entry screenshot");
        }

        // Every temporary file is removed, stored or not; one larger than
        // the limit fails the save rather than being stored cut.
        std::vector<char> file(MAX_TEMP_SQBIN_SIZE + 1);
        for (int i = 0; i <= m_tempSqbinCount; ++i)
        {
            const String path = GetTempSQBINPath(i);
            const int32_t read = GFileSystem.ReadFileToBuffer(path, file.data(), MAX_TEMP_SQBIN_SIZE + 1);
            if (read > int32_t(MAX_TEMP_SQBIN_SIZE))
                fail("temporary script file above 32,768 bytes");
            else if (read > 0 && ok &&
                     !writer.AddEntry(String::PrintfToString("SQBIN#%d.sqbin", i), file.data(), uint32_t(read)))
                failEntry("archive entry of a temporary script file");
            GFileSystem.RemoveVirtualFile(path);
        }
        m_tempSqbinCount = -1;
    }

    if (ok && !writer.Finish())
        fail("archive above its work buffer");
    length = writer.Length();
    return ok;
}

bool CSaveSystem::WriteArchiveFile(const String& path, uint32_t length, bool backup)
{
    const String backupPath = path + String("b");
    const String backupTemporary = backupPath + String(".tmp");
    const char* reason = nullptr;
    bool keepOld = false;
    // The previous archive becomes the backup only once the new one is in
    // place, so a failure leaves both as they were. Every file is on the
    // disk before it is moved over another.
    if (backup && GFileSystem.IsFileExisting(path))
    {
        keepOld = GFileSystem.CopyFile(path, backupTemporary, true);
        if (!keepOld)
            reason = "backup";
    }
    if (!reason && !GFileSystem.ReplaceFileWithBuffer(path, m_archiveBuffer, length))
        reason = "write";
    if (reason)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot write save file: %s (%s: %s)\n", path.c_str(), reason,
                          CFileSystem::GetLastError().c_str());
        if (keepOld)
            GFileSystem.RemoveFile(backupTemporary);
        return false;
    }
    if (keepOld)
        GFileSystem.ReplaceFile(backupTemporary, backupPath);
    return true;
}

bool CSaveSystem::DataFinalize()
{
    SSaveData& set = m_data;
    if (!set.m_buffer)
        return false;
    const ESaveDataType type = set.m_type;
    const String timestamp = String::PrintfToString("%d", static_cast<int32_t>(std::time(nullptr)));
    uint32_t length = 0;
    const char* reason = nullptr;
    bool ok = BuildArchive(timestamp, length, reason);
    set.m_size = 0;
    set.m_capacity = 0;

    const String folder = GetActiveProfileDirectory();
    String path;
    if (type == eSaveDataProfile)
        path = folder + StringBackSlash + m_profileFileName;
    else if (type == eSaveDataGame)
    {
        if (m_requestSaveName.IsEmpty())
            m_requestSaveName = CalculateHash();
        const String level = set.m_properties[String("level")];
        m_requestSaveName = m_requestSaveName + "x" + set.m_properties[String("difficulty")] + "x" +
                            LevelToIndex(level) + "x" + (set.m_properties[String("final_save")].ToBool() ? "1" : "0") +
                            "x" + (m_requestLevelShot ? "1" : "0");
        path = folder + StringBackSlash + m_savePrefix + m_requestSaveName + "." + m_saveExtension;
        if (ok && !IsSafeName(m_savePrefix + m_requestSaveName))
        {
            ok = false;
            reason = "not a file name";
        }
    }
    if (ok && folder.IsEmpty())
    {
        ok = false;
        reason = "no profile folder";
    }
    if (!ok)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot write save file: %s (%s)\n", path.c_str(), reason);

    if (ok && type == eSaveDataProfile)
    {
        uint32_t configLength = 0;
        uint32_t bindsLength = 0;
        const bool configFits = m_configBuffer && m_bindsBuffer &&
                                SaveConfigToBuffer(m_configBuffer, CONFIG_BUFFER_SIZE, configLength, m_bindsBuffer,
                                                   CONFIG_BUFFER_SIZE, bindsLength);
        MountSaveDataDirRW();
        GFileSystem.CreateDirectory(folder);
        GLogSystem.PrintF(nullptr, LOG_INFO, "Saving backup profile: %s\n", path.c_str());
        ok = WriteArchiveFile(path, length, true);
        // Configuration texts cut at their buffer would lose settings.
        if (ok && configFits)
            SaveConfigToFileFromBuffer(m_configBuffer, configLength, m_bindsBuffer, bindsLength, StringEmpty);
        UMountSaveDataDir();
    }
    else if (ok && type == eSaveDataGame)
    {
        if (MountSaveDataDirSaveRW(set.m_properties[String("level")], m_requestSaveName))
        {
            GFileSystem.CreateDirectory(folder);
            ok = WriteArchiveFile(path, length, false);
            UMountSaveDataDirSave();
        }
    }

    GFree(set.m_buffer);
    set.m_buffer = nullptr;
    return ok;
}
