// A profile's configuration files, written as differences from the start
// state that CopyDefaults captured, and the global file that names the
// active profile.
//
// A text is built line by line into a buffer of fixed capacity; a line is
// written only when it fits with a byte to spare (the terminator a
// formatted write would need), and the first line that does not fit ends the
// text, so a text always ends with a whole line.
#include "engine/save/SaveSystem.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/save/SaveSystemHost.h"
#include "platform/steam/UsersSteam.h"

#include <cstring>

namespace
{

class CConfigText
{
public:
    CConfigText(char* buffer, uint32_t capacity, const String& fileName)
        : m_buffer(buffer)
        , m_capacity(capacity)
        , m_fileName(fileName)
    {
    }

    void Append(const String& line)
    {
        if (m_cut || line.IsEmpty())
            return;
        const uint32_t length = static_cast<uint32_t>(line.Length());
        if (length >= m_capacity - m_length)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "CSaveSystem::SaveConfigToBuffer(): %s does not fit its %u bytes, its text ends "
                              "at byte %u\n",
                              m_fileName.c_str(), m_capacity, m_length);
            m_cut = true;
            return;
        }
        std::memcpy(m_buffer + m_length, line.c_str(), length);
        m_length += length;
    }

    uint32_t Length() const { return m_length; }
    bool IsWhole() const { return !m_cut; }

private:
    char* m_buffer;
    uint32_t m_capacity;
    uint32_t m_length = 0;
    String m_fileName;
    bool m_cut = false;
};

bool SameBinding(const CCommandBind& a, const CCommandBind& b)
{
    return a.m_command == b.m_command && a.m_primary == b.m_primary;
}
} // namespace

void CSaveSystem::CopyDefaults()
{
    const TMap<String, CVar*>& vars = GVars.GetVars();
    for (TMap<String, CVar*>::const_iterator it(vars); !it.IsEnd(); ++it)
    {
        const CVar& variable = *it->second;
        if (variable.IsReadOnly())
            continue;
        m_defaultVars[it->first] = {variable.GetDefault(), variable.GetValue()};
    }
    SaveSystemHost().GetAllBindings(m_defaultBinds, nullptr);
}

bool CSaveSystem::SetForThisRun(CVar& variable, const String& text)
{
    const String replaced = variable.GetValue();
    if (!variable.Set(text))
        return false;
    m_runOnlyVars[variable.GetName()] = {replaced, variable.GetValue()};
    return true;
}

void CSaveSystem::GetConfigFiles(TDynArray<String>& files) const
{
    files.PushBack(m_configFileName);
    files.PushBack(m_bindsFileName);
}

String CSaveSystem::GetDefaultFile(String fileName) const
{
    return fileName == m_bindsFileName ? m_defaultBindsPath : StringEmpty;
}

bool CSaveSystem::SaveConfigToBuffer(char* config, uint32_t configCapacity, uint32_t& configLength, char* binds,
                                     uint32_t bindsCapacity, uint32_t& bindsLength)
{
    CConfigText configText(config, configCapacity, m_configFileName);
    const TMap<String, CVar*>& vars = GVars.GetVars();
    for (TMap<String, CVar*>::const_iterator it(vars); !it.IsEnd(); ++it)
    {
        const CVar& variable = *it->second;
        if (variable.GetFlags() & (CVar::eFlagReadOnly | CVar::eFlagNotStored))
            continue;
        const TPair<String, String>& captured = m_defaultVars[it->first];
        const auto* runOnly = m_runOnlyVars.Find(it->first);
        if (runOnly && variable.GetValue() == runOnly->second.second)
        {
            // Both texts are the variable's own forms: equal texts, equal values.
            if (runOnly->second.first != captured.second)
                configText.Append(CVars::ConfigLine(it->first, runOnly->second.first));
        }
        else if (!variable.Compare(captured.second))
            configText.Append(CVars::ConfigLine(it->first, variable.GetValue()));
        if (!variable.CompareDefault(captured.first))
            configText.Append(CVars::ConfigLine(GVarDefaultPrefix + it->first, variable.GetDefault()));
    }
    configLength = configText.Length();

    const ISaveSystemHost& host = SaveSystemHost();
    TMap<String, CCommandBind> current;
    TMap<String, bool> unbound;
    host.GetAllBindings(current, &unbound);
    CConfigText bindsText(binds, bindsCapacity, m_bindsFileName);
    for (TMap<String, CCommandBind>::const_iterator it(current); !it.IsEnd(); ++it)
    {
        const auto* captured = m_defaultBinds.Find(it->first);
        if (!captured || !SameBinding(captured->second, it->second))
            bindsText.Append(host.BindingLine(it->first, it->second));
    }
    for (TMap<String, CCommandBind>::const_iterator it(m_defaultBinds); !it.IsEnd(); ++it)
    {
        if (unbound.Find(it->first))
            bindsText.Append(host.BindingLine(it->first, CCommandBind{StringEmpty, true}));
    }
    bindsLength = bindsText.Length();
    return configText.IsWhole() && bindsText.IsWhole();
}

bool CSaveSystem::SaveConfigToFileFromBuffer(const char* config, uint32_t configLength, const char* binds,
                                             uint32_t bindsLength, String folder)
{
    if (folder.IsEmpty())
        folder = GetActiveProfileDirectory();
    if (folder.IsEmpty())
        return false;
    const String paths[] = {folder + StringBackSlash + m_configFileName, folder + StringBackSlash + m_bindsFileName};
    const char* texts[] = {config, binds};
    const uint32_t lengths[] = {configLength, bindsLength};
    for (int file = 0; file < 2; ++file)
    {
        // Beside the old file and moved over it: a kill or a power cut
        // midway leaves the old settings whole, never an empty file.
        if (!GFileSystem.ReplaceFileWithBuffer(paths[file], texts[file], lengths[file]))
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "CCommands::SaveConfigToFileFromBuffer(): cannot save %s\n",
                              paths[file].c_str());
            return false;
        }
    }
    return true;
}

bool CSaveSystem::SaveConfigToFileAux(String folder)
{
    char* config = static_cast<char*>(GMalloc(CONFIG_BUFFER_SIZE));
    char* binds = static_cast<char*>(GMalloc(CONFIG_BUFFER_SIZE));
    bool saved = false;
    if (config && binds)
    {
        uint32_t configLength = 0;
        uint32_t bindsLength = 0;
        // A cut text would replace a whole file: the old files stay instead.
        if (SaveConfigToBuffer(config, CONFIG_BUFFER_SIZE, configLength, binds, CONFIG_BUFFER_SIZE, bindsLength))
            saved = SaveConfigToFileFromBuffer(config, configLength, binds, bindsLength, folder);
    }
    GFree(binds);
    GFree(config);
    return saved;
}

bool CSaveSystem::SaveConfigToFile(String folder)
{
    MountSaveDataDirRW();
    const bool saved = SaveConfigToFileAux(folder);
    UMountSaveDataDir();
    return saved;
}

bool CSaveSystem::SaveGlobalConfig()
{
    if (!GUsers.IsInternalProfileChangeAllowed(SIGNED_IN_USER))
        return true;
    const String localDirectory = SaveSystemHost().GetLocalDirectory();
    const String path = localDirectory + StringBackSlash + m_globalConfigFileName;
    // Without a local folder the path would name the root folder's file; a
    // name that could not be a folder would not read back as one line.
    const char* refusal = localDirectory.IsEmpty() ? "no local folder"
                          : !m_activeProfile.IsEmpty() && !IsSafeName(m_activeProfile)
                              ? "the profile name is not a folder name"
                              : nullptr;
    if (refusal)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save file: %s (%s)\n", path.c_str(), refusal);
        return false;
    }
    CKeyValueData data;
    data.Insert(String("active_profile"), m_activeProfile);
    if (!GFileSystem.SaveData(path, data))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save file: %s (%s)\n", path.c_str(),
                          CFileSystem::GetLastError().c_str());
        return false;
    }
    return true;
}
