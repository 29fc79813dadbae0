#pragma once
// SquirrelBind::CMenu, the scripts' QMenu: messages, hints, briefings,
// objectives and achievements, loading screens, menus and windows and menu
// videos, each handed to GGameMenuManager. Scripts pass localisation keys;
// the texts are looked up in GLocStringTable first.
//
// Failure: the manager's answers; a key the table lacks is passed as the
// table answers it. HasLocString is false for a missing key and for an empty
// text.
// Threads: the thread that runs the VM (also the menus' loading thread).

#include "squirrel/host/ScriptObject.h"

namespace SquirrelBind
{
namespace CMenu
{
void AddMessage(const char* key, int time);
// As AddMessage; the third value is not used.
void AddSubtitle(const char* key, int time, unsigned unused);
void AddHint(const char* key, int time);
void AddBriefing(const char* key, const char* name, bool flag, int value);
void ClearMessages();
int CreateFloatingMessage(const char* key, int time);
float FloatingMessageTime(int id);
void PauseFloatingMessage(int id, bool paused);
void DeleteFloatingMessage(int id);
void ObjectiveAdded(const char* key, const char* name);
void ObjectiveChanged(const char* key, const char* name);
void ObjectiveRemoved(const char* key, const char* name);
void AchievementUnlocked(const char* name, const char* second, int value, bool flag);
void AchievementLocked(const char* name, int value);
void LevelCompleted(int value);
void LevelUp(int value);
void SecretFound();
void BenchmarkCompleted(float average, float minimum, float maximum);
// The in-game statistics over the running level, or away again.
void ToggleInGameStats();
bool HasLocString(const char* key);
// The seconds the key's text should stay on screen.
float GetLocStringDefaultTime(const char* key);
// Logs "CMenu::SetGameStatus( %s )\n" with the key, then hands the text to
// the user service.
void SetGameStatus(const char* key);

void LoadingStart(bool flag);
// The second progress value is -1.
void LoadingTick(float progress);
void LoadingTickProgress(float first, float second);
float LoadingStop(bool flag);
void SetLoadingLevelName(const char* name);
void SetLoadingVideo(const char* name);
void SetLevelStartsWithChapter(bool flag);
void RequestLoadWorld(bool flag);
void RequestLoadMap();

bool Start(const char* menuId, int value);
void Reset(bool flag);
bool Initialized();
bool ShowAnimReady();
bool HideAnimReady();
void SetCurrentMenuWindowFadeTimes(float in, float out);
void SetCurrentMenuWindowVuriviruReverseOnDestroy(bool flag);
void SetCurrentMenuWindowVuriviruSuffix(const char* suffix);
void SetCurrentMenuWindowPosition(float x, float y);
void SetDrawMenuLevel(int level);
void QueueMainMenuMessage(int message);
void SetWaitingForAnyKeyDown(bool waiting);
bool AnyKeyDown();
bool IsPadOriented();

bool PlayVideo(const char* name, float start, bool a, bool b, bool c, bool d, int value, bool e, int scaling,
               float volume);
void StopVideo();
CScriptObject GetVideoToPlay();

// Registers QMenu, whose last method is the world's deferred deletion
// (SquirrelBind::WorldDeletePendingEntities).
void Register();
} // namespace CMenu
} // namespace SquirrelBind
