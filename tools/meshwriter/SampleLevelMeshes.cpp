/*
 * Lays out the sample level from fixed sizes in metres, Z up, around a 20 by 20 floor whose top
 * lies at z = 0. Pieces are made at the origin, moved into place and, where a section has several,
 * joined; only then are the diffuse textures added to the finished materials. The foliage ground
 * is built separately, vertex by vertex, because its colours carry data. WriteLevelSections writes
 * each section under its own name.
 */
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
    // A slab hangs below z = 0, so lifting it by its own height puts its bottom on the ground: the
    // 0.1 high conveyor moves from -0.1..0 to 0..0.1.
    Translate(block, x, y, height);
    return block;
}

// The roof's top is at 2.2 and its underside at 2.0, which is exactly the pillars' height. Pillar
// centres lie 1.85 from the middle, so with a half width of 0.15 their outer sides are flush with
// the roof's edge at 2.0. The result is one mesh of five chunks, the roof first.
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
    // The inner faces lie at 10.25 - 0.25 = 10, the floor's edge. The north and south walls extend
    // to 10.5 and fill the corners, while the east and west ones stop at 10, so the walls meet
    // without overlapping.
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
    // Searching backwards from position 0 tests only the start of the name, so "blocker_player"
    // and "blocker_character" both match. Ramp, steps, ceiling and wall fall through to "wall".
    return material.rfind("blocker", 0) == 0 ? "blocker" : "wall";
}

// Entry 0 is the material name SingleChunk put there; a material without text entries would make
// at() throw. Run this once per list, as each run appends another entry.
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
    // The ramp now covers x 2 to 6 and y -7.5 to -4.5, the steps below x 2 to 4 and y 3.5 to 6.5.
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

SMeshData MakeSampleFoliageSpawn()
{
    constexpr int Columns = 3, Rows = 4; // 1 m squares
    constexpr float X0 = 7.0f, Y0 = -8.0f;
    SMeshData mesh;
    SChunk chunk;
    chunk.name = "Grass";
    chunk.bounds = {{X0, Y0, 0.0f}, {X0 + Columns, Y0 + Rows, 0.0f}};
    const float up[3] = {0, 0, 1};
    for (int row = 0; row <= Rows; ++row)
        for (int column = 0; column <= Columns; ++column)
        {
            const float position[3] = {X0 + float(column), Y0 + float(row), 0.0f};
            const float uv[2] = {float(column) / Columns, float(row) / Rows};
            MeshVertex vertex = MakeVertex(position, up, uv);
            const bool border = row == 0 || row == Rows || column == 0 || column == Columns;
            // Only the 6 inner vertices of the 20 get full green; the outline has density 0.
            vertex.m_color = 0xFF0000FFu | (border ? 0u : 0xFFu << 8); // red, green (the density), blue, alpha
            mesh.vertices.push_back(vertex);
        }
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
        {
            // A row holds Columns + 1 = 4 vertices. Row 1, column 2 gives corner 6 and above 10,
            // so the triangles are 6, 7, 11 and 6, 11, 10, both facing up.
            const auto corner = static_cast<uint16_t>(row * (Columns + 1) + column);
            const auto above = static_cast<uint16_t>(corner + Columns + 1);
            for (uint16_t index :
                 {corner, uint16_t(corner + 1), uint16_t(above + 1), corner, uint16_t(above + 1), above})
                mesh.indices.push_back(index);
        }
    // Counted from the finished lists: 12 squares give 24 triangles over 20 shared vertices.
    chunk.primCount = static_cast<uint32_t>(mesh.indices.size() / 3);
    chunk.numVertices = static_cast<uint32_t>(mesh.vertices.size());
    mesh.chunks.push_back(chunk);
    SChunkMaterial material;
    material.textParams.emplace_back("Material", "floor");
    mesh.materials.push_back(material);
    SMesh record;
    record.name = chunk.name;
    record.bounds = chunk.bounds;
    record.chunkCount = 1;
    mesh.meshes.push_back(record);
    return mesh;
}

bool WriteLevelSections(const std::vector<SLevelSection>& sections, const std::string& folder)
{
    // Stops at the first section that fails; the files of earlier sections remain in the folder.
    for (const SLevelSection& section : sections)
        if (!WriteMeshFiles(section.mesh, folder + "/" + section.name))
            return false;
    return true;
}
} // namespace MeshWriter
