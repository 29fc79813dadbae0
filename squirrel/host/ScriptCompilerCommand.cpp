// Starting the script compiler tool.
#include "squirrel/host/ScriptCompilerCommand.h"

#include "core/log/Log.h"
#include "core/system/NativePath.h"
#include "core/system/SystemPaths.h"
#include "squirrel/host/ScriptInterface.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace
{
const size_t FOLDER_BUFFER_SIZE = 1024;
const char COMPILER_NAME[] = "sqcompile";

// No separator is inserted between the parts, so folder must end in one: "/game/" and "data/" give
// "/game/data/".
String Joined(const char* folder, const char* tail)
{
    const CNativePath a(folder);
    const CNativePath b(tail);
    return String::PrintfToString("%s%s", a.c_str(), b.c_str());
}
} // namespace

TScriptCompilerArguments BuildScriptCompilerArguments(const char* appFolder, bool x64)
{
    const String source = Joined(appFolder, CScriptInterface::GetScriptsPathText());
    const String output =
        Joined(appFolder, x64 ? CScriptInterface::GetScriptsPathBin64() : CScriptInterface::GetScriptsPathBin());
    TScriptCompilerArguments arguments;
    // With the folder "/game/bin/" this gives "/game/bin/../tools/sqcompile"; the ".." is left for
    // the system to resolve.
    arguments.PushBack(Joined(appFolder, String::PrintfToString("../tools/%s", COMPILER_NAME).c_str()));
    arguments.PushBack(String("-r"));
    arguments.PushBack(String("-i"));
    arguments.PushBack(source);
    arguments.PushBack(String("-o"));
    arguments.PushBack(output);
    arguments.PushBack(String("-x"));
    arguments.PushBack(String("-d"));
    // source serves as the folder here, so the configured source path must itself end in a
    // separator.
    arguments.PushBack(Joined(source.c_str(), "main/common/const.nut"));
    arguments.PushBack(String("-d"));
    arguments.PushBack(Joined(source.c_str(), "main/common/cppConst.nut"));
    return arguments;
}

bool StartScriptCompiler(const TScriptCompilerArguments& arguments, bool wait)
{
    TDynArray<char*, TaggedAllocator<MEMTAG_DYNARRAY>> vector;
    // The vector borrows the strings' own buffers, so arguments must stay unchanged until
    // posix_spawn returns. The cast only satisfies its parameter type.
    for (uint32_t i = 0; i < arguments.Count(); ++i)
        vector.PushBack(const_cast<char*>(arguments[i].c_str()));
    // posix_spawn finds the end of the argument list by this null pointer.
    vector.PushBack(nullptr);
    pid_t child = 0;
    // An empty list is rejected first, because vector[0] would then be the terminator and not a
    // program path. posix_spawn returns an error number rather than -1, so anything but zero is a
    // failure.
    if (arguments.Count() == 0 || posix_spawn(&child, vector[0], nullptr, nullptr, vector.Data(), environ) != 0)
        return false;
    if (wait)
        waitpid(child, nullptr, WNOHANG);
    return true;
}

bool CScriptInterface::CompileScripts(bool wait, bool x64)
{
    char appFolder[FOLDER_BUFFER_SIZE];
    QZSys::GetAppPath(appFolder, sizeof(appFolder));
    // Success means that the process was started; it says nothing about whether the scripts
    // compiled.
    if (!StartScriptCompiler(BuildScriptCompilerArguments(appFolder, x64), wait))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot create compiler process\n");
        return false;
    }
    return true;
}
