// meshwrite: writes a simple mesh as the engine's mesh files.
//
//     meshwrite box|plane|screen|tuft <path without extension> <half size> <material>
//     meshwrite level <folder>
//     meshwrite system crate|wall|door|platform|animated <path without extension>
//     meshwrite water <path without extension> <material>
//
// Writes "<path>.metabin" and "<path>.qzm"; the mesh and its one chunk are
// named after the shape ("Box", "Plane", "screen": a screen's surface is
// looked up by that name; the half size is its half width; "Tuft", two
// crossed quads). The level form writes the sample level's sections into the
// folder, a file pair each, and the ground its foliage grows on,
// "foliage_spawn" (SampleLevelMeshes.h);
// the system form a sample breakable system's mesh, a sub-mesh per body
// (SystemMeshes.h). The water form bakes the open water's ring grid with the
// engine's own bake (WaterBake.h) for a far plane of 3000 m, the default
// texture scales and the material named, as "<path>.qzm" and "<path>.meta".
//
// The half size is a number from 0.001 to 10000 (a millimetre to ten
// kilometres): a float position keeps steps of a millimetre or finer across
// that range, and infinities, denormals and values that overflow are none of
// it.
// The material name is 1 to 65536 bytes, the longest string the engine's
// mesh reader reads back.
//
// Exit status: 0 when both files were written; 1 when a file could not be
// written (message on standard error); 2 for a bad command line.

#include "core/files/FileReaderContainer.h"
#include "engine/effects/water/WaterBake.h"
#include "engine/world/WorldVars.h"
#include "tools/meshwriter/MeshWriter.h"
#include "tools/meshwriter/SampleLevelMeshes.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
constexpr float MinHalfSize = 0.001f;
constexpr float MaxHalfSize = 10000.0f;
constexpr size_t MaxMaterialLength = CFileReaderContainer::MaxStringLength;

const char* const Usage =
    "usage: meshwrite box|plane|screen|tuft <path> <half size 0.001-10000> <material, 1-65536 bytes>\n"
    "       meshwrite level <folder>\n"
    "       meshwrite system crate|wall|door|platform|animated <path>\n"
    "       meshwrite water <path> <material, 1-65536 bytes>\n";
constexpr float WaterFarZ = 3000.0f;

// The half size, when the text is all of one number in range.
bool ParseHalfSize(const char* text, float& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text, &end);
    return end != text && *end == 0 && errno == 0 && std::isnormal(value) && value >= MinHalfSize &&
           value <= MaxHalfSize;
}

// The bake logs a file it cannot write and goes on, so the files are removed
// first and looked for after.
int WriteWater(const std::string& path, const std::string& material)
{
    const std::string files[2] = {path + ".qzm", path + ".meta"};
    std::error_code error;
    for (const std::string& file : files)
        std::filesystem::remove(file, error);
    VFarZ.ForceSet(WaterFarZ);
    static const int origin[2] = {0, 0};
    CJobGenerateWater job(String(path.c_str()), String(material.c_str()), Vec3(0.005f, 0.005f, 0.0f),
                          Vec3(3.0f, 3.0f, 0.0f), origin, 0.0f);
    job.Process();
    for (const std::string& file : files)
    {
        if (!std::filesystem::is_regular_file(file, error))
        {
            std::fprintf(stderr, "meshwrite: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "level")
    {
        if (!MeshWriter::WriteLevelSections(MeshWriter::MakeSampleLevelSections(), argv[2]) ||
            !MeshWriter::WriteMeshFiles(MeshWriter::MakeSampleFoliageSpawn(), std::string(argv[2]) + "/foliage_spawn"))
        {
            std::fprintf(stderr, "meshwrite: cannot write the level's sections into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "system")
    {
        const auto& names = MeshWriter::SystemNames();
        if (std::find(names.begin(), names.end(), argv[2]) == names.end())
        {
            std::fprintf(stderr, "meshwrite: no system \"%s\"\n%s", argv[2], Usage);
            return 2;
        }
        if (!MeshWriter::WriteSystemMesh(argv[2], argv[3]))
        {
            std::fprintf(stderr, "meshwrite: cannot write %s.metabin or %s.qzm\n", argv[3], argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "water")
    {
        const size_t length = std::string(argv[3]).size();
        if (length == 0 || length > MaxMaterialLength)
        {
            std::fprintf(stderr, "meshwrite: the material name must be 1 to %zu bytes long, not %zu\n",
                         MaxMaterialLength, length);
            return 2;
        }
        return WriteWater(argv[2], argv[3]);
    }
    if (argc != 5)
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::string shape = argv[1];
    const std::string material = argv[4];
    float halfSize = 0.0f;
    if (shape != "box" && shape != "plane" && shape != "screen" && shape != "tuft")
    {
        std::fprintf(stderr, "meshwrite: expected box, plane, screen or tuft, not \"%s\"\n%s", argv[1], Usage);
        return 2;
    }
    if (!ParseHalfSize(argv[3], halfSize))
    {
        std::fprintf(stderr, "meshwrite: the half size must be a number from %g to %g, not \"%s\"\n", MinHalfSize,
                     MaxHalfSize, argv[3]);
        return 2;
    }
    if (material.empty() || material.size() > MaxMaterialLength)
    {
        std::fprintf(stderr, "meshwrite: the material name must be 1 to %zu bytes long, not %zu\n", MaxMaterialLength,
                     material.size());
        return 2;
    }
    const MeshWriter::SMeshData mesh = shape == "box"     ? MeshWriter::MakeBox("Box", halfSize, material)
                                       : shape == "plane" ? MeshWriter::MakePlane("Plane", halfSize, material)
                                       : shape == "tuft"  ? MeshWriter::MakeTuft("Tuft", halfSize, material)
                                                          : MeshWriter::MakeScreen("screen", halfSize, material);
    if (!MeshWriter::WriteMeshFiles(mesh, argv[2]))
    {
        std::fprintf(stderr, "meshwrite: cannot write %s.metabin or %s.qzm\n", argv[2], argv[2]);
        return 1;
    }
    return 0;
}
