// The mesh writer: its shapes are closed and face outward, and the files it
// writes on disk are the images it builds in memory; the meshwrite command
// refuses sizes and material names the mesh files cannot carry. The sample
// breakable systems' meshes hold a sub-mesh per piece in a well-formed
// hierarchy whose names and dependants the physics system can read.
#include "tests/core/system/TempFolder.h"
#include "tools/meshwriter/MeshWriter.h"
#include "tools/meshwriter/SampleLevelMeshes.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// The unit normal packed by the writer, back in -1..1.
void UnpackNormal(uint32_t packed, float normal[3])
{
    for (int i = 0; i < 3; ++i)
        normal[i] = static_cast<float>((packed >> (10 * i)) & 1023u) / 1023.0f * 2.0f - 1.0f;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

namespace
{
// Every triangle of the mesh winds counter-clockwise seen from the side its
// vertex normals point to, and every corner lies on the bounds of its mesh
// record.
void ExpectOutwardInsideBounds(const MeshWriter::SMeshData& mesh, const std::string& what)
{
    for (const MeshWriter::SMesh& record : mesh.meshes)
    {
        for (uint32_t c = record.chunkStart; c < record.chunkStart + record.chunkCount; ++c)
        {
            const MeshWriter::SChunk& chunk = mesh.chunks.at(c);
            for (uint32_t t = 0; t < chunk.primCount; ++t)
            {
                const MeshVertex* v[3];
                for (int i = 0; i < 3; ++i)
                    v[i] = &mesh.vertices.at(chunk.baseIndex + mesh.indices.at(chunk.startIndex + 3 * t + i));
                const float* p[3] = {v[0]->m_position, v[1]->m_position, v[2]->m_position};
                const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
                const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
                const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                        e1[0] * e2[1] - e1[1] * e2[0]};
                float normal[3];
                UnpackNormal(v[0]->m_normal, normal);
                EXPECT_GT(cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2], 0.0f)
                    << what << " " << record.name << " " << t;
                for (int i = 0; i < 3; ++i)
                {
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        EXPECT_GE(p[i][axis], record.bounds.min[axis]) << what << " " << record.name;
                        EXPECT_LE(p[i][axis], record.bounds.max[axis]) << what << " " << record.name;
                    }
                }
            }
        }
    }
}
} // namespace

TEST(MeshWriter, ShapesWindOutwardInsideTheirBounds)
{
    const MeshWriter::SMeshData shapes[] = {
        MeshWriter::MakeBox("Box", 0.5f, "m"), MeshWriter::MakePlane("Plane", 2.0f, "m"),
        MeshWriter::MakeSlab("Slab", 3.0f, 2.0f, 0.5f, "m"), MeshWriter::MakeRamp("Ramp", 1.0f, 4.0f, 1.0f, "m"),
        MeshWriter::MakeSteps("Steps", 3, 1.0f, 0.3f, 0.2f, "m")};
    const size_t triangles[] = {12, 2, 12, 2, 12};
    for (size_t s = 0; s < std::size(shapes); ++s)
    {
        const MeshWriter::SMeshData& mesh = shapes[s];
        ASSERT_EQ(3 * triangles[s], mesh.indices.size());
        EXPECT_EQ(triangles[s], mesh.chunks[0].primCount);
        EXPECT_EQ(mesh.vertices.size(), mesh.chunks[0].numVertices);
        ExpectOutwardInsideBounds(mesh, std::to_string(s));
    }
}

// Joined pieces keep every triangle's corners: chunk bases and starts move
// with the vertices and indices before them; the one-mesh and child forms
// only regroup the meshes.
TEST(MeshWriter, CombinedPiecesKeepTheirTriangles)
{
    MeshWriter::SMeshData slab = MeshWriter::MakeSlab("Floor", 5.0f, 5.0f, 1.0f, "stone");
    MeshWriter::SMeshData ramp = MeshWriter::MakeRamp("#Ramp", 1.0f, 2.0f, 1.0f, "wood");
    MeshWriter::Translate(ramp, 1.0f, 2.0f, 0.0f);
    const std::vector<MeshWriter::SMeshData> pieces = {slab, ramp};

    const MeshWriter::SMeshData joined = MeshWriter::Combine(pieces);
    ASSERT_EQ(2u, joined.chunks.size());
    ASSERT_EQ(2u, joined.meshes.size());
    EXPECT_EQ("#Ramp", joined.meshes[1].name);
    EXPECT_EQ(1u, joined.meshes[1].chunkStart);
    EXPECT_EQ("wood", joined.materials[1].textParams[0].second);
    for (size_t p = 0; p < pieces.size(); ++p)
    {
        const MeshWriter::SChunk& chunk = joined.chunks[p];
        for (uint32_t i = 0; i < 3 * chunk.primCount; ++i)
        {
            const float* got = joined.vertices[chunk.baseIndex + joined.indices[chunk.startIndex + i]].m_position;
            const float* want = pieces[p].vertices[pieces[p].indices[i]].m_position;
            EXPECT_EQ(0, std::memcmp(got, want, 12)) << p << " " << i;
        }
    }
    EXPECT_EQ(1.0f, joined.meshes[1].bounds.min[0]);

    const MeshWriter::SMeshData one = MeshWriter::CombineAsOneMesh("Level", pieces);
    ASSERT_EQ(1u, one.meshes.size());
    EXPECT_EQ(2u, one.meshes[0].chunkCount);
    EXPECT_EQ(-5.0f, one.meshes[0].bounds.min[0]);
    EXPECT_EQ(1.0f, one.meshes[0].bounds.max[2]);

    const MeshWriter::SMeshData family = MeshWriter::CombineWithChildren(slab, {ramp, ramp});
    ASSERT_EQ(3u, family.meshes.size());
    EXPECT_EQ(2u, family.meshes[0].childNum);
    EXPECT_EQ(0u, family.meshes[1].childNum);
}

// The sample level stands Z up on its floor: the floor's top is z = 0 and
// faces up, everything else stands on it inside the walls, every triangle
// faces outward and every chunk draws with one of the level's materials
// and names its texture.
TEST(MeshWriter, SampleLevelSectionsStandOnTheFloorInsideTheWalls)
{
    const std::vector<MeshWriter::SLevelSection> sections = MeshWriter::MakeSampleLevelSections();
    const std::vector<std::string> names = {"floor", "ramp", "steps", "ceiling", "walls", "conveyor", "blockers"};
    ASSERT_EQ(names.size(), sections.size());
    const std::set<std::string> materials = {"floor", "ramp",     "steps",          "ceiling",
                                             "wall",  "conveyor", "blocker_player", "blocker_character"};
    const std::set<std::string> textures = {"floor", "wall", "conveyor", "blocker"};
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const MeshWriter::SLevelSection& section = sections[i];
        EXPECT_EQ(names[i], section.name);
        ExpectOutwardInsideBounds(section.mesh, section.name);
        ASSERT_EQ(section.mesh.chunks.size(), section.mesh.materials.size()) << section.name;
        for (const MeshWriter::SChunkMaterial& material : section.mesh.materials)
        {
            ASSERT_EQ(2u, material.textParams.size()) << section.name;
            EXPECT_EQ("Material", material.textParams[0].first);
            EXPECT_TRUE(materials.count(material.textParams[0].second)) << section.name;
            EXPECT_EQ("Diffuse", material.textParams[1].first);
            EXPECT_TRUE(textures.count(material.textParams[1].second)) << section.name;
        }
        for (const MeshWriter::SMesh& record : section.mesh.meshes)
        {
            EXPECT_NE('#', record.name[0]) << section.name; // every sub-mesh collides
            EXPECT_GE(record.bounds.min[2], i == 0 ? -1.0f : 0.0f) << record.name;
            EXPECT_GT(record.bounds.max[2], record.bounds.min[2]) << record.name;
            for (int axis = 0; axis < 2 && i > 0; ++axis)
            {
                EXPECT_GE(record.bounds.min[axis], -10.5f) << record.name;
                EXPECT_LE(record.bounds.max[axis], 10.5f) << record.name;
            }
        }
    }
    // The floor's highest face is at z = 0, facing up.
    const MeshWriter::SMeshData& floor = sections[0].mesh;
    EXPECT_EQ(0.0f, floor.meshes[0].bounds.max[2]);
    bool facesUp = false;
    for (const MeshVertex& vertex : floor.vertices)
    {
        float normal[3];
        UnpackNormal(vertex.m_normal, normal);
        facesUp = facesUp || (vertex.m_position[2] == 0.0f && normal[2] > 0.99f);
    }
    EXPECT_TRUE(facesUp);
}

namespace
{
// The part's own name: the body name up to its first ".".
std::string OwnName(const std::string& name) { return name.substr(0, name.find('.')); }

// The number of pieces from index on that form the subtree of the piece
// there; 0 when its children run past the end.
size_t SubtreeSize(const std::vector<MeshWriter::SSystemPiece>& pieces, size_t index)
{
    size_t next = index + 1;
    for (uint32_t child = 0; child < pieces[index].childNum; ++child)
    {
        if (next >= pieces.size())
            return 0;
        const size_t size = SubtreeSize(pieces, next);
        if (size == 0)
            return 0;
        next += size;
    }
    return next - index;
}

// Whether the two boxes share more than a face.
bool Overlap(const MeshWriter::SSystemPiece& a, const MeshWriter::SSystemPiece& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float gap = std::abs(a.centre[axis] - b.centre[axis]) - a.halfExtents[axis] - b.halfExtents[axis];
        if (gap > -1e-5f)
            return false;
    }
    return true;
}
} // namespace

// Each system is a forest the roots step through by subtree sizes; names
// are unique and carry a role letter, dependants name other destructible
// pieces; the pieces stand on the floor without overlapping, except where a
// piece breaks up into its children (they fill their parent); the mesh has
// one outward box per piece with its name, bounds and child count.
TEST(MeshWriter, SystemMeshesHoldAPieceHierarchyThePhysicsSystemReads)
{
    const struct
    {
        std::string system;
        std::vector<size_t> roots;
        size_t pieces;
    } cases[] = {{"crate", {0}, 5},
                 {"wall", {0, 3, 6, 9}, 12},
                 {"door", {0, 1}, 2},
                 {"platform", {0}, 1},
                 {"animated", {0, 1, 2}, 3}};
    ASSERT_EQ(std::size(cases), MeshWriter::SystemNames().size());
    for (const auto& c : cases)
    {
        const std::vector<MeshWriter::SSystemPiece> pieces = MeshWriter::MakeSystemPieces(c.system);
        ASSERT_EQ(c.pieces, pieces.size()) << c.system;
        std::vector<size_t> roots;
        for (size_t index = 0; index < pieces.size(); index += std::max<size_t>(1, SubtreeSize(pieces, index)))
        {
            ASSERT_NE(0u, SubtreeSize(pieces, index)) << c.system << " " << pieces[index].name;
            roots.push_back(index);
        }
        EXPECT_EQ(c.roots, roots) << c.system;

        std::set<std::string> own;
        float lowest = 1.0f;
        for (const MeshWriter::SSystemPiece& piece : pieces)
        {
            EXPECT_TRUE(own.insert(OwnName(piece.name)).second) << piece.name;
            EXPECT_TRUE(piece.name[0] == 's' || piece.name[0] == 'd') << piece.name;
            EXPECT_EQ(c.system, piece.material) << piece.name;
            lowest = std::min(lowest, piece.centre[2] - piece.halfExtents[2]);
            EXPECT_GE(piece.centre[2] - piece.halfExtents[2], 0.0f) << piece.name;
        }
        EXPECT_EQ(0.0f, lowest) << c.system;
        for (const MeshWriter::SSystemPiece& piece : pieces)
        {
            std::string rest = piece.name.find('.') == std::string::npos ? "" : piece.name.substr(piece.name.find('.'));
            while (!rest.empty())
            {
                rest.erase(0, 1);
                const std::string dependant = rest.substr(0, rest.find('.'));
                rest.erase(0, dependant.size());
                EXPECT_NE(OwnName(piece.name), dependant);
                EXPECT_EQ('d', dependant[0]) << dependant;
                EXPECT_TRUE(own.count(dependant)) << piece.name << " names " << dependant;
            }
        }
        // Pieces of different subtrees, and children of one parent, do not overlap.
        for (size_t a = 0; a < pieces.size(); ++a)
        {
            const size_t end = a + SubtreeSize(pieces, a);
            for (size_t b = end; b < pieces.size(); ++b)
                EXPECT_FALSE(Overlap(pieces[a], pieces[b])) << pieces[a].name << " and " << pieces[b].name;
        }

        const MeshWriter::SMeshData mesh = MeshWriter::MakeSystemMesh(pieces);
        ExpectOutwardInsideBounds(mesh, c.system);
        ASSERT_EQ(pieces.size(), mesh.meshes.size()) << c.system;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const MeshWriter::SMesh& record = mesh.meshes[i];
            EXPECT_EQ(pieces[i].name, record.name);
            EXPECT_EQ(pieces[i].childNum, record.childNum) << record.name;
            EXPECT_EQ(1u, record.chunkCount) << record.name;
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_FLOAT_EQ(pieces[i].centre[axis] - pieces[i].halfExtents[axis], record.bounds.min[axis]);
                EXPECT_FLOAT_EQ(pieces[i].centre[axis] + pieces[i].halfExtents[axis], record.bounds.max[axis]);
            }
            EXPECT_EQ(c.system, mesh.materials.at(record.chunkStart).textParams.at(0).second) << record.name;
        }
    }
    EXPECT_TRUE(MeshWriter::MakeSystemPieces("bridge").empty());
}

TEST(MeshWriter, FilesOnDiskAreTheImagesInMemory)
{
    const fs::path folder = fs::temp_directory_path() / ("meshwriter_" + std::to_string(getpid()));
    fs::create_directories(folder);
    MeshWriter::SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "crate");
    mesh.setNames = {"summer", "snow"};
    mesh.materials.resize(2);
    ASSERT_TRUE(MeshWriter::WriteMeshFiles(mesh, (folder / "box").string()));
    const std::vector<uint8_t> metabin = MeshWriter::WriteMetabin(mesh), qzm = MeshWriter::WriteQzm(mesh);
    EXPECT_EQ(std::string(metabin.begin(), metabin.end()), ReadFile(folder / "box.metabin"));
    EXPECT_EQ(std::string(qzm.begin(), qzm.end()), ReadFile(folder / "box.qzm"));
    EXPECT_EQ(16 + 24 * sizeof(MeshVertex) + 36 * 2, qzm.size());
    EXPECT_EQ("[MaterialSet]\r\nName = \"summer\"\r\n[MaterialSet]\r\nName = \"snow\"\r\n",
              ReadFile(folder / "box.matset"));

    EXPECT_FALSE(MeshWriter::WriteMeshFiles(mesh, (folder / "missing" / "box").string()));
    fs::remove_all(folder);
}

namespace
{
class MeshWrite : public CTempFolderTest
{
protected:
    // Runs the command with the words after its name; its exit status, -1
    // when it did not exit. Standard error goes to "errors.txt".
    int Run(std::vector<std::string> words)
    {
        words.insert(words.begin(), MESHWRITE_PATH);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = Path("errors.txt");
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        int status = -1;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            waitpid(child, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MeshWrite, TakesSizesAndNamesAtTheirLimits)
{
    const struct
    {
        const char* size;
        size_t materialLength;
    } cases[] = {{"0.001", 1}, {"10000", 1}, {"0.5", 65536}};
    for (const auto& c : cases)
    {
        const std::string material(c.materialLength, 'm');
        ASSERT_EQ(Run({"plane", Path("mesh"), c.size, material}), 0) << c.size << ": " << ReadText("errors.txt");
        // The name is stored whole, after its length.
        std::string field(4, '\0');
        const auto length = static_cast<uint32_t>(c.materialLength);
        std::memcpy(field.data(), &length, 4);
        EXPECT_NE(ReadText("mesh.metabin").find(field + material), std::string::npos) << c.size;
        EXPECT_TRUE(Exists("mesh.qzm")) << c.size;
        std::filesystem::remove(Path("mesh.metabin"));
        std::filesystem::remove(Path("mesh.qzm"));
    }
}

TEST_F(MeshWrite, LevelFormWritesEverySectionIntoTheFolder)
{
    std::filesystem::create_directory(Path("level"));
    ASSERT_EQ(Run({"level", Path("level")}), 0) << ReadText("errors.txt");
    for (const MeshWriter::SLevelSection& section : MeshWriter::MakeSampleLevelSections())
    {
        const std::vector<uint8_t> metabin = MeshWriter::WriteMetabin(section.mesh);
        EXPECT_EQ(std::string(metabin.begin(), metabin.end()), ReadText("level/" + section.name + ".metabin"))
            << section.name;
        EXPECT_TRUE(Exists("level/" + section.name + ".qzm")) << section.name;
    }
    EXPECT_EQ(Run({"level", Path("missing")}), 1);
    EXPECT_NE(ReadText("errors.txt").find("cannot write the level's sections"), std::string::npos);
    EXPECT_EQ(Run({"level"}), 2);
}

TEST_F(MeshWrite, SystemFormWritesTheSystemsMesh)
{
    for (const std::string& system : MeshWriter::SystemNames())
    {
        ASSERT_EQ(Run({"system", system, Path(system)}), 0) << ReadText("errors.txt");
        const std::vector<uint8_t> metabin =
            MeshWriter::WriteMetabin(MeshWriter::MakeSystemMesh(MeshWriter::MakeSystemPieces(system)));
        EXPECT_EQ(std::string(metabin.begin(), metabin.end()), ReadText(system + ".metabin")) << system;
        EXPECT_TRUE(Exists(system + ".qzm")) << system;
    }
    EXPECT_EQ(Run({"system", "bridge", Path("bridge")}), 2);
    EXPECT_NE(ReadText("errors.txt").find("no system \"bridge\""), std::string::npos);
    EXPECT_EQ(Run({"system", "crate", Path("missing/crate")}), 1);
}

// The water form: the open water's ring grid as the engine's bake writes it
// for a far plane of 3000 m (the skirt 10 m beyond it), under the material
// named; a file it cannot write fails the command.
TEST_F(MeshWrite, WaterFormBakesTheRingGridToTheFarPlane)
{
    ASSERT_EQ(Run({"water", Path("water"), "water_ss"}), 0) << ReadText("errors.txt");
    const std::string raw = ReadText("water.qzm");
    ASSERT_EQ(raw.size(), 1157632u);
    EXPECT_EQ(raw.substr(0, 4), "QZM ");
    float reach = 0.0f;
    for (size_t v = 0; v < 34200; ++v)
    {
        float xy[2];
        std::memcpy(xy, raw.data() + 16 + 28 * v, sizeof(xy));
        reach = std::max(reach, std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]));
    }
    EXPECT_NEAR(reach, 3010.0f, 0.01f);
    const std::string meta = ReadText("water.meta");
    EXPECT_NE(meta.find("Vertices = 34200\r\n"), std::string::npos) << meta;
    EXPECT_NE(meta.find("Material = \"water_ss\"\r\n"), std::string::npos) << meta;

    // A folder (not empty) where a file belongs: the bake cannot write it.
    for (const char* blocked : {"water.qzm", "water.meta"})
    {
        std::filesystem::remove(Path(blocked));
        std::filesystem::create_directories(Path(blocked) + "/inside");
        EXPECT_EQ(Run({"water", Path("water"), "water_ss"}), 1) << blocked;
        EXPECT_NE(ReadText("errors.txt").find("cannot write " + Path(blocked)), std::string::npos)
            << ReadText("errors.txt");
        std::filesystem::remove_all(Path(blocked));
    }

    EXPECT_EQ(Run({"water", Path("water"), ""}), 2);
    EXPECT_NE(ReadText("errors.txt").find("material name must be 1 to 65536 bytes long"), std::string::npos);
    EXPECT_EQ(Run({"water", Path("water")}), 2);
}

TEST_F(MeshWrite, RefusesSizesAndNamesTheMeshCannotHold)
{
    const struct
    {
        const char* what;
        std::string size;
        std::string material;
        const char* message;
    } cases[] = {
        {"infinite", "inf", "m", "half size must be a number from 0.001 to 10000, not \"inf\""},
        {"not a number", "nan", "m", "not \"nan\""},
        {"overflowing", "1e39", "m", "not \"1e39\""},
        {"denormal", "1e-40", "m", "not \"1e-40\""},
        {"below the range", "0.0009", "m", "not \"0.0009\""},
        {"above the range", "10001", "m", "not \"10001\""},
        {"zero", "0", "m", "not \"0\""},
        {"negative", "-1", "m", "not \"-1\""},
        {"trailing text", "0.5m", "m", "not \"0.5m\""},
        {"empty size", "", "m", "not \"\""},
        {"empty material", "0.5", "", "material name must be 1 to 65536 bytes long, not 0"},
        {"material one byte too long", "0.5", std::string(65537, 'm'), "not 65537"},
        {"100 KB material", "0.5", std::string(100000, 'm'), "not 100000"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run({"box", Path("mesh"), c.size, c.material}), 2) << c.what;
        EXPECT_NE(ReadText("errors.txt").find(c.message), std::string::npos)
            << c.what << ": " << ReadText("errors.txt");
        EXPECT_FALSE(Exists("mesh.metabin") || Exists("mesh.qzm")) << c.what;
    }
}
} // namespace
