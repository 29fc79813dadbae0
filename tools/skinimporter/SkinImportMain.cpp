// skinimport: imports a skinned mesh's kit scene into the engine's files.
//
//     skinimport <path without extension>
//
// Reads "<path>.hkt" and writes "<path>.qzs" (skin), "<path>.qzd" (decal
// data) and "<path>.qzsm" (skin meta); a "<path>.matset" beside it names the
// material sets. The engine's log lines go to standard output.
//
// Exit status: 0 when the three files were written; 1 when the import or a
// file failed (message on standard error, details in the log); 2 for a bad
// command line.

#include "core/base/Path.h"
#include "engine/resource/ResourceManagers.h"
#include "tools/common/LaunchFolder.h"
#include "tools/skinimporter/SkinImport.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == 0)
    {
        std::fprintf(stderr, "usage: skinimport <path without extension>\n");
        return 2;
    }
    const std::string text = FromLaunchFolder(argv[1]).string();
    CPath path;
    path.Set(String(text.c_str()));
    const SkinImport::EResult result = SkinImport::ImportSkinnedMesh(path);
    // The kit file the import loaded stays with its manager until shut down.
    GHavokRes.Shutdown();
    if (result != SkinImport::EResult::Written)
    {
        std::fprintf(stderr, "skinimport: %s: %s\n", text.c_str(), SkinImport::ResultText(result));
        return 1;
    }
    return 0;
}
