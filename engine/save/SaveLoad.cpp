// Loading a save back into the scripts, and resuming the newest one.
//
// A load first inflates every entry of the archive and checks its size and
// CRC, then reads it in this order: "meta" (the checks: an area-entry
// save, a final save, or version 1.7 and above; without a meta no check),
// "bindata" (the native states, kept in m_data.m_deserializer for the
// scripts), the temporary script files "SQBIN#<n>.sqbin" (n counting from 0
// in stored order, registered as in-memory files of the profile folder for
// the scripts) and "bin" (the script data handed to LoadWorld). Every entry
// is untrusted: its size is capped before it is read and its CRC checked on
// closing it. A load that fails at any step logs its reason and leaves no
// deserializer and no temporary file behind; the save's difficulty is
// applied only once the archive has been read whole. On success the
// deserializer and the temporary files live until the scripts call
// DeleteTempSQBINfiles (or the menus CancelLoading).
#include "core/base/ByteStream.h"
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
const char* const SQBIN_MARK = "SQBIN#";
const char* const SQBIN_EXTENSION = ".sqbin";

// The bytes of one entry, freed with the reader's allocator.
struct SEntryBytes
{
    char* data = nullptr;
    uint32_t size = 0;
    SEntryBytes() = default;
    SEntryBytes(const SEntryBytes&) = delete;
    SEntryBytes& operator=(const SEntryBytes&) = delete;
    ~SEntryBytes() { GFree(data); }
};

// The native states' stream read from an entry's bytes.
class CBytesReader : public BinarySerialization::IReader
{
public:
    CBytesReader(const char* data, uint32_t size)
        : m_source(data, size)
    {
    }
    bool Read(void* target, unsigned count) override { return m_source.Read(target, count) != 0; }

private:
    CBufferByteSource m_source;
};

// What the meta says of a save it accepts.
struct SMetaCheck
{
    bool areaInitial = false;
    bool hasDifficulty = false;
    int difficulty = 0;
};

// The name "SQBIN#" + n + ".sqbin" exactly.
bool IsTempScriptEntry(const String& name, int n)
{
    return name == String::PrintfToString("%s%d%s", SQBIN_MARK, n, SQBIN_EXTENSION);
}
} // namespace

bool CSaveSystem::SquirrelLoadGame(const char* data, int length, bool areaInitial)
{
    CScriptObject world = ScriptWorld();
    if (world.IsNull() || !world.Exist("LoadWorld"))
        return false;
    const CScriptObject value = LoadTemplate(data, length);
    if (value.IsNull())
        return false;
    const CScriptObject loaded =
        CScriptCallObject(world).CallMethod("LoadWorld").Argument(value).Argument(areaInitial).ReturnValue();
    return loaded.GetType() == CScriptObject::TYPE_BOOL && loaded.GetBool();
}

void CSaveSystem::CancelLoading()
{
    delete m_data.m_deserializer;
    m_data.m_deserializer = nullptr;
}

void CSaveSystem::DeleteTempSQBINfiles()
{
    for (int n = m_tempSqbinCount; n >= 0; --n)
        GFileSystem.RemoveVirtualFile(GetTempSQBINPath(n));
    m_tempSqbinCount = -1;
    CancelLoading();
}

String CSaveSystem::ResolveSaveName(const String& name)
{
    const String folder = GetActiveProfileDirectory();
    // A name that a search would read as a pattern list names only itself.
    if (GFileSystem.IsFileExisting(folder + StringBackSlash + name + "." + m_saveExtension) ||
        std::strpbrk(name.c_str(), "*?;"))
        return name;
    // A name without its fields ("save_quicksave") names the newest save
    // that adds them.
    CFileSystem::CFileList found;
    GFileSystem.FindFiles(folder, name + "x*." + m_saveExtension, found, false);
    String newest = name;
    int32_t newestTime = 0;
    bool any = false;
    for (const String& path : found)
    {
        const CFileDataSimpleXMLNodePtr meta = LoadMeta(path);
        const int32_t timestamp = meta ? static_cast<int32_t>(std::strtol(
                                             meta->GetProperty(String("timestamp"), StringEmpty).c_str(), nullptr, 10))
                                       : 0;
        if (!any || timestamp > newestTime)
        {
            newest = CFileSystem::FileName(path);
            newestTime = timestamp;
            any = true;
        }
    }
    return newest;
}

bool CSaveSystem::CanStartLoad(const String& name) const
{
    if (m_data.m_deserializer || m_data.m_buffer)
        return false;
    if (m_isSaving)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Load game: refused while a save is being written\n");
        return false;
    }
    if (!IsSafeName(name))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Load game: '%s' is not a save name\n", name.c_str());
        return false;
    }
    return true;
}

bool CSaveSystem::Load(String name, bool applyDifficulty)
{
    m_lastLoad = name;
    if (!CanStartLoad(name))
        return false;
    MountSaveDataDirSaveRO(name);
    const String path = GetActiveProfileDirectory() + StringBackSlash + ResolveSaveName(name) + "." + m_saveExtension;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Load game: %s\n", path.c_str());
    if (!GFileSystem.IsFileExisting(path))
    {
        UMountSaveDataDirSave();
        return FailLoad(path, "no such save");
    }
    CSaveArchiveReader archive(path);
    const bool loaded = LoadArchive(archive, path, applyDifficulty);
    UMountSaveDataDirSave();
    return loaded;
}

bool CSaveSystem::LoadFromBuffer(const char* buffer, uint32_t length, bool applyDifficulty)
{
    if (!CanStartLoad(String("memory")))
        return false;
    MountSaveDataDirSaveRO(StringEmpty);
    CSaveArchiveReader archive(buffer, length);
    const bool loaded = LoadArchive(archive, String("<memory>"), applyDifficulty);
    UMountSaveDataDirSave();
    return loaded;
}

bool CSaveSystem::FailLoad(const String& path, const char* reason)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot load save: %s (%s)\n", path.c_str(), reason);
    DeleteTempSQBINfiles();
    return false;
}

bool CSaveSystem::LoadArchive(CSaveArchiveReader& archive, const String& path, bool applyDifficulty)
{
    if (!archive.IsOpen())
        return FailLoad(path, "not a save archive");
    // The whole archive is checked before anything of it is used: a damaged
    // picture or file is a damaged save too.
    String bad;
    if (!archive.CheckEntries(MAX_BIN_ENTRY_SIZE, bad))
        return FailLoad(path, String::PrintfToString("entry %s damaged", bad.c_str()).c_str());

    SMetaCheck check;
    if (archive.Locate("meta"))
    {
        SEntryBytes meta;
        meta.data = archive.ReadCurrent(MAX_META_ENTRY_SIZE, meta.size);
        if (!meta.data)
            return FailLoad(path, "meta unreadable");
        if (meta.size != 0)
        {
            const CFileDataSimpleXMLNodePtr root = CFileDataXML().Parse(String(meta.data));
            if (!root)
                return FailLoad(path, "meta is not XML");
            check.areaInitial = root->GetProperty(String("area_initial"), String("false")) == String("true");
            const bool final = root->GetProperty(String("final_save"), StringEmpty) == String("true");
            const float version =
                static_cast<float>(std::strtod(root->GetProperty(String("version"), StringEmpty).c_str(), nullptr));
            if (!check.areaInitial && !final && !(version >= ACCEPTED_SAVE_VERSION))
                return FailLoad(path, "version below 1.7");
            check.hasDifficulty = applyDifficulty;
            check.difficulty = static_cast<int>(
                std::strtol(root->GetProperty(String("difficulty"), StringEmpty).c_str(), nullptr, 10));
        }
    }

    if (archive.Locate("bindata"))
    {
        SEntryBytes states;
        states.data = archive.ReadCurrent(MAX_BIN_ENTRY_SIZE, states.size);
        if (!states.data)
            return FailLoad(path, "bindata unreadable");
        auto deserializer = std::make_unique<BinarySerialization::CBinaryDeserializer>();
        CBytesReader reader(states.data, states.size);
        deserializer->Load(reader);
        SetBinaryDeserializer(std::move(deserializer));
    }

    const char* reason = RegisterTempScriptFiles(archive, path);
    if (reason)
        return FailLoad(path, reason);

    if (!archive.Locate("bin"))
        return FailLoad(path, "no bin");
    SEntryBytes bin;
    bin.data = archive.ReadCurrent(MAX_BIN_ENTRY_SIZE, bin.size);
    if (!bin.data)
        return FailLoad(path, "bin unreadable");

    if (check.hasDifficulty)
    {
        CScriptObject world = ScriptWorld();
        if (!world.IsNull())
            CScriptCallObject(world).CallMethod("SetDifficulty").Argument(check.difficulty).ReturnValue();
        if (CVar* difficulty = GVars.FindVar(String("g_difficulty")))
            difficulty->ForceSet(check.difficulty);
    }
    if (!SquirrelLoadGame(bin.data, static_cast<int>(bin.size), check.areaInitial))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error while loading game: %s\n", path.c_str());
        DeleteTempSQBINfiles();
        return false;
    }
    return true;
}

const char* CSaveSystem::RegisterTempScriptFiles(CSaveArchiveReader& archive, const String& path)
{
    m_tempSqbinCount = -1;
    int next = 0;
    for (bool more = archive.First(); more; more = archive.Next())
    {
        const String name = archive.CurrentName();
        if (!std::strstr(name.c_str(), SQBIN_MARK))
            continue;
        // Only the files the save wrote, in their order: any other name
        // could shadow a file of the game or leave the profile folder.
        if (!IsTempScriptEntry(name, next))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Load game: %s: entry %s skipped (not SQBIN#%d.sqbin)\n",
                              path.c_str(), name.c_str(), next);
            continue;
        }
        SEntryBytes file;
        file.data = archive.ReadCurrent(MAX_TEMP_SQBIN_SIZE, file.size);
        if (!file.data)
            return "temporary script file unreadable";
        GFileSystem.SetVirtualFile(GetTempSQBINPath(next), file.data, file.size);
        m_tempSqbinCount = next++;
    }
    return nullptr;
}

bool CSaveSystem::ResumeGame()
{
    TDynArray<CSave> list;
    MountSaveDataDirRO();
    GetSavesAux(list, false, eCountSavesList);
    UMountSaveDataDir();
    for (const CSave& save : list)
    {
        if (Load(save.m_name, true))
            return true;
    }
    return false;
}
