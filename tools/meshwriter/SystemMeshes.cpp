#include "tools/meshwriter/SystemMeshes.h"

namespace MeshWriter
{
namespace
{
SSystemPiece Piece(const std::string& name, float x, float y, float z, float halfX, float halfY, float halfZ,
                   float mass, const std::string& material, uint32_t childNum = 0)
{
    SSystemPiece piece;
    piece.name = name;
    piece.centre[0] = x;
    piece.centre[1] = y;
    piece.centre[2] = z;
    piece.halfExtents[0] = halfX;
    piece.halfExtents[1] = halfY;
    piece.halfExtents[2] = halfZ;
    piece.mass = mass;
    piece.material = material;
    piece.childNum = childNum;
    return piece;
}

// A core of 0.8 × 0.8 × 1 m boxed in by panels 0.1 m thick that touch it and
// each other without overlapping.
std::vector<SSystemPiece> MakeCrate()
{
    constexpr float Half = 0.5f, Panel = 0.05f, Core = Half - 2 * Panel;
    return {
        Piece("s_crate", 0, 0, Half, Core, Core, Half, 12, "crate", 4),
        Piece("sm_crate_px", Half - Panel, 0, Half, Panel, Half, Half, 2, "crate"),
        Piece("sm_crate_nx", Panel - Half, 0, Half, Panel, Half, Half, 2, "crate"),
        Piece("s_crate_py", 0, Half - Panel, Half, Core, Panel, Half, 2, "crate"),
        Piece("s_crate_ny", 0, Panel - Half, Half, Core, Panel, Half, 2, "crate"),
    };
}

// Four stacked pieces 0.5 m thick (thinner ones rock off each other on a
// mesh floor); each piece and its two halves.
std::vector<SSystemPiece> MakeWall()
{
    constexpr float HalfY = 0.25f, HalfZ = 0.25f;
    std::vector<SSystemPiece> pieces;
    auto addPiece = [&](const std::string& name, const std::string& own, float x, float z, float halfX)
    {
        pieces.push_back(Piece(name, x, 0, z, halfX, HalfY, HalfZ, 120 * halfX, "wall", 2));
        const float half = halfX / 2;
        pieces.push_back(Piece("s_" + own + "_a", x - half, 0, z, half, HalfY, HalfZ, 60 * halfX, "wall"));
        pieces.push_back(Piece("s_" + own + "_b", x + half, 0, z, half, HalfY, HalfZ, 60 * halfX, "wall"));
    };
    addPiece("d_wallbase.d_wallleft.d_wallright", "wallbase", 0, HalfZ, 1);
    addPiece("d_wallleft.d_walltop", "wallleft", -0.5f, 3 * HalfZ, 0.5f);
    addPiece("d_wallright", "wallright", 0.5f, 3 * HalfZ, 0.5f);
    addPiece("d_walltop", "walltop", 0, 5 * HalfZ, 1);
    return pieces;
}

// The leaf hangs 5 cm above the floor, 5 cm off the post's +x face: its
// hinge on its near edge, it swings either way without touching the post
// (parts of depth 0 meet whatever their letters).
std::vector<SSystemPiece> MakeDoor()
{
    return {
        Piece("sg_doorframe", 0, 0, 1.1f, 0.1f, 0.1f, 1.1f, 0, "door"),
        Piece("sg_door", 0.6f, 0, 1.05f, 0.45f, 0.04f, 1.0f, 20, "door"),
    };
}
// The bodies sit where the skeleton's reference pose puts their bones.
std::vector<SSystemPiece> MakeAnimated()
{
    std::vector<SSystemPiece> pieces = {
        Piece("sg_animpost", 0, 0, 1.1f, 0.1f, 0.1f, 1.1f, 0, "animated"),
        Piece("s_door", 0.6f, 0, 1.05f, 0.45f, 0.04f, 1.0f, 20, "animated"),
        Piece("s_platform_n01", 3.0f, 0, 1.0f, 1.0f, 1.0f, 0.1f, 100, "animated"),
    };
    pieces[1].keyframed = pieces[2].keyframed = true;
    return pieces;
}
} // namespace

const std::vector<std::string>& SystemNames()
{
    static const std::vector<std::string> names = {"crate", "wall", "door", "platform", "animated"};
    return names;
}

std::vector<SSystemPiece> MakeSystemPieces(const std::string& system)
{
    if (system == "crate")
        return MakeCrate();
    if (system == "wall")
        return MakeWall();
    if (system == "door")
        return MakeDoor();
    if (system == "platform")
        return {Piece("s_platform", 0, 0, 0.1f, 1, 1, 0.1f, 100, "platform")};
    if (system == "animated")
        return MakeAnimated();
    return {};
}

SMeshData MakeSystemMesh(const std::vector<SSystemPiece>& pieces)
{
    std::vector<SMeshData> boxes;
    for (const SSystemPiece& piece : pieces)
    {
        const float* half = piece.halfExtents;
        SMeshData box = MakeSlab(piece.name, half[0], half[1], 2 * half[2], piece.material);
        Translate(box, piece.centre[0], piece.centre[1], piece.centre[2] + half[2]);
        boxes.push_back(box);
    }
    SMeshData mesh = Combine(boxes);
    for (size_t i = 0; i < pieces.size(); ++i)
        mesh.meshes[i].childNum = pieces[i].childNum;
    return mesh;
}

bool WriteSystemMesh(const std::string& system, const std::string& path)
{
    const std::vector<SSystemPiece> pieces = MakeSystemPieces(system);
    return !pieces.empty() && WriteMeshFiles(MakeSystemMesh(pieces), path);
}
} // namespace MeshWriter
