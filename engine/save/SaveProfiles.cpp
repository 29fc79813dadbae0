// Profiles: the folders of the profiles folder listed and created, the
// remembered profile found again at start-up, a profile handed to the scripts
// with its backup tried when they reject it, the configuration switch of an
// activation, deletion and the lifetime statistics.
//
// Every name is lower-cased and must be a safe name (IsSafeName) before it
// becomes a path, so nothing is created, read, moved or removed outside the
// profiles folder. An archive that is rejected is moved aside as
// "<archive>.rejected" rather than removed.
#include "engine/save/SaveSystem.h"

#include "core/base/CharArray.h"
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/DiskFile.h"
#include "core/system/NativePath.h"
#include "core/system/SystemPaths.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystemHost.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelSerialization.h"
#include "squirrel/host/SquirrelVM.h"

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace
{
const char* const REJECTED_SUFFIX = ".rejected";
const char* const TEXT_DATA_NAME = "profile data";

// Profile names are compared with ==, so a name passed in, a listed folder and the active profile
// go through here before they are compared or joined to a path.
String Lower(const String& text) { return String(text.GetBuffer().ToLower().Data()); }

// The last component of a listed folder path, whatever its separators.
String FolderName(const String& listed)
{
    // Works on a copy with one kind of separator: "data/profiles/anna/" becomes
    // "data\profiles\anna\", loses its last character and gives "anna". A text without a separator
    // is returned whole.
    std::string path(listed.c_str());
    for (char& c : path)
        if (c == '/')
            c = '\\';
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    const size_t last = path.rfind('\\');
    return String(last == std::string::npos ? path.c_str() : path.c_str() + last + 1);
}

// The text data's work: every line mark costs one unit of the budget; a
// spent budget stops the script with an error at each further mark.
SQRESULT SpendBudget(HSQUIRRELVM vm, SQInteger, SQUserPointer user)
{
    // The counter is a local variable of LoadTemplate, reached through the hook's user pointer, so
    // the hook must be taken off before that function returns.
    int& budget = *static_cast<int*>(user);
    if (budget > 0)
    {
        // With a budget of 2 the first two marks pass and the third raises the error, which makes
        // sq_call in LoadTemplate fail.
        --budget;
        return SQ_OK;
    }
    return sq_throwerror(vm, "the profile data's script ran too long");
}

// Scripts may hold a statistic in either numeric type; GetProfileStats turns a value of another
// type, such as the null of a missing member, into zero.
bool IsNumber(const CScriptObject& value)
{
    return value.GetType() == CScriptObject::TYPE_INTEGER || value.GetType() == CScriptObject::TYPE_FLOAT;
}

// The profile object of the scripts: qm_Profile of qm_User of q_World.
CScriptObject ScriptUser()
{
    // The result is qm_User itself. Callers take qm_Profile from it in a further step, while
    // SetActiveProfile calls the achievement check on qm_User directly.
    return GetScriptHostRootTable().GetSubElement(GSQStr_q_World).GetSubElement(GSQStr_qm_User);
}

// Whether the scripts can take a profile at all: qm_Profile exists and has
// the method that SquirrelChangeProfile calls for data of that length. Without
// it no call is made and nothing is judged (a start-up script that failed
// before it built the world object, for example).
bool CanCallProfileMethod(int length)
{
    const CScriptObject profile = ScriptUser().GetSubElement(GSQStr_qm_Profile);
    if (profile.GetType() != CScriptObject::TYPE_TABLE && profile.GetType() != CScriptObject::TYPE_INSTANCE)
        return false;
    // The choice mirrors SquirrelChangeProfile: length 0 leads to "CreateProfile", any other
    // length to "Load". Change both together, or the check will vouch for a method that is not the
    // one called.
    const SQObjectType method = profile.GetSubElement(length == 0 ? "CreateProfile" : "Load").GetSqType();
    return method == OT_CLOSURE || method == OT_NATIVECLOSURE;
}

// Moves a rejected archive aside, replacing an older rejected copy, and
// names the kept file in the log.
void KeepRejected(const String& path)
{
    // SetActiveProfile calls this without checking that the file is there, for example when the
    // archive is lost and just the backup remains.
    if (!GFileSystem.IsFileExisting(path))
        return;
    const String kept = path + REJECTED_SUFFIX;
    if (GFileSystem.IsFileExisting(kept))
        GFileSystem.RemoveFile(kept);
    if (GFileSystem.MoveFile(path, kept))
        GLogSystem.PrintF(nullptr, LOG_INFO, "The rejected profile archive is kept as '%s'\n", kept.c_str());
    else
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot keep the rejected profile archive '%s' as '%s' (%s)\n",
                          path.c_str(), kept.c_str(), CFileSystem::GetLastError().c_str());
}

// The folder itself is a symbolic link: removing its content would reach
// outside the profiles folder.
bool IsLink(const String& path)
{
    const CNativePath native(path.c_str());
    struct stat status;
    // lstat describes the link itself where stat would describe its target. A path that cannot be
    // examined, such as a missing folder, counts as no link, and the deletion that follows decides
    // the outcome.
    return lstat(native.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Moves the preference folder's profile folders into an existing local
// profiles folder one by one; a folder whose name is taken stays.
void MoveProfileFolders(const String& from, const String& to)
{
    CFileSystem::CFileList folders;
    GFileSystem.FindDirectories(from, folders, false);
    for (uint32_t i = 0; i < folders.Count(); ++i)
    {
        const String name = FolderName(folders[i]);
        const String source = from + StringBackSlash + name;
        const String target = to + StringBackSlash + name;
        // The target is tested before each move, so a local profile is not replaced or merged with
        // one of the same name from the preference folder.
        if (GFileSystem.IsFileExisting(target))
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CSaveSystem::Init(): profile folder '%s' stays where it is: '%s' exists\n",
                              source.c_str(), target.c_str());
        else
            GFileSystem.MoveFile(source, target);
    }
}
} // namespace

bool GCompareProfiles(const CSaveSystem::CProfileInfo& a, const CSaveSystem::CProfileInfo& b)
{
    // Equal names give false in both directions, as a sort's less-than comparison requires.
    return CompareStrings(a.m_name.c_str(), b.m_name.c_str(), false) < 0;
}

// Settles the folders, picks a profile name and runs its configuration files. The profile's script
// data is not read here; InitProfile does that later with the name chosen here.
void CSaveSystem::Init()
{
    const String localDirectory = SaveSystemHost().GetLocalDirectory();
    if (!localDirectory.IsEmpty())
        m_profilesDirectory = localDirectory + StringBackSlash + "profiles";
    // With an empty local directory this path would begin at a bare separator, which is why both
    // uses below test the directory first.
    const String globalConfig = localDirectory + StringBackSlash + m_globalConfigFileName;

    // The configuration file in the local directory marks the move from the preference folder as
    // done: once it is there, later starts skip this block and leave the preference folder alone.
    if (!localDirectory.IsEmpty() && !GFileSystem.IsFileExisting(globalConfig))
    {
        char preferences[1024];
        QZSys::GetPrefPath(preferences, sizeof(preferences));
        const String preferenceFolder(preferences);
        // File names are appended without a separator, so the preference path has to end with one
        // already.
        if (!preferenceFolder.IsEmpty() && GFileSystem.IsFileExisting(preferenceFolder + m_globalConfigFileName))
        {
            GFileSystem.MoveFile(preferenceFolder + m_globalConfigFileName, globalConfig);
            const String preferenceProfiles = preferenceFolder + "profiles";
            if (!GFileSystem.IsFileExisting(m_profilesDirectory))
                GFileSystem.MoveFile(preferenceProfiles, m_profilesDirectory);
            else
                MoveProfileFolders(preferenceProfiles, m_profilesDirectory);
        }
    }

    // Stays empty unless a listed profile is found below. The listing skips the Steam check
    // because the names are enough here, which saves opening an archive for each folder.
    m_activeProfile = StringEmpty;
    ProfileList profiles;
    GetProfiles(profiles, true);

    String remembered;
    CKeyValueData data;
    // When the user may not change profiles, or the file does not load, the remembered name stays
    // empty and the first listed profile is taken without a warning.
    if (GUsers.IsInternalProfileChangeAllowed(SIGNED_IN_USER) && !localDirectory.IsEmpty() &&
        GFileSystem.LoadData(globalConfig, data))
    {
        if (const auto* found = data.Find(String("active_profile")))
            remembered = found->second;
    }
    if (profiles.Count())
    {
        bool listed = false;
        // The comparison is exact and listed names are lower-case, so the remembered name has to
        // be stored in lower case to match.
        for (uint32_t i = 0; i < profiles.Count() && !listed; ++i)
            listed = profiles[i].m_name == remembered;
        if (!listed)
        {
            if (!remembered.IsEmpty())
                GLogSystem.PrintF(
                    nullptr, LOG_WARNING, "CSaveSystem::Init(): %s names the profile '%s' (%s); '%s' is used\n",
                    m_globalConfigFileName.c_str(), remembered.c_str(),
                    IsSafeName(remembered) ? "not a listed profile" : "not a folder name", profiles[0].m_name.c_str());
            // The first entry is whatever folder the file system listed first; the list is not
            // sorted here.
            remembered = profiles[0].m_name;
        }
        if (!remembered.IsEmpty())
            m_activeProfile = remembered;
    }

    Cleanup();
    m_archiveBuffer = static_cast<char*>(GMallocTagged(ARCHIVE_BUFFER_SIZE, MEMTAG_SAVE));
    m_configBuffer = static_cast<char*>(GMallocTagged(CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
    m_bindsBuffer = static_cast<char*>(GMallocTagged(CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
    // The three buffers stand or fall together: one failed allocation is handled like the loss of
    // all. CreateProfile later recognises this state by a null m_archiveBuffer.
    if (!m_archiveBuffer || !m_configBuffer || !m_bindsBuffer)
    {
        // Without its buffers this run refuses saves and profile creation.
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CSaveSystem::Init(): cannot allocate the work buffers\n");
        Cleanup();
    }

    GLogSystem.PrintF(nullptr, LOG_INFO, "CSaveSystem::Init() profile=%s\n", m_activeProfile.c_str());

    MountSaveDataDirRW();
    // Order matters: the default binds run first and the profile's own files last, so that what
    // the profile sets replaces the defaults.
    GCommands.ExecuteFile(m_defaultBindsPath);
    CopyDefaults();
    if (!GetActiveProfileDirectory().IsEmpty())
        ExecuteProfileConfigFiles();
    UMountSaveDataDir();
}

void CSaveSystem::ExecuteProfileConfigFiles()
{
    // Callers must make sure that a profile is active: Init tests the folder first, and
    // SwitchConfiguration runs after SetActiveProfile has set the name. An empty folder would turn
    // each path into one starting at a separator.
    const String folder = GetActiveProfileDirectory();
    TDynArray<String> files;
    GetConfigFiles(files);
    for (uint32_t i = 0; i < files.Count(); ++i)
    {
        const String path = folder + StringBackSlash + files[i];
        if (!GFileSystem.IsFileExisting(path))
        {
            // A missing file is created before it is executed, with the default's text or empty
            // when there is no default, so a first run takes the same path as later ones.
            const String defaultFile = GetDefaultFile(files[i]);
            GFileSystem.WriteStringToFile(path, defaultFile.IsEmpty() ? StringEmpty
                                                                      : GFileSystem.ReadFileToString(defaultFile));
        }
        // A file that fails is logged and the loop goes on, so one bad file does not cost the
        // profile its remaining settings.
        if (!GCommands.ExecuteFile(path))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot execute file: %s\n", path.c_str());
    }
}

// Replaces the content of the list. With skipSteamCheck the m_isSteam flags are all false, which
// then means "not looked up" rather than "not a Steam profile".
void CSaveSystem::GetProfiles(ProfileList& list, bool skipSteamCheck)
{
    MountSaveDataDirRW();
    list.Clear();
    CFileSystem::CFileList folders;
    // Without a profiles folder the listing would start at the current folder.
    if (!m_profilesDirectory.IsEmpty())
        GFileSystem.FindDirectories(m_profilesDirectory, folders, false);
    for (uint32_t i = 0; i < folders.Count(); ++i)
    {
        CProfileInfo info;
        info.m_path = folders[i];
        // The name is lower-cased for comparisons, while m_path keeps the spelling that the file
        // system listed.
        info.m_name = Lower(FolderName(folders[i]));
        info.m_isSteam = !skipSteamCheck && IsProfileSteam(info.m_name);
        list.PushBack(info);
    }
    UMountSaveDataDir();
}

bool CSaveSystem::IsProfileSteam(String name)
{
    const String profile = Lower(name);
    if (m_profilesDirectory.IsEmpty() || !IsSafeName(profile))
        return false;
    // Reads the "steam" property that CreateProfile writes into the archive's meta. A missing
    // archive, an unreadable meta or a missing property all give false.
    const auto meta = LoadMeta(m_profilesDirectory + StringBackSlash + profile + StringBackSlash + m_profileFileName);
    return meta && meta->GetProperty(String("steam"), String("0")) == "1";
}

// Writes the folder, an archive and the configuration files, but neither activates the profile nor
// tells the scripts about it; SetActiveProfile does both.
bool CSaveSystem::CreateProfile(String name, bool steam)
{
    if (name.IsEmpty())
        return false;
    const String profile = Lower(name);
    // The first reason that applies wins and null means no objection. The path built below is used
    // for file access only when there is none.
    const char* refusal = !IsSafeName(profile)            ? "not a folder name"
                          : m_profilesDirectory.IsEmpty() ? "no profiles folder"
                          : !m_archiveBuffer              ? "no work buffer"
                                                          : nullptr;
    const String dir = m_profilesDirectory + StringBackSlash + profile;
    // From here on each return has to unmount first, including the early ones for a refusal or a
    // failed archive.
    MountSaveDataDirRW();
    // A profile whose folder holds an archive would lose its progress.
    if (!refusal && GFileSystem.IsFileExisting(dir + StringBackSlash + m_profileFileName))
        refusal = "the profile exists";
    if (refusal)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CSaveSystem::CreateProfile(): cannot create profile '%s' (%s)\n",
                          name.c_str(), refusal);
        UMountSaveDataDir();
        return false;
    }
    GFileSystem.CreateDirectory(dir);

    ISaveSystemHost& host = SaveSystemHost();
    // The new archive gets a meta entry and no "bin". ReadScriptData takes exactly this form as a
    // profile without script data, so the first activation makes the scripts create a fresh
    // profile instead of loading one.
    CFileDataSimpleXMLNode meta(String("meta"));
    meta.SetProperty(String("steam"), String(steam ? "1" : "0"));
    meta.SetProperty(String("timestamp"), String::PrintfToString("%lld", static_cast<long long>(std::time(nullptr))));
    const String metaText = meta.AsString();
    CSaveArchiveWriter writer(m_archiveBuffer, ARCHIVE_BUFFER_SIZE);
    // Finish runs only after the entry was added, and the buffer and its length are used only
    // after Finish succeeded, so an incomplete archive does not reach the disk.
    if (!writer.AddEntry(String("meta"), metaText.c_str(), static_cast<uint32_t>(metaText.Length())) ||
        !writer.Finish())
    {
        host.SetDefaultTexQuality();
        UMountSaveDataDir();
        return false;
    }
    GFileSystem.WriteBufferToFile(dir + StringBackSlash + m_profileFileName, m_archiveBuffer, writer.Length());

    TDynArray<String> files;
    GetConfigFiles(files);
    const String activeFolder = GetActiveProfileDirectory();
    // With an active profile the new one starts from copies of its configuration files. The first
    // file that cannot be copied ends this attempt, and the loop over the defaults below then
    // handles the whole set again, overwriting what was already copied.
    if (!activeFolder.IsEmpty())
    {
        SaveConfigToFileAux(StringEmpty);
        bool mirrored = true;
        for (uint32_t i = 0; i < files.Count() && mirrored; ++i)
        {
            const String source = activeFolder + StringBackSlash + files[i];
            const String target = dir + StringBackSlash + files[i];
            const String text = GFileSystem.ReadFileToString(source);
            // An empty text counts as a failed copy, so a configuration file that exists but holds
            // nothing also sends the new profile to the defaults.
            mirrored = !text.IsEmpty() && GFileSystem.WriteStringToFile(target, text);
            if (!mirrored)
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot create mirror file '%s' from '%s' (%s)\n", target.c_str(),
                                  source.c_str(), CFileSystem::GetLastError().c_str());
        }
        if (mirrored)
        {
            host.SetDefaultTexQuality();
            UMountSaveDataDir();
            return true;
        }
    }
    // Reached without an active profile or after a failed mirror. Each default is executed as well
    // as copied, so it acts on the running game's settings too, not just on the new folder.
    for (uint32_t i = 0; i < files.Count(); ++i)
    {
        const String source = GetDefaultFile(files[i]);
        // A file without a default, or one that does not execute, is passed over and does not fail
        // the creation.
        if (source.IsEmpty() || !GCommands.ExecuteFile(source))
            continue;
        const String target = dir + StringBackSlash + files[i];
        const String text = GFileSystem.ReadFileToString(source);
        // Unlike in the mirror above there is nothing left to fall back on, so a failed copy here
        // ends the creation with false.
        if (text.IsEmpty() || !GFileSystem.WriteStringToFile(target, text))
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot create mirror file '%s' from '%s' (%s)\n", target.c_str(),
                              source.c_str(), CFileSystem::GetLastError().c_str());
            host.SetDefaultTexQuality();
            UMountSaveDataDir();
            return false;
        }
    }
    SaveConfigToFileAux(dir);
    host.SetDefaultTexQuality();
    UMountSaveDataDir();
    return true;
}

// The outputs tell three cases apart: data with a length, no data and not damaged (a missing file
// or a profile without script data), and damaged. The caller owns the buffer and releases it with
// GFree; the old pointer is overwritten, so it must be freed before a second call.
void CSaveSystem::ReadScriptData(const String& path, char*& data, int& length, bool& damaged)
{
    data = nullptr;
    length = 0;
    damaged = false;
    if (!GFileSystem.IsFileExisting(path))
        return;
    if (LoadBin(path, data, length))
        return;
    // Drops whatever a failed read left behind, so that callers see either complete data or null
    // with length 0.
    GFree(data);
    data = nullptr;
    length = 0;
    // Only an archive without a "bin" entry is a profile without script
    // data; anything else that does not read is damaged.
    bool isArchive = false;
    const bool hasBin = HasEntry(path, "bin", isArchive);
    // An archive from CreateProfile has a readable meta and no "bin", so it is not damaged. A file
    // that is no archive, a "bin" that exists but did not load, or a missing or unreadable meta
    // each make it damaged.
    damaged = !isArchive || hasBin || !LoadMeta(path);
}

// Hands the profile to the scripts. The caller must have asked CanCallProfileMethod first, since
// the object and its method are not checked again here.
bool CSaveSystem::SquirrelChangeProfile(String name, const char* data, int length)
{
    CScriptCallObject profile(ScriptUser().GetSubElement(GSQStr_qm_Profile));
    // A new profile has no data that could be rejected, so the call counts as accepted and its
    // result is not asked for.
    if (length == 0)
    {
        profile.CallMethod("CreateProfile").Argument(name.c_str());
        return true;
    }
    const CScriptObject value = LoadTemplate(data, length);
    if (value.IsNull())
        return false;
    const CScriptObject accepted = profile.CallMethod("Load").Argument(value).ReturnValue();
    // Only a boolean true is acceptance; a null or an integer 1 from the script's "Load" is a
    // rejection and sends SetActiveProfile on to the backup.
    return accepted.GetType() == CScriptObject::TYPE_BOOL && accepted.GetBool();
}

// Reads the archive, offers it to the scripts, falls back to the backup and then settles the
// files, the active name and, if asked, the configuration. The previous name returns when both
// files fail.
bool CSaveSystem::SetActiveProfile(String name, bool applyConfig, bool checkRestart)
{
    if (name.IsEmpty())
        return false;
    const String profile = Lower(name);
    if (!IsSafeName(profile) || m_profilesDirectory.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CSaveSystem::SetActiveProfile(): '%s' is not a profile name\n",
                          name.c_str());
        return false;
    }
    MountSaveDataDirRW();
    const String archive = m_profilesDirectory + StringBackSlash + profile + StringBackSlash + m_profileFileName;
    // The backup lies beside the archive under the same name with a "b" added.
    const String backup = archive + "b";
    const String previous = m_activeProfile;

    char* data = nullptr;
    int length = 0;
    bool damaged = false;
    ReadScriptData(archive, data, length, damaged);
    // Asked before Reinit and before the active name changes, so that this early return leaves the
    // current profile in place.
    if (!CanCallProfileMethod(length))
    {
        // Neither file was judged, so both stay, and profiles.cfg still names
        // the profile for the next start.
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "CSaveSystem::SetActiveProfile(): the scripts have no profile object to load '%s' into; "
                          "its files are left as they are\n",
                          archive.c_str());
        GFree(data);
        UMountSaveDataDir();
        return false;
    }
    Reinit();
    // Set before the scripts are called, so that engine code they reach already works with the new
    // profile's folder.
    m_activeProfile = profile;
    // A missing archive beside a backup is a lost archive, not a new profile.
    const bool lost = !GFileSystem.IsFileExisting(archive) && GFileSystem.IsFileExisting(backup);
    bool ok = !damaged && !lost && SquirrelChangeProfile(profile, data, length);
    if (!ok)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error while loading profile: %s\n", archive.c_str());
        GLogSystem.PrintF(nullptr, LOG_INFO, "Trying load profile from backup...\n");
        // ReadScriptData overwrites the pointer, so the first buffer has to go before the backup
        // is read.
        GFree(data);
        ReadScriptData(backup, data, length, damaged);
        // A missing backup reads as length 0 and undamaged. A rejected archive without a backup
        // therefore ends in a freshly created profile and ok is true, with the old archive kept
        // aside.
        ok = !damaged && SquirrelChangeProfile(profile, data, length);
        if (ok)
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "...success, restoring profile from backup\n");
            // Moving the rejected archive away first frees its path for the backup. The test below
            // covers the case where no backup existed and a fresh profile was created.
            KeepRejected(archive);
            if (GFileSystem.IsFileExisting(backup))
                GFileSystem.MoveFile(backup, archive);
        }
        else
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "...failed, setting the profile files aside\n");
            // With both files out of the way, the next activation finds neither and lets the
            // scripts create a new profile instead of failing on the same data again.
            KeepRejected(archive);
            KeepRejected(backup);
        }
    }

    // Two results are kept apart: ok says whether the profile is active, result what the caller is
    // told. If the default binds fail in SwitchConfiguration, the call returns false although the
    // profile stays active.
    bool result = ok;
    if (ok)
    {
        // Refreshed from the new archive before the reset below, which asks whether this profile,
        // not the previous one, is external.
        m_activeProfileIsExternal = IsProfileSteam(m_activeProfile);
        const CVar* resetSteam = GVars.FindVar(String("d_reset_steam"));
        if (resetSteam && resetSteam->GetInt() == 1 && m_activeProfileIsExternal)
            GUsers.SaveToExternalProfile(SIGNED_IN_USER);
        CScriptCallObject(ScriptUser()).CallMethod(GSQStr_CheckAchievements);
        if (applyConfig)
            result = SwitchConfiguration(checkRestart);
    }
    else
        m_activeProfile = previous;
    // Runs after success and failure alike, once m_activeProfile has its value for either case.
    SaveGlobalConfig();

    GFree(data);
    SaveSystemHost().SetDefaultTexQuality();
    UMountSaveDataDir();
    return result;
}

// Takes a snapshot of the variables, resets everything, runs the new profile's files and compares
// the outcome with the snapshot to find out which subsystems have to restart.
bool CSaveSystem::SwitchConfiguration(bool checkRestart)
{
    // This is a reference to the live variables, so the second loop over it sees the new values;
    // the old ones survive only as text in the snapshot.
    const TMap<String, CVar*>& vars = GVars.GetVars();
    TMap<String, String> recorded;
    for (TMap<String, CVar*>::const_iterator it(vars); !it.IsEnd(); ++it)
        recorded[it->first] = it->second->GetValue();

    // Binds and variables are cleared before any file runs, since a setting that the new profile's
    // files do not mention would otherwise carry over from the old profile.
    SaveSystemHost().UnbindAll();
    GVars.RestoreDefaults();
    bool result = true;
    if (!GCommands.ExecuteFile(m_defaultBindsPath))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot execute file: %s\n", m_defaultBindsPath.c_str());
        // The profile's files still run after this failure, but the caller gets false and the
        // restarts below are left out.
        result = false;
    }
    ExecuteProfileConfigFiles();
    // The settings for this run outlast a change of profile; what the new
    // profile's configuration gave is what its file keeps.
    for (TMap<String, TPair<String, String>>::iterator it(m_runOnlyVars); !it.IsEnd(); ++it)
    {
        // In each pair the first text is what the file keeps and the second the value for this
        // run. Example: the run value is "1", the variable was "1" and the new profile sets "0";
        // then "0" is noted for the file and the variable returns to "1". Had it been changed to
        // "2" before the switch, the new profile's "0" would stand.
        CVar* variable = GVars.FindVar(it->first);
        const auto* before = recorded.Find(it->first);
        if (!variable || !before || before->second != it->second.second)
            continue;
        it->second.first = variable->GetValue();
        variable->Set(it->second.second);
    }

    if (result && checkRestart)
    {
        const String soundMode("s_sound_forcestereo");
        bool soundChanged = false;
        bool videoRestart = false;
        bool fullVideoRestart = false;
        for (TMap<String, CVar*>::const_iterator it(vars); !it.IsEnd(); ++it)
        {
            // Compared after the run values were put back, so a variable that ends where it began
            // asks for no restart. One that the configuration files created has no old value and
            // is skipped.
            const auto* before = recorded.Find(it->first);
            if (!before || it->second->Compare(before->second))
                continue;
            soundChanged = soundChanged || it->first == soundMode;
            videoRestart = videoRestart || (it->second->GetFlags() & CVar::eFlagVideoRestart);
            fullVideoRestart = fullVideoRestart || (it->second->GetFlags() & CVar::eFlagFullVideoRestart);
        }
        if (soundChanged)
            SaveSystemHost().RestartSound();
        if (fullVideoRestart || videoRestart)
        {
            // A single restart is issued and the full one wins: if one changed variable asks for a
            // plain restart and another for a full one, only vid_restart_full runs.
            GCommands.Execute(String(fullVideoRestart ? "vid_restart_full" : "vid_restart"));
            SaveSystemHost().UnlockCursor();
        }
    }
    return result;
}

// Must run while no save or settings file is being written, because it cannot tell a leftover from
// a temporary file still in use.
void CSaveSystem::RemoveStaleTemporaryFiles(const String& profile)
{
    if (!IsSafeName(profile) || m_profilesDirectory.IsEmpty())
        return;
    MountSaveDataDirRW();
    CFileSystem::CFileList found;
    GFileSystem.FindFiles(m_profilesDirectory + StringBackSlash + profile, String("*.tmp"), found, false);
    for (const String& path : found)
    {
        // Folders are listed with a trailing separator; only files go.
        const char last = path.IsEmpty() ? '\0' : path.c_str()[path.Length() - 1];
        // The last character was read with a guard for an empty path, whose length minus one would
        // not be a valid index.
        if (last == '/' || last == '\\' || QZSys::IsSpecialFile(path.c_str()))
            continue;
        if (GFileSystem.RemoveFile(path))
            GLogSystem.PrintF(nullptr, LOG_INFO, "Removed the temporary file of an unfinished write: %s\n",
                              path.c_str());
    }
    UMountSaveDataDir();
}

void CSaveSystem::InitProfile()
{
    // The name moves to a local variable and the member is emptied, so that SetActiveProfile sees
    // no previous profile to return to and a failed start ends with none active.
    const String name = m_activeProfile;
    m_activeProfile = StringEmpty;
    // Nothing writes yet: a temporary file here is what a kill or a crash
    // left of a save or a settings file.
    RemoveStaleTemporaryFiles(Lower(name));
    // The configuration is not applied again, because Init has already executed the profile's
    // files.
    if (!name.IsEmpty() && !SetActiveProfile(name, false, true))
        m_activeProfile = StringEmpty;
}

bool CSaveSystem::DeleteProfile(String name)
{
    const String profile = Lower(name);
    // Both sides of the last comparison are lower-cased, so the active profile is protected
    // however its name is spelled in the call.
    const char* refusal = !IsSafeName(profile)                ? "not a profile name"
                          : m_profilesDirectory.IsEmpty()     ? "no profiles folder"
                          : profile == Lower(m_activeProfile) ? "the profile is active"
                                                              : nullptr;
    MountSaveDataDirRW();
    const String dir = m_profilesDirectory + StringBackSlash + profile;
    // Tested after mounting and only for a name that passed the checks above, since the path is
    // meaningless for the others.
    if (!refusal && IsLink(dir))
        refusal = "the profile folder is a link";
    bool removed = false;
    if (refusal)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CSaveSystem::DeleteProfile(): cannot delete profile '%s' (%s)\n",
                          name.c_str(), refusal);
    else
        removed = GFileSystem.RemoveDirectory(dir);
    UMountSaveDataDir();
    return removed;
}

// Walks a table that says for each statistic where the scripts keep it. Every key is present in
// the result even without a profile object; what cannot be read as a number is zero.
void CSaveSystem::GetProfileStats(ProfileStats& stats)
{
    // The kind selects the source and the type: eFloatMember is stored as a float, the other three
    // as integers.
    enum EKind
    {
        eFloatMember,
        eIntMember,
        eMethod,
        eSurvival,
    };
    struct SRow
    {
        const char* key;
        EKind kind;
        const CScriptString* member; // members
        const char* method;          // methods
        int argument;                // the survival arena
    };
    // A new statistic needs just a row here: the member kinds need a member, the method kinds a
    // method name, and the argument is passed on for eSurvival alone.
    static const SRow rows[] = {
        {"Time", eFloatMember, &GSQStr_qm_ProfileTime, nullptr, 0},
        {"Deaths", eIntMember, &GSQStr_qm_ProfileDeaths, nullptr, 0},
        {"Secrets", eIntMember, &GSQStr_qm_ProfileSecretsCnt, nullptr, 0},
        {"Achievements", eMethod, nullptr, "AchievementsUnlocked", 0},
        {"AchievementsPoints", eMethod, nullptr, "AchievementsPoints", 0},
        {"Kills", eIntMember, &GSQStr_qm_ProfileKills, nullptr, 0},
        {"ViolenceActions", eIntMember, &GSQStr_qm_ProfileViolenceActions, nullptr, 0},
        {"Destructions", eIntMember, &GSQStr_qm_ProfileDestructions, nullptr, 0},
        {"DmgApplied", eFloatMember, &GSQStr_qm_ProfileDamageApplied, nullptr, 0},
        {"DmgReceived", eFloatMember, &GSQStr_qm_ProfileDamageReceived, nullptr, 0},
        {"TotalPoints", eMethod, nullptr, "TotalPoints", 0},
        {"SurvivalPoints0", eSurvival, nullptr, "GetSurvivalPoints", 0},
        {"SurvivalPoints1", eSurvival, nullptr, "GetSurvivalPoints", 1},
        {"SurvivalPoints2", eSurvival, nullptr, "GetSurvivalPoints", 2},
    };

    const CScriptObject profile = ScriptUser().GetSubElement(GSQStr_qm_Profile);
    stats.Clear();
    for (const SRow& row : rows)
    {
        CProfileStat& stat = stats[String(row.key)];
        stat = CProfileStat();
        if (row.kind == eFloatMember)
        {
            const CScriptObject value = profile.GetSubElement(*row.member);
            stat.m_isInt = false;
            // Integers are accepted as well, so a time the scripts hold as a whole number is not
            // lost as zero.
            stat.m_floatValue = IsNumber(value) ? value.GetFloat() : 0.0f;
            continue;
        }
        CScriptObject value;
        if (row.kind == eIntMember)
            value = profile.GetSubElement(*row.member);
        else if (profile.IsNull())
            value.SetNull();
        else if (row.kind == eSurvival)
            value = CScriptCallObject(profile).CallMethod(row.method).Argument(row.argument).ReturnValue();
        else
            value = CScriptCallObject(profile).CallMethod(row.method).ReturnValue();
        stat.m_isInt = true;
        stat.m_intValue = IsNumber(value) ? value.GetInt() : 0;
    }
}

bool CSaveSystem::IsDataBinary(const char* data, int length, const char*& behind)
{
    // The length is tested first, so the comparison does not read past short data. Data consisting
    // of the marker alone is taken as text; one byte more makes it binary, with that byte behind
    // the marker.
    const bool binary = length > static_cast<int>(MARKER_BINARY_LENGTH) &&
                        std::char_traits<char>::compare(data, MARKER_BINARY, MARKER_BINARY_LENGTH) == 0;
    // Points into the caller's data without a copy, so it is valid only as long as that data is.
    behind = binary ? data + MARKER_BINARY_LENGTH : data;
    return binary;
}

// Turns stored bytes into a script value for both saves and profiles: binary data is deserialized,
// anything else is compiled and run as script text. A null value is the sign of failure that both
// callers test.
CScriptObject CSaveSystem::LoadTemplate(const char* data, int length)
{
    CScriptObject value;
    const char* behind = nullptr;
    if (IsDataBinary(data, length, behind))
    {
        // A failed read may have filled part of the value, so it is cleared for the callers to
        // recognise the failure.
        if (!SquirrelSerialization::LoadFromMemory(const_cast<char*>(behind), length - MARKER_BINARY_LENGTH, value))
            value.SetNull();
        return value;
    }
    HSQUIRRELVM vm = SquirrelVM::_VM;
    if (!vm)
        return value;
    // Debug information puts a line mark in every loop pass and call, where
    // the hook counts the budget down.
    const SQBool debugInfo = sq_isdebuginfoenabled(vm);
    sq_enabledebuginfo(vm, SQTrue);
    const CScriptObject closure = GSquirrel.CompileBuffer(data, length, TEXT_DATA_NAME);
    // Line marks are put in at compile time, so the former setting can return at once and later
    // scripts are compiled as before.
    sq_enabledebuginfo(vm, debugInfo);
    if (closure.IsNull())
        return value;
    // The text sees an empty root table: no io library, no engine API, no
    // game tables; its work is counted and stopped at the budget.
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    // The old root table is held here until it is set back below. Nothing between the swap and
    // that point may return early, or the game's scripts would be left with the wrong root table.
    const CScriptObject root = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    const CScriptObject sandbox = CScriptObject::CreateTable();
    sq_pushobject(vm, sandbox.GetObject());
    sq_setroottable(vm);
    int budget = TEXT_DATA_BUDGET;
    sq_setnativedebughook(vm, SpendBudget, &budget);
    sq_pushobject(vm, closure.GetObject());
    // The one argument of the call is its "this", here the same table that serves as root.
    sq_pushobject(vm, sandbox.GetObject());
    // A script error and a spent budget both give a negative result and leave the value null;
    // otherwise the returned value lies on top of the stack.
    if (sq_call(vm, 1, SQTrue, SQTrue) >= 0)
        value.GetFromStack(-1);
    // Taken off before the budget goes out of scope, since the hook would otherwise write through
    // a dangling pointer when the next script runs.
    sq_setnativedebughook(vm, nullptr, nullptr);
    sq_pushobject(vm, root.GetObject());
    sq_setroottable(vm);
    sq_settop(vm, top);
    return value;
}
