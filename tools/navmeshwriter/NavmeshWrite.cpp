// navmeshwrite: writes one of the navigation mesh writer's shapes as a
// ".navmesh" file and, when asked, its waypoint graph as a ".waypoints" file;
// or one of its occluder shapes as "<name>.occluder".
//
//     navmeshwrite plane|hole|floors|ramp|clockwise|sample <mesh path> [<waypoints path>]
//     navmeshwrite occluder square|pair|pillar <name>
//
// Writes the files at the paths as they are given; the shapes are those of
// tools/navmeshwriter/NavmeshWriter.h (MakeNamedShape), the graph is the one
// generated over the shape for one agent of size 0.75 (WriteWaypoints).
//
// Exit status: 0 when the files were written; 1 when one could not be
// written or the graph could not be generated (message on standard error);
// 2 for a bad command line.

#include "tools/navmeshwriter/NavmeshWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string names;
    for (const std::string& name : NavmeshWriter::ShapeNames())
        names += (names.empty() ? "" : "|") + name;
    std::string occluders;
    for (const std::string& name : NavmeshWriter::OccluderShapeNames())
        occluders += (occluders.empty() ? "" : "|") + name;

    if (argc == 4 && std::string(argv[1]) == "occluder")
    {
        if (!NavmeshWriter::WriteOccluder(argv[2], argv[3]))
        {
            std::fprintf(stderr, "navmeshwrite: expected %s, not \"%s\", or cannot write %s.occluder\n",
                         occluders.c_str(), argv[2], argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: navmeshwrite %s <mesh path> [<waypoints path>]\n", names.c_str());
        std::fprintf(stderr, "       navmeshwrite occluder %s <name>\n", occluders.c_str());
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
    if (argc == 4 && !NavmeshWriter::WriteWaypoints(shape, argv[3]))
    {
        std::fprintf(stderr, "navmeshwrite: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
