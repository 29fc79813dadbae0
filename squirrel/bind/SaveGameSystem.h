#pragma once
// SquirrelBind::CSaveGameSystem, the scripts' QSaveGameSystem: save requests
// of the game and the profile (the initial one possibly delayed until the
// level-completed menu asks for it), the save data buffer filled with texts
// and script values and tagged with the save's meta properties, creatures'
// animation states, the temporary script-data files, and the save system's
// state. Everything goes to GSaveSystem.
//
// Failure: the save system's answers; an agent without a skinned mesh saves
// or loads no animation state (false).
// Threads: the thread that runs the scripts (the save system may run them on
// its saving thread).

#include "core/base/ByteStream.h"
#include "squirrel/host/ScriptObject.h"

namespace SquirrelBind
{
class CSaveGameSystem
{
public:
    // The byte sink of script values written into save data: every write
    // goes to the save system's data buffer.
    class CSaveSquirrelWriter : public IByteSink
    {
    public:
        bool IsValid() const override { return true; }
        uint32_t Write(const void* bytes, uint32_t count) override;
    };

    // The save name of a quick save.
    static constexpr const char* QUICK_SAVE_NAME = "quicksave";

    static bool InitialSaveGameAndProfileRequest(const char* level, const char* checkpoint, bool finalSave);
    static bool InitialSaveGameAndProfileRequestDelayed(const char* level, const char* checkpoint, bool finalSave);
    static bool SaveGameAndProfileRequest(const char* checkpoint, bool quickSave, CScriptObject position);
    static bool SaveProfileRequest();

    // Starts game data with the properties of the last request, in order:
    // area_initial, level, checkpoint, difficulty (the world object's
    // GetDifficulty) and, for a final save only, final_save.
    static bool CreateSaveWriter(const char* level);
    static bool CreateProfileWriter();
    static void WriteBinaryMarker();
    static bool Write(const char* text);
    // 0xBAADF00D, then the value in the 16-bit tag format.
    static bool WriteObject(CScriptObject value);
    static void SetSQBINnum(int number);
    static void DeleteTempSQBINfiles();

    static bool SaveCreatureAnimationState(int agentId);
    // False outside the load of a save.
    static bool LoadCreatureAnimationState(int agentId);

    static CScriptObject GetSavePath();
    static CScriptObject GetActiveProfile();
    static bool IsOperating();
    static bool CanSaveGame();
    static bool CanResumeGame();

    // Registers QSaveGameSystem.
    static void Register();
};
} // namespace SquirrelBind
