/*
 * Carries the scripts' menu calls to GGameMenuManager, converting C strings on the way. Text meant
 * for the player goes through TextOfKey, which looks the key up in the localisation table; ids and
 * names go through StringOf alone and stay untranslated. A few setters write the manager's fields
 * directly, QueueMainMenuMessage writes a static of CGameMenuMain, and SetGameStatus goes to
 * GUsers instead. Register binds the functions as static methods of one script class, and no state
 * is kept here.
 */
#include "squirrel/bind/MenuManager.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/vuriviru/VuriviruText.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/bind/SquirrelBind.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace CMenu
{
namespace
{
// Returns the localised text as a UniString. Use it for keys; an id or file name passed through
// here would be replaced by whatever the table answers for it.
UniString TextOfKey(const char* key) { return GLocStringTable.GetString(StringOf(key)); }

// Empty tag that gives the script class its C++ type; it is never instantiated here.
struct SMenuClass
{
};
} // namespace

void AddMessage(const char* key, int time)
{
    // The message kind is fixed to EMT_Message and the last string is left empty, so a script
    // chooses only the key and the time.
    GGameMenuManager.PushMessage(TextOfKey(key), CGameMenuManager::EMT_Message, time, String());
}
// Subtitles end up as ordinary messages: AddSubtitle("k", 3, 7) does the same as AddMessage("k",
// 3).
void AddSubtitle(const char* key, int time, unsigned) { AddMessage(key, time); }
void AddHint(const char* key, int time) { GGameMenuManager.AddHint(TextOfKey(key), time); }

void AddBriefing(const char* key, const char* name, bool flag, int value)
{
    // Unlike PushMessage, this gets both the raw key and its text. The name is passed
    // untranslated.
    GGameMenuManager.PushBriefing(StringOf(key), TextOfKey(key), StringOf(name), flag, value);
}

void ClearMessages() { GGameMenuManager.ClearMessages(true); }

// The returned number is the id that the three floating-message calls below take, so a script must
// keep it to pause or delete the message.
int CreateFloatingMessage(const char* key, int time)
{
    return GGameMenuManager.CreateFloatingMessage(StringOf(key), TextOfKey(key), time);
}

float FloatingMessageTime(int id) { return GGameMenuManager.FloatingMessageTime(id); }
void PauseFloatingMessage(int id, bool paused) { GGameMenuManager.PauseFloatingMessage(id, paused); }
void DeleteFloatingMessage(int id) { GGameMenuManager.DeleteFloatingMessage(id); }
// Only the key is translated; the name goes through as given. ObjectiveChanged and
// ObjectiveRemoved split their arguments the same way.
void ObjectiveAdded(const char* key, const char* name)
{
    GGameMenuManager.ObjectiveAdded(TextOfKey(key), StringOf(name));
}

void ObjectiveChanged(const char* key, const char* name)
{
    GGameMenuManager.ObjectiveChanged(TextOfKey(key), StringOf(name));
}

void ObjectiveRemoved(const char* key, const char* name)
{
    GGameMenuManager.ObjectiveRemoved(TextOfKey(key), StringOf(name));
}

// Neither string is looked up in the table here, unlike the objective calls, so the manager
// receives them as the script wrote them.
void AchievementUnlocked(const char* name, const char* second, int value, bool flag)
{
    GGameMenuManager.AchievementUnlocked(StringOf(name), StringOf(second), value, flag);
}

void AchievementLocked(const char* name, int value) { GGameMenuManager.AchievementLocked(StringOf(name), value); }
void LevelCompleted(int value) { GGameMenuManager.LevelCompleted(value); }
void LevelUp(int value) { GGameMenuManager.LevelUp(value); }
void SecretFound() { GGameMenuManager.SecretFound(); }

// Three floats in the order average, minimum, maximum; the compiler would not notice two of them
// swapped.
void BenchmarkCompleted(float average, float minimum, float maximum)
{
    GGameMenuManager.BenchmarkCompleted(average, minimum, maximum);
}

void ToggleInGameStats() { GGameMenuManager.ToggleInGameStats(); }

bool HasLocString(const char* key)
{
    const String name = StringOf(key);
    // HasString is asked first, so the table's answer for a missing key cannot count as text. A
    // key that exists with an empty text still gives false.
    return GLocStringTable.HasString(name) && !GLocStringTable.GetString(name).IsEmpty();
}

// The leading :: picks the global function, since this one bears the same name.
float GetLocStringDefaultTime(const char* key) { return ::GetLocStringDefaultTime(StringOf(key)); }

void SetGameStatus(const char* key)
{
    // A null key is logged as an empty string, because passing null to a printf-style %s is
    // undefined.
    GLogSystem.PrintF(nullptr, LOG_INFO, "CMenu::SetGameStatus( %s )\n", key ? key : "");
    // The user service takes a String, so the localised UniString is converted first. The status
    // is therefore sent as translated text, not as the key.
    GUsers.SetGameStatus(String::FromLocString(TextOfKey(key)), -1);
}

void LoadingStart(bool flag) { GGameMenuManager.LoadingStart(flag); }
// Shares the manager's LoadingTick with LoadingTickProgress: LoadingTick(0.5) equals
// LoadingTickProgress(0.5, -1).
void LoadingTick(float progress) { GGameMenuManager.LoadingTick(progress, -1.0f); }
void LoadingTickProgress(float first, float second) { GGameMenuManager.LoadingTick(first, second); }
float LoadingStop(bool flag) { return GGameMenuManager.LoadingStop(flag); }
void SetLoadingLevelName(const char* name) { GGameMenuManager.SetLoadingLevelName(StringOf(name)); }
// A plain field assignment, as in SetLevelStartsWithChapter below: no manager code runs now, and
// the value matters only once the manager reads it.
void SetLoadingVideo(const char* name) { GGameMenuManager.m_loadingVideo = StringOf(name); }
void SetLevelStartsWithChapter(bool flag) { GGameMenuManager.m_levelStartsWithChapter = flag; }
void RequestLoadWorld(bool flag) { GGameMenuManager.RequestLoadWorld(flag); }
void RequestLoadMap() { GGameMenuManager.RequestLoadMap(); }

bool Start(const char* menuId, int value) { return GGameMenuManager.Start(StringOf(menuId), value); }
// The manager's second argument is fixed to true, so scripts control only the first.
void Reset(bool flag) { GGameMenuManager.Reset(flag, true); }
bool Initialized() { return GGameMenuManager.m_initialized; }
bool ShowAnimReady() { return GGameMenuManager.ShowAnimReady(); }
bool HideAnimReady() { return GGameMenuManager.HideAnimReady(); }
void SetCurrentMenuWindowFadeTimes(float in, float out) { GGameMenuManager.SetCurrentMenuWindowFadeTimes(in, out); }

void SetCurrentMenuWindowVuriviruReverseOnDestroy(bool flag)
{
    GGameMenuManager.SetCurrentMenuWindowVuriviruReverseOnDestroy(flag);
}

void SetCurrentMenuWindowVuriviruSuffix(const char* suffix)
{
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(StringOf(suffix));
}

void SetCurrentMenuWindowPosition(float x, float y) { GGameMenuManager.SetCurrentMenuWindowPosition(x, y); }
void SetDrawMenuLevel(int level) { GGameMenuManager.SetDrawMenuLevel(level); }
// One static slot, so it can be set without a menu object at hand. It holds a single value:
// queuing 3 and then 5 before it is read leaves 5.
void QueueMainMenuMessage(int message) { CGameMenuMain::m_queuedMainMenuMessage = message; }
void SetWaitingForAnyKeyDown(bool waiting) { GGameMenuManager.m_waitingForAnyKey = waiting; }
bool AnyKeyDown() { return GGameMenuManager.AnyKeyDown(); }
// A constant, so scripts that ask always take their branch for no pad.
bool IsPadOriented() { return false; }

bool PlayVideo(const char* name, float start, bool a, bool b, bool c, bool d, int value, bool e, int scaling,
               float volume)
{
    // The values go on in the order received and only the name is converted. Four bools stand in a
    // row, so a swapped pair would still compile.
    return GGameMenuManager.PlayVideo(StringOf(name), start, a, b, c, d, value, e, scaling, volume);
}

void StopVideo() { GGameMenuManager.StopVideo(); }
CScriptObject GetVideoToPlay() { return CScriptObject(GGameMenuManager.m_videoToPlay.c_str()); }

void Register()
{
    // Each function is bound by its bare address, so its name must stay without overloads in this
    // namespace, or StaticFunc could not tell which one is meant. &GetLocStringDefaultTime finds
    // the const char* version above, as the inner name hides the global one. The last entry comes
    // from the enclosing namespace and is not a menu call, yet scripts reach it through QMenu.
    SqPlus::SQClassDefNoConstructor<SMenuClass>("QMenu")
        .StaticFunc(&Start, "Start")
        .StaticFunc(&PlayVideo, "PlayVideo")
        .StaticFunc(&StopVideo, "StopVideo")
        .StaticFunc(&AnyKeyDown, "AnyKeyDown")
        .StaticFunc(&SetWaitingForAnyKeyDown, "SetWaitingForAnyKeyDown")
        .StaticFunc(&QueueMainMenuMessage, "QueueMainMenuMessage")
        .StaticFunc(&GetVideoToPlay, "GetVideoToPlay")
        .StaticFunc(&SetDrawMenuLevel, "SetDrawMenuLevel")
        .StaticFunc(&GetLocStringDefaultTime, "GetLocStringDefaultTime")
        .StaticFunc(&ShowAnimReady, "ShowAnimReady")
        .StaticFunc(&HideAnimReady, "HideAnimReady")
        .StaticFunc(&SetCurrentMenuWindowPosition, "SetCurrentMenuWindowPosition")
        .StaticFunc(&SetCurrentMenuWindowVuriviruSuffix, "SetCurrentMenuWindowVuriviruSuffix")
        .StaticFunc(&SetCurrentMenuWindowFadeTimes, "SetCurrentMenuWindowFadeTimes")
        .StaticFunc(&SetCurrentMenuWindowVuriviruReverseOnDestroy, "SetCurrentMenuWindowVuriviruReverseOnDestroy")
        .StaticFunc(&Reset, "Reset")
        .StaticFunc(&IsPadOriented, "IsPadOriented")
        .StaticFunc(&Initialized, "Initialized")
        .StaticFunc(&AddHint, "AddHint")
        .StaticFunc(&HasLocString, "HasLocString")
        .StaticFunc(&AddMessage, "AddMessage")
        .StaticFunc(&AddSubtitle, "AddSubtitle")
        .StaticFunc(&ObjectiveAdded, "ObjectiveAdded")
        .StaticFunc(&ObjectiveChanged, "ObjectiveChanged")
        .StaticFunc(&ObjectiveRemoved, "ObjectiveRemoved")
        .StaticFunc(&SecretFound, "SecretFound")
        .StaticFunc(&LevelUp, "LevelUp")
        .StaticFunc(&LevelCompleted, "LevelCompleted")
        .StaticFunc(&BenchmarkCompleted, "BenchmarkCompleted")
        .StaticFunc(&ToggleInGameStats, "ToggleInGameStats")
        .StaticFunc(&AchievementUnlocked, "AchievementUnlocked")
        .StaticFunc(&AchievementLocked, "AchievementLocked")
        .StaticFunc(&CreateFloatingMessage, "CreateFloatingMessage")
        .StaticFunc(&PauseFloatingMessage, "PauseFloatingMessage")
        .StaticFunc(&DeleteFloatingMessage, "DeleteFloatingMessage")
        .StaticFunc(&FloatingMessageTime, "FloatingMessageTime")
        .StaticFunc(&AddBriefing, "AddBriefing")
        .StaticFunc(&ClearMessages, "ClearMessages")
        .StaticFunc(&RequestLoadMap, "RequestLoadMap")
        .StaticFunc(&RequestLoadWorld, "RequestLoadWorld")
        .StaticFunc(&LoadingStart, "LoadingStart")
        .StaticFunc(&LoadingTick, "LoadingTick")
        .StaticFunc(&LoadingTickProgress, "LoadingTickProgress")
        .StaticFunc(&SetLoadingVideo, "SetLoadingVideo")
        .StaticFunc(&SetLevelStartsWithChapter, "SetLevelStartsWithChapter")
        .StaticFunc(&SetLoadingLevelName, "SetLoadingLevelName")
        .StaticFunc(&LoadingStop, "LoadingStop")
        .StaticFunc(&SetGameStatus, "SetGameStatus")
        .StaticFunc(&SquirrelBind::WorldDeletePendingEntities, "WorldDeletePendingEntities");
}
} // namespace CMenu
} // namespace SquirrelBind
