// sectorwrite: writes a map's sector file, "<map path>.sec", through the
// engine's own sector file writer.
//
//     sectorwrite <map path>
//
// The graph written is that of a map whose sectors are not laid out: the
// global sector alone (no sectors, no connections). Every object of the map
// then lies in the global sector, which is visible from everywhere; a
// regular sector would hide the objects outside it (lights reaching past the
// level's geometry among them) whenever the camera stands inside it.
//
// Exit status: 0 when the file was written whole; 1 when it could not be
// (message on standard error); 2 for a bad command line.

#include "core/files/FileSystem.h"
#include "engine/visibility/SectorFile.h"
#include "engine/visibility/SectorGraph.h"
#include "tools/common/LaunchFolder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: sectorwrite <map path>\n");
        return 2;
    }
    const std::string path = FromLaunchFolder((std::string(argv[1]) + SECTOR_FILE_EXTENSION).c_str()).string();
    const CSectorGraph graph;
    auto writer = GFileSystem.OpenFileForWrite(String(path.c_str()));
    const bool written = writer->GetFile()->IsValid() && graph.Serialize(*writer);
    // A close that fails may have lost buffered bytes.
    if (!writer->GetFile()->Close() || !written)
    {
        std::fprintf(stderr, "sectorwrite: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
