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
struct SVuriviruClass
{
};

// A script's file name as the manager takes it; false (logged) for a name
// that would leave the vuriviru folder.
bool FileName(const char* name, String& fileName)
{
    const String text(TextOrEmpty(name));
    if (text.IsEmpty() || !::CVuriviruManager::IsAllowedName(text))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Refused vuriviru file name: %s\n", text.c_str());
        return false;
    }
    fileName = text;
    return true;
}

bool Contains(const CVuriviruObject& node, const CVuriviruObject* wanted)
{
    if (&node == wanted)
        return true;
    for (const auto& child : node.m_children)
        if (child.second && Contains(*child.second, wanted))
            return true;
    return false;
}

CVuriviruObject* NullObject() { return nullptr; }
bool IsNullObject(CVuriviruObject* object) { return LiveObject(object) == nullptr; }
} // namespace

void PreLoad(const char* name)
{
    String fileName;
    String path;
    if (FileName(name, fileName) && ::CVuriviruManager::NamePath(fileName, path))
        GVuriviruManager.Load(path);
}

int Start(const char* name, float zIndex, bool useSafeRegion)
{
    return StartBlended(name, 0.0f, zIndex, false, useSafeRegion);
}

int StartBlended(const char* name, float blendInTime, float zIndex, bool soundEnabled, bool useSafeRegion)
{
    String fileName;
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

int CountUsedTextures(const char* name)
{
    String fileName;
    if (!FileName(name, fileName))
    {
        GVuriviruManager.m_usedTextures.Clear();
        return 0;
    }
    return GVuriviruManager.CountUsedTextures(fileName);
}

const char* GetUsedTexture(int index)
{
    static String texture;
    texture = GVuriviruManager.GetUsedTexture(index);
    return texture.c_str();
}

CVuriviruObject* GetById(int id) { return GVuriviruManager.GetById(id).Get(); }

CVuriviruObject* GetByPointer(void* pointer)
{
    auto* object = static_cast<CVuriviruObject*>(pointer);
    return GVuriviruManager.HasEventFor(object) ? LiveObject(object) : nullptr;
}

CVuriviruObject* LiveObject(CVuriviruObject* object)
{
    if (!object)
        return nullptr;
    for (const auto& playing : GVuriviruManager.m_playing)
        if (playing.first && Contains(*playing.first, object))
            return object;
    return nullptr;
}

void Register()
{
    SqPlus::SQClassDefNoConstructor<SVuriviruClass>("CVuriviru")
        .StaticFunc(&PreLoad, "PreLoad")
        .StaticFunc(&Start, "Start")
        .StaticFunc(&StartBlended, "StartBlended")
        .StaticFunc(&Stop, "Stop")
        .StaticFunc(&StopBlended, "StopBlended")
        .StaticFunc(&SetProperty, "SetProperty")
        .StaticFunc(&CountUsedTextures, "CountUsedTextures")
        .StaticFunc(&GetUsedTexture, "GetUsedTexture");
    SqPlus::SQClassDefNoConstructor<CVuriviruObject>("CVuriviruObject")
        .StaticFunc(&GetById, "GetById")
        .StaticFunc(&GetByPointer, "GetByPointer")
        .StaticFunc(&NullObject, "Null")
        .StaticFunc(&IsNullObject, "IsNull");
}
} // namespace CVuriviru
} // namespace SquirrelBind
