#pragma once
// The command line of the script compiler that CScriptInterface::CompileScripts
// starts: the tool "sqcompile" in the folder "tools" beside the program's
// folder, reading the source folder and writing the compiled folder, with the
// two constants files of the sources as definitions:
//
//     <app>/../tools/sqcompile -r -i <src> -o <out> -x
//         -d <src>main/common/const.nut -d <src>main/common/cppConst.nut
//
// The words go to the tool as an argument vector (no shell), so folders may
// hold blanks. Folders are in operating-system form ('/').
//
// Threads: any.

#include "core/base/DynArray.h"
#include "core/base/String.h"

using TScriptCompilerArguments = TDynArray<String, TaggedAllocator<MEMTAG_DYNARRAY>>;

// The argument vector, program first. appFolder ends in a separator; the
// output folder is the 64-bit one when x64 is set.
TScriptCompilerArguments BuildScriptCompilerArguments(const char* appFolder, bool x64);

// Starts the program of arguments[0] with the arguments; with wait the
// child's state is polled once without blocking. False when no process was
// started.
bool StartScriptCompiler(const TScriptCompilerArguments& arguments, bool wait);
