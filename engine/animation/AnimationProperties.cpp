/*
 * Runs an animation's properties script and hands its value to the caller.
 */
#include "engine/animation/AnimationProperties.h"

#include "core/base/String.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"

bool RunAnimationProperties(const String& name, CScriptObject& properties)
{
    const String file = name + ".nut";
    if (!GFileSystem.IsFileExisting(file))
        return false;
    // The script's value lands in a local first, so a run that fails halfway cannot disturb the
    // caller's properties.
    CScriptObject result;
    if (!GSquirrel.RunScript(file.c_str(), true, &result))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem loading animation properties %s!\n", name.c_str());
        return false;
    }
    properties = result;
    return true;
}
