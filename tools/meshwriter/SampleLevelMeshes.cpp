#include "tools/meshwriter/SampleLevelMeshes.h"

namespace MeshWriter
{
namespace
{
// A box standing on z = 0 whose footprint is centred on (x, y).
SMeshData MakeBlock(const std::string& name, float x, float y, float halfX, float halfY, float height,
                    const std::string& material)
{
    SMeshData block = MakeSlab(name, halfX, halfY, height, material);
    Translate(block, x, y, height);
    return block;
}

SMeshData MakeCeiling()
{
    constexpr float X = -6.0f, Y = -6.0f, Half = 2.0f, Height = 2.2f, Thickness = 0.2f, Pillar = 0.15f;
    SMeshData roof = MakeSlab("Roof", Half, Half, Thickness, "ceiling");
    Translate(roof, X, Y, Height);
    std::vector<SMeshData> pieces = {roof};
    for (float dx : {-1.0f, 1.0f})
        for (float dy : {-1.0f, 1.0f})
            pieces.push_back(MakeBlock("Pillar", X + dx * (Half - Pillar), Y + dy * (Half - Pillar), Pillar, Pillar,
                                       Height - Thickness, "ceiling"));
    return CombineAsOneMesh("LowCeiling", pieces);
}

SMeshData MakeWalls()
{
    constexpr float Reach = 10.25f, Half = 0.25f, Height = 1.5f;
    return Combine({MakeBlock("WallNorth", 0.0f, Reach, Reach + Half, Half, Height, "wall"),
                    MakeBlock("WallSouth", 0.0f, -Reach, Reach + Half, Half, Height, "wall"),
                    MakeBlock("WallEast", Reach, 0.0f, Half, Reach - Half, Height, "wall"),
                    MakeBlock("WallWest", -Reach, 0.0f, Half, Reach - Half, Height, "wall")});
}
// The texture each surface is drawn with, as its material names it; the
// chunk's material record carries it too, for those who read the mesh file's
// names (a trace's hit).
const char* DiffuseOf(const std::string& material)
{
    if (material == "floor")
        return "floor";
    if (material == "conveyor")
        return "conveyor";
    return material.rfind("blocker", 0) == 0 ? "blocker" : "wall";
}

void NameDiffuseTextures(std::vector<SLevelSection>& sections)
{
    for (SLevelSection& section : sections)
        for (SChunkMaterial& material : section.mesh.materials)
            material.textParams.emplace_back("Diffuse", DiffuseOf(material.textParams.at(0).second));
}
} // namespace

std::vector<SLevelSection> MakeSampleLevelSections()
{
    SMeshData ramp = MakeRamp("Ramp", 1.5f, 4.0f, 1.5f, "ramp");
    Translate(ramp, 2.0f, -6.0f, 0.0f);
    SMeshData steps = MakeSteps("Steps", 5, 1.5f, 0.4f, 0.2f, "steps");
    Translate(steps, 2.0f, 5.0f, 0.0f);
    std::vector<SLevelSection> sections = {
        {"floor", MakeSlab("Floor", 10.0f, 10.0f, 0.5f, "floor")},
        {"ramp", ramp},
        {"steps", steps},
        {"ceiling", MakeCeiling()},
        {"walls", MakeWalls()},
        {"conveyor", MakeBlock("Conveyor", -4.0f, 0.0f, 3.0f, 0.75f, 0.1f, "conveyor")},
        {"blockers", Combine({MakeBlock("BlockerPlayer", 6.0f, 0.0f, 0.25f, 1.5f, 2.0f, "blocker_player"),
                              MakeBlock("BlockerCharacter", -7.0f, 5.0f, 1.5f, 0.25f, 2.0f, "blocker_character")})},
    };
    NameDiffuseTextures(sections);
    return sections;
}

bool WriteLevelSections(const std::vector<SLevelSection>& sections, const std::string& folder)
{
    for (const SLevelSection& section : sections)
        if (!WriteMeshFiles(section.mesh, folder + "/" + section.name))
            return false;
    return true;
}
} // namespace MeshWriter
