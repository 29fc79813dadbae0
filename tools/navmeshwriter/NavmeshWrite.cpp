// navmeshwrite: writes one of the navigation mesh writer's shapes as a
// ".navmesh" file.
//
//     navmeshwrite plane|hole|floors|ramp|clockwise <path>
//
// Writes the file at path as it is given; the shapes are those of
// tools/navmeshwriter/NavmeshWriter.h (MakeNamedShape).
//
// Exit status: 0 when the file was written; 1 when it could not be written
// (message on standard error); 2 for a bad command line.

#include "tools/navmeshwriter/NavmeshWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string names;
    for (const std::string& name : NavmeshWriter::ShapeNames())
        names += (names.empty() ? "" : "|") + name;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: navmeshwrite %s <path>\n", names.c_str());
        return 2;
    }
    NavmeshWriter::SShape shape;
    if (!NavmeshWriter::MakeNamedShape(argv[1], shape))
    {
        std::fprintf(stderr, "navmeshwrite: expected %s, not \"%s\"\n", names.c_str(), argv[1]);
        return 2;
    }
    if (!NavmeshWriter::WriteShape(shape, argv[2]))
    {
        std::fprintf(stderr, "navmeshwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
