/*
 * Passes the scripts' CVuriviru calls on to GVuriviruManager, which holds the playing instances
 * and the used-texture list. File names go through one check before they reach the manager, and a
 * start gives back the id that the later settings and stop calls take. Raw object pointers coming
 * from scripts are instead looked up in the trees now playing, so one that is no longer there
 * turns into null. Register binds the id and file functions to the script class.
 */
#include "squirrel/bind/VuriviruManager.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace CVuriviru
{
namespace
{
// Empty tag for the class definition; scripts address instances by id, so there is no object
// behind CVuriviru.
struct SVuriviruClass
{
};

// A script's file name as the manager takes it; false (logged) for a name
// that would leave the vuriviru folder.
bool FileName(const char* name, String& fileName)
{
    // An empty name is refused like a disallowed one. fileName is written only on success, so
    // callers must test the result before using it.
    const String text(TextOrEmpty(name));
    if (text.IsEmpty() || !::CVuriviruManager::IsAllowedName(text))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Refused vuriviru file name: %s\n", text.c_str());
        return false;
    }
    fileName = text;
    return true;
}

// Depth-first search of the node and its children, skipping null children. `wanted` is only
// compared by address and never dereferenced, so it may point to an object that no longer exists.
// Keep it that way: LiveObject relies on it.
bool Contains(const CVuriviruObject& node, const CVuriviruObject* wanted)
{
    if (&node == wanted)
        return true;
    for (const auto& child : node.m_children)
        if (child.second && Contains(*child.second, wanted))
            return true;
    return false;
}
} // namespace

void PreLoad(const char* name)
{
    // The name must pass the check and then resolve to a path; if either step fails, nothing is
    // loaded.
    String fileName;
    String path;
    if (FileName(name, fileName) && ::CVuriviruManager::NamePath(fileName, path))
        GVuriviruManager.Load(path);
}

int Start(const char* name, float zIndex, bool useSafeRegion)
{
    // The short form of a start: no blend-in and sound off. Scripts that want sound from the start
    // use StartBlended.
    return StartBlended(name, 0.0f, zIndex, false, useSafeRegion);
}

int StartBlended(const char* name, float blendInTime, float zIndex, bool soundEnabled, bool useSafeRegion)
{
    String fileName;
    // A refused name gives -1 without reaching the manager.
    return FileName(name, fileName)
               ? GVuriviruManager.StartFile(fileName, blendInTime, zIndex, soundEnabled, useSafeRegion)
               : -1;
}

bool Stop(int id) { return StopBlended(id, 0.0f); }

bool StopBlended(int id, float blendOutTime) { return GVuriviruManager.Stop(id, blendOutTime); }

bool SetProperty(int id, const char* item, const char* property, const char* value)
{
    return GVuriviruManager.SetProperty(id, StringOf(item), StringOf(property), StringOf(value));
}

// These setters pass the id on unchecked and leave the lookup to the manager. The void ones give
// scripts no sign of whether the id was found.
void SetPaused(int id, bool paused) { GVuriviruManager.SetPaused(id, paused); }
void SetPosition(int id, float x, float y) { GVuriviruManager.SetPosition(id, x, y); }
void SetSize(int id, float width, float height) { GVuriviruManager.SetSize(id, width, height); }
bool SetAlpha(int id, float alpha) { return GVuriviruManager.SetAlpha(id, alpha); }
void SetUseEngineTime(int id, bool use) { GVuriviruManager.SetUseEngineTime(id, use); }
bool SetDrawInPause(int id, bool draw) { return GVuriviruManager.SetDrawInPause(id, draw); }
void SetDrawInVideo(int id, bool draw) { GVuriviruManager.SetDrawInVideo(id, draw); }
bool SetCaptureKeys(int id, bool capture) { return GVuriviruManager.SetCaptureKeys(id, capture); }
void SetSoundEnabled(int id, bool enabled) { GVuriviruManager.SetSoundEnabled(id, enabled); }
void SetSoundRange(int id, float range) { GVuriviruManager.SetSoundRange(id, range); }
void SetAllowOnlyOneSound(int id, bool only) { GVuriviruManager.SetAllowOnlyOneSound(id, only); }
void SetStereoDist(int id, float distance) { GVuriviruManager.SetStereoDist(id, distance); }
void SetStereoDepthCrosshair(int id) { GVuriviruManager.SetStereoDepthCrosshair(id); }
bool SetSquirrelId(int id, int scriptId) { return GVuriviruManager.SetSquirrelId(id, scriptId); }

int CountUsedTextures(const char* name)
{
    String fileName;
    if (!FileName(name, fileName))
    {
        // Emptying the list keeps GetUsedTexture from handing out the textures of an earlier count
        // after a refused name.
        GVuriviruManager.m_usedTextures.Clear();
        return 0;
    }
    return GVuriviruManager.CountUsedTextures(fileName);
}

const char* GetUsedTexture(int index)
{
    // The static string keeps the characters alive after the return, as a local one could not.
    // There is just one, so the next call overwrites the text: a caller that needs two names must
    // copy the first before asking for the second.
    static String texture;
    texture = GVuriviruManager.GetUsedTexture(index);
    return texture.c_str();
}

// Get() reduces the manager's handle to a plain pointer, which does not keep the object alive for
// the caller.
CVuriviruObject* GetById(int id) { return GVuriviruManager.GetById(id).Get(); }

CVuriviruObject* GetByPointer(void* pointer)
{
    // The cast proves nothing about the pointer, so two tests follow: the manager must have an
    // event for it, and it must be found in a playing tree. Failing either gives null.
    auto* object = static_cast<CVuriviruObject*>(pointer);
    return GVuriviruManager.HasEventFor(object) ? LiveObject(object) : nullptr;
}

CVuriviruObject* LiveObject(CVuriviruObject* object)
{
    if (!object)
        return nullptr;
    // The pointer is looked for in each playing tree and returned only when met there, so the cost
    // grows with the number of nodes. The answer holds for the moment of the call; look the
    // pointer up again after anything that may stop a tree.
    for (const auto& playing : GVuriviruManager.m_playing)
        if (playing.first && Contains(*playing.first, object))
            return object;
    return nullptr;
}

void Register()
{
    // GetById, GetByPointer and LiveObject are not bound here, since they deal in CVuriviruObject
    // pointers rather than ids.
    SqPlus::SQClassDefNoConstructor<SVuriviruClass>("CVuriviru")
        .StaticFunc(&CountUsedTextures, "CountUsedTextures")
        .StaticFunc(&GetUsedTexture, "GetUsedTexture")
        .StaticFunc(&PreLoad, "PreLoad")
        .StaticFunc(&Start, "Start")
        .StaticFunc(&StartBlended, "StartBlended")
        .StaticFunc(&SetPaused, "SetPaused")
        .StaticFunc(&SetPosition, "SetPosition")
        .StaticFunc(&SetSize, "SetSize")
        .StaticFunc(&SetUseEngineTime, "SetUseEngineTime")
        .StaticFunc(&SetDrawInVideo, "SetDrawInVideo")
        .StaticFunc(&SetSoundEnabled, "SetSoundEnabled")
        .StaticFunc(&SetSoundRange, "SetSoundRange")
        .StaticFunc(&SetAllowOnlyOneSound, "SetAllowOnlyOneSound")
        .StaticFunc(&SetProperty, "SetProperty")
        .StaticFunc(&SetAlpha, "SetAlpha")
        .StaticFunc(&SetDrawInPause, "SetDrawInPause")
        .StaticFunc(&SetCaptureKeys, "SetCaptureKeys")
        .StaticFunc(&SetStereoDepthCrosshair, "SetStereoDepthCrosshair")
        .StaticFunc(&SetStereoDist, "SetStereoDist")
        .StaticFunc(&SetSquirrelId, "SetSquirrelId")
        .StaticFunc(&Stop, "Stop")
        .StaticFunc(&StopBlended, "StopBlended");
}
} // namespace CVuriviru
} // namespace SquirrelBind
