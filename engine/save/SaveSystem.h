#pragma once
// CSaveSystem: the one owner of the player's data on disk. Its one instance,
// GSaveSystem, is a global built before main; it holds the profiles folder,
// the active profile, the start state that a profile's configuration files
// are written against, the two save data sets, the archive and
// configuration work buffers, and the one lock of all folder work.
//
// Folders, with '\' as the separator of every path built here:
//   <local folder>\profiles.cfg              the active profile's name
//   <local folder>\profiles\<profile>\       one folder per profile, holding
//       profile.bin, config.cfg, binds.cfg and save_<save name>.bin
// Profile and save names come from players: a name is used in a path only
// when IsSafeName accepts it, so that no path leaves the profiles folder.
//
// Configuration files hold differences from the start state that
// CopyDefaults captures: "config.cfg" a value line per changed variable and a
// "default:" line per changed default, "binds.cfg" a binding line per new or
// changed binding and an unbinding line per captured binding now empty; every
// line ends in CR LF (SaveConfig.cpp). They and "profiles.cfg" are written
// as the archives are: beside the old file, on the disk, then moved over it.
// Archives are zip files built in memory and read entry by entry
// (SaveArchive.h, SaveArchive.cpp); a FIFO or a device where one should be is
// refused before it is opened.
//
// Profiles (SaveProfiles.cpp): Init finds the remembered profile and puts
// its settings in force; InitProfile hands its archive to the scripts
// (qm_Profile of qm_User of q_World). An archive the scripts reject, or one
// that is damaged, comes back from its backup; nothing a player made is
// deleted: rejected archives are kept beside it as "<archive>.rejected".
// Scripts without the profile object (an entry script that failed) judge
// nothing: the profile's files stay as they are. A start first removes the
// "*.tmp" files that a kill during a write left in the profile's folder.
//
// Saves (SaveData.cpp, SaveRequest.cpp): the scripts fill a save data set
// (DataCreate, DataWrite, DataSetProperty, native states through the set's
// serializer) and DataFinalize packs it into an archive in m_archiveBuffer
// and writes it as the profile's archive (the previous one kept as its
// backup, "<archive>b") or as a game save. An archive reaches its path only
// whole: it is written beside it, forced to the disk and moved over it (the
// folder synced after the move), so the path holds the old or the new
// archive at every moment, also after a power cut. A profile-only save runs at once
// on the caller; a game save (always with the profile) runs on the "Saving"
// thread under the full pause, started by SaveRequest and driven by Tick.
// Loading (SaveLoad.cpp) hands a save's states, temporary script files and
// script data back to the scripts; the list (SaveList.cpp) gives the saves
// with their counts and screenshots.
//
// Failure: results and error lines; nothing throws.
//
// Threads: the fields are used on the main thread, and on the saving thread
// under the saving protocol (SaveRequest.cpp): while m_isSaving is set the
// request fields and the data sets belong to the saving thread, and the
// state word is guarded by m_threadStateMutex. Every folder operation
// runs between a mount and its unmount, which take m_saveDataDirMutex
// (recursive): a thread that holds a mount may mount again, and every mount
// is matched by exactly one unmount. The archive readers touch no member and
// may run on any thread.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/console/CommandBind.h"
#include "squirrel/host/ScriptObject.h"

#include <memory>

#include <cstdint>

class CFileDataSimpleXMLNode;
class CVar;
class CSaveArchiveReader;
class IUsers;

namespace QZSys
{
struct PC_SDL_Thread;
}

namespace BinarySerialization
{
class CBinarySerializer;
class CBinaryDeserializer;
} // namespace BinarySerialization

// The kind of data a save holds.
enum ESaveDataType
{
    eSaveDataGame = 0,
    eSaveDataProfile = 1,
    eSaveDataProfileAndGame = 2,
};

class CSaveSystem
{
public:
    using ESaveDataType = ::ESaveDataType;

    // One set of save data: its kind, the meta properties and the bytes
    // written so far, with the native objects' state streams.
    struct SSaveData
    {
        ESaveDataType m_type = eSaveDataGame;
        TMap<String, String> m_properties;
        char* m_buffer = nullptr;
        uint32_t m_capacity = 0;
        uint32_t m_size = 0;
        BinarySerialization::CBinarySerializer* m_serializer = nullptr;
        BinarySerialization::CBinaryDeserializer* m_deserializer = nullptr;
    };

    // The user the user service is asked about: the signed-in one.
    static constexpr int SIGNED_IN_USER = -1;

    // --- Sizes of the work buffers and of the entries the readers accept ---
    static constexpr uint32_t ARCHIVE_BUFFER_SIZE = 0xA00000;
    static constexpr uint32_t CONFIG_BUFFER_SIZE = 0x100000;
    // The largest "bin" or "bindata" entry a reader allocates for.
    static constexpr uint32_t MAX_BIN_ENTRY_SIZE = 64u << 20;
    // The largest "meta" entry a reader allocates for (the game loader's).
    static constexpr uint32_t MAX_META_ENTRY_SIZE = 50000;

    // The final-shot images in the data folder, full size and small.
    static constexpr const char* FINAL_SHOT = "data\\initial_shots\\finalshot.png";
    static constexpr const char* FINAL_SHOT_SMALL = "data\\initial_shots\\finalshot_small.png";

    // Sets the names and counts; touches no file.
    CSaveSystem();
    // Frees the save data sets; the work buffers are Cleanup's.
    ~CSaveSystem();
    CSaveSystem(const CSaveSystem&) = delete;
    CSaveSystem& operator=(const CSaveSystem&) = delete;

    // One listed profile: the folder as listed, its lower-case name, and
    // whether its archive ties it to the platform user.
    struct CProfileInfo
    {
        String m_path;
        String m_name;
        bool m_isSteam = false;
    };
    using ProfileList = TDynArray<CProfileInfo, TaggedAllocator<MEMTAG_SAVE>>;

    // One lifetime statistic: m_intValue when m_isInt, else m_floatValue.
    struct CProfileStat
    {
        bool m_isInt = true;
        float m_floatValue = 0.0f;
        int32_t m_intValue = 0;
    };
    using ProfileStats = TMap<String, CProfileStat>;

    // Script data that begins with these three bytes is a serialized value.
    static constexpr const char* MARKER_BINARY = "BIN";
    static constexpr uint32_t MARKER_BINARY_LENGTH = 3;
    // The work a text profile may do (the VM's debug hook counts it).
    static constexpr int TEXT_DATA_BUDGET = 1000000;

    // --- Lifecycle (SaveSystem.cpp, SaveProfiles.cpp) ---
    // Fixes the profiles folder, moves the preference folder's profiles in
    // on the first start, picks the remembered or first profile, allocates
    // the work buffers and puts the profile's configuration in force.
    void Init();
    // Hands the remembered profile to the scripts (start-up thread).
    void InitProfile();
    // Removes the "*.tmp" files of the profile's folder: what a kill or a
    // crash during a write left there. At start-up, before anything writes.
    void RemoveStaleTemporaryFiles(const String& profile);
    // Waits for a running saving thread, then frees the three work buffers
    // and nulls them; a second call does nothing.
    void Cleanup();
    // Forgets the cached save counts, so that the next count lists the folder.
    void Reinit();

    // --- Folders ---
    // m_profilesDirectory, '\' and the active profile; empty without an
    // active profile or profiles folder, or when the name is not a safe name.
    String GetActiveProfileDirectory() const;
    // A profile or save name that may stand as one component of a path: not
    // empty, no '/', '\' or ':', no control byte, not "." or "..".
    static bool IsSafeName(const String& name);

    // Every mount locks m_saveDataDirMutex and sets its flag; every one is
    // matched by one unmount, which clears the flag and unlocks. The
    // read-only and read-write forms behave alike; all answer true.
    bool MountSaveDataDirRO();
    bool MountSaveDataDirRW();
    void UMountSaveDataDir();
    bool MountSaveDataDirSaveRO(String level);
    bool MountSaveDataDirSaveRW(String level, String saveName);
    void UMountSaveDataDirSave();
    // Plain folders need no preparation.
    bool InitializeSaveDataDir() { return true; }
    void CleanupSaveDataDir() {}

    // --- Profiles (SaveProfiles.cpp) ---
    // The folders of the profiles folder in listing order; without the
    // platform check no archive is opened and every flag is false.
    void GetProfiles(ProfileList& list, bool skipSteamCheck);
    // The profile's archive says it belongs to the platform user.
    bool IsProfileSteam(String name);
    // A new profile folder with its archive and configuration files; false,
    // with one error line and nothing created, for a name that is no folder
    // name or a profile that exists.
    bool CreateProfile(String name, bool steam);
    // Hands the profile's archive (or its backup) to the scripts, switches
    // the configuration when asked, and records the name in "profiles.cfg".
    bool SetActiveProfile(String name, bool applyConfig, bool checkRestart);
    // The scripts' answer to the profile's script data (none: a new profile).
    bool SquirrelChangeProfile(String name, const char* data, int length);
    // Removes a profile folder that is not the active one.
    bool DeleteProfile(String name);
    // The fourteen lifetime statistics of the active profile's script side.
    void GetProfileStats(ProfileStats& stats);
    // Script data as a script value: a serialized value behind MARKER_BINARY,
    // else a script text that returns it, run with an empty root table under
    // TEXT_DATA_BUDGET; null when either fails.
    static CScriptObject LoadTemplate(const char* data, int length);
    // True when the data begins with MARKER_BINARY and holds more; behind
    // then points after the marker, else at the data.
    static bool IsDataBinary(const char* data, int length, const char*& behind);

    // --- Configuration files (SaveConfig.cpp) ---
    // Captures the start state: every writable variable's default and value,
    // and every non-empty binding.
    void CopyDefaults();
    // Sets the variable to text for this run only (the command line's
    // settings): while it still holds that value, "config.cfg" keeps the
    // value it replaced, so the setting does not outlive the run. False when
    // the variable refuses the text.
    bool SetForThisRun(CVar& variable, const String& text);
    // Appends "config.cfg", then "binds.cfg".
    void GetConfigFiles(TDynArray<String>& files) const;
    // "data\binds.cfg" for "binds.cfg"; empty for any other name.
    String GetDefaultFile(String fileName) const;
    // Writes the two difference texts. A line that does not fit the rest of
    // its buffer is not written: that text ends at its last whole line, an
    // error line names the file, and the answer is false.
    bool SaveConfigToBuffer(char* config, uint32_t configCapacity, uint32_t& configLength, char* binds,
                            uint32_t bindsCapacity, uint32_t& bindsLength);
    // Writes the texts to folder\config.cfg, then folder\binds.cfg (the
    // active profile's folder for an empty folder); false without a folder,
    // or, with an error line, at the first file that cannot be written.
    bool SaveConfigToFileFromBuffer(const char* config, uint32_t configLength, const char* binds, uint32_t bindsLength,
                                    String folder);
    // Builds and writes both files in buffers of its own; writes nothing
    // when a text does not fit. The caller holds the mount.
    bool SaveConfigToFileAux(String folder);
    // SaveConfigToFileAux under a mount.
    bool SaveConfigToFile(String folder);
    // Writes "profiles.cfg" with the active profile's name.
    bool SaveGlobalConfig();

    // --- Archive readers (SaveArchive.cpp) ---
    // The "bin" entry whole, in a new block of size + 1 bytes (GMallocTagged)
    // with a zero after the entry's bytes; true when size is not 0. data is
    // null and size 0 on entry; the caller frees data (GFree) whenever it
    // is set. An entry above MAX_BIN_ENTRY_SIZE, or one whose CRC fails, is
    // refused with a warning.
    static bool LoadBin(String path, char*& data, int& size);
    static bool LoadBinFromBuffer(char* buffer, unsigned length, char*& data, int& size);
    // The parsed "meta" entry; null when anything fails.
    static Ptr<CFileDataSimpleXMLNode, PtrGuardianMultiThreadsUnsafe> LoadMeta(String path);
    static Ptr<CFileDataSimpleXMLNode, PtrGuardianMultiThreadsUnsafe> LoadMetaFromBuffer(char* buffer, unsigned length);
    // Whether the archive at path holds the entry; isArchive is false when
    // the file does not open as a zip archive.
    static bool HasEntry(String path, const char* entry, bool& isArchive);

    // --- Save data (SaveData.cpp) ---
    // Opens m_data of that kind with DATA_INITIAL_SIZE bytes and no
    // property; false, nothing changed, while it is open.
    bool DataCreate(ESaveDataType type);
    // Closes m_data: frees its buffer, properties and state streams.
    void DataRelease();
    // Sets a meta property of m_data (a known key takes the new value).
    void DataSetProperty(const String& key, const String& value);
    // Appends to m_data, growing it to its capacity plus the length plus
    // DATA_GROWTH when the free space is short; false, nothing appended,
    // when that allocation fails.
    bool DataWrite(const char* data, unsigned length);
    // Appends MARKER_BINARY without its terminator.
    bool DataWriteBinaryMarker() { return DataWrite(MARKER_BINARY, MARKER_BINARY_LENGTH); }
    // Exchanges m_data and m_dataSpare field by field.
    void SwapSaveBuffers();
    // The first 16 digits of the MD5 of "level\checkpoint\difficulty" of
    // m_data's properties (logged); empty when one of them is empty.
    String CalculateHash();
    // The level's letter, "a" for the first listed level; "z" (unknown) for
    // an unlisted one and for every level from the 26th on.
    String LevelToIndex(String level) const;
    // The level's 1-based place in the list as text; "0" when unlisted.
    String GetChapterNumber(String level) const;
    // The level of a letter's first character; "unknown" for "z" or a
    // letter naming no listed level.
    String IndexToLevel(String letter) const;
    // Packs m_data into an archive with its meta, state streams, bytes and,
    // for a game, its screenshot and the temporary script-data files, and
    // writes it: a profile as the active profile's archive with its
    // configuration files, a game as a save named by the request. Closes
    // m_data whatever happens. False, with one error line and the files on
    // disk as they were, when m_data was not open or the archive could not
    // be built or written.
    bool DataFinalize();
    // The temporary script-data file of number n: the active profile's
    // folder, "\SQBIN#", n and ".sqbin".
    String GetTempSQBINPath(int n) const;
    void SetSQBINnum(int number) { m_tempSqbinCount = number; }
    // Removes the in-memory files from the SQBIN number down to 0; the
    // number becomes -1.
    void DeleteTempSQBINfiles();

    // --- Save requests, the saving thread and its state (SaveRequest.cpp) ---
    bool IsSaving() const { return m_isSaving; }
    // No level, save or restart load is in progress.
    bool CanSaveGame() const;
    // Type, immediate, area-initial, level, final save, checkpoint, save name
    // and position. Immediate (a profile) and final saves are written before
    // the return and answer whether they were; any other request starts the
    // saving thread and answers whether it started. Refused silently in
    // benchmark mode or during a load; immediate and final saves are refused
    // while a saving thread runs. Main thread only.
    bool SaveRequest(ESaveDataType type, bool immediate, bool areaInitial, String level, bool finalSave,
                     String checkpoint, String saveName, Vec3 position);
    // The world script's SaveWorld with the request's level and checkpoint.
    bool SquirrelSaveGame(bool areaInitial, bool finalSave);
    // The script profile's Save.
    bool SquirrelSaveProfile();
    // Once per frame on the main thread: exchanges the platform profile once
    // it has loaded (ExchangeExternalProfile), opens the saving thread's start
    // gate the frame after the request, lifts the full pause once the
    // scripts are done, joins the finished thread, and stops the saving
    // icon once SAVING_ICON_TIME has passed since the request.
    void Tick();
    // The thread function; data carries the ESaveDataType.
    static int SavingThread(void* data);
    void SetThreadState(int state);
    int GetThreadState();

    // The least version a save needs unless it is an area-entry or a final
    // save (versions compared as 32-bit floats).
    static constexpr float ACCEPTED_SAVE_VERSION = 1.7f;

    static constexpr uint32_t DATA_INITIAL_SIZE = 1000000;
    static constexpr uint32_t DATA_GROWTH = 1000000;
    // The raw level shot stored as a save's screenshot: 512 x 256 RGBA.
    static constexpr uint32_t LEVEL_SHOT_WIDTH = 512;
    static constexpr uint32_t LEVEL_SHOT_HEIGHT = 256;
    static constexpr uint32_t LEVEL_SHOT_SIZE = LEVEL_SHOT_WIDTH * LEVEL_SHOT_HEIGHT * 4;
    // The first buffer for a PNG screenshot and its growth per retry.
    static constexpr uint32_t MAX_SHOT_SIZE_WITH_MARGIN = 525288;
    static constexpr uint32_t SHOT_BUFFER_GROWTH = 250000;
    // The largest temporary script-data file a save stores.
    static constexpr uint32_t MAX_TEMP_SQBIN_SIZE = 0x8000;
    // The initial shot of a level (%s the level name).
    static constexpr const char* INITIAL_SHOT = "data\\initial_shots\\initialshot_%s.png";
    // The level-shot wait: its step in milliseconds and the steps allowed,
    // and the steps more while the renderer holds the shot back for what it
    // is still creating (the renderer waits up to
    // CRender::LevelShotCreationWait, 5 s, for that).
    static constexpr uint32_t LEVEL_SHOT_WAIT_STEP_MS = 100;
    static constexpr int LEVEL_SHOT_WAIT_STEPS = 21;
    static constexpr int LEVEL_SHOT_CREATION_WAIT_STEPS = 50;
    // The least engine time the saving icon shows after a request.
    static constexpr float SAVING_ICON_TIME = 3.0f;

    // The last request as made, counted (recorded for the script side).
    ESaveDataType m_requestType = eSaveDataGame;
    bool m_requestImmediate = false;
    Vec3 m_requestPosition{0.0f, 0.0f, 0.0f};
    int32_t m_requestCount = 0;
    // The meta properties in the order they were first set.
    TDynArray<TPair<String, String>> m_propertyOrder;
    // --- Loading a save (SaveLoad.cpp) ---
    // Loads the active profile's save of that name (a file name without
    // folder and extension; without such an archive, the newest one named
    // name + "x" + its fields): checks its meta, hands its native states and
    // temporary script files to the engine and its script data to the world
    // script's LoadWorld; with applyDifficulty the save's difficulty is
    // applied first. Refused (false) while a previous load's deserializer
    // lives, while save data is being built or written, and, with one line,
    // for a name that is no file name. A damaged or refused save logs its
    // reason after "Load game: <path>" and leaves nothing behind. Main thread.
    bool Load(String name, bool applyDifficulty);
    // Load's reading steps over an archive in memory (for the fuzz target).
    bool LoadFromBuffer(const char* buffer, uint32_t length, bool applyDifficulty);
    // Loads the newest non-final save that loads; false when none does.
    bool ResumeGame();
    // Whether any loadable non-final save exists.
    bool CanResumeGame() { return CountSaves(false) > 0; }
    bool CanLoadGame() { return CountSaves(false) > 0; }
    // The world script's LoadWorld with the script data as a script value.
    bool SquirrelLoadGame(const char* data, int length, bool areaInitial);
    // Deletes a load's deserializer (the menu manager leaving a load).
    void CancelLoading();

    // --- Listing and counting saves (SaveList.cpp) ---
    // One listed save.
    struct CSave
    {
        String m_name; // the archive's file name without folder and extension
        String m_level;
        int32_t m_difficulty = 0;
        bool m_final = false;
        bool m_extraFlag = false;
        int32_t m_timestamp = 0; // the sort key, newest first
    };
    // 0 counts only, 1 lists, 2 lists and prepares each save's screenshot.
    enum ECountSavesType : int32_t
    {
        eCountSavesOnly = 0,
        eCountSavesList = 1,
        eCountSavesWithShots = 2,
    };
    // GetSavesAux under the profile folder's mount.
    void GetSaves(TDynArray<CSave>& list, bool final, ECountSavesType type);
    // Appends the active profile's saves whose final flag is final (none for
    // type 0), newest first, and recounts both cached counts from all of
    // them: m_saveCount the loadable non-final saves, m_saveCountPlus the
    // final ones. Unreadable archives and old versions (neither final nor
    // area-entry saves) are skipped. With type 2 each listed save's
    // screenshot is published as an in-memory picture named by the
    // save, which the texture manager opens by that name. The caller holds
    // the mount.
    void GetSavesAux(TDynArray<CSave>& list, bool final, ECountSavesType type);
    // The cached count of the kind, listing first while a count is unknown.
    int CountSaves(bool final);
    // Lists with shots, which refreshes both counts, and returns the count.
    int ForceCountSaves(bool final);
    // Adds the save given in the encoded-name form ("quicksavex1xax0x1").
    void GetSaveFromNameAux(String text, TDynArray<CSave>& list, bool final, ECountSavesType type);
    // Withdraws every screenshot GetSavesAux published.
    void ClearSaveVirtualFiles();
    // Deletes the active profile's save of that name (a file name only; a
    // name with a separator, a drive or ".." is refused with one line);
    // whether the archive was removed.
    bool DeleteSave(String name);
    void UpdateSavesScreenshotAndTimestamp(TDynArray<CSave>&, bool, int, String) {}
    void EraseOldSaves() {}

    int32_t m_listings = 0;                              // GetSavesAux calls, as recorded
    ECountSavesType m_lastListingType = eCountSavesOnly; // the type of the last one
    String m_lastLoad;                                   // the name of the last save asked for

    BinarySerialization::CBinarySerializer* GetBinarySerializer();
    void ResetBinarySerializer();
    BinarySerialization::CBinaryDeserializer* GetBinaryDeserializer() const { return m_data.m_deserializer; }
    void SetBinaryDeserializer(std::unique_ptr<BinarySerialization::CBinaryDeserializer> deserializer);

    // The data written so far.
    const char* GetData() const { return m_data.m_buffer; }
    unsigned GetDataSize() const { return m_data.m_size; }

    // --- Fields ---
    String m_profilesDirectory;
    String m_savePrefix;
    String m_profileFileName;
    String m_globalConfigFileName;
    String m_activeProfile;
    bool m_activeProfileIsExternal = false;
    bool m_externalProfileLoadHandled = false;
    int32_t m_savingThreadState = 0; // guarded by m_threadStateMutex
    bool m_isSaving = false;
    QZSys::PC_SDL_Thread* m_savingThread = nullptr;
    uint32_t m_savingThreadId = 0;
    CMutex m_threadStateMutex;
    CMutex m_savingMutex;
    int32_t m_savingIconId = -1;
    float m_savingIconStartTime = 0.0f;
    bool m_requestAreaInitial = false;
    bool m_requestFinalSave = false;
    bool m_requestLevelShot = false;
    // The saving thread gave up waiting for the level shot (saving thread
    // only): the shot is released all the same, so that a late one leaves
    // nothing issued for the next save.
    bool m_levelShotAbandoned = false;
    Vec3 m_levelShotPosition{0.0f, 0.0f, 0.0f};
    String m_requestLevel;
    String m_requestCheckpoint;
    String m_requestSaveName;
    int32_t m_saveCount = -1;
    int32_t m_saveCountPlus = -1;
    int32_t m_tempSqbinCount = -1;
    SSaveData m_data;
    SSaveData m_dataSpare;
    char* m_archiveBuffer = nullptr; // ARCHIVE_BUFFER_SIZE bytes from Init to Cleanup
    char* m_configBuffer = nullptr;  // CONFIG_BUFFER_SIZE bytes
    char* m_bindsBuffer = nullptr;   // CONFIG_BUFFER_SIZE bytes
    String m_saveExtension;
    TDynArray<String> m_saveVirtualFiles;
    bool m_profileDirMounted = false;
    CMutex m_saveDataDirMutex; // the lock of all folder work, taken by the mounts
    bool m_saveDirMounted = false;
    // Per writable variable: (default, value) when CopyDefaults ran.
    TMap<String, TPair<String, String>> m_defaultVars;
    // The non-empty bindings when CopyDefaults ran.
    TMap<String, CCommandBind> m_defaultBinds;
    // Per variable set by SetForThisRun: (the value it replaced, the run's value).
    TMap<String, TPair<String, String>> m_runOnlyVars;
    String m_configFileName;
    String m_bindsFileName;
    String m_defaultBindsPath;

private:
    // The world script object (the root table's q_World).
    static CScriptObject ScriptWorld();
    static void FreeSaveData(SSaveData& data);
    // Closes a set left open (its buffer and serializer); the deserializer
    // of a loaded save stays.
    static void AbandonData(SSaveData& data);
    // The initial shot of the level; empty for a name that is no safe part
    // of a path.
    static String InitialShotPath(const String& level);
    void FreeWorkBuffers();
    // The saving thread's work by type; the level-shot wait.
    void RunSave(ESaveDataType type);
    void WaitForLevelShot();
    // Joins the finished saving thread and releases its handle.
    void ReleaseSavingThread();
    // Once per run, when the platform profile of an active platform user's
    // profile has loaded: its statistics, achievements and scores exchanged
    // with the script profile, the way GetOverridingMethod says. Waits while
    // a save runs the scripts.
    void ExchangeExternalProfile();
    void TakeServiceProfile(IUsers& users);
    void OfferLocalProfile(IUsers& users);
    // The script user's achievements from the platform's unlocked ones.
    void RebuildAchievements(IUsers& users, bool clearFirst);
    // The archive of m_data built in m_archiveBuffer; false with the
    // reason set when an entry could not be made.
    bool BuildArchive(const String& timestamp, uint32_t& length, const char*& reason);
    // The archive written to path through a file beside it; with backup the
    // file at path becomes path + "b" once the new one is in place.
    bool WriteArchiveFile(const String& path, uint32_t length, bool backup);
    // --- Loading (SaveLoad.cpp) ---
    // The archive name a load of name reads: name itself when its archive
    // exists, else the newest archive named name + "x" + its fields.
    String ResolveSaveName(const String& name);
    // Load's refusals before it mounts.
    bool CanStartLoad(const String& name) const;
    // Load's steps over an open archive; path names it in the log.
    bool LoadArchive(CSaveArchiveReader& archive, const String& path, bool applyDifficulty);
    // The temporary script files registered in stored order; the reason of a
    // failure, else null.
    const char* RegisterTempScriptFiles(CSaveArchiveReader& archive, const String& path);
    // Logs the reason, removes what the load registered; false.
    bool FailLoad(const String& path, const char* reason);
    // --- Listing (SaveList.cpp) ---
    // The screenshot entry's bytes as an in-memory picture named name (a raw
    // level shot becomes an uncompressed DDS), entered in the texture name
    // table; true.
    bool PublishScreenshot(const String& name, const char* bytes, uint32_t size);
    // The screenshot entry of each save published since the last
    // ClearSaveVirtualFiles, as the archive records it (CRC, size): listing
    // the same save again keeps the picture instead of reading and
    // converting it again.
    struct SPublishedShot
    {
        uint32_t m_crc = 0;
        uint32_t m_size = 0;
        bool operator==(const SPublishedShot& other) const { return m_crc == other.m_crc && m_size == other.m_size; }
    };
    TMap<String, SPublishedShot> m_publishedShots;

    // Runs each profile configuration file, creating a missing one from its
    // default; logs the ones that do not run.
    void ExecuteProfileConfigFiles();
    // The configuration switch of an activation; false when the default
    // bindings do not run.
    bool SwitchConfiguration(bool checkRestart);
    // Reads the script data of an archive (none when missing or damaged);
    // damaged is set when the file exists but cannot be read.
    static void ReadScriptData(const String& path, char*& data, int& length, bool& damaged);
};

// The order profile lists are shown in: names compared without case.
bool GCompareProfiles(const CSaveSystem::CProfileInfo& a, const CSaveSystem::CProfileInfo& b);

extern CSaveSystem GSaveSystem;
