#pragma once
// SquirrelBind::CVuriviru: the scripts' handle on GVuriviruManager (script
// class CVuriviru): preloading Vuriviru files, starting them as playing
// instances, their settings (pause, place, size, alpha, clock, drawing,
// keys, sounds, stereo, script id), setting items' properties, stopping
// them, the used-texture list; and CVuriviruObject's GetById and GetByPointer, which give the
// objects of playing instances.
//
// File names are relative to the data folder's "vuriviru" folder, with or
// without ".aix"; a name with a ".." part or an absolute name is refused with
// a log line (nothing loads, starts give -1).
// Object instances hold a node of a playing tree without owning it; one
// whose tree has stopped (or that was never the manager's) arrives as null,
// and GetByPointer answers only for a node the manager queued an event for
// (or is delivering one for) whose tree still plays.
//
// Failure: -1 for a start that loads nothing; false or nothing for an id
// that names no playing instance; "" past the used-texture list.
// Threads: the thread that runs the VM.

class CVuriviruObject;

namespace SquirrelBind
{
namespace CVuriviru
{
void PreLoad(const char* name);
int Start(const char* name, float zIndex, bool useSafeRegion);
int StartBlended(const char* name, float blendInTime, float zIndex, bool soundEnabled, bool useSafeRegion);
// False when the id names no playing instance.
bool Stop(int id);
bool StopBlended(int id, float blendOutTime);
// The playing instance's settings, each the manager's own; those with a bool
// result answer false for an id that names no playing instance.
void SetPaused(int id, bool paused);
void SetPosition(int id, float x, float y);
void SetSize(int id, float width, float height);
bool SetAlpha(int id, float alpha);
void SetUseEngineTime(int id, bool use);
bool SetDrawInPause(int id, bool draw);
void SetDrawInVideo(int id, bool draw);
bool SetCaptureKeys(int id, bool capture);
void SetSoundEnabled(int id, bool enabled);
void SetSoundRange(int id, float range);
void SetAllowOnlyOneSound(int id, bool only);
void SetStereoDist(int id, float distance);
void SetStereoDepthCrosshair(int id);
bool SetSquirrelId(int id, int scriptId);
bool SetProperty(int id, const char* item, const char* property, const char* value);
int CountUsedTextures(const char* name);
const char* GetUsedTexture(int index);

// The root of the instance playing under the id; null for none.
CVuriviruObject* GetById(int id);
CVuriviruObject* GetByPointer(void* pointer);
// The node while it belongs to a playing tree, else null.
CVuriviruObject* LiveObject(CVuriviruObject* object);

// Registers CVuriviru.
void Register();
} // namespace CVuriviru
} // namespace SquirrelBind
