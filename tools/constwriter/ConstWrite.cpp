// constwrite: writes the constants file of the scripts, the same export that
// fills the VM's constant table at start-up, so that scripts compiled ahead
// of time (sqcompile -d) see the same constants.
//
//     constwrite <scripts source folder>
//
// writes <folder>main/common/cppConst.nut (the folders are made as needed).
// Exit status: 0 when written, 1 when the file cannot be written, 2 for a
// bad command line.

#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: constwrite <scripts source folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';

    GSquirrel.PreInit(0);
    VScriptsSourceDir.ForceSet(folder.c_str());
    const bool written = GSquirrel.ExportCPPConstantsToFile(false);
    if (!written)
        std::fprintf(stderr, "constwrite: cannot write %smain/common/cppConst.nut\n", folder.c_str());
    return written ? 0 : 1;
}
