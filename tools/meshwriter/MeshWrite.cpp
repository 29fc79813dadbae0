// meshwrite: writes a simple mesh as the engine's mesh files.
//
//     meshwrite box|plane <path without extension> <half size> <material>
//
// Writes "<path>.metabin" and "<path>.qzm"; the mesh and its one chunk are
// named after the shape ("Box", "Plane").
//
// Exit status: 0 when both files were written; 1 when a file could not be
// written (message on standard error); 2 for a bad command line.

#include "tools/meshwriter/MeshWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: meshwrite box|plane <path> <half size> <material>\n");
        return 2;
    }
    const std::string shape = argv[1];
    char* end = nullptr;
    const float halfSize = std::strtof(argv[3], &end);
    if ((shape != "box" && shape != "plane") || end == argv[3] || *end != 0 || !(halfSize > 0.0f))
    {
        std::fprintf(stderr, "meshwrite: expected box or plane and a positive half size\n");
        return 2;
    }
    const MeshWriter::SMeshData mesh = shape == "box" ? MeshWriter::MakeBox("Box", halfSize, argv[4])
                                                      : MeshWriter::MakePlane("Plane", halfSize, argv[4]);
    if (!MeshWriter::WriteMeshFiles(mesh, argv[2]))
    {
        std::fprintf(stderr, "meshwrite: cannot write %s.metabin or %s.qzm\n", argv[2], argv[2]);
        return 1;
    }
    return 0;
}
